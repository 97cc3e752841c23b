/*
 * Builds ODBC connection strings, lists the installed drivers, and wraps one named Qt QODBC
 * connection used to check, count, preview and stream source tables. open() must come first: the
 * preview model and the queries run on its connection, and stream() hands the connection string
 * that open() stored to a RowStream. That RowStream's thread opens a second connection of its own.
 * The reader pushes batches of rows into a bounded queue guarded by a mutex and condition
 * variable, next() takes them one batch at a time on the caller's side, and the destructor sets
 * the stop flag and joins the thread.
 */
#include "import/LegacySource.h"

#include "import/ImportQuery.h"
#include "import/OdbcRows.h"
#include "platform/Errors.h"
#include "platform/OutsideText.h"

#include <QAbstractTableModel>
#include <QAtomicInt>
#include <QSqlError>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

namespace legacy {

namespace {

// True for a ';' or a brace anywhere, or a blank at either end; the empty value needs no braces.
bool needsBraces(const QString &value)
{
    return value.contains(u';') || value.contains(u'{') || value.contains(u'}')
           || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
}

// Example: "a}b" becomes "{a}}b}" for other drivers and "{a}b}" for FreeTDS; "x;y" becomes "{x;y}"
// for both.
QString encodeValue(const QString &value, bool freeTds)
{
    if (!needsBraces(value))
        return value;
    if (freeTds)
        return u'{' + value + u'}';
    QString doubled = value;
    doubled.replace(u"}"_s, u"}}"_s);
    return u'{' + doubled + u'}';
}

// Example: attribute("UID", "sa", false) gives "UID=sa;".
QString attribute(const QString &key, const QString &value, bool freeTds)
{
    return key + u'=' + encodeValue(value, freeTds) + u';';
}

} // namespace

// FreeTDS drivers are gathered apart so they lead the result, and each list keeps the order
// SQLDrivers reports; an environment that cannot be allocated gives an empty list.
QStringList installedDrivers()
{
    QStringList freeTds;
    QStringList others;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return {};
    // The environment declares ODBC 3 before its first use; the result of this call is not
    // checked.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(SQL_OV_ODBC3)), 0);
    // The name is read up to its terminating null rather than by nameLength; a name longer than
    // the buffer comes back cut by the driver manager.
    SQLCHAR name[512];
    SQLCHAR attributes[2048];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call asks for the first driver and later ones for the next; the loop ends on
    // SQL_NO_DATA or on any failure.
    while (SQL_SUCCEEDED(
        SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes, sizeof attributes, &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        const QString driver = QString::fromUtf8(reinterpret_cast<const char *>(name));
        (isFreeTds(driver) ? freeTds : others).append(driver);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return freeTds + others;
}

bool isFreeTds(const QString &provider)
{
    // Either word counts, in any case and anywhere in the text.
    return provider.contains(u"FreeTDS"_s, Qt::CaseInsensitive) || provider.contains(u"tdsodbc"_s, Qt::CaseInsensitive);
}

bool canWriteValues(const ConnectionSettings &s)
{
    // Only FreeTDS has values it cannot carry. Every field is checked, the provider too, since it
    // is also written into the string in braces.
    if (!isFreeTds(s.provider))
        return true;
    for (const QString *v : {&s.provider, &s.server, &s.user, &s.password, &s.catalog})
        if (v->contains(u"};"_s))
            return false;
    return true;
}

QString connectionString(const ConnectionSettings &s, Password password)
{
    if (s.server.isEmpty() || s.user.isEmpty())
        return {};
    // Only the real form checks the password and what FreeTDS can carry. For example, FreeTDS with
    // the password "a};b" gives the empty text here, while the masked form still shows
    // "PWD=**********;".
    if (password == Password::Real && (s.password.isEmpty() || !canWriteValues(s)))
        return {};
    const bool freeTds = isFreeTds(s.provider);
    QString text;
    if (!s.provider.isEmpty())
        text += u"Driver={"_s + (freeTds ? s.provider : QString(s.provider).replace(u"}"_s, u"}}"_s)) + u"};"_s;
    text += attribute(u"Server"_s, s.server, freeTds);
    // Left to choose, FreeTDS tries TDS 7.4 and then the Sybase protocol; after
    // a login timeout on the latter it hangs in its own logout. SQL Server
    // answers 7.3 with the highest version it speaks.
    if (freeTds)
        text += u"TDS_Version=7.3;"_s;
    text += attribute(u"UID"_s, s.user, freeTds);
    // The masked form writes ten asterisks whatever the password's length.
    text += password == Password::Masked ? u"PWD=**********;"_s : attribute(u"PWD"_s, s.password, freeTds);
    if (!s.catalog.isEmpty())
        text += attribute(u"Database"_s, s.catalog, freeTds);
    return text;
}

QString driverMessage(const QSqlError &error)
{
    // Qt's own text is used only when the driver gave none.
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// ---- LegacySource -------------------------------------------------------------

namespace {

QString uniqueConnectionName()
{
    // Atomic because reader threads and the main thread both draw names; each call takes a new
    // number.
    static QAtomicInt counter;
    return u"rovenzia-legacy-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

void setTimeouts(QSqlDatabase &db, int seconds)
{
    // The login, and every later request on the connection, waits that long.
    db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1"_s.arg(seconds));
}

} // namespace

LegacySource::LegacySource(int loginTimeout)
    : m_name(uniqueConnectionName())
    , m_loginTimeout(loginTimeout)
{
}

LegacySource::~LegacySource()
{
    // The connection is closed before its name leaves Qt's registry.
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void LegacySource::open(const QString &connectionString)
{
    // Opening again first closes the previous connection. The same Qt name is kept, and a new
    // QODBC connection is added only the first time.
    close();
    if (connectionString.isEmpty())
        throw rovenzia::Error(u"Dati di connessione incompleti"_s);
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    if (!db.isValid())
        throw rovenzia::Error(u"Driver ODBC di Qt non disponibile"_s);
    db.setDatabaseName(connectionString);
    setTimeouts(db, m_loginTimeout);
    // Stored before the login, so it is kept even when the login fails; stream() builds its own
    // connection from it.
    m_connectionString = connectionString;
    if (!db.open()) {
        const QString message = driverMessage(db.lastError());
        // A failed open is closed before the error is thrown, so isOpen() reports false.
        db.close();
        throw rovenzia::Error(message);
    }
}

void LegacySource::close()
{
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

bool LegacySource::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlQuery LegacySource::run(const QString &sql)
{
    // Runs on the existing connection without opening it, forward-only so the driver need not keep
    // rows for going back.
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw rovenzia::Error(driverMessage(query.lastError()));
    return query;
}

void LegacySource::checkTable(const SourceTable &table)
{
    // Reads no row: the source compiles the column list or refuses it.
    QSqlQuery query = run(sourceSelectSql(table) + u" WHERE 1 = 0"_s);
    // The empty loop steps past the result, which has no row, before the query is dropped.
    while (query.next()) {
    }
}

namespace {

// A source table for the grid: rows read a few hundred at a time as the view
// scrolls, and of each value only the start a cell can show.
class SourcePreviewModel : public QAbstractTableModel
{
public:
    // Bounds both how much OdbcRows reads of a value and how much shownValue shows.
    static constexpr qsizetype CellChars = 200;
    static constexpr int RowsPerFetch = 256;

    // The first batch is read at once so the view has rows when it attaches; a null connection
    // makes OdbcRows throw.
    SourcePreviewModel(void *connection, const QString &sql)
        : m_rows(connection, sql)
    {
        fetch();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_cells.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.columnCount();
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const SourceValue
            &value = m_cells[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
        // A null value shows as an empty cell.
        if (value.isNull)
            return {};
        const QString text = rovenzia::shownValue(value.text, CellChars);
        // A cut value gets an ellipsis unless shownValue already ended it with one, so it is
        // marked once.
        return value.cut && !text.endsWith(u'…') ? text + u'…' : text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_rows.columnCount())
            return m_rows.columnNames().at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The view calls fetchMore while this holds, as it scrolls.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && !m_atEnd; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!parent.isValid())
            fetch();
    }

private:
    // Rows are read into a local list first so beginInsertRows gets the exact range. For example,
    // with 256 rows held and 10 more read, rows 256 to 265 are announced; when nothing is read,
    // nothing is announced.
    void fetch()
    {
        std::vector<std::vector<SourceValue>> more;
        while (!m_atEnd && more.size() < RowsPerFetch) {
            if (m_rows.next())
                more.push_back(m_rows.values(CellChars));
            else
                m_atEnd = true;
        }
        if (more.empty())
            return;
        const int first = static_cast<int>(m_cells.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
        for (auto &row : more)
            m_cells.push_back(std::move(row));
        endInsertRows();
    }

    OdbcRows m_rows;
    std::vector<std::vector<SourceValue>> m_cells;
    bool m_atEnd = false;
};

} // namespace

std::unique_ptr<QAbstractTableModel> LegacySource::tableModel(const SourceTable &table)
{
    // Before open() the handle is null, and the model's constructor throws.
    return std::make_unique<SourcePreviewModel>(odbcConnectionHandle(m_name), sourceSelectSql(table));
}

qint64 LegacySource::rowCount(const SourceTable &table)
{
    QSqlQuery query = run(sourceCountSql(table));
    // An empty result counts as zero, and finish() releases the result before the next statement.
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

std::unique_ptr<LegacySource::RowStream> LegacySource::stream(const SourceTable &table)
{
    // The column count lets the reader check the width of the query's result before any
    // value(column) is taken.
    return std::make_unique<RowStream>(m_connectionString, m_loginTimeout, sourceSelectSql(table),
                                       static_cast<int>(table.columns.size()));
}

// ---- RowStream ---------------------------------------------------------------

namespace {
constexpr std::size_t BatchRows = 256;
// The queue holds at most four batches; with one being filled and one being taken, about 6 × 256
// rows are in memory at once.
constexpr std::size_t BatchesAhead = 4;
} // namespace

LegacySource::RowStream::RowStream(const QString &connectionString, int loginTimeout, const QString &sql, int columns)
{
    // The thread starts only in the body, so every member already exists when read begins; it
    // captures copies of the arguments.
    m_thread = std::thread([=, this] { read(connectionString, loginTimeout, sql, columns); });
}

LegacySource::RowStream::~RowStream()
{
    // The reader notices between two values: each of its calls into the
    // driver reads one row, or one value up to its bound, so it stops at once.
    // (SQLCancel from here would race the SQLite driver, which frees the
    // statement's results in it.)
    m_stop = true;
    // Wakes a reader blocked in deliver, which then sees m_stop and returns false.
    m_changed.notify_all();
    // Joining before the members are destroyed keeps the reader from touching a freed mutex or
    // queue.
    m_thread.join();
}

void LegacySource::RowStream::read(const QString &connectionString, int loginTimeout, const QString &sql, int columns)
{
    // A Qt connection belongs to the thread that made it: this one has its own.
    const QString name = uniqueConnectionName();
    // Stays empty on success; finish runs on every path, with whatever this holds.
    QString error;
    {
        // Scoped so that this QSqlDatabase is gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, name);
        db.setDatabaseName(connectionString);
        setTimeouts(db, loginTimeout);
        if (!db.open()) {
            error = driverMessage(db.lastError());
        } else {
            try {
                OdbcRows rows(odbcConnectionHandle(name), sql);
                if (rows.columnCount() != columns)
                    throw rovenzia::Error(u"La tabella di origine non ha le colonne attese"_s);
                Batch batch;
                batch.reserve(BatchRows);
                bool open = true;
                // Errors while reading rows are dropped once m_stop is set, since no caller is
                // left to see them.
                try {
                    while (open && !m_stop && rows.next()) {
                        batch.push_back(rows.values(MaxSourceChars));
                        if (batch.size() == BatchRows) {
                            open = deliver(std::move(batch));
                            batch = Batch();
                            // Reassigned so that the moved-from vector starts again empty, with
                            // its room reserved.
                            batch.reserve(BatchRows);
                        }
                    }
                } catch (const rovenzia::Error &e) {
                    if (!m_stop)
                        error = e.message();
                }
                // The last partial batch goes out only without an error. After an error, the
                // batches already queued are still delivered, and next() throws once they are
                // taken.
                if (error.isEmpty() && open && !m_stop && !batch.empty())
                    deliver(std::move(batch));
            } catch (const rovenzia::Error &e) {
                // Failures of opening the statement or of the column check land here.
                error = e.message();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    finish(error);
}

bool LegacySource::RowStream::deliver(Batch batch)
{
    std::unique_lock lock(m_mutex);
    // Blocks while four batches wait, which holds the reader back when the writer is slower.
    m_changed.wait(lock, [this] { return m_stop || m_ready.size() < BatchesAhead; });
    if (m_stop)
        return false;
    m_ready.push_back(std::move(batch));
    m_changed.notify_all();
    return true;
}

void LegacySource::RowStream::finish(const QString &error)
{
    std::lock_guard lock(m_mutex);
    // The error is set under the same lock as the finished flag, so next() sees both together.
    m_error = error;
    m_finished = true;
    m_changed.notify_all();
}

bool LegacySource::RowStream::next(const std::function<void()> &waiting)
{
    // m_position starts at 0 with an empty batch, so the first call goes to the queue. With a
    // 256-row batch, calls give rows 0 to 255, and the 257th moves to the next batch.
    if (++m_position < m_batch.size())
        return true;
    std::unique_lock lock(m_mutex);
    // wait_for returns false on a timeout with nothing ready, and waiting is called once per 100
    // ms. If waiting throws, it does so with the lock released.
    while (
        !m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_ready.empty() || m_finished; })) {
        if (waiting) {
            // The caller's events run meanwhile: not under the lock.
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    // The queue is empty here only after finish, meaning the end or the reader's error. m_batch is
    // cleared, so value() must not be called after false.
    if (m_ready.empty()) {
        m_batch.clear();
        if (!m_error.isEmpty())
            throw rovenzia::Error(m_error);
        return false;
    }
    m_batch = std::move(m_ready.front());
    m_ready.pop_front();
    m_position = 0;
    // Frees room for a reader blocked in deliver.
    m_changed.notify_all();
    return true;
}

} // namespace legacy
