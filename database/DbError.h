#pragma once

#include "platform/Errors.h"

namespace db {

// A database error: the message the user reads (the engine's refusals a
// user can meet in Italian, an exception raised by a procedure in its own
// words), its primary engine error code, and the engine's own text as
// details.
class DbError : public rovenzia::Error
{
public:
    DbError(const QString &message, long gdsCode = 0, const QString &details = QString())
        : rovenzia::Error(message, details)
        , m_gdsCode(gdsCode)
    {
    }
    long gdsCode() const noexcept { return m_gdsCode; }
    bool isLockConflict() const noexcept;
    bool isUniqueViolation() const noexcept;
    // The server or the engine ended the connection (shutdown, network).
    bool isConnectionLost() const noexcept;
    // An update or delete found no row: another workstation deleted the
    // record or changed its key.
    bool isRecordGone() const noexcept { return m_gdsCode == RecordGoneCode; }

    // The refusal of an update (`deleting` false) or delete that touched no row.
    static DbError recordGone(bool deleting);

private:
    // No engine code: the dataset layer's own finding.
    static constexpr long RecordGoneCode = -1;
    long m_gdsCode;
};

} // namespace db
