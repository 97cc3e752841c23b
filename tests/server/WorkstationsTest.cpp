// Several workstations on one Firebird server over TCP: the test server
// itself, new customers and quotes saved from two workstations at once, one
// plate's change-over from two workstations, and the server going away
// (stopped, or killed in the middle of a change-over) while the program is open.
#include "tests/server/ServerFixture.h"
#include "tests/support/WindowParts.h"

#include "customers/AnagraficaDettU.h"
#include "customers/AnagraficaRicU.h"
#include "customers/CambioGommeU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "tests/support/WindowParts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <thread>

using testsupport::part;

namespace {

const QString kPlate = u"AB123CD"_s;

// Whether process `pid` is gone (or only waits to be reaped).
bool processGone(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace

// ---- the test server ---------------------------------------------------------

// Run by the crash case below only: starts a server, says its process id,
// and dies without any clean-up.
TEST(ServerCrash, DISABLED_StartAndDie)
{
    testsupport::FirebirdServer server;
    std::printf("ROOT %s\nSERVER %lld\n", qPrintable(server.rootFolder()), static_cast<long long>(server.pid()));
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

TEST_F(ServerTest, TheServerIsPrivateAndReachedOverTcpByAnotherProcess)
{
    EXPECT_NE(server().port(), 3050);
    // Another process, over TCP, with the password this server was given.
    auto other = otherWorkstation();
    EXPECT_EQ(other->run(u"value select trim(mon$remote_protocol) from mon$attachments "
                         "where mon$attachment_id = current_connection"_s),
              QStringList{u"OK TCPv4"_s});
    EXPECT_EQ(other->run(u"value select RAGIONE_SOCIALE from CLIENTI"_s), QStringList{u"OK ROSSI"_s});
    // It logs in as the database's owner: SYSDBA, or in the owner run the
    // program's own user, who made it.
    const QString owner = serverDb.userName();
    EXPECT_EQ(owner, testsupport::ServerDatabase::ownerRun() ? u"ROVENZIA"_s : u"SYSDBA"_s);
    EXPECT_EQ(other->run(u"value select trim(current_user) || ' ' || trim(mon$owner) from mon$database"_s),
              QStringList{u"OK %1 %1"_s.arg(owner)});

    db::Database intruder;
    intruder.setDatabaseName(serverDb.remoteName());
    intruder.setUserName(u"SYSDBA"_s);
    intruder.setPassword(u"plumtrove"_s);
    EXPECT_THROW(intruder.open(), db::DbError);
}

TEST(ServerFixture, AServerGoesWithTheProcessThatStartedIt)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=ServerCrash.DISABLED_StartAndDie"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    const qsizetype at = output.indexOf("SERVER ");
    ASSERT_GE(at, 0) << output.constData();
    const qint64 pid = output.mid(at + 7, output.indexOf('\n', at) - at - 7).toLongLong();
    ASSERT_GT(pid, 0);
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) { // 30 s: a loaded machine is slow to reap
        gone = processGone(pid);
        if (!gone)
            QThread::msleep(10);
    }
    EXPECT_TRUE(gone) << "server " << pid << " outlived its test process";
    // What the killed process could not clean up.
    const qsizetype root = output.indexOf("ROOT ");
    if (root >= 0)
        QDir(QString::fromLocal8Bit(output.mid(root + 5, output.indexOf('\n', root) - root - 5))).removeRecursively();
}

// ---- numbers handed out to two workstations at once ---------------------------

TEST_F(ServerTest, NewCustomersAndQuotesFromTwoWorkstationsAtOnceGetNumbersOfTheirOwn)
{
    constexpr int Each = 15;
    QTemporaryDir dir;
    const QString go = dir.filePath(u"go"_s);
    auto first = otherWorkstation();
    auto second = otherWorkstation();
    for (Workstation *w : {first.get(), second.get()}) {
        w->send(u"wait-for "_s + go);
        w->send(u"customers %1"_s.arg(Each));
        w->send(u"quotes %1"_s.arg(Each));
    }
    QFile(go).open(QIODevice::WriteOnly);

    QStringList codes, numbers;
    for (Workstation *w : {first.get(), second.get()}) {
        QStringList lines;
        for (int command = 0; command < 3; ++command)
            lines += w->finish();
        for (const QString &line : lines) {
            // No error; the one word a workstation may get is that the
            // number it showed was taken meanwhile, and which one it got.
            EXPECT_FALSE(line.startsWith(u"ERR"_s)
                         || (line.startsWith(u"MSG"_s)
                             && !line.contains(u"è stato preso nel frattempo da un'altra postazione"_s)))
                << line.toStdString();
            if (line.startsWith(u"CODE "_s))
                codes << line.mid(5);
            if (line.startsWith(u"NUMBER "_s))
                numbers << line.mid(7);
        }
    }
    EXPECT_EQ(QSet<QString>(codes.cbegin(), codes.cend()).size(), 2 * Each) << codes.join(u' ').toStdString();
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), 2 * Each) << numbers.join(u' ').toStdString();
    EXPECT_EQ(committed(u"select count(distinct CODICE_CLIENTE) from CLIENTI where CODICE_CLIENTE <> '00001'"_s),
              2 * Each);
    EXPECT_EQ(committed(u"select count(distinct NUMERO) from G_PREVENTIVI"_s), 2 * Each);
    // What each workstation was told is what the database holds.
    for (const QString &code : codes)
        EXPECT_EQ(committed(u"select count(*) from CLIENTI where CODICE_CLIENTE = :c"_s, {{u"c"_s, code}}), 1)
            << code.toStdString();
}

