/*
 * Drives the customer detail window through its widgets against a test database. It covers code
 * proposals from a counter table, saving in capitals, required fields, duplicate codes, editing,
 * discarding and the postal code lookup. ApriCliente opens the window, with empty text for a new
 * customer or a code for an existing one. The window is filled by keystrokes and closed with its
 * buttons, and results are read from widgets, the dialog result, the recorded messages and the
 * tables. The last test starts two copies of this binary running a disabled test as workstations,
 * synchronised by a READY line and a go file, and checks the codes they print.
 */
#include "customers/AnagraficaDettU.h"
#include "database/DataSet.h"
#include "tests/customers/CustomersFixture.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/WindowParts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using testsupport::part;

namespace {

class DetailTest : public CustomersTest
{
protected:
    // Empties the counter table and inserts one row unless value is null, so a null value leaves
    // the counter with no row at all.
    void setCounter(const QVariant &value)
    {
        exec(u"delete from NUMERATORE_CLIENTI"_s);
        if (!value.isNull())
            exec(u"insert into NUMERATORE_CLIENTI (ULTIMO_NUMERO) values (:N)"_s, {{u"N"_s, value}});
    }
    // Read as text so it compares directly with the expected number.
    QString counter() { return testDb.value(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(); }
};

TEST_F(DetailTest, ProposesTheNextCodePaddedToFiveAndNeverCut)
{
    // The proposal is the last number plus one, padded with zeros to five digits. 42 gives 00043,
    // 99999 gives 100000 with no cut at six digits, and a counter with no row gives 00001.
    const QList<std::pair<QVariant, QString>> cases{
        {u"42"_s, u"00043"_s},
        {u"99999"_s, u"100000"_s},
        {u"123456"_s, u"123457"_s},
        {QVariant(), u"00001"_s},
    };
    for (const auto &[last, proposed] : cases) {
        SCOPED_TRACE(last.toString().toStdString());
        setCounter(last);
        TfrmAnagraficaDett window(context());
        // Empty text opens a new customer: a code is proposed, and both the code edit and the
        // refresh button stay enabled.
        window.ApriCliente(QString());
        EXPECT_EQ(part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), proposed);
        EXPECT_TRUE(part<QLineEdit>(window, u"teCodiceCliente"_s)->isEnabled());
        EXPECT_TRUE(part<QPushButton>(window, u"btnRefresh"_s)->isEnabled());
    }
}

TEST_F(DetailTest, SavesANewCustomerInCapitalsAndAdvancesTheCounter)
{
    setCounter(u"42"_s);
    TfrmAnagraficaDett window(context());
    window.ApriCliente(QString());
    window.show();
    // Lower-case input is stored in capitals for the name and the tax code, but the email is
    // stored as typed.
    QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"rossi"_s);
    QTest::keyClicks(part<QLineEdit>(window, u"teCF"_s), u"rssmra80a01f205x"_s);
    QTest::keyClicks(part<QLineEdit>(window, u"teEmail"_s), u"Mario@Example.it"_s);
    // Thirty characters are typed; only the first twenty are stored.
    QTest::keyClicks(part<QLineEdit>(window, u"teNomeBreve"_s), u"abcdefghijklmnopqrstuvwxyz0123"_s);
    part<QPushButton>(window, u"btnOk"_s)->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.savedCode(), u"00043"_s);
    // The code is handed out at save time, and the counter moves from 42 to 43.
    EXPECT_EQ(part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), u"00043"_s); // the code handed out and saved
    EXPECT_EQ(counter(), u"43"_s);
    EXPECT_EQ(testDb.value(u"select CF from CLIENTI where CODICE_CLIENTE = '00043'"_s).toString(),
              u"RSSMRA80A01F205X"_s);
    EXPECT_EQ(testDb.value(u"select EMAIL from CLIENTI where CODICE_CLIENTE = '00043'"_s).toString(),
              u"Mario@Example.it"_s);
    EXPECT_EQ(testDb.value(u"select NOME_BREVE from CLIENTI where CODICE_CLIENTE = '00043'"_s).toString(),
              u"ABCDEFGHIJKLMNOPQRST"_s);
}

