/*
 * Helpers used across the program: folder paths ending in a slash, dates as text and as quoted SQL
 * literals, settings reads and writes where an empty key means the program's own, wildcard file
 * listing, six-digit hex colours as integers, a TCP port probe and left padding. No function keeps
 * state between calls.
 */
#include "core/cvUtils.h"

#include "core/QVShlObj.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/DatePicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// An empty key stands for the program's own settings key.
QString keyOrDefault(const QString &key)
{
    return key.isEmpty() ? defaultSettingsKey() : key;
}

// Windows wildcards: only * and ? are special.
QRegularExpression wildcardPattern(const QString &pattern)
{
    // Every other character is escaped, so a dot or bracket in a mask matches only itself.
    QString expression;
    for (const QChar c : pattern) {
        if (c == u'*')
            expression += u".*"_s;
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchored, so the whole name must match; case-insensitive, matching Windows; dot matches
    // everything, so * also spans line breaks in a name.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

int hexPair(const QString &text, qsizetype position)
{
    // mid gives fewer than two characters near the end and none past it; an empty pair is
    // rejected.
    const QString pair = text.mid(position, 2);
    bool ok = !pair.isEmpty();
    for (const QChar c : pair)
        ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    if (!ok)
        throw rovenzia::Error(u"'$%1' non è un valore intero valido"_s.arg(pair));
    return pair.toInt(nullptr, 16);
}

constexpr int portTimeoutMs = 3000;

} // namespace

QString defaultSettingsKey()
{
    return u"\\Software\\Rovenzia3"_s;
}

QString TempFolder()
{
    return withTrailingSlash(QDir::tempPath());
}

QString TemplatesFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath()) + u"../DocTemplates/"_s;
}

QString DocumentsFolder()
{
    return ExpandPathMacros(nullptr, u"{userdocs}/%1/Documenti/"_s.arg(u"Rovenzia 3"_s));
}

QString DateToYMD(const QDate &date)
{
    if (!date.isValid())
        return {};
    // Month and day are not padded: month 3 and day 5 give "-3-5" after the year. An invalid date
    // gives an empty text.
    return u"%1-%2-%3"_s.arg(date.year()).arg(date.month()).arg(date.day());
}

QString DateToYMD(const QDateTime &dateTime)
{
    return DateToYMD(dateTime.date());
}

QString SqlDateLiteral(const QDate &date)
{
    QString text = DateToYMD(date);
    text.replace(u'\'', u"''"_s);
    // An invalid date becomes the empty literal ''.
    return u'\'' + text + u'\'';
}

QString SqlDateLiteral(const QDateTime &dateTime)
{
    return SqlDateLiteral(dateTime.date());
}

QString SqlBetweenDates(const QString &fieldName, const QDate &first, const QDate &last)
{
    // The upper bound is the day after last, so a time during the last day still falls inside.
    return u" ("_s + fieldName + u" between "_s + SqlDateLiteral(first) + u" and "_s + SqlDateLiteral(last.addDays(1))
           + u") "_s;
}

bool DatePickerChecked(const rovenzia::DatePicker *picker)
{
    return picker && picker->isChecked();
}

QString ReadSetting(const QString &name, const QString &defaultValue, const QString &key)
{
    return rovenzia::SettingsStore().read(keyOrDefault(key), name, defaultValue);
}

void WriteSetting(const QString &name, const QString &value, const QString &key)
{
    rovenzia::SettingsStore().write(keyOrDefault(key), name, value);
}

void DeleteSetting(const QString &name, const QString &key)
{
    rovenzia::SettingsStore().remove(keyOrDefault(key), name);
}

QString ReadSettingNames(const QString &key)
{
    QString text;
    // Each name is followed by CR LF, the last one included.
    for (const QString &name : rovenzia::SettingsStore().names(key))
        text += name + u"\r\n"_s;
    return text;
}

void GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build)
{
    major = minor = release = build = 0;
    const QString file = QFileInfo(fileName).canonicalFilePath();
    // Only the running executable has a version: a missing file gives an empty canonical path, and
    // any other file leaves all four at zero.
    if (file.isEmpty() || file != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return;
    major = ROVENZIA_VERSION_MAJOR;
    minor = ROVENZIA_VERSION_MINOR;
    release = ROVENZIA_VERSION_PATCH;
    build = ROVENZIA_VERSION_BUILD;
}

void ListFiles(QStringList &list, const QString &mask, int attributes)
{
    const qsizetype slash = mask.lastIndexOf(u'/');
    // A mask without a slash lists the current folder; one whose only slash comes first lists the
    // root.
    const QString folder = slash < 0 ? u"."_s : (slash == 0 ? u"/"_s : mask.left(slash));
    const QRegularExpression pattern = wildcardPattern(mask.mid(slash + 1));

    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
    QStringList names;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!pattern.match(name).hasMatch())
            continue;
        if (name.startsWith(u'.') && !(attributes & faHidden))
            continue;
        // Directories need faDirectory; entries that are neither directory nor regular file need
        // faSysFile.
        if (entry.isDir()) {
            if (!(attributes & faDirectory))
                continue;
        } else if (!entry.isFile() && !(attributes & faSysFile)) {
            continue;
        }
        names.append(name);
    }
    // Case-insensitive order, with ties broken case-sensitively so names differing only in case
    // always sort the same way: "A.txt" before "a.txt".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    // Appends to whatever list already holds.
    list.append(names);
}

int HexToColor(const QString &text)
{
    const int blue = hexPair(text, 4);
    const int green = hexPair(text, 2);
    const int red = hexPair(text, 0);
    // Red is the first pair and the least significant byte: "FF8000" gives 255 + 128 × 256 + 0 =
    // 33023.
    return red + green * 256 + blue * 65536;
}

bool IsPortOpen(int port, const QString &host)
{
    if (port <= 0 || port > 65535)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Only a numeric IPv4 address is accepted; a host name gives false.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
        return false;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool open = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        open = true;
    } else if (errno == EINPROGRESS) {
        QElapsedTimer timer;
        timer.start();
        pollfd waiting{fd, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            // The 3000 ms budget covers the whole wait; a poll interrupted by a signal is retried
            // with the time left.
            const qint64 left = portTimeoutMs - timer.elapsed();
            if (left <= 0)
                break;
            ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready >= 0 || errno != EINTR)
                break;
        }
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            // poll only tells that the attempt ended; SO_ERROR says whether it succeeded.
            open = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(fd);
    return open;
}

QString PadLeft(const QString &text, QChar pad, int width)
{
    const qsizetype missing = width - text.size();
    // A text already as long as width or longer comes back unchanged; "7" with pad '0' and width 3
    // gives "007".
    return missing >= 1 ? QString(missing, pad) + text : text;
}
