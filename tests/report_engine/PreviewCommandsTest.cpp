// The preview's commands as a user drives them: find, page setup, save and
// load, RTF export, outline, quick export and the designer's two buttons.
#include "platform/Shell.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Dialogs.h"
#include "tests/report_engine/ReportTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;
using reporttest::MemorySource;
using reporttest::templatePath;
using rovenzia::Dialogs;

namespace {

// The stock list of these tests: no key column, "ZEBRA FINALE SRL" last.
const QStringList kPreviewStockFields = {u"CLIENTE"_s,    u"TARGA"_s,       u"COD_LARGHEZZA"_s,  u"COD_ALTEZZA"_s,
                                         u"COD_RAGGIO"_s, u"COD_MARCA"_s,   u"COD_TIPO_GOMME"_s, u"FLG_COMPLETE"_s,
                                         u"UBICAZIONE"_s, u"UBICAZIONE_2"_s};

// Builds count rows in the column order of kPreviewStockFields, numbering them from 1 and padding
// the number to three digits. For example, i = 7 gives "CLIENTE 007 ROSSI", "AB007CD", "A-007" and
// "B-007". The last row's customer becomes "ZEBRA FINALE SRL", so that name occurs exactly once,
// wherever the last row lands. A count of 0 gives an empty list.
QList<QVariantList> previewStockRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        // rightJustified pads but does not truncate here: 42 gives "042", and numbers above 999
        // keep all their digits.
        const QString n = QString::number(i).rightJustified(3, u'0');
        rows.append({i == count ? u"ZEBRA FINALE SRL"_s : u"CLIENTE %1 ROSSI"_s.arg(n), u"AB%1CD"_s.arg(n), u"205"_s,
                     u"55"_s, u"16"_s, u"MIC"_s, u"INV"_s, u"S"_s, u"A-%1"_s.arg(n), u"B-%1"_s.arg(n)});
    }
    return rows;
}

// Looks up a descendant by object name. A missing widget records a non-fatal failure that names
// it, the test goes on, and the pointer returned is null.
template <typename T>
T *child(const QWidget &parent, const QString &name)
{
    T *widget = parent.findChild<T *>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

// Every command the tests press is looked up as a QToolButton by its object name.
QToolButton *button(const QWidget &parent, const QString &name)
{
    return child<QToolButton>(parent, name);
}

// Calls `shown` with each progress box of the preview as it shows.
class CancelOnShow : public QObject
{
public:
    // The filter is installed on the application, not on the preview, so it also sees Show events
    // of dialogs created inside the preview's own calls. The destructor removes it, so the
    // callback runs only while this object is in scope.
    explicit CancelOnShow(std::function<void(QProgressDialog &)> shown)
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~CancelOnShow() override { qApp->removeEventFilter(this); }

protected:
    // Only a Show event of an object named "dlgProgress" that really is a QProgressDialog reaches
    // the callback. Returning false lets every event go on to its target, so the box still
    // appears, and the callback runs again each time a box shows.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"dlgProgress"_s)
            if (auto *box = qobject_cast<QProgressDialog *>(watched))
                m_shown(*box);
        return false;
    }

private:
    std::function<void(QProgressDialog &)> m_shown;
};

// The status label is where find reports a wrap-around, a text not found or an interrupted search;
// it is empty after a plain match.
QString status(const ReportPreview &preview)
{
    return child<QLabel>(preview, u"lblStatus"_s)->text();
}

// The stock list of "report.fr3" over exactly three landscape pages, the
// last row (a customer found nowhere else) on the third.
class StockReport
{
public:
    // Tries one more row at a time from 40 until prepare() gives exactly three pages. That makes
    // this the smallest such row count, so the last row, "ZEBRA FINALE SRL", sits on the third
    // page. Each try binds a fresh source to "frDtsStock" before preparing again.
    StockReport()
    {
        EXPECT_TRUE(report.loadFromFile(templatePath(u"report.fr3"_s)));
        for (int rows = 40;; ++rows) {
            // Assigning the unique_ptr keeps the new rows alive for the life of this object. That
            // is needed because setDataSource only receives the raw pointer.
            source = std::make_unique<MemorySource>(kPreviewStockFields, previewStockRows(rows));
            report.setDataSource(u"frDtsStock"_s, source.get());
            if (report.prepare() == 3)
                break;
        }
    }
    ReportEngine report;
    std::unique_ptr<MemorySource> source;
};

// Resetting Dialogs at both ends keeps file names queued by one test and messages recorded in it
// from reaching the next. TearDown also clears the document opener that the quick-export test
// replaces.
class PreviewCommands : public ::testing::Test
{
protected:
    void SetUp() override { Dialogs::reset(); }
    void TearDown() override
    {
        Dialogs::reset();
        rovenzia::setDocumentOpener({});
    }

