/*
 * Gives each test process a throwaway home folder. prepareProcessEnvironment creates one temporary
 * folder, held in a function-local static, with its user subfolders and an owner-only runtime
 * folder, and points HOME and the XDG variables at them. emptyUserFolders then wipes and recreates
 * those subfolders between tests. homeFolder reads the same static, so it gives an empty string
 * until prepareProcessEnvironment has run.
 */
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <memory>

namespace testsupport {

namespace {
// The static is built on first call; the QTemporaryDir it holds removes its folder when destroyed
// at process exit.
std::unique_ptr<QTemporaryDir> &home()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// The folders a test may fill (settings, default database, documents, caches).
constexpr const char *UserFolders[] = {"config", "data", "docs", "cache"};
} // namespace

void prepareProcessEnvironment()
{
    // QTemporaryDir replaces the XXXXXX with random characters, so parallel test processes never
    // share a home.
    home() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rovenzia-test-XXXXXX"));
    const QString root = home()->path();
    for (const char *sub : UserFolders)
        QDir(root).mkpath(QString::fromLatin1(sub));
    // runtime is left out of UserFolders, so emptyUserFolders never wipes it; the XDG runtime
    // folder must be owner-only.
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/docs")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qputenv("FIREBIRD", QByteArrayLiteral(ROVENZIA_BINARY_DIR "/bin"));
    qputenv("ISC_USER", "SYSDBA");
}

void emptyUserFolders()
{
    for (const char *sub : UserFolders) {
        QDir folder(homeFolder() + u'/' + QString::fromLatin1(sub));
        folder.removeRecursively();
        // mkpath(".") recreates the folder itself, leaving it present but empty.
        folder.mkpath(QStringLiteral("."));
    }
    // Qt takes the documents folder from the user's folder list, not from
    // the environment: without one it is ~/Documents, which goes as well.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Before prepareProcessEnvironment homeFolder is empty, and the prefix "/" would match any
    // absolute documents path; the check keeps the wipe inside the temporary home.
    if (!homeFolder().isEmpty() && documents.startsWith(homeFolder() + u'/'))
        QDir(documents).removeRecursively();
}

QString homeFolder()
{
    return home() ? home()->path() : QString();
}

QString fixturePath(const QString &relative)
{
    // relative is appended after the trailing slash; the source folder is fixed at build time.
    return QStringLiteral(ROVENZIA_SOURCE_DIR "/tests/fixtures/") + relative;
}

} // namespace testsupport
