// The day planner widget: layout, painting, selection, keys, mouse,
// navigation and the printed page.
#include "platform/planner/Planner.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rovenzia::Planner;
using rovenzia::PlannerItem;
using rovenzia::PlannerModel;

namespace {

// The Monday that every weekday-based appointment counts from. With seven days shown it is column
// 0, so Wednesday 7 May is column 2.
const QDate monday(2025, 5, 5);
const QColor orange(0xF6, 0x83, 0x16);
const QColor blue(0x04, 0xA5, 0xFB);
// Silver is the colour the tests expect in hour cells outside the working rows. Orange and blue
// serve as item label colours.
const QColor silver(0xC0, 0xC0, 0xC0);

// Builds an item with a fixed customer and plate and a caption made from its key, so item 1 reads
// "App 1". The tooltip and text tests rely on these defaults.
PlannerItem appointment(qint64 key, const QDateTime &start, const QDateTime &end, const QColor &color = orange)
{
    PlannerItem item;
    item.key = key;
    item.start = start;
    item.end = end;
    item.labelColor = color;
    item.caption = u"App %1"_s.arg(key);
    item.customer = u"Rossi"_s;
    item.plate = u"AB123CD"_s;
    return item;
}

// dayOfWeek counts from 1 for Monday. For example, 3 gives monday plus two days, Wednesday 7 May,
// with both times on that same day.
PlannerItem appointment(qint64 key, int dayOfWeek, const QTime &from, const QTime &to, const QColor &color = orange)
{
    const QDate day = monday.addDays(dayOfWeek - 1);
    return appointment(key, QDateTime(day, from), QDateTime(day, to), color);
}

QTime at(int h, int m = 0)
{
    return QTime(h, m);
}

// A seven-day planner bound to its own model. Tests fill the model and then read rectangles,
// selection and signals back from the planner.
class PlannerTest : public ::testing::Test
{
protected:
    // Shows seven days from monday in a 1000x800 window. The window is exposed before each test so
    // item and cell rectangles are already laid out, and focus lets key clicks reach the planner.
    void SetUp() override
    {
        planner.setModel(&model);
        planner.resize(1000, 800);
        planner.setDayCount(7);
        planner.setFirstDate(monday);
        planner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&planner));
        planner.setFocus();
    }

    QWidget *viewport() { return planner.viewport(); }

    // A point inside the item, below its caption band.
    QPoint bodyPoint(qint64 key)
    {
        const QRect r = planner.itemRect(key);
        return QPoint(r.center().x(), r.bottom() - 4);
    }

    // The point of the item's caption band that falls on the given part.
    QPoint partPoint(qint64 key, Planner::ItemPart wanted)
    {
        const QRect r = planner.itemRect(key);
        // Scans the caption band left to right along one line just above the middle of the first
        // row. Returns the first point itemAt reports as the wanted part of this item, and fails
        // the test when none matches.
        for (int x = r.left(); x <= r.right(); ++x) {
            const QPoint p(x, r.top() + planner.rowHeight() / 2 - 2);
            Planner::ItemPart part;
            if (planner.itemAt(p, &part) == key && part == wanted)
                return p;
        }
        ADD_FAILURE() << "no such part on item " << key;
        return {};
    }

    QImage grabViewport() { return viewport()->grab().toImage(); }

    // Declared before planner so it outlives the planner, which is given its address in SetUp.
    PlannerModel model;
    Planner planner;
};

// A bare planner with no model and default settings.
TEST(PlannerCreation, ShowsSevenOClockAtTheTop)
{
    Planner planner;
    planner.resize(1000, 700);
    planner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&planner));
    // Rows are half hours, so row 14 is 7:00. The view is expected to open with that row at the
    // very top of the viewport, showing a single day.
    EXPECT_EQ(planner.topRow(), Planner::FirstWorkingRow);
    EXPECT_EQ(planner.cellRect(0, 14).top(), 0);
    EXPECT_EQ(planner.rowStart(0, planner.topRow()).time(), QTime(7, 0));
    EXPECT_EQ(planner.dayCount(), 1);
}