    // Grabs and pixel checks need a painted window, hence the wait of up to 5 seconds for
    // exposure. A failed ASSERT here only leaves this helper; the test itself goes on.
    static void show(ReportPreview &preview)
    {
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
    }

    // Replaces whatever the find box holds, then presses the named button, which is "find next"
    // unless another is given.
    void find(ReportPreview &preview, const QString &text, const char *button = "btnFindNext")
    {
        child<QLineEdit>(preview, u"edtFind"_s)->setText(text);
        // The parameter named button hides the fixture's button function, so the call goes through
        // this.
        this->button(preview, QString::fromLatin1(button))->click();
    }
    static QToolButton *button(const QWidget &w, const QString &name) { return ::button(w, name); }

    // Presses "Imposta pagina": the dialog it opens.
    static PageSetupDialog *openPageSetup(ReportPreview &preview)
    {
        // findChild returns the first match. A dialog closed earlier and still waiting for
        // deferred deletion would be found instead of the new one, so pending deletions run first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // dialogs closed before
        button(preview, u"btnPageSetup"_s)->click();
        // The click returns with the dialog already open. The dialog is therefore shown without a
        // blocking exec, which is what lets the test fill it in and press OK itself.
        auto *dialog = preview.findChild<PageSetupDialog *>(u"frmPageSetup"_s);
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    // Opens "Imposta pagina", lets `change` fill it in and presses OK.
    static void pageSetup(ReportPreview &preview, const std::function<void(PageSetupDialog &)> &change)
    {
        // The ASSERT returns before change runs if no dialog was found, so change never gets a
        // null dialog.
        PageSetupDialog *dialog = openPageSetup(preview);
        ASSERT_NE(dialog, nullptr);
        change(*dialog);
        dialog->btnOk->click();
    }

    // Every saved, exported or printed file of a test goes into this fresh directory, which is
    // removed along with the fixture.
    QTemporaryDir dir;
};

// Checksums of what a page prints: its texts with their places, and its pictures.
struct PageSums
{
    // The two sums are hex SHA-256 digests. items counts every item of any kind, so an item whose
    // kind is not hashed still changes the count. The defaulted == compares all three fields.
    QByteArray texts, pictures;
    int items = 0;
    bool operator==(const PageSums &) const = default;
};

// A text item adds its whole text, then each line as "text@x,y;", so the same words moved on the
// page change the sum. A picture adds its raw bytes, and bars (a barcode) add each bar's rectangle
// to the pictures sum. Items are hashed in page order, so reordering them also changes the sums.
PageSums sums(const ReportPage &page)
{
    QCryptographicHash texts(QCryptographicHash::Sha256), pictures(QCryptographicHash::Sha256);
    PageSums s;
    for (const PageItem &item : page.items) {
        ++s.items;
        if (item.kind == PageItem::Kind::Text) {
            texts.addData(item.text.toUtf8());
            for (const PageLine &line : item.lines)
                texts.addData(u"%1@%2,%3;"_s.arg(line.text).arg(line.origin.x()).arg(line.origin.y()).toUtf8());
        } else if (item.kind == PageItem::Kind::Picture) {
            pictures.addData(item.data);
        } else if (item.kind == PageItem::Kind::Bars) {
            for (const QRectF &bar : item.bars)
                pictures.addData(
                    u"%1,%2,%3,%4;"_s.arg(bar.x()).arg(bar.y()).arg(bar.width()).arg(bar.height()).toUtf8());
        }
    }
    s.texts = texts.result().toHex();
    s.pictures = pictures.result().toHex();
    return s;
}

// Encodes the image as PNG in memory. The result feeds the logo field and also serves as the
// expected bytes of the loaded picture, so that check relies on saving the same image twice giving
// the same bytes.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Three pages with every kind of object: a logo from a blob, a framed title,
// a barcode, a shape and a rule per row, page numbers.
QByteArray everythingLayout()
{
    // "&#34;" is the XML escape for a double quote, so the field expression reads frDts."CLIENTE".
    // The accented title checks that non-ASCII text survives save, load and PDF export. The master
    // band repeats for each row of frDts, and the footer relies on [Page#] and [TotalPages#].
    return uR"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport ReportOptions.Name="Prova completa"><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
  <TfrxPageHeader Name="PageHeader1" Top="10" Height="80">
    <TfrxPictureView Left="0" Top="0" Width="120" Height="60" DataSet="frDtsConfig" DataField="LOGO"/>
    <TfrxMemoView Left="140" Top="10" Width="400" Height="30" Frame.Typ="15" Color="15790320" Font.Size="14"
      Font.Style="1" Text="Situazione città è più"/>
  </TfrxPageHeader>
  <TfrxMasterData Name="MasterData1" Top="100" Height="120" DataSet="frDts">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="[frDts.&#34;CLIENTE&#34;]"/>
    <TfrxBarCodeView Left="320" Top="0" Width="200" Height="60" BarType="bcCode39" DataSet="frDts" DataField="TARGA"/>
    <TfrxShapeView Left="540" Top="0" Width="60" Height="40" Shape="skEllipse" Color="255"/>
    <TfrxLineView Left="0" Top="110" Width="700" Height="0" Frame.Width="1"/>
  </TfrxMasterData>
  <TfrxPageFooter Name="PageFooter1" Top="300" Height="22">
    <TfrxMemoView Left="0" Top="0" Width="700" Height="20" HAlign="haRight" Text="Pag. [Page#] di [TotalPages#]"/>
  </TfrxPageFooter>
</TfrxReportPage></TfrxReport>)"_s.toUtf8();
}

} // namespace

