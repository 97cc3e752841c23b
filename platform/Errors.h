#pragma once

#include <QString>
#include <stdexcept>

namespace rovenzia {

// An operation that must stop: carries the Italian message that the one
// error handler shows to the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Cancels an action without a message; the error handler swallows it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace rovenzia
