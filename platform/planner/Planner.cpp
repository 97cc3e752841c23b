/*
 * A scrollable day planner. It shows one to seven day columns of fixed-length rows, and
 * PlannerModel items are packed into side-by-side lanes where they overlap. The viewport's
 * paintEvent, the PlannerHeader strip and the printable paint() all draw through paintPlanner:
 * each passes a Frame that places the parts on its surface and flags that choose which parts to
 * draw and whether screen caches may be used. The layout of items into segments is rebuilt lazily
 * by ensureLayout whenever m_layoutDirty is set, which happens on model, date, day-count and font
 * changes. Text, static-text and pixmap caches are cleared at the same points. Mouse and keys keep
 * a cell selection (column, anchor row, cursor row) and a selected item key, and they emit signals
 * for new, deleted, double-clicked and picture-clicked items.
 */
#include "platform/planner/Planner.h"

#include "platform/Locale.h"
#include "platform/planner/ItemImages.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

// Computed in qint64 so that the divisions in rowFloor and rowCeil work on 64-bit values.
constexpr qint64 msecsPerRow = qint64(Planner::MinutesPerRow) * 60 * 1000;

const QColor titleColor(0x2B, 0x4F, 0x81);
const QColor headerColor(0xEC, 0xEE, 0xF2);
const QColor gutterColor(0xF3, 0xF4, 0xF6);
const QColor workingColor(Qt::white);
const QColor silver(0xC0, 0xC0, 0xC0); // the colour of the hours outside work
const QColor halfHourLine(0xDD, 0xDD, 0xDD);
const QColor hourLine(0xA8, 0xA8, 0xA8);
const QColor columnLine(0x90, 0x90, 0x90);
const QColor selectionColor(0x9C, 0xC8, 0xF4);

// Gives the row that contains the time. With half-hour rows, 10:31 is 631 minutes, which is row
// 21.
int rowFloor(const QTime &time)
{
    return static_cast<int>(time.msecsSinceStartOfDay() / msecsPerRow);
}

// Rounds up to the next row boundary, so an end exactly on a boundary takes no extra row. With
// half-hour rows, 10:30 gives 21 and 10:31 gives 22.
int rowCeil(const QTime &time)
{
    return static_cast<int>((time.msecsSinceStartOfDay() + msecsPerRow - 1) / msecsPerRow);
}

QString rowLabel(int row)
{
    // The label is the row's start, counted in seconds from midnight and written as HH:mm.
    return QTime(0, 0).addSecs(row * Planner::MinutesPerRow * 60).toString(u"HH:mm"_s);
}

// The text colour over a label colour: black when selected, as the planner
// has always drawn it; otherwise white over the dark colours.
QColor textColorOn(const QColor &color, bool selected)
{
    if (selected)
        return Qt::black;
    // qGray weights red, green and blue into a grey level from 0 to 255, and below 110 counts as
    // dark. Pure blue (0, 0, 255) gives 5 × 255 / 32 = 39, so its text is white.
    return qGray(color.rgb()) < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

// Where the parts of the planner go on one surface: the viewport, the header
// strip or a printed page. Rows [firstRow, endRow) are drawn from rowsTop.
struct Planner::Frame
{
    double left = 0;
    double width = 0;     // of the title bar
    double daysRight = 0; // right edge of the last column
    double titleTop = 0;
    double titleHeight = 0;
    double headerTop = 0;
    double headerHeight = 0;
    // This is the y of firstRow. Rows above firstRow fall above it, which the item clip in
    // paintPlanner then hides.
    double rowsTop = 0;
    double rowsBottom = 0;
    int firstRow = 0;
    int endRow = RowCount;
    // These defaults are overwritten by screenFrame, headerFrame and paint, each of which sets the
    // row height and gutter from the measured font.
    double rowHeight = 22;
    double gutter = 50;
    int columns = 1;

    // For example, with rowsTop 0, firstRow 14 and rows 22 high, row 16 starts at 44.
    double rowY(int row) const { return rowsTop + (row - firstRow) * rowHeight; }
    double columnX(int column) const
    {
        // The days share the width right of the gutter, and flooring keeps each boundary on a
        // whole pixel. With left 0, gutter 50, daysRight 750 and 3 columns, the span is 700 and
        // the boundaries are 50, 283, 516 and 750.
        const double span = daysRight - left - gutter;
        return left + gutter + std::floor(column * span / columns);
    }
};

// The title bar with the previous and next buttons and the day headers, in
// the scroll area's top margin; painted by the planner's one routine.
class PlannerHeader : public QWidget
{
public:
    // The header is a child of the planner and does not own it. It only paints; the planner
    // positions it in updateGeometries.
    explicit PlannerHeader(Planner *planner)
        : QWidget(planner)
        , m_planner(planner)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // headerFrame has no rows, so paintPlanner returns after the title and headers.
        m_planner->paintPlanner(painter, m_planner->headerFrame(),
                                Planner::Title | Planner::Headers | Planner::OnScreen);
    }

private:
    Planner *m_planner;
};

