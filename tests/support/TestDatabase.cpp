/*
 * Sets up a Firebird database for each test by copying a template file into a fresh temporary
 * folder. TestDatabase opens the copy by its path, so further connections and other processes can
 * attach the same file. ServerDatabase first makes sure the shared Firebird server runs, then
 * connects over TCP with the credentials the run calls for, SYSDBA or the owner user. Both keep
 * one connection for exec and value and close it before the folder is removed.
 */
#include "tests/support/TestDatabase.h"

#include "tests/support/FirebirdServer.h"

#include <QDir>
#include <QFile>

namespace testsupport {

TestDatabase::TestDatabase()
    : m_dir(QDir::tempPath() + QStringLiteral("/rovenzia-db-XXXXXX"))
{
    m_path = m_dir.path() + QStringLiteral("/ROVENZIA.FDB");
    // Throws when the copy fails, so a test never runs against a missing file.
    if (!QFile::copy(QStringLiteral(ROVENZIA_TEST_TEMPLATE_DB), m_path))
        throw std::runtime_error("cannot copy the template database");
    // The copy is made readable and writable by its owner, whatever mode the template had.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(m_path);
    m_database->open();
}

TestDatabase::~TestDatabase()
{
    // The connection closes before m_dir removes the folder that holds the database file.
    m_database.reset();
}

std::unique_ptr<db::Database> TestDatabase::secondConnection() const
{
    auto other = std::make_unique<db::Database>();
    other->setDatabaseName(m_path);
    other->open();
    return other;
}

void TestDatabase::exec(const QString &sql, const QVariantMap &params)
{
    m_database->execute(sql, params); // committed at once
}

QVariant TestDatabase::value(const QString &sql, const QVariantMap &params)
{
    return m_database->selectValue(sql, params);
}

ServerDatabase::ServerDatabase()
    : m_dir(QDir::tempPath() + QStringLiteral("/rovenzia-srvdb-XXXXXX"))
{
    // Called for its side effect, so the server is running before the copy is attached through it.
    FirebirdServer::shared(); // started before the first database
    m_file = m_dir.path() + QStringLiteral("/ROVENZIA.FDB");
    // The owner run copies a template made by the program's own user, so that user owns the
    // database.
    const QString templateFile = ownerRun() ? QStringLiteral(ROVENZIA_TEST_OWNER_TEMPLATE_DB)
                                            : QStringLiteral(ROVENZIA_TEST_TEMPLATE_DB);
    if (!QFile::copy(templateFile, m_file))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_database = connect();
}

ServerDatabase::~ServerDatabase()
{
    m_database.reset();
}

QString ServerDatabase::remoteName() const
{
    return FirebirdServer::shared().remoteName(m_file);
}

bool ServerDatabase::ownerRun()
{
    return qEnvironmentVariable("ROVENZIA_SERVER_USER") == QStringLiteral("owner");
}

QString ServerDatabase::userName() const
{
    // The same ROVENZIA_SERVER_USER check picks the user here, the password below and the template
    // in the constructor, so the three always match.
    return ownerRun() ? FirebirdServer::OwnerUser : QStringLiteral("SYSDBA");
}

QString ServerDatabase::password() const
{
    return ownerRun() ? FirebirdServer::shared().ownerPassword() : FirebirdServer::shared().password();
}

std::unique_ptr<db::Database> ServerDatabase::connect() const
{
    auto connection = std::make_unique<db::Database>();
    connection->setDatabaseName(remoteName());
    connection->setUserName(userName());
    connection->setPassword(password());
    // A fresh server's first answer takes more than the program's ten
    // seconds on a loaded machine (it is reported as a rejected connection);
    // the test's own connections wait longer, and warm it for the program's.
    connection->setConnectTimeout(60);
    connection->open();
    return connection;
}

void ServerDatabase::exec(const QString &sql, const QVariantMap &params)
{
    m_database->execute(sql, params);
}

QVariant ServerDatabase::value(const QString &sql, const QVariantMap &params)
{
    return m_database->selectValue(sql, params);
}

} // namespace testsupport
