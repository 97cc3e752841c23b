#pragma once

#include "platform/Errors.h"

namespace db {

// A database error: the server's message (for an exception raised by a
// procedure, just the exception's own text) and its primary error code.
class DbError : public rovenzia::Error
{
public:
    DbError(const QString &message, long gdsCode = 0)
        : rovenzia::Error(message)
        , m_gdsCode(gdsCode)
    {
    }
    long gdsCode() const noexcept { return m_gdsCode; }
    bool isLockConflict() const noexcept;
    bool isUniqueViolation() const noexcept;
    // The server or the engine ended the connection (shutdown, network).
    bool isConnectionLost() const noexcept;

private:
    long m_gdsCode;
};

} // namespace db
