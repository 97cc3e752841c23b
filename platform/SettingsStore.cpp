/*
 * Keeps settings as one JSON file per key, in an owner-only folder, each file holding a "values"
 * array of name/value string pairs. SettingsValues is the in-memory list: entries keep their
 * insertion order and first spelling, while a case-folded index finds a name regardless of case.
 * SettingsStore maps a key to a file name and loads that file into SettingsValues, with a state
 * for oversized, unreadable or damaged files. It writes by loading, changing and saving the whole
 * file through writeFileWhole. Writes refuse to touch a file that does not load cleanly, while
 * reads fall back to empty values.
 */
#include "platform/SettingsStore.h"

#include "platform/Errors.h"
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

using Entry = SettingsValues::Entry;
using FileState = SettingsStore::FileState;

struct KeyContents
{
    FileState state = FileState::Good;
    SettingsValues values;
};

QString normalisedKey(const QString &key)
{
    // Empty segments between backslashes are dropped, so a doubled or trailing backslash names the
    // same key as the plain form.
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// File names stay within letters, digits, '_', '-' and blanks; every other
// byte of the key's UTF-8 form becomes %XX, so two keys never share a file.
QString fileNameForKey(const QString &key)
{
    // The key is lowercased first, so keys that differ only in case share one file. A backslash
    // becomes "%5C", so "Forms\Main" is stored as "forms%5Cmain.json". The empty key gets
    // "%.json", which no other key can produce, since every other '%' is followed by two hex
    // digits.
    const QByteArray utf8 = normalisedKey(key).toLower().toUtf8();
    if (utf8.isEmpty())
        return u"%.json"_s;
    QString name;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' || byte == '-' || byte == ' ')
            name += QLatin1Char(c);
        else
            name += u'%' + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
    }
    return name + u".json"_s;
}

KeyContents load(const QString &path)
{
    KeyContents contents;
    const QFileInfo info(path);
    if (!info.exists())
        return contents;
    if (info.isDir()) {
        contents.state = FileState::Unreadable;
        return contents;
    }
    // The reported size is checked before opening, so a file already known to be too large is not
    // opened at all.
    if (info.size() > SettingsStore::MaxFileSize) {
        contents.state = FileState::TooLarge;
        return contents;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        contents.state = FileState::Unreadable;
        return contents;
    }
    // Read to the bound only: the size above says nothing of a device or a
    // file that grows meanwhile. (Asking for the bound at once would make
    // every reading allocate it whole.)
    QByteArray bytes = file.read(info.size() + 1);
    // The rest is read only when the first read got more than the reported size, and then only up
    // to one byte past the limit, which is enough to tell that the file is too large.
    if (bytes.size() > info.size())
        bytes += file.read(SettingsStore::MaxFileSize + 1 - bytes.size());
    if (bytes.size() > SettingsStore::MaxFileSize) {
        contents.state = FileState::TooLarge;
        return contents;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(u"values"_s).isArray()) {
        contents.state = FileState::Damaged;
        return contents;
    }
    const QJsonArray values = document.object().value(u"values"_s).toArray();
    for (const QJsonValue &value : values) {
        const QJsonArray pair = value.toArray();
        // A single bad pair marks the whole file damaged and clears what was read, so no caller
        // works with a partial list.
        if (!value.isArray() || pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString()) {
            contents.state = FileState::Damaged;
            contents.values = SettingsValues();
            return contents;
        }
        // Duplicate names in the file merge through set: the later value wins, under the first
        // spelling.
        contents.values.set(pair.at(0).toString(), pair.at(1).toString());
    }
    return contents;
}

void ensureFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists()) {
        // The chain of parent folders is created with default permissions. The last folder is made
        // with mode 0700 directly, so it is never open to others, and an existing folder is
        // narrowed to owner-only below.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    if (!dir.exists())
        throw Error(u"Impossibile creare la cartella delle impostazioni \"%1\""_s.arg(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void save(const QString &folder, const QString &path, const QString &key, const SettingsValues &contents)
{
    ensureFolder(folder);
    QJsonArray values;
    for (const Entry &entry : contents.entries())
        values.append(QJsonArray{entry.first, entry.second});
    const QJsonObject root{{u"key"_s, normalisedKey(key)}, {u"values"_s, values}};

    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Never a file the next start-up would refuse to read.
    if (bytes.size() > SettingsStore::MaxFileSize)
        throw Error(u"Le impostazioni non sono state salvate: il file \"%1\" supererebbe %2 KB"_s.arg(path).arg(
            SettingsStore::MaxFileSize / 1024));
    if (!writeFileWhole(path, bytes, true))
        throw Error(u"Impossibile scrivere le impostazioni nel file \"%1\" (disco pieno o non scrivibile): "
                    "le impostazioni precedenti sono rimaste invariate"_s.arg(path));
}

KeyContents loadForWrite(const QString &path)
{
    KeyContents contents = load(path);
    // Saving over a file that did not load cleanly would replace the settings it holds with only
    // the new ones, so writes stop with an Error instead. A missing file loads as Good and empty,
    // so the first write creates it.
    if (contents.state != FileState::Good)
        throw Error(u"Il file delle impostazioni \"%1\" non è leggibile o è danneggiato: "
                    "le impostazioni non sono state modificate"_s.arg(path));
    return contents;
}

} // namespace

// ---- SettingsValues -----------------------------------------------------------

qsizetype SettingsValues::indexOf(const QString &name) const
{
    // m_index maps each case-folded name to its position in m_entries, or gives -1 when the name
    // is absent.
    return m_index.value(name.toCaseFolded(), -1);
}

QString SettingsValues::value(const QString &name, const QString &defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? defaultValue : m_entries.at(i).second;
}

QStringList SettingsValues::names() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.first);
    return result;
}

