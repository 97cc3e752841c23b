/*
 * Turns the shown appointment rows into an export file in one of four formats. The HTML, XML and
 * text builders return bytes that writeExport writes in one piece; the Excel path saves its
 * workbook itself and returns early. shownValues supplies the displayed columns for HTML and text,
 * in the same order as exportTitles and the workbook columns. exportFilters, exportExtension and
 * exportFileName link the save dialog's choices to ExportFormat by position, so those lists must
 * follow the enum's order.
 */
#include "agenda/AgendaExport.h"

#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/spreadsheet/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <QXmlStreamWriter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace agenda {

namespace {

QStringList shownValues(const ExportRow &row)
{
    // Seven values, matching exportTitles one for one; the times use the locale's day-date-time
    // form, while XML uses ISO times instead.
    return {QString::number(row.id),
            locale_it::formatDayDateTime(row.start),
            locale_it::formatDayDateTime(row.end),
            row.caption,
            row.customer,
            row.plate,
            row.notes};
}

QString isoText(const QDateTime &value)
{
    // An invalid time becomes an empty element rather than some placeholder text.
    return value.isValid() ? value.toString(u"yyyy-MM-ddTHH:mm:ss"_s) : QString();
}

// One line of the text file: its own separators inside a value become blanks.
QString textValue(QString value)
{
    // CRLF is replaced first so that it becomes one blank, not two. For example, "a\r\nb" becomes
    // "a b".
    value.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : value)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return value;
}

} // namespace

const QStringList &exportTitles()
{
    // Built once on first use. The column order here is also the order in shownValues and the
    // column numbers in saveWorkbook.
    static const QStringList titles = {u"Codice"_s,       u"Inizio"_s, u"Fine"_s, u"Oggetto"_s,
                                       u"Rag. Sociale"_s, u"Targa"_s,  u"Note"_s};
    return titles;
}

QByteArray exportHTML(const std::vector<ExportRow> &rows, const QString &title)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    // The doctype has to come before the root element.
    xml.writeDTD(u"<!DOCTYPE html>"_s);
    xml.writeStartElement(u"html"_s);
    xml.writeAttribute(u"lang"_s, u"it"_s);
    xml.writeStartElement(u"head"_s);
    // The charset attribute attaches to this empty meta element, because it is the one still open.
    xml.writeEmptyElement(u"meta"_s);
    xml.writeAttribute(u"charset"_s, u"utf-8"_s);
    xml.writeTextElement(u"title"_s, title);
    // pre-wrap keeps line breaks inside notes visible in the cells.
    xml.writeTextElement(u"style"_s, u"table { border-collapse: collapse; font-family: sans-serif; } "
                                     "th, td { border: 1px solid #888; padding: 2px 6px; vertical-align: top; "
                                     "white-space: pre-wrap; } th { background: #ECEEF2; }"_s);
    xml.writeEndElement(); // head
    xml.writeStartElement(u"body"_s);
    xml.writeTextElement(u"h1"_s, title);
    xml.writeStartElement(u"table"_s);
    xml.writeStartElement(u"tr"_s);
    for (const QString &column : exportTitles())
        xml.writeTextElement(u"th"_s, column);
    xml.writeEndElement();
    for (const ExportRow &row : rows) {
        xml.writeStartElement(u"tr"_s);
        for (const QString &value : shownValues(row))
            xml.writeTextElement(u"td"_s, value);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // table
    xml.writeEndElement(); // body
    xml.writeEndElement(); // html
    // writeEndDocument closes anything still open and finishes the output.
    xml.writeEndDocument();
    return data;
}

