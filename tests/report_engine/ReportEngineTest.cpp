/*
 * Drives ReportEngine end to end. Each test loads either the shared template or XML built by
 * layoutXml, binds in-memory datasets by the names the layout uses, then checks the output through
 * PDF text, PDF word boxes, page text rectangles or rendered pixels. The usual order is load, then
 * setDataSource, then prepare or an export; exports and page images also work without an explicit
 * prepare. Two parameterised suites check formatValue for numeric and date-time formats, and the
 * paper size chosen from page attributes. Expected strings follow Italian conventions, with comma
 * decimals and dot grouping.
 */
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLayout.h"
#include "platform/widgets/Dialogs.h"
#include "tests/report_engine/ReportTestSupport.h"
#include "tests/support/PdfCheck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;
using reporttest::MemorySource;
using reporttest::templatePath;

namespace {

// Field names of the stock dataset, in the same order as the values of each row built by
// stockRows.
const QStringList kStockFields = {u"ID_TRENO_GOMMA"_s, u"CLIENTE"_s,    u"TARGA"_s,       u"COD_LARGHEZZA"_s,
                                  u"COD_ALTEZZA"_s,    u"COD_RAGGIO"_s, u"COD_MARCA"_s,   u"COD_TIPO_GOMME"_s,
                                  u"FLG_COMPLETE"_s,   u"UBICAZIONE"_s, u"UBICAZIONE_2"_s};

// Builds count rows of stock data with numbered text, so every printed row can be found again; a
// count of 0 yields an empty list.
QList<QVariantList> stockRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        // Zero-pads the row number to three digits, so row 7 gives "007" and each row's text is
        // unique for the regex in the first test.
        const QString n = QString::number(i).rightJustified(3, u'0');
        // Odd rows get INV and even rows EST; the size, brand and flag values are the same on
        // every row.
        rows.append({i, u"CLIENTE %1 ROSSI"_s.arg(n), u"AB%1CD"_s.arg(n), u"205"_s, u"55"_s, u"16"_s, u"MIC"_s,
                     i % 2 ? u"INV"_s : u"EST"_s, u"S"_s, u"A-%1"_s.arg(n), u"B-%1"_s.arg(n)});
    }
    return rows;
}

// A small layout around the given bands: A4 portrait, margins of 10 mm.
QByteArray layoutXml(const QString &bands)
{
    // The declaration and page attributes are fixed and only the band XML varies; the raw string
    // literal keeps the XML quotes unescaped.
    return (uR"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297"
 LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">)"_s
            + bands + u"</TfrxReportPage></TfrxReport>"_s)
        .toUtf8();
}

// Splits the text into lines, drops blank ones and collapses runs of whitespace, so comparisons do
// not depend on how much space separates the printed items.
QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

} // namespace

TEST(ReportEngine, StockListPrintsTitleOneLinePerRowAndPageOfPages)
{
    // 75 rows on landscape pages are expected to need at least three pages.
    MemorySource stock(kStockFields, stockRows(75));
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(templatePath(u"report.fr3"_s)));
    report.setDataSource(u"frDtsStock"_s, &stock);

    const int pages = report.prepare();
    // prepare must read the source exactly once, as counted by the source itself.
    EXPECT_EQ(stock.fetchCount, 1);
    ASSERT_GE(pages, 3) << "75 rows must span several landscape pages";
    EXPECT_EQ(report.pageLayout().orientation(), QPageLayout::Landscape);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"stock.pdf"_s);
    ASSERT_TRUE(report.exportToPdf(pdf));
    // The exported PDF has exactly as many pages as prepare reported.
    EXPECT_EQ(reporttest::pdfPages(pdf), pages);
    const QString text = reporttest::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());

    EXPECT_EQ(text.count(u"Situazione stock"_s), 1) << "the title is on the first page only";
    EXPECT_EQ(text.count(u"Ubicazione"_s), pages) << "the column titles head every page";
    // Every page footer shows its own page number against the total, so the total is known before
    // the first page is drawn.
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(u"Rovenzia - Pag. %1 di %2"_s.arg(page).arg(pages))) << page;

    // Each row must come out as one whole line, in dataset order, with the three size codes joined
    // as "205/55 R 16".
    const QStringList lines = nonEmptyLines(text);
    int previous = -1;
    for (int i = 1; i <= 75; ++i) {
        const QString n = QString::number(i).rightJustified(3, u'0');
        const QRegularExpression row(u"^CLIENTE %1 ROSSI AB%1CD 205/55 R 16 MIC (INV|EST) S A-%1 B-%1$"_s.arg(n));
        const auto found = lines.indexOf(row);
        ASSERT_GE(found, 0) << "row " << i << " not printed on one line";
        EXPECT_GT(found, previous) << "rows keep the order of the dataset";
        previous = int(found);
    }
    // Exactly 75 lines hold a client name, so no row is printed twice, for example across a page
    // break.
    EXPECT_EQ(lines.filter(u"ROSSI"_s).size(), 75);
}

