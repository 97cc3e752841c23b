/*
 * Manages one customer's vehicles and the tyre sets of the current vehicle. CaricaVeicoli opens
 * dtVeicoli for a customer code. Each change of current row reloads the mounted and stock sets for
 * that plate, along with their latest movement dates and tread colours. A before-post hook
 * validates every post, and the dataset's state, open, close and row signals keep the vehicle
 * buttons in step. The set buttons open the tyre-set editor modally and reload afterwards. Every
 * way of closing goes through reject, which asks what to do with unsaved edits.
 */
#include "customers/VeicoliClienteU.h"

#include "core/AppContext.h"
#include "core/SharedTexts.h"
#include "customers/CustomerQuery.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/TyreSetQueries.h"
#include "customers/VeicoliClienteUi.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "printing/DMStampaA4U.h"
#include "printing/PrintUtilU.h"
#include "printing/StampaU.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

namespace {

// Asked by canClose when the vehicle record still has unsaved edits.
const QString kPendingChanges = u"Ci sono modifiche in sospeso. Salvare?"_s;

} // namespace

TfrmVeicoliCliente::TfrmVeicoliCliente(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmVeicoliCliente"_s);
    setWindowTitle(u"Rovenzia - Veicoli cliente"_s);
    // Sizes and categories as they are now, also those added elsewhere.
    m_context.refreshLookups();
    // The Ui is built only after the lookups are refreshed.
    ui = std::make_unique<Ui>(this, m_context);
    connectHandlers();
    // FormCreate runs after the handlers are connected, so it starts from empty set panels and
    // sets the buttons for a closed dataset.
    FormCreate();
}

TfrmVeicoliCliente::~TfrmVeicoliCliente()
{
    // The hooks call back into widgets that go before the datasets.
    ui->dtVeicoli->setBeforePost(nullptr);
    // Cuts every signal from dtVeicoli to this window, so nothing reaches the slots while ui is
    // torn down after this body.
    disconnect(ui->dtVeicoli, nullptr, this, nullptr);
}

void TfrmVeicoliCliente::connectHandlers()
{
    db::DataSet *vehicles = ui->dtVeicoli;
    // A new vehicle starts with empty set panels and takes the customer code given to
    // CaricaVeicoli. Before that call the code is empty, so vehicleIsValid refuses the post.
    connect(vehicles, &db::DataSet::newRecord, this, rovenzia::guardedSlot([this] {
                PulisciGomme();
                ui->dtVeicoli->fieldByName(u"CODICE_CLIENTE"_s).setValue(m_customerCode);
            }));
    connect(vehicles, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot([this](int row) {
                // A row below 0 means there is no current vehicle; the empty plate then clears the
                // panels.
                CaricaGomme(row >= 0 ? ui->dtVeicoli->fieldByName(u"TARGA"_s).asString() : QString());
            }));
    // "Salva veicolo"'s checks hold on every path that posts (a row change in
    // the grid included).
    vehicles->setBeforePost([this](db::DataSet &) { return vehicleIsValid(); });
    for (auto signal : {&db::DataSet::stateChanged, &db::DataSet::opened, &db::DataSet::closed})
        connect(vehicles, signal, this, &TfrmVeicoliCliente::dsVeicoliStateChange);
    for (auto signal : {&db::DataSet::rowInserted, &db::DataSet::rowRemoved})
        connect(vehicles, signal, this, &TfrmVeicoliCliente::dsVeicoliStateChange);

    connectGuarded(ui->btnReset, this, &TfrmVeicoliCliente::btnResetClick);
    connectGuarded(ui->btnNuovo, this, &TfrmVeicoliCliente::btnNuovoClick);
    connectGuarded(ui->btnSalva, this, &TfrmVeicoliCliente::btnSalvaClick);
    connectGuarded(ui->btnElimina, this, &TfrmVeicoliCliente::btnEliminaClick);
    connectGuarded(ui->btnChiudi, this, &TfrmVeicoliCliente::btnChiudiClick);
    connectGuarded(ui->mounted.btnInsert, this, &TfrmVeicoliCliente::btnInsertMontateClick);
    connectGuarded(ui->stock.btnInsert, this, &TfrmVeicoliCliente::btnInsertStockClick);
    connectGuarded(ui->mounted.btnModifica, this, &TfrmVeicoliCliente::btnModificaMontateClick);
    connectGuarded(ui->stock.btnModifica, this, &TfrmVeicoliCliente::btnModificaStockClick);
    connectGuarded(ui->mounted.btnStampa, this, &TfrmVeicoliCliente::btnStampaMontateClick);
    connectGuarded(ui->stock.btnStampa, this, &TfrmVeicoliCliente::btnStampaStockClick);
    connectGuarded(ui->stock.btnStampaCertificato, this, &TfrmVeicoliCliente::btnStampaCertificatoClick);
}