// Capitals letter by letter, as the database's UPPER() makes them: "ß" has
// no capital of its own, so the searches find the name as it is typed.
TEST_F(DetailTest, CapitalsKeepSharpSAsTheDatabaseDoes)
{
    TfrmAnagraficaDett window(context());
    window.ApriCliente(QString());
    window.show();
    QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"weiß"_s);
    EXPECT_EQ(part<QLineEdit>(window, u"teRagSociale"_s)->text(), u"WEIß"_s);
    part<QPushButton>(window, u"btnOk"_s)->click();
    // Compares with the database's own UPPER, so a search built the same way finds the stored
    // name.
    EXPECT_EQ(testDb.value(u"select count(*) from CLIENTI where RAGIONE_SOCIALE = UPPER('weiß')"_s).toInt(), 1);
}

TEST_F(DetailTest, RequiredFieldsKeepTheWindowOpen)
{
    struct Case
    {
        const char *label;
        QString code, name;
    };
    // One case pairs a code with a name of spaces only, the other a name with no code; spaces
    // alone count as blank.
    for (const Case &c : {Case{"blank name", u"00010"_s, u"   "_s}, Case{"empty code", QString(), u"ROSSI"_s}}) {
        SCOPED_TRACE(c.label);
        // Clears the messages recorded by the previous pass so shownTexts sees only this one.
        rovenzia::Dialogs::reset();
        TfrmAnagraficaDett window(context());
        window.ApriCliente(QString());
        window.show();
        // Select-all and backspace wipe the proposed code before typing, so the empty-code case
        // really has no code.
        part<QLineEdit>(window, u"teCodiceCliente"_s)->selectAll();
        QTest::keyClick(part<QLineEdit>(window, u"teCodiceCliente"_s), Qt::Key_Backspace);
        QTest::keyClicks(part<QLineEdit>(window, u"teCodiceCliente"_s), c.code);
        QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), c.name);
        part<QPushButton>(window, u"btnOk"_s)->click();
        EXPECT_EQ(shownTexts(), QStringList{u"Compilare i dati obbligatori!"_s});
        EXPECT_TRUE(window.isVisible());
        // The dataset stays in insert mode and nothing is written, so the user can complete the
        // fields and press Ok again.
        EXPECT_EQ(part<db::DataSet>(window, u"tbClienti"_s)->state(), db::DataSetState::Insert);
        EXPECT_EQ(count(u"select count(*) from CLIENTI"_s), 0);
    }
}

// The counter hands out the code when the customer is saved and passes over
// codes already taken, so a proposal that was taken meanwhile (by another
// workstation, by hand, by an import) is no error: the user is told the code
// the customer was saved under.
TEST_F(DetailTest, AProposalTakenMeanwhileSavesWithTheNextFreeCode)
{
    // With the counter at 0 the proposal is 00001, and then another connection takes both 00001
    // and 00002 while the window is open.
    setCounter(u"0"_s);
    TfrmAnagraficaDett window(context());
    window.ApriCliente(QString());
    window.show();
    ASSERT_EQ(part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), u"00001"_s);
    testsupport::OtherWorkstation(testDb.path())
        .run(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00001', 'ROSSI');"
             "insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00002', 'BIANCHI');"_s);
    QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"verdi"_s);
    QTest::mouseClick(part<QPushButton>(window, u"btnOk"_s), Qt::LeftButton);
    // 00001 was proposed, and 00001 and 00002 are taken, so the counter passes over both and hands
    // out 00003, ending at 3.
    EXPECT_EQ(shownTexts(), QStringList{u"Il codice 00001 è stato preso nel frattempo da un'altra postazione: il "
                                        "cliente è stato salvato con il codice 00003."_s});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.savedCode(), u"00003"_s);
    EXPECT_EQ(part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), u"00003"_s);
    EXPECT_EQ(testDb.value(u"select RAGIONE_SOCIALE from CLIENTI where CODICE_CLIENTE = '00003'"_s).toString(),
              u"VERDI"_s);
    EXPECT_EQ(counter(), u"3"_s);
}

