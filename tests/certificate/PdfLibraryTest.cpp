// The PDF adapter on its own: texts land where they are asked to, pictures in
// their box, document information is kept, and failures give the codes whose
// texts the certificate shows.
#include "platform/pdf/PdfLibrary.h"
#include "platform/pdf/QVPDFUtils.h"
#include "tests/support/PdfCheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rovenzia::PdfLibrary;

namespace {

// The template that the load-based tests start from. Its path is fixed at build time from the
// source directory, so these tests need the source tree present.
const QString TemplatePdf = QStringLiteral(ROVENZIA_SOURCE_DIR "/templates/template_cert.pdf");

// Writes a solid 200 × 80 JPEG and returns the same path, so a call can feed straight into
// AddImageFromFile. A failed save is recorded as a test failure, but the path is still returned.
QString writeJpeg(const QString &path, QColor colour)
{
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
}

// Each test gets a fresh temporary folder, removed along with the fixture, and a fresh PdfLibrary
// with no document loaded.
class PdfLibraryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    PdfLibrary pdf;
    // The default output file inside the temporary folder. A test that saves twice overwrites this
    // same file.
    QString out() const { return dir.filePath(u"out.pdf"_s); }
};

} // namespace

TEST_F(PdfLibraryTest, TextsLandAtTheirBaselineOverTheTemplate)
{
    // Library calls report success as 1 and failure as 0; after a failure the cause is read from
    // LastErrorCode.
    ASSERT_EQ(pdf.LoadFromFile(TemplatePdf, QString()), 1);
    const int regular = pdf.AddStandardFont(PdfLibrary::Helvetica);
    const int bold = pdf.AddStandardFont(PdfLibrary::HelveticaBold);
    ASSERT_NE(regular, 0);
    ASSERT_NE(bold, 0);
    // Font handles are nonzero on success, and two different standard fonts must get distinct
    // handles so that SelectFont can switch between them.
    ASSERT_NE(regular, bold);

    struct Item
    {
        int font;
        double x, y; // library measure: from the bottom-left, Y upwards
        QString text;
    };
    // The items cover the top, middle and bottom of the page, both fonts, and accented letters
    // with the euro sign, so a wrong encoding or a flipped axis shows up.
    const Item items[] = {
        {regular, 41, 794, u"Gommista Rossi s.n.c."_s},
        {bold, 321, 644, u"15/10/2024"_s},
        {bold, 441, 356, u"7,5mm"_s},
        {regular, 60, 100, u"Perché àèìòù €"_s},
        {bold, 500, 20, u"in basso a destra"_s},
    };
    for (const Item &item : items) {
        // A font is selected before each text, because DrawText uses whichever font was selected
        // last.
        ASSERT_EQ(pdf.SelectFont(item.font), 1);
        ASSERT_EQ(pdf.DrawText(item.x, item.y, item.text), 1);
    }
    ASSERT_EQ(pdf.DrawText(200, 200, QString()), 1) << "the empty text draws nothing and succeeds";
    ASSERT_EQ(pdf.SaveToFile(out()), 1);

    // The checker measures from the top, so each baseline is flipped on the 842-point A4 height.
    // For example, the first item at y 794 is looked for 48 points from the top.
    const auto words = pdfcheck::words(out());
    for (const Item &item : items)
        EXPECT_EQ(pdfcheck::textAt(words, item.x, 842 - item.y), item.text) << item.text.toStdString();
    // The template's own captions are still there.
    EXPECT_EQ(pdfcheck::info(out()).value(u"Pages"_s), u"1"_s);
    // Drawing over the template must not replace its content, so a caption word of the template is
    // searched for among the extracted words.
    bool caption = false;
    for (const auto &w : words)
        caption = caption || w.text == u"CERTIFICATO"_s;
    EXPECT_TRUE(caption);
}

TEST_F(PdfLibraryTest, DrawingOverItsOwnOutputKeepsEarlierTexts)
{
    // A document this library wrote keeps its page contents as a list of
    // parts; drawing over it again adds to them.
    ASSERT_NE(pdf.AddStandardFont(PdfLibrary::Courier), 0);
    // No document is loaded and SelectFont is never called, yet DrawText must succeed. Adding the
    // font therefore leaves it selected on the document that a fresh PdfLibrary starts with.
    ASSERT_EQ(pdf.DrawText(50, 700, u"first round"_s), 1);
    ASSERT_EQ(pdf.SaveToFile(out()), 1);

    // A second instance reloads the saved file, so the library must read back its own output and
    // not only the template.
    PdfLibrary again;
    ASSERT_EQ(again.LoadFromFile(out(), QString()), 1);
    ASSERT_NE(again.AddStandardFont(PdfLibrary::Helvetica), 0);
    ASSERT_EQ(again.DrawText(50, 600, u"second round"_s), 1);
    const QString second = dir.filePath(u"second.pdf"_s);
    ASSERT_EQ(again.SaveToFile(second), 1);

    const auto words = pdfcheck::words(second);
    // 600 points up on the 842-point page is 242 points from the top.
    EXPECT_EQ(pdfcheck::textAt(words, 50, 242), u"second round"_s);
    bool first = false;
    // Only the x position of the earlier word is checked, within 2 points. The checker splits text
    // into words, so finding "first" is enough.
    for (const auto &w : words)
        first = first || (w.text == u"first"_s && std::abs(w.xMin - 50) < 2);
    EXPECT_TRUE(first);
}

