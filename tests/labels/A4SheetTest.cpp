// The A4 label sheet through the report engine and our "etichette.fr3":
// rendered to PDF instead of the preview, read back as text and as barcodes.
#include "database/DataSet.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Dialogs.h"
#include "printing/DMStampaA4U.h"
#include "tests/labels/LabelsFixture.h"
#include "tests/report_engine/ReportTestSupport.h"
#include "tests/support/PdfCheck.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class A4Sheet : public LabelsTest
{
protected:
    // Runs PrintLabels; the report it would preview is written to `pdf`
    // instead. Gives whether a preview was asked for (also in previewShown).
    bool printViaPreview(TdmStampaA4 &dm, int tyreSetId, const QString &pdf)
    {
        previewShown = false;
        rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &report) {
            previewShown = true;
            EXPECT_TRUE(report.exportToPdf(pdf));
        });
        dm.PrintLabels(tyreSetId);
        return previewShown;
    }
    void TearDown() override { rovenzia::report::ReportEngine::setPreviewHook({}); }

    QTemporaryDir dir;
    bool previewShown = false;
};

} // namespace

TEST_F(A4Sheet, FourQuartersOfTheSetWithThePlateAsCode39)
{
    const QString pdf = dir.filePath(u"etichette.pdf"_s);
    TdmStampaA4 dm(database());
    ASSERT_TRUE(printViaPreview(dm, 7, pdf));
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);

    const QString text = reporttest::pdfText(pdf);
    for (const QString &expected :
         {u"ANT. SX"_s, u"ANT. DX"_s, u"POST. SX"_s, u"POST. DX"_s, u"Società Ròssi Nicolò"_s, u"AB123CD"_s,
          u"Michelin"_s, u"205 / 55 R 16 h"_s, u"3,5 mm"_s, u"7 mm"_s, u"6,25 mm"_s, u"scaffale b3 €"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(text.count(u"AB123CD"_s), 4) << "the plate's text once per quarter, not under the bars";

    // Each quarter on its own (200 dpi: 10 mm margins, quarters of 359 x 520 px at 96 dpi).
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int x = 79 + (quarter % 2) * 748;
        const int y = 79 + (quarter / 2) * 1083;
        const QString png = dir.filePath(u"quarter%1"_s.arg(quarter));
        bool rendered = false;
        reporttest::runTool(u"pdftoppm"_s,
                            {u"-r"_s, u"200"_s, u"-x"_s, QString::number(x), u"-y"_s, QString::number(y), u"-W"_s,
                             u"748"_s, u"-H"_s, u"1083"_s, u"-png"_s, u"-singlefile"_s, pdf, png},
                            &rendered);
        ASSERT_TRUE(rendered);
        const QString decoded = reporttest::runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, png + u".png"_s});
        EXPECT_EQ(decoded.trimmed(), u"AB123CD"_s) << "quarter " << quarter;
    }
}

// The query stays open with the set's row after the preview closes, and a
// second print of the same object shows the other set.
TEST_F(A4Sheet, EachPrintShowsItsOwnSet)
{
    TdmStampaA4 dm(database());
    ASSERT_TRUE(printViaPreview(dm, 7, dir.filePath(u"a.pdf"_s)));
    ASSERT_TRUE(printViaPreview(dm, 8, dir.filePath(u"b.pdf"_s)));
    EXPECT_TRUE(dm.qryReport->isActive());
    const QString text = reporttest::pdfText(dir.filePath(u"b.pdf"_s));
    EXPECT_TRUE(text.contains(u"195 / 65 R 15 T"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"AB123CD"_s));
}

TEST_F(A4Sheet, MissingSetIsReportedWithoutAPreview)
{
    TdmStampaA4 dm(database());
    EXPECT_EQ(messageOf([&] { printViaPreview(dm, 999, dir.filePath(u"x.pdf"_s)); }),
              u"Il treno gomme 999 non esiste."_s);
    EXPECT_FALSE(previewShown);
}

