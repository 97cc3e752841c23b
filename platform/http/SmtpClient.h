#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace rovenzia {

struct MailAddress
{
    QString address;
    QString name; // display name; may be empty
};

// One plain-text message. `to` is the only recipient the message itself
// names; `blindRecipients` receive it through the envelope alone, so no
// recipient sees another's address (there is no Bcc header).
struct MailMessage
{
    MailAddress from;
    MailAddress to;
    QStringList blindRecipients;
    QString subject;
    QString body; // lines as typed, any line ending
};

// Sends mail over SMTP (libcurl): STARTTLS whenever the server offers it,
// with the certificate and the host name checked; AUTH LOGIN with the user
// name and password; every address checked before connecting; connect and
// total timeouts. libcurl runs on a thread of its own while the calling
// thread calls back, so a window can stay painted and offer to stop; the
// whole exchange ends within the total timeout.
class SmtpClient
{
public:
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{15'000};
    static constexpr std::chrono::milliseconds DefaultTotalTimeout{120'000};

    // Called on the calling thread at least every 50 ms while the transfer
    // runs, with the message bytes handed over so far and the message size;
    // return false to stop.
    using Progress = std::function<bool(qint64 sent, qint64 total)>;

    SmtpClient(const QString &host, int port, const QString &user, const QString &password);

    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    void setTotalTimeout(std::chrono::milliseconds timeout) { m_totalTimeout = timeout; }
    // Checks the server's certificate against the authorities of this PEM
    // file instead of the system's bundle: for tests, which sign their
    // listener's certificate with an authority of their own.
    void setCaFile(const QString &path) { m_caFile = path; }

    // Sends the message to `to` and every blind recipient. Throws
    // rovenzia::Error with the Italian text ("Autenticazione SMTP fallita!"
    // for an empty user name, a server without AUTH LOGIN or a refused
    // password); throws SilentAbort when `progress` stopped it.
    void send(const MailMessage &message, const Progress &progress = {}) const;

private:
    QString m_host;
    int m_port;
    QString m_user;
    QString m_password;
    QString m_caFile;
    std::chrono::milliseconds m_connectTimeout = DefaultConnectTimeout;
    std::chrono::milliseconds m_totalTimeout = DefaultTotalTimeout;
};

// An address fit for the envelope: local part, "@", domain; no blanks,
// control characters (CR, LF among them) or angle brackets.
bool isValidMailAddress(const QString &address);

// The RFC 5322 text of `message` (headers, blank line, quoted-printable
// body), lines ended by CRLF.
QByteArray composeMessage(const MailMessage &message, const QDateTime &date, const QByteArray &messageId);

// Quoted-printable (RFC 2045) of UTF-8 text: lines ended by CRLF, none
// longer than 76 characters.
QByteArray encodeQuotedPrintable(const QString &text);

} // namespace rovenzia
