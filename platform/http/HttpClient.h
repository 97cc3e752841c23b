#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <chrono>

namespace rovenzia {

// What one HTTP exchange gave. `ok` is true when the exchange completed,
// whatever the status code: an error page is a reply like any other.
struct HttpReply
{
    bool ok = false;
    long statusCode = 0;
    QByteArray body;
    QString error;         // Italian text of the transport failure when !ok
    bool tooLarge = false; // !ok because the reply went past the client's bound
};

// Synchronous HTTP/1.0 form POST over libcurl. No proxy (also none from the
// environment), only http:// and https:// (certificate and host name checked),
// redirects not followed, and every exchange bounded in time.
class HttpClient
{
public:
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds DefaultTotalTimeout{30'000};
    // A reply larger than this is a fault of the peer, not a message.
    static constexpr qsizetype MaxReplySize = 4 * 1024 * 1024;

    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    void setTotalTimeout(std::chrono::milliseconds timeout) { m_totalTimeout = timeout; }
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds totalTimeout() const { return m_totalTimeout; }
    // A caller that expects a short reply bounds it lower.
    void setMaxReplySize(qsizetype bytes) { m_maxReplySize = std::min(bytes, MaxReplySize); }
    qsizetype maxReplySize() const { return m_maxReplySize; }

    // Posts `body`, already URL-encoded, as application/x-www-form-urlencoded.
    HttpReply postForm(const QString &url, const QByteArray &body) const;

private:
    std::chrono::milliseconds m_connectTimeout = DefaultConnectTimeout;
    std::chrono::milliseconds m_totalTimeout = DefaultTotalTimeout;
    qsizetype m_maxReplySize = MaxReplySize;
};

// Percent-encodes every byte except A-Z a-z 0-9 and ! $ ' ( ) * , - . ;
// a blank becomes %20, never '+'. Hex digits are upper case.
QByteArray encodeUrlElement(QByteArrayView bytes);

} // namespace rovenzia
