/*
 * Edits one price quote through two linked data sets: dtPreventivo holds the single header row,
 * and dtRighePreventivo holds its lines, filtered by the header's key. The constructor creates the
 * data sets, builds the controls around them, binds the header fields and connects the handlers.
 * FormCreate then loads the user names and a snapshot of article stock, and a caller must then use
 * ApriPreventivo to open a quote or start a new one. Saving posts the header first (a new one also
 * advances the number counter), then the line, and then reopens both by key. Printing saves,
 * rebuilds the name lookups read by the calculated fields and fills the report. Closing in any way
 * cancels unsaved edits.
 */
#include "sales/DettaglioPreventivoU.h"
#include "sales/DettaglioPreventivoUi.h"

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetReportSource.h"
#include "database/widgets/FieldBinder.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/WaitCursor.h"
#include "sales/QuoteLinesGrid.h"
#include "sales/QuoteNumbering.h"
#include "sales/RicercaClientiPrevU.h"
#include "sales/RicercaMagazzinoPrevU.h"
#include "sales/SalesQuery.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;
using rovenzia::Dialogs;

namespace {

// What ImpostaCliente copies from the customer into the header, in order.
const char16_t *const kCustomerFields[] = {u"CODICE_CLIENTE", u"RAGIONE_SOCIALE", u"INDIRIZZO", u"CAP",
                                           u"LOCALITA",       u"PROVINCIA",       u"PIVA",      u"CF",
                                           u"TELEFONO",       u"CELLULARE",       u"EMAIL"};

// What ImpostaArticolo copies from the article into the line, in order (the
// list price last).
const char16_t *const kArticleFields[] = {u"ID_MAGAZZINO",  u"COD_ARTICOLO", u"DESCRIZIONE", u"COD_RAGGIO",
                                          u"COD_LARGHEZZA", u"COD_ALTEZZA",  u"COD_MARCA",   u"COD_TIPO_GOMME",
                                          u"COD_CATEGORIA", u"RINFORZATO",   u"FLG_COMPLETE"};

// Only a key press of Return or keypad Enter counts; key releases and every other event give
// false, and the cast comes after the type check.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The order of steps matters: the controls take the data sets, so those are created first; binding
// needs both; and FormCreate runs last, once handlers are connected, so its state refresh reaches
// the buttons.
TfrmDettaglioPreventivo::TfrmDettaglioPreventivo(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmDettaglioPreventivo"_s);
    setWindowTitle(u"Rovenzia - Dettaglio preventivo"_s);

    createDataSets();
    // The grid gets a callback instead of the stock table, so it always reads m_stock as it is
    // now; that table is empty until FormCreate fills it.
    ui = std::make_unique<Ui>(*this, tbUtenti, qVeicoli, dtRighePreventivo, [this](int id) { return stockOf(id); });
    // Enter in these three edits starts a customer lookup through eventFilter instead of reaching
    // the dialog.
    for (QLineEdit *lookupKey : {ui->teCodCliente, ui->teRagSociale, ui->tePIva})
        lookupKey->installEventFilter(this);
    bindFields();
    resize(1180, 700);
    rovenzia::centreOnScreen(this);
    connectHandlers();
    FormCreate();
}

void TfrmDettaglioPreventivo::createDataSets()
{
    db::Database &database = m_context.database();
    dtPreventivo = new db::DataSet(database, this);
    dtPreventivo->setObjectName(u"dtPreventivo"_s);
    dtPreventivo->setSql(sales::quoteHeaderSql());
    // A new header gets its key back from the insert (RETURNING).
    dtPreventivo->setUpdateTable(u"G_PREVENTIVI"_s, {u"ID_PREVENTIVO"_s});
    // The field name is compared case-insensitively; only a change of customer code reloads the
    // plate list.
    connect(dtPreventivo, &db::DataSet::fieldChanged, this, rovenzia::guardedSlot([this](const QString &field) {
                if (field.compare(u"CODICE_CLIENTE"_s, Qt::CaseInsensitive) == 0)
                    dtPreventivoCODICE_CLIENTEChange();
            }));

    dtRighePreventivo = new db::DataSet(database, this);
    dtRighePreventivo->setObjectName(u"dtRighePreventivo"_s);
    dtRighePreventivo->setSql(sales::quoteLinesSql());
    dtRighePreventivo->setUpdateTable(u"G_RIGHE_PREVENTIVO"_s, {u"ID_RIGA_PREVENTIVO"_s});
    // Each new line is tied to the current header's key and starts at quantity 1.
    connect(dtRighePreventivo, &db::DataSet::newRecord, this, [this] {
        dtRighePreventivo->fieldByName(u"ID_PREVENTIVO"_s)
            .setValue(dtPreventivo->fieldByName(u"ID_PREVENTIVO"_s).value());
        dtRighePreventivo->fieldByName(u"QUANTITA"_s).setValue(1);
    });
    // Every way a line is saved (a typed cell, a chosen article) meets the
    // same limits.
    dtRighePreventivo->setBeforePost([this](db::DataSet &lines) {
        // Sums the net of every other line so checkLine can judge this line against the rest of
        // the quote. Example: with nets 100, 50 and 30 and row 1 in Edit, others is 100 + 30 =
        // 130. In any state other than Edit, no row is skipped.
        double others = 0;
        const int edited = lines.state() == db::DataSetState::Edit ? lines.recNo() : -1;
        for (int row = 0; row < lines.recordCount(); ++row)
            if (row != edited)
                others += lines.valueAt(row, u"CALC_NETTO_RIGA"_s).toDouble();
        sales::checkLine(lines.fieldByName(u"QUANTITA"_s).value(), lines.fieldByName(u"PREZZO_LISTINO"_s).value(),
                         lines.fieldByName(u"SCONTO"_s).value(), others);
        // The hook returns true in every case.
        return true;
    });

    // qryCalc is one read-only set that the customer and article lookups reuse, each reopening it
    // with its own SQL.
    qVeicoli = db::readOnlyDataSet(database, this, u"qVeicoli"_s, sales::quoteVehiclesSql());
    tbUtenti = new db::DataSet(database, this);
    tbUtenti->setObjectName(u"tbUtenti"_s);
    tbUtenti->setReadOnly(true);
    qryCalc = new db::DataSet(database, this);
    qryCalc->setObjectName(u"qryCalc"_s);
    qryCalc->setReadOnly(true);
    // Both stored procedures are plain pointers with no parent, and the destructor deletes them.
    spNumeroPrev = new db::StoredProc(database, u"PROSSIMO_NUMERO_PREV"_s);
    spAggiornaUltimoNumero = new db::StoredProc(database, u"AGGIORNA_ULTIMO_NUMERO_PREV"_s);

    addComputedFields();
    // These wrap the header, the lines and the company data for the report under the names that
    // btnStampaClick attaches.
    frDtsPrev = std::make_unique<db::DataSetReportSource>(dtPreventivo);
    frDtsRighePrev = std::make_unique<db::DataSetReportSource>(dtRighePreventivo);
    frDtsConfig = std::make_unique<db::DataSetReportSource>(m_context.company());
}

TfrmDettaglioPreventivo::~TfrmDettaglioPreventivo()
{
    // The report engine is declared before these sources, so it outlives them; detaching here
    // keeps it from holding pointers to sources that are already destroyed.
    for (const QString &name : {u"frDtsPrev"_s, u"frDtsRighePrev"_s, u"frDtsConfig"_s})
        frxReportPrev.setDataSource(name, nullptr);
    // What was not saved is dropped, as "Chiudi" drops it; closed while the
    // bound controls are still there to hear of it.
    dtRighePreventivo->cancel();
    // Lines are cancelled before their header.
    dtPreventivo->cancel();
    dtRighePreventivo->close();
    dtPreventivo->close();
    delete spNumeroPrev;
    delete spAggiornaUltimoNumero;
}

int TfrmDettaglioPreventivo::stockOf(int articleId) const
{
    // An article missing from the snapshot counts as stock 0.
    return m_stock.value(articleId, 0);
}

void TfrmDettaglioPreventivo::addComputedFields()
{
    // What the printed quote shows beside the stored columns.
    dtPreventivo->addCalculatedField(u"LP_NOME_UTENTE"_s, db::FieldType::String,
                                     [this](const db::DataSet &ds, int row) {
                                         // A user code missing from m_userNames gives an empty
                                         // name.
                                         return QVariant(
                                             m_userNames.value(ds.valueAt(row, u"COD_UTENTE"_s).toString()));
                                     });
    // The customer's place without empty brackets when there is no province.
    dtPreventivo->addCalculatedField(u"LP_LOCALITA"_s, db::FieldType::String, [](const db::DataSet &ds, int row) {
        return QVariant(locale_it::placeLine(ds.valueAt(row, u"CAP"_s).toString(),
                                             ds.valueAt(row, u"LOCALITA"_s).toString(),
                                             ds.valueAt(row, u"PROVINCIA"_s).toString()));
    });
    // The brand and tyre-type hashes stay empty until the first print, so these two columns are
    // blank until then.
    dtRighePreventivo->addCalculatedField(u"LP_MARCA"_s, db::FieldType::String, [this](const db::DataSet &ds, int row) {
        return QVariant(m_brandNames.value(ds.valueAt(row, u"COD_MARCA"_s).toString()));
    });
    dtRighePreventivo->addCalculatedField(u"LP_TIPO_GOMMA"_s, db::FieldType::String,
                                          [this](const db::DataSet &ds, int row) {
                                              return QVariant(m_tyreTypeNames.value(
                                                  ds.valueAt(row, u"COD_TIPO_GOMME"_s).toString()));
                                          });
    // Shared by both numeric fields, so list total and net come from one call to lineValues with
    // the line's quantity, price, discount and snapshot stock.
    auto line = [this](const db::DataSet &ds, int row) {
        return sales::lineValues(ds.valueAt(row, u"QUANTITA"_s), ds.valueAt(row, u"PREZZO_LISTINO"_s),
                                 ds.valueAt(row, u"SCONTO"_s), stockOf(ds.valueAt(row, u"ID_MAGAZZINO"_s).toInt()));
    };
    dtRighePreventivo->addCalculatedField(u"CALC_TOTALE_LISTINO"_s, db::FieldType::Float,
                                          [line](const db::DataSet &ds, int row) {
                                              return QVariant(line(ds, row).listTotal);
                                          });
    dtRighePreventivo->addCalculatedField(u"CALC_NETTO_RIGA"_s, db::FieldType::Float,
                                          [line](const db::DataSet &ds, int row) {
                                              return QVariant(line(ds, row).net);
                                          });
}

void TfrmDettaglioPreventivo::bindFields()
{
    // The binder follows only the header data set; the lines are shown through the grid.
    m_binder = new db::FieldBinder(dtPreventivo, this);
    m_binder->bind(ui->teNumero, u"NUMERO"_s);
    m_binder->bind(ui->teDataPrev, u"DATA_PREV"_s);
    m_binder->bind(ui->cbUtente, u"COD_UTENTE"_s);
    m_binder->bind(ui->cbTarga, u"TARGA"_s);
    const std::pair<QLineEdit *, const char16_t *> edits[] = {{ui->teCodCliente, u"CODICE_CLIENTE"},
                                                              {ui->teRagSociale, u"RAGIONE_SOCIALE"},
                                                              {ui->teIndirizzo, u"INDIRIZZO"},
                                                              {ui->teLocalita, u"LOCALITA"},
                                                              {ui->teCap, u"CAP"},
                                                              {ui->teProv, u"PROVINCIA"},
                                                              {ui->tePIva, u"PIVA"},
                                                              {ui->teCodFiscale, u"CF"},
                                                              {ui->teTelefono, u"TELEFONO"},
                                                              {ui->teCellulare, u"CELLULARE"},
                                                              {ui->teEmail, u"EMAIL"},
                                                              {ui->teMarca, u"MARCA"},
                                                              {ui->teModello, u"MODELLO"}};
    // The field names are null-terminated UTF-16 literals, turned into QString one at a time.
    for (const auto &[widget, field] : edits)
        m_binder->bind(widget, QString::fromUtf16(field));
    m_binder->bind(ui->teNote, u"NOTE"_s);
}

void TfrmDettaglioPreventivo::connectHandlers()
{
    // Grid and refresh-button enabling depend on both state and position, so both signals lead to
    // the same update.
    connect(dtPreventivo, &db::DataSet::stateChanged, this, &TfrmDettaglioPreventivo::dsPreventivoStateChange);
    connect(dtPreventivo, &db::DataSet::currentRowChanged, this, &TfrmDettaglioPreventivo::dsPreventivoStateChange);
    connectGuarded(ui->btnRefresh, this, &TfrmDettaglioPreventivo::btnRefreshClick);
    connectGuarded(ui->btnLookupCliente, this, &TfrmDettaglioPreventivo::btnLookupClienteClick);
    connectGuarded(ui->btnNuovaRiga, this, &TfrmDettaglioPreventivo::btnNuovaRigaClick);
    connectGuarded(ui->btnEliminaRiga, this, &TfrmDettaglioPreventivo::btnEliminaRigaClick);
    connectGuarded(ui->btnSalva, this, &TfrmDettaglioPreventivo::btnSalvaClick);
    connectGuarded(ui->btnStampa, this, &TfrmDettaglioPreventivo::btnStampaClick);
    connectGuarded(ui->btnAnnulla, this, &TfrmDettaglioPreventivo::btnAnnullaClick);
    // The double-click is wrapped by hand so that an exception from the chooser or the post stays
    // inside runGuarded.
    connect(ui->gridRighePrev, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { gridRighePrevDblClick(); }); });
}

