// The configuration window's settings, the rule that finds the database and
// the connection with its status display.
#include "tests/config/ConfigFixture.h"

#include "platform/SettingsStore.h"
#include "platform/widgets/Application.h"
#include "tests/support/SmallFilesystem.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

const QString Unreachable =
    u"Impossibile raggiungere il server \"%1\" oppure la porta 3050 non è aperta: utilizzare le regole del firewall del server per aprirla"_s;

// The status label colours its WindowText role and the error edit colours its Text role, so
// checking both roles lets one helper judge either widget; only pure red counts.
bool isRed(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText) == QColor(Qt::red)
           || w->palette().color(QPalette::Text) == QColor(Qt::red);
}

} // namespace

// ---- the database location rule -------------------------------------------

struct LocationCase
{
    // Used by PrintTo and by the instantiation's name generator, so each case's name also ends its
    // test name.
    const char *name;
    QString host;
    // When empty, the setting is written empty and the rule must find the file by itself.
    QString databaseName; // "TEST": the test database's path
    // When true, installDefaultDatabase copies the template database to the default place before
    // the window is built.
    bool defaultFile;
    // When true, an empty firebird.conf is created in the window's program folder; the cases
    // expect the default file to be chosen only when both this and defaultFile are true.
    bool marker;
    QString userSetting;
    // An empty literal means the catalog edit is expected to stay empty.
    QString expectedCatalog; // "TEST", "DEFAULT" or a literal
    // May differ from userSetting: in the first case the setting says "mario" but "SYSDBA" is
    // expected.
    QString expectedUser;
    bool connects;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LocationCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins ConfigTest's scripted dialogs and program folder with a LocationCase parameter.
class LocationRule : public ConfigTest, public ::testing::WithParamInterface<LocationCase>
{
};

TEST_P(LocationRule, FindsTheDatabaseAndShowsTheOutcome)
{
    const LocationCase &c = GetParam();
    // The files must exist before newWindow and LoadSettings, because LoadSettings is where the
    // location rule looks for them.
    if (c.defaultFile)
        installDefaultDatabase();
    if (c.marker)
        writeMarker();
    // All three settings are written before the window is created; an empty host and user are
    // written as empty values.
    WriteSetting(u"Host"_s, c.host);
    WriteSetting(u"DatabaseName"_s, c.databaseName == u"TEST"_s ? testDb.path() : c.databaseName);
    WriteSetting(u"Username"_s, c.userSetting);

    TfrmConfig &w = newWindow();
    w.LoadSettings();
    // Turns the placeholder words into real paths: "TEST" becomes the test database and "DEFAULT"
    // the default file name; any other value, including empty, is compared as it stands.
    const QString expected = c.expectedCatalog == u"TEST"_s      ? testDb.path()
                             : c.expectedCatalog == u"DEFAULT"_s ? rovenzia::AppContext::defaultDatabaseFileName()
                                                                 : c.expectedCatalog;
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edCatalog"_s)->text(), expected);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edDatasource"_s)->text(), c.host);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edUsername"_s)->text(), c.expectedUser);

    // Each outcome is checked after this single connection attempt; the error line is printed if
    // the connection result differs.
    w.ConnectDatabase();
    EXPECT_EQ(w.IsConnected(), c.connects) << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), c.connects ? u"OK"_s : u"KO"_s);
    EXPECT_EQ(isRed(testsupport::part<QLabel>(w, u"lblConnDB"_s)), !c.connects);
    EXPECT_EQ(isRed(testsupport::part<QLineEdit>(w, u"edErrors"_s)), !c.connects);
    // A connection moves the window to the company page and shows the import button; a failure
    // leaves it on the users page with the button hidden.
    if (c.connects) {
        EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), u"Connessione al database riuscita!"_s);
        EXPECT_EQ(testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->currentWidget(),
                  testsupport::part<QWidget>(w, u"tsAzienda"_s));
        EXPECT_FALSE(testsupport::part<QPushButton>(w, u"btnImport"_s)->isHidden());
    } else {
        EXPECT_FALSE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().isEmpty());
        EXPECT_EQ(testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->currentWidget(),
                  testsupport::part<QWidget>(w, u"tsUtenti"_s));
        EXPECT_TRUE(testsupport::part<QPushButton>(w, u"btnImport"_s)->isHidden());
    }
    // Only a non-empty host other than localhost (in any case) takes the port test, so "server1"
    // expects the unreachable message even though the catalog is empty.
    if (!c.host.isEmpty() && c.host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0) {
        EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), Unreachable.arg(c.host));
    }
    // An empty host never equals "localhost", so this branch runs only for the LOCALHOST case; the
    // connection name is then "LOCALHOST:" followed by the resolved catalog.
    if (c.host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0) {
        EXPECT_EQ(w.context().database().databaseName(), c.host + u':' + expected); // no port test: the server is asked
        EXPECT_NE(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), Unreachable.arg(c.host));
    }
    // The rule never writes a setting.
    EXPECT_EQ(ReadSetting(u"DatabaseName"_s, u"?"_s), c.databaseName == u"TEST"_s ? testDb.path() : c.databaseName);
}

