#pragma once

// Several workstations on one Firebird server: this test process is one
// workstation (the application context and real windows over TCP), and
// another is a second process, this same program running its hidden
// workstation test, driven line by line through its standard input.

#include "core/AppContext.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// Another workstation: a process of its own with its own connection over
// TCP to the same database. Each command answers with lines ending in "END".
class Workstation
{
public:
    explicit Workstation(const QString &remoteName, const QString &user, const QString &password);
    ~Workstation();
    // Sends one command and gives its answer lines ("OK ...", "ERR ...", "MSG ...").
    QStringList run(const QString &command, int timeoutMs = 60000);
    // Sends a command without waiting for its answer (finish() reads it).
    void send(const QString &command);
    QStringList finish(int timeoutMs = 120000);

private:
    QProcess m_process;
    QByteArray m_buffer;
};

// A workshop database on the test server with the lookups, one customer with
// a vehicle, and the application context of this workstation over it.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    rovenzia::AppContext &context() { return *m_context; }
    testsupport::FirebirdServer &server() { return testsupport::FirebirdServer::shared(); }
    std::unique_ptr<Workstation> otherWorkstation()
    {
        return std::make_unique<Workstation>(serverDb.remoteName(), serverDb.userName(), serverDb.password());
    }
    // What another connection reads, committed.
    QVariant committed(const QString &sql, const QVariantMap &params = {});
    // A set on the plate: mounted or stored, of a type; gives its key.
    int addSet(const QString &plate, const QString &type, bool mounted);
    // The texts of the messages shown (questions aside).
    static QStringList messages();
    // Leaves modal windows to the test (a test that works inside one).
    void keepDialogsOpen() { m_closer.stop(); }

    testsupport::ServerDatabase serverDb;

private:
    std::unique_ptr<rovenzia::AppContext> m_context;
    QTimer m_closer; // closes a window a change-over opens after the swap
};