// A text on page 3 is found from page 1, any case, marked and its page shown;
// next and previous go round the report; a text found nowhere says so.
TEST_F(PreviewCommands, FindTurnsToTheMatchAndSaysWhenThereIsNone)
{
    StockReport stock;
    ReportPreview preview(stock.report);
    show(preview);
    // Every page index below assumes exactly three pages, so the test stops here otherwise.
    ASSERT_EQ(preview.pageCount(), 3);

    // Pages count from 0, so 2 is the third page. The lower-case query matches the upper-case
    // name, and the status stays empty because no wrap-around was needed.
    find(preview, u"zebra finale"_s);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(status(preview), QString());
    // The name occurs once in the report, so there is exactly one mark.
    ASSERT_EQ(preview.highlights().size(), 1u);
    EXPECT_TRUE(preview.foundRect().contains(preview.highlights().front().center()));
    // The text boxes laid out on the third page. The mark must fall inside the customer's box and
    // be narrower than it.
    const auto onPage = stock.report.pageTexts(2);
    const auto row = std::find_if(onPage.begin(), onPage.end(),
                                  [](const auto &t) { return t.text == u"ZEBRA FINALE SRL"_s; });
    ASSERT_NE(row, onPage.end());
    EXPECT_TRUE(row->rect.contains(preview.foundRect().center())) << "the mark sits on the customer's name";
    EXPECT_LT(preview.foundRect().width(), row->rect.width()) << "the words found, not the whole box";

    // Marked on the screen too.
    QApplication::processEvents();
    const QImage shot = preview.findChild<QWidget *>(u"pageView"_s)->grab().toImage();
    // Maps the found rectangle from page coordinates to the grabbed view by scaling it with the
    // zoom and adding the fixed (8, 8) offset this test uses. Red exceeding blue by more than 40
    // is taken as the orange mark.
    const QPointF mark = preview.foundRect().center() * preview.zoom() + QPointF(8, 8);
    const QColor colour = shot.pixelColor(mark.toPoint());
    EXPECT_GT(colour.red(), colour.blue() + 40) << "orange over the found text";

    // A text on every page: next and previous page by page, round the ends.
    child<QLineEdit>(preview, u"edtFind"_s)->clear();
    button(preview, u"btnFirst"_s)->click();
    // The footer text is on every page and the search ignores case. Starting from page 0, the
    // first find stays on 0; three "next" presses go 1, 2, then round to 0 with the "from the
    // start" status. "Previous" from 0 goes round to 2 with the "from the end" status.
    find(preview, u"ROVENZIA - pag."_s);
    EXPECT_EQ(preview.currentPage(), 0);
    button(preview, u"btnFindNext"_s)->click();
    EXPECT_EQ(preview.currentPage(), 1);
    button(preview, u"btnFindNext"_s)->click();
    button(preview, u"btnFindNext"_s)->click();
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(status(preview), u"Ricerca ripresa dall'inizio"_s);
    button(preview, u"btnFindPrior"_s)->click();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(status(preview), u"Ricerca ripresa dalla fine"_s);

    // Every row of a page is marked, the current one apart.
    find(preview, u"rossi"_s);
    // "rossi" is in every customer's name but the last one, so a page of rows gives well over ten
    // marks.
    EXPECT_GT(preview.highlights().size(), 10u);

    button(preview, u"btnFirst"_s)->click();
    // A text found nowhere leaves the page unchanged at 0 and clears every mark.
    find(preview, u"nessun cliente"_s);
    EXPECT_EQ(status(preview), u"Testo non trovato"_s);
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_TRUE(preview.highlights().empty());
}

