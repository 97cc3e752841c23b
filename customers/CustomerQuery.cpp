#include "customers/CustomerQuery.h"

using namespace Qt::StringLiterals;

namespace customers {

// ---- customer search and stock list

// ---- customer editors and vehicles

QString customerDetailSql()
{
    return u"select * from CLIENTI where UPPER(CODICE_CLIENTE) = UPPER(CAST(:CODICE AS VARCHAR(20)))"_s;
}

QString vehiclesSql()
{
    return u"select * from VEICOLI where CODICE_CLIENTE = :codCLiente"_s;
}

QString mountedSetSql()
{
    return u"select * from GOMME where TARGA = :targa and FLG_MONTATE = 'S'"_s;
}

QString storedSetSql()
{
    return u"select * from GOMME \n where TARGA = :targa \n and FLG_STOCK = 'S'"_s;
}

QString plateCountSql()
{
    return u"select count(*) as CONTA from VEICOLI \n where TARGA = :TARGA"_s;
}

// ---- change-over and tyre-set editor

} // namespace customers
