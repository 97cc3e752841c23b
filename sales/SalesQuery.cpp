/*
 * Builds the SQL text and named parameters for the warehouse, customer and quote windows, and
 * rounds and checks quote amounts. Search builders start from a base SELECT and call addLine once
 * for each filled filter; every line that names a parameter also inserts a value under that name
 * into Query::params, so the two must be kept in step. Amounts are kept to four decimals by
 * currency and rounded to the cent by cents. lineValues, QuoteTotals and checkLine all work on
 * cent-rounded amounts, so a quote's total is the sum of what its lines show.
 */
#include "sales/SalesQuery.h"

#include "platform/Errors.h"
#include "platform/Locale.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

void addLine(Query &query, const QString &line)
{
    // Adds a missing line break first, so a base SQL without a trailing newline still gets each
    // condition on its own line.
    if (!query.sql.isEmpty() && !query.sql.endsWith(u'\n'))
        query.sql += u'\n';
    query.sql += line + u'\n';
}

// A typed text as a parameter wide enough for any text the filter boxes
// take, so a text longer than the column finds nothing instead of failing.
QString textParam(const QString &name)
{
    // For example textParam("UBI_DA") gives "cast(:UBI_DA as varchar(200))"; the parameter stays
    // bound, and only its declared type is fixed.
    return u"cast(:%1 as varchar(200))"_s.arg(name);
}

// "UPPER(column) = UPPER(value)": the database upper-cases both sides alike.
void addUpperEquals(Query &query, const QString &column, const QString &name, const QString &value)
{
    // The check is on the untrimmed text: an empty code adds neither the condition nor its
    // parameter.
    if (value.isEmpty())
        return;
    addLine(query, u"   and (UPPER(%1) = UPPER(%2))"_s.arg(column, textParam(name)));
    query.params.insert(name, value);
}

} // namespace

// ---- warehouse ------------------------------------------------------------

QString warehouseBaseSql()
{
    static const QStringList lines = {
        u"select G.ID_MAGAZZINO, G.COD_ARTICOLO, G.COD_RAGGIO, G.COD_LARGHEZZA, G.COD_MARCA, G.COD_TIPO_GOMME,"_s,
        u"G.COD_ALTEZZA, G.COD_CATEGORIA, G.FLG_COMPLETE, G.RINFORZATO,"_s,
        u"G.UBICAZIONE, G.GIACENZA, G.PREZZO_LISTINO, G.DESCRIZIONE"_s,
        u"from G_MAGAZZINO G"_s,
        u"where (1=1)"_s,
    };
    // The trailing newline lets addLine append directly, without adding a break of its own.
    return lines.join(u'\n') + u'\n';
}

