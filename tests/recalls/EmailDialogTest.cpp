// The e-mail dialog against a real SMTP server on 127.0.0.1.
#include "RecallFixture.h"

#include "core/AppContext.h"
#include "database/widgets/LookupComboBox.h"
#include "messaging/InvioEmailU.h"
#include "tests/support/HttpListener.h"
#include "tests/support/SmtpListener.h"
#include "tests/support/WindowParts.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using testsupport::part;

namespace {

// The sender must appear as envelope sender and as first recipient of every message, while
// customers appear only in the envelope.
const QString Sender = u"officina@example.it"_s;

class EmailDialogTest : public RecallTest
{
protected:
    // The SMTP settings are written before the dialog is built; the short timeouts keep failing
    // exchanges quick.
    std::unique_ptr<TfrmInvioEmail> openDialog(quint16 port, const QString &user = u"officina"_s,
                                               const QString &password = u"segreta"_s)
    {
        namespace settings = rovenzia::settings;
        context().setSetting(settings::SmtpServer, u"127.0.0.1"_s);
        context().setSetting(settings::SmtpPort, QString::number(port));
        context().setSetting(settings::SmtpUser, user);
        context().setSetting(settings::SmtpPassword, password);
        context().setSetting(settings::SmtpSender, Sender);
        context().setSetting(settings::SmtpSenderName, u"Officina Rossi"_s);
        auto dialog = std::make_unique<TfrmInvioEmail>(context());
        dialog->setSmtpTimeouts(3000ms, 10000ms);
        return dialog;
    }

    // Converts a JSON array of strings to a list; a value that is not an array gives an empty
    // list.
    static QStringList strings(const QJsonValue &array)
    {
        QStringList out;
        for (const QJsonValue &v : array.toArray())
            out << v.toString();
        return out;
    }
};

} // namespace

TEST_F(EmailDialogTest, CustomersOnlyInTheEnvelope)
{
    SmtpListener server;
    ASSERT_TRUE(server.started());
    auto dialog = openDialog(server.port());
    EXPECT_EQ(dialog->windowTitle(), u"Rovenzia - Invio Email"_s);
    dialog->addRecipient(u"ROSSI SRL Mario"_s, u"rossi@example.it"_s);
    // The padded address is expected trimmed among the recipients, and the blank one below is
    // expected to be left out.
    dialog->addRecipient(u"VERDI"_s, u" verdi@example.it "_s);
    dialog->addRecipient(u"NERI"_s, u"  "_s);
    // An address that differs only in case counts as a duplicate, so addRecipient returns false.
    EXPECT_FALSE(dialog->addRecipient(u"ROSSI BIS"_s, u"Rossi@Example.it"_s));
    dialog->addRecipient(u"GIALLI"_s, u"gialli@example.it"_s);
    part<QLineEdit>(*dialog, u"txtOggetto"_s)->setText(u"Cambio gomme è vicino"_s);
    // The second line starts with ".", which the SMTP exchange has to dot-stuff.
    part<QPlainTextEdit>(*dialog, u"txtEmail"_s)->setPlainText(u"Gentile cliente,\n.le sue gomme sono pronte.\n"_s);

    part<QPushButton>(*dialog, u"btnInvia"_s)->click();

    EXPECT_EQ(messages(), QStringList{u"Invio email completato"_s});
    const QList<QJsonObject> sent = server.messages();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject &m = sent.front();
    EXPECT_EQ(m[u"mail_from"_s].toString(), Sender);
    // Sender first, then the customers in the order added; the blank address and the duplicate are
    // absent.
    EXPECT_EQ(strings(m[u"rcpt_tos"_s]),
              (QStringList{Sender, u"rossi@example.it"_s, u"verdi@example.it"_s, u"gialli@example.it"_s}));
    EXPECT_EQ(m[u"subject"_s].toString(), u"Cambio gomme è vicino"_s);
    EXPECT_TRUE(m[u"to"_s].toString().contains(Sender));
    EXPECT_TRUE(m[u"to"_s].toString().contains(u"Officina Rossi"_s));
    // The line that starts with "." arrives whole: it went out dot-stuffed.
    EXPECT_EQ(m[u"body"_s].toString().replace(u"\r\n"_s, u"\n"_s), u"Gentile cliente,\n.le sue gomme sono pronte.\n"_s);
    EXPECT_TRUE(m[u"date_valid"_s].toBool());
    EXPECT_FALSE(m[u"message_id"_s].toString().isEmpty());
    EXPECT_EQ(m[u"mime"_s].toString(), u"1.0"_s);
    EXPECT_EQ(m[u"cte"_s].toString(), u"quoted-printable"_s);
    EXPECT_FALSE(m[u"tls"_s].toBool()); // this server offers no STARTTLS
    // No customer's address anywhere in the message text.
    const QByteArray raw = QByteArray::fromBase64(m[u"data"_s].toString().toLatin1());
    for (const char *address : {"rossi@", "verdi@", "gialli@", "Rossi@"})
        EXPECT_FALSE(raw.contains(address)) << address;
    EXPECT_FALSE(raw.toLower().contains("\nbcc:"));

    // Sending again goes to the same recipients once more.
    rovenzia::Dialogs::reset();
    part<QPushButton>(*dialog, u"btnInvia"_s)->click();
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(messages(), QStringList{u"Invio email completato"_s});
}

