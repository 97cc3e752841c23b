/*
 * Builds the SQL text, and for the customer search the bound values too, used by the customer,
 * vehicle, tyre-set and change-over windows; no function here touches the database. The customer
 * search starts from a constant (1=1) and appends one " and …" condition per non-empty filter,
 * collecting each value in a map keyed by its placeholder name. customerOrderBy yields the line
 * customerSearchSql appends last. The delete statements come as a list to be run in order, and
 * clashingTyreSetCountSql assembles its conditions from the clash kind asked for.
 */
#include "customers/CustomerQuery.h"

#include "core/cvUtils.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace customers {

// ---- customer search and stock list

namespace {

// A pattern condition: both sides in capitals through the database, so
// accented letters match too; the pattern is a parameter with the % added.
QString likeCondition(const QString &column, const QString &param)
{
    // The column name doubles as the parameter name, so for RAGIONE_SOCIALE this yields " and
    // UPPER(RAGIONE_SOCIALE) like UPPER(CAST(:RAGIONE_SOCIALE AS VARCHAR(512)))".
    return u" and UPPER(%1) like UPPER(CAST(:%2 AS VARCHAR(512)))"_s.arg(column, param);
}

} // namespace

QString customerOrderBy(const QString &field, bool ascending)
{
    // With field CODICE_CLIENTE and ascending false the result is "ORDER BY CODICE_CLIENTE DESC";
    // ascending adds nothing and leaves the database's default order.
    return u"ORDER BY "_s + field + (ascending ? QString() : u" DESC"_s);
}

CustomerSearch customerSearchSql(const CustomerFilter &filter, const QString &orderBy)
{
    QString conditions;
    QVariantMap params;
    // The code is compared exactly, not as a pattern, after PadLeft pads it on the left with '0'
    // to five characters.
    if (!filter.code.isEmpty()) {
        conditions += u" and CODICE_CLIENTE = :CODICE_CLIENTE"_s;
        params.insert(u"CODICE_CLIENTE"_s, PadLeft(filter.code, u'0', 5));
    }
    // Each non-empty text filter adds one condition and one parameter named after its column,
    // wrapped in % so it matches anywhere: town "mil" binds "%mil%" to :LOCALITA.
    const auto addLike = [&](const QString &text, const QString &column) {
        if (text.isEmpty())
            return;
        conditions += likeCondition(column, column);
        params.insert(column, u'%' + text + u'%');
    };
    addLike(filter.companyName, u"RAGIONE_SOCIALE"_s);
    addLike(filter.address, u"INDIRIZZO"_s);
    addLike(filter.town, u"LOCALITA"_s);
    // Keeps customers owning at least one vehicle whose plate contains the text; the outer query
    // reads CLIENTI alone, so a customer with several matching vehicles still appears once.
    if (!filter.plate.isEmpty()) {
        conditions += u" and CODICE_CLIENTE in(select distinct CODICE_CLIENTE from VEICOLI where UPPER(TARGA) like "
                      u"UPPER(CAST(:TARGA AS VARCHAR(512))))"_s;
        params.insert(u"TARGA"_s, u'%' + filter.plate + u'%');
    }
    // Matches the type of any GOMME row joined by plate to one of the customer's vehicles,
    // compared exactly rather than as a pattern.
    if (!filter.tyreTypeCode.isEmpty()) {
        conditions += u" and CODICE_CLIENTE in(select distinct(codice_cliente) from veicoli inner join gomme on "
                      u"veicoli.TARGA = gomme.TARGA where gomme.COD_TIPO_GOMME = :COD_TIPO_GOMME)"_s;
        params.insert(u"COD_TIPO_GOMME"_s, filter.tyreTypeCode);
    }
    // With no filter set, only (1=1) remains and every customer is returned in orderBy's order.
    return {u"select * from CLIENTI where (1=1) \n"_s + conditions + u'\n' + orderBy, params};
}

const QStringList &customerDeleteSql()
{
    // Dependent rows go first: change-overs and tyre sets are found through the customer's
    // vehicles, so they must be deleted while those VEICOLI rows still exist, and CLIENTI goes
    // last. The list is built once and shared by every call.
    static const QStringList statements{
        u"delete from CAMBIO_GOMME where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from GOMME where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from VEICOLI where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from CLIENTI where CODICE_CLIENTE = :codCli"_s,
    };
    return statements;
}