// A4 portrait instead of the layout's landscape lays the list out again,
// scaled to the narrower paper, on fewer pages, for the preview, the exports
// and the print; back to landscape gives the layout's pages again.
TEST_F(PreviewCommands, PageSetupReflowsPreviewExportsAndPrint)
{
    StockReport stock;
    ReportPreview preview(stock.report);
    show(preview);
    ASSERT_EQ(preview.pageCount(), 3);

    // The layout the dialog offered before anything was changed, checked below to be the layout's
    // landscape.
    QPageLayout offered;
    pageSetup(preview, [&](PageSetupDialog &d) {
        offered = d.pageLayout();
        EXPECT_EQ(d.cbPaperSize->currentText(), u"A4"_s) << "the layout's own settings come first";
        EXPECT_TRUE(d.rbLandscape->isChecked());
        EXPECT_DOUBLE_EQ(d.spinMarginLeft->value(), 10);
        EXPECT_DOUBLE_EQ(d.spinMarginBottom->value(), 10);
        // Only the orientation changes; the margins stay at 10 mm.
        d.rbPortrait->setChecked(true);
    });
    EXPECT_EQ(offered.orientation(), QPageLayout::Landscape);
    // The layout is scaled to the narrower portrait width, so one portrait page holds more rows
    // than one landscape page: the three landscape pages become one. The page counter label and
    // the footer's total follow the new count.
    EXPECT_EQ(preview.pageCount(), 1);
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(child<QLabel>(preview, u"lblPageCount"_s)->text(), u"di 1"_s);
    EXPECT_EQ(stock.report.pageLayout().orientation(), QPageLayout::Portrait);
    // The footer is the last text of the page, and its total is recomputed as 1.
    EXPECT_TRUE(stock.report.pageTexts(0).back().text.contains(u"Pag. 1 di 1"_s));

    const QString pdf = dir.filePath(u"verticale.pdf"_s);
    // The export takes its path from the Dialogs queue instead of asking the user.
    Dialogs::queueFileName(pdf);
    button(preview, u"btnExportPdf"_s)->click();
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);
    // 595 by 842 points is A4 portrait.
    EXPECT_EQ(pdfcheck::info(pdf).value(u"Page size"_s), u"595 x 842 pts (A4)"_s);
    // The landscape layout is scaled to the portrait width: every column
    // inside the margins, the page footer on every page.
    for (int page = 1; page <= 1; ++page) {
        const auto words = pdfcheck::words(pdf, page);
        for (const pdfcheck::Word &w : words)
            EXPECT_TRUE(pdfcheck::inside(w, QRectF(28.3, 28.3, 595 - 2 * 28.3, 842 - 2 * 28.3)))
                << w.text.toStdString() << " at " << w.xMin << "," << w.yMin << " on page " << page;
        const bool footer = std::any_of(words.cbegin(), words.cend(), [&](const pdfcheck::Word &w) {
            return w.text == u"Pag."_s && w.yMin > 842 - 28.3 - 30;
        });
        EXPECT_TRUE(footer) << "page " << page;
        for (const QString &caption : {u"Cliente"_s, u"Ubicazione"_s})
            EXPECT_TRUE(
                std::any_of(words.cbegin(), words.cend(), [&](const pdfcheck::Word &w) { return w.text == caption; }))
                << caption.toStdString() << " on page " << page;
    }

    // Printing to a PDF printer uses the same reflowed pages, so it also gives one page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"stampa.pdf"_s));
    ASSERT_TRUE(stock.report.print(printer));
    EXPECT_EQ(reporttest::pdfPages(dir.filePath(u"stampa.pdf"_s)), 1);

    // Larger margins: fewer rows on each page.
    pageSetup(preview, [](PageSetupDialog &d) {
        d.spinMarginTop->setValue(60);
        d.spinMarginBottom->setValue(60);
    });
    EXPECT_EQ(preview.pageCount(), 2);

    // Landscape with 10 mm margins is the layout's own setup again, giving the original three
    // pages with "Pag. 3 di 3" on the last one.
    pageSetup(preview, [](PageSetupDialog &d) {
        d.rbLandscape->setChecked(true);
        d.spinMarginTop->setValue(10);
        d.spinMarginBottom->setValue(10);
    });
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(stock.report.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(stock.report.pageTexts(2).back().text.contains(u"Pag. 3 di 3"_s));

    // Margins that leave no room are refused and the dialog stays open.
    PageSetupDialog *dialog = openPageSetup(preview);
    ASSERT_NE(dialog, nullptr);
    dialog->spinMarginLeft->setValue(150);
    dialog->spinMarginRight->setValue(150);
    dialog->btnOk->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Dialogs::shownMessages().back().text, u"I margini sono troppo grandi per il formato scelto."_s);
    dialog->btnCancel->click();
    EXPECT_EQ(preview.pageCount(), 3);

    // The next print of the window reads the layout afresh: its own paper again.
    pageSetup(preview, [](PageSetupDialog &d) { d.rbPortrait->setChecked(true); });
    ASSERT_TRUE(stock.report.loadFromFile(templatePath(u"report.fr3"_s)));
    EXPECT_EQ(stock.report.pageLayout().orientation(), QPageLayout::Landscape);
}

