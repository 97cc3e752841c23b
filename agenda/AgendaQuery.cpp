/*
 * Builds the SQL text the agenda runs. eventsSql takes its select list from eventColumns, so the
 * appointments query and the column list cannot drift apart. The customer, vehicle and
 * customer-list queries are fixed lines joined with newlines, and the caller binds :IDCLIENTE.
 */
#include "agenda/AgendaQuery.h"

using namespace Qt::StringLiterals;

namespace agenda {

const QStringList &eventColumns()
{
    // Built once and shared; eventsSql selects exactly these columns in this order.
    static const QStringList columns = {
        u"ID"_s,           u"PARENTID"_s,        u"RESOURCEID"_s,      u"EVENT_TYPE"_s,
        u"EVENT_START"_s,  u"EVENT_FINISH"_s,    u"ACTUALSTART"_s,     u"ACTUALFINISH"_s,
        u"CAPTION"_s,      u"OPTIONS"_s,         u"LOCATION"_s,        u"MESSAGE"_s,
        u"STATE"_s,        u"LABELCOLOR"_s,      u"SYNCID"_s,          u"REMINDERRESOURCES"_s,
        u"REMINDERDATE"_s, u"REMINDERMINUTES"_s, u"RECURRENCEINDEX"_s, u"RECURRENCEINFO"_s,
        u"TARGA"_s,        u"RAGSOCIALE"_s,      u"IDCLIENTE"_s,
    };
    return columns;
}

QString eventsSql()
{
    // For example, "select ID, PARENTID, ..., IDCLIENTE from AGD_EVENTS order by ID".
    return u"select "_s + eventColumns().join(u", "_s) + u" from AGD_EVENTS order by ID"_s;
}

QString customerSql()
{
    // Built once; the lines are joined with '\n' into one statement.
    static const QStringList lines = {
        u"select"_s,
        u"  C.CODICE_CLIENTE,"_s,
        u"  C.RAGIONE_SOCIALE,"_s,
        u"  C.TELEFONO,"_s,
        u"  C.CELLULARE,"_s,
        u"  C.EMAIL,"_s,
        u"  C.INDIRIZZO,"_s,
        u"  C.CAP,"_s,
        u"  C.LOCALITA,"_s,
        u"  C.PROVINCIA"_s,
        u"from"_s,
        u"  CLIENTI C"_s,
        u"WHERE C.CODICE_CLIENTE = :IDCLIENTE"_s,
    };
    return lines.join(u'\n');
}

QString vehiclesSql()
{
    // The inner join keeps only vehicles whose customer exists. The outer join still lists a
    // vehicle with no mounted set, with empty locations. The final empty line ends the text in a
    // newline.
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
        u"left outer join GOMME G on G.TARGA = V.TARGA and G.FLG_MONTATE = 'S'"_s,
        u"WHERE"_s,
        u"C.CODICE_CLIENTE = :IDCLIENTE"_s,
        QString(),
    };
    return lines.join(u'\n');
}

QString customerListSql()
{
    // Joined, this reads "select / CODICE_CLIENTE, / RAGIONE_SOCIALE / from CLIENTI / ORDER BY /
    // RAGIONE_SOCIALE", one piece per line.
    static const QStringList lines = {
        u"select"_s,       u"CODICE_CLIENTE,"_s, u"RAGIONE_SOCIALE"_s,
        u"from CLIENTI"_s, u"ORDER BY "_s,       u"RAGIONE_SOCIALE"_s,
    };
    return lines.join(u'\n');
}

} // namespace agenda
