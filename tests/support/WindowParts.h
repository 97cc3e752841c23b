#pragma once

// A window's widgets and datasets are its own: a test reaches them the way a
// screen reader would, by the objectName each carries.

#include <QObject>
#include <QString>

#include <stdexcept>

namespace testsupport {

// The window's part of type T named `name`. A missing part throws, so a
// renamed widget fails the test with its name rather than with a null pointer.
template <class T>
T *part(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no part named " + name.toStdString() + " in " + window.objectName().toStdString());
    return found;
}

} // namespace testsupport
