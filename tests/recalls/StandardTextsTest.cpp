// The standard-text editors: in-place edits, navigator, every save committed.
#include "RecallFixture.h"

#include "core/ConfigGrid.h"
#include "database/widgets/DataSetNavigator.h"
#include "messaging/GestioneMailU.h"
#include "messaging/GestioneSMSU.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Each test checks the texts' tables through a second connection, so only what the editors
// committed counts.
class StandardTextsTest : public RecallTest
{
protected:
    // What another workstation reads: committed rows only.
    QStringList committed(const QString &sql)
    {
        auto other = testDb.secondConnection();
        db::DataSet ds(*other);
        ds.setSql(sql);
        ds.open();
        // Fetches every row first, so recordCount and valueAt cover the whole result and not just
        // its first rows.
        ds.fetchAll();
        QStringList rows;
        for (int row = 0; row < ds.recordCount(); ++row) {
            QStringList values;
            for (int f = 0; f < ds.fieldCount(); ++f)
                values << ds.valueAt(row, f).toString();
            // One string per row, fields joined by '|': ('Saluto', 'ciao') gives "Saluto|ciao",
            // and a null field reads as empty.
            rows << values.join(u'|');
        }
        return rows;
    }

    // Makes the cell current and then writes through the model with EditRole, with no editor
    // opened.
    static void type(ConfigGrid &grid, int row, int column, const QString &text)
    {
        QAbstractItemModel *m = grid.model();
        grid.setCurrentIndex(m->index(row, column));
        ASSERT_TRUE(m->setData(m->index(row, column), text, Qt::EditRole));
    }

    static QToolButton *nav(StandardTextsEditor &editor, db::DataSetNavigator::Button b)
    {
        return testsupport::part<db::DataSetNavigator>(editor, u"DBNavigator1"_s)->button(b);
    }
    // Each part is looked up by its object name on the dialog, whichever editor it is.
    static ConfigGrid &gridOf(QDialog &editor) { return *testsupport::part<ConfigGrid>(editor, u"gridClienti"_s); }
    static db::DataSet &textsOf(QDialog &editor) { return *testsupport::part<db::DataSet>(editor, u"tbMessaggi"_s); }
    static QPushButton *okOf(QDialog &editor) { return testsupport::part<QPushButton>(editor, u"btnOk"_s); }
    static QPlainTextEdit *bodyOf(QDialog &editor) { return testsupport::part<QPlainTextEdit>(editor, u"MemoEdit"_s); }
};

} // namespace

