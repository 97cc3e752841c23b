/*
 * Edits one GOMME row, a tyre set, in a fixed-size dialog: its sizes, brands, type, category,
 * location, plate, stock or mounted flags, kit flag, per-wheel values and notes. The Imposta…
 * setters must run before CaricaTreno, which either loads a set by key or, given -1, inserts a new
 * row filled with those presets. A FieldBinder keeps the controls and dtDettaglioGomme in step.
 * eventFilter handles wheel selection, the recolouring of a wheel's value and the one-to-all copy.
 * OK, printing and both stored procedures pass through ValidaESalva, which checks the lookups and
 * the per-plate rules, tells a concurrent change from a user mistake, and posts the row.
 */
#include "customers/DettaglioTrenoGommeU.h"

#include "core/AppContext.h"
#include "customers/CustomerQuery.h"
#include "customers/DettaglioTrenoGommeUi.h"
#include "customers/NotePneumaticoU.h"
#include "customers/TyrePictures.h"
#include "customers/TyreSetQueries.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "database/widgets/FieldBinder.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/WaitCursor.h"
#include "printing/DMStampaA4U.h"
#include "printing/PrintUtilU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;
using rovenzia::runGuarded;

namespace {

const QString kRequiredFields = u"Compilare tutti i campi obbligatori!"_s;
// %1 and %2 take the list's name and the configuration tab from ValidaESalva's sizeLists.
const QString kEmptyList =
    u"L'elenco %1 è ancora vuoto: inserire i valori in Configurazione, scheda \"%2\", poi riaprire la scheda del treno."_s;
const QString
    kSameState = u"Esistono già delle gomme associate al veicolo con le stesse caratteristiche (STOCK/MONT)!"_s;
const QString kUnknownPlate = u"Targa inserita non presente in anagrafica"_s;
const QString kChangedElsewhere =
    u"Le gomme del veicolo sono state modificate da un'altra postazione: i dati sono stati ricaricati, le modifiche fatte qui sono state mantenute. Verificare e confermare di nuovo."_s;
const QString kDeletedElsewhere = u"Il treno gomme è stato eliminato da un'altra postazione."_s;
const QString kSameType = u"Esistono già delle gomme associate al veicolo dello stesso tipo (INV/EST)!"_s;

} // namespace

// Order matters: the lookups are refreshed before build and bindData fill the combo boxes from
// them, and minimum widths are read only once binding has filled the boxes.
TfrmDettaglioTrenoGomme::TfrmDettaglioTrenoGomme(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , ui(std::make_unique<Ui>())
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmDettaglioTrenoGomme"_s);
    setWindowTitle(u"Rovenzia - Dettaglio treno gomme"_s);

    db::Database &database = m_context.database();
    // Holds the GOMME rows whose ID_TRENO_GOMMA is :idTreno, bound in CaricaTreno. Its required
    // fields are the same four codes that ValidaESalva checks on the combo boxes.
    dtDettaglioGomme = new db::DataSet(database, this);
    dtDettaglioGomme->setObjectName(u"dtDettaglioGomme"_s);
    dtDettaglioGomme->setSql(customers::tyreSetSql());
    // Only the columns the user changed are written back, so a change-over or
    // a disposal made meanwhile by another workstation is never reverted.
    dtDettaglioGomme->setUpdateTable(u"GOMME"_s, {u"ID_TRENO_GOMMA"_s});
    dtDettaglioGomme->setRequiredFields({u"COD_RAGGIO"_s, u"COD_LARGHEZZA"_s, u"COD_TIPO_GOMME"_s, u"COD_ALTEZZA"_s});

    // qryCalc is reused for every clash count in countTyres.
    qryCalc = db::readOnlyDataSet(database, this, u"qryCalc"_s);
    // The procedures are created without a parent, which is why the destructor deletes them.
    spSpostaUsato = new db::StoredProc(database, u"SPOSTA_GOMME_IN_USATO"_s);
    spSmaltisciGomme = new db::StoredProc(database, u"SMALTISCI_GOMME"_s);

    // Brands, sizes and types as they are now, also those added elsewhere.
    m_context.refreshLookups();
    ui->build(this);
    connectHandlers();
    bindData();
    // Filled now: every entry of the lookup boxes shows whole.
    for (QComboBox *c :
         {ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio, ui->cbCategoria, ui->cbMarche, ui->cbMarche2, ui->cbTipoGomme})
        c->setMinimumWidth(c->sizeHint().width());
    // 900×470 is a lower bound; a larger minimum size hint from the laid-out controls wins.
    setFixedSize(QSize(900, 470).expandedTo(minimumSizeHint()));
    // Draws each wheel's print mark from m_selected before the window first shows.
    DisegnaSelezioni();
}