// Saved and loaded back, the report shows the same pages: the same texts in
// the same places, the same pictures, the same pixels.
TEST_F(PreviewCommands, SavedReportLoadsBackPageByPage)
{
    // A solid red 60 by 30 picture, stored as PNG bytes in the single row of the config source.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    MemorySource config({u"LOGO"_s}, {{pngOf(logo)}});
    QList<QVariantList> rows;
    // The accent and the ampersand check that names survive saving; the plates are padded, so 7
    // gives "AB007CD".
    for (int i = 1; i <= 20; ++i)
        rows.append({u"Cliente %1 Ròssi & C."_s.arg(i), u"AB%1CD"_s.arg(i, 3, 10, QChar(u'0'))});
    MemorySource data({u"CLIENTE"_s, u"TARGA"_s}, rows);
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(everythingLayout()));
    report.setDataSource(u"frDtsConfig"_s, &config);
    report.setDataSource(u"frDts"_s, &data);
    ASSERT_EQ(report.prepare(), 3);

    ReportPreview preview(report);
    show(preview);
    // A name without an extension is saved with ".rvp" added. The last recorded dialog entry is
    // the suggested name, which is ReportOptions.Name plus the extension.
    Dialogs::queueFileName(dir.filePath(u"stock"_s));
    button(preview, u"btnSave"_s)->click();
    const QString saved = dir.filePath(u"stock.rvp"_s);
    ASSERT_TRUE(QFile::exists(saved)) << "the extension is added";
    EXPECT_EQ(Dialogs::shownMessages().back().text, u"Prova completa.rvp"_s) << "offered under the report's name";

    Dialogs::queueFileName(saved);
    // Loading puts a new PreparedReport into the preview and leaves the engine untouched. The
    // window title shows the file name.
    button(preview, u"btnLoad"_s)->click();
    ASSERT_EQ(reporttest::lastError(), QString());
    PreparedReport &loaded = preview.report();
    ASSERT_NE(&loaded, static_cast<PreparedReport *>(&report));
    EXPECT_EQ(preview.windowTitle(), u"Anteprima di stampa - stock.rvp"_s);
    EXPECT_EQ(loaded.reportName(), u"Prova completa"_s);
    ASSERT_EQ(preview.pageCount(), 3);
    // The paper is compared in millimetres.
    EXPECT_EQ(loaded.pageLayout().fullRect(QPageLayout::Millimeter),
              report.pageLayout().fullRect(QPageLayout::Millimeter));
    for (int page = 0; page < 3; ++page) {
        // Each page must match in item count, text sums and picture sums, and pixel by pixel when
        // rendered at 96 dpi.
        const PageSums original = sums(report.page(page)), back = sums(loaded.page(page));
        EXPECT_EQ(back.items, original.items) << page;
        EXPECT_EQ(back.texts, original.texts) << page;
        EXPECT_EQ(back.pictures, original.pictures) << page;
        EXPECT_EQ(pageImage(loaded, page, 96), report.pageImage(page, 96)) << "page " << page + 1;
    }
    // The header's first object is the logo. Its bytes come back exactly as they were fed in,
    // without being encoded again.
    EXPECT_EQ(loaded.page(0).items.front().data, pngOf(logo)) << "the picture's own bytes";

    // The loaded pages go to every output; their layout is not at hand to lay out again.
    EXPECT_FALSE(button(preview, u"btnPageSetup"_s)->isEnabled());
    // Row 20 is the last row, on the third page.
    find(preview, u"cliente 20 ròssi"_s);
    EXPECT_EQ(preview.currentPage(), 2);
    const QString pdf = dir.filePath(u"ricaricato.pdf"_s);
    Dialogs::queueFileName(pdf);
    button(preview, u"btnExportPdf"_s)->click();
    EXPECT_EQ(reporttest::pdfPages(pdf), 3);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(u"Situazione città è più"_s));
}

// One damaged input: a label that also names the file, a function that turns the good file's bytes
// into bad ones, and the message expected for it.
struct BadFile
{
    const char *name;
    std::function<QByteArray(QByteArray)> spoil;
    const char *message; // %1: the file's name
};