Planner::Planner(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_header(new PlannerHeader(this))
    , m_previous(new QToolButton(m_header))
    , m_next(new QToolButton(m_header))
    , m_itemMenu(new QMenu(this))
    , m_firstDate(QDate::currentDate())
{
    // StrongFocus lets the planner receive Ins, Canc, arrow and page keys after a click or a tab.
    setFocusPolicy(Qt::StrongFocus);
    // The columns stretch to the viewport's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintPlanner fills the viewport itself (gutter, bands, rows and the area below the last
    // row), so Qt does not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_itemMenu->setObjectName(u"itemMenu"_s);

    const auto setUp = [&](QToolButton *button, const QString &name, bool left, const QString &hint) {
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        // A white arrow straight on the title bar, whatever the style.
        button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"
                              "QToolButton:hover { background: rgba(255, 255, 255, 50); border-radius: 3px; }"_s);
        // The arrow is drawn into a 16 × 16 transparent pixmap and points left or right by the
        // flag. The icon size set later in updateGeometries scales it to the title bar.
        QPixmap arrow(16, 16);
        arrow.fill(Qt::transparent);
        QPainter painter(&arrow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPolygon(left ? QPolygonF{QPointF(11, 3), QPointF(11, 13), QPointF(4, 8)}
                                 : QPolygonF{QPointF(5, 3), QPointF(5, 13), QPointF(12, 8)});
        painter.end();
        button->setIcon(QIcon(arrow));
    };
    setUp(m_previous, u"previousButton"_s, true, u"Precedente"_s);
    setUp(m_next, u"nextButton"_s, false, u"Successivo"_s);
    connect(m_previous, &QToolButton::clicked, this, &Planner::goPrevious);
    connect(m_next, &QToolButton::clicked, this, &Planner::goNext);

    // The scroll bar's value counts rows, not pixels, so one step moves one row.
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The user's top row is remembered except while updateGeometries changes the range. A
        // shrinking range that clamps the value would otherwise lose it; when the range grows
        // again, updateGeometries restores it.
        if (!m_adjustingRange)
            m_wantedTopRow = value;
    });
    // The metrics come first so that the scroll range exists before setTopRow moves into it.
    updateMetrics();
    setTopRow(FirstWorkingRow);
}

Planner::~Planner() = default;

void Planner::setModel(PlannerModel *model)
{
    if (m_model == model)
        return;
    // Only the old model's connections to this planner are dropped.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &PlannerModel::changed, this, &Planner::modelChanged);
    // This is called with a null model too, so the segments and any item selection are cleared.
    modelChanged();
}

QString Planner::titleText()
{
    return u"  Agenda: premere \"Ins\" per inserire - \"Canc\" per cancellare"_s;
}

QString Planner::headerText(const QDate &day)
{
    return locale_it::formatDayDate(day);
}

QString Planner::itemText(const PlannerItem &item)
{
    // The note box keeps bare line feeds: each becomes the line break the
    // planner draws, on screen and on paper.
    QString notes = item.notes;
    // CRLF is reduced to LF before lone CRs become LF, or each CRLF would turn into two breaks.
    // Then every LF becomes CRLF. For example "a\r\nb\rc\n" becomes "a\nb\nc\n" and then
    // "a\r\nb\r\nc\r\n".
    notes.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
    // The CRLF between parts is what wordLines splits on into paragraphs. The customer is cut to
    // 60 characters and the plate to 15.
    return item.caption + u"\r\n"_s + item.customer.left(60) + u"\r\n"_s + item.plate.left(15) + u"\r\n"_s + notes;
}

QString Planner::timeSpanText(const PlannerItem &item)
{
    return item.start.time().toString(u"HH:mm"_s) + u" - "_s + item.end.time().toString(u"HH:mm"_s);
}

QString Planner::summaryText(const PlannerItem &item)
{
    QStringList parts;
    // Blank parts are skipped, and simplified() folds any line breaks inside a part into single
    // spaces, so the summary fits on one line.
    for (const QString &part : {item.caption, item.customer.left(60), item.plate.left(15)})
        if (!part.trimmed().isEmpty())
            parts << part.simplified();
    return parts.join(u" · "_s);
}

QString Planner::toolTipText(const PlannerItem &item)
{
    QStringList lines{timeSpanText(item)};
    // The time span always leads, and blank lines such as empty notes are left out.
    for (const QString &line : itemText(item).split(u"\r\n"_s))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines.join(u'\n');
}

