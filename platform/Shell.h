#pragma once

#include <QString>
#include <functional>

namespace rovenzia {

// Opens a file with the desktop's default application for its type (the
// shell's default action). False when no application could be started.
bool openDocument(const QString &path);

// Test hook: replaces what openDocument does (an empty function restores the
// desktop's), so tests never launch an outside program.
void setDocumentOpener(std::function<bool(const QString &path)> opener);

} // namespace rovenzia
