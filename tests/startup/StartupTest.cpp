/*
 * Runs the program's start-up through startUp, which calls back with the name of each step as it
 * ends. startProgram turns each call into a Snapshot of the splash and of the long-lived objects,
 * read through the program* accessors at that moment. The first test checks the order of the
 * steps, which objects exist at each, the splash's text, animation and hold, and that
 * destroyLongLivedWindows clears every accessor. The parameterised suites point DatabaseName at
 * nothing, at a missing or non-database file, or at a loopback port that is closed or silent. They
 * check that the main menu still opens with the connection KO, and that a single message follows
 * once events are processed.
 */
#include "StartupFixture.h"

#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "app/Program.h"
#include "app/SplashScreenU.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QStatusBar>
#include <QToolButton>

#include "tests/support/LoopbackPeer.h"
#include "tests/support/WindowParts.h"

#include <array>
#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Scans the top-level widgets rather than keeping a pointer, so it returns null once the splash
// has been destroyed, not just hidden.
TfrmSplashScreen *findSplash()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *splash = qobject_cast<TfrmSplashScreen *>(w))
            return splash;
    return nullptr;
}

// What was true when a start-up step had just ended.
struct Snapshot
{
    // The name startUp passed to the callback.
    QString step;
    bool splashVisible;
    // The text of lbVersione, or empty when no splash exists.
    QString splashVersion;
    // True only when aniSplash has a movie and that movie is in the Running state.
    bool animating;
    QString title;
    // One flag per long-lived object; connected is false whenever there is no config window.
    bool start, config, connected, agenda, labels;
};

class Startup : public testsupport::DatabaseTest
{
protected:
    // Scripted dialogs are reset before each test, so shownMessages holds only what this test
    // showed.
    void SetUp() override
    {
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        // The login state as a fresh process has it.
    }
    // Destroys the long-lived windows even when an assertion ended the test early, then clears the
    // recorded dialogs.
    void TearDown() override
    {
        destroyLongLivedWindows();
        rovenzia::Dialogs::reset();
    }

    // Each Snapshot is taken inside the callback, so it shows the state right when that step
    // ended, before the next one starts.
    QList<Snapshot> startProgram()
    {
        QList<Snapshot> steps;
        startUp([&steps](const QString &step) {
            TfrmSplashScreen *splash = findSplash();
            // findChild returns null when the label is absent, and the animation check then gives
            // false.
            const auto *animation = splash ? splash->findChild<QLabel *>(u"aniSplash"_s) : nullptr;
            steps.append({step, splash && splash->isVisible(),
                          splash ? testsupport::part<QLabel>(*splash, u"lbVersione"_s)->text() : QString(),
                          animation && animation->movie() && animation->movie()->state() == QMovie::Running,
                          QApplication::applicationName(), programMainMenu() != nullptr,
                          programConfigWindow() != nullptr,
                          programConfigWindow() && programConfigWindow()->IsConnected(), programAgenda() != nullptr,
                          programLabelStore() != nullptr});
        });
        return steps;
    }
};

} // namespace