Query warehouseSearchSql(const ArticleFilter &f)
{
    Query query{warehouseBaseSql(), {}};
    // The check and the value both use the trimmed text plus "%": "  AB1 " becomes "AB1%", a match
    // on the beginning of the code.
    if (!f.articleCode.trimmed().isEmpty()) {
        addLine(query, u"   and (UPPER(G.COD_ARTICOLO) like UPPER(%1))"_s.arg(textParam(u"COD_ARTICOLO"_s)));
        query.params.insert(u"COD_ARTICOLO"_s, f.articleCode.trimmed() + u'%');
    }
    // Blanks around the free text count: " ab" looks for " AB".
    if (!f.freeSearch.trimmed().isEmpty()) {
        addLine(query, u"   and (UPPER(G.COD_RICERCA) like UPPER(%1))"_s.arg(textParam(u"RICERCA_LIBERA"_s)));
        // Only the check trims; the value keeps its blanks inside the "%...%" pattern.
        query.params.insert(u"RICERCA_LIBERA"_s, u'%' + f.freeSearch + u'%');
    }
    addUpperEquals(query, u"G.COD_MARCA"_s, u"COD_MARCA"_s, f.brandCode);
    addUpperEquals(query, u"G.COD_TIPO_GOMME"_s, u"COD_TIPO_GOMME"_s, f.tyreTypeCode);
    // Both bounds give an inclusive between; with only one bound, the comparison is strict.
    if (!f.locationFrom.isEmpty() && !f.locationTo.isEmpty()) {
        addLine(query, u"   and (UPPER(G.UBICAZIONE) between UPPER(%1) and UPPER(%2)) "_s.arg(textParam(u"UBI_DA"_s),
                                                                                              textParam(u"UBI_A"_s)));
    } else if (!f.locationFrom.isEmpty()) {
        addLine(query, u"   and (UPPER(G.UBICAZIONE) > UPPER(%1)) "_s.arg(textParam(u"UBI_DA"_s)));
    } else if (!f.locationTo.isEmpty()) {
        addLine(query, u"   and (UPPER(G.UBICAZIONE) < UPPER(%1)) "_s.arg(textParam(u"UBI_A"_s)));
    }
    // Parameters are inserted only for bounds that are filled, so each name used in the SQL above
    // has exactly one value.
    if (!f.locationFrom.isEmpty())
        query.params.insert(u"UBI_DA"_s, f.locationFrom);
    if (!f.locationTo.isEmpty())
        query.params.insert(u"UBI_A"_s, f.locationTo);
    addUpperEquals(query, u"G.COD_LARGHEZZA"_s, u"COD_LARGHEZZA"_s, f.widthCode);
    addUpperEquals(query, u"G.COD_ALTEZZA"_s, u"COD_ALTEZZA"_s, f.aspectRatioCode);
    addUpperEquals(query, u"G.COD_RAGGIO"_s, u"COD_RAGGIO"_s, f.rimCode);
    // The kit flags are constants in the SQL, not parameters, because they come from the enum and
    // not from typed text.
    switch (f.kit) {
    case ArticleFilter::Kit::KitOnly:
        addLine(query, u"   and (UPPER(G.FLG_COMPLETE) = 'S')"_s);
        break;
    case ArticleFilter::Kit::TyresOnly:
        addLine(query, u"   and (UPPER(G.FLG_COMPLETE) = 'N')"_s);
        break;
    case ArticleFilter::Kit::All:
        break;
    }
    if (f.inStockOnly)
        addLine(query, u"   and (G.GIACENZA > 0)"_s);
    return query;
}

QString articleSql()
{
    return u"select * from G_MAGAZZINO where ID_MAGAZZINO = :idMagazzino"_s;
}

QString articleListSql()
{
    return u"select * from G_MAGAZZINO order by ID_MAGAZZINO"_s;
}

QString articleStockSql()
{
    return u"select ID_MAGAZZINO, GIACENZA from G_MAGAZZINO"_s;
}

// ---- customers --------------------------------------------------------------

QString customerListSql()
{
    return u"select * from CLIENTI order by CODICE_CLIENTE"_s;
}

QString quickCustomerSql()
{
    return u"select * from CLIENTI where CODICE_CLIENTE = :CODICE"_s;
}

Query customerLookupSql(const QString &code, const QString &name, const QString &vatNumber)
{
    // The first non-blank field decides: with code "  " and VAT number "123", the PIVA query runs
    // and the name is ignored.
    if (!code.trimmed().isEmpty())
        return {u"select * from CLIENTI where CODICE_CLIENTE = %1"_s.arg(textParam(u"CODICE_CLIENTE"_s)),
                {{u"CODICE_CLIENTE"_s, code.trimmed()}}};
    if (!vatNumber.trimmed().isEmpty())
        return {u"select * from CLIENTI where PIVA = %1"_s.arg(textParam(u"PIVA"_s)),
                {{u"PIVA"_s, vatNumber.trimmed()}}};
    // The name as typed, anywhere in the company name, case-sensitive.
    if (!name.trimmed().isEmpty())
        return {u"select * from CLIENTI where RAGIONE_SOCIALE like %1"_s.arg(textParam(u"RAGIONE_SOCIALE"_s)),
                {{u"RAGIONE_SOCIALE"_s, u'%' + name + u'%'}}};
    // A Query with empty sql and params tells the caller that there is nothing to search.
    return {};
}

