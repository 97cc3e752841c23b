#include "messaging/SmsText.h"

#include "platform/OutsideText.h"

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

} // namespace

bool smsCanCarry(char32_t character)
{
    return cp1252Byte(character) >= 0;
}

QByteArray smsBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t cp : text.toUcs4()) {
        const int byte = cp1252Byte(cp);
        out.append(byte < 0 ? '?' : static_cast<char>(byte)); // '?' is what Windows writes outside the code page
    }
    return out;
}

QString smsText(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

void ParseSendResponse(const QString &reply, TSkebbyResponse &response)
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

void ParseCreditResponse(const QString &reply, TSkebbyResponse &response)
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

void ExplainUnexpectedReply(const QString &reply, long httpStatus, TSkebbyResponse &response)
{
    const bool httpError = httpStatus >= 400;
    const QString httpText = u"Il server SMS ha risposto con l'errore HTTP %1"_s.arg(httpStatus);
    if (response.status == "success"_L1)
        return;
    if (response.status == "failed"_L1) {
        if (response.message.isEmpty())
            response.message = httpError ? httpText : u"Il server SMS ha rifiutato la richiesta senza dire perché"_s;
        return;
    }
    // What the reply held, on one line and short: it may be a whole web page.
    const QString shown = rovenzia::shownValue(reply.trimmed(), 200);
    if (httpError)
        response.message = shown.isEmpty() ? httpText : httpText + u": "_s + shown;
    else if (reply.trimmed().isEmpty())
        response.message = u"Il server SMS ha dato una risposta vuota"_s;
    else if (response.status.isEmpty())
        response.message = u"Il server SMS ha dato una risposta non valida (senza \"status\"): "_s + shown;
    else
        response.message = u"Il server SMS ha dato uno stato sconosciuto: \"%1\""_s.arg(
            rovenzia::shownValue(response.status, 100));
}