TEST_F(PlannerTest, ItemsCoverTheirRowsAndShareOverlappingTime)
{
    // Columns run from Monday 0 to Sunday 6, and rows are half hours from midnight, so 9:00 is row
    // 18.
    model.setItems({
        appointment(1, 3, at(9), at(10, 30)),                // Wednesday: three rows
        appointment(2, 4, at(9), at(10)),                    // Thursday: these two overlap
        appointment(3, 4, at(9, 30), at(11)),                //
        appointment(4, 2, at(8), at(8, 10)),                 // a short one still takes its row
        appointment(5, QDateTime(monday.addDays(4), at(23)), // Friday night into Saturday
                    QDateTime(monday.addDays(5), at(1))),
        appointment(6, QDateTime(monday.addDays(6), at(0)), // Sunday, whole day
                    QDateTime(monday.addDays(6), QTime(23, 59, 59))),
        appointment(7, 1, at(12), at(13)),                    // Monday: one after the other,
        appointment(8, 1, at(13), at(14)),                    // no overlap
        appointment(9, QDateTime(monday.addDays(-1), at(10)), // the Sunday before: not shown
                    QDateTime(monday.addDays(-1), at(11))),
    });
    // piece picks one rectangle when an item is split across days. lane and lanes give its place
    // among the items overlapping in the same column.
    struct Case
    {
        qint64 key;
        size_t piece;
        int column, firstRow, lastRow, lane, lanes;
    };
    // Item 1, Wednesday 9:00 to 10:30, covers rows 18 to 20 of column 2, because its end time is
    // not a row of its own. Item 5 splits into rows 46-47 of Friday and rows 0-1 of Saturday.
    // Items 7 and 8 only touch at 13:00, so each keeps a full lane.
    const Case cases[] = {
        {1, 0, 2, 18, 20, 0, 1}, {2, 0, 3, 18, 19, 0, 2}, {3, 0, 3, 19, 21, 1, 2},
        {4, 0, 1, 16, 16, 0, 1}, {5, 0, 4, 46, 47, 0, 1}, {5, 1, 5, 0, 1, 0, 1},
        {6, 0, 6, 0, 47, 0, 1},  {7, 0, 0, 24, 25, 0, 1}, {8, 0, 0, 26, 27, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.key << " piece " << c.piece);
        // Split items return one rectangle per day they cover, in day order.
        const std::vector<QRect> rects = planner.itemRects(c.key);
        ASSERT_GT(rects.size(), c.piece);
        const QRect r = rects[c.piece];
        const QRect first = planner.cellRect(c.column, c.firstRow);
        const QRect last = planner.cellRect(c.column, c.lastRow);
        EXPECT_EQ(r.top(), first.top());
        // The bottom may fall up to two pixels short of the last cell's edge.
        EXPECT_NEAR(r.bottom(), last.bottom(), 2);
        // Lanes share the column but for a strip on its right.
        const double laneWidth = (first.width() - 10.0) / c.lanes;
        EXPECT_GE(r.left(), first.left() + c.lane * laneWidth);
        EXPECT_LE(r.right(), first.left() + (c.lane + 1) * laneWidth + 2);
        EXPECT_GE(r.width(), laneWidth - 2);
    }
    EXPECT_EQ(planner.itemRects(5).size(), 2u);
    // Item 9 falls on the Sunday before the shown week, so it has no rectangle at all.
    EXPECT_TRUE(planner.itemRect(9).isNull());
    // Overlapping items 2 and 3 sit side by side and never cover each other.
    EXPECT_FALSE(planner.itemRect(2).intersects(planner.itemRect(3)));
}

