#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace rovenzia {

// The hourglass (or another busy cursor) while an operation runs; the
// default cursor returns when it ends, also by an exception.
class WaitCursor
{
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor) { QGuiApplication::setOverrideCursor(shape); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace rovenzia