TEST_F(Startup, CreatesTheLongLivedWindowsInOrderBehindTheSplash)
{
    // Points the start-up at the fixture's database, so the config window connects from its own
    // step on.
    WriteSetting(u"DatabaseName"_s, testDb.path());
    QElapsedTimer clock;
    clock.start();
    const QList<Snapshot> steps = startProgram();
    // Includes the splash's hold after the last window, which the three-second check below relies
    // on.
    const qint64 elapsed = clock.elapsed();

    QStringList names;
    for (const Snapshot &s : steps)
        names << s.step;
    ASSERT_EQ(names, (QStringList{u"splash"_s, u"title"_s, u"frmStart"_s, u"frmConfig"_s, u"frmMainAgenda"_s,
                                  u"frmPersLabels"_s, u"splash hidden"_s}));
    // Each window exists only from its own step on; the splash stays up until
    // all four are there.
    const bool expected[][5] = {{false, false, false, false, false}, {false, false, false, false, false},
                                {true, false, false, false, false},  {true, true, true, false, false},
                                {true, true, true, true, false},     {true, true, true, true, true},
                                {true, true, true, true, true}};
    // Row i of expected belongs to names[i]. For example, row 3 ("frmConfig") has start, config
    // and connected true and agenda and labels false, so the connection is made in the same step
    // that creates the config window.
    for (int i = 0; i < steps.size(); ++i) {
        const Snapshot &s = steps[i];
        EXPECT_EQ((std::array{s.start, s.config, s.connected, s.agenda, s.labels}),
                  (std::array{expected[i][0], expected[i][1], expected[i][2], expected[i][3], expected[i][4]}))
            << s.step.toStdString();
        // With seven steps, i < 6 holds for every step but "splash hidden", the only one where the
        // splash must be gone.
        EXPECT_EQ(s.splashVisible, i < steps.size() - 1) << s.step.toStdString();
    }
    EXPECT_EQ(steps[0].splashVersion, u"Versione %1.%2.%3"_s.arg(ROVENZIA_VERSION_MAJOR)
                                          .arg(ROVENZIA_VERSION_MINOR)
                                          .arg(ROVENZIA_VERSION_PATCH));
    EXPECT_TRUE(steps[0].animating);
    // Index 1 is the "title" step, the first one where the application name is checked.
    EXPECT_EQ(steps[1].title, u"Rovenzia"_s);

    // The splash stayed three more seconds, then went for good.
    EXPECT_GE(elapsed, 3000);
    EXPECT_EQ(findSplash(), nullptr);
    EXPECT_TRUE(programMainMenu()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());

    // Every accessor, the context included, must be null afterwards, so nothing survives into the
    // next test.
    destroyLongLivedWindows();
    EXPECT_EQ(programMainMenu(), nullptr);
    EXPECT_EQ(programConfigWindow(), nullptr);
    EXPECT_EQ(programContext(), nullptr);
    EXPECT_EQ(programAgenda(), nullptr);
    EXPECT_EQ(programLabelStore(), nullptr);
}

// name labels the case in listings. When writeSettings is false, DatabaseName is left unwritten
// and databaseName only feeds the expected message text.
struct BadStart
{
    const char *name;
    bool writeSettings;
    const char *databaseName;
};

// Readable case names in test listings.
void PrintTo(const BadStart &c, std::ostream *os)
{
    *os << c.name;
}

class StartupWithoutDatabase : public Startup, public ::testing::WithParamInterface<BadStart>
{
};

