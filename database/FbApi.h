#pragma once

// Internal: the Firebird OO API and the conversion of its errors. Only the
// database library includes this header.

#include <firebird/Interface.h>

#include "database/DbError.h"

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