void TfrmVeicoliCliente::FormCreate()
{
    PulisciGomme();
    dsVeicoliStateChange();
}

void TfrmVeicoliCliente::CaricaVeicoli(const QString &customerCode)
{
    // This is stored before the dataset opens, because the append below fires newRecord, which
    // copies m_customerCode into the record.
    m_customerCode = customerCode;
    ui->dtVeicoli->close();
    ui->dtVeicoli->setParam(u"codCLiente"_s, customerCode);
    ui->dtVeicoli->open();
    // If the customer has no vehicles, a blank one is appended so one can be typed straight away.
    if (ui->dtVeicoli->recNo() < 0)
        ui->dtVeicoli->append();
    dsVeicoliStateChange();
}

void TfrmVeicoliCliente::PulisciGomme()
{
    // -1 marks "no set"; enableSetButtons, editTyreSet and printSetLabels all test for it.
    m_mountedSetId = -1;
    m_storedSetId = -1;
    for (QLineEdit *e : {ui->mounted.teDataMontaggio, ui->mounted.teDataSmontaggio, ui->stock.teDataMontaggio,
                         ui->stock.teDataSmontaggio})
        e->clear();
    ui->mounted.data->close();
    ui->stock.data->close();
    // No vehicle with a plate is current: the set buttons have nothing to act on.
    m_currentPlate.clear();
    for (QPushButton *b : {ui->mounted.btnInsert, ui->mounted.btnModifica, ui->mounted.btnStampa, ui->stock.btnInsert,
                           ui->stock.btnModifica, ui->stock.btnStampa, ui->stock.btnStampaCertificato})
        b->setEnabled(false);
    // With both sets closed every value is null, which reads as a depth of 0, so each tread box
    // takes the red text colour.
    ColoraBattistrade();
}

void TfrmVeicoliCliente::CaricaGomme(const QString &plate)
{
    if (plate.isEmpty()) {
        PulisciGomme();
        return;
    }
    // The plate is kept for the set editor, label printing, the certificate and the movement-date
    // query.
    m_currentPlate = plate;
    for (db::DataSet *set : {ui->mounted.data, ui->stock.data}) {
        set->close();
        set->setParam(u"targa"_s, plate);
        set->open();
    }
    auto key = [](db::DataSet *set) {
        // This is the ID of the set's current row, or -1 when the plate has no set of that kind.
        return set->recNo() >= 0 ? set->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger() : -1;
    };
    m_storedSetId = key(ui->stock.data);
    m_mountedSetId = key(ui->mounted.data);
    // Both IDs and the plate are set before the buttons, the dates and the colours are worked out
    // from them.
    enableSetButtons();
    loadMovementDates();
    ColoraBattistrade();
}

void TfrmVeicoliCliente::enableSetButtons()
{
    // Each panel offers either "insert" or "modify and print", never both. For example, a plate
    // with a stock set cannot take a second one.
    const bool stock = m_storedSetId != -1;
    const bool mounted = m_mountedSetId != -1;
    ui->stock.btnStampa->setEnabled(stock);
    ui->stock.btnModifica->setEnabled(stock);
    ui->stock.btnStampaCertificato->setEnabled(stock);
    ui->stock.btnInsert->setEnabled(!stock);
    ui->mounted.btnStampa->setEnabled(mounted);
    ui->mounted.btnModifica->setEnabled(mounted);
    ui->mounted.btnInsert->setEnabled(!mounted);
}

