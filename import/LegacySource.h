#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlQueryModel;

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
    // The table for a grid: rows are fetched as the view scrolls.
    std::unique_ptr<QSqlQueryModel> tableModel(const SourceTable &table);
    qint64 rowCount(const SourceTable &table);

    // Reads a table forward, one row at a time, in the order the source
    // gives: nothing is kept but the current row.
    class Cursor
    {
    public:
        bool next();
        QVariant value(int column) const { return m_query.value(column); }

    private:
        friend class LegacySource;
        explicit Cursor(QSqlQuery query)
            : m_query(std::move(query))
        {
        }
        QSqlQuery m_query;
    };
    Cursor read(const SourceTable &table);

private:
    QSqlQuery run(const QString &sql);

    QString m_name; // of the Qt connection
    int m_loginTimeout;
};

// The driver's own words for an error of a QSqlDatabase or QSqlQuery.
QString driverMessage(const class QSqlError &error);

} // namespace legacy