void SettingsValues::set(const QString &name, const QString &value)
{
    // An existing name, in any case, keeps its first spelling and its place and only takes the new
    // value: setting "Colore" and then "COLORE" leaves one entry named "Colore".
    const qsizetype i = indexOf(name);
    if (i >= 0) {
        m_entries[i].second = value;
        return;
    }
    m_index.insert(name.toCaseFolded(), m_entries.size());
    m_entries.append({name, value});
}

void SettingsValues::remove(const QStringList &names)
{
    QSet<qsizetype> gone;
    for (const QString &name : names)
        if (const qsizetype i = indexOf(name); i >= 0)
            gone.insert(i);
    if (gone.isEmpty())
        return;
    // One pass for the whole list: the places after a removed name move up.
    QList<Entry> kept;
    kept.reserve(m_entries.size() - gone.size());
    // The index is rebuilt from scratch because every entry after a removed one shifts: removing b
    // from a, b, c puts c at position 1.
    m_index.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (gone.contains(i))
            continue;
        m_index.insert(m_entries[i].first.toCaseFolded(), kept.size());
        kept.append(std::move(m_entries[i]));
    }
    m_entries = std::move(kept);
}

// ---- SettingsStore ------------------------------------------------------------

SettingsStore::SettingsStore()
    : m_folder(defaultFolder())
{
}

SettingsStore::SettingsStore(const QString &folder)
    : m_folder(folder)
{
}

QString SettingsStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Rovenzia"_s;
}

QString SettingsStore::fileForKey(const QString &key) const
{
    return m_folder + u'/' + fileNameForKey(key);
}

SettingsValues SettingsStore::values(const QString &key) const
{
    const QString path = fileForKey(key);
    if (!QFileInfo::exists(path)) {
        // Opening a key creates it; a read that cannot create it still gives the defaults.
        try {
            save(m_folder, path, key, {});
        } catch (const Error &) {
        }
        return {};
    }
    // A damaged, unreadable or oversized file yields empty values, so readers get their defaults;
    // state() and problem() report why.
    return load(path).values;
}

QString SettingsStore::read(const QString &key, const QString &name, const QString &defaultValue) const
{
    return values(key).value(name, defaultValue);
}

void SettingsStore::write(const QString &key, const QString &name, const QString &value) const
{
    write(key, QList<Entry>{{name, value}});
}

void SettingsStore::write(const QString &key, const QList<Entry> &values) const
{
    const QString path = fileForKey(key);
    KeyContents contents = loadForWrite(path);
    // All names are set before a single save, so a batch costs one load and one write.
    for (const auto &[name, value] : values)
        contents.values.set(name, value);
    save(m_folder, path, key, contents.values);
}

void SettingsStore::remove(const QString &key, const QString &name) const
{
    remove(key, QStringList{name});
}

void SettingsStore::remove(const QString &key, const QStringList &names) const
{
    const QString path = fileForKey(key);
    KeyContents contents = loadForWrite(path);
    const qsizetype before = contents.values.size();
    contents.values.remove(names);
    if (contents.values.size() == before && QFileInfo::exists(path))
        return;
    // A missing key is saved as well: opening the key creates it.
    save(m_folder, path, key, contents.values);
}

QStringList SettingsStore::names(const QString &key) const
{
    return values(key).names();
}

SettingsStore::FileState SettingsStore::state(const QString &key) const
{
    return load(fileForKey(key)).state;
}

QString SettingsStore::problem(const QString &key) const
{
    const QString file = fileForKey(key);
    switch (state(key)) {
    case FileState::Good:
        return {};
    case FileState::TooLarge:
        return u"Il file delle impostazioni \"%1\" è troppo grande (%2 KB, al massimo %3 KB)"_s.arg(file)
            .arg(QFileInfo(file).size() / 1024)
            .arg(MaxFileSize / 1024);
    case FileState::Damaged:
        return u"Il file delle impostazioni \"%1\" è danneggiato"_s.arg(file);
    case FileState::Unreadable:
        return u"Il file delle impostazioni \"%1\" non si può leggere"_s.arg(file);
    }
    return {};
}

QString SettingsStore::setAsideDamaged(const QString &key) const
{
    const QString path = fileForKey(key);
    // The backup sits beside the original with a local timestamp appended. This frees the key's
    // own file name, so the next read recreates the file empty.
    const QString backup = path + u".danneggiato-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    if (!QFile::rename(path, backup))
        throw Error(u"Impossibile spostare il file delle impostazioni danneggiato \"%1\""_s.arg(path));
    return backup;
}

} // namespace rovenzia
