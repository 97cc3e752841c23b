#include "database/widgets/DataSetGrid.h"

#include "database/widgets/FilterHeaderView.h"
#include "database/widgets/GridColumns.h"
#include "database/widgets/HeaderFilters.h"
#include "platform/widgets/Application.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

namespace db {

DataSetGrid::DataSetGrid(DataSet *dataSet, QWidget *parent)
    : QTableView(parent)
    , m_model(new DataSetModel(dataSet, this))
{
    setHorizontalHeader(new FilterHeaderView(this));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // Tab leaves the list for the next control; the arrows move in it.
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setSortingEnabled(false);
    // Header click sorts; a second click on the same column reverses the order.
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_headerClick) {
            m_headerClick(section);
            return;
        }
        QHeaderView *h = horizontalHeader();
        // A real click has already turned the header's indicator round by
        // the time this runs: the order before the click is kept here.
        Qt::SortOrder order = Qt::AscendingOrder;
        if (h->property("sortedSection").toInt() == section + 1
            && h->property("sortedOrder").toInt() == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
        h->setProperty("sortedSection", section + 1);
        h->setProperty("sortedOrder", static_cast<int>(order));
        h->setSortIndicator(section, order);
        runInSlot([this, section, order] { m_model->sort(section, order); });
    });
    // Moving the grid's row moves the dataset's, which posts a pending edit
    // first; a refused post keeps the dataset where it was, and the grid
    // goes back there too.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid() || !this->dataSet())
            return;
        m_syncing = true;
        runInSlot([this, &current] { this->dataSet()->setRecNo(current.row()); });
        m_syncing = false;
    });
    // Following the dataset may fetch rows: a failed fetch is shown by the
    // error handler, not unwound through the dataset's signal.
    connect(dataSet, &DataSet::currentRowChanged, this, rovenzia::guardedSlot(this, &DataSetGrid::followDataSet));
    // The dataset keeps the user's order through every reopen; the arrow
    // goes only when that order went (its field is no longer listed).
    connect(dataSet, &DataSet::opened, this, [this] {
        if (!m_headerClick && this->dataSet() && this->dataSet()->sortField().isEmpty()) {
            horizontalHeader()->setProperty("sortedSection", 0);
            horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        }
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, rovenzia::guardedSlot([this] {
                if (this->dataSet())
                    followDataSet(this->dataSet()->recNo());
            }));
    // Connected after the model's own handlers: the model has announced the
    // change when the grid asks for the rows of its screen.
    for (auto signal : {&DataSet::opened, &DataSet::rowsReordered, &DataSet::closed})
        connect(dataSet, signal, this, rovenzia::guardedSlot(this, &DataSetGrid::fillScreen));
    connect(dataSet, &DataSet::rowRemoved, this, rovenzia::guardedSlot(this, &DataSetGrid::fillScreen));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_model->rowCount() > 0)
            widenColumnsToContents(*this);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, rovenzia::guardedSlot([this] { emit recordActivated(); }));
}

void DataSetGrid::setHeaderFiltersEnabled(bool enabled)
{
    if (enabled == (m_headerFilters != nullptr))
        return;
    if (enabled) {
        m_headerFilters = new HeaderFilters(*this, *static_cast<FilterHeaderView *>(horizontalHeader()));
    } else {
        m_headerFilters->clear();
        delete m_headerFilters;
        static_cast<FilterHeaderView *>(horizontalHeader())->setButtonsShown(false);
        m_headerFilters = nullptr;
    }
}

void DataSetGrid::clearHeaderFilters()
{
    if (m_headerFilters)
        m_headerFilters->clear();
}

void DataSetGrid::setColumnWidths(const QList<int> &widths)
{
    // A width never cuts its column's caption.
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, std::max(widths[i], horizontalHeader()->sectionSizeHint(i)));
}

void DataSetGrid::setSpareWidthColumn(int column)
{
    db::setSpareWidthColumn(*this, column);
}

void DataSetGrid::runInSlot(const std::function<void()> &action)
{
    // Nothing may leave a slot: Qt does not carry exceptions through its
    // signals. The one error handler shows it, and the grid shows the row
    // the dataset is on once the click that moved it is over.
    try {
        action();
    } catch (...) {
        rovenzia::RovenziaApplication::handleException(std::current_exception());
        QTimer::singleShot(0, this, [this] {
            if (this->dataSet())
                followDataSet(this->dataSet()->recNo());
        });
    }
}

void DataSetGrid::fillScreen()
{
    // A list shows as many rows as fit as soon as its dataset opens,
    // reopens or is re-sorted, without waiting for the user to scroll.
    QHeaderView *rows = verticalHeader();
    while (m_model->canFetchMore(QModelIndex())
           && rows->length() - verticalOffset() < viewport()->height() + rows->defaultSectionSize()) {
        const int before = m_model->rowCount();
        m_model->fetchMore(QModelIndex());
        if (m_model->rowCount() == before)
            break; // the model is busy announcing a change: no progress now
    }
    // The rows shown size the columns: the first ones set them, later ones
    // only widen a column whose data grew (a longer key further down).
    if (isVisible() && m_model->rowCount() > 0)
        widenColumnsToContents(*this);
}

void DataSetGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    fillScreen();
}

void DataSetGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fillScreen();
}

void DataSetGrid::focusInEvent(QFocusEvent *event)
{
    // Arriving focus makes the first row current when none is (a new record
    // being entered): no move of the user's. Were it to post the new record,
    // a refused post would come back every time its message box closed.
    {
        const QScopedValueRollback<bool> arriving(m_syncing, true);
        QTableView::focusInEvent(event);
    }
    if (this->dataSet() && currentIndex().row() != this->dataSet()->recNo())
        followDataSet(this->dataSet()->recNo());
}

void DataSetGrid::followDataSet(int row)
{
    if (m_syncing)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    while (row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        // No record of the list is current (none, or a new one being
        // entered): a click on any row then moves the dataset.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
}

void DataSetGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        rovenzia::runGuarded([this] { emit recordActivated(); });
        return;
    }
    if (m_headerFilters && event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        rovenzia::runGuarded([this] { m_headerFilters->popUp(std::max(0, currentIndex().column())); });
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace db

#include "moc_DataSetGrid.cpp"
