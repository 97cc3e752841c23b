// "Test Connessione" against a server on a port of its own, as the README
// has a workshop type it: Server empty, the port in Database.
#include "tests/server/ServerFixture.h"

#include "app/ConfigU.h"
#include "database/DataSet.h"
#include "tests/support/WindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using testsupport::part;

namespace {

// The connection group filled in as a user types it, then "Test Connessione".
void testConnection(TfrmConfig &window, const QString &server, const QString &database, const QString &user,
                    const QString &password)
{
    const std::pair<const char *, QString> edits[] = {{"edDatasource", server},
                                                      {"edCatalog", database},
                                                      {"edUsername", user},
                                                      {"edPassword", password}};
    for (const auto &[name, text] : edits) {
        QLineEdit *edit = part<QLineEdit>(window, QString::fromLatin1(name));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(part<QPushButton>(window, u"btnConnect"_s), Qt::LeftButton);
}

QString status(TfrmConfig &window)
{
    return part<QLabel>(window, u"lblConnDB"_s)->text() + u' ' + part<QLineEdit>(window, u"edErrors"_s)->text();
}

TEST_F(ServerTest, TestConnessioneReachesAServerOnItsOwnPortThroughTheDatabaseField)
{
    rovenzia::AppContext workstation;
    TfrmConfig window(workstation);
    window.show();
    const QString address = u"127.0.0.1/%1"_s.arg(server().port());

    // The port in "Server:" is refused by the port-3050 check, as before.
    testConnection(window, address, serverDb.file(), serverDb.userName(), serverDb.password());
    EXPECT_FALSE(window.IsConnected());
    EXPECT_TRUE(status(window).startsWith(u"KO Impossibile raggiungere il server \"%1\""_s.arg(address)))
        << status(window).toStdString();

    testConnection(window, QString(), address + u':' + serverDb.file(), serverDb.userName(), serverDb.password());
    EXPECT_EQ(status(window), u"OK Connessione al database riuscita!"_s);
    ASSERT_TRUE(window.IsConnected());
    EXPECT_EQ(workstation.database().selectValue(u"select trim(current_user) from RDB$DATABASE"_s).toString(),
              serverDb.userName());
    EXPECT_TRUE(workstation.brands()->isActive());
}

} // namespace

// Run by scripts/check-several-workstations only: "Test Connessione" with
// the Database, Utente and Password the README's set-up gave, in the
// environment; prints the window's status line.
TEST(ReadmeSetUp, DISABLED_TestConnessione)
{
    rovenzia::Dialogs::setScripted(true);
    rovenzia::AppContext workstation;
    TfrmConfig window(workstation);
    window.show();
    testConnection(window, QString(), qEnvironmentVariable("ROVENZIA_CHECK_DATABASE"),
                   qEnvironmentVariable("ROVENZIA_CHECK_USER"), qEnvironmentVariable("ROVENZIA_CHECK_PASSWORD"));
    std::printf("STATUS %s\n", qUtf8Printable(status(window)));
    EXPECT_TRUE(window.IsConnected());
}
