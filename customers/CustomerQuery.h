#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The SQL of the customer, vehicle, tyre-set and change-over windows. Every
// value typed or chosen by the user is a bound parameter, never text in the
// SQL.
namespace customers {

// ---- customer search and stock list

// The customer search's filters as typed: a filter counts when its text is
// not empty; nothing is trimmed.
struct CustomerFilter
{
    QString code;                              // padded to five digits with zeros
    QString companyName, address, town, plate; // parts of the text, any case
    QString tyreTypeCode;                      // of a tyre set mounted on one of the vehicles
};

struct CustomerSearch
{
    QString sql;
    QVariantMap params;
};

// The order line of the customer search: "ORDER BY field", "DESC" added
// when not ascending.
QString customerOrderBy(const QString &field, bool ascending = true);
// Every customer the filters match, in the order of `orderBy`.
CustomerSearch customerSearchSql(const CustomerFilter &filter, const QString &orderBy);
// Deleting a customer with its vehicles, their tyre sets and change-overs,
// in this order; the code is the parameter :codCli.
const QStringList &customerDeleteSql();

// ---- customer editors and vehicles

// The customer detail's one row: the customer whose code equals :CODICE,
// compared without regard to case.
QString customerDetailSql();

// The vehicles of the customer :codCLiente.
QString vehiclesSql();

// ---- change-over and tyre-set editor

// Every plate of the registry with its customer's name: TARGA, RAGIONE_SOCIALE.
QString changeOverPlatesSql();
// The vehicles of the customer :codCliente.
QString changeOverVehiclesSql();
// The customer :codCliente, every column.
QString changeOverCustomerSql();
// The set mounted on the plate :targa, every column.
QString mountedSetSql();
// The set stored for the plate :targa, every column.
QString storedSetSql();
// The free stock sets that fit the vehicle, NUOVO_USATO 'N' new or 'U' used:
// either of the type and size :codTipo, :codLarghezza, :codAltezza,
// :codRaggio or of :codTipo2, :codLarghezza2, :codAltezza2, :codRaggio2.
QString compatibleStockSetsSql();
// The customer (CODICE_CLIENTE) the plate :targa belongs to.
QString plateOwnerSql();

// One tyre set, every column, by its key :idTreno.
QString tyreSetSql();
// What another set of the same plate may not share with the one edited.
enum class TyreSetClash {
    SameState, // :flgStock and :flgMontate
    SameType,  // :tipo
};
// CNT, the sets of the plate :targa that clash; with `otherThanLoaded` the
// set :idTreno itself is left out.
QString clashingTyreSetCountSql(TyreSetClash clash, bool otherThanLoaded);

} // namespace customers
