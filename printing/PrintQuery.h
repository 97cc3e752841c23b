#pragma once

#include <QString>

// The SQL behind the printed documents and labels; every value is a bound
// parameter.
namespace printing {

} // namespace printing
