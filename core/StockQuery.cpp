#include "core/StockQuery.h"

#include "platform/Errors.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace stock {

namespace {

// The stock query's columns, each with the table it reads: G the set, V its
// vehicle, C the vehicle's customer, M the brand, A the category.
struct StockColumn
{
    QString name, expression;
    QChar table;
};

const std::vector<StockColumn> &stockColumns()
{
    static const std::vector<StockColumn> columns = {
        {u"ID_TRENO_GOMMA"_s, u"G.ID_TRENO_GOMMA"_s, u'G'},
        {u"CODICE_CLIENTE"_s, u"C.CODICE_CLIENTE"_s, u'C'},
        {u"COD_RAGGIO"_s, u"G.COD_RAGGIO"_s, u'G'},
        {u"COD_LARGHEZZA"_s, u"G.COD_LARGHEZZA"_s, u'G'},
        {u"COD_MARCA"_s, u"G.COD_MARCA"_s, u'G'},
        {u"MARCA"_s, u"M.DESCRIZIONE MARCA"_s, u'M'},
        {u"COD_TIPO_GOMME"_s, u"G.COD_TIPO_GOMME"_s, u'G'},
        {u"COD_ALTEZZA"_s, u"G.COD_ALTEZZA"_s, u'G'},
        {u"TARGA"_s, u"G.TARGA"_s, u'G'},
        {u"COD_CATEGORIA"_s, u"G.COD_CATEGORIA"_s, u'G'},
        {u"CATEGORIA"_s, u"A.DESCRIZIONE CATEGORIA"_s, u'A'},
        {u"RINFORZATO"_s, u"G.RINFORZATO"_s, u'G'},
        {u"FLG_COMPLETE"_s, u"G.FLG_COMPLETE"_s, u'G'},
        {u"EMAIL"_s, u"C.EMAIL"_s, u'C'},
        {u"CELLULARE"_s, u"C.CELLULARE"_s, u'C'},
        {u"BATTI_SX_ANT"_s, u"G.BATTI_SX_ANT"_s, u'G'},
        {u"BATTI_SX_POST"_s, u"G.BATTI_SX_POST"_s, u'G'},
        {u"BATTI_DX_ANT"_s, u"G.BATTI_DX_ANT"_s, u'G'},
        {u"BATTI_DX_POST"_s, u"G.BATTI_DX_POST"_s, u'G'},
        {u"FLG_STOCK"_s, u"G.FLG_STOCK"_s, u'G'},
        {u"FLG_MONTATE"_s, u"G.FLG_MONTATE"_s, u'G'},
        {u"UBICAZIONE"_s, u"G.UBICAZIONE"_s, u'G'},
        {u"UBICAZIONE_2"_s, u"G.UBICAZIONE_2"_s, u'G'},
        {u"DATA_SMALTIMENTO"_s, u"G.DATA_SMALTIMENTO"_s, u'G'},
        {u"DATA_USATO"_s, u"G.DATA_USATO"_s, u'G'},
        {u"NUOVO_USATO"_s,
         u"case when G.DATA_USATO is not null then 'U' else\n"
         "         (case when G.TARGA is null then 'N' else '' end) end as NUOVO_USATO"_s,
         u'G'},
        {u"CLIENTE"_s, u"C.RAGIONE_SOCIALE || COALESCE(' '||C.NOME, '') as CLIENTE"_s, u'C'},
    };
    return columns;
}

// Every join is an outer one on the joined table's primary key: leaving one
// out drops its columns and never a row.
struct StockJoin
{
    QChar table, through;
    QString text;
};

const StockJoin StockJoins[] = {
    {u'V', u'G', u" left outer join VEICOLI V on(V.TARGA = G.TARGA)"_s},
    {u'C', u'V', u" left outer join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s},
    {u'M', u'G', u" left outer join MARCHE M on(M.COD_MARCA = G.COD_MARCA)"_s},
    {u'A', u'G', u" left outer join CATEGORIA A on(A.COD_CATEGORIA = G.COD_CATEGORIA)"_s},
};

// The SELECT of these columns over the sets joined to these tables, up to
// its "where (1=1)" line.
QString stockSelect(const std::vector<const StockColumn *> &columns, QSet<QChar> tables)
{
    for (const StockColumn *column : columns)
        tables.insert(column->table);
    // A table joined through another needs that one too: a customer, its vehicle.
    for (auto join = std::rbegin(StockJoins); join != std::rend(StockJoins); ++join)
        if (tables.contains(join->table))
            tables.insert(join->through);
    QStringList lines{u"select"_s};
    for (std::size_t i = 0; i < columns.size(); ++i)
        lines.append(u"  "_s + columns[i]->expression + (i + 1 < columns.size() ? u","_s : QString()));
    lines.append(u"  from GOMME G"_s);
    for (const StockJoin &join : StockJoins)
        if (tables.contains(join.table))
            lines.append(join.text);
    lines.append(u" where (1=1)"_s);
    lines.append(QString());
    return lines.join(u'\n');
}

} // namespace

QString stockBaseSql()
{
    static const QString sql = [] {
        std::vector<const StockColumn *> all;
        for (const StockColumn &column : stockColumns())
            all.push_back(&column);
        QSet<QChar> tables;
        for (const StockJoin &join : StockJoins)
            tables.insert(join.table);
        return stockSelect(all, tables);
    }();
    return sql;
}

QString stockLeanSql(const QString &searchSql, const QStringList &fieldNames)
{
    const QString base = stockBaseSql();
    if (!searchSql.startsWith(base))
        return searchSql;
    const QString filterLines = searchSql.mid(base.size());
    // The filter lines name each column with its table's alias.
    QSet<QChar> tables;
    static const QRegularExpression alias(u"(?<![\\w$\".])([GVCMA])\\."_s, QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch &m : alias.globalMatch(filterLines))
        tables.insert(m.captured(1).front().toUpper());
    std::vector<const StockColumn *> columns;
    for (const QString &name : fieldNames) {
        const auto found = std::find_if(stockColumns().cbegin(), stockColumns().cend(), [&](const StockColumn &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == stockColumns().cend())
            return searchSql;
        columns.push_back(&*found);
    }
    return stockSelect(columns, tables) + filterLines;
}

namespace {

// The widest text a parameter can carry: Firebird's 32,765 bytes of
// VARCHAR hold 8,191 characters of UTF8, and a LIKE pattern adds its "%".
constexpr int MaxFilterText = 8190;

// Typed text goes to the database as typed: the database upper-cases both
// sides with the same UPPER(), so what it finds does not depend on how Qt
// and Firebird differ ("ß" stays "ß" in both). The parameter gets a width of
// its own, so a text longer than the column finds nothing instead of
// failing on truncation.
QString textParam(const char *name)
{
    return u"UPPER(cast(:%1 as varchar(8191)))"_s.arg(QLatin1StringView(name));
}

void checkLength(const QString &text)
{
    if (text.size() > MaxFilterText)
        throw rovenzia::Error(
            u"Il testo di ricerca è troppo lungo: sono ammessi al massimo %1 caratteri per campo."_s.arg(
                MaxFilterText));
}

// One location column against the range; the parameters are shared by both columns.
QString locationCondition(const QString &column, const StockFilter &f, LocationBounds bounds)
{
    if (!f.locationFrom.isEmpty() && !f.locationTo.isEmpty())
        return u"(UPPER(%1) between %2 and %3)"_s.arg(column, textParam("UBI_DA"), textParam("UBI_A"));
    const bool strict = bounds == LocationBounds::Strict;
    if (!f.locationFrom.isEmpty())
        return u"(UPPER(%1) %2 %3)"_s.arg(column, strict ? u">"_s : u">="_s, textParam("UBI_DA"));
    return u"(UPPER(%1) %2 %3)"_s.arg(column, strict ? u"<"_s : u"<="_s, textParam("UBI_A"));
}

} // namespace

void appendLine(StockSql &query, const QString &line)
{
    if (!query.sql.isEmpty() && !query.sql.endsWith(u'\n'))
        query.sql += u'\n';
    query.sql += line + u'\n';
}

void appendStockFilters(StockSql &query, const StockFilter &f, LocationBounds bounds)
{
    for (const QString *text : {&f.customerCode, &f.plate, &f.companyName, &f.locationFrom, &f.locationTo})
        checkLength(*text);
    if (!f.customerCode.isEmpty()) {
        appendLine(query, u"   and (C.CODICE_CLIENTE = %1)"_s.arg(textParam("CODICE_CLIENTE")));
        query.params.insert(u"CODICE_CLIENTE"_s, f.customerCode);
    }
    // LIKE patterns are bound too, the "%" added to the value, so "%" and "_"
    // typed by the user keep their pattern meaning and quotes need nothing.
    if (!f.plate.isEmpty()) {
        appendLine(query, u"   and (UPPER(V.TARGA) like %1)"_s.arg(textParam("TARGA")));
        query.params.insert(u"TARGA"_s, f.plate + u'%');
    }
    if (!f.companyName.isEmpty()) {
        appendLine(query, u"   and (UPPER(C.RAGIONE_SOCIALE) like %1)"_s.arg(textParam("RAGIONE_SOCIALE")));
        query.params.insert(u"RAGIONE_SOCIALE"_s, f.companyName + u'%');
    }
    if (!f.tyreTypeCode.isEmpty()) {
        appendLine(query, u"   and (UPPER(G.COD_TIPO_GOMME) = %1)"_s.arg(textParam("COD_TIPO_GOMME")));
        query.params.insert(u"COD_TIPO_GOMME"_s, f.tyreTypeCode);
    }
    if (!f.locationFrom.isEmpty() || !f.locationTo.isEmpty()) {
        // Either of the set's two locations may match.
        appendLine(query, u"   and (%1 or "_s.arg(locationCondition(u"G.UBICAZIONE"_s, f, bounds)));
        appendLine(query, u"        %1)"_s.arg(locationCondition(u"G.UBICAZIONE_2"_s, f, bounds)));
        if (!f.locationFrom.isEmpty())
            query.params.insert(u"UBI_DA"_s, f.locationFrom);
        if (!f.locationTo.isEmpty())
            query.params.insert(u"UBI_A"_s, f.locationTo);
    }
    // The sizes compare the chosen code with the code column.
    if (!f.widthCode.isEmpty()) {
        appendLine(query, u"   and (UPPER(G.COD_LARGHEZZA) = %1)"_s.arg(textParam("COD_LARGHEZZA")));
        query.params.insert(u"COD_LARGHEZZA"_s, f.widthCode);
    }
    if (!f.aspectRatioCode.isEmpty()) {
        appendLine(query, u"   and (UPPER(G.COD_ALTEZZA) = %1)"_s.arg(textParam("COD_ALTEZZA")));
        query.params.insert(u"COD_ALTEZZA"_s, f.aspectRatioCode);
    }
    if (!f.rimCode.isEmpty()) {
        appendLine(query, u"   and (UPPER(G.COD_RAGGIO) = %1)"_s.arg(textParam("COD_RAGGIO")));
        query.params.insert(u"COD_RAGGIO"_s, f.rimCode);
    }
    switch (f.state) {
    case StockFilter::State::Stored:
        appendLine(query, u"   and (UPPER(G.FLG_STOCK) = 'S')"_s);
        break;
    case StockFilter::State::Mounted:
        appendLine(query, u"   and (UPPER(G.FLG_MONTATE) = 'S')"_s);
        break;
    case StockFilter::State::All:
        break;
    }
}

StockSql stockSearchSql(const StockFilter &filter)
{
    StockSql query{stockBaseSql(), {}};
    appendStockFilters(query, filter, LocationBounds::Strict);
    appendLine(query, u" order by C.RAGIONE_SOCIALE"_s);
    return query;
}

} // namespace stock
