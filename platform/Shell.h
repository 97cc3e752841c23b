#pragma once

#include <QString>
#include <functional>

namespace rovenzia {

// Opens a file with the desktop's default application for its type (the
// shell's default action): runs the opener ("xdg-open") and waits, for a
// few seconds at most and without taking the user's input, for its verdict.
// False when the opener could not be started or says it could not open the
// file; an opener still busy when the wait ends has found an application.
bool openDocument(const QString &path);

// The program openDocument runs with the file's path (empty: "xdg-open"),
// and how long it waits for the program's exit status.
void setDocumentOpenerProgram(const QString &program, int waitMs = 5000);

// Test hook: replaces what openDocument does (an empty function restores the
// desktop's), so tests never launch an outside program.
void setDocumentOpener(std::function<bool(const QString &path)> opener);

} // namespace rovenzia
