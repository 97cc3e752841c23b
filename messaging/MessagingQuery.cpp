/*
 * Builds the SQL for the recall search and the statements for the two standard-text tables.
 * recallSearchSql starts from the shared stock query, adds the stock filters and the contact
 * condition, then four OR-ed tread-depth conditions in one bracketed group, binding the depth
 * bounds as named parameters. parseWearBound turns a typed bound into a number before it reaches
 * that filter. The standard-text statement sets are built once each and returned by reference.
 */
#include "messaging/MessagingQuery.h"

#include "platform/Locale.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace messaging {

namespace {

// The four tread positions, in the order the conditions list them.
const char *const Positions[] = {"G.BATTI_SX_ANT", "G.BATTI_SX_POST", "G.BATTI_DX_ANT", "G.BATTI_DX_POST"};

// A set matches when any one of its four positions does: one line each, the
// first opening the group and the last closing it.
void appendWearLines(stock::StockSql &query, const QString &conditionTemplate)
{
    // With the template "%1 >= X" the four lines read "   and ((G.BATTI_SX_ANT >= X) or ", then
    // two middle lines, and finally "        (G.BATTI_DX_POST >= X))".
    for (int i = 0; i < 4; ++i) {
        const QString condition = conditionTemplate.arg(QLatin1StringView(Positions[i]));
        const bool first = i == 0, last = i == 3;
        stock::appendLine(query, (first ? u"   and (("_s : u"        ("_s) + condition + (last ? u"))"_s : u") or "_s));
    }
}

} // namespace

stock::StockSql recallSearchSql(const RecallFilter &filter)
{
    stock::StockSql query{stock::stockBaseSql(), {}};
    stock::appendStockFilters(query, filter.stock, stock::LocationBounds::Inclusive);

    // A contact that is only blanks is no contact.
    switch (filter.contact) {
    case RecallFilter::Contact::EmailOnly:
        stock::appendLine(query, u"   and (trim(coalesce(C.EMAIL, '')) <> '')"_s);
        break;
    case RecallFilter::Contact::MobileOnly:
        stock::appendLine(query, u"   and (trim(coalesce(C.CELLULARE, '')) <> '')"_s);
        break;
    case RecallFilter::Contact::All:
        break;
    }

    // The casts give the placeholders a numeric type. Each placeholder is bound just below, and
    // only when its bound is present, matching the branch that uses it.
    const QString from = u"cast(:USURA_DA as double precision)"_s;
    const QString to = u"cast(:USURA_A as double precision)"_s;
    if (filter.wearFrom && filter.wearTo)
        appendWearLines(query, u"%1 between "_s + from + u" and "_s + to);
    else if (filter.wearFrom)
        appendWearLines(query, u"%1 >= "_s + from);
    else if (filter.wearTo) // a depth of 0 is a position not measured
        appendWearLines(query, u"%1 <= "_s + to + u" and %1 > 0"_s);
    if (filter.wearFrom)
        query.params.insert(u"USURA_DA"_s, *filter.wearFrom);
    if (filter.wearTo)
        query.params.insert(u"USURA_A"_s, *filter.wearTo);
    return query;
}

WearBound parseWearBound(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // This accepts "12", "12,5", "12." and ",5", but rejects "-1", "1e3" and "1,2,3", so a
    // negative depth never gets through.
    static const QRegularExpression number(u"^([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"_s);
    if (!number.match(t).hasMatch())
        return {false, std::nullopt};
    // Text that passed the pattern can still fail the locale conversion, and that failure is
    // reported as invalid too.
    const std::optional<double> value = locale_it::parseDecimal(t);
    if (!value)
        return {false, std::nullopt};
    return {true, *value};
}

const StandardTextSql &smsTextsSql()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const StandardTextSql sql{
        u"SELECT * FROM MESSAGGI_SMS\nORDER BY DESCRIZIONE"_s,
        u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values (:DESCRIZIONE, :TESTO)"_s,
        u"update MESSAGGI_SMS set DESCRIZIONE = :DESCRIZIONE, TESTO = :TESTO where DESCRIZIONE = :OLD_DESCRIZIONE"_s,
        u"delete from MESSAGGI_SMS where DESCRIZIONE = :OLD_DESCRIZIONE"_s,
    };
    return sql;
}

const StandardTextSql &mailTextsSql()
{
    static const StandardTextSql sql{
        u"SELECT * FROM MESSAGGI_EMAIL\nORDER BY DESCRIZIONE"_s,
        u"insert into MESSAGGI_EMAIL (DESCRIZIONE, OGGETTO, TESTO) values (:DESCRIZIONE, :OGGETTO, :TESTO)"_s,
        u"update MESSAGGI_EMAIL set DESCRIZIONE = :DESCRIZIONE, OGGETTO = :OGGETTO, TESTO = :TESTO "
        "where DESCRIZIONE = :OLD_DESCRIZIONE"_s,
        u"delete from MESSAGGI_EMAIL where DESCRIZIONE = :OLD_DESCRIZIONE"_s,
    };
    return sql;
}

} // namespace messaging
