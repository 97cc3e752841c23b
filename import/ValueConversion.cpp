/*
 * Turns a source value, read as text, into the QVariant its target column stores, or refuses it
 * with a reason in Italian. convertValue checks for null, a cut value and NUL first, then passes
 * the text by column kind to wholeNumber, readNumber or timestamp. A refusal is a null value with
 * a non-empty problem. refusedValueLine writes the error-list line that names the table, key,
 * column, value and reason.
 */
#include "import/ValueConversion.h"

#include "platform/OutsideText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace legacy {

namespace {

// Callers must test problem, not value, because a null source value also converts to a null
// QVariant.
Converted refused(const QString &problem)
{
    return {QVariant(), problem};
}

// A number as the source writes it: C notation, whatever the user's locale.
bool readNumber(const QString &text, double &number)
{
    bool ok = false;
    // The C locale reads "1.5" the same way under any user locale; "inf" and "nan" parse but are
    // refused.
    number = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(number);
}

Converted wholeNumber(const QString &text, qint64 lowest, qint64 highest, const QString &range)
{
    bool ok = false;
    // Plain integers take this path; anything else is tried as a double below.
    qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // Exact numerics may come as "1001.0" or "1.0e+03".
        double d = 0;
        if (!readNumber(text, d))
            return refused(u"non è un numero"_s);
        // "1001.0" passes as 1001, but "1001.5" is refused.
        if (std::trunc(d) != d)
            return refused(u"non è un numero intero"_s);
        // The range is checked on the double, so the cast only ever sees a value that fits.
        if (d < double(lowest) || d > double(highest))
            return refused(u"è fuori dall'intervallo %1"_s.arg(range));
        number = static_cast<qint64>(d);
    }
    // This also covers the integer path: 40000 for a SmallInt is refused here.
    if (number < lowest || number > highest)
        return refused(u"è fuori dall'intervallo %1"_s.arg(range));
    return {QVariant(number), QString()};
}

Converted timestamp(const QString &text)
{
    // A date is required. The time, its seconds and a fraction of 1 to 9 digits are each optional.
    static const QRegularExpression pattern(
        u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"_s);
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    const QString invalid = u"non è una data valida (anni da 1 a 9999)"_s;
    if (!m.hasMatch())
        return refused(invalid);
    // QDate refuses dates like 2023-02-30; missing time parts convert to 0, so "2020-01-02" means
    // midnight.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < 1)
        return refused(invalid);
    const QString fraction = m.captured(7);
    // Past the thousandth of a second only zeros: the column keeps no more.
    if (fraction.size() > 3 && fraction.mid(3).contains(QRegularExpression(u"[1-9]"_s)))
        return refused(u"ha una precisione oltre il millesimo di secondo"_s);
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, u'0').toInt());
    if (!time.isValid())
        return refused(invalid);
    return {QVariant(QDateTime(date, time)), QString()};
}

} // namespace

Converted convertValue(const SourceValue &value, TargetKind kind)
{
    // A null is accepted for every kind, before the text is looked at.
    if (value.isNull)
        return {QVariant(), QString()};
    if (value.cut)
        return refused(u"è più lungo di %1 caratteri"_s.arg(MaxSourceChars));
    // Firebird's strings end at a NUL on the way in: the rest would be lost.
    if (value.text.contains(QChar(0)))
        return refused(u"contiene il carattere NUL"_s);
    switch (kind) {
    case TargetKind::Text:
        return {QVariant(value.text), QString()};
    case TargetKind::Integer:
        return wholeNumber(value.text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                           u"dei numeri interi"_s);
    case TargetKind::SmallInt:
        return wholeNumber(value.text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(),
                           u"da -32768 a 32767"_s);
    case TargetKind::Key: {
        Converted key = wholeNumber(value.text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                                    u"dei numeri interi"_s);
        // Keys use the 32-bit range; negatives are refused only after a successful parse.
        if (key.problem.isEmpty() && key.value.toLongLong() < 0)
            return refused(u"è una chiave negativa"_s);
        return key;
    }
    case TargetKind::Double: {
        double number = 0;
        if (!readNumber(value.text, number))
            return refused(u"non è un numero"_s);
        return {QVariant(number), QString()};
    }
    case TargetKind::Timestamp:
        return timestamp(value.text);
    }
    // Reached only when kind holds a value outside the enum.
    return refused(u"non è un valore valido"_s);
}

QString refusedValueLine(const QString &table, const SourceValue &key, const QString &column, const SourceValue &value,
                         const QString &problem)
{
    // A null is shown as NULL with no quotes. Text is cut to 60 characters by shownValue, and an
    // ellipsis is added when the source value was cut short.
    auto shown = [](const SourceValue &v) {
        if (v.isNull)
            return u"NULL"_s;
        QString text = rovenzia::shownValue(v.text, 60);
        if (v.cut && !text.endsWith(u'…'))
            text += u'…';
        return u'"' + text + u'"';
    };
    // The multi-argument arg fills %1 to %5 in one pass, so a "%2" inside the value's text is not
    // replaced.
    return u"Errore Tabella: %1 - riga con chiave %2, colonna %3: il valore %4 %5"_s.arg(table, shown(key), column,
                                                                                         shown(value), problem);
}

} // namespace legacy
