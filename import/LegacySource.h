#pragma once

#include "import/ValueConversion.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QAbstractTableModel;

namespace legacy {

struct SourceTable;

// What the connection fields hold.
struct ConnectionSettings
{
    QString provider; // an installed ODBC driver's name
    QString server;
    QString user;
    QString password;
    QString catalog;
};

// The ODBC drivers unixODBC knows, FreeTDS (the SQL Server driver) first,
// the others in the order they are registered.
QStringList installedDrivers();
bool isFreeTds(const QString &provider);

enum class Password { Real, Masked };
// The ODBC connection string, "Driver={…};Server=…;UID=…;PWD=…;Database=…;".
// The real one needs server, user and password, the masked one server and
// user; without them it is the empty text. An empty catalog is left out.
// A value holding ';', '{', '}' or outer blanks is put in braces: with a '}'
// doubled as ODBC has it, but for FreeTDS, whose parser ends a braced value
// at the first "};" and keeps "}}" as two characters, left single; a value
// holding "};" cannot be written for FreeTDS at all, and gives the empty text.
QString connectionString(const ConnectionSettings &settings, Password password);
// False when a value holds what the driver's connection string cannot carry.
bool canWriteValues(const ConnectionSettings &settings);

// The earlier product's database, reached through ODBC (Qt's QODBC over
// unixODBC). One connection; the login waits at most the login timeout.
class LegacySource
{
public:
    static constexpr int DefaultLoginTimeout = 15; // seconds
    explicit LegacySource(int loginTimeout = DefaultLoginTimeout);
    ~LegacySource();
    LegacySource(const LegacySource &) = delete;
    LegacySource &operator=(const LegacySource &) = delete;

    // Throws rovenzia::Error with the driver's message.
    void open(const QString &connectionString);
    void close();
    bool isOpen() const;
    int loginTimeout() const { return m_loginTimeout; }

    // Throws rovenzia::Error when the table or one of its columns cannot be read.
    void checkTable(const SourceTable &table);
    // The table for a grid: rows are fetched as the view scrolls, and of
    // each value only as much as a cell shows.
    std::unique_ptr<QAbstractTableModel> tableModel(const SourceTable &table);
    qint64 rowCount(const SourceTable &table);

    class RowStream;
    // Reads a table forward, in the order the source gives, on a connection
    // of its own in a thread of its own, so that reading the source and
    // writing ours overlap; at most a few hundred rows wait in between.
    std::unique_ptr<RowStream> stream(const SourceTable &table);

private:
    QSqlQuery run(const QString &sql);

    QString m_name; // of the Qt connection
    QString m_connectionString;
    int m_loginTimeout;
};

class LegacySource::RowStream
{
public:
    RowStream(const QString &connectionString, int loginTimeout, const QString &sql, int columns);
    // Stops the reading; rows not taken are dropped.
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // The next row; false at the end. Throws rovenzia::Error with the
    // driver's message when the source failed. While it waits for the
    // source it calls `waiting` every tenth of a second, which may throw to
    // give up (the import's cancel).
    bool next(const std::function<void()> &waiting = {});
    const SourceValue &value(int column) const { return m_batch[m_position][static_cast<std::size_t>(column)]; }

private:
    using Batch = std::vector<std::vector<SourceValue>>;
    void read(const QString &connectionString, int loginTimeout, const QString &sql, int columns);
    bool deliver(Batch batch); // false when stopped
    void finish(const QString &error);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    bool m_finished = false;
    QString m_error;
    std::atomic<bool> m_stop{false};
    Batch m_batch; // the one being taken, on the caller's side
    std::size_t m_position = 0;
    std::thread m_thread;
};

// The driver's own words for an error of a QSqlDatabase or QSqlQuery.
QString driverMessage(const class QSqlError &error);

} // namespace legacy
