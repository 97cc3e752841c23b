#pragma once

#include "database/Database.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A fresh copy of the template database (built from database/schema.sql) in
// a temporary folder, and a connection to it.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    db::Database &database() { return *m_database; }
    QString path() const { return m_path; }
    // A second, independent connection to the same file (another workstation).
    std::unique_ptr<db::Database> secondConnection() const;
    // Runs SQL through its own statement, committed at once (fixture rows).
    void exec(const QString &sql, const QVariantMap &params = {});
    QVariant value(const QString &sql, const QVariantMap &params = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Database> m_database;
};

// A fresh copy of the template on this test process's Firebird server
// (FirebirdServer::shared()), reached over TCP on 127.0.0.1, and a
// connection to it: the way a workshop with several workstations runs.
// Connected as SYSDBA; in the owner run (ROVENZIA_SERVER_USER=owner, set by
// the build for a second run of the server tests) as the program's own user,
// who made the database and so owns it, as the README sets a workshop up.
class ServerDatabase
{
public:
    static bool ownerRun();

    ServerDatabase();
    ~ServerDatabase();
    db::Database &database() { return *m_database; }
    // The file on the server, and the name a client attaches ("127.0.0.1/PORT:file").
    QString file() const { return m_file; }
    QString remoteName() const;
    // Whom the workstations log in as, and the password.
    QString userName() const;
    QString password() const;
    // A connection of its own to the same database (for reading back what
    // the other workstations committed).
    std::unique_ptr<db::Database> connect() const;
    void exec(const QString &sql, const QVariantMap &params = {});
    QVariant value(const QString &sql, const QVariantMap &params = {});

private:
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<db::Database> m_database;
};

// GoogleTest fixture with a fresh database per test.
class DatabaseTest : public ::testing::Test
{
protected:
    TestDatabase testDb;
    db::Database &database() { return testDb.database(); }
};

} // namespace testsupport
