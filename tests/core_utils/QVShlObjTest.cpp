/*
 * Checks the expansion of brace macros in a path into system folders. A macro matches in any
 * letter case, and only its first occurrence is replaced. When several macros appear, the table's
 * order picks the one expanded, not their place in the text. Unknown or unclosed macros pass
 * through unchanged, and a folder this system lacks expands to empty text. The second test walks
 * every macro of the table and checks that each expands cleanly and that an earlier table entry
 * wins over a later one in the same text.
 */
#include "core/QVShlObj.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The folder {userdocs} is expected to give, computed the same way here so the cases hold on any
// machine.
QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Every expansion in this file goes through here with a null first argument.
QString expand(const QString &path)
{
    return ExpandPathMacros(nullptr, path);
}

} // namespace

TEST(ExpandPathMacros, Cases)
{
    // The folder of the running test binary, which is what {app} is expected to give.
    const QString app = QCoreApplication::applicationDirPath();
    const struct
    {
        QString path, expanded;
    } cases[] = {
        {u"{userdocs}/Rovenzia 3/Documenti/"_s, documents() + u"/Rovenzia 3/Documenti/"_s},
        {u"{USERDOCS}/x"_s, documents() + u"/x"_s},
        {u"{UserDocs}/x"_s, documents() + u"/x"_s},
        // The table's order decides, not the position in the text.
        {u"{userdocs}/a/{app}/b"_s, u"{userdocs}/a/"_s + app + u"/b"_s},
        // Only the first occurrence.
        {u"{userdocs}/a/{userdocs}"_s, documents() + u"/a/{userdocs}"_s},
        {u"prima {userdocs} dopo"_s, u"prima "_s + documents() + u" dopo"_s},
        {u"/percorso/senza/macro"_s, u"/percorso/senza/macro"_s},
        {u"{nonesiste}/x"_s, u"{nonesiste}/x"_s},
        {u"{userdocs/x"_s, u"{userdocs/x"_s},
        {u""_s, u""_s},
        {u"{app}"_s, app},
        {u"{APP}/bin"_s, app + u"/bin"_s},
        // A folder this system does not have becomes the empty text.
        {u"{internet}/resto"_s, u"/resto"_s},
        {u"{commondocuments}/Rovenzia 3/Database/ROVENZIA.FDB"_s,
         qEnvironmentVariable("XDG_DATA_HOME") + u"/Rovenzia 3/Database/ROVENZIA.FDB"_s},
        {u"{localappdata}/x"_s, qEnvironmentVariable("XDG_CONFIG_HOME") + u"/x"_s},
        {u"{internalcache}/x"_s, qEnvironmentVariable("XDG_CACHE_HOME") + u"/x"_s},
        {u"{userdesktop}"_s, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)},
        {u"{desktopdir}"_s, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)},
        {u"{fonts}"_s, QStandardPaths::writableLocation(QStandardPaths::FontsLocation)},
    };
    // Each failure prints its input path so the broken row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(expand(c.path), c.expanded) << c.path.toStdString();
    // Needed because the cases join app to the rest with a slash, as in {APP}/bin; a trailing
    // slash on app would double it.
    EXPECT_FALSE(app.endsWith(u'/'));
}

TEST(ExpandPathMacros, EveryMacroOfTheTableIsKnown)
{
    // Listed in the table's order; the second loop depends on that order.
    const QStringList macros{u"{app}"_s,
                             u"{userdesktop}"_s,
                             u"{internet}"_s,
                             u"{userprograms}"_s,
                             u"{controls}"_s,
                             u"{printers}"_s,
                             u"{userdocs}"_s,
                             u"{userfavorites}"_s,
                             u"{userstartup}"_s,
                             u"{userrecent}"_s,
                             u"{usersendto}"_s,
                             u"{bitbucket}"_s,
                             u"{userstartmenu}"_s,
                             u"{desktopdir}"_s,
                             u"{drives}"_s,
                             u"{network}"_s,
                             u"{nethood}"_s,
                             u"{fonts}"_s,
                             u"{templates}"_s,
                             u"{commonstartmenu}"_s,
                             u"{commonprograms}"_s,
                             u"{commonstartup}"_s,
                             u"{commondesktop}"_s,
                             u"{localappdata}"_s,
                             u"{printhood}"_s,
                             u"{altstartup}"_s,
                             u"{commonaltstartup}"_s,
                             u"{commonfavorites}"_s,
                             u"{internalcache}"_s,
                             u"{cookies}"_s,
                             u"{history}"_s,
                             u"{commonappdata}"_s,
                             u"{commondocuments}"_s};
    for (const QString &macro : macros) {
        // The angle brackets show that nothing around the macro is eaten and no slash is left
        // before the closing bracket; a macro for a folder this system lacks gives just <>.
        const QString expanded = expand(u"<"_s + macro + u">"_s);
        EXPECT_FALSE(expanded.contains(u'{')) << macro.toStdString();
        EXPECT_TRUE(expanded.startsWith(u'<') && expanded.endsWith(u'>')) << macro.toStdString();
        EXPECT_FALSE(expanded.endsWith(u"/>"_s)) << macro.toStdString();
    }
    // Each later macro loses to every earlier one in the same text.
    for (qsizetype i = 1; i < macros.size(); ++i) {
        // The later macro comes first in the text: for {userdesktop}|{app}, {app} is expanded
        // because it is earlier in the table, and {userdesktop} is left untouched since one macro
        // is expanded per call.
        const QString text = macros[i] + u"|"_s + macros[i - 1];
        EXPECT_TRUE(expand(text).startsWith(macros[i] + u"|"_s)) << text.toStdString();
    }
}
