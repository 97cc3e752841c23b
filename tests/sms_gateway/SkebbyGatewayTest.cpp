// The SMS gateway client against a real HTTP peer on 127.0.0.1.
#include "messaging/SMS_Gateway_Skebby.h"
#include "platform/http/HttpClient.h"
#include "tests/support/HttpListener.h"

#include "core/cvUtils.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Text the gateway fills in as the message on a successful send. The Success reply below carries
// no message field, yet the response ends up with this text.
const QString SuccessText = u"Invio SMS effettuato con successo"_s;
// Message for an exchange that produced no usable reply. Sends return it with CR LF appended,
// while credit queries return it bare.
const QString ConnectionFailed = u"Errore durante il collegamento con il server SMS!"_s;

struct Settings
{
    QString server;
    QString username = u"mario"_s;
    // The password holds '@', a space and '&', so each body shows it as p%40ss%20w%26rd. A space
    // is encoded as %20, never '+'.
    QString password = u"p@ss w&rd"_s;
    QString senderNumber;
    QString senderName;
};

// Builds the setting reader handed to the gateway, answering from this table instead of stored
// settings.
TSkebbyGateway::SettingReader readerFor(const Settings &s)
{
    const QHash<QString, QString> values{{u"Server SMS"_s, s.server},
                                         {u"Username SMS"_s, s.username},
                                         {u"Password SMS"_s, s.password},
                                         {u"Numero SMS"_s, s.senderNumber},
                                         {u"Nome SMS"_s, s.senderName}};
    // QHash::value falls back to key.defaultValue only for names missing from the table. All five
    // names are always present, so an empty field stays empty instead of taking a default.
    return [values](const rovenzia::settings::Key &key) { return values.value(key.name, key.defaultValue); };
}

// A response the caller pre-filled, to see which fields an operation leaves alone.
TSkebbyResponse prefilled()
{
    TSkebbyResponse r;
    r.code = u"old-code"_s;
    r.remaining_sms = u"old-remaining"_s;
    return r;
}

} // namespace

// ---- request bodies ------------------------------------------------------

struct SendCase
{
    const char *name;
    int kind; // -1: the test send
    QString text;
    QStringList recipients;
    QString senderNumber;
    QString senderName;
    // Each field in the body ends with '&', the last one included. An empty sender number or name
    // leaves its field out, while a name of only spaces is still sent.
    QByteArray expectedBody;
};

void PrintTo(const SendCase &c, std::ostream *os)
{
    *os << c.name;
}

class SendBody : public ::testing::TestWithParam<SendCase>
{
};

