/*
 * Tests the report preview widget over a prepared ReportEngine. Before each of its tests, a
 * fixture loads the stock template with 100 rows of two fields, shows the preview and waits for it
 * to be exposed. The tests turn pages through buttons, keys and mouse clicks, search text with
 * wrap-around, zoom, and export through buttons whose file names come from queued save-dialog
 * answers. They then check page counts, labels and the files written. A separate test covers the
 * preview of a report whose layout failed to load.
 */
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportEngine.h"
#include "platform/widgets/Dialogs.h"
#include "tests/report_engine/ReportTestSupport.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

namespace {

// Each row holds a numbered client and a plate padded to four digits, so row 100 gives "PL0100",
// which the search test looks for.
reporttest::MemorySource stockOf(int rows)
{
    QList<QVariantList> data;
    for (int i = 1; i <= rows; ++i)
        data.append({u"CLIENTE %1"_s.arg(i), u"PL%1"_s.arg(i, 4, 10, QChar(u'0'))});
    return reporttest::MemorySource({u"CLIENTE"_s, u"TARGA"_s}, data);
}

// A stock list of 100 rows laid out by the program's own layout, shown in
// the preview.
class StockListPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rovenzia::Dialogs::reset();
        // The template is read from the templates directory of the source tree.
        ASSERT_TRUE(report.loadFromFile(QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/templates/report.fr3"_s));
        report.setDataSource(u"frDtsStock"_s, &stock);
        pages = report.prepare();
        ASSERT_GE(pages, 3);
        preview = std::make_unique<ReportPreview>(report);
        preview->show();
        // Waits up to 5 s for the window to appear, so later grabs and mouse clicks reach a shown
        // widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get(), 5000));
    }

    // Members are destroyed in reverse order of declaration: preview goes before report, and
    // report before the stock it reads.
    reporttest::MemorySource stock = stockOf(100);
    ReportEngine report;
    int pages = 0;
    std::unique_ptr<ReportPreview> preview;
};

} // namespace

TEST_F(StockListPreview, OpensOnFirstPageNavigatesFindsAndExports)
{
    ReportPreview &preview = *this->preview;
    // currentPage is zero-based, while the count label shows the total.
    EXPECT_EQ(preview.pageCount(), pages);
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(preview.findChild<QLabel *>(u"lblPageCount"_s)->text(), u"di %1"_s.arg(pages));
    EXPECT_FALSE(preview.findChild<QToolButton *>(u"btnPrior"_s)->isEnabled());

    preview.findChild<QToolButton *>(u"btnNext"_s)->click();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.findChild<QToolButton *>(u"btnLast"_s)->click();
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_FALSE(preview.findChild<QToolButton *>(u"btnNext"_s)->isEnabled());
    preview.findChild<QToolButton *>(u"btnFirst"_s)->click();
    EXPECT_EQ(preview.currentPage(), 0);
    // PageDown and PageUp on the widget turn pages as the buttons do.
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 1);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 0);

    // The last row is on the last page; the search goes there and marks it.
    EXPECT_TRUE(preview.findNext(u"pl0100"_s));
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_FALSE(preview.foundRect().isEmpty());
    // Only one occurrence: the search goes round the end back to it.
    EXPECT_TRUE(preview.findNext(u"pl0100"_s));
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_EQ(preview.findChild<QLabel *>(u"lblStatus"_s)->text(), u"Ricerca ripresa dall'inizio"_s);
    EXPECT_FALSE(preview.findNext(u"nessuno"_s));
    EXPECT_EQ(preview.findChild<QLabel *>(u"lblStatus"_s)->text(), u"Testo non trovato"_s);

    preview.setZoom(2.0);
    // Lets the zoom change be processed before the widget is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(preview.grab().isNull(), false);

    // Export through the buttons, the file names given in the save dialogs.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"anteprima.pdf"_s);
    // The queued name answers the next save dialog in place of a user.
    rovenzia::Dialogs::queueFileName(pdf);
    preview.findChild<QToolButton *>(u"btnExportPdf"_s)->click();
    EXPECT_EQ(reporttest::pdfPages(pdf), pages);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(u"CLIENTE 100"_s));

    // Given one name, the JPEG export writes one file per page, appending _1, _2 and so on before
    // the extension.
    rovenzia::Dialogs::queueFileName(dir.filePath(u"pagina.jpg"_s));
    preview.findChild<QToolButton *>(u"btnExportJpeg"_s)->click();
    for (int page = 1; page <= pages; ++page) {
        QImageReader reader(dir.filePath(u"pagina_%1.jpg"_s.arg(page)));
        EXPECT_EQ(reader.format(), "jpeg") << page;
        EXPECT_GT(reader.size().width(), reader.size().height()) << "landscape pages";
    }
    // No file exists past the last page.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"pagina_%1.jpg"_s.arg(pages + 1))));
    for (const auto &shown : rovenzia::Dialogs::shownMessages())
        EXPECT_NE(shown.kind, rovenzia::Dialogs::Kind::Error) << shown.text.toStdString();
}

