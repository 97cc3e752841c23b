/*
 * Guards saves into settings files that the settings store reports as damaged.
 * mayReplaceDamagedSettings asks before a save may overwrite such a file and, on Yes, has the
 * store set the file aside and returns where it went. toldBackup reports that place once the save
 * is done, and reportDamagedSettings collects the problems of every known file into one start-up
 * warning.
 */
#include "core/DamagedSettings.h"

#include "core/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/Dialogs.h"

using namespace Qt::StringLiterals;

namespace rovenzia {

bool mayReplaceDamagedSettings(const QString &key, QWidget *parent, QString *backup)
{
    const SettingsStore store;
    if (!store.isDamaged(key))
        return true;
    const QString file = store.fileForKey(key);
    // *backup is written only after a Yes. A sound key or a No leaves it as it was passed in, so
    // toldBackup stays silent afterwards only if it started empty.
    if (Dialogs::question(
            u"Il file delle impostazioni \"%1\" è danneggiato e non può essere aggiornato.\n"
            "Sostituirlo con i valori mostrati in questa finestra? Il file danneggiato viene conservato come copia."_s
                .arg(file),
            Dialogs::defaultCaption(), QMessageBox::Warning, parent)
        != QMessageBox::Yes)
        return false;
    *backup = store.setAsideDamaged(key);
    return true;
}

void toldBackup(const QString &backup, QWidget *parent)
{
    if (!backup.isEmpty())
        Dialogs::plain(u"Impostazioni salvate. Il file danneggiato è stato conservato in \"%1\"."_s.arg(backup),
                       Dialogs::defaultCaption(), parent);
}

void reportDamagedSettings(QWidget *parent)
{
    const QStringList problems = settings::damagedFiles();
    if (problems.isEmpty())
        return;
    // Each problem gets its own line ending in a full stop. For example, problems "a" and "b" give
    // "a.\nb.\n\n" followed by the explanation.
    Dialogs::warning(problems.join(u".\n"_s)
                         + u".\n\nIl programma usa i valori predefiniti e non modifica questi file finché non si "
                           "conferma di sostituirli, quando le impostazioni vengono salvate (in Configurazione, con "
                           "\"Chiudi\"). Il file sostituito viene conservato come copia."_s,
                     Dialogs::defaultCaption(), parent);
}

} // namespace rovenzia