// A damaged or foreign file is refused with a message; the report shown stays.
TEST_F(PreviewCommands, DamagedOrForeignFileIsRefusedWithAMessage)
{
    StockReport stock;
    // The good file is read once; every case spoils its own copy of these bytes.
    ASSERT_NO_THROW(saveReport(stock.report, dir.filePath(u"buono.rvp"_s)));
    QFile good(dir.filePath(u"buono.rvp"_s));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    const char *damaged = "Il file %1 è danneggiato: il report non si può caricare.";
    const char *foreign = "Il file %1 non è un report salvato da Rovenzia.";
    const BadFile cases[] = {
        {"one byte changed",
         [](QByteArray b) {
             // Flipping one bit of the middle byte leaves the size and header intact, so only the
             // content check can catch it.
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x20);
             return b;
         },
         damaged},
        {"cut short", [](QByteArray b) { return b.left(b.size() * 2 / 3); }, damaged},
        {"only the header", [](QByteArray b) { return b.left(30); }, damaged},
        {"a PDF", [](QByteArray) { return QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"); }, foreign},
        {"empty", [](QByteArray) { return QByteArray(); }, foreign},
        {"a later version",
         [](QByteArray b) {
             // at is 25, the length of the header line, so the byte set to 2 is at offset 28,
             // which is the format version. The last 32 bytes are a SHA-256 of everything before
             // them, so they are cut and recomputed: the checksum then passes and only the version
             // is refused.
             const qsizetype at = QByteArray("ROVENZIA PREPARED REPORT\n").size();
             b[at + 3] = 2; // format version 2, checksum made right again
             b.chop(32);
             return b + QCryptographicHash::hash(b, QCryptographicHash::Sha256);
         },
         "Il file %1 è stato salvato da una versione più recente di Rovenzia e non si può aprire."},
    };

    ReportPreview preview(stock.report);
    show(preview);
    for (const BadFile &c : cases) {
        const QString name = dir.filePath(QString::fromLatin1(c.name) + u".rvp"_s);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.spoil(bytes));
        file.close();
        // Resetting per case makes lastError and the queued name belong to this attempt alone.
        Dialogs::reset();
        Dialogs::queueFileName(name);
        button(preview, u"btnLoad"_s)->click();
        EXPECT_EQ(reporttest::lastError(), QString::fromUtf8(c.message).arg(name)) << c.name;
        // A refused file keeps the same report object with its three pages on show.
        EXPECT_EQ(&preview.report(), static_cast<PreparedReport *>(&stock.report)) << c.name;
        EXPECT_EQ(preview.pageCount(), 3) << c.name;
    }
    Dialogs::reset();
    // A file that does not exist gets its own "cannot open" message, distinct from the damaged and
    // foreign ones.
    Dialogs::queueFileName(dir.filePath(u"nessuno.rvp"_s));
    button(preview, u"btnLoad"_s)->click();
    EXPECT_EQ(reporttest::lastError(), u"Impossibile aprire il file %1."_s.arg(dir.filePath(u"nessuno.rvp"_s)));
}

