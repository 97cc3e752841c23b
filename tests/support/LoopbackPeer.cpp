#include "tests/support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackPeer::LoopbackPeer(Serve serve)
    : m_serve(std::move(serve))
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    m_port = bindLoopback(m_listenFd);
    ::listen(m_listenFd, 8);
    // The thread starts last, once the socket is listening and the port is known.
    m_thread = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer()
{
    m_stop = true;
    // The join waits for any connection in service, so the serve callback must return once stop
    // turns true.
    m_thread.join();
    ::close(m_listenFd);
}

quint16 LoopbackPeer::bindLoopback(int fd)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads it back.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind failed");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    return ntohs(addr.sin_port);
}

bool LoopbackPeer::readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

void LoopbackPeer::run()
{
    while (!m_stop) {
        // The 50 ms poll bounds how long a stop goes unnoticed while no connection is being
        // served.
        if (!readable(m_listenFd, 50))
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        m_serve(fd, m_stop);
        ::close(fd);
    }
}
