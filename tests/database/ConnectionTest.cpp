// Connecting: bounded in time, local paths local, a connection shut down
// under the program reported and reopened.
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "tests/support/HttpListener.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace db;
using testsupport::DatabaseTest;

namespace {

// The listener accepts and never replies. With a 2-second connect timeout, open must throw within
// 10 seconds. The listener's connection count proves the attempt really got through, not just a
// refused port.
TEST(Connect, AServerThatAcceptsAndNeverAnswersGivesUpInTime)
{
    HttpListener silent({}, 200, HttpListener::Mode::Stall);
    Database database;
    database.setDatabaseName(QStringLiteral("127.0.0.1/%1:/srv/rovenzia/ROVENZIA.FDB").arg(silent.port()));
    database.setConnectTimeout(2);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(database.open(), DbError);
    EXPECT_LT(timer.elapsed(), 10000) << "blocked for " << timer.elapsed() << " ms";
    EXPECT_GE(silent.connections(), 1) << "the listener was really reached";
    EXPECT_FALSE(database.isConnected());
}

// A server that cannot be reached, or something else at its address: the
// message is Italian throughout, the engine's English only in the details.
TEST(Connect, AFailedConnectionIsToldInItalianWithTheEngineTextInTheDetails)
{
    // closed provides a port nobody listens on. notADatabase answers with plain HTTP text.
    HttpListener::ClosedPort closed;
    HttpListener notADatabase("HTTP/1.0 200 OK\r\n\r\nciao", 200);
    struct Case
    {
        const char *name;
        quint16 port;
        QString reason; // the Italian words for it
    };
    // The second case expects no particular reason phrase; only the Italian frame and the absence
    // of English are checked.
    for (const Case &c : {Case{"nobody listens", closed.port(), QStringLiteral("Il server non risponde")},
                          Case{"not a database server", notADatabase.port(), QString()}}) {
        SCOPED_TRACE(c.name);
        Database database;
        const QString name = QStringLiteral("127.0.0.1/%1:/srv/rovenzia/ROVENZIA.FDB").arg(c.port);
        database.setDatabaseName(name);
        database.setConnectTimeout(5);
        try {
            database.open();
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            const QString text = e.message();
            EXPECT_TRUE(text.startsWith(QStringLiteral("Impossibile aprire il database \"%1\".\n").arg(name)))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("Verificare i parametri di accesso in Configurazione.")))
                << text.toStdString();
            if (!c.reason.isEmpty()) {
                EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
            }
            // None of these engine words may appear in the user message; the engine's text is kept
            // only in details().
            for (const char *english : {"Unable", "network request", "rejected", "remote interface", "Error", "host"}) {
                EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive))
                    << english << " in: " << text.toStdString();
            }
            EXPECT_FALSE(e.details().isEmpty()) << "the engine's text is kept for the details";
        }
    }
}

TEST(Connect, ALocalPathIsNeverTriedOnAServer)
{
    // A listener where a local Firebird server would be.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(3050);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        GTEST_SKIP() << "port 3050 is taken on this machine";
    }
    Database database;
    // A path with no host part, so open must not go through the network. Its failure must name the
    // path.
    database.setDatabaseName(QStringLiteral("/nonexistent/folder/ROVENZIA.FDB"));
    try {
        database.open();
        FAIL() << "opened a file that does not exist";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/folder/ROVENZIA.FDB")))
            << e.message().toStdString();
    }
    // Nothing knocked on the port.
    timeval none{};
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    EXPECT_EQ(::select(fd + 1, &ready, nullptr, nullptr, &none), 0) << "a connection reached 127.0.0.1:3050";
    ::close(fd);
}

TEST(Connect, RemoteNamesAreTheOnesWithAHost)
{
    // A name is remote when a host comes before the colon, with or without /port. Bare paths and
    // drive-letter paths are local.
    EXPECT_TRUE(Database::isRemoteName(QStringLiteral("server:/data/ROVENZIA.FDB")));
    EXPECT_TRUE(Database::isRemoteName(QStringLiteral("192.168.1.5/3051:/data/ROVENZIA.FDB")));
    EXPECT_TRUE(Database::isRemoteName(QStringLiteral("localhost:C:\\Dati\\ROVENZIA.FDB")));
    EXPECT_FALSE(Database::isRemoteName(QStringLiteral("/home/officina/ROVENZIA.FDB")));
    EXPECT_FALSE(Database::isRemoteName(QStringLiteral("C:\\Dati\\ROVENZIA.FDB")));
    EXPECT_FALSE(Database::isRemoteName(QStringLiteral("ROVENZIA.FDB")));
}

TEST_F(DatabaseTest, AConnectionShutDownUnderTheProgramIsReportedAndReopened)
{
    database().execute(QStringLiteral("create table T_ROW (ID integer not null primary key, NAME varchar(20))"));
    database().execute(QStringLiteral("insert into T_ROW values (1, 'uno')"));
    DataSet ds(database());
    ds.setSql(QStringLiteral("select * from T_ROW"));
    ds.setUpdateTable(QStringLiteral("T_ROW"), {QStringLiteral("ID")});
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("due"));

    // The administrator (or a server going down) ends the connection.
    const qint64
        ours = database().selectValue(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
    {
        auto admin = testDb.secondConnection();
        admin->execute(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :A"),
                       {{QStringLiteral("A"), ours}});
    }
    try {
        ds.post();
        FAIL() << "posted on a connection that is gone";
    } catch (const DbError &e) {
        // The lost connection is reported as such, in Italian. The dataset keeps Edit and the
        // typed value, so nothing the user entered is lost.
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("La connessione al database"))) << e.message().toStdString();
    }
    EXPECT_FALSE(database().isConnected());
    EXPECT_EQ(ds.state(), DataSetState::Edit) << "the user's edit is still there";
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("due"));

    // The same post reconnects and writes. The value is then checked from another connection and
    // after rereading the dataset.
    ds.post(); // the next use connects again
    EXPECT_TRUE(database().isConnected());
    EXPECT_EQ(testDb.secondConnection()->selectValue(QStringLiteral("select NAME from T_ROW")).toString(),
              QStringLiteral("due"));
    RefreshDataSet(ds);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("due"));
}

} // namespace
