#include "sales/AnagraficaDettPrevU.h"

#include "core/AppContext.h"
#include "core/CustomerRegistry.h"
#include "core/SharedTexts.h"
#include "database/DataSet.h"
#include "database/widgets/FieldBinder.h"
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
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmAnagraficaDettPrev::TfrmAnagraficaDettPrev(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmAnagraficaDettPrev"_s);
    setWindowTitle(u"Rovenzia - Dettaglio anagrafica cliente per preventivi"_s);

    // Only the customer being registered: a new row is inserted here.
    tbClienti = new db::DataSet(m_context.database(), this);
    tbClienti->setObjectName(u"tbClienti"_s);
    tbClienti->setSql(u"select * from CLIENTI where CODICE_CLIENTE = :CODICE"_s);
    tbClienti->setUpdateTable(u"CLIENTI"_s, {u"CODICE_CLIENTE"_s});

    auto edit = [this](const QString &name, int maxLength = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    teCodiceCliente = edit(u"teCodiceCliente"_s);
    btnRefresh = new QPushButton(rovenzia::icon(rovenzia::Icon::Refresh), QString(), this);
    btnRefresh->setObjectName(u"btnRefresh"_s);
    btnRefresh->setToolTip(u"Recupera nuovo codice"_s);
    btnRefresh->setAutoDefault(false);
    btnRefresh->setFixedWidth(28);
    teRagSociale = edit(u"teRagSociale"_s);
    teNome = edit(u"teNome"_s);
    teIndirizzo = edit(u"teIndirizzo"_s);
    teCap = edit(u"teCap"_s, 5);
    teCap->installEventFilter(this);
    teLocalita = edit(u"teLocalita"_s);
    teProvincia = edit(u"teProvincia"_s, 2);
    teCF = edit(u"teCF"_s);
    tePIva = edit(u"tePIva"_s);
    teTelefono = edit(u"teTelefono"_s);
    teCellulare = edit(u"teCellulare"_s);
    teCellulare->setToolTip(u"Per utilizzare il servizio di invio SMS, il campo deve contenere solo numeri \n"
                            u"senza spazi, punteggiature, e senza prefisso internazionale"_s);
    teEmail = edit(u"teEmail"_s);
    btnOk = new QPushButton(u"Ok"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Annulla"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);

    // Stored as typed: no upper case.
    m_binder = new db::FieldBinder(tbClienti, this);
    const std::pair<QLineEdit *, const char16_t *> fields[] = {{teCodiceCliente, u"CODICE_CLIENTE"},
                                                               {teRagSociale, u"RAGIONE_SOCIALE"},
                                                               {teNome, u"NOME"},
                                                               {teIndirizzo, u"INDIRIZZO"},
                                                               {teCap, u"CAP"},
                                                               {teLocalita, u"LOCALITA"},
                                                               {teProvincia, u"PROVINCIA"},
                                                               {teCF, u"CF"},
                                                               {tePIva, u"PIVA"},
                                                               {teTelefono, u"TELEFONO"},
                                                               {teCellulare, u"CELLULARE"},
                                                               {teEmail, u"EMAIL"}};
    for (const auto &[widget, field] : fields)
        m_binder->bind(widget, QString::fromUtf16(field));
    // The binder fits the edits to their columns; these two are shorter.
    teCap->setMaxLength(5);
    teProvincia->setMaxLength(2);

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
    put(3, 0, u"Indirizzo"_s, teIndirizzo, 5);
    put(4, 0, u"CAP"_s, teCap);
    put(4, 2, u"Località"_s, teLocalita);
    put(4, 4, u"Prov."_s, teProvincia);
    put(5, 0, u"Codice Fiscale"_s, teCF);
    put(5, 2, u"P. IVA"_s, tePIva, 3);
    put(6, 0, u"Telefono"_s, teTelefono);
    put(6, 2, u"Cellulare"_s, teCellulare, 3);
    put(7, 0, u"Email"_s, teEmail, 5);
    teCap->setMaximumWidth(80);
    teProvincia->setMaximumWidth(50);
    teCF->setMinimumWidth(teCF->fontMetrics().horizontalAdvance(u"RSSMRA80A01F205XW"_s) + 16);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);
    resize(620, 300);
    rovenzia::centreOnScreen(this);

    connect(tbClienti, &db::DataSet::stateChanged, this, &TfrmAnagraficaDettPrev::dsClientiStateChange);
    connectGuarded(btnOk, this, &TfrmAnagraficaDettPrev::btnOkClick);
    connectGuarded(btnCancel, this, &TfrmAnagraficaDettPrev::btnCancelClick);
    connectGuarded(btnRefresh, this, &TfrmAnagraficaDettPrev::btnRefreshClick);
    dsClientiStateChange();
}

TfrmAnagraficaDettPrev::~TfrmAnagraficaDettPrev()
{
    // A customer not confirmed with "Ok" is dropped, never saved on the way
    // out; closed while the bound controls are still there to hear of it.
    tbClienti->cancel();
    tbClienti->close();
}

void TfrmAnagraficaDettPrev::ApriCliente(const QString &code)
{
    tbClienti->close();
    tbClienti->setParam(u"CODICE"_s, code.isEmpty() ? QVariant() : QVariant(code));
    tbClienti->open();
    if (!code.isEmpty())
        return;
    tbClienti->insert();
    btnRefreshClick();
}

void TfrmAnagraficaDettPrev::btnRefreshClick()
{
    // As the customer window does: the code after the last one handed out.
    if (tbClienti->state() != db::DataSetState::Insert)
        return;
    tbClienti->fieldByName(u"CODICE_CLIENTE"_s).setValue(m_newCode.propose(m_context.database()));
}

void TfrmAnagraficaDettPrev::dsClientiStateChange()
{
    const bool inserting = tbClienti->state() == db::DataSetState::Insert;
    teCodiceCliente->setEnabled(inserting);
    btnRefresh->setEnabled(inserting);
}

void TfrmAnagraficaDettPrev::CercaComune()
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

void TfrmAnagraficaDettPrev::btnOkClick()
{
    if (teRagSociale->text().trimmed().isEmpty() || teCodiceCliente->text().trimmed().isEmpty()) {
        rovenzia::Dialogs::plain(kRequiredData, rovenzia::Dialogs::defaultCaption(), this);
        return;
    }
    // The proposal kept is handed out by the counter now, so two
    // workstations never save the same code; a code typed by the user and
    // already taken fails with the database's message, the window staying
    // open on the new customer.
    const bool inserting = tbClienti->state() == db::DataSetState::Insert;
    const QString shownCode = tbClienti->fieldByName(u"CODICE_CLIENTE"_s).asString();
    if (inserting) {
        db::Field code = tbClienti->fieldByName(u"CODICE_CLIENTE"_s);
        code.setValue(m_newCode.codeToSave(m_context.database(), code.asString()));
    }
    tbClienti->post();
    const QString moved = rovenzia::customerdata::NewCustomerCode::savedUnderAnotherCode(
        shownCode, tbClienti->fieldByName(u"CODICE_CLIENTE"_s).asString());
    if (inserting && !moved.isEmpty())
        rovenzia::Dialogs::information(moved, rovenzia::Dialogs::defaultCaption(), this);
    accept();
}

void TfrmAnagraficaDettPrev::btnCancelClick()
{
    reject();
}

void TfrmAnagraficaDettPrev::reject()
{
    if (tbClienti->isEditing())
        tbClienti->cancel();
    QDialog::reject();
}

bool TfrmAnagraficaDettPrev::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == teCap && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter here looks the postal code up and never presses "Ok".
            if (!teCap->text().isEmpty())
                rovenzia::runGuarded([this] { CercaComune(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
