// Replies of the SMS gateway that are not what it documents, through the
// configuration window's "Test" button against a local HTTP peer: each ends
// in a message that says what happened, at once, and no box is handed more
// text than it can lay out.
#include "tests/config/ConfigFixture.h"
#include "tests/support/HttpListener.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

struct OddReply
{
    const char *name;
    QByteArray reply;
    int httpStatus;
    QString shownStart; // what the box says first
    bool cut;           // the box ends with "…"
};

void PrintTo(const OddReply &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray failedWithMessageOf(qsizetype bytes)
{
    return "status=failed&code=9&message=" + QByteArray(bytes, 'x');
}

class SmsOddReplies : public ConfigTest, public ::testing::WithParamInterface<OddReply>
{
};

} // namespace

TEST_P(SmsOddReplies, AreNamedAndShownShort)
{
    const OddReply &c = GetParam();
    HttpListener peer(c.reply, c.httpStatus);

    TfrmConfig &w = smsPageWithServer(peer.url());

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w.findChild<QPushButton *>(u"btnTestSMS"_s), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 10'000);

    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    const QString shown = rovenzia::Dialogs::shownMessages().first().text;
    EXPECT_TRUE(shown.startsWith(u"Test servizio SMS KO:\n"_s + c.shownStart)) << shown.left(300).toStdString();
    EXPECT_LE(shown.size(), rovenzia::Dialogs::MaxShownText);
    EXPECT_EQ(shown.endsWith(u'…'), c.cut) << shown.right(40).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Config, SmsOddReplies,
    ::testing::Values(
        OddReply{"FourMegabytesOfMessage", failedWithMessageOf(4 * 1024 * 1024 - 100), 200,
                 u"La risposta del server SMS è troppo grande (oltre 64 KB) ed è stata rifiutata"_s, false},
        OddReply{"ALongMessageIsCut", failedWithMessageOf(60 * 1024), 200, u"xxxxxxxxxx"_s, true},
        OddReply{"ServerErrorWithoutABody", QByteArray(), 500, u"Il server SMS ha risposto con l'errore HTTP 500"_s,
                 false},
        OddReply{"ServerErrorPage", "<html><body>\n<h1>Internal Server Error</h1></body></html>", 500,
                 u"Il server SMS ha risposto con l'errore HTTP 500: <html><body>\\n<h1>Internal Server Error"_s, false},
        OddReply{"NoStatus", "hello", 200, u"Il server SMS ha dato una risposta non valida (senza \"status\"): hello"_s,
                 false},
        OddReply{"EmptyReply", QByteArray(), 200, u"Il server SMS ha dato una risposta vuota"_s, false},
        OddReply{"UnknownStatus", "status=Success&remaining_sms=9", 200,
                 u"Il server SMS ha dato uno stato sconosciuto: \"Success\""_s, false}),
    [](const auto &info) { return std::string(info.param.name); });
