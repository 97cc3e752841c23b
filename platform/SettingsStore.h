#pragma once

#include <QString>
#include <QStringList>

namespace rovenzia {

// The per-user settings, kept the way the registry kept them: string values
// under keys such as "Software\Rovenzia3". Each key is one JSON file under
// $XDG_CONFIG_HOME/Rovenzia, readable by its owner only. Value names are
// compared without regard to case and keep the order in which they were
// first written; any character may appear in a name or a value.
//
// Opening a key creates it, so even a read leaves a missing key behind, empty.
// A file that cannot be read or parsed reads as empty; writing to it throws
// rovenzia::Error rather than replacing data that could not be read.
class SettingsStore
{
public:
    // The store in the user's config folder.
    SettingsStore();
    // A store rooted elsewhere (the folder holds one file per key).
    explicit SettingsStore(const QString &folder);

    QString read(const QString &key, const QString &name, const QString &defaultValue = QString()) const;
    void write(const QString &key, const QString &name, const QString &value) const;
    // A value that does not exist is no error.
    void remove(const QString &key, const QString &name) const;
    // The names of the key's values, in the order they were first written.
    QStringList names(const QString &key) const;

    // True when the key's file exists but cannot be read or parsed.
    bool isDamaged(const QString &key) const;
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
