#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// The agenda's export files: the shown appointments as an HTML table, XML,
// a spreadsheet or plain text.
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
QByteArray exportHtml(const std::vector<ExportRow> &rows, const QString &title, const QString &note = QString());
// <Agenda titolo="..."><Appuntamento> with one element per column; times in
// ISO form (yyyy-MM-ddTHH:mm:ss).
QByteArray exportXml(const std::vector<ExportRow> &rows, const QString &title);
// The title, then one line of titles and one line per appointment, the
// columns separated by tabs; tabs and line breaks inside a value become
// blanks.
QByteArray exportText(const std::vector<ExportRow> &rows, const QString &title);

// Whether "Excel" writes a real spreadsheet; without one it writes HTML,
// which spreadsheet programs open, and says so in the file.
bool excelIsSpreadsheet();

// Writes the file whole (a failure leaves no half-written file); throws
// rovenzia::Error with the message for the user.
void writeExport(const QString &fileName, ExportFormat format, const std::vector<ExportRow> &rows,
                 const QString &title);

} // namespace agenda
