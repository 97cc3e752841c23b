#include "agenda/MainU.h"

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
#include <QActionGroup>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCharFormat>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;
using rovenzia::runGuarded;

namespace {

const int viewDays[] = {1, 5, 7};

// Black or white, whichever reads on the colour.
QColor textOn(const QColor &color)
{
    return qGray(color.rgb()) < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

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

    db::Database &database = m_context.database();
    tbEvents = new db::DataSet(database, this);
    tbEvents->setObjectName(u"tbEvents"_s);
    tbEvents->setSql(agenda::eventsSql());
    tbEvents->setUpdateTable(QString::fromLatin1(agenda::eventsTable), {u"ID"_s});
    tbEvents->setRequiredFields({u"ID"_s, u"EVENT_START"_s, u"EVENT_FINISH"_s});
    connect(tbEvents, &db::DataSet::newRecord, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::tbEventsAfterInsert));
    tbEvents->setBeforePost([this](db::DataSet &) {
        tbEventsBeforePost();
        return true;
    });
    connect(tbEvents, &db::DataSet::posted, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::tbEventsAfterPost));
    tbEvents->setBeforeDelete([this](db::DataSet &) { return tbEventsBeforeDelete(); });
    connect(tbEvents, &db::DataSet::deleted, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::tbEventsAfterDelete));
    connect(tbEvents, &db::DataSet::cancelled, this, rovenzia::guardedSlot(this, &TfrmMainAgenda::refreshDetails));
    connect(tbEvents, &db::DataSet::fieldChanged, this, rovenzia::guardedSlot([this](const QString &field) {
                if (field.compare(u"IDCLIENTE"_s, Qt::CaseInsensitive) == 0)
                    tbEventsIDCLIENTEChange();
            }));
    connect(tbEvents, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot([this] {
                if (!m_dataOpening)
                    refreshDetails();
            }));

    qClienti = new db::DataSet(database, this);
    qClienti->setObjectName(u"qClienti"_s);
    qClienti->setSql(agenda::customerSql());
    qClienti->setReadOnly(true);
    qVeicoli = new db::DataSet(database, this);
    qVeicoli->setObjectName(u"qVeicoli"_s);
    qVeicoli->setSql(agenda::vehiclesSql());
    qVeicoli->setReadOnly(true);
    spCalcolaID = std::make_unique<db::StoredProc>(database, QString::fromLatin1(agenda::nextEventIdProcedure));

    DBDaySource = new rovenzia::PlannerModel(this);
    DBDaySource->setObjectName(u"DBDaySource"_s);
    DBPlanner = new rovenzia::Planner(this);
    DBPlanner->setObjectName(u"DBPlanner"_s);
    DBPlanner->setModel(DBDaySource);

    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName(u"MonthCalendar"_s);
    MonthCalendar->setFirstDayOfWeek(Qt::Monday);
    MonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar->setGridVisible(false);
    MonthCalendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    MonthCalendar->setFixedSize(MonthCalendar->sizeHint().expandedTo(QSize(230, 180)));

    buildActions();
    buildGrid();

    auto button = [this](const QString &name, QAction *action) {
        auto *b = new QPushButton(action->text(), this);
        b->setObjectName(name);
        b->setToolTip(action->toolTip());
        b->setAutoDefault(false);
        b->setEnabled(action->isEnabled());
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        return b;
    };
    btNuovo = button(u"btNuovo"_s, acNew);
    btEdit = button(u"btEdit"_s, acEdit);
    btDelete = button(u"btDelete"_s, acDelete);

    auto *side = new QVBoxLayout;
    side->addWidget(MonthCalendar);
    side->addSpacing(8);
    for (QPushButton *b : {btNuovo, btEdit, btDelete})
        side->addWidget(b);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(DBPlanner, 1);
    middle->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setMenuBar(mainMenu);
    layout->addWidget(toolBar);
    layout->addLayout(middle, 1);
    layout->addWidget(gridClienti);

    connect(DBPlanner, &rovenzia::Planner::newItemRequested, this,
            [this] { runGuarded([this] { NuovoAppuntamento(); }); });
    connect(DBPlanner, &rovenzia::Planner::itemDoubleClicked, this,
            [this] { runGuarded([this] { ModificaAppuntamento(); }); });
    connect(DBPlanner, &rovenzia::Planner::deleteRequested, this,
            [this](qint64 key) { runGuarded([this, key] { DBPlannerItemDelete(key); }); });
    connect(DBPlanner, &rovenzia::Planner::movedNext, this, [this] { runGuarded([this] { DBPlannerPlannerNext(); }); });
    connect(DBPlanner, &rovenzia::Planner::movedPrevious, this,
            [this] { runGuarded([this] { DBPlannerPlannerPrev(); }); });
    connect(DBPlanner, &rovenzia::Planner::itemSelectionChanged, this, [this] {
        runGuarded([this] {
            // Selecting an item moves the table to its row.
            if (const std::optional<qint64> key = DBPlanner->selectedItem())
                locateEvent(*key);
        });
        acEditUpdate();
    });
    connect(DBDaySource, &rovenzia::PlannerModel::changed, this, &TfrmMainAgenda::acEditUpdate);
    // Other days shown: the planner reloads its items.
    connect(DBPlanner, &rovenzia::Planner::viewChanged, this, [this] { runGuarded([this] { loadItems(); }); });
    connect(MonthCalendar, &QCalendarWidget::clicked, this,
            [this](const QDate &date) { runGuarded([this, date] { MonthCalendarClick(date); }); });

    FormCreate();
}