// The lambda names each generated test after LocationCase::name, e.g.
// LocationRule.FindsTheDatabaseAndShowsTheOutcome/NoDefaultFile.
INSTANTIATE_TEST_SUITE_P(
    Config, LocationRule,
    ::testing::Values(
        // The rule takes SYSDBA and its password, not the settings.
        LocationCase{"FirstRunOpensTheDefaultFile", {}, {}, true, true, u"mario"_s, u"DEFAULT"_s, u"SYSDBA"_s, true},
        LocationCase{"NoMarkerNoDefault", {}, {}, true, false, u"mario"_s, {}, u"mario"_s, false},
        LocationCase{"NoDefaultFile", {}, {}, false, true, u"mario"_s, {}, u"mario"_s, false},
        LocationCase{"NamedFileWins", {}, u"TEST"_s, true, true, u"SYSDBA"_s, u"TEST"_s, u"SYSDBA"_s, true},
        LocationCase{"NamedFileWithoutMarker", {}, u"TEST"_s, false, false, u"SYSDBA"_s, u"TEST"_s, u"SYSDBA"_s, true},
        // The embedded engine checks the user's rights: the settings' user is the one that connects.
        LocationCase{
            "NamedFileWithTheSettingsUser", {}, u"TEST"_s, false, true, u"mario"_s, u"TEST"_s, u"mario"_s, false},
        LocationCase{"HostNameIsNotProbedByName", u"server1"_s, {}, true, true, u"mario"_s, {}, u"mario"_s, false},
        LocationCase{"LocalhostSkipsThePortTest", u"LOCALHOST"_s, {}, true, true, u"mario"_s, {}, u"mario"_s, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigTest, ClosedServerPortIsReportedWithoutTryingTheDatabase)
{
    // If a real server listens on the port, the port test would pass and the expected message
    // could not appear, so the test is skipped rather than failed.
    if (IsPortOpen(3050, u"127.0.0.1"_s))
        GTEST_SKIP() << "a Firebird server listens on 127.0.0.1:3050";
    WriteSetting(u"Host"_s, u"127.0.0.1"_s);
    WriteSetting(u"DatabaseName"_s, testDb.path());
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    w.ConnectDatabase();
    EXPECT_FALSE(w.IsConnected());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), Unreachable.arg(u"127.0.0.1"_s));
    // The failure must show only in the window's error line; a scripted message box would appear
    // in shownMessages.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty()); // no message box, only the window's line
}

// ---- "Test Connessione" ------------------------------------------------------

