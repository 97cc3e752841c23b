#pragma once

#include <QString>
#include <QVariantMap>

// The SQL of the customer, vehicle, tyre-set and change-over windows. Every
// value typed or chosen by the user is a bound parameter, never text in the
// SQL.
namespace customers {

// ---- customer search and stock list

// ---- customer editors and vehicles

// ---- change-over and tyre-set editor

} // namespace customers