void TfrmVeicoliCliente::loadMovementDates()
{
    // The latest mounting and removal of each set on this plate, leaving out
    // movements marked as disposed.
    auto load = [this](int tyreSetId, QLineEdit *mountedOn, QLineEdit *removedOn) {
        // qryCalc is shared by both calls and is closed after each one. Because max() has no group
        // by, it yields one row, with nulls when nothing matches.
        ui->qryCalc->close();
        ui->qryCalc->setParam(u"Targa"_s, m_currentPlate);
        ui->qryCalc->setParam(u"Id_Treno_Gomma"_s, tyreSetId);
        ui->qryCalc->open();
        mountedOn->setText(ui->qryCalc->fieldByName(u"DATA_MONT"_s).asString());
        removedOn->setText(ui->qryCalc->fieldByName(u"DATA_SMONT"_s).asString());
        mountedOn->setCursorPosition(0); // the date, when the time does not fit
        removedOn->setCursorPosition(0);
        ui->qryCalc->close();
    };
    load(m_mountedSetId, ui->mounted.teDataMontaggio, ui->mounted.teDataSmontaggio);
    load(m_storedSetId, ui->stock.teDataMontaggio, ui->stock.teDataSmontaggio);
}

bool TfrmVeicoliCliente::isTreadLow(const QVariant &value)
{
    // A missing depth counts as 0, and so as low. For example, 3.5 rounds to 4 and is not low, and
    // 2.7 rounds to 3 and is not low either.
    const double depth = value.isNull() ? 0.0 : value.toDouble();
    // Rounded to a whole number, a half to the even neighbour (2.5 -> 2).
    return std::nearbyint(depth) < 3.0;
}

void TfrmVeicoliCliente::ColoraBattistrada(QLineEdit *edit, db::DataSet *dataSet, const QString &field)
{
    // A closed set, or one with no row, gives a null value and so red text.
    const QVariant value = dataSet->isActive() && dataSet->recNo() >= 0 ? dataSet->fieldByName(field).value()
                                                                        : QVariant();
    QPalette pal = edit->palette();
    // When the tread is not low, the window's own text colour comes back, which undoes an earlier
    // red.
    pal.setColor(QPalette::Text, isTreadLow(value) ? QColor(Qt::red) : palette().color(QPalette::Text));
    edit->setPalette(pal);
}

void TfrmVeicoliCliente::ColoraBattistrade()
{
    ColoraBattistrada(ui->mounted.battAntSX, ui->mounted.data, u"BATTI_SX_ANT"_s);
    ColoraBattistrada(ui->mounted.battPostSX, ui->mounted.data, u"BATTI_SX_POST"_s);
    ColoraBattistrada(ui->mounted.battAntDX, ui->mounted.data, u"BATTI_DX_ANT"_s);
    ColoraBattistrada(ui->mounted.battPostDX, ui->mounted.data, u"BATTI_DX_POST"_s);
    ColoraBattistrada(ui->stock.battAntSX, ui->stock.data, u"BATTI_SX_ANT"_s);
    ColoraBattistrada(ui->stock.battPostSX, ui->stock.data, u"BATTI_SX_POST"_s);
    ColoraBattistrada(ui->stock.battPostDX, ui->stock.data, u"BATTI_DX_POST"_s);
    ColoraBattistrada(ui->stock.battAntDX, ui->stock.data, u"BATTI_DX_ANT"_s);
}

void TfrmVeicoliCliente::dsVeicoliStateChange()
{
    const db::DataSetState state = ui->dtVeicoli->state();
    const bool inserting = state == db::DataSetState::Insert;
    // Delete needs a stored row, so it is off while a new vehicle is being inserted.
    ui->btnElimina->setEnabled(ui->dtVeicoli->isActive() && ui->dtVeicoli->recordCount() > 0 && !inserting);
    ui->btnNuovo->setEnabled(state == db::DataSetState::Browse || state == db::DataSetState::Edit);
    ui->btnSalva->setEnabled(ui->dtVeicoli->isEditing());
    // The plate can be typed only for a new vehicle; an existing vehicle's plate stays fixed.
    ui->teTarga->setEnabled(inserting);
}

