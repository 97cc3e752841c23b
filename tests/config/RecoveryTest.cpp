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
    ASSERT_EQ(w.lblConnDB->text(), u"KO"_s);
    ASSERT_TRUE(QFile::rename(away, testDb.path())); // and comes up later

    context->database().ensureConnected(); // as a module's first query does

    EXPECT_EQ(w.lblConnDB->text(), u"OK"_s);
    EXPECT_TRUE(login().enabled);
    EXPECT_FALSE(login().userConnected);
    EXPECT_TRUE(w.tbMarche->isActive());
}

// After "+" the new row has the focus: digits typed next go into its first
// cell, never into the connection fields.
TEST_F(ConfigTest, ANewLookupRowTakesTheFocusInItsFirstCell)
{
    TfrmConfig &w = connectedWindow();
    w.show();
    QApplication::setActiveWindow(&w);
    w.pgcConfigurazione->setCurrentWidget(w.tbsLarghezza);
    w.DataSetInsert1->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(QApplication::focusWidget(), w.gridLarghezze);
    EXPECT_EQ(w.gridLarghezze->currentIndex().row(), w.gridLarghezze->model()->rowCount() - 1);
    EXPECT_EQ(w.gridLarghezze->currentIndex().column(), 0);
    QTest::keyClicks(QApplication::focusWidget(), u"205"_s);
    EXPECT_TRUE(w.edDatasource->text().isEmpty());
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
    w.edDatasource->setText(u"192.0.2.7"_s);

    rovenzia::Dialogs::queueAnswer(QMessageBox::No);
    w.btnEsci->click();
    EXPECT_TRUE(store.isDamaged(defaultSettingsKey())) << "a No leaves everything as it was";

    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    w.btnEsci->click();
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
    w.pgcConfigurazione->setCurrentWidget(w.tsAzienda);
    ASSERT_TRUE(w.DataSetDelete1->isEnabled());
    w.DataSetDelete1->trigger();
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
    w.cbUseLogin->setChecked(true);
    w.Registra->trigger();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().first().text.contains(u"amministratore con password"_s));
    EXPECT_EQ(testDb.value(u"select USELOGIN from CONFIG"_s).toInt(), 0);
    EXPECT_FALSE(login().enabled);
    EXPECT_TRUE(w.tbConfig->isEditing());
    EXPECT_TRUE(w.cbUseLogin->isChecked());

    testDb.exec(u"update G_UTENTI set PASSWD = :p where COD_UTENTE = 'ADMIN'"_s,
                {{u"p"_s, rovenzia::hashPassword(u"segreta"_s)}});
    w.Registra->trigger();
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
    const QString text = w.edErrors->text();
    EXPECT_TRUE(text.startsWith(u"Impossibile aprire il database \"%1\""_s.arg(missing))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Configurazione"_s));
    try {
        context->database().ensureConnected(); // a module's first query
        FAIL() << "no error";
    } catch (const rovenzia::Error &e) {
        EXPECT_TRUE(e.message().startsWith(u"Impossibile aprire il database"_s)) << e.message().toStdString();
    }
}