bool Planner::viewportEvent(QEvent *event)
{
    // The tooltip is answered here and the event is consumed, so the base class never shows one.
    // Pointing off any item hides the current tip.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<qint64> key = itemAt(help->pos());
        const PlannerItem *item = key && m_model ? m_model->item(*key) : nullptr;
        if (item)
            QToolTip::showText(help->globalPos(), toolTipText(*item), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void Planner::setFirstDate(const QDate &date)
{
    // An invalid or unchanged date does nothing, so no viewChanged is emitted.
    if (!date.isValid() || date == m_firstDate)
        return;
    m_firstDate = date;
    viewMoved();
}

void Planner::setDayCount(int days)
{
    // Values outside 1 to 7 are clamped rather than rejected.
    days = std::clamp(days, 1, 7);
    if (days == m_dayCount)
        return;
    m_dayCount = days;
    viewMoved();
}

void Planner::goPrevious()
{
    // A one-day view steps a day, and every wider view steps a week.
    setFirstDate(m_firstDate.addDays(m_dayCount == 1 ? -1 : -7));
    emit movedPrevious();
}

void Planner::goNext()
{
    setFirstDate(m_firstDate.addDays(m_dayCount == 1 ? 1 : 7));
    emit movedNext();
}

int Planner::topRow() const
{
    // This can differ from m_wantedTopRow when the viewport is too tall for the scroll range.
    return verticalScrollBar()->value();
}

void Planner::setTopRow(int row)
{
    // The requested row is clamped to existing rows, and the scroll bar clamps it again to its own
    // range.
    m_wantedTopRow = std::clamp(row, 0, RowCount - 1);
    verticalScrollBar()->setValue(m_wantedTopRow);
}

QDateTime Planner::rowStart(int column, int row) const
{
    // The row is counted in seconds from the column's midnight. selectionEnd passes the row after
    // the selection to get its end boundary.
    return QDateTime(dateOfColumn(column), QTime(0, 0)).addSecs(qint64(row) * MinutesPerRow * 60);
}

// Sizes follow the font, so the rows fit their text at any font size.
void Planner::updateMetrics()
{
    QFont base = font();
    // QFontInfo gives the real pixel size even for a font set in points. Fixing the pixel size
    // lets painting and printing use the same metrics, with 8 pixels as the lower limit.
    m_fontPixels = std::max(8, QFontInfo(base).pixelSize());
    base.setPixelSize(m_fontPixels);
    QFont bold = base;
    bold.setBold(true);
    const QFontMetrics fm(base);
    m_rowHeight = fm.height() + 8;
    m_headerHeight = fm.height() + 10;
    m_titleHeight = QFontMetrics(bold).height() + 10;
    m_gutterWidth = fm.horizontalAdvance(u"00:00"_s) + 16;
    // The top margin makes room for the header widget above the viewport.
    setViewportMargins(0, m_titleHeight + m_headerHeight, 0, 0);
    updateGeometries();
}

void Planner::updateGeometries()
{
    // Over the viewport only: the vertical scroll bar runs the full height
    // at the right.
    const QRect area = contentsRect();
    const int width = viewport()->width();
    m_header->setGeometry(area.x(), area.y(), width, m_titleHeight + m_headerHeight);
    // The arrow buttons are squares 4 pixels smaller than the title bar, set 2 pixels in from the
    // header's corners.
    const int side = m_titleHeight - 4;
    m_previous->setGeometry(2, 2, side, side);
    m_next->setGeometry(width - side - 2, 2, side, side);
    m_previous->setIconSize(QSize(side - 4, side - 4));
    m_next->setIconSize(QSize(side - 4, side - 4));

    // Only whole rows count as visible. If RowCount were 48 and a 230-pixel viewport held 10 rows
    // of 22, the range would be 0 to 38, so the last row can reach the bottom.
    const int visible = std::max(1, viewport()->height() / m_rowHeight);
    m_adjustingRange = true;
    verticalScrollBar()->setRange(0, std::max(0, RowCount - visible));
    verticalScrollBar()->setPageStep(visible);
    // Setting the remembered row again restores it once the range is large enough. The guard keeps
    // any clamping here from overwriting it.
    verticalScrollBar()->setValue(m_wantedTopRow);
    m_adjustingRange = false;
    m_header->update();
    viewport()->update();
}

void Planner::modelChanged()
{
    // The item layout and the per-item text cache depend on the model. Static texts and pixmaps do
    // not, so they are kept.
    m_layoutDirty = true;
    clearCaches(false);
    // The selection survives a model change only while its item still exists.
    if (m_selectedItem && (!m_model || !m_model->item(*m_selectedItem)))
        setSelectedItem(std::nullopt);
    viewport()->update();
}

void Planner::viewMoved()
{
    // New dates or a new day count give the columns other days, so both selections are dropped and
    // the header is repainted for its dates.
    m_layoutDirty = true;
    clearCaches(false);
    clearCellSelection();
    setSelectedItem(std::nullopt);
    m_header->update();
    viewport()->update();
    emit viewChanged();
}

// ensureLayout is const but rebuilds the mutable segment list. It is called lazily before painting
// and before every hit test.
void Planner::ensureLayout() const
{
    if (!m_layoutDirty)
        return;
    m_layoutDirty = false;
    m_segments.clear();
    if (!m_model)
        return;
    std::vector<Segment> day;
    std::vector<int> laneEnds;
    for (int column = 0; column < m_dayCount; ++column) {
        const QDate date = dateOfColumn(column);
        day.clear();
        for (const PlannerItem *item : m_model->itemsOn(date)) {
            QDate first, last;
            // An item spanning several days covers whole columns between its first and last day.
            // Only the first day is trimmed by the start time, and only the last day by the end
            // time.
            PlannerModel::coveredDays(*item, &first, &last);
            int top = 0;
            int bottom = RowCount;
            if (!item->allDay) {
                if (date == first)
                    top = rowFloor(item->start.time());
                if (date == last && item->end.isValid() && item->end.date() == date)
                    bottom = rowCeil(item->end.time());
                top = std::min(top, RowCount - 1);
                // An item starting in the last row, or ending at or before its start, still gets
                // one row. With half-hour rows, a 10:00 to 10:00 item has top 20 and ceil 20, so
                // its bottom is clamped to 21.
                bottom = std::clamp(bottom, top + 1, RowCount); // at least one row
            }
            // The lane and lane count are placeholders that the packing below fills in.
            day.push_back({item, column, top, bottom, 0, 1});
        }
        // Longer items first among those starting on the same row, so the
        // lanes pack; the model's order (start, key) breaks the remaining ties.
        std::stable_sort(day.begin(), day.end(), [](const Segment &a, const Segment &b) {
            // Earlier rows come first, and for the same row the later end comes first.
            return a.top != b.top ? a.top < b.top : a.bottom > b.bottom;
        });
        // Items whose rows overlap, directly or through others, share the
        // column's width: each takes the first lane free at its top row.
        size_t clusterBegin = 0;
        // At -1 the first segment opens a new cluster at once; closing the empty cluster before it
        // does nothing.
        int clusterBottom = -1;
        laneEnds.clear();
        const auto closeCluster = [&](size_t end) {
            for (size_t i = clusterBegin; i < end; ++i)
                day[i].lanes = static_cast<int>(laneEnds.size());
            laneEnds.clear();
            clusterBegin = end;
        };
        // laneEnds holds the bottom row of the last segment in each lane, and a lane is free when
        // that end is at or above the new top. For example, A 18–22, B 19–20 and C 20–24: A takes
        // lane 0, B takes lane 1, and C reuses lane 1 (its end of 20 is not past 20). All three
        // share one cluster and get 2 lanes.
        for (size_t i = 0; i < day.size(); ++i) {
            Segment &s = day[i];
            if (s.top >= clusterBottom)
                closeCluster(i);
            size_t lane = 0;
            while (lane < laneEnds.size() && laneEnds[lane] > s.top)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(s.bottom);
            else
                laneEnds[lane] = s.bottom;
            s.lane = static_cast<int>(lane);
            clusterBottom = std::max(clusterBottom, s.bottom);
        }
        // The last cluster of the day gets its lane count here.
        closeCluster(day.size());
        m_segments.insert(m_segments.end(), day.begin(), day.end());
    }
}

Planner::Frame Planner::screenFrame() const
{
    Frame f;
    f.width = viewport()->width();
    f.daysRight = f.width;
    f.rowsBottom = viewport()->height();
    f.firstRow = topRow();
    // The partly shown last row is included by rounding up. With a 230-pixel viewport and 22-pixel
    // rows, (230 + 21) / 22 gives 11 rows.
    f.endRow = std::min(RowCount, f.firstRow + (viewport()->height() + m_rowHeight - 1) / m_rowHeight);
    f.rowHeight = m_rowHeight;
    f.gutter = m_gutterWidth;
    f.columns = m_dayCount;
    return f;
}

Planner::Frame Planner::headerFrame() const
{
    Frame f;
    f.width = m_header->width();
    // The column edges come from the viewport's width, so the headers line up with the cells below
    // them.
    f.daysRight = viewport()->width();
    f.titleHeight = m_titleHeight;
    f.headerTop = m_titleHeight;
    f.headerHeight = m_headerHeight;
    f.rowsTop = f.rowsBottom = m_titleHeight + m_headerHeight;
    // With no rows, paintPlanner stops after the title and headers.
    f.firstRow = f.endRow = 0;
    f.rowHeight = m_rowHeight;
    f.gutter = m_gutterWidth;
    f.columns = m_dayCount;
    return f;
}

QRectF Planner::segmentRect(const Frame &f, const Segment &s) const
{
    // A strip on the right of each column stays free, so the cells beside
    // a busy column can still be selected.
    const double left = f.columnX(s.column) + 2;
    const double right = f.columnX(s.column + 1) - 8;
    // Each lane is an equal share of the column, and each lane's right edge steps back one pixel
    // to leave a gap. For columnX 50 and 283 with two lanes, left is 52, right is 275, and the
    // lanes span 52–162 and 163–274.
    const double lane = (right - left) / s.lanes;
    const double x = std::floor(left + s.lane * lane);
    const double x2 = std::floor(left + (s.lane + 1) * lane) - 1;
    // One pixel off the height keeps the row line under the item visible.
    return QRectF(x, f.rowY(s.top), x2 - x, f.rowY(s.bottom) - f.rowY(s.top) - 1);
}

QRect Planner::cellRect(int column, int row) const
{
    const Frame f = screenFrame();
    const int x = static_cast<int>(f.columnX(column));
    const int x2 = static_cast<int>(f.columnX(column + 1));
    return QRect(x, static_cast<int>(f.rowY(row)), x2 - x, m_rowHeight);
}

std::vector<QRect> Planner::itemRects(qint64 key) const
{
    ensureLayout();
    const Frame f = screenFrame();
    std::vector<QRect> rects;
    for (const Segment &s : m_segments)
        if (s.item->key == key)
            rects.push_back(segmentRect(f, s).toRect());
    return rects;
}

QRect Planner::itemRect(qint64 key) const
{
    const std::vector<QRect> rects = itemRects(key);
    return rects.empty() ? QRect() : rects.front();
}

namespace {

// The boxes inside an item: its caption band with the picture on the left
// and the delete button on the right, and the text below the band.
struct ItemBoxes
{
    QRectF band;
    QRectF image;
    QRectF deleteButton;
    QRectF span;
    QRectF text;
};

ItemBoxes itemBoxes(const QRectF &r, double bandHeight, bool withDeleteButton)
{
    ItemBoxes b;
    b.band = QRectF(r.left(), r.top(), r.width(), std::min(bandHeight, r.height()));
    // The side is the band height less 2 pixels above and 2 below. It shrinks with an item shorter
    // than the band and never goes below zero.
    const double side = std::max(0.0, std::min(b.band.height(), bandHeight) - 4);
    double spanLeft = r.left() + 3;
    double spanRight = r.right() - 3;
    // A narrow item gives up its picture first and its delete button last.
    if (r.width() >= side * 5) {
        b.image = QRectF(r.left() + 3, r.top() + 2, side, side);
        spanLeft = b.image.right() + 3;
    }
    if (withDeleteButton && r.width() >= side * 2.5) {
        b.deleteButton = QRectF(r.right() - 3 - side, r.top() + 2, side, side);
        spanRight = b.deleteButton.left() - 2;
    }
    // The time span fills the band between the picture and the button.
    b.span = QRectF(spanLeft, r.top(), std::max(0.0, spanRight - spanLeft), b.band.height());
    b.text = QRectF(r.left() + 4, b.band.bottom() + 1, r.width() - 8, r.bottom() - b.band.bottom() - 2);
    return b;
}

} // namespace

void Planner::paintItem(QPainter &p, const Frame &f, const Segment &s, int parts) const
{
    const PlannerItem &item = *s.item;
    const QRectF r = segmentRect(f, s);
    // Slivers under 2 pixels in either direction are not drawn at all.
    if (r.width() < 2 || r.height() < 2)
        return;
    // Only the screen shows the selection, so a printed page has no selection outline.
    const bool selected = (parts & OnScreen) && m_selectedItem == item.key;
    const QColor color = item.labelColor.isValid() ? item.labelColor : QColor(Qt::white);
    const QColor edge = color.darker(170);
    const double radius = std::min(4.0, r.width() / 4);

    const QColor shadow(0, 0, 0, 60);
    // The shadow is two 2-pixel strips right and below, drawn before the box so the box covers
    // their ends.
    p.fillRect(QRectF(r.right() + 1, r.top() + 3, 2, r.height()), shadow);
    p.fillRect(QRectF(r.left() + 3, r.bottom() + 1, r.width() - 2, 2), shadow);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(color);
    p.setPen(QPen(selected ? QColor(Qt::black) : edge, selected ? 2 : 1));
    // The half-pixel inset puts the 1-pixel outline on whole pixels. radius is at most 4 and at
    // most a quarter of the width.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // The band is 4 pixels shorter than a row. The delete button exists only on screen, which is
    // also what segmentAt assumes when it hits the button.
    const ItemBoxes b = itemBoxes(r, m_rowHeight - 4, parts & OnScreen);
    if (b.band.height() < r.height()) {
        p.setPen(QPen(edge, 1));
        p.drawLine(QPointF(r.left() + 1, b.band.bottom() + 0.5), QPointF(r.right() - 1, b.band.bottom() + 0.5));
    }
    if (!b.image.isEmpty()) {
        // The screen uses a pixmap cached per picture. The page draws the vectors, so it stays
        // sharp at the printer's scale.
        const int image = m_model->imageIndex(item.key);
        if (parts & OnScreen)
            p.drawPixmap(b.image.topLeft(), imagePixmap(image, static_cast<int>(b.image.width())));
        else
            drawPlannerImage(p, b.image, image);
    }
    const QColor textColor = textColorOn(color, selected);
    if (!b.deleteButton.isEmpty()) {
        p.setPen(QPen(textColor, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF x = b.deleteButton.adjusted(3, 3, -3, -3);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setPen(textColor);
    const QFontMetricsF metrics(p.font());
    // When a text line fits under the band, the span goes in the band and the text below it.
    // Otherwise the band carries everything.
    if (b.text.height() >= metrics.height()) {
        if (b.span.width() > 4)
            paintTimeSpan(p, item, b.span, parts & OnScreen);
        if (b.text.width() > 4)
            paintItemText(p, s, b.text, parts & OnScreen);
    } else if (b.span.width() > 4) {
        // No room under the band (one half hour): the start, then as much of
        // subject, customer and plate as fits, in the band.
        const QString start = item.start.time().toString(u"HH:mm"_s);
        const double startWidth = metrics.horizontalAdvance(start);
        if (startWidth <= b.span.width())
            p.drawText(b.span, Qt::AlignLeft | Qt::AlignVCenter, start);
        // The rest begins one average character after the start's width, even when the start did
        // not fit.
        const QRectF rest = b.span.adjusted(startWidth + metrics.averageCharWidth(), 0, 0, 0);
        const QStringList summary = wordLines(summaryText(item), metrics, rest.width(), 1);
        if (rest.width() > 4 && !summary.isEmpty())
            p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, summary.first());
    }
}

void Planner::paintItemText(QPainter &p, const Segment &s, const QRectF &box, bool onScreen) const
{
    const auto make = [&] {
        const QFontMetricsF metrics(p.font());
        // Only whole lines count: a 40-pixel box with 15-pixel spacing holds 2.
        const int fit = std::max(0, static_cast<int>(box.height() / metrics.lineSpacing()));
        return wordLines(itemText(*s.item), metrics, box.width(), fit);
    };
    const auto draw = [&](const QStringList &lines) {
        const QFontMetricsF metrics(p.font());
        for (qsizetype i = 0; i < lines.size(); ++i)
            p.drawText(QPointF(box.left(), box.top() + metrics.ascent() + metrics.lineSpacing() * double(i)), lines[i]);
    };
    if (!onScreen) {
        draw(make());
        return;
    }
    // A day count of at most 7 keeps the column below 8, so each column of an item has its own
    // entry. The entry is rebuilt only when the box changes size or holds no lines.
    TextBlock &block = m_textBlocks[quint64(s.item->key) * 8 + quint64(s.column)];
    if (block.box != box.size() || block.lines.isEmpty()) {
        block.lines = make();
        block.box = box.size();
    }
    draw(block.lines);
}

QStringList Planner::wordLines(const QString &text, const QFontMetricsF &metrics, double width, int maxLines)
{
    // The wrap is greedy within each CRLF paragraph. Words wider than the line are elided on their
    // own, and empty paragraphs stay as blank lines.
    const auto fits = [&](const QString &line) { return metrics.horizontalAdvance(line) <= width; };
    QStringList lines;
    bool more = false;
    const auto add = [&](const QString &line) {
        // Lines past maxLines are dropped, and more records that something non-blank was lost.
        if (lines.size() < maxLines)
            lines << line;
        else if (!line.isEmpty())
            more = true;
    };
    for (const QString &paragraph : text.split(u"\r\n"_s)) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString joined = line.isEmpty() ? word : line + u' ' + word;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.isEmpty())
                add(line);
            line = fits(word) ? word : metrics.elidedText(word, Qt::ElideRight, width);
        }
        add(line);
    }
    // Trailing blank lines are dropped so they do not decide where the ellipsis goes.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (more && !lines.isEmpty()) {
        // The last line says that the text goes on, after a whole word.
        QString &last = lines.last();
        // Whole words are cut until the ellipsis fits, or the text is elided when one word is
        // left. With room for five fixed-width characters and maxLines 1, "aa bb cc" gives "aa
        // bb", which becomes "aa…".
        while (!fits(last + u'…') && last.contains(u' '))
            last.truncate(last.lastIndexOf(u' '));
        last = fits(last + u'…') ? last + u'…' : metrics.elidedText(last + u'…', Qt::ElideRight, width);
    }
    return lines;
}