TEST_F(PlannerTest, ColumnsAndHeadersForOneFiveAndSevenDays)
{
    struct Case
    {
        int days;
        QDate first;
        QStringList headers;
    };
    // Headers use Italian weekday abbreviations and dd/MM/yyyy. The seven-day case crosses a year
    // end to check that dates roll over into 2026.
    const Case cases[] = {
        {1, QDate(2025, 5, 11), {u"dom 11/05/2025"_s}},
        {5,
         monday,
         {u"lun 05/05/2025"_s, u"mar 06/05/2025"_s, u"mer 07/05/2025"_s, u"gio 08/05/2025"_s, u"ven 09/05/2025"_s}},
        {7,
         QDate(2025, 12, 29),
         {u"lun 29/12/2025"_s, u"mar 30/12/2025"_s, u"mer 31/12/2025"_s, u"gio 01/01/2026"_s, u"ven 02/01/2026"_s,
          u"sab 03/01/2026"_s, u"dom 04/01/2026"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        planner.setDayCount(c.days);
        planner.setFirstDate(c.first);
        QStringList headers;
        for (int column = 0; column < planner.dayCount(); ++column)
            headers << Planner::headerText(planner.dateOfColumn(column));
        EXPECT_EQ(headers, c.headers);
        // The columns share the width right of the hours, edge to edge.
        EXPECT_GT(planner.cellRect(0, 20).left(), 30);
        // The last column ends exactly at the viewport's right edge. Each column starts one pixel
        // after the previous one ends, with widths differing by at most a pixel of rounding.
        EXPECT_EQ(planner.cellRect(c.days - 1, 20).right() + 1, viewport()->width());
        for (int column = 1; column < c.days; ++column) {
            EXPECT_EQ(planner.cellRect(column, 20).left(), planner.cellRect(column - 1, 20).right() + 1);
            EXPECT_NEAR(planner.cellRect(column, 20).width(), planner.cellRect(0, 20).width(), 1);
        }
    }
    EXPECT_EQ(Planner::titleText(), u"  Agenda: premere \"Ins\" per inserire - \"Canc\" per cancellare"_s);
}

TEST_F(PlannerTest, PaintsLabelColoursAndSilverHours)
{
    model.setItems({appointment(1, 3, at(9), at(10, 30), orange), appointment(2, 4, at(9), at(10), blue),
                    appointment(3, 4, at(9, 30), at(11), QColor(0x20, 0xCE, 0x16))});
    const QImage image = grabViewport();
    for (qint64 key : {1, 2, 3}) {
        const QRect r = planner.itemRect(key);
        // Samples near the bottom-right corner and at the left edge halfway down, both away from
        // caption text, so the pixel should be plain label colour.
        EXPECT_EQ(image.pixelColor(r.right() - 4, r.bottom() - 4), model.item(key)->labelColor) << key;
        EXPECT_EQ(image.pixelColor(r.left() + 2, r.top() + r.height() / 2 + 2), model.item(key)->labelColor) << key;
    }

    const struct
    {
        int row;
        QColor color;
    } rows[] = {{0, silver},     {13, silver}, {14, Qt::white}, {30, Qt::white},
                {39, Qt::white}, {40, silver}, {47, silver}};
    for (const auto &c : rows) {
        // Scrolls so the row sits about three rows below the top and is in view, clamped at 0 for
        // the first rows.
        planner.setTopRow(std::max(0, c.row - 3));
        const QRect cell = planner.cellRect(0, c.row);
        EXPECT_EQ(grabViewport().pixelColor(cell.center()), c.color) << c.row;
    }
}

TEST_F(PlannerTest, KeyboardRangeThenInsAsksForANewItem)
{
    QSignalSpy requests(&planner, &Planner::newItemRequested);
    QSignalSpy selection(&planner, &Planner::cellSelectionChanged);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, planner.cellRect(2, 18).center());
    // Shift+Down keeps the clicked cell as anchor and extends the range to row 20. The click and
    // each key change the selection, hence at least three signals.
    QTest::keyClick(&planner, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&planner, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(planner.selectedColumn(), 2);
    EXPECT_EQ(planner.selectionFirstRow(), 18);
    EXPECT_EQ(planner.selectionLastRow(), 20);
    EXPECT_GE(selection.count(), 3);
    QTest::keyClick(&planner, Qt::Key_Insert);
    ASSERT_EQ(requests.count(), 1);
    // Insert asks for the span from the first row's start to the last row's end, so rows 18 to 20
    // on Wednesday give 9:00 to 10:30.
    EXPECT_EQ(requests[0][0].toDateTime(), QDateTime(QDate(2025, 5, 7), at(9)));
    EXPECT_EQ(requests[0][1].toDateTime(), QDateTime(QDate(2025, 5, 7), at(10, 30)));

    // Shift+Up from the anchor, then a plain arrow that moves one cell on.
    QTest::keyClick(&planner, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(planner.selectionLastRow(), 19);
    // A plain arrow moves the selected rows one column over and keeps them. Down after it
    // collapses the range to the single row below the last one.
    QTest::keyClick(&planner, Qt::Key_Right);
    EXPECT_EQ(planner.selectedColumn(), 3);
    EXPECT_EQ(planner.selectionFirstRow(), 18);
    EXPECT_EQ(planner.selectionLastRow(), 19);
    QTest::keyClick(&planner, Qt::Key_Down);
    EXPECT_EQ(planner.selectionFirstRow(), 20);
    EXPECT_EQ(planner.selectionLastRow(), 20);
}

TEST_F(PlannerTest, MouseDragSelectsRowsAndDoubleClickOnACellAsksForANewItem)
{
    QSignalSpy requests(&planner, &Planner::newItemRequested);
    const QPoint from = planner.cellRect(1, 16).center();
    const QPoint to = planner.cellRect(4, 19).center(); // another column: the selection keeps its own
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    // Built by hand so the move carries the left button as held, which is what makes the viewport
    // treat it as a drag.
    QMouseEvent move(QEvent::MouseMove, to, viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport(), &move);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(planner.selectedColumn(), 1);
    // Although the drag ends in column 4, the selection stays in Tuesday's column. Rows 16 to 19
    // run from 8:00 to 10:00.
    EXPECT_EQ(planner.selectionStart(), QDateTime(QDate(2025, 5, 6), at(8)));
    EXPECT_EQ(planner.selectionEnd(), QDateTime(QDate(2025, 5, 6), at(10)));

    // The last row of Saturday, whose end rolls over to midnight at the start of Sunday.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, planner.cellRect(5, 47).center());
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].toDateTime(), QDateTime(QDate(2025, 5, 10), QTime(23, 30)));
    EXPECT_EQ(requests[0][1].toDateTime(), QDateTime(QDate(2025, 5, 11), at(0)));
}

TEST_F(PlannerTest, DoubleClickEditsCancAndTheDeleteButtonAskToDelete)
{
    // The two Wednesday items overlap from 10:00 to 10:30, so they share column 2 in two lanes.
    model.setItems({appointment(41, 3, at(9), at(10, 30)), appointment(42, 3, at(10), at(11))});
    QSignalSpy edits(&planner, &Planner::itemDoubleClicked);
    QSignalSpy deletes(&planner, &Planner::deleteRequested);
    QSignalSpy newItems(&planner, &Planner::newItemRequested);

    // A double click on an item asks to edit it and selects it. It must not ask for a new item, as
    // a double click on an empty cell does.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, bodyPoint(42));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toLongLong(), 42);
    EXPECT_EQ(planner.selectedItem(), 42);
    EXPECT_EQ(newItems.count(), 0);

    QTest::mouseClick(viewport(), Qt::LeftButton, {}, bodyPoint(41));
    EXPECT_EQ(planner.selectedItem(), 41);
    // Delete only emits deleteRequested. The item stays in the model until the model itself
    // removes it.
    QTest::keyClick(&planner, Qt::Key_Delete);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes[0][0].toLongLong(), 41);
    EXPECT_NE(model.item(41), nullptr); // the model decides

    QTest::mouseClick(viewport(), Qt::LeftButton, {}, partPoint(42, Planner::ItemPart::DeleteButton));
    ASSERT_EQ(deletes.count(), 2);
    EXPECT_EQ(deletes[1][0].toLongLong(), 42);

    // Once the model drops the item, it is neither shown nor selected.
    model.removeItem(42);
    EXPECT_TRUE(planner.itemRect(42).isNull());
    EXPECT_EQ(planner.selectedItem(), std::nullopt);
    QTest::keyClick(&planner, Qt::Key_Delete);
    // With no item selected, Delete emits nothing further.
    EXPECT_EQ(deletes.count(), 2);
    // A click on an empty cell drops the item selection.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, bodyPoint(41));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, planner.cellRect(0, 30).center());
    EXPECT_EQ(planner.selectedItem(), std::nullopt);
}

