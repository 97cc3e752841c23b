#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <csignal>
#include <sys/types.h>

namespace testsupport {

// A private Firebird server (Debian's /usr/sbin/firebird) started by this
// process on a free port of 127.0.0.1, with a root folder of its own: its
// firebird.conf, its lock folder and its security database, whose SYSDBA
// password is drawn anew for each server. Beside SYSDBA the security
// database holds the program's own user (OwnerUser), as the README's set-up
// makes it, with a password of its own. The server dies with this process,
// however this process ends (its parent-death signal), and is stopped when
// the object goes.
class FirebirdServer
{
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // The one server of this test process, started on first use and stopped
    // when the process ends.
    static FirebirdServer &shared();

    // The user the README has a workshop create for the workstations.
    static inline const QString OwnerUser = QStringLiteral("ROVENZIA");

    quint16 port() const { return m_port; }
    QString password() const { return m_password; }
    QString ownerPassword() const { return m_ownerPassword; }
    // "127.0.0.1/PORT:path", the name a client attaches.
    QString remoteName(const QString &path) const;
    pid_t pid() const { return m_pid; }
    bool isRunning() const { return m_pid > 0; }

    // Stops the server with `signal` (SIGTERM: orderly; SIGKILL: a crash)
    // and waits for its end.
    void stop(int signalNumber = SIGTERM);
    // Starts it again on the same port, with the same databases.
    void start();

    // The environment a client or driver process needs to reach this server.
    QString rootFolder() const { return m_root.path(); }

private:
    bool launch();             // false when the server could not take the port
    bool waitUntilListening(); // false when it ended or did not listen in time
    void writeConfiguration();
    void createSecurityDatabase();

    QTemporaryDir m_root;
    QString m_password;
    QString m_ownerPassword;
    quint16 m_port = 0;
    bool m_started = false; // once started, a restart keeps the port
    pid_t m_pid = -1;
};

} // namespace testsupport