// "09:00 - 10:30", or only the start where the item is too narrow for both.
void Planner::paintTimeSpan(QPainter &p, const PlannerItem &item, const QRectF &box, bool onScreen) const
{
    // The full span is tried first, then the start alone. If neither fits, nothing is drawn.
    const QString texts[] = {timeSpanText(item), item.start.time().toString(u"HH:mm"_s)};
    for (const QString &text : texts) {
        if (onScreen) {
            const QStaticText &st = staticText(text, p.font());
            if (st.size().width() > box.width())
                continue;
            p.drawStaticText(QPointF(box.left(), box.top() + (box.height() - st.size().height()) / 2), st);
        } else {
            if (p.fontMetrics().horizontalAdvance(text) > box.width())
                continue;
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        return;
    }
}

const QStaticText &Planner::staticText(const QString &text, const QFont &font) const
{
    // paintPlanner sets one pixel size, so the cache keys only on the bold flag and the text. A
    // font change clears the cache through clearCaches(true).
    const QString key = (font.bold() ? u"B:"_s : u"N:"_s) + text;
    auto it = m_staticTexts.find(key);
    if (it == m_staticTexts.end()) {
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
        it = m_staticTexts.insert(key, st);
    }
    return *it;
}

const QPixmap &Planner::imagePixmap(int index, int side) const
{
    // There is one cached pixmap per picture. It is redrawn when its device width changes: a
    // 14-pixel side at ratio 2 needs a 28-pixel pixmap.
    QPixmap &pixmap = m_imagePixmaps[std::clamp(index, 0, ImageCount - 1)];
    const qreal ratio = devicePixelRatioF();
    if (pixmap.isNull() || pixmap.width() != qRound(side * ratio)) {
        pixmap = QPixmap(qRound(side * ratio), qRound(side * ratio));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawPlannerImage(painter, QRectF(0, 0, side, side), index);
    }
    return pixmap;
}

void Planner::clearCaches(bool all) const
{
    // Text blocks depend on the items and sizes, so they always go. Static texts and pictures
    // depend only on the font and the device ratio.
    m_textBlocks.clear();
    if (!all)
        return;
    m_staticTexts.clear();
    for (QPixmap &pixmap : m_imagePixmaps)
        pixmap = QPixmap();
}

// The one routine behind the screen and the printed page.
void Planner::paintPlanner(QPainter &p, const Frame &f, int parts) const
{
    // The pixel size set in updateMetrics is used for every surface, so the scaled page uses the
    // screen's metrics.
    QFont base = font();
    base.setPixelSize(m_fontPixels);
    QFont bold = base;
    bold.setBold(true);
    p.setFont(base);
    const double rowsRight = f.daysRight;

    if (parts & Title) {
        const QRectF bar(f.left, f.titleTop, f.width, f.titleHeight);
        p.fillRect(bar, titleColor);
        p.setFont(bold);
        p.setPen(Qt::white);
        // The text starts past the left button and stops before the right one; each button fits
        // inside one title-bar height.
        p.drawText(bar.adjusted(f.titleHeight + 2, 0, -f.titleHeight, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   titleText());
        p.setFont(base);
    }

    if (parts & Headers) {
        const QRectF strip(f.left, f.headerTop, f.width, f.headerHeight);
        p.fillRect(strip, headerColor);
        p.setPen(hourLine);
        p.drawLine(QPointF(f.left, strip.bottom() - 0.5), QPointF(f.left + f.width, strip.bottom() - 0.5));
        for (int c = 0; c < f.columns; ++c) {
            const double x = f.columnX(c);
            const QRectF cell(x, f.headerTop, f.columnX(c + 1) - x, f.headerHeight);
            p.setPen(columnLine);
            p.drawLine(QPointF(x + 0.5, cell.top()), QPointF(x + 0.5, cell.bottom()));
            p.setPen(Qt::black);
            // Long day names are elided to the column width less 4 pixels.
            const QString text = p.fontMetrics().elidedText(headerText(dateOfColumn(c)), Qt::ElideRight,
                                                            static_cast<int>(cell.width()) - 4);
            p.drawText(cell, Qt::AlignCenter, text);
        }
    }

    // A frame with no rows, as from headerFrame, ends here.
    if (f.endRow <= f.firstRow)
        return;
    const double top = f.rowY(f.firstRow);
    const double bottom = f.rowY(f.endRow);
    const double daysLeft = f.columnX(0);

    if (parts & Gutter) {
        p.fillRect(QRectF(f.left, top, f.gutter, bottom - top), gutterColor);
        for (int row = f.firstRow; row < f.endRow; ++row) {
            const double y = f.rowY(row);
            // Even rows start an hour and get a bold, black label. The half-hour rows between are
            // grey.
            const bool hour = row % 2 == 0;
            p.setFont(hour ? bold : base);
            p.setPen(hour ? QColor(Qt::black) : QColor(0x60, 0x60, 0x60));
            if (parts & OnScreen) {
                const QStaticText &label = staticText(rowLabel(row), p.font());
                p.drawStaticText(QPointF(f.left + f.gutter - 6 - label.size().width(),
                                         y + (f.rowHeight - label.size().height()) / 2),
                                 label);
            } else {
                p.drawText(QRectF(f.left, y, f.gutter - 6, f.rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                           rowLabel(row));
            }
            p.setPen(row % 2 == 1 ? hourLine : halfHourLine);
            const double lineY = y + f.rowHeight - 0.5;
            // The line under an odd row closes an hour and runs across the whole gutter. The line
            // under a half hour starts half way across.
            p.drawLine(QPointF(row % 2 == 1 ? f.left : f.left + f.gutter / 2, lineY), QPointF(daysLeft, lineY));
        }
        p.setFont(base);
        p.setPen(columnLine);
        p.drawLine(QPointF(daysLeft - 0.5, top), QPointF(daysLeft - 0.5, bottom));
    }

    if (parts & Cells) {
        // Silver before 07:00 and from 20:00, white between.
        const auto band = [&](int from, int to, const QColor &color) {
            from = std::max(from, f.firstRow);
            to = std::min(to, f.endRow);
            if (from < to)
                p.fillRect(QRectF(daysLeft, f.rowY(from), rowsRight - daysLeft, f.rowY(to) - f.rowY(from)), color);
        };
        band(0, FirstWorkingRow, silver);
        band(FirstWorkingRow, EndWorkingRow, workingColor);
        band(EndWorkingRow, RowCount, silver);
        // The cell selection is drawn on screen only, clipped to the frame's rows.
        if ((parts & OnScreen) && hasCellSelection()) {
            const int from = std::max(selectionFirstRow(), f.firstRow);
            const int to = std::min(selectionLastRow() + 1, f.endRow);
            if (from < to)
                p.fillRect(QRectF(f.columnX(m_selColumn), f.rowY(from),
                                  f.columnX(m_selColumn + 1) - f.columnX(m_selColumn), f.rowY(to) - f.rowY(from)),
                           selectionColor);
        }
        for (int row = f.firstRow; row < f.endRow; ++row) {
            const double lineY = f.rowY(row) + f.rowHeight - 0.5;
            p.setPen(row % 2 == 1 ? hourLine : halfHourLine);
            p.drawLine(QPointF(daysLeft, lineY), QPointF(rowsRight, lineY));
        }
        p.setPen(columnLine);
        for (int c = 1; c < f.columns; ++c) {
            const double x = f.columnX(c) + 0.5;
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
        }
    }
    if (bottom < f.rowsBottom) // below the last row, when scrolled to the end
        p.fillRect(QRectF(f.left, bottom, f.width, f.rowsBottom - bottom), palette().window());

    if ((parts & Items) && m_model) {
        ensureLayout();
        p.save();
        // The clip keeps items scrolled partly out of view from spilling over the gutter or the
        // header. Only segments that reach a drawn row are painted.
        p.setClipRect(QRectF(daysLeft, top, rowsRight - daysLeft, bottom - top));
        for (const Segment &s : m_segments)
            if (s.bottom > f.firstRow && s.top < f.endRow)
                paintItem(p, f, s, parts);
        p.restore();
    }
}

void Planner::paint(QPainter &painter, const QRect &target) const
{
    if (target.isEmpty())
        return;
    // Laid out at the screen's sizes, then scaled so that every row fits the
    // target's height; the width follows the target's shape.
    Frame f;
    f.titleHeight = m_titleHeight;
    f.headerTop = m_titleHeight;
    f.headerHeight = m_headerHeight;
    f.rowsTop = m_titleHeight + m_headerHeight;
    f.rowHeight = m_rowHeight;
    f.rowsBottom = f.rowsTop + RowCount * f.rowHeight;
    f.gutter = m_gutterWidth;
    f.columns = m_dayCount;
    // Every row fits the target's height. A target 1000 high against a laid-out height of 1100
    // gives a scale of about 0.909, and a target 800 wide then has a logical width of 880.
    const double scale = target.height() / f.rowsBottom;
    f.width = f.daysRight = target.width() / scale;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(0, 0, f.width, f.rowsBottom));
    // Without OnScreen there is no selection, no delete button and no caches, and the frame's
    // default rows cover the whole day.
    paintPlanner(painter, f, Title | Headers | Gutter | Cells | Items);
    painter.restore();
}

void Planner::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The title and headers are painted by the header widget, not here.
    paintPlanner(painter, screenFrame(), Gutter | Cells | Items | OnScreen);
}

void Planner::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void Planner::scrollContentsBy(int, int)
{
    // The frame follows topRow, so the viewport is repainted instead of having its pixels shifted.
    viewport()->update();
}

void Planner::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layoutDirty = true;
        // Every cache depends on the font, and the layout is rebuilt for the new row sizes.
        clearCaches(true);
        updateMetrics();
    }
}

