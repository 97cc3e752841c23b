#include "platform/http/SmtpClient.h"

#include "platform/Errors.h"
#include "platform/http/CurlSupport.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

const QString AuthenticationFailed = u"Autenticazione SMTP fallita!"_s;

// Longest header line we aim for (RFC 5322 recommends 78).
constexpr qsizetype HeaderLineLimit = 78;
// UTF-8 bytes per encoded word: 52 characters of Base64, 64 with the frame,
// so even the first word after "Subject: " stays within the line limit.
constexpr qsizetype EncodedWordBytes = 39;

bool isPrintableAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// Header text comes from one-line boxes and settings: a line break there
// would start a header of its own, so every control character becomes a blank.
QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return out.trimmed();
}

// RFC 2047 encoded words ("B" encoding, UTF-8), folded onto continuation
// lines; a character is never split between two words.
QByteArray encodedWords(const QString &text)
{
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        const QByteArray utf8 = text.mid(i, n).toUtf8();
        if (chunk.size() + utf8.size() > EncodedWordBytes)
            flush();
        chunk += utf8;
        i += n - 1;
    }
    flush();
    return out;
}

// A display name as a phrase: plain words when it has only those, a quoted
// string for other ASCII, encoded words otherwise.
QByteArray phrase(const QString &name)
{
    static const QByteArray atextPunctuation = "!#$%&'*+-/=?^_`{|}~ ";
    const QString clean = oneLine(name);
    if (clean.isEmpty())
        return {};
    if (isPrintableAscii(clean) && !clean.contains("=?"_L1)) {
        const QByteArray latin = clean.toLatin1();
        const bool plain = std::all_of(latin.begin(), latin.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                   || atextPunctuation.contains(c);
        });
        if (plain)
            return latin;
        QByteArray quoted = "\"";
        for (const char c : latin) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + '"';
    }
    return encodedWords(clean);
}

qsizetype lastLineLength(const QByteArray &text)
{
    const qsizetype at = text.lastIndexOf("\r\n");
    return at < 0 ? text.size() : text.size() - at - 2;
}

QByteArray mailboxHeader(const char *field, const MailAddress &mailbox)
{
    QByteArray line = field;
    line += ": ";
    const QByteArray name = phrase(mailbox.name);
    const QByteArray address = mailbox.address.toUtf8();
    if (name.isEmpty())
        return line + address + "\r\n";
    line += name;
    // Encoded words may be followed by a fold; a quoted name may not be split.
    const bool fold = name.startsWith("=?") && lastLineLength(line) + 3 + address.size() > HeaderLineLimit;
    line += fold ? "\r\n <" : " <";
    return line + address + ">\r\n";
}

QByteArray subjectHeader(const QString &subject)
{
    const QString clean = oneLine(subject);
    QByteArray line = "Subject: ";
    if (isPrintableAscii(clean) && !clean.contains("=?"_L1) && line.size() + clean.size() <= HeaderLineLimit)
        line += clean.toLatin1();
    else
        line += encodedWords(clean);
    return line + "\r\n";
}

QByteArray dateHeader(const QDateTime &date)
{
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString text = QLocale::c().toString(date, u"ddd, dd MMM yyyy hh:mm:ss"_s) + (offset < 0 ? u" -"_s : u" +"_s)
                         + u"%1%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
    return "Date: " + text.toLatin1() + "\r\n";
}

QString domainOf(const QString &address)
{
    return address.mid(address.lastIndexOf(u'@') + 1);
}

bool isPlainHostName(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
               || c == u'-';
    });
}

QByteArray newMessageId(const QString &sender)
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray unique = QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
    const QString domain = domainOf(sender);
    return unique + '@' + (isPlainHostName(domain) ? domain.toLatin1() : QByteArray("localhost"));
}

// What one transfer needs in its callbacks.
struct Transfer
{
    QByteArray message;
    std::atomic<qint64> position{0}; // read by the calling thread while curl runs
    bool authSent = false;
    bool authAccepted = false;
    QByteArray lastRefusal; // the server's last 4xx or 5xx reply line, for the error text