void TfrmDettaglioPreventivo::FormCreate()
{
    // The same flag limits the user query and disables the owner box, so a non-administrator
    // cannot reassign a quote.
    const rovenzia::LoginState &login = m_context.login();
    // Code and name only, never the passwords; a user who is not an
    // administrator sees and owns only their own quotes.
    tbUtenti->setSql(sales::quoteUsersSql(!login.isAdmin));
    if (!login.isAdmin)
        tbUtenti->setParam(u"COD_UTENTE"_s, login.currentUser);
    tbUtenti->open();
    tbUtenti->fetchAll();
    // Fills the code-to-name map that the LP_NOME_UTENTE field reads.
    for (int row = 0; row < tbUtenti->recordCount(); ++row)
        m_userNames.insert(tbUtenti->valueAt(row, u"COD_UTENTE"_s).toString(),
                           tbUtenti->valueAt(row, u"NOME"_s).toString());
    ui->cbUtente->reload();
    ui->userLabel->setEnabled(login.isAdmin);
    ui->cbUtente->setEnabled(login.isAdmin);

    // The stock of every article as it is now serves every line's mark.
    db::DataSet qryMaga(m_context.database());
    qryMaga.setReadOnly(true);
    qryMaga.setSql(sales::articleStockSql());
    qryMaga.open();
    qryMaga.fetchAll();
    // Read by column position: column 0 is the article key and column 1 its stock.
    for (int row = 0; row < qryMaga.recordCount(); ++row)
        m_stock.insert(qryMaga.valueAt(row, 0).toInt(), qryMaga.valueAt(row, 1).toInt());
    // No quote is open yet, so the refresh disables the number button and the grid.
    m_quoteId = -1;
    dsPreventivoStateChange();
}

