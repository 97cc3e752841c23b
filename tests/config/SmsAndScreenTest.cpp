// The SMS test and credit buttons against a local HTTP peer: the address is
// typed into the window, the button clicked, the gateway's answer (or its
// absence) shown in one message.
#include "tests/config/ConfigFixture.h"
#include "tests/support/HttpListener.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace {

// The failure text for a connection to the SMS server. Cases with no listener expect it after the
// "KO" prefix.
const QString ConnectionFailed = u"Errore durante il collegamento con il server SMS!"_s;

// name labels the instance and is what PrintTo prints. button is the object name of the
// QPushButton clicked. shown is the whole expected message text.
struct SmsButtonCase
{
    const char *name;
    const char *button;
    std::optional<QByteArray> reply; // none: nobody listens
    QString shown;
};

// GoogleTest finds this overload to print a parameter, so failure output shows only the case name.
void PrintTo(const SmsButtonCase &c, std::ostream *os)
{
    *os << c.name;
}

class SmsButtons : public ConfigTest, public ::testing::WithParamInterface<SmsButtonCase>
{
};

} // namespace

TEST_P(SmsButtons, ShowTheGatewaysAnswer)
{
    const SmsButtonCase &c = GetParam();
    // This port is used only for cases without a reply. It gives an address where nobody listens.
    HttpListener::ClosedPort closed;
    std::optional<HttpListener> peer;
    // The peer is started only when the case has a reply, and it serves that reply.
    if (c.reply)
        peer.emplace(*c.reply);
    const QString url = peer ? peer->url() : u"http://127.0.0.1:%1/"_s.arg(closed.port());

    TfrmConfig &w = smsPageWithServer(url);
    // Focus and key clicks type the username as a user would, so it reaches the settings through
    // the field.
    testsupport::part<QLineEdit>(w, u"teUsernameSMS"_s)->setFocus();
    QTest::keyClicks(testsupport::part<QLineEdit>(w, u"teUsernameSMS"_s), u"officina"_s);
    QTest::mouseClick(w.findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);

    // Exactly one message is expected, whether the gateway answered or not.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().text, c.shown);
    // The test message goes out with the settings as typed, saved first.
    if (peer && qstrcmp(c.button, "btnTestSMS") == 0) {
        // The server address must already be saved when the request goes out.
        EXPECT_EQ(ReadSetting(u"Server SMS"_s, {}), url);
        const auto requests = peer->requests();
        ASSERT_EQ(requests.size(), 1u);
        // The body is form-encoded: underscores become %5F and spaces %20, recipients[] stays as
        // written, and each pair ends with "&". The password is empty because only the username
        // was typed.
        EXPECT_EQ(requests[0].body, QByteArray("method=test%5Fsend%5Fsms%5Fclassic&username=officina&password=&"
                                               "text=Invio%20sms%20di%20prova&recipients[]=")
                                        + TfrmConfig::testSMSNumber().toLatin1() + "&");
    }
}

// The last argument names each instance after its case, e.g. TestSent. The test button's failure
// text ends with "\r\n" but the credit button's does not. A credit_left of 12 is shown as "12,00".
INSTANTIATE_TEST_SUITE_P(
    Config, SmsButtons,
    ::testing::Values(SmsButtonCase{"TestSent", "btnTestSMS", "status=success&remaining_sms=10",
                                    u"Test servizio SMS eseguito con successo!"_s},
                      SmsButtonCase{"TestNobodyListens", "btnTestSMS", std::nullopt,
                                    u"Test servizio SMS KO:\n"_s + ConnectionFailed + u"\r\n"_s},
                      SmsButtonCase{"CreditNobodyListens", "btnCredito", std::nullopt,
                                    u"Test servizio SMS KO:\n"_s + ConnectionFailed},
                      SmsButtonCase{"CreditRefused", "btnCredito", "status=failed&code=12&message=Bad",
                                    u"Test servizio SMS KO:\nInvio richiesta fallito!"_s},
                      SmsButtonCase{"CreditShownInThreeLines", "btnCredito",
                                    "status=success&credit_left=12&basic_sms=3&classic_sms=40",
                                    u"Credito rimanente: 12,00\nSMS Basic residui: 3\nSMS Classic residui: 40"_s}),
    [](const auto &info) { return std::string(info.param.name); });
