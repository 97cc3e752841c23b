#pragma once

#include "platform/planner/PlannerModel.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStaticText>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QMenu;
class QPainter;
class QFontMetricsF;
class QToolButton;

namespace rovenzia {

class PlannerHeader;

// A day planner over a PlannerModel: a title bar with the previous and next
// buttons, one column per shown day under its header, 48 half-hour rows
// (07:00 to 20:00 working, the rest silver) and the items of those days,
// side by side where they overlap. Items are never edited in place: the
// planner asks for new items, edits and deletions through its signals.
//
// The screen and the printed page are drawn by the same routine; paint()
// gives the page: every row of the shown days fitted into one rectangle.
class Planner : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int RowCount = 48;
    static constexpr int MinutesPerRow = 30;
    static constexpr int FirstWorkingRow = 14; // 07:00
    static constexpr int EndWorkingRow = 40;   // 20:00: the first silver row of the evening
    static constexpr int ImageCount = 6;

    // Which part of an item a point falls on.
    enum class ItemPart { None, Body, Image, DeleteButton };

    explicit Planner(QWidget *parent = nullptr);
    ~Planner() override;

    void setModel(PlannerModel *model);
    PlannerModel *model() const { return m_model; }

    // The title bar: two blanks, then the keys that insert and delete.
    static QString titleText();
    // A day column's header: the short day name, then day/month/year.
    static QString headerText(const QDate &day);
    // The text under an item's caption band: caption, customer, plate and
    // notes, one a line (CR LF), empty values leaving empty lines; the
    // customer and the plate cut to their columns' 60 and 15 characters.
    static QString itemText(const PlannerItem &item);
    // The span shown in the caption band, "09:00 - 10:30".
    static QString timeSpanText(const PlannerItem &item);
    // What an item too short for text under its band shows in the band after
    // its start: subject, customer and plate.
    static QString summaryText(const PlannerItem &item);
    // The item's whole text, its tooltip: span, subject, customer, plate, notes.
    static QString toolTipText(const PlannerItem &item);
    // `text` (its CR LF breaks kept) in lines of at most `width`, at most
    // `maxLines` of them, broken only between words: a word wider than a
    // line, and the last line when more text follows, end in "…".
    static QStringList wordLines(const QString &text, const QFontMetricsF &metrics, double width, int maxLines);

    // The shown days: dayCount() columns from firstDate().
    QDate firstDate() const { return m_firstDate; }
    void setFirstDate(const QDate &date);
    int dayCount() const { return m_dayCount; }
    void setDayCount(int days); // 1 to 7
    QDate dateOfColumn(int column) const { return m_firstDate.addDays(column); }

    // The previous and next buttons: a day back or forward in the one-day
    // view, a week in the others. movedPrevious()/movedNext() follow.
    void goPrevious();
    void goNext();

    // The first row shown under the headers (row 14, 07:00, at creation).
    int topRow() const;
    void setTopRow(int row);
    int rowHeight() const { return m_rowHeight; }
    // The start of a row of a column.
    QDateTime rowStart(int column, int row) const;

    // Geometry, in viewport coordinates.
    QRect cellRect(int column, int row) const;
    // The item's rectangle in the first shown column it covers; empty when
    // it is not on a shown day.
    QRect itemRect(qint64 key) const;
    // Every shown piece of the item, one per column it covers.
    std::vector<QRect> itemRects(qint64 key) const;
    std::optional<qint64> itemAt(const QPoint &viewportPos, ItemPart *part = nullptr) const;
    // The cell under the point; false outside the day columns.
    bool cellAt(const QPoint &viewportPos, int *column, int *row) const;

    // The selected cells: rows firstRow..lastRow of one column.
    bool hasCellSelection() const { return m_selColumn >= 0; }
    int selectedColumn() const { return m_selColumn; }
    int selectionFirstRow() const { return std::min(m_selAnchor, m_selCursor); }
    int selectionLastRow() const { return std::max(m_selAnchor, m_selCursor); }
    void setCellSelection(int column, int firstRow, int lastRow);
    void clearCellSelection();
    // The start of the first selected row and the start of the row after
    // the last one; invalid without a selection.
    QDateTime selectionStart() const;
    QDateTime selectionEnd() const;

