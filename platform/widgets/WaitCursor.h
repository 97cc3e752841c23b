#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace rovenzia {

// The hourglass while an operation runs; the default cursor returns when it
// ends, also by an exception.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace rovenzia
