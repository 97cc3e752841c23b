#pragma once

// The ODBC side of the legacy-import tests and bench: the driver libraries of
// this machine, registered in a private odbcinst.ini, and SQLite fixture
// databases built from a script through the SQLite ODBC driver. Header-only,
// so the bench uses it without the test framework.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <stdexcept>

namespace testsupport {

// The full path of an ODBC driver library ("libsqlite3odbc.so"), looked for
// where distributions keep them (the multiarch folders included); empty
// when the machine has none.
inline QString odbcDriverLibrary(const QString &fileName)
{
    QStringList folders;
    for (const QString &root :
         {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64"), QStringLiteral("/usr/local/lib")}) {
        folders << root + QStringLiteral("/odbc") << root;
        for (const QString &sub : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << root + u'/' + sub + QStringLiteral("/odbc") << root + u'/' + sub;
    }
    for (const QString &folder : folders) {
        const QString path = folder + u'/' + fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// Registers "FreeTDS" and "SQLite3" in an odbcinst.ini of `folder` and points
// unixODBC at it (ODBCSYSINI). unixODBC reads the variable once per process:
// call this before the first ODBC call.
inline void registerOdbcDrivers(const QString &folder)
{
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/odbcinst.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("odbcinst.ini cannot be written");
    const QString tds = odbcDriverLibrary(QStringLiteral("libtdsodbc.so"));
    const QString sqlite = odbcDriverLibrary(QStringLiteral("libsqlite3odbc.so"));
    QString text;
    if (!tds.isEmpty())
        text += QStringLiteral("[FreeTDS]\nDescription=TDS driver\nDriver=%1\n\n").arg(tds);
    if (!sqlite.isEmpty())
        text += QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n\n").arg(sqlite);
    ini.write(text.toUtf8());
    ini.close();
    QFile(folder + QStringLiteral("/odbc.ini")).open(QIODevice::WriteOnly | QIODevice::Truncate);
    qputenv("ODBCSYSINI", folder.toUtf8());
}

// An SQLite database file reached through the registered SQLite ODBC driver.
class SqliteOdbcFile
{
public:
    explicit SqliteOdbcFile(const QString &file)
        : m_name(QStringLiteral("sqlite-fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(QStringLiteral("Driver={SQLite3};Database=%1;").arg(file));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~SqliteOdbcFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    SqliteOdbcFile(const SqliteOdbcFile &) = delete;
    SqliteOdbcFile &operator=(const SqliteOdbcFile &) = delete;

    void exec(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in ") + sql).toStdString());
    }
    // Statements end with ";" at the end of a line; "--" lines are comments.
    void runScript(const QString &script) const
    {
        QString statement;
        for (const QString &line : script.split(u'\n')) {
            if (line.trimmed().startsWith(QStringLiteral("--")))
                continue;
            statement += line + u'\n';
            if (line.trimmed().endsWith(u';')) {
                exec(statement.trimmed().chopped(1));
                statement.clear();
            }
        }
        if (!statement.trimmed().isEmpty())
            exec(statement);
    }
    QVariant value(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next())
            throw std::runtime_error(q.lastError().text().toStdString());
        return q.value(0);
    }

private:
    QString m_name;
};

} // namespace testsupport
