#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace rovenzia {

namespace {
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> instance;
    return instance;
}
} // namespace

bool openDocument(const QString &path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(std::function<bool(const QString &path)> function)
{
    opener() = std::move(function);
}

} // namespace rovenzia