TEST_F(EmailDialogTest, AuthenticationFailureAndEmptyUser)
{
    SmtpListener server;
    ASSERT_TRUE(server.started());
    {
        auto dialog = openDialog(server.port(), u"officina"_s, u"sbagliata"_s);
        dialog->addRecipient(u"ROSSI"_s, u"rossi@example.it"_s);
        part<QPushButton>(*dialog, u"btnInvia"_s)->click();
        // The wrong password fails at login, before any message is accepted.
        EXPECT_EQ(messages(), QStringList{u"Autenticazione SMTP fallita!"_s});
        EXPECT_TRUE(server.messages().isEmpty());
    }
    rovenzia::Dialogs::reset();
    // The second dialog has an empty user, which is refused without opening a connection; the
    // count taken here proves it.
    const int before = server.connections();
    {
        auto dialog = openDialog(server.port(), QString());
        dialog->addRecipient(u"ROSSI"_s, u"rossi@example.it"_s);
        part<QPushButton>(*dialog, u"btnInvia"_s)->click();
        EXPECT_EQ(messages(), QStringList{u"Autenticazione SMTP fallita!"_s});
    }
    EXPECT_EQ(server.connections(), before); // nothing said to the server
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(EmailDialogTest, AnAddressWithALineBreakIsRefusedBeforeConnecting)
{
    SmtpListener server;
    ASSERT_TRUE(server.started());
    // Straight from a customer's record, as the recall window hands it over.
    testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, EMAIL) values ('9', 'X', :e)"_s,
                {{u"e"_s, u"x@example.it\r\nRCPT TO:<spam@example.org>"_s}});
    auto dialog = openDialog(server.port());
    dialog->addRecipient(u"ROSSI"_s, u"rossi@example.it"_s);
    dialog->addRecipient(u"X"_s, testDb.value(u"select EMAIL from CLIENTI where CODICE_CLIENTE = '9'"_s).toString());
    part<QPushButton>(*dialog, u"btnInvia"_s)->click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(u"Indirizzo email non valido"_s)) << messages().front().toStdString();
    // The whole send is refused before connecting, so even the valid first recipient gets nothing.
    EXPECT_EQ(server.connections(), 0);
}

// A server that offers STARTTLS gets the login and the message over TLS only.
TEST_F(EmailDialogTest, StartTlsWhenTheServerOffersIt)
{
    QTemporaryDir dir;
    // The certificates are generated into the temporary directory, and setCaFile lets the dialog
    // verify the server's certificate.
    const SmtpListener::Certificates certs = SmtpListener::makeCertificates(dir.path());
    ASSERT_TRUE(certs.ok);
    SmtpListener::Options options;
    options.certFile = certs.certFile;
    options.keyFile = certs.keyFile;
    SmtpListener server(options);
    ASSERT_TRUE(server.started());
    auto dialog = openDialog(server.port());
    dialog->setCaFile(certs.caFile);
    dialog->addRecipient(u"ROSSI"_s, u"rossi@example.it"_s);

    part<QPushButton>(*dialog, u"btnInvia"_s)->click();

    EXPECT_EQ(messages(), QStringList{u"Invio email completato"_s});
    const QList<QJsonObject> logins = server.events(u"auth"_s);
    ASSERT_EQ(logins.size(), 1);
    // The login happened after STARTTLS, not before.
    EXPECT_TRUE(logins[0][u"tls"_s].toBool());
    const QList<QJsonObject> sent = server.messages();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0][u"tls"_s].toBool());
    EXPECT_EQ(strings(sent[0][u"rcpt_tos"_s]), (QStringList{Sender, u"rossi@example.it"_s}));
}

TEST_F(EmailDialogTest, StandardTextFillsSubjectAndBody)
{
    testDb.exec(u"insert into MESSAGGI_EMAIL (DESCRIZIONE, OGGETTO, TESTO) values ('Cambio', 'Cambio gomme', :t)"_s,
                {{u"t"_s, u"Riga uno\nRiga due"_s}});
    // Port 25 is never contacted: nothing is sent in this test.
    auto dialog = openDialog(25);
    const QLineEdit *subject = part<QLineEdit>(*dialog, u"txtOggetto"_s);
    const QPlainTextEdit *body = part<QPlainTextEdit>(*dialog, u"txtEmail"_s);
    // setKey picks the stored text by its description and fills both fields; btnPulisci clears
    // them again.
    ASSERT_TRUE(part<LookupComboBox>(*dialog, u"cbMessaggiPred"_s)->setKey(u"Cambio"_s));
    EXPECT_EQ(subject->text(), u"Cambio gomme"_s);
    EXPECT_EQ(body->toPlainText(), u"Riga uno\nRiga due"_s);
    part<QPushButton>(*dialog, u"btnPulisci"_s)->click();
    EXPECT_TRUE(subject->text().isEmpty());
    EXPECT_TRUE(body->toPlainText().isEmpty());
}

