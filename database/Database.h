#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace db {

class Database;
class DataSet;

// The one shared transaction: read committed, record versions, no wait;
// committed when the connection closes. Started on first use.
class Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_handle != nullptr; }
    void commitRetaining();
    void rollbackRetaining();
    void commit();
    void rollback();

    // Commits with retaining what has just succeeded, unless a UnitOfWork is
    // collecting several statements into one.
    void commitWork();

    Firebird::ITransaction *handle(); // starts the transaction when needed

private:
    friend class UnitOfWork;
    friend class Database;
    void end(bool commit);

    Database &m_database;
    Firebird::ITransaction *m_handle = nullptr;
    int m_unitDepth = 0;
    int m_savepointCounter = 0;
};

// Several statements that must succeed or fail together: a savepoint in the
// shared transaction, committed at the end of the outermost unit, rolled back
// to the savepoint when the unit is left by an exception.
class UnitOfWork
{
public:
    explicit UnitOfWork(Database &database);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;
    void commit();

private:
    Database &m_database;
    QString m_savepoint;
    bool m_done = false;
};

// The connection. A database name without a host is opened through the
// embedded engine; "host:path" through a server.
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

    void open();
    void close(); // commits the transaction first
    bool isConnected() const { return m_attachment != nullptr; }
    void ensureConnected(); // connects on demand with the last parameters

    Transaction &transaction() { return m_transaction; }

    // Runs a statement that returns no rows (or one row of outputs, which are
    // given back by name); commits with retaining after success.
    QVariantMap execute(const QString &sql, const QVariantMap &params = {});
    // First column of the first row of a query, or an invalid QVariant.
    QVariant selectValue(const QString &sql, const QVariantMap &params = {});

    // Runs after every successful connect.
    std::function<void()> afterConnect;

    Firebird::IAttachment *attachment();

    void registerDataSet(DataSet *dataSet);
    void unregisterDataSet(DataSet *dataSet);

signals:
    void connected();
    void disconnected();

private:
    QString m_databaseName;
    QString m_userName = QStringLiteral("SYSDBA");
    QString m_password;
    Firebird::IAttachment *m_attachment = nullptr;
    Transaction m_transaction;
    std::vector<DataSet *> m_dataSets;
};

} // namespace db