TEST_F(ConfigTest, TestConnessioneSavesTheSettingsAndReconnects)
{
    // Starts from a working connection so the press below is a reconnection with edited values.
    TfrmConfig &w = connectedWindow();
    testsupport::part<QLineEdit>(w, u"edPassword"_s)->setText(u"altra"_s);
    testsupport::part<QCheckBox>(w, u"chkStampaEtichetteA4"_s)->setChecked(true);
    testsupport::part<QLineEdit>(w, u"teServerSMS"_s)->setText(u"http://sms.example/api"_s);
    // The radio button with id 2 is expected to be saved as "Tipo SMS" = "2".
    testsupport::part<QButtonGroup>(w, u"smsKindButtons"_s)->button(2)->setChecked(true);
    // The press must save every edited setting before connecting again; the reads below come from
    // the settings store, not from the widgets.
    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();
    EXPECT_TRUE(w.IsConnected());
    EXPECT_EQ(ReadSetting(u"DatabaseName"_s, {}), testDb.path());
    EXPECT_EQ(ReadSetting(u"Password"_s, {}), u"altra"_s);
    EXPECT_EQ(ReadSetting(u"StampaStandardA4"_s, {}), u"1"_s);
    EXPECT_EQ(ReadSetting(u"Server SMS"_s, {}), u"http://sms.example/api"_s);
    EXPECT_EQ(ReadSetting(u"Tipo SMS"_s, {}), u"2"_s);
    // The tables came back with the new connection.
    EXPECT_TRUE(w.context().brands()->isActive());
    EXPECT_TRUE(w.context().company()->isActive());
}

TEST_F(ConfigTest, EmptyEditsFailThenTheDefaultFileIsShownAndTheSecondPressConnects)
{
    installDefaultDatabase();
    writeMarker();
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    // With the catalog edit cleared, the first press has no file to open and fails.
    testsupport::part<QLineEdit>(w, u"edCatalog"_s)->clear();
    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();
    EXPECT_FALSE(w.IsConnected());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_TRUE(isRed(testsupport::part<QLineEdit>(w, u"edErrors"_s)));
    // After the failed press the edit holds the default file, so the second press connects without
    // any typing.
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edCatalog"_s)->text(), rovenzia::AppContext::defaultDatabaseFileName());

    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();
    EXPECT_TRUE(w.IsConnected());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"OK"_s);
    // Success turns the label green (0, 128, 0), not just away from red.
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edErrors"_s)->text(), u"Connessione al database riuscita!"_s);
    EXPECT_FALSE(isRed(testsupport::part<QLineEdit>(w, u"edErrors"_s)));
}

TEST_F(ConfigTest, FailedReconnectionLeavesTheLoginStateAlone)
{
    TfrmConfig &w = connectedWindow();
    ASSERT_TRUE(login().userConnected); // USELOGIN 0: the default administrator
    // The state is changed before the press so the checks after it can tell whether the failed
    // reconnection rewrote it; they expect the values set here.
    context->setLogin({true, false, login().isAdmin, login().currentUser});
    // A file that is never created in the program folder, so the reconnection has to fail.
    testsupport::part<QLineEdit>(w, u"edCatalog"_s)->setText(programDir.path() + u"/missing.fdb"_s);
    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();
    EXPECT_FALSE(w.IsConnected());
    EXPECT_TRUE(login().enabled);
    EXPECT_FALSE(login().userConnected);
    EXPECT_FALSE(w.context().brands()->isActive());
}

// ---- settings ----------------------------------------------------------------

