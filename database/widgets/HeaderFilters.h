#pragma once

#include <QCollator>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

#include "database/DataSet.h"
#include "database/widgets/FilterHeaderView.h"

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace db {

class DataSetGrid;

// The drop-down filters in a grid's header. A column's list holds the texts
// the column shows on the rows that the other columns' filters let through,
// sorted, blanks as one entry, blanks at a text's end not counted (they do
// not show), with a box that narrows it by typing;
// picking one shows only the rows showing that text, and the columns'
// filters combine. A check-box column offers its ticked and its unticked
// rows instead, and one the user ticks also ticks or clears every shown row.
// The rows are held back in the dataset itself, so whatever a window does
// with its list acts on the rows shown. On a read-only list the database
// does it (DataSet::setFilters): a column's values and the rows that pass
// come from the same statement with the same parameters, and a long list is
// never fetched whole for them. A list edited in place, and a calculated
// column such as a tick, filter the rows held instead
// (DataSet::setRowFilter), fetching the rest first.
class HeaderFilters : public QObject
{
    Q_OBJECT
public:
    // Values listed at once; typing in the box narrows the rest.
    static constexpr int MaxListed = 500;

    HeaderFilters(DataSetGrid &grid, FilterHeaderView &header);

    // Opens the column's list under its header section (under the wait
    // cursor while its values are read).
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
        // The same, as the database tests it (the values behind the text).
        DataSet::FieldCondition condition;
    };
    enum class Entry { All, Blank, Value, Checked, Unchecked, ToggleAll, More };

    DataSet *dataSet() const;
    bool isCheckColumn(int column) const;
    // Whether the database filters the column.
    bool inDatabase(int column) const;
    // Whether a row passes every filter held in memory but `except`'s.
    std::function<bool(const DataSet &, int)> rowTest(int except) const;
    // The database's filters, but `except`'s.
    std::vector<DataSet::FieldCondition> conditions(int except) const;
    void collectValues(int column);
    void addValue(const QString &text, const QVariant &value);
    Choice choiceFor(Entry entry, const QString &text) const;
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
    // The open list's column, its texts (in no order), the values that
    // order them, the other values shown as one of those texts and the
    // values shown blank.
    int m_column = -1;
    std::vector<QString> m_values;
    std::vector<QVariant> m_order;
    QHash<QString, int> m_indexOf;
    std::vector<std::pair<int, QVariant>> m_alsoShownAs;
    bool m_byText = true;
    bool m_hasBlank = false;
    bool m_blankNull = false;
    QVariantList m_blankValues;
    QCollator m_collator;
};

} // namespace db
