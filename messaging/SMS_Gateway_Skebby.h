#pragma once

#include "core/Settings.h"
#include "messaging/SmsText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>

// Client of the web SMS gateway: one form POST and one name=value reply per
// operation. Created for one operation and freed afterwards.
class TSkebbyGateway
{
public:
    // Reads one setting of the program's key.
    using SettingReader = std::function<QString(const rovenzia::settings::Key &key)>;

    // Reads the SMS settings (server, user, password, kind, sender number and
    // name) from the program's settings key.
    TSkebbyGateway();
    // The same settings through `readSetting`.
    explicit TSkebbyGateway(const SettingReader &readSetting);
    ~TSkebbyGateway();
    TSkebbyGateway(const TSkebbyGateway &) = delete;
    TSkebbyGateway &operator=(const TSkebbyGateway &) = delete;

    void AddRecipient(const QString &number);
    void SetMessageText(const QString &text);
    // Whether the gateway's code page has the character (an emoji, for one,
    // would arrive as "?").
    static bool canCarry(char32_t character);

    // kind 0 test, 1 basic, 2 classic, 3 classic with report; any other kind sends as 0.
    void SendSMS(std::uint8_t kind, TSkebbyResponse &response);
    void SendTestSMS(TSkebbyResponse &response);
    void GetCredit(TSkebbyResponse &response);

    // The gateway waits at most this long for a reply (90 s unless changed).
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    // The gateway's replies are a few name=value pairs: anything longer is
    // refused unread.
    static constexpr qsizetype MaxReplySize = 64 * 1024;

private:
    void BuildSendRequest(std::uint8_t kind);
    void BuildCreditRequest();
    // Fills the response from the reply through `parse`, or with the reason
    // the exchange failed (`failure` is the connection message to use).
    void PostAndRead(void (*parse)(const QString &, TSkebbyResponse &), const QString &failure,
                     TSkebbyResponse &response) const;

    QString FServer;
    QString FUsername;
    QString FPassword;
    std::int32_t FSmsType = 0;
    QString FSenderNumber;
    QString FSenderName;
    QStringList FRecipients;
    QString FText;
    QByteArray FParams;

    std::chrono::milliseconds m_connectTimeout{10'000};
    std::chrono::milliseconds m_totalTimeout{90'000};
};
