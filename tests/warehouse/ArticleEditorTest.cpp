// The article editor: defaults of a new article, required fields, the
// pending-edit question, administrators only, a lock held elsewhere, an
// article deleted elsewhere.
#include "WarehouseFixture.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"

#include "database/Database.h"
#include "database/widgets/LookupComboBox.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "tests/support/WindowParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using rovenzia::Dialogs;

namespace {
// The tests compare these exact texts with shownTexts(), so any change to the editor's wording
// breaks them.
const QString kFillRequiredFields = u"Compilare tutti i campi obbligatori!"_s;
const QString kPendingChangesQuestion = u"Ci sono modifiche in sospeso. Salvare?"_s;
} // namespace

class ArticleEditorTest : public WarehouseTest
{
protected:
    // The base fixture connects first, then the articles are inserted, and the lookups are
    // reopened last so they come after those rows.
    void SetUp() override
    {
        WarehouseTest::SetUp();
        insertFixture();
        reopenLookups();
    }

    // -1 opens an empty editor, as newArticle relies on. The window is shown only when the article
    // is found; otherwise it is returned hidden.
    std::unique_ptr<TfrmDettaglioArticoloMagazzino> openEditor(int id)
    {
        auto w = std::make_unique<TfrmDettaglioArticoloMagazzino>(context());
        w->ApriArticolo(id);
        if (w->articleFound())
            w->show();
        return w;
    }

