// Values longer than their box show their beginning when a window loads
// them: the customer's name, the town, the address, the e-mail, an article's
// description.
#include "tests/look/LookFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace looktest {
namespace {

// Long values are written first, then only the four listed windows are opened. In each one, every
// line edit that is visible, unfocused, shows its text normally and holds text wider than its box
// must have its cursor at 0, which means it shows the start of the text.
TEST_F(LookTest, ALoadedValueTooLongForItsBoxShowsItsBeginning)
{
    // The seed town of customer 00001 fits its box, so without this the customer detail would have
    // nothing too long to check.
    exec(u"update CLIENTI set LOCALITA = 'SAN GIOVANNI IN PERSICETO – FRAZIONE DECIMA' "
         u"where CODICE_CLIENTE = '00001'"_s);
    // With no where clause, every quote gets the long town, including the one that "dettaglio
    // preventivo" opens.
    exec(u"update G_PREVENTIVI set LOCALITA = 'SAN GIOVANNI IN PERSICETO – FRAZIONE DECIMA'"_s);
    // Every article gets the long description, so whichever article a window loads has one.
    exec(u"update G_MAGAZZINO set DESCRIZIONE = 'ALPIN 6 205/55 R16 91H XL - PNEUMATICO INVERNALE OMOLOGATO M+S "
         u"PER AUTOVETTURE, SUV E FURGONI'"_s);
    const QStringList windows{u"dettaglio cliente"_s, u"dettaglio preventivo"_s, u"articolo"_s,
                              u"veicoli cliente"_s};
    QStringList wrong;
    for (const Window &window : everyWindow()) {
        if (!windows.contains(window.name))
            continue;
        QWidget *w = window.open();
        showAsOpened(*w);
        // A window with no overflowing edit is reported too (see below), since it would otherwise
        // pass without checking anything.
        int tooLong = 0;
        for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
            // A hidden edit has no width to judge, a focused edit moves its cursor as the user
            // types, and a password echo draws characters whose width differs from the text.
            if (!edit->isVisible() || edit->hasFocus() || edit->echoMode() != QLineEdit::Normal)
                continue;
            // About 8 pixels go to the frame and margins: an edit 200 px wide counts as too long
            // when its text measures more than 192 px.
            const int room = edit->width() - 8;
            if (edit->fontMetrics().horizontalAdvance(edit->text()) <= room)
                continue;
            ++tooLong;
            // QLineEdit::setText leaves the cursor at the end, so a window that does nothing more
            // scrolls a long value to its tail.
            if (edit->cursorPosition() != 0) {
                QString name = edit->objectName();
                // The line edit inside an editable combo box carries no useful name, so the report
                // names the combo instead.
                if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()))
                    name = combo->objectName();
                wrong << window.name + u" - "_s + name + u": \""_s + edit->text() + u"\" shows from character "_s
                             + QString::number(edit->cursorPosition());
            }
        }
        if (tooLong == 0)
            wrong << window.name + u": no value longer than its box to look at"_s;
        // Hidden so the next window is judged alone; the fixture still owns it until TearDown.
        w->hide();
    }
    // One failure lists every offending box, one per line.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

} // namespace
} // namespace looktest
