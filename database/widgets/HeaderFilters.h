#pragma once

#include <QCollator>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

#include "database/widgets/FilterHeaderView.h"

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace db {

class DataSet;
class DataSetGrid;

// The drop-down filters in a grid's header. A column's list holds the texts
// the column shows on the rows that the other columns' filters let through,
// sorted, blanks as one entry, with a box that narrows it by typing;
// picking one shows only the rows showing that text, and the columns'
// filters combine. A check-box column offers its ticked and its unticked
// rows instead, and one the user ticks also ticks or clears every shown row.
// The rows are held back in the dataset itself (DataSet::setRowFilter), so
// whatever a window does with its list acts on the rows shown.
class HeaderFilters : public QObject
{
    Q_OBJECT
public:
    // Values listed at once; typing in the box narrows the rest.
    static constexpr int MaxListed = 500;

    HeaderFilters(DataSetGrid &grid, FilterHeaderView &header);

    // Opens the column's list under its header section (fetching every row
    // of the list first, under the wait cursor).
    void popUp(int column);
    // Every column shows all its rows again.
    void clear();
    bool isFiltered() const { return !m_choices.empty(); }
    bool isFiltered(int column) const { return m_choices.count(column) > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Choice
    {
        enum class Kind { Text, Blank, Checked, Unchecked } kind;
        QString text;
    };
    enum class Entry { All, Blank, Value, Checked, Unchecked, ToggleAll, More };

    DataSet *dataSet() const;
    bool isCheckColumn(int column) const;
    // Whether a row passes every column's filter but `except`'s.
    std::function<bool(const DataSet &, int)> rowTest(int except) const;
    void collectValues(int column);
    bool listedBefore(std::size_t a, std::size_t b) const;
    void fillList();
    void addEntry(const QString &text, Entry entry, const QString &value = QString());
    void choose(QListWidgetItem *item);
    void apply();
    void toggleAll(int column);
    void placePopup();

    DataSetGrid &m_grid;
    // The grid's children go in their own order: the header may be gone first.
    QPointer<FilterHeaderView> m_header;
    std::map<int, Choice> m_choices;
    QFrame *m_popup = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    // The open list's column, its texts (in no order) and the values that
    // order them.
    int m_column = -1;
    std::vector<QString> m_values;
    std::vector<QVariant> m_order;
    bool m_byText = true;
    bool m_hasBlank = false;
    QCollator m_collator;
};

} // namespace db
