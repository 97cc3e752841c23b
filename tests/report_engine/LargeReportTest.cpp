#include "platform/report/ReportEngine.h"
#include "tests/report_engine/ReportTestSupport.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/Sanitizers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iostream>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

namespace {

// Peak resident memory of this process, in kB.

} // namespace

// The whole unordered stock of a large depot: the pages are counted without
// painting and painted one at a time, so memory does not grow with the list.
// Under AddressSanitizer a twentieth of the rows: Qt's PDF writer takes and
// frees blocks of megabytes on every page, which the sanitizer's allocator
// maps and poisons afresh, so a page costs some 60 times its normal time;
// 250 pages still show whether memory follows the list.
TEST(ReportEngine, TwoHundredThousandRowsStreamToPdf)
{
    constexpr int kRows = testsupport::kAddressSanitizer ? 10000 : 200000;
    reporttest::GeneratedSource stock({u"CLIENTE"_s, u"TARGA"_s, u"COD_LARGHEZZA"_s, u"UBICAZIONE"_s}, kRows,
                                      [](int row, const QString &field) -> QVariant {
                                          if (field == u"CLIENTE"_s)
                                              return u"CLIENTE %1"_s.arg(row + 1);
                                          if (field == u"TARGA"_s)
                                              return u"TG%1"_s.arg(row + 1, 6, 10, QChar(u'0'));
                                          if (field == u"COD_LARGHEZZA"_s)
                                              return u"205"_s;
                                          return QVariant();
                                      });
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/templates/report.fr3"_s));
    report.setDataSource(u"frDtsStock"_s, &stock);
    const int pages = report.prepare();
    ASSERT_GT(pages, kRows / 40);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"big.pdf"_s);
    const qint64 before = reporttest::memoryKb();
    ASSERT_TRUE(report.exportToPdf(pdf));
    const qint64 growth = reporttest::memoryKb() - before;
    EXPECT_LT(growth, 100 * 1024) << "peak memory grew by " << growth << " kB";

    EXPECT_EQ(reporttest::pdfPages(pdf), pages);
    const QString last = reporttest::runTool(u"pdftotext"_s, {u"-f"_s, QString::number(pages), u"-l"_s,
                                                              QString::number(pages), u"-layout"_s, pdf, u"-"_s});
    EXPECT_TRUE(last.contains(u"CLIENTE %1"_s.arg(kRows)));
    EXPECT_TRUE(last.contains(u"TG%1"_s.arg(kRows, 6, 10, QChar(u'0'))));
    EXPECT_TRUE(last.contains(u"Pag. %1 di %1"_s.arg(pages)));
}