TfrmMainAgenda::~TfrmMainAgenda() = default;

void TfrmMainAgenda::buildActions()
{
    auto action = [this](const QString &name, const QString &text, const QString &hint = QString()) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        return a;
    };
    actToday = action(u"actToday"_s, u"Oggi"_s, u"Vai a oggi"_s);
    acDay = action(u"acDay"_s, u"Giorno"_s);
    acWorkWeek = action(u"acWorkWeek"_s, u"Sett. lav."_s);
    acWeek = action(u"acWeek"_s, u"Sett."_s);
    acPrintPreview = action(u"acPrintPreview"_s, u"Anteprima stampa"_s);
    acPrinting = action(u"acPrinting"_s, u"Stampa"_s, u"Print"_s);
    acExportHtml = action(u"acExportHTML"_s, u"HTML"_s);
    acExportXml = action(u"acExportXML"_s, u"XML"_s);
    acExportExcel = action(u"acExportExcel"_s, u"Excel"_s);
    acExportText = action(u"acExportText"_s, u"Testo"_s);
    acExit = action(u"acExit"_s, u"Chiudi"_s, u"Chiudi"_s);
    acPersLabels = action(u"acPersLabels"_s, u"Personalizzazione etichette"_s);
    acNew = action(u"acNew"_s, u"Nuovo..."_s, u"Nuovo appuntamento..."_s);
    acEdit = action(u"acEdit"_s, u"Modifica..."_s, u"Modifica appuntamento..."_s);
    acDelete = action(u"acDelete"_s, u"Elimina..."_s, u"Elimina appuntamento..."_s);

    auto *views = new QActionGroup(this);
    int tag = 0;
    for (QAction *view : {acDay, acWorkWeek, acWeek}) {
        view->setCheckable(true);
        view->setData(tag);
        views->addAction(view);
        connect(view, &QAction::triggered, this,
                [this, tag] { runGuarded([this, tag] { acChangeViewExecute(tag); }); });
        ++tag;
    }
    acDay->setChecked(true);
    tag = 0;
    for (QAction *format : {acExportHtml, acExportXml, acExportExcel, acExportText}) {
        format->setData(tag);
        connect(format, &QAction::triggered, this, [this, tag] { runGuarded([this, tag] { acExportExecute(tag); }); });
        ++tag;
    }
    const auto wire = [this](QAction *a, void (TfrmMainAgenda::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    wire(actToday, &TfrmMainAgenda::actTodayExecute);
    wire(acPrintPreview, &TfrmMainAgenda::acPrintingExecute);
    wire(acPrinting, &TfrmMainAgenda::acPrintingExecute);
    wire(acExit, &TfrmMainAgenda::acExitExecute);
    wire(acPersLabels, &TfrmMainAgenda::acPersLabelsExecute);
    wire(acNew, &TfrmMainAgenda::acNewExecute);
    wire(acEdit, &TfrmMainAgenda::acEditExecute);
    wire(acDelete, &TfrmMainAgenda::acDeleteExecute);

    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(u"mainMenu"_s);
    QMenu *file = mainMenu->addMenu(u"&File"_s);
    QMenu *exports = file->addMenu(u"Esporta..."_s);
    exports->addActions({acExportHtml, acExportXml, acExportExcel, acExportText});
    file->addAction(acPrintPreview);
    file->addAction(acPrinting);
    file->addSeparator();
    file->addAction(acExit);
    QMenu *view = mainMenu->addMenu(u"&Vista Agenda"_s);
    view->addActions({acDay, acWorkWeek, acWeek});
    view->addSeparator();
    view->addAction(actToday);
    QMenu *options = mainMenu->addMenu(u"&Opzioni"_s);
    options->addAction(acPersLabels);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(u"toolBar"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(actToday);
    toolBar->addSeparator();
    toolBar->addAction(acPrintPreview);
    toolBar->addAction(acPrinting);
    toolBar->addSeparator();
    toolBar->addActions({acDay, acWorkWeek, acWeek});
    toolBar->addSeparator();
    toolBar->addAction(acPersLabels);

    DBPlanner->itemMenu()->addAction(acEdit);
    DBPlanner->itemMenu()->addAction(acDelete);
    acEditUpdate();
}

void TfrmMainAgenda::buildGrid()
{
    gridClienti = new db::DataSetGrid(tbEvents, this);
    gridClienti->setObjectName(u"gridClienti"_s);
    // Listed in key order, as the table is read: no sorting by header.
    gridClienti->setHeaderClickHandler([](int) {});
    gridClienti->horizontalHeader()->setSortIndicatorShown(false);
    gridClienti->setAlternatingRowColors(false);
    gridClienti->setFixedHeight(160);
    db::DataSetModel *model = gridClienti->dataModel();
    const auto dayDateTime = [](const QVariant &v) { return locale_it::formatDayDateTime(v.toDateTime()); };
    model->addColumn(u"ID"_s, QString());
    model->addColumn(u"EVENT_START"_s, u"Inizio"_s).format = dayDateTime;
    model->addColumn(u"EVENT_FINISH"_s, u"Fine"_s).format = dayDateTime;
    model->addColumn(u"RAGSOCIALE"_s, u"Rag. Sociale"_s);
    model->addColumn(u"CAPTION"_s, u"Oggetto"_s);
    model->addColumn(u"MESSAGE"_s, u"Note"_s).format = [](const QVariant &v) { return v.toString().simplified(); };
    model->addColumn(u"LABELCOLOR"_s, QString()).format = [](const QVariant &v) {
        return v.isNull() ? QString() : QString::number(v.toInt());
    };
    model->setStyler([](const db::DataSet &table, int row, const QString &, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const QVariant value = table.valueAt(row, u"LABELCOLOR"_s);
        if (value.isNull())
            return {};
        const QColor color = locale_it::colorFromWindows(value.toInt());
        if (!color.isValid())
            return {};
        return role == Qt::BackgroundRole ? QVariant(color) : QVariant(textOn(color));
    });
    // The given widths, wide enough for a whole start and end in this font.
    const int dateWidth = gridClienti->fontMetrics().horizontalAdvance(u"mer 00/00/0000 00:00"_s) + 16;
    gridClienti->setColumnWidths({46, std::max(135, dateWidth), std::max(133, dateWidth), 75, 332, 199, 200});
    gridClienti->setSpareWidthColumn(5);
    // A double click anywhere on the grid, also on an empty one.
    gridClienti->viewport()->installEventFilter(this);
}

bool TfrmMainAgenda::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridClienti->viewport() && event->type() == QEvent::MouseButtonDblClick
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
    DBPlanner->setTopRow(rovenzia::Planner::FirstWorkingRow);
}

void TfrmMainAgenda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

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

void TfrmMainAgenda::ApriDati(bool open)
{
    if (!open) {
        m_columns.reset();
        tbEvents->close();
        qClienti->close();
        qVeicoli->close();
        m_days.clear();
        m_longEvents.clear();
        DBDaySource->clear();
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
    if (!qClienti->isActive() || !qVeicoli->isActive())
        refreshDetails();
}

namespace {

// Beyond this many days an appointment is kept out of the day index and
// looked at for every shown range instead.
constexpr qint64 maxIndexedSpan = 62;

bool entryBefore(const TfrmMainAgenda::DayEntry &a, const TfrmMainAgenda::DayEntry &b)
{
    return a.first != b.first ? a.first < b.first : a.key < b.key;
}

} // namespace

bool TfrmMainAgenda::dayEntry(int row, DayEntry *entry) const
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
    m_days.clear();
    m_longEvents.clear();
    m_longestSpan = 0;
    const int rows = tbEvents->recordCount();
    m_days.reserve(static_cast<std::size_t>(rows));
    DayEntry entry;
    for (int row = 0; row < rows; ++row) {
        if (!dayEntry(row, &entry))
            continue;
        if (entry.last - entry.first > maxIndexedSpan) {
            m_longEvents.push_back(entry);
            continue;
        }
        m_longestSpan = std::max(m_longestSpan, entry.last - entry.first);
        m_days.push_back(entry);
    }
    std::sort(m_days.begin(), m_days.end(), entryBefore);
}

void TfrmMainAgenda::unindex(qint64 key)
{
    const auto sameKey = [key](const DayEntry &e) { return e.key == key; };
    std::erase_if(m_longEvents, sameKey);
    const auto it = std::find_if(m_days.begin(), m_days.end(), sameKey);
    if (it != m_days.end())
        m_days.erase(it);
}

void TfrmMainAgenda::indexRow(int row)
{
    DayEntry entry;
    if (!dayEntry(row, &entry)) { // no start: on no day
        const qint64 key = tbEvents->valueAt(row, m_columns->id).toLongLong();
        unindex(key);
        DBDaySource->removeItem(key);
        return;
    }
    unindex(entry.key);
    if (entry.last - entry.first > maxIndexedSpan) {
        m_longEvents.push_back(entry);
    } else {
        m_longestSpan = std::max(m_longestSpan, entry.last - entry.first);
        m_days.insert(std::upper_bound(m_days.begin(), m_days.end(), entry, entryBefore), entry);
    }
    if (isShown(entry))
        DBDaySource->setItem(DBDaySourceFieldsToItem(row));
    else
        DBDaySource->removeItem(entry.key);
}

bool TfrmMainAgenda::isShown(const DayEntry &entry) const
{
    const qint64 first = DBPlanner->firstDate().toJulianDay();
    const qint64 last = first + DBPlanner->dayCount() - 1;
    return entry.first <= last && entry.last >= first;
}

void TfrmMainAgenda::loadItems()
{
    if (!m_columns) {
        DBDaySource->clear();
        return;
    }
    const qint64 first = DBPlanner->firstDate().toJulianDay();
    const qint64 last = first + DBPlanner->dayCount() - 1;
    std::vector<rovenzia::PlannerItem> items;
    const auto add = [&](const DayEntry &entry) {
        if (entry.first > last || entry.last < first)
            return;
        const int row = rowOfKey(entry.key);
        if (row >= 0)
            items.push_back(DBDaySourceFieldsToItem(row));
    };
    // Those starting from the longest indexed span before the first day.
    const DayEntry from{first - m_longestSpan, 0, std::numeric_limits<qint64>::min()};
    for (auto it = std::lower_bound(m_days.begin(), m_days.end(), from, entryBefore);
         it != m_days.end() && it->first <= last; ++it)
        add(*it);
    for (const DayEntry &entry : m_longEvents)
        add(entry);
    DBDaySource->setItems(std::move(items));
}

rovenzia::PlannerItem TfrmMainAgenda::DBDaySourceFieldsToItem(int row) const
{
    const Columns &c = *m_columns;
    rovenzia::PlannerItem item;
    item.key = tbEvents->valueAt(row, c.id).toLongLong();
    item.start = tbEvents->valueAt(row, c.start).toDateTime();
    item.end = tbEvents->valueAt(row, c.finish).toDateTime();
    const QVariant color = tbEvents->valueAt(row, c.labelColor);
    if (!color.isNull())
        item.labelColor = locale_it::colorFromWindows(color.toInt());
    item.caption = tbEvents->valueAt(row, c.caption).toString();
    item.customer = tbEvents->valueAt(row, c.companyName).toString();
    item.plate = tbEvents->valueAt(row, c.plate).toString();
    item.notes = tbEvents->valueAt(row, c.message).toString();
    return item;
}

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
    if (tbEvents->isEditing() && tbEvents->fieldByName(u"ID"_s).value().toLongLong() == key)
        return true;
    const int row = rowOfKey(key);
    if (row >= 0)
        return tbEvents->setRecNo(row);
    return tbEvents->locate(u"ID"_s, key);
}