// A code typed by the user is saved as typed: one that exists is refused
// in the user's words (the database's message as details), the edit stays
// and no number is used up.
TEST_F(DetailTest, ADuplicateCodeShowsTheDatabaseMessageAndKeepsTheEdit)
{
    addCustomer(u"00001"_s, u"ROSSI"_s);
    setCounter(u"5"_s);
    TfrmAnagraficaDett window(context());
    window.ApriCliente(QString());
    window.show();
    // A counter of 5 proposes 00006, which the user replaces with a code that already exists.
    ASSERT_EQ(part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), u"00006"_s);
    part<QLineEdit>(window, u"teCodiceCliente"_s)->clear();
    QTest::keyClicks(part<QLineEdit>(window, u"teCodiceCliente"_s), u"00001"_s);
    QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"verdi"_s);
    part<QPushButton>(window, u"btnOk"_s)->click();
    // Exactly one error message, with the constraint name only in its details.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().kind, rovenzia::Dialogs::Kind::Error);
    EXPECT_EQ(shownTexts().first(), u"Esiste già un cliente con codice '00001': indicare un valore diverso."_s);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().first().details.contains(u"PK_CLIENTI"_s));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(part<db::DataSet>(window, u"tbClienti"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(counter(), u"5"_s); // no number handed out
    EXPECT_EQ(testDb.value(u"select RAGIONE_SOCIALE from CLIENTI"_s).toString(), u"ROSSI"_s);

    // A free code typed by hand then saves as typed, and the counter still does not move.
    part<QLineEdit>(window, u"teCodiceCliente"_s)->clear();
    QTest::keyClicks(part<QLineEdit>(window, u"teCodiceCliente"_s), u"00002"_s);
    part<QPushButton>(window, u"btnOk"_s)->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), u"00002"_s);
    EXPECT_EQ(count(u"select count(*) from CLIENTI"_s), 2);
    EXPECT_EQ(counter(), u"5"_s);
}

TEST_F(DetailTest, EditingKeepsTheCodeAndAMissingCustomerIsReported)
{
    addCustomer(u"00001"_s, u"ROSSI"_s);
    TfrmAnagraficaDett window(context());
    // Opening an existing code disables the code edit and the refresh button, so the code cannot
    // change.
    window.ApriCliente(u"00001"_s);
    EXPECT_FALSE(part<QLineEdit>(window, u"teCodiceCliente"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(window, u"btnRefresh"_s)->isEnabled());
    EXPECT_EQ(part<QLineEdit>(window, u"teRagSociale"_s)->text(), u"ROSSI"_s);
    window.show();
    QTest::keyClicks(part<QLineEdit>(window, u"teTelefono"_s), u"02 123"_s);
    part<QPushButton>(window, u"btnOk"_s)->click();
    EXPECT_EQ(testDb.value(u"select TELEFONO from CLIENTI"_s).toString(), u"02 123"_s);
    // Editing hands out no number; the counter still reads 0.
    EXPECT_EQ(counter(), u"0"_s);

    TfrmAnagraficaDett missing(context());
    // An unknown code shows its message while opening, and exec then returns Rejected, leaving the
    // window hidden.
    missing.ApriCliente(u"00099"_s);
    EXPECT_EQ(shownTexts(), QStringList{u"Codice cliente non trovato!"_s});
    EXPECT_EQ(missing.exec(), QDialog::Rejected);
    EXPECT_FALSE(missing.isVisible());
}

// "Annulla", Esc and the close box drop a new customer and the edits of an
// existing one, without a question.
TEST_F(DetailTest, AnnullaEscAndTheCloseBoxDiscardTheEdits)
{
    addCustomer(u"00001"_s, u"ROSSI"_s);
    // Each way of closing is tried on a new customer and on the existing one, after a name has
    // been typed.
    const std::pair<const char *, std::function<void(TfrmAnagraficaDett &)>> ways[] = {
        {"Annulla",
         [](TfrmAnagraficaDett &w) { QTest::mouseClick(part<QPushButton>(w, u"btnCancel"_s), Qt::LeftButton); }},
        {"Esc", [](TfrmAnagraficaDett &w) { QTest::keyClick(part<QLineEdit>(w, u"teRagSociale"_s), Qt::Key_Escape); }},
        {"close box", [](TfrmAnagraficaDett &w) { w.close(); }},
    };
    for (const auto &[name, closeIt] : ways) {
        for (const QString &code : {QString(), u"00001"_s}) {
            SCOPED_TRACE(std::string(name) + (code.isEmpty() ? " new" : " existing"));
            rovenzia::Dialogs::reset();
            TfrmAnagraficaDett window(context());
            window.ApriCliente(code);
            window.show();
            part<QLineEdit>(window, u"teRagSociale"_s)->setFocus();
            QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"BIANCHI"_s);
            closeIt(window);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(window.result(), QDialog::Rejected);
            EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
            // Still one row with the original name: neither the new customer nor the edit was
            // saved.
            EXPECT_EQ(count(u"select count(*) from CLIENTI"_s), 1);
            EXPECT_EQ(testDb.value(u"select RAGIONE_SOCIALE from CLIENTI"_s).toString(), u"ROSSI"_s);
        }
    }
}