TEST(ReportEngine, EmptyListStillPrintsOnePageWithTitle)
{
    MemorySource stock(kStockFields, {});
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(templatePath(u"report.fr3"_s)));
    report.setDataSource(u"frDtsStock"_s, &stock);
    // With no rows the report still has one page, carrying the title and the footer "Pag. 1 di 1".
    EXPECT_EQ(report.prepare(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(report.exportToPdf(dir.filePath(u"empty.pdf"_s)));
    const QString text = reporttest::pdfText(dir.filePath(u"empty.pdf"_s));
    EXPECT_TRUE(text.contains(u"Situazione stock"_s));
    EXPECT_TRUE(text.contains(u"Pag. 1 di 1"_s));
}

TEST(ReportEngine, MissingOrBrokenLayoutGivesAnEmptyReportWithoutMessage)
{
    // Clears the recorded dialog messages, so the check at the end sees only those raised here.
    rovenzia::Dialogs::reset();
    QTemporaryDir dir;
    const QString broken = dir.filePath(u"broken.fr3"_s);
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes XML whose elements are never closed, so parsing it must fail.
        file.write("<TfrxReport><TfrxReportPage><TfrxMasterData");
    }
    // Two failing paths: a file in a directory that does not exist, and the malformed file.
    for (const QString &path : {dir.filePath(u"nowhere/report.fr3"_s), broken}) {
        MemorySource stock(kStockFields, stockRows(5));
        ReportEngine report;
        // A valid layout is loaded first, so the checks below show that a failed load leaves the
        // engine empty rather than keeping the earlier layout.
        ASSERT_TRUE(report.loadFromData(layoutXml(u"<TfrxMasterData Name=\"M\" Height=\"20\"/>"_s)));
        EXPECT_FALSE(report.loadFromFile(path)) << path.toStdString();
        report.setDataSource(u"frDtsStock"_s, &stock);
        EXPECT_TRUE(report.isEmpty());
        // An empty engine prepares zero pages, yet the export below still succeeds and writes a
        // single blank page.
        EXPECT_EQ(report.prepare(), 0);

        const QString pdf = dir.filePath(u"out.pdf"_s);
        ASSERT_TRUE(report.exportToPdf(pdf));
        EXPECT_EQ(reporttest::pdfPages(pdf), 1);
        EXPECT_TRUE(reporttest::pdfText(pdf).trimmed().isEmpty());
    }
    // Neither failure may show a dialog message.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
}

// One formatValue case: the value, the format kind and format string as a layout would give them,
// and the exact text expected.
struct FormatCase
{
    QVariant value;
    DisplayFormat::Kind kind;
    const char *format;
    const char *expected;
};

// Lets GoogleTest print a failing case readably, as value, format and expected text.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.value.toString().toStdString() << " [" << c.format << "] -> " << c.expected;
}

class DisplayFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DisplayFormats, FormatAsTheLayoutAsks)
{
    const FormatCase &c = GetParam();
    const DisplayFormat format{c.kind, QString::fromUtf8(c.format)};
    // Comparing as std::string makes GoogleTest print both texts on a mismatch.
    EXPECT_EQ(formatValue(c.value, format).toStdString(), std::string(c.expected));
}

using K = DisplayFormat::Kind;
// Numbers use comma decimals and dot grouping. %2.2m puts the euro sign before the amount and the
// minus before the sign, %2.2f drops grouping, and -0.004 rounds to zero with no minus. A null
// prints nothing, and text passes through unchanged. 2.675 is stored as a double just below it, so
// the expected 2,68 shows rounding on the decimal value; 1.125 is exact in binary and tests the
// half case itself. In date formats mm is the month, but means minutes after hh, and nn gives
// minutes. With no kind, a double prints with a comma.
INSTANTIATE_TEST_SUITE_P(
    ReportEngine, DisplayFormats,
    ::testing::Values(
        FormatCase{1234.5, K::Numeric, "%2.2n", "1.234,50"}, FormatCase{1234.5, K::Numeric, "%2.2m", "€ 1.234,50"},
        FormatCase{-3.456, K::Numeric, "%2.2m", "-€ 3,46"}, FormatCase{180, K::Numeric, "%2.2m", "€ 180,00"},
        FormatCase{1234.5, K::Numeric, "%2.2f", "1234,50"},
        // Amounts round half away from zero on their decimal value.
        FormatCase{1.125, K::Numeric, "%2.2m", "€ 1,13"}, FormatCase{2.675, K::Numeric, "%2.2f", "2,68"},
        FormatCase{-2.675, K::Numeric, "%2.2m", "-€ 2,68"}, FormatCase{-0.004, K::Numeric, "%2.2m", "€ 0,00"},
        FormatCase{1234567.125, K::Numeric, "%2.2n", "1.234.567,13"}, FormatCase{7, K::Numeric, "%d", "7"},
        FormatCase{QVariant(), K::Numeric, "%2.2m", ""}, FormatCase{u"testo"_s, K::Numeric, "%2.2m", "testo"},
        FormatCase{QDate(2026, 3, 5), K::DateTime, "dd/mm/yyyy", "05/03/2026"},
        FormatCase{QDateTime(QDate(2026, 3, 5), QTime(14, 7)), K::DateTime, "dd.mm.yyyy", "05.03.2026"},
        FormatCase{QDateTime(QDate(2026, 3, 5), QTime(14, 7)), K::DateTime, "dd/mm/yyyy hh:mm", "05/03/2026 14:07"},
        FormatCase{QDateTime(QDate(2026, 3, 5), QTime(9, 5)), K::DateTime, "d/m/yy h:nn", "5/3/26 9:05"},
        FormatCase{3.5, K::None, "", "3,5"}, FormatCase{QDate(2026, 12, 1), K::None, "", "01/12/2026"}));