    std::optional<qint64> selectedItem() const { return m_selectedItem; }
    void setSelectedItem(std::optional<qint64> key);

    // The menu shown by the right button on an item, after selecting it;
    // the window fills it with its commands. Nothing shows while it is empty.
    QMenu *itemMenu() const { return m_itemMenu; }

    // Every row of the shown days, with the title bar and the headers,
    // fitted into `target` (the printed page). No selection is drawn.
    void paint(QPainter &painter, const QRect &target) const;

signals:
    // Ins, or a double-click on a cell: a new item over the selected cells.
    void newItemRequested(const QDateTime &start, const QDateTime &end);
    void itemDoubleClicked(qint64 key);
    // Canc on the selected item, or the item's delete button. The planner
    // keeps the item until the model drops it.
    void deleteRequested(qint64 key);
    // The item's picture was stepped (0..5, then 0 again).
    void itemImageClicked(qint64 key);
    void cellSelectionChanged();
    void itemSelectionChanged();
    // The first shown day or the number of days changed.
    void viewChanged();
    // After the previous/next buttons (or goPrevious/goNext) moved the days.
    void movedPrevious();
    void movedNext();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class PlannerHeader;
    struct Frame;
    struct Segment
    {
        const PlannerItem *item;
        int column;
        int top;    // first row
        int bottom; // row after the last
        int lane;
        int lanes;
    };
    enum Part { Title = 1, Headers = 2, Gutter = 4, Cells = 8, Items = 16, OnScreen = 32 };

    void modelChanged();
    void viewMoved();
    void updateMetrics();
    void updateGeometries();
    void ensureLayout() const;
    Frame screenFrame() const;
    Frame headerFrame() const;
    QRectF segmentRect(const Frame &frame, const Segment &segment) const;
    void paintPlanner(QPainter &painter, const Frame &frame, int parts) const;
    void paintItem(QPainter &painter, const Frame &frame, const Segment &segment, int parts) const;
    void paintItemText(QPainter &painter, const Segment &segment, const QRectF &box, bool onScreen) const;
    void paintTimeSpan(QPainter &painter, const PlannerItem &item, const QRectF &box, bool onScreen) const;
    const QStaticText &staticText(const QString &text, const QFont &font) const;
    const QPixmap &imagePixmap(int index, int side) const;
    void clearCaches(bool all) const;
    const Segment *segmentAt(const QPoint &viewportPos, ItemPart *part) const;
    void moveCursor(int column, int row, bool extend);
    void ensureRowVisible(int row);
    void emitNewItemRequest();

    QPointer<PlannerModel> m_model;
    PlannerHeader *m_header;
    QToolButton *m_previous;
    QToolButton *m_next;
    QMenu *m_itemMenu;

    QDate m_firstDate;
    int m_dayCount = 1;

    int m_selColumn = -1;
    int m_selAnchor = 0;
    int m_selCursor = 0;
    bool m_dragging = false;
    int m_wantedTopRow = FirstWorkingRow; // kept while the height clamps the scroll range
    bool m_adjustingRange = false;
    std::optional<qint64> m_selectedItem;
    std::optional<qint64> m_pressedDelete; // the delete button held down

    // Sizes in pixels at the widget's font, the unit of the printed page too.
    int m_fontPixels = 12;
    int m_rowHeight = 22;
    int m_titleHeight = 24;
    int m_headerHeight = 22;
    int m_gutterWidth = 50;

    mutable std::vector<Segment> m_segments; // of the shown days
    mutable bool m_layoutDirty = true;

    // What the screen keeps between paints, so that a repaint shapes no
    // text and draws no picture again.
    struct TextBlock
    {
        QSizeF box;
        QStringList lines; // those that fit the box whole
    };
    mutable std::unordered_map<quint64, TextBlock> m_textBlocks; // by item key and column
    mutable QHash<QString, QStaticText> m_staticTexts;           // time spans, row labels
    mutable QPixmap m_imagePixmaps[ImageCount];
};

} // namespace rovenzia