void TfrmMainAgenda::refreshItem(qint64 key)
{
    if (tbEvents->isEditing())
        return;
    const int row = rowOfKey(key);
    if (row >= 0)
        indexRow(row);
}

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
    tbEvents->fieldByName(u"LABELCOLOR"_s).setValue(labels->GetLabel(0).color);
}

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
    m_deletingKey = tbEvents->fieldByName(u"ID"_s).value().toLongLong();
    if (!m_confirmDelete)
        return true;
    const QString text = u"Sei sicuro di voler cancellare l'appuntamento con %1 di %2?"_s
                             .arg(tbEvents->fieldByName(u"RAGSOCIALE"_s).asString(),
                                  locale_it::formatDayDateTime(tbEvents->fieldByName(u"EVENT_START"_s).asDateTime()));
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
        unindex(*m_deletingKey);
        DBDaySource->removeItem(*m_deletingKey);
    }
    m_deletingKey.reset();
}

void TfrmMainAgenda::setText(const QString &field, const QString &text, int size)
{
    tbEvents->fieldByName(field).setValue(text.isEmpty() ? QVariant() : QVariant(text.left(size)));
}

void TfrmMainAgenda::tbEventsIDCLIENTEChange()
{
    tbEvents->fieldByName(u"TARGA"_s).clear();
    refreshDetails();
    setText(u"RAGSOCIALE"_s,
            qClienti->recordCount() > 0 ? qClienti->fieldByName(u"RAGIONE_SOCIALE"_s).asString() : QString(),
            agenda::companyNameSize);
    qVeicoli->fetchAll();
    if (qVeicoli->recordCount() == 1)
        setText(u"TARGA"_s, qVeicoli->fieldByName(u"TARGA"_s).asString(), agenda::plateSize);
}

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
        const bool missing = field.type() == db::FieldType::Integer ? field.isNull() || field.asInteger() == 0
                                                                    : field.asString().isEmpty();
        if (missing)
            lines << u"Il campo %1 è obbligatorio"_s.arg(r.label);
    }
    if (!lines.isEmpty())
        throw db::DbError(lines.join(u"\r\n"_s));
    tbEvents->post();
}

