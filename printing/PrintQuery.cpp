#include "printing/PrintQuery.h"

using namespace Qt::StringLiterals;

namespace printing {

} // namespace printing
