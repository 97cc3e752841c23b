#include "platform/SettingsStore.h"

#include "platform/Errors.h"
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

using Entry = std::pair<QString, QString>;

struct KeyContents
{
    bool readable = true;
    QList<Entry> entries;
};

QString normalisedKey(const QString &key)
{
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// File names stay within letters, digits, '_', '-' and blanks; every other
// byte of the key's UTF-8 form becomes %XX, so two keys never share a file.
QString fileNameForKey(const QString &key)
{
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
    QFile file(path);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.readable = false;
        return contents;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(u"values"_s).isArray()) {
        contents.readable = false;
        return contents;
    }
    const QJsonArray values = document.object().value(u"values"_s).toArray();
    for (const QJsonValue &value : values) {
        const QJsonArray pair = value.toArray();
        if (!value.isArray() || pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString()) {
            contents.readable = false;
            contents.entries.clear();
            return contents;
        }
        contents.entries.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return contents;
}

qsizetype indexOf(const QList<Entry> &entries, const QString &name)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ensureFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    if (!dir.exists())
        throw Error(u"Impossibile creare la cartella delle impostazioni \"%1\""_s.arg(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void save(const QString &folder, const QString &path, const QString &key, const QList<Entry> &entries)
{
    ensureFolder(folder);
    QJsonArray values;
    for (const Entry &entry : entries)
        values.append(QJsonArray{entry.first, entry.second});
    const QJsonObject root{{u"key"_s, normalisedKey(key)}, {u"values"_s, values}};

    if (!writeFileWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented), true))
        throw Error(u"Impossibile scrivere le impostazioni nel file \"%1\" (disco pieno o non scrivibile): "
                    "le impostazioni precedenti sono rimaste invariate"_s.arg(path));
}

KeyContents loadForWrite(const QString &path)
{
    KeyContents contents = load(path);
    if (!contents.readable)
        throw Error(u"Il file delle impostazioni \"%1\" non è leggibile o è danneggiato: "
                    "le impostazioni non sono state modificate"_s.arg(path));
    return contents;
}

} // namespace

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

QString SettingsStore::read(const QString &key, const QString &name, const QString &defaultValue) const
{
    const QString path = fileForKey(key);
    if (!QFileInfo::exists(path)) {
        // Opening a key creates it; a read that cannot create it still gives the default.
        try {
            save(m_folder, path, key, {});
        } catch (const Error &) {
        }
        return defaultValue;
    }
    const KeyContents contents = load(path);
    const qsizetype i = indexOf(contents.entries, name);
    return i < 0 ? defaultValue : contents.entries.at(i).second;
}

void SettingsStore::write(const QString &key, const QString &name, const QString &value) const
{
    const QString path = fileForKey(key);
    KeyContents contents = loadForWrite(path);
    const qsizetype i = indexOf(contents.entries, name);
    if (i < 0)
        contents.entries.append({name, value});
    else
        contents.entries[i].second = value;
    save(m_folder, path, key, contents.entries);
}

void SettingsStore::remove(const QString &key, const QString &name) const
{
    const QString path = fileForKey(key);
    KeyContents contents = loadForWrite(path);
    const qsizetype i = indexOf(contents.entries, name);
    if (i < 0 && QFileInfo::exists(path))
        return;
    if (i >= 0)
        contents.entries.removeAt(i);
    // A missing key is saved as well: opening the key creates it.
    save(m_folder, path, key, contents.entries);
}

QStringList SettingsStore::names(const QString &key) const
{
    const QString path = fileForKey(key);
    if (!QFileInfo::exists(path)) {
        try {
            save(m_folder, path, key, {});
        } catch (const Error &) {
        }
        return {};
    }
    QStringList result;
    for (const Entry &entry : load(path).entries)
        result.append(entry.first);
    return result;
}

bool SettingsStore::isDamaged(const QString &key) const
{
    return !load(fileForKey(key)).readable;
}

QString SettingsStore::setAsideDamaged(const QString &key) const
{
    const QString path = fileForKey(key);
    const QString backup = path + u".danneggiato-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    if (!QFile::rename(path, backup))
        throw Error(u"Impossibile spostare il file delle impostazioni danneggiato \"%1\""_s.arg(path));
    return backup;
}

} // namespace rovenzia
