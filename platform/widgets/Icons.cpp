#include "platform/widgets/Icons.h"

#include <QString>

#include <iterator>

// The icons live in this static library: their resource must be registered
// explicitly, or the linker drops it.
static void registerIconResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace rovenzia {

QIcon icon(Icon which)
{
    registerIconResource();
    // Freedesktop names (actions and file types): a complete theme replaces
    // the whole set.
    static const char *const names[] = {"go-first",
                                        "go-previous",
                                        "go-next",
                                        "go-last",
                                        "list-add",
                                        "list-remove",
                                        "document-edit",
                                        "document-save",
                                        "dialog-cancel",
                                        "view-refresh",
                                        "document-print",
                                        "document-open",
                                        "document-save-as",
                                        "application-pdf",
                                        "application-rtf",
                                        "image-jpeg",
                                        "document-send",
                                        "view-list-tree",
                                        "document-page-setup",
                                        "window-close",
                                        "go-up",
                                        "go-down"};
    static_assert(std::size(names) == static_cast<std::size_t>(Icon::FindNext) + 1);
    // Only a theme with every name is used, so the set never comes out mixed.
    static const bool themeComplete = [] {
        for (const char *name : names)
            if (!QIcon::hasThemeIcon(QString::fromLatin1(name)))
                return false;
        return true;
    }();
    const QString name = QString::fromLatin1(names[static_cast<int>(which)]);
    return themeComplete ? QIcon::fromTheme(name) : QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

} // namespace rovenzia
