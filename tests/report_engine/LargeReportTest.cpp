#include "platform/report/ReportEngine.h"
#include "tests/report_engine/ReportTestSupport.h"
#include "tests/support/Sanitizers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

namespace {

// Peak resident memory of this process, in kB.
qint64 peakMemoryKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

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
    const qint64 before = peakMemoryKb();
    ASSERT_TRUE(report.exportToPdf(pdf));
    const qint64 growth = peakMemoryKb() - before;
    EXPECT_LT(growth, 100 * 1024) << "peak memory grew by " << growth << " kB";

    EXPECT_EQ(reporttest::pdfPages(pdf), pages);
    const QString last = reporttest::runTool(u"pdftotext"_s, {u"-f"_s, QString::number(pages), u"-l"_s,
                                                              QString::number(pages), u"-layout"_s, pdf, u"-"_s});
    EXPECT_TRUE(last.contains(u"CLIENTE %1"_s.arg(kRows)));
    EXPECT_TRUE(last.contains(u"TG%1"_s.arg(kRows, 6, 10, QChar(u'0'))));
    EXPECT_TRUE(last.contains(u"Pag. %1 di %1"_s.arg(pages)));
}
