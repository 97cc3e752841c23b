#pragma once

#include <QString>
#include <QVariantMap>

// The SQL of the customer, vehicle, tyre-set and change-over windows. Every
// value typed or chosen by the user is a bound parameter, never text in the
// SQL.
namespace customers {

// ---- customer search and stock list

// ---- customer editors and vehicles

// The customer detail's one row: the customer whose code equals :CODICE,
// compared without regard to case.
QString customerDetailSql();

// The vehicles of the customer :codCLiente.
QString vehiclesSql();
// The set mounted on the plate :targa, and the set stored for it.
QString mountedSetSql();
QString storedSetSql();
// How many vehicles have the plate :TARGA, of any customer (CONTA).
QString plateCountSql();

// ---- change-over and tyre-set editor

} // namespace customers
