#pragma once

#include <QHeaderView>
#include <QSet>

namespace db {

// A grid's column header whose sections can carry a drop-down button at
// their right edge: a click on it asks for the column's filter list instead
// of sorting. A filtered column shows its button lit and its caption bold.
class FilterHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit FilterHeaderView(QWidget *parent = nullptr);

    void setButtonsShown(bool shown);
    bool buttonsShown() const { return m_buttons; }
    void setFiltered(int section, bool filtered);
    void clearFiltered();
    bool isFiltered(int section) const { return m_filtered.contains(section); }
    // The section whose list is open (its button drawn pressed), or -1.
    void setOpenSection(int section);
    // A section's button in viewport coordinates; empty when there is none.
    QRect buttonRect(int section) const;
    // The width the button takes from each section's caption (0 without buttons).
    int buttonRoom() const { return m_buttons ? buttonWidth() + gripMargin() : 0; }

signals:
    void buttonClicked(int section);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int buttonWidth() const;
    int gripMargin() const;
    int buttonAt(const QPoint &pos) const;

    bool m_buttons = false;
    bool m_pressOnButton = false;
    QSet<int> m_filtered;
    int m_open = -1;
};

} // namespace db
