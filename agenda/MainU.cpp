/*
 * Runs the agenda window: a planner of appointments over the events table, with a month calendar,
 * customer and vehicle details, printing and export. The constructor creates the data sets, builds
 * the Ui and wires every action; the first non-spontaneous show opens the data and moves to today.
 * The whole events table is fetched into memory. Columns caches its field indexes, and m_dayIndex
 * maps each event key to the span of Julian days it covers. loadItems asks that index which events
 * touch the shown days and hands them to DBDaySource. Posts and deletes update the index one row
 * at a time instead of rebuilding it. Most user handlers run through runGuarded.
 */
#include "agenda/MainU.h"
#include "agenda/MainUi.h"

#include "agenda/AgendaExport.h"
#include "agenda/AgendaQuery.h"
#include "agenda/EventEditorU.h"
#include "agenda/PersLabelsU.h"
#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/planner/Planner.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/WrittenDocument.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShowEvent>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;
using rovenzia::runGuarded;

// Field indexes looked up once, after tbEvents opens, so per-row reads skip the name lookup;
// m_columns exists only while the table is open.
struct TfrmMainAgenda::Columns
{
    explicit Columns(const db::DataSet &table)
        : id(table.fieldIndex(u"ID"_s))
        , start(table.fieldIndex(u"EVENT_START"_s))
        , finish(table.fieldIndex(u"EVENT_FINISH"_s))
        , caption(table.fieldIndex(u"CAPTION"_s))
        , message(table.fieldIndex(u"MESSAGE"_s))
        , labelColor(table.fieldIndex(u"LABELCOLOR"_s))
        , plate(table.fieldIndex(u"TARGA"_s))
        , companyName(table.fieldIndex(u"RAGSOCIALE"_s))
    {
    }
    int id, start, finish, caption, message, labelColor, plate, companyName;
};

TfrmMainAgenda::TfrmMainAgenda(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmMainAgenda"_s);
    setWindowTitle(u"Rovenzia - Agenda"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(1000, 600);
    setWindowState(Qt::WindowMaximized);

    // The data sets must exist first, because the Ui constructor receives tbEvents.
    createDataSets();
    ui = std::make_unique<Ui>(*this, tbEvents);
    connectActions();
    connectPlanner();
    // A double click anywhere on the grid, also on an empty one.
    ui->gridClienti->viewport()->installEventFilter(this);
    FormCreate();
}

// Defined in this file, after Columns is complete, so the unique_ptr members can destroy it.
TfrmMainAgenda::~TfrmMainAgenda() = default;

void TfrmMainAgenda::createDataSets()
{
    db::Database &database = m_context.database();
    tbEvents = new db::DataSet(database, this);
    tbEvents->setObjectName(u"tbEvents"_s);
    tbEvents->setSql(agenda::eventsSql());
    tbEvents->setUpdateTable(QString::fromLatin1(agenda::eventsTable), {u"ID"_s});
    tbEvents->setRequiredFields({u"ID"_s, u"EVENT_START"_s, u"EVENT_FINISH"_s});
    // Each table hook wraps its handler in guardedSlot, so an error in one hook is handled there
    // and is not thrown back into the data set.
    connect(tbEvents, &db::DataSet::newRecord, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::tbEventsAfterInsert));
    // The hook always returns true, so the post goes on unless tbEventsBeforePost throws.
    tbEvents->setBeforePost([this](db::DataSet &) {
        tbEventsBeforePost();
        return true;
    });
    connect(tbEvents, &db::DataSet::posted, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::tbEventsAfterPost));
    // Here the handler's result decides: false cancels the delete.
    tbEvents->setBeforeDelete([this](db::DataSet &) { return tbEventsBeforeDelete(); });
    connect(tbEvents, &db::DataSet::deleted, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::tbEventsAfterDelete));
    connect(tbEvents, &db::DataSet::cancelled, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::refreshDetails));
    // Only a change to IDCLIENTE, matched case-insensitively, triggers the customer logic; other
    // fields are ignored.
    connect(tbEvents, &db::DataSet::fieldChanged, this, rovenzia::guardedSlot([this](const QString &field) {
                if (field.compare(u"IDCLIENTE"_s, Qt::CaseInsensitive) == 0)
                    tbEventsIDCLIENTEChange();
            }));
    connect(tbEvents, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot([this] {
                // While ApriDati opens and fetches the table, row moves do not requery customers
                // and vehicles for each row.
                if (!m_dataOpening)
                    refreshDetails();
            }));

    qClienti = db::readOnlyDataSet(database, this, u"qClienti"_s, agenda::customerSql());
    qVeicoli = db::readOnlyDataSet(database, this, u"qVeicoli"_s, agenda::vehiclesSql());
    spCalcolaID = std::make_unique<db::StoredProc>(database, QString::fromLatin1(agenda::nextEventIdProcedure));
}

