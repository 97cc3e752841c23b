/*
 * Runs the quote list window: the constructor builds the widgets through Ui, installs the default
 * quote editor, connects the handlers and then calls FormCreate, which loads the user box, sets
 * the dates and runs the first search. Every search goes through CostruisciRicerca. It turns
 * currentFilter into SQL with sales::quoteSearchSql and hands the SQL and its parameters to the
 * ListWindow frame. The codes of the five lookup boxes are copied into cdsLookup by lookupChosen
 * whenever any box changes, and currentFilter reads that buffer rather than the boxes. New, open
 * and delete all go through the frame, and after the editor closes the list is refreshed on a
 * quote key.
 */
#include "sales/PreventiviU.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/WaitCursor.h"
#include "sales/DettaglioPreventivoU.h"
#include "sales/PreventiviUi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmPreventivi::TfrmPreventivi(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>(this, context))
{
    // The callback passed to installSearchKeys is the reset handler, so those keys clear the
    // filters just as the reset button does.
    ui->frame->installSearchKeys([this] { btnResetClick(); });
    // This is the default editor: a modal quote window loaded on the given key. Its quoteId after
    // closing is the result.
    ui->frame->setEditor([this](QWidget *owner, int quoteId) {
        std::unique_ptr<TfrmDettaglioPreventivo> editor;
        {
            // The wait cursor lives only in this block, so it is gone before exec shows the modal
            // dialog.
            const rovenzia::WaitCursor waiting;
            editor = std::make_unique<TfrmDettaglioPreventivo>(m_context, owner);
            editor->ApriPreventivo(quoteId);
        }
        editor->exec();
        return editor->quoteId();
    });
    connectHandlers();
    // This runs after connectHandlers, so the key FormCreate sets in the user box can reach
    // lookupChosen before the first search reads cdsLookup.
    FormCreate();
    ui->frame->showMaximised();
}

TfrmPreventivi::~TfrmPreventivi() = default;

void TfrmPreventivi::setQuoteEditor(QuoteEditor editor)
{
    ui->frame->replaceEditor(std::move(editor));
}

void TfrmPreventivi::connectHandlers()
{
    // All five boxes share one handler that re-reads every key, so the buffer always holds all
    // five current choices, whichever box changed.
    for (LookupComboBox *box : {ui->cbUtente, ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio, ui->cbTipoGomme})
        connect(box, &QComboBox::currentIndexChanged, this, rovenzia::guardedSlot(this, &TfrmPreventivi::lookupChosen));
    connectGuarded(ui->btnCerca, this, &TfrmPreventivi::btnCercaClick);
    connectGuarded(ui->btnReset, this, &TfrmPreventivi::btnResetClick);
    connectGuarded(ui->btnApri, this, &TfrmPreventivi::ApriSelezionato);
    // The clicked index is ignored: ApriSelezionato opens the frame's current record, guarded like
    // the button slots.
    connect(ui->gridClienti, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { ApriSelezionato(); }); });
    connectGuarded(ui->btnNuovo, this, &TfrmPreventivi::btnNuovoClick);
    connectGuarded(ui->btnElimina, this, &TfrmPreventivi::btnEliminaClick);
    connectGuarded(ui->btnChiudi, this, &TfrmPreventivi::btnChiudiClick);
}

void TfrmPreventivi::FormCreate()
{
    // Starts from empty codes, before the boxes are filled.
    cdsLookup = {};
    const rovenzia::LoginState &login = m_context.login();
    // Code and name only, never the passwords. A user who is not an
    // administrator finds only their own quotes (a bound condition of every
    // search) and the box shows their code.
    ui->tbUtenti->setSql(sales::quoteUsersSql(!login.isAdmin));
    // The parameter is bound only for the SQL variant that asks for one user, matching the
    // !isAdmin passed above.
    if (!login.isAdmin)
        ui->tbUtenti->setParam(u"COD_UTENTE"_s, login.currentUser);
    ui->tbUtenti->open();
    // An administrator picks among names; any other user sees only their own code.
    const QString shown = login.isAdmin ? u"NOME"_s : u"COD_UTENTE"_s;
    ui->cbUtente->setLookup(ui->tbUtenti, u"COD_UTENTE"_s, {{shown, u"Utente"_s, 180}}, QSize(200, 250));
    if (!login.isAdmin)
        ui->cbUtente->setKey(login.currentUser);
    // For a user who is not an administrator both controls are disabled, so the user filter stays
    // fixed to them.
    ui->lblUtente->setEnabled(login.isAdmin);
    ui->cbUtente->setEnabled(login.isAdmin);
    ImpostaDate();
    // The first search is guarded, so a failure is reported the same way as in the button slots.
    rovenzia::runGuarded([this] { CostruisciRicerca(); });
}

