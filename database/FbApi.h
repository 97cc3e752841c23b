#pragma once

// Internal: the Firebird OO API and the conversion of its errors. Only the
// database library includes this header.

#include <firebird/Interface.h>

#include "database/DbError.h"

namespace db {
class Database;
}

namespace db::fb {

Firebird::IMaster *master();
Firebird::IUtil *util();

// A status wrapper that throws Firebird::FbException; `rethrow` turns one into DbError.
class Status : public Firebird::ThrowStatusWrapper
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
};

[[noreturn]] void rethrow(const Firebird::FbException &e);
DbError toDbError(Firebird::IStatus *status);

// Runs `f`, turning a Firebird exception into DbError.
template <typename F>
auto guarded(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        rethrow(e);
    }
}

// The same for work on a connection: when the error says the connection is
// gone, the database drops its handles (the next use connects again) and
// the user reads that in Italian, with the engine's text under it.
[[noreturn]] void rethrowOn(Database &database, const Firebird::FbException &e);
template <typename F>
auto guardedOn(Database &database, F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        rethrowOn(database, e);
    }
}

// Releases an interface pointer (ref-counted interfaces).
template <typename T>
void release(T *&p)
{
    if (p) {
        p->release();
        p = nullptr;
    }
}

} // namespace db::fb
