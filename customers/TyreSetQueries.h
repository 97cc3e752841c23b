#pragma once

#include <QString>

// Small queries the tyre-set windows share; every value is a bound parameter.
namespace tyresets {

// One row, COUNT, when :targa names a vehicle of the registry.
inline QString vehicleCountSql()
{
    return QStringLiteral("select count(*) from VEICOLI where TARGA = :targa");
}

// The columns of a set that say where it belongs: plate, state and type. :idTreno.
inline QString setPlacementSql()
{
    return QStringLiteral("select TARGA, FLG_STOCK, FLG_MONTATE, COD_TIPO_GOMME from GOMME "
                          "where ID_TRENO_GOMMA = :idTreno");
}

// The latest mounting and removal dates of a set on a plate (DATA_MONT,
// DATA_SMONT), its disposed movements aside. :Targa, :Id_Treno_Gomma.
inline QString movementDatesSql()
{
    return QStringLiteral("select max(DATA_MONTAGGIO) as DATA_MONT,\n"
                          "     max(DATA_SMONTAGGIO) as DATA_SMONT\n"
                          "from CAMBIO_GOMME\n"
                          "where TARGA = :Targa\n"
                          " and ID_TRENO_GOMMA = :Id_Treno_Gomma\n"
                          " and COALESCE(SMALTITE, 'N') = 'N'");
}

} // namespace tyresets