TEST_F(ConfigTest, SavingAFreshWindowWritesEveryDefaultInOrder)
{
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    // Saving straight after loading on an empty store writes each default.
    w.SaveSettings();
    const QList<std::pair<QString, QString>> defaults{
        {u"Host"_s, {}},
        {u"DatabaseName"_s, {}},
        {u"Username"_s, u"SYSDBA"_s},
        {u"Password"_s, u"plumtrove"_s},
        {u"Printer"_s, {}},
        {u"StampaStandardA4"_s, u"0"_s},
        {u"DEBUG STAMPA"_s, u"0"_s},
        {u"TEMPLATE ETICHETTE"_s, u"etichettaStock_ZEBRA 2844.txt"_s},
        {u"WorkLun"_s, u"1"_s},
        {u"WorkMar"_s, u"1"_s},
        {u"WorkMer"_s, u"1"_s},
        {u"WorkGio"_s, u"1"_s},
        {u"WorkVen"_s, u"1"_s},
        {u"WorkSab"_s, u"0"_s},
        {u"WorkDom"_s, u"0"_s},
        {u"WorkTimeStart"_s, u"08.00"_s},
        {u"WorkTimeEnd"_s, u"19.00"_s},
        {u"Server SMTP"_s, {}},
        {u"Porta SMTP"_s, {}},
        {u"Username SMTP"_s, {}},
        {u"Password SMTP"_s, {}},
        {u"Mittente SMTP"_s, {}},
        {u"Nome Mittente SMTP"_s, {}},
        {u"Server SMS"_s, {}},
        {u"Username SMS"_s, {}},
        {u"Password SMS"_s, {}},
        {u"Tipo SMS"_s, u"0"_s},
        {u"Numero SMS"_s, {}},
        {u"Nome SMS"_s, {}},
    };
    // Builds the expected name list in the order of defaults, each followed by "\r\n", so the
    // final comparison checks both the set of names and their order.
    QString names;
    for (const auto &[name, value] : defaults) {
        EXPECT_EQ(ReadSetting(name, u"<missing>"_s), value) << name.toStdString();
        names += name + u"\r\n"_s;
    }
    EXPECT_EQ(ReadSettingNames(defaultSettingsKey()), names);
}

