#pragma once

#include <QString>

namespace rovenzia {

// Text that came from outside (a server's reply, a file, a source row) made
// fit to show: at most `maxChars` characters, cut with "…" (never inside a
// surrogate pair). With `oneLine`, line breaks and every other control
// character become visible marks ("\n", "\x00"), so a value reads on one line
// and a NUL or a tab is seen rather than acted on.
QString cutText(const QString &text, qsizetype maxChars);
QString shownValue(const QString &text, qsizetype maxChars);

} // namespace rovenzia
