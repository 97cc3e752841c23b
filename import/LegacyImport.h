#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace db {
class Database;
}

namespace legacy {

class LegacySource;
struct SourceTable;

struct ImportProgress
{
    QString table;
    qint64 rows = 0;  // copied so far (refused ones included)
    qint64 total = 0; // in the source table
};

// Copies source tables into our database.
//
// One run is one write transaction, committed when every table is copied:
// a cancel or a failure leaves our database as it was. The customer counter
// is a generator, outside any transaction: the source's value is written
// once the rest is committed. A row our database
// refuses (a key that exists, a value that does not fit) is reported and
// the copy goes on: a refused statement leaves nothing behind in Firebird,
// so the transaction stays sound without a savepoint per row. Rows are
// streamed from the source; nothing grows with the table but the list of
// refused rows.
class LegacyImport
{
public:
    LegacyImport(db::Database &target, LegacySource &source);

    // Told when a table starts and ends and every ~100 ms in between;
    // answering false cancels the run.
    std::function<bool(const ImportProgress &)> progress;
    // "Errore Tabella: CLIENTI - <the database's message>", one line per refused row.
    std::function<void(const QString &line)> refused;

    // The tables are indexes into sourceTables(). False when cancelled.
    // Any other failure throws rovenzia::Error; nothing is kept either way.
    bool run(const QList<int> &tables);

private:
    struct Cancelled
    {
    };
    void copyTable(const SourceTable &table);
    // The code of ours for an appointment's customer number, as customer
    // codes are written (five digits, zeros on the left); null for none.
    // Empty when no customer has that code.
    std::optional<QVariant> appointmentCustomer(const QVariant &number);
    void writeCounter();
    void catchUpGenerators();
    void report(const ImportProgress &state);

    db::Database &m_target;
    LegacySource &m_source;
    bool m_counterRead = false;
    QVariant m_counter; // the source's last counter row
};

} // namespace legacy
