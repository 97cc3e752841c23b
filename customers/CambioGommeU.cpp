/*
 * Drives the seasonal tyre change-over dialog. The constructor creates the datasets and stored
 * procedures, has the Ui build the widgets, binds the set and customer boxes, wires the buttons
 * and resets the form. A plate chosen by typing, by picking from the box or by activating a grid
 * row ends up in CaricaVeicolo. CaricaVeicolo posts pending note edits, clears the screen and
 * looks up the plate's owner, then CaricaGomme reopens both tyre sets, the compatible stock list,
 * the button states and the movement dates. Each stored-procedure run ends by reloading the same
 * plate, so the set ids and the buttons follow the new data.
 */
#include "customers/CambioGommeU.h"

#include "core/AppContext.h"
#include "customers/CambioGommeUi.h"
#include "customers/CustomerQuery.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/NotePneumaticoU.h"
#include "customers/TyreSetQueries.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FieldBinder.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "printing/DMStampaA4U.h"
#include "printing/PrintUtilU.h"
#include "printing/StampaU.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;
using rovenzia::runGuarded;

namespace {

// Codes compared with COD_TIPO_GOMME. Only the winter code is ever tested; the summer code is only
// produced.
const QString kWinterType = u"INV"_s;
const QString kSummerType = u"EST"_s;

// The other season's type: winter follows anything but winter.
QString otherSeasonType(const QString &tyreType)
{
    // "INV" gives "EST"; "EST", an empty code or any other code gives "INV".
    return tyreType == kWinterType ? kSummerType : kWinterType;
}

// The day of a movement: the moment the procedure stored it is of no use to
// the workshop, and every other date on screen shows the day alone.
QString dateText(const QVariant &value)
{
    // Null and unparseable values leave the box empty instead of showing a default date.
    if (value.isNull())
        return QString();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return QString();
    return locale_it::formatDate(dt.date());
}

// Wheel order is front left, front right, rear left, rear right, the same order fourWheels uses
// for depth boxes, markers and note buttons, so index i names the same wheel in every array.
const char16_t *const kNoteFields[4] = {u"NOTE_SX_ANT", u"NOTE_DX_ANT", u"NOTE_SX_POST", u"NOTE_DX_POST"};
const char16_t *const kDepthFields[4] = {u"BATTI_SX_ANT", u"BATTI_DX_ANT", u"BATTI_SX_POST", u"BATTI_DX_POST"};

} // namespace

TfrmCambioGomme::TfrmCambioGomme(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , ui(std::make_unique<Ui>())
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmCambioGomme"_s);
    setWindowTitle(u"Rovenzia - Cambio gomme"_s);

    // Order matters. The datasets must exist before build hands two of them to the grids, binding
    // needs both datasets and boxes, and FormCreate fills the plates and disables buttons only
    // once widgets and handlers are in place.
    createDataSets();
    ui->build(this, qryVeicoliCliente, qryGommeCompatibili);
    bindData();
    connectHandlers();
    FormCreate();
}

TfrmCambioGomme::~TfrmCambioGomme()
{
    // The datasets go while the controls they refresh still exist.
    delete m_mountedBinder;
    delete m_stockBinder;
    delete m_customerBinder;
    for (db::DataSet *ds :
         {dtGommeMontate, dtGommeStock, dtDatiCliente, qryVeicoliCliente, qryGommeCompatibili, qryVeicoli, qryCalc})
        delete ds;
    // The stored procedures are created without a parent argument, so these deletes are what free
    // them.
    delete spCambiaGomme;
    delete spAssociaGomme;
    delete spSpostaUsato;
    delete spSmaltisciGomme;
}

