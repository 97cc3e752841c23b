#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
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
    ~TdsPeer();
    TdsPeer(const TdsPeer &) = delete;
    TdsPeer &operator=(const TdsPeer &) = delete;

    quint16 port() const { return m_port; }
    std::vector<Login> logins() const;
    int connections() const { return m_connections; }

private:
    void run();
    void serve(int fd);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<Login> m_logins;
    std::thread m_thread;
};