void TfrmDettaglioPreventivo::ApriPreventivo(int id)
{
    // Key -1 is expected to open with no row, which the insert then fills.
    m_quoteId = id;
    dtPreventivo->close();
    dtPreventivo->setParam(u"idPreventivo"_s, id);
    dtPreventivo->open();
    // Runs before the insert, while the header is not editing, so an opened quote keeps its plate
    // and a new one gets the plate list for an empty customer.
    dtPreventivoCODICE_CLIENTEChange();
    if (id == -1) {
        dtPreventivo->insert();
        dtPreventivo->fieldByName(u"COD_UTENTE"_s).setValue(m_context.login().currentUser);
        dtPreventivo->fieldByName(u"DATA_PREV"_s).setValue(m_context.now());
        // A new quote shows the next number at once, but the counter moves only on save.
        btnRefreshClick();
    }
    openLines();
}

void TfrmDettaglioPreventivo::openLines()
{
    // Lines are read by the header's key only when that key exists: the header is open, positioned
    // and not being inserted. Otherwise -1 is passed instead.
    const bool saved = dtPreventivo->isActive() && dtPreventivo->state() != db::DataSetState::Insert
                       && dtPreventivo->recNo() >= 0;
    dtRighePreventivo->close();
    dtRighePreventivo->setParam(u"ID_PREVENTIVO"_s,
                                saved ? dtPreventivo->fieldByName(u"ID_PREVENTIVO"_s).value() : QVariant(-1));
    dtRighePreventivo->open();
    dsPreventivoStateChange();
}