TEST_F(DetailTest, CapLooksUpTownAndProvince)
{
    exec(u"insert into COMUNI (CAP, COMUNE, PROVINCIA) values ('20121', 'MILANO', 'MI')"_s);
    // An area row, where xx stands for the last two digits: 20135 has no row of its own and still
    // finds it.
    exec(u"insert into COMUNI (CAP, COMUNE, PROVINCIA) values ('201xx', 'MILANO (ZONA)', 'MI')"_s);
    exec(u"insert into COMUNI (CAP, COMUNE, PROVINCIA) values ('00100', 'ROMA', 'RM')"_s);
    struct Case
    {
        const char *label;
        QString cap, town, province;
        bool found;
    };
    const QList<Case> cases{
        {"exact row", u"00100"_s, u"ROMA"_s, u"RM"_s, true},
        {"area row", u"20135"_s, u"MILANO (ZONA)"_s, u"MI"_s, true},
        {"no row", u"99999"_s, u"PAVIA"_s, u"PV"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TfrmAnagraficaDett window(context());
        window.ApriCliente(QString());
        window.show();
        QApplication::setActiveWindow(&window);
        // Town and province are typed first, so a miss can be seen to leave them as they were.
        QTest::keyClicks(part<QLineEdit>(window, u"teLocalita"_s), u"pavia"_s);
        QTest::keyClicks(part<QLineEdit>(window, u"teProvincia"_s), u"pv"_s);
        part<QLineEdit>(window, u"teCap"_s)->setFocus();
        QTest::keyClicks(part<QLineEdit>(window, u"teCap"_s), c.cap);
        QTest::keyClick(part<QLineEdit>(window, u"teCap"_s), Qt::Key_Return);
        EXPECT_EQ(part<QLineEdit>(window, u"teLocalita"_s)->text(), c.town);
        EXPECT_EQ(part<QLineEdit>(window, u"teProvincia"_s)->text(), c.province);
        EXPECT_TRUE(window.isVisible()); // Enter in the CAP edit does not press "Ok"
        // On a hit, focus moves on to the tax code edit; on a miss it stays on the postal code for
        // correction.
        EXPECT_EQ(QApplication::focusWidget(),
                  c.found ? part<QLineEdit>(window, u"teCF"_s) : part<QLineEdit>(window, u"teCap"_s));
    }
    // Both the exact and the area row exist: one of them fills the town.
    TfrmAnagraficaDett window(context());
    window.ApriCliente(QString());
    window.show();
    QTest::keyClicks(part<QLineEdit>(window, u"teCap"_s), u"20121"_s);
    QTest::keyClick(part<QLineEdit>(window, u"teCap"_s), Qt::Key_Return);
    EXPECT_TRUE(part<QLineEdit>(window, u"teLocalita"_s)->text().startsWith(u"MILANO"_s));
    // At most five characters.
    QTest::keyClicks(part<QLineEdit>(window, u"teCap"_s), u"123"_s);
    // Once five characters are in, further keystrokes are refused, so 123 adds nothing.
    EXPECT_EQ(part<QLineEdit>(window, u"teCap"_s)->text(), u"20121"_s);
}

} // namespace

// ---- two workstations taking customer codes at once

// Run only as a child of the test below: one workstation that creates
// customers through the window as fast as it can, once told to start, and
// prints every code saved, every code it was told another workstation took
// (TOLD) and every other message shown.
TEST(CustomerCodesChild, DISABLED_Workstation)
{
    // All input comes from the environment set by the parent test; without a database path the
    // child stops at once.
    const QString path = qEnvironmentVariable("ROVENZIA_CODES_DB");
    const QString go = qEnvironmentVariable("ROVENZIA_CODES_GO");
    const int customers = qEnvironmentVariableIntValue("ROVENZIA_CODES_COUNT");
    ASSERT_FALSE(path.isEmpty());
    // Scripted dialogs are recorded rather than waited on, so the child never blocks on a message
    // box.
    rovenzia::Dialogs::setScripted(true);
    db::Database database;
    database.setDatabaseName(path);
    database.open();
    rovenzia::AppContext context(database);
    context.openLookups();
    context.applyLoginSetting();
    // READY tells the parent the database is open; it is flushed because stdout is a pipe and
    // would otherwise stay buffered.
    std::printf("READY\n");
    std::fflush(stdout);
    // Waits for the go file for up to 3000 polls of 10 ms, about 30 seconds, so both children
    // start creating customers together.
    for (int i = 0; i < 3000 && !QFileInfo::exists(go); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Each customer gets a fresh window and is saved with only a name, under the proposed code.
    for (int i = 0; i < customers; ++i) {
        TfrmAnagraficaDett window(context);
        window.ApriCliente(QString());
        window.show();
        QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"cliente"_s);
        part<QPushButton>(window, u"btnOk"_s)->click();
        std::printf("CODE %s\n", qPrintable(window.savedCode()));
    }
    // Information messages are printed as TOLD, and every other kind as MESSAGE, which the parent
    // treats as a failure. Newlines are replaced so each message stays on one output line.
    for (const rovenzia::Dialogs::Shown &shown : rovenzia::Dialogs::shownMessages())
        std::printf("%s %s\n", shown.kind == rovenzia::Dialogs::Kind::Information ? "TOLD" : "MESSAGE",
                    qPrintable(QString(shown.text).replace(u'\n', u' ')));
    std::printf("DONE\n");
    std::fflush(stdout);
}

