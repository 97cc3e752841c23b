// The SMTP sender against a real SMTP server (aiosmtpd) on 127.0.0.1.
#include "platform/http/SmtpClient.h"

#include "platform/Errors.h"
#include "tests/support/HttpListener.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SmtpListener.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using rovenzia::MailMessage;
using rovenzia::SmtpClient;

namespace {

// The same message covers every authentication failure below, including an empty user name and
// servers that offer no usable mechanism.
const QString AuthFailed = u"Autenticazione SMTP fallita!"_s;
const QStringList Customers{u"mario.rossi@example.it"_s, u"Anna.Bianchi@example.com"_s, u"luigi@posta.example"_s};

// The workshop is both sender and visible To address. The customers appear only as blind
// recipients, and the sender's display name is empty.
MailMessage campaign()
{
    MailMessage m;
    m.from = {u"officina@gommista.example"_s, QString()};
    m.to = {u"officina@gommista.example"_s, u"Gomme Verdi S.n.c."_s};
    m.blindRecipients = Customers;
    m.subject = u"Promemoria: cambio gomme"_s;
    m.body = u"Buongiorno,\nè ora del cambio gomme.\n"_s;
    return m;
}

// Each client gets 5 s to connect and 20 s for a whole send.
SmtpClient clientFor(const SmtpListener &listener, const QString &user = u"officina"_s,
                     const QString &password = u"segreta"_s)
{
    SmtpClient client(u"127.0.0.1"_s, listener.port(), user, password);
    client.setConnectTimeout(5s);
    client.setTotalTimeout(20s);
    return client;
}

// Returns the message of a rovenzia::Error thrown by send, or an empty string if the send
// succeeded.
QString sendError(const SmtpClient &client, const MailMessage &message)
{
    try {
        client.send(message);
    } catch (const rovenzia::Error &e) {
        return e.message();
    }
    return QString();
}

QStringList strings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out.append(v.toString());
    return out;
}

} // namespace

