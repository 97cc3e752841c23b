// One page of a prepared report, as the file holds it once uncompressed:
// the target wraps the input into a whole file (header, compressed page,
// checksum), loads it as the preview does, shows and searches the page.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "platform/report/ReportFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QSizeF>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QByteArray content("ROVENZIA PREPARED REPORT\n");
    {
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_6_0);
        out.setByteOrder(QDataStream::BigEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << quint32(1) << u"fuzz"_s << QSizeF(210, 297) << quint32(1) << quint32(0);
        out << qCompress(fuzz::bytes(data, size), 1);
    }
    content += QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    std::unique_ptr<SavedReport> report;
    try {
        report = SavedReport::load(fuzz::file(u"page.rvp"_s, content));
    } catch (const rovenzia::Error &) {
        return 0;
    }
    const ReportPage page = report->page(0);
    (void)findOnPage(page, u"a"_s);
    (void)pageImage(page, report->pageLayout(), 4);
    return 0;
}
