#pragma once

#include <QTableView>
#include <functional>

#include "database/widgets/DataSetModel.h"

namespace db {

class HeaderFilters;

// A grid over a dataset: its current row follows the dataset's and moves it,
// a header click sorts (again: the other direction), a double click or Enter
// emits `activated`. A window may turn on drop-down filters in the header
// (HeaderFilters); Alt+Down then opens the current column's.
class DataSetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataSetGrid(DataSet *dataSet, QWidget *parent = nullptr);
    DataSetModel *dataModel() const { return m_model; }
    DataSet *dataSet() const { return m_model->dataSet(); }
    // A window that orders its list another way (in its SQL, say) takes the
    // header clicks over; without a handler the grid sorts its dataset.
    void setHeaderClickHandler(std::function<void(int section)> handler) { m_headerClick = std::move(handler); }
    // Sets the column widths (in pixels) in column order.
    void setColumnWidths(const QList<int> &widths);
    // The column that takes the width the others leave.
    void setSpareWidthColumn(int column);
    // Fetches rows until the visible part of the grid is full; the rows
    // shown fit the columns (GridColumns).
    void fillScreen();
    // Drop-down filters in the header sections, off until a window asks.
    void setHeaderFiltersEnabled(bool enabled);
    HeaderFilters *headerFilters() const { return m_headerFilters; }
    // Every header filter off (a window's new search or reset).
    void clearHeaderFilters();

signals:
    void recordActivated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void followDataSet(int row);
    void runInSlot(const std::function<void()> &action);
    DataSetModel *m_model;
    bool m_syncing = false;
    std::function<void(int)> m_headerClick;
    HeaderFilters *m_headerFilters = nullptr;
};

} // namespace db
