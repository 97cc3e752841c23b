#include "database/widgets/EditableGrid.h"

#include "database/DataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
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

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit *>(object))
            return false; // the line edit passes it on to the grid
        // Tab leaves any cell editor, a memo's too, for the next cell.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab)
            && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            auto *editor = static_cast<QWidget *>(object);
            const bool forward = key == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier);
            emit commitData(editor);
            emit closeEditor(editor, forward ? EditNextItem : EditPreviousItem);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Another window in front (the message that refuses a value) is no
        // reason to write the cell and close its editor: it is still open
        // when the user comes back.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
            return false;
        // A value already refused and left as it was is not refused twice:
        // leaving the cell drops it.
        auto *editor = qobject_cast<QWidget *>(object);
        auto *grid = qobject_cast<EditableGrid *>(parent());
        if (editor && grid && grid->holdsRefusedValue(editor) && !editor->isAncestorOf(QApplication::focusWidget())
            && QApplication::focusWidget() != editor) {
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------------------

void EditableGrid::setColumnWidths(const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
}

void EditableGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (auto *rows = qobject_cast<EditableRowsModel *>(model))
        connect(rows, &EditableRowsModel::valueRefused, this, [this] { m_refused = true; });
}

namespace {
QVariant editorValue(const QWidget *editor)
{
    return editor->property(editor->metaObject()->userProperty().name());
}
} // namespace

bool EditableGrid::commitEditor(QWidget *editor)
{
    m_refused = false;
    commitData(editor);
    if (m_refused) {
        m_refusedEditor = editor;
        m_refusedValue = editorValue(editor);
        editor->setFocus();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool EditableGrid::holdsRefusedValue(QWidget *editor) const
{
    return editor && m_refusedEditor == editor && editorValue(editor) == m_refusedValue;
}

void EditableGrid::setUpRows(int air, int markerWidth)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + air);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // At least the marker's width; wider when the row numbers need it ("10").
    verticalHeader()->setMinimumWidth(markerWidth);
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

void EditableGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in the editor of the last cell (Shift+Tab in the first) goes on to
    // the next control instead of round to the other end of the grid.
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if (forward || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex current = currentIndex();
        const QModelIndex next = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
        const bool wraps = current.isValid() && next.isValid()
                           && (forward ? std::pair(next.row(), next.column()) <= std::pair(current.row(), current.column())
                                       : std::pair(next.row(), next.column()) >= std::pair(current.row(), current.column()));
        if (wraps) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            setTabKeyNavigation(false);
            focusNextPrevChild(forward);
            setTabKeyNavigation(true);
            return;
        }
    }
    QTableView::closeEditor(editor, hint);
}

void EditableGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex cur = currentIndex();
        // Enter in an open editor reaches the grid after the editor: what was
        // typed goes into the cell first, then the cursor moves on. A value
        // the model refuses keeps the editor open where it is.
        if (state() == EditingState) {
            QWidget *editor = indexWidget(cur);
            if (!editor || !commitEditor(editor)) {
                event->accept();
                return;
            }
        }
        if (cur.isValid()) {
            int row = cur.row();
            int column = cur.column() + 1;
            while (column < model()->columnCount() && isColumnHidden(column))
                ++column;
            if (column >= model()->columnCount()) {
                ++row;
                column = 0;
                while (column < model()->columnCount() && isColumnHidden(column))
                    ++column;
            }
            const QModelIndex next = model()->index(row, column);
            if (next.isValid())
                setCurrentIndex(next);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace db

#include "moc_EditableGrid.cpp"
