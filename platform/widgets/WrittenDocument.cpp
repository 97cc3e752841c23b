/*
 * Opens a just-written file and, if that fails, shows an information box giving its path in native
 * separators.
 */
#include "platform/widgets/WrittenDocument.h"

#include "platform/Shell.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>

namespace rovenzia {

void openWrittenDocument(const QString &path, const QString &notOpenedMessage, QWidget *parent)
{
    if (!openDocument(path))
        Dialogs::information(notOpenedMessage.arg(QDir::toNativeSeparators(path)), Dialogs::defaultCaption(), parent);
}

} // namespace rovenzia
