#include "database/widgets/EditableGrid.h"

#include "database/DataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace db {

EditableRowsModel::EditableRowsModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
}

DataSet *EditableRowsModel::dataSet() const
{
    return m_dataSet;
}

int EditableRowsModel::currentRow() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return -1;
    return m_insertRow ? storedRows() : m_dataSet->recNo();
}

int EditableRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : storedRows() + (m_insertRow ? 1 : 0);
}

QVariant EditableRowsModel::fieldValue(int row, const QString &field) const
{
    if (isInsertRow(row)) {
        const int i = m_dataSet->fieldIndex(field);
        return i >= 0 ? m_dataSet->field(i).value() : QVariant();
    }
    return m_dataSet->valueAt(row, field);
}

void EditableRowsModel::rowCellsChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------------------

void EditableGrid::setColumnWidths(const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
}

void EditableGrid::setUpRows(int air, int markerWidth)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + air);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(markerWidth);
    horizontalHeader()->setHighlightSections(false);
}

void EditableGrid::followDataSet()
{
    auto *rows = qobject_cast<EditableRowsModel *>(model());
    if (m_following || !rows)
        return;
    const QScopedValueRollback<bool> following(m_following, true);
    const int row = rows->currentRow();
    while (row >= rows->rowCount() && rows->canFetchMore(QModelIndex()))
        rows->fetchMore(QModelIndex());
    if (row >= 0 && row < rows->rowCount()) {
        const QModelIndex current = rows->index(row, std::max(0, currentIndex().column()));
        if (currentIndex() != current)
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        scrollTo(current);
    }
}

void EditableGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid()) {
            const QModelIndex next = cur.column() + 1 < model()->columnCount()
                                         ? model()->index(cur.row(), cur.column() + 1)
                                         : model()->index(cur.row() + 1, 0);
            if (next.isValid())
                setCurrentIndex(next);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace db
