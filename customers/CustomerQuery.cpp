#include "customers/CustomerQuery.h"

#include "core/cvUtils.h"

using namespace Qt::StringLiterals;

namespace customers {

// ---- customer search and stock list

namespace {

// A pattern condition: both sides in capitals through the database, so
// accented letters match too; the pattern is a parameter with the % added.
QString likeCondition(const QString &column, const QString &param)
{
    return u" and UPPER(%1) like UPPER(CAST(:%2 AS VARCHAR(512)))"_s.arg(column, param);
}

} // namespace

QString customerOrderBy(const QString &field, bool ascending)
{
    return u"ORDER BY "_s + field + (ascending ? QString() : u" DESC"_s);
}

CustomerSearch customerSearchSql(const CustomerFilter &filter, const QString &orderBy)
{
    QString conditions;
    QVariantMap params;
    if (!filter.code.isEmpty()) {
        conditions += u" and CODICE_CLIENTE = :CODICE_CLIENTE"_s;
        params.insert(u"CODICE_CLIENTE"_s, PadLeft(filter.code, u'0', 5));
    }
    const auto addLike = [&](const QString &text, const QString &column) {
        if (text.isEmpty())
            return;
        conditions += likeCondition(column, column);
        params.insert(column, u'%' + text + u'%');
    };
    addLike(filter.companyName, u"RAGIONE_SOCIALE"_s);
    addLike(filter.address, u"INDIRIZZO"_s);
    addLike(filter.town, u"LOCALITA"_s);
    if (!filter.plate.isEmpty()) {
        conditions += u" and CODICE_CLIENTE in(select distinct CODICE_CLIENTE from VEICOLI where UPPER(TARGA) like "
                      u"UPPER(CAST(:TARGA AS VARCHAR(512))))"_s;
        params.insert(u"TARGA"_s, u'%' + filter.plate + u'%');
    }
    if (!filter.tyreTypeCode.isEmpty()) {
        conditions += u" and CODICE_CLIENTE in(select distinct(codice_cliente) from veicoli inner join gomme on "
                      u"veicoli.TARGA = gomme.TARGA where gomme.COD_TIPO_GOMME = :COD_TIPO_GOMME)"_s;
        params.insert(u"COD_TIPO_GOMME"_s, filter.tyreTypeCode);
    }
    return {u"select * from CLIENTI where (1=1) \n"_s + conditions + u'\n' + orderBy, params};
}

const QStringList &customerDeleteSql()
{
    static const QStringList statements{
        u"delete from CAMBIO_GOMME where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from GOMME where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from VEICOLI where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from CLIENTI where CODICE_CLIENTE = :codCli"_s,
    };
    return statements;
}

// ---- customer editors and vehicles

// ---- change-over and tyre-set editor

} // namespace customers
