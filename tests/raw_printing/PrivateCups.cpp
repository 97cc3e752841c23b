/*
 * Runs a private CUPS scheduler as a child process, with its configuration, spool and logs under a
 * temporary directory, and a loopback TCP listener that plays the printer. The constructor calls
 * start, which checks what the scheduler needs, creates the directory tree and makes up to five
 * calls to launch. Each launch picks a loopback port, writes both configuration files, starts
 * cupsd in the foreground and polls the port until the reply names CUPS as its server. On success
 * the process's CUPS client and the CUPS_SERVER variable point at that port, so admin and jobs
 * reach this scheduler; on failure m_unavailable keeps the reason. RawListener reads connections
 * one at a time on a background thread into a mutex-guarded list that waitForJobs polls, and its
 * destructor raises the stop flag before joining.
 */
#include "tests/raw_printing/PrivateCups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int loopbackSocket(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A socket connected to 127.0.0.1:port, or -1.
int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Whether the scheduler itself listens on the port: it answers an HTTP
// request naming itself, where another program would not.
bool answersAsCups(quint16 port)
{
    // Sends a minimal HTTP/1.0 request and collects the reply until the header block ends, the
    // peer goes quiet or the connection closes; only the headers matter here.
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    QByteArray reply;
    {
        const QByteArray request = "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the test
        // process; a short send skips reading and yields false.
        if (::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) == request.size()) {
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                // Each wait lasts at most 2 s, so one probe of a silent port costs up to 2 s of
                // launch's 15 s budget.
                if (::poll(&p, 1, 2000) <= 0)
                    break;
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                reply.append(buffer, n);
                if (reply.contains("\r\n\r\n"))
                    break;
            }
        }
    }
    ::close(fd);
    // A program that is not the scheduler, or a reply cut off before this header, gives false, and
    // launch keeps polling.
    return reply.contains("Server: CUPS");
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Truncate makes a later attempt replace the files an earlier attempt wrote for another port.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

} // namespace

PrivateCups::PrivateCups(qint64 requestBodyLimit)
{
    // An empty string from start means the scheduler answers; any other text is what the tests
    // print when they skip.
    m_unavailable = start(requestBodyLimit);
}

QString PrivateCups::start(qint64 requestBodyLimit)
{
    // The checks return their reason before anything is started, so the destructor's stopScheduler
    // then finds no running process.
    if (::geteuid() != 0)
        return u"the CUPS scheduler needs root to run its backends"_s;
    const QString cupsd = QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s, u"/usr/local/sbin"_s});
    if (cupsd.isEmpty())
        return u"cupsd is not installed (package cups-daemon)"_s;
    if (!QFile::exists(u"/usr/lib/cups/backend/socket"_s))
        return u"the socket backend is not installed (package cups)"_s;
    if (!m_dir.isValid())
        return u"no temporary folder"_s;

    const QString root = m_dir.path();
    // The backend runs as the unprivileged CUPS user and reads the spool files.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    // mkpath also creates "spool" for "spool/tmp"; these folders are the ones cups-files.conf
    // names in launch.
    for (const char *sub : {"etc", "spool/tmp", "cache", "state", "log"})
        QDir(root).mkpath(QString::fromLatin1(sub));

    // cupsd binds the port itself, so it cannot be handed a socket: a port
    // found free is closed again, and another program may take it before
    // cupsd does. Then cupsd cannot listen, or someone else answers there:
    // start again on another port.
    QString why;
    // A failed attempt is stopped before the next one, so m_cupsd is never started while a
    // scheduler is still running; `why` keeps the last attempt's reason.
    for (int attempt = 0; attempt < 5; ++attempt) {
        why = launch(cupsd, requestBodyLimit);
        if (why.isEmpty())
            break;
        stopScheduler();
    }
    if (!why.isEmpty())
        return why;

    // Every CUPS call of this process, ours and the code's under test, goes here.
    const QByteArray server = this->server().toUtf8();
    // cupsSetServer covers CUPS calls made in this process, CUPS_SERVER covers clients that read
    // the environment, and clearing LPDEST and PRINTER keeps an inherited default destination from
    // overriding the scheduler's own default.
    cupsSetServer(server.constData());
    qputenv("CUPS_SERVER", server);
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    return {};
}

