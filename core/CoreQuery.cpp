/*
 * Builds the SQL text of the lookup tables, the users and the towns by filling table and field
 * names into fixed templates with QString::arg. Every value is left as a named parameter for the
 * caller to bind.
 */
#include "core/CoreQuery.h"

using namespace Qt::StringLiterals;

namespace rovenzia::sql {

TableStatements lookupTableStatements(const QString &table, const QStringList &fields)
{
    const QString key = fields.first();
    QStringList params, sets;
    for (const QString &f : fields) {
        params.append(u':' + f);
        sets.append(f + u" = :"_s + f);
    }
    // For table T and fields {A, B}, the update reads "update T set A = :A, B = :B where A =
    // :OLD_A". A row whose key was edited is still found by the value it had before.
    return {u"SELECT * FROM %1\nORDER BY %2"_s.arg(table, key),
            u"insert into %1\n(%2)\nvalues\n(%3)"_s.arg(table, fields.join(u", "_s), params.join(u", "_s)),
            u"update %1\nset\n%2\nwhere\n%3 = :OLD_%3"_s.arg(table, sets.join(u",\n"_s), key),
            u"delete from %1\nwhere\n%2 = :OLD_%2"_s.arg(table, key)};
}

QString lookupFingerprintsSql(const QList<QStringList> &tables)
{
    QStringList hashes;
    for (const QStringList &table : tables) {
        QStringList values;
        // Starts at 1 because table[0] is the table name. Each field is cast to text, with null
        // turned into empty, so the fields of a row can be joined with tabs.
        for (qsizetype i = 1; i < table.size(); ++i)
            values << u"coalesce(cast(%1 as varchar(200)), '')"_s.arg(table[i]);
        // The rows are sorted by the key, table[1], so list() joins them in a stable order. Both
        // the row count and the hash change when a row is added, edited or deleted.
        hashes << u"coalesce((select count(*) || ':' || hash(list(%1, ascii_char(10))) from "
                  "(select %2 from %3 order by %4)), '')"_s.arg(values.join(u" || ascii_char(9) || "_s),
                                                                table.mid(1).join(u", "_s), table[0], table[1]);
    }
    // RDB$DATABASE has a single row, so the query returns one text: the tables' parts, separated
    // by blanks.
    return u"select "_s + hashes.join(u"\n || ' ' || "_s) + u"\nfrom RDB$DATABASE"_s;
}

QString userLoginSql()
{
    return u"select COD_UTENTE, IS_ADMIN, PASSWD from G_UTENTI\nwhere COD_UTENTE = :codUtente"_s;
}

QString userPasswordUpdateSql()
{
    return u"update G_UTENTI set PASSWD = :PASSWD where COD_UTENTE = :COD_UTENTE"_s;
}

QString administratorsWithPasswordSql()
{
    return u"select count(*) from G_UTENTI where IS_ADMIN = 'S' and PASSWD is not null and PASSWD <> ''"_s;
}

QString townsByPostalCodeSql()
{
    return u"select COMUNE, PROVINCIA from COMUNI where CAP in(:CAP, :CAP_ZONA)"_s;
}

} // namespace rovenzia::sql
