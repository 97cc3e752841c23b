// The SMS dialog against a real HTTP peer on 127.0.0.1.
#include "RecallFixture.h"

#include "core/AppContext.h"
#include "database/widgets/LookupComboBox.h"
#include "messaging/GestioneSMSU.h"
#include "messaging/InvioSmsU.h"
#include "tests/support/HttpListener.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using testsupport::part;

namespace {

// Each test gets a dialog pointed at whatever gateway address it passes, and parses the form
// bodies the listener received so the numbers and text sent can be compared.
class SMSDialogTest : public RecallTest
{
protected:
    // Writes the server, user and password into the shared context before building the dialog on
    // that context. An empty server, as the tests with no gateway pass, is stored as it is.
    std::unique_ptr<TfrmInvioSMS> openDialog(const QString &server)
    {
        namespace settings = rovenzia::settings;
        context().setSetting(settings::SMSServer, server);
        context().setSetting(settings::SMSUser, u"officina"_s);
        context().setSetting(settings::SMSPassword, u"segreta"_s);
        return std::make_unique<TfrmInvioSMS>(context());
    }

    // The recipients[] and text values of a posted body.
    static std::pair<QStringList, QString> posted(const QByteArray &body)
    {
        // Splits the body on '&', skips any piece without '=', and percent-decodes each value as
        // Latin-1. Every recipients[] value is kept in order, and the last text value wins. For
        // example "recipients[]=39333&text=a%20b" gives ({"39333"}, "a b"); a '+' stays a '+'.
        QStringList numbers;
        QString text;
        for (const QByteArray &pair : body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray name = pair.left(eq);
            const QString value = QString::fromLatin1(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
            if (name == "recipients[]")
                numbers << value;
            else if (name == "text")
                text = value;
        }
        return {numbers, text};
    }
};

} // namespace

TEST_F(SMSDialogTest, SendsOneMessageToEveryListedNumber)
{
    // The listener replies with this body; its remaining_sms value appears in the success message
    // checked below.
    HttpListener gateway("status=success&remaining_sms=98");
    auto dialog = openDialog(gateway.url());
    EXPECT_EQ(dialog->windowTitle(), u"Rovenzia - Invio SMS"_s);
    QTableWidget *list = part<QTableWidget>(*dialog, u"listaDestinatari"_s);
    QPlainTextEdit *box = part<QPlainTextEdit>(*dialog, u"txtSMS"_s);
    EXPECT_TRUE(dialog->addRecipient(u"ROSSI"_s, u"333 111 2222"_s));
    EXPECT_TRUE(dialog->addRecipient(u"BIANCHI"_s, u"+39 333 444"_s));
    EXPECT_TRUE(dialog->addRecipient(u"GIALLI"_s, u"0039347555"_s));
    EXPECT_TRUE(dialog->addRecipient(u"NERI"_s, u"   "_s));
    EXPECT_TRUE(dialog->addRecipient(u"VIOLA"_s, u"39 340 1"_s));        // a 39 of its own is not the prefix
    EXPECT_FALSE(dialog->addRecipient(u"ROSSI BIS"_s, u"3331112222"_s)); // the same number
    // Five rows: the blank number and the one starting with 39 are listed, and only the repeat of
    // ROSSI's number is refused.
    EXPECT_EQ(list->rowCount(), 5);
    // A number corrected in the list may repeat another: it is sent once.
    list->item(3, 1)->setText(u"+39333444"_s);
    box->setPlainText(u"Gomme pronte,\npassate pure"_s);

    part<QPushButton>(*dialog, u"btnInvia"_s)->click();

    ASSERT_EQ(gateway.requests().size(), 1u);
    const auto [numbers, text] = posted(gateway.requests().front().body);
    // Blanks are dropped and every number leaves with 39 in front: "333 111 2222" gives
    // 393331112222, "+39 …" and "0039 …" keep a single 39, and "39 340 1" gets one more
    // (39393401). The blank row is gone and BIANCHI's number appears only once.
    EXPECT_EQ(numbers, (QStringList{u"393331112222"_s, u"39333444"_s, u"39347555"_s, u"39393401"_s}));
    // The line break in the box is sent as a blank.
    EXPECT_EQ(text, u"Gomme pronte, passate pure"_s);
    // The method name's underscores arrive percent-encoded, and the user name stored by openDialog
    // follows it.
    EXPECT_TRUE(gateway.requests().front().body.startsWith("method=send%5Fsms%5Fclassic&username=officina&"));
    EXPECT_EQ(messages(), QStringList{u"SMS inviato/i con successo!\n98 SMS rimanenti."_s});
    // Nothing is cleared after a send.
    EXPECT_EQ(box->toPlainText(), u"Gomme pronte,\npassate pure"_s);
    EXPECT_EQ(list->rowCount(), 5);
}

TEST_F(SMSDialogTest, FailureTextsOfTheGatewayAndOfTheConnection)
{
    {
        // On a failed status, the gateway's message field becomes the second line of the warning.
        HttpListener gateway("status=failed&code=12&message=Numero non valido");
        auto dialog = openDialog(gateway.url());
        dialog->addRecipient(u"ROSSI"_s, u"333"_s);
        part<QPushButton>(*dialog, u"btnInvia"_s)->click();
        EXPECT_EQ(messages(), QStringList{u"Invio SMS KO: verificare messaggi server:\nNumero non valido"_s});
    }
    // Clears what the first block recorded, so the second block's messages() holds only its own
    // warning.
    rovenzia::Dialogs::reset();
    {
        // Nothing answers on this port, so the dialog reports the connection error text, with its
        // trailing \r\n.
        HttpListener::ClosedPort closed;
        auto dialog = openDialog(u"http://127.0.0.1:%1/sms"_s.arg(closed.port()));
        dialog->addRecipient(u"ROSSI"_s, u"333"_s);
        part<QPushButton>(*dialog, u"btnInvia"_s)->click();
        EXPECT_EQ(messages(), QStringList{u"Invio SMS KO: verificare messaggi server:\n"
                                          "Errore durante il collegamento con il server SMS!\r\n"_s});
    }
}

// A gateway that never answers: the window keeps being served, a progress box
// shows, and the wait ends at the timeout.
TEST_F(SMSDialogTest, TheWindowStaysPaintedWhileTheGatewayIsSilent)
{
    // The listener accepts the request and never answers, so only the dialog's timeouts end the
    // wait.
    HttpListener gateway("", 200, HttpListener::Mode::Stall);
    auto dialog = openDialog(gateway.url());
    // Shorter waits than the dialog's own, so the stall ends well inside the 10-second bound
    // checked below.
    dialog->setGatewayTimeouts(1000ms, 1500ms);
    dialog->addRecipient(u"ROSSI"_s, u"333"_s);
    dialog->show();
    QElapsedTimer clock;
    clock.start();
    // The box is wide enough for its whole title in the title bar's bold
    // font, beside the window's buttons (the window manager cuts it otherwise).
    QString title;
    int width = 0;
    // The second lambda runs on each tick while the click is being served and gets the progress
    // box when there is one. Title and width are taken only while the box is visible.
    const Served served = whileServed(
        *dialog, [&] { part<QPushButton>(*dialog, u"btnInvia"_s)->click(); },
        [&](int, QProgressDialog *progress) {
            if (progress && progress->isVisible()) {
                title = progress->windowTitle();
                width = progress->width();
            }
        });
    EXPECT_GE(served.ticks, 5); // a blocked window gets one tick at most
    EXPECT_TRUE(served.progressShown);
    EXPECT_EQ(title, u"Rovenzia - Invio SMS"_s);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // Three title-bar buttons at 24 pixels each.
    constexpr int kTitleBarButtons = 3 * 24;
    EXPECT_GE(width, QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarButtons);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(messages(), QStringList{u"Invio SMS KO: verificare messaggi server:\n"
                                      "Errore durante il collegamento con il server SMS!\r\n"_s});
    // The progress box no longer exists once the send has ended.
    EXPECT_EQ(dialog->findChild<QProgressDialog *>(u"progressInvio"_s), nullptr);
}

TEST_F(SMSDialogTest, CounterAndTextBox)
{
    // No gateway: nothing in this test sends.
    auto dialog = openDialog(QString());
    QPlainTextEdit *box = part<QPlainTextEdit>(*dialog, u"txtSMS"_s);
    const QLabel *counter = part<QLabel>(*dialog, u"lblCharLeft"_s);
    EXPECT_EQ(counter->text(), u"0 caratteri (1 SMS = 160 caratteri)"_s);
    box->setFocus();
    box->insertPlainText(u"ciao"_s);
    EXPECT_EQ(counter->text(), u"4 caratteri (1 SMS = 160 caratteri)"_s);
    // Enter adds no line break.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The Return key event reaches the box directly, yet the text stays "ciao".
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(box->toPlainText(), u"ciao"_s);
    // A pasted line break counts as the blank it is sent as.
    box->insertPlainText(u"\ndomani"_s);
    // 4 for "ciao", 1 for the break, 6 for "domani": 11.
    EXPECT_EQ(counter->text(), u"11 caratteri (1 SMS = 160 caratteri)"_s);
    // At most 160 characters.
    box->insertPlainText(QString(200, u'x'));
    // 11 characters plus 200 would be 211; the box keeps 160.
    EXPECT_EQ(box->toPlainText().size(), 160);
    EXPECT_EQ(counter->text(), u"160 caratteri (1 SMS = 160 caratteri)"_s);
    part<QPushButton>(*dialog, u"btnPulisci"_s)->click();
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(counter->text(), u"0 caratteri (1 SMS = 160 caratteri)"_s);
}

// At 160 characters a key typed anywhere is refused and the cursor stays; a
// character the gateway cannot carry is refused with a word to the user,
// typed or pasted, and the counter counts characters.
TEST_F(SMSDialogTest, TheTextStopsAt160AndTakesWhatTheGatewayCarries)
{
    auto dialog = openDialog(QString());
    dialog->show();
    dialog->activateWindow();
    // The window must be active so that the clicks and keys below reach the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QPlainTextEdit *box = part<QPlainTextEdit>(*dialog, u"txtSMS"_s);
    const QLabel *counter = part<QLabel>(*dialog, u"lblCharLeft"_s);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    const QString full = QString(159, u'a') + u'z';
    QTest::keyClicks(box, full);
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(box, u"X"_s);
    EXPECT_EQ(box->toPlainText(), full);
    // Ctrl+Home put the cursor at 0; the refused "X" leaves it there.
    EXPECT_EQ(box->textCursor().position(), 0);
    EXPECT_EQ(counter->text(), u"160 caratteri (1 SMS = 160 caratteri)"_s);
    EXPECT_TRUE(messages().isEmpty());

    QTest::mouseClick(part<QPushButton>(*dialog, u"btnPulisci"_s), Qt::LeftButton);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTest::keyClicks(box, u"ciao "_s);
    // An emoji sent with no key code, as an input method would deliver it.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, u"\U0001F600"_s, Qt::NoModifier);
    EXPECT_EQ(box->toPlainText(), u"ciao "_s);
    EXPECT_EQ(counter->text(), u"5 caratteri (1 SMS = 160 caratteri)"_s);
    EXPECT_EQ(messages(), QStringList{u"Caratteri che non si possono inviare via SMS: \U0001F600"_s});

    QGuiApplication::clipboard()->setText(u"ok \U0001F697 \u20AC"_s);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // The car is dropped and the blanks on both sides stay, hence two blanks before the euro sign,
    // which is kept.
    EXPECT_EQ(box->toPlainText(), u"ciao ok  \u20AC"_s);
    EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());
    // "ciao " 5 + "ok " 3 + " " 1 + the euro sign 1 = 10; each character counts once.
    EXPECT_EQ(counter->text(), u"10 caratteri (1 SMS = 160 caratteri)"_s);
    // Only the car is refused, adding a second warning after the typed emoji's.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().value(1), u"Caratteri che non si possono inviare via SMS: \U0001F697"_s);
}

