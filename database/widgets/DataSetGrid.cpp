#include "database/widgets/DataSetGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace db {

DataSetGrid::DataSetGrid(DataSet *dataSet, QWidget *parent)
    : QTableView(parent)
    , m_model(new DataSetModel(dataSet, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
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
        Qt::SortOrder order = Qt::AscendingOrder;
        if (h->property("sortedSection").toInt() == section + 1 && h->sortIndicatorOrder() == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
        h->setProperty("sortedSection", section + 1);
        h->setSortIndicator(section, order);
        m_model->sort(section, order);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid() || !this->dataSet())
            return;
        m_syncing = true;
        try {
            this->dataSet()->setRecNo(current.row());
        } catch (...) {
            m_syncing = false;
            throw;
        }
        m_syncing = false;
    });
    connect(dataSet, &DataSet::currentRowChanged, this, &DataSetGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (this->dataSet())
            followDataSet(this->dataSet()->recNo());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit recordActivated(); });
}

void DataSetGrid::setColumnWidths(const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
}

void DataSetGrid::followDataSet(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    while (row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void DataSetGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit recordActivated();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace db
