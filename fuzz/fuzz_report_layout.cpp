// A report layout (.fr3) as the engine reads it at every print, laid out
// over a few rows of every dataset the shipped layouts name, its first
// pages built and painted.
#include "FuzzSupport.h"

#include "platform/report/ReportEngine.h"

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    static fuzz::Rows rows;
    ReportEngine report;
    for (const QString &name :
         {u"frDtsStock"_s, u"frDtsEtichette"_s, u"frDtsPrev"_s, u"frDtsRighePrev"_s, u"frDtsConfig"_s, u"frDts"_s})
        report.setDataSource(name, &rows);
    report.setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    if (!report.loadFromData(fuzz::bytes(data, size), fuzz::folder().path()))
        return 0;
    const int pages = std::min(report.prepare(), 4);
    (void)report.outline();
    for (int i = 0; i < pages; ++i) {
        (void)report.page(i);
        (void)report.pageImage(i, 4);
        (void)report.pageTexts(i);
    }
    return 0;
}
