#include "customers/AnagraficaDettU.h"

#include "core/AppContext.h"
#include "core/CustomerRegistry.h"
#include "core/SharedTexts.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/FieldBinder.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Icons.h"
#include "platform/widgets/TabOrder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmAnagraficaDett::TfrmAnagraficaDett(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmAnagraficaDett"_s);
    setWindowTitle(u"Rovenzia - Dettaglio anagrafica cliente"_s);

    db::Database &database = m_context.database();
    // The window's customer only: the row is found by its code, in any case.
    tbClienti = new db::DataSet(database, this);
    tbClienti->setObjectName(u"tbClienti"_s);
    tbClienti->setSql(u"select * from CLIENTI where UPPER(CODICE_CLIENTE) = UPPER(CAST(:CODICE AS VARCHAR(20)))"_s);
    tbClienti->setUpdateTable(u"CLIENTI"_s, {u"CODICE_CLIENTE"_s});

    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    teCodiceCliente = edit(u"teCodiceCliente"_s);
    btnRefresh = new QPushButton(rovenzia::icon(rovenzia::Icon::Refresh), QString(), this);
    btnRefresh->setObjectName(u"btnRefresh"_s);
    btnRefresh->setToolTip(u"Recupera nuovo codice"_s);
    btnRefresh->setCursor(Qt::PointingHandCursor);
    btnRefresh->setAutoDefault(false);
    btnRefresh->setFixedWidth(28);
    teRagSociale = edit(u"teRagSociale"_s);
    teNome = edit(u"teNome"_s);
    teNomeBreve = edit(u"teNomeBreve"_s);
    teIndirizzo = edit(u"teIndirizzo"_s);
    teCap = edit(u"teCap"_s);
    teCap->setValidator(new QRegularExpressionValidator(QRegularExpression(u".{0,5}"_s), teCap));
    teCap->installEventFilter(this);
    teLocalita = edit(u"teLocalita"_s);
    teProvincia = edit(u"teProvincia"_s);
    teProvincia->setValidator(new QRegularExpressionValidator(QRegularExpression(u".{0,2}"_s), teProvincia));
    teCF = edit(u"teCF"_s);
    tePIva = edit(u"tePIva"_s);
    teTelefono = edit(u"teTelefono"_s);
    teCellulare = edit(u"teCellulare"_s);
    teCellulare->setToolTip(u"Per utilizzare il servizio di invio SMS, il campo deve contenere solo numeri \n"
                            u"senza spazi, punteggiature, e senza prefisso internazionale"_s);
    teEmail = edit(u"teEmail"_s);
    btnCancel = new QPushButton(u"Annulla"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);
    btnOk = new QPushButton(u"Ok"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);

    m_binder = new db::FieldBinder(tbClienti, this);
    m_binder->bind(teCodiceCliente, u"CODICE_CLIENTE"_s, true);
    m_binder->bind(teRagSociale, u"RAGIONE_SOCIALE"_s, true);
    m_binder->bind(teNome, u"NOME"_s, true);
    m_binder->bind(teNomeBreve, u"NOME_BREVE"_s, true);
    m_binder->bind(teIndirizzo, u"INDIRIZZO"_s, true);
    m_binder->bind(teCap, u"CAP"_s, true);
    m_binder->bind(teLocalita, u"LOCALITA"_s, true);
    m_binder->bind(teProvincia, u"PROVINCIA"_s, true);
    m_binder->bind(teCF, u"CF"_s, true);
    m_binder->bind(tePIva, u"PIVA"_s, true);
    m_binder->bind(teTelefono, u"TELEFONO"_s);
    m_binder->bind(teCellulare, u"CELLULARE"_s);
    m_binder->bind(teEmail, u"EMAIL"_s);

    // ---- layout: two columns of labelled edits; every row ends on the same right edge
    auto *grid = new QGridLayout;
    auto put = [&](int row, int col, const QString &text, QWidget *w, int span = 1) {
        auto *l = new QLabel(text, this);
        l->setBuddy(w);
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1, 1, span);
    };
    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(teCodiceCliente);
    codeRow->addWidget(btnRefresh);
    grid->addWidget(new QLabel(u"Codice"_s, this), 0, 0);
    grid->addLayout(codeRow, 0, 1);
    put(1, 0, u"Rag. sociale / Cognome"_s, teRagSociale, 5);
    put(2, 0, u"Nome"_s, teNome, 5);
    put(3, 0, u"Nome breve"_s, teNomeBreve);
    put(4, 0, u"Indirizzo"_s, teIndirizzo, 5);
    put(5, 0, u"CAP"_s, teCap);
    put(5, 2, u"Località"_s, teLocalita);
    grid->addWidget(new QLabel(u"Prov."_s, this), 5, 4);
    grid->addWidget(teProvincia, 5, 5);
    teProvincia->setMaximumWidth(50);
    // A tax code (16 capitals) fits whole; the phone and short-name edits align with it.
    const int codeWidth = teCF->fontMetrics().horizontalAdvance(u"RSSMRA80A01F205XW"_s) + 16;
    for (QLineEdit *e : {teCF, teTelefono, teNomeBreve})
        e->setMinimumWidth(codeWidth);
    teCap->setMaximumWidth(80);
    put(6, 0, u"Codice Fiscale"_s, teCF);
    put(6, 2, u"P. IVA"_s, tePIva, 3);
    put(7, 0, u"Telefono"_s, teTelefono);
    put(7, 2, u"Cellulare"_s, teCellulare, 3);
    put(8, 0, u"Email"_s, teEmail, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);
    resize(640, 330);

    connect(tbClienti, &db::DataSet::stateChanged, this, &TfrmAnagraficaDett::dsClientiStateChange);
    connectGuarded(btnOk, this, &TfrmAnagraficaDett::btnOkClick);
    connectGuarded(btnCancel, this, &TfrmAnagraficaDett::btnCancelClick);
    connectGuarded(btnRefresh, this, &TfrmAnagraficaDett::btnRefreshClick);

    FormCreate();
}