TEST_P(StartupWithoutDatabase, GivesTheMainMenuWithTheConnectionKOAndSaysSo)
{
    rovenzia::settings::write(rovenzia::settings::SplashHold, u"100"_s); // the splash is not what this looks at
    // Skipped in the NoDatabaseSettings case, so the start-up meets no DatabaseName at all.
    if (GetParam().writeSettings)
        WriteSetting(u"DatabaseName"_s, QString::fromUtf8(GetParam().databaseName));
    startProgram();
    ASSERT_NE(programMainMenu(), nullptr);
    EXPECT_TRUE(programMainMenu()->isVisible());
    EXPECT_FALSE(programConfigWindow()->IsConnected());
    EXPECT_EQ(testsupport::part<QLabel>(*programConfigWindow(), u"lblConnDB"_s)->text(), u"KO"_s);
    EXPECT_FALSE(programConfigWindow()->connectionError().isEmpty());
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty()); // the menu comes first

    // No login is asked, and the menu works on.
    WindowRobot robot;
    // Rejects every dialog as soon as its modal loop runs. A config window opened by btnConfig
    // therefore closes again, while shown still records its objectName.
    robot.handler = [](QWidget *window) {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Rejected);
    };
    // The message appears only after the menu, so events must be processed before it is counted.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Then the reason, and the settings to check.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    const QString text = rovenzia::Dialogs::shownMessages().constFirst().text;
    EXPECT_TRUE(text.startsWith(u"Impossibile collegarsi al database"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(programConfigWindow()->connectionError())) << text.toStdString();
    // In NoDatabaseSettings, databaseName is "", so the text must contain Database: "" with empty
    // quotes.
    EXPECT_TRUE(text.contains(u"Database: \"%1\""_s.arg(QString::fromUtf8(GetParam().databaseName))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"Test Connessione"_s)) << text.toStdString();
    EXPECT_TRUE(programMainMenu()->isVisible());
    EXPECT_EQ(testsupport::part<QStatusBar>(*programMainMenu(), u"StatusBar"_s)->currentMessage(),
              u"Nessun utente connesso"_s);
    // shown must end up exactly ["frmConfig"]: any login dialog would have added its own name.
    testsupport::part<QToolButton>(*programMainMenu(), u"btnConfig"_s)->click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(robot.shown, QStringList{u"frmConfig"_s});
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupWithoutDatabase,
                         ::testing::Values(BadStart{"NoDatabaseSettings", false, ""},
                                           BadStart{"MissingFile", true, "/nonexistent/ROVENZIA.FDB"},
                                           BadStart{"NotADatabase", true, "/etc/hostname"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A database on a server that is down (nothing listens on its port) or that
// accepts the connection and never answers: the start-up gives up within the
// connect timeout, opens the main menu and says which settings to check.
class StartupWithUnreachableServer : public Startup, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StartupWithUnreachableServer, SaysSoWithinTheConnectTimeoutAndOpensTheMainMenu)
{
    // True means a peer accepts the connection and never answers; false means the port is bound,
    // then closed, so nothing listens.
    const bool answersTcp = GetParam();
    std::unique_ptr<LoopbackPeer> silent;
    quint16 port = 0;
    if (answersTcp) {
        // The callback runs until stop is set, waiting for input and discarding nothing, so the
        // client's connection stays open without a reply.
        silent = std::make_unique<LoopbackPeer>([](int fd, const std::atomic<bool> &stop) {
            while (!stop)
                LoopbackPeer::readable(fd, 50); // reads nothing, answers nothing
        });
        port = silent->port();
    } else {
        // Binding a loopback socket yields a free port number; closing it at once leaves that port
        // with no listener.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port = LoopbackPeer::bindLoopback(fd);
        ::close(fd); // nobody listens there now
    }
    // The host/port:path form sends the connection to the chosen loopback port.
    WriteSetting(u"DatabaseName"_s, u"127.0.0.1/%1:/srv/rovenzia/ROVENZIA.FDB"_s.arg(port));
    QElapsedTimer clock;
    clock.start();
    startProgram();
    // Subtracts the splash's hold, so only the time spent connecting is compared with the limit.
    const qint64 connecting = clock.elapsed() - TfrmSplashScreen::holdMs();
    ASSERT_NE(programMainMenu(), nullptr);
    EXPECT_TRUE(programMainMenu()->isVisible());
    EXPECT_EQ(testsupport::part<QLabel>(*programConfigWindow(), u"lblConnDB"_s)->text(), u"KO"_s);
    // The connect timeout is 10 s (the client library's own is minutes); the
    // rest is a margin for a loaded machine.
    EXPECT_LT(connecting, 25000);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    const QString text = rovenzia::Dialogs::shownMessages().constFirst().text;
    EXPECT_TRUE(text.startsWith(u"Impossibile collegarsi al database"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"127.0.0.1/%1:/srv/rovenzia/ROVENZIA.FDB"_s.arg(port))) << text.toStdString();
    // Italian throughout; the engine's English only behind "details".
    const QString reason = answersTcp ? u"Il server non ha accettato la connessione"_s : u"Il server non risponde"_s;
    const QString engineWords =
        answersTcp ? u"connection rejected by remote interface"_s : u"Unable to complete network request"_s;
    EXPECT_TRUE(text.contains(reason)) << text.toStdString();
    EXPECT_FALSE(text.contains(engineWords)) << text.toStdString();
    // The engine's English must appear only in the message's details.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().constFirst().details.contains(engineWords))
        << rovenzia::Dialogs::shownMessages().constFirst().details.toStdString();
    EXPECT_TRUE(programMainMenu()->isVisible());
}

// Names the instances after the case, ServerDown for false and SilentServer for true.
INSTANTIATE_TEST_SUITE_P(Startup, StartupWithUnreachableServer, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "SilentServer" : "ServerDown"); });