// ---- quotes -------------------------------------------------------------------

QString quoteHeaderSql()
{
    static const QStringList lines = {
        u"select G_PREVENTIVI.ID_PREVENTIVO, G_PREVENTIVI.COD_UTENTE, G_PREVENTIVI.NUMERO, G_PREVENTIVI.DATA_PREV,"_s,
        u"  G_PREVENTIVI.TARGA, G_PREVENTIVI.CODICE_CLIENTE, G_PREVENTIVI.RAGIONE_SOCIALE, G_PREVENTIVI.NOME,"_s,
        u"  G_PREVENTIVI.INDIRIZZO, G_PREVENTIVI.CAP, G_PREVENTIVI.LOCALITA, G_PREVENTIVI.PROVINCIA, G_PREVENTIVI.CF,"_s,
        u"  G_PREVENTIVI.PIVA, G_PREVENTIVI.TELEFONO, G_PREVENTIVI.CELLULARE, G_PREVENTIVI.EMAIL, G_PREVENTIVI.NOTE,"_s,
        u"  VEICOLI.COD_TIPO_GOMME, VEICOLI.MARCA, VEICOLI.MODELLO, VEICOLI.COD_MARCA, VEICOLI.COD_LARGHEZZA,"_s,
        u"  VEICOLI.COD_ALTEZZA, VEICOLI.COD_RAGGIO, VEICOLI.COD_CATEGORIA"_s,
        u"from G_PREVENTIVI"_s,
        u"LEFT OUTER JOIN VEICOLI ON VEICOLI.TARGA = G_PREVENTIVI.TARGA"_s,
        u"where ID_PREVENTIVO = :idPreventivo"_s,
    };
    // Joined without a trailing newline, unlike the bases that addLine extends; this one is run as
    // it is.
    return lines.join(u'\n');
}

QString quoteCountSql()
{
    return u"select count(*) from G_PREVENTIVI where ID_PREVENTIVO = :idPreventivo"_s;
}

QString quoteLinesSql()
{
    return u"select * from G_RIGHE_PREVENTIVO\nWHERE ID_PREVENTIVO = :ID_PREVENTIVO\norder by ID_RIGA_PREVENTIVO"_s;
}

QString quoteVehiclesSql()
{
    static const QStringList lines = {
        u"select"_s,
        u"V.TARGA,"_s,
        u"V.MODELLO,"_s,
        u"C.CODICE_CLIENTE,"_s,
        u"C.RAGIONE_SOCIALE,"_s,
        u"G.UBICAZIONE,"_s,
        u"G.UBICAZIONE_2"_s,
        u"from VEICOLI V"_s,
        u"inner join CLIENTI C on (C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s,
        u"inner join GOMME G on G.TARGA = V.TARGA and G.FLG_MONTATE = 'S'"_s,
        u"WHERE"_s,
        u"C.CODICE_CLIENTE = :CODICE_CLIENTE"_s,
    };
    return lines.join(u'\n');
}

QString quoteUsersSql(bool oneUser)
{
    // Only the oneUser form has a :COD_UTENTE parameter for the caller to bind.
    return oneUser ? u"select COD_UTENTE, NOME from G_UTENTI where COD_UTENTE = :COD_UTENTE order by COD_UTENTE"_s
                   : u"select COD_UTENTE, NOME from G_UTENTI order by COD_UTENTE"_s;
}

QString quoteListBaseSql()
{
    return u"select *\n  from G_PREVENTIVI G\n where (1=1)\n"_s;
}

