/*
 * Puts a drop-down filter list under each header section of a grid and turns what the user picks
 * there into filters on the grid's dataset. A click on a section's button opens the list.
 * collectValues reads the column's values, from the database or from the rows held. fillList then
 * lists them sorted, narrowed by the search box. A click, or Enter in the box, goes to choose,
 * which builds a Choice, keeps it per column in m_choices and has apply hand all of them to the
 * dataset. The open column's value tables are rebuilt on each opening, and fillList and choiceFor
 * read them, so they must follow collectValues.
 */
#include "database/widgets/HeaderFilters.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FilterHeaderView.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/WaitCursor.h"

#include <QCollator>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Entries are told apart by EntryRole, not by these captions, so a value that reads "(Vuoti)" is
// still a plain value.
const QString AllText = u"Tutti"_s;
const QString BlankText = u"(Vuoti)"_s;
const QString CheckedText = u"Selezionato"_s;
const QString UncheckedText = u"Deselezionato"_s;
const QString ToggleAllText = u"Seleziona/Deseleziona tutti"_s;
// EntryRole holds the Entry kind as an int; ValueRole holds the value's text, which choose passes
// to choiceFor.
constexpr int EntryRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;

// The drop-down: closes on Esc and tells when it goes, however it goes.
class FilterPopup : public QFrame
{
public:
    // As a Qt::Popup the frame is its own window and closes when the user clicks outside it.
    explicit FilterPopup(QWidget *parent)
        : QFrame(parent, Qt::Popup)
    {
    }
    // Called after every hide, whether by Esc, a click outside or choose closing it; the
    // constructor uses it to clear the header's open-section mark.
    std::function<void()> hidden;

protected:
    void hideEvent(QHideEvent *event) override
    {
        // The base handles the hide first; only then does the owner hear of it.
        QFrame::hideEvent(event);
        if (hidden)
            hidden();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Reached when the frame itself has the key; while the search box has focus,
        // HeaderFilters::eventFilter handles Esc first.
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

// The value of a row's cell in one column, as the filters read it.
struct ColumnCell
{
    // -1 when there is no dataset, or when the model's field is not found in it.
    int field = -1;
    DataSetModel::Column column;
};

// Copies the column's description. The index is not checked against the columns, so the caller
// must pass one in range. With no columns at all, the description stays default-built.
ColumnCell cellOf(const DataSetGrid &grid, int column)
{
    const DataSetModel *model = grid.dataModel();
    ColumnCell cell;
    if (!model->columns().empty())
        cell.column = model->columns()[static_cast<std::size_t>(column)];
    cell.field = grid.dataSet() ? grid.dataSet()->fieldIndex(model->fieldAt(column)) : -1;
    return cell;
}

bool isBlankText(const QString &text)
{
    // Text of spaces only counts as blank too, so "   " and an empty cell both fall under
    // "(Vuoti)".
    return text.trimmed().isEmpty();
}

// A cell's text as the eye reads it, and as the database compares text:
// blanks at its end do not show, so "B12 " is listed and picked as "B12".
QString seenText(QString text)
{
    // Only trailing spaces go: " B12" keeps its leading blank, and a trailing tab stays.
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

HeaderFilters::HeaderFilters(DataSetGrid &grid, FilterHeaderView &header)
    : QObject(&grid)
    , m_grid(grid)
    , m_header(&header)
    , m_collator(QLocale(QLocale::Italian, QLocale::Italy))
{
    // Parented to the grid, so it goes with it; the callback checks m_header because the header
    // may already be gone.
    auto *popup = new FilterPopup(&grid);
    popup->setObjectName(u"headerFilterPopup"_s);
    popup->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    popup->hidden = [this] {
        if (m_header)
            m_header->setOpenSection(-1);
    };
    m_popup = popup;
    m_search = new QLineEdit(m_popup);
    m_search->setObjectName(u"headerFilterSearch"_s);
    m_search->setPlaceholderText(u"Cerca"_s);
    m_search->setClearButtonEnabled(true);
    // Lets eventFilter see the box's key presses before the line edit does.
    m_search->installEventFilter(this);
    m_list = new QListWidget(m_popup);
    m_list->setObjectName(u"headerFilterList"_s);
    m_list->setFrameStyle(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::NoFocus); // the box keeps the keys; arrows move in the list
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);

    // Each keystroke only refills the list from the values already collected; the database is not
    // read again.
    connect(m_search, &QLineEdit::textChanged, this, [this] { fillList(); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(item); });
    connect(m_header, &FilterHeaderView::buttonClicked, this,
            [this](int section) { rovenzia::runGuarded([this, section] { popUp(section); }); });
    m_header->setButtonsShown(true);
}

DataSet *HeaderFilters::dataSet() const
{
    return m_grid.dataSet();
}

bool HeaderFilters::isCheckColumn(int column) const
{
    const auto &columns = m_grid.dataModel()->columns();
    return column >= 0 && static_cast<std::size_t>(column) < columns.size()
           && columns[static_cast<std::size_t>(column)].checkBox;
}

// Only a read-only dataset filters in the database, and only on a stored field in range that is
// not a blob or text blob. Any other column, or every column of an editable list, is filtered in
// memory.
bool HeaderFilters::inDatabase(int column) const
{
    const DataSet *ds = dataSet();
    if (!ds || !ds->isReadOnly())
        return false;
    const int field = cellOf(m_grid, column).field;
    if (field < 0 || field >= ds->fieldCount() || dataSet()->field(field).isCalculated())
        return false;
    const FieldType type = ds->fieldDef(field).type;
    return type != FieldType::Blob && type != FieldType::TextBlob;
}

// Each test keeps a copy of its column's cell and choice, taken now, so later changes to m_choices
// do not reach a test already built. When no in-memory filter applies, an empty function comes
// back, and callers test for that before calling it.
std::function<bool(const DataSet &, int)> HeaderFilters::rowTest(int except) const
{
    struct Test
    {
        ColumnCell cell;
        Choice choice;
    };
    std::vector<Test> tests;
    for (const auto &[column, choice] : m_choices)
        if (column != except && !inDatabase(column))
            tests.push_back({cellOf(m_grid, column), choice});
    if (tests.empty())
        return {};
    // A row passes only if every test passes. A Text choice compares the seen text, so a cell "B12
    // " passes a choice of "B12".
    return [tests = std::move(tests)](const DataSet &ds, int row) {
        for (const Test &t : tests) {
            const QVariant value = ds.valueAt(row, t.cell.field);
            bool pass = false;
            switch (t.choice.kind) {
            case Choice::Kind::Checked:
                pass = DataSetModel::isChecked(t.cell.column, value);
                break;
            case Choice::Kind::Unchecked:
                pass = !DataSetModel::isChecked(t.cell.column, value);
                break;
            case Choice::Kind::Blank:
                pass = isBlankText(DataSetModel::shownText(t.cell.column, value));
                break;
            case Choice::Kind::Text:
                pass = seenText(DataSetModel::shownText(t.cell.column, value)) == t.choice.text;
                break;
            }
            if (!pass)
                return false;
        }
        return true;
    };
}

// With `except` at -1 no column is left out, since every key of m_choices is a column index.
std::vector<DataSet::FieldCondition> HeaderFilters::conditions(int except) const
{
    std::vector<DataSet::FieldCondition> result;
    for (const auto &[column, choice] : m_choices)
        if (column != except && inDatabase(column))
            result.push_back(choice.condition);
    return result;
}

// Blank texts add no list entry. They only record whether a null showed blank and which non-null
// values did, so the Blank condition can match both.
void HeaderFilters::addValue(const QString &text, const QVariant &value)
{
    if (isBlankText(text)) {
        m_hasBlank = true;
        if (value.isNull())
            m_blankNull = true;
        else if (!m_blankValues.contains(value))
            m_blankValues.append(value);
        return;
    }
    const auto found = m_indexOf.constFind(text);
    if (found == m_indexOf.cend()) {
        m_indexOf.insert(text, static_cast<int>(m_values.size()));
        m_values.push_back(text);
        m_order.push_back(value);
        // The list sorts by text only while every first value of a text is a QString; one number
        // or date switches listedBefore to comparing values.
        m_byText = m_byText && value.typeId() == QMetaType::QString;
        return;
    }
    // Another value shown as the same text (a rounded number): rare.
    const int index = *found;
    if (m_order[static_cast<std::size_t>(index)] == value)
        return;
    const std::pair<int, QVariant> other{index, value};
    if (std::find(m_alsoShownAs.cbegin(), m_alsoShownAs.cend(), other) == m_alsoShownAs.cend())
        m_alsoShownAs.push_back(other);
}

// The state is reset before the early return, so a check column, or no dataset, leaves the lists
// empty and only the fixed entries are shown.
void HeaderFilters::collectValues(int column)
{
    m_values.clear();
    m_order.clear();
    m_indexOf.clear();
    m_alsoShownAs.clear();
    m_byText = true;
    m_hasBlank = false;
    m_blankNull = false;
    m_blankValues.clear();
    DataSet *ds = dataSet();
    if (isCheckColumn(column) || !ds)
        return;
    const ColumnCell cell = cellOf(m_grid, column);
    // The rows held are those the database let through, this column's
    // filter included: its list then comes from the database, as it does
    // while rows are still to be fetched.
    if (inDatabase(column) && (!ds->allFetched() || isFiltered(column))) {
        // The conditions leave out this column's own, so the database lists every value the other
        // columns let through, not just the one already picked.
        const QVariantList values = ds->distinctValues(ds->fieldName(cell.field), conditions(column));
        m_indexOf.reserve(values.size());
        for (const QVariant &value : values)
            addValue(seenText(DataSetModel::shownText(cell.column, value)), value);
        return;
    }
    const auto passes = rowTest(column);
    // recordCount is only an upper bound on the distinct texts, so the hash never rehashes while
    // filling.
    m_indexOf.reserve(ds->recordCount());
    ds->forEachRow([&](int row) {
        if (passes && !passes(*ds, row))
            return;
        const QVariant value = ds->valueAt(row, cell.field);
        addValue(seenText(DataSetModel::shownText(cell.column, value)), value);
    });
}

// Reads m_column and the tables of the last collectValues, so it must run before the list is
// refilled for another column.
HeaderFilters::Choice HeaderFilters::choiceFor(Entry entry, const QString &text) const
{
    const ColumnCell cell = cellOf(m_grid, m_column);
    // With no dataset or no field the choice keeps no database condition and stays of Text kind,
    // whatever the entry.
    Choice choice{Choice::Kind::Text, text, {}};
    if (!dataSet() || cell.field < 0)
        return choice;
    choice.condition.field = dataSet()->fieldName(cell.field);
    switch (entry) {
    case Entry::Value: {
        const int index = m_indexOf.value(text, -1);
        if (index >= 0) {
            // First value, then every other value shown as the same text; a text not in the table
            // adds no values.
            choice.condition.values.append(m_order[static_cast<std::size_t>(index)]);
            for (const auto &[shownAs, value] : m_alsoShownAs)
                if (shownAs == index)
                    choice.condition.values.append(value);
        }
        break;
    }
    case Entry::Blank:
        choice.kind = Choice::Kind::Blank;
        choice.text.clear();
        choice.condition.values = m_blankValues;
        choice.condition.orNull = m_blankNull;
        break;
    case Entry::Checked:
    case Entry::Unchecked: {
        choice.kind = entry == Entry::Checked ? Choice::Kind::Checked : Choice::Kind::Unchecked;
        choice.text.clear();
        // The ticked value in the field's own type.
        QVariant ticked = cell.column.checkedValue;
        const FieldType type = dataSet()->fieldDef(cell.field).type;
        // An integer field gets the ticked value as a number, so a checkedValue held as the text
        // "1" is compared as 1.
        if (type == FieldType::Integer || type == FieldType::LargeInt)
            ticked = cell.column.checkedValue.toLongLong();
        choice.condition.values = {ticked};
        // Unchecked is the same value with the condition negated, not a separate value.
        choice.condition.negated = entry == Entry::Unchecked;
        break;
    }
    default:
        break;
    }
    return choice;
}

// Must be a strict weak order for partial_sort. Values that collate or compare equal, or that
// QVariant cannot order, fall back to plain QString order, which keeps the result fixed. Numbers
// sort by value: 9 comes before 10, where as text "10" would come first.
bool HeaderFilters::listedBefore(std::size_t a, std::size_t b) const
{
    // Text in Italian order, as a header click sorts the rows; numbers and
    // dates by their value; equal ones by their text.
    if (m_byText) {
        const int c = m_collator.compare(m_values[a], m_values[b]);
        if (c != 0)
            return c < 0;
    } else {
        const QPartialOrdering o = QVariant::compare(m_order[a], m_order[b]);
        if (o == QPartialOrdering::Less || o == QPartialOrdering::Greater)
            return o == QPartialOrdering::Less;
    }
    return m_values[a] < m_values[b];
}

void HeaderFilters::addEntry(const QString &text, Entry entry, const QString &value)
{
    auto *item = new QListWidgetItem(text, m_list);
    item->setData(EntryRole, static_cast<int>(entry));
    item->setData(ValueRole, value);
    const auto chosen = m_choices.find(m_column);
    // With no choice on the column, "Tutti" is current; otherwise only the entry matching the held
    // choice's kind, and for a value its text, is.
    const bool current = chosen == m_choices.end()
                             ? entry == Entry::All
                             : (entry == Entry::Value && chosen->second.kind == Choice::Kind::Text
                                && chosen->second.text == value)
                                   || (entry == Entry::Blank && chosen->second.kind == Choice::Kind::Blank)
                                   || (entry == Entry::Checked && chosen->second.kind == Choice::Kind::Checked)
                                   || (entry == Entry::Unchecked && chosen->second.kind == Choice::Kind::Unchecked);
    if (current) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        m_list->setCurrentItem(item);
    }
}

// The search matches anywhere in the text, case-insensitively. "(Vuoti)" is listed whenever blanks
// exist, whatever is typed.
void HeaderFilters::fillList()
{
    m_list->clear();
    const QString typed = m_search->text();
    addEntry(AllText, Entry::All);
    if (isCheckColumn(m_column)) {
        addEntry(CheckedText, Entry::Checked);
        addEntry(UncheckedText, Entry::Unchecked);
        if (m_grid.dataModel()->columns()[static_cast<std::size_t>(m_column)].toggle)
            addEntry(ToggleAllText, Entry::ToggleAll);
    } else {
        if (m_hasBlank)
            addEntry(BlankText, Entry::Blank);
        // Only the first entries in order are listed: a partial sort of the
        // matching ones is all the list needs, however many there are.
        std::vector<std::size_t> matching;
        matching.reserve(m_values.size());
        for (std::size_t i = 0; i < m_values.size(); ++i)
            if (typed.isEmpty() || m_values[i].contains(typed, Qt::CaseInsensitive))
                matching.push_back(i);
        const auto listed = std::min(matching.size(), static_cast<std::size_t>(MaxListed));
        // Sorts only the first `listed` positions: with 2000 matches, 500 are placed in order and
        // the other 1500 are counted below.
        std::partial_sort(matching.begin(), matching.begin() + static_cast<std::ptrdiff_t>(listed), matching.end(),
                          [this](std::size_t a, std::size_t b) { return listedBefore(a, b); });
        for (std::size_t i = 0; i < listed; ++i)
            addEntry(m_values[matching[i]], Entry::Value, m_values[matching[i]]);
        const auto more = static_cast<int>(matching.size() - listed);
        if (more > 0) {
            auto *item = new QListWidgetItem(u"… altri %1 valori: scrivere per restringere l'elenco"_s.arg(more),
                                             m_list);
            item->setData(EntryRole, static_cast<int>(Entry::More));
            // NoItemFlags makes the line unselectable; choose also ignores it if it gets there.
            item->setFlags(Qt::NoItemFlags);
        }
        // Typing goes to the first value that matches.
        if (!typed.isEmpty()) {
            // Skips "Tutti" and "(Vuoti)", so Enter after typing picks the first matching value.
            for (int i = 0; i < m_list->count(); ++i) {
                if (m_list->item(i)->data(EntryRole).toInt() == static_cast<int>(Entry::Value)) {
                    m_list->setCurrentRow(i);
                    break;
                }
            }
        }
    }
    // Falls back to the first row, "Tutti", so Enter always has an item to pick.
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void HeaderFilters::popUp(int column)
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || column < 0 || column >= m_grid.dataModel()->columnCount())
        return;
    {
        const rovenzia::WaitCursor wait;
        // Set before anything else reads it: collectValues gets the column as an argument, but
        // fillList, addEntry and choiceFor read m_column.
        m_column = column;
        collectValues(column);
    }
    // Without blocking, clearing a typed search would fire textChanged and fill the list once more
    // before the fill just below.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    fillList();
    placePopup();
    m_header->setOpenSection(column);
    m_popup->show();
    m_search->setFocus(Qt::PopupFocusReason);
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
}

