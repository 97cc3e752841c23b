// A quote edited here while another workstation deletes it or is saving it
// at the same moment: the user is told, the edits stay on the screen,
// nothing is re-created, and a second save once the other is done goes
// through.
#include "QuotesFixture.h"

#include "database/Database.h"
#include "sales/DettaglioPreventivoU.h"
#include "tests/support/WindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// openAndType opens the quote in the detail window and types a new address, leaving an unsaved
// edit for the save button to send.
class QuoteOtherWorkstation : public QuotesTest
{
protected:
    std::unique_ptr<TfrmDettaglioPreventivo> openAndType(int quote)
    {
        auto w = std::make_unique<TfrmDettaglioPreventivo>(context());
        w->ApriPreventivo(quote);
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The focus is set first so the keys reach the address field.
        testsupport::part<QLineEdit>(*w, u"teIndirizzo"_s)->setFocus();
        QTest::keyClicks(testsupport::part<QLineEdit>(*w, u"teIndirizzo"_s), u"Via Nuova 2"_s);
        return w;
    }
    QVariant address(int quote)
    {
        return committed(u"select INDIRIZZO from G_PREVENTIVI where ID_PREVENTIVO = :I"_s, {{u"I"_s, quote}});
    }
};

TEST_F(QuoteOtherWorkstation, AQuoteDeletedElsewhereIsNotSavedAsIfItWere)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    auto w = openAndType(quote);
    // The deletion runs on the second connection, so the window's own data still holds the quote.
    testDb.secondConnection()->execute(u"execute procedure ELIMINA_PREVENTIVO(%1)"_s.arg(quote));
    QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnSalva"_s), Qt::LeftButton);
    ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(u"Il record è stato modificato o eliminato da un'altra postazione"_s))
        << shownTexts().first().toStdString();
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teIndirizzo"_s)->text(), u"Via Nuova 2"_s)
        << "the user's edits stay on the screen";
    // Zero rows: the save did not insert the deleted quote again.
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 0) << "nothing re-created";
}

TEST_F(QuoteOtherWorkstation, AQuoteBeingSavedElsewhereIsRefusedThenSavedOnTheNextTry)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    auto w = openAndType(quote);
    {
        // The second connection's unit of work stays open across the click, so its update of the
        // same row is still uncommitted when this window saves.
        auto other = testDb.secondConnection();
        db::UnitOfWork saving(*other);
        other->execute(u"update G_PREVENTIVI set NOTE = 'altrove' where ID_PREVENTIVO = %1"_s.arg(quote));
        QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnSalva"_s), Qt::LeftButton);
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().kind, rovenzia::Dialogs::Kind::Error);
        EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teIndirizzo"_s)->text(), u"Via Nuova 2"_s)
            << "the user's edits stay on the screen";
        // The data set stays in edit mode, so the same edits can be saved again.
        EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtPreventivo"_s)->isEditing());
        // Committing ends the other workstation's save before the retry.
        saving.commit();
    }
    // Still null: the refused save wrote nothing, and the other update changed only NOTE.
    EXPECT_TRUE(address(quote).isNull());
    // Cleared so that only the messages of the second save are checked.
    rovenzia::Dialogs::reset();
    QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnSalva"_s), Qt::LeftButton);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(address(quote).toString(), u"Via Nuova 2"_s);
}

} // namespace
