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

enum class ExportFormat { Html, Xml, Excel, Text };

// The column titles, in the files' order.
const QStringList &exportTitles();

// A page with the title and one table row per appointment (UTF-8, well-formed
// XML, so any XML reader takes it too).
QByteArray exportHtml(const std::vector<ExportRow> &rows, const QString &title);
// <Agenda titolo="..."><Appuntamento> with one element per column; times in
// ISO form (yyyy-MM-ddTHH:mm:ss).
QByteArray exportXml(const std::vector<ExportRow> &rows, const QString &title);
// The title, then one line of titles and one line per appointment, the
// columns separated by tabs; tabs and line breaks inside a value become
// blanks.
QByteArray exportText(const std::vector<ExportRow> &rows, const QString &title);

// An .xls workbook: one sheet "Agenda", the titles in its first row, then
// one row per appointment (the key a number, the times date-times).
void saveWorkbook(const QString &fileName, const std::vector<ExportRow> &rows);

// Writes the file whole (a failure leaves no half-written file); throws
// rovenzia::Error with the message for the user.
void writeExport(const QString &fileName, ExportFormat format, const std::vector<ExportRow> &rows,
                 const QString &title);

} // namespace agenda
