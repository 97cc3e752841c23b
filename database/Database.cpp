#include "database/Database.h"

#include "database/DataSet.h"
#include "database/EngineMessages.h"
#include "database/FbApi.h"
#include "database/Statement.h"

#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <pthread.h>

using namespace Firebird;

namespace db {

namespace {

// Cursors: read only, read committed with record versions. Firebird starts
// such a transaction already committed, so it never holds the oldest
// snapshot back, however long it stays open.
const unsigned char ReadTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
// Writes: read committed, record versions, no wait; a lock held elsewhere
// fails at once.
const unsigned char WriteTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_nowait};

// The client library installs its own SIGINT and SIGTERM handlers on the
// first attach: they shut every connection down and leave the process
// running. The program's own handling (or the default) is put back, and the
// threads the engine starts meanwhile never take these signals (a handler
// run on one of them would break the engine's waits).
class KeepSignalHandlers
{
public:
    KeepSignalHandlers()
    {
        sigaction(SIGINT, nullptr, &m_int);
        sigaction(SIGTERM, nullptr, &m_term);
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGINT);
        sigaddset(&block, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &block, &m_mask);
    }
    ~KeepSignalHandlers()
    {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    KeepSignalHandlers(const KeepSignalHandlers &) = delete;
    KeepSignalHandlers &operator=(const KeepSignalHandlers &) = delete;

private:
    struct sigaction m_int
    {
    };
    struct sigaction m_term
    {
    };
    sigset_t m_mask{};
};

ITransaction *startTransaction(IAttachment *attachment, const unsigned char *tpb, unsigned length)
{
    fb::Status st;
    return fb::guarded([&] { return attachment->startTransaction(&st, length, tpb); });
}

} // namespace

// ---- UnitOfWork ------------------------------------------------------------

UnitOfWork::UnitOfWork(Database &database)
    : UnitOfWork(database, Nesting::Savepoint)
{
}

