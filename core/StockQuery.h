#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The stock query: every tyre set with its vehicle, customer, brand and
// category. The stock list and the recall search both start from it and add
// one "   and (...)" line per filled filter; every value typed by the user is
// a bound parameter, never text in the SQL.
namespace stock {

// The SELECT as the stock window keeps it: ends with "where (1=1)" and an
// empty line, without ORDER BY.
QString stockBaseSql();

// A search on the base SELECT (its filter lines and ORDER BY as they
// follow it) giving only the named columns, joined only to the tables those
// and the filter lines read: the same rows, for a few columns of a long
// list. Any other text, or a name the base does not give, comes back as it
// is.
QString stockLeanSql(const QString &searchSql, const QStringList &fieldNames);

// The filters both searches share. Texts are taken as typed (a text of
// blanks counts as filled); the lookup filters hold the chosen code, empty
// for no choice.
struct StockFilter
{
    enum class State { All, Stored, Mounted };

    QString customerCode; // exact
    QString plate;        // prefix of the vehicle's plate
    QString companyName;  // prefix of the customer's company name
    QString tyreTypeCode;
    QString locationFrom, locationTo; // depot location range on either location
    QString widthCode, aspectRatioCode, rimCode;
    State state = State::All;
};

// The stock list excludes a one-sided location bound itself; the recall
// search includes it. "Between" always includes both ends.
enum class LocationBounds { Strict, Inclusive };

// SQL text and the values of its parameters.
struct StockSql
{
    QString sql;
    QVariantMap params;
};

// Appends one condition line (after a line break when the text has none).
void appendLine(StockSql &query, const QString &line);

// Appends the filter lines to `query`, in the fixed order, with their
// parameters. Throws rovenzia::Error when a typed text is longer than a
// parameter can carry.
void appendStockFilters(StockSql &query, const StockFilter &filter, LocationBounds bounds);

// The stock list's search: base text, filters with strict one-sided location
// bounds, ordered by company name.
StockSql stockSearchSql(const StockFilter &filter);

} // namespace stock
