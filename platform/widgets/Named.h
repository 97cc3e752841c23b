#pragma once

#include <QString>

namespace rovenzia {

// Gives a component its name as objectName (tests and screenshots find it by
// that name) and hands it back, for one-line creation.
template <class W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace rovenzia