// A server that accepts and never greets: the window is served meanwhile,
// "Annulla" stops at once, and without it the wait ends at the timeout.
TEST_F(EmailDialogTest, TheWindowStaysPaintedAndTheSendCanBeStopped)
{
    // In Stall mode the listener accepts and never sends anything, so the SMTP greeting never
    // comes.
    HttpListener silent("", 200, HttpListener::Mode::Stall);
    auto dialog = openDialog(silent.port());
    // Stopping is measured against a timeout far longer than any loaded run
    // takes to stop.
    dialog->setSmtpTimeouts(1000ms, 30000ms);
    dialog->addRecipient(u"ROSSI"_s, u"rossi@example.it"_s);
    dialog->show();

    QElapsedTimer clock;
    clock.start();
    // The callback runs on each tick of the served event loop; at tick 5 it cancels the progress
    // box if it is showing.
    const Served stopped = whileServed(
        *dialog, [&] { part<QPushButton>(*dialog, u"btnInvia"_s)->click(); },
        [](int tick, QProgressDialog *progress) {
            if (tick == 5 && progress && progress->isVisible())
                progress->cancel();
        });
    // Well under the 30 s limit, so the cancel, not the timeout, ended the wait.
    EXPECT_LT(clock.elapsed(), 15000);
    // Five or more ticks mean events were processed during the send.
    EXPECT_GE(stopped.ticks, 5);
    EXPECT_TRUE(stopped.progressShown);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString(); // stopped: nothing to say

    // Without a cancel, the 1500 ms limit must end the send with a communication error and restore
    // the cursor.
    dialog->setSmtpTimeouts(1000ms, 1500ms);
    const Served waited = whileServed(*dialog, [&] { part<QPushButton>(*dialog, u"btnInvia"_s)->click(); });
    EXPECT_GE(waited.ticks, 5); // a blocked window gets one tick at most
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(u"Errore di comunicazione SMTP"_s)) << messages().front().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A server that takes the message and never answers it: after the message
// went out the box stays with its "Annulla", which stops the wait at once;
// left alone, the whole exchange ends at the limit with an Italian message.
TEST_F(EmailDialogTest, ASilentServerAfterTheMessageIsWaitedForWithinTheLimit)
{
    SmtpListener::Options options;
    options.silentAfterData = true;
    SmtpListener server(options);
    ASSERT_TRUE(server.started());
    auto dialog = openDialog(server.port());
    // Stopping is measured against a limit far longer than any loaded run
    // takes to stop.
    dialog->setSmtpTimeouts(2000ms, 30000ms);
    dialog->addRecipient(u"ROSSI"_s, u"rossi@example.it"_s);
    dialog->show();

    QElapsedTimer clock;
    clock.start();
    qint64 stoppedAt = -1;
    whileServed(
        *dialog, [&] { QTest::mouseClick(part<QPushButton>(*dialog, u"btnInvia"_s), Qt::LeftButton); },
        [&](int, QProgressDialog *progress) {
            // The box is clicked only once its label says the message went out and the reply is
            // awaited, and only the first time.
            if (stoppedAt < 0 && progress && progress->isVisible()
                && progress->labelText() == u"In attesa della risposta del server..."_s) {
                stoppedAt = clock.elapsed();
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            }
        });
    ASSERT_GE(stoppedAt, 0) << "the box was gone once the message went out";
    // Measured from the click, so it shows the cancel ended the wait long before the 30 s limit.
    EXPECT_LT(clock.elapsed() - stoppedAt, 10000);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    // The server already had the message when the wait was stopped.
    EXPECT_EQ(server.messages().size(), 1);

    dialog->setSmtpTimeouts(2000ms, 3000ms);
    clock.restart();
    const Served waited = whileServed(*dialog, [&] {
        QTest::mouseClick(part<QPushButton>(*dialog, u"btnInvia"_s), Qt::LeftButton);
    });
    // Allows 100 ms of timer slack under the 3000 ms limit while still proving the wait lasted
    // until the limit.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_LT(clock.elapsed(), 15000); // the default limit is two minutes
    EXPECT_GE(waited.ticks, 10);       // a blocked window gets one tick at most
    // A timeout after the message is reported with this exact text.
    EXPECT_EQ(messages(), QStringList{u"Errore di comunicazione SMTP: tempo di attesa scaduto"_s});
}
