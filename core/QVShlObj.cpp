/*
 * Expands a Windows-style folder macro in a path into a folder found through QStandardPaths or the
 * executable's directory. A fixed table maps each macro name to a Folder kind. ExpandPathMacros
 * scans the table in order against an ASCII-uppercased copy of the path, and for the first macro
 * present splices in folderPath's result, stripped of trailing slashes, in place of that
 * occurrence. Kinds with no local counterpart, and system locations that are not configured, give
 * the empty text, so the macro simply disappears.
 */
#include "core/QVShlObj.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// How a macro's folder is found on this system.
enum class Folder {
    None, // virtual or without a counterpart here: the empty text
    App,  // the executable's folder
    Desktop,
    Documents,
    UserApplications,   // the user's menu entries
    SystemApplications, // the menu entries installed for everybody
    UserAutostart,
    SystemAutostart,
    Fonts,
    Templates,
    UserConfig,
    UserData,
    SystemData,
    Cache,
};

struct Macro
{
    const char16_t *name;
    int shellId; // the Windows folder id the macro stands for; -1 for {app}
    Folder folder;
};

// Order matters: the first entry found in the text is the one replaced.
constexpr std::array<Macro, 33> macros{{
    {u"{app}", -1, Folder::App},
    {u"{userdesktop}", 0x00, Folder::Desktop},
    {u"{internet}", 0x01, Folder::None},
    {u"{userprograms}", 0x02, Folder::UserApplications},
    {u"{controls}", 0x03, Folder::None},
    {u"{printers}", 0x04, Folder::None},
    {u"{userdocs}", 0x05, Folder::Documents},
    {u"{userfavorites}", 0x06, Folder::None},
    {u"{userstartup}", 0x07, Folder::UserAutostart},
    {u"{userrecent}", 0x08, Folder::None},
    {u"{usersendto}", 0x09, Folder::None},
    {u"{bitbucket}", 0x0A, Folder::None},
    {u"{userstartmenu}", 0x0B, Folder::UserApplications},
    {u"{desktopdir}", 0x10, Folder::Desktop},
    {u"{drives}", 0x11, Folder::None},
    {u"{network}", 0x12, Folder::None},
    {u"{nethood}", 0x13, Folder::None},
    {u"{fonts}", 0x14, Folder::Fonts},
    {u"{templates}", 0x15, Folder::Templates},
    {u"{commonstartmenu}", 0x16, Folder::SystemApplications},
    {u"{commonprograms}", 0x17, Folder::SystemApplications},
    {u"{commonstartup}", 0x18, Folder::SystemAutostart},
    {u"{commondesktop}", 0x19, Folder::None},
    {u"{localappdata}", 0x1A, Folder::UserConfig},
    {u"{printhood}", 0x1B, Folder::None},
    {u"{altstartup}", 0x1D, Folder::None},
    {u"{commonaltstartup}", 0x1E, Folder::None},
    {u"{commonfavorites}", 0x1F, Folder::None},
    {u"{internalcache}", 0x20, Folder::Cache},
    {u"{cookies}", 0x21, Folder::None},
    {u"{history}", 0x22, Folder::None},
    {u"{commonappdata}", 0x23, Folder::SystemData},
    {u"{commondocuments}", 0x2E, Folder::UserData},
}};

QString withoutTrailingSlash(QString folder)
{
    // The size > 1 test keeps a lone root: "/" stays "/", while "/home/u//" becomes "/home/u".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

// The second standard location is the first system-wide one ($XDG_DATA_DIRS
// or $XDG_CONFIG_DIRS); the first is the user's own.
QString systemLocation(QStandardPaths::StandardLocation location)
{
    // value(1) gives an empty QString when fewer than two locations exist.
    return QStandardPaths::standardLocations(location).value(1);
}

QString folderPath(Folder folder)
{
    switch (folder) {
    case Folder::None:
        return {};
    case Folder::App:
        return QCoreApplication::applicationDirPath();
    case Folder::Desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case Folder::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case Folder::UserApplications:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case Folder::SystemApplications:
        return systemLocation(QStandardPaths::ApplicationsLocation);
    case Folder::UserAutostart:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
    case Folder::SystemAutostart: {
        const QString config = systemLocation(QStandardPaths::GenericConfigLocation);
        // The empty check keeps an unconfigured system folder from turning into a bare
        // "/autostart".
        return config.isEmpty() ? QString() : config + u"/autostart"_s;
    }
    case Folder::Fonts:
        return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    case Folder::Templates:
        return QStandardPaths::writableLocation(QStandardPaths::TemplatesLocation);
    case Folder::UserConfig:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case Folder::UserData:
        // value(0) is empty if the list itself is empty.
        return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(0);
    case Folder::SystemData:
        return systemLocation(QStandardPaths::GenericDataLocation);
    case Folder::Cache:
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    }
    // Reached only by a value outside the enum.
    return {};
}

// Only a to z change: other letters never match a macro.
QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        // Changing only ASCII letters keeps both strings the same length, so a position found in
        // the upper copy also cuts the original path correctly.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

} // namespace

QString ExpandPathMacros(QWidget *owner, const QString &path)
{
    Q_UNUSED(owner);
    const QString upperPath = asciiUpper(path);
    for (const Macro &macro : macros) {
        const QString name = QString::fromUtf16(macro.name);
        // Both sides are uppercased, so "{UserDocs}" matches "{userdocs}".
        const qsizetype at = upperPath.indexOf(asciiUpper(name));
        if (at < 0)
            continue;
        // Example: "{app}/data" with the executable in "/opt/x" gives "/opt/x/data". Only this one
        // occurrence is replaced, and the rest of the path is kept unchanged.
        return path.left(at) + withoutTrailingSlash(folderPath(macro.folder)) + path.mid(at + name.size());
    }
    // A path with no macro comes back unchanged.
    return path;
}
