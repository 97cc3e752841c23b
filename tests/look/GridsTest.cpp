// The columns of the lists: the column each list names takes the width the
// others leave, the others fit their caption and data, and nothing runs off
// the list while the columns' needs fit in it.
#include "tests/look/LookFixture.h"
#include "tests/support/CutTexts.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "sales/QuoteLinesGrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>

namespace looktest {
namespace {

// Names one list for the spare-width check: the window as everyWindow() names it, the grid's
// objectName, and the column that should take whatever width the other columns leave.
struct SpareColumn
{
    QString window;
    QString grid;
    // Section index in the horizontal header. It counts hidden sections too, because
    // geometryFaults passes it straight to sectionSize.
    int column;
};

// Each shown column's width and the list's room, for the failure message.
QString widths(const QTableView &grid)
{
    QStringList out;
    const QHeaderView *h = grid.horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            out << QString::number(h->sectionSize(c));
    // Lists only the shown sections, so the numbers need not line up with column indexes. For
    // example, shown widths of 80, 120 and 200 in a 410-pixel viewport give "80 120 200 in 410".
    return out.join(u' ') + u" in "_s + QString::number(grid.viewport()->width());
}

// A caption is cut only where the captions, and the numbers and ticks that
// are never cut, do not fit together.
bool captionsCutWhereTheyFit(const QTableView &grid)
{
    const QHeaderView *h = grid.horizontalHeader();
    // least adds up the smallest width each shown column can take without cutting its caption, or
    // its numbers or check boxes.
    int least = 0;
    bool captionCut = false;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString caption = grid.model()->headerData(c, Qt::Horizontal).toString();
        // A column needs at least its header's size hint, and at least its caption's text width
        // plus 16 pixels. A 60-pixel caption with a hint of 70 therefore needs 76.
        int width = std::max(h->sectionSizeHint(c), h->fontMetrics().horizontalAdvance(caption) + 16);
        const QModelIndex first = grid.model()->index(0, c);
        // Only row 0 is sampled. A check box there, or right or centre aligned text, marks a
        // column whose cells are not shortened, so its content hint joins its minimum.
        if (first.data(Qt::CheckStateRole).isValid()
            || (first.data(Qt::TextAlignmentRole).toInt() & (Qt::AlignRight | Qt::AlignHCenter)))
            width = std::max(width, static_cast<const QAbstractItemView &>(grid).sizeHintForColumn(c));
        least += width;
        // A caption counts as cut against the header's own size hint, not against the padded width
        // summed into least.
        captionCut = captionCut || h->sectionSize(c) < h->sectionSizeHint(c);
    }
    // Cut captions are tolerated when the minimums overflow the viewport. Minimums of 900 in an
    // 880-pixel viewport pass; the same cut captions in a 1000-pixel viewport fail.
    return captionCut && least <= grid.viewport()->width();
}

// Returns an empty string when the grid passes. Otherwise it returns one line with the case name,
// each fault and the widths. Callers drop the empty strings.
QString geometryFaults(const QString &name, const QTableView &grid, int spare)
{
    const QHeaderView *h = grid.horizontalHeader();
    QStringList faults;
    // others is the width all the shown sections except the spare one take together.
    const int others = h->length() - h->sectionSize(spare);
    // The columns must fill the viewport to the pixel only when the others plus the spare column's
    // hint fit. With others 700, hint 100 and viewport 900, the length must be exactly 900. When
    // they don't fit, overflow is left to other checks.
    if (others + h->sectionSizeHint(spare) <= grid.viewport()->width() && h->length() != grid.viewport()->width())
        faults << u"the columns do not fill the list exactly"_s;
    if (captionsCutWhereTheyFit(grid))
        faults << u"captions cut where they fit"_s;
    return faults.isEmpty() ? QString() : name + u": "_s + faults.join(u", "_s) + u" ("_s + widths(grid) + u")"_s;
}

TEST_F(LookTest, TheNamedColumnTakesTheSpareWidthAtEverySize)
{
    const QList<SpareColumn> lists{
        {u"ricerca clienti"_s, u"gridClienti"_s, 1},
        {u"stock"_s, u"AdvgridStock"_s, 1},
        {u"magazzino"_s, u"DBAdvGrid1"_s, 8},
        {u"preventivi"_s, u"gridClienti"_s, 3},
        {u"scelta articolo preventivo"_s, u"gridMagazzino"_s, 1},
        {u"agenda"_s, u"gridClienti"_s, 5},
        {u"richiami"_s, u"AdvgridStock"_s, 2},
        {u"dettaglio preventivo"_s, u"gridRighePrev"_s, 1},
    };
    QStringList faults;
    // Windows that no entry names are skipped. A window is opened again for each listed grid it
    // holds.
    for (const Window &window : everyWindow()) {
        for (const SpareColumn &list : lists) {
            if (list.window != window.name)
                continue;
            QWidget *w = window.open();
            showAsOpened(*w);
            auto *grid = w->findChild<QTableView *>(list.grid);
            // An ASSERT ends the whole test, so a grid that is not found stops the checks of every
            // list after it.
            ASSERT_TRUE(grid) << list.grid.toStdString();
            // Lets pending layout and column sizing finish before any width is read.
            QCoreApplication::processEvents();
            faults << geometryFaults(window.name + u" as opened"_s, *grid, list.column);
            // The same grid is measured again after the resize, so the spare column must also
            // absorb the added width.
            w->resize(1600, 1000); // as maximised on a large screen
            QCoreApplication::processEvents();
            faults << geometryFaults(window.name + u" widened"_s, *grid, list.column);
            w->hide();
        }
    }
    // Removes the empty strings geometryFaults returns for passing cases, leaving only real
    // faults.
    faults.removeAll(QString());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Keys loaded after the first rows: a five-digit one is shown whole, and the
// notes keep taking the spare width.
TEST_F(LookTest, AgendaListWidensForLongerKeysAndKeepsStretchingItsNotes)
{
    TfrmMainAgenda &w = agenda();
    showAsOpened(w);
    // The event is inserted after the window has opened and sized its columns on its first rows.
    // This is what makes the later five-digit key a late arrival.
    exec(u"insert into AGD_EVENTS (ID, EVENT_TYPE, EVENT_START, EVENT_FINISH, CAPTION, LABELCOLOR, IDCLIENTE, "
         u"RAGSOCIALE) values (12345, 0, :s, :f, 'Convergenza', 1475574, '00005', 'FERRARI')"_s,
         {{u"s"_s, QDateTime(today, QTime(16, 0))}, {u"f"_s, QDateTime(today, QTime(17, 0))}});
    // The rows are reloaded through ApriDati, first with false and then with true. The wait below
    // expects the new event as the fourth row.
    w.ApriDati(false);
    w.ApriDati(true);
    auto *grid = w.findChild<db::DataSetGrid *>(u"gridClienti"_s);
    // qWaitFor keeps processing events until the condition holds or its default timeout runs out,
    // so a load that finishes later is still seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 4; }));
    grid->scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex key = grid->model()->index(3, 0);
    EXPECT_EQ(key.data().toString(), u"12345"_s);
    // The cast reaches the public QAbstractItemView declaration of sizeHintForColumn. The call
    // still dispatches virtually to the grid's own override.
    EXPECT_GE(grid->columnWidth(0), static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(0)) << "the key is cut";
    w.resize(1600, 1000);
    QCoreApplication::processEvents();
    // Column 5 is the agenda's spare column, the same one the table in the test above names.
    EXPECT_EQ(geometryFaults(u"agenda"_s, *grid, 5), QString());
}

// The quote lines fit the window again after another quote is opened, and a
// line's note memo opens inside the list.
TEST_F(LookTest, QuoteLinesFitAfterReopeningAndTheirMemoStaysInside)
{
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);
    showAsOpened(w);
    auto *grid = w.findChild<QTableView *>(u"gridRighePrev"_s);
    // The window is opened and shown once, then opened again. This second load is the "reopened"
    // case being measured.
    w.ApriPreventivo(quote);
    QCoreApplication::processEvents();
    EXPECT_EQ(geometryFaults(u"reopened"_s, *grid, 1), QString());
    // The sums under the columns are shown whole.
    auto *lines = static_cast<sales::QuoteLinesGrid *>(grid);
    // The footer sums are measured in a bold copy of the footer's font, with 8 pixels of margin,
    // against each model column's width.
    QFont bold = lines->footer()->font();
    bold.setBold(true);
    for (int c = 0; c < sales::QuoteLinesModel::ColumnCount; ++c) {
        const QString sum = lines->linesModel()->footerText(c);
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(sum) + 8, grid->columnWidth(c)) << qPrintable(sum);
    }

