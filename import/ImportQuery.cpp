/*
 * Builds the fixed map of the legacy import and the SQL text it runs on both sides. Each
 * SourceTable has one name shared by the source table and ours, and a column list that maps each
 * source name to a target name and a stored kind. The select statements read every listed source
 * column. The insert and its parameter names cover only the columns with a target, so a column
 * mapped to the empty target is read but never bound. archiveTables returns positions in
 * sourceTables, so reordering that list changes which tables the archive copy takes.
 */
#include "import/ImportQuery.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace legacy {

namespace {

// Columns that keep their name on our side.
QList<Column> sameNames(std::initializer_list<const char16_t *> names)
{
    // Every column starts as Text with its target equal to its source; typed sets any other kinds
    // afterwards.
    QList<Column> columns;
    for (const char16_t *n : names)
        columns.append({QString::fromUtf16(n), QString::fromUtf16(n)});
    return columns;
}

// Our columns that are not text; every other one is.
QList<Column> typed(QList<Column> columns, std::initializer_list<std::pair<const char16_t *, TargetKind>> kinds)
{
    // Matches on the target name, exactly and with case. Every column with that target takes the
    // kind, and a name that matches no column changes nothing. In Raggi, for example, VALORE
    // becomes Double while COD_RAGGIO stays Text.
    for (const auto &[name, kind] : kinds)
        for (Column &c : columns)
            if (c.target == QStringView(name))
                c.kind = kind;
    return columns;
}

QList<Column> appointmentColumns()
{
    // Our appointments table names the type and the times EVENT_*, spells
    // every column in capitals and has no vehicle column.
    const QList<std::pair<const char16_t *, const char16_t *>> map = {
        {u"ID", u"ID"},
        {u"ParentID", u"PARENTID"},
        {u"ResourceID", u"RESOURCEID"},
        {u"Type", u"EVENT_TYPE"},
        {u"Start", u"EVENT_START"},
        {u"Finish", u"EVENT_FINISH"},
        {u"ActualStart", u"ACTUALSTART"},
        {u"ActualFinish", u"ACTUALFINISH"},
        {u"Caption", u"CAPTION"},
        {u"Options", u"OPTIONS"},
        {u"Location", u"LOCATION"},
        {u"Message", u"MESSAGE"},
        {u"State", u"STATE"},
        {u"LabelColor", u"LABELCOLOR"},
        {u"SyncID", u"SYNCID"},
        {u"ReminderResources", u"REMINDERRESOURCES"},
        {u"ReminderDate", u"REMINDERDATE"},
        {u"ReminderMinutes", u"REMINDERMINUTES"},
        {u"RecurrenceIndex", u"RECURRENCEINDEX"},
        {u"RecurrenceInfo", u"RECURRENCEINFO"},
        {u"Targa", u"TARGA"},
        {u"RagSociale", u"RAGSOCIALE"},
        {u"IdCliente", u"IDCLIENTE"},
        {u"IdVeicolo", u""},
    };
    // The kinds below are keyed by our capitalised target names, such as EVENT_START, not by the
    // source names. IdVeicolo maps to the empty target, so the select still reads it but
    // importedColumns drops it from the insert.
    QList<Column> columns;
    for (const auto &[source, target] : map)
        columns.append({QString::fromUtf16(source), QString::fromUtf16(target)});
    return typed(columns, {{u"ID", TargetKind::Key},
                           {u"PARENTID", TargetKind::Integer},
                           {u"EVENT_TYPE", TargetKind::SmallInt},
                           {u"EVENT_START", TargetKind::Timestamp},
                           {u"EVENT_FINISH", TargetKind::Timestamp},
                           {u"ACTUALSTART", TargetKind::Timestamp},
                           {u"ACTUALFINISH", TargetKind::Timestamp},
                           {u"OPTIONS", TargetKind::SmallInt},
                           {u"STATE", TargetKind::SmallInt},
                           {u"LABELCOLOR", TargetKind::Integer},
                           {u"REMINDERDATE", TargetKind::Timestamp},
                           {u"REMINDERMINUTES", TargetKind::Integer},
                           {u"RECURRENCEINDEX", TargetKind::SmallInt}});
}

// Keeps the table's column order, which is what lets targetParameters and targetSql list the same
// names in the same places.
QList<Column> importedColumns(const SourceTable &table)
{
    QList<Column> columns;
    for (const Column &c : table.columns)
        if (!c.target.isEmpty())
            columns.append(c);
    return columns;
}

} // namespace

