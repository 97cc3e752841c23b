#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

// The SQL of the warehouse and quote windows. Searches keep a base SELECT
// ending in "where (1=1)" and add one "   and (...)" line per filled filter;
// every value typed or chosen by the user is a bound parameter, never text
// in the SQL, so quotes, "%" and "_" and SQL fragments stay data (in a LIKE
// filter "%" and "_" keep their pattern meaning).
namespace sales {

// SQL text and the values of its parameters.
struct Query
{
    QString sql;
    QVariantMap params;
};

// ---- warehouse articles (G_MAGAZZINO)

// The warehouse list's SELECT, without ORDER BY: five lines, the last "where (1=1)".
QString warehouseBaseSql();

// The warehouse filters. Texts as typed; the lookup filters hold the chosen
// code, empty for no choice.
struct ArticleFilter
{
    enum class Kit { All, KitOnly, TyresOnly };

    QString articleCode; // beginning of the article code
    QString freeSearch;  // anywhere in the search code; blanks only: no filter
    QString brandCode;
    QString tyreTypeCode;
    QString locationFrom, locationTo; // one-sided bounds are strict, "between" includes both ends
    QString widthCode, aspectRatioCode, rimCode;
    Kit kit = Kit::All;
    bool inStockOnly = false;
};

Query warehouseSearchSql(const ArticleFilter &filter);

// One article by its key (:idMagazzino), for the article editor.
QString articleSql();
// Every article in key order, for the quote's article chooser.
QString articleListSql();
// The stock of every article, for the quote lines' availability mark.
QString articleStockSql();

// ---- customers, as the quote area finds them

// Every customer in code order, for the quote's customer chooser.
QString customerListSql();
// The quick customer window's one row: the customer whose code is :CODICE.
QString quickCustomerSql();

// How the quote editor looks a customer up: the first of code, VAT number and
// name whose trimmed text is not empty decides. An empty query (no SQL) means
// all three are blank: the chooser opens at once.
Query customerLookupSql(const QString &code, const QString &name, const QString &vatNumber);

// ---- quotes (G_PREVENTIVI, G_RIGHE_PREVENTIVO)

// One header (:idPreventivo) with its vehicle's data.
QString quoteHeaderSql();
// How many headers have the key :idPreventivo (0 or 1).
QString quoteCountSql();
// The lines of a header (:ID_PREVENTIVO), in key order.
QString quoteLinesSql();
// The plates a quote's customer (:CODICE_CLIENTE) may choose: vehicles with a
// mounted tyre set.
QString quoteVehiclesSql();
// Code and name of the users (never their passwords), in code order; only
// :COD_UTENTE's row when `oneUser`.
QString quoteUsersSql(bool oneUser);

// The quote list's base SELECT: three lines, the last " where (1=1)".
QString quoteListBaseSql();

// The quote list filters. Texts as typed; the lookup filters hold the
// chosen code, empty for no choice; a date range is a half-open interval
// of whole days [dateFrom, dateTo + 1 day).
struct QuoteFilter
{
    QString number;       // a whole number (trimmed); anything else is refused
    QString customerCode; // exact
    QString companyName;  // beginning of the company name, any case
    QString userCode;
    QDate dateFrom, dateTo; // null: no bound
    QString plate;          // beginning of the plate, any case
    QString widthCode, aspectRatioCode, rimCode, tyreTypeCode;
    QString articleCode; // as typed: "%" and "_" are the only wildcards
};

// The quote list's search, newest first. `ownerOnly` restricts it to the
// quotes of `currentUser` (a user who is not an administrator). Throws
// rovenzia::Error for a number that is not a whole number.
Query quoteSearchSql(const QuoteFilter &filter, bool ownerOnly, const QString &currentUser);

// ---- amounts

// An amount as a currency value: four decimals kept. Shown and printed with
// two, rounded half away from zero (locale_it::amount).
double currency(double value);

// An amount rounded to the cent, half away from zero: what a quote shows
// and prints.
double cents(double value);

// The largest price, line total or quote total a quote takes: every amount
// up to it is exact to the cent.
inline constexpr double MaxAmount = 99'999'999'999.99;

// What a quote line computes from its quantity, unit list price, discount
// in percent and its article's stock (null values count as 0). Every amount
// is rounded to the cent, so the quote's totals are the sums of the amounts
// its lines show.
struct LineValues
{
    int quantity = 0;
    double listPrice = 0;     // the unit list price
    double listTotal = 0;     // quantity × unit list price
    double net = 0;           // the list total less the discount
    bool unavailable = false; // the quantity exceeds the stock: "ND"
};
LineValues lineValues(const QVariant &quantity, const QVariant &unitPrice, const QVariant &discountPercent, int stock);

// The sums of a quote's lines, each amount as its line shows it: what the
// footer under the lines shows and the quote's total.
struct QuoteTotals
{
    qint64 quantity = 0;
    double listPrice = 0; // unit prices are summed too
    double listTotal = 0;
    double net = 0;

    void add(const LineValues &line);
};

// Refuses, with rovenzia::Error naming the field, a quantity that is not
// above 0, a discount outside 0-100, a price below 0 or above MaxAmount, and
// a line whose list total, or a quote whose total (`otherLinesNet` is the
// net of the quote's other lines), would pass MaxAmount.
void checkLine(const QVariant &quantity, const QVariant &unitPrice, const QVariant &discountPercent,
               double otherLinesNet);

} // namespace sales