void TfrmDettaglioPreventivo::btnRefreshClick()
{
    // Taking a number does not advance the counter: saving the new quote does.
    if (dtPreventivo->state() != db::DataSetState::Insert)
        return;
    // The next number comes back as the procedure's NUMERO output parameter.
    spNumeroPrev->execProc();
    dtPreventivo->fieldByName(u"NUMERO"_s).setValue(spNumeroPrev->param(u"NUMERO"_s));
}

void TfrmDettaglioPreventivo::dsPreventivoStateChange()
{
    const db::DataSetState state = dtPreventivo->state();
    // Only a new header can take a fresh number; in Insert the grid is also disabled.
    ui->btnRefresh->setEnabled(state == db::DataSetState::Insert);
    // A new quote's lines wait until its header is saved.
    ui->gridRighePrev->setEnabled(state == db::DataSetState::Edit
                                  || (state == db::DataSetState::Browse && dtPreventivo->recNo() >= 0));
}

void TfrmDettaglioPreventivo::dtPreventivoCODICE_CLIENTEChange()
{
    // The plate box offers the vehicles of the quote's customer.
    if (dtPreventivo->isEditing())
        dtPreventivo->fieldByName(u"TARGA"_s).clear();
    // A header with no row and no edit gives an empty customer to the vehicle query.
    const bool hasRecord = dtPreventivo->isEditing() || dtPreventivo->recNo() >= 0;
    qVeicoli->close();
    qVeicoli->setParam(u"CODICE_CLIENTE"_s,
                       hasRecord ? dtPreventivo->fieldByName(u"CODICE_CLIENTE"_s).value() : QVariant(QString()));
    qVeicoli->open();
    ui->cbTarga->reload();
    // Refreshing the binder shows the plate just cleared.
    m_binder->refresh();
}

