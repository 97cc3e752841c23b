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

// ---- change-over and tyre-set editor

} // namespace customers