// A stock list exported to RTF opens in a word processor on as many pages,
// with the same words as the program's own PDF, quickly: its rows are table
// rows, not thousands of positioned text boxes. The suite converts a short
// list; ROVENZIA_RTF_PAGES asks for a longer one and checks that it converts
// in under a minute (a full depot's 188 pages is how it was measured).
TEST(ReportEngine, StockListRtfConvertsQuicklyWithTheSameWords)
{
    const int wanted = qEnvironmentVariableIsSet("ROVENZIA_RTF_PAGES")
                           ? qEnvironmentVariableIntValue("ROVENZIA_RTF_PAGES")
                           : 12;
    const QStringList fields = {u"CLIENTE"_s,    u"TARGA"_s,       u"COD_LARGHEZZA"_s,  u"COD_ALTEZZA"_s,
                                u"COD_RAGGIO"_s, u"COD_MARCA"_s,   u"COD_TIPO_GOMME"_s, u"FLG_COMPLETE"_s,
                                u"UBICAZIONE"_s, u"UBICAZIONE_2"_s};
    const auto generate = [](int row, const QString &field) -> QVariant {
        if (field == u"CLIENTE"_s)
            return u"ROSSI MARIO & FIGLI %1"_s.arg(row + 1);
        if (field == u"TARGA"_s)
            return u"TG%1"_s.arg(row + 1, 5, 10, QChar(u'0'));
        if (field == u"COD_LARGHEZZA"_s)
            return 205;
        if (field == u"COD_ALTEZZA"_s)
            return 55;
        if (field == u"COD_RAGGIO"_s)
            return 16;
        if (field == u"COD_MARCA"_s)
            return u"MICHELIN"_s;
        if (field == u"COD_TIPO_GOMME"_s)
            return row % 2 ? u"INV"_s : u"EST"_s;
        if (field == u"FLG_COMPLETE"_s)
            return row % 3 ? u"S"_s : u"N"_s;
        if (field == u"UBICAZIONE"_s)
            return u"Scaffale %1"_s.arg(row % 40 + 1);
        return row % 5 ? QVariant() : QVariant(u"Fila B-%1"_s.arg(row % 7));
    };
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/templates/report.fr3"_s));
    // The rows for the pages wanted, from a trial.
    reporttest::GeneratedSource trial(fields, 1000, generate);
    report.setDataSource(u"frDtsStock"_s, &trial);
    const int trialPages = report.prepare();
    reporttest::GeneratedSource stock(fields, (1000 * wanted - 500) / trialPages, generate);
    report.setDataSource(u"frDtsStock"_s, &stock);
    const int pages = report.prepare();

    QTemporaryDir dir;
    const QString rtf = dir.filePath(u"stock.rtf"_s), ours = dir.filePath(u"nostro.pdf"_s);
    ASSERT_TRUE(report.exportToRtf(rtf));
    ASSERT_TRUE(report.exportToPdf(ours));
    // Rows of the list are table rows, not a text box per value.
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_GE(bytes.count("\\row"), stock.rowCount());
    EXPECT_LE(bytes.count("{\\shp"), 2 * pages);
    if (!testsupport::libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QString why;
    qint64 ms = 0;
    const QString theirs = reporttest::libreOfficePdf(rtf, dir.path(), &why, &ms);
    ASSERT_FALSE(theirs.isEmpty()) << why.toStdString();
    std::cout << pages << " pages: RTF " << QFileInfo(rtf).size() / 1024 << " kB, converted by LibreOffice in " << ms
              << " ms" << std::endl;
    // Wall-clock time means something only on a quiet machine: the suite's
    // short list is dominated by the word processor's start, and other
    // tests share the machine. The measurement run asks for it.
    if (qEnvironmentVariableIsSet("ROVENZIA_RTF_PAGES")) {
        EXPECT_LT(ms, 60000);
    }
    EXPECT_EQ(reporttest::pdfPages(theirs), pages);
    const auto words = [](const QString &pdf) {
        QStringList list = reporttest::runTool(u"pdftotext"_s, {pdf, u"-"_s})
                               .split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        list.sort();
        return list;
    };
    const QStringList mine = words(ours), converted = words(theirs);
    EXPECT_EQ(converted.size(), mine.size());
    EXPECT_TRUE(converted == mine) << "the word processor shows other words";
}

namespace {

// How many lines of text a page shows left of `right` (points): words whose
// baselines lie within two points of each other share a line.
int linesLeftOf(const QVector<pdfcheck::Word> &words, double right)
{
    std::vector<double> baselines;
    for (const pdfcheck::Word &w : words)
        if (w.xMin < right)
            baselines.push_back(w.yMax);
    std::sort(baselines.begin(), baselines.end());
    int lines = 0;
    for (size_t i = 0; i < baselines.size(); ++i)
        if (i == 0 || baselines[i] - baselines[i - 1] > 2)
            ++lines;
    return lines;
}

} // namespace

// A customer's name too long for its column prints cut at the column's edge
// on its one line; the RTF holds it so, and the word processor shows every
// row on its own line as the page does, nothing wrapped under the next row.
// ROVENZIA_RTF_PAGES asks for a longer list (190 pages is a full depot's).
TEST(ReportEngine, StockListRtfKeepsLongNamesOnTheirRowInTheWordProcessor)
{
    const int wanted = qEnvironmentVariableIsSet("ROVENZIA_RTF_PAGES")
                           ? qEnvironmentVariableIntValue("ROVENZIA_RTF_PAGES")
                           : 3;
    const QString longName = u"AUTOTRASPORTI BERGAMASCHI DI ROSSI GIANFRANCO & FIGLI S.R.L. SEDE DI BERGAMO"_s;
    const auto generate = [&](int row, const QString &field) -> QVariant {
        if (field == u"CLIENTE"_s)
            return row % 3 ? u"ROSSI MARIO %1"_s.arg(row + 1) : longName;
        if (field == u"TARGA"_s)
            return u"TG%1"_s.arg(row + 1, 5, 10, QChar(u'0'));
        if (field == u"COD_MARCA"_s)
            return u"MICHELIN"_s;
        return QVariant();
    };
    const QStringList fields{u"CLIENTE"_s, u"TARGA"_s, u"COD_MARCA"_s};
    ReportEngine report;
    ASSERT_TRUE(report.loadFromFile(QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/templates/report.fr3"_s));
    reporttest::GeneratedSource trial(fields, 1000, generate);
    report.setDataSource(u"frDtsStock"_s, &trial);
    const int trialPages = report.prepare();
    reporttest::GeneratedSource stock(fields, std::max(1, (1000 * wanted - 500) / trialPages), generate);
    report.setDataSource(u"frDtsStock"_s, &stock);
    const int pages = report.prepare();

    QTemporaryDir dir;
    const QString rtf = dir.filePath(u"stock.rtf"_s), ours = dir.filePath(u"nostro.pdf"_s);
    ASSERT_TRUE(report.exportToRtf(rtf));
    ASSERT_TRUE(report.exportToPdf(ours));
    if (!testsupport::libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QString why;
    const QString theirs = reporttest::libreOfficePdf(rtf, dir.path(), &why);
    ASSERT_FALSE(theirs.isEmpty()) << why.toStdString();
    ASSERT_EQ(reporttest::pdfPages(theirs), pages);

    QStringList wrong;
    for (int page = 1; page <= pages; ++page) {
        const QVector<pdfcheck::Word> mine = pdfcheck::words(ours, page), converted = pdfcheck::words(theirs, page);
        // The name column ends where the plates begin.
        double plates = 1e9;
        for (const pdfcheck::Word &w : mine)
            if (w.text.startsWith(u"TG"_s))
                plates = std::min(plates, w.xMin - 2);
        const int expected = linesLeftOf(mine, plates), shown = linesLeftOf(converted, plates);
        if (shown != expected)
            wrong << u"page %1: %2 lines of names, the page has %3"_s.arg(page).arg(shown).arg(expected);
        // What shows of a long name is its beginning, on the row's line.
        for (const pdfcheck::Word &w : converted)
            if (w.xMin < plates && w.text == u"BERGAMO"_s)
                wrong << u"page %1: the end of a long name shows"_s.arg(page);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}