const Planner::Segment *Planner::segmentAt(const QPoint &pos, ItemPart *part) const
{
    ensureLayout();
    const Frame f = screenFrame();
    // The search runs backwards, so the segment painted last, which is on top, wins.
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it) {
        if (it->bottom <= f.firstRow || it->top >= f.endRow)
            continue;
        const QRectF r = segmentRect(f, *it);
        // The extra pixel takes in the right and bottom edge of the box.
        if (!r.adjusted(0, 0, 1, 1).contains(pos))
            continue;
        if (part) {
            // The parts are found with the delete button included, as on screen, each grown by a
            // pixel.
            const ItemBoxes b = itemBoxes(r, m_rowHeight - 4, true);
            *part = b.deleteButton.adjusted(-1, -1, 1, 1).contains(pos) ? ItemPart::DeleteButton
                    : b.image.adjusted(-1, -1, 1, 1).contains(pos)      ? ItemPart::Image
                                                                        : ItemPart::Body;
        }
        return &*it;
    }
    if (part)
        *part = ItemPart::None;
    return nullptr;
}

std::optional<qint64> Planner::itemAt(const QPoint &viewportPos, ItemPart *part) const
{
    const Segment *s = segmentAt(viewportPos, part);
    return s ? std::optional<qint64>(s->item->key) : std::nullopt;
}

