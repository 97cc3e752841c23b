#pragma once

#include <QString>
#include <stdexcept>

namespace rovenzia {

// An operation that must stop: carries the Italian message that the one
// error handler shows to the user, and optionally the technical text behind
// it (an engine's own message), which the box offers as details.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, const QString &details = QString())
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_details(details)
    {
    }
    const QString &message() const noexcept { return m_message; }
    const QString &details() const noexcept { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// A bug of the program (a field that does not exist, a parameter left
// without a value): nothing the user did or can fix, so not one of the
// application's messages. The error handler reports it as an internal error.
class ProgrammingError : public std::logic_error
{
public:
    explicit ProgrammingError(const QString &what)
        : std::logic_error(what.toStdString())
    {
    }
};

// Cancels an action without a message; the error handler swallows it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace rovenzia
