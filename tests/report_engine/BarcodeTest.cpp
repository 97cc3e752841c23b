/*
 * Renders each plate value as a Code 39 barcode in a one-row label layout and exports it to PDF.
 * It then rasterizes the PDF at 300 dpi with pdftoppm, decodes the image with zbarimg and compares
 * the result with the expected text. It also checks that, with ShowText off, the PDF holds no text
 * with the barcode's delimiters.
 */
#include "platform/report/ReportEngine.h"
#include "tests/report_engine/ReportTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

namespace {

struct BarcodeCase
{
    const char *value;
    // The text the scanner must read back; it differs from value for lowercase input, as "zz999zz"
    // is expected to scan as "ZZ999ZZ".
    const char *decoded;
};

// Lets gtest name each case by its value in test output.
void PrintTo(const BarcodeCase &c, std::ostream *os)
{
    *os << c.value;
}

class Code39 : public ::testing::TestWithParam<BarcodeCase>
{
};

} // namespace

// The label sheet prints the plate as Code 39 without its text: what the
// engine draws must scan back to the plate.
TEST_P(Code39, RenderedBarcodeDecodesToItsText)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
  <TfrxMasterData Name="MasterData1" Top="20" Height="200" DataSet="frDtsEtichette">
    <TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="[frDtsEtichette.&#34;TARGA&#34;]"/>
    <TfrxBarCodeView Name="BarCode1" Left="20" Top="40" Width="320" Height="90" BarType="bcCode39"
      DataSet="frDtsEtichette" DataField="TARGA" ShowText="False" CalcCheckSum="False"/>
  </TfrxMasterData>
</TfrxReportPage></TfrxReport>)";
    reporttest::MemorySource labels({u"TARGA"_s}, {{QString::fromUtf8(GetParam().value)}});
    ReportEngine report;
    ASSERT_TRUE(report.loadFromData(xml));
    report.setDataSource(u"frDtsEtichette"_s, &labels);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"label.pdf"_s);
    ASSERT_TRUE(report.exportToPdf(pdf));
    bool rendered = false;
    // -singlefile writes label.png with no page-number suffix, which is the name zbarimg reads
    // below.
    reporttest::runTool(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-png"_s, u"-singlefile"_s, pdf, dir.filePath(u"label"_s)},
                        &rendered);
    ASSERT_TRUE(rendered);
    const QString decoded = reporttest::runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, dir.filePath(u"label.png"_s)});
    EXPECT_EQ(decoded.trimmed().toStdString(), std::string(GetParam().decoded));
    // Code 39 text conventionally shows '*' start/stop marks, so any '*' would mean readable text
    // was drawn.
    EXPECT_FALSE(reporttest::pdfText(pdf).contains(u"*"_s)) << "no human-readable text with ShowText off";
}

INSTANTIATE_TEST_SUITE_P(ReportEngine, Code39,
                         ::testing::Values(BarcodeCase{"AB123CD", "AB123CD"}, BarcodeCase{"zz999zz", "ZZ999ZZ"},
                                           BarcodeCase{"EX-42 7", "EX-42 7"}));