    // Cuts the connection: curl, blocked on a silent server, returns at once;
    // one not yet made is not made.
    void cut()
    {
        const std::lock_guard lock(socketMutex);
        stop = true;
        if (socket != CURL_SOCKET_BAD)
            ::shutdown(socket, SHUT_RDWR);
    }
    std::atomic<bool> stop{false};

    std::mutex socketMutex;
    curl_socket_t socket = CURL_SOCKET_BAD; // the connection's, while curl has it open
};

int noteSocket(void *user, curl_socket_t socket, curlsocktype)
{
    auto *t = static_cast<Transfer *>(user);
    const std::lock_guard lock(t->socketMutex);
    if (t->stop)
        return CURL_SOCKOPT_ERROR;
    t->socket = socket;
    return CURL_SOCKOPT_OK;
}

// Once curl closed the connection its number may belong to another file.
int closeSocket(void *user, curl_socket_t socket)
{
    auto *t = static_cast<Transfer *>(user);
    const std::lock_guard lock(t->socketMutex);
    if (t->socket == socket)
        t->socket = CURL_SOCKET_BAD;
    return ::close(socket);
}

size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->stop)
        return CURL_READFUNC_ABORT;
    const qint64 at = t->position;
    const auto n = std::min<qint64>(static_cast<qint64>(size * count), t->message.size() - at);
    std::memcpy(buffer, t->message.constData() + at, static_cast<size_t>(n));
    t->position = at + n;
    return static_cast<size_t>(n);
}

int stopWhenAsked(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer *>(user)->stop ? 1 : 0;
}

// Follows the dialogue to learn whether the server accepted our login.
// What we send is never kept: it carries the credentials.
int watchDialogue(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (size >= 5 && qstrnicmp(data, "AUTH ", 5) == 0)
            t->authSent = true;
    } else if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
        if (line.startsWith('4') || line.startsWith('5'))
            t->lastRefusal = line;
        if (t->authSent && line.startsWith("235"))
            t->authAccepted = true;
    }
    return 0;
}

// Runs once the connection is set up (greeting, EHLO, STARTTLS and login
// done), before the envelope goes out: a server that offered no login at all
// gets no message either.
int requireLogin(void *user, char *, char *, int, int)
{
    return static_cast<Transfer *>(user)->authAccepted ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

QString ehloName()
{
    const QString host = QSysInfo::machineHostName();
    return isPlainHostName(host) ? host : u"localhost"_s;
}

} // namespace

bool isValidMailAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>' || c.isSpace()
            || c.category() == QChar::Other_Control)
            return false;
    }
    const qsizetype at = address.lastIndexOf(u'@');
    return at > 0 && at < address.size() - 1;
}

QByteArray encodeQuotedPrintable(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString normalised = text;
    normalised.replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n');
    QStringList lines = normalised.split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the text's own last line break

    QByteArray out;
    for (const QString &line : std::as_const(lines)) {
        const QByteArray bytes = line.toUtf8();
        qsizetype length = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes.at(i));
            const bool last = i == bytes.size() - 1;
            char token[3];
            qsizetype n = 1;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last)) {
                token[0] = static_cast<char>(b);
            } else {
                token[0] = '=';
                token[1] = hex[b >> 4];
                token[2] = hex[b & 0x0F];
                n = 3;
            }
            if (length + n > 75) { // room for the soft break's "="
                out += "=\r\n";
                length = 0;
            }
            out.append(token, n);
            length += n;
        }
        out += "\r\n";
    }
    return out;
}

QByteArray composeMessage(const MailMessage &message, const QDateTime &date, const QByteArray &messageId)
{
    QByteArray text;
    text += dateHeader(date);
    text += mailboxHeader("From", message.from);
    text += mailboxHeader("To", message.to);
    text += subjectHeader(message.subject);
    text += "Message-ID: <" + messageId + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n";
    text += "\r\n";
    text += encodeQuotedPrintable(message.body);
    return text;
}

SmtpClient::SmtpClient(const QString &host, int port, const QString &user, const QString &password)
    : m_host(host.trimmed())
    , m_port(port)
    , m_user(user)
    , m_password(password)
{
}

