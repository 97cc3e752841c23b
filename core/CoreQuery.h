#pragma once

#include <QString>
#include <QStringList>

// The SQL of the application context: lookup tables, users and towns. Every
// value is a bound parameter; table and column names come from the program.
namespace rovenzia::sql {

struct TableStatements
{
    QString select, insert, modify, remove;
};

// The statements of a lookup table whose key may change: the row is found by
// its old key value. The first field is the key.
TableStatements lookupTableStatements(const QString &table, const QStringList &fields);

// One text that changes whenever a row of one of the lookup tables is added,
// changed or deleted: per table (table name, then its fields, key first), in
// the order given, a hash of its rows, the tables' hashes separated by blanks.
// A few rows each: the server reads them all in one round trip.
QString lookupFingerprintsSql(const QList<QStringList> &tables);

// COD_UTENTE, IS_ADMIN, PASSWD of one user. :codUtente.
QString userLoginSql();
// Stores a user's password hash. :PASSWD, :COD_UTENTE.
QString userPasswordUpdateSql();
// COUNT of administrators with a password.
QString administratorsWithPasswordSql();
// COMUNE, PROVINCIA of a postal code or of its zone ("200xx"). :CAP, :CAP_ZONA.
QString townsByPostalCodeSql();

} // namespace rovenzia::sql