TEST_F(PlannerTest, RightButtonSelectsTheItemAndShowsItsMenu)
{
    model.setItems({appointment(7, 2, at(11), at(12))});
    QSignalSpy selected(&planner, &Planner::itemSelectionChanged);
    planner.itemMenu()->addAction(u"Modifica..."_s);
    planner.itemMenu()->addAction(u"Elimina..."_s);
    const QPoint p = bodyPoint(7);
    // A mouse context-menu event on the item's body selects the item, signalling once, and opens
    // the menu filled with the actions above.
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, viewport()->mapToGlobal(p));
    QApplication::sendEvent(viewport(), &event);
    EXPECT_EQ(planner.selectedItem(), 7);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(planner.itemMenu()->isVisible());
    // Closed so the popup does not outlive the test.
    planner.itemMenu()->close();
}

TEST_F(PlannerTest, ThePictureStepsThroughSixAndAReloadShowsTheFirst)
{
    model.setItems({appointment(5, 1, at(9), at(11))});
    QSignalSpy clicks(&planner, &Planner::itemImageClicked);
    // Each click on the picture part advances the image index by one and wraps after 5, so six
    // clicks starting from 0 end back at 0.
    const int expected[] = {1, 2, 3, 4, 5, 0};
    for (int index : expected) {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, partPoint(5, Planner::ItemPart::Image));
        EXPECT_EQ(model.imageIndex(5), index);
    }
    EXPECT_EQ(clicks.count(), 6);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, partPoint(5, Planner::ItemPart::Image));
    // setItem with an existing key keeps the index the click gave. setItems replaces everything
    // and resets the index to 0.
    model.setItem(appointment(5, 1, at(9), at(12))); // read again: the picture stays
    EXPECT_EQ(model.imageIndex(5), 1);
    model.setItems({appointment(5, 1, at(9), at(11))}); // reloaded
    EXPECT_EQ(model.imageIndex(5), 0);
}

