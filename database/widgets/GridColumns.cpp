#include "database/widgets/GridColumns.h"

#include "database/widgets/FilterHeaderView.h"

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
const char *const dataNeedsProperty = "columnDataNeeds";    // what each column's data alone needs
const char *const fittedProperty = "columnsFitted";
// A text column narrowed for room keeps at least this many average characters.
constexpr int kNarrowestChars = 6;
// A caption cut for room keeps at least this many average characters, and
// a text column whose caption is cut at least this many of its data.
constexpr int kNarrowestCaptionChars = 3;
constexpr int kNarrowestDataUnderCutCaption = 8;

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

// The narrowest a caption may be cut to: its first characters and "…",
// beside the section's drop-down button if it has one.
int captionFloor(const QTableView &view, int column)
{
    const auto *filters = qobject_cast<const FilterHeaderView *>(view.horizontalHeader());
    const int button = filters ? filters->buttonRoom() : 0;
    const int least = button + view.horizontalHeader()->fontMetrics().averageCharWidth() * kNarrowestCaptionChars + 12;
    return std::min(captionNeed(view, column), least);
}

int dataNeed(QTableView &view, int column, int maxChars)
{
    QAbstractItemView &items = view; // the rows in view give the data's width
    const int most = view.fontMetrics().averageCharWidth() * maxChars;
    return std::min(most, items.sizeHintForColumn(column));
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

QList<int> needs(const QHeaderView &header, const char *property = needsProperty)
{
    QList<int> list;
    for (const QVariant &v : header.property(property).toList())
        list << v.toInt();
    while (list.size() < header.count())
        list << -1;
    return list;
}

void setNeeds(QHeaderView &header, const QList<int> &list, const char *property = needsProperty)
{
    QVariantList values;
    for (int v : list)
        values << v;
    header.setProperty(property, values);
}

bool managed(const QHeaderView &header, int column)
{
    int last = header.count() - 1;
    while (last >= 0 && header.isSectionHidden(last))
        --last;
    return !header.isSectionHidden(column) && !(column == last && header.stretchLastSection())
           && header.sectionResizeMode(column) == QHeaderView::Interactive;
}

// One way of sharing the room: each column between `least` and `most`.
struct Bounds
{
    int least, most;
};

// The widths at which the columns fill `room`: each at max(least,
// min(most, cap)) with the widest cap that fits, found by halving, so that
// the widest columns give way first.
std::vector<int> widthsWithin(const std::vector<Bounds> &bounds, int room)
{
    int high = 0;
    for (const Bounds &b : bounds)
        high = std::max(high, b.most);
    const auto width = [](const Bounds &b, int cap) { return std::max(b.least, std::min(b.most, cap)); };
    int low = 0;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        int sum = 0;
        for (const Bounds &b : bounds)
            sum += width(b, mid);
        if (sum <= room)
            low = mid;
        else
            high = mid - 1;
    }
    std::vector<int> widths;
    for (const Bounds &b : bounds)
        widths.push_back(width(b, low));
    return widths;
}