void TfrmCambioGomme::createDataSets()
{
    db::Database &database = m_context.database();
    // Each dataset is parented to the dialog and named after its member.
    auto dataset = [this, &database](const QString &name, const QString &sql) {
        auto *ds = new db::DataSet(database, this);
        ds->setObjectName(name);
        ds->setSql(sql);
        return ds;
    };
    qryVeicoli = dataset(u"qryVeicoli"_s, customers::changeOverPlatesSql());
    qryVeicoliCliente = dataset(u"qryVeicoliCliente"_s, customers::changeOverVehiclesSql());
    dtDatiCliente = dataset(u"dtDatiCliente"_s, customers::changeOverCustomerSql());
    dtGommeMontate = dataset(u"dtGommeMontate"_s, customers::mountedSetSql());
    dtGommeStock = dataset(u"dtGommeStock"_s, customers::storedSetSql());
    // A posted note writes only its own column: a change-over or disposal done
    // meanwhile elsewhere keeps its flags.
    dtGommeMontate->setUpdateTable(u"GOMME"_s, {u"ID_TRENO_GOMMA"_s});
    dtGommeStock->setUpdateTable(u"GOMME"_s, {u"ID_TRENO_GOMMA"_s});
    // The lookups, the customer record and the stored set are only read. The mounted set stays
    // writable because the note editor posts into it.
    for (db::DataSet *ds : {qryVeicoli, qryVeicoliCliente, dtDatiCliente, dtGommeStock})
        ds->setReadOnly(true);
    qryGommeCompatibili = db::readOnlyDataSet(database, this, u"qryGommeCompatibili"_s,
                                              customers::compatibleStockSetsSql());
    // qryCalc starts without SQL. CaricaVeicolo and CaricaGomme give it the owner query and then
    // the movement-date query in turn.
    qryCalc = db::readOnlyDataSet(database, this, u"qryCalc"_s);
    spCambiaGomme = new db::StoredProc(database, u"CAMBIA_GOMME"_s);
    spAssociaGomme = new db::StoredProc(database, u"ASSOCIA_GOMME_DA_STOCK"_s);
    // Moving through the compatible-set list re-checks whether ASSOCIA may be pressed.
    connect(qryGommeCompatibili, &db::DataSet::currentRowChanged, this, &TfrmCambioGomme::updateAttachEnabled);
    spSpostaUsato = new db::StoredProc(database, u"SPOSTA_GOMME_IN_USATO"_s);
    spSmaltisciGomme = new db::StoredProc(database, u"SMALTISCI_GOMME"_s);
}

void TfrmCambioGomme::bindData()
{
    // Both set panels show the same columns, so one lambda binds either binder to its boxes. The
    // depth boxes take the four BATTI fields in wheel order.
    auto bindSet = [](db::FieldBinder *binder, const Ui::SetBoxes &boxes) {
        binder->bind(boxes.type, u"COD_TIPO_GOMME"_s);
        binder->bind(boxes.brand, u"COD_MARCA"_s);
        binder->bind(boxes.width, u"COD_LARGHEZZA"_s);
        binder->bind(boxes.aspectRatio, u"COD_ALTEZZA"_s);
        binder->bind(boxes.rim, u"COD_RAGGIO"_s);
        binder->bind(boxes.category, u"COD_CATEGORIA"_s);
        for (std::size_t i = 0; i < 4; ++i)
            binder->bind(boxes.depths[i], QString::fromUtf16(kDepthFields[i]));
    };
    m_mountedBinder = new db::FieldBinder(dtGommeMontate, this);
    bindSet(m_mountedBinder, ui->mounted);
    m_stockBinder = new db::FieldBinder(dtGommeStock, this);
    // Only the stored set has a location, so these two boxes are bound for the stock binder alone.
    m_stockBinder->bind(ui->storedLocation, u"UBICAZIONE"_s);
    m_stockBinder->bind(ui->storedLocation2, u"UBICAZIONE_2"_s);
    bindSet(m_stockBinder, ui->stored);
    m_customerBinder = new db::FieldBinder(dtDatiCliente, this);
    m_customerBinder->bind(ui->companyName, u"RAGIONE_SOCIALE"_s);
    m_customerBinder->bind(ui->address, u"INDIRIZZO"_s);
    m_customerBinder->bind(ui->postCode, u"CAP"_s);
    m_customerBinder->bind(ui->town, u"LOCALITA"_s);
    m_customerBinder->bind(ui->province, u"PROVINCIA"_s);
    m_customerBinder->bind(ui->phone, u"TELEFONO"_s);
    m_customerBinder->bind(ui->mobile, u"CELLULARE"_s);
    m_customerBinder->bind(ui->email, u"EMAIL"_s);
}