TEST_F(ConfigTest, SettingsSurviveARestart)
{
    {
        TfrmConfig &w = newWindow();
        w.LoadSettings();
        testsupport::part<QCheckBox>(w, u"chkStampaEtichetteA4"_s)->setChecked(true);
        testsupport::part<QCheckBox>(w, u"cbSab"_s)->setChecked(true);
        testsupport::part<QTimeEdit>(w, u"teStart"_s)->setTime(QTime(7, 30));
        // One step on teStart moves 07:30 to 07:40; the setting is written with a dot, "07.40".
        testsupport::part<QTimeEdit>(w, u"teStart"_s)->stepBy(1); // ten minutes
        testsupport::part<QComboBox>(w, u"cbTemplate"_s)->setEditText(u"etichettaStock_altro.txt"_s);
        w.SaveSettings();
    }
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    EXPECT_TRUE(testsupport::part<QCheckBox>(w, u"chkStampaEtichetteA4"_s)->isChecked());
    // With the A4 box checked, the printer, template and debug-print controls are disabled;
    // unchecking it below enables all three again.
    EXPECT_FALSE(testsupport::part<QComboBox>(w, u"cbPrinter"_s)->isEnabled());
    EXPECT_FALSE(testsupport::part<QComboBox>(w, u"cbTemplate"_s)->isEnabled());
    EXPECT_FALSE(testsupport::part<QCheckBox>(w, u"cbDebugPrint"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QCheckBox>(w, u"cbSab"_s)->isChecked());
    EXPECT_EQ(ReadSetting(u"WorkTimeStart"_s, {}), u"07.40"_s);
    EXPECT_EQ(testsupport::part<QTimeEdit>(w, u"teStart"_s)->time(), QTime(7, 40));
    EXPECT_EQ(testsupport::part<QComboBox>(w, u"cbTemplate"_s)->currentText(), u"etichettaStock_altro.txt"_s);

    testsupport::part<QCheckBox>(w, u"chkStampaEtichetteA4"_s)->setChecked(false);
    EXPECT_TRUE(testsupport::part<QComboBox>(w, u"cbPrinter"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QComboBox>(w, u"cbTemplate"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QCheckBox>(w, u"cbDebugPrint"_s)->isEnabled());
}

TEST_F(ConfigTest, APrinterThatIsGoneIsNotSelected)
{
    WriteSetting(u"Printer"_s, u"Stampante che non esiste più"_s);
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    // The index is -1: nothing is selected, rather than falling back to another printer.
    EXPECT_EQ(testsupport::part<QComboBox>(w, u"cbPrinter"_s)->currentIndex(), -1);
}

TEST_F(ConfigTest, ATipoSmsThatIsNotANumberStopsTheCreationBeforeConnecting)
{
    WriteSetting(u"DatabaseName"_s, testDb.path());
    WriteSetting(u"Tipo SMS"_s, u"due"_s);
    TfrmConfig &w = newWindow();
    try {
        // FormCreate must throw while reading "Tipo SMS", before connecting, with a message that
        // quotes the bad value.
        w.FormCreate();
        FAIL() << "no error";
    } catch (const rovenzia::Error &e) {
        EXPECT_EQ(e.message(), u"'due' non è un valore intero valido"_s);
    }
    // The failed creation leaves the window unconnected with the status label at "KO".
    EXPECT_FALSE(w.IsConnected());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
}

TEST_F(ConfigTest, AnUnreadableSettingsFileGivesDefaultsAndIsNotOverwritten)
{
    // The settings file for the default key is replaced by text that is not JSON.
    const QString file = rovenzia::SettingsStore().fileForKey(defaultSettingsKey());
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    // Loading still fills the edits with the defaults, e.g. user SYSDBA, end time 19:00, Monday
    // checked and SMS kind 0.
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edUsername"_s)->text(), u"SYSDBA"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edPassword"_s)->text(), u"plumtrove"_s);
    EXPECT_EQ(testsupport::part<QTimeEdit>(w, u"teEnd"_s)->time(), QTime(19, 0));
    EXPECT_TRUE(testsupport::part<QCheckBox>(w, u"cbLun"_s)->isChecked());
    EXPECT_EQ(testsupport::part<QButtonGroup>(w, u"smsKindButtons"_s)->checkedId(), 0);
    // Saving throws instead of replacing the file, and the bytes read back below must be
    // unchanged.
    EXPECT_THROW(w.SaveSettings(), rovenzia::Error);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{ not json"));
}

// Closing the window on a full disk: the user is told that the settings were
// not saved, and the next start still finds the server.
TEST_F(ConfigTest, SavingOnAFullDiskSaysSoAndKeepsTheServerForTheNextStart)
{
    // Skips when the small filesystem cannot be made, giving the reason it reports.
    testsupport::SmallFilesystem disk(16);
    if (!disk.ok())
        GTEST_SKIP() << disk.why().toStdString();
    // The scope guard puts XDG_CONFIG_HOME back even when an assertion ends the test early, so
    // later tests do not write settings onto the small disk.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
    // From here the settings are read and written under the small disk's path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
    WriteSetting(u"Host"_s, u"server.officina"_s);
    WriteSetting(u"DatabaseName"_s, u"/dati/ROVENZIA.FDB"_s);

    TfrmConfig &w = newWindow();
    w.LoadSettings();
    ASSERT_EQ(testsupport::part<QLineEdit>(w, u"edDatasource"_s)->text(), u"server.officina"_s);
    // The disk is filled only after loading, so reading works but the write on closing fails.
    disk.fill();
    testsupport::part<QLineEdit>(w, u"edDatasource"_s)->setText(u"altro.server"_s);
    // The click runs inside runGuarded, and the checks that follow expect the failed write to show
    // exactly one scripted message.
    rovenzia::runGuarded([&] { testsupport::part<QPushButton>(w, u"btnEsci"_s)->click(); });
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages()[0].text.startsWith(u"Impossibile scrivere le impostazioni"_s))
        << rovenzia::Dialogs::shownMessages()[0].text.toStdString();

    // A new window reads what was on disk before it filled: the old host and catalog, not
    // "altro.server".
    TfrmConfig &next = newWindow();
    next.LoadSettings();
    EXPECT_EQ(testsupport::part<QLineEdit>(next, u"edDatasource"_s)->text(), u"server.officina"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(next, u"edCatalog"_s)->text(), u"/dati/ROVENZIA.FDB"_s);
}
