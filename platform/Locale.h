#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

// Italian formats of dates and numbers, and the Windows colour values that
// settings and layouts store.
namespace locale_it {

QLocale italian();

// What date and date-time boxes show.
inline constexpr QStringView DateEditFormat = u"dd/MM/yyyy";
inline constexpr QStringView DateTimeEditFormat = u"dd/MM/yyyy HH:mm";

// "05/03/2024"; the empty text for a null date.
QString formatDate(const QDate &date);
// "05/03/2024 17:30:00", or "05/03/2024 17:30" without seconds; empty for an
// invalid value.
QString formatDateTime(const QDateTime &dateTime, bool withSeconds = true);
// "17:30:00", the long time format.
QString formatTime(const QTime &time);
// "mar 05/03/2024", with the Italian short day name.
QString formatDayDate(const QDate &date);
// "mar 05/03/2024 17:30"; the empty text for an invalid value.
QString formatDayDateTime(const QDateTime &dateTime);

// The shortest decimal text that reads back as the same double, never in
// exponent form: 2.5 -> "2.5", 0.1 -> "0.1", 3 -> "3", 205 -> "205".
// The separator replaces the point ("3,5" with u','). Empty for NaN/infinity.
QString shortestDecimal(double value, QChar decimalSeparator = u'.');

// The value with exactly `decimals` decimals, rounded half away from zero.
// Rounding works on the shortest decimal text of the double, not on its
// binary value, so 2.675 (stored as 2.67499999...) gives "2.68" as the user
// typed and expects. No thousands separator. Empty for NaN/infinity.
QString fixed(double value, int decimals, QChar decimalSeparator = u',');

// A money amount or a price: two decimals with a decimal comma, "2,68".
QString amount(double value);

// The value with `decimals` decimals and points grouping thousands:
// "1.234,57", "-1.234,57"; no minus sign for a value that shows as zero.
QString grouped(double value, int decimals);

// A money amount as the documents print it: "€ 1.234,57", "-€ 1.234,57".
QString money(double value, int decimals = 2);

// The place line of an address, "20100 Milano (MI)": what is missing is left
// out, the province with its brackets.
QString placeLine(const QString &postCode, const QString &town, const QString &province);

// A stored floating-point value as grids and field texts have always shown
// it: at most 15 significant digits, exponent form only for very large or
// very small values (0.1 + 0.2 -> "0.3", 1e20 -> "1e+20").
QString generalDecimal(double value, QChar decimalSeparator = u'.');

// A decimal number as typed: blanks around, a decimal comma or point, points
// grouping thousands ("1.234,50", "1.234.567").
// nullopt for an empty text and for anything that is not a finite number.
std::optional<double> parseDecimal(const QString &text);

// Numbers typed by the user, or read from a text setting: blanks around are
// ignored; a text that is not such a number raises the conversion error the
// user sees, quoting the text ("'due' non è un valore intero valido").
int integerFromText(const QString &text);
qint64 largeIntegerFromText(const QString &text);
double decimalFromText(const QString &text);

// Windows colour values: red + green * 256 + blue * 65536.
inline constexpr int clNone = 0x1FFFFFFF; // 536870911: no colour

// clNone, and any value outside 0..0xFFFFFF, gives an invalid QColor.
QColor colorFromWindows(int value);
// An invalid QColor gives clNone; the alpha channel is dropped.
int colorToWindows(const QColor &color);

} // namespace locale_it
