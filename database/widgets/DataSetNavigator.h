#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace db {

class DataSet;

// The standard record navigator: first, prior, next, last, insert, delete,
// edit, post, cancel and refresh on one dataset, each button enabled when
// its action applies. Delete asks "Delete record?" first.
class DataSetNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit DataSetNavigator(DataSet *dataSet, QWidget *parent = nullptr);
    QToolButton *button(Button which) const { return m_buttons[which]; }

private:
    void run(Button which);
    void updateButtons();

    QPointer<DataSet> m_dataSet;
    QToolButton *m_buttons[ButtonCount] = {};
};

} // namespace db
