/*
 * Reads query results straight through ODBC's wide-character calls on the handle beneath a Qt
 * connection. The constructor allocates a statement on that handle, executes the SQL and collects
 * the column labels. next() fetches a row, and values() then pulls each of its columns as UTF-16
 * text, so values() belongs after a next() that returned true. A failing call throws with the
 * driver's diagnostic records joined on one line.
 */
#include "import/OdbcRows.h"

#include "platform/Errors.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sql.h>
#include <sqlext.h>

#include <iterator>

using namespace Qt::StringLiterals;

namespace legacy {

namespace {

// The buffers are read as char16_t, which holds only when SQLWCHAR is two bytes.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's wide characters are UTF-16");

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList messages;
    SQLWCHAR state[6];
    SQLWCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Records are numbered from 1; at most nine are joined by spaces.
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        const SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)),
                                           &length);
        if (!SQL_SUCCEEDED(r))
            break;
        // The length is in characters and may exceed the buffer when a message was cut, so it is
        // clamped to the 1023 that fit before the null.
        messages.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                                           std::min<qsizetype>(length, qsizetype(std::size(text)) - 1))
                            .trimmed());
    }
    return messages.isEmpty() ? u"Errore del driver ODBC"_s : messages.join(u' ');
}

void check(SQLRETURN r, SQLHSTMT statement)
{
    if (!SQL_SUCCEEDED(r))
        throw rovenzia::Error(diagnostics(SQL_HANDLE_STMT, statement));
}

} // namespace

void *odbcConnectionHandle(const QString &qtConnectionName)
{
    if (!QSqlDatabase::contains(qtConnectionName))
        return nullptr;
    const QSqlDatabase db = QSqlDatabase::database(qtConnectionName, false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // A handle of any other type gives null rather than a wrong pointer.
    return handle.metaType() == QMetaType::fromType<void *>() ? handle.value<void *>() : nullptr;
}

OdbcRows::OdbcRows(void *connection, const QString &sql)
{
    if (!connection)
        throw rovenzia::Error(u"Connessione al database di origine non aperta"_s);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
        throw rovenzia::Error(diagnostics(SQL_HANDLE_DBC, connection));
    m_statement = statement;
    std::u16string text = sql.toStdU16String();
    try {
        // The UTF-16 copy lives through the call, and its length is passed in characters.
        check(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR *>(text.data()), SQLINTEGER(text.size())), statement);
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(statement, &columns), statement);
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            SQLWCHAR name[256];
            SQLSMALLINT length = 0;
            check(SQLColAttributeW(statement, SQLUSMALLINT(c), SQL_DESC_LABEL, name, sizeof name, &length, nullptr),
                  statement);
            m_names.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                              std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255)));
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the statement is freed here.
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        throw;
    }
}

OdbcRows::~OdbcRows()
{
    SQLFreeStmt(m_statement, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
}

bool OdbcRows::next()
{
    const SQLRETURN r = SQLFetch(m_statement);
    // Anything else that succeeds, SQL_SUCCESS_WITH_INFO included, counts as a row.
    if (r == SQL_NO_DATA)
        return false;
    check(r, m_statement);
    return true;
}

std::vector<SourceValue> OdbcRows::values(qsizetype maxChars)
{
    // Room for the bound and the driver's terminating null.
    m_buffer.resize(static_cast<std::size_t>(maxChars) + 1);
    // Example: maxChars 200 gives 201 characters, or 402 bytes.
    const auto bytes = static_cast<SQLLEN>(m_buffer.size() * sizeof(char16_t));
    std::vector<SourceValue> row(static_cast<std::size_t>(columnCount()));
    for (int c = 0; c < columnCount(); ++c) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(m_statement, SQLUSMALLINT(c + 1), SQL_C_WCHAR, m_buffer.data(), bytes,
                                       &indicator);
        check(r, m_statement);
        SourceValue &value = row[static_cast<std::size_t>(c)];
        // A null leaves the value as it was built; only a non-null value sets isNull false.
        if (indicator == SQL_NULL_DATA)
            continue;
        value.isNull = false;
        // Longer than the buffer: the driver filled it and says so.
        const SQLLEN room = bytes - SQLLEN(sizeof(char16_t));
        // room is 400 bytes for 200 characters. A 300-character value reports 600 and is cut to
        // 200 characters; a 50-character value reports 100 and keeps all 50.
        value.cut = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        const qsizetype chars = value.cut ? maxChars : std::min<qsizetype>(indicator / 2, maxChars);
        value.text = QString::fromUtf16(m_buffer.data(), chars);
    }
    return row;
}

} // namespace legacy