Query quoteSearchSql(const QuoteFilter &f, bool ownerOnly, const QString &currentUser)
{
    Query query{quoteListBaseSql(), {}};
    // The owner restriction goes in first, before any filter the user chose.
    if (ownerOnly) {
        addLine(query, u" and (COD_UTENTE = :CURRENT_USER) "_s);
        query.params.insert(u"CURRENT_USER"_s, currentUser);
    }
    if (!f.userCode.isEmpty()) {
        addLine(query, u"   and (G.COD_UTENTE = :COD_UTENTE) "_s);
        query.params.insert(u"COD_UTENTE"_s, f.userCode);
    }
    if (!f.number.trimmed().isEmpty()) {
        // The number is converted before its line is added, so if the conversion throws, no query
        // is returned.
        const int number = locale_it::integerFromText(f.number.trimmed());
        addLine(query, u"   and (G.NUMERO = :NUMERO)"_s);
        query.params.insert(u"NUMERO"_s, number);
    }
    if (!f.customerCode.trimmed().isEmpty()) {
        addLine(query, u"   and (G.CODICE_CLIENTE = %1)"_s.arg(textParam(u"CODICE_CLIENTE"_s)));
        query.params.insert(u"CODICE_CLIENTE"_s, f.customerCode.trimmed());
    }
    // Unlike the code and customer filters, the plate and company name are not trimmed; "AB "
    // looks for plates starting with "AB ".
    if (!f.plate.isEmpty()) {
        addLine(query, u"   and (UPPER(G.TARGA) like UPPER(%1))"_s.arg(textParam(u"TARGA"_s)));
        query.params.insert(u"TARGA"_s, f.plate + u'%');
    }
    if (!f.companyName.isEmpty()) {
        addLine(query, u"   and (UPPER(G.RAGIONE_SOCIALE) like UPPER(%1))"_s.arg(textParam(u"RAGIONE_SOCIALE"_s)));
        query.params.insert(u"RAGIONE_SOCIALE"_s, f.companyName + u'%');
    }
    // Whole days: from midnight of the first up to, not including, midnight
    // after the last.
    if (f.dateFrom.isValid()) {
        addLine(query, u"   and (G.DATA_PREV >= :DATA_DA) "_s);
        query.params.insert(u"DATA_DA"_s, f.dateFrom.startOfDay());
    }
    if (f.dateTo.isValid()) {
        addLine(query, u"   and (G.DATA_PREV < :DATA_A) "_s);
        // For example, with dateTo a Wednesday the bound is Thursday at 00:00, so a quote made at
        // 23:59 on that Wednesday is included.
        query.params.insert(u"DATA_A"_s, f.dateTo.addDays(1).startOfDay());
    }
    // The line conditions apply to one and the same line of a quote.
    const bool lineConditions = !f.articleCode.isEmpty() || !f.tyreTypeCode.isEmpty() || !f.aspectRatioCode.isEmpty()
                                || !f.widthCode.isEmpty() || !f.rimCode.isEmpty();
    // All the line conditions go inside one subquery on G_RIGHE_PREVENTIVO, so a quote matches
    // only if one single line meets all of them.
    if (lineConditions) {
        addLine(query, u"   and (G.ID_PREVENTIVO in ( "_s);
        addLine(query, u"     select distinct ID_PREVENTIVO from G_RIGHE_PREVENTIVO where (1=1) "_s);
        // Each pair is a column name and the filter field for it; an empty field is skipped in the
        // loop below.
        const std::pair<const char16_t *, const QString *> codes[] = {{u"COD_LARGHEZZA", &f.widthCode},
                                                                      {u"COD_ALTEZZA", &f.aspectRatioCode},
                                                                      {u"COD_RAGGIO", &f.rimCode},
                                                                      {u"COD_TIPO_GOMME", &f.tyreTypeCode}};
        for (const auto &[column, value] : codes) {
            if (value->isEmpty())
                continue;
            // The RIGA_ prefix keeps the line parameters apart from the header ones in the same
            // map.
            const QString name = u"RIGA_"_s + QString::fromUtf16(column);
            addLine(query, u"     and (%1 = %2)"_s.arg(QString::fromUtf16(column), textParam(name)));
            query.params.insert(name, *value);
        }
        if (!f.articleCode.trimmed().isEmpty()) {
            // The article code is checked trimmed but bound as typed, with no "%" added: only
            // wildcards the user types widen the match.
            addLine(query, u"     and (COD_ARTICOLO like %1)"_s.arg(textParam(u"RIGA_COD_ARTICOLO"_s)));
            query.params.insert(u"RIGA_COD_ARTICOLO"_s, f.articleCode);
        }
        // Closes both the "in (" and the condition's outer parenthesis.
        addLine(query, u"   ))"_s);
    }
    // Added last, so the ordering follows every condition.
    addLine(query, u" order by G.DATA_PREV DESC "_s);
    return query;
}