UnitOfWork::UnitOfWork(Database &database, Nesting nesting)
    : m_database(database)
{
    if (!database.m_work) {
        database.beginWork();
    } else if (nesting == Nesting::Savepoint) {
        m_savepoint = QStringLiteral("ROVENZIA_UOW_%1").arg(++database.m_savepointCounter);
        database.execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++database.m_workDepth;
    m_generation = database.m_workGeneration;
}

UnitOfWork::~UnitOfWork()
{
    if (!m_done)
        rollback();
}

void UnitOfWork::rollback() noexcept
{
    m_done = true;
    Database &db = m_database;
    if (!db.m_work || db.m_workGeneration != m_generation)
        return; // already ended with the connection
    --db.m_workDepth;
    try {
        if (db.m_workDepth == 0)
            db.endWork(false);
        else if (!m_savepoint.isEmpty())
            db.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        // A joined statement failed whole: there is nothing of it to take back.
    } catch (...) {
        // The connection is gone: nothing of the unit was committed.
    }
}

void UnitOfWork::commit()
{
    if (m_done)
        return;
    Database &db = m_database;
    if (!db.m_work || db.m_workGeneration != m_generation) {
        m_done = true;
        throw DbError(QStringLiteral("Operazione annullata: la connessione al database è stata chiusa"));
    }
    if (db.m_workDepth == 1) {
        db.endWork(true); // on failure the unit stays open and rolls back when left
    } else if (!m_savepoint.isEmpty()) {
        db.execute(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    --db.m_workDepth;
    m_done = true;
}

// ---- Database --------------------------------------------------------------

Database::Database(QObject *parent)
    : QObject(parent)
{
}

Database::~Database()
{
    // Datasets still bound to this connection learn that it is gone: using
    // one later is reported as the bug it is instead of touching freed memory.
    for (DataSet *ds : m_dataSets)
        ds->databaseDestroyed();
    m_dataSets.clear();
    try {
        releaseHandles(true);
    } catch (...) {
    }
}

bool Database::isRemoteName(const QString &databaseName)
{
    // "host:path" or "host/port:path"; a drive letter ("C:\…") is not a host.
    static const QRegularExpression remote(QStringLiteral("^[^:/\\\\]{2,}(/[0-9A-Za-z]+)?:"));
    return remote.match(databaseName).hasMatch();
}

void Database::open()
{
    if (m_attachment)
        return;
    if (m_shutDown)
        throw rovenzia::SilentAbort();
    const bool remote = isRemoteName(m_databaseName);
    fb::Status st;
    IXpbBuilder *dpb = nullptr;
    try {
        dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, m_userName.toUtf8().constData());
        if (!m_password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&st, isc_dpb_connect_timeout, m_connectTimeout);
        // A local path is opened by the embedded engine only: a failed open
        // must not go on to try a server on localhost.
        dpb->insertString(&st, isc_dpb_config, remote ? "Providers = Remote" : "Providers = Engine12");
        KeepSignalHandlers keep;
        IProvider *provider = fb::master()->getDispatcher();
        const QByteArray name = m_databaseName.toUtf8();
        try {
            m_attachment = provider->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st));
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
        dpb->dispose();
        dpb = nullptr;
    } catch (const FbException &e) {
        if (dpb)
            dpb->dispose();
        // Whoever opened it (start-up or a module on demand), the user reads
        // which database failed, the engine's own words, and where to fix it.
        // The engine's own words (English) go to the details.
        const DbError error = fb::toDbError(e.getStatus());
        const QString engineText = error.details().isEmpty() ? error.message() : error.details();
        throw DbError(QStringLiteral("Impossibile aprire il database \"%1\".\n%2\nVerificare i parametri di "
                                     "accesso in Configurazione.")
                          .arg(m_databaseName, engine::connectionFailure(e.getStatus()->getErrors())),
                      error.gdsCode(), engineText);
    }
    emit connected();
}

void Database::ensureConnected()
{
    if (!m_attachment)
        open();
}

IAttachment *Database::attachment()
{
    ensureConnected();
    return m_attachment;
}

ITransaction *Database::readTransaction()
{
    IAttachment *att = attachment();
    if (!m_read) {
        m_read = fb::guardedOn(*this, [&] { return startTransaction(att, ReadTpb, sizeof ReadTpb); });
    }
    return m_read;
}

void Database::beginWork()
{
    IAttachment *att = attachment();
    m_work = fb::guardedOn(*this, [&] { return startTransaction(att, WriteTpb, sizeof WriteTpb); });
    ++m_workGeneration;
    m_workDepth = 0;
}

void Database::endWork(bool commit)
{
    if (!m_work)
        return;
    fb::Status st;
    fb::guardedOn(*this, [&] {
        if (commit)
            m_work->commit(&st);
        else
            m_work->rollback(&st);
    });
    m_work = nullptr; // commit and rollback release the interface
    m_workDepth = 0;
}

void Database::close()
{
    if (!m_attachment)
        return;
    // An edit the user made is posted before its dataset closes; a refused
    // post stops the close here, with the edit intact.
    const auto dataSets = m_dataSets;
    for (DataSet *ds : dataSets)
        ds->post();
    releaseHandles(true);
}

void Database::shutDown()
{
    m_shutDown = true;
    const auto dataSets = m_dataSets;
    for (DataSet *ds : dataSets) {
        try {
            ds->cancel();
        } catch (...) {
        }
    }
    try {
        releaseHandles(true);
    } catch (...) {
    }
}

void Database::connectionLost()
{
    if (!m_attachment)
        return;
    releaseHandles(false);
}

void Database::releaseHandles(bool orderly)
{
    if (!m_attachment)
        return;
    const auto dataSets = m_dataSets;
    for (DataSet *ds : dataSets)
        ds->releaseStatement(orderly);
    // Half-made work is never committed: a unit still open is rolled back.
    // After a lost connection the handles are dead and are only released.
    fb::Status st;
    auto end = [&](ITransaction *&tr, bool commit) {
        if (!tr)
            return;
        bool ended = false;
        if (orderly) {
            try {
                if (commit)
                    tr->commit(&st);
                else
                    tr->rollback(&st);
                ended = true; // commit and rollback release the interface
            } catch (const FbException &) {
            }
        }
        if (!ended)
            tr->release();
        tr = nullptr;
    };
    end(m_work, false);
    ++m_workGeneration;
    m_workDepth = 0;
    end(m_read, true);
    bool detached = false;
    if (orderly) {
        try {
            m_attachment->detach(&st);
            detached = true;
        } catch (const FbException &) {
        }
    }
    if (!detached)
        m_attachment->release();
    m_attachment = nullptr;
    emit disconnected();
}

void Database::registerDataSet(DataSet *dataSet)
{
    m_dataSets.push_back(dataSet);
}

void Database::unregisterDataSet(DataSet *dataSet)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), dataSet), m_dataSets.end());
}

QVariantMap Database::execute(const QString &sql, const QVariantMap &params)
{
    Statement stmt(*this);
    stmt.prepare(sql);
    return stmt.execute(params);
}

QVariant Database::selectValue(const QString &sql, const QVariantMap &params)
{
    Statement stmt(*this);
    stmt.prepare(sql);
    RowStore rows;
    stmt.openCursor(params, rows, inUnitOfWork() ? Statement::Reading::InWork : Statement::Reading::Shared);
    QVariant v;
    if (stmt.fetch(rows))
        v = rows.value(0, 0);
    stmt.closeCursor();
    return v;
}

} // namespace db

#include "moc_Database.cpp"