bool TfrmVeicoliCliente::vehicleIsValid()
{
    // Trimming makes a field of blanks count as empty.
    if (ui->dtVeicoli->fieldByName(u"CODICE_CLIENTE"_s).asString().trimmed().isEmpty()
        || ui->dtVeicoli->fieldByName(u"TARGA"_s).asString().trimmed().isEmpty()) {
        rovenzia::Dialogs::plain(kRequiredData, rovenzia::Dialogs::defaultCaption(), this);
        return false;
    }
    if (ui->dtVeicoli->state() == db::DataSetState::Insert) {
        // The duplicate check runs only on insert, because the plate cannot change otherwise. The
        // plate is sent as a bound parameter.
        const QVariant count = m_context.database().selectValue(tyresets::vehicleCountSql(),
                                                                {{u"targa"_s,
                                                                  ui->dtVeicoli->fieldByName(u"TARGA"_s).asString()}});
        if (count.toInt() > 0) {
            rovenzia::Dialogs::plain(u"Attenzione: la targa inserita è già presente in archivio!"_s,
                                     rovenzia::Dialogs::defaultCaption(), this);
            return false;
        }
    }
    return true;
}

bool TfrmVeicoliCliente::saveVehicle()
{
    // With nothing pending, this reports success, so canClose's "Yes" path closes the window.
    if (!ui->dtVeicoli->isEditing())
        return true;
    // The checks run as the post's veto: a refusal has told the user why.
    try {
        ui->dtVeicoli->post(); // commits at once
    } catch (const rovenzia::SilentAbort &) {
        // Only SilentAbort is turned into false; any other error carries on to the caller.
        return false;
    }
    return true;
}

void TfrmVeicoliCliente::btnSalvaClick()
{
    // The result is not used here, because a refusal has already shown its message.
    saveVehicle();
}

void TfrmVeicoliCliente::btnNuovoClick()
{
    // The append fires newRecord, which clears the sets and sets the customer code. The Insert
    // state then enables the plate box.
    ui->dtVeicoli->append();
    ui->teTarga->setFocus();
}

void TfrmVeicoliCliente::btnResetClick()
{
    if (ui->dtVeicoli->isEditing())
        ui->dtVeicoli->cancel();
    // The sets are reloaded for the plate box as it reads after the cancel.
    CaricaGomme(ui->teTarga->text());
}

void TfrmVeicoliCliente::btnEliminaClick()
{
    if (!ui->dtVeicoli->isActive() || ui->dtVeicoli->recNo() < 0)
        return;
    const auto answer = rovenzia::Dialogs::question(
        u"Si vuole eliminare il veicolo evidenziato e tutte \r\nle gomme ad esso collegate (inclusi eventuali movimenti)?"_s,
        u"Rovenzia"_s, QMessageBox::Warning, this);
    if (answer != QMessageBox::Yes)
        return;
    // The plate is read before the cancel, since the cancel can change the current record.
    const QString plate = ui->dtVeicoli->fieldByName(u"TARGA"_s).asString();
    if (ui->dtVeicoli->isEditing())
        ui->dtVeicoli->cancel();
    ui->spEliminaVeicolo->setParam(u"TARGA"_s, plate);
    ui->spEliminaVeicolo->execProc();
    RefreshDataSet(*ui->dtVeicoli);
    // After the refresh, Delete stays on only while vehicles remain.
    ui->btnElimina->setEnabled(ui->dtVeicoli->recordCount() > 0);
}

void TfrmVeicoliCliente::btnChiudiClick()
{
    close();
}

