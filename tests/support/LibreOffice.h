#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// LibreOffice run headless as a second, independent reader of the files the
// program writes. Each run has a profile of its own, and only one runs at a
// time on the machine (a lock file in the temporary folder, shared by every
// test program and every checkout): several starting at once on a loaded
// machine took minutes each.
namespace testsupport {

bool libreOfficeInstalled();

// Converts `file` with `filter` (the --convert-to argument, e.g. "pdf") into
// `outDir` and gives the written file's path, ending in `extension`. On
// failure the path is empty and `error` says why, with the machine's load.
// `convertMs` (if given) is the time of the conversion alone, without the
// wait for another test's run.
QString libreOfficeConvert(const QString &file, const QString &filter, const QString &extension, const QString &outDir,
                           QString *error, qint64 *convertMs = nullptr);

// The first sheet of `file` as LibreOffice reads it, converted to CSV (UTF-8,
// values as the cells show them) and read back as rows of fields. On failure
// the rows are empty and `error` says why.
QList<QStringList> officeCsv(const QString &file, QString *error);

} // namespace testsupport
