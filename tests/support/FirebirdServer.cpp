#include "tests/support/FirebirdServer.h"

#include "tests/support/LoopbackPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// Debian's server and the installed engine's root, whose plugins, character
// sets and messages the private root links to.
const QString ServerProgram = u"/usr/sbin/firebird"_s;

QString systemRoot()
{
    for (const QString &candidate : {u"/usr/lib/x86_64-linux-gnu/firebird/3.0"_s,
                                     u"/usr/lib/aarch64-linux-gnu/firebird/3.0"_s, u"/usr/lib/firebird/3.0"_s})
        if (QFile::exists(candidate + u"/plugins.conf"_s))
            return candidate;
    throw std::runtime_error("the Firebird 3 server is not installed (scripts/setup installs firebird3.0-server)");
}

// A port nobody listens on now; the server may still lose it to another
// process before it binds, which launch() notices.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const quint16 port = LoopbackPeer::bindLoopback(fd);
    ::close(fd);
    return port;
}

// The socket inodes listening on 127.0.0.1:port (state 0A in /proc/net/tcp).
QList<QByteArray> listeningInodes(quint16 port)
{
    QFile table(u"/proc/net/tcp"_s);
    QList<QByteArray> inodes;
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    table.readLine(); // header
    while (!table.atEnd()) {
        const QList<QByteArray> f = table.readLine().simplified().split(' ');
        if (f.size() > 9 && f[1] == local && f[3] == "0A")
            inodes << f[9];
    }
    return inodes;
}

// Whether process `pid` holds one of `inodes`: the server listening is ours,
// not another process that took the port.
bool holdsSocket(pid_t pid, const QList<QByteArray> &inodes)
{
    const QDir fds(u"/proc/%1/fd"_s.arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        for (const QByteArray &inode : inodes)
            if (QByteArray(target, length) == "socket:[" + inode + ']')
                return true;
    }
    return false;
}

QString randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 16; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return password;
}

std::unique_ptr<FirebirdServer> &sharedServer()
{
    static std::unique_ptr<FirebirdServer> server;
    return server;
}

} // namespace

FirebirdServer::FirebirdServer()
    : m_root(QDir::tempPath() + u"/rovenzia-fbserver-XXXXXX"_s)
    , m_password(randomPassword())
    , m_ownerPassword(randomPassword())
{
    if (!m_root.isValid())
        throw std::runtime_error("cannot create the server's root folder");
    const QString system = systemRoot();
    const QString root = m_root.path();
    for (const char *entry : {"plugins", "intl", "firebird.msg"})
        QFile::link(system + u'/' + QLatin1String(entry), root + u'/' + QLatin1String(entry));
    QFile::copy(system + u"/plugins.conf"_s, root + u"/plugins.conf"_s);
    QDir(root).mkpath(u"lock"_s);
    QDir(root).mkpath(u"tmp"_s);
    m_port = freePort();
    writeConfiguration();
    createSecurityDatabase();
    start();
}

FirebirdServer::~FirebirdServer()
{
    stop(SIGTERM);
}

FirebirdServer &FirebirdServer::shared()
{
    auto &server = sharedServer();
    if (!server) {
        server = std::make_unique<FirebirdServer>();
        // Static objects go after the test program's main returns; the
        // server goes with them (and with the process in any other end).
        std::atexit([] { sharedServer().reset(); });
    }
    return *server;
}

QString FirebirdServer::remoteName(const QString &path) const
{
    return u"127.0.0.1/%1:%2"_s.arg(m_port).arg(path);
}

void FirebirdServer::writeConfiguration()
{
    QFile conf(m_root.path() + u"/firebird.conf"_s);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the server's firebird.conf");
    conf.write(u"# A private test server: its own port and security database.\n"
               "RemoteServicePort = %1\n"
               "RemoteBindAddress = 127.0.0.1\n"
               "SecurityDatabase = %2/security3.fdb\n"
               "ServerMode = Super\n"
               "ConnectionTimeout = 10\n"
               "# Guardian-less: the test fixture is the one that restarts it.\n"
               "UdfAccess = None\n"_s.arg(m_port)
                   .arg(m_root.path())
                   .toUtf8());
}

// A fresh security database made by the embedded engine with this root's
// configuration, holding SYSDBA with this server's password (the system's
// own copy is readable by the firebird group only).
void FirebirdServer::createSecurityDatabase()
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"FIREBIRD"_s, m_root.path());
    env.insert(u"FIREBIRD_LOCK"_s, m_root.path() + u"/lock"_s);
    env.insert(u"FIREBIRD_TMP"_s, m_root.path() + u"/tmp"_s);
    env.insert(u"ISC_USER"_s, u"SYSDBA"_s);
    env.remove(u"ISC_PASSWORD"_s);
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(u"isql-fb"_s, {u"-q"_s, u"-bail"_s});
    isql.write(u"create database '%1/security3.fdb';\n"
               "create or alter user SYSDBA password '%2' using plugin Srp;\n"
               "create user %3 password '%4' using plugin Srp;\n"
               "commit;\n"_s.arg(m_root.path(), m_password, OwnerUser, m_ownerPassword)
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
        throw std::runtime_error("cannot create the server's security database: " + isql.readAll().toStdString());
}

void FirebirdServer::start()
{
    if (m_pid > 0)
        return;
    // Another process may take the port between its choice and the server's
    // bind (tests run in parallel): then a new port, at most a few times.
    // A restart keeps its port, which the clients' names hold.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (launch()) {
            m_started = true;
            return;
        }
        if (m_started)
            break;
        m_port = freePort();
        writeConfiguration();
    }
    throw std::runtime_error("the Firebird server did not start on 127.0.0.1");
}

bool FirebirdServer::launch()
{
    // Everything the child needs is made before fork(): after it only calls
    // that are safe in a copy of a threaded process.
    const QByteArray program = QFile::encodeName(ServerProgram);
    QList<QByteArray> envStore;
    for (const QString &entry : QProcess::systemEnvironment())
        if (!entry.startsWith(u"FIREBIRD"_s) && !entry.startsWith(u"ISC_"_s))
            envStore << entry.toLocal8Bit();
    envStore << "FIREBIRD=" + QFile::encodeName(m_root.path());
    envStore << "FIREBIRD_LOCK=" + QFile::encodeName(m_root.path() + u"/lock"_s);
    envStore << "FIREBIRD_TMP=" + QFile::encodeName(m_root.path() + u"/tmp"_s);
    std::vector<char *> envp;
    for (QByteArray &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Its own process group (a signal to the group reaches it whole),
        // killed when the test process ends, however it ends.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    m_pid = pid;
    if (waitUntilListening())
        return true;
    stop(SIGKILL);
    return false;
}

bool FirebirdServer::waitUntilListening()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        if (holdsSocket(m_pid, listeningInodes(m_port)))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void FirebirdServer::stop(int signalNumber)
{
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, signalNumber);
    ::kill(m_pid, signalNumber);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno == ECHILD))
            break;
        if (waited.elapsed() > 10000 && signalNumber != SIGKILL) {
            ::kill(-m_pid, SIGKILL);
            ::kill(m_pid, SIGKILL);
            signalNumber = SIGKILL;
        }
        QThread::msleep(10);
    }
    m_pid = -1;
}

} // namespace testsupport
