#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A real SMTP server on 127.0.0.1 for the tests: Debian's python3-aiosmtpd
// in a child process. It reports, one JSON object a line, every connection
// ("connect"), login ("auth": mechanism, login, ok, tls) and accepted message
// ("message": mail_from, rcpt_tos, tls, data = the raw text in Base64, and the
// message as Python's email package reads it: subject, from, to, date,
// date_valid, message_id, mime, content_type, charset, cte, body,
// header_names, defects).
class SmtpListener
{
public:
    struct Options
    {
        QString user = QStringLiteral("officina");
        QString password = QStringLiteral("segreta");
        bool offerAuth = true;        // list AUTH in the EHLO reply
        bool offerLogin = true;       // LOGIN among the mechanisms
        QString certFile;             // offer STARTTLS with this certificate...
        QString keyFile;              // ...and key; AUTH is then listed only after it
        QStringList rejected;         // recipients answered with 550
        bool silentAfterData = false; // takes the message and never answers it
    };

    // A certificate authority of the test and a certificate for 127.0.0.1
    // signed by it, made with the openssl tool in `folder`.
    struct Certificates
    {
        QString caFile;
        QString certFile;
        QString keyFile;
        bool ok = false;
    };
    static Certificates makeCertificates(const QString &folder);

    explicit SmtpListener(const Options &options);
    SmtpListener();
    ~SmtpListener();
    SmtpListener(const SmtpListener &) = delete;
    SmtpListener &operator=(const SmtpListener &) = delete;

    bool started() const { return m_port != 0; }
    quint16 port() const { return m_port; }

    // Every event of `kind` reported so far.
    QList<QJsonObject> events(const QString &kind);
    int connections() { return static_cast<int>(events(QStringLiteral("connect")).size()); }
    QList<QJsonObject> messages() { return events(QStringLiteral("message")); }

private:
    void readEvents();

    QProcess m_process;
    QList<QJsonObject> m_events;
    QByteArray m_pending;
    quint16 m_port = 0;
};
