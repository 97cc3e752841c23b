#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// The agenda's export files: the shown appointments as an HTML table, XML,
// an Excel workbook or plain text.
namespace agenda {

struct ExportRow
{
    qint64 id = 0;
    QDateTime start;
    QDateTime end;
    QString caption;
    QString customer;
    QString plate;
    QString notes;
};

enum class ExportFormat { HTML, XML, Excel, Text };

// The column titles, in the files' order.
const QStringList &exportTitles();

// A page with the title and one table row per appointment (UTF-8, well-formed
// XML, so any XML reader takes it too).
QByteArray exportHTML(const std::vector<ExportRow> &rows, const QString &title);
// <Agenda titolo="..."><Appuntamento> with one element per column; times in
// ISO form (yyyy-MM-ddTHH:mm:ss).
QByteArray exportXML(const std::vector<ExportRow> &rows, const QString &title);
// The title, then one line of titles and one line per appointment, the
// columns separated by tabs; tabs and line breaks inside a value become
// blanks.
QByteArray exportText(const std::vector<ExportRow> &rows, const QString &title);

// An .xls workbook: one sheet "Agenda", the titles in its first row, then
// one row per appointment (the key a number, the times date-times).
void saveWorkbook(const QString &fileName, const std::vector<ExportRow> &rows);

// The save dialog's filters: one per format, in ExportFormat's order, then
// "All Files (*)".
const QStringList &exportFilters();
// The format's extension: ".html", ".xml", ".xls", ".txt".
QString exportExtension(ExportFormat format);
// The name the export writes for the one chosen in the dialog, and its
// format in *format (on entry the one asked for): a name without extension
// takes the type of the chosen filter; any other extension gives way to the
// format's.
QString exportFileName(const QString &chosen, const QString &chosenFilter, ExportFormat *format);
// The file's title over the shown days: "Agenda del <day>" or
// "Agenda dal <first> al <last>".
QString exportTitle(const QDate &first, const QDate &last);
// By start, day then time, then key.
void sortByStart(std::vector<ExportRow> &rows);

// Writes the file whole (a failure leaves no half-written file); throws
// rovenzia::Error with the message for the user.
void writeExport(const QString &fileName, ExportFormat format, const std::vector<ExportRow> &rows,
                 const QString &title);

} // namespace agenda