    // Last row, last column: the cell whose click is expected to open the line's note memo.
    const QModelIndex note = grid->model()->index(grid->model()->rowCount() - 1, grid->model()->columnCount() - 1);
    testsupport::clickCell(grid, note);
    auto *memo = grid->findChild<QPlainTextEdit *>(u"memoNote"_s);
    // memo is looked up once, right after the click. The wait then only polls its visibility.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo && memo->isVisible(); }));
    // geometry() is in the memo's parent's coordinates. It is compared with the viewport's own
    // rect, which starts at 0,0.
    EXPECT_TRUE(grid->viewport()->rect().contains(memo->geometry()))
        << memo->geometry().x() << "," << memo->geometry().y() << " " << memo->width() << "x" << memo->height();
}

// On a 1280x800 screen every list shows all its columns without scrolling
// sideways, its text columns narrowed to their data with "…" and the whole
// text as the cell's tip, no column below its caption; the quote lines'
// numbers show whole from 10 on.
TEST_F(LookTest, EveryListShowsAllItsColumnsOnA1280By800Screen)
{
    // Adds eight lines to the quote, so the quote lines list has the ten or more rows the
    // row-number check below requires.
    for (int line = 0; line < 8; ++line)
        exec(u"insert into G_RIGHE_PREVENTIVO (ID_RIGA_PREVENTIVO, ID_PREVENTIVO, COD_ARTICOLO, DESCRIZIONE, "
             u"QUANTITA, PREZZO_LISTINO, SCONTO, NETTO) values (gen_id(GEN_G_RIGHE_PREVENTIVO_ID, 1), :q, "
             u"'VALVOLA', 'Valvola in gomma', 1, 3, 0, 3)"_s,
             {{u"q"_s, quote}});
    // These must match the names everyWindow() gives; windows not listed are skipped.
    const QStringList lists{u"ricerca clienti"_s,
                            u"stock"_s,
                            u"magazzino"_s,
                            u"preventivi"_s,
                            u"cambio gomme"_s,
                            u"richiami"_s,
                            u"agenda"_s,
                            u"dettaglio preventivo"_s,
                            u"scelta cliente preventivo"_s,
                            u"scelta articolo preventivo"_s};
    QStringList faults;
    // These count the tips that were checked and found. The test then fails if no cell or caption
    // was narrow enough to be checked at all.
    int tips = 0, cutCaptions = 0;
    for (const Window &window : everyWindow()) {
        if (!lists.contains(window.name))
            continue;
        QWidget *w = window.open();
        showOnScreen(*w, QSize(1280, 740));
        // Grids already checked are kept here, so a grid seen again on another tab page is not
        // checked twice.
        QList<QTableView *> looked;
        const auto lookAtGrids = [&] {
            for (QTableView *grid : w->findChildren<QTableView *>()) {
                // Skips hidden grids, grids with no model or no rows, and Qt's own internal views,
                // whose names start with "qt_".
                if (!grid->isVisible() || looked.contains(grid) || !grid->model() || grid->model()->rowCount() == 0
                    || grid->objectName().startsWith(u"qt_"_s)) // a calendar's days
                    continue;
                looked << grid;
                const QString name = window.name + u" - "_s + grid->objectName();
                const QHeaderView *h = grid->horizontalHeader();
                // One pixel of slack is allowed before the list counts as scrolling sideways.
                if (h->length() > grid->viewport()->width() + 1)
                    faults << name + u": scrolls sideways ("_s + widths(*grid) + u")"_s;
                // A caption cut for want of room shows whole as the header's tip.
                if (captionsCutWhereTheyFit(*grid))
                    faults << name + u": captions cut where they fit"_s;
                for (int c = 0; c < h->count(); ++c) {
                    // Only sections narrower than their hint can cut their caption, so only those
                    // must offer it as a tip.
                    if (h->isSectionHidden(c) || h->sectionSize(c) >= h->sectionSizeHint(c))
                        continue;
                    const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
                    if (!testsupport::showsWholeAsTip(*h, c, caption))
                        faults << name + u": no tip with the caption \""_s + caption + u"\""_s;
                    else
                        ++cutCaptions;
                }
                // A cut text shows whole as the cell's tip.
                for (int row = 0; row < grid->model()->rowCount() && row < 5; ++row)
                    for (int c = 0; c < h->count(); ++c) {
                        const QModelIndex index = grid->model()->index(row, c);
                        const QString text = index.data().toString();
                        const QRect cell = grid->visualRect(index);
                        // A cell needs a tip only when its text is wider than the cell minus 8
                        // pixels. In a 120-pixel cell, 113 pixels of text needs one and 112 does
                        // not.
                        if (h->isSectionHidden(c) || cell.isEmpty()
                            || grid->fontMetrics().horizontalAdvance(text) <= cell.width() - 8)
                            continue;
                        // The tooltip event carries both the local and the global position of the
                        // cell's centre. It is delivered to the viewport at once by sendEvent.
                        QHelpEvent help(QEvent::ToolTip, cell.center(),
                                        grid->viewport()->mapToGlobal(cell.center()));
                        QCoreApplication::sendEvent(grid->viewport(), &help);
                        if (QToolTip::text() != text)
                            faults << name + u": no tip with \""_s + text + u"\""_s;
                        else
                            ++tips;
                        // The tip is hidden after each probe, so the next comparison cannot read a
                        // tip left over from this one.
                        QToolTip::hideText();
                    }
                if (auto *lines = qobject_cast<sales::QuoteLinesGrid *>(grid)) {
                    // The last row's number is taken as the row count. The vertical header must
                    // fit its text plus 6 pixels.
                    const QString last = QString::number(grid->model()->rowCount());
                    if (grid->model()->rowCount() < 10)
                        faults << name + u": fewer than 10 lines"_s;
                    if (lines->verticalHeader()->width() < grid->fontMetrics().horizontalAdvance(last) + 6)
                        faults << name + u": the row number "_s + last + u" is cut"_s;
                }
            }
        };
        lookAtGrids();
        // Shows each tab page in turn and scans again. Grids that only become visible there are
        // checked, and the ones in looked are passed over.
        for (QTabWidget *tabs : w->findChildren<QTabWidget *>())
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QCoreApplication::processEvents();
                lookAtGrids();
            }
        w->hide();
    }
    // These two counts guard against a test that passes only because nothing was narrow.
    EXPECT_GT(tips, 0) << "no list had a text to cut";
    EXPECT_GT(cutCaptions, 0) << "no list had a caption to cut";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// A lookup's drop-down shows its title row at its top edge.
TEST_F(LookTest, LookupDropDownHasNoBlankSpaceAboveItsTitles)
{
    TfrmRicercaMagazzino w(context());
    showAsOpened(w);
    // A long list with a choice near its end, which the list scrolls to.
    LookupComboBox *box = testsupport::part<LookupComboBox>(w, u"cbLarghezza"_s);
    // Choosing the second-to-last entry means the popup must scroll near the end of a long list.
    box->setCurrentIndex(box->count() - 2);
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    // The popup becomes visible only after the click is handled, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    auto *table = qobject_cast<QTableView *>(list);
    ASSERT_TRUE(table);
    const QWidget *popup = list->window();
    // The header's top edge is mapped into the popup window's coordinates. Up to 4 pixels are
    // allowed for the frame above it.
    const int titleTop = table->horizontalHeader()->mapTo(popup, QPoint(0, 0)).y();
    EXPECT_LE(titleTop, 4) << "blank space above the titles";
    box->hidePopup();
}

} // namespace
} // namespace looktest
