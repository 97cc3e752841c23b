/*
 * Italian display and input formats: dates and times, decimals with a comma and points grouping
 * thousands, euro amounts, an address place line, and Windows colour integers. fixed rounds the
 * shortest round-trip digits from std::to_chars rather than the binary value, and grouped and
 * money build on its text by adding points, a prefix and a sign. parseDecimal reads back what
 * these produce, euro sign included, and the FromText functions turn a failed parse into an Error
 * the user sees.
 */
#include "platform/Locale.h"

#include "platform/Errors.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace locale_it {

namespace {

// The shortest round-trip text in fixed notation, with '.' and a leading '-'.
QByteArray shortestText(double value)
{
    // Fixed notation can run to hundreds of characters: 1e308 has 309 digits, and 5e-324 has a
    // long run of zeros before its digits. That is the reason for the buffer's size. Any failure
    // yields an empty array.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return {};
    return QByteArray(buffer, result.ptr - buffer);
}

} // namespace

QLocale italian()
{
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(DateEditFormat.toString()) : QString();
}

QString formatDateTime(const QDateTime &dateTime, bool withSeconds)
{
    if (!dateTime.isValid())
        return QString();
    return dateTime.toString(withSeconds ? u"dd/MM/yyyy HH:mm:ss"_s : DateTimeEditFormat.toString());
}

QString formatTime(const QTime &time)
{
    return time.isValid() ? time.toString(u"HH:mm:ss"_s) : QString();
}

QString formatDayDate(const QDate &date)
{
    return date.isValid() ? italian().toString(date, u"ddd dd/MM/yyyy"_s) : QString();
}

QString formatDayDateTime(const QDateTime &dateTime)
{
    return dateTime.isValid() ? italian().toString(dateTime, u"ddd dd/MM/yyyy HH:mm"_s) : QString();
}

QString shortestDecimal(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0.0)
        return u"0"_s; // also for -0.0
    QString text = QString::fromLatin1(shortestText(value));
    text.replace(u'.', decimalSeparator);
    return text;
}

QString generalDecimal(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return {};
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', decimalSeparator);
    return text;
}

std::optional<double> parseDecimal(const QString &text)
{
    QString normal = text.trimmed();
    // An amount as it is shown, "€ 1.234,50" or "-€ 5,00", reads back.
    const QString sign = normal.startsWith(u'-') || normal.startsWith(u'+') ? normal.left(1) : QString();
    // The euro sign may follow the sign or end the text. It is removed with its blanks while the
    // sign is kept: "-€ 5,00" becomes "-5,00", and "12 €" becomes "12".
    if (normal.mid(sign.size()).startsWith(u'€'))
        normal = sign + normal.mid(sign.size() + 1).trimmed();
    else if (normal.endsWith(u'€'))
        normal = normal.chopped(1).trimmed();
    if (normal.isEmpty())
        return std::nullopt;
    // "1.234,50" and "1.234.567": points that group thousands go; a lone
    // point or comma is the decimal separator.
    static const QRegularExpression grouped(u"^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"_s);
    // Grouping is assumed only when it is unambiguous: two or more points, or a point together
    // with a comma. The text must then match the pattern, so "1.234,50" becomes "1234,50" but
    // "1.23.4" is rejected. A single point, as in "1.234", stays the decimal separator and reads
    // as 1.234.
    if (normal.count(u'.') > 1 || (normal.contains(u',') && normal.contains(u'.'))) {
        if (!grouped.match(normal).hasMatch())
            return std::nullopt;
        normal.remove(u'.');
    }
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int integerFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw rovenzia::Error(u"'%1' non è un valore intero valido"_s.arg(text));
    return value;
}

qint64 largeIntegerFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw rovenzia::Error(u"'%1' non è un valore intero valido"_s.arg(text));
    return value;
}

double decimalFromText(const QString &text)
{
    const std::optional<double> value = parseDecimal(text);
    if (!value)
        throw rovenzia::Error(u"'%1' non è un valore in virgola mobile valido"_s.arg(text));
    return *value;
}

