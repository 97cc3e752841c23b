#pragma once

#include "tests/support/LoopbackPeer.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

// Just enough of a SQL Server on 127.0.0.1 to take FreeTDS's login: it
// answers the pre-login, decodes the login packet (user, password, database)
// and refuses it as SQL Server does, with error 18456.
class TdsPeer
{
public:
    struct Login
    {
        QString user;
        QString password;
        QString database;
    };

    TdsPeer();

    quint16 port() const { return m_peer.port(); }
    std::vector<Login> logins() const;
    int connections() const { return m_peer.connections(); }

private:
    void serve(int fd, const std::atomic<bool> &stop);

    mutable std::mutex m_mutex;
    std::vector<Login> m_logins;
    LoopbackPeer m_peer; // last: its thread goes first
};