TEST_F(StandardTextsTest, SmsTextsAreInsertedRenamedAndDeletedAndCommitted)
{
    testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Saluto', 'ciao')"_s);
    testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Zeta', 'z')"_s);
    const QString all = u"select DESCRIZIONE, TESTO from MESSAGGI_SMS order by DESCRIZIONE"_s;
    {
        TfrmGestioneSMS editor(context());
        EXPECT_EQ(editor.windowTitle(), u"Rovenzia - Gestione SMS standard"_s);
        ConfigGrid &grid = gridOf(editor);
        EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), u"Etichetta"_s);
        EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), u"Testo SMS"_s);
        ASSERT_EQ(grid.model()->rowCount(), 2);

        // Insert adds a third, empty row to the grid.
        nav(editor, db::DataSetNavigator::Insert)->click();
        ASSERT_EQ(grid.model()->rowCount(), 3);
        type(grid, 2, 0, u"Appuntamento"_s);
        type(grid, 2, 1, u"Vi aspettiamo"_s);
        // Post alone commits: the second connection already sees the new row.
        nav(editor, db::DataSetNavigator::Post)->click();
        EXPECT_EQ(committed(all), (QStringList{u"Appuntamento|Vi aspettiamo"_s, u"Saluto|ciao"_s, u"Zeta|z"_s}));

        // Renaming finds the row by its old label.
        ASSERT_TRUE(textsOf(editor).locate(u"DESCRIZIONE"_s, u"Saluto"_s));
        // The record number is used as the grid row, so the edit lands on the row locate moved to.
        type(grid, textsOf(editor).recNo(), 0, u"Buongiorno"_s);
        // OK posts the pending rename and closes; the commit is checked once the editor is
        // destroyed.
        okOf(editor)->click();
        EXPECT_FALSE(editor.isVisible());
    }
    EXPECT_EQ(committed(all), (QStringList{u"Appuntamento|Vi aspettiamo"_s, u"Buongiorno|ciao"_s, u"Zeta|z"_s}));

    {
        TfrmGestioneSMS editor(context());
        ASSERT_TRUE(textsOf(editor).locate(u"DESCRIZIONE"_s, u"Zeta"_s));
        // With no answer queued the confirmation is taken as No, so the row stays.
        nav(editor, db::DataSetNavigator::Delete)->click(); // answered No
        EXPECT_EQ(messages(), QStringList{u"Delete record?"_s});
        // The next prompt gets Yes, and the delete is committed at once.
        rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
        nav(editor, db::DataSetNavigator::Delete)->click();
        EXPECT_EQ(committed(all), (QStringList{u"Appuntamento|Vi aspettiamo"_s, u"Buongiorno|ciao"_s}));

        // Closing by the title bar discards an edit that was not posted.
        ASSERT_TRUE(textsOf(editor).locate(u"DESCRIZIONE"_s, u"Buongiorno"_s));
        // The edit stays in the data set, never posted.
        type(gridOf(editor), textsOf(editor).recNo(), 1, u"mai salvato"_s);
        editor.show();
        editor.close();
    }
    EXPECT_EQ(committed(all), (QStringList{u"Appuntamento|Vi aspettiamo"_s, u"Buongiorno|ciao"_s}));
}

TEST_F(StandardTextsTest, MailTextsWithTheirBodyAreCommittedOnOk)
{
    testDb.exec(
        u"insert into MESSAGGI_EMAIL (DESCRIZIONE, OGGETTO, TESTO) values ('Cambio', 'Cambio gomme', 'Gentile cliente')"_s);
    const QString all = u"select DESCRIZIONE, OGGETTO, TESTO from MESSAGGI_EMAIL order by DESCRIZIONE"_s;
    {
        TfrmGestioneMail editor(context());
        EXPECT_EQ(editor.windowTitle(), u"Rovenzia - Gestione mail standard"_s);
        EXPECT_EQ(gridOf(editor).model()->headerData(1, Qt::Horizontal).toString(), u"Oggetto Mail"_s);
        // The body box shows the current text's TESTO, which the grid does not hold.
        EXPECT_EQ(bodyOf(editor)->toPlainText(), u"Gentile cliente"_s);

        nav(editor, db::DataSetNavigator::Insert)->click();
        type(gridOf(editor), 1, 0, u"Richiamo"_s);
        type(gridOf(editor), 1, 1, u"È ora del cambio"_s);
        bodyOf(editor)->setPlainText(u"Riga uno\nRiga due"_s);
        // OK posts the new row along with its body, line break included.
        okOf(editor)->click();
    }
    EXPECT_EQ(committed(all), (QStringList{u"Cambio|Cambio gomme|Gentile cliente"_s,
                                           u"Richiamo|È ora del cambio|Riga uno\nRiga due"_s}));
}