TEST_F(PlannerTest, PreviousAndNext)
{
    struct Case
    {
        int days;
        QDate from;
        bool next;
        QDate to;
    };
    // The step follows the day count except with five days, which moves a whole week, Monday 5 May
    // to Monday 12 May. One-day views step across the weekend a day at a time.
    const Case cases[] = {
        {1, QDate(2025, 5, 10), true, QDate(2025, 5, 11)}, // Saturday to Sunday
        {1, QDate(2025, 5, 11), false, QDate(2025, 5, 10)},
        {5, monday, true, QDate(2025, 5, 12)},
        {7, monday, false, QDate(2025, 4, 28)},
    };
    // The buttons are found by object name and checked by tooltip text.
    auto *previous = planner.findChild<QToolButton *>(u"previousButton"_s);
    auto *next = planner.findChild<QToolButton *>(u"nextButton"_s);
    ASSERT_TRUE(previous && next);
    EXPECT_EQ(previous->toolTip(), u"Precedente"_s);
    EXPECT_EQ(next->toolTip(), u"Successivo"_s);
    for (const Case &c : cases) {
        planner.setDayCount(c.days);
        planner.setFirstDate(c.from);
        // Created after the setup calls so the spies count only the click's signals.
        QSignalSpy changed(&planner, &Planner::viewChanged);
        QSignalSpy moved(&planner, c.next ? &Planner::movedNext : &Planner::movedPrevious);
        (c.next ? next : previous)->click();
        EXPECT_EQ(planner.firstDate(), c.to) << c.days;
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(moved.count(), 1);
    }
}