TEST_P(SendBody, IsPostedExactly)
{
    const SendCase &c = GetParam();
    // The listener answers each request with this fixed body and records every request it
    // receives.
    HttpListener listener("status=success&remaining_sms=152");
    Settings s;
    s.server = listener.url();
    s.senderNumber = c.senderNumber;
    s.senderName = c.senderName;
    TSkebbyGateway gateway(readerFor(s));
    for (const QString &number : c.recipients)
        gateway.AddRecipient(number);
    // The text is converted to Windows-1252 before escaping. In ReportWindows1252, é goes out as
    // %E9, € as %80 and the curly quotes as %93 and %94. ✓, which that code page lacks, becomes
    // '?' (%3F).
    gateway.SetMessageText(c.text);
    TSkebbyResponse response;
    // A negative kind selects SendTestSMS. Any other kind is narrowed to std::uint8_t, so 200
    // stays 200.
    if (c.kind < 0)
        gateway.SendTestSMS(response);
    else
        gateway.SendSMS(static_cast<std::uint8_t>(c.kind), response);

    const auto requests = listener.requests();
    // Exactly one POST per send, even when the same recipient is listed twice.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body.toStdString(), c.expectedBody.toStdString());
    // The request line is compared byte for byte, so the protocol version and the path are checked
    // as well.
    EXPECT_TRUE(requests[0].head.startsWith("POST /api/send.php HTTP/1.0\r\n")) << requests[0].head.toStdString();
    EXPECT_TRUE(requests[0].head.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_EQ(response.status, u"success"_s);
}

// The method name depends on the kind: 1 is basic, 2 classic and 3 classic with report. -1 and any
// other value (200 here) give the test send. Underscores in these names go out as %5F. The
// characters !$'()*,-. pass through as they are, while = + % _ [ ] ~ CR and LF are escaped. The
// recipients[] keys stay literal.
INSTANTIATE_TEST_SUITE_P(
    Gateway, SendBody,
    ::testing::Values(
        SendCase{"ClassicOneNumber",
                 2,
                 u"ciao mondo"_s,
                 {u"39333"_s},
                 {},
                 {},
                 "method=send%5Fsms%5Fclassic&username=mario&password=p%40ss%20w%26rd&text=ciao%20mondo&"
                 "recipients[]=39333&"},
        SendCase{"TestSendWithSenders",
                 -1,
                 u"a b_c&d"_s,
                 {u"+39 333"_s, u"+39 333"_s},
                 u"0123"_s,
                 u"   "_s,
                 "method=test%5Fsend%5Fsms%5Fclassic&username=mario&password=p%40ss%20w%26rd&text=a%20b%5Fc%26d&"
                 "recipients[]=%2B39%20333&recipients[]=%2B39%20333&sender_number=0123&sender_string=%20%20%20&"},
        SendCase{"BasicNoRecipients",
                 1,
                 u"!$'()*,-.=+%_[]~\r\n"_s,
                 {},
                 {},
                 u"Officina"_s,
                 "method=send%5Fsms%5Fbasic&username=mario&password=p%40ss%20w%26rd&"
                 "text=!$'()*,-.%3D%2B%25%5F%5B%5D%7E%0D%0A&sender_string=Officina&"},
        SendCase{"ReportWindows1252",
                 3,
                 u"Perché 5€ “ok” ✓"_s,
                 {u"1"_s},
                 {},
                 {},
                 "method=send%5Fsms%5Fclassic%5Freport&username=mario&password=p%40ss%20w%26rd&"
                 "text=Perch%E9%205%80%20%93ok%94%20%3F&recipients[]=1&"},
        SendCase{"KindOutOfRangeIsTest",
                 200,
                 {},
                 {u"2"_s},
                 {},
                 {},
                 "method=test%5Fsend%5Fsms%5Fclassic&username=mario&password=p%40ss%20w%26rd&text=&"
                 "recipients[]=2&"}),
    [](const auto &info) { return std::string(info.param.name); });

// The recipient and text set on the gateway must not appear in a credit query. The method name
// get_credit keeps its underscore, unlike the %5F in the send methods.
TEST(SkebbyGateway, CreditBodyKeepsTheMethodNamePlain)
{
    HttpListener listener("status=success&credit_left=1&basic_sms=2&classic_sms=3");
    Settings s;
    s.server = listener.url();
    TSkebbyGateway gateway(readerFor(s));
    gateway.AddRecipient(u"393331234567"_s);
    gateway.SetMessageText(u"not sent"_s);
    TSkebbyResponse response;
    gateway.GetCredit(response);
    const auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "method=get_credit&username=mario&password=p%40ss%20w%26rd&");
}

// ---- replies -------------------------------------------------------------

struct SendReply
{
    const char *name;
    QByteArray reply;
    int httpStatus;
    QString status, code, message, remaining;
};

void PrintTo(const SendReply &c, std::ostream *os)
{
    *os << c.name;
}

class SendReplyParse : public ::testing::TestWithParam<SendReply>
{
};

