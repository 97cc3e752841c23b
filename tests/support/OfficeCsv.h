#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// A second, independent reader of spreadsheet files: LibreOffice run
// headless converts the first sheet of `file` to CSV (UTF-8, values as the
// cells show them), read back as rows of fields. On failure the rows are
// empty and `error` says why.
QList<QStringList> officeCsv(const QString &file, QString *error);

} // namespace testsupport