// ---- one plate, two workstations ----------------------------------------------------

struct TwoChangeOvers
{
    const char *name;
    // The other workstation's commands before this one presses the button,
    // and after it (%1 plate, %2 mounted set, %3 stored set).
    QStringList before, after;
};

void PrintTo(const TwoChangeOvers &c, std::ostream *os)
{
    *os << c.name;
}

class SamePlate : public ServerTest, public ::testing::WithParamInterface<TwoChangeOvers>
{
};

// Both workstations show the same plate and press "Cambio gomme": the
// swap happens once, the second is told, and nothing is half done.
TEST_P(SamePlate, OneChangeOverSucceedsAndTheOtherIsTold)
{
    const int summer = addSet(kPlate, u"EST"_s, true);
    const int winter = addSet(kPlate, u"INV"_s, false);
    auto other = otherWorkstation();
    TfrmCambioGomme window(context());
    window.show();
    window.ImpostaTarga(kPlate);
    ASSERT_EQ(window.mountedSetId(), summer);

    auto expand = [&](const QString &command) { return command.arg(kPlate).arg(summer).arg(winter); };
    for (const QString &command : GetParam().before)
        EXPECT_EQ(other->run(expand(command)), QStringList{u"OK"_s}) << command.toStdString();
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(part<QPushButton>(window, u"btnCambioGomme"_s), Qt::LeftButton);
    EXPECT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
    for (const QString &command : GetParam().after)
        EXPECT_EQ(other->run(expand(command)), QStringList{u"OK"_s}) << command.toStdString();

    // One swap: summer in the depot, winter mounted, one movement each.
    EXPECT_EQ(committed(u"select FLG_STOCK || FLG_MONTATE from GOMME where ID_TRENO_GOMMA = :id"_s,
                        {{u"id"_s, summer}}),
              u"SN"_s);
    EXPECT_EQ(committed(u"select FLG_STOCK || FLG_MONTATE from GOMME where ID_TRENO_GOMMA = :id"_s,
                        {{u"id"_s, winter}}),
              u"NS"_s);
    EXPECT_EQ(committed(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, summer}}), 1);
    EXPECT_EQ(committed(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, winter}}), 1);
    EXPECT_EQ(committed(u"select COD_TIPO_GOMME from VEICOLI where TARGA = :t"_s, {{u"t"_s, kPlate}}), u"INV"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Server, SamePlate,
    ::testing::Values(
        // The other one saved its change-over first: this window still shows
        // the sets as they were.
        TwoChangeOvers{"OneAfterTheOther", {u"window-changeover %1"_s}, {}},
        // The other one is in the middle of its change-over (not committed).
        TwoChangeOvers{"AtTheSameMoment", {u"begin"_s, u"procedure-changeover %1 %2 %3"_s}, {u"commit"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the server going away -----------------------------------------------------------

// The server stopped and started again while the program is open: the next
// action says so in Italian, and the one after it works.
TEST_F(ServerTest, AServerRestartedWhileOpenIsReportedThenTheNextActionWorks)
{
    TfrmAnagraficaRic search(context());
    search.show();
    QTest::mouseClick(testsupport::part<QPushButton>(search, u"btnCerca"_s), Qt::LeftButton);
    ASSERT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    ASSERT_EQ(testsupport::part<db::DataSet>(search, u"qryClienti"_s)->recordCount(), 1);

    server().stop(SIGTERM);
    server().start();
    QTest::mouseClick(testsupport::part<QPushButton>(search, u"btnCerca"_s), Qt::LeftButton);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().constFirst().startsWith(u"La connessione al database"_s))
        << messages().constFirst().toStdString();

    rovenzia::Dialogs::reset();
    QTest::mouseClick(testsupport::part<QPushButton>(search, u"btnCerca"_s), Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(testsupport::part<db::DataSet>(search, u"qryClienti"_s)->recordCount(), 1);
}

// The server killed (SIGKILL) while the change-over runs inside it: after the
// restart the plate is as it was, and the change-over can be made again.
TEST_F(ServerTest, AServerKilledDuringAChangeOverLeavesThePlateUntouched)
{
    const int summer = addSet(kPlate, u"EST"_s, true);
    const int winter = addSet(kPlate, u"INV"_s, false);
    // The change-over's last step (the vehicle's tyre type) is held here
    // for a minute: the kill falls inside it however slow the machine is.
    serverDb.exec(u"create trigger SLOW_VEICOLI for VEICOLI after update as "
                  "declare t0 timestamp; begin t0 = cast('NOW' as timestamp); "
                  "while (datediff(millisecond from t0 to cast('NOW' as timestamp)) < 60000) do t0 = t0; end"_s);
    TfrmCambioGomme window(context());
    window.show();
    window.ImpostaTarga(kPlate);

    // Killed as soon as another connection sees the change-over running
    // (each look a connection of its own: the monitoring tables keep one
    // picture per transaction).
    std::thread killer([this] {
        const QString running = u"select count(*) from MON$STATEMENTS where MON$STATE = 1"
                                " and MON$ATTACHMENT_ID <> current_connection"
                                " and MON$SQL_TEXT containing 'CAMBIA_GOMME'"_s;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 50'000 && serverDb.connect()->selectValue(running).toInt() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server().stop(SIGKILL);
    });
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(part<QPushButton>(window, u"btnCambioGomme"_s), Qt::LeftButton);
    killer.join();
    ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
    EXPECT_TRUE(messages().constFirst().startsWith(u"La connessione al database"_s))
        << messages().constFirst().toStdString();

    server().start();
    EXPECT_EQ(committed(u"select list(FLG_STOCK || FLG_MONTATE) from (select FLG_STOCK, FLG_MONTATE from GOMME "
                        "order by ID_TRENO_GOMMA)"_s),
              u"NS,SN"_s);
    EXPECT_EQ(committed(u"select count(*) from CAMBIO_GOMME"_s), 0);
    EXPECT_EQ(committed(u"select COD_TIPO_GOMME from VEICOLI"_s), QVariant());

    serverDb.exec(u"drop trigger SLOW_VEICOLI"_s);
    rovenzia::Dialogs::reset();
    window.ImpostaTarga(kPlate);
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(part<QPushButton>(window, u"btnCambioGomme"_s), Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(committed(u"select FLG_MONTATE from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, winter}}), u"S"_s);
    EXPECT_EQ(committed(u"select FLG_MONTATE from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, summer}}), u"N"_s);
}

// ---- a customer changed at the same time elsewhere ------------------------------------

struct ConcurrentEdit
{
    const char *name;
    QStringList other; // what the other workstation does first
    const char *message;
};

void PrintTo(const ConcurrentEdit &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerEditedElsewhere : public ServerTest, public ::testing::WithParamInterface<ConcurrentEdit>
{
};

// The customer window's OK while another workstation holds or has deleted
// the customer: one Italian message, the window stays open with what the
// user typed, and nothing is shown as saved.
TEST_P(CustomerEditedElsewhere, SaysSoAndKeepsTheTypedValues)
{
    auto other = otherWorkstation();
    TfrmAnagraficaDett window(context());
    window.ApriCliente(u"00001"_s);
    window.show();
    for (const QString &command : GetParam().other)
        ASSERT_EQ(other->run(command), QStringList{u"OK"_s}) << command.toStdString();
    QTest::keyClicks(part<QLineEdit>(window, u"teNomeBreve"_s), u"ROSSINO"_s);
    QTest::mouseClick(part<QPushButton>(window, u"btnOk"_s), Qt::LeftButton);

    ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
    EXPECT_TRUE(messages().constFirst().startsWith(QString::fromUtf8(GetParam().message)))
        << messages().constFirst().toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(part<QLineEdit>(window, u"teNomeBreve"_s)->text(), u"ROSSINO"_s);
    EXPECT_EQ(committed(u"select count(*) from CLIENTI where NOME_BREVE = 'ROSSINO'"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Server, CustomerEditedElsewhere,
    ::testing::Values(ConcurrentEdit{"LockedElsewhere",
                                     {u"begin"_s,
                                      u"sql update CLIENTI set NOME = 'ALTRO' where CODICE_CLIENTE = '00001'"_s},
                                     "Un'altra postazione sta modificando lo stesso record"},
                      ConcurrentEdit{"DeletedElsewhere",
                                     {u"sql delete from VEICOLI where CODICE_CLIENTE = '00001'"_s,
                                      u"sql delete from CLIENTI where CODICE_CLIENTE = '00001'"_s},
                                     "Il record è stato modificato o eliminato da un'altra postazione"}),
    [](const auto &info) { return std::string(info.param.name); });