// The quote's shape: group header on the master, detail lines, group footer
// with the sum of the detail band, page header with the print date.
TEST(ReportEngine, MasterDetailWithGroupFooterSumAndFormats)
{
    // Bands stack as page header, group header, master, detail and group footer. This group
    // condition has no brackets, unlike the one in the next test, and both forms are accepted.
    const QByteArray xml = layoutXml(uR"(
  <TfrxPageHeader Name="PageHeader1" Top="10" Height="24">
    <TfrxMemoView Left="0" Top="0" Width="400" Height="20" Text="Stampato il: [Date] [Time]"/>
  </TfrxPageHeader>
  <TfrxGroupHeader Name="GroupHeader1" Top="50" Height="22" Condition="frDtsPrev.&#34;ID_PREVENTIVO&#34;">
    <TfrxMemoView Left="0" Top="0" Width="600" Height="20" Text="Cod.  Totale netto"/>
  </TfrxGroupHeader>
  <TfrxMasterData Name="MasterData1" Top="80" Height="22" DataSet="frDtsPrev">
    <TfrxMemoView Left="0" Top="0" Width="600" Height="20" DisplayFormat.Kind="fkDateTime"
      DisplayFormat.FormatStr="dd.mm.yyyy" Text="N. [frDtsPrev.&#34;NUMERO&#34;] Del [frDtsPrev.&#34;DATA_PREV&#34;]"/>
  </TfrxMasterData>
  <TfrxDetailData Name="DetailData1" Top="110" Height="22" DataSet="frDtsRighePrev">
    <TfrxMemoView Left="0" Top="0" Width="200" Height="20" Text="[frDtsRighePrev.&#34;COD_ARTICOLO&#34;]"/>
    <TfrxMemoView Left="300" Top="0" Width="200" Height="20" HAlign="haRight" DisplayFormat.Kind="fkNumeric"
      DisplayFormat.FormatStr="%2.2m" Text="[frDtsRighePrev.&#34;CALC_NETTO_RIGA&#34;]"/>
  </TfrxDetailData>
  <TfrxGroupFooter Name="GroupFooter1" Top="140" Height="22">
    <TfrxMemoView Left="0" Top="0" Width="500" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2m"
      Text="Totale preventivo [SUM(&#60;frDtsRighePrev.&#34;CALC_NETTO_RIGA&#34;&#62;,DetailData1)]"/>
  </TfrxGroupFooter>)"_s);

    // One quote header row whose ID drives the group; its date-time value prints with the memo's
    // dd.mm.yyyy format, so the time is dropped.
    MemorySource header({u"ID_PREVENTIVO"_s, u"NUMERO"_s, u"DATA_PREV"_s},
                        {{7, 42, QDateTime(QDate(2026, 3, 5), QTime(11, 20))}});
    // The null amount of ART-2 prints as nothing and is skipped by the sum: 180 + 1050.5 = 1230.5.
    MemorySource lines({u"COD_ARTICOLO"_s, u"CALC_NETTO_RIGA"_s},
                       {{u"ART-1"_s, 180.0}, {u"ART-2"_s, QVariant()}, {u"ART-3"_s, 1050.5}});
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDtsPrev"_s, &header);
    report.setDataSource(u"frDtsRighePrev"_s, &lines);
    // Fixes the moment used by [Date] and [Time], so the page header is predictable; the time
    // prints with seconds.
    report.setDateTime(QDateTime(QDate(2026, 3, 6), QTime(10, 30, 15)));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"prev.pdf"_s);
    // The export lays out the pages itself, with no prepare called first.
    ASSERT_TRUE(report.exportToPdf(pdf));
    const QStringList got = nonEmptyLines(reporttest::pdfText(pdf));
    const QStringList expected = {u"Stampato il: 06/03/2026 10:30:15"_s,
                                  u"Cod. Totale netto"_s,
                                  u"N. 42 Del 05.03.2026"_s,
                                  u"ART-1 € 180,00"_s,
                                  u"ART-2"_s,
                                  u"ART-3 € 1.050,50"_s,
                                  u"Totale preventivo € 1.230,50"_s};
    // Comparing whole lists checks both the text and the order of every band.
    EXPECT_EQ(got, expected);
}

