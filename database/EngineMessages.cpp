/*
 * Turns a Firebird error vector into Italian sentences a user can act on. entries walks the vector
 * once into a list of error codes, each with its arguments as text. userMessage and
 * connectionFailure then scan that list in order and return the sentence for the first code they
 * recognise. The helpers pull the table, constraint, column and key value out of the arguments and
 * map them to the names a user knows. Arguments met before any error code are dropped, and the
 * walk stops at the first warning.
 */
#include "database/EngineMessages.h"

#include <ibase.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

using namespace Qt::StringLiterals;

namespace db::engine {

namespace {

// One error of the vector with its arguments as text.
struct Entry
{
    // The engine code carried by an isc_arg_gds slot; an Entry is only ever built from one.
    long code = 0;
    QStringList args;
};

// Reads the vector as tagged slots: most tags take two slots (tag, value), isc_arg_cstring takes
// three (tag, length, pointer). Each isc_arg_gds opens a new Entry, and every later text or number
// argument is appended to the entry opened last.
std::vector<Entry> entries(const ISC_STATUS *v)
{
    std::vector<Entry> out;
    // An empty vector (isc_arg_end first) gives an empty list, which userMessage turns into the
    // empty text.
    for (const ISC_STATUS *p = v; *p != isc_arg_end;) {
        switch (p[0]) {
        case isc_arg_gds:
            out.push_back({static_cast<long>(p[1]), {}});
            p += 2;
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state:
            // An argument before any error code has no entry to belong to and is dropped.
            if (!out.empty())
                out.back().args.append(QString::fromUtf8(reinterpret_cast<const char *>(p[1])));
            p += 2;
            break;
        // A counted string is not NUL-terminated: exactly p[1] bytes are read from the pointer in
        // p[2], and three slots are skipped.
        case isc_arg_cstring:
            if (!out.empty())
                out.back().args.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(p[2]), static_cast<qsizetype>(p[1])));
            p += 3;
            break;
        case isc_arg_number:
            if (!out.empty())
                out.back().args.append(QString::number(p[1]));
            p += 2;
            break;
        case isc_arg_warning:
            // Stopping here keeps warning codes out of the list, so neither userMessage nor
            // connectionFailure can pick one.
            return out; // warnings follow the error
        default:
            // Any other tag is taken to be two slots long.
            p += 2;
            break;
        }
    }
    return out;
}

// The first entry with that code, or null; callers hand the result straight to arg, which accepts
// null.
const Entry *find(const std::vector<Entry> &all, long code)
{
    for (const Entry &e : all)
        if (e.code == code)
            return &e;
    return nullptr;
}

QString arg(const Entry *e, qsizetype i)
{
    // A missing entry or an index past the arguments gives the empty text, so the builders never
    // index out of range.
    return e && i < e->args.size() ? e->args[i] : QString();
}

// Strips one pair of surrounding double quotes after trimming, e.g. ` "MARCHE" ` gives MARCHE; a
// lone quote is kept, and doubled quotes inside are left as they are.
QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// A record of a table, as a user names it ("una marca").
QString recordOf(const QString &table)
{
    // Keys are upper case and the lookup unquotes and upper-cases first, so `marche` and
    // `"MARCHE"` both give "una marca"; an unknown or empty table gives "un record".
    static const QHash<QString, QString> names = {
        {u"MARCHE"_s, u"una marca"_s},
        {u"LARGHEZZA"_s, u"una larghezza"_s},
        {u"ALTEZZA"_s, u"un'altezza"_s},
        {u"RAGGIO"_s, u"un raggio"_s},
        {u"CATEGORIA"_s, u"una categoria"_s},
        {u"TIPI_GOMME"_s, u"un tipo gomme"_s},
        {u"CLIENTI"_s, u"un cliente"_s},
        {u"VEICOLI"_s, u"un veicolo"_s},
        {u"GOMME"_s, u"un treno gomme"_s},
        {u"CAMBIO_GOMME"_s, u"un movimento gomme"_s},
        {u"G_MAGAZZINO"_s, u"un articolo"_s},
        {u"G_PREVENTIVI"_s, u"un preventivo"_s},
        {u"G_RIGHE_PREVENTIVO"_s, u"una riga di preventivo"_s},
        {u"AGD_EVENTS"_s, u"un appuntamento"_s},
        {u"MESSAGGI_SMS"_s, u"un testo SMS"_s},
        {u"MESSAGGI_EMAIL"_s, u"un testo e-mail"_s},
        {u"G_UTENTI"_s, u"un utente"_s},
        {u"NUMERATORE_CLIENTI"_s, u"un numeratore clienti"_s},
        {u"G_NUMERATORE_CLIENTI"_s, u"un numeratore clienti"_s},
        {u"CONFIG"_s, u"una riga dei dati azienda"_s},
    };
    return names.value(unquoted(table).toUpper(), u"un record"_s);
}