// ---- amounts ------------------------------------------------------------------

double currency(double value)
{
    // Rounds half away from zero to four decimals: 1.23456 becomes 12345.6, rounds to 12346, and
    // ends as 1.2346.
    return std::round(value * 10000.0) / 10000.0;
}

double cents(double value)
{
    // At 1e15 and above, value × 10000 would leave qint64's range (about 9.2e18), so such values,
    // like NaN and infinity, are returned unchanged.
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return value;
    // From the four-decimal currency value, so 1,125 (stored as 1,12499...)
    // gives 1,13 as it is shown.
    const qint64 tenThousandths = std::llround(value * 10000.0);
    // Integer division truncates toward zero, so the offset takes the sign of the value: -1.125
    // gives -11250, then -11300, then -113, which is -1.13.
    const qint64 c = (tenThousandths + (tenThousandths < 0 ? -50 : 50)) / 100;
    return static_cast<double>(c) / 100.0;
}

LineValues lineValues(const QVariant &quantity, const QVariant &unitPrice, const QVariant &discountPercent, int stock)
{
    LineValues line;
    // A null or non-numeric quantity counts as 0.
    const int q = quantity.toInt();
    line.quantity = q;
    line.listPrice = cents(unitPrice.toDouble());
    // The total comes from the unrounded unit price: quantity 3 at 1.005 gives listPrice 1.01 but
    // listTotal 3.02, not 3 × 1.01.
    line.listTotal = cents(q * unitPrice.toDouble());
    // The discount applies to the rounded total: 100.00 with 12.5 percent gives 87.50.
    line.net = cents((1.0 - discountPercent.toDouble() / 100.0) * line.listTotal);
    // A quantity equal to the stock is available.
    line.unavailable = q > stock;
    return line;
}

void QuoteTotals::add(const LineValues &line)
{
    // Adds the cent-rounded amounts exactly as the lines show them, so the footer agrees with the
    // rows above it.
    quantity += line.quantity;
    listPrice += line.listPrice;
    listTotal += line.listTotal;
    net += line.net;
}

void checkLine(const QVariant &quantity, const QVariant &unitPrice, const QVariant &discountPercent,
               double otherLinesNet)
{
    // The limit in the message is formatted with Italian separators and two decimals.
    const QString limit = locale_it::italian().toString(MaxAmount, 'f', 2);
    if (quantity.isNull() || quantity.toLongLong() <= 0)
        throw rovenzia::Error(u"Il campo Q.tà deve essere maggiore di 0"_s);
    const double discount = discountPercent.toDouble();
    if (!std::isfinite(discount) || discount < 0 || discount > 100)
        throw rovenzia::Error(u"Il campo Sconto deve essere compreso tra 0 e 100"_s);
    const double price = unitPrice.toDouble();
    if (!std::isfinite(price) || price < 0 || price > MaxAmount)
        throw rovenzia::Error(u"Il campo Prezzo list. deve essere compreso tra 0 e %1"_s.arg(limit));
    // Compares the unrounded product, so a line just above MaxAmount is refused before cents could
    // round it down.
    if (quantity.toDouble() * price > MaxAmount)
        throw rovenzia::Error(u"Il totale della riga (Q.tà × Prezzo list.) supera %1"_s.arg(limit));
    // The stock does not matter for net, so 0 is passed; the new line's rounded net is added to
    // the other lines' net.
    if (otherLinesNet + lineValues(quantity, unitPrice, discountPercent, 0).net > MaxAmount)
        throw rovenzia::Error(u"Il totale del preventivo supera %1"_s.arg(limit));
}

} // namespace sales
