/*
 * Draws a horizontal header whose sections may end in a drop-down button, and sends clicks on that
 * button to buttonClicked instead of sorting. buttonRect is the one source of the button's
 * geometry, and buttonRoom is the room it takes from each caption; hit testing, painting and
 * caption eliding use these. The filtered set, the open section and the shown flag only change
 * painting, so each setter just repaints the viewport. A press on a button sets m_pressOnButton,
 * so the release that follows is swallowed instead of sorting.
 */
#include "database/widgets/FilterHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

namespace db {

FilterHeaderView::FilterHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

void FilterHeaderView::setButtonsShown(bool shown)
{
    m_buttons = shown;
    viewport()->update();
}

void FilterHeaderView::setFiltered(int section, bool filtered)
{
    if (filtered)
        m_filtered.insert(section);
    else
        m_filtered.remove(section);
    viewport()->update();
}

void FilterHeaderView::clearFiltered()
{
    m_filtered.clear();
    viewport()->update();
}

void FilterHeaderView::setOpenSection(int section)
{
    m_open = section;
    viewport()->update();
}

int FilterHeaderView::buttonWidth() const
{
    // At least 14 pixels, and otherwise the font's line height, e.g. 17 for a 17-pixel font.
    return std::max(14, fontMetrics().height());
}

int FilterHeaderView::gripMargin() const
{
    // The section's edge stays the resize grip.
    return std::max(2, style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
}

QRect FilterHeaderView::buttonRect(int section) const
{
    if (!m_buttons || section < 0 || section >= count() || isSectionHidden(section))
        return {};
    // E.g. a section at 100, size 80, grip margin 2, button 16: right is 178, width is min(16, 76)
    // = 16, so the button spans 162 to 178 across the header's full height.
    const int right = sectionViewportPosition(section) + sectionSize(section) - gripMargin();
    const int width = std::min(buttonWidth(), sectionSize(section) - 2 * gripMargin());
    // A section narrower than twice the grip margin gets no button, so clicks on it reach the
    // header as usual.
    if (width <= 0)
        return {};
    return QRect(right - width, 0, width, height());
}

int FilterHeaderView::buttonAt(const QPoint &pos) const
{
    const int section = logicalIndexAt(pos);
    // Only the button of the section under the point can answer; -1 means the point is on no
    // button.
    return section >= 0 && buttonRect(section).contains(pos) ? section : -1;
}

QSize FilterHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Qt keeps room for the sort arrow in every section; only the sorted
    // one shows it, the others' captions have the whole width.
    // (With the drop-down buttons the caption is laid out beside the button
    // as Qt lays it out, arrow room and all.)
    if (!m_buttons && isSortIndicatorShown() && sortIndicatorSection() != logicalIndex)
        size.rwidth() -= size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    size.rwidth() += buttonRoom();
    return size;
}

void FilterHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // A section narrowed below its caption ends the caption in "…" rather
    // than clipping both ends of it.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // The caption's room is the section width less the button's room and both margins, and less
    // the sort mark and a margin when a mark is drawn.
    int room = sectionSize(logicalIndex) - buttonRoom() - 2 * margin;
    if (option->sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + margin;
    QFont font = this->font();
    // Measured in the bold font a filtered caption is painted in, so the elided text fits as it is
    // drawn.
    font.setBold(m_filtered.contains(logicalIndex));
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(option->text) > room)
        option->text = metrics.elidedText(option->text, Qt::ElideRight, std::max(0, room));
}

void FilterHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!m_buttons || !rect.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const bool filtered = m_filtered.contains(logicalIndex);
    // buttonRect is in viewport coordinates; shifting it by rect's offset from the section's
    // viewport position places it inside the rect being painted.
    const QRect button = buttonRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
    QRect caption = rect;
    if (button.isValid())
        caption.setRight(button.left() - 1);
    painter->save();
    if (filtered) {
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
    }
    QHeaderView::paintSection(painter, caption, logicalIndex);
    painter->restore();
    if (!button.isValid())
        return;

    // The button continues the section's face, so it reads as part of it.
    QStyleOptionHeader face;
    initStyleOption(&face);
    // The face runs from the button's left to the section's right edge, so it also covers the grip
    // margin.
    face.rect = QRect(button.left(), rect.top(), rect.right() - button.left() + 1, rect.height());
    face.section = logicalIndex;
    face.position = QStyleOptionHeader::Middle;
    face.state |= QStyle::State_Enabled;
    if (m_open == logicalIndex)
        face.state |= QStyle::State_Sunken;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &face, painter, this);
    painter->restore();

    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow is a square 4 pixels smaller than the button's shorter side, centred in the
    // button's column.
    const int side = std::min(button.width(), rect.height()) - 4;
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(QRect(button.left(), rect.top(), button.width(), rect.height()).center());
    painter->save();
    if (filtered) {
        // A lit button: the column holds back rows.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::Highlight));
        painter->drawRoundedRect(arrow.rect.adjusted(-1, -1, 1, 1), 2, 2);
        arrow.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
        arrow.palette.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
        arrow.palette.setColor(QPalette::Text, palette().color(QPalette::HighlightedText));
    }
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    painter->restore();
}

void FilterHeaderView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a button is taken; any other press goes to QHeaderView, which may sort,
    // select or start a resize.
    const int section = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : -1;
    m_pressOnButton = section >= 0;
    if (section < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    event->accept();
    emit buttonClicked(section);
}

void FilterHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // The click that opened a list does not sort as well.
    if (m_pressOnButton || buttonAt(event->position().toPoint()) >= 0) {
        m_pressOnButton = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void FilterHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a button is eaten, so the header's own double-click handling never sees
    // it.
    if (buttonAt(event->position().toPoint()) >= 0) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace db

#include "moc_FilterHeaderView.cpp"
