// The SMS test and credit buttons against a local HTTP peer, and a picture of
// every tab for a person to look at.
#include "tests/config/ConfigFixture.h"
#include "tests/support/HttpListener.h"

#include <QPushButton>
#include <QTabWidget>

namespace {
const QString ConnectionFailed = u"Errore durante il collegamento con il server SMS!"_s;

QString lastMessage()
{
    const auto &shown = rovenzia::Dialogs::shownMessages();
    return shown.isEmpty() ? QString() : shown.last().text;
}
} // namespace

TEST_F(ConfigTest, TestSmsSendsTheTestMessageAfterSavingTheSettings)
{
    HttpListener peer("status=success&remaining_sms=10");
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    w.teServerSMS->setText(peer.url());
    w.teUsernameSMS->setText(u"officina"_s);
    w.btnTestSMS->click();
    EXPECT_EQ(lastMessage(), u"Test servizio SMS eseguito con successo!"_s);
    EXPECT_EQ(ReadSetting(u"Server SMS"_s, {}), peer.url());
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, QByteArray("method=test%5Fsend%5Fsms%5Fclassic&username=officina&password=&"
                                           "text=Invio%20sms%20di%20prova&recipients[]=")
                                    + TfrmConfig::testSmsNumber().toLatin1() + "&");
}

TEST_F(ConfigTest, SmsButtonsReportTheGatewayFailure)
{
    HttpListener::ClosedPort closed;
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    w.teServerSMS->setText(u"http://127.0.0.1:%1/"_s.arg(closed.port()));
    w.btnTestSMS->click();
    EXPECT_EQ(lastMessage(), u"Test servizio SMS KO:\n"_s + ConnectionFailed + u"\r\n"_s);
    w.btnCredito->click();
    EXPECT_EQ(lastMessage(), u"Test servizio SMS KO:\n"_s + ConnectionFailed);

    HttpListener refusing("status=failed&code=12&message=Bad");
    w.teServerSMS->setText(refusing.url());
    w.btnCredito->click();
    EXPECT_EQ(lastMessage(), u"Test servizio SMS KO:\nInvio richiesta fallito!"_s);
}

TEST_F(ConfigTest, CreditShowsTheThreeLines)
{
    HttpListener peer("status=success&credit_left=12&basic_sms=3&classic_sms=40");
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    w.teServerSMS->setText(peer.url());
    w.btnCredito->click();
    EXPECT_EQ(lastMessage(), u"Credito rimanente: 12,00\nSMS Basic residui: 3\nSMS Classic residui: 40"_s);
}