TEST_F(SMSDialogTest, StandardTextsFillTheBoxAndTheirEditorIsReread)
{
    testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Saluto', 'ciao')"_s);
    // Exactly 160 characters: the most one message holds.
    testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Cambio', :t)"_s,
                {{u"t"_s, QString(160, u'a')}});
    HttpListener gateway("status=success&remaining_sms=1");
    auto dialog = openDialog(gateway.url());
    LookupComboBox *texts = part<LookupComboBox>(*dialog, u"cbMessaggiPred"_s);
    const QLabel *counter = part<QLabel>(*dialog, u"lblCharLeft"_s);
    ASSERT_EQ(texts->count(), 2);
    // Listed by label, so "Cambio" comes before "Saluto".
    EXPECT_EQ(texts->itemText(0), u"Cambio"_s); // by label
    // Nothing is picked on opening, so the box starts empty.
    EXPECT_EQ(texts->currentIndex(), -1);
    ASSERT_TRUE(texts->setKey(u"Saluto"_s));
    EXPECT_EQ(part<QPlainTextEdit>(*dialog, u"txtSMS"_s)->toPlainText(), u"ciao"_s);
    EXPECT_EQ(counter->text(), u"4 caratteri (1 SMS = 160 caratteri)"_s);
    // A text of 160 characters stays one message.
    ASSERT_TRUE(texts->setKey(u"Cambio"_s));
    EXPECT_EQ(counter->text(), u"160 caratteri (1 SMS = 160 caratteri)"_s);
    dialog->addRecipient(u"ROSSI"_s, u"333"_s);
    part<QPushButton>(*dialog, u"btnInvia"_s)->click();
    // All 160 characters are posted as a single text.
    EXPECT_EQ(posted(gateway.requests().front().body).second, QString(160, u'a'));

    // "..." opens the editor; its changes show in the box afterwards.
    const bool opened = withModal(
        u"frmGestioneSMS"_s, [&] { part<QToolButton>(*dialog, u"btnTabellaMessaggi"_s)->click(); },
        [&](QDialog &) { testDb.exec(u"insert into MESSAGGI_SMS (DESCRIZIONE, TESTO) values ('Nuovo', 'n')"_s); });
    EXPECT_TRUE(opened);
    // The row inserted while the editor was open is listed once the editor closes.
    EXPECT_EQ(texts->count(), 3);
    // The pick made before opening the editor survives the reread.
    EXPECT_EQ(texts->key(), u"Cambio"_s);
}

TEST_F(SMSDialogTest, ClosingEmptiesTheRecipientList)
{
    auto dialog = openDialog(QString());
    dialog->addRecipient(u"ROSSI"_s, u"333"_s);
    dialog->show();
    part<QPushButton>(*dialog, u"btnClose"_s)->click();
    // Close hides the dialog and empties its list; the dialog object itself lives on.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(part<QTableWidget>(*dialog, u"listaDestinatari"_s)->rowCount(), 0);
}
