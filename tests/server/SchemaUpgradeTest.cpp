// A previous version's database on the server: a workstation that starts
// while another holds a set works on it as it is; the next start brings it
// up to date, keeping what the other workstation wrote, and that one goes on
// working over the new schema.
#include "tests/server/ServerFixture.h"
#include "tests/support/EarlierSchema.h"

#include "core/AppContext.h"
#include "database/Database.h"

namespace {

// A workstation starting: the program's connection, the application
// context over it, then the connection opened.
QString startWorkstation(testsupport::ServerDatabase &serverDb)
{
    db::Database database;
    database.setDatabaseName(serverDb.remoteName());
    database.setUserName(u"SYSDBA"_s);
    database.setPassword(serverDb.password());
    rovenzia::AppContext context(database);
    database.open();
    EXPECT_TRUE(context.isConnected());
    const QString version = database.selectValue(u"select DBVER from CONFIG"_s).toString();
    context.disconnectDatabase();
    return version;
}

TEST_F(ServerTest, APreviousVersionsDatabaseIsUpgradedWhenNoWorkstationHoldsASet)
{
    testsupport::useEarlierSchema(serverDb);
    const int key = addSet(u"AB123CD"_s, u"INV"_s, false);
    const QVariantMap set{{u"k"_s, key}};
    serverDb.exec(u"update GOMME set NOTE_DX_POST = 'taglio sul fianco' where ID_TRENO_GOMMA = :k"_s, set);
    auto counter = otherWorkstation();
    ASSERT_EQ(counter->run(u"begin"_s), QStringList{u"OK"_s});
    ASSERT_EQ(counter->run(
                  u"sql update GOMME set NOTE_SX_ANT = 'scritta al banco' where ID_TRENO_GOMMA = %1"_s.arg(key)),
              QStringList{u"OK"_s});

    EXPECT_EQ(startWorkstation(serverDb), u"3.0"_s);

    ASSERT_EQ(counter->run(u"commit"_s), QStringList{u"OK"_s});
    EXPECT_EQ(startWorkstation(serverDb), u"3.1"_s);
    EXPECT_EQ(committed(u"select NOTE_SX_ANT from GOMME where ID_TRENO_GOMMA = :k"_s, set).toString(),
              u"scritta al banco"_s);
    EXPECT_EQ(committed(u"select NOTE_DX_POST from GOMME where ID_TRENO_GOMMA = :k"_s, set).toString(),
              u"taglio sul fianco"_s);
    // The counter, connected all along, writes and reads notes as before.
    EXPECT_EQ(counter->run(u"sql update GOMME set NOTE_DX_ANT = 'dopo' where ID_TRENO_GOMMA = %1"_s.arg(key)),
              QStringList{u"OK"_s});
    EXPECT_EQ(counter->run(u"value select NOTE_SX_ANT from GOMME where ID_TRENO_GOMMA = %1"_s.arg(key)),
              QStringList{u"OK scritta al banco"_s});
    EXPECT_EQ(committed(u"select NOTE_DX_ANT from GOMME where ID_TRENO_GOMMA = :k"_s, set).toString(), u"dopo"_s);
}

} // namespace
