#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rovenzia {
class DatePicker;
}

// The program's shared toolbox: folders, per-user settings, SQL date texts,
// file listing, colours, a TCP reachability test. Dates are QDate/QDateTime;
// a null date stands for "no date".

// File attributes that ListFiles understands (the values the callers pass).
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;

// The settings key used when a caller names none.
QString defaultSettingsKey();

// The temporary folder, with a trailing "/".
QString TempFolder();
// The executable's folder + "/../DocTemplates/"; the ".." is kept as it is.
QString TemplatesFolder();
// "{userdocs}/Rovenzia 3/Documenti/", expanded. Not created here: whoever
// writes into it creates it.
QString DocumentsFolder();

// "2024-3-5": year, month and day without leading zeros; "" for a null date.
QString DateToYMD(const QDate &date);
QString DateToYMD(const QDateTime &dateTime);
// DateToYMD in single quotes, as an SQL string literal ('' for a null date).
QString SqlDateLiteral(const QDate &date);
QString SqlDateLiteral(const QDateTime &dateTime);
// " (FIELD between '2024-3-1' and '2024-3-4') ": the upper literal is the day
// after `last`, so every time of day on `last` is inside.
QString SqlBetweenDates(const QString &fieldName, const QDate &first, const QDate &last);

// True when the picker holds a date: its check box is ticked, or it has none.
bool DatePickerChecked(const rovenzia::DatePicker *picker);

// Per-user settings; an empty key means defaultSettingsKey(). Opening a key
// creates it, so a read leaves a missing key behind, empty.
QString ReadSetting(const QString &name, const QString &defaultValue, const QString &key = QString());
void WriteSetting(const QString &name, const QString &value, const QString &key = QString());
// A value that does not exist is no error.
void DeleteSetting(const QString &name, const QString &key = QString());
// Every value name of the key, each followed by "\r\n", in the order written.
QString ReadSettingNames(const QString &key);

// The version of the program's own executable (the build's version); every
// other file, and a missing one, gives 0 in all four.
void GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build);

// Appends to `list` the bare names of the entries matching `mask` (a folder
// and a name with the wildcards * and ?, compared without regard to case),
// sorted by name. Hidden entries (names starting with ".") are listed only
// with faHidden, folders only with faDirectory, other special entries
// (sockets, devices, broken links) only with faSysFile. Not cleared first.
void ListFiles(QStringList &list, const QString &mask, int attributes);

// The Windows colour value (red + green * 256 + blue * 65536) of an "RRGGBB"
// text; characters after the sixth are ignored. A pair that is not a
// hexadecimal number throws rovenzia::Error.
int HexToColor(const QString &text);

// True when a TCP connection to host:port succeeds within 3 seconds. The host
// must be a dotted IPv4 address: no name is looked up, anything else is false.
bool IsPortOpen(int port, const QString &host);

// `text` preceded by as many `pad` characters as make it `width` long; a
// longer text comes back unchanged.
QString PadLeft(const QString &text, QChar pad, int width);