void TfrmVeicoliCliente::newTyreSet(bool stock)
{
    if (m_currentPlate.isEmpty())
        return;
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.ImpostaTarga(m_currentPlate);
    editor.ImpostaModoStock(stock);
    // The editor is pre-filled with the vehicle's sizes. The category is passed only when it is
    // set, so otherwise the editor keeps its own.
    editor.ImpostaLarghezza(ui->dtVeicoli->fieldByName(u"COD_LARGHEZZA"_s).asString());
    editor.ImpostaAltezza(ui->dtVeicoli->fieldByName(u"COD_ALTEZZA"_s).asString());
    editor.ImpostaRaggio(ui->dtVeicoli->fieldByName(u"COD_RAGGIO"_s).asString());
    const QString category = ui->dtVeicoli->fieldByName(u"COD_CATEGORIA"_s).asString();
    if (!category.isEmpty())
        editor.ImpostaCategoria(category);
    editor.CaricaTreno(-1);
    editor.exec();
    // An IdTreno of -1 means nothing was saved. The reload below then sets both IDs again from the
    // reopened sets.
    if (editor.IdTreno() != -1)
        (stock ? m_storedSetId : m_mountedSetId) = editor.IdTreno();
    CaricaGomme(m_currentPlate);
}

void TfrmVeicoliCliente::editTyreSet(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.CaricaTreno(key);
    editor.exec();
    if (editor.IdTreno() != -1) {
        (stock ? m_storedSetId : m_mountedSetId) = editor.IdTreno();
        CaricaGomme(m_currentPlate);
    }
}

void TfrmVeicoliCliente::printSetLabels(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    // When the labels went to the sheet, the plain label question is skipped.
    if (printLabelsOnSheetIfChosen(m_context, key, this))
        return;
    const QString question = stock ? u"Stampare le etichette delle 4 gomme a stock?"_s
                                   : u"Stampare le etichette delle 4 gomme del veicolo?"_s;
    if (rovenzia::Dialogs::question(question, u"Stampa etichette"_s, QMessageBox::Question, this) == QMessageBox::Yes)
        PrintStockLabels(m_context, key);
}

void TfrmVeicoliCliente::btnInsertMontateClick()
{
    newTyreSet(false);
}

void TfrmVeicoliCliente::btnInsertStockClick()
{
    newTyreSet(true);
}

void TfrmVeicoliCliente::btnModificaMontateClick()
{
    editTyreSet(false);
}

void TfrmVeicoliCliente::btnModificaStockClick()
{
    editTyreSet(true);
}

void TfrmVeicoliCliente::btnStampaMontateClick()
{
    printSetLabels(false);
}

void TfrmVeicoliCliente::btnStampaStockClick()
{
    printSetLabels(true);
}

void TfrmVeicoliCliente::btnStampaCertificatoClick()
{
    const QString plate = m_currentPlate;
    if (plate.isEmpty())
        return;
    const auto answer = rovenzia::Dialogs::question(u"Stampare il certificato di presa in carico gomme?"_s,
                                                    u"Stampa certificato"_s, QMessageBox::Information, this);
    if (answer != QMessageBox::Yes)
        return;
    // PrintCertificate returns the path of the file, which is then opened.
    const QString path = PrintCertificate(m_context.database(), plate);
    openCertificate(path, this);
}

void TfrmVeicoliCliente::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The plate box is enabled only while a new vehicle is being inserted, so only then does it
    // get the focus.
    if (ui->teTarga->isEnabled())
        ui->teTarga->setFocus();
}

bool TfrmVeicoliCliente::canClose()
{
    // Without pending edits the window closes without asking.
    if (!ui->dtVeicoli->isEditing())
        return true;
    const auto answer = rovenzia::Dialogs::questionYesNoCancel(kPendingChanges, u"Rovenzia"_s, QMessageBox::Warning,
                                                               this);
    if (answer == QMessageBox::Yes)
        return rovenzia::RovenziaApplication::guarded([this] { return saveVehicle(); });
    if (answer == QMessageBox::No) {
        ui->dtVeicoli->cancel();
        return true;
    }
    // "Cancel", or any other answer, keeps the window open with its edits.
    return false;
}

void TfrmVeicoliCliente::reject()
{
    // "Chiudi", Esc and the close box all come here.
    bool close = false;
    rovenzia::RovenziaApplication::guarded([&] {
        close = canClose();
        return true;
    });
    if (close)
        QDialog::reject();
}

#include "moc_VeicoliClienteU.cpp"