// ---- customer ---------------------------------------------------------------------

void TfrmDettaglioPreventivo::btnLookupClienteClick()
{
    // With three empty criteria, customerLookupSql may return no SQL, and the chooser then opens
    // at once.
    TrovaCliente(QString(), QString(), QString());
}

void TfrmDettaglioPreventivo::TrovaCliente(const QString &code, const QString &name, const QString &vatNumber)
{
    // customerLookupSql turns the criteria into SQL and named parameters; empty SQL means there is
    // nothing to search by.
    const sales::Query query = sales::customerLookupSql(code, name, vatNumber);
    if (query.sql.isEmpty()) {
        ScegliCliente();
        return;
    }
    qryCalc->close();
    qryCalc->setSql(query.sql);
    qryCalc->clearParams();
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        qryCalc->setParam(it.key(), it.value());
    qryCalc->open();
    // Asks for two rows only, which is enough to tell a single match from several.
    qryCalc->fetchMore(2);
    if (qryCalc->recordCount() == 1)
        ImpostaCliente(*qryCalc);
    else
        ScegliCliente();
    // Closed so the next lookup can reuse qryCalc.
    qryCalc->close();
}

void TfrmDettaglioPreventivo::ImpostaCliente(db::DataSet &customer)
{
    // A customer found while the header is not in Insert or Edit is ignored.
    if (!dtPreventivo->isEditing())
        return;
    customer.first();
    // Copies the fields of kCustomerFields by the same name from the customer's first row.
    for (const char16_t *field : kCustomerFields) {
        const QString name = QString::fromUtf16(field);
        dtPreventivo->fieldByName(name).setValue(customer.fieldByName(name).value());
    }
}