void TfrmPreventivi::lookupChosen()
{
    // Each key is read from its box; when a box has no choice, its code is whatever key() gives
    // for that case.
    cdsLookup.COD_TIPO_GOMME = ui->cbTipoGomme->key();
    cdsLookup.COD_LARGHEZZA = ui->cbLarghezza->key();
    cdsLookup.COD_ALTEZZA = ui->cbAltezza->key();
    cdsLookup.COD_RAGGIO = ui->cbRaggio->key();
    cdsLookup.COD_UTENTE = ui->cbUtente->key();
}

void TfrmPreventivi::ImpostaDate()
{
    const QDate today = m_context.today();
    // A week back up to today. Both pickers start unchecked, so no date bound applies until one is
    // ticked.
    ui->teDataDa->setDate(today.addDays(-7));
    ui->teDataA->setDate(today);
    ui->teDataDa->setChecked(false);
    ui->teDataA->setChecked(false);
}

sales::QuoteFilter TfrmPreventivi::currentFilter() const
{
    sales::QuoteFilter f;
    f.number = ui->teNumPrev->text();
    f.customerCode = ui->teCodiceCliente->text();
    f.companyName = ui->teRagioneSociale->text();
    // The lookup filters compare the chosen code, not the text shown.
    f.userCode = cdsLookup.COD_UTENTE;
    // An unchecked picker leaves its end of the range open.
    if (ui->teDataDa->isChecked())
        f.dateFrom = ui->teDataDa->date();
    if (ui->teDataA->isChecked())
        f.dateTo = ui->teDataA->date();
    f.plate = ui->teTarga->text();
    f.widthCode = cdsLookup.COD_LARGHEZZA;
    f.aspectRatioCode = cdsLookup.COD_ALTEZZA;
    f.rimCode = cdsLookup.COD_RAGGIO;
    f.tyreTypeCode = cdsLookup.COD_TIPO_GOMME;
    f.articleCode = ui->teCodArticolo->text();
    return f;
}

void TfrmPreventivi::CostruisciRicerca()
{
    // Grid header filters from the last list are dropped before each new search.
    ui->gridClienti->clearHeaderFilters();
    // A filter that cannot be searched leaves the list closed.
    ui->qryPreventivi->close();
    const rovenzia::LoginState &login = m_context.login();
    // A user who is not an administrator adds their own code as a forced condition, whatever the
    // user box holds.
    const sales::Query query = sales::quoteSearchSql(currentFilter(), !login.isAdmin, login.currentUser);
    ui->frame->search(query.sql, query.params);
}

void TfrmPreventivi::btnCercaClick()
{
    CostruisciRicerca();
}

void TfrmPreventivi::btnResetClick()
{
    // The list keeps its rows until the next search.
    if (m_context.login().isAdmin)
        ui->cbUtente->clearChoice();
    for (QLineEdit *edit : {ui->teNumPrev, ui->teCodiceCliente, ui->teRagioneSociale, ui->teTarga, ui->teCodArticolo})
        edit->clear();
    ImpostaDate();
    for (LookupComboBox *box : {ui->cbTipoGomme, ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio})
        box->clearChoice();
    // Re-reads the cleared boxes into cdsLookup, so the next search uses empty codes.
    lookupChosen();
    ui->gridClienti->clearHeaderFilters();
}

void TfrmPreventivi::btnNuovoClick()
{
    // The key of the quote now listed, or -1 when the list has no current record; it is used to
    // return to that quote if no new one was saved.
    const int current = ui->qryPreventivi->recNo() >= 0 ? ui->qryPreventivi->fieldByName(u"ID_PREVENTIVO"_s).asInteger()
                                                        : -1;
    const int shown = ui->frame->openEditor(-1);
    // On the new quote when it was saved and is listed.
    ui->frame->refreshOn(u"ID_PREVENTIVO"_s, shown > 0 ? shown : current);
}

void TfrmPreventivi::ApriSelezionato()
{
    if (!ui->frame->onRecord())
        return;
    const int id = ui->frame->currentKey(u"ID_PREVENTIVO"_s);
    // The key is read before opening, so the refresh below returns to this quote even if its
    // position in the list changes.
    ui->frame->openEditor(id);
    // After every close: the editor may have saved before it was closed.
    ui->frame->refreshOn(u"ID_PREVENTIVO"_s, id);
}

void TfrmPreventivi::btnEliminaClick()
{
    // The frame asks for confirmation with these texts and deletes through the ELIMINA_PREVENTIVO
    // procedure set up in Ui.
    ui->frame->deleteCurrent(u"Si vuole eliminare il preventivo selezionato?"_s, u"Rovenzia - Gestione preventivi"_s);
}

void TfrmPreventivi::btnChiudiClick()
{
    accept();
}

#include "moc_PreventiviU.cpp"
