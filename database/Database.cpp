#include "database/Database.h"

#include "database/DataSet.h"
#include "database/FbApi.h"
#include "database/Statement.h"

#include <algorithm>

using namespace Firebird;

namespace db {

// ---- Transaction ----------------------------------------------------------

Transaction::Transaction(Database &database)
    : m_database(database)
{
}

Transaction::~Transaction()
{
    if (m_handle) {
        try {
            end(true);
        } catch (...) {
        }
    }
}

ITransaction *Transaction::handle()
{
    if (!m_handle) {
        IAttachment *att = m_database.attachment();
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        fb::Status st;
        m_handle = fb::guarded([&] { return att->startTransaction(&st, sizeof tpb, tpb); });
    }
    return m_handle;
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        return;
    fb::Status st;
    fb::guarded([&] { m_handle->commitRetaining(&st); });
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        return;
    fb::Status st;
    fb::guarded([&] { m_handle->rollbackRetaining(&st); });
}

void Transaction::commit()
{
    end(true);
}

void Transaction::rollback()
{
    end(false);
}

void Transaction::end(bool commit)
{
    if (!m_handle)
        return;
    fb::Status st;
    fb::guarded([&] {
        if (commit)
            m_handle->commit(&st);
        else
            m_handle->rollback(&st);
    });
    m_handle = nullptr; // commit/rollback release the interface
    m_unitDepth = 0;
}

void Transaction::commitWork()
{
    if (m_unitDepth == 0)
        commitRetaining();
}

// ---- UnitOfWork ------------------------------------------------------------

UnitOfWork::UnitOfWork(Database &database)
    : m_database(database)
{
    Transaction &tr = database.transaction();
    m_savepoint = QStringLiteral("ROVENZIA_UOW_%1").arg(++tr.m_savepointCounter);
    Statement sp(database);
    sp.prepare(QStringLiteral("SAVEPOINT ") + m_savepoint);
    sp.execute({});
    ++tr.m_unitDepth;
}

UnitOfWork::~UnitOfWork()
{
    if (m_done)
        return;
    Transaction &tr = m_database.transaction();
    --tr.m_unitDepth;
    try {
        if (tr.isActive()) {
            Statement sp(m_database);
            sp.prepare(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            sp.execute({});
        }
    } catch (...) {
        // The connection is gone: nothing of the unit was committed.
    }
}

void UnitOfWork::commit()
{
    if (m_done)
        return;
    Transaction &tr = m_database.transaction();
    Statement sp(m_database);
    sp.prepare(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    sp.execute({});
    m_done = true;
    --tr.m_unitDepth;
    tr.commitWork();
}

// ---- Database --------------------------------------------------------------

Database::Database(QObject *parent)
    : QObject(parent)
    , m_transaction(*this)
{
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
    }
}

void Database::open()
{
    if (m_attachment)
        return;
    fb::Status st;
    IXpbBuilder *dpb = nullptr;
    try {
        dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, m_userName.toUtf8().constData());
        if (!m_password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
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
        fb::rethrow(e);
    }
    if (afterConnect)
        afterConnect();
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

void Database::close()
{
    if (!m_attachment)
        return;
    // Datasets free their statements before the attachment goes.
    const auto dataSets = m_dataSets;
    for (DataSet *ds : dataSets)
        ds->releaseStatement();
    try {
        m_transaction.end(true);
    } catch (...) {
        try {
            m_transaction.end(false);
        } catch (...) {
        }
        m_transaction.m_handle = nullptr;
    }
    fb::Status st;
    try {
        m_attachment->detach(&st);
        m_attachment = nullptr;
    } catch (const FbException &) {
        m_attachment->release();
        m_attachment = nullptr;
    }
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
    QVariantMap out = stmt.execute(params);
    m_transaction.commitWork();
    return out;
}

QVariant Database::selectValue(const QString &sql, const QVariantMap &params)
{
    Statement stmt(*this);
    stmt.prepare(sql);
    RowStore rows;
    stmt.openCursor(params, rows);
    QVariant v;
    if (stmt.fetch(rows))
        v = rows.value(0, 0);
    stmt.closeCursor();
    return v;
}

} // namespace db
