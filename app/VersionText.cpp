/*
 * Fills each "%d" in a format, from left to right, with up to four numbers: either the version
 * read from the program's own file or the four numbers given.
 */
#include "app/VersionText.h"

#include "core/cvUtils.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QString versionText(const QString &format)
{
    int major = 0, minor = 0, release = 0, build = 0;
    // The numbers start at zero, so whatever GetFileVersion leaves unset prints as 0.
    GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build);
    return versionText(format, major, minor, release, build);
}

QString versionText(const QString &format, int major, int minor, int release, int build)
{
    const int numbers[] = {major, minor, release, build};
    QString text;
    int next = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = format.indexOf(u"%d"_s, from);
        // After four numbers, any further "%d" is copied as it stands. With "v%d.%d" and 3, 1, 4,
        // 0 the loop appends "v3", then ".1", finds no more "%d", and adds the empty tail.
        if (at < 0 || next == 4)
            break;
        text += format.mid(from, at - from) + QString::number(numbers[next++]);
        from = at + 2;
    }
    return text + format.mid(from);
}
