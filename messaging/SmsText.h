#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What the web SMS gateway is sent and answers, as text: the Windows-1252
// code page both ways, and the name=value reply read into a response. No
// network here: the reply's bytes are outside input.

// Outcome of one gateway operation. The caller starts it empty and hands it
// to one operation, which fills what it knows.
struct TSkebbyResponse
{
    QString status;
    QString code;
    QString message;
    QString remaining_sms;
    double credit_left = 0.0;
    std::int32_t basic_sms = 0;
    std::int32_t classic_sms = 0;
};

// Whether the code page has the character.
bool smsCanCarry(char32_t character);
// The text in Windows-1252; characters the code page lacks become "?".
QByteArray smsBytes(const QString &text);
// The gateway's bytes (Windows-1252) as text.
QString smsText(const QByteArray &bytes);

// The reply to a send: "status", then "remaining_sms", or "code" and "message".
void ParseSendResponse(const QString &reply, TSkebbyResponse &response);
// The reply to a credit request: "status", "credit_left", "basic_sms", "classic_sms".
void ParseCreditResponse(const QString &reply, TSkebbyResponse &response);
// A reply that is neither a success nor a failure the gateway explains (an
// HTTP error page, an empty or foreign text, a status of its own): `message`
// says what came instead, so the user never reads an empty "KO:".
void ExplainUnexpectedReply(const QString &reply, long httpStatus, TSkebbyResponse &response);