void TfrmMainAgenda::connectActions()
{
    // The tag is the action's position in the list: acDay 0, acWorkWeek 1, acWeek 2, which
    // acChangeViewExecute maps to 1, 5 and 7 days.
    int tag = 0;
    for (QAction *view : {ui->acDay, ui->acWorkWeek, ui->acWeek}) {
        connect(view, &QAction::triggered, this,
                [this, tag] { runGuarded([this, tag] { acChangeViewExecute(tag); }); });
        ++tag;
    }
    tag = 0;
    // Here the tag is the index into agenda::exportFilters and the ExportFormat value, in list
    // order.
    for (QAction *format : {ui->acExportHTML, ui->acExportXML, ui->acExportExcel, ui->acExportText}) {
        connect(format, &QAction::triggered, this, [this, tag] { runGuarded([this, tag] { acExportExecute(tag); }); });
        ++tag;
    }
    const auto wire = [this](QAction *a, void (TfrmMainAgenda::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    wire(ui->actToday, &TfrmMainAgenda::actTodayExecute);
    // Preview and print share one handler, so both print straight to the printer.
    wire(ui->acPrintPreview, &TfrmMainAgenda::acPrintingExecute);
    wire(ui->acPrinting, &TfrmMainAgenda::acPrintingExecute);
    wire(ui->acExit, &TfrmMainAgenda::acExitExecute);
    wire(ui->acPersLabels, &TfrmMainAgenda::acPersLabelsExecute);
    wire(ui->acNew, &TfrmMainAgenda::acNewExecute);
    wire(ui->acEdit, &TfrmMainAgenda::acEditExecute);
    wire(ui->acDelete, &TfrmMainAgenda::acDeleteExecute);
    // Sets Edit and Delete from the current selection at once, so they start disabled when nothing
    // is selected.
    acEditUpdate();
}

void TfrmMainAgenda::connectPlanner()
{
    connect(ui->DBPlanner, &rovenzia::Planner::newItemRequested, this,
            [this] { runGuarded([this] { NuovoAppuntamento(); }); });
    connect(ui->DBPlanner, &rovenzia::Planner::itemDoubleClicked, this,
            [this] { runGuarded([this] { ModificaAppuntamento(); }); });
    connect(ui->DBPlanner, &rovenzia::Planner::deleteRequested, this,
            [this](qint64 key) { runGuarded([this, key] { DBPlannerItemDelete(key); }); });
    connect(ui->DBPlanner, &rovenzia::Planner::movedNext, this,
            [this] { runGuarded([this] { DBPlannerPlannerNext(); }); });
    connect(ui->DBPlanner, &rovenzia::Planner::movedPrevious, this,
            [this] { runGuarded([this] { DBPlannerPlannerPrev(); }); });
    connect(ui->DBPlanner, &rovenzia::Planner::itemSelectionChanged, this, [this] {
        runGuarded([this] {
            // Selecting an item moves the table to its row.
            if (const std::optional<qint64> key = ui->DBPlanner->selectedItem())
                locateEvent(*key);
        });
        // Called outside runGuarded, so the actions follow the selection even if moving the table
        // fails.
        acEditUpdate();
    });
    connect(ui->DBDaySource, &rovenzia::PlannerModel::changed, this, &TfrmMainAgenda::acEditUpdate);
    // Other days shown: the planner reloads its items.
    connect(ui->DBPlanner, &rovenzia::Planner::viewChanged, this, [this] { runGuarded([this] { loadItems(); }); });
    connect(ui->MonthCalendar, &QCalendarWidget::clicked, this,
            [this](const QDate &date) { runGuarded([this, date] { MonthCalendarClick(date); }); });
}

// Catches a left double click on the grid's viewport and consumes it (returns true), so the edit
// opens even where no cell lies; every other event goes to QDialog.
bool TfrmMainAgenda::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->gridClienti->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        runGuarded([this] { gridClientiDblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMainAgenda::setLabelStore(TfrmPersLabels *labels)
{
    m_labels = labels;
}

// Prefers a store given through setLabelStore; otherwise creates one TfrmPersLabels parented to
// this window on first use and returns that same one afterwards.
TfrmPersLabels *TfrmMainAgenda::labelStore()
{
    if (m_labels)
        return m_labels;
    if (!m_ownLabels)
        m_ownLabels = new TfrmPersLabels(m_context, this);
    return m_ownLabels;
}

// ---- opening -----------------------------------------------------------------

void TfrmMainAgenda::FormCreate()
{
    ui->DBPlanner->setTopRow(rovenzia::Planner::FirstWorkingRow);
}

void TfrmMainAgenda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore; only shows
    // triggered by the program open the data.
    if (!event->spontaneous())
        FormShow();
}

// Any error while opening is shown in a message box and the window stays open; SilentAbort is
// swallowed with no message.
void TfrmMainAgenda::FormShow()
{
    // The window opens all the same, without data when that failed.
    try {
        ApriDati(true);
        VaiAOggi();
    } catch (const rovenzia::SilentAbort &) {
    } catch (const rovenzia::Error &e) {
        rovenzia::Dialogs::plain(u"Errore: "_s + e.message(), rovenzia::Dialogs::defaultCaption(), this);
    } catch (const std::exception &e) {
        rovenzia::Dialogs::plain(u"Errore: "_s + QString::fromLocal8Bit(e.what()), rovenzia::Dialogs::defaultCaption(),
                                 this);
    }
}

// Opens or closes all the data. Closing resets m_columns first, so rowOfKey and loadItems then see
// no table. Opening skips the events table when it is already active, so a second show does not
// reload it.
void TfrmMainAgenda::ApriDati(bool open)
{
    if (!open) {
        m_columns.reset();
        tbEvents->close();
        qClienti->close();
        qVeicoli->close();
        m_dayIndex.clear();
        ui->DBDaySource->clear();
        return;
    }
    if (!tbEvents->isActive()) {
        m_dataOpening = true;
        try {
            tbEvents->open();
            tbEvents->fetchAll();
        } catch (...) {
            m_dataOpening = false;
            throw;
        }
        m_dataOpening = false;
        m_columns = std::make_unique<Columns>(*tbEvents);
        buildDayIndex();
        loadItems();
    }
    // The detail queries are refreshed when either one is closed, even if the events table was
    // already open.
    if (!qClienti->isActive() || !qVeicoli->isActive())
        refreshDetails();
}

// Fills entry with the key and the span of Julian days the row covers; returns false when the
// start cannot be read, so the event is on no day. A finish counts only when strictly after the
// start.
bool TfrmMainAgenda::dayEntry(int row, agenda::DayIndex::Entry *entry) const
{
    const Columns &c = *m_columns;
    qint64 startDay = 0;
    int startTime = 0;
    if (!tbEvents->dateTimePartsAt(row, c.start, &startDay, &startTime))
        return false; // shown on no day
    entry->key = tbEvents->valueAt(row, c.id).toLongLong();
    entry->first = startDay;
    entry->last = startDay;
    qint64 endDay = 0;
    int endTime = 0;
    if (tbEvents->dateTimePartsAt(row, c.finish, &endDay, &endTime)
        && (endDay > startDay || (endDay == startDay && endTime > startTime))) {
        // Ending at midnight does not reach into that day.
        entry->last = std::max(startDay, endTime == 0 ? endDay - 1 : endDay);
    }
    return true;
}

void TfrmMainAgenda::buildDayIndex()
{
    const int rows = tbEvents->recordCount();
    std::vector<agenda::DayIndex::Entry> entries;
    entries.reserve(static_cast<std::size_t>(rows));
    // One entry is reused for every row; push_back copies it, so a row that fails leaves nothing
    // behind.
    agenda::DayIndex::Entry entry;
    for (int row = 0; row < rows; ++row)
        if (dayEntry(row, &entry))
            entries.push_back(entry);
    m_dayIndex.build(std::move(entries));
}

// Brings one row's index entry and planner item up to date after a change. A row without a start
// is dropped from both; any other row is put in the index and shown only if its span meets the
// shown days.
void TfrmMainAgenda::indexRow(int row)
{
    agenda::DayIndex::Entry entry;
    if (!dayEntry(row, &entry)) { // no start: on no day
        const qint64 key = tbEvents->valueAt(row, m_columns->id).toLongLong();
        m_dayIndex.remove(key);
        ui->DBDaySource->removeItem(key);
        return;
    }
    m_dayIndex.put(entry);
    const qint64 first = ui->DBPlanner->firstDate().toJulianDay();
    const qint64 last = first + ui->DBPlanner->dayCount() - 1;
    // Two day ranges overlap when each one starts no later than the other ends. With days 200 to
    // 206 shown, an event covering 205 to 208 is shown and one covering 207 to 209 is removed.
    if (entry.first <= last && entry.last >= first)
        ui->DBDaySource->setItem(DBDaySourceFieldsToItem(row));
    else
        ui->DBDaySource->removeItem(entry.key);
}

void TfrmMainAgenda::loadItems()
{
    if (!m_columns) {
        ui->DBDaySource->clear();
        return;
    }
    const qint64 first = ui->DBPlanner->firstDate().toJulianDay();
    std::vector<rovenzia::PlannerItem> items;
    // Keys in the index whose row is no longer found give -1 and are skipped.
    m_dayIndex.forEachBetween(first, first + ui->DBPlanner->dayCount() - 1, [&](const agenda::DayIndex::Entry &entry) {
        const int row = rowOfKey(entry.key);
        if (row >= 0)
            items.push_back(DBDaySourceFieldsToItem(row));
    });
    ui->DBDaySource->setItems(std::move(items));
}

rovenzia::PlannerItem TfrmMainAgenda::DBDaySourceFieldsToItem(int row) const
{
    const Columns &c = *m_columns;
    rovenzia::PlannerItem item;
    item.key = tbEvents->valueAt(row, c.id).toLongLong();
    item.start = tbEvents->valueAt(row, c.start).toDateTime();
    item.end = tbEvents->valueAt(row, c.finish).toDateTime();
    const QVariant color = tbEvents->valueAt(row, c.labelColor);
    // A NULL colour leaves labelColor at its default; any other value is converted from its
    // Windows form.
    if (!color.isNull())
        item.labelColor = locale_it::colorFromWindows(color.toInt());
    item.caption = tbEvents->valueAt(row, c.caption).toString();
    item.customer = tbEvents->valueAt(row, c.companyName).toString();
    item.plate = tbEvents->valueAt(row, c.plate).toString();
    item.notes = tbEvents->valueAt(row, c.message).toString();
    return item;
}

// Returns the row index for an event key, or -1 when the key has no row or the table is closed. It
// relies on the rows being sorted by ascending ID; 1000 rows take at most 10 comparisons.
int TfrmMainAgenda::rowOfKey(qint64 key) const
{
    if (!tbEvents->isActive() || !m_columns)
        return -1;
    // The rows are in key order: a binary search finds the row at once.
    int low = 0;
    int high = tbEvents->recordCount() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const qint64 id = tbEvents->valueAt(middle, m_columns->id).toLongLong();
        if (id == key)
            return middle;
        if (id < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

bool TfrmMainAgenda::locateEvent(qint64 key)
{
    if (!tbEvents->isActive() || !m_columns)
        return false;
    // When the record being edited already has this key, the cursor is left where it is.
    if (tbEvents->isEditing() && tbEvents->fieldByName(u"ID"_s).value().toLongLong() == key)
        return true;
    const int row = rowOfKey(key);
    if (row >= 0)
        return tbEvents->setRecNo(row);
    // When the binary search finds no row, a search by the ID field is tried instead.
    return tbEvents->locate(u"ID"_s, key);
}

void TfrmMainAgenda::refreshItem(qint64 key)
{
    // While a record is being edited its values are still pending, so the row is not re-indexed.
    if (tbEvents->isEditing())
        return;
    const int row = rowOfKey(key);
    if (row >= 0)
        indexRow(row);
}

// Reopens the customer and vehicle queries for the current IDCLIENTE. During an insert the record
// may have no row number, hence the isEditing test. With no record the parameter is NULL;
// otherwise the code is passed as a string.
void TfrmMainAgenda::refreshDetails()
{
    if (!tbEvents->isActive())
        return;
    const QVariant code = tbEvents->recNo() >= 0 || tbEvents->isEditing()
                              ? tbEvents->fieldByName(u"IDCLIENTE"_s).value()
                              : QVariant();
    for (db::DataSet *query : {qClienti, qVeicoli}) {
        query->close();
        query->setParam(u"IDCLIENTE"_s, code.isNull() ? QVariant() : QVariant(code.toString()));
        query->open();
    }
}

// ---- the table's rules ---------------------------------------------------------

void TfrmMainAgenda::tbEventsAfterInsert()
{
    // As stored: not a colour left unconfirmed in the label window.
    TfrmPersLabels *labels = labelStore();
    labels->LoadLabels();
    // New appointments take the colour of label 0.
    tbEvents->fieldByName(u"LABELCOLOR"_s).setValue(labels->GetLabel(0).color);
}

// Gives each new record an ID from the stored procedure just before it is written; edits keep
// their ID. Each insert costs one call to the procedure.
void TfrmMainAgenda::tbEventsBeforePost()
{
    if (tbEvents->state() != db::DataSetState::Insert)
        return;
    spCalcolaID->execProc();
    tbEvents->fieldByName(u"ID"_s).setValue(spCalcolaID->param(u"ID"_s));
}

void TfrmMainAgenda::tbEventsAfterPost()
{
    if (m_columns && tbEvents->recNo() >= 0)
        indexRow(tbEvents->recNo());
}

bool TfrmMainAgenda::tbEventsBeforeDelete()
{
    // The key is saved before the delete, because after it the record and its ID are gone and
    // tbEventsAfterDelete needs the key.
    m_deletingKey = tbEvents->fieldByName(u"ID"_s).value().toLongLong();
    // deleteEvent clears m_confirmDelete for a silent delete, such as dropping a new appointment
    // the user did not confirm.
    if (!m_confirmDelete)
        return true;
    const QString text = u"Sei sicuro di voler cancellare l'appuntamento con %1 di %2?"_s
                             .arg(tbEvents->fieldByName(u"RAGSOCIALE"_s).asString(),
                                  locale_it::formatDayDateTime(tbEvents->fieldByName(u"EVENT_START"_s).asDateTime()));
    // Any answer other than Yes forgets the key and returns false, which cancels the delete.
    if (rovenzia::Dialogs::question(text, rovenzia::Dialogs::defaultCaption(), QMessageBox::Warning, this)
        != QMessageBox::Yes) {
        m_deletingKey.reset();
        return false;
    }
    return true;
}

void TfrmMainAgenda::tbEventsAfterDelete()
{
    if (m_deletingKey) {
        m_dayIndex.remove(*m_deletingKey);
        ui->DBDaySource->removeItem(*m_deletingKey);
    }
    // Cleared on every path, so a later delete never reuses a stale key.
    m_deletingKey.reset();
}

// Stores NULL for empty text and otherwise at most size characters: with size 10, twelve
// characters keep the first ten.
void TfrmMainAgenda::setText(const QString &field, const QString &text, int size)
{
    tbEvents->fieldByName(field).setValue(text.isEmpty() ? QVariant() : QVariant(text.left(size)));
}

void TfrmMainAgenda::tbEventsIDCLIENTEChange()
{
    // The old plate is cleared first; it belonged to the previous customer.
    tbEvents->fieldByName(u"TARGA"_s).clear();
    refreshDetails();
    // The company name comes from the first customer row, or is cleared when the query returns
    // none.
    setText(u"RAGSOCIALE"_s,
            qClienti->recordCount() > 0 ? qClienti->fieldByName(u"RAGIONE_SOCIALE"_s).asString() : QString(),
            agenda::companyNameSize);
    // All vehicles are fetched so that recordCount is exact; only a customer with exactly one
    // vehicle gets the plate filled in.
    qVeicoli->fetchAll();
    if (qVeicoli->recordCount() == 1)
        setText(u"TARGA"_s, qVeicoli->fieldByName(u"TARGA"_s).asString(), agenda::plateSize);
}

// Checks the required fields and the time order, then posts. Every problem is collected into one
// message, with lines joined by CR LF and thrown as DbError, so nothing is posted while any check
// fails.
void TfrmMainAgenda::ValidaESalva()
{
    struct Required
    {
        QString field;
        QString label;
    };
    static const Required required[] = {
        {u"CAPTION"_s, u"Oggetto"_s},
        {u"RAGSOCIALE"_s, u"Ragione Sociale"_s},
        {u"TARGA"_s, u"TARGA"_s},
        {u"LABELCOLOR"_s, u"Etichetta"_s},
    };
    QStringList lines;
    for (const Required &r : required) {
        const db::Field field = tbEvents->fieldByName(r.field);
        // An integer field counts as missing when NULL or 0; any other field when its text is
        // empty. An empty CAPTION and LABELCOLOR 0 give two lines.
        const bool missing = field.type() == db::FieldType::Integer ? field.isNull() || field.asInteger() == 0
                                                                    : field.asString().isEmpty();
        if (missing)
            lines << u"Il campo %1 è obbligatorio"_s.arg(r.label);
    }
    // The planner cannot draw an appointment that ends before it starts.
    const QDateTime start = tbEvents->fieldByName(u"EVENT_START"_s).asDateTime();
    const QDateTime finish = tbEvents->fieldByName(u"EVENT_FINISH"_s).asDateTime();
    // The order is checked only when both times are valid; a missing time is not reported here.
    if (start.isValid() && finish.isValid() && finish < start)
        lines << u"La fine dell'appuntamento (%1) è prima del suo inizio (%2)"_s.arg(
            locale_it::formatDateTime(finish, false), locale_it::formatDateTime(start, false));
    if (!lines.isEmpty())
        throw db::DbError(lines.join(u"\r\n"_s));
    tbEvents->post();
}

// ---- appointments --------------------------------------------------------------

void TfrmMainAgenda::NuovoAppuntamento()
{
    if (!tbEvents->isActive())
        return;
    QDateTime start = ui->DBPlanner->selectionStart();
    QDateTime end = ui->DBPlanner->selectionEnd();
    // Without a selection the new appointment lasts one planner row, from the top visible row of
    // the first column to the next row.
    if (!start.isValid()) {
        // No cells chosen: the first row shown of the first day.
        start = ui->DBPlanner->rowStart(0, ui->DBPlanner->topRow());
        end = ui->DBPlanner->rowStart(0, ui->DBPlanner->topRow() + 1);
    }
    try {
        tbEvents->append();
        tbEvents->fieldByName(u"EVENT_START"_s).setValue(start);
        tbEvents->fieldByName(u"EVENT_FINISH"_s).setValue(end);
        tbEvents->post();
    } catch (...) {
        // On failure the half-built record is cancelled before the error goes on.
        tbEvents->cancel();
        throw;
    }
    const qint64 key = tbEvents->fieldByName(u"ID"_s).value().toLongLong();
    ui->DBPlanner->setSelectedItem(key);
    if (!ModificaAppuntamento())
        deleteEvent(key, false);
}

bool TfrmMainAgenda::ModificaAppuntamento()
{
    if (!tbEvents->isActive())
        return false;
    bool ok = false;
    {
        // The editor is scoped so it is destroyed before the table is cancelled or refreshed
        // below.
        TcxSchedulerEventCustomEditor editor(m_context, *this);
        ok = editor.exec() == QDialog::Accepted;
    }
    // Closed without OK: the appointment stays as it was saved.
    if (!ok && tbEvents->isEditing())
        tbEvents->cancel();
    // The edited item is re-indexed so the planner shows the saved values.
    if (const std::optional<qint64> key = ui->DBPlanner->selectedItem())
        refreshItem(*key);
    return ok;
}

// Deletes the event with this key, asking first only when ask is true. m_confirmDelete is always
// set back to true, also when the delete throws.
void TfrmMainAgenda::deleteEvent(qint64 key, bool ask)
{
    if (!locateEvent(key))
        return;
    m_confirmDelete = ask;
    try {
        tbEvents->deleteRecord();
    } catch (...) {
        m_confirmDelete = true;
        throw;
    }
    m_confirmDelete = true;
}

// ---- navigation ----------------------------------------------------------------

void TfrmMainAgenda::VaiAData(const QDate &date)
{
    if (!date.isValid())
        return;
    if (ui->MonthCalendar->selectedDate() != date)
        ui->MonthCalendar->setSelectedDate(date);
    // In 5- and 7-day views the shown days start on Monday: dayOfWeek runs from 1 (Monday) to 7,
    // so a Thursday moves back 3 days and a Sunday 6.
    QDate first = date;
    if (ui->DBPlanner->dayCount() == 5 || ui->DBPlanner->dayCount() == 7)
        first = date.addDays(1 - date.dayOfWeek());
    ui->DBPlanner->setFirstDate(first);
}

void TfrmMainAgenda::VaiAOggi()
{
    VaiAData(m_context.today());
    // In a week view the calendar then shows that week's Monday, not today.
    ui->MonthCalendar->setSelectedDate(ui->DBPlanner->firstDate());
}

void TfrmMainAgenda::actTodayExecute()
{
    VaiAData(m_context.today());
}

// Switches between the 1-, 5- and 7-day views. Seven days shown from day 200 with 203 picked in
// the calendar: after switching to one day, day 203 is shown. If 210 was picked instead, day 200
// is shown.
void TfrmMainAgenda::acChangeViewExecute(int tag)
{
    static const int viewDays[] = {1, 5, 7};
    // Out-of-range tags are ignored before the arrays are indexed.
    if (tag < 0 || tag > 2)
        return;
    const QList<QAction *> views = {ui->acDay, ui->acWorkWeek, ui->acWeek};
    views[tag]->setChecked(true);
    // The day the user picked in the calendar, when the days shown hold it,
    // stays the day shown; otherwise the shown week's first day.
    const QDate first = ui->DBPlanner->firstDate();
    const QDate picked = ui->MonthCalendar->selectedDate();
    const bool pickedShown = picked >= first && picked < first.addDays(ui->DBPlanner->dayCount());
    ui->DBPlanner->setDayCount(viewDays[tag]);
    VaiAData(pickedShown ? picked : first);
}

void TfrmMainAgenda::DBPlannerPlannerNext()
{
    // The planner has moved a day (one day shown) or a week; the calendar
    // follows a single day only.
    if (ui->DBPlanner->dayCount() == 1)
        VaiAData(ui->DBPlanner->firstDate());
}

void TfrmMainAgenda::DBPlannerPlannerPrev()
{
    if (ui->DBPlanner->dayCount() == 1)
        VaiAData(ui->DBPlanner->firstDate());
}

void TfrmMainAgenda::MonthCalendarClick(const QDate &date)
{
    VaiAData(date);
}

// ---- commands ------------------------------------------------------------------

void TfrmMainAgenda::acEditUpdate()
{
    // Edit and Delete are enabled only while the planner has a selected item.
    const bool selected = ui->DBPlanner->selectedItem().has_value();
    ui->acEdit->setEnabled(selected);
    ui->acDelete->setEnabled(selected);
}

void TfrmMainAgenda::acNewExecute()
{
    NuovoAppuntamento();
}

void TfrmMainAgenda::acEditExecute()
{
    if (ui->DBPlanner->selectedItem())
        ModificaAppuntamento();
}

void TfrmMainAgenda::acDeleteExecute()
{
    if (!ui->DBPlanner->selectedItem() || !tbEvents->isActive() || tbEvents->recNo() < 0)
        return;
    // Deletes the current table record with the usual question, since m_confirmDelete is true
    // outside deleteEvent; selecting an item has already moved the table to it.
    tbEvents->deleteRecord();
}

void TfrmMainAgenda::DBPlannerItemDelete(qint64 key)
{
    deleteEvent(key, true);
}

void TfrmMainAgenda::gridClientiDblClick()
{
    ModificaAppuntamento();
}

void TfrmMainAgenda::acExitExecute()
{
    reject();
}

void TfrmMainAgenda::acPersLabelsExecute()
{
    labelStore()->exec();
}

// Prints the shown days on one page. A printer setup callback, when set, replaces the check for a
// default printer. More than one day prints in landscape.
void TfrmMainAgenda::acPrintingExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    if (m_printerSetup)
        m_printerSetup(printer);
    else if (QPrinterInfo::defaultPrinter().isNull())
        throw rovenzia::Error(u"Nessuna stampante predefinita installata"_s);
    printer.setDocName(windowTitle());
    printer.setPageOrientation(ui->DBPlanner->dayCount() > 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        throw rovenzia::Error(u"Impossibile stampare sulla stampante %1"_s.arg(printer.printerName()));
    // Every row of the shown days on the one page.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    ui->DBPlanner->paint(painter, page);
    if (!painter.end())
        throw rovenzia::Error(u"Impossibile stampare sulla stampante %1"_s.arg(printer.printerName()));
}

// Collects the appointments on the shown days, sorted by start. An event spanning several days
// appears in each of those columns; the key set keeps only its first copy.
std::vector<agenda::ExportRow> TfrmMainAgenda::shownAppointments() const
{
    std::vector<agenda::ExportRow> rows;
    std::set<qint64> seen;
    for (int column = 0; column < ui->DBPlanner->dayCount(); ++column)
        for (const rovenzia::PlannerItem *item : ui->DBDaySource->itemsOn(ui->DBPlanner->dateOfColumn(column)))
            if (seen.insert(item->key).second)
                rows.push_back(
                    {item->key, item->start, item->end, item->caption, item->customer, item->plate, item->notes});
    agenda::sortByStart(rows);
    return rows;
}

void TfrmMainAgenda::acExportExecute(int tag)
{
    if (tag < 0 || tag > 3)
        return;
    auto format = static_cast<agenda::ExportFormat>(tag);
    const QStringList &filters = agenda::exportFilters();
    // The filter for the clicked format is preselected; the dialog can change it through the
    // pointer.
    QString chosenFilter = filters[tag];
    const QString chosen = rovenzia::Dialogs::saveFileName(this, u"Esporta..."_s,
                                                           u"Torselda"_s + agenda::exportExtension(format),
                                                           filters.join(u";;"_s), &chosenFilter);
    if (chosen.isEmpty())
        return;
    // The chosen filter can change the format and the file name, so the writer uses the values
    // returned here.
    const QString name = agenda::exportFileName(chosen, chosenFilter, &format);
    const QDate first = ui->DBPlanner->firstDate();
    agenda::writeExport(name, format, shownAppointments(),
                        agenda::exportTitle(first, first.addDays(ui->DBPlanner->dayCount() - 1)));

    if (rovenzia::Dialogs::confirm(u"Aprire il file "_s + name + u" ?"_s, rovenzia::Dialogs::defaultCaption(), this)
        == QMessageBox::Ok)
        rovenzia::openWrittenDocument(name,
                                      u"L'agenda è stata esportata in %1, ma nessun programma ha potuto aprirla."_s,
                                      this);
}

#include "moc_MainU.cpp"