// Groups within one data band: a header when the value changes, a footer
// with the group's sum, and the summary with the sum of everything.
TEST(ReportEngine, GroupsBreakOnConditionAndSumsResetPerGroup)
{
    // This group condition uses the bracketed form; a new header appears each time the GRUPPO
    // value changes from one row to the next.
    const QByteArray xml = layoutXml(uR"(
  <TfrxGroupHeader Name="GroupHeader1" Top="50" Height="22" Condition="[frDts.&#34;GRUPPO&#34;]">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="Gruppo [frDts.&#34;GRUPPO&#34;]"/>
  </TfrxGroupHeader>
  <TfrxMasterData Name="MasterData1" Top="80" Height="22" DataSet="frDts">
    <TfrxMemoView Left="20" Top="0" Width="300" Height="20" DisplayFormat.FormatStr="%2.2n"
      Text="Riga [frDts.&#34;NOME&#34;] [frDts.&#34;IMPORTO&#34;]"/>
  </TfrxMasterData>
  <TfrxGroupFooter Name="GroupFooter1" Top="110" Height="22">
    <TfrxMemoView Left="0" Top="0" Width="500" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n"
      Text="Totale gruppo [SUM(&#60;frDts.&#34;IMPORTO&#34;&#62;,MasterData1)]"/>
  </TfrxGroupFooter>
  <TfrxReportSummary Name="ReportSummary1" Top="200" Height="22">
    <TfrxMemoView Left="0" Top="0" Width="500" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n"
      Text="Totale generale [SUM(&#60;frDts.&#34;IMPORTO&#34;&#62;,MasterData1)]"/>
  </TfrxReportSummary>)"_s);
    // Each group has its own sum: A gives 10 + 20.5 = 30.5, B gives 1000, and C skips its null and
    // gives 2. The summary adds everything to 1032.5. The master memo has a format string but no
    // kind, yet its amounts still print with two decimals.
    MemorySource data({u"GRUPPO"_s, u"NOME"_s, u"IMPORTO"_s}, {{u"A"_s, u"a1"_s, 10},
                                                               {u"A"_s, u"a2"_s, 20.5},
                                                               {u"B"_s, u"b1"_s, 1000},
                                                               {u"C"_s, u"c1"_s, QVariant()},
                                                               {u"C"_s, u"c2"_s, 2}});
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDts"_s, &data);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"groups.pdf"_s);
    ASSERT_TRUE(report.exportToPdf(pdf));
    const QStringList expected =
        {u"Gruppo A"_s, u"Riga a1 10,00"_s,    u"Riga a2 20,50"_s,          u"Totale gruppo 30,50"_s,
         u"Gruppo B"_s, u"Riga b1 1.000,00"_s, u"Totale gruppo 1.000,00"_s, u"Gruppo C"_s,
         u"Riga c1"_s,  u"Riga c2 2,00"_s,     u"Totale gruppo 2,00"_s,     u"Totale generale 1.032,50"_s};
    // c1 prints with no amount because its value is null.
    EXPECT_EQ(nonEmptyLines(reporttest::pdfText(pdf)), expected);
}

// A stretched band grows with a wrapped memo and pushes the next rows down;
// page breaks account for it, so every page count agrees with the output.
TEST(ReportEngine, StretchedBandGrowsWithWrappedText)
{
    // The note memo is 200 wide, so long values wrap and the stretched band must grow with them;
    // the page footer prints the page number against the total.
    const QByteArray xml = layoutXml(uR"(
  <TfrxMasterData Name="MasterData1" Top="80" Height="22" DataSet="frDts" Stretched="True">
    <TfrxMemoView Left="0" Top="0" Width="200" Height="20" StretchMode="smActualHeight"
      Text="[frDts.&#34;NOTE&#34;]"/>
  </TfrxMasterData>
  <TfrxPageFooter Name="PageFooter1" Top="300" Height="20">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="Pag. [Page#] di [TotalPages#]"/>
  </TfrxPageFooter>)"_s);
    // Sixty words joined by spaces, far more than one line of the memo holds.
    const QString longNote = u"parola "_s.repeated(60).trimmed();
    QList<QVariantList> rows;
    // Rows cycle in fours: the long note, a value with a CR inside it, then two short values. So
    // on page 0, items 0, 1 and 2 are one of each kind.
    for (int i = 0; i < 40; ++i)
        rows.append({i % 4 == 0 ? longNote : i % 4 == 1 ? u"riga %1\rseconda"_s.arg(i) : u"breve %1"_s.arg(i)});
    MemorySource data({u"NOTE"_s}, rows);
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDts"_s, &data);
    const int pages = report.prepare();
    ASSERT_GE(pages, 2);

    const auto items = report.pageTexts(0);
    ASSERT_GE(items.size(), 3u);
    // The memo is 20 high, so a height above 60 means several wrapped lines.
    EXPECT_GT(items[0].rect.height(), 60) << "the long note wraps over several lines";
    EXPECT_GE(items[1].rect.top(), items[0].rect.bottom() - 0.01) << "the next row comes under it";
    EXPECT_GT(items[1].rect.height(), items[2].rect.height() + 5) << "a CR in a value breaks the line";
    // The bound below is the page height less the bottom margin in 96-dpi pixels, (297 - 10) /
    // 25.4 * 96 ≈ 1084.7, plus a small tolerance for rounding.
    for (int page = 0; page < pages; ++page) {
        const auto texts = report.pageTexts(page);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, u"Pag. %1 di %2"_s.arg(page + 1).arg(pages));
        for (const auto &t : texts)
            EXPECT_LE(t.rect.bottom(), 297 / 25.4 * 96 - 10 / 25.4 * 96 + 0.01) << "nothing runs off the page";
    }
}