void HeaderFilters::placePopup()
{
    const int left = m_header->sectionViewportPosition(m_column);
    const QPoint below = m_header->viewport()->mapToGlobal(QPoint(left, m_header->height()));
    // Sizes for 4 to 14 rows: a check column with 3 entries still gets 4 rows of height, a long
    // list 14 and a scroll bar.
    const int rows = std::clamp(m_list->count(), 4, 14);
    const int rowHeight = std::max(m_list->sizeHintForRow(0), m_list->fontMetrics().height() + 2);
    const int width = std::max({m_header->sectionSize(m_column), 220, m_list->sizeHintForColumn(0) + 24});
    const int height = m_search->sizeHint().height() + rows * rowHeight + 12;
    // The width is the widest of the section, 220 and the contents plus 24, but never over 420.
    QRect place(below, QSize(std::min(width, 420), height));
    // On the screen: to the left of a column at the right edge, above a
    // grid at the bottom.
    if (const QScreen *screen = m_grid.screen()) {
        const QRect room = screen->availableGeometry();
        if (place.right() > room.right())
            place.moveRight(room.right());
        if (place.left() < room.left())
            place.moveLeft(room.left());
        if (place.bottom() > room.bottom())
            place.moveBottom(m_header->viewport()->mapToGlobal(QPoint(0, 0)).y() - 1);
    }
    m_popup->setGeometry(place);
}