// ---- appointments --------------------------------------------------------------

void TfrmMainAgenda::NuovoAppuntamento()
{
    if (!tbEvents->isActive())
        return;
    QDateTime start = DBPlanner->selectionStart();
    QDateTime end = DBPlanner->selectionEnd();
    if (!start.isValid()) {
        // No cells chosen: the first row shown of the first day.
        start = DBPlanner->rowStart(0, DBPlanner->topRow());
        end = DBPlanner->rowStart(0, DBPlanner->topRow() + 1);
    }
    try {
        tbEvents->append();
        tbEvents->fieldByName(u"EVENT_START"_s).setValue(start);
        tbEvents->fieldByName(u"EVENT_FINISH"_s).setValue(end);
        tbEvents->post();
    } catch (...) {
        tbEvents->cancel();
        throw;
    }
    const qint64 key = tbEvents->fieldByName(u"ID"_s).value().toLongLong();
    DBPlanner->setSelectedItem(key);
    if (!ModificaAppuntamento())
        deleteEvent(key, false);
}

bool TfrmMainAgenda::ModificaAppuntamento()
{
    if (!tbEvents->isActive())
        return false;
    bool ok = false;
    {
        TcxSchedulerEventCustomEditor editor(m_context, *this);
        ok = editor.exec() == QDialog::Accepted;
    }
    // Closed without OK: the appointment stays as it was saved.
    if (!ok && tbEvents->isEditing())
        tbEvents->cancel();
    if (const std::optional<qint64> key = DBPlanner->selectedItem())
        refreshItem(*key);
    return ok;
}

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
    if (MonthCalendar->selectedDate() != date)
        MonthCalendar->setSelectedDate(date);
    QDate first = date;
    if (DBPlanner->dayCount() == 5 || DBPlanner->dayCount() == 7)
        first = date.addDays(1 - date.dayOfWeek());
    DBPlanner->setFirstDate(first);
}