// Text that does not fit its memo is cut at its end: whatever the alignment,
// its first word prints inside the memo, and the cut is shown by "…".
TEST(ReportEngine, OverflowingTextKeepsItsBeginning)
{
    // Each case gives a memo's alignment and wrapping attributes and its top inside the title
    // band.
    struct Case
    {
        const char *attributes;
        double top;
    };
    // Tops of 0, 40, 80 and 140 keep the 30-high memos apart, so each memo's words can be picked
    // out by position.
    const Case cases[] = {
        {R"(HAlign="haCenter" WordWrap="False")", 0},
        {R"(HAlign="haRight" WordWrap="False")", 40},
        {R"(VAlign="vaCenter")", 80},
        {R"(VAlign="vaBottom" HAlign="haRight")", 140},
    };
    QString memos;
    // Every memo holds "PrimoN" followed by "parola" twelve times with no spaces, a single
    // 72-character word.
    for (int i = 0; i < 4; ++i)
        memos += u"<TfrxMemoView Left=\"0\" Top=\"%1\" Width=\"120\" Height=\"30\" %2 Font.Size=\"10\" "
                 u"Text=\"Primo%3 %4\"/>"_s.arg(cases[i].top)
                     .arg(QLatin1StringView(cases[i].attributes))
                     .arg(i)
                     .arg(u"parola"_s.repeated(12));
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(
        layoutXml(u"<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"200\">%1</TfrxReportTitle>"_s.arg(memos))));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"overflow.pdf"_s);
    ASSERT_TRUE(report.exportToPdf(pdf));

    // Word boxes come from the PDF in points, so each memo rectangle is converted before any
    // comparison.
    const QVector<pdfcheck::Word> words = pdfcheck::words(pdf);
    for (int i = 0; i < 4; ++i) {
        // 37.795 is the 10 mm margin in 96-dpi pixels (10 / 25.4 * 96), added to the memo's own
        // position.
        const QRectF memo = pdfcheck::pointsFromPixels(QRectF(37.795, 37.795 + cases[i].top, 120, 30));
        // The first word may be cut itself, so a version ending in the ellipsis also counts.
        const auto word = std::find_if(words.cbegin(), words.cend(), [&](const pdfcheck::Word &w) {
            return w.text == u"Primo%1"_s.arg(i) || w.text == u"Primo%1…"_s.arg(i);
        });
        ASSERT_NE(word, words.cend()) << i;
        EXPECT_TRUE(pdfcheck::inside(*word, memo)) << cases[i].attributes;
        QString shown;
        // Every word centred in the memo must lie wholly inside it, and the text those words form
        // must end with the ellipsis that marks the cut.
        for (const pdfcheck::Word &w : words)
            if (memo.contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2))) {
                shown += w.text;
                EXPECT_TRUE(pdfcheck::inside(w, memo)) << w.text.toStdString();
            }
        EXPECT_TRUE(shown.endsWith(u"…"_s)) << shown.toStdString();
    }
}

