/*
 * Sends a prepared report's pages to a PDF file, to numbered JPEG files or to a printer, painting
 * one page at a time. Before each page the loop asks the progress callback; a stop removes the PDF
 * or the JPEGs already written, or aborts the print job.
 */
#include "platform/report/ReportOutput.h"

#include "platform/report/ReportPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {
bool goOn(const Progress &progress, int done, int total)
{
    // With no callback set, the output always goes on.
    return !progress || progress(done, total);
}
} // namespace

bool writePdf(PreparedReport &report, const QString &fileName, const Progress &progress)
{
    const int pages = report.pageCount();
    QPdfWriter writer(fileName);
    writer.setCreator(u"Rovenzia"_s);
    writer.setResolution(600);
    writer.setPageLayout(report.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 0; page < pages; ++page) {
        if (!goOn(progress, page, pages)) {
            painter.end();
            QFile::remove(fileName);
            return false;
        }
        if (page > 0 && !writer.newPage())
            return false;
        paintPage(report.page(page), painter);
    }
    return painter.end();
}

QStringList writeJpeg(PreparedReport &report, const QString &fileName, double dpi, const Progress &progress)
{
    const int pages = report.pageCount();
    QStringList written;
    const QFileInfo info(fileName);
    const QString base = info.dir().filePath(info.completeBaseName());
    QString suffix = info.suffix();
    if (suffix.isEmpty())
        suffix = u"jpg"_s;
    for (int page = 0; page < pages; ++page) {
        if (!goOn(progress, page, pages)) {
            for (const QString &file : std::as_const(written))
                QFile::remove(file);
            return {};
        }
        // completeBaseName keeps everything before the last dot, so "a.b.jpg" with two pages gives
        // "a.b_1.jpg" and "a.b_2.jpg".
        const QString name = pages == 1 ? base + u'.' + suffix : u"%1_%2.%3"_s.arg(base).arg(page + 1).arg(suffix);
        // A failed save stops the loop but keeps the earlier files, so the list holds fewer names
        // than pages.
        if (!pageImage(report, page, dpi).save(name, "JPEG", 90))
            break;
        written << name;
    }
    return written;
}

bool printReport(PreparedReport &report, QPrinter &printer, const Progress &progress)
{
    const int pages = report.pageCount();
    printer.setFullPage(true);
    printer.setPageLayout(report.pageLayout());
    int from = 1, to = pages;
    // Printer pages count from 1; with 5 pages, a range of 3 to 9 prints 3 to 5, and a toPage of 0
    // means up to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(pages, printer.toPage() > 0 ? printer.toPage() : pages);
    }
    // A report with no pages gives from 1 and to 0, so nothing is printed.
    if (from > to)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = from; page <= to; ++page) {
        // Progress counts within the range: printing 3 to 5 reports 0, 1 and 2 of 3.
        if (!goOn(progress, page - from, to - from + 1)) {
            printer.abort();
            painter.end();
            return false;
        }
        if (page > from && !printer.newPage())
            return false;
        paintPage(report.page(page - 1), painter);
    }
    return painter.end();
}

} // namespace rovenzia::report