    // Types a value as the user would.
    static void type(QLineEdit *edit, const QString &text)
    {
        // Selecting everything first makes the typed keys replace any existing text instead of
        // adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // A new article with every required field but the ones named in `skip`.
    std::unique_ptr<TfrmDettaglioArticoloMagazzino> newArticle(const QStringList &skip = {})
    {
        // Skip keys come in two kinds: "codice", "giacenza" and "prezzo" for the typed fields, and
        // object names such as "cbAltezza" for the combo boxes. The description is always filled,
        // so newArticle({u"cbAltezza"_s}) leaves only the height empty.
        auto w = openEditor(-1);
        if (!skip.contains(u"codice"_s))
            type(testsupport::part<QLineEdit>(*w, u"teCodice"_s), u"NEW-1"_s);
        type(testsupport::part<QLineEdit>(*w, u"teDescrizione"_s), u"Nuovo articolo"_s);
        if (!skip.contains(u"giacenza"_s))
            type(testsupport::part<QLineEdit>(*w, u"teGiacenza"_s), u"8"_s);
        if (!skip.contains(u"prezzo"_s))
            type(testsupport::part<QLineEdit>(*w, u"tePrezzoListino"_s), u"89,9"_s);
        const std::pair<LookupComboBox *, QString> boxes[] =
            {{testsupport::part<LookupComboBox>(*w, u"cbLarghezza"_s), u"L205"_s},
             {testsupport::part<LookupComboBox>(*w, u"cbAltezza"_s), u"A55"_s},
             {testsupport::part<LookupComboBox>(*w, u"cbRaggio"_s), u"R16"_s},
             {testsupport::part<LookupComboBox>(*w, u"cbTipoGomme"_s), u"EST"_s}};
        for (const auto &[box, code] : boxes) {
            if (!skip.contains(box->objectName()))
                box->setKey(code);
        }
        return w;
    }

    // Each of the eight columns is read with its own query on a second connection. The column name
    // is put into the SQL text from the fixed list, and the code is bound as :C.
    QVariantMap savedRow(const QString &code)
    {
        auto other = testDb.secondConnection(); // what another workstation sees
        QVariantMap row;
        for (const QString &column : {u"RINFORZATO"_s, u"FLG_COMPLETE"_s, u"COD_MARCA"_s, u"COD_CATEGORIA"_s,
                                      u"GIACENZA"_s, u"PREZZO_LISTINO"_s, u"COD_LARGHEZZA"_s, u"DESCRIZIONE"_s})
            row.insert(column, other->selectValue(u"select %1 from G_MAGAZZINO where COD_ARTICOLO = :C"_s.arg(column),
                                                  {{u"C"_s, code}}));
        return row;
    }
};

TEST_F(ArticleEditorTest, NewArticleIsSavedUnreinforcedAsAKitWithoutBrandOrCategory)
{
    // The kit radio and the reinforced box stay at their defaults. Radio 0 is expected to save as
    // FLG_COMPLETE 'S' and the unchecked box as RINFORZATO '0'. Brand and category are never set,
    // so both stay null.
    auto w = newArticle();
    EXPECT_EQ(w->windowTitle(), u"Rovenzia - Dettaglio articolo magazzino"_s);
    EXPECT_FALSE(testsupport::part<QCheckBox>(*w, u"cbRinforzato"_s)->isChecked());
    EXPECT_TRUE(w->findChild<QRadioButton *>(u"cbKitSoloGomme0"_s)->isChecked());
    testsupport::part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const QVariantMap row = savedRow(u"NEW-1"_s);
    EXPECT_EQ(row[u"RINFORZATO"_s].toString(), u"0"_s);
    EXPECT_EQ(row[u"FLG_COMPLETE"_s].toString(), u"S"_s);
    EXPECT_TRUE(row[u"COD_MARCA"_s].isNull());
    EXPECT_TRUE(row[u"COD_CATEGORIA"_s].isNull());
    EXPECT_EQ(row[u"GIACENZA"_s].toInt(), 8);
    EXPECT_DOUBLE_EQ(row[u"PREZZO_LISTINO"_s].toDouble(), 89.9);
    EXPECT_EQ(row[u"COD_LARGHEZZA"_s].toString(), u"L205"_s);
}

TEST_F(ArticleEditorTest, KitChoiceAndReinforcedFlagAreStored)
{
    auto w = newArticle();
    // Radio 1 is expected to save as FLG_COMPLETE 'N', and the checked box as RINFORZATO '1'.
    w->findChild<QRadioButton *>(u"cbKitSoloGomme1"_s)->click();
    testsupport::part<QCheckBox>(*w, u"cbRinforzato"_s)->click();
    testsupport::part<QPushButton>(*w, u"btnOk"_s)->click();
    const QVariantMap row = savedRow(u"NEW-1"_s);
    EXPECT_EQ(row[u"FLG_COMPLETE"_s].toString(), u"N"_s);
    EXPECT_EQ(row[u"RINFORZATO"_s].toString(), u"1"_s);
}

// Each missing field refuses the save and keeps the window open with the input.
TEST_F(ArticleEditorTest, RequiredFields)
{
    // An empty combo box gives one shared message. An empty typed field gives a message that names
    // its column.
    const std::pair<QString, QString> cases[] = {
        {u"cbLarghezza"_s, kFillRequiredFields},
        {u"cbAltezza"_s, kFillRequiredFields},
        {u"cbRaggio"_s, kFillRequiredFields},
        {u"cbTipoGomme"_s, kFillRequiredFields},
        {u"codice"_s, u"Il campo COD_ARTICOLO deve avere un valore"_s},
        {u"giacenza"_s, u"Il campo GIACENZA deve avere un valore"_s},
        {u"prezzo"_s, u"Il campo PREZZO_LISTINO deve avere un valore"_s},
    };
    for (const auto &[missing, message] : cases) {
        SCOPED_TRACE(missing.toStdString());
        // Reset on each pass, so shownTexts() holds only this case's message.
        Dialogs::reset();
        auto w = newArticle({missing});
        testsupport::part<QPushButton>(*w, u"btnOk"_s)->click();
        EXPECT_EQ(shownTexts(), QStringList{message});
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtDettaglioMagazzino"_s)->isEditing());
        EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teDescrizione"_s)->text(), u"Nuovo articolo"_s);
        // Six is the fixture's article count before any save, so an unchanged count means nothing
        // was inserted.
        EXPECT_EQ(articleCount(), 6);
    }
}

TEST_F(ArticleEditorTest, ChiudiDiscardsWithoutAskingTheCloseBoxAsks)
{
    auto w = newArticle();
    // Annulla rejects at once: no question, no row.
    testsupport::part<QPushButton>(*w, u"btnAnnulla"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(articleCount(), 6);

    // Close box: Cancel keeps the window, No discards.
    w = newArticle();
    // The answer is queued before close(); the pending-changes question uses it.
    Dialogs::queueAnswer(QMessageBox::Cancel);
    w->close();
    EXPECT_EQ(shownTexts(), QStringList{kPendingChangesQuestion});
    EXPECT_TRUE(w->isVisible());
    Dialogs::queueAnswer(QMessageBox::No);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(articleCount(), 6);

    // Yes with a width missing: the required-fields message, the window stays.
    Dialogs::reset();
    w = newArticle({u"cbLarghezza"_s});
    // Yes tries to save. The failed save adds its own message after the question and keeps the
    // window open.
    Dialogs::queueAnswer(QMessageBox::Yes);
    w->close();
    EXPECT_EQ(shownTexts(), (QStringList{kPendingChangesQuestion, kFillRequiredFields}));
    EXPECT_TRUE(w->isVisible());

    // Yes with everything: saved, closed with OK.
    testsupport::part<LookupComboBox>(*w, u"cbLarghezza"_s)->setKey(u"L195"_s);
    Dialogs::queueAnswer(QMessageBox::Yes);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(savedRow(u"NEW-1"_s)[u"COD_LARGHEZZA"_s].toString(), u"L195"_s);

    // Nothing pending: the close box closes at once.
    Dialogs::reset();
    // Article 1 is loaded but not edited, so there is nothing to ask about.
    w = openEditor(1);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(ArticleEditorTest, EditsAnExistingArticle)
{
    auto w = openEditor(2);
    // Loading an article does not start an edit. Typing into a field does.
    EXPECT_FALSE(testsupport::part<db::DataSet>(*w, u"dtDettaglioMagazzino"_s)->isEditing());
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teCodice"_s)->text(), u"m195"_s);
    EXPECT_EQ(testsupport::part<LookupComboBox>(*w, u"cbMarche"_s)->currentText(), u"Michelin"_s);
    EXPECT_EQ(testsupport::part<LookupComboBox>(*w, u"cbLarghezza"_s)->currentText(), u"195"_s);
    EXPECT_TRUE(w->findChild<QRadioButton *>(u"cbKitSoloGomme1"_s)->isChecked());
    type(testsupport::part<QLineEdit>(*w, u"teDescrizione"_s), u"Alpin 7"_s);
    EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtDettaglioMagazzino"_s)->isEditing());
    testsupport::part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(savedRow(u"m195"_s)[u"DESCRIZIONE"_s].toString(), u"Alpin 7"_s);
}

// Driven directly, the editor refuses a user who is not an administrator.
TEST_F(ArticleEditorTest, NonAdministratorCannotSave)
{
    // With the user logged in as not an administrator, OK is disabled, and calling SalvaArticolo
    // directly is refused as well.
    loginAs(u"MARIO"_s, false);
    for (const int id : {-1, 2}) {
        Dialogs::reset();
        auto w = id < 0 ? newArticle() : openEditor(id);
        EXPECT_FALSE(testsupport::part<QPushButton>(*w, u"btnOk"_s)->isEnabled());
        type(testsupport::part<QLineEdit>(*w, u"teDescrizione"_s), u"Cambiata"_s);
        EXPECT_FALSE(w->SalvaArticolo());
        // Yes on close tries the save again. Three messages are expected, the first and last the
        // same: the direct refusal, the close question, then the refusal again.
        Dialogs::queueAnswer(QMessageBox::Yes);
        w->close();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(shownTexts().size(), 3) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(shownTexts().last(), shownTexts().first());
        EXPECT_EQ(articleCount(), 6);
        EXPECT_EQ(testDb.value(u"select count(*) from G_MAGAZZINO where DESCRIZIONE = 'Cambiata'"_s).toInt(), 0);
        // Annulla closes without asking, so the next pass starts with no window pending.
        testsupport::part<QPushButton>(*w, u"btnAnnulla"_s)->click();
    }
}

// Another workstation's uncommitted change: said in the user's words, the
// window still in edit with the typed values, nothing lost.
TEST_F(ArticleEditorTest, LockHeldElsewhereKeepsTheEdit)
{
    // A second workstation on the same file holds an uncommitted update to article 2, so the
    // editor's save meets a lock on that row.
    testsupport::OtherWorkstation other(testDb.path());
    other.hold(u"update G_MAGAZZINO set GIACENZA = 99 where ID_MAGAZZINO = 2;"_s); // not committed

    auto w = openEditor(2);
    type(testsupport::part<QLineEdit>(*w, u"teDescrizione"_s), u"Alpin 7"_s);
    type(testsupport::part<QLineEdit>(*w, u"teGiacenza"_s), u"12"_s);
    QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnOk"_s), Qt::LeftButton);
    // Exactly one message is expected, the lock text from EngineTexts.
    testsupport::expectOnlyMessage(testsupport::LockedElsewhere);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtDettaglioMagazzino"_s)->isEditing());
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teDescrizione"_s)->text(), u"Alpin 7"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teGiacenza"_s)->text(), u"12"_s);

    // Once the other transaction rolls back, the same window retries with the values still typed
    // and both are saved.
    other.release(); // rolled back
    Dialogs::reset();
    testsupport::part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const QVariantMap row = savedRow(u"m195"_s);
    EXPECT_EQ(row[u"DESCRIZIONE"_s].toString(), u"Alpin 7"_s);
    EXPECT_EQ(row[u"GIACENZA"_s].toInt(), 12);
}

// An article deleted at another workstation is reported, not created anew;
// the list drops it.
TEST_F(ArticleEditorTest, ArticleDeletedElsewhereIsReported)
{
    // openWindow and ui come from the warehouse fixture. The list's current row is set to article
    // 3.
    openWindow();
    ASSERT_TRUE(ui->qryMagazzino->locate(u"ID_MAGAZZINO"_s, 3));
    // The row is deleted through testDb, behind the open list.
    testDb.exec(u"delete from G_MAGAZZINO where ID_MAGAZZINO = 3"_s);

    // Edit finds the row gone. One message is expected, the database keeps five articles, and the
    // list shows only the remaining ids.
    ui->btnModifica->click();
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].contains(u"eliminato da un'altra postazione"_s));
    EXPECT_EQ(articleCount(), 5);
    EXPECT_EQ(listedIds(*ui->qryMagazzino), (std::vector<int>{1, 2, 4, 5, 6}));
}

