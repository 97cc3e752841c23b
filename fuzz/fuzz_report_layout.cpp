// A report layout (.fr3) as the engine reads it at every print, laid out
// over a few rows of every dataset the shipped layouts name, its first
// pages built and painted.
#include "FuzzSupport.h"

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"

#include <QBuffer>
#include <QDate>
#include <QImage>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

namespace {

// Three rows; each field gives text, a decimal, a whole number, a date or a
// picture, chosen by its name, as the program's datasets do.
class Rows : public ReportDataSource
{
public:
    QStringList fieldNames() const override { return {}; }
    int rowCount() const override { return 3; }
    QVariant value(int row, const QString &field) const override
    {
        if (field.startsWith(u"LOGO"_s))
            return picture();
        switch (qHash(field) % 5) {
        case 0:
            return u"Riga %1 di prova con più parole"_s.arg(row);
        case 1:
            return 1234.565 * (row - 1);
        case 2:
            return row * 7;
        case 3:
            return QDate(2024, 2, 29).addDays(row);
        default:
            return QVariant();
        }
    }

private:
    static QByteArray picture()
    {
        static const QByteArray png = [] {
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        }();
        return png;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    static Rows rows;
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
