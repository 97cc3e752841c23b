/*
 * Runs an aiosmtpd server from an embedded Python script in a child process and collects what it
 * reports. The constructor passes Options as a single compact JSON argument, then polls the
 * child's output until a ready event gives the port. The script prints one JSON object per line;
 * readEvents splits the pipe into lines and appends them to m_events, which events drains and
 * filters by kind. makeCertificates builds a test CA and a server certificate with openssl for the
 * STARTTLS options.
 */
#include "tests/support/SmtpListener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The script reads its configuration from argv[1] and flushes each event at once, so the parent
// can read it before the client gets the reply. Listening on port 0 lets the system pick a free
// port, which the ready event reports.
const char *const ServerScript = R"PY(
import asyncio, base64, email, email.policy, json, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

cfg = json.loads(sys.argv[1])

def report(obj):
    print(json.dumps(obj), flush=True)

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in cfg['rejected']:
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        date = msg['date']
        report({'event': 'message', 'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos,
                'tls': session.ssl is not None,
                'data': base64.b64encode(envelope.content).decode(),
                'subject': str(msg['subject']), 'from': str(msg['from']), 'to': str(msg['to']),
                'date': str(date), 'date_valid': date is not None and date.datetime is not None,
                'message_id': str(msg['message-id']), 'mime': str(msg['mime-version']),
                'content_type': msg.get_content_type(), 'charset': msg.get_content_charset(),
                'cte': str(msg['content-transfer-encoding']),
                'body': msg.get_content().replace('\r\n', '\n'),
                'header_names': list(msg.keys()), 'defects': [str(d) for d in msg.defects]})
        if cfg['silent_after_data']:
            await asyncio.sleep(3600)
        return '250 OK'

def authenticator(server, session, envelope, mechanism, auth_data):
    login = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else ''
    password = auth_data.password.decode() if isinstance(auth_data, LoginPassword) else ''
    ok = (login, password) == (cfg['user'], cfg['password'])
    report({'event': 'auth', 'mechanism': mechanism, 'login': login, 'ok': ok, 'tls': session.ssl is not None})
    return AuthResult(success=ok, handled=False)

context = None
if cfg['cert']:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cfg['cert'], cfg['key'])

def connection():
    report({'event': 'connect'})
    return SMTP(Handler(), hostname='posta.test', tls_context=context, authenticator=authenticator,
                auth_require_tls=bool(context) or not cfg['offer_auth'],
                auth_exclude_mechanism=[] if cfg['offer_login'] else ['LOGIN'])

loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(loop.create_server(connection, '127.0.0.1', 0))
report({'event': 'ready', 'port': server.sockets[0].getsockname()[1]})
loop.run_forever()
)PY";

// Runs a tool in folder, so relative file names resolve there; returns true only for a normal exit
// with code 0 within a minute.
bool run(const QString &program, const QStringList &args, const QString &folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return p.waitForFinished(60'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

SmtpListener::Certificates SmtpListener::makeCertificates(const QString &folder)
{
    const QDir dir(folder);
    // The paths are filled in even when generation fails; ok then stays false.
    Certificates c{dir.filePath(u"ca.pem"_s), dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s)};
    QFile ext(dir.filePath(u"server.ext"_s));
    if (!ext.open(QIODevice::WriteOnly))
        return c;
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QString openssl = u"openssl"_s;
    const QStringList ecKey{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
    // Three steps joined by &&, so a failing step skips the rest: a self-signed CA valid for two
    // days, a server key with a signing request, then that request signed by the CA with the
    // extensions above.
    c.ok = run(openssl,
               QStringList{u"req"_s, u"-x509"_s} + ecKey
                   + QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                                 u"/CN=Rovenzia test CA"_s, u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s,
                                 u"-addext"_s, u"keyUsage=critical,keyCertSign,cRLSign"_s},
               folder)
           && run(openssl,
                  QStringList{u"req"_s} + ecKey
                      + QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s,
                                    u"/CN=127.0.0.1"_s},
                  folder)
           && run(openssl,
                  {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s, u"ca.key"_s,
                   u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s, u"-extfile"_s,
                   u"server.ext"_s},
                  folder);
    return c;
}

SmtpListener::SmtpListener()
    : SmtpListener(Options{})
{
}

SmtpListener::SmtpListener(const Options &options)
{
    // Each Options field maps to the key the script reads from cfg; rejected becomes a JSON array
    // of addresses.
    const QJsonObject config{{u"user"_s, options.user},
                             {u"password"_s, options.password},
                             {u"offer_auth"_s, options.offerAuth},
                             {u"offer_login"_s, options.offerLogin},
                             {u"cert"_s, options.certFile},
                             {u"key"_s, options.keyFile},
                             {u"rejected"_s, QJsonArray::fromStringList(options.rejected)},
                             {u"silent_after_data"_s, options.silentAfterData}};
    // Debian's own interpreter: the one python3-aiosmtpd is installed for.
    m_process.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(ServerScript),
                                            QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    QElapsedTimer timer;
    timer.start();
    // Waits up to 30 seconds, 200 ms at a time, and stops early if the child exits; on failure
    // m_port stays 0, which started() reports.
    while (m_port == 0 && timer.elapsed() < 30'000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        readEvents();
        for (const QJsonObject &e : std::as_const(m_events)) {
            if (e.value("event"_L1).toString() == "ready"_L1)
                m_port = static_cast<quint16>(e.value("port"_L1).toInt());
        }
    }
    // Standard error is a separate channel here, so Python's error output is still unread when
    // this warning shows it.
    if (m_port == 0)
        qWarning("SMTP listener did not start: %s", m_process.readAllStandardError().constData());
}

SmtpListener::~SmtpListener()
{
    // The server loop never ends by itself, so the child is killed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
}

void SmtpListener::readEvents()
{
    // m_pending keeps a partial last line until its newline arrives.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // A line that is not a JSON object adds an empty object, which matches no kind.
        m_events.append(QJsonDocument::fromJson(line).object());
    }
}

QList<QJsonObject> SmtpListener::events(const QString &kind)
{
    // The server reports each event before it answers the client, so
    // whatever the client has seen is in the pipe already.
    while (m_process.waitForReadyRead(100))
        readEvents();
    // The loop above ends after 100 ms with nothing new; this call takes whatever arrived with
    // that last wait.
    readEvents();
    QList<QJsonObject> out;
    // m_events is never cleared, so counts such as connections() cover the listener's whole life.
    for (const QJsonObject &e : std::as_const(m_events)) {
        if (e.value("event"_L1).toString() == kind)
            out.append(e);
    }
    return out;
}
