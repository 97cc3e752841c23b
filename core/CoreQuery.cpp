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
    return {u"SELECT * FROM %1\nORDER BY %2"_s.arg(table, key),
            u"insert into %1\n(%2)\nvalues\n(%3)"_s.arg(table, fields.join(u", "_s), params.join(u", "_s)),
            u"update %1\nset\n%2\nwhere\n%3 = :OLD_%3"_s.arg(table, sets.join(u",\n"_s), key),
            u"delete from %1\nwhere\n%2 = :OLD_%2"_s.arg(table, key)};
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
