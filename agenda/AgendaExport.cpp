#include "agenda/AgendaExport.h"

#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/spreadsheet/Workbook.h"

#include <QStringList>

#include <QXmlStreamWriter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace agenda {

namespace {

QStringList shownValues(const ExportRow &row)
{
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
    return value.isValid() ? value.toString(u"yyyy-MM-ddTHH:mm:ss"_s) : QString();
}

// One line of the text file: its own separators inside a value become blanks.
QString textValue(QString value)
{
    value.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : value)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return value;
}

} // namespace

const QStringList &exportTitles()
{
    static const QStringList titles = {u"Codice"_s,       u"Inizio"_s, u"Fine"_s, u"Oggetto"_s,
                                       u"Rag. Sociale"_s, u"Targa"_s,  u"Note"_s};
    return titles;
}

QByteArray exportHtml(const std::vector<ExportRow> &rows, const QString &title)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeDTD(u"<!DOCTYPE html>"_s);
    xml.writeStartElement(u"html"_s);
    xml.writeAttribute(u"lang"_s, u"it"_s);
    xml.writeStartElement(u"head"_s);
    xml.writeEmptyElement(u"meta"_s);
    xml.writeAttribute(u"charset"_s, u"utf-8"_s);
    xml.writeTextElement(u"title"_s, title);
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
    xml.writeEndDocument();
    return data;
}

QByteArray exportXml(const std::vector<ExportRow> &rows, const QString &title)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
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
    QStringList lines = {title, exportTitles().join(u'\t')};
    for (const ExportRow &row : rows) {
        QStringList values;
        for (const QString &value : shownValues(row))
            values << textValue(value);
        lines << values.join(u'\t');
    }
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
    case ExportFormat::Html:
        data = exportHtml(rows, title);
        break;
    case ExportFormat::Xml:
        data = exportXml(rows, title);
        break;
    case ExportFormat::Excel:
        saveWorkbook(fileName, rows);
        return;
    case ExportFormat::Text:
        data = exportText(rows, title);
        break;
    }
    if (!rovenzia::writeFileWhole(fileName, data))
        throw rovenzia::Error(u"Impossibile scrivere il file %1"_s.arg(fileName));
}

} // namespace agenda
