/*
 * Tests for the connection part of the import window. Without legacy settings it shows its
 * defaults. The shown connection string follows the fields, with the password masked. Once
 * connected to the SQLite source, the tabs list the source tables, and a source table that cannot
 * be read gives KO. FreeTDS is then run against local peers: fields are passed whole, a value the
 * driver cannot carry is refused before any connection, a silent server and a closed port are
 * reported, and empty fields are refused before the driver is called. The fixture's helpers write
 * the legacy settings before building the window, because building it already attempts a
 * connection.
 */
#include "tests/legacy_import/LegacyImportFixture.h"
#include "tests/legacy_import/TdsPeer.h"
#include "tests/support/HttpListener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

// Adds a FreeTDS opening to the fixture. Unlike openWindow, it keeps the provider the window
// starts with and never presses the button itself.
class SourceConnection : public LegacyImportTest
{
protected:
    // The window on FreeTDS, with the fields set and "Test Connessione" pressed.
    TfrmSQLConfig &freeTdsWindow(const QString &server, const QString &password, int loginTimeout = 5)
    {
        // Username and Catalog stay deleted by SetUp, so the window falls back to its defaults,
        // which the first test shows as calvetra and CALVETRA.
        WriteSetting(u"Data Source"_s, server, LegacyKey);
        WriteSetting(u"Password"_s, password, LegacyKey);
        // Assigning a new window destroys the one held before. The third argument is the login
        // timeout: 5 here, 2 in the silent-server test.
        window = std::make_unique<TfrmSQLConfig>(context(), nullptr, loginTimeout);
        // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function
        // returning void.
        EXPECT_EQ(testsupport::part<QComboBox>(*window, u"cbProvider"_s)->currentText(), u"FreeTDS"_s);
        return *window;
    }
};

TEST_F(SourceConnection, WithoutLegacySettingsTheFieldsShowTheDefaultsAndNoPassword)
{
    // Built directly with no settings at all, since SetUp deleted the four legacy values.
    window = std::make_unique<TfrmSQLConfig>(context(), nullptr, 5);
    TfrmSQLConfig &w = *window;
    EXPECT_EQ(w.windowTitle(), u"Acquisizione dati da database SQL"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edDatasource"_s)->text(), u"localhost"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edUsername"_s)->text(), u"calvetra"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edPassword"_s)->text(), QString());
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edPassword"_s)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edCatalog"_s)->text(), u"CALVETRA"_s);
    EXPECT_EQ(testsupport::part<QComboBox>(w, u"cbProvider"_s)->itemText(0), u"FreeTDS"_s);
    EXPECT_FALSE(testsupport::part<QComboBox>(w, u"cbProvider"_s)->isEditable());
    // The mask is ten asterisks here with an empty password, and also with the seven-letter one in
    // the next test, so it does not reveal the password's length.
    EXPECT_EQ(testsupport::part<QPlainTextEdit>(w, u"edConnString"_s)->toPlainText(),
              u"Driver={FreeTDS};Server=localhost;TDS_Version=7.3;UID=calvetra;PWD=**********;Database=CALVETRA;"_s);
    // No password, no real connection string: the connection on opening failed.
    EXPECT_EQ(w.BuildConnectionString(false), QString());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(isRed(testsupport::part<QLabel>(w, u"lblConnDB"_s)));
    EXPECT_FALSE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().isEmpty());
    EXPECT_FALSE(testsupport::part<QPushButton>(w, u"btImportTabella"_s)->isEnabled());
    EXPECT_FALSE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
    // Enter in the window presses "Test Connessione".
    EXPECT_TRUE(testsupport::part<QPushButton>(w, u"btnConnect"_s)->isDefault());
    EXPECT_TRUE(testsupport::part<QGroupBox>(w, u"gbErrors"_s)->isHidden());
}

