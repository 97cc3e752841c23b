#pragma once

#include <QString>

#include "tests/support/QtPrinters.h"
#include <QTemporaryDir>

namespace testsupport {

// Points HOME and the XDG folders at a fresh temporary folder and FIREBIRD at
// the build's embedded root. Called once per test process, before QApplication.
void prepareProcessEnvironment();

// Empties the settings, data, documents and cache folders of the temporary
// home (not the ODBC registration, which lasts the process).
void emptyUserFolders();

// The temporary home of this test process.
QString homeFolder();

// A file under tests/fixtures.
QString fixturePath(const QString &relative);

} // namespace testsupport
