#pragma once

#include <QStringList>
#include <QVariantMap>

namespace db {

class Database;

// Executes a stored procedure, in the open unit of work or committed at once
// (executed, not selected from). Its parameter list
// comes from the database; inputs and outputs are read by name ignoring case.
class StoredProc
{
public:
    explicit StoredProc(Database &database, const QString &name = QString());

    void setStoredProcName(const QString &name);
    QString storedProcName() const { return m_name; }

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const; // an input, or an output after execProc

    // Runs the procedure; an input never set is passed as null.
    void execProc();
    QVariantMap outputs() const { return m_outputs; }

private:
    void loadParameters();

    Database &m_database;
    QString m_name;
    QStringList m_inputNames;
    bool m_loaded = false;
    QVariantMap m_inputs;  // upper-case keys
    QVariantMap m_outputs; // upper-case keys
};

} // namespace db
