#include "messaging/GestioneMailU.h"

#include "core/ConfigGrid.h"
#include "database/widgets/FieldBinder.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmGestioneMail::TfrmGestioneMail(rovenzia::AppContext &context, QWidget *parent)
    : StandardTextsEditor(context, messaging::mailTextsSql(), parent)
{
    setObjectName(u"frmGestioneMail"_s);
    setWindowTitle(u"Rovenzia - Gestione mail standard"_s);
    gridClienti->gridModel()->addColumn(u"DESCRIZIONE"_s, u"Etichetta"_s);
    gridClienti->gridModel()->addColumn(u"OGGETTO"_s, u"Oggetto Mail"_s);
    gridClienti->setColumnWidths({200, 400});

    gbTesto = new QGroupBox(u"Testo della mail"_s, this);
    gbTesto->setObjectName(u"gbTesto"_s);
    MemoEdit = new QPlainTextEdit(gbTesto);
    MemoEdit->setObjectName(u"MemoEdit"_s);
    auto *box = new QVBoxLayout(gbTesto);
    box->addWidget(MemoEdit);
    mainLayout()->insertWidget(1, gbTesto, 1);

    m_binder = new db::FieldBinder(tbMessaggi, this);
    m_binder->bind(MemoEdit, u"TESTO"_s);
    m_binder->refresh();
    resize(680, 560);
}