// The comparison ignores case, so any spelling of NUMERATORE_CLIENTI sends targetSql down the
// UPDATE path.
bool SourceTable::isCounter() const
{
    return name.compare(u"NUMERATORE_CLIENTI"_s, Qt::CaseInsensitive) == 0;
}

const QList<SourceTable> &sourceTables()
{
    // Built on the first call and kept for the rest of the process. keyColumn stays 0 everywhere
    // except Cambio_gomme, whose 5 points at ID_CAMBIO, the sixth of its columns.
    static const QList<SourceTable> tables = {
        {u"Marche"_s, u"MARCHE"_s, sameNames({u"COD_MARCA", u"DESCRIZIONE"})},
        {u"Raggi"_s, u"RAGGIO"_s, typed(sameNames({u"COD_RAGGIO", u"VALORE"}), {{u"VALORE", TargetKind::Double}})},
        {u"TipiGomme"_s, u"TIPI_GOMME"_s, sameNames({u"COD_TIPO_GOMME", u"DESCRIZIONE"})},
        {u"Categorie"_s, u"CATEGORIA"_s, sameNames({u"COD_CATEGORIA", u"DESCRIZIONE"})},
        {u"Larghezze"_s, u"LARGHEZZA"_s,
         typed(sameNames({u"COD_LARGHEZZA", u"VALORE"}), {{u"VALORE", TargetKind::Double}})},
        {u"Altezze"_s, u"ALTEZZA"_s, typed(sameNames({u"COD_ALTEZZA", u"VALORE"}), {{u"VALORE", TargetKind::Double}})},
        {u"Numeratore_clienti"_s, u"NUMERATORE_CLIENTI"_s, sameNames({u"ULTIMO_NUMERO"})},
        {u"Clienti"_s, u"CLIENTI"_s,
         sameNames({u"CODICE_CLIENTE", u"RAGIONE_SOCIALE", u"NOME", u"INDIRIZZO", u"CAP", u"LOCALITA", u"PROVINCIA",
                    u"CF", u"PIVA", u"TELEFONO", u"CELLULARE", u"EMAIL"})},
        {u"Veicoli"_s, u"VEICOLI"_s,
         sameNames({u"TARGA", u"COD_TIPO_GOMME", u"CODICE_CLIENTE", u"MARCA", u"MODELLO", u"COD_MARCA",
                    u"COD_LARGHEZZA", u"COD_ALTEZZA", u"COD_RAGGIO", u"COD_CATEGORIA"})},
        {u"Gomme"_s, u"GOMME"_s,
         typed(sameNames({u"ID_TRENO_GOMMA",   u"COD_RAGGIO",    u"COD_LARGHEZZA", u"COD_MARCA",
                          u"COD_TIPO_GOMME",   u"COD_ALTEZZA",   u"TARGA",         u"COD_CATEGORIA",
                          u"RINFORZATO",       u"FLG_COMPLETE",  u"BATTI_SX_ANT",  u"BATTI_SX_POST",
                          u"BATTI_DX_ANT",     u"BATTI_DX_POST", u"FLG_STOCK",     u"UBICAZIONE",
                          u"DATA_SMALTIMENTO", u"TARGA_EX",      u"DATA_USATO",    u"FLG_MONTATE",
                          u"COD_MARCA_2",      u"CATEGORIA_AGG", u"NOTE_SX_ANT",   u"NOTE_SX_POST",
                          u"NOTE_DX_ANT",      u"NOTE_DX_POST",  u"UBICAZIONE_2"}),
               {{u"ID_TRENO_GOMMA", TargetKind::Key},
                {u"BATTI_SX_ANT", TargetKind::Double},
                {u"BATTI_SX_POST", TargetKind::Double},
                {u"BATTI_DX_ANT", TargetKind::Double},
                {u"BATTI_DX_POST", TargetKind::Double},
                {u"DATA_SMALTIMENTO", TargetKind::Timestamp},
                {u"DATA_USATO", TargetKind::Timestamp}})},
        {u"Cambio_gomme"_s, u"CAMBIO_GOMME"_s,
         typed(sameNames(
                   {u"ID_TRENO_GOMMA", u"TARGA", u"DATA_MONTAGGIO", u"DATA_SMONTAGGIO", u"SMALTITE", u"ID_CAMBIO"}),
               {{u"ID_TRENO_GOMMA", TargetKind::Integer},
                {u"DATA_MONTAGGIO", TargetKind::Timestamp},
                {u"DATA_SMONTAGGIO", TargetKind::Timestamp},
                {u"ID_CAMBIO", TargetKind::Key}}),
         5},
        {u"Eventi"_s, u"AGD_EVENTS"_s, appointmentColumns()},
    };
    return tables;
}

