#pragma once

#include <QString>

class QWidget;

namespace rovenzia {

// Opens a file the program has just written with the desktop's application
// for it; when none starts (no PDF viewer installed, say), tells the user
// where the file is. notOpenedMessage holds %1 for the path.
void openWrittenDocument(const QString &path, const QString &notOpenedMessage, QWidget *parent = nullptr);

} // namespace rovenzia