TfrmDettaglioTrenoGomme::~TfrmDettaglioTrenoGomme()
{
    // The dataset goes while the controls it refreshes still exist.
    delete m_binder;
    // Disconnected first, so closing the dataset while it is deleted cannot reach showKit during
    // teardown.
    dtDettaglioGomme->disconnect(this);
    delete dtDettaglioGomme;
    delete spSpostaUsato;
    delete spSmaltisciGomme;
}

void TfrmDettaglioTrenoGomme::connectHandlers()
{
    // Each wheel's picture and value box report to eventFilter. The note button's lambda captures
    // its own copy of the wheel's note field name, so each button opens that wheel's note.
    for (Ui::Wheel &wheel : ui->wheels) {
        wheel.tyre->installEventFilter(this);
        wheel.spin->installEventFilter(this);
        const QString field = wheel.note;
        connect(wheel.noteButton, &QPushButton::clicked, this,
                [this, field] { runGuarded([&] { openNoteEditor(field); }); });
    }
    ui->imgAutoTop->installEventFilter(this);
    // Ties a button to a member handler through a member pointer, each call wrapped in runGuarded.
    auto on = [this](QPushButton *b, void (TfrmDettaglioTrenoGomme::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    on(ui->btnOk, &TfrmDettaglioTrenoGomme::btnOkClick);
    on(ui->btnAnnulla, &TfrmDettaglioTrenoGomme::btnAnnullaClick);
    on(ui->btnStampa, &TfrmDettaglioTrenoGomme::btnStampaClick);
    on(ui->btnSpostaUsato, &TfrmDettaglioTrenoGomme::btnSpostaUsatoClick);
    on(ui->btnSmaltimento, &TfrmDettaglioTrenoGomme::btnSmaltimentoClick);
}

void TfrmDettaglioTrenoGomme::bindData()
{
    m_binder = new db::FieldBinder(dtDettaglioGomme, this);
    // Each lookup box writes the code column of the set and shows the lookup's VALORE or
    // DESCRIZIONE column; cbMarche2 writes COD_MARCA_2 from the same brand list.
    m_binder->bindLookup(ui->cbLarghezza, u"COD_LARGHEZZA"_s, m_context.widths(), u"COD_LARGHEZZA"_s, u"VALORE"_s);
    m_binder->bindLookup(ui->cbAltezza, u"COD_ALTEZZA"_s, m_context.aspectRatios(), u"COD_ALTEZZA"_s, u"VALORE"_s);
    m_binder->bindLookup(ui->cbRaggio, u"COD_RAGGIO"_s, m_context.rims(), u"COD_RAGGIO"_s, u"VALORE"_s);
    m_binder->bindLookup(ui->cbCategoria, u"COD_CATEGORIA"_s, m_context.categories(), u"COD_CATEGORIA"_s,
                         u"DESCRIZIONE"_s);
    m_binder->bind(ui->teCategoriaAgg, u"CATEGORIA_AGG"_s);
    m_binder->bindLookup(ui->cbMarche, u"COD_MARCA"_s, m_context.brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s);
    m_binder->bindLookup(ui->cbMarche2, u"COD_MARCA_2"_s, m_context.brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s);
    m_binder->bindLookup(ui->cbTipoGomme, u"COD_TIPO_GOMME"_s, m_context.tyreTypes(), u"COD_TIPO_GOMME"_s,
                         u"DESCRIZIONE"_s);
    m_binder->bind(ui->teUbicazione, u"UBICAZIONE"_s);
    m_binder->bind(ui->teUbicazione2, u"UBICAZIONE_2"_s);
    m_binder->bind(ui->teTarga, u"TARGA"_s);
    m_binder->bind(ui->chkStock, u"FLG_STOCK"_s);
    m_binder->bind(ui->chkMontate, u"FLG_MONTATE"_s);
    m_binder->bind(ui->DBEdit1, u"ID_TRENO_GOMMA"_s);
    // Each wheel's spin box edits that wheel's depth column.
    for (Ui::Wheel &pos : ui->wheels)
        m_binder->bind(pos.spin, pos.depth);

    // The kit radio group: 'S' Kit, 'N' tyres only.
    for (auto signal :
         {&db::DataSet::opened, &db::DataSet::closed, &db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(dtDettaglioGomme, signal, this, &TfrmDettaglioTrenoGomme::showKit);
    // A click writes FLG_COMPLETE, putting the dataset into edit first. With no current record and
    // no pending insert it returns at once, so a click on an empty dataset changes nothing.
    auto writeKit = [this](const QString &value) {
        runGuarded([&] {
            if (!dtDettaglioGomme->isActive() || (!dtDettaglioGomme->isEditing() && dtDettaglioGomme->recNo() < 0))
                return;
            if (!dtDettaglioGomme->isEditing())
                dtDettaglioGomme->edit();
            dtDettaglioGomme->fieldByName(u"FLG_COMPLETE"_s).setValue(value);
        });
    };
    connect(ui->kit, &QRadioButton::clicked, this, [writeKit] { writeKit(u"S"_s); });
    connect(ui->tyresOnly, &QRadioButton::clicked, this, [writeKit] { writeKit(u"N"_s); });
}

// FLG_COMPLETE is read only when a current or pending record exists; otherwise value stays empty
// and neither button ends up checked.
void TfrmDettaglioTrenoGomme::showKit()
{
    QString value;
    if (dtDettaglioGomme->isActive() && (dtDettaglioGomme->isEditing() || dtDettaglioGomme->recNo() >= 0))
        value = dtDettaglioGomme->fieldByName(u"FLG_COMPLETE"_s).asString();
    for (QRadioButton *rb : {ui->kit, ui->tyresOnly}) {
        // Auto-exclusive is switched off around setChecked, because an auto-exclusive radio cannot
        // be unchecked that way, which an empty or unknown value needs. The blocker keeps the
        // change from emitting toggled.
        rb->setAutoExclusive(false);
        const QSignalBlocker block(rb);
        rb->setChecked((rb == ui->kit && value == u"S"_s) || (rb == ui->tyresOnly && value == u"N"_s));
        rb->setAutoExclusive(true);
    }
}

// ---- presets and loading -------------------------------------------------------------

void TfrmDettaglioTrenoGomme::ImpostaTarga(const QString &plate)
{
    // The presets only store values; they take effect at the next CaricaTreno(-1).
    m_plate = plate;
}
void TfrmDettaglioTrenoGomme::ImpostaTipoGomme(const QString &code)
{
    m_tyreType = code;
}
void TfrmDettaglioTrenoGomme::ImpostaLarghezza(const QString &code)
{
    m_width = code;
}
void TfrmDettaglioTrenoGomme::ImpostaAltezza(const QString &code)
{
    m_aspectRatio = code;
}
void TfrmDettaglioTrenoGomme::ImpostaRaggio(const QString &code)
{
    m_rim = code;
}
void TfrmDettaglioTrenoGomme::ImpostaCategoria(const QString &code)
{
    m_category = code;
}

void TfrmDettaglioTrenoGomme::ImpostaModoStock(bool stock)
{
    // The mode sets a new set's flags. For an existing set, CaricaTreno overrides the controls
    // from the row's FLG_STOCK.
    m_stockMode = stock;
    enableStockControls(stock);
}

void TfrmDettaglioTrenoGomme::enableStockControls(bool on)
{
    ui->teUbicazione->setEnabled(on);
    ui->teUbicazione2->setEnabled(on);
    ui->cbKitSoloGomme->setEnabled(on);
}

void TfrmDettaglioTrenoGomme::CaricaTreno(int tyreSetId)
{
    m_tyreSetId = tyreSetId;
    // Closed first, so that reopening runs with the new :idTreno.
    dtDettaglioGomme->close();
    dtDettaglioGomme->setParam(u"idTreno"_s, tyreSetId);
    dtDettaglioGomme->open();
    // -1 matches no row, so the dataset opens empty and a new row is inserted. Print and both
    // procedures stay disabled, as there is no saved key to give them.
    if (tyreSetId == -1) {
        dtDettaglioGomme->insert();
        ui->btnSpostaUsato->setEnabled(false);
        ui->btnSmaltimento->setEnabled(false);
        ui->btnStampa->setEnabled(false);
        const std::pair<QString, QString> presets[] = {
            {u"TARGA"_s, m_plate},         {u"COD_TIPO_GOMME"_s, m_tyreType}, {u"COD_CATEGORIA"_s, m_category},
            {u"COD_LARGHEZZA"_s, m_width}, {u"COD_ALTEZZA"_s, m_aspectRatio}, {u"COD_RAGGIO"_s, m_rim},
        };
        // Empty presets leave their fields as the insert left them: with only m_plate set, TARGA
        // is filled and the size codes wait for the user.
        for (const auto &[field, value] : presets)
            if (!value.isEmpty())
                dtDettaglioGomme->fieldByName(field).setValue(value);
        // Stock mode gives FLG_STOCK 'S' and FLG_MONTATE 'N', otherwise the reverse, so a new set
        // starts as exactly one of the two.
        dtDettaglioGomme->fieldByName(u"FLG_STOCK"_s).setValue(m_stockMode ? u"S"_s : u"N"_s);
        dtDettaglioGomme->fieldByName(u"FLG_MONTATE"_s).setValue(m_stockMode ? u"N"_s : u"S"_s);
    } else {
        // The stock controls are enabled only when a row was found and is in stock; a key matching
        // no row leaves them disabled.
        const bool stored = dtDettaglioGomme->recNo() >= 0
                            && dtDettaglioGomme->fieldByName(u"FLG_STOCK"_s).asString() == u"S"_s;
        enableStockControls(stored);
    }
    // Both read the fields directly, so they are redrawn here after every load.
    colourAllDepths();
    AggiornaIndicatoriNote();
}

// ---- notes, selections, colours ------------------------------------------------------

void TfrmDettaglioTrenoGomme::AggiornaIndicatoriNote()
{
    // A wheel with a non-empty note shows its marker and gets the note as tooltip on its picture
    // and spin box. With no record every marker is hidden and the tooltips cleared.
    const bool hasRecord = dtDettaglioGomme->isActive()
                           && (dtDettaglioGomme->isEditing() || dtDettaglioGomme->recNo() >= 0);
    for (Ui::Wheel &pos : ui->wheels) {
        const QString note = hasRecord ? dtDettaglioGomme->fieldByName(pos.note).asString() : QString();
        pos.noteMarker->setVisible(!note.isEmpty());
        pos.spin->setToolTip(note);
        pos.tyre->setToolTip(note);
    }
}

void TfrmDettaglioTrenoGomme::openNoteEditor(const QString &field)
{
    // Modal; it gets the dataset and the wheel's note field, and the markers are refreshed
    // afterwards whatever happened in it.
    TfrmNotePneumatico note(this);
    note.ApriNota(dtDettaglioGomme, field, true);
    note.exec();
    AggiornaIndicatoriNote();
}

void TfrmDettaglioTrenoGomme::DisegnaSelezioni()
{
    for (std::size_t i = 0; i < ui->wheels.size(); ++i) {
        // clear() drops the previous picture before printMark supplies the one for the current
        // selection state.
        ui->wheels[i].mark->clear();
        ui->wheels[i].mark->setPixmap(tyre_pictures::printMark(m_selected[i]));
    }
}

bool TfrmDettaglioTrenoGomme::isTreadLow(const QVariant &value)
{
    // A null value counts as 0 and so as low. The limit is strict: 2.9 is low, 3.0 is not.
    return (value.isNull() ? 0.0 : value.toDouble()) < 3.0;
}

void TfrmDettaglioTrenoGomme::colourDepth(QDoubleSpinBox *spin)
{
    // Starts from the shown value and switches to the field's own value when the box belongs to a
    // wheel and a record exists: with two shown decimals, a stored 2.996 appears as 3.00 yet still
    // colours red. Values that are not low take the application's WindowText colour, which undoes
    // an earlier red.
    QVariant value = spin->value();
    for (const Ui::Wheel &pos : ui->wheels)
        if (pos.spin == spin && dtDettaglioGomme->isActive()
            && (dtDettaglioGomme->isEditing() || dtDettaglioGomme->recNo() >= 0))
            value = dtDettaglioGomme->fieldByName(pos.depth).value(); // the exact value, not the shown one
    QPalette p = spin->palette();
    p.setColor(QPalette::Text,
               isTreadLow(value) ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    spin->setPalette(p);
}

void TfrmDettaglioTrenoGomme::colourAllDepths()
{
    for (Ui::Wheel &pos : ui->wheels)
        colourDepth(pos.spin);
}

void TfrmDettaglioTrenoGomme::imgAutoTopDblClick()
{
    // Copies BATTI_SX_ANT's value, null included, into the other three fields, entering edit first
    // if needed.
    if (!dtDettaglioGomme->isEditing())
        dtDettaglioGomme->edit();
    const QVariant front = dtDettaglioGomme->fieldByName(u"BATTI_SX_ANT"_s).value();
    for (const QString &field : {u"BATTI_SX_POST"_s, u"BATTI_DX_ANT"_s, u"BATTI_DX_POST"_s})
        dtDettaglioGomme->fieldByName(field).setValue(front);
}

bool TfrmDettaglioTrenoGomme::eventFilter(QObject *watched, QEvent *event)
{
    // The double click and a press on a tyre picture are consumed and go no further. Focus changes
    // on a spin box only recolour it and still pass on to QDialog, so the box keeps its normal
    // focus handling.
    if (watched == ui->imgAutoTop && event->type() == QEvent::MouseButtonDblClick) {
        runGuarded([this] { imgAutoTopDblClick(); });
        return true;
    }
    for (std::size_t i = 0; i < ui->wheels.size(); ++i) {
        Ui::Wheel &pos = ui->wheels[i];
        if (watched == pos.tyre && event->type() == QEvent::MouseButtonPress) {
            // Each press toggles that wheel's selection; StampaEtichetteSelezionate prints labels
            // only for selected wheels.
            m_selected[i] = !m_selected[i];
            DisegnaSelezioni();
            return true;
        }
        if (watched == pos.spin && event->type() == QEvent::FocusOut)
            colourDepth(pos.spin);
        if (watched == pos.spin && event->type() == QEvent::FocusIn && i == 0)
            colourDepth(pos.spin);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- validation and saving -----------------------------------------------------------

bool TfrmDettaglioTrenoGomme::lookupIsChosen(const QComboBox *combo) const
{
    // An item must be current and its code data non-null and non-empty, so a blank entry with
    // empty data counts as not chosen.
    return combo->currentIndex() >= 0 && !combo->currentData().isNull() && !combo->currentData().toString().isEmpty();
}

int TfrmDettaglioTrenoGomme::countTyres(customers::TyreSetClash clash, const QVariantMap &params)
{
    // The sets of the plate other than the loaded one; every value is bound.
    qryCalc->close();
    qryCalc->clearParams();
    // Rebuilt on every call because the SQL depends on the clash kind and on whether a saved set
    // must be left out; for a new set (-1) nothing is left out.
    qryCalc->setSql(customers::clashingTyreSetCountSql(clash, m_tyreSetId != -1));
    qryCalc->setParam(u"targa"_s, dtDettaglioGomme->fieldByName(u"TARGA"_s).asString());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qryCalc->setParam(it.key(), it.value());
    if (m_tyreSetId != -1)
        qryCalc->setParam(u"idTreno"_s, m_tyreSetId);
    qryCalc->open();
    // A result with no row counts as 0 clashes.
    const int count = qryCalc->isEmpty() ? 0 : qryCalc->fieldByName(u"CNT"_s).asInteger();
    qryCalc->close();
    return count;
}

bool TfrmDettaglioTrenoGomme::ValidaESalva()
{
    // A size list still empty on a new database cannot be chosen from: say
    // where it is filled instead of asking for a value nobody can pick.
    const struct
    {
        const QComboBox *combo;
        const char *list;
        const char *tab;
    } sizeLists[] = {{ui->cbLarghezza, "delle larghezze", "Larghezza"},
                     {ui->cbAltezza, "delle altezze", "Altezza"},
                     {ui->cbRaggio, "dei raggi", "Raggio"}};
    // A list counts as filled once any item has non-empty code data, so a list holding only a
    // blank entry is still empty.
    for (const auto &size : sizeLists) {
        bool anyValue = false;
        for (int i = 0; i < size.combo->count() && !anyValue; ++i)
            anyValue = !size.combo->itemData(i).toString().isEmpty();
        if (!anyValue) {
            Dialogs::warning(kEmptyList.arg(QLatin1StringView(size.list), QLatin1StringView(size.tab)),
                             Dialogs::defaultCaption(), this);
            return false;
        }
    }
    // The order of the checks decides which message comes first: empty lists, then missing
    // required codes, then the plate rules. Any failure returns false and leaves the row unposted.
    for (const QComboBox *combo : {ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio, ui->cbTipoGomme}) {
        if (!lookupIsChosen(combo)) {
            Dialogs::warning(kRequiredFields, Dialogs::defaultCaption(), this);
            return false;
        }
    }
    // A per-plate rule broken only because another workstation moved this set
    // since it was read is no mistake of the user's: say so and read it again.
    auto refuse = [this](const QString &message) {
        // Every branch returns false; only the message differs: deleted elsewhere, changed and
        // reloaded, or the rule's own text.
        bool deleted = false;
        if (changedElsewhere(deleted)) {
            if (deleted) {
                Dialogs::warning(kDeletedElsewhere, Dialogs::defaultCaption(), this);
                return false;
            }
            reloadKeepingEdits();
            Dialogs::warning(kChangedElsewhere, Dialogs::defaultCaption(), this);
            return false;
        }
        Dialogs::warning(message, Dialogs::defaultCaption(), this);
        return false;
    };
    auto text = [this](const QString &field) { return dtDettaglioGomme->fieldByName(field).asString(); };
    // With no plate, neither the registry check nor the clash rules run, so a set assigned to no
    // vehicle saves with any flags and type.
    if (!text(u"TARGA"_s).isEmpty()) {
        // A plate the registry does not hold would make stock nobody can find.
        if (m_context.database().selectValue(tyresets::vehicleCountSql(), {{u"targa"_s, text(u"TARGA"_s)}}).toInt()
            == 0) {
            Dialogs::warning(kUnknownPlate, Dialogs::defaultCaption(), this);
            return false;
        }
        // For example, if the plate already has a stored set and this new one is also stored
        // ('S'/'N'), the count is 1 and kSameState is shown.
        if (countTyres(customers::TyreSetClash::SameState,
                       {{u"flgStock"_s, text(u"FLG_STOCK"_s)}, {u"flgMontate"_s, text(u"FLG_MONTATE"_s)}})
            > 0)
            return refuse(kSameState);
        // Even with different flags, a second set of the same COD_TIPO_GOMME on the plate is
        // refused.
        if (countTyres(customers::TyreSetClash::SameType, {{u"tipo"_s, text(u"COD_TIPO_GOMME"_s)}}) > 0)
            return refuse(kSameType);
    }
    // Only a pending edit or insert is posted; an unchanged dataset returns true without writing.
    if (dtDettaglioGomme->isEditing())
        dtDettaglioGomme->post(); // commits at once
    return true;
}

// Compares the four placement columns now in the database with the values read when editing began.
// A new set or one not in edit cannot have drifted, so both return false; no row for the key means
// it was deleted.
bool TfrmDettaglioTrenoGomme::changedElsewhere(bool &deleted)
{
    deleted = false;
    if (m_tyreSetId == -1 || !dtDettaglioGomme->isEditing())
        return false;
    // A separate local dataset, so neither qryCalc nor the edited row changes state.
    db::DataSet now(m_context.database());
    now.setReadOnly(true);
    now.setSql(tyresets::setPlacementSql());
    now.setParam(u"idTreno"_s, m_tyreSetId);
    now.open();
    if (now.isEmpty()) {
        deleted = true;
        return true;
    }
    for (const QString &field : {u"TARGA"_s, u"FLG_STOCK"_s, u"FLG_MONTATE"_s, u"COD_TIPO_GOMME"_s}) {
        if (now.fieldByName(field).asString() != dtDettaglioGomme->fieldByName(field).oldValue().toString())
            return true;
    }
    return false;
}

void TfrmDettaglioTrenoGomme::reloadKeepingEdits()
{
    // Where the set belongs now comes from the database; the rest is the user's.
    static const QStringList placement{u"TARGA"_s, u"FLG_STOCK"_s, u"FLG_MONTATE"_s, u"COD_TIPO_GOMME"_s};
    QVariantMap edits;
    // Keeps every field whose value differs from its original value, skipping placement and
    // calculated fields. After the reload the edits go back in a fresh edit: a changed UBICAZIONE
    // survives, while TARGA comes from the database.
    for (int i = 0; i < dtDettaglioGomme->fieldCount(); ++i) {
        const QString name = dtDettaglioGomme->fieldName(i);
        const db::Field f = dtDettaglioGomme->fieldByName(name);
        if (!placement.contains(name) && !f.isCalculated() && f.value() != f.oldValue())
            edits.insert(name, f.value());
    }
    dtDettaglioGomme->cancel();
    CaricaTreno(m_tyreSetId);
    // With nothing to restore, the reloaded row stays as read and out of edit.
    if (edits.isEmpty())
        return;
    dtDettaglioGomme->edit();
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        dtDettaglioGomme->fieldByName(it.key()).setValue(it.value());
}

void TfrmDettaglioTrenoGomme::btnOkClick()
{
    if (!ValidaESalva())
        return;
    // After a new row is posted, its key is read back, so m_tyreSetId holds the saved set's key
    // once the dialog closes.
    if (dtDettaglioGomme->recNo() >= 0)
        m_tyreSetId = dtDettaglioGomme->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    // Marks the decision as taken, so reject no longer asks about pending changes.
    m_closing = true;
    accept();
}

void TfrmDettaglioTrenoGomme::btnAnnullaClick()
{
    dtDettaglioGomme->cancel();
    m_closing = true;
    QDialog::reject();
}

void TfrmDettaglioTrenoGomme::reject()
{
    // Reached through Escape or closing the window. With pending edits it asks Yes/No/Cancel: Yes
    // saves as OK would, No discards and closes, Cancel leaves everything open.
    if (m_closing || !dtDettaglioGomme->isEditing()) {
        QDialog::reject();
        return;
    }
    runGuarded([this] {
        const auto answer = Dialogs::questionYesNoCancel(u"Ci sono modifiche in sospeso. Salvare?"_s,
                                                         Dialogs::defaultCaption(), QMessageBox::Warning, this);
        if (answer == QMessageBox::Yes) {
            btnOkClick(); // a refused save keeps the window open
        } else if (answer == QMessageBox::No) {
            dtDettaglioGomme->cancel();
            m_closing = true;
            QDialog::reject();
        }
    });
}

// ---- labels and procedures -----------------------------------------------------------

void TfrmDettaglioTrenoGomme::btnStampaClick()
{
    // The set is saved first so the labels reflect the edits. When printLabelsOnSheetIfChosen
    // returns true, the per-wheel question is skipped.
    if (!ValidaESalva())
        return;
    if (printLabelsOnSheetIfChosen(m_context, m_tyreSetId, this))
        return;
    if (Dialogs::question(u"Stampare le etichette delle gomme selezionate?"_s, u"Stampa etichette"_s,
                          QMessageBox::Question, this)
        == QMessageBox::Yes)
        StampaEtichetteSelezionate(m_tyreSetId);
}

void TfrmDettaglioTrenoGomme::StampaEtichetteSelezionate(int tyreSetId)
{
    // One stock label per selected wheel, named by the wheel, and none when nothing is selected;
    // the wait cursor lasts until return.
    const rovenzia::WaitCursor waiting;
    QList<QByteArray> jobs;
    for (std::size_t i = 0; i < ui->wheels.size(); ++i)
        if (m_selected[i])
            printStockLabel(m_context, tyreSetId, ui->wheels[i].name, jobs);
}

void TfrmDettaglioTrenoGomme::runProcedure(db::StoredProc *proc, const QString &question, const QString &caption)
{
    // Asks first, then saves pending edits; a refused save cancels the procedure. Afterwards the
    // row is refreshed, so the window shows it as the procedure left it, and colours and note
    // markers are redrawn from it.
    if (Dialogs::question(question, caption, QMessageBox::Warning, this) != QMessageBox::Yes)
        return;
    if (!ValidaESalva())
        return;
    proc->setParam(u"IDTRENO"_s, m_tyreSetId);
    proc->execProc(); // committed at once by the dataset layer
    db::RefreshDataSet(*dtDettaglioGomme);
    colourAllDepths();
    AggiornaIndicatoriNote();
}

void TfrmDettaglioTrenoGomme::btnSpostaUsatoClick()
{
    runProcedure(spSpostaUsato, u"Confemare il passaggio delle gomme in USATO?"_s,
                 u"Rovenzia - Sposta gomme in USATO"_s);
}

void TfrmDettaglioTrenoGomme::btnSmaltimentoClick()
{
    runProcedure(spSmaltisciGomme, u"Confemare lo smaltimento delle gomme?"_s, u"Rovenzia - Smaltimento gomme"_s);
}

#include "moc_DettaglioTrenoGommeU.cpp"
