#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace db {

class Database;
class DataSet;
class Statement;

// Several statements that must succeed or fail together: one short write
// transaction (read committed, record versions, no wait) committed hard at
// the end of the outermost unit. An inner unit is a savepoint of the outer
// one. A unit left without commit() (an exception) takes back what it did.
// Nothing else writes: every post, delete, procedure call and statement runs
// in the open unit, or in a unit of its own committed at once.
class UnitOfWork
{
public:
    explicit UnitOfWork(Database &database);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;
    void commit();

private:
    friend class Statement;
    enum class Nesting { Savepoint, Join };
    UnitOfWork(Database &database, Nesting nesting);
    void rollback() noexcept;

    Database &m_database;
    QString m_savepoint; // an inner unit's
    quint64 m_generation = 0;
    bool m_done = false;
};

// The connection. A database name without a host is opened through the
// embedded engine only; "host:path" through a server only, within the
// connect timeout.
//
// Cursors read in one read-only read-committed transaction, which holds
// back no garbage collection however long the program stays connected;
// writes go through units of work (above).
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    void setUserName(const QString &user) { m_userName = user; }
    void setPassword(const QString &password) { m_password = password; }
    // Seconds a connect to a server may take, handshake included.
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    static bool isRemoteName(const QString &databaseName);

    void open();
    // Posts every dataset's pending edit first: a refused post throws and the
    // connection stays open. An open unit of work is rolled back.
    void close();
    // The end of the run (a termination signal): pending edits are dropped,
    // an open unit of work is rolled back, the connection closes, and any
    // later use is cancelled silently (rovenzia::SilentAbort).
    void shutDown();
    bool isConnected() const { return m_attachment != nullptr; }
    void ensureConnected(); // connects on demand with the last parameters

    // Runs a statement that returns no rows (or one row of outputs, which are
    // given back by name), in the open unit of work or committed at once.
    QVariantMap execute(const QString &sql, const QVariantMap &params = {});
    // First column of the first row of a query, or an invalid QVariant; read
    // inside the open unit of work, when there is one.
    QVariant selectValue(const QString &sql, const QVariantMap &params = {});

    bool inUnitOfWork() const { return m_work != nullptr; }

    // Internal to the dataset layer.
    Firebird::IAttachment *attachment();
    Firebird::ITransaction *readTransaction();
    Firebird::ITransaction *workTransaction() const { return m_work; }
    void registerDataSet(DataSet *dataSet);
    void unregisterDataSet(DataSet *dataSet);
    // The server or the engine ended the connection under us: the handles
    // are dropped and the next use connects again.
    void connectionLost();

signals:
    void connected();
    void disconnected();

private:
    friend class UnitOfWork;
    void beginWork();
    void endWork(bool commit);
    void releaseHandles(bool orderly);

    QString m_databaseName;
    QString m_userName = QStringLiteral("SYSDBA");
    QString m_password;
    int m_connectTimeout = 10;
    bool m_shutDown = false;
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_read = nullptr;
    Firebird::ITransaction *m_work = nullptr;
    int m_workDepth = 0;
    int m_savepointCounter = 0;
    quint64 m_workGeneration = 0; // a new one per write transaction
    std::vector<DataSet *> m_dataSets;
};

} // namespace db
