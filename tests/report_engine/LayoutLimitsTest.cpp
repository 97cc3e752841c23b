// Layouts are text files anyone can edit: what one asks beyond the bounds of
// templates/README.md ("Limits") is refused or falls back, and never makes
// the print allocate or read without end.
#include "platform/Errors.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/Sanitizers.h"
#include "tests/report_engine/ReportTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

namespace {

// A one-page layout whose page and one memo carry the attributes given
// (the memo's Left and Width among them).
QByteArray layout(const QString &pageAttributes, const QString &memoAttributes)
{
    return uR"(<TfrxReport><TfrxReportPage Name="Page1" %1>
  <TfrxReportTitle Name="Title" Top="0" Height="200">
    <TfrxMemoView Name="Memo1" Top="0" Height="40" Text="1234,5" %2/>
  </TfrxReportTitle>
</TfrxReportPage></TfrxReport>)"_s.arg(pageAttributes, memoAttributes)
        .toUtf8();
}

struct Refused
{
    const char *name;
    const char *page;
    const char *memo;
};

TEST(LayoutLimits, LayoutBeyondTheBoundsIsNotRead)
{
    const Refused cases[] = {
        {"paper of a kilometre", R"(PaperWidth="1000000")", ""},
        {"paper of no width", R"(PaperWidth="0")", ""},
        {"number two billion wide", "", R"(DisplayFormat.FormatStr="%2000000000d")"},
        {"number of 256 characters", "", R"(DisplayFormat.FormatStr="%256.2n")"},
        {"number with 31 decimals", "", R"(DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%.31f")"},
    };
    QTemporaryDir dir;
    for (const Refused &c : cases) {
        const QString path = dir.filePath(u"report.fr3"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(layout(QString::fromLatin1(c.page), QString::fromLatin1(c.memo)));
        file.close();
        ReportEngine report;
        try {
            report.loadRequiredFile(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const rovenzia::Error &e) {
            EXPECT_EQ(e.message(), u"Il modello di stampa \"report.fr3\" non esiste o non è leggibile."_s) << c.name;
        }
    }
    ReportEngine report;
    EXPECT_TRUE(report.loadFromData(layout(u"PaperWidth=\"1500\""_s, u"DisplayFormat.FormatStr=\"%255.30n\""_s)))
        << "the bounds themselves are fine";
}

// What cannot be a size or a place prints as the attribute's default; a
// FileLink to a device or a huge file prints no picture, and quickly.
TEST(LayoutLimits, ValuesBeyondTheBoundsFallBack)
{
    QTemporaryDir dir;
    QFile huge(dir.filePath(u"enorme.png"_s));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(64LL * 1024 * 1024 + 1)); // sparse
    huge.close();

    struct Case
    {
        const char *memo;
        double pointSize; // of the text printed
        QRectF rect;      // of the text item, px from the paper's corner (10 mm margins)
    } const cases[] = {
        {R"(Left="0" Width="300" Font.Size="1e300")", 10, QRectF(37.7953, 37.7953, 300, 40)},
        {R"(Left="0" Width="300" Font.Size="1001")", 10, QRectF(37.7953, 37.7953, 300, 40)},
        {R"(Left="0" Width="300" Font.Size="1000")", 1000, QRectF(37.7953, 37.7953, 300, 40)},
        {R"(Left="NaN" Width="inf")", 10, QRectF(37.7953, 37.7953, 0, 40)},
    };
    for (const Case &c : cases) {
        ReportEngine report;
        ASSERT_TRUE(report.loadFromData(layout(QString(), QString::fromLatin1(c.memo)))) << c.memo;
        ASSERT_EQ(report.prepare(), 1) << c.memo;
        const ReportPage page = report.page(0);
        ASSERT_FALSE(page.items.empty()) << c.memo;
        const PageItem &text = page.items.front();
        ASSERT_TRUE(text.style) << c.memo;
        EXPECT_DOUBLE_EQ(text.style->font().pointSizeF(), c.pointSize) << c.memo;
        EXPECT_NEAR(text.rect.x(), c.rect.x(), 0.01) << c.memo;
        EXPECT_NEAR(text.rect.width(), c.rect.width(), 0.01) << c.memo;
    }

    for (const QString &link : {u"/dev/zero"_s, u"/dev/urandom"_s, dir.filePath(u"enorme.png"_s)}) {
        const QByteArray xml = uR"(<TfrxReport><TfrxReportPage Name="Page1">
  <TfrxReportTitle Name="Title" Top="0" Height="200">
    <TfrxPictureView Name="Picture1" Left="0" Top="0" Width="100" Height="100" FileLink="%1"/>
  </TfrxReportTitle>
</TfrxReportPage></TfrxReport>)"_s.arg(link)
                                   .toUtf8();
        ReportEngine report;
        ASSERT_TRUE(report.loadFromData(xml));
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(report.prepare(), 1);
        EXPECT_TRUE(report.page(0).items.empty()) << link.toStdString();
        EXPECT_LT(timer.elapsed(), 5000) << link.toStdString();
    }
}

// A stretching memo 5 px wide in a 1000-point font with 140,000 characters
// took minutes and most of a gigabyte to lay out, one line per character: a
// text is laid out no further than the tallest paper reaches (its band is
// cut at the page anyway), at a cost that follows its length.
TEST(LayoutLimits, NarrowStretchedMemoIsLaidOutInBoundedLines)
{
    QString text;
    for (int i = 0; i < 20'000; ++i)
        text += u"parola "_s;
    for (const double points : {1000.0, 10.0, 1.0}) {
        const QByteArray xml = uR"(<TfrxReport><TfrxReportPage Name="Page1">
  <TfrxMasterData Name="Data" Top="0" Height="20" Stretched="True">
    <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="5" Height="20" Font.Size="%1" StretchMode="smActualHeight" Text="%2"/>
  </TfrxMasterData>
</TfrxReportPage></TfrxReport>)"_s.arg(points)
                                   .arg(text)
                                   .toUtf8();
        ReportEngine report;
        ASSERT_TRUE(report.loadFromData(xml)) << points;
        const qint64 before = reporttest::memoryKb();
        ASSERT_EQ(report.prepare(), 1) << points;
        const ReportPage page = report.page(0);
        // It took 610 MB; the sanitizers' redzones and quarantine add their own.
        EXPECT_LT(reporttest::memoryKb() - before, (testsupport::kAddressSanitizer ? 300 : 100) * 1024)
            << points << " pt: the peak grew by that many kB";
        ASSERT_EQ(page.items.size(), 1u) << points;
        const PageItem &memo = page.items.front();
        const double lineHeight = memo.style->metrics().height();
        EXPECT_GE(memo.lines.size(), 1u) << points;
        EXPECT_LE(double(memo.lines.size()), 1500 * 96 / 25.4 / lineHeight + 2)
            << points << " pt: no more lines than the tallest paper shows";
        // One letter a line; a letter wider than the memo shows as "…".
        EXPECT_TRUE(memo.lines.front().text == u"p"_s || memo.lines.front().text == u"\u2026"_s)
            << points << " pt: " << memo.lines.front().text.toStdString();
    }
}

} // namespace
