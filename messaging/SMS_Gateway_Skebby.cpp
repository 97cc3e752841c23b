#include "messaging/SMS_Gateway_Skebby.h"

#include "core/cvUtils.h"
#include "platform/http/HttpClient.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The gateway speaks the Windows-1252 code page: one byte per character, as
// the service has always received it. Bytes 0x80-0x9F differ from Latin-1.
constexpr std::array<char16_t, 32> Cp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code page's byte for a character, or -1 when it has none.
int cp1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < Cp1252High.size(); ++i) {
        if (Cp1252High[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t cp : text.toUcs4()) {
        const int byte = cp1252Byte(cp);
        out.append(byte < 0 ? '?' : static_cast<char>(byte)); // '?' is what Windows writes outside the code page
    }
    return out;
}

QString fromCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

QByteArray pair(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + rovenzia::encodeUrlElement(toCp1252(value)) + '&';
}

// The reply is name=value pairs separated by '&' or line ends. The value of a
// key is the text after the first '=' of the first line whose name matches,
// ignoring case; values are neither trimmed nor decoded.
class ReplyValues
{
public:
    explicit ReplyValues(const QString &reply)
    {
        QString text = reply;
        text.replace(u'&', u'\n');
        static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
        m_lines = text.split(lineEnd);
    }

    QString value(QStringView key) const
    {
        for (const QString &line : m_lines) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            if (QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1);
        }
        return {};
    }

private:
    QStringList m_lines;
};

std::int32_t toInt32OrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

const QString ConnectionFailed = u"Errore durante il collegamento con il server SMS!"_s;

} // namespace

TSkebbyGateway::TSkebbyGateway(const SettingReader &readSetting)
{
    FText.clear();
    FServer = readSetting(u"Server SMS"_s, QString());
    FUsername = readSetting(u"Username SMS"_s, QString());
    FPassword = readSetting(u"Password SMS"_s, QString());
    bool ok = false;
    FSmsType = readSetting(u"Tipo SMS"_s, u"0"_s).toInt(&ok);
    if (!ok)
        FSmsType = 0;
    FSenderNumber = readSetting(u"Numero SMS"_s, QString());
    FSenderName = readSetting(u"Nome SMS"_s, QString());
}

TSkebbyGateway::TSkebbyGateway()
    : TSkebbyGateway([](const QString &name, const QString &defaultValue) { return ReadSetting(name, defaultValue); })
{
}

TSkebbyGateway::~TSkebbyGateway() = default;

void TSkebbyGateway::AddRecipient(const QString &number)
{
    FRecipients.append(number);
}

bool TSkebbyGateway::canCarry(char32_t character)
{
    return cp1252Byte(character) >= 0;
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
    QByteArray body = pair("method", method) + pair("username", FUsername) + pair("password", FPassword)
                      + pair("text", FText);
    for (const QString &number : std::as_const(FRecipients))
        body += pair("recipients[]", number);
    if (!FSenderNumber.isEmpty())
        body += pair("sender_number", FSenderNumber);
    if (!FSenderName.isEmpty())
        body += pair("sender_string", FSenderName);
    FParams = body;
}

void TSkebbyGateway::BuildCreditRequest()
{
    // The method name goes out as written: its underscore is not escaped.
    FParams = QByteArray("method=get_credit&") + pair("username", FUsername) + pair("password", FPassword);
}

bool TSkebbyGateway::Post(QString &reply) const
{
    rovenzia::HttpClient client;
    client.setConnectTimeout(m_connectTimeout);
    client.setTotalTimeout(m_totalTimeout);
    const rovenzia::HttpReply result = client.postForm(FServer, FParams);
    if (!result.ok)
        return false;
    reply = fromCp1252(result.body);
    return true;
}

void TSkebbyGateway::SendSMS(std::uint8_t kind, TSkebbyResponse &response)
{
    BuildSendRequest(kind);
    QString reply;
    if (Post(reply)) {
        ParseSendResponse(reply, response);
    } else {
        response.status = u"failed"_s;
        response.message = ConnectionFailed + u"\r\n"_s;
    }
}

void TSkebbyGateway::SendTestSMS(TSkebbyResponse &response)
{
    SendSMS(0, response);
}

void TSkebbyGateway::GetCredit(TSkebbyResponse &response)
{
    BuildCreditRequest();
    QString reply;
    if (Post(reply)) {
        ParseCreditResponse(reply, response);
    } else {
        response.status = u"failed"_s;
        response.message = ConnectionFailed;
    }
}

void TSkebbyGateway::ParseSendResponse(const QString &reply, TSkebbyResponse &response)
{
    const ReplyValues values(reply);
    response.status = values.value(u"status");
    if (response.status == "success"_L1) {
        response.message = u"Invio SMS effettuato con successo"_s;
        response.remaining_sms = values.value(u"remaining_sms");
    } else if (response.status == "failed"_L1) {
        response.code = values.value(u"code");
        response.message = values.value(u"message");
    }
}

void TSkebbyGateway::ParseCreditResponse(const QString &reply, TSkebbyResponse &response)
{
    const ReplyValues values(reply);
    response.status = values.value(u"status");
    if (response.status == "success"_L1) {
        // The user's own decimal separator; digit grouping is not accepted.
        QLocale locale;
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        const double credit = locale.toDouble(values.value(u"credit_left"), &ok);
        response.credit_left = ok ? credit : 0.0;
        response.basic_sms = toInt32OrZero(values.value(u"basic_sms"));
        response.classic_sms = toInt32OrZero(values.value(u"classic_sms"));
    } else if (response.status == "failed"_L1) {
        response.code.clear();
        response.message = u"Invio richiesta fallito!"_s;
    }
}
