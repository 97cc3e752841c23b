#pragma once

#include <QString>

class QWidget;

namespace rovenzia {

// A settings file that cannot be read is never overwritten unasked. Before a
// window saves into such a key it asks whether to replace the file with what
// it shows; on Yes the file is kept aside as a backup and true comes back
// (the caller then saves and calls toldBackup), on No false and nothing changes.
// A key whose file is sound gives true at once, asking nothing.
bool mayReplaceDamagedSettings(const QString &key, QWidget *parent, QString *backup);
// Tells where the damaged file was kept, after the save.
void toldBackup(const QString &backup, QWidget *parent);

// The start-up's word on settings files that cannot be read (the program
// runs on their defaults): one warning naming each file, over `parent`.
// Nothing when every file is sound.
void reportDamagedSettings(QWidget *parent);

} // namespace rovenzia
