// A previous version's database on the server: a workstation that starts
// while another is connected works on it as it is and is told why; the first
// start with no other workstation connected brings it up to date, keeping
// what the others wrote.
#include "tests/server/ServerFixture.h"
#include "tests/support/EarlierSchema.h"

#include "core/AppContext.h"
#include "database/Database.h"

#include <QTest>

namespace {

const QString PutOff = u"sarà aggiornato quando le altre postazioni avranno chiuso il programma"_s;

// A workstation starting: the program's connection, the application
// context over it, then the connection opened. Gives the version it left.
QString startWorkstation(testsupport::ServerDatabase &serverDb)
{
    db::Database database;
    database.setDatabaseName(serverDb.remoteName());
    database.setUserName(serverDb.userName());
    database.setPassword(serverDb.password());
    rovenzia::AppContext context(database);
    database.open();
    EXPECT_TRUE(context.isConnected());
    const QString version = database.selectValue(u"select DBVER from CONFIG"_s).toString();
    context.disconnectDatabase();
    return version;
}

class SchemaUpgradeOnServer : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        testsupport::useEarlierSchema(serverDb);
        m_set = addSet(u"AB123CD"_s, u"INV"_s, false);
        serverDb.exec(u"update GOMME set NOTE_DX_POST = 'taglio sul fianco' where ID_TRENO_GOMMA = :k"_s, set());
        // This process's own connection is not a workstation of the test.
        context().disconnectDatabase();
    }

    QVariantMap set() const { return {{u"k"_s, m_set}}; }
    QString note(const QString &column)
    {
        return committed(u"select %1 from GOMME where ID_TRENO_GOMMA = :k"_s.arg(column), set()).toString();
    }
    // Waits until the server has let go of the workstations that ended.
    bool nobodyElseConnected()
    {
        return QTest::qWaitFor([this] {
            return committed(u"select count(*) from MON$ATTACHMENTS "
                             "where MON$ATTACHMENT_ID <> current_connection and MON$SYSTEM_FLAG = 0"_s)
                       .toInt()
                   == 0;
        });
    }
    static QStringList putOffMessages()
    {
        QStringList texts;
        for (const auto &shown : rovenzia::Dialogs::shownMessages())
            if (shown.kind == rovenzia::Dialogs::Kind::Information && shown.text.contains(PutOff))
                texts << shown.text;
        return texts;
    }

    int m_set = 0;
};

TEST_F(SchemaUpgradeOnServer, WaitsUntilTheOtherWorkstationsHaveClosedTheProgram)
{
    // Another workstation started first and sits on the main menu, holding
    // nothing: the upgrade is put off all the same, and the user told.
    auto counter = otherWorkstation();
    EXPECT_EQ(startWorkstation(serverDb), u"3.0"_s);
    EXPECT_EQ(putOffMessages().size(), 1) << messages().join(u'|').toStdString();
    EXPECT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();

    // It writes a note and keeps it uncommitted: still put off.
    rovenzia::Dialogs::reset();
    ASSERT_EQ(counter->run(u"begin"_s), QStringList{u"OK"_s});
    ASSERT_EQ(counter->run(
                  u"sql update GOMME set NOTE_SX_ANT = 'scritta al banco' where ID_TRENO_GOMMA = %1"_s.arg(m_set)),
              QStringList{u"OK"_s});
    EXPECT_EQ(startWorkstation(serverDb), u"3.0"_s);
    EXPECT_EQ(putOffMessages().size(), 1);

    // It saves and closes the program: the next start brings the database
    // up to date, without a word, and every note is kept.
    ASSERT_EQ(counter->run(u"commit"_s), QStringList{u"OK"_s});
    counter.reset();
    ASSERT_TRUE(nobodyElseConnected());
    rovenzia::Dialogs::reset();
    EXPECT_EQ(startWorkstation(serverDb), u"3.2"_s);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(note(u"NOTE_SX_ANT"_s), u"scritta al banco"_s);
    EXPECT_EQ(note(u"NOTE_DX_POST"_s), u"taglio sul fianco"_s);
}

// Another user's connection (SYSDBA's isql, a backup) counts too: the
// monitoring tables show it to SYSDBA and to the database's owner, the
// program's user in the owner run.
TEST_F(SchemaUpgradeOnServer, AConnectionOfAnotherUserPutsItOffToo)
{
    db::Database administrator;
    administrator.setDatabaseName(serverDb.remoteName());
    administrator.setUserName(u"SYSDBA"_s);
    administrator.setPassword(server().password());
    administrator.open();
    EXPECT_EQ(startWorkstation(serverDb), u"3.0"_s);
    EXPECT_EQ(putOffMessages().size(), 1) << messages().join(u'|').toStdString();

    administrator.close();
    ASSERT_TRUE(nobodyElseConnected());
    rovenzia::Dialogs::reset();
    EXPECT_EQ(startWorkstation(serverDb), u"3.2"_s);
    EXPECT_EQ(messages(), QStringList());
}

} // namespace