TEST_F(PdfLibraryTest, PageSizeAndDocumentInformation)
{
    ASSERT_EQ(pdf.LoadFromFile(TemplatePdf, QString()), 1);
    // Both a capitalised name here and a lower-case one below are accepted.
    ASSERT_EQ(pdf.SetPageSize(u"Letter"_s), 1);
    ASSERT_EQ(pdf.SetInformation(PdfLibrary::Author, u"Rovenzia"_s), 1);
    ASSERT_EQ(pdf.SetInformation(PdfLibrary::Title, u"Stampa certificato Calvetra"_s), 1);
    ASSERT_EQ(pdf.SetInformation(PdfLibrary::Creator, u"Quarneso s.r.l."_s), 1);
    ASSERT_EQ(pdf.SetInformation(PdfLibrary::Producer, u"Rovenzia.exe"_s), 1);
    ASSERT_EQ(pdf.SaveToFile(out()), 1);
    auto info = pdfcheck::info(out());
    // Letter is 612 × 792 points. The checker's line is compared whole, including the unit and the
    // paper name.
    EXPECT_EQ(info.value(u"Page size"_s), u"612 x 792 pts (letter)"_s);
    EXPECT_EQ(info.value(u"Author"_s), u"Rovenzia"_s);
    EXPECT_EQ(info.value(u"Title"_s), u"Stampa certificato Calvetra"_s);
    EXPECT_EQ(info.value(u"Creator"_s), u"Quarneso s.r.l."_s);
    EXPECT_EQ(info.value(u"Producer"_s), u"Rovenzia.exe"_s);

    // Setting the size again on the same loaded document and saving over the same file must change
    // the reported size.
    ASSERT_EQ(pdf.SetPageSize(u"a4"_s), 1);
    ASSERT_EQ(pdf.SaveToFile(out()), 1);
    EXPECT_EQ(pdfcheck::info(out()).value(u"Page size"_s), u"595 x 842 pts (A4)"_s);
}

