#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace rovenzia {

// The values of one key as one reading found them: looked up by name without
// regard to case, in the order they were first written.
class SettingsValues
{
public:
    using Entry = std::pair<QString, QString>;

    QString value(const QString &name, const QString &defaultValue = QString()) const;
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    QStringList names() const;
    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }

    // A name met again keeps its place and takes the new value.
    void set(const QString &name, const QString &value);
    // Names that do not exist are no error.
    void remove(const QStringList &names);

private:
    qsizetype indexOf(const QString &name) const;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // case-folded name -> place in m_entries
};

// The per-user settings, kept the way the registry kept them: string values
// under keys such as "Software\Rovenzia3". Each key is one JSON file under
// $XDG_CONFIG_HOME/Rovenzia, readable by its owner only. Value names are
// compared without regard to case and keep the order in which they were
// first written; any character may appear in a name or a value.
//
// Every call reads the key's file once and writes it at most once: a window
// that shows or saves many values reads them with values() and writes them
// with one write().
//
// Opening a key creates it, so even a read leaves a missing key behind, empty.
// A file that is too large, damaged or cannot be read reads as empty; writing
// to it throws rovenzia::Error rather than replacing data that could not be
// read, until setAsideDamaged() moves it away.
class SettingsStore
{
public:
    // A settings file holds a few hundred short values; one far larger is
    // not read (it would cost every start-up its parse).
    static constexpr qint64 MaxFileSize = 2 * 1024 * 1024;

    enum class FileState { Good, TooLarge, Damaged, Unreadable };

    // The store in the user's config folder.
    SettingsStore();
    // A store rooted elsewhere (the folder holds one file per key).
    explicit SettingsStore(const QString &folder);

    QString read(const QString &key, const QString &name, const QString &defaultValue = QString()) const;
    // Every value of the key in one reading.
    SettingsValues values(const QString &key) const;
    void write(const QString &key, const QString &name, const QString &value) const;
    // Several values in one pass, in the order given.
    void write(const QString &key, const QList<SettingsValues::Entry> &values) const;
    // A value that does not exist is no error.
    void remove(const QString &key, const QString &name) const;
    void remove(const QString &key, const QStringList &names) const;
    // The names of the key's values, in the order they were first written.
    QStringList names(const QString &key) const;

    // Whether the key's file, when it exists, can be read.
    FileState state(const QString &key) const;
    // True when the key's file exists but is too large, damaged or cannot be read.
    bool isDamaged(const QString &key) const { return state(key) != FileState::Good; }
    // The Italian text that says what is wrong with the key's file, naming
    // it; empty when nothing is.
    QString problem(const QString &key) const;
    // Moves a damaged file aside (the same name with ".danneggiato" and the
    // time added), so the key can be written afresh; gives the backup's path.
    QString setAsideDamaged(const QString &key) const;

    QString folder() const { return m_folder; }
    // The file that holds a key: "\Software\X" and "Software\X" are the same
    // key, and keys are compared without regard to case, as the registry does.
    QString fileForKey(const QString &key) const;

    static QString defaultFolder();

private:
    QString m_folder;
};

} // namespace rovenzia