void TfrmMainAgenda::VaiAOggi()
{
    VaiAData(m_context.today());
    MonthCalendar->setSelectedDate(DBPlanner->firstDate());
}

void TfrmMainAgenda::actTodayExecute()
{
    VaiAData(m_context.today());
}

void TfrmMainAgenda::acChangeViewExecute(int tag)
{
    if (tag < 0 || tag > 2)
        return;
    const QList<QAction *> views = {acDay, acWorkWeek, acWeek};
    views[tag]->setChecked(true);
    // The day the user picked in the calendar, when the days shown hold it,
    // stays the day shown; otherwise the shown week's first day.
    const QDate first = DBPlanner->firstDate();
    const QDate picked = MonthCalendar->selectedDate();
    const bool pickedShown = picked >= first && picked < first.addDays(DBPlanner->dayCount());
    DBPlanner->setDayCount(viewDays[tag]);
    VaiAData(pickedShown ? picked : first);
}

void TfrmMainAgenda::DBPlannerPlannerNext()
{
    // The planner has moved a day (one day shown) or a week; the calendar
    // follows a single day only.
    if (DBPlanner->dayCount() == 1)
        VaiAData(DBPlanner->firstDate());
}

void TfrmMainAgenda::DBPlannerPlannerPrev()
{
    if (DBPlanner->dayCount() == 1)
        VaiAData(DBPlanner->firstDate());
}

