#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>

namespace testsupport {

TestDatabase::TestDatabase()
    : m_dir(QDir::tempPath() + QStringLiteral("/rovenzia-db-XXXXXX"))
{
    m_path = m_dir.path() + QStringLiteral("/ROVENZIA.FDB");
    if (!QFile::copy(QStringLiteral(ROVENZIA_TEST_TEMPLATE_DB), m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(m_path);
    m_database->open();
}

TestDatabase::~TestDatabase()
{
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

} // namespace testsupport