// Each page one section of the RTF document; LibreOffice, when installed,
// opens it on as many pages with the texts where the report prints them.
TEST_F(PreviewCommands, RtfHasOneSectionPerPageWithTheTextsInPlace)
{
    StockReport stock;
    ReportPreview preview(stock.report);
    show(preview);
    const QString rtf = dir.filePath(u"stock.rtf"_s);
    // The name is given without an extension, so ".rtf" is added.
    Dialogs::queueFileName(dir.filePath(u"stock"_s));
    button(preview, u"btnExportRtf"_s)->click();
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One section per page, with the title and the last customer once each, and the footer once
    // per page.
    const reporttest::RtfContent content = reporttest::parseRtf(file.readAll());
    EXPECT_EQ(content.sections, 3);
    EXPECT_EQ(content.texts.count(u"Situazione stock"_s), 1);
    EXPECT_EQ(content.texts.count(u"ZEBRA FINALE SRL"_s), 1);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(content.texts.count(u"Rovenzia - Pag. %1 di 3"_s.arg(page)), 1) << page;

    // The parsing checks above have already run; without LibreOffice, only the layout comparison
    // is skipped.
    if (!testsupport::libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the RTF was checked by parsing only";
    QString why;
    const QString pdf = reporttest::libreOfficePdf(rtf, dir.path(), &why);
    ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
    EXPECT_EQ(reporttest::pdfPages(pdf), 3);
    // 841.89 by 595 points is A4 landscape.
    EXPECT_TRUE(pdfcheck::info(pdf).value(u"Page size"_s).startsWith(u"841.89 x 595."_s)) << "A4 landscape";
    const QString ours = dir.filePath(u"nostro.pdf"_s);
    ASSERT_TRUE(stock.report.exportToPdf(ours));
    // Each word must be on the same page in LibreOffice's rendering as in the engine's own PDF,
    // with top-left corners less than 6 points apart.
    for (const QString &word : {u"Situazione"_s, u"Ubicazione"_s, u"ZEBRA"_s, u"B-001"_s}) {
        const reporttest::WordBox theirs = reporttest::wordBox(pdf, word), mine = reporttest::wordBox(ours, word);
        ASSERT_GT(mine.page, 0) << word.toStdString();
        EXPECT_EQ(theirs.page, mine.page) << word.toStdString();
        EXPECT_LT(QLineF(theirs.box.topLeft(), mine.box.topLeft()).length(), 6.0)
            << word.toStdString() << " at " << theirs.box.x() << "," << theirs.box.y() << " instead of " << mine.box.x()
            << "," << mine.box.y() << " (points)";
    }
}

// No outline in today's layouts: the panel says so. A layout with outline
// texts gets its entries, nested, each leading to its page.
TEST_F(PreviewCommands, OutlinePanelTogglesAndLeadsToTheEntries)
{
    StockReport stock;
    {
        ReportPreview preview(stock.report);
        show(preview);
        auto *panel = child<QWidget>(preview, u"pnlOutline"_s);
        EXPECT_FALSE(panel->isVisible());
        button(preview, u"btnOutline"_s)->click();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(child<QLabel>(preview, u"lblOutlineEmpty"_s)->isVisible());
        EXPECT_EQ(child<QLabel>(preview, u"lblOutlineEmpty"_s)->text(), u"Questo report non ha un indice."_s);
        EXPECT_FALSE(child<QTreeWidget>(preview, u"treeOutline"_s)->isVisible());
        button(preview, u"btnOutline"_s)->click();
        EXPECT_FALSE(panel->isVisible());
    }

    // The group header starts a new group each time ZONA changes, so the rows must come sorted by
    // zone. Both bands carry OutlineText, which nests the names under their zone: "Zona Nord" with
    // three entries and "Zona Sud" with two.
    const QByteArray xml = uR"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
  <TfrxGroupHeader Name="GroupHeader1" Top="10" Height="30" Condition="frDts.&#34;ZONA&#34;" OutlineText="Zona [frDts.&#34;ZONA&#34;]">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="[frDts.&#34;ZONA&#34;]"/>
  </TfrxGroupHeader>
  <TfrxMasterData Name="MasterData1" Top="50" Height="300" DataSet="frDts" OutlineText="[frDts.&#34;NOME&#34;]">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="[frDts.&#34;NOME&#34;]"/>
  </TfrxMasterData>
</TfrxReportPage></TfrxReport>)"_s.toUtf8();
    MemorySource data({u"ZONA"_s, u"NOME"_s}, {{u"Nord"_s, u"Aldo"_s},
                                               {u"Nord"_s, u"Bice"_s},
                                               {u"Nord"_s, u"Carlo"_s},
                                               {u"Sud"_s, u"Dario"_s},
                                               {u"Sud"_s, u"Elsa"_s}});
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDts"_s, &data);
    ASSERT_GE(report.prepare(), 2);
    ReportPreview preview(report);
    show(preview);
    button(preview, u"btnOutline"_s)->click();
    auto *tree = child<QTreeWidget>(preview, u"treeOutline"_s);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(child<QLabel>(preview, u"lblOutlineEmpty"_s)->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), u"Zona Nord"_s);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
    // The second entry under the second zone, Sud, is Elsa. Emitting itemClicked stands in for the
    // click, and the preview turns to a page holding her name that is not the first one.
    QTreeWidgetItem *elsa = tree->topLevelItem(1)->child(1);
    ASSERT_NE(elsa, nullptr);
    EXPECT_EQ(elsa->text(0), u"Elsa"_s);
    emit tree->itemClicked(elsa, 0);
    const auto texts = report.pageTexts(preview.currentPage());
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto &t) { return t.text == u"Elsa"_s; }));
    EXPECT_GT(preview.currentPage(), 0);
}