void TfrmMainAgenda::MonthCalendarClick(const QDate &date)
{
    VaiAData(date);
}

// ---- commands ------------------------------------------------------------------

void TfrmMainAgenda::acEditUpdate()
{
    const bool selected = DBPlanner->selectedItem().has_value();
    acEdit->setEnabled(selected);
    acDelete->setEnabled(selected);
}

void TfrmMainAgenda::acNewExecute()
{
    NuovoAppuntamento();
}

void TfrmMainAgenda::acEditExecute()
{
    if (DBPlanner->selectedItem())
        ModificaAppuntamento();
}

void TfrmMainAgenda::acDeleteExecute()
{
    if (!DBPlanner->selectedItem() || !tbEvents->isActive() || tbEvents->recNo() < 0)
        return;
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

void TfrmMainAgenda::acPrintingExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    if (m_printerSetup)
        m_printerSetup(printer);
    else if (QPrinterInfo::defaultPrinter().isNull())
        throw rovenzia::Error(u"Nessuna stampante predefinita installata"_s);
    printer.setDocName(windowTitle());
    printer.setPageOrientation(DBPlanner->dayCount() > 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        throw rovenzia::Error(u"Impossibile stampare sulla stampante %1"_s.arg(printer.printerName()));
    // Every row of the shown days on the one page.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    DBPlanner->paint(painter, page);
    if (!painter.end())
        throw rovenzia::Error(u"Impossibile stampare sulla stampante %1"_s.arg(printer.printerName()));
}

std::vector<agenda::ExportRow> TfrmMainAgenda::shownAppointments() const
{
    std::vector<const rovenzia::PlannerItem *> items;
    std::set<qint64> seen;
    for (int column = 0; column < DBPlanner->dayCount(); ++column)
        for (const rovenzia::PlannerItem *item : DBDaySource->itemsOn(DBPlanner->dateOfColumn(column)))
            if (seen.insert(item->key).second)
                items.push_back(item);
    std::stable_sort(items.begin(), items.end(), [](const rovenzia::PlannerItem *a, const rovenzia::PlannerItem *b) {
        if (a->start.date() != b->start.date())
            return a->start.date() < b->start.date();
        if (a->start.time() != b->start.time())
            return a->start.time() < b->start.time();
        return a->key < b->key;
    });
    std::vector<agenda::ExportRow> rows;
    rows.reserve(items.size());
    for (const rovenzia::PlannerItem *item : items)
        rows.push_back({item->key, item->start, item->end, item->caption, item->customer, item->plate, item->notes});
    return rows;
}

void TfrmMainAgenda::acExportExecute(int tag)
{
    static const QString extensions[] = {u".html"_s, u".xml"_s, u".xls"_s, u".txt"_s};
    static const QStringList filters = {u"HTML File (*.html)"_s, u"XML File (*.xml)"_s, u"Excel File (*.xls)"_s,
                                        u"Text File (*.txt)"_s, u"All Files (*)"_s};
    if (tag < 0 || tag > 3)
        return;
    QString chosenFilter = filters[tag];
    QString name = rovenzia::Dialogs::saveFileName(this, u"Esporta..."_s, u"Torselda"_s + extensions[tag],
                                                   filters.join(u";;"_s), &chosenFilter);
    if (name.isEmpty())
        return;
    int type = tag;
    const QFileInfo info(name);
    if (info.suffix().isEmpty()) {
        const int chosen = static_cast<int>(filters.indexOf(chosenFilter));
        if (chosen >= 0 && chosen < 4)
            type = chosen;
    }
    // Any other extension gives way to the type's.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    name = info.dir().filePath(base + extensions[type]);

    const QDate first = DBPlanner->firstDate();
    const QDate last = first.addDays(DBPlanner->dayCount() - 1);
    const QString title = first == last
                              ? u"Agenda del %1"_s.arg(locale_it::formatDate(first))
                              : u"Agenda dal %1 al %2"_s.arg(locale_it::formatDate(first), locale_it::formatDate(last));
    agenda::writeExport(name, static_cast<agenda::ExportFormat>(type), shownAppointments(), title);

    if (rovenzia::Dialogs::confirm(u"Aprire il file "_s + name + u" ?"_s, rovenzia::Dialogs::defaultCaption(), this)
        == QMessageBox::Ok)
        rovenzia::openWrittenDocument(name,
                                      u"L'agenda è stata esportata in %1, ma nessun programma ha potuto aprirla."_s,
                                      this);
}
