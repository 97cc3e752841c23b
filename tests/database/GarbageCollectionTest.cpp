// The program stays connected for days: its transactions must not keep the
// oldest snapshot where it was, or every row others update keeps all its
// back versions. Measured with the monitoring tables and fbstat.
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/Statement.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <iostream>

using namespace db;
using testsupport::DatabaseTest;

namespace {

constexpr int Updates = 2000;

struct Counters
{
    qint64 oldestTransaction = 0, oldestActive = 0, oldestSnapshot = 0, next = 0;
};

// The monitoring tables keep one picture per transaction: each look is
// taken by a connection of its own, which sees the others' transactions.
QVector<QVector<QVariant>> monitor(const QString &path, const QString &sql)
{
    Database look;
    look.setDatabaseName(path);
    DataSet rows(look);
    rows.setSql(sql);
    rows.open();
    rows.fetchAll();
    QVector<QVector<QVariant>> result;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QVector<QVariant> values;
        for (int c = 0; c < rows.fieldCount(); ++c)
            values.append(rows.valueAt(r, c));
        result.append(values);
    }
    return result;
}

Counters counters(const QString &path)
{
    const auto rows = monitor(path, QStringLiteral("select MON$OLDEST_TRANSACTION, MON$OLDEST_ACTIVE, "
                                                   "MON$OLDEST_SNAPSHOT, MON$NEXT_TRANSACTION from MON$DATABASE"));
    const QVector<QVariant> &r = rows.at(0);
    return {r[0].toLongLong(), r[1].toLongLong(), r[2].toLongLong(), r[3].toLongLong()};
}

void print(const char *when, const Counters &c)
{
    std::cout << "[ gc ] " << when << ": oldest transaction " << c.oldestTransaction << ", oldest active "
              << c.oldestActive << ", oldest snapshot " << c.oldestSnapshot << ", next transaction " << c.next
              << std::endl;
}

// The transactions a connection holds open.
void printTransactionsOf(const QString &path, Database &database)
{
    const qint64 attachment = database.selectValue(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"))
                                  .toLongLong();
    const auto rows = monitor(path, QStringLiteral("select MON$TRANSACTION_ID, MON$READ_ONLY, MON$ISOLATION_MODE "
                                                   "from MON$TRANSACTIONS where MON$ATTACHMENT_ID = %1")
                                        .arg(attachment));
    for (const auto &r : rows)
        std::cout << "[ gc ]   open transaction of the program " << r[0].toLongLong()
                  << (r[1].toInt() ? " read-only" : " read-write") << ", isolation " << r[2].toInt()
                  << " (2, 3: read committed)" << std::endl;
}

// Back versions of the table's records, as fbstat counts them on the file.
int backVersions(const QString &path, const QString &table)
{
    QProcess stat;
    stat.start(QStringLiteral("fbstat"), {QStringLiteral("-r"), QStringLiteral("-t"), table, path});
    if (!stat.waitForFinished(60000))
        return -1;
    const QString out = QString::fromLocal8Bit(stat.readAllStandardOutput());
    const QRegularExpression versions(QStringLiteral("total versions: (\\d+), max versions: (\\d+)"));
    const QRegularExpressionMatch m = versions.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST_F(DatabaseTest, OldestSnapshotAndBackVersionsFollowTheWorkOfOthers)
{
    testDb.exec(QStringLiteral("create table T_GC (ID integer not null primary key, N integer)"));
    testDb.exec(QStringLiteral("insert into T_GC values (1, 0)"));
    testDb.exec(QStringLiteral("create table T_LIST (ID integer not null primary key, NAME varchar(20))"));
    Statement fill(database());
    fill.prepare(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 3000) do begin "
                                "insert into T_LIST values (:i, 'R' || :i); i = i + 1; end end"),
                 false);
    fill.execute({});

    // The program as a workshop leaves it: a list open with rows still to
    // fetch, and a record posted through it.
    DataSet list(database());
    list.setSql(QStringLiteral("select * from T_LIST order by ID"));
    list.setUpdateTable(QStringLiteral("T_LIST"), {QStringLiteral("ID")});
    list.open();
    list.edit();
    list.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("cambiato"));
    list.post();
    const Counters before = counters(testDb.path());
    print("before", before);

    // Another workstation updates one row 2,000 times, each in its own
    // transaction (its own program: isql).
    QTemporaryFile script;
    ASSERT_TRUE(script.open());
    {
        QTextStream out(&script);
        for (int i = 0; i < Updates; ++i)
            out << "update T_GC set N = N + 1 where ID = 1;\ncommit;\n";
    }
    script.close();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-i"), script.fileName(), testDb.path()});
    ASSERT_TRUE(isql.waitForFinished(300000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().constData();

    // Still connected, still with the list open; the list still fetches.
    list.fetchAll();
    EXPECT_EQ(list.recordCount(), 3000);
    EXPECT_EQ(database().selectValue(QStringLiteral("select N from T_GC")).toInt(), Updates);

    const Counters after = counters(testDb.path());
    print("after", after);
    printTransactionsOf(testDb.path(), database());
    EXPECT_GE(after.next - before.next, Updates);
    // The snapshot follows the work: it is not where it was when the program connected.
    EXPECT_GE(after.oldestSnapshot, after.next - 10);
    EXPECT_GE(after.oldestActive, after.next - 10);

    const int versions = backVersions(testDb.path(), QStringLiteral("T_GC"));
    std::cout << "[ gc ] back versions of the row updated " << Updates << " times: " << versions << std::endl;
    ASSERT_GE(versions, 0) << "fbstat gave no figures";
    EXPECT_LT(versions, 10);
}

} // namespace
