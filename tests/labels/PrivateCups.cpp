// The private CUPS scheduler and the label printer's listener of the raw
// printing tests, built into this program as well.
#include "tests/raw_printing/PrivateCups.cpp" // NOLINT(bugprone-suspicious-include)