QString fixed(double value, int decimals, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return {};
    decimals = std::max(decimals, 0);
    QByteArray text = shortestText(value);
    const bool negative = text.startsWith('-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf('.');
    QByteArray integerPart = point < 0 ? text : text.left(point);
    QByteArray fraction = point < 0 ? QByteArray() : text.mid(point + 1);

    // All kept digits in one string, rounded as a whole number.
    QByteArray digits = integerPart + fraction.left(decimals).leftJustified(decimals, '0');
    // Rounding looks only at the first dropped digit; short fractions are padded with zeros first.
    // For 2.675 with two decimals the digits are "2"+"67" = "267", and the next digit '5' rounds
    // them up to "268", giving "2,68". For 9.995 every trailing '9' becomes '0' and a '1' is
    // prepended: "999" becomes "1000", which gives "10,00".
    if (fraction.size() > decimals && fraction.at(decimals) >= '5') {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == '9'; --i)
            digits[i] = '0';
        if (i < 0)
            digits.prepend('1');
        else
            digits[i] = static_cast<char>(digits.at(i) + 1);
    }
    QByteArray resultInteger = digits.left(digits.size() - decimals);
    const QByteArray resultFraction = digits.right(decimals);
    if (resultInteger.isEmpty())
        resultInteger = "0";

    QString result;
    // The sign is dropped when every kept digit is zero, so -0.001 with two decimals gives "0,00"
    // and not "-0,00".
    if (negative && digits.count('0') != digits.size())
        result += u'-';
    result += QString::fromLatin1(resultInteger);
    if (decimals > 0)
        result += decimalSeparator + QString::fromLatin1(resultFraction);
    return result;
}

QString amount(double value)
{
    return fixed(value, 2, u',');
}

namespace {

QString unsignedGrouped(double value, int decimals)
{
    QString text = fixed(std::abs(value), decimals, u',');
    const qsizetype comma = text.indexOf(u',');
    const qsizetype digits = comma < 0 ? text.size() : comma;
    // Points go in from right to left across the integer digits, so the earlier insert positions
    // stay valid. "1234567,89" gets a point at 4 and then at 1, giving "1.234.567,89".
    for (qsizetype at = digits - 3; at > 0; at -= 3)
        text.insert(at, u'.');
    return text;
}

// A minus sign only for a value that does not show as zero.
QString signedText(double value, const QString &prefix, const QString &digits)
{
    // This is checked on the finished digits, because rounding may turn a small negative value
    // into zeros: -0.004 with two decimals shows as "0,00" with no sign. The minus goes before the
    // prefix, as in "-€ 5,00".
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) {
                              return c.isDigit() && c != u'0';
                          });
    return (negative ? u"-"_s : QString()) + prefix + digits;
}

} // namespace

QString grouped(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    return signedText(value, QString(), unsignedGrouped(value, decimals));
}

QString money(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    return signedText(value, u"€ "_s, unsignedGrouped(value, decimals));
}

QString placeLine(const QString &postCode, const QString &town, const QString &province)
{
    QStringList parts;
    // Blank parts are skipped so no double spaces appear: an empty town gives "20100 (MI)".
    for (const QString &part : {postCode.trimmed(), town.trimmed()})
        if (!part.isEmpty())
            parts << part;
    if (!province.trimmed().isEmpty())
        parts << u'(' + province.trimmed() + u')';
    return parts.join(u' ');
}

QColor colorFromWindows(int value)
{
    if (value < 0 || value > 0xFFFFFF)
        return QColor();
    // The low byte is red, then green, then blue: 0x0000FF is pure red and 0xFF0000 is pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colorToWindows(const QColor &color)
{
    if (!color.isValid())
        return clNone;
    const QColor rgb = color.toRgb();
    return rgb.red() + rgb.green() * 256 + rgb.blue() * 65536;
}

} // namespace locale_it