// The printer dialog's page range reaches the printer; a QPrinter writing a
// PDF file stands in for a print queue.
TEST(ReportEngine, PrintsThePrinterPageRange)
{
    // 100 rows make at least three pages, so a range of 2 to 3 leaves out at least the first page.
    MemorySource stock(kStockFields, stockRows(100));
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(templatePath(u"report.fr3"_s)));
    report.setDataSource(u"frDtsStock"_s, &stock);
    const int pages = report.prepare();
    ASSERT_GE(pages, 3);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
    printer.setPrintRange(QPrinter::PageRange);
    // Printer page numbers are 1-based, so this range is the second and third pages.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(report.print(printer));

    const QString pdf = dir.filePath(u"printed.pdf"_s);
    EXPECT_EQ(reporttest::pdfPages(pdf), 2);
    const QString text = reporttest::pdfText(pdf);
    // The printed pages keep their numbering within the whole report rather than restarting at
    // one.
    EXPECT_TRUE(text.contains(u"Pag. 2 di %1"_s.arg(pages)));
    EXPECT_TRUE(text.contains(u"Pag. 3 di %1"_s.arg(pages)));
    EXPECT_FALSE(text.contains(u"Pag. 1 di"_s));
    EXPECT_FALSE(text.contains(u"Situazione stock"_s));
}

// Company logo from a blob, a framed rounded box with a fill, a plain rule.
TEST(ReportEngine, DrawsPicturesShapesAndLines)
{
    // A 40 by 10 image is 4:1, so fitted into the 200 by 100 picture it keeps a height of 50 and
    // leaves part of the box blank.
    QImage logo(40, 10, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 0));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encodes the image into the byte array that the config dataset serves as its LOGOAZIENDA
        // value.
        ASSERT_TRUE(logo.save(&buffer, "PNG"));
    }
    const QByteArray xml = layoutXml(uR"(
  <TfrxPageHeader Name="PageHeader1" Top="10" Height="300">
    <TfrxShapeView Left="0" Top="0" Width="200" Height="100" Shape="skRoundRectangle" Curve="20"
      Color="16711680" Frame.Width="2" Frame.Color="0"/>
    <TfrxPictureView Left="300" Top="0" Width="200" Height="100" DataSet="frDtsConfig" DataField="LOGOAZIENDA"/>
    <TfrxLineView Left="0" Top="200" Width="600" Height="0" Frame.Width="3" Frame.Color="32768"/>
  </TfrxPageHeader>)"_s);
    MemorySource config({u"LOGOAZIENDA"_s}, {{jpeg}});
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDtsConfig"_s, &config);
    // Renders page 0 at 96 dpi, where one layout unit is one pixel, which the offsets below rely
    // on; no prepare is called first.
    const QImage page = report.pageImage(0, 96);
    // 10 mm at 96 dpi is about 37.8 pixels, which rounds to 38.
    const int left = qRound(10 / 25.4 * 96), top = qRound(10 / 25.4 * 96); // the margins
    EXPECT_EQ(page.pixelColor(left + 100, top + 50), QColor(0, 0, 255)) << "fill inside the box ($FF0000 is blue)";
    EXPECT_EQ(page.pixelColor(left + 1, top + 1), QColor(255, 255, 255)) << "the corner is rounded off";
    EXPECT_EQ(page.pixelColor(left + 300 + 100, top + 25), QColor(255, 0, 0)) << "the logo keeps its proportions";
    EXPECT_EQ(page.pixelColor(left + 300 + 100, top + 75), QColor(255, 255, 255)) << "no stretching below it";
    EXPECT_EQ(page.pixelColor(left + 300, top + 200), QColor(0, 128, 0)) << "the rule";
    EXPECT_EQ(page.pixelColor(left + 300, top + 205), QColor(255, 255, 255)) << "3 points wide, not more";
}