TEST_F(SourceConnection, TheStringsFollowTheFields)
{
    TfrmSQLConfig &w = connectedWindow();
    EXPECT_TRUE(testsupport::part<QPlainTextEdit>(w, u"edConnString"_s)
                    ->toPlainText()
                    .contains(u"Database="_s + sourcePath + u';'));
    EXPECT_TRUE(testsupport::part<QPlainTextEdit>(w, u"edConnString"_s)->toPlainText().contains(u"PWD=**********;"_s));
    EXPECT_FALSE(testsupport::part<QPlainTextEdit>(w, u"edConnString"_s)->toPlainText().contains(u"segreta"_s));

    // Another catalog is the next connection's database.
    const QString other = sourceDir.path() + u"/other.db"_s;
    // setText emits textChanged, so the shown string follows the field without pressing the
    // button.
    testsupport::part<QLineEdit>(w, u"edCatalog"_s)->setText(other);
    EXPECT_TRUE(
        testsupport::part<QPlainTextEdit>(w, u"edConnString"_s)->toPlainText().contains(u"Database="_s + other + u';'));
    EXPECT_TRUE(w.BuildConnectionString(false).contains(u"Database="_s + other + u';'));

    // Without a user both strings are empty, and connecting fails.
    testsupport::part<QLineEdit>(w, u"edUsername"_s)->clear();
    EXPECT_EQ(testsupport::part<QPlainTextEdit>(w, u"edConnString"_s)->toPlainText(), QString());
    EXPECT_EQ(w.BuildConnectionString(false), QString());
    // Pressing the button with an incomplete string must also drop the previous connection's
    // preview, which the null model checks.
    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_FALSE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
    EXPECT_EQ(testsupport::part<QTableView>(w, u"dgTabella"_s)->model(), nullptr);
}

TEST_F(SourceConnection, ConnectedTheTabsShowTheSourceTables)
{
    TfrmSQLConfig &w = connectedWindow();
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), QString());
    EXPECT_TRUE(testsupport::part<QPushButton>(w, u"btImportTabella"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
    // The source has twelve tables shown as tabs; the grid holds the first tab's table as soon as
    // the connection succeeds.
    ASSERT_EQ(testsupport::part<QTabBar>(w, u"tcTabelle"_s)->count(), 12);
    EXPECT_EQ(testsupport::part<QTabBar>(w, u"tcTabelle"_s)->tabText(0), u"Marche"_s);
    EXPECT_EQ(testsupport::part<QTabBar>(w, u"tcTabelle"_s)->tabText(6), u"Numeratore_clienti"_s);
    EXPECT_EQ(testsupport::part<QTabBar>(w, u"tcTabelle"_s)->tabText(11), u"Eventi"_s);
    ASSERT_NE(testsupport::part<QTableView>(w, u"dgTabella"_s)->model(), nullptr);
    EXPECT_EQ(testsupport::part<QTableView>(w, u"dgTabella"_s)->model()->rowCount(), 3);
    EXPECT_EQ(testsupport::part<QTableView>(w, u"dgTabella"_s)->model()->headerData(0, Qt::Horizontal).toString(),
              u"COD_MARCA"_s);

    // Changing the tab in code emits currentChanged, which reloads the grid for the last tab.
    testsupport::part<QTabBar>(w, u"tcTabelle"_s)->setCurrentIndex(11);
    ASSERT_NE(testsupport::part<QTableView>(w, u"dgTabella"_s)->model(), nullptr);
    EXPECT_EQ(testsupport::part<QTableView>(w, u"dgTabella"_s)->model()->columnCount(), 24);
    EXPECT_EQ(testsupport::part<QTableView>(w, u"dgTabella"_s)->model()->rowCount(), 2);
    EXPECT_EQ(testsupport::part<QTableView>(w, u"dgTabella"_s)->model()->headerData(3, Qt::Horizontal).toString(),
              u"Type"_s);
}

TEST_F(SourceConnection, ASourceTableThatCannotBeReadIsKo)
{
    // Dropped before opening: the connection check reads the source tables, so one that is missing
    // is enough for KO, and its name appears in the error.
    source->exec(u"DROP TABLE AGD_EVENTS"_s);
    TfrmSQLConfig &w = openWindow();
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().contains(u"AGD_EVENTS"_s))
        << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
    EXPECT_FALSE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
}

// ---- FreeTDS, against local peers