QList<int> archiveTables()
{
    // These are positions in sourceTables: 6 is Numeratore_clienti, then Clienti, Veicoli, Gomme
    // and Cambio_gomme, and 11 is Eventi. They hold only while that list keeps its order.
    return {6, 7, 8, 9, 10, 11};
}

QString sourceSelectSql(const SourceTable &table)
{
    QStringList names;
    for (const Column &c : table.columns)
        names.append(c.source);
    // Names are joined as they stand, without quoting. Marche, for example, gives "SELECT
    // COD_MARCA, DESCRIZIONE FROM MARCHE".
    return u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + table.name;
}

QString sourceCountSql(const SourceTable &table)
{
    return u"SELECT COUNT(*) FROM "_s + table.name;
}

QStringList targetParameters(const SourceTable &table)
{
    QStringList names;
    for (const Column &c : importedColumns(table))
        names.append(c.target);
    return names;
}

QString targetSql(const SourceTable &table)
{
    // The statement has no WHERE clause, so it sets ULTIMO_NUMERO on every row of the counter
    // table.
    if (table.isCounter())
        return u"UPDATE NUMERATORE_CLIENTI SET ULTIMO_NUMERO = :ULTIMO_NUMERO"_s;
    const QStringList names = targetParameters(table);
    QStringList params;
    for (const QString &n : names)
        params.append(u':' + n);
    const QString separator = u",\n"_s;
    // Each parameter is its column name with a colon in front, so callers must bind values under
    // exactly the names targetParameters returns.
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table.name, names.join(separator), params.join(separator));
}

const QList<GeneratedKey> &generatedKeys()
{
    // Each triple is what generatorLagSql and generatorAdvanceSql substitute into their
    // statements, as column, generator and table.
    static const QList<GeneratedKey> keys = {
        {u"GOMME"_s, u"ID_TRENO_GOMMA"_s, u"GEN_GOMME_ID"_s},
        {u"CAMBIO_GOMME"_s, u"ID_CAMBIO"_s, u"GEN_CAMBIO_GOMME_ID"_s},
        {u"AGD_EVENTS"_s, u"ID"_s, u"GEN_AGD_EVENTS_ID"_s},
    };
    return keys;
}

QString customerCountSql()
{
    return u"SELECT COUNT(*) AS FOUND FROM CLIENTI WHERE CODICE_CLIENTE = :CODICE_CLIENTE"_s;
}

QString generatorLagSql(const GeneratedKey &key)
{
    // GEN_ID with a step of 0 reads the generator without moving it, so LAG is how far the
    // generator trails the highest stored key. A highest key of 120 against a generator at 100
    // gives a LAG of 20.
    return u"SELECT MAX(%1) - GEN_ID(%2, 0) AS LAG FROM %3"_s.arg(key.column, key.generator, key.table);
}

QString generatorAdvanceSql(const GeneratedKey &key)
{
    // RDB$DATABASE holds a single row, so the statement returns exactly one NEXT_KEY: the
    // generator's value after :STEP has been added to it.
    return u"SELECT GEN_ID(%1, CAST(:STEP AS BIGINT)) AS NEXT_KEY FROM RDB$DATABASE"_s.arg(key.generator);
}

} // namespace legacy