// A key column as a user names it ("codice").
QString labelOf(const QString &column)
{
    const QString c = unquoted(column).toUpper();
    // Checked before the table, so COD_MARCA and any other COD_ column read as "codice".
    if (c.startsWith(u"COD_"_s) || c == u"CODICE_CLIENTE"_s)
        return u"codice"_s;
    static const QHash<QString, QString> names = {
        {u"TARGA"_s, u"targa"_s},
        {u"NUMERO"_s, u"numero"_s},
        {u"ULTIMO_NUMERO"_s, u"numero"_s},
        {u"DESCRIZIONE"_s, u"descrizione"_s},
        {u"ID"_s, u"chiave"_s},
    };
    // The exact names are tried before the ID_ prefix, so ID and ID_CLIENTE both read as "chiave".
    if (names.contains(c))
        return names.value(c);
    if (c.startsWith(u"ID_"_s))
        return u"chiave"_s;
    // An unknown column is shown upper case as the engine names it.
    return c;
}

// The key in "Problematic key value is ("COD_MARCA" = 'PIR')": the
// column and the value as the engine quotes it. False for a key of several
// columns.
bool keyValue(const std::vector<Entry> &all, QString *column, QString *value)
{
    // Group 1 is a quoted identifier (doubled quotes allowed) or a bare word, group 2 everything
    // after "=" up to the final parenthesis.
    static const QRegularExpression single(u"^\\(\\s*(\"(?:[^\"]|\"\")*\"|\\w+)\\s*=\\s*(.*)\\)$"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    // Reads the first argument of the isc_idx_key_value entry; when there is none, the empty text
    // fails to match and the caller uses its general sentence.
    const QRegularExpressionMatch m = single.match(arg(find(all, isc_idx_key_value), 0).trimmed());
    if (!m.hasMatch())
        return false;
    *column = unquoted(m.captured(1));
    *value = m.captured(2).trimmed();
    return true;
}

// "\"MARCHE\".\"COD_MARCA\"" or "COD_MARCA": the column alone.
QString columnOf(const QString &qualified)
{
    // lastIndexOf finds the quote that closes the table name: in `"MARCHE"."COD_MARCA"` dot is 7,
    // mid(9) is `"COD_MARCA"`, and unquoted leaves COD_MARCA.
    const qsizetype dot = qualified.lastIndexOf(u"\".\""_s);
    return unquoted(dot >= 0 ? qualified.mid(dot + 2) : qualified);
}

QString duplicate(const std::vector<Entry> &all)
{
    // isc_no_dup has no isc_unique_key_violation entry, so the table stays empty and the record
    // reads as "un record".
    const Entry *constraint = find(all, isc_unique_key_violation);
    const QString table = constraint ? arg(constraint, 1) : QString();
    QString column, value;
    if (keyValue(all, &column, &value))
        return u"Esiste già %1 con %2 %3: indicare un valore diverso."_s.arg(recordOf(table), labelOf(column), value);
    return u"Esiste già %1 con gli stessi dati: indicare un valore diverso."_s.arg(recordOf(table));
}

QString invalidValue(const Entry &e)
{
    // isc_not_valid_for: "column", the column, the value; isc_not_valid: the column, the value.
    const bool withKind = e.code == isc_not_valid_for;
    // The argument positions shift by one between the two codes, as the comment above gives.
    const QString qualified = arg(&e, withKind ? 1 : 0);
    const QString value = arg(&e, withKind ? 2 : 1);
    const QString column = columnOf(qualified);
    // The engine's null marker as the value means the field was left empty, which gets its own
    // sentence.
    if (value == u"*** null ***"_s)
        return u"Il campo %1 deve avere un valore"_s.arg(column);
    return u"Il valore \"%1\" non è ammesso per il campo %2"_s.arg(value, column);
}

QString stillUsed(const std::vector<Entry> &all, const Entry &e)
{
    const QString table = arg(&e, 1);
    QString column, value;
    const bool known = keyValue(all, &column, &value);
    // isc_foreign_key covers both directions; an isc_foreign_key_target_doesnt_exist entry in the
    // same vector means the saved row points at a record that does not exist, rather than a
    // referenced record being deleted or rekeyed.
    if (find(all, isc_foreign_key_target_doesnt_exist)) {
        if (known)
            return u"Il valore %1 del campo %2 non corrisponde a nessun record esistente: sceglierne un altro."_s
                .arg(value, column);
        return u"Un valore indicato non corrisponde a nessun record esistente: sceglierne un altro."_s;
    }
    QString user = recordOf(table);
    // A table missing from recordOf is named outright so the user can tell which data still uses
    // the record.
    if (user == u"un record"_s && !table.isEmpty())
        user = u"un record della tabella %1"_s.arg(unquoted(table));
    return u"Il record è ancora usato da %1: non può essere eliminato né cambiato di codice finché è in uso."_s.arg(
        user);
}

// A length limit the database checks (CHK_<table>_<column>), with the
// field as the user knows it.
struct LengthCheck
{
    const char16_t *constraint;
    const char16_t *field;
    int limit;
};
// Compared with the constraint name after unquoting and upper-casing, so entries here must be
// written upper case.
const LengthCheck kLengthChecks[] = {
    {u"CHK_GOMME_NOTE_SX_ANT", u"nota della gomma anteriore sinistra", 2000},
    {u"CHK_GOMME_NOTE_DX_ANT", u"nota della gomma anteriore destra", 2000},
    {u"CHK_GOMME_NOTE_SX_POST", u"nota della gomma posteriore sinistra", 2000},
    {u"CHK_GOMME_NOTE_DX_POST", u"nota della gomma posteriore destra", 2000},
};

QString checkRefused(const Entry &e)
{
    // Argument 0 is the constraint's name, argument 1 the table's.
    const QString constraint = unquoted(arg(&e, 0)).toUpper();
    for (const LengthCheck &check : kLengthChecks)
        if (constraint == QString::fromUtf16(check.constraint))
            return u"Il testo del campo \"%1\" supera il limite di %2 caratteri: accorciarlo e salvare di nuovo."_s.arg(
                QString::fromUtf16(check.field))
                .arg(check.limit);
    // A check without a length entry above gets the general sentence naming the rule and the
    // table.
    return u"Un valore non è ammesso dalla regola %1 della tabella %2: correggerlo e salvare di nuovo."_s.arg(
        constraint, unquoted(arg(&e, 1)));
}

} // namespace

