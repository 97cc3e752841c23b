#include "database/widgets/GridColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

namespace db {
namespace {

const char *const spareColumnProperty = "spareWidthColumn"; // column + 1; 0 for none
const char *const needsProperty = "columnNeeds";            // what each column's caption and data need
const char *const fittedProperty = "columnsFitted";
// A text column narrowed for room keeps at least this many average characters.
constexpr int kNarrowestChars = 6;

int spareColumn(const QHeaderView &header)
{
    return header.property(spareColumnProperty).toInt() - 1;
}

int captionNeed(const QTableView &view, int column)
{
    const QHeaderView *header = view.horizontalHeader();
    const QString title = view.model() ? view.model()->headerData(column, Qt::Horizontal).toString() : QString();
    // The caption with air on both sides, also where the header's margins are thin.
    return std::max(header->sectionSizeHint(column), header->fontMetrics().horizontalAdvance(title) + 16);
}

int columnNeed(QTableView &view, int column, int maxChars)
{
    QAbstractItemView &items = view; // the rows in view give the data's width
    const int most = view.fontMetrics().averageCharWidth() * maxChars;
    return std::max(captionNeed(view, column), std::min(most, items.sizeHintForColumn(column)));
}

// A column of text (not of numbers, dates shown right-aligned or ticks): it
// may be narrowed, its texts then end in "…".
bool isTextColumn(const QTableView &view, int column)
{
    const QAbstractItemModel *model = view.model();
    if (!model || model->rowCount() == 0)
        return true;
    const QModelIndex first = model->index(0, column);
    if (first.data(Qt::CheckStateRole).isValid())
        return false;
    const QVariant a = first.data(Qt::TextAlignmentRole);
    const Qt::Alignment align = a.typeId() == QMetaType::fromType<Qt::Alignment>().id() ? a.value<Qt::Alignment>()
                                                                                        : Qt::Alignment(a.toInt());
    return !(align & (Qt::AlignRight | Qt::AlignHCenter));
}

QList<int> needs(const QHeaderView &header)
{
    QList<int> list;
    for (const QVariant &v : header.property(needsProperty).toList())
        list << v.toInt();
    while (list.size() < header.count())
        list << -1;
    return list;
}

void setNeeds(QHeaderView &header, const QList<int> &list)
{
    QVariantList values;
    for (int v : list)
        values << v;
    header.setProperty(needsProperty, values);
}

bool managed(const QHeaderView &header, int column)
{
    int last = header.count() - 1;
    while (last >= 0 && header.isSectionHidden(last))
        --last;
    return !header.isSectionHidden(column) && !(column == last && header.stretchLastSection())
           && header.sectionResizeMode(column) == QHeaderView::Interactive;
}

// Sizes the columns to what they need in the room the list has: with room
// to spare, the named column takes it; short of room, the widest text
// columns narrow to a common width (their texts end in "…", the whole text
// in a tip) so that every column stays in view. Only when even the narrowest
// text columns do not fit does the list scroll.
void fitColumns(QTableView &view)
{
    QHeaderView *header = view.horizontalHeader();
    const QList<int> need = needs(*header);
    const int spare = spareColumn(*header);
    int room = view.viewport()->width();
    struct Column
    {
        int index, need, floor;
    };
    std::vector<Column> columns;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (!managed(*header, c) || need[c] < 0) {
            room -= header->sectionSize(c);
            continue;
        }
        const int caption = captionNeed(view, c);
        const int narrowest = std::max(caption, view.fontMetrics().averageCharWidth() * kNarrowestChars);
        columns.push_back({c, need[c], isTextColumn(view, c) ? std::min(need[c], narrowest) : need[c]});
    }
    if (columns.empty())
        return;
    int total = 0, widest = 0;
    for (const Column &c : columns) {
        total += c.need;
        widest = std::max(widest, c.need);
    }
    auto widthAt = [](const Column &c, int cap) { return std::max(c.floor, std::min(c.need, cap)); };
    int cap = widest;
    if (total > room) {
        // The widest cap at which the columns fit, found by halving.
        int low = 0, high = widest;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            int sum = 0;
            for (const Column &c : columns)
                sum += widthAt(c, mid);
            if (sum <= room)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    int sum = 0;
    for (const Column &c : columns)
        sum += widthAt(c, cap);
    for (const Column &c : columns) {
        int width = widthAt(c, cap);
        if (c.index == spare && sum < room)
            width += room - sum;
        if (width != header->sectionSize(c.index))
            header->resizeSection(c.index, width);
    }
}

// Before the columns are fitted: the named column takes what the others leave.
void giveSpareWidth(QTableView &view)
{
    QHeaderView *header = view.horizontalHeader();
    if (header->property(fittedProperty).toBool()) {
        fitColumns(view);
        return;
    }
    const int spare = spareColumn(*header);
    if (spare < 0 || spare >= header->count() || header->isSectionHidden(spare))
        return;
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != spare && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    const int caption = header->sectionSizeHint(spare);
    const int width = std::max(caption, view.viewport()->width() - others);
    if (width != header->sectionSize(spare))
        header->resizeSection(spare, width);
}

// Refits the columns whenever the list's width changes, and shows the whole
// text of a cell that ends in "…" as its tip.
class ColumnWatch : public QObject
{
public:
    explicit ColumnWatch(QTableView &view)
        : QObject(&view)
        , m_view(view)
    {
        view.viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            giveSpareWidth(m_view);
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QModelIndex index = m_view.indexAt(help->pos());
            if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
                return false;
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = m_view.visualRect(index);
            // The cell's text has a few pixels of margin on each side.
            if (!text.isEmpty() && m_view.fontMetrics().horizontalAdvance(text) > cell.width() - 8) {
                QToolTip::showText(help->globalPos(), text, m_view.viewport(), cell);
                return true;
            }
            QToolTip::hideText();
            return false;
        }
        return false;
    }

private:
    QTableView &m_view;
};

void watch(QTableView &view)
{
    QHeaderView *header = view.horizontalHeader();
    if (!header->property("columnWatch").toBool()) {
        header->setProperty("columnWatch", true);
        new ColumnWatch(view);
    }
}

} // namespace

void setSpareWidthColumn(QTableView &view, int column)
{
    QHeaderView *header = view.horizontalHeader();
    watch(view);
    header->setProperty(spareColumnProperty, column + 1);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    giveSpareWidth(view);
}

void widenColumnsToContents(QTableView &view, int maxChars)
{
    QHeaderView *header = view.horizontalHeader();
    watch(view);
    const bool first = !header->property(fittedProperty).toBool();
    header->setProperty(fittedProperty, true);
    QList<int> need = needs(*header);
    for (int column = 0; column < header->count(); ++column) {
        if (!managed(*header, column))
            continue;
        const int now = columnNeed(view, column, maxChars);
        need[column] = first || need[column] < 0 ? now : std::max(now, need[column]);
    }
    setNeeds(*header, need);
    fitColumns(view);
}

void widenColumnTo(QTableView &view, int column, int width)
{
    QHeaderView *header = view.horizontalHeader();
    QList<int> need = needs(*header);
    if (column < 0 || column >= need.size() || need[column] >= width)
        return;
    need[column] = width;
    setNeeds(*header, need);
    if (header->property(fittedProperty).toBool())
        fitColumns(view);
}

} // namespace db
