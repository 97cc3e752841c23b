/*
 * Serves each connection that the LoopbackPeer accepts, on the peer's thread. In Answer mode it
 * reads until the head and the body of the length given by Content-Length have arrived, records
 * the request under the mutex and sends one HTTP/1.0 reply with the fixed status and body. In
 * Stall mode it drains input silently until the peer stops. requests() copies the record under the
 * same mutex. ClosedPort binds a loopback port without listening, so connections to it are
 * refused.
 */
#include "tests/support/HttpListener.h"

#include <QList>

#include <sys/socket.h>
#include <unistd.h>

HttpListener::HttpListener(QByteArray replyBody, int statusCode, Mode mode)
    : m_reply(std::move(replyBody))
    , m_status(statusCode)
    , m_mode(mode)
    , m_peer([this](int fd, const std::atomic<bool> &stop) { serve(fd, stop); })
{
}

HttpListener::~HttpListener() = default;

QString HttpListener::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/send.php").arg(port());
}

std::vector<HttpListener::Request> HttpListener::requests() const
{
    // A copy, taken under the lock, because serve appends from the peer's thread.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void HttpListener::serve(int fd, const std::atomic<bool> &stop)
{
    if (m_mode == Mode::Stall) {
        // Keeps the connection open and silent until the test ends.
        char sink[4096];
        while (!stop) {
            // Leaves early when the client closes or fails (recv gives 0 or less); the 50 ms poll
            // lets the loop see stop.
            if (LoopbackPeer::readable(fd, 50) && ::recv(fd, sink, sizeof sink, 0) <= 0)
                break;
        }
        return;
    }

    QByteArray data;
    qsizetype headEnd = -1;
    qsizetype contentLength = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        if (headEnd < 0) {
            headEnd = data.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                for (const QByteArray &line : data.left(headEnd).split('\n')) {
                    // "content-length:" is 15 characters, so "Content-Length: 12" gives mid(15) =
                    // " 12", which is 12.
                    if (line.toLower().startsWith("content-length:"))
                        contentLength = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        // Example: head ending at offset 100 with a 12-byte body needs 100 + 4 + 12 = 116 bytes.
        if (headEnd >= 0 && data.size() >= headEnd + 4 + contentLength)
            break;
        if (!LoopbackPeer::readable(fd, 50))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    {
        std::lock_guard lock(m_mutex);
        // The head excludes the blank line; the body starts after the 4 bytes of "\r\n\r\n".
        m_requests.push_back({data.left(headEnd), data.mid(headEnd + 4)});
    }
    // The reason phrase is always "Reply"; MSG_NOSIGNAL makes a departed client an error return
    // instead of a SIGPIPE to the test process.
    const QByteArray response = "HTTP/1.0 " + QByteArray::number(m_status)
                                + " Reply\r\nContent-Type: text/plain\r\nContent-Length: "
                                + QByteArray::number(m_reply.size()) + "\r\n\r\n" + m_reply;
    ::send(fd, response.constData(), static_cast<size_t>(response.size()), MSG_NOSIGNAL);
}

HttpListener::ClosedPort::ClosedPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    m_port = LoopbackPeer::bindLoopback(m_fd);
}

HttpListener::ClosedPort::~ClosedPort()
{
    ::close(m_fd);
}