void TfrmDettaglioPreventivo::ScegliCliente()
{
    QString chosen;
    {
        // The chooser is scoped, so it is gone before the follow-up lookup, which may open another
        // one.
        TfrmRicClientiPrev chooser(m_context, this);
        chooser.exec();
        chosen = chooser.CodiceClienteScelto;
    }
    // An empty code means the chooser closed without a choice.
    if (!chosen.isEmpty())
        TrovaCliente(chosen, QString(), QString());
}

bool TfrmDettaglioPreventivo::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in these edits is always consumed, even when no lookup runs, so it never reaches the
    // dialog. The code field always searches, even when empty; name and VAT number search only
    // when the code is blank and their own text is not. Example: with an empty code and the name
    // "Rossi", the lookup runs by name.
    if (isEnter(event) && (watched == ui->teCodCliente || watched == ui->teRagSociale || watched == ui->tePIva)) {
        rovenzia::runGuarded([&] {
            const bool noCode = ui->teCodCliente->text().trimmed().isEmpty();
            if (watched == ui->teCodCliente)
                TrovaCliente(ui->teCodCliente->text(), QString(), QString());
            else if (watched == ui->teRagSociale && noCode && !ui->teRagSociale->text().trimmed().isEmpty())
                TrovaCliente(QString(), ui->teRagSociale->text(), QString());
            else if (watched == ui->tePIva && noCode && !ui->tePIva->text().trimmed().isEmpty())
                TrovaCliente(QString(), QString(), ui->tePIva->text());
        });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- lines ------------------------------------------------------------------------

void TfrmDettaglioPreventivo::btnNuovaRigaClick()
{
    // A line needs a saved header key, so a header being edited or inserted is saved first; if no
    // header row exists even then, no line is added.
    if (dtPreventivo->isEditing())
        btnSalvaClick();
    if (dtPreventivo->recNo() < 0)
        return;
    checkQuoteStillSaved(); // no line for a quote deleted elsewhere
    dtRighePreventivo->append();
    ui->gridRighePrev->setFocus();
    // The new line goes straight to the article chooser.
    gridRighePrevDblClick();
}

void TfrmDettaglioPreventivo::gridRighePrevDblClick()
{
    if (!dtRighePreventivo->isActive())
        return;
    // A current line is edited; with no current row, a new one is appended.
    if (!dtRighePreventivo->isEditing()) {
        if (dtRighePreventivo->recNo() < 0)
            dtRighePreventivo->append();
        else
            dtRighePreventivo->edit();
    }
    int chosen = 0;
    {
        // Held in an optional so the wait cursor covers only building the chooser, not the time
        // the user spends in it.
        std::optional<TfrmRicMagazzinoPrev> chooser;
        {
            const rovenzia::WaitCursor waiting;
            chooser.emplace(m_context, this);
        }
        chooser->exec();
        chosen = chooser->IdMagazzinoScelto;
    }
    // Without a choice the line stays as it was, still being edited.
    if (chosen > 0)
        CaricaArticolo(chosen);
}

void TfrmDettaglioPreventivo::CaricaArticolo(int articleId)
{
    // A key of zero or less, which is what the chooser leaves without a choice, loads nothing.
    if (articleId <= 0)
        return;
    qryCalc->close();
    qryCalc->setSql(sales::articleSql());
    qryCalc->clearParams();
    qryCalc->setParam(u"idMagazzino"_s, articleId);
    qryCalc->open();
    // A key with no article row leaves the line unchanged.
    if (qryCalc->recNo() >= 0)
        ImpostaArticolo(*qryCalc);
    qryCalc->close();
}

void TfrmDettaglioPreventivo::ImpostaArticolo(db::DataSet &article)
{
    // A line that is not being edited is never overwritten.
    if (!dtRighePreventivo->isEditing())
        return;
    // Quantity and discount stay as they are.
    for (const char16_t *field : kArticleFields) {
        const QString name = QString::fromUtf16(field);
        dtRighePreventivo->fieldByName(name).setValue(article.fieldByName(name).value());
    }
    const QVariant price = article.fieldByName(u"PREZZO_LISTINO"_s).value();
    // A null price stays null; any other price goes through sales::currency before it is stored.
    dtRighePreventivo->fieldByName(u"PREZZO_LISTINO"_s)
        .setValue(price.isNull() ? QVariant() : QVariant(sales::currency(price.toDouble())));
    // Posting applies the before-post limits, so a loaded article can still be refused there.
    dtRighePreventivo->post();
}

void TfrmDettaglioPreventivo::btnEliminaRigaClick()
{
    // Returns with nothing to delete: the lines are closed, or there is no current row and none
    // being edited.
    if (!dtRighePreventivo->isActive() || (!dtRighePreventivo->isEditing() && dtRighePreventivo->recNo() < 0))
        return;
    if (Dialogs::question(u"Sei sicuro di voler cancellare la riga del preventivo?"_s, Dialogs::defaultCaption(),
                          QMessageBox::Warning, this)
        != QMessageBox::Yes)
        throw rovenzia::SilentAbort();
    dtRighePreventivo->deleteRecord(); // a line being appended is dropped
}

// ---- save, print, close -----------------------------------------------------------

void TfrmDettaglioPreventivo::btnSalvaClick()
{
    // The number shown is read before posting, since posting a new header may change it.
    const bool inserting = dtPreventivo->state() == db::DataSetState::Insert;
    const int shownNumber = dtPreventivo->fieldByName(u"NUMERO"_s).asInteger();
    if (inserting) {
        // Another workstation may have saved this number meanwhile: the
        // quote then takes the next free one, and the user is told.
        sales::postNewQuoteHeader(*dtPreventivo, *spNumeroPrev);
        // The counter moves only after the new header is posted, which is what lets
        // btnRefreshClick take a number without using it up.
        sales::advanceQuoteCounter(*spAggiornaUltimoNumero);
    } else if (dtPreventivo->isEditing()) {
        dtPreventivo->post();
    }
    // The line first: reading the header again reads its lines again.
    dtRighePreventivo->post();
    rereadHeader();
    const int savedNumber = dtPreventivo->fieldByName(u"NUMERO"_s).asInteger();
    // Example: the user sees 57, another workstation saves 57 first, the header is saved as 58,
    // and the message names both numbers.
    if (inserting && savedNumber != shownNumber)
        Dialogs::information(u"Il numero %1 è stato preso nel frattempo da un'altra postazione: il preventivo è stato "
                             "salvato con il numero %2."_s.arg(shownNumber)
                                 .arg(savedNumber),
                             Dialogs::defaultCaption(), this);
}

void TfrmDettaglioPreventivo::checkQuoteStillSaved()
{
    // A new header or one with no row has nothing stored to check.
    if (dtPreventivo->state() == db::DataSetState::Insert || dtPreventivo->recNo() < 0)
        return;
    const QVariant id = dtPreventivo->fieldByName(u"ID_PREVENTIVO"_s).value();
    // No stored row with this key throws DbError::recordGone, which stops the caller before it
    // adds a line or rereads.
    if (m_context.database().selectValue(sales::quoteCountSql(), {{u"idPreventivo"_s, id}}).toInt() == 0)
        throw db::DbError::recordGone(false);
}

void TfrmDettaglioPreventivo::rereadHeader()
{
    // By its key, which the insert gave back; this also brings the make and
    // model of the chosen plate.
    if (dtPreventivo->recNo() < 0)
        return;
    // A quote another workstation deleted stays on screen as it was, not blanked.
    checkQuoteStillSaved();
    m_quoteId = dtPreventivo->fieldByName(u"ID_PREVENTIVO"_s).asInteger();
    // The current line's position is kept so the same row can be shown again after the reopen.
    const int line = dtRighePreventivo->recNo();
    dtPreventivo->close();
    dtPreventivo->setParam(u"idPreventivo"_s, m_quoteId);
    dtPreventivo->open();
    openLines();
    // Only a row past the first is restored; if that row is gone, the last one is shown.
    if (line > 0 && !dtRighePreventivo->setRecNo(line))
        dtRighePreventivo->last();
}

void TfrmDettaglioPreventivo::btnStampaClick()
{
    // Saving first makes the printout match what is stored.
    btnSalvaClick();
    m_context.refreshLookups(); // names added elsewhere print too
    m_brandNames.clear();
    m_tyreTypeNames.clear();
    const std::tuple<db::DataSet *, QString, QHash<QString, QString> *> names[] =
        {{m_context.brands(), u"COD_MARCA"_s, &m_brandNames},
         {m_context.tyreTypes(), u"COD_TIPO_GOMME"_s, &m_tyreTypeNames}};
    // A lookup that is not open is skipped, so its names print blank.
    for (const auto &[lookup, key, map] : names) {
        if (!lookup->isActive())
            continue;
        lookup->fetchAll();
        for (int row = 0; row < lookup->recordCount(); ++row)
            map->insert(lookup->valueAt(row, key).toString(), lookup->valueAt(row, u"DESCRIZIONE"_s).toString());
    }
    // Read afresh at every print. A missing or damaged layout is said, not
    // shown as an empty page.
    const QString layout = TemplatesFolder() + u"Preventivo.fr3"_s;
    // A layout that fails to load, or loads with nothing in it, raises an error naming only the
    // file, not its folder.
    if (!frxReportPrev.loadFromFile(layout) || frxReportPrev.isEmpty())
        throw rovenzia::Error(
            u"Il modello di stampa \"%1\" non esiste o non è leggibile."_s.arg(QFileInfo(layout).fileName()));
    // Sources are attached after the layout loads, under the names the destructor detaches.
    frxReportPrev.setDataSource(u"frDtsPrev"_s, frDtsPrev.get());
    frxReportPrev.setDataSource(u"frDtsRighePrev"_s, frDtsRighePrev.get());
    frxReportPrev.setDataSource(u"frDtsConfig"_s, frDtsConfig.get());
    // The report gets the context's time, the same clock used for a new quote's date.
    frxReportPrev.setDateTime(m_context.now());
    frxReportPrev.showPreview(this);
}

void TfrmDettaglioPreventivo::btnAnnullaClick()
{
    // Whatever was not saved is dropped without a question.
    dtRighePreventivo->cancel();
    // The lines are cancelled before the header, as in the destructor, and then the dialog closes
    // with no question.
    dtPreventivo->cancel();
    QDialog::reject();
}

void TfrmDettaglioPreventivo::reject()
{
    // Escape and closing the window both come here, so every way out drops unsaved edits the same
    // way, with errors handled by runGuarded.
    rovenzia::runGuarded([this] { btnAnnullaClick(); });
}

void TfrmDettaglioPreventivo::closeEvent(QCloseEvent *event)
{
    // The close event itself is ignored, and the window closes only through reject.
    event->ignore();
    reject();
}

#include "moc_DettaglioPreventivoU.cpp"
