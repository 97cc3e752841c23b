#include "customers/CustomerQuery.h"

using namespace Qt::StringLiterals;

namespace customers {

// ---- customer search and stock list

// ---- customer editors and vehicles

// ---- change-over and tyre-set editor

} // namespace customers