bool Planner::cellAt(const QPoint &pos, int *column, int *row) const
{
    const Frame f = screenFrame();
    // Points left of the first column, at or past the right edge, or above the viewport are not
    // cells.
    if (pos.x() < f.columnX(0) || pos.x() >= f.daysRight || pos.y() < 0)
        return false;
    const int r = f.firstRow + pos.y() / m_rowHeight;
    // A point below the last row is not a cell.
    if (r >= RowCount)
        return false;
    int c = 0;
    while (c + 1 < m_dayCount && pos.x() >= f.columnX(c + 1))
        ++c;
    *column = c;
    *row = r;
    return true;
}

void Planner::setCellSelection(int column, int firstRow, int lastRow)
{
    if (column < 0 || column >= m_dayCount) {
        clearCellSelection();
        return;
    }
    m_selColumn = column;
    // The anchor and cursor are kept apart, so the cursor can sit above or below the anchor. Both
    // are clamped to existing rows.
    m_selAnchor = std::clamp(firstRow, 0, RowCount - 1);
    m_selCursor = std::clamp(lastRow, 0, RowCount - 1);
    viewport()->update();
    emit cellSelectionChanged();
}

void Planner::clearCellSelection()
{
    // A column of -1 means no cell selection, so clearing twice emits only once.
    if (m_selColumn < 0)
        return;
    m_selColumn = -1;
    viewport()->update();
    emit cellSelectionChanged();
}

