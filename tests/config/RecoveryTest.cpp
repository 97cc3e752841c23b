// What the configuration window does when things are not as they should be:
// a connection opened on demand, a new lookup row and the keyboard, a damaged
// settings file.
#include "tests/config/ConfigFixture.h"

#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// A module opening the database on demand gets the same treatment as the
// start-up: lookups open, the login setting applied, the state shown as OK.
TEST_F(ConfigTest, AConnectionOpenedOnDemandAppliesTheLoginSettingAndShowsOk)
{
    testDb.exec(u"update CONFIG set USELOGIN = 1"_s);
    WriteSetting(u"DatabaseName"_s, testDb.path());
    const QString away = testDb.path() + u".away"_s;
    ASSERT_TRUE(QFile::rename(testDb.path(), away)); // the server is down at start-up
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    w.ConnectDatabase();
    ASSERT_FALSE(w.IsConnected());
    ASSERT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"KO"_s);
    ASSERT_TRUE(QFile::rename(away, testDb.path())); // and comes up later

    context->database().ensureConnected(); // as a module's first query does

    EXPECT_EQ(testsupport::part<QLabel>(w, u"lblConnDB"_s)->text(), u"OK"_s);
    EXPECT_TRUE(login().enabled);
    EXPECT_FALSE(login().userConnected);
    EXPECT_TRUE(w.context().brands()->isActive());
}

// After "+" the new row has the focus: digits typed next go into its first
// cell, never into the connection fields.
TEST_F(ConfigTest, ANewLookupRowTakesTheFocusInItsFirstCell)
{
    TfrmConfig &w = connectedWindow();
    w.show();
    QApplication::setActiveWindow(&w);
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsLarghezza"_s));
    testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(QApplication::focusWidget(), testsupport::part<QTableView>(w, u"gridLarghezze"_s));
    EXPECT_EQ(testsupport::part<QTableView>(w, u"gridLarghezze"_s)->currentIndex().row(),
              testsupport::part<QTableView>(w, u"gridLarghezze"_s)->model()->rowCount() - 1);
    EXPECT_EQ(testsupport::part<QTableView>(w, u"gridLarghezze"_s)->currentIndex().column(), 0);
    QTest::keyClicks(QApplication::focusWidget(), u"205"_s);
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edDatasource"_s)->text().isEmpty());
}

// A damaged settings file no longer traps "Chiudi": the user may replace it
// with the values on screen, and the damaged file stays beside it.
TEST_F(ConfigTest, ADamagedSettingsFileIsReplacedOnRequestAndKeptAsBackup)
{
    const rovenzia::SettingsStore store;
    const QString file = store.fileForKey(defaultSettingsKey());
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{ danneggiato");
    }
    testsupport::part<QLineEdit>(w, u"edDatasource"_s)->setText(u"192.0.2.7"_s);

    rovenzia::Dialogs::queueAnswer(QMessageBox::No);
    testsupport::part<QPushButton>(w, u"btnEsci"_s)->click();
    EXPECT_TRUE(store.isDamaged(defaultSettingsKey())) << "a No leaves everything as it was";

    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<QPushButton>(w, u"btnEsci"_s)->click();
    EXPECT_FALSE(store.isDamaged(defaultSettingsKey()));
    EXPECT_EQ(ReadSetting(u"Host"_s, QString()), u"192.0.2.7"_s);
    const QStringList backups = QDir(QFileInfo(file).absolutePath())
                                    .entryList({QFileInfo(file).fileName() + u".danneggiato-*"_s});
    ASSERT_EQ(backups.size(), 1);
    QFile backup(QFileInfo(file).absolutePath() + u'/' + backups.first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("{ danneggiato"));
}

// The one company row cannot be deleted: nothing would re-create it.
TEST_F(ConfigTest, TheCompanyRowCannotBeDeleted)
{
    TfrmConfig &w = connectedWindow();
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tsAzienda"_s));
    ASSERT_TRUE(testsupport::part<QAction>(w, u"DataSetDelete1"_s)->isEnabled());
    testsupport::part<QAction>(w, u"DataSetDelete1"_s)->trigger();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().first().text.contains(u"non possono essere eliminati"_s));
    EXPECT_EQ(testDb.value(u"select count(*) from CONFIG"_s).toInt(), 1);
}

// Login on with no administrator who has a password would lock everyone out:
// refused with what to do, the tick kept for after the administrator exists.
TEST_F(ConfigTest, LoginCannotBeSwitchedOnWithoutAnAdministratorWithAPassword)
{
    testDb.exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('MARIO', 'Mario', :p, 'N')"_s,
                {{u"p"_s, rovenzia::hashPassword(u"mario"_s)}});
    testDb.exec(u"insert into G_UTENTI (COD_UTENTE, NOME, IS_ADMIN) values ('ADMIN', 'Admin', 'S')"_s);
    TfrmConfig &w = connectedWindow();
    testsupport::part<QCheckBox>(w, u"cbUseLogin"_s)->setChecked(true);
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().first().text.contains(u"amministratore con password"_s));
    EXPECT_EQ(testDb.value(u"select USELOGIN from CONFIG"_s).toInt(), 0);
    EXPECT_FALSE(login().enabled);
    EXPECT_TRUE(w.context().company()->isEditing());
    EXPECT_TRUE(testsupport::part<QCheckBox>(w, u"cbUseLogin"_s)->isChecked());

    testDb.exec(u"update G_UTENTI set PASSWD = :p where COD_UTENTE = 'ADMIN'"_s,
                {{u"p"_s, rovenzia::hashPassword(u"segreta"_s)}});
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_EQ(testDb.value(u"select USELOGIN from CONFIG"_s).toInt(), 1);
    EXPECT_TRUE(login().enabled);
}

// An unreachable database is reported in Italian, naming it and where to fix
// it, with the engine's own text beneath.
TEST_F(ConfigTest, AnUnreachableDatabaseIsReportedInItalianWithWhereToFixIt)
{
    const QString missing = programDir.path() + u"/assente.fdb"_s;
    WriteSetting(u"DatabaseName"_s, missing);
    TfrmConfig &w = newWindow();
    w.LoadSettings();
    w.ConnectDatabase();
    const QString text = testsupport::part<QLineEdit>(w, u"edErrors"_s)->text();
    EXPECT_TRUE(text.startsWith(u"Impossibile aprire il database \"%1\""_s.arg(missing))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Configurazione"_s));
    try {
        context->database().ensureConnected(); // a module's first query
        FAIL() << "no error";
    } catch (const rovenzia::Error &e) {
        EXPECT_TRUE(e.message().startsWith(u"Impossibile aprire il database"_s)) << e.message().toStdString();
    }
}
