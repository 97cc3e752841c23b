#pragma once

class QPlainTextEdit;

namespace rovenzia {

// Keeps a multi-line box within `maxLength` characters (0 or less: no
// limit): what is typed or pasted beyond it is refused as it arrives, so
// what the user sees is what is stored. May be called again to change the
// limit.
void setMaximumLength(QPlainTextEdit *edit, int maxLength);

} // namespace rovenzia
