/*
 * Talks to the SMS web gateway. The constructor reads the server, credentials and sender from
 * settings. Each operation builds a URL-encoded form body into FParams, posts it to FServer and
 * hands the reply text to a parser that fills TSkebbyResponse. A send uses FText and FRecipients
 * as they stand when it is called, so SetMessageText and AddRecipient must come first. A failed
 * exchange (no connection, a reply that is too large) is reported in the response with status
 * "failed"; it is not thrown.
 */
#include "messaging/SMS_Gateway_Skebby.h"

#include "platform/http/HttpClient.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray pair(const char *name, const QString &value)
{
    // Gives "name=value&": the value goes through smsBytes and is then percent-encoded, while the
    // name is written raw. For example, a recipient gives "recipients[]=<number>&" with the
    // brackets unescaped. Every pair ends in '&', so the body does too.
    return QByteArray(name) + '=' + rovenzia::encodeUrlElement(smsBytes(value)) + '&';
}

const QString ConnectionFailed = u"Errore durante il collegamento con il server SMS!"_s;

} // namespace

TSkebbyGateway::TSkebbyGateway(const SettingReader &readSetting)
{
    FText.clear();
    namespace settings = rovenzia::settings;
    FServer = readSetting(settings::SMSServer);
    FUsername = readSetting(settings::SMSUser);
    FPassword = readSetting(settings::SMSPassword);
    bool ok = false;
    // A missing or non-numeric setting gives 0.
    FSmsType = readSetting(settings::SMSKind).toInt(&ok);
    if (!ok)
        FSmsType = 0;
    FSenderNumber = readSetting(settings::SMSSenderNumber);
    FSenderName = readSetting(settings::SMSSenderName);
}

TSkebbyGateway::TSkebbyGateway()
    : TSkebbyGateway(
        [stored = rovenzia::settings::Snapshot()](const rovenzia::settings::Key &key) { return stored.read(key); })
{
}

TSkebbyGateway::~TSkebbyGateway() = default;

void TSkebbyGateway::AddRecipient(const QString &number)
{
    FRecipients.append(number);
}

bool TSkebbyGateway::canCarry(char32_t character)
{
    return smsCanCarry(character);
}

void TSkebbyGateway::SetMessageText(const QString &text)
{
    FText = text;
}

void TSkebbyGateway::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total)
{
    m_connectTimeout = connect;
    m_totalTimeout = total;
}

void TSkebbyGateway::BuildSendRequest(std::uint8_t kind)
{
    QString method;
    // Kind 0 and any kind above 3 fall to the default; kind 7, for example, posts the test method.
    switch (kind) {
    case 1:
        method = u"send_sms_basic"_s;
        break;
    case 2:
        method = u"send_sms_classic"_s;
        break;
    case 3:
        method = u"send_sms_classic_report"_s;
        break;
    default:
        method = u"test_send_sms_classic"_s;
        break;
    }
    // Fields go out in this order: method, credentials, text, then one recipients[] per number in
    // the order added, then the sender fields.
    QByteArray body = pair("method", method) + pair("username", FUsername) + pair("password", FPassword)
                      + pair("text", FText);
    // as_const keeps the loop from detaching the list.
    for (const QString &number : std::as_const(FRecipients))
        body += pair("recipients[]", number);
    // An empty sender field is left out of the body entirely.
    if (!FSenderNumber.isEmpty())
        body += pair("sender_number", FSenderNumber);
    if (!FSenderName.isEmpty())
        body += pair("sender_string", FSenderName);
    // FParams holds this body until the next Build call; PostAndRead posts whatever is there.
    FParams = body;
}

void TSkebbyGateway::BuildCreditRequest()
{
    // The method name goes out as written: its underscore is not escaped.
    FParams = QByteArray("method=get_credit&") + pair("username", FUsername) + pair("password", FPassword);
}

void TSkebbyGateway::PostAndRead(void (*parse)(const QString &, TSkebbyResponse &), const QString &failure,
                                 TSkebbyResponse &response) const
{
    // A new client for each call, with this object's timeouts and the reply size cap.
    rovenzia::HttpClient client;
    client.setConnectTimeout(m_connectTimeout);
    client.setTotalTimeout(m_totalTimeout);
    client.setMaxReplySize(MaxReplySize);
    const rovenzia::HttpReply result = client.postForm(FServer, FParams);
    // Checked before `ok`, so an oversized reply gets its own message; the limit shows as 64 KB
    // (65536 / 1024).
    if (result.tooLarge) {
        response.status = u"failed"_s;
        response.message = u"La risposta del server SMS è troppo grande (oltre %1 KB) ed è stata rifiutata: "
                           "controllare l'indirizzo del server SMS nella configurazione"_s.arg(MaxReplySize / 1024);
        return;
    }
    if (!result.ok) {
        response.status = u"failed"_s;
        response.message = failure;
        return;
    }
    const QString reply = smsText(result.body);
    parse(reply, response);
    // Runs after the parser, with the raw text and the HTTP status, so it sees what the parser
    // filled in.
    ExplainUnexpectedReply(reply, result.statusCode, response);
}

void TSkebbyGateway::SendSMS(std::uint8_t kind, TSkebbyResponse &response)
{
    BuildSendRequest(kind);
    // Only the send failure message ends in CRLF; GetCredit's does not.
    PostAndRead(&ParseSendResponse, ConnectionFailed + u"\r\n"_s, response);
}

void TSkebbyGateway::SendTestSMS(TSkebbyResponse &response)
{
    SendSMS(0, response);
}

void TSkebbyGateway::GetCredit(TSkebbyResponse &response)
{
    BuildCreditRequest();
    PostAndRead(&ParseCreditResponse, ConnectionFailed, response);
}
