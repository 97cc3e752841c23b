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
    const QString file = store.fileForKey(DefaultSettingsKey());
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
    EXPECT_TRUE(store.isDamaged(DefaultSettingsKey())) << "a No leaves everything as it was";

    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    w.btnEsci->click();
    EXPECT_FALSE(store.isDamaged(DefaultSettingsKey()));
    EXPECT_EQ(ReadSetting(u"Host"_s, QString()), u"192.0.2.7"_s);
    const QStringList backups =
        QDir(QFileInfo(file).absolutePath()).entryList({QFileInfo(file).fileName() + u".danneggiato-*"_s});
    ASSERT_EQ(backups.size(), 1);
    QFile backup(QFileInfo(file).absolutePath() + u'/' + backups.first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("{ danneggiato"));
}