// The preview paints any page on its own: a page's sums must not depend on
// which pages were painted before it.
TEST(ReportEngine, PagesPaintedInAnyOrderKeepTheirSums)
{
    // The page footer sums only the rows on its own page, while the summary sums every row.
    const QByteArray xml = layoutXml(uR"(
  <TfrxMasterData Name="MasterData1" Top="80" Height="30" DataSet="frDts">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="Riga [frDts.&#34;N&#34;]"/>
  </TfrxMasterData>
  <TfrxReportSummary Name="ReportSummary1" Top="200" Height="22">
    <TfrxMemoView Left="0" Top="0" Width="500" Height="20" Text="Totale [SUM(&#60;frDts.&#34;N&#34;&#62;,MasterData1)]"/>
  </TfrxReportSummary>
  <TfrxPageFooter Name="PageFooter1" Top="300" Height="22">
    <TfrxMemoView Left="0" Top="0" Width="500" Height="20" Text="Pagina [SUM(&#60;frDts.&#34;N&#34;&#62;,MasterData1)]"/>
  </TfrxPageFooter>)"_s);
    QList<QVariantList> rows;
    for (int n = 1; n <= 100; ++n)
        rows.append(QVariantList{n});
    MemorySource data({u"N"_s}, rows);
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDts"_s, &data);
    // 100 rows of height 30 need at least three pages.
    const int pages = report.prepare();
    ASSERT_GE(pages, 3);

    int total = 0;
    // Pages are read from last to first, the reverse of print order, so a sum that depended on
    // earlier pages being drawn would come out wrong.
    for (int page = pages - 1; page >= 0; --page) {
        int sum = 0;
        QString footer, summary;
        for (const auto &item : report.pageTexts(page)) {
            // mid(5) skips "Riga " and leaves the row number.
            if (item.text.startsWith(u"Riga "_s))
                sum += item.text.mid(5).toInt();
            else if (item.text.startsWith(u"Pagina "_s))
                footer = item.text;
            else if (item.text.startsWith(u"Totale "_s))
                summary = item.text;
        }
        EXPECT_EQ(footer, u"Pagina %1"_s.arg(sum)) << "page " << page + 1;
        // Only the last page has the summary.
        EXPECT_EQ(summary.isEmpty(), page != pages - 1);
        total += sum;
    }
    // 1 + 2 + … + 100 = 5050, so the per-page sums together cover every row once.
    EXPECT_EQ(total, 5050);
    const auto last = report.pageTexts(pages - 1);
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const auto &t) { return t.text == u"Totale 5050"_s; }));
}

// A string of page attributes and the paper size in millimetres it must produce.
struct PaperCase
{
    const char *attributes;
    QSizeF expectedMm;
};

void PrintTo(const PaperCase &c, std::ostream *os)
{
    *os << c.attributes;
}

class PaperOrientation : public ::testing::TestWithParam<PaperCase>
{
};

TEST_P(PaperOrientation, PaperFollowsOrientationOrSizes)
{
    // This layout has no XML declaration and no margins, only the page attributes under test.
    const QByteArray xml = QByteArray("<TfrxReport><TfrxReportPage Name=\"Page1\" ") + GetParam().attributes
                           + "><TfrxMasterData Name=\"M\" Top=\"0\" Height=\"20\"/></TfrxReportPage></TfrxReport>";
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    // Sizes are compared after toSize rounds them, so fractions of a millimetre are ignored.
    EXPECT_EQ(report.pageLayout().fullRect(QPageLayout::Millimeter).size().toSize(), GetParam().expectedMm.toSize());
}

// An explicit orientation overrides the order of width and height, in either direction. Without
// one, width and height decide as given, and with no attributes at all the paper is 210 by 297 mm.
INSTANTIATE_TEST_SUITE_P(
    ReportEngine, PaperOrientation,
    ::testing::Values(PaperCase{"PaperWidth=\"297\" PaperHeight=\"210\"", QSizeF(297, 210)},
                      PaperCase{"PaperWidth=\"210\" PaperHeight=\"297\" Orientation=\"poLandscape\"", QSizeF(297, 210)},
                      PaperCase{"PaperWidth=\"297\" PaperHeight=\"210\" Orientation=\"poPortrait\"", QSizeF(210, 297)},
                      PaperCase{"", QSizeF(210, 297)}));