// A customer name longer than its place keeps its first line in each quarter:
// what does not fit is cut at the end, never at the beginning.
TEST_F(A4Sheet, LongCustomerNameKeepsItsFirstLine)
{
    QString name = u"Primaparola"_s;
    while (name.size() < 128)
        name += u" Autofficina"_s;
    name.truncate(128);
    testDb.exec(u"update CLIENTI set RAGIONE_SOCIALE = :rs, NOME = :nome where CODICE_CLIENTE = '00001'"_s,
                {{u"rs"_s, name}, {u"nome"_s, QString(60, u'N')}});

    const QString pdf = dir.filePath(u"etichette.pdf"_s);
    TdmStampaA4 dm(database());
    ASSERT_TRUE(printViaPreview(dm, 7, pdf));

    // The customer's place in each quarter (layout pixels; 10 mm margins).
    const double margin = 37.795;
    QList<QRectF> areas;
    for (const double left : {14.0, 373.0})
        for (const double top : {52.0, 572.0})
            areas << pdfcheck::pointsFromPixels(QRectF(margin + left, margin + top, 331, 48));
    int found = 0;
    for (const pdfcheck::Word &word : pdfcheck::words(pdf)) {
        if (word.text != u"Primaparola"_s)
            continue;
        ++found;
        const bool placed = std::any_of(areas.cbegin(), areas.cend(),
                                        [&](const QRectF &area) { return pdfcheck::inside(word, area); });
        EXPECT_TRUE(placed) << "first word at " << word.xMin << "," << word.yMin << " - " << word.xMax << ","
                            << word.yMax;
    }
    EXPECT_EQ(found, 4);
}

// "RTF" in the sheet's preview: one page whose four quarters keep their texts
// and their barcodes, as pictures a scanner reads. LibreOffice, when
// installed, shows the same on one page.
TEST_F(A4Sheet, RtfFromThePreviewKeepsTheFourLabels)
{
    const QString rtf = dir.filePath(u"etichette.rtf"_s);
    rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &report) {
        rovenzia::report::ReportPreview preview(report);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
        rovenzia::Dialogs::queueFileName(rtf);
        preview.findChild<QPushButton *>(u"btnExportRtf"_s)->click();
    });
    TdmStampaA4 dm(database());
    dm.PrintLabels(7);
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const reporttest::RtfContent content = reporttest::parseRtf(file.readAll());

    EXPECT_EQ(content.sections, 1);
    EXPECT_EQ(content.texts.count(u"Società Ròssi Nicolò"_s), 4) << content.texts.join(u" | "_s).toStdString();
    EXPECT_EQ(content.texts.count(u"AB123CD"_s), 4);
    for (const QString &expected : {u"ANT. SX"_s, u"ANT. DX"_s, u"POST. SX"_s, u"POST. DX"_s, u"3,5 mm"_s, u"7 mm"_s,
                                    u"6,25 mm"_s, u"scaffale b3 €"_s, u"205 / 55 R 16 h"_s})
        EXPECT_TRUE(content.texts.contains(expected)) << expected.toStdString();
    ASSERT_EQ(content.pictures.size(), 4);
    for (qsizetype i = 0; i < content.pictures.size(); ++i) {
        EXPECT_EQ(content.pictureKinds[i], "pngblip");
        const QString png = dir.filePath(u"barcode%1.png"_s.arg(i));
        QFile out(png);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content.pictures[i]);
        out.close();
        EXPECT_FALSE(QImage(png).isNull()) << i;
        EXPECT_EQ(reporttest::runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, png}).trimmed(), u"AB123CD"_s) << i;
    }

    if (!testsupport::libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the RTF was checked by parsing only";
    QString why;
    const QString pdf = reporttest::libreOfficePdf(rtf, dir.path(), &why);
    ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);
    EXPECT_EQ(reporttest::pdfText(pdf).count(u"Società Ròssi Nicolò"_s), 4) << reporttest::pdfText(pdf).toStdString();
    const QString images = reporttest::runTool(u"pdfimages"_s, {u"-list"_s, pdf});
    EXPECT_EQ(images.split(u'\n', Qt::SkipEmptyParts).size(), 2 + 4) << images.toStdString();
    // The plate of the bottom right quarter prints where the report puts it.
    const QString ours = dir.filePath(u"nostro.pdf"_s);
    ASSERT_TRUE(dm.rptEtichette().exportToPdf(ours));
    const auto theirs = reporttest::wordBox(pdf, u"POST."_s), mine = reporttest::wordBox(ours, u"POST."_s);
    EXPECT_LT(QLineF(theirs.box.topLeft(), mine.box.topLeft()).length(), 6.0);
}
