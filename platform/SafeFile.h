#pragma once

#include <QByteArray>
#include <QString>

namespace rovenzia {

// Replaces a file with `data` through a temporary file in the same folder
// that takes the file's place only once every byte is written and synced:
// a full disk or any other write error leaves the previous file whole and
// gives false. With `ownerOnly`, the new file is readable by its owner only
// from its first byte on.
bool writeFileWhole(const QString &fileName, const QByteArray &data, bool ownerOnly = false);

} // namespace rovenzia