// Two workstations creating customers at the same moment: every customer
// gets a code of its own, nobody sees an error (only, where the code shown
// was taken, the code saved), and the counter ends at the last code handed
// out.
TEST_F(DetailTest, TwoWorkstationsAtOnceGetDifferentCodesWithoutErrors)
{
    constexpr int PerWorkstation = 40;
    setCounter(u"0"_s);
    QTemporaryDir dir;
    const QString go = dir.filePath(u"go"_s);
    // Two children of this same binary run only the disabled workstation test, on the offscreen
    // platform so no display is needed.
    QProcess workstations[2];
    QByteArray output[2];
    for (QProcess &child : workstations) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ROVENZIA_CODES_DB"_s, testDb.path());
        env.insert(u"ROVENZIA_CODES_GO"_s, go);
        env.insert(u"ROVENZIA_CODES_COUNT"_s, QString::number(PerWorkstation));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s,
                     u"--gtest_filter=CustomerCodesChild.DISABLED_Workstation"_s});
        ASSERT_TRUE(child.waitForStarted(10000));
    }
    for (int i = 0; i < 2; ++i) {
        // Polls up to 60 times for 500 ms each for READY, keeping everything read so the later
        // parsing sees the whole output.
        for (int wait = 0; wait < 60 && !output[i].contains("READY"); ++wait) {
            workstations[i].waitForReadyRead(500);
            output[i] += workstations[i].readAllStandardOutput();
        }
        ASSERT_TRUE(output[i].contains("READY")) << output[i].constData();
    }
    // Creating the go file releases both waiting children.
    QFile(go).open(QIODevice::WriteOnly);

    QStringList codes, told;
    for (int i = 0; i < 2; ++i) {
        // Waits up to two minutes per child, then reads the rest of its output.
        ASSERT_TRUE(workstations[i].waitForFinished(120000));
        output[i] += workstations[i].readAllStandardOutput();
        EXPECT_EQ(workstations[i].exitCode(), 0) << output[i].constData();
        EXPECT_TRUE(output[i].contains("DONE")) << output[i].constData();
        EXPECT_FALSE(output[i].contains("MESSAGE")) << output[i].constData();
        for (const QByteArray &line : output[i].split('\n'))
            if (line.startsWith("CODE "))
                codes << QString::fromUtf8(line.mid(5)).trimmed();
            else if (line.startsWith("TOLD "))
                told << QString::fromUtf8(line.mid(5)).trimmed();
    }
    for (const QString &text : told) {
        // Takes the text after the last words and drops the final full stop; that code must be
        // among the codes printed as saved.
        const QString saved = text.section(u"salvato con il codice "_s, 1).chopped(1);
        EXPECT_TRUE(codes.contains(saved)) << text.toStdString();
    }
    // From a counter of 0, eighty distinct non-empty codes, eighty distinct rows and a counter of
    // 80 together show that no code was given twice and none was lost.
    EXPECT_EQ(codes.size(), 2 * PerWorkstation);
    EXPECT_EQ(QSet<QString>(codes.cbegin(), codes.cend()).size(), 2 * PerWorkstation) << codes.join(u' ').toStdString();
    EXPECT_FALSE(codes.contains(QString()));
    EXPECT_EQ(count(u"select count(distinct CODICE_CLIENTE) from CLIENTI"_s), 2 * PerWorkstation);
    EXPECT_EQ(counter(), QString::number(2 * PerWorkstation));
}