QString PrivateCups::launch(const QString &cupsd, qint64 requestBodyLimit)
{
    // The probe socket is closed before cupsd binds, which is the race the retry loop in start
    // deals with.
    quint16 port = 0;
    const int probe = loopbackSocket(port);
    if (probe < 0)
        return u"no free port on 127.0.0.1"_s;
    ::close(probe);
    // m_port is set before the configuration is written, so server() and the Listen line name the
    // same port.
    m_port = port;
    const QString root = m_dir.path();

    // Allowing every location and every operation without authentication lets lpadmin and job
    // submission work with no credentials; debug logging fills the error log that errorLog
    // returns.
    QString conf = u"LogLevel debug\n"
                   "Listen 127.0.0.1:%1\n"
                   "Browsing No\n"
                   "WebInterface No\n"
                   "DefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n"_s
                       .arg(m_port);
    // With a limit of 0 or less no LimitRequestBody line is written, and cupsd uses its own
    // default.
    if (requestBodyLimit > 0)
        conf += u"LimitRequestBody %1\n"_s.arg(requestBodyLimit);
    // ServerBin points at the system's /usr/lib/cups, so the socket backend that start checked for
    // is the one cupsd runs; everything the scheduler writes stays under root.
    const QString files = u"ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                          "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                          "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"_s.arg(root);
    if (!writeFile(root + u"/etc/cupsd.conf"_s, conf) || !writeFile(root + u"/etc/cups-files.conf"_s, files))
        return u"cannot write the scheduler's configuration"_s;

    m_cupsd.setProgram(cupsd);
    // -f keeps cupsd in the foreground as this QProcess's child, so terminate and kill in
    // stopScheduler reach the scheduler itself.
    m_cupsd.setArguments({u"-f"_s, u"-c"_s, root + u"/etc/cupsd.conf"_s, u"-s"_s, root + u"/etc/cups-files.conf"_s});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start();
    if (!m_cupsd.waitForStarted(5000))
        return u"cupsd did not start: "_s + m_cupsd.errorString();

    QElapsedTimer timer;
    timer.start();
    // The port is polled every 50 ms for up to 15 s; if cupsd exits early, the reason is its
    // merged output followed by the tail of its error log.
    while (!answersAsCups(m_port)) {
        if (m_cupsd.state() == QProcess::NotRunning || timer.elapsed() > 15000)
            return u"cupsd did not come up: "_s + QString::fromUtf8(m_cupsd.readAll()) + errorLog();
        QThread::msleep(50);
    }
    return {};
}

void PrivateCups::stopScheduler()
{
    // Sends SIGTERM and waits up to 5 s, then SIGKILL with another 5 s wait.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
}

PrivateCups::~PrivateCups()
{
    stopScheduler();
}

bool PrivateCups::admin(const QString &program, QStringList arguments, QString *output) const
{
    QProcess process;
    arguments.prepend(server());
    arguments.prepend(u"-h"_s);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(20000);
    if (!finished)
        process.kill();
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::vector<PrivateCups::Job> PrivateCups::jobs(const QString &printer, bool activeOnly) const
{
    std::vector<Job> result;
    cups_job_t *list = nullptr;
    const QByteArray name = printer.toUtf8();
    // CUPS_HTTP_DEFAULT uses the server set in start; an empty printer name passes nullptr and
    // lists every queue, and myjobs 0 lists jobs of all users.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, printer.isEmpty() ? nullptr : name.constData(), 0,
                                   activeOnly ? CUPS_WHICHJOBS_ACTIVE : CUPS_WHICHJOBS_ALL);
    // A negative count from cupsGetJobs2 leaves this loop without iterations.
    for (int i = 0; i < count; ++i)
        result.push_back({list[i].id, QString::fromUtf8(list[i].title), static_cast<int>(list[i].state)});
    cupsFreeJobs(count, list);
    return result;
}

QString PrivateCups::errorLog() const
{
    QFile file(m_dir.path() + u"/log/error_log"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the last 6000 bytes are kept, so the tail fits in a test message; a missing log gives
    // an empty string.
    return QString::fromUtf8(file.readAll().right(6000));
}

RawListener::RawListener()
{
    // The listening socket and port are ready before the thread starts, so port() is valid as soon
    // as the constructor returns.
    m_fd = loopbackSocket(m_port);
    ::listen(m_fd, 8);
    m_thread = std::thread([this] { run(); });
}

RawListener::~RawListener()
{
    // run checks the flag at least every 50 ms, so join returns quickly, and the listening socket
    // is closed only after the thread no longer uses it.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

void RawListener::run()
{
    // Connections are handled one at a time; a second sender waits in the backlog of 8 until the
    // first one is closed.
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd < 0)
            continue;
        QByteArray data;
        // A connection is read for at most 20 s or until stop; whatever arrived by then, even
        // nothing, is stored as one job.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_stop && std::chrono::steady_clock::now() < deadline) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 50) <= 0)
                continue;
            char buffer[8192];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // A recv of 0 means the sender closed the connection, which ends the job.
            if (n <= 0)
                break;
            data.append(buffer, n);
        }
        ::close(fd);
        std::lock_guard lock(m_mutex);
        m_received.push_back(data);
    }
}

// Returns a copy of every job received so far once at least `count` are in or the deadline passes,
// so the result may hold fewer or more than `count`.
std::vector<QByteArray> RawListener::waitForJobs(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_received.size() >= count || std::chrono::steady_clock::now() >= deadline)
                return m_received;
        }
        QThread::msleep(20);
    }
}