// The customers are in the envelope only: the message names the workshop
// alone, its headers and body come through as written, and lines starting
// with a dot arrive intact.
TEST(SmtpClientTest, DeliversToTheEnvelopeAndShowsOnlyTheWorkshop)
{
    SmtpListener listener;
    ASSERT_TRUE(listener.started());
    MailMessage m = campaign();
    m.from.name = u"Gomme Verdi"_s;
    // A long subject with non-ASCII text can pass the 78-character and 7-bit line checks below
    // only if it is encoded and folded. The parsed subject must still equal the original.
    m.subject = u"Cambio gomme — inverno 2024: è già ora! Prenotate il vostro appuntamento in officina"_s;
    // Lines of just dots and starting with dots test the transparency of the data phase. The body
    // also has a trailing space, non-Latin text, a 240-character line and a mix of CR LF and LF.
    m.body = u"Gentile cliente,\r\n"
             u".\n"
             u".nascosto\n"
             u"..due punti\n"
             u"riga con spazio finale \n"
             u"= uguale, città, Ελληνικά, 東京 😀\n"
             u"\n"_s
             + QString(u"lunga "_s).repeated(40) + u"\nultima"_s;
    clientFor(listener).send(m);

    const QList<QJsonObject> messages = listener.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject got = messages.first();
    EXPECT_EQ(got["mail_from"_L1].toString(), u"officina@gommista.example"_s);
    // Envelope order is the To address first, then the blind recipients in their given order.
    EXPECT_EQ(strings(got["rcpt_tos"_L1]), QStringList{u"officina@gommista.example"_s} + Customers);
    // This listener has no certificate, so the exchange stays in plain text.
    EXPECT_FALSE(got["tls"_L1].toBool());

    EXPECT_EQ(got["subject"_L1].toString(), m.subject);
    EXPECT_EQ(got["from"_L1].toString(), u"Gomme Verdi <officina@gommista.example>"_s);
    EXPECT_EQ(got["to"_L1].toString(), u"\"Gomme Verdi S.n.c.\" <officina@gommista.example>"_s);
    EXPECT_TRUE(got["date_valid"_L1].toBool()) << got["date"_L1].toString().toStdString();
    // The Message-ID is 32 lowercase hex digits at the sender's domain.
    EXPECT_TRUE(got["message_id"_L1].toString().contains(QRegularExpression(u"^<[0-9a-f]{32}@gommista\\.example>$"_s)))
        << got["message_id"_L1].toString().toStdString();
    EXPECT_EQ(got["mime"_L1].toString(), u"1.0"_s);
    EXPECT_EQ(got["content_type"_L1].toString(), u"text/plain"_s);
    EXPECT_EQ(got["charset"_L1].toString(), u"utf-8"_s);
    EXPECT_EQ(got["cte"_L1].toString(), u"quoted-printable"_s);
    QString expectedBody = m.body;
    // The parsed body shows CR LF as LF, and a final newline follows the last line.
    expectedBody.replace("\r\n"_L1, "\n"_L1);
    EXPECT_EQ(got["body"_L1].toString(), expectedBody + u'\n');
    EXPECT_EQ(got["defects"_L1].toArray().size(), 0);
    EXPECT_EQ(strings(got["header_names"_L1]),
              (QStringList{u"Date"_s, u"From"_s, u"To"_s, u"Subject"_s, u"Message-ID"_s, u"MIME-Version"_s,
                           u"Content-Type"_s, u"Content-Transfer-Encoding"_s}));

    // The listener reports the raw DATA bytes base64-encoded.
    const QByteArray raw = QByteArray::fromBase64(got["data"_L1].toString().toLatin1());
    for (const QString &customer : Customers)
        EXPECT_FALSE(raw.toLower().contains(customer.toLower().toUtf8())) << customer.toStdString();
    EXPECT_FALSE(raw.toLower().contains("bcc"));
    for (const QByteArray &line : raw.split('\n')) {
        EXPECT_LE(line.size(), 79) << line.constData(); // 78 and the CR
        for (const char c : line)
            EXPECT_TRUE(c > 0) << "8-bit byte in " << line.constData();
    }

    const QList<QJsonObject> logins = listener.events(u"auth"_s);
    ASSERT_EQ(logins.size(), 1);
    // The client authenticated with LOGIN, using the configured user.
    EXPECT_EQ(logins[0]["mechanism"_L1].toString(), u"LOGIN"_s);
    EXPECT_EQ(logins[0]["login"_L1].toString(), u"officina"_s);
}

TEST(SmtpClientTest, PlainHeadersStayReadableAndASecondSendGoesOutAgain)
{
    SmtpListener listener;
    ASSERT_TRUE(listener.started());
    MailMessage m = campaign();
    m.blindRecipients = {u"mario.rossi@example.it"_s, u"MARIO.ROSSI@example.it"_s};
    // send is const and can be repeated on one client; each call delivers a separate message.
    const SmtpClient client = clientFor(listener);
    client.send(m);
    client.send(m);

    const QList<QJsonObject> messages = listener.messages();
    ASSERT_EQ(messages.size(), 2);
    for (const QJsonObject &got : messages) {
        // The same address twice is one recipient.
        EXPECT_EQ(strings(got["rcpt_tos"_L1]),
                  (QStringList{u"officina@gommista.example"_s, u"mario.rossi@example.it"_s}));
        const QByteArray raw = QByteArray::fromBase64(got["data"_L1].toString().toLatin1());
        // An ASCII subject and a From with no display name appear verbatim in the raw headers.
        EXPECT_TRUE(raw.contains("\r\nSubject: Promemoria: cambio gomme\r\n")) << raw.constData();
        EXPECT_TRUE(raw.contains("\r\nFrom: officina@gommista.example\r\n")) << raw.constData();
        EXPECT_EQ(got["body"_L1].toString(), u"Buongiorno,\nè ora del cambio gomme.\n"_s);
    }
    // Each send gets its own Message-ID.
    EXPECT_NE(messages[0]["message_id"_L1], messages[1]["message_id"_L1]);
}