void SmtpClient::send(const MailMessage &message, const Progress &progress) const
{
    QUrl url;
    url.setScheme(u"smtp"_s);
    url.setHost(m_host, QUrl::StrictMode);
    url.setPort(m_port);
    url.setPath(u'/' + ehloName()); // the name we introduce ourselves with
    if (m_host.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw Error(u"Server SMTP non valido: \"%1\""_s.arg(m_host));
    if (m_port < 1 || m_port > 65535)
        throw Error(u"Porta SMTP non valida: %1"_s.arg(m_port));
    if (m_user.isEmpty())
        throw Error(AuthenticationFailed);

    // Every address is checked before anything goes out.
    QStringList envelope;
    QSet<QString> seen;
    for (const QString &address : QStringList{message.from.address, message.to.address} + message.blindRecipients) {
        if (!isValidMailAddress(address))
            throw Error(u"Indirizzo email non valido: \"%1\""_s.arg(oneLine(address)));
    }
    for (const QString &address : QStringList{message.to.address} + message.blindRecipients) {
        if (!seen.contains(address.toLower())) {
            seen.insert(address.toLower());
            envelope.append(address);
        }
    }

    Transfer t;
    t.message = composeMessage(message, QDateTime::currentDateTime(), newMessageId(message.from.address));

    curl::initOnce();
    const curl::Easy handle(curl_easy_init());
    if (!handle)
        throw Error(u"Errore di comunicazione SMTP: impossibile inizializzare il client"_s);
    CURL *h = handle.get();

    const QByteArray urlBytes = url.toEncoded();
    const QByteArray from = '<' + message.from.address.toUtf8() + '>';
    curl::Slist recipients;
    for (const QString &address : std::as_const(envelope)) {
        const QByteArray rcpt = '<' + address.toUtf8() + '>';
        recipients.reset(curl_slist_append(recipients.release(), rcpt.constData()));
    }
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QByteArray caFile = m_caFile.toLocal8Bit();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.message.size()));
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L); // feeds watchDialogue
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &watchDialogue);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &requireLogin);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &noteSocket);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &stopWhenAsked);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(m_totalTimeout.count()));

    // curl waits for some replies inside its own calls (the one that
    // follows the message among them), so it runs on a thread of its own:
    // this thread keeps the window served, lets the user stop, and cuts the
    // connection at the limit whatever curl is waiting for. The connection is
    // cut as soon as the transfer ends, too: curl would otherwise say QUIT and
    // wait for the reply with no regard for the limit; the message has been
    // accepted, or refused, by then.
    std::atomic<bool> done{false};
    CURLcode code = CURLE_OK;
    std::thread worker([&] {
        code = curl_easy_perform(h);
        t.cut();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    bool late = false;
    try {
        while (!done) {
            if (!stopped && progress && !progress(t.position, t.message.size())) {
                stopped = true;
                t.cut();
            }
            if (!late && clock.elapsed() > m_totalTimeout.count() + 500) {
                late = true;
                t.cut();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(progress ? 20 : 5));
        }
    } catch (...) {
        t.cut();
        worker.join();
        throw;
    }
    worker.join();
    if (stopped)
        throw SilentAbort();
    if (late)
        code = CURLE_OPERATION_TIMEDOUT;

    if (code == CURLE_OK)
        return;
    if (code == CURLE_LOGIN_DENIED || (code == CURLE_ABORTED_BY_CALLBACK && !t.authAccepted))
        throw Error(AuthenticationFailed);
    const QString reply = QString::fromUtf8(t.lastRefusal);
    const QByteArray detail(errorBuffer);
    if (detail.startsWith("RCPT failed"))
        throw Error(u"Il server SMTP ha rifiutato un destinatario:\n"_s + reply);
    if (detail.startsWith("MAIL failed"))
        throw Error(u"Il server SMTP ha rifiutato il mittente:\n"_s + reply);
    QString text = u"Errore di comunicazione SMTP: "_s + curl::failureText(code);
    if (!reply.isEmpty())
        text += u"\nRisposta del server: "_s + reply;
    throw Error(text);
}

} // namespace rovenzia