// A number box takes the number when the user leaves it or saves, not key by
// key: a sign, a leading comma and thousands points can be typed.
TEST_F(ArticleEditorTest, NumbersAreJudgedWhenTheBoxIsLeftOrSaved)
{
    // Each case types into an existing article's box and saves. "-3" stores -3, ",50" stores 0.5,
    // and "1.234,50" stores 1234.5, with points as thousands separators and a comma as the decimal
    // mark.
    const struct
    {
        const char *box;
        QString typed;
        QString column;
        QVariant stored;
    } cases[] = {
        {"teGiacenza", u"-3"_s, u"GIACENZA"_s, -3},
        {"tePrezzoListino", u",50"_s, u"PREZZO_LISTINO"_s, 0.5},
        {"tePrezzoListino", u"1.234,50"_s, u"PREZZO_LISTINO"_s, 1234.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Dialogs::reset();
        auto w = openEditor(2);
        w->activateWindow();
        // The window has to be active so that the clicks move focus and leaving the box runs its
        // check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        auto *box = w->findChild<QLineEdit *>(QString::fromLatin1(c.box));
        QTest::mouseClick(box, Qt::LeftButton);
        type(box, c.typed);
        // The text is still exactly as typed, so no key was rejected on the way.
        EXPECT_EQ(box->text(), c.typed);
        QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnOk"_s), Qt::LeftButton);
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        // Both sides are compared as doubles, so the integer stock case and the price cases share
        // one check.
        EXPECT_EQ(savedRow(u"m195"_s)[c.column].toDouble(), c.stored.toDouble());
    }

    // Text that is no number is refused once, when the box is left; the save
    // stops with the box as typed and the article as it was.
    Dialogs::reset();
    // The stock is read before the bad input, because the first pass just saved -3. The final
    // check compares against this value.
    const int stock = savedRow(u"m195"_s)[u"GIACENZA"_s].toInt();
    auto w = openEditor(2);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(testsupport::part<QLineEdit>(*w, u"teGiacenza"_s), Qt::LeftButton);
    type(testsupport::part<QLineEdit>(*w, u"teGiacenza"_s), u"-"_s);
    // Clicking OK leaves the box. A lone "-" is reported once, and the save adds no second
    // message.
    QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnOk"_s), Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{u"'-' non è un valore intero valido"_s});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teGiacenza"_s)->text(), u"-"_s);
    EXPECT_EQ(savedRow(u"m195"_s)[u"GIACENZA"_s].toInt(), stock);
}