TEST_F(PlannerTest, PrintsEveryRowOnOnePage)
{
    model.setItems({appointment(1, 3, at(9), at(10, 30)), appointment(2, 3, at(9, 30), at(11), blue)});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"planner.pdf"_s);
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        planner.paint(painter, QRect(0, 0, writer.width(), writer.height()));
    }
    QProcess text;
    // Needs pdftotext on the path. With -layout a page break comes out as a form feed, so a single
    // form feed means a single page.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(out.count(u'\f'), 1) << "one page";
    for (int row = 0; row < Planner::RowCount; ++row) {
        // Row 19 is 19 × 1800 seconds after midnight, "09:30". Every row label from "00:00" on
        // must appear in the printed text.
        const QString label = QTime(0, 0).addSecs(row * 1800).toString(u"HH:mm"_s);
        EXPECT_TRUE(out.contains(label)) << qPrintable(label);
    }
    for (int column = 0; column < 7; ++column)
        EXPECT_TRUE(out.contains(Planner::headerText(monday.addDays(column))));
    // The printed page carries the title line and item captions, not just the grid.
    EXPECT_TRUE(out.contains(u"Agenda: premere"_s));
    EXPECT_TRUE(out.contains(u"App 1"_s));
}

// The words the screen shows: the viewport rendered into a PDF, read back.
QStringList shownWords(QWidget *viewport)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"screen.pdf"_s);
    {
        QPdfWriter writer(pdf);
        // At 96 dots per inch the page matches the viewport's size, with no margins, so nothing is
        // cut off.
        writer.setResolution(96);
        writer.setPageSize(QPageSize(viewport->size(), QPageSize::Point));
        writer.setPageMargins({});
        QPainter painter(&writer);
        viewport->render(&painter);
    }
    QProcess text;
    // With -raw the text keeps drawing order. Splitting on any whitespace yields single words, so
    // a word broken across lines shows up as two fragments.
    text.start(u"pdftotext"_s, {u"-raw"_s, pdf, u"-"_s});
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
}

TEST_F(PlannerTest, AHalfHourItemShowsItsSubjectCustomerAndPlate)
{
    PlannerItem item = appointment(1, 3, at(9), at(9, 30));
    item.caption = u"Equilibratura"_s;
    item.customer = u"Ferrari"_s;
    item.plate = u"GA007ZZ"_s;
    model.setItems({item});
    planner.setDayCount(1);
    planner.setFirstDate(monday.addDays(2));
    // Lets the day and model changes take effect before the viewport is rendered.
    QCoreApplication::processEvents();
    const QStringList words = shownWords(viewport());
    for (const QString &word : {u"09:00"_s, u"Equilibratura"_s, u"Ferrari"_s, u"GA007ZZ"_s})
        EXPECT_TRUE(words.contains(word)) << qPrintable(word) << " not in " << qPrintable(words.join(u' '));
}

// Four overlapping items share a narrow day: each shows whole words, a cut
// marked with "…", never a word broken over two lines.
TEST_F(PlannerTest, NarrowItemsNeverBreakAWord)
{
    const QStringList source{u"Sostituzione"_s, u"pneumatici"_s, u"anteriori"_s, u"Esposito"_s, u"Gennaro"_s};
    std::vector<PlannerItem> items;
    // Four items at the same Wednesday hours share column 2 in four lanes, leaving each too narrow
    // for its whole text.
    for (int key = 1; key <= 4; ++key) {
        PlannerItem item = appointment(key, 3, at(9), at(11));
        item.caption = u"Sostituzione pneumatici anteriori"_s;
        item.customer = u"Esposito Gennaro"_s;
        items.push_back(item);
    }
    model.setItems(items);
    QCoreApplication::processEvents();
    QStringList broken;
    for (const QString &word : shownWords(viewport()))
        for (const QString &whole : source)
            if (word != whole && whole.contains(word) && word.size() > 1 && !word.endsWith(u'…'))
                broken << word;
    EXPECT_TRUE(broken.isEmpty()) << qPrintable(broken.join(u' '));

    // The whole item in its tooltip.
    const QPoint inside = planner.itemRect(2).center();
    QHelpEvent help(QEvent::ToolTip, inside, viewport()->mapToGlobal(inside));
    QApplication::sendEvent(viewport(), &help);
    // The tooltip gives time span, caption, customer and plate, one per line and uncut.
    EXPECT_EQ(QToolTip::text(), u"09:00 - 11:00\nSostituzione pneumatici anteriori\nEsposito Gennaro\nAB123CD"_s);
}

