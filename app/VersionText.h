#pragma once

#include <QString>

// `format` with each "%d" replaced, in order, by the program's major, minor,
// release and build numbers: "Versione %d.%d.%d" gives "Versione 3.1.4".
QString versionText(const QString &format);

// The same with the four numbers given.
QString versionText(const QString &format, int major, int minor, int release, int build);
