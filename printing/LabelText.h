#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text side of raw labels: reading a template and filling its
// %PLACEHOLDER% fields. No database, no printer: what a template file can
// make of the program is all here.

// A template larger than this is refused: a label is a few kilobytes, one
// with a stored graphic a few hundred.
constexpr qsizetype MaxLabelTemplateBytes = 1024 * 1024;

// The file's text as lines, each followed by "\r\n" (the last one too); a
// line ends at CR, LF or CR LF, and a zero byte ends the text. Everything else
// is kept byte for byte. The empty text when the file cannot be read. Throws
// rovenzia::Error when the file is larger than MaxLabelTemplateBytes.
QByteArray LoadTextFile(const QString &fileName);

// The text in Windows-1252, the label printers' code page; characters it
// lacks become "?".
QByteArray toWindows1252(const QString &text);

// One placeholder ("%TARGA%") and the text it takes.
struct LabelField
{
    QByteArray placeholder;
    QString value;
};

// The template with the fields filled in, one field after the other, every
// place of each. Values lose their line breaks and control characters and
// are escaped for the label's language (ZPL when the template holds ^XA,
// else EPL2), so they print as text.
QByteArray fillLabel(QByteArray label, const QList<LabelField> &fields);
