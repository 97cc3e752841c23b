#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

namespace rovenzia::report {

class PreparedReport;

// The outputs of a prepared report, page by page, so that no output keeps
// every page in memory. Each gives false (or fewer files) when a file or the
// printer could not be written, or when `progress` stopped it.

// Told before each page (pages done, pages in all); false stops the output,
// which then leaves no file behind (a print job already sent is ended).
using Progress = std::function<bool(int done, int total)>;

// Every page to a PDF file (an empty report gives one blank page).
bool writePdf(PreparedReport &report, const QString &fileName, const Progress &progress = {});

// Every page as a JPEG picture: "name.jpg" for a single page, else
// "name_1.jpg", "name_2.jpg", ... Gives the files written.
QStringList writeJpeg(PreparedReport &report, const QString &fileName, double dpi = 150, const Progress &progress = {});

// The pages of the printer's range (all when it has none), on the report's paper.
bool printReport(PreparedReport &report, QPrinter &printer, const Progress &progress = {});

// An RTF document with one section per page, on the report's paper: every
// text in a text box at its place on the page (lines broken as printed),
// pictures and barcodes as pictures, lines and shapes as drawing shapes.
bool writeRtf(PreparedReport &report, const QString &fileName, const Progress &progress = {});

} // namespace rovenzia::report