TfrmAnagraficaDett::~TfrmAnagraficaDett()
{
    // The dataset goes before the widgets it notifies.
    disconnect(tbClienti, nullptr, this, nullptr);
    delete m_binder;
    delete tbClienti;
    m_binder = nullptr;
    tbClienti = nullptr;
}

void TfrmAnagraficaDett::FormCreate()
{
    dsClientiStateChange();
}

QString TfrmAnagraficaDett::proposedCode(const QVariant &lastCode)
{
    return rovenzia::customerdata::nextCode(lastCode);
}

void TfrmAnagraficaDett::ApriCliente(const QString &code)
{
    btnRefresh->setEnabled(false);
    tbClienti->close();
    if (code.isEmpty()) {
        tbClienti->setParam(u"CODICE"_s, QVariant());
        tbClienti->open();
        tbClienti->insert();
        btnRefreshClick();
        return;
    }
    tbClienti->setParam(u"CODICE"_s, code);
    tbClienti->open();
    if (tbClienti->recNo() < 0) {
        rovenzia::Dialogs::plain(u"Codice cliente non trovato!"_s, rovenzia::Dialogs::defaultCaption(), this);
        tbClienti->close();
        m_notFound = true;
        return;
    }
    tbClienti->edit();
}

int TfrmAnagraficaDett::exec()
{
    // A customer that was not found ends the window unseen.
    if (m_notFound) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TfrmAnagraficaDett::btnRefreshClick()
{
    if (tbClienti->state() != db::DataSetState::Insert)
        return;
    tbClienti->fieldByName(u"CODICE_CLIENTE"_s).setValue(m_newCode.propose(m_context.database()));
}

void TfrmAnagraficaDett::dsClientiStateChange()
{
    const bool inserting = tbClienti->state() == db::DataSetState::Insert;
    teCodiceCliente->setEnabled(inserting);
    btnRefresh->setEnabled(inserting);
}

void TfrmAnagraficaDett::CompletaComuneDaCap()
{
    if (!tbClienti->isEditing())
        return;
    rovenzia::customerdata::Town town;
    if (rovenzia::customerdata::findTown(m_context.database(), teCap->text(), town)) {
        tbClienti->fieldByName(u"LOCALITA"_s).setValue(town.name);
        tbClienti->fieldByName(u"PROVINCIA"_s).setValue(town.province);
        teCF->setFocus();
    }
}

void TfrmAnagraficaDett::btnOkClick()
{
    if (teRagSociale->text().trimmed().isEmpty() || teCodiceCliente->text().trimmed().isEmpty()) {
        rovenzia::Dialogs::plain(kRequiredData, rovenzia::Dialogs::defaultCaption(), this);
        return;
    }
    if (!tbClienti->isActive())
        return;
    // The proposal only tells the user what the code will likely be: the
    // code itself is handed out just before the save.
    const bool inserting = tbClienti->state() == db::DataSetState::Insert;
    const QString shownCode = tbClienti->fieldByName(u"CODICE_CLIENTE"_s).asString();
    if (inserting) {
        db::Field code = tbClienti->fieldByName(u"CODICE_CLIENTE"_s);
        code.setValue(m_newCode.codeToSave(m_context.database(), code.asString()));
    }
    tbClienti->post(); // commits at once
    m_savedCode = tbClienti->fieldByName(u"CODICE_CLIENTE"_s).asString();
    const QString moved = rovenzia::customerdata::NewCustomerCode::savedUnderAnotherCode(shownCode, m_savedCode);
    if (inserting && !moved.isEmpty())
        rovenzia::Dialogs::information(moved, rovenzia::Dialogs::defaultCaption(), this);
    accept();
}

void TfrmAnagraficaDett::btnCancelClick()
{
    reject();
}

void TfrmAnagraficaDett::reject()
{
    // "Annulla", Esc and the close box all discard the pending edit.
    if (tbClienti->isEditing())
        tbClienti->cancel();
    QDialog::reject();
}

bool TfrmAnagraficaDett::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == teCap && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter here looks the CAP up and never presses "Ok".
            if (!teCap->text().isEmpty()) {
                rovenzia::RovenziaApplication::guarded([this] {
                    CompletaComuneDaCap();
                    return true;
                });
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
