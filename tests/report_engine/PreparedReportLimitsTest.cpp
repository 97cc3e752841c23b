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
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QTreeWidget>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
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

// The outline's entries, written one at a time: (entries, level of entry i,
// place of entry i on its page).
struct Outline
{
    int entries = 0;
    std::function<int(int)> level;
    std::function<double(int)> y = [](int) { return 0.0; };
};

// A whole file: header, the pages given, and a checksum that holds.
QByteArray craftedFile(const QList<QByteArray> &pages, QSizeF paperMm = QSizeF(210, 297),
                       const Outline &outline = {})
{
    QByteArray content("ROVENZIA PREPARED REPORT\n");
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream out(&buffer);
    prepared(out) << quint32(1) << u"Fatto a mano"_s << paperMm << quint32(pages.size()) << quint32(outline.entries);
    for (int i = 0; i < outline.entries; ++i)
        out << u"Voce %1"_s.arg(i) << qint32(0) << outline.y(i) << qint32(outline.level(i));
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
        preview.findChild<QToolButton *>(u"btnLoad"_s)->click();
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

// A page as the file holds it uncompressed, written by `write`.
QByteArray pageBytes(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    write(prepared(out));
    return bytes;
}

const QByteArray emptyPage = qCompress(pageBytes([](QDataStream &out) { out << quint32(0) << quint32(0); }));

// An outline a million entries deep, each one level below the last, is
// damaged: Qt frees a tree of items one level inside the next, and a tree
// that deep overflowed the stack once the next report replaced it. An
// outline as deep as an outline may nest loads, and is shown that deep.
TEST_F(PreparedReportLimits, OutlineDeeperThanItMayNestIsDamaged)
{
    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
    const auto eachDeeper = [](int i) { return i; };

    const QString deep = dir.filePath(u"profondo.rvp"_s);
    EXPECT_EQ(open(preview, u"profondo.rvp"_s, craftedFile({emptyPage}, QSizeF(210, 297), {1'000'000, eachDeeper})),
              u"Il file %1 è danneggiato: il report non si può caricare."_s.arg(deep));
    EXPECT_EQ(&preview.report(), static_cast<PreparedReport *>(&report));
    EXPECT_EQ(open(preview, u"meno.rvp"_s, craftedFile({emptyPage}, QSizeF(210, 297), {3, [](int) { return -1; }})),
              u"Il file %1 è danneggiato: il report non si può caricare."_s.arg(dir.filePath(u"meno.rvp"_s)));
    EXPECT_EQ(open(preview, u"nan.rvp"_s,
                   craftedFile({emptyPage}, QSizeF(210, 297), {1, [](int) { return 0; }, [](int) { return qQNaN(); }})),
              u"Il file %1 è danneggiato: il report non si può caricare."_s.arg(dir.filePath(u"nan.rvp"_s)));

    EXPECT_EQ(open(preview, u"indice.rvp"_s,
                   craftedFile({emptyPage}, QSizeF(210, 297), {MaxOutlineLevel + 1, eachDeeper})),
              QString());
    auto *tree = preview.findChild<QTreeWidget *>(u"treeOutline"_s);
    int depth = 0;
    for (QTreeWidgetItem *item = tree->topLevelItem(0); item; item = item->child(0))
        ++depth;
    EXPECT_EQ(depth, MaxOutlineLevel + 1);
    // Another report replaces the tree.
    EXPECT_EQ(open(preview, u"vuoto.rvp"_s, craftedFile({emptyPage})), QString());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

// A layout of 40 nested groups: its deepest entries share the last level an
// outline may have, so the report saves and loads back with its outline.
TEST_F(PreparedReportLimits, OutlineOfManyNestedGroupsStaysWithinItsDepth)
{
    QString bands;
    for (int g = 0; g < 40; ++g)
        bands += uR"(<TfrxGroupHeader Name="G%1" Top="%1" Height="10" Condition="frDts.&#34;ZONA&#34;" OutlineText="Gruppo %1"/>)"_s
                     .arg(g);
    bands += uR"(<TfrxMasterData Name="Data" Top="100" Height="10" DataSet="frDts" OutlineText="Riga"/>)"_s;
    reporttest::MemorySource rows({u"ZONA"_s}, {{u"Nord"_s}});
    ReportEngine groups;
    ASSERT_TRUE(groups.loadFromData(uR"(<TfrxReport><TfrxReportPage Name="Page1">%1</TfrxReportPage></TfrxReport>)"_s
                                        .arg(bands)
                                        .toUtf8()));
    groups.setDataSource(u"frDts"_s, &rows);
    ASSERT_EQ(groups.prepare(), 1);
    const std::vector<OutlineEntry> outline = groups.outline();
    ASSERT_EQ(outline.size(), 41u);
    EXPECT_EQ(outline[31].level, 31);
    EXPECT_EQ(outline[32].level, MaxOutlineLevel);
    EXPECT_EQ(outline.back().level, MaxOutlineLevel);

    const QString file = dir.filePath(u"gruppi.rvp"_s);
    saveReport(groups, file);
    ReportPreview preview(report);
    EXPECT_EQ(open(preview, file), QString());
    ASSERT_EQ(preview.report().outline().size(), 41u);
}

// 2,000 texts of 50 lines each in a 1000-point font (a file of 40 KB) took
// minutes to draw: the page keeps what fits in what a page may cost to draw,
// the preview says it shows only part of it, and draws it at once.
TEST_F(PreparedReportLimits, PageTooCostlyToDrawShowsWhatFitsAndSaysSo)
{
    const QByteArray page = pageBytes([](QDataStream &out) {
        QFont font(u"Liberation Sans"_s);
        font.setPointSizeF(1000);
        out << quint32(1) << font << QColor(Qt::black) << quint32(Qt::AlignLeft | Qt::AlignTop);
        out << quint32(2000);
        for (int i = 0; i < 2000; ++i) {
            out << quint8(PageItem::Kind::Text) << quint32(0) << QRectF(40, 40, 700, 1000) << u"Testo"_s << true
                << quint32(50);
            for (int l = 0; l < 50; ++l)
                out << u"Riga %1"_s.arg(l) << QPointF(40, 40 + l * 20) << 700.0;
        }
    });
    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));
    const QByteArray file = craftedFile({qCompress(page, 9)});
    EXPECT_LT(file.size(), 64 * 1024);
    ASSERT_EQ(open(preview, u"pesante.rvp"_s, file), QString());

    const ReportPage shown = preview.report().page(0);
    EXPECT_TRUE(shown.cut);
    ASSERT_FALSE(shown.items.empty());
    double cost = 0;
    for (const PageItem &item : shown.items)
        for (const PageLine &line : item.lines)
            cost += double(line.text.size() + 1) * item.style->font().pointSizeF();
    EXPECT_LE(cost, 4'000'000) << "characters times points drawn";
    EXPECT_GT(cost, 3'000'000) << "what fits is shown";

    preview.grab(); // drawn now
    EXPECT_EQ(preview.findChild<QLabel *>(u"lblStatus"_s)->text(),
              u"La pagina è troppo pesante da disegnare: ne è mostrata solo una parte."_s);
    // A page within the budget says nothing.
    ASSERT_EQ(open(preview, u"vuoto.rvp"_s, craftedFile({emptyPage})), QString());
    preview.grab();
    EXPECT_EQ(preview.findChild<QLabel *>(u"lblStatus"_s)->text(), QString());
}