TEST_P(SendReplyParse, FillsTheResponse)
{
    const SendReply &c = GetParam();
    // The second argument is the HTTP status the listener answers with.
    HttpListener listener(c.reply, c.httpStatus);
    Settings s;
    s.server = listener.url();
    TSkebbyGateway gateway(readerFor(s));
    gateway.AddRecipient(u"39333"_s);
    // Starting from prefilled values shows which fields a reply overwrites and which keep their
    // old contents.
    TSkebbyResponse response = prefilled();
    // In the line-ends case, pairs are split on '&', CR or LF alike. Only the first '=' separates
    // key from value ("a=b c"), and of two message keys the first is kept.
    gateway.SendSMS(2, response);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.code, c.code);
    EXPECT_EQ(response.message, c.message);
    EXPECT_EQ(response.remaining_sms, c.remaining);
}

// Keys match regardless of case, and values are not percent-decoded. Only the exact status
// "success" counts, so "Success" is reported as an unknown status. remaining_sms is taken only on
// success, and code only when present. A reply with no status leaves status empty and quotes the
// raw body. An HTTP 500 page is still parsed.
INSTANTIATE_TEST_SUITE_P(
    Gateway, SendReplyParse,
    ::testing::Values(SendReply{"Success", "status=success&remaining_sms=152", 200, u"success"_s, u"old-code"_s,
                                SuccessText, u"152"_s},
                      SendReply{"FailedKeysIgnoreCaseValuesNotDecoded", "STATUS=failed&CODE=12&MESSAGE=Bad%20number",
                                200, u"failed"_s, u"12"_s, u"Bad%20number"_s, u"old-remaining"_s},
                      SendReply{"OtherStatusIsNamed", "status=Success&remaining_sms=9", 200, u"Success"_s,
                                u"old-code"_s, u"Il server SMS ha dato uno stato sconosciuto: \"Success\""_s,
                                u"old-remaining"_s},
                      SendReply{"LineEndsAndEqualsInValue", "status=failed\r\ncode=3\rmessage=a=b c\nmessage=second",
                                200, u"failed"_s, u"3"_s, u"a=b c"_s, u"old-remaining"_s},
                      SendReply{"NoStatusAtAll", "hello", 200, QString(), u"old-code"_s,
                                u"Il server SMS ha dato una risposta non valida (senza \"status\"): hello"_s,
                                u"old-remaining"_s},
                      SendReply{"ErrorPageIsStillAReply", "status=failed&code=500&message=down", 500, u"failed"_s,
                                u"500"_s, u"down"_s, u"old-remaining"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct CreditReply
{
    const char *name;
    QByteArray reply;
    QString status, code, message;
    double credit;
    int basic, classic;
};

void PrintTo(const CreditReply &c, std::ostream *os)
{
    *os << c.name;
}

class CreditReplyParse : public ::testing::TestWithParam<CreditReply>
{
protected:
    // The user's locale decides the decimal separator: Italian, a comma.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    // Restores the C locale so the Italian default does not carry into later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(CreditReplyParse, FillsTheResponse)
{
    const CreditReply &c = GetParam();
    HttpListener listener(c.reply);
    Settings s;
    s.server = listener.url();
    TSkebbyGateway gateway(readerFor(s));
    // No recipient or text is set: a credit query needs neither.
    TSkebbyResponse response = prefilled();
    gateway.GetCredit(response);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.code, c.code);
    EXPECT_EQ(response.message, c.message);
    EXPECT_DOUBLE_EQ(response.credit_left, c.credit);
    EXPECT_EQ(response.basic_sms, c.basic);
    EXPECT_EQ(response.classic_sms, c.classic);
}

// Numbers follow the default locale and accept no grouping. "12,50" gives 12.5, while "12.50" and
// "1.250,5" give 0. For the SMS counts, "x", an empty value, a missing key and 99999999999 (beyond
// int) all give 0. A failed status clears code and sets a fixed message instead of the server's.
INSTANTIATE_TEST_SUITE_P(
    Gateway, CreditReplyParse,
    ::testing::Values(CreditReply{"CommaDecimal", "status=success&credit_left=12,50&basic_sms=x&classic_sms=40",
                                  u"success"_s, u"old-code"_s, QString(), 12.5, 0, 40},
                      CreditReply{"PointIsNotADecimalHere", "status=success&credit_left=12.50&basic_sms=7&classic_sms=",
                                  u"success"_s, u"old-code"_s, QString(), 0.0, 7, 0},
                      CreditReply{"GroupingIsNotANumber", "status=success&credit_left=1.250,5&basic_sms=99999999999",
                                  u"success"_s, u"old-code"_s, QString(), 0.0, 0, 0},
                      CreditReply{"FailedUsesOwnMessage", "status=failed&code=21&message=Wrong%20login", u"failed"_s,
                                  QString(), u"Invio richiesta fallito!"_s, 0.0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- failed exchanges ----------------------------------------------------

TEST(SkebbyGateway, RefusedConnectionFailsWithTheConnectionMessage)
{
    // A port with nothing listening, so the connection is refused at once.
    HttpListener::ClosedPort closed;
    Settings s;
    s.server = u"http://127.0.0.1:%1/api"_s.arg(closed.port());
    TSkebbyGateway gateway(readerFor(s));
    gateway.AddRecipient(u"39333"_s);

    TSkebbyResponse send = prefilled();
    gateway.SendSMS(2, send);
    EXPECT_EQ(send.status, u"failed"_s);
    // After a failed send, code and remaining_sms keep their earlier values and only status and
    // message change.
    EXPECT_EQ(send.message, ConnectionFailed + u"\r\n"_s);
    EXPECT_EQ(send.code, u"old-code"_s);
    EXPECT_EQ(send.remaining_sms, u"old-remaining"_s);

    TSkebbyResponse credit = prefilled();
    gateway.GetCredit(credit);
    EXPECT_EQ(credit.status, u"failed"_s);
    // Unlike the send, the credit message carries no trailing CR LF.
    EXPECT_EQ(credit.message, ConnectionFailed);
    EXPECT_EQ(credit.code, u"old-code"_s);
}

TEST(SkebbyGateway, SilentServerTimesOut)
{
    // Stall mode accepts the connection and never answers.
    HttpListener listener(QByteArray(), 200, HttpListener::Mode::Stall);
    Settings s;
    s.server = listener.url();
    TSkebbyGateway gateway(readerFor(s));
    // With limits of 500 ms and 800 ms, the send must give up well within the 5 s bound checked
    // below.
    gateway.setTimeouts(500ms, 800ms);
    QElapsedTimer timer;
    timer.start();
    TSkebbyResponse response;
    gateway.SendTestSMS(response);
    EXPECT_LT(timer.elapsed(), 5000);
    // A single connection: a timed-out send is not retried.
    EXPECT_EQ(listener.connections(), 1);
    EXPECT_EQ(response.status, u"failed"_s);
    EXPECT_EQ(response.message, ConnectionFailed + u"\r\n"_s);
}

TEST(SkebbyGateway, OnlyHttpAddressesAreContacted)
{
    HttpListener listener("status=success");
    const QString hostPort = u"127.0.0.1:%1"_s.arg(listener.port());
    // An empty address, ftp, one with no scheme, file and gopher: none is http or https.
    for (const QString &server : {QString(), u"ftp://%1/x"_s.arg(hostPort), u"%1/api"_s.arg(hostPort),
                                  u"file:///etc/hostname"_s, u"gopher://%1/"_s.arg(hostPort)}) {
        Settings s;
        s.server = server;
        TSkebbyGateway gateway(readerFor(s));
        TSkebbyResponse response;
        gateway.SendTestSMS(response);
        EXPECT_EQ(response.status, u"failed"_s) << server.toStdString();
        EXPECT_EQ(response.message, ConnectionFailed + u"\r\n"_s);

        // HttpClient refuses the same addresses on its own, with its own message.
        const rovenzia::HttpReply reply = rovenzia::HttpClient().postForm(server, "a=b&");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error, u"Indirizzo non valido: sono ammessi solo indirizzi http:// e https://"_s);
    }
    // No address reached the listener, so each refusal happens before any connection.
    EXPECT_EQ(listener.connections(), 0);
}

TEST(SkebbyGateway, SettingsComeFromTheProgramKey)
{
    HttpListener listener("status=success&remaining_sms=3");
    WriteSetting(u"Server SMS"_s, listener.url());
    WriteSetting(u"Username SMS"_s, u"officina"_s);
    WriteSetting(u"Password SMS"_s, u"segreta"_s);
    WriteSetting(u"Tipo SMS"_s, u"abc"_s); // not a number: read as 0, sends anyway
    WriteSetting(u"Numero SMS"_s, u"+390"_s);
    WriteSetting(u"Nome SMS"_s, u"Gomme"_s);
    // Built with no reader, the gateway reads the values stored by WriteSetting above.
    TSkebbyGateway gateway;
    gateway.SetMessageText(u"x"_s);
    TSkebbyResponse response;
    // No recipient was added, so the body has no recipients[] field. The sender number +390 goes
    // out as %2B390.
    gateway.SendSMS(2, response);
    EXPECT_EQ(response.remaining_sms, u"3"_s);
    const auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "method=send%5Fsms%5Fclassic&username=officina&password=segreta&text=x&"
                                "sender_number=%2B390&sender_string=Gomme&");
}

// ---- the HTTP layer itself -----------------------------------------------

TEST(HttpClient, IgnoresProxiesFromTheEnvironment)
{
    HttpListener::ClosedPort deadProxy;
    // Every usual proxy variable points at a dead port, so the post fails if any of them is
    // honoured.
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(deadProxy.port());
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        qputenv(name, proxy);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    HttpListener listener("ok", 404);
    const rovenzia::HttpReply reply = rovenzia::HttpClient().postForm(listener.url(), "a=1&");
    // The variables are cleared before any assertion can end the test, so later tests do not
    // inherit them.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        qunsetenv(name);
    // ok means an HTTP reply arrived, so a 404 is still ok, with its status and body reported.
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.statusCode, 404);
    EXPECT_EQ(reply.body, "ok");
}

TEST(HttpClient, HttpsChecksTheServerCertificate)
{
    // A TLS peer with a self-signed certificate: the handshake itself works,
    // the certificate is what gets the exchange refused.
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir dir;
    QProcess make;
    make.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                              u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                              u"-keyout"_s, dir.filePath(u"key.pem"_s), u"-out"_s, dir.filePath(u"cert.pem"_s)});
    ASSERT_TRUE(make.waitForFinished(20000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();

    quint16 port = 0;
    {
        // Opened in its own scope only to obtain a free port number, which is released at the
        // closing brace before s_server binds it.
        HttpListener::ClosedPort free;
        port = free.port();
    }
    QProcess server;
    // -www makes s_server answer any request with a status page.
    server.start(u"openssl"_s, {u"s_server"_s, u"-quiet"_s, u"-www"_s, u"-accept"_s, u"127.0.0.1:%1"_s.arg(port),
                                u"-cert"_s, dir.filePath(u"cert.pem"_s), u"-key"_s, dir.filePath(u"key.pem"_s)});
    ASSERT_TRUE(server.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    rovenzia::HttpReply reply;
    // s_server needs time before it listens. While connections are refused, the loop retries every
    // 100 ms for up to 10 s, and each attempt is limited to 3 s.
    do { // until the server listens, at most 10 s
        QThread::msleep(100);
        rovenzia::HttpClient client;
        client.setTotalTimeout(3s);
        reply = client.postForm(u"https://127.0.0.1:%1/"_s.arg(port), "a=1&");
    } while (reply.error.contains(u"connessione rifiutata"_s) && timer.elapsed() < 10000);
    server.kill();
    server.waitForFinished(5000);

    EXPECT_FALSE(reply.ok);
    // Only the prefix is checked; the rest of the error text is printed on failure.
    EXPECT_TRUE(reply.error.startsWith(u"Errore di comunicazione HTTP: certificato del server non valido"_s))
        << reply.error.toStdString();
}