// The first recognised code, in vector order, decides the sentence; unlike userMessage this never
// returns the empty text.
QString connectionFailure(const std::intptr_t *status)
{
    for (const Entry &e : entries(status)) {
        switch (e.code) {
        case isc_network_error:
        case isc_net_connect_err:
        case isc_net_connect_listen_err:
            return u"Il server non risponde: verificare che sia acceso e raggiungibile in rete e che il servizio "
                   "del database sia avviato."_s;
        case isc_connect_reject:
            return u"Il server non ha accettato la connessione: all'indirizzo indicato non risponde in tempo il "
                   "server del database (è bloccato, è un altro servizio o una versione non compatibile)."_s;
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_conn_lost:
        case isc_lost_db_connection:
            return u"La connessione con il server si è interrotta durante l'apertura."_s;
        case isc_login:
            return u"Nome utente o password del database non validi."_s;
        case isc_io_error:
        case isc_io_open_err:
            return u"Il file del database non esiste o non è accessibile."_s;
        case isc_bad_db_format:
            return u"Il file indicato non è un database valido."_s;
        case isc_shutdown:
        case isc_unavailable:
            return u"Il database non è disponibile in questo momento (chiuso per manutenzione o server in "
                   "arresto)."_s;
        default:
            break;
        }
    }
    return u"Il database non può essere aperto."_s;
}

// Returns the empty text when the vector holds no error or no recognised one; toDbError then shows
// the engine's own text.
QString userMessage(const std::intptr_t *status)
{
    const std::vector<Entry> all = entries(status);
    if (all.empty())
        return QString();
    // The first recognised entry wins, e.g. a vector with isc_foreign_key before
    // isc_check_constraint gets the foreign-key sentence.
    for (const Entry &e : all) {
        switch (e.code) {
        case isc_unique_key_violation:
        case isc_no_dup:
            return duplicate(all);
        case isc_not_valid_for:
        case isc_not_valid:
            return invalidValue(e);
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout:
            return u"Un'altra postazione sta modificando lo stesso record in questo momento: le modifiche non "
                   "sono state salvate. Riprovare tra qualche istante."_s;
        case isc_foreign_key:
            return stillUsed(all, e);
        case isc_check_constraint:
            return checkRefused(e);
        default:
            break;
        }
    }
    return QString();
}

} // namespace db::engine