TEST_F(SourceConnection, FreeTdsCarriesTheFieldsWhole)
{
    TdsPeer peer;
    // The semicolon, the braces and the trailing space are characters a connection string treats
    // specially; the peer must receive them unchanged.
    const QString password = u"pa;ss}wo{rd }"_s;
    TfrmSQLConfig &w = freeTdsWindow(u"127.0.0.1,%1"_s.arg(peer.port()), password);
    testsupport::part<QLineEdit>(w, u"edCatalog"_s)->setText(u"CALVETRA;X"_s);
    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();

    const auto logins = peer.logins();
    // TdsPeer records every login it reads. Here there are two: the constructor's attempt and the
    // button's.
    ASSERT_EQ(logins.size(), 2u); // on opening, and on the button
    EXPECT_EQ(logins.back().user, u"calvetra"_s);
    EXPECT_EQ(logins.back().password, password);
    EXPECT_EQ(logins.back().database, u"CALVETRA;X"_s);
    // The peer always answers with a login-failed error, so KO is expected, with the peer's own
    // message in the error box.
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(isRed(testsupport::part<QLabel>(w, u"lblConnDB"_s)));
    EXPECT_TRUE(isRed(testsupport::part<QLineEdit>(w, u"edErrors"_s)));
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().contains(u"Login failed for user 'calvetra'."_s))
        << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
}

TEST_F(SourceConnection, AValueFreeTdsCannotReadIsNotSent)
{
    TdsPeer peer;
    // The password holds "};". The error quotes that sequence, and connections() stays 0, so not
    // even the attempt on opening reached the peer.
    TfrmSQLConfig &w = freeTdsWindow(u"127.0.0.1,%1"_s.arg(peer.port()), u"x};Server=elsewhere"_s);
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().contains(u"\"};\""_s))
        << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
    EXPECT_EQ(peer.connections(), 0);
}

TEST_F(SourceConnection, ASilentServerIsKoWithinTheLoginTimeout)
{
    // A listener that accepts connections but never answers, so only the login timeout of 2
    // seconds ends the attempt.
    HttpListener silent(QByteArray(), 200, HttpListener::Mode::Stall);
    QElapsedTimer clock;
    clock.start();
    TfrmSQLConfig &w = freeTdsWindow(u"127.0.0.1,%1"_s.arg(silent.port()), u"segreta"_s, 2);
    // The elapsed time covers the constructor's connection attempt; 6000 ms leaves room above the
    // 2-second timeout.
    EXPECT_LT(clock.elapsed(), 6000);
    // Proves the driver did reach the listener, so the KO comes from the timeout and not from a
    // refused connection.
    EXPECT_GE(silent.connections(), 1);
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(isRed(testsupport::part<QLabel>(w, u"lblConnDB"_s)));
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().contains(u"Timeout"_s, Qt::CaseInsensitive))
        << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
}

TEST_F(SourceConnection, NoServerListeningIsKoWithTheDriversMessage)
{
    // A port with nothing listening, so the error text comes from the driver and names FreeTDS.
    HttpListener::ClosedPort closed;
    TfrmSQLConfig &w = freeTdsWindow(u"127.0.0.1,%1"_s.arg(closed.port()), u"segreta"_s);
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().contains(u"FreeTDS"_s))
        << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
}

// An empty server, user or password is refused before the driver is called,
// naming the field: no connection string of the driver's own making ("DSN=")
// and no file of that name left behind.
TEST_F(SourceConnection, AnEmptyFieldIsRefusedBeforeTheDriverIsCalled)
{
    TdsPeer peer;
    // Removed first so that a file left by an earlier run cannot make the last check fail.
    const QString leftBehind = QDir::current().filePath(u"DSN="_s);
    QFile::remove(leftBehind);
    const struct
    {
        const char *box;
        QString message;
    } cases[] = {
        {"edDatasource", u"Il campo Server è obbligatorio"_s},
        {"edUsername", u"Il campo Utente è obbligatorio"_s},
        {"edPassword", u"Il campo Password è obbligatorio"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        TfrmSQLConfig &w = freeTdsWindow(u"127.0.0.1,%1"_s.arg(peer.port()), u"segreta"_s);
        w.show();
        // Counted after opening, so only the button's attempt would change it.
        const int logins = peer.connections();
        auto *box = w.findChild<QLineEdit *>(QString::fromLatin1(c.box));
        // Edited by mouse and keys, as a user would do it, so the window sees the field change
        // through its own signals.
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::mouseClick(testsupport::part<QPushButton>(w, u"btnConnect"_s), Qt::LeftButton);
        EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), c.message);
        EXPECT_FALSE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
        // The count is unchanged, so the refusal happened before the driver opened any connection.
        EXPECT_EQ(peer.connections(), logins);
        EXPECT_FALSE(QFileInfo::exists(leftBehind));
    }
}

} // namespace
