#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

// A listening socket on 127.0.0.1 whose connections are served one after
// the other on a thread of its own, for the tests' local peers.
class LoopbackPeer
{
public:
    // Serves one accepted connection; `stop` turns true when the peer goes.
    using Serve = std::function<void(int fd, const std::atomic<bool> &stop)>;

    explicit LoopbackPeer(Serve serve);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }

    // A socket bound to a free port on 127.0.0.1; gives the port.
    static quint16 bindLoopback(int fd);
    // Waits at most `ms` for the descriptor to become readable.
    static bool readable(int fd, int ms);

private:
    void run();

    Serve m_serve;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};
