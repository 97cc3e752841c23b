// Writes the seeds of the prepared-report targets: the shipped stock layout
// over a few rows, saved as a prepared report, and its first page alone.
// Usage: make_report_seeds <templates folder> <corpus folder>
#include "FuzzSupport.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>

#include <iostream>

using namespace Qt::StringLiterals;
using namespace rovenzia::report;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_report_seeds <templates folder> <corpus folder>\n";
        return 2;
    }
    fuzz::application();
    const QString templates = QString::fromLocal8Bit(argv[1]);
    const QDir corpus(QString::fromLocal8Bit(argv[2]));
    fuzz::Rows rows;
    ReportEngine report;
    report.setDataSource(u"frDtsStock"_s, &rows);
    report.loadRequiredFile(templates + u"/report.fr3"_s);
    report.prepare();
    const QString whole = corpus.filePath(u"prepared_report/stock.rvp"_s);
    QDir().mkpath(QFileInfo(whole).absolutePath());
    saveReport(report, whole);
    // The target adds the checksum itself.
    QFile file(whole);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() - 32))
        return 1;

    QByteArray page;
    {
        QBuffer buffer(&page);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_6_0);
        out.setByteOrder(QDataStream::BigEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        writePage(out, report.page(0));
    }
    QDir().mkpath(corpus.filePath(u"prepared_page"_s));
    QFile pageFile(corpus.filePath(u"prepared_page/stock_page1"_s));
    if (!pageFile.open(QIODevice::WriteOnly))
        return 1;
    pageFile.write(page);
    return 0;
}
