#include "printing/LabelText.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A raw label is in the printer's own command language: ZPL (labels start
// with ^XA) or EPL2, whose text fields are quoted.
enum class LabelLanguage { Epl2, Zpl };

LabelLanguage labelLanguage(const QByteArray &label)
{
    return label.toUpper().contains("^XA") ? LabelLanguage::Zpl : LabelLanguage::Epl2;
}

// A line break in a value would start a command line of its own: line
// breaks and other control characters become blanks.
QString withoutLineBreaks(QString value)
{
    value.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return value;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

// Follows a ZPL label being filled, command by command, to tell whether the
// text at a place belongs to a field with ^FH (hex escapes) and with which
// indicator. The label is read once however many placeholders it has.
class ZplFields
{
public:
    // The indicator for a value put at the end of `done` (the label filled
    // so far; `rest` follows it), or 0 when its field takes no hex escapes.
    char hexIndicator(const QByteArray &done, QByteArrayView rest)
    {
        // A command counts when it ends before the value.
        for (; m_scanned + 3 <= done.size(); ++m_scanned) {
            if (done.at(m_scanned) != '^' || upper(done.at(m_scanned + 1)) != 'F')
                continue;
            const char c = upper(done.at(m_scanned + 2));
            if (c == 'S')
                m_hex = -1;
            else if (c == 'H')
                m_hex = m_scanned;
        }
        if (m_hex < 0)
            return 0;
        // "^FHx" chooses x; anything that is no character of its own means "_".
        const qsizetype at = m_hex + 3;
        const qsizetype inRest = at - done.size();
        const char chosen = at < done.size() ? done.at(at) : inRest < rest.size() ? rest.at(inRest) : '\0';
        return chosen == '^' || chosen == '~' || static_cast<unsigned char>(chosen) <= ' ' ? '_' : chosen;
    }

private:
    qsizetype m_scanned = 0;
    qsizetype m_hex = -1; // the ^FH of the open field
};

// A value as the printer language takes it literally. EPL2: a quote or a
// backslash inside a quoted field is escaped with a backslash. ZPL: "^" and
// "~" start commands; in a field with ^FH they (and the indicator itself)
// become hex escapes, elsewhere they are left out.
QByteArray escapeLabelValue(const QByteArray &value, LabelLanguage language, char indicator)
{
    QByteArray escaped;
    escaped.reserve(value.size() + 8);
    if (language == LabelLanguage::Epl2) {
        for (const char c : value) {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }
    for (const char c : value) {
        if (c != '^' && c != '~' && (indicator == 0 || c != indicator))
            escaped += c;
        else if (indicator != 0)
            escaped += indicator + QByteArray(1, c).toHex().toUpper();
    }
    return escaped;
}

} // namespace

QByteArray LoadTextFile(const QString &fileName)
{
    QFile file(fileName);
    // Only a plain file: a device or a pipe has no size to check.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > MaxLabelTemplateBytes)
        throw rovenzia::Error(
            u"Il modello di etichetta \"%1\" è troppo grande: sono ammessi al massimo %2 KB."_s
                .arg(QDir::toNativeSeparators(fileName), QString::number(MaxLabelTemplateBytes / 1024)));
    QByteArray data = file.readAll();
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);

    QByteArray text;
    text.reserve(data.size() + data.size() / 8);
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < data.size()) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        text.append(data.constData() + lineStart, i - lineStart).append("\r\n");
        i += (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n') ? 2 : 1;
        lineStart = i;
    }
    if (lineStart < data.size())
        text.append(data.constData() + lineStart, data.size() - lineStart).append("\r\n");
    return text;
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] != 0 && Cp1252High[i] == code) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        bytes.append(byte);
    }
    return bytes;
}

QByteArray fillLabel(QByteArray label, const QList<LabelField> &fields)
{
    const LabelLanguage language = labelLanguage(label);
    for (const LabelField &field : fields) {
        const QByteArray &key = field.placeholder;
        qsizetype at = key.isEmpty() ? -1 : label.indexOf(key);
        if (at < 0)
            continue;
        const QByteArray bytes = toWindows1252(withoutLineBreaks(field.value));
        // The filled label is built afresh, so many places cost no more than
        // one pass. Each place on its own: a ZPL field may or may not take
        // hex escapes.
        QByteArray done;
        done.reserve(label.size() + 64);
        ZplFields zpl;
        qsizetype from = 0;
        for (; at >= 0; at = label.indexOf(key, from)) {
            done.append(QByteArrayView(label).sliced(from, at - from));
            const char indicator = language == LabelLanguage::Zpl
                                       ? zpl.hexIndicator(done, QByteArrayView(label).sliced(at))
                                       : 0;
            done.append(escapeLabelValue(bytes, language, indicator));
            from = at + key.size();
        }
        done.append(QByteArrayView(label).sliced(from));
        label = std::move(done);
    }
    return label;
}
