#include "platform/report/ReportFile.h"

#include "platform/Errors.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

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
constexpr quint32 kMaxPages = 10'000'000;
constexpr quint32 kMaxPageBytes = 512u * 1024 * 1024;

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

std::unique_ptr<SavedReport> SavedReport::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Impossibile aprire il file %1."_s.arg(shown(fileName)));
    const QByteArray data = file.readAll();
    if (!data.startsWith(kMagic))
        throw Error(u"Il file %1 non è un report salvato da Rovenzia."_s.arg(shown(fileName)));
    const Error damaged(u"Il file %1 è danneggiato: il report non si può caricare."_s.arg(shown(fileName)));
    if (data.size() < kMagic.size() + kHashSize)
        throw damaged;
    const QByteArray content = data.first(data.size() - kHashSize);
    if (QCryptographicHash::hash(content, QCryptographicHash::Sha256) != data.last(kHashSize))
        throw damaged;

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
        || !report->m_paperMm.isValid() || report->m_paperMm.isEmpty())
        throw damaged;
    for (quint32 i = 0; i < entries && in.status() == QDataStream::Ok; ++i) {
        OutlineEntry entry;
        qint32 page = 0, level = 0;
        in >> entry.text >> page >> entry.y >> level;
        entry.page = page;
        entry.level = level;
        report->m_outline.push_back(std::move(entry));
    }
    for (quint32 i = 0; i < pages && in.status() == QDataStream::Ok; ++i) {
        QByteArray page;
        in >> page;
        report->m_pages.push_back(std::move(page));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw damaged;
    return report;
}

ReportPage SavedReport::page(int index)
{
    ReportPage page;
    if (index < 0 || index >= int(m_pages.size()))
        return page;
    const QByteArray &compressed = m_pages[size_t(index)];
    // qUncompress trusts the size written at the front; refuse an absurd one.
    if (compressed.size() < 4 || qFromBigEndian<quint32>(compressed.constData()) > kMaxPageBytes)
        return page;
    const QByteArray bytes = qUncompress(compressed);
    QDataStream in(bytes);
    prepare(in);
    if (!readPage(in, page))
        page.items.clear();
    return page;
}

} // namespace rovenzia::report