namespace {

// Keys as a keyboard sends them: each to the widget that has the focus then.
void typeKeys(const QString &text)
{
    // Each character is sent as its Latin-1 key; the texts typed in this file are all plain ASCII.
    // The focus is looked up again for each key because it can move while typing, for example when
    // a cell's editor opens.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

TEST_F(StandardTextsTest, ANewTextTypedInTheGridIsSavedWhateverTheUserDoesNext)
{
    const QString all = u"select DESCRIZIONE, TESTO from MESSAGGI_SMS"_s;
    TfrmGestioneSMS editor(context());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    ConfigGrid &grid = gridOf(editor);
    QTest::mouseClick(nav(editor, db::DataSetNavigator::Insert), Qt::LeftButton);
    ASSERT_EQ(grid.model()->rowCount(), 1);
    // The double-click opens the editor on the label cell of the new row.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 0)).center());
    typeKeys(u"Saluto"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // on to the text's cell
    typeKeys(u"Buongiorno"_s);
    // Saved from the navigator while the text's editor is still open.
    QTest::mouseClick(nav(editor, db::DataSetNavigator::Post), Qt::LeftButton);
    // The text typed into the editor still open is part of the committed row.
    EXPECT_EQ(committed(all), QStringList{u"Saluto|Buongiorno"_s});
    EXPECT_TRUE(messages().isEmpty());
    // The data set is back in Browse, so nothing is left pending.
    EXPECT_EQ(textsOf(editor).state(), db::DataSetState::Browse);
}

// Tab moves between the cells of the text being typed and never takes the
// keys to another text: from the subject it goes on to the body of the
// same text, from an SMS text's last cell out of the grid.
TEST_F(StandardTextsTest, TabNeverTakesTheKeysToAnotherText)
{
    testDb.exec(u"insert into MESSAGGI_EMAIL (DESCRIZIONE, OGGETTO, TESTO) "
                "values ('Preventivo', 'Il preventivo', 'In allegato')"_s);
    {
        TfrmGestioneMail editor(context());
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        ConfigGrid &grid = gridOf(editor);
        QTest::mouseClick(nav(editor, db::DataSetNavigator::Insert), Qt::LeftButton);
        // Insert leaves the focus in the grid, on the new row, so typing goes straight into its
        // cells.
        ASSERT_TRUE(grid.isAncestorOf(QApplication::focusWidget()) || grid.hasFocus());
        typeKeys(u"Promo3"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(u"Sconti"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // From the subject, Tab leaves the grid for the body of the same text, not for the next
        // row.
        EXPECT_EQ(QApplication::focusWidget(), bodyOf(editor));
        QTest::mouseClick(bodyOf(editor)->viewport(), Qt::LeftButton);
        typeKeys(u"Dal lunedi"_s);
        QTest::mouseClick(okOf(editor), Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    }
    EXPECT_EQ(committed(u"select DESCRIZIONE, OGGETTO, TESTO from MESSAGGI_EMAIL order by DESCRIZIONE"_s),
              (QStringList{u"Preventivo|Il preventivo|In allegato"_s, u"Promo3|Sconti|Dal lunedi"_s}));

    testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Alfa', 'uno')"_s);
    testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Beta', 'due')"_s);
    {
        TfrmGestioneSMS editor(context());
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        ConfigGrid &grid = gridOf(editor);
        // A new text: the keys after the Tab from its last cell reach no text.
        QTest::mouseClick(nav(editor, db::DataSetNavigator::Insert), Qt::LeftButton);
        typeKeys(u"Promo3"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(u"Sconti"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Past the last cell the focus is outside the grid, so the "xyz" below changes no stored
        // text.
        EXPECT_FALSE(grid.isAncestorOf(QApplication::focusWidget()));
        typeKeys(u"xyz"_s);
        // A stored text: Tab from its last cell, with or without an editor
        // open, opens none on the next text.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 1)).center());
        typeKeys(u"Uno!"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // After the Tab no editor is open, so "kw" leaves Beta's "due" as it was.
        typeKeys(u"kw"_s);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(1, 1)).center());
        // The same with no editor open: the "q" below reaches no text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(u"q"_s);
        QTest::mouseClick(okOf(editor), Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    }
    // Only Alfa's edit and the new row are committed; none of the stray keys got in.
    EXPECT_EQ(committed(u"select DESCRIZIONE, TESTO from MESSAGGI_SMS order by DESCRIZIONE"_s),
              (QStringList{u"Alfa|Uno!"_s, u"Beta|due"_s, u"Promo3|Sconti"_s}));
}
