/*
 * Turns a field's value into screen text. numberKind sorts a field by its upper-cased name, and
 * cellText and boxText pick a locale_it format by that kind. They format only values that are
 * numbers and not strings; everything else goes to DataSetModel::displayText.
 */
#include "database/widgets/FieldFormats.h"

#include "database/widgets/DataSetModel.h"
#include "platform/Locale.h"

using namespace Qt::StringLiterals;

namespace db {

NumberKind numberKind(const QString &field)
{
    // Upper-casing makes the match case-blind, so "batti_1" and "Netto" match like "BATTI_1" and
    // "NETTO".
    const QString name = field.toUpper();
    if (name.startsWith(u"BATTI_"_s))
        return NumberKind::Depth;
    if (name == u"PREZZO_LISTINO"_s || name == u"NETTO"_s || name == u"CALC_TOTALE_LISTINO"_s
        || name == u"CALC_NETTO_RIGA"_s)
        return NumberKind::Money;
    if (name == u"SCONTO"_s)
        return NumberKind::Percent;
    return NumberKind::Plain;
}

namespace {

bool isShownAsNumber(const QVariant &value)
{
    if (value.isNull())
        return false;
    bool ok = false;
    value.toDouble(&ok);
    // A string that parses as a number, such as "12", still counts as text, so only numeric types
    // get a number format.
    return ok && value.typeId() != QMetaType::QString;
}

} // namespace

QString cellText(const QString &field, const QVariant &value)
{
    if (!isShownAsNumber(value))
        return DataSetModel::displayText(value);
    switch (numberKind(field)) {
    case NumberKind::Depth:
        return locale_it::fixed(value.toDouble(), 1, u',');
    case NumberKind::Money:
        return locale_it::money(value.toDouble());
    case NumberKind::Percent:
        return locale_it::fixed(value.toDouble(), 2, u',');
    case NumberKind::Plain:
        break;
    }
    return DataSetModel::displayText(value);
}

QString boxText(const QString &field, const QVariant &value)
{
    if (numberKind(field) == NumberKind::Money && isShownAsNumber(value))
        return locale_it::grouped(value.toDouble(), 2);
    return cellText(field, value);
}

} // namespace db
