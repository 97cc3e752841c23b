#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

#include "database/DataSet.h"

namespace db {

// A table model over a dataset: the rows fetched so far, more on demand
// (lazy fetch), header sort through the dataset, check-box columns for flags.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        // Check-box column: ticked when the value equals this text ('S', '1', …).
        QString checkedValue;
        bool checkBox = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        std::function<QString(const QVariant &)> format; // display text; default by type
        // A check-box column the user may tick: called with the row and the new state.
        std::function<void(int row, bool checked)> toggle;
    };
    // Extra roles per cell (colours, fonts): return an invalid QVariant for the default.
    using Styler = std::function<QVariant(const DataSet &, int row, const QString &field, int role)>;

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    // Without columns the model shows every field with its name as title.
    Column &addColumn(const QString &field, const QString &title);
    Column &addCheckColumn(const QString &field, const QString &title,
                           const QString &checkedValue = QStringLiteral("S"));
    const std::vector<Column> &columns() const { return m_columns; }
    QString fieldAt(int column) const;
    int columnOf(const QString &field) const;
    void setStyler(Styler styler) { m_styler = std::move(styler); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Values changed outside the dataset (a calculated column): every row is shown again.
    void cellsChanged();

    // Default display text of a value: dates dd/mm/yyyy, numbers in the shortest form with a comma.
    static QString displayText(const QVariant &value);
    // The text a cell of this column shows for the value (none for a check box).
    static QString shownText(const Column &column, const QVariant &value);
    // Whether a check-box cell with this value is ticked.
    static bool isChecked(const Column &column, const QVariant &value)
    {
        return value.toString() == column.checkedValue;
    }

private:
    void resetFromDataSet();
    void rowsArrived(int first, int last);
    void rowAboutToBeInserted(int row);
    void rowInsertedInDataSet(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemovedFromDataSet(int row);
    void rowChangedInDataSet(int row);

    QPointer<DataSet> m_dataSet;
    std::vector<Column> m_columns;
    Styler m_styler;
    int m_rows = 0; // the rows announced to the views
    bool m_announcing = false;
    bool m_pendingInsert = false;
    bool m_pendingRemove = false;
};

} // namespace db
