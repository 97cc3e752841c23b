/*
 * Edits the stored e-mail texts on top of StandardTextsEditor: the grid shows label and subject,
 * and a text box below it holds the body. The box is inserted into the base layout, joins the
 * grid's record controls, and is bound to the current row's TESTO field through a FieldBinder.
 */
#include "messaging/GestioneMailU.h"

#include "core/ConfigGrid.h"
#include "database/widgets/FieldBinder.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmGestioneMail::TfrmGestioneMail(rovenzia::AppContext &context, QWidget *parent)
    : StandardTextsEditor(context, messaging::mailTextsSql(),
                          {u"frmGestioneMail"_s, u"Rovenzia - Gestione mail standard"_s, u"OGGETTO"_s,
                           u"Oggetto Mail"_s},
                          parent)
{
    // The body below the grid.
    auto *bodyGroup = new QGroupBox(u"Testo della mail"_s, this);
    bodyGroup->setObjectName(u"bodyGroup"_s);
    MemoEdit = new QPlainTextEdit(bodyGroup);
    MemoEdit->setObjectName(u"MemoEdit"_s);
    auto *box = new QVBoxLayout(bodyGroup);
    box->addWidget(MemoEdit);
    // Index 1 places the body right after the base layout's first item, and stretch 1 gives it the
    // spare height.
    mainLayout()->insertWidget(1, bodyGroup, 1);

    // Tab from the subject goes on to the body of the same text.
    recordGrid()->addRecordControl(MemoEdit);
    m_binder = new db::FieldBinder(tbMessaggi, this);
    m_binder->bind(MemoEdit, u"TESTO"_s);
    m_binder->refresh();
    resize(680, 560);
}

#include "moc_GestioneMailU.cpp"
