#pragma once

#include "import/ValueConversion.h"

#include <QList>
#include <QString>

// What the legacy import reads and writes: the fixed map of the twelve source
// tables onto ours, and every statement it runs, on both sides. Values always
// travel as bound parameters.
namespace legacy {

// A source column and the column of ours that receives it; an empty target
// means the column is shown but has nowhere to go.
struct Column
{
    QString source;
    QString target;
    TargetKind kind = TargetKind::Text; // what our column holds
};

struct SourceTable
{
    QString caption; // the tab
    QString name;    // the source table and ours
    QList<Column> columns;
    int keyColumn = 0; // the column that names a row in the error list

    bool isCounter() const; // NUMERATORE_CLIENTI: one row, updated
};

// The twelve tables in the order of the tabs.
const QList<SourceTable> &sourceTables();
// The tables "Importa gli archivi" copies, in order: the customer counter,
// customers, vehicles, tyre sets, tyre movements, appointments.
QList<int> archiveTables();

// ---- the source
QString sourceSelectSql(const SourceTable &table);
QString sourceCountSql(const SourceTable &table);

// ---- ours
// "INSERT INTO T (a,\nb) VALUES (:a,\n:b)"; for the counter
// "UPDATE NUMERATORE_CLIENTI SET ULTIMO_NUMERO = :ULTIMO_NUMERO".
QString targetSql(const SourceTable &table);
// Parameter names of targetSql, in column order.
QStringList targetParameters(const SourceTable &table);

// FOUND: how many customers have the code :CODICE_CLIENTE.
QString customerCountSql();

// A key our triggers take from a generator when an insert gives none.
struct GeneratedKey
{
    QString table;
    QString column;
    QString generator;
};
const QList<GeneratedKey> &generatedKeys();
// How far the table's highest key is ahead of its generator (null: empty table).
QString generatorLagSql(const GeneratedKey &key);
// Moves the generator on by :STEP.
QString generatorAdvanceSql(const GeneratedKey &key);

} // namespace legacy