// Sizes the columns to what they need in the room the list has: with room
// to spare, the named column takes it; short of room, the widest text
// columns narrow to a common width (their texts end in "…", the whole text
// in a tip) so that every column stays in view, if need be down to their
// captions. Still short of room, the captions are cut (ending in "…", whole
// as the header's tip) down to their data, and then the longest data too,
// never below the data of a column of numbers or ticks. Only when even that
// does not fit does the list scroll.
void fitColumns(QTableView &view)
{
    QHeaderView *header = view.horizontalHeader();
    const QList<int> need = needs(*header);
    const QList<int> data = needs(*header, dataNeedsProperty);
    const int spare = spareColumn(*header);
    const int chars = view.fontMetrics().averageCharWidth();
    int room = view.viewport()->width();
    std::vector<int> indexes;
    // From the roomiest way to the narrowest: whole captions and data;
    // whole captions, text narrowed to a few characters, then to its
    // caption; cut captions, whole data; cut captions and narrowed data.
    std::vector<Bounds> whole, narrowedText, textAtCaption, cutCaptions, cutBoth;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (!managed(*header, c) || need[c] < 0) {
            room -= header->sectionSize(c);
            continue;
        }
        const bool text = isTextColumn(view, c);
        const int caption = captionNeed(view, c);
        const int floor = text ? std::min(need[c], std::max(caption, chars * kNarrowestChars)) : need[c];
        const int atCaption = text ? std::min(need[c], caption) : need[c];
        const int dataFloor = text ? std::min(data[c], chars * kNarrowestDataUnderCutCaption) : data[c];
        const int cut = std::min(atCaption, std::max(dataFloor, captionFloor(view, c)));
        const int dataWhole = std::min(atCaption, std::max(cut, data[c]));
        indexes.push_back(c);
        whole.push_back({need[c], need[c]});
        narrowedText.push_back({floor, need[c]});
        textAtCaption.push_back({atCaption, floor});
        cutCaptions.push_back({dataWhole, atCaption});
        cutBoth.push_back({cut, dataWhole});
    }
    if (indexes.empty())
        return;
    const auto leastSum = [](const std::vector<Bounds> &bounds) {
        int sum = 0;
        for (const Bounds &b : bounds)
            sum += b.least;
        return sum;
    };
    std::vector<int> widths;
    for (const std::vector<Bounds> *way : {&whole, &narrowedText, &textAtCaption, &cutCaptions, &cutBoth}) {
        if (leastSum(*way) <= room || way == &cutBoth) {
            widths = widthsWithin(*way, room);
            break;
        }
    }
    int sum = 0;
    for (int w : widths)
        sum += w;
    for (size_t i = 0; i < indexes.size(); ++i) {
        int width = widths[i];
        if (indexes[i] == spare && sum < room)
            width += room - sum;
        if (width != header->sectionSize(indexes[i]))
            header->resizeSection(indexes[i], width);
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
        m_headerViewport = view.horizontalHeader()->viewport();
        m_headerViewport->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared by address only: the header's events reach here also
        // while the list is being destroyed.
        if (watched == m_headerViewport)
            return event->type() == QEvent::ToolTip && showCutCaption(*static_cast<QHelpEvent *>(event));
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
    // A caption cut for room shows whole as the header's tip.
    bool showCutCaption(const QHelpEvent &help)
    {
        const QHeaderView *header = m_view.horizontalHeader();
        const int section = header->logicalIndexAt(help.pos());
        const QAbstractItemModel *model = m_view.model();
        if (section < 0 || !model || model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid())
            return false;
        const QString caption = model->headerData(section, Qt::Horizontal).toString();
        if (caption.isEmpty() || header->sectionSize(section) >= captionNeed(m_view, section)) {
            QToolTip::hideText();
            return false;
        }
        const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
        QToolTip::showText(help.globalPos(), caption, header->viewport(), rect);
        return true;
    }

    QTableView &m_view;
    QObject *m_headerViewport = nullptr;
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
    QList<int> data = needs(*header, dataNeedsProperty);
    for (int column = 0; column < header->count(); ++column) {
        if (!managed(*header, column))
            continue;
        const int dataNow = dataNeed(view, column, maxChars);
        const int now = std::max(captionNeed(view, column), dataNow);
        need[column] = first || need[column] < 0 ? now : std::max(now, need[column]);
        data[column] = first || data[column] < 0 ? dataNow : std::max(dataNow, data[column]);
    }
    setNeeds(*header, need);
    setNeeds(*header, data, dataNeedsProperty);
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
    QList<int> data = needs(*header, dataNeedsProperty);
    data[column] = std::max(data[column], width);
    setNeeds(*header, data, dataNeedsProperty);
    if (header->property(fittedProperty).toBool())
        fitColumns(view);
}

} // namespace db