TEST(SmtpClientTest, AuthenticationFailures)
{
    struct Case
    {
        const char *name;
        SmtpListener::Options server;
        QString user;
        QString password;
        int expectedConnections;
    };
    SmtpListener::Options noLogin;
    noLogin.offerLogin = false;
    SmtpListener::Options noAuth;
    noAuth.offerAuth = false;
    // An empty user name fails before any connection, with the same message as a wrong password.
    // Servers without LOGIN or without AUTH fail after one connection.
    const Case cases[] = {
        {"wrong password", {}, u"officina"_s, u"sbagliata"_s, 1},
        {"empty user name, never connects", {}, QString(), u"segreta"_s, 0},
        {"server without LOGIN", noLogin, u"officina"_s, u"segreta"_s, 1},
        {"server offering no login at all", noAuth, u"officina"_s, u"segreta"_s, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmtpListener listener(c.server);
        ASSERT_TRUE(listener.started());
        EXPECT_EQ(sendError(clientFor(listener, c.user, c.password), campaign()), AuthFailed);
        EXPECT_EQ(listener.messages().size(), 0);
        // Counts connections, to tell apart refusals made before connecting from those made by the
        // server.
        EXPECT_EQ(listener.connections(), c.expectedConnections);
    }
}

// A bad address anywhere stops the send before any connection is made.
TEST(SmtpClientTest, BadAddressesAreRefusedBeforeConnecting)
{
    SmtpListener listener;
    ASSERT_TRUE(listener.started());
    const struct
    {
        const char *name;
        QString bad;
        QString shown;
    } cases[] = {
        {"CR LF and a command", u"a@b.it\r\nRCPT TO:<spia@altrove.it>"_s, u"a@b.it  RCPT TO:<spia@altrove.it>"_s},
        {"LF alone", u"a@b.it\nx"_s, u"a@b.it x"_s},
        {"angle brackets", u"<a@b.it>"_s, u"<a@b.it>"_s},
        {"blank inside", u"mario rossi@b.it"_s, u"mario rossi@b.it"_s},
        {"no at sign", u"mario.rossi"_s, u"mario.rossi"_s},
        {"nothing after the at sign", u"mario@"_s, u"mario@"_s},
        {"tab", u"a@b.it\t"_s, u"a@b.it"_s},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the message, each CR and LF is shown as a space, so CR LF gives two spaces, and a
        // trailing tab is not shown.
        const QString expected = u"Indirizzo email non valido: \"%1\""_s.arg(c.shown);
        MailMessage recipient = campaign();
        // Inserted in the middle of the list, so entries other than the first are checked too.
        recipient.blindRecipients.insert(1, c.bad);
        EXPECT_EQ(sendError(clientFor(listener), recipient), expected);
        MailMessage sender = campaign();
        sender.from.address = c.bad;
        EXPECT_EQ(sendError(clientFor(listener), sender), expected);
        MailMessage to = campaign();
        to.to.address = c.bad;
        // The same bad value is refused as a blind recipient, as sender and as To address.
        EXPECT_EQ(sendError(clientFor(listener), to), expected);
    }
    // None of the 24 sends opened a connection.
    EXPECT_EQ(listener.connections(), 0);
}

// A line break typed into a name or the subject cannot start a header.
TEST(SmtpClientTest, LineBreaksInNamesAndSubjectStayInTheirHeader)
{
    SmtpListener listener;
    ASSERT_TRUE(listener.started());
    MailMessage m = campaign();
    m.to.name = u"Officina\r\nBcc: spia@altrove.it"_s;
    m.subject = u"Oggetto\r\nBcc: spia@altrove.it"_s;
    clientFor(listener).send(m);
    const QList<QJsonObject> messages = listener.messages();
    ASSERT_EQ(messages.size(), 1);
    // No header named Bcc exists in any letter case.
    EXPECT_EQ(strings(messages[0]["header_names"_L1]).filter(u"Bcc"_s, Qt::CaseInsensitive), QStringList());
    // Each CR and LF in the subject becomes a space, so the injected text stays inside the Subject
    // header.
    EXPECT_EQ(messages[0]["subject"_L1].toString(), u"Oggetto  Bcc: spia@altrove.it"_s);
}

TEST(SmtpClientTest, RejectedRecipientSendsNothing)
{
    SmtpListener::Options options;
    // The server refuses the second customer only.
    options.rejected = {Customers[1]};
    SmtpListener listener(options);
    ASSERT_TRUE(listener.started());
    // The server's reply is appended after a newline. The whole send stops, so even the accepted
    // recipients get nothing.
    EXPECT_EQ(
        sendError(clientFor(listener), campaign()),
        u"Il server SMTP ha rifiutato un destinatario:\n550 5.1.1 <Anna.Bianchi@example.com>: Recipient address rejected"_s);
    EXPECT_EQ(listener.messages().size(), 0);
}

// STARTTLS is used whenever the server offers it, and its certificate is
// checked: refused against the system's authorities, accepted against the
// test's own.
TEST(SmtpClientTest, StartTlsWhenOfferedWithTheCertificateChecked)
{
    QTemporaryDir dir;
    // Writes a test CA, a server certificate and its key into the temporary directory.
    const SmtpListener::Certificates certs = SmtpListener::makeCertificates(dir.path());
    ASSERT_TRUE(certs.ok);
    SmtpListener::Options options;
    options.certFile = certs.certFile;
    options.keyFile = certs.keyFile;
    SmtpListener listener(options);
    ASSERT_TRUE(listener.started());

    // With no CA file, the server certificate is checked against the system's authorities and
    // refused.
    const QString refused = sendError(clientFor(listener), campaign());
    EXPECT_TRUE(refused.startsWith(u"Errore di comunicazione SMTP: certificato del server non valido"_s))
        << refused.toStdString();
    // No authentication happened before the refusal, so the password was never sent.
    EXPECT_EQ(listener.events(u"auth"_s).size(), 0);
    EXPECT_EQ(listener.messages().size(), 0);

    SmtpClient trusting = clientFor(listener);
    // Trusting the test CA lets the same server's certificate pass.
    trusting.setCaFile(certs.caFile);
    trusting.send(campaign());
    const QList<QJsonObject> logins = listener.events(u"auth"_s);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins[0]["tls"_L1].toBool()) << "the password went out before TLS";
    const QList<QJsonObject> messages = listener.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0]["tls"_L1].toBool());
    EXPECT_EQ(strings(messages[0]["rcpt_tos"_L1]), QStringList{u"officina@gommista.example"_s} + Customers);
}