// Pages that inflate a thousandfold: 150 pages of 64 MB of zeros (9.6 GB
// from a file of 10 MB) are refused at once for their total; 32 of them
// (2 GB, the bound itself) are checked behind the progress box, whose
// "Annulla" stops the loading and keeps the report shown.
TEST_F(PreparedReportLimits, PagesInflatingBeyondTheTotalAreRefusedAndALongLoadCanBeStopped)
{
    const QByteArray zeros = compressedZeros(64u << 20, 64u << 20);
    ReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 5000));

    QElapsedTimer timer;
    timer.start();
    const QString name = dir.filePath(u"mille.rvp"_s);
    EXPECT_EQ(open(preview, u"mille.rvp"_s, craftedFile(QList<QByteArray>(150, zeros))),
              u"Il file %1 contiene pagine troppo grandi: insieme possono occupare al massimo 2048 MB."_s.arg(name));
    EXPECT_LT(timer.elapsed(), 5000) << "refused before a page is inflated";

    bool shown = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = preview.findChild<QProgressDialog *>(u"dlgProgress"_s);
        if (!box || !box->isVisible() || shown)
            return;
        shown = true;
        cursor = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        auto *cancel = box->findChild<QPushButton *>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), u"Annulla"_s);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();
    EXPECT_EQ(open(preview, u"lungo.rvp"_s, craftedFile(QList<QByteArray>(32, zeros))), QString());
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(&preview.report(), static_cast<PreparedReport *>(&report)) << "the report shown stays";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A colour of a kind that does not exist (the byte QColor reads its Spec
// from) makes the page damaged, whichever colour of the page it is.
TEST_F(PreparedReportLimits, ColourOfNoKindIsADamagedPage)
{
    const auto colour = [](QDataStream &out, bool bad) {
        if (bad)
            out << qint8(57) << quint16(0xffff) << quint16(0) << quint16(0) << quint16(0) << quint16(0);
        else
            out << QColor(Qt::red);
    };
    struct Case
    {
        const char *name;
        std::function<void(QDataStream &, bool)> page;
    } const cases[] = {
        {"a text's colour",
         [&](QDataStream &out, bool bad) {
             out << quint32(1) << QFont(u"Liberation Sans"_s, 10);
             colour(out, bad);
             out << quint32(Qt::AlignLeft) << quint32(1) << quint8(PageItem::Kind::Text) << quint32(0)
                 << QRectF(10, 10, 100, 20) << u"Testo"_s << false << quint32(1) << u"Testo"_s << QPointF(12, 25)
                 << 40.0;
         }},
        {"a line's pen",
         [&](QDataStream &out, bool bad) {
             out << quint32(0) << quint32(1) << quint8(PageItem::Kind::Line) << QLineF(0, 0, 100, 100);
             colour(out, bad);
             out << 1.0;
         }},
        {"a shape's fill",
         [&](QDataStream &out, bool bad) {
             out << quint32(0) << quint32(1) << quint8(PageItem::Kind::Ellipse) << QRectF(10, 10, 100, 50);
             colour(out, false);
             out << 1.0;
             colour(out, bad);
             out << 0.0;
         }},
    };
    ReportPreview preview(report);
    for (const Case &c : cases) {
        for (const bool bad : {false, true}) {
            const QByteArray page = pageBytes([&](QDataStream &out) { c.page(out, bad); });
            ASSERT_EQ(open(preview, u"colore.rvp"_s, craftedFile({qCompress(page)})), QString()) << c.name;
            EXPECT_EQ(preview.report().page(0).items.empty(), bad) << c.name << (bad ? ": read" : ": not read");
            preview.grab();
        }
    }
}

// Pages the fuzz target found harmful, kept in its corpus: each loads, shows
// blank, and reserves no more memory than the page could ever need.
TEST_F(PreparedReportLimits, HarmfulPagesShowBlank)
{
    const char *const inputs[] = {
        "font_families_huge", // a font's list of families said to hold 300 million
        "colour_spec_57",     // a shape's colour of a kind (QColor::Spec) that does not exist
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
