#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// Italian formats of dates and numbers, and the Windows colour values that
// settings and layouts store.
namespace locale_it {

QLocale italian();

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

// Windows colour values: red + green * 256 + blue * 65536.
inline constexpr int clNone = 0x1FFFFFFF; // 536870911: no colour

// clNone, and any value outside 0..0xFFFFFF, gives an invalid QColor.
QColor colorFromWindows(int value);
// An invalid QColor gives clNone; the alpha channel is dropped.
int colorToWindows(const QColor &color);

} // namespace locale_it
