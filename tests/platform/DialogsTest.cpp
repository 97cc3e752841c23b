/*
 * Checks the static Dialogs facade in scripted mode, where every box and file dialog is recorded
 * in shownMessages with its kind, caption, text, answer and file name instead of being shown.
 * Answers and file names come from queues, first in first out. When a queue is empty, each call
 * falls back to a default: No for question, Cancel for questionYesNoCancel and confirm, and an
 * empty name for file dialogs. With scripted mode off, real QMessageBox windows appear; the tests
 * drive them from timers, checking the Italian buttons, the cut of huge texts and the Return key.
 */
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;

namespace {

// Each test starts from Dialogs::reset() and ends with scripted mode back on and a second reset,
// so a test that switched to real boxes does not leave them to the tests after it.
class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { Dialogs::reset(); }
    void TearDown() override
    {
        Dialogs::setScripted(true);
        Dialogs::reset();
    }
};

} // namespace

TEST_F(DialogsTest, QuestionsTakeQueuedAnswersInOrderThenTheirDefault)
{
    // Yes goes to the first question below and Cancel to the second; the information call in
    // between takes nothing from the queue.
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Cancel);

    // A plain message takes no answer from the queue.
    Dialogs::information(u"Operazione completata"_s);
    EXPECT_EQ(Dialogs::question(u"Confemare il cambio gomme?"_s, u"Cambio gomme"_s), QMessageBox::Yes);
    EXPECT_EQ(Dialogs::questionYesNoCancel(u"Ci sono modifiche in sospeso. Salvare?"_s), QMessageBox::Cancel);
    // Queue empty: the answer that changes nothing.
    EXPECT_EQ(Dialogs::question(u"Altra domanda?"_s), QMessageBox::No);
    // With the queue empty, questionYesNoCancel falls back to Cancel, while question fell back to
    // No.
    EXPECT_EQ(Dialogs::questionYesNoCancel(u"Salvare?"_s), QMessageBox::Cancel);

    const auto &shown = Dialogs::shownMessages();
    // Five records, because the information box is recorded even though it took no answer.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].kind, Dialogs::Kind::Information);
    // A box given no caption gets the default caption, Rovenzia.
    EXPECT_EQ(shown[0].caption, u"Rovenzia"_s);
    EXPECT_EQ(shown[1].caption, u"Cambio gomme"_s);
    EXPECT_EQ(shown[1].text, u"Confemare il cambio gomme?"_s);
    EXPECT_EQ(shown[1].answer, QMessageBox::Yes);
    EXPECT_EQ(shown[2].caption, u"Rovenzia"_s);
    EXPECT_EQ(shown[3].answer, QMessageBox::No);
    EXPECT_EQ(shown[4].answer, QMessageBox::Cancel);
}

TEST_F(DialogsTest, FileDialogsTakeQueuedNamesAndOtherwiseCancel)
{
    Dialogs::queueFileName(u"/tmp/richiamo.xls"_s);
    EXPECT_EQ(Dialogs::saveFileName(nullptr, u"Esporta"_s, u"richiamo.xls"_s), u"/tmp/richiamo.xls"_s);
    // With no name queued, the open dialog returns an empty string and is recorded with the answer
    // Cancel.
    EXPECT_EQ(Dialogs::openFileName(nullptr, u"Apri"_s), QString());
    const auto &shown = Dialogs::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, Dialogs::Kind::SaveFile);
    EXPECT_EQ(shown[0].fileName, u"/tmp/richiamo.xls"_s);
    EXPECT_EQ(shown[1].kind, Dialogs::Kind::OpenFile);
    EXPECT_EQ(shown[1].answer, QMessageBox::Cancel);
}

// A save dialog with a filter list gives back the entry chosen; a
// confirmation box answers OK or Cancel.
TEST_F(DialogsTest, SaveDialogsGiveTheChosenFilterAndConfirmationsOkOrCancel)
{
    const QString filter = u"HTML File (*.html);;Excel File (*.xls)"_s;
    // The second argument is the filter the scripted user picks; it is written back through the
    // pointer passed to saveFileName.
    Dialogs::queueFileName(u"/tmp/agenda"_s, u"Excel File (*.xls)"_s);
    // Queued without a filter, so the second save leaves the caller's filter text as it was.
    Dialogs::queueFileName(u"/tmp/altro"_s);
    QString chosen = u"HTML File (*.html)"_s;
    EXPECT_EQ(Dialogs::saveFileName(nullptr, u"Esporta..."_s, u"Torselda.html"_s, filter, &chosen), u"/tmp/agenda"_s);
    EXPECT_EQ(chosen, u"Excel File (*.xls)"_s);
    chosen = u"HTML File (*.html)"_s;
    EXPECT_EQ(Dialogs::saveFileName(nullptr, u"Esporta..."_s, u"Torselda.html"_s, filter, &chosen), u"/tmp/altro"_s);
    EXPECT_EQ(chosen, u"HTML File (*.html)"_s);

    Dialogs::queueAnswer(QMessageBox::Ok);
    EXPECT_EQ(Dialogs::confirm(u"Aprire il file /tmp/agenda.xls ?"_s), QMessageBox::Ok);
    // The queue is empty again, so confirm answers Cancel.
    EXPECT_EQ(Dialogs::confirm(u"Aprire il file /tmp/altro.html ?"_s), QMessageBox::Cancel);

    const auto &shown = Dialogs::shownMessages();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].selectedFilter, u"Excel File (*.xls)"_s);
    EXPECT_EQ(shown[1].selectedFilter, u"HTML File (*.html)"_s);
    // A confirmation is recorded under the Question kind.
    EXPECT_EQ(shown[2].kind, Dialogs::Kind::Question);
    EXPECT_EQ(shown[3].answer, QMessageBox::Cancel);
}

