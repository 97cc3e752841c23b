#pragma once

#include "tests/support/LoopbackPeer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

// A tiny HTTP/1.0 peer on 127.0.0.1 for the tests: records each request and
// answers with a fixed reply, or (Stall) accepts and never answers.
class HttpListener
{
public:
    enum class Mode { Answer, Stall };

    struct Request
    {
        QByteArray head; // request line and headers
        QByteArray body;
    };

    explicit HttpListener(QByteArray replyBody, int statusCode = 200, Mode mode = Mode::Answer);
    ~HttpListener();
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    quint16 port() const { return m_peer.port(); }
    QString url() const;
    std::vector<Request> requests() const;
    int connections() const { return m_peer.connections(); }

    // A port on 127.0.0.1 that refuses connections (bound, not listening).
    class ClosedPort
    {
    public:
        ClosedPort();
        ~ClosedPort();
        quint16 port() const { return m_port; }

    private:
        int m_fd = -1;
        quint16 m_port = 0;
    };

private:
    void serve(int fd, const std::atomic<bool> &stop);

    QByteArray m_reply;
    int m_status;
    Mode m_mode;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    LoopbackPeer m_peer; // last: its thread goes first
};
