#include "tests/support/HttpListener.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

quint16 bindLoopback(int fd)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind failed");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Waits at most `ms` for the descriptor to become readable.
bool readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

} // namespace

HttpListener::HttpListener(QByteArray replyBody, int statusCode, Mode mode)
    : m_reply(std::move(replyBody))
    , m_status(statusCode)
    , m_mode(mode)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    m_port = bindLoopback(m_listenFd);
    ::listen(m_listenFd, 8);
    m_thread = std::thread([this] { run(); });
}

HttpListener::~HttpListener()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listenFd);
}

QString HttpListener::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/send.php").arg(m_port);
}

std::vector<HttpListener::Request> HttpListener::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void HttpListener::run()
{
    while (!m_stop) {
        if (!readable(m_listenFd, 50))
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        serve(fd);
        ::close(fd);
    }
}

void HttpListener::serve(int fd)
{
    if (m_mode == Mode::Stall) {
        // Keeps the connection open and silent until the test ends.
        char sink[4096];
        while (!m_stop) {
            if (readable(fd, 50) && ::recv(fd, sink, sizeof sink, 0) <= 0)
                break;
        }
        return;
    }

    QByteArray data;
    qsizetype headEnd = -1;
    qsizetype contentLength = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        if (headEnd < 0) {
            headEnd = data.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                for (const QByteArray &line : data.left(headEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        contentLength = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        if (headEnd >= 0 && data.size() >= headEnd + 4 + contentLength)
            break;
        if (!readable(fd, 50))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({data.left(headEnd), data.mid(headEnd + 4)});
    }
    const QByteArray response = "HTTP/1.0 " + QByteArray::number(m_status)
                                + " Reply\r\nContent-Type: text/plain\r\nContent-Length: "
                                + QByteArray::number(m_reply.size()) + "\r\n\r\n" + m_reply;
    ::send(fd, response.constData(), static_cast<size_t>(response.size()), MSG_NOSIGNAL);
}

HttpListener::ClosedPort::ClosedPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    m_port = bindLoopback(m_fd);
}

HttpListener::ClosedPort::~ClosedPort()
{
    ::close(m_fd);
}
