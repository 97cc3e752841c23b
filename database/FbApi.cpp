/*
 * Classifies DbError by engine code, hands out the process-wide Firebird master and util
 * interfaces, and turns a Firebird status into DbError. toDbError takes the primary code from the
 * head of the error vector. It prefers a procedure exception's own message, then the Italian
 * sentence from engine::userMessage with the formatted engine text as details, and otherwise the
 * engine text alone. rethrowOn also tells the Database its connection is gone before throwing.
 */
#include "database/FbApi.h"

#include "database/Database.h"
#include "database/EngineMessages.h"

#include <ibase.h>

#include <QByteArray>
#include <QStringList>

namespace db {

bool DbError::isLockConflict() const noexcept
{
    return m_gdsCode == isc_lock_conflict || m_gdsCode == isc_update_conflict || m_gdsCode == isc_deadlock;
}

bool DbError::isConnectionLost() const noexcept
{
    switch (m_gdsCode) {
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
        return true;
    default:
        return false;
    }
}

bool DbError::isUniqueViolation() const noexcept
{
    return m_gdsCode == isc_unique_key_violation || m_gdsCode == isc_no_dup;
}

// Both refusals carry RecordGoneCode, so isRecordGone recognises them; they carry no details
// because no engine text exists.
DbError DbError::recordGone(bool deleting)
{
    if (deleting)
        return DbError(QStringLiteral("Il record è stato modificato o eliminato da un'altra postazione: non è stato "
                                      "cancellato.\nAggiornare l'elenco per vedere i dati attuali."),
                       RecordGoneCode);
    return DbError(QStringLiteral("Il record è stato modificato o eliminato da un'altra postazione: le modifiche non "
                                  "sono state salvate.\nI valori inseriti restano nella finestra: annullare e "
                                  "riaprire il record per vedere i dati attuali."),
                   RecordGoneCode);
}

namespace fb {

Firebird::IMaster *master()
{
    // A function-local static is initialised once, even with concurrent first calls, and then
    // shared for the rest of the process.
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

// Each Status takes its own status object from the master and disposes of it in the destructor;
// copying is deleted so dispose runs once.
Status::Status()
    : Firebird::ThrowStatusWrapper(master()->getStatus())
{
}

Status::~Status()
{
    dispose();
}

DbError toDbError(Firebird::IStatus *status)
{
    const ISC_STATUS *v = status->getErrors();
    // The primary code is 0 when the vector does not open with an error code.
    long primary = (v[0] == isc_arg_gds) ? static_cast<long>(v[1]) : 0;

    // An exception raised by a procedure: its own message is what the user must read.
    // The status holds the exception's name, then its message.
    if (primary == isc_except) {
        QString found;
        int strings = 0;
        // Looks for isc_random followed by a string, at most twice; found holds the last one seen,
        // which is the message when both name and message are present, and the only one otherwise.
        for (const ISC_STATUS *p = v; *p != isc_arg_end && strings < 2;) {
            if (p[0] == isc_arg_gds && p[1] == isc_random && p[2] == isc_arg_string) {
                found = QString::fromUtf8(reinterpret_cast<const char *>(p[3]));
                ++strings;
            }
            p += (p[0] == isc_arg_cstring) ? 3 : 2;
        }
        // With no such string the exception falls through to the formatted engine text.
        if (strings > 0)
            return DbError(found, primary);
    }
    // formatStatus writes into this fixed buffer, so a longer engine text is cut to fit.
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, status);
    const QString text = QString::fromUtf8(buffer).trimmed();
    // What a user can act on in their words, the engine's text behind it.
    const QString message = engine::userMessage(v);
    if (!message.isEmpty())
        return DbError(message, primary, text);
    return DbError(text, primary);
}

void rethrow(const Firebird::FbException &e)
{
    throw toDbError(e.getStatus());
}

void rethrowOn(Database &database, const Firebird::FbException &e)
{
    const DbError error = toDbError(e.getStatus());
    // Errors other than a lost connection are thrown as toDbError built them.
    if (!error.isConnectionLost())
        throw error;
    // Called before throwing, so the Database's handles are already dropped when the caller
    // catches the error.
    database.connectionLost();
    // Keeps the original gds code, so isConnectionLost still holds for the caller, and moves the
    // engine's message into the details.
    throw DbError(QStringLiteral("La connessione al database \"%1\" è stata chiusa; verrà riaperta alla "
                                 "prossima operazione.")
                      .arg(database.databaseName()),
                  error.gdsCode(), error.message());
}

} // namespace fb
} // namespace db