// Keys are given out of time order. itemsOn is expected to list each day's items earliest start
// first.
TEST(PlannerModelTest, IndexByDay)
{
    PlannerModel model;
    const QDate day(2025, 5, 7);
    model.setItems({
        appointment(3, QDateTime(day, at(9)), QDateTime(day, at(10))),
        appointment(1, QDateTime(day, at(9)), QDateTime(day, at(11))),
        appointment(2, QDateTime(day, at(8)), QDateTime(day, at(8, 30))),
        appointment(4, QDateTime(day, at(22)), QDateTime(day.addDays(2), at(0))),                // ends at midnight
        appointment(5, QDateTime(day.addDays(-400), at(8)), QDateTime(day.addDays(400), at(8))), // very long
        appointment(6, QDateTime(), QDateTime()),                                                // no start
    });
    const auto keys = [&](const QDate &d) {
        std::vector<qint64> k;
        for (const PlannerItem *item : model.itemsOn(d))
            k.push_back(item->key);
        return k;
    };
    // Item 4 runs from 22:00 to midnight two days on, so it is listed on day and day+1 but not on
    // the day it ends at 0:00. Item 6 has no start: count includes it, yet it is on no day.
    EXPECT_EQ(keys(day), (std::vector<qint64>{5, 2, 1, 3, 4}));
    EXPECT_EQ(keys(day.addDays(1)), (std::vector<qint64>{5, 4}));
    EXPECT_EQ(keys(day.addDays(2)), (std::vector<qint64>{5}));
    EXPECT_EQ(model.count(), 6);

    PlannerItem moved = *model.item(1);
    moved.start = moved.start.addDays(1);
    moved.end = moved.end.addDays(1);
    // setItem with an existing key moves the item. Item 1 leaves day and joins day+1 after item 4,
    // which began the evening before.
    model.setItem(moved);
    EXPECT_EQ(keys(day), (std::vector<qint64>{5, 2, 3, 4}));
    EXPECT_EQ(keys(day.addDays(1)), (std::vector<qint64>{5, 4, 1}));
    EXPECT_TRUE(model.removeItem(5));
    // A second removal of the same key finds nothing and returns false.
    EXPECT_FALSE(model.removeItem(5));
    model.setItem(appointment(7, QDateTime(day, at(7)), QDateTime(day, at(8)))); // reuses the free slot
    EXPECT_EQ(keys(day), (std::vector<qint64>{7, 2, 3, 4}));
    // Item 1 keeps its moved start after item 7 takes the freed slot.
    EXPECT_EQ(model.item(1)->start, QDateTime(day.addDays(1), at(9)));
}

TEST(PlannerText, LinesAndCuts)
{
    PlannerItem item = appointment(1, QDateTime(monday, at(9)), QDateTime(monday, at(10, 30)));
    item.customer = QString(70, u'R');
    item.plate = u"AB123CD-EXTRA-LONG"_s;
    item.notes = u"Equilibratura"_s;
    // The customer is cut to 60 characters and the plate to 15, and lines are joined with CR LF.
    // For example, "AB123CD-EXTRA-LONG" becomes "AB123CD-EXTRA-L".
    EXPECT_EQ(Planner::itemText(item), u"App 1\r\n"_s + QString(60, u'R') + u"\r\nAB123CD-EXTRA-L\r\nEquilibratura"_s);
    item.customer.clear();
    item.plate.clear();
    // An empty customer and plate still leave their lines, so the notes stay on the fourth line.
    EXPECT_EQ(Planner::itemText(item), u"App 1\r\n\r\n\r\nEquilibratura"_s);
    EXPECT_EQ(Planner::timeSpanText(item), u"09:00 - 10:30"_s);
}

} // namespace
