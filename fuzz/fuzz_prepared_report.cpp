// A prepared report file (*.rvp) as the preview's "Apri" loads it, then
// every page shown and searched. The input is the file without its closing
// checksum, which the target adds: anyone can make a file whose checksum
// holds, so the reader must not rely on it.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "platform/report/ReportFile.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QByteArray content = fuzz::bytes(data, size);
    content += QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    std::unique_ptr<SavedReport> report;
    try {
        report = SavedReport::load(fuzz::file(u"fuzz.rvp"_s, content));
    } catch (const rovenzia::Error &) {
        return 0;
    }
    (void)report->reportName();
    (void)report->outline();
    const int pages = std::min(report->pageCount(), 8);
    for (int i = 0; i < pages; ++i) {
        const ReportPage page = report->page(i);
        (void)findOnPage(page, u"a"_s);
        (void)pageImage(page, report->pageLayout(), 4);
    }
    return 0;
}