QByteArray exportXML(const std::vector<ExportRow> &rows, const QString &title)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    // writeStartDocument writes the XML declaration before the root element.
    xml.writeStartDocument();
    xml.writeStartElement(u"Agenda"_s);
    xml.writeAttribute(u"titolo"_s, title);
    for (const ExportRow &row : rows) {
        xml.writeStartElement(u"Appuntamento"_s);
        xml.writeTextElement(u"Codice"_s, QString::number(row.id));
        xml.writeTextElement(u"Inizio"_s, isoText(row.start));
        xml.writeTextElement(u"Fine"_s, isoText(row.end));
        xml.writeTextElement(u"Oggetto"_s, row.caption);
        xml.writeTextElement(u"RagioneSociale"_s, row.customer);
        xml.writeTextElement(u"Targa"_s, row.plate);
        xml.writeTextElement(u"Note"_s, row.notes);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

QByteArray exportText(const std::vector<ExportRow> &rows, const QString &title)
{
    // The first line is the title and the second holds the column titles joined by tabs.
    QStringList lines = {title, exportTitles().join(u'\t')};
    for (const ExportRow &row : rows) {
        QStringList values;
        for (const QString &value : shownValues(row))
            values << textValue(value);
        lines << values.join(u'\t');
    }
    // Every line ends in CRLF, including the last, and the text is encoded as UTF-8.
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

void saveWorkbook(const QString &fileName, const std::vector<ExportRow> &rows)
{
    rovenzia::Workbook book;
    rovenzia::Worksheet &sheet = book.addSheet(u"Agenda"_s);
    const QStringList &titles = exportTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles[c]);
    // Rows past the sheet's last are left out rather than failing the export.
    const int count = std::min<int>(static_cast<int>(rows.size()), rovenzia::Worksheet::MaxRows - 1);
    for (int r = 0; r < count; ++r) {
        const ExportRow &row = rows[static_cast<std::size_t>(r)];
        // The key goes in as a number so the sheet can sort and sum it.
        sheet.setNumber(r + 1, 0, static_cast<double>(row.id));
        sheet.setDateTime(r + 1, 1, row.start);
        sheet.setDateTime(r + 1, 2, row.end);
        sheet.setText(r + 1, 3, row.caption);
        sheet.setText(r + 1, 4, row.customer);
        sheet.setText(r + 1, 5, row.plate);
        sheet.setText(r + 1, 6, row.notes);
    }
    book.save(fileName);
}

void writeExport(const QString &fileName, ExportFormat format, const std::vector<ExportRow> &rows, const QString &title)
{
    QByteArray data;
    switch (format) {
    case ExportFormat::HTML:
        data = exportHTML(rows, title);
        break;
    case ExportFormat::XML:
        data = exportXML(rows, title);
        break;
    // The workbook writes its own file, so this case skips writeFileWhole.
    case ExportFormat::Excel:
        saveWorkbook(fileName, rows);
        return;
    case ExportFormat::Text:
        data = exportText(rows, title);
        break;
    }
    // A false result becomes an Error whose message names the file, for showing to the user.
    if (!rovenzia::writeFileWhole(fileName, data))
        throw rovenzia::Error(u"Impossibile scrivere il file %1"_s.arg(fileName));
}

const QStringList &exportFilters()
{
    // Index 0 to 3 equals the ExportFormat value; "All Files" at index 4 maps to no format.
    static const QStringList filters = {u"HTML File (*.html)"_s, u"XML File (*.xml)"_s, u"Excel File (*.xls)"_s,
                                        u"Text File (*.txt)"_s, u"All Files (*)"_s};
    return filters;
}

QString exportExtension(ExportFormat format)
{
    static const QString extensions[] = {u".html"_s, u".xml"_s, u".xls"_s, u".txt"_s};
    // Indexed by the enum's value, so the entries follow HTML, XML, Excel, Text.
    return extensions[static_cast<int>(format)];
}

QString exportFileName(const QString &chosen, const QString &chosenFilter, ExportFormat *format)
{
    const QFileInfo info(chosen);
    // The chosen filter decides the format only when the name has no extension. Any other filter,
    // or a filter not in the list (index -1), leaves *format as it came in.
    if (info.suffix().isEmpty()) {
        const int filter = static_cast<int>(exportFilters().indexOf(chosenFilter));
        if (filter >= 0 && filter < 4)
            *format = static_cast<ExportFormat>(filter);
    }
    // A name with an extension loses its last one and takes the format's own. For example,
    // "agenda.csv" with Text becomes "agenda.txt", and "agenda" with the XML filter becomes
    // "agenda.xml".
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + exportExtension(*format));
}

QString exportTitle(const QDate &first, const QDate &last)
{
    // A single day gets "Agenda del <date>"; a range gets both dates.
    return first == last ? u"Agenda del %1"_s.arg(locale_it::formatDate(first))
                         : u"Agenda dal %1 al %2"_s.arg(locale_it::formatDate(first), locale_it::formatDate(last));
}

void sortByStart(std::vector<ExportRow> &rows)
{
    // A stable sort on date, then time of day, then key, so appointments that start together come
    // out in key order.
    std::stable_sort(rows.begin(), rows.end(), [](const ExportRow &a, const ExportRow &b) {
        if (a.start.date() != b.start.date())
            return a.start.date() < b.start.date();
        if (a.start.time() != b.start.time())
            return a.start.time() < b.start.time();
        return a.id < b.id;
    });
}

} // namespace agenda