TEST(SmtpClientTest, ProgressIsReportedAndCanStopTheSend)
{
    SmtpListener listener;
    ASSERT_TRUE(listener.started());
    int calls = 0;
    qint64 lastTotal = 0;
    // The callback receives bytes sent and the total, and returns true to go on.
    clientFor(listener).send(campaign(), [&](qint64 sent, qint64 total) {
        ++calls;
        EXPECT_LE(sent, total);
        lastTotal = total;
        return true;
    });
    EXPECT_GT(calls, 0);
    // The total covers the message bytes, so even this short campaign exceeds 100.
    EXPECT_GT(lastTotal, 100);
    EXPECT_EQ(listener.messages().size(), 1);

    // A false return aborts with SilentAbort, and nothing more is delivered.
    EXPECT_THROW(clientFor(listener).send(campaign(), [](qint64, qint64) { return false; }), rovenzia::SilentAbort);
    EXPECT_EQ(listener.messages().size(), 1);
}

TEST(SmtpClientTest, UnreachableOrSilentServersFailInTime)
{
    const HttpListener::ClosedPort closed;
    // With nothing listening, the refusal is reported at once.
    SmtpClient refused(u"127.0.0.1"_s, closed.port(), u"officina"_s, u"segreta"_s);
    EXPECT_TRUE(sendError(refused, campaign())
                    .startsWith(u"Errore di comunicazione SMTP: connessione rifiutata o server non raggiungibile"_s));

    // Accepts the connection and never greets.
    HttpListener silent("", 200, HttpListener::Mode::Stall);
    SmtpClient waiting(u"127.0.0.1"_s, silent.port(), u"officina"_s, u"segreta"_s);
    // The stalled peer never greets, so only this total limit ends the send.
    waiting.setTotalTimeout(700ms);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(sendError(waiting, campaign()).startsWith(u"Errore di comunicazione SMTP: tempo di attesa scaduto"_s));
    EXPECT_LT(timer.elapsed(), 5000);

    const struct
    {
        QString host;
        int port;
        QString expected;
    } settings[] = {
        {QString(), 25, u"Server SMTP non valido: \"\""_s},
        {u"posta/x"_s, 25, u"Server SMTP non valido: \"posta/x\""_s},
        {u"127.0.0.1"_s, 0, u"Porta SMTP non valida: 0"_s},
        {u"127.0.0.1"_s, 70000, u"Porta SMTP non valida: 70000"_s},
    };
    // Host and port are validated before connecting: an empty host, a host with '/', port 0 and
    // port 70000 (above 65535).
    for (const auto &s : settings)
        EXPECT_EQ(sendError(SmtpClient(s.host, s.port, u"officina"_s, u"segreta"_s), campaign()), s.expected);
}

