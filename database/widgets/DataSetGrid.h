#pragma once

#include <QTableView>

#include "database/widgets/DataSetModel.h"

namespace db {

// A grid over a dataset: its current row follows the dataset's and moves it,
// a header click sorts (again: the other direction), a double click or Enter
// emits `activated`.
class DataSetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataSetGrid(DataSet *dataSet, QWidget *parent = nullptr);
    DataSetModel *dataModel() const { return m_model; }
    DataSet *dataSet() const { return m_model->dataSet(); }
    // Sets the column widths (in pixels) in column order.
    void setColumnWidths(const QList<int> &widths);

signals:
    void recordActivated();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followDataSet(int row);
    DataSetModel *m_model;
    bool m_syncing = false;
};

} // namespace db