TEST_F(PdfLibraryTest, PictureFillsItsBoxFromTheTopEdge)
{
    // No extension: the content tells the format.
    const QString picture = writeJpeg(dir.filePath(u"logo"_s), QColor(200, 20, 20));
    ASSERT_NE(pdf.AddImageFromFile(picture, 0), 0);
    // (320, 810) is the box's top-left corner in the library measure, from the bottom of the page.
    // The picture is stretched downward from there to 250 × 100 points.
    ASSERT_EQ(pdf.DrawImage(320, 810, 250, 100), 1);
    ASSERT_EQ(pdf.SaveToFile(out()), 1);

    // The pixel checks use point coordinates, so the rendering is taken as one pixel per point.
    const QImage page = pdfcheck::render(out());
    ASSERT_FALSE(page.isNull());
    // The box runs from 32 to 132 points below the top of an 842-point page.
    const auto isLogo = [&](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        // A loose match for the (200, 20, 20) fill, since JPEG and rendering shift each channel a
        // little.
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    // Two points 5 points inside opposite corners: the top-left corner (320, 32) and the
    // bottom-right corner (570, 132).
    EXPECT_TRUE(isLogo(325, 37));
    EXPECT_TRUE(isLogo(565, 127));
    // Four points 5 points outside each side, at mid-height 80 or mid-width 445, must keep the
    // page's own colour.
    EXPECT_FALSE(isLogo(315, 80));
    EXPECT_FALSE(isLogo(445, 28));
    EXPECT_FALSE(isLogo(445, 137));
    EXPECT_FALSE(isLogo(575, 80));
}

TEST_F(PdfLibraryTest, FailuresGiveZeroAndTheirCode)
{
    // A zero-byte file without an extension, used for the damaged-picture case: it must fail like
    // a broken file rather than load.
    QFile empty(dir.filePath(u"empty"_s));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile broken(dir.filePath(u"broken.pdf"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file begins with a PDF header but has no valid body, so the load fails on its content
    // rather than on its name.
    broken.write("%PDF-1.4\nthis is not a PDF at all\n");
    broken.close();

    struct Case
    {
        const char *what;
        std::function<int()> call;
        int code;
    };
    // The cases run in order on one library with no document loaded. The drawing cases rely on no
    // font or picture having been added before.
    const Case cases[] = {
        {"missing template", [&] { return pdf.LoadFromFile(dir.filePath(u"none.pdf"_s), QString()); }, 411},
        {"damaged template", [&] { return pdf.LoadFromFile(broken.fileName(), QString()); }, 409},
        {"empty picture", [&] { return pdf.AddImageFromFile(empty.fileName(), 0); }, 409},
        {"missing picture", [&] { return pdf.AddImageFromFile(dir.filePath(u"none.jpg"_s), 0); }, 411},
        {"no picture to draw", [&] { return pdf.DrawImage(0, 100, 10, 10); }, PdfLibrary::NoImageSelected},
        {"no font to draw with", [&] { return pdf.DrawText(10, 10, u"x"_s); }, PdfLibrary::NoFontSelected},
        {"information key", [&] { return pdf.SetInformation(9, u"x"_s); }, 202},
        {"paper name", [&] { return pdf.SetPageSize(u"B7"_s); }, PdfLibrary::UnknownPageSize},
        {"folder missing", [&] { return pdf.SaveToFile(dir.filePath(u"none/out.pdf"_s)); }, 403},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.call(), 0) << c.what;
        // The code must be read right after the failing call. Reading it once resets it to 0, so a
        // code cannot leak into the next case.
        EXPECT_EQ(pdf.LastErrorCode(), c.code) << c.what;
        EXPECT_EQ(pdf.LastErrorCode(), 0) << c.what << ": reading the code clears it";
    }
    // A failed load leaves the current document usable.
    EXPECT_EQ(pdf.SaveToFile(out()), 1);
}

TEST_F(PdfLibraryTest, FailedSaveLeavesTheOldFile)
{
    const QString folder = dir.filePath(u"docs"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + u"/certificato.pdf"_s;
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old certificate");
    old.close();
    {
        // Unwritable locks the folder for this block. If it reports that it could not, the test is
        // skipped rather than failed.
        pdfcheck::Unwritable locked(folder);
        if (!locked.ok())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        // A failed save into the locked folder must leave the existing file's bytes as they were,
        // which is checked after the block.
        EXPECT_EQ(pdf.SaveToFile(target), 0);
        EXPECT_EQ(pdf.LastErrorCode(), 403);
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old certificate"));
    old.close();
    // A folder in the way of the file: nothing can be written there either.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"taken.pdf"_s));
    EXPECT_EQ(pdf.SaveToFile(dir.filePath(u"taken.pdf"_s)), 0);
    EXPECT_EQ(pdf.LastErrorCode(), 403);
}

// CheckPDFResult turns a library result into an exception. Any nonzero result passes, even 7, and
// the file name may be empty.
TEST(CheckPDFResult, MessagesNameTheFileAndTheCause)
{
    PdfLibrary pdf;
    EXPECT_NO_THROW(rovenzia::CheckPDFResult(1, u"x.pdf"_s, pdf));
    EXPECT_NO_THROW(rovenzia::CheckPDFResult(7, QString(), pdf));

    // This load fails so that LastErrorCode holds the missing-file code, which the next call turns
    // into its message.
    ASSERT_EQ(pdf.LoadFromFile(u"/nonexistent/template_cert.pdf"_s, QString()), 0);
    try {
        // With a file name given, the message quotes the file and then gives the text for the
        // code.
        rovenzia::CheckPDFResult(0, u"/nonexistent/template_cert.pdf"_s, pdf);
        FAIL() << "no exception";
    } catch (const rovenzia::EQVPDFError &error) {
        EXPECT_EQ(error.message(), u"Errore file \"/nonexistent/template_cert.pdf\": File non trovato"_s);
    }

    // Key 0 is rejected just like key 9. Without a file name, the message names the argument and
    // the function instead.
    ASSERT_EQ(pdf.SetInformation(0, u"x"_s), 0);
    try {
        rovenzia::CheckPDFResult(0, QString(), pdf);
        FAIL() << "no exception";
    } catch (const rovenzia::EQVPDFError &error) {
        EXPECT_EQ(error.message(), u"Il valore \"Key\" passato alla funzione SetInformation è fuori dai limiti"_s);
    }

    // An unknown paper name has no text of its own, so the message falls back to the generic
    // unknown-error text.
    ASSERT_EQ(pdf.SetPageSize(u"B7"_s), 0);
    try {
        rovenzia::CheckPDFResult(0, QString(), pdf);
        FAIL() << "no exception";
    } catch (const rovenzia::EQVPDFError &error) {
        EXPECT_EQ(error.message(),
                  u"Errore della libreria Debenu Quick PDF Library (DebenuPDFLibraryLite1012.dll) sconosciuto"_s);
    }
}
