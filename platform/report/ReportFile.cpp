#include "platform/report/ReportFile.h"

#include "platform/Errors.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

// Layout of the file:
//   the magic line below;
//   a QDataStream (Qt 6.0 encoding, big-endian) of: quint32 format version,
//   QString report name, QSizeF paper in mm, quint32 page count, quint32
//   outline entries each (QString text, qint32 page, double y, qint32 level),
//   then every page as a QByteArray holding the zlib-compressed page
//   (writePage());
//   the SHA-256 of everything before it (32 bytes).
namespace {

const QByteArray kMagic = QByteArrayLiteral("ROVENZIA PREPARED REPORT\n");
constexpr quint32 kVersion = 1;
constexpr int kHashSize = 32;
// What a file may ask of the program (templates/README.md): beyond these it
// is refused before anything of that size is allocated.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
constexpr quint32 kMaxPages = 1'000'000;
constexpr quint32 kMaxPageBytes = 64u * 1024 * 1024;
// Every page together, uncompressed: a few times what a file of the largest
// size holds compressed. Checking (and later showing or printing) pages that
// inflate a thousandfold would take minutes.
constexpr qint64 kMaxTotalPageBytes = 2048LL * 1024 * 1024;
constexpr qint64 kMB = 1024 * 1024;

void prepare(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// Bytes of one part of the file, as the stream encodes them.
template <typename Write>
QByteArray encoded(Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    prepare(stream);
    write(stream);
    return bytes;
}

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// The size a compressed page says it has (qCompress() writes it first).
quint32 claimedSize(const QByteArray &compressed)
{
    return compressed.size() < 4 ? 0 : qFromBigEndian<quint32>(compressed.constData());
}

// Inflates the page's zlib stream a piece at a time, into `out` (which holds
// its claimed size) or nowhere; false when the stream is damaged or does not
// give exactly the size it claims. Unlike qUncompress(), which grows its
// buffer for as long as the stream goes on, nothing beyond the claim is ever
// held.
bool inflatePage(const QByteArray &compressed, char *out)
{
    const quint32 claimed = claimedSize(compressed);
    if (compressed.size() == 4 && claimed == 0)
        return true; // qCompress() of nothing
    if (compressed.size() <= 4)
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    z.avail_in = uInt(compressed.size() - 4);
    char piece[16 * 1024];
    quint64 total = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = sizeof piece;
        result = inflate(&z, Z_NO_FLUSH);
        const quint64 got = sizeof piece - z.avail_out;
        if (total + got > claimed) {
            result = Z_DATA_ERROR;
            break;
        }
        if (out && got > 0)
            memcpy(out + total, piece, got);
        total += got;
    }
    const bool ended = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ended && total == claimed;
}

} // namespace

QString preparedReportSuffix()
{
    return u"rvp"_s;
}

QString preparedReportFilter()
{
    return u"Report preparato Rovenzia (*.rvp)"_s;
}

void saveReport(PreparedReport &report, const QString &fileName)
{
    const Error cannotWrite(u"Impossibile scrivere il file %1."_s.arg(shown(fileName)));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto put = [&](const QByteArray &bytes) {
        hash.addData(bytes);
        file.write(bytes);
    };

    const int pages = report.pageCount();
    const std::vector<OutlineEntry> outline = report.outline();
    put(kMagic);
    put(encoded([&](QDataStream &out) {
        out << kVersion << report.reportName() << report.pageLayout().fullRect(QPageLayout::Millimeter).size()
            << quint32(pages) << quint32(outline.size());
        for (const OutlineEntry &entry : outline)
            out << entry.text << qint32(entry.page) << entry.y << qint32(entry.level);
    }));
    for (int page = 0; page < pages; ++page) {
        const QByteArray bytes = encoded([&](QDataStream &out) { writePage(out, report.page(page)); });
        put(encoded([&](QDataStream &out) { out << qCompress(bytes); }));
    }
    file.write(hash.result());
    if (!file.commit())
        throw cannotWrite;
}