bool HeaderFilters::eventFilter(QObject *watched, QEvent *event)
{
    // The search box keeps the keys: arrows move in the list, Enter picks,
    // Esc closes.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // The list takes no focus, so it only moves when the box's arrow keys are sent to it;
            // returning true keeps them from the line edit.
            QKeyEvent copy(key->type(), key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_list, &copy);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_list->currentItem())
                choose(m_list->currentItem());
            // Eaten even with no current item, so the line edit never sees Enter.
            return true;
        case Qt::Key_Escape:
            m_popup->close();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HeaderFilters::choose(QListWidgetItem *item)
{
    const auto entry = static_cast<Entry>(item->data(EntryRole).toInt());
    if (entry == Entry::More)
        return;
    // Entry, column and choice are all read before the close, while the open list's state still
    // holds.
    const QString value = item->data(ValueRole).toString();
    const int column = m_column;
    const Choice choice = choiceFor(entry, value);
    // Closing runs the hidden callback and clears the section's open mark before the filter, which
    // may take a while, is applied.
    m_popup->close();
    rovenzia::runGuarded([&] {
        switch (entry) {
        case Entry::All:
            m_choices.erase(column);
            break;
        case Entry::Blank:
        case Entry::Value:
        case Entry::Checked:
        case Entry::Unchecked:
            m_choices[column] = choice;
            break;
        case Entry::ToggleAll:
            // Returns without apply: ticking rows leaves the filters as they are.
            toggleAll(column);
            return;
        case Entry::More:
            return;
        }
        apply();
    });
}

