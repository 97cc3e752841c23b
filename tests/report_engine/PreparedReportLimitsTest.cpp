// Prepared reports (*.rvp) made by someone else: whatever a file says, the
// preview's "Apri" allocates no more than the stated bounds and refuses a
// file beyond them with a message. Files here are crafted byte by byte, as
// an attacker would, with a checksum that holds.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Dialogs.h"
#include "tests/report_engine/ReportTestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;
using rovenzia::Dialogs;

namespace {

constexpr quint32 k500MB = 500u * 1024 * 1024;

QDataStream &prepared(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    return stream;
}

// A page as the file holds it: the size it claims, then a zlib stream of
// `zeros` zero bytes (made a piece at a time: nothing of that size is held).
QByteArray compressedZeros(quint32 claimed, quint64 zeros)
{
    QByteArray out(4, '\0');
    qToBigEndian(claimed, out.data());
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const QByteArray piece(1024 * 1024, '\0');
    char buffer[64 * 1024];
    for (quint64 left = zeros;;) {
        const quint64 now = std::min<quint64>(left, quint64(piece.size()));
        left -= now;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        z.avail_in = uInt(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            result = deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && result == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    return out;
}

// A whole file: header, the pages given, and a checksum that holds.
QByteArray craftedFile(const QList<QByteArray> &pages, QSizeF paperMm = QSizeF(210, 297))
{
    QByteArray content("ROVENZIA PREPARED REPORT\n");
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream out(&buffer);
    prepared(out) << quint32(1) << u"Fatto a mano"_s << paperMm << quint32(pages.size()) << quint32(0);
    for (const QByteArray &page : pages)
        out << page;
    buffer.close();
    return content + QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

class PreparedReportLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dialogs::reset();
        ASSERT_TRUE(report.loadFromData(uR"(<TfrxReport><TfrxReportPage Name="Page1">
  <TfrxReportTitle Name="Title" Top="0" Height="40"><TfrxMemoView Left="0" Top="0" Width="300" Height="20" Text="Il nostro"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)"_s.toUtf8()));
        ASSERT_EQ(report.prepare(), 1);
    }
    void TearDown() override { Dialogs::reset(); }

    // Loads the file with the preview's "Apri": the error shown, if any.
    QString open(ReportPreview &preview, const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return open(preview, path);
    }
    QString open(ReportPreview &preview, const QString &path)
    {
        Dialogs::reset();
        Dialogs::queueFileName(path);
        preview.findChild<QPushButton *>(u"btnLoad"_s)->click();
        return reporttest::lastError();
    }

    QTemporaryDir dir;
    ReportEngine report;
};

struct TooMuch
{
    const char *name;
    std::function<QByteArray()> file;
    const char *message; // %1: the file's path
};

// A page that expands to 500 MB, whether it says so or claims to be small,
// is refused on loading, and loading it holds no more than a few pieces of it.
TEST_F(PreparedReportLimits, FileAskingBeyondTheBoundsIsRefusedWithAMessage)
{
    const QByteArray zeros = compressedZeros(0, k500MB); // the claim is put in below
    auto claiming = [&zeros](quint32 claimed) {
        QByteArray page = zeros;
        qToBigEndian(claimed, page.data());
        return page;
    };
    const char *damaged = "Il file %1 è danneggiato: il report non si può caricare.";
    const TooMuch cases[] = {
        {"a page of 500 MB", [&] { return craftedFile({claiming(k500MB)}); },
         "Il file %1 contiene una pagina troppo grande: una pagina può occupare al massimo 64 MB."},
        {"a page claiming 1 KB that expands to 500 MB", [&] { return craftedFile({claiming(1024)}); }, damaged},
        {"a page claiming 64 MB that expands to 500 MB", [&] { return craftedFile({claiming(64u << 20)}); }, damaged},
        {"paper of a kilometre", [] { return craftedFile({}, QSizeF(1e6, 297)); }, damaged},
        {"paper not a number", [] { return craftedFile({}, QSizeF(qQNaN(), 297)); }, damaged},
        {"more pages than a report can have",
         [] {
             QByteArray file = craftedFile({});
             qToBigEndian(quint32(1'000'001), file.data() + file.size() - 32 - 8);
             file.chop(32);
             return file + QCryptographicHash::hash(file, QCryptographicHash::Sha256);
         },
         damaged},
    };

    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
    for (const TooMuch &c : cases) {
        const QByteArray bytes = c.file();
        const qint64 before = reporttest::memoryKb();
        const QString name = dir.filePath(QString::fromLatin1(c.name) + u".rvp"_s);
        EXPECT_EQ(open(preview, QFileInfo(name).fileName(), bytes), QString::fromUtf8(c.message).arg(name)) << c.name;
        EXPECT_LT(reporttest::memoryKb() - before, 64 * 1024) << c.name << ": the peak grew by that many kB";
        EXPECT_EQ(&preview.report(), static_cast<PreparedReport *>(&report)) << c.name << ": the report shown stays";
    }
}

// A file larger than a saved report may be is refused before it is read,
// and so is anything that is not a plain file.
TEST_F(PreparedReportLimits, FileTooLargeOrNoFileIsRefused)
{
    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));

    const QString big = dir.filePath(u"grande.rvp"_s);
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ROVENZIA PREPARED REPORT\n");
    ASSERT_TRUE(file.resize(512LL * 1024 * 1024 + 1)); // sparse: no disk taken
    file.close();
    const qint64 before = reporttest::memoryKb();
    EXPECT_EQ(open(preview, big),
              u"Il file %1 è troppo grande: un report salvato può essere al massimo di 512 MB."_s.arg(big));
    EXPECT_LT(reporttest::memoryKb() - before, 64 * 1024);

    EXPECT_EQ(open(preview, u"/dev/zero"_s), u"Impossibile aprire il file /dev/zero."_s);
    EXPECT_EQ(open(preview, dir.path()), u"Impossibile aprire il file %1."_s.arg(dir.path()));
}

// Pages the fuzz target found harmful, kept in its corpus: each loads, shows
// blank, and reserves no more memory than the page could ever need.
TEST_F(PreparedReportLimits, HarmfulPagesShowBlank)
{
    const char *const inputs[] = {
        "font_families_huge", // a font's list of families said to hold 300 million
    };
    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
    for (const char *input : inputs) {
        QFile page(QStringLiteral(ROVENZIA_SOURCE_DIR "/fuzz/corpus/prepared_page/") + QString::fromLatin1(input));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << input;
        const qint64 before = reporttest::memoryKb("VmPeak");
        EXPECT_EQ(open(preview, QString::fromLatin1(input) + u".rvp"_s, craftedFile({qCompress(page.readAll())})),
                  QString())
            << input;
        EXPECT_TRUE(preview.report().page(0).items.empty()) << input;
        preview.grab(); // the page is painted, now
        EXPECT_LT(reporttest::memoryKb("VmPeak") - before, 512 * 1024) << input << ": that many kB more were reserved";
    }
}

} // namespace