std::unique_ptr<SavedReport> SavedReport::load(const QString &fileName, const Progress &progress)
{
    // Progress: reading the file, then its checksum, then every page.
    constexpr int kRead = 50, kHashed = 100, kSteps = 200;
    const auto stopped = [&progress](qint64 done, qint64 total, int from, int to) {
        const int step = from + int(total > 0 ? (to - from) * std::min(done, total) / total : to - from);
        return progress && !progress(step, kSteps);
    };
    constexpr qint64 kPiece = 8 * kMB;

    QFile file(fileName);
    // Only a regular file: a device or a pipe could go on for ever.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw Error(u"Impossibile aprire il file %1."_s.arg(shown(fileName)));
    if (file.size() > kMaxFileBytes)
        throw Error(u"Il file %1 è troppo grande: un report salvato può essere al massimo di %2 MB."_s
                        .arg(shown(fileName), QString::number(kMaxFileBytes / kMB)));
    const qint64 fileSize = file.size();
    QByteArray content(qsizetype(fileSize), Qt::Uninitialized);
    qint64 got = 0;
    while (got < fileSize) {
        if (stopped(got, fileSize, 0, kRead))
            return nullptr;
        const qint64 read = file.read(content.data() + got, std::min(kPiece, fileSize - got));
        if (read <= 0)
            break;
        got += read;
    }
    content.truncate(qsizetype(got));
    if (!content.startsWith(kMagic))
        throw Error(u"Il file %1 non è un report salvato da Rovenzia."_s.arg(shown(fileName)));
    const Error damaged(u"Il file %1 è danneggiato: il report non si può caricare."_s.arg(shown(fileName)));
    if (content.size() < kMagic.size() + kHashSize)
        throw damaged;
    const qsizetype contentSize = content.size() - kHashSize;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qsizetype at = 0; at < contentSize; at += kPiece) {
        if (stopped(at, contentSize, kRead, kHashed))
            return nullptr;
        hash.addData(QByteArrayView(content).sliced(at, std::min<qsizetype>(kPiece, contentSize - at)));
    }
    if (hash.result() != QByteArrayView(content).sliced(contentSize))
        throw damaged;
    content.truncate(contentSize);

    QDataStream in(content);
    prepare(in);
    in.skipRawData(int(kMagic.size()));
    quint32 version = 0;
    in >> version;
    if (in.status() == QDataStream::Ok && version > kVersion)
        throw Error(u"Il file %1 è stato salvato da una versione più recente di Rovenzia e non si può aprire."_s.arg(
            shown(fileName)));

    std::unique_ptr<SavedReport> report(new SavedReport);
    quint32 pages = 0, entries = 0;
    in >> report->m_name >> report->m_paperMm >> pages >> entries;
    if (in.status() != QDataStream::Ok || version != kVersion || pages > kMaxPages || entries > kMaxPages
        || !isPaperSize(report->m_paperMm))
        throw damaged;
    for (quint32 i = 0; i < entries && in.status() == QDataStream::Ok; ++i) {
        OutlineEntry entry;
        qint32 page = 0, level = 0;
        in >> entry.text >> page >> entry.y >> level;
        // The outline's tree is as deep as its levels: this program never
        // writes one deeper than MaxOutlineLevel, nor a place that is no number.
        if (level < 0 || level > MaxOutlineLevel || !std::isfinite(entry.y))
            throw damaged;
        entry.page = page;
        entry.level = level;
        report->m_outline.push_back(std::move(entry));
    }
    qint64 total = 0;
    for (quint32 i = 0; i < pages && in.status() == QDataStream::Ok; ++i) {
        QByteArray page;
        in >> page;
        if (claimedSize(page) > kMaxPageBytes)
            throw Error(u"Il file %1 contiene una pagina troppo grande: una pagina può occupare al massimo %2 MB."_s
                            .arg(shown(fileName), QString::number(kMaxPageBytes / kMB)));
        total += claimedSize(page);
        if (total > kMaxTotalPageBytes)
            throw Error(u"Il file %1 contiene pagine troppo grandi: insieme possono occupare al massimo %2 MB."_s
                            .arg(shown(fileName), QString::number(kMaxTotalPageBytes / kMB)));
        report->m_pages.push_back(std::move(page));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw damaged;
    // A page whose data is not what it says is found now, not when shown.
    qint64 checked = 0;
    for (const QByteArray &page : report->m_pages) {
        if (stopped(checked, total, kHashed, kSteps))
            return nullptr;
        if (!inflatePage(page, nullptr))
            throw damaged;
        checked += claimedSize(page);
    }
    return report;
}

ReportPage SavedReport::page(int index)
{
    ReportPage page;
    if (index < 0 || index >= int(m_pages.size()))
        return page;
    const QByteArray &compressed = m_pages[size_t(index)];
    QByteArray bytes(qsizetype(claimedSize(compressed)), Qt::Uninitialized);
    if (!inflatePage(compressed, bytes.data()))
        return page;
    QDataStream in(bytes);
    prepare(in);
    if (!readPage(in, page))
        page.items.clear();
    fitPaintBudget(page);
    return page;
}

} // namespace rovenzia::report