// Stopping while the server says nothing returns at once, not at the timeout.
TEST(SmtpClientTest, StoppingASilentServerReturnsAtOnce)
{
    HttpListener silent("", 200, HttpListener::Mode::Stall);
    SmtpClient waiting(u"127.0.0.1"_s, silent.port(), u"officina"_s, u"segreta"_s);
    waiting.setTotalTimeout(30000ms);
    int calls = 0;
    QElapsedTimer timer;
    timer.start();
    // The callback is invoked while waiting for the greeting, and its fifth call returns false.
    EXPECT_THROW(waiting.send(campaign(), [&calls](qint64, qint64) { return ++calls < 5; }), rovenzia::SilentAbort);
    EXPECT_LT(timer.elapsed(), 15000); // half the timeout: room for a loaded run
    // Exactly five calls: the first false return stops the send.
    EXPECT_EQ(calls, 5);
}

TEST(SmtpClientTest, QuotedPrintableKeepsLinesShortAndSevenBit)
{
    // '=' becomes =3D, è becomes its UTF-8 bytes =C3=A8 and a space before a line end becomes =20.
    // A bare LF is written as CR LF.
    EXPECT_EQ(rovenzia::encodeQuotedPrintable(u"a=b è\r\nfine \n"_s), "a=3Db =C3=A8\r\nfine=20\r\n");
    EXPECT_EQ(rovenzia::encodeQuotedPrintable(QString()), "");
    const QByteArray long76 = rovenzia::encodeQuotedPrintable(QString(100, u'x'));
    // 100 x's: a soft break '=' after 75 characters keeps the line at 76, then the remaining 25
    // and CR LF.
    EXPECT_EQ(long76, QByteArray(75, 'x') + "=\r\n" + QByteArray(25, 'x') + "\r\n");
    // An escape is never split by a soft break.
    const QByteArray accents = rovenzia::encodeQuotedPrintable(QString(30, u'è'));
    for (const QByteArray &line : accents.split('\n'))
        EXPECT_LE(line.size(), 77);
    // No soft break is followed directly by another, so no line is left empty.
    EXPECT_FALSE(accents.contains("=\r\n=\r\n"));
}