QDateTime Planner::selectionStart() const
{
    return hasCellSelection() ? rowStart(m_selColumn, selectionFirstRow()) : QDateTime();
}

QDateTime Planner::selectionEnd() const
{
    // The end is the start of the row after the last selected one, so a single row gives a span of
    // one row.
    return hasCellSelection() ? rowStart(m_selColumn, selectionLastRow() + 1) : QDateTime();
}

void Planner::setSelectedItem(std::optional<qint64> key)
{
    // A key the model does not know counts as no selection.
    if (key && (!m_model || !m_model->item(*key)))
        key.reset();
    if (key == m_selectedItem)
        return;
    m_selectedItem = key;
    viewport()->update();
    emit itemSelectionChanged();
}

void Planner::ensureRowVisible(int row)
{
    // Only whole rows count as visible, so a row cut off at the bottom scrolls into full view.
    const int visible = std::max(1, viewport()->height() / m_rowHeight);
    if (row < topRow())
        setTopRow(row);
    else if (row >= topRow() + visible)
        setTopRow(row - visible + 1);
}

void Planner::moveCursor(int column, int row, bool extend)
{
    column = std::clamp(column, 0, m_dayCount - 1);
    row = std::clamp(row, 0, RowCount - 1);
    // Extending works only within the selected column. Anything else starts a new one-row
    // selection at the cursor.
    if (!extend || !hasCellSelection() || column != m_selColumn)
        setCellSelection(column, row, row);
    else
        setCellSelection(column, m_selAnchor, row);
    ensureRowVisible(row);
}