TEST_F(DialogsTest, AQueuedAnswerNeverShowsTheBoxOutsideScriptedMode)
{
    Dialogs::setScripted(false);
    // Safety net: a box that did open would be closed rather than hang the test.
    QTimer guard;
    guard.setInterval(2000);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start();
    Dialogs::queueAnswer(QMessageBox::Yes);
    // Outside scripted mode the queued Yes is still returned, and the call adds nothing to
    // shownMessages.
    EXPECT_EQ(Dialogs::question(u"Stampare il certificato di presa in carico gomme?"_s), QMessageBox::Yes);
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

TEST_F(DialogsTest, ItalianButtons)
{
    ASSERT_TRUE(rovenzia::installItalianTranslations(*qApp));
    QMessageBox box(QMessageBox::Question, u"Rovenzia"_s, u"?"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Button texts carry '&' mnemonic markers, which are removed before the comparison with the
    // Italian words.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), u"Sì"_s);
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), u"No"_s);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), u"Annulla"_s);
}

// Megabytes of outside text (a server's reply, an engine's message) reach the
// real box cut short: laying it out whole froze the program for minutes.
TEST_F(DialogsTest, ABoxShowsOnlyTheStartOfAHugeText)
{
    Dialogs::setScripted(false);
    // About four million characters on one line; the details hold 200,000 lines of five
    // characters, a million in all.
    const QString huge = u"Risposta: "_s + QString(4 * 1024 * 1024, u'x');
    const QString hugeLines = QString(u"riga\n"_s).repeated(200'000);
    QString shownText;
    QString shownDetails;
    QTimer closer;
    closer.setInterval(20);
    // Checks every 20 ms for the modal box, keeps the text and details it shows and closes it,
    // which lets Dialogs::error return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shownText = box->text();
            shownDetails = box->detailedText();
            box->close();
        }
    });
    closer.start();
    QElapsedTimer clock;
    clock.start();
    Dialogs::error(huge, hugeLines, u"Rovenzia"_s);
    EXPECT_LT(clock.elapsed(), 5000);
    // The ellipsis counts toward the limit: the text is exactly MaxShownText long and ends with
    // it.
    EXPECT_EQ(shownText.size(), Dialogs::MaxShownText);
    EXPECT_TRUE(shownText.startsWith(u"Risposta: xxx"_s));
    EXPECT_TRUE(shownText.endsWith(u'…'));
    EXPECT_EQ(shownDetails.size(), Dialogs::MaxShownText);
    EXPECT_TRUE(shownDetails.endsWith(u'…'));
}

// After "Mostra dettagli" has been clicked, Return still presses OK: it
// closes the box instead of folding the details away again.
TEST_F(DialogsTest, ReturnPressesOkAfterTheDetailsWereShown)
{
    ASSERT_TRUE(rovenzia::installItalianTranslations(*qApp));
    Dialogs::setScripted(false);
    bool detailsShown = false;
    bool closedByReturn = false;
    // Runs once the event loop turns, which happens inside the modal box opened by Dialogs::error
    // below; it drives the box and closes it.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        QAbstractButton *details = nullptr;
        // The details button is found by its Italian label, so the translations must be installed
        // first.
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->text().contains(u"dettagli"_s, Qt::CaseInsensitive))
                details = button;
        if (details) {
            QTest::mouseClick(details, Qt::LeftButton);
            detailsShown = details->text().contains(u"Nascondi"_s);
        }
        // Return goes to the widget holding the focus after the click, as a user's key press
        // would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
        closedByReturn = !box->isVisible();
        // Closes a box that Return left open, so Dialogs::error returns and the failure can be
        // reported.
        if (box->isVisible())
            box->close();
    });
    Dialogs::error(u"Impossibile registrare il cliente"_s, u"violation of PRIMARY or UNIQUE KEY"_s,
                   Dialogs::defaultCaption());
    EXPECT_TRUE(detailsShown);
    EXPECT_TRUE(closedByReturn);
}
