#pragma once

#include "platform/widgets/Dialogs.h"

#include <QStringList>
#include <gtest/gtest.h>

// What the user reads when the database refuses a change, and a check that
// no box shows the engine's own English words.
namespace testsupport {

inline const QString RecordGoneOnSave = QStringLiteral(
    "Il record è stato modificato o eliminato da un'altra postazione: le modifiche non sono state "
    "salvate.\nI valori inseriti restano nella finestra: annullare e riaprire il record per vedere i "
    "dati attuali.");
inline const QString RecordGoneOnDelete = QStringLiteral(
    "Il record è stato modificato o eliminato da un'altra postazione: non è stato cancellato.\n"
    "Aggiornare l'elenco per vedere i dati attuali.");
inline const QString LockedElsewhere = QStringLiteral(
    "Un'altra postazione sta modificando lo stesso record in questo momento: le modifiche non sono "
    "state salvate. Riprovare tra qualche istante.");

// Words of the engine's messages a user must never be shown.
inline bool hasEngineWords(const QString &text)
{
    static const char *const words[] = {"violation of",    "validation error", "deadlock",      "update conflicts",
                                        "lock conflict",   "concurrent",       "Problematic",   "FOREIGN KEY",
                                        "connection shut", "Error reading",    "Error writing", "*** null ***"};
    for (const char *w : words)
        if (text.contains(QLatin1StringView(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// Every box shown so far: exactly one, saying `expected`, and no engine words
// in its text (they belong in its details).
inline void expectOnlyMessage(const QString &expected)
{
    const auto &shown = rovenzia::Dialogs::shownMessages();
    QStringList texts;
    for (const auto &s : shown)
        texts << s.text;
    ASSERT_EQ(shown.size(), 1) << texts.join(u'|').toStdString();
    EXPECT_EQ(shown[0].text, expected);
    EXPECT_FALSE(hasEngineWords(shown[0].text)) << shown[0].text.toStdString();
}

} // namespace testsupport