// ---- customer editors and vehicles

QString customerDetailSql()
{
    // UPPER on both sides makes "ab001" find the code "AB001".
    return u"select * from CLIENTI where UPPER(CODICE_CLIENTE) = UPPER(CAST(:CODICE AS VARCHAR(20)))"_s;
}

QString vehiclesSql()
{
    return u"select * from VEICOLI where CODICE_CLIENTE = :codCLiente"_s;
}

// ---- change-over and tyre-set editor

QString changeOverPlatesSql()
{
    // An inner join, so a vehicle whose customer code matches no customer is left out.
    return u"select V.TARGA, C.RAGIONE_SOCIALE\n"
           "  from VEICOLI V\n"
           " inner join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s;
}

QString changeOverVehiclesSql()
{
    return u"select CODICE_CLIENTE, TARGA, MARCA, MODELLO, COD_TIPO_GOMME\n"
           "  from VEICOLI \n"
           " where CODICE_CLIENTE = :codCliente"_s;
}

QString changeOverCustomerSql()
{
    return u"select * from CLIENTI where CODICE_CLIENTE = :codCliente"_s;
}

QString mountedSetSql()
{
    return u"select * from GOMME where TARGA = :targa and FLG_MONTATE = 'S'"_s;
}

QString storedSetSql()
{
    return u"select * from GOMME where TARGA = :targa and FLG_STOCK = 'S'"_s;
}

QString compatibleStockSetsSql()
{
    // A set is free when TARGA is null or empty (COALESCE turns null into ''), it is in stock and
    // it has no disposal date. It fits when it matches either type-and-size combination, each
    // bound separately. NUOVO_USATO is 'N' while DATA_USATO is null.
    return u"select ID_TRENO_GOMMA, COD_TIPO_GOMME, COD_MARCA, \n"
           "          COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_CATEGORIA, \n"
           "          UBICAZIONE, UBICAZIONE_2, DATA_USATO, \n"
           "          case when DATA_USATO is null then 'N' else 'U' end as NUOVO_USATO\n"
           "  from GOMME\n"
           " where COALESCE(TARGA, '') = ''\n"
           "   and FLG_STOCK = 'S'\n"
           "   and DATA_SMALTIMENTO is null\n"
           "   and (\n"
           "        ( COD_TIPO_GOMME = :codTipo and COD_LARGHEZZA = :codLarghezza and COD_ALTEZZA = :codAltezza and COD_RAGGIO = :codRaggio)\n"
           "        or\n"
           "        ( COD_TIPO_GOMME = :codTipo2 and  COD_LARGHEZZA = :codLarghezza2 and COD_ALTEZZA = :codAltezza2 and COD_RAGGIO = :codRaggio2)\n"
           "   )\n"
           " order by COD_TIPO_GOMME"_s;
}

QString plateOwnerSql()
{
    return u"select CODICE_CLIENTE from VEICOLI \n where TARGA = :targa"_s;
}

QString tyreSetSql()
{
    return u"select * from GOMME where ID_TRENO_GOMMA = :idTreno"_s;
}

QString clashingTyreSetCountSql(TyreSetClash clash, bool otherThanLoaded)
{
    // The parts are joined with newlines. With SameState and otherThanLoaded the caller must bind
    // targa, flgStock, flgMontate and idTreno; with SameType and no exclusion, only targa and
    // tipo.
    QStringList sql{u"select count(*) as CNT from GOMME "_s, u" where TARGA = :targa"_s};
    if (clash == TyreSetClash::SameState)
        sql << u"   and FLG_STOCK = :flgStock"_s << u"   and FLG_MONTATE = :flgMontate"_s;
    else
        sql << u"   and COD_TIPO_GOMME = :tipo"_s;
    // A set not yet saved has no key to leave out, so both the condition and its :idTreno
    // parameter are omitted.
    if (otherThanLoaded)
        sql << u"   and ID_TRENO_GOMMA <> :idTreno"_s;
    return sql.join(u'\n');
}

} // namespace customers