void TfrmCambioGomme::connectHandlers()
{
    // A member-function pointer lets one helper wrap each of the eleven parameterless click
    // handlers the same way.
    auto on = [this](QPushButton *b, void (TfrmCambioGomme::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    on(ui->btnRefresh, &TfrmCambioGomme::btnRefreshClick);
    on(ui->btnCambioGomme, &TfrmCambioGomme::btnCambioGommeClick);
    on(ui->btnInsertMontate, &TfrmCambioGomme::btnInsertMontateClick);
    on(ui->btnInsertStock, &TfrmCambioGomme::btnInsertStockClick);
    on(ui->btnModificaMontate, &TfrmCambioGomme::btnModificaMontateClick);
    on(ui->btnModificaStock, &TfrmCambioGomme::btnModificaStockClick);
    on(ui->btnStampaMontate, &TfrmCambioGomme::btnStampaMontateClick);
    on(ui->btnStampaStock, &TfrmCambioGomme::btnStampaStockClick);
    on(ui->btnSpostaUsato, &TfrmCambioGomme::btnSpostaUsatoClick);
    on(ui->btnSmaltimento, &TfrmCambioGomme::btnSmaltimentoClick);
    on(ui->btnAssociaGomme, &TfrmCambioGomme::btnAssociaGommeClick);
    // Each note button carries its own field name, so one editor method serves all four wheels.
    for (std::size_t i = 0; i < 4; ++i) {
        const QString field = QString::fromUtf16(kNoteFields[i]);
        connect(ui->noteButtons[i], &QPushButton::clicked, this,
                [this, field] { runGuarded([&] { openNoteEditor(field); }); });
    }
    // Both grids run the same handler, which reads the plate from the current row of the
    // customer's vehicles list.
    for (db::DataSetGrid *grid : {ui->gridVeicoliCliente, ui->DBAdvGrid1})
        connect(grid, &db::DataSetGrid::recordActivated, this,
                [this] { runGuarded([this] { gridVeicoliClienteDblClick(); }); });
    // textEdited fires only for the user's own typing, not for the setText in plateTyped, so
    // completion never re-enters itself. A pick from the popup arrives through activated instead.
    connect(ui->cbTarga->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { runGuarded([&] { plateTyped(text); }); });
    connect(ui->cbTarga, &QComboBox::activated, this, [this](int) { runGuarded([this] { cbTargaChange(); }); });
}

void TfrmCambioGomme::FormCreate()
{
    // Starts with no plate and no customer, on the vehicles tab, with the plate list filled and
    // every set panel empty.
    m_plate.clear();
    m_customerCode.clear();
    ui->pcCambioGomme->setCurrentWidget(ui->tsVeicoli);
    qryVeicoli->open();
    fillPlates();
    PulisciDati();
    // Until a plate is loaded only these work.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(false);
    for (QPushButton *b : ui->noteButtons)
        b->setEnabled(true);
    // Refresh, move-to-used and disposal stay live. With no stored set loaded, the last two return
    // without asking, because runProcedure checks m_storedSetId first.
    for (QPushButton *b : {ui->btnRefresh, ui->btnSpostaUsato, ui->btnSmaltimento})
        b->setEnabled(true);
}

// ---- the plate box ---------------------------------------------------------------------

void TfrmCambioGomme::fillPlates()
{
    // The loop below walks recordCount rows, so every row is fetched before it.
    qryVeicoli->fetchAll();
    const QSignalBlocker block(ui->cbTarga);
    ui->plates->removeRows(0, ui->plates->rowCount());
    for (int r = 0; r < qryVeicoli->recordCount(); ++r)
        ui->plates->appendRow({new QStandardItem(qryVeicoli->valueAt(r, u"TARGA"_s).toString()),
                               new QStandardItem(qryVeicoli->valueAt(r, u"RAGIONE_SOCIALE"_s).toString())});
    // No row is selected and the edit text is blank, so the user starts from an empty plate.
    ui->cbTarga->setCurrentIndex(-1);
    ui->cbTarga->setEditText(QString());
}

QString TfrmCambioGomme::completePlate(const QString &text) const
{
    // A listed plate equal to the text, else the first that begins with it
    // (case aside); otherwise the text as it is.
    if (text.isEmpty())
        return text;
    // An exact match wins over a longer plate. With AB1 and AB123 both listed, typing ab1 gives
    // AB1, while typing ab12 gives AB123.
    for (int r = 0; r < ui->plates->rowCount(); ++r)
        if (ui->plates->item(r, 0)->text().compare(text, Qt::CaseInsensitive) == 0)
            return ui->plates->item(r, 0)->text();
    for (int r = 0; r < ui->plates->rowCount(); ++r)
        if (ui->plates->item(r, 0)->text().startsWith(text, Qt::CaseInsensitive))
            return ui->plates->item(r, 0)->text();
    return text;
}

void TfrmCambioGomme::plateTyped(const QString &text)
{
    // Complete while the text grows; deleting leaves what the user left.
    const bool growing = text.size() > m_lastTyped.size();
    // m_lastTyped keeps the typed text, not the completion. The next keystroke, which replaces the
    // selected tail, is then seen as growth again: "ab1" of length 3 becomes "ab12" of length 4.
    m_lastTyped = text;
    if (growing) {
        const QString full = completePlate(text);
        if (full != text) {
            QLineEdit *edit = ui->cbTarga->lineEdit();
            const QSignalBlocker block(ui->cbTarga);
            edit->setText(full);
            // The added tail is selected. Typing ab1 and completing to AB123CD selects from
            // position 3 for 4 characters, so the next key overwrites it.
            edit->setSelection(static_cast<int>(text.size()), static_cast<int>(full.size() - text.size()));
        }
    }
    // Loads whatever the box now holds: the completed plate or, after deleting, the partial text.
    cbTargaChange();
}

void TfrmCambioGomme::setPlateText(const QString &text)
{
    const QString full = completePlate(text);
    {
        const QSignalBlocker block(ui->cbTarga);
        // findText gives -1 for an unlisted plate. That clears the selection while setEditText
        // still shows the text.
        const int row = ui->cbTarga->findText(full, Qt::MatchExactly);
        ui->cbTarga->setCurrentIndex(row);
        ui->cbTarga->setEditText(full);
    }
    // Resets the growth baseline, so the next keystroke is compared with the plate now shown.
    m_lastTyped = full;
    // The box's signals were blocked above, so the load is started here explicitly.
    cbTargaChange();
}

void TfrmCambioGomme::ImpostaTarga(const QString &plate)
{
    m_plate = plate;
    setPlateText(plate);
}

void TfrmCambioGomme::cbTargaChange()
{
    CaricaVeicolo(ui->cbTarga->currentText());
}

void TfrmCambioGomme::btnRefreshClick()
{
    // Reloads the plate from the database, picking up changes made elsewhere since the last load.
    CaricaVeicolo(ui->cbTarga->currentText());
}

void TfrmCambioGomme::gridVeicoliClienteDblClick()
{
    // Nothing happens until the vehicles list is open and positioned on a row.
    if (!qryVeicoliCliente->isActive() || qryVeicoliCliente->recNo() < 0)
        return;
    const QString plate = qryVeicoliCliente->fieldByName(u"TARGA"_s).asString();
    if (!plate.isEmpty())
        setPlateText(plate);
}

// ---- loading ------------------------------------------------------------------------------

void TfrmCambioGomme::CaricaVeicolo(const QString &plate)
{
    // An empty box loads nothing and leaves the previous vehicle on screen.
    if (plate.isEmpty())
        return;
    // A confirmed note is saved before anything is reloaded; a refused save
    // stops here with the note and the plate as they were.
    postPendingEdits();
    m_plate = plate;
    // PulisciDati also closes the customer datasets. A plate with no owner therefore leaves the
    // customer panel and the vehicle list empty.
    PulisciDati();
    m_customerCode.clear();
    // qryCalc is shared. Closing it and clearing its parameters drops the movement-date state
    // before the owner query runs.
    qryCalc->close();
    qryCalc->clearParams();
    qryCalc->setSql(customers::plateOwnerSql());
    qryCalc->setParam(u"targa"_s, plate);
    qryCalc->open();
    // No row means an unknown or unowned plate. The code stays empty and only the tyre sets are
    // loaded.
    if (!qryCalc->isEmpty())
        m_customerCode = qryCalc->fieldByName(u"CODICE_CLIENTE"_s).asString();
    qryCalc->close();
    if (!m_customerCode.isEmpty()) {
        for (db::DataSet *ds : {qryVeicoliCliente, dtDatiCliente}) {
            ds->close();
            ds->setParam(u"codCliente"_s, m_customerCode);
            ds->open();
        }
    }
    CaricaGomme(plate);
}

void TfrmCambioGomme::PulisciDati()
{
    // Pending note edits are posted before the datasets they belong to are closed below.
    postPendingEdits();
    // -1 means no set is loaded. The change-over, edit, label and procedure paths all test for it.
    m_mountedSetId = -1;
    m_storedSetId = -1;
    for (QLineEdit *e : {ui->mountedOn, ui->mountedRemovedOn, ui->storedMountedOn, ui->storedRemovedOn})
        e->clear();
    for (const auto *markers : {&ui->mountedNoteMarkers, &ui->storedNoteMarkers})
        for (QLabel *l : *markers)
            l->setVisible(false);
    for (db::DataSet *ds : {dtGommeMontate, dtGommeStock, dtDatiCliente, qryVeicoliCliente, qryGommeCompatibili})
        ds->close();
}

void TfrmCambioGomme::CaricaGomme(const QString &plate)
{
    postPendingEdits();
    // Both sets are selected by plate alone, and the current row after opening becomes the loaded
    // set.
    for (db::DataSet *ds : {dtGommeMontate, dtGommeStock}) {
        ds->close();
        ds->setParam(u"targa"_s, plate);
        ds->open();
    }
    AggiornaNoteMontate();
    AggiornaNoteStock();

    // With a set, a panel offers labels and edit; without one, only Nuovo. Example: mounted tyres
    // and nothing in stock enables Nuovo on the stock panel only, plus the mounted panel's edit,
    // its labels and the four note buttons.
    const bool m = !dtGommeMontate->isEmpty();
    const bool s = !dtGommeStock->isEmpty();
    ui->btnStampaStock->setEnabled(s);
    ui->btnModificaStock->setEnabled(s);
    ui->btnInsertStock->setEnabled(!s);
    for (QPushButton *b : {ui->btnStampaMontate, ui->btnModificaMontate})
        b->setEnabled(m);
    for (QPushButton *b : ui->noteButtons)
        b->setEnabled(m);
    ui->btnInsertMontate->setEnabled(!m);
    m_autoEditMounted = m;

    if (s)
        m_storedSetId = dtGommeStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    // With no mounted set there is nothing to swap and no compatible list to show.
    if (!m) {
        ui->btnCambioGomme->setText(u"MONTA GOMME"_s);
        ui->btnCambioGomme->setEnabled(false);
        qryGommeCompatibili->close();
    } else {
        m_mountedSetId = dtGommeMontate->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
        auto mounted = [this](const QString &f) { return dtGommeMontate->fieldByName(f).asString(); };
        const QString t = mounted(u"COD_TIPO_GOMME"_s);
        const QString w = mounted(u"COD_LARGHEZZA"_s), a = mounted(u"COD_ALTEZZA"_s), r = mounted(u"COD_RAGGIO"_s);
        // Without a stored set, the second size repeats the mounted one. A mounted INV set of
        // width w, height a and rim r with nothing in stock asks for EST with the same w, a and r.
        // With a stored set, its size replaces them.
        QString w2 = w, a2 = a, r2 = r;
        if (s) {
            w2 = dtGommeStock->fieldByName(u"COD_LARGHEZZA"_s).asString();
            a2 = dtGommeStock->fieldByName(u"COD_ALTEZZA"_s).asString();
            r2 = dtGommeStock->fieldByName(u"COD_RAGGIO"_s).asString();
        }
        ui->btnCambioGomme->setEnabled(true);
        // The caption names the season to be mounted: a mounted winter set gives MONTA ESTIVE,
        // anything else gives MONTA INVERNALI.
        ui->btnCambioGomme->setText(t == kWinterType ? u"MONTA ESTIVE"_s : u"MONTA INVERNALI"_s);
        qryGommeCompatibili->close();
        const std::pair<QString, QString> params[] = {
            {u"codTipo"_s, t},
            {u"codLarghezza"_s, w},
            {u"codAltezza"_s, a},
            {u"codRaggio"_s, r},
            {u"codTipo2"_s, otherSeasonType(t)},
            {u"codLarghezza2"_s, w2},
            {u"codAltezza2"_s, a2},
            {u"codRaggio2"_s, r2},
        };
        for (const auto &[name, value] : params)
            qryGommeCompatibili->setParam(name, value);
        qryGommeCompatibili->open();
    }
    // Runs after both branches, so ASSOCIA is disabled again whenever the list was closed.
    updateAttachEnabled();

    // qryCalc switches to the movement-date query once; each call below only changes its
    // parameters.
    qryCalc->close();
    qryCalc->clearParams();
    qryCalc->setSql(tyresets::movementDatesSql());
    // A side with no set runs with id -1. Its date boxes stay as PulisciDati cleared them unless
    // the query returns a row.
    showMovementDates(m_mountedSetId, ui->mountedOn, ui->mountedRemovedOn);
    showMovementDates(m_storedSetId, ui->storedMountedOn, ui->storedRemovedOn);
}

void TfrmCambioGomme::showMovementDates(int tyreSetId, QLineEdit *mountedOn, QLineEdit *removedOn)
{
    qryCalc->close();
    qryCalc->setParam(u"Targa"_s, m_plate);
    qryCalc->setParam(u"Id_Treno_Gomma"_s, tyreSetId);
    qryCalc->open();
    if (!qryCalc->isEmpty()) {
        mountedOn->setText(dateText(qryCalc->fieldByName(u"DATA_MONT"_s).value()));
        removedOn->setText(dateText(qryCalc->fieldByName(u"DATA_SMONT"_s).value()));
        // The cursor goes to the start so the beginning of the value shows in the 150-wide box.
        mountedOn->setCursorPosition(0);
        removedOn->setCursorPosition(0);
    }
    qryCalc->close();
}

void TfrmCambioGomme::updateNoteMarkers(db::DataSet *set, const std::array<QLabel *, 4> &markers,
                                        const std::array<QLineEdit *, 4> &depths)
{
    // A row in edit counts even without a record number. A closed or unpositioned set shows no
    // notes.
    const bool hasRow = set->isActive() && (set->isEditing() || set->recNo() >= 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const QString note = hasRow ? set->fieldByName(QString::fromUtf16(kNoteFields[i])).asString() : QString();
        // The note text doubles as the depth box's tooltip, so an empty note hides the marker and
        // clears the tooltip together.
        markers[i]->setVisible(!note.isEmpty());
        depths[i]->setToolTip(note);
    }
}

void TfrmCambioGomme::AggiornaNoteMontate()
{
    updateNoteMarkers(dtGommeMontate, ui->mountedNoteMarkers, ui->mounted.depths);
}

void TfrmCambioGomme::AggiornaNoteStock()
{
    updateNoteMarkers(dtGommeStock, ui->storedNoteMarkers, ui->stored.depths);
}

// ---- the change-over --------------------------------------------------------------------

void TfrmCambioGomme::postPendingEdits()
{
    // Only the two tyre-set datasets can be in edit. A refused post ends the caller at this point,
    // which is how loading and closing stop.
    for (db::DataSet *ds : {dtGommeMontate, dtGommeStock})
        if (ds->isEditing())
            ds->post(); // commits at once
}

void TfrmCambioGomme::reject()
{
    // The close box and Esc save a confirmed note first; a refused save has
    // shown its message, and the window stays open with the note.
    if (rovenzia::RovenziaApplication::guarded([this] {
            postPendingEdits();
            return true;
        }))
        QDialog::reject();
}

void TfrmCambioGomme::btnCambioGommeClick()
{
    if (Dialogs::question(u"Confemare il cambio gomme?"_s, u"Cambio gomme"_s, QMessageBox::Warning, this)
        != QMessageBox::Yes)
        return;
    // The certificate is printed for the plate that was confirmed here.
    const QString certificatePlate = m_plate;

    // Without a stored set the swap has nothing to mount. A new stock set is offered instead,
    // prefilled with the mounted size and category and the other season's type.
    if (m_storedSetId == -1) {
        if (Dialogs::question(
                u"Non esistono a stock gomme per il veicolo selezionato. Caricare un nuovo treno gomme?"_s,
                u"Gomme non presenti a stock"_s, QMessageBox::Warning, this)
            == QMessageBox::Yes) {
            TfrmDettaglioTrenoGomme editor(m_context, this);
            editor.ImpostaTarga(m_plate);
            editor.ImpostaLarghezza(ui->mounted.width->text());
            editor.ImpostaAltezza(ui->mounted.aspectRatio->text());
            editor.ImpostaRaggio(ui->mounted.rim->text());
            editor.ImpostaCategoria(ui->mounted.category->text());
            editor.ImpostaModoStock(true);
            editor.ImpostaTipoGomme(otherSeasonType(dtGommeMontate->fieldByName(u"COD_TIPO_GOMME"_s).asString()));
            editor.CaricaTreno(-1);
            editor.exec();
            // The key the database gave the new set; nothing when it was not saved.
            if (editor.IdTreno() > 0)
                m_storedSetId = editor.IdTreno();
        }
    }
    // Declining, or closing the editor without saving, cancels the change-over.
    if (m_storedSetId == -1)
        return;

    // A pending note is saved before the procedure changes the sets.
    postPendingEdits();
    spCambiaGomme->setParam(u"TARGA"_s, m_plate);
    spCambiaGomme->setParam(u"IDTRENOMONTATE"_s, m_mountedSetId);
    spCambiaGomme->setParam(u"IDTRENOSTOCK"_s, m_storedSetId);
    spCambiaGomme->execProc(); // committed at once by the dataset layer
    // The reload sets m_storedSetId to the stock set as the procedure left it, and the label
    // prompt below uses that id.
    CaricaVeicolo(m_plate);

    if (Dialogs::question(u"Cambio eseguito! Stampare le etichette delle gomme smontate?"_s,
                          u"Cambio eseguito - Stampa etichette"_s, QMessageBox::Information, this)
        == QMessageBox::Yes) {
        if (m_storedSetId == -1)
            Dialogs::plain(u"Errore: nessun treno stock selezionato!"_s, Dialogs::defaultCaption(), this);
        else
            printTyreSetLabels(m_storedSetId);
    }
    if (Dialogs::question(u"Stampare il certificato di presa in carico gomme?"_s,
                          u"Cambio eseguito - Stampa certificato"_s, QMessageBox::Information, this)
        == QMessageBox::Yes) {
        const QString path = PrintCertificate(m_context.database(), certificatePlate);
        openCertificate(path, this);
    }
    // The stock edit button is enabled only when the reload found a stored set, so the editor
    // opens on that set.
    if (ui->btnModificaStock->isEnabled())
        btnModificaStockClick();
}

// ---- the other buttons --------------------------------------------------------------

void TfrmCambioGomme::newTyreSet(bool stock)
{
    // The new set takes the other set's size and the other season's type.
    db::DataSet *other = stock ? dtGommeMontate : dtGommeStock;
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.ImpostaTarga(m_plate);
    editor.ImpostaModoStock(stock);
    // With no opposite set, the editor opens with only the plate and the mode set.
    if (other->isActive() && !other->isEmpty()) {
        editor.ImpostaLarghezza(other->fieldByName(u"COD_LARGHEZZA"_s).asString());
        editor.ImpostaAltezza(other->fieldByName(u"COD_ALTEZZA"_s).asString());
        editor.ImpostaRaggio(other->fieldByName(u"COD_RAGGIO"_s).asString());
        editor.ImpostaTipoGomme(otherSeasonType(other->fieldByName(u"COD_TIPO_GOMME"_s).asString()));
    }
    editor.CaricaTreno(-1);
    editor.exec();
    // Reloads whether or not anything was saved.
    CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::btnInsertMontateClick()
{
    newTyreSet(false);
}
void TfrmCambioGomme::btnInsertStockClick()
{
    newTyreSet(true);
}

void TfrmCambioGomme::editTyreSet(bool stock)
{
    // If nothing is loaded on that side, there is nothing to edit.
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    db::DataSet *set = stock ? dtGommeStock : dtGommeMontate;
    // A pending note is posted before the editor opens on the same set.
    if (set->isEditing())
        set->post();
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.CaricaTreno(key);
    editor.exec();
    if (editor.IdTreno() != -1)
        CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::btnModificaMontateClick()
{
    editTyreSet(false);
}
void TfrmCambioGomme::btnModificaStockClick()
{
    editTyreSet(true);
}

void TfrmCambioGomme::printTyreSetLabels(int tyreSetId)
{
    // When the sheet route returns false, the stock label print runs instead.
    if (!printLabelsOnSheetIfChosen(m_context, tyreSetId, this))
        PrintStockLabels(m_context, tyreSetId);
}

void TfrmCambioGomme::printSetLabels(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    db::DataSet *set = stock ? dtGommeStock : dtGommeMontate;
    if (set->isEditing())
        set->post();
    const QString question = stock ? u"Stampare le etichette delle 4 gomme a stock?"_s
                                   : u"Stampare le etichette delle 4 gomme del veicolo?"_s;
    if (Dialogs::question(question, u"Stampa etichette"_s, QMessageBox::Question, this) == QMessageBox::Yes)
        printTyreSetLabels(key);
}

void TfrmCambioGomme::btnStampaMontateClick()
{
    printSetLabels(false);
}
void TfrmCambioGomme::btnStampaStockClick()
{
    printSetLabels(true);
}

void TfrmCambioGomme::runProcedure(db::StoredProc *proc, const QString &question, const QString &caption)
{
    // Both procedures act on the stored set only, so with none loaded they return before asking.
    if (m_storedSetId == -1)
        return;
    if (Dialogs::question(question, caption, QMessageBox::Warning, this) != QMessageBox::Yes)
        return;
    proc->setParam(u"IDTRENO"_s, m_storedSetId);
    proc->execProc();
    CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::btnSpostaUsatoClick()
{
    runProcedure(spSpostaUsato, u"Confemare il passaggio delle gomme in USATO?"_s,
                 u"Rovenzia - Sposta gomme in USATO"_s);
}

void TfrmCambioGomme::btnSmaltimentoClick()
{
    runProcedure(spSmaltisciGomme, u"Confemare lo smaltimento delle gomme?"_s, u"Rovenzia - Smaltimento gomme"_s);
}

void TfrmCambioGomme::updateAttachEnabled()
{
    // Only a set the procedure accepts: the vehicle has no stored set yet,
    // and the chosen set is not of the mounted set's type.
    bool acceptable = false;
    // Example: the mounted set is INV, nothing is in stock and the current compatible row is EST,
    // so ASSOCIA is enabled; an INV row keeps it disabled.
    if (!dtGommeMontate->isEmpty() && dtGommeStock->isEmpty() && qryGommeCompatibili->isActive()
        && qryGommeCompatibili->recNo() >= 0)
        acceptable = qryGommeCompatibili->fieldByName(u"COD_TIPO_GOMME"_s).asString()
                     != dtGommeMontate->fieldByName(u"COD_TIPO_GOMME"_s).asString();
    ui->btnAssociaGomme->setEnabled(acceptable);
}

void TfrmCambioGomme::btnAssociaGommeClick()
{
    if (!qryGommeCompatibili->isActive() || qryGommeCompatibili->recNo() < 0)
        return;
    const int key = qryGommeCompatibili->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    if (key == 0)
        return;
    spAssociaGomme->setParam(u"TARGA"_s, m_plate);
    spAssociaGomme->setParam(u"IDTRENO"_s, key);
    spAssociaGomme->execProc();
    CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::openNoteEditor(const QString &field)
{
    TfrmNotePneumatico note(this);
    // The editor writes straight into the mounted dataset's field; only the mounted set has note
    // buttons.
    note.ApriNota(dtGommeMontate, field, m_autoEditMounted);
    note.exec();
    // Refreshes the markers and tooltips from the row as the editor left it.
    AggiornaNoteMontate();
}

#include "moc_CambioGommeU.cpp"
