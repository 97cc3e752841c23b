#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace db {

class DataSet;

// A dataset's rows as a table model, with one more row after them while the
// dataset inserts: the record being typed.
class EditableRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EditableRowsModel(DataSet *dataSet, QObject *parent = nullptr);
    DataSet *dataSet() const;
    // The row that stands for the dataset's current record (the insert row
    // while inserting), or -1.
    int currentRow() const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

signals:
    // A typed value was refused (the user has been told why): the cell's
    // editor stays open on it.
    void valueRefused();

protected:
    // How many of the dataset's rows the model shows.
    virtual int storedRows() const = 0;
    bool isInsertRow(int row) const { return m_insertRow && row == storedRows(); }
    // A field of a row; the insert row's comes from the record being typed.
    QVariant fieldValue(int row, const QString &field) const;
    // Every cell of a row shown may have changed.
    void rowCellsChanged(int row);

    QPointer<DataSet> m_dataSet;
    bool m_insertRow = false; // one more row at the end: the record being inserted
};

// The cell editors of an EditableGrid: Enter in a line editor is left to the
// grid, which writes the value and moves on, or keeps the editor open on a
// refused value.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

// A grid that edits a dataset in place: its cursor follows the dataset's
// current record, and Enter moves on to the next cell (from the last cell of
// a row to the next row).
class EditableGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setColumnWidths(const QList<int> &widths);
    void setModel(QAbstractItemModel *model) override;
    // Writes what an open cell editor holds into its cell and closes the
    // editor; false, with the editor open and focused, when the model refused it.
    bool commitEditor(QWidget *editor);
    // Whether `editor` still holds the value the model refused last.
    bool holdsRefusedValue(QWidget *editor) const;

protected:
    // One cell selected at a time; rows `air` pixels taller than the font,
    // under a row marker column at least `markerWidth` wide.
    void setUpRows(int air, int markerWidth);
    // Puts the cursor on the row of the dataset's current record, reading
    // rows up to it as needed.
    void followDataSet();
    // True while the cursor follows the dataset: that move is not the user's.
    bool isFollowing() const { return m_following; }
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool m_following = false;
    bool m_refused = false; // set by the model while an editor's value is written
    QPointer<QWidget> m_refusedEditor;
    QVariant m_refusedValue;
};

} // namespace db