// "PDF rapido": at once into the documents folder under the report's name,
// then opened; when nothing opens it the user is told where it is.
TEST_F(PreviewCommands, QuickExportWritesToDocumentsAndOpensIt)
{
    StockReport stock;
    ReportPreview preview(stock.report);
    show(preview);
    QStringList opened;
    bool opens = true;
    // Records each path the export asks to open and reports success or failure from opens.
    // TearDown restores the default opener.
    rovenzia::setDocumentOpener([&](const QString &path) {
        opened << path;
        return opens;
    });
    // The target is the documents folder plus the report's name and ".pdf". Any earlier file is
    // removed so the page count is read from this run's file.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             + u"/Situazione stock.pdf"_s;
    QFile::remove(expected);
    button(preview, u"btnQuickExport"_s)->click();
    EXPECT_EQ(opened.join(u'|'), expected);
    EXPECT_EQ(reporttest::pdfPages(expected), 3);
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << "no question, no message";

    opens = false;
    // The second export writes the same path again without asking. When the opener fails, the
    // message gives the path.
    button(preview, u"btnQuickExport"_s)->click();
    ASSERT_FALSE(Dialogs::shownMessages().isEmpty());
    EXPECT_EQ(Dialogs::shownMessages().back().text,
              u"Il report è stato esportato in %1, ma nessun programma ha potuto aprirlo."_s.arg(expected));

    // A name with folders in it stays a file name inside the documents folder.
    ReportEngine named;
    ASSERT_TRUE(named.loadFromData(R"(<TfrxReport ReportOptions.Name="../../Etichette/A4"><TfrxReportPage Name="P">
      <TfrxMasterData Name="M" Top="0" Height="20"/></TfrxReportPage></TfrxReport>)"));
    ReportPreview other(named);
    show(other);
    opens = true;
    opened.clear();
    button(other, u"btnQuickExport"_s)->click();
    EXPECT_EQ(opened.join(u'|'),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/_.._Etichette_A4.pdf"_s);
}

// The two buttons exist but are disabled and hidden. isHidden works before the window is shown,
// and the tooltips point to the designer and templates/README.md.
TEST_F(PreviewCommands, ToolsAndEditAreNotShownAndSayThereIsNoDesigner)
{
    StockReport stock;
    ReportPreview preview(stock.report);
    for (const QString &name : {u"btnTools"_s, u"btnEdit"_s}) {
        QToolButton *b = button(preview, name);
        EXPECT_FALSE(b->isEnabled()) << name.toStdString();
        EXPECT_TRUE(b->isHidden()) << name.toStdString();
        EXPECT_TRUE(b->toolTip().contains(u"designer"_s)) << name.toStdString();
        EXPECT_TRUE(b->toolTip().contains(u"templates/README.md"_s)) << name.toStdString();
    }
}

// A long export, print or search shows the hourglass and, after a moment, a
// progress box; "Annulla" there stops it, leaving no file and no message.
TEST_F(PreviewCommands, LongOperationsShowProgressAndCanBeCancelled)
{
    // The 20000 rows are produced by the lambda: row n gives "CLIENTE n" and "TGn". That makes
    // more than 400 pages.
    reporttest::GeneratedSource rows({u"CLIENTE"_s, u"TARGA"_s}, 20000, [](int row, const QString &field) {
        return QVariant(field == u"CLIENTE"_s ? u"CLIENTE %1"_s.arg(row) : u"TG%1"_s.arg(row));
    });
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(templatePath(u"report.fr3"_s)));
    report.setDataSource(u"frDtsStock"_s, &rows);
    ASSERT_GT(report.prepare(), 400);
    ReportPreview preview(report);
    // The box shows from the first step: how long an output takes on this
    // machine decides nothing.
    preview.setProgressDelay(0);
    show(preview);

    // Presses "Annulla" as soon as the progress box shows, noting the cursor:
    // the click waits in the queue for the box's next step.
    bool shown = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    CancelOnShow canceller([&](QProgressDialog &box) {
        // Only the first box of each operation is handled; shown is cleared before each one. The
        // cursor is read at that moment, when it should be the hourglass.
        if (shown)
            return;
        shown = true;
        cursor = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        auto *cancel = box.findChild<QPushButton *>();
        ASSERT_NE(cancel, nullptr);
        // The click is posted, not sent, so it waits until the operation next processes events, at
        // the box's next step.
        QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    });

    struct Case
    {
        const char *button, *file;
    };
    // Each export is cancelled through its box. No file may be left behind, no error may be shown,
    // and the override cursor must be gone.
    for (const Case &c : {Case{"btnExportPdf", "lungo.pdf"}, Case{"btnExportRtf", "lungo.rtf"}}) {
        shown = false;
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        Dialogs::queueFileName(file);
        button(preview, QString::fromLatin1(c.button))->click();
        EXPECT_TRUE(shown) << c.button;
        EXPECT_EQ(cursor, Qt::WaitCursor) << c.button;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.button;
        EXPECT_TRUE(std::none_of(Dialogs::shownMessages().cbegin(), Dialogs::shownMessages().cend(),
                                 [](const Dialogs::Shown &m) { return m.kind == Dialogs::Kind::Error; }))
            << c.button;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.button;
    }

    // The whole-report search for a text that is nowhere.
    shown = false;
    // A missing text makes the search go through every page, so the box shows, and cancelling it
    // leaves "Ricerca interrotta" as the status.
    find(preview, u"introvabile"_s);
    EXPECT_TRUE(shown);
    EXPECT_EQ(child<QLabel>(preview, u"lblStatus"_s)->text(), u"Ricerca interrotta"_s);
}