void HeaderFilters::apply()
{
    // Header marks are redrawn from m_choices even when there is no dataset.
    m_header->clearFiltered();
    for (const auto &entry : m_choices)
        m_header->setFiltered(entry.first, true);
    DataSet *ds = dataSet();
    if (!ds)
        return;
    const rovenzia::WaitCursor wait;
    // Hands over every database condition and one in-memory test for the rest; the test is an
    // empty function when no in-memory filter is held.
    ds->setFilters(conditions(-1), rowTest(-1));
}

void HeaderFilters::clear()
{
    // Nothing held means nothing to undo, so the dataset is not filtered again.
    if (m_choices.empty())
        return;
    m_choices.clear();
    apply();
}

void HeaderFilters::toggleAll(int column)
{
    // Ticks every row shown, or clears them when all are ticked already.
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    const ColumnCell cell = cellOf(m_grid, column);
    if (!cell.column.toggle)
        return;
    const rovenzia::WaitCursor wait;
    // Fetches every row first, so that the count and the ticking cover them all.
    ds->fetchAll();
    bool allTicked = true;
    // Stops at the first unticked row: with 3 rows and 2 ticked, allTicked ends false and all 3
    // are ticked.
    for (int row = 0; row < ds->recordCount() && allTicked; ++row)
        allTicked = DataSetModel::isChecked(cell.column, ds->valueAt(row, cell.field));
    for (int row = 0; row < ds->recordCount(); ++row)
        cell.column.toggle(row, !allTicked);
    // The model is told once at the end, after every row has been set.
    m_grid.dataModel()->cellsChanged();
}

} // namespace db

#include "moc_HeaderFilters.cpp"
