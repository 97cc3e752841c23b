#include "customers/CustomerQuery.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace customers {

// ---- customer search and stock list

// ---- customer editors and vehicles

// ---- change-over and tyre-set editor

QString changeOverPlatesSql()
{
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
    QStringList sql{u"select count(*) as CNT from GOMME "_s, u" where TARGA = :targa"_s};
    if (clash == TyreSetClash::SameState)
        sql << u"   and FLG_STOCK = :flgStock"_s << u"   and FLG_MONTATE = :flgMontate"_s;
    else
        sql << u"   and COD_TIPO_GOMME = :tipo"_s;
    if (otherThanLoaded)
        sql << u"   and ID_TRENO_GOMMA <> :idTreno"_s;
    return sql.join(u'\n');
}

} // namespace customers