void Planner::emitNewItemRequest()
{
    if (hasCellSelection())
        emit newItemRequested(selectionStart(), selectionEnd());
}

void Planner::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    ItemPart part;
    if (const Segment *s = segmentAt(pos, &part)) {
        const qint64 key = s->item->key;
        setSelectedItem(key);
        // A click on the picture steps to the next of the ImageCount pictures, wrapping to the
        // first.
        if (event->button() == Qt::LeftButton && part == ItemPart::Image && m_model) {
            m_model->setImageIndex(key, (m_model->imageIndex(key) + 1) % ImageCount);
            emit itemImageClicked(key);
        } else if (event->button() == Qt::LeftButton && part == ItemPart::DeleteButton) {
            // Deletion waits for the release, so moving off the button before releasing cancels
            // it.
            m_pressedDelete = key;
        }
        // A press on an item never starts a cell selection beneath it.
        return;
    }
    int column, row;
    if (event->button() != Qt::LeftButton || !cellAt(pos, &column, &row))
        return;
    setSelectedItem(std::nullopt);
    moveCursor(column, row, event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void Planner::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || !hasCellSelection())
        return;
    const int y = qRound(event->position().y());
    int row;
    // Above or below the viewport the cursor goes one row past the visible rows, and
    // ensureRowVisible then scrolls one row per move.
    if (y < 0)
        row = topRow() - 1; // dragging above the rows scrolls them
    else if (y >= viewport()->height())
        row = topRow() + viewport()->height() / m_rowHeight;
    else
        row = topRow() + y / m_rowHeight;
    moveCursor(m_selColumn, row, true);
}

void Planner::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    if (m_pressedDelete) {
        const qint64 key = *m_pressedDelete;
        m_pressedDelete.reset();
        ItemPart part;
        const std::optional<qint64> over = itemAt(event->position().toPoint(), &part);
        // The delete request goes out only when the release lands on the same item's button.
        if (over == key && part == ItemPart::DeleteButton)
            emit deleteRequested(key);
    }
}

void Planner::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    ItemPart part;
    if (const Segment *s = segmentAt(pos, &part)) {
        if (part == ItemPart::Body) {
            setSelectedItem(s->item->key);
            emit itemDoubleClicked(s->item->key);
        } else {
            // A double click on the picture steps it once more, and one on the delete button arms
            // the delete again.
            mousePressEvent(event); // the picture steps on, the delete button is pressed again
        }
        return;
    }
    int column, row;
    if (!cellAt(pos, &column, &row))
        return;
    // A double click inside the selection keeps it, so a dragged range becomes the new item's
    // span.
    if (column != m_selColumn || row < selectionFirstRow() || row > selectionLastRow())
        setCellSelection(column, row, row);
    emitNewItemRequest();
}

void Planner::contextMenuEvent(QContextMenuEvent *event)
{
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        const std::optional<qint64> key = itemAt(event->pos());
        // A mouse context menu needs an item under the pointer; elsewhere nothing opens.
        if (!key)
            return;
        setSelectedItem(key);
    } else {
        if (!m_selectedItem)
            return;
        const QRect r = itemRect(*m_selectedItem);
        if (r.isEmpty())
            return;
        // From the keyboard, the menu opens at the centre of the selected item's first visible
        // rectangle.
        at = viewport()->mapToGlobal(r.center());
    }
    // The menu's actions are added from outside, and an empty menu is not shown.
    if (!m_itemMenu->actions().isEmpty())
        m_itemMenu->popup(at);
}

void Planner::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int visible = std::max(1, viewport()->height() / m_rowHeight);
    const auto step = [&](int columns, int rows, bool extend) {
        // The first key press with no selection selects the top visible row of the first column.
        if (!hasCellSelection()) {
            moveCursor(0, topRow(), false);
            return;
        }
        if (columns != 0) { // the same rows in the next column
            const int column = std::clamp(m_selColumn + columns, 0, m_dayCount - 1);
            // Moving sideways keeps the anchor and cursor, so a range keeps its rows in the next
            // day.
            setCellSelection(column, m_selAnchor, m_selCursor);
            return;
        }
        moveCursor(m_selColumn, m_selCursor + rows, extend);
    };
    switch (event->key()) {
    case Qt::Key_Insert:
        emitNewItemRequest();
        break;
    case Qt::Key_Delete:
        if (m_selectedItem)
            emit deleteRequested(*m_selectedItem);
        break;
    case Qt::Key_Up:
        step(0, -1, shift);
        break;
    case Qt::Key_Down:
        step(0, 1, shift);
        break;
    case Qt::Key_PageUp:
        step(0, -visible, shift);
        break;
    case Qt::Key_PageDown:
        step(0, visible, shift);
        break;
    case Qt::Key_Left:
        step(-1, 0, false);
        break;
    case Qt::Key_Right:
        step(1, 0, false);
        break;
    default:
        // Other keys go to the scroll area, which may still use them for scrolling.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace rovenzia

#include "moc_Planner.cpp"
