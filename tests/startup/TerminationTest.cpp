// SIGTERM and SIGINT: the program posts nothing half-made, closes and exits.
#include "app/Program.h"
#include "app/SplashScreenU.h"
#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowParts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using testsupport::part;

using namespace Qt::StringLiterals;

namespace {

// Runs in a child process: a vehicle edit typed but not saved, and a unit of
// work half done while a window waits for the user.
TEST(TerminationChild, DISABLED_WaitsWithWorkHalfDone)
{
    // Runs only when the parent starts this binary with the disabled tests enabled and filtered to
    // this one. The path comes from the environment the parent sets, and the assertion stops a
    // plain run that lacks it.
    const QString path = qEnvironmentVariable("ROVENZIA_TERMINATION_DB");
    ASSERT_FALSE(path.isEmpty());
    rovenzia::Dialogs::setScripted(true);
    WriteSetting(u"DatabaseName"_s, path);
    auto appContext = std::make_unique<rovenzia::AppContext>();
    appContext->loadConnectionSettings(QCoreApplication::applicationDirPath());
    appContext->connectDatabase();
    ASSERT_TRUE(appContext->isConnected());
    // Installed after connecting and before the window and the unit exist, so the signal arrives
    // while both are pending.
    endOnTerminationSignals(appContext.get());
    {
        TfrmVeicoliCliente vehicles(*appContext);
        vehicles.CaricaVeicoli(u"00001"_s);
        vehicles.show();
        // Typed into teModello but never saved: the parent checks that MODELLO is still PANDA
        // afterwards.
        QTest::keyClicks(part<QLineEdit>(vehicles, u"teModello"_s), u" MEZZO SCRITTO"_s);
        // Opened before the insert, so the insert belongs to this unit. The parent checks that
        // customer 99999 never appears.
        db::UnitOfWork unit(appContext->database());
        appContext->database().execute(
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('99999', 'A META')"_s);
        // The parent sends the signal only after it reads READY. The flush pushes the line through
        // the pipe at once instead of leaving it in stdout's buffer.
        std::printf("READY\n");
        std::fflush(stdout);
        vehicles.exec(); // the signal arrives here
        // The parent expects UNIT NOT COMMITTED: after the signal, this commit must throw.
        try {
            unit.commit();
            std::printf("UNIT COMMITTED\n");
        } catch (const std::exception &) {
            std::printf("UNIT NOT COMMITTED\n");
        }
    }
    // ENDED is printed only after the context is released, so the parent knows this teardown ran
    // to the end.
    appContext.reset();
    std::printf("ENDED\n");
    std::fflush(stdout);
}

// name labels the case in listings; number is the signal sent to the child.
struct SignalCase
{
    const char *name;
    int number;
};

void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Termination : public testsupport::DatabaseTest, public ::testing::WithParamInterface<SignalCase>
{
protected:
    void SetUp() override
    {
        // Customer 00001 with vehicle AA111AA, which the child loads before typing its edit.
        testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00001', 'ROSSI')"_s);
        testDb.exec(
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('AA111AA', '00001', 'FIAT', 'PANDA')"_s);
    }

    // Attachments of other programs to the test database (each look is a
    // connection of its own: the monitoring tables keep one picture per transaction).
    int otherAttachments()
    {
        db::Database look;
        look.setDatabaseName(testDb.path());
        // MON$SYSTEM_FLAG = 0 keeps only user attachments and leaves out the engine's own.
        const int all = look.selectValue(u"select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0"_s).toInt();
        return all - 2; // the look and the test's own connection
    }

    // Polls every 100 ms until condition holds or more than ms have passed. With 60000, that is
    // about six hundred checks before it gives false.
    static bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(100);
        }
        return true;
    }
};

TEST_P(Termination, TheProgramDropsWorkHalfDoneClosesAndExits)
{
    // The child is this same test binary, filtered to the disabled child test.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ROVENZIA_TERMINATION_DB"_s, testDb.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(env);
    // Merged channels put READY and any failure text in one stream, which is also the stream shown
    // when an assertion fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s,
                 u"--gtest_filter=TerminationChild.DISABLED_WaitsWithWorkHalfDone"_s});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Up to 120 waits of 500 ms, about one minute. The loop stops early if the child exits without
    // printing READY.
    for (int i = 0; i < 120 && !output.contains("READY"); ++i) {
        child.waitForReadyRead(500);
        output += child.readAll();
        if (child.state() == QProcess::NotRunning)
            break;
    }
    ASSERT_TRUE(output.contains("READY")) << output.constData();
    ::kill(static_cast<pid_t>(child.processId()), GetParam().number);
    ASSERT_TRUE(child.waitForFinished(15000)) << "still running after the signal";
    output += child.readAll();
    // A normal exit with code 0 means the program handled the signal itself; a default signal
    // death would show a crash status.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("UNIT NOT COMMITTED")) << output.constData();
    EXPECT_TRUE(output.contains("ENDED")) << output.constData();

    // The unsaved edit and the half-done insert both left no trace, and the child left no
    // attachment open.
    EXPECT_EQ(testDb.value(u"select MODELLO from VEICOLI where TARGA = 'AA111AA'"_s).toString(), u"PANDA"_s);
    EXPECT_EQ(testDb.value(u"select count(*) from CLIENTI where CODICE_CLIENTE = '99999'"_s).toInt(), 0);
    EXPECT_EQ(otherAttachments(), 0);
}

TEST_P(Termination, TheRealProgramClosesItsConnectionAndExits)
{
    WriteSetting(u"DatabaseName"_s, testDb.path());
    rovenzia::settings::write(rovenzia::settings::SplashHold, u"100"_s);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Starts the built program itself, not the test binary.
    program.start(QStringLiteral(ROVENZIA_BINARY_DIR "/bin/rovenzia"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // One other attachment means the program has connected. A program that exited early also ends
    // the wait, and the next assertion then reports its output.
    ASSERT_TRUE(waitFor([&] { return otherAttachments() == 1 || program.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().constData();
    ::kill(static_cast<pid_t>(program.processId()), GetParam().number);
    ASSERT_TRUE(program.waitForFinished(15000)) << "still running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().constData();
    // The program must have closed its own connection before it exited.
    EXPECT_EQ(otherAttachments(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM}, SignalCase{"Sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

} // namespace