TEST(ReportPreview, EmptyReportShowsNoPages)
{
    ReportEngine report;
    // A failed load leaves an empty report, which the preview must show with no pages and with
    // printing, paging and search unavailable.
    EXPECT_FALSE(report.loadFromFile(u"/nonexistent/etichette.fr3"_s));
    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
    EXPECT_EQ(preview.pageCount(), 0);
    EXPECT_FALSE(preview.findChild<QToolButton *>(u"btnPrint"_s)->isEnabled());
    EXPECT_FALSE(preview.findChild<QToolButton *>(u"btnNext"_s)->isEnabled());
    EXPECT_FALSE(preview.findNext(u"x"_s));
}

// The toolbar: every command shown is an icon with its Italian tooltip and
// no text drawn; the designer's two commands are not shown at all; clicks on
// the page arrows turn the pages and the page box follows.
TEST_F(StockListPreview, ToolbarOfIconsTurnsPagesByClicks)
{
    ReportPreview &preview = *this->preview;

    auto *bar = preview.findChild<QToolBar *>(u"tbPreview"_s);
    ASSERT_NE(bar, nullptr);
    const QStringList names{u"btnPrint"_s,     u"btnLoad"_s,       u"btnSave"_s,        u"btnExportPdf"_s,
                            u"btnExportRtf"_s, u"btnExportJpeg"_s, u"btnQuickExport"_s, u"btnOutline"_s,
                            u"btnPageSetup"_s, u"btnFirst"_s,      u"btnPrior"_s,       u"btnNext"_s,
                            u"btnLast"_s,      u"btnFindPrior"_s,  u"btnFindNext"_s,    u"btnClose"_s};
    for (const QString &name : names) {
        auto *b = preview.findChild<QToolButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        EXPECT_TRUE(b->isVisible()) << name.toStdString();
        EXPECT_EQ(b->parentWidget(), bar) << name.toStdString();
        EXPECT_FALSE(b->icon().isNull()) << name.toStdString();
        EXPECT_FALSE(b->icon().pixmap(24, 24).isNull()) << name.toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << name.toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(preview.findChild<QToolButton *>(u"btnFirst"_s)->toolTip(), u"Prima pagina"_s);
    EXPECT_EQ(preview.findChild<QToolButton *>(u"btnLast"_s)->toolTip(), u"Ultima pagina"_s);
    // These two buttons exist but are kept hidden.
    for (const QString &name : {u"btnTools"_s, u"btnEdit"_s})
        EXPECT_FALSE(preview.findChild<QToolButton *>(name)->isVisible()) << name.toStdString();

    auto *spin = preview.findChild<QSpinBox *>(u"spinPage"_s);
    // Clicks at the button's centre through real mouse events, so a disabled button ignores the
    // click as it would a user's.
    const auto click = [&](const char *name) {
        auto *b = preview.findChild<QToolButton *>(QString::fromLatin1(name));
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };
    click("btnNext");
    EXPECT_EQ(preview.currentPage(), 1);
    // The spin box shows one-based page numbers, one more than currentPage.
    EXPECT_EQ(spin->value(), 2);
    click("btnLast");
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_EQ(spin->value(), pages);
    click("btnNext"); // greyed on the last page: nothing happens
    EXPECT_EQ(preview.currentPage(), pages - 1);
    click("btnPrior");
    EXPECT_EQ(preview.currentPage(), pages - 2);
    click("btnFirst");
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_FALSE(preview.findChild<QToolButton *>(u"btnPrior"_s)->isEnabled());
}
