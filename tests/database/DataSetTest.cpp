/*
 * Exercises the database layer's DataSet, Statement, StoredProc and UnitOfWork against a live test
 * database, through the DatabaseTest fixture whose database() and testDb give the connection under
 * test and a way to run raw SQL. SetUp builds a small schema of the test's own. addItems fills it
 * in one committed unit, and countInOther reads it through a second connection to show what is
 * really committed. The tests follow a dataset's life: lazy opening, posting with optimistic
 * checks against concurrent changes, refresh, in-memory sorting and filtering, master-detail
 * links, veto hooks and teardown. A parameterised suite drives RefreshDataSet through a table of
 * cases, and two plain tests cover the named-parameter parser and the row store's chunk pool.
 */
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Statement.h"
#include "database/StoredProc.h"
#include "platform/Errors.h"
#include "tests/support/TestDatabase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace db;
using testsupport::DatabaseTest;

namespace {

// Tables of the test's own, so these tests do not depend on the application schema.
class DataSetTest : public DatabaseTest
{
protected:
    // Runs before each test, so every test starts from the same empty table, an unused generator,
    // the trigger and the procedure.
    void SetUp() override
    {
        testDb.exec(QStringLiteral("create table T_ITEM (ID integer not null primary key, NAME varchar(10), "
                                   "NOTE varchar(200), AMOUNT double precision, WHEN_DAY date, PIC blob sub_type 0)"));
        testDb.exec(QStringLiteral("create generator G_ITEM"));
        // Draws a key only when the insert gives none, so rows with an explicit ID bypass the
        // generator and appends that leave ID null get a generated one.
        testDb.exec(QStringLiteral("create trigger T_ITEM_BI for T_ITEM before insert as begin "
                                   "if (new.ID is null) then new.ID = gen_id(G_ITEM, 1); end"));
        // The procedure both returns a value and writes a row keyed X + 1000, so one call checks
        // output parameters and that its write is committed: with X = 21 it returns 42 and inserts
        // ID 1021.
        testDb.exec(QStringLiteral("create procedure P_DOUBLE (X integer) returns (Doubled integer) as begin "
                                   "Doubled = X * 2; insert into T_ITEM (ID, NAME) values (:X + 1000, 'proc'); end"));
    }

    // Inserts IDs 1..count named R1..Rcount through one prepared statement in a single unit; for
    // count 3 the rows are (1,'R1'), (2,'R2') and (3,'R3'), all visible elsewhere only at commit.
    void addItems(int count)
    {
        UnitOfWork unit(database());
        Statement insert(database());
        insert.prepare(QStringLiteral("insert into T_ITEM (ID, NAME) values (:ID, :NAME)"));
        for (int i = 1; i <= count; ++i)
            insert.execute({{QStringLiteral("ID"), i}, {QStringLiteral("NAME"), QStringLiteral("R%1").arg(i)}});
        unit.commit();
    }

    // The other connection sees only committed rows; where is pasted in as raw SQL, so callers
    // pass fixed conditions only.
    int countInOther(Database &other, const QString &where)
    {
        return other.selectValue(QStringLiteral("select count(*) from T_ITEM where ") + where).toInt();
    }
};

// Only real :name markers may become ?, not those in string literals with doubled quotes, quoted
// identifiers or either comment style; the collected names come back upper-cased, in order of
// appearance.
TEST(NamedParameters, SkipsLiteralsQuotedNamesAndComments)
{
    const ParsedSql p = parseNamedParameters(QStringLiteral(
        "select ':no' , \"A:B\" from X -- :comment\n where A = :First and /* :x */ B = :old_Second and C = 'it''s :no'"));
    EXPECT_EQ(p.names, (QStringList{QStringLiteral("FIRST"), QStringLiteral("OLD_SECOND")}));
    // The block comment keeps its :x verbatim while the markers on either side become
    // placeholders.
    EXPECT_TRUE(p.sql.contains(QStringLiteral("A = ? and /* :x */ B = ?")));
    EXPECT_TRUE(p.sql.contains(QStringLiteral("'it''s :no'")));
}

// With 2500 rows a lazy open reads only a first batch, so recordCount starts small and grows as
// the cursor moves.
TEST_F(DataSetTest, FetchesLazilyAndMovesAnywhere)
{
    addItems(2500);
    DataSet ds(database());
    ds.setSql(QStringLiteral("select * from T_ITEM order by ID"));
    ds.open();
    EXPECT_LT(ds.recordCount(), 10) << "opening must not read the whole result";
    EXPECT_EQ(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("R1"));
    // Row numbers are zero-based and fetching runs forward as needed: index 2199 holds ID 2200,
    // since IDs start at 1.
    ASSERT_TRUE(ds.setRecNo(2199));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID")).asInteger(), 2200);
    // Index 2500 is one past the last row, so the move is refused.
    EXPECT_FALSE(ds.setRecNo(2500));
    // last reads the rest of the result, after which recordCount is the full 2500 and the cursor
    // reports eof.
    ds.last();
    EXPECT_EQ(ds.recordCount(), 2500);
    EXPECT_TRUE(ds.eof());
    // 'r17' matches R17 only because case is ignored; it lies at index 16, before the current row,
    // so locate does not only search forward.
    EXPECT_TRUE(ds.locate(QStringLiteral("NAME"), QStringLiteral("r17"), Qt::CaseInsensitive));
    EXPECT_EQ(ds.recNo(), 16);
}

// Each write made outside an explicit unit must commit by itself; the second connection, which
// sees only committed data, checks after every step.
TEST_F(DataSetTest, EveryPostDeleteAndProcedureIsVisibleToAnotherConnectionAtOnce)
{
    auto other = testDb.secondConnection();
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.append();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("nuovo"));
    ds.post();
    // ID was left null, so the trigger filled it; after post the dataset must hold the stored key,
    // not the null it sent.
    const int id = ds[QStringLiteral("ID")].asInteger();
    EXPECT_GT(id, 0) << "the key assigned by the trigger comes back";
    EXPECT_EQ(countInOther(*other, QStringLiteral("NAME = 'nuovo'")), 1);

    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("cambiato"));
    ds.post();
    EXPECT_EQ(countInOther(*other, QStringLiteral("NAME = 'cambiato'")), 1);

    ds.deleteRecord();
    EXPECT_EQ(countInOther(*other, QStringLiteral("1=1")), 0);

    // Procedure and parameter names are given in lower case and matched whatever their case, as
    // both lookups of DOUBLED show.
    StoredProc sp(database(), QStringLiteral("p_double"));
    sp.setParam(QStringLiteral("x"), 21);
    sp.execProc();
    EXPECT_EQ(sp.param(QStringLiteral("DOUBLED")).toInt(), 42);
    EXPECT_EQ(sp.param(QStringLiteral("doubled")).toInt(), 42);
    EXPECT_EQ(countInOther(*other, QStringLiteral("ID = 1021")), 1);
}

// With another connection holding an uncommitted update on row 1, post must fail at once with a
// lock conflict and leave the dataset in edit with the typed value, so the user can retry.
TEST_F(DataSetTest, LockConflictFailsAtOnceAndKeepsTheEdit)
{
    addItems(1);
    auto other = testDb.secondConnection();
    // The unit keeps the other connection's transaction, and with it the row lock, open until
    // commit.
    UnitOfWork hold(*other);
    other->execute(
        QStringLiteral("update T_ITEM set NOTE = 'altro' where ID = 1")); // not committed: the row stays locked

    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("mio"));
    try {
        ds.post();
        FAIL() << "post must fail on the locked row";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds[QStringLiteral("NAME")].asString(), QStringLiteral("mio"));

    // Committing releases the lock, so the retried post goes through.
    hold.commit();
    ds.post();
    auto third = testDb.secondConnection();
    // ds read NOTE as null before 'altro' was committed, so a post writing every column would have
    // cleared it.
    EXPECT_EQ(countInOther(*third, QStringLiteral("NAME = 'mio' and NOTE = 'altro'")), 1)
        << "only the changed column is written: the other connection's note stays";
}

// An update finds its row only while each column it changes holds the value
// read: a value committed elsewhere meanwhile is refused, not overwritten,
// whatever the column's kind; nulls, text blobs, binary blobs and times with
// fractions finer than a millisecond (typed elsewhere) match as read.
TEST_F(DataSetTest, AnUpdateIsRefusedWhenAColumnItChangesWasChangedElsewhere)
{
    // One column for each kind of value the optimistic check must compare: plain and fixed-length
    // text, text and binary blobs, timestamp, time, date, double, float and a two-decimal numeric.
    testDb.exec(QStringLiteral("create table T_READ (ID integer not null primary key, TXT varchar(20), "
                               "NOTE blob sub_type text, PIC blob sub_type 0, AT_TIME timestamp, HOUR_OF time, "
                               "AMOUNT double precision, SMALL float, PRICE numeric(15,2), DAY_OF date, FLAG char(3))"));
    // Each case runs twice: once untouched, once changed by the other connection between edit and
    // post.
    struct Case
    {
        const char *column;
        const char *stored;    // as the row holds it when read
        const char *elsewhere; // what another connection commits meanwhile
        QVariant typed;
    };
    // The null rows check both directions, a null read then set elsewhere and a value read then
    // cleared elsewhere; the two timestamps differ by one millisecond only, and the time literal
    // carries four decimals.
    const Case cases[] = {
        {"TXT", "'uno'", "'due'", QStringLiteral("tre")},
        {"TXT", "null", "'due'", QStringLiteral("tre")},
        {"TXT", "'uno'", "null", QStringLiteral("tre")},
        {"NOTE", "'una nota lunga'", "'una nota diversa'", QStringLiteral("mia")},
        {"NOTE", "null", "'altrove'", QStringLiteral("mia")},
        {"PIC", "x'0102'", "x'0103'", QByteArray("\x01\x04", 2)},
        {"AT_TIME", "'2025-05-07 08:00:00.1234'", "'2025-05-07 08:00:00.1244'",
         QDateTime(QDate(2025, 5, 8), QTime(9, 0))},
        {"HOUR_OF", "'08:00:00.1234'", "'08:00:01'", QTime(9, 0)},
        {"AMOUNT", "0.1", "0.2", 0.3},
        {"SMALL", "1.1", "1.2", 1.3},
        {"PRICE", "12.34", "12.35", 12.36},
        {"DAY_OF", "'2025-05-07'", "'2025-05-08'", QDate(2025, 5, 9)},
        {"FLAG", "'S'", "'N'", QStringLiteral("X")},
    };
    auto other = testDb.secondConnection();
    int id = 0;
    // Each pass takes a fresh ID, so no case touches another case's row: 13 cases run twice use
    // IDs 1 to 26.
    for (const Case &c : cases) {
        for (const bool changedElsewhere : {false, true}) {
            ++id;
            const QString column = QString::fromLatin1(c.column);
            SCOPED_TRACE(column.toStdString() + " " + c.stored + (changedElsewhere ? " changed elsewhere" : ""));
            // The stored literal is pasted into the SQL so the row holds exactly that
            // representation, fractions included.
            testDb.exec(QStringLiteral("insert into T_READ (ID, %1) values (%2, %3)")
                            .arg(column)
                            .arg(id)
                            .arg(QString::fromLatin1(c.stored)));
            DataSet ds(database());
            ds.setSql(QStringLiteral("select * from T_READ where ID = :ID"));
            // Naming the table and its key column lets the dataset write back a row it read
            // through a query.
            ds.setUpdateTable(QStringLiteral("T_READ"), {QStringLiteral("ID")});
            ds.setParam(QStringLiteral("ID"), id);
            ds.open();
            ds.edit();
            ds[column].setValue(c.typed);
            // The other connection's update commits on its own, after the dataset read the row and
            // entered edit, so the dataset's copy of that column is stale.
            if (changedElsewhere)
                other->execute(QStringLiteral("update T_READ set %1 = %2 where ID = %3")
                                   .arg(column, QString::fromLatin1(c.elsewhere))
                                   .arg(id));
            // "is not distinct from" treats two nulls as equal, so the check holds when the value
            // set elsewhere is null.
            const QString stillElsewhere = QStringLiteral("ID = %1 and %2 is not distinct from %3")
                                               .arg(id)
                                               .arg(column, QString::fromLatin1(c.elsewhere));
            if (!changedElsewhere) {
                EXPECT_NO_THROW(ds.post());
                EXPECT_EQ(ds.state(), DataSetState::Browse);
                // The stored value is compared with the dataset's own value bound as a parameter,
                // so the check does not depend on how the typed value was converted for storage.
                EXPECT_EQ(other->selectValue(QStringLiteral("select count(*) from T_READ where ID = %1 and %2 is not "
                                                            "distinct from :V")
                                                 .arg(id)
                                                 .arg(column),
                                             {{QStringLiteral("V"), ds[column].value()}})
                              .toInt(),
                          1);
                continue;
            }
            // The update must match no row, which is reported as the record being gone, and the
            // dataset keeps both its edit state and the typed value.
            try {
                ds.post();
                ADD_FAILURE() << "the other connection's value was overwritten";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.isRecordGone()) << e.message().toStdString();
            }
            EXPECT_EQ(ds.state(), DataSetState::Edit);
            EXPECT_TRUE(ds[column].value() == c.typed) << "the typed value stays";
            EXPECT_EQ(other->selectValue(QStringLiteral("select count(*) from T_READ where ") + stillElsewhere).toInt(),
                      1);
        }
    }
}

// A value a trigger rewords on save is what the dataset then holds, so the
// next edit of the same record is not taken for a change made elsewhere.
TEST_F(DataSetTest, AValueATriggerRewordsIsHeldAsStored)
{
    // The before-update trigger upper-cases the text, so what is stored differs from what was
    // posted.
    testDb.exec(QStringLiteral("create table T_UPPER (ID integer not null primary key, TXT varchar(20))"));
    testDb.exec(QStringLiteral("create trigger T_UPPER_BU for T_UPPER before update as begin "
                               "new.TXT = upper(new.TXT); end"));
    testDb.exec(QStringLiteral("insert into T_UPPER (ID, TXT) values (1, 'UNO')"));
    DataSet ds(database());
    ds.setSql(QStringLiteral("select * from T_UPPER"));
    ds.setUpdateTable(QStringLiteral("T_UPPER"), {QStringLiteral("ID")});
    ds.open();
    // The second pass would be refused by the optimistic check if the dataset still held 'due'
    // rather than the stored 'DUE'.
    for (const QString &typed : {QStringLiteral("due"), QStringLiteral("tre")}) {
        ds.edit();
        ds[QStringLiteral("TXT")].setValue(typed);
        ASSERT_NO_THROW(ds.post()) << typed.toStdString();
        EXPECT_EQ(ds[QStringLiteral("TXT")].asString(), typed.toUpper());
    }
    EXPECT_EQ(testDb.value(QStringLiteral("select TXT from T_UPPER")).toString(), QStringLiteral("TRE"));
}

// Quotes, LIKE wildcards, an SQL fragment and accented letters must all be stored and matched as
// bound data.
TEST_F(DataSetTest, ValuesAreDataNeverSql)
{
    const QStringList names = {QStringLiteral("D'Angelo"), QStringLiteral("50%"), QStringLiteral("a_b"),
                               QStringLiteral("x'); drop table T_ITEM; --"), QStringLiteral("àèìòù")};
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    for (const QString &n : names) {
        ds.append();
        ds[QStringLiteral("NOTE")].setValue(n);
        ds.post();
    }
    DataSet q(database());
    // The pattern is bound too, so % and _ act as LIKE wildcards while quotes stay literal: '%'%'
    // matches D'Angelo and the drop-table text, '_0%' matches only 50%.
    q.setSql(QStringLiteral("select NOTE from T_ITEM where NOTE like :P"));
    struct Case
    {
        QString pattern;
        int expected;
    } cases[] = {{QStringLiteral("D'Angelo"), 1}, {QStringLiteral("%'%"), 2},          {QStringLiteral("a_b"), 1},
                 {QStringLiteral("_0%"), 1},      {QStringLiteral("%drop table%"), 1}, {QStringLiteral("àèìòù"), 1}};
    for (const Case &c : cases) {
        // Closed before each new parameter, so that open runs the query again with it.
        q.close();
        q.setParam(QStringLiteral("P"), c.pattern);
        q.open();
        // fetchAll makes recordCount cover the whole result, not just the first batch.
        q.fetchAll();
        EXPECT_EQ(q.recordCount(), c.expected) << c.pattern.toStdString();
    }
    // The text that looks like SQL did nothing: all five inserted rows are still in the table.
    EXPECT_EQ(testDb.value(QStringLiteral("select count(*) from T_ITEM")).toInt(), names.size());
}

TEST_F(DataSetTest, CancelledAppendReturnsToThePreviousRecord)
{
    addItems(3);
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.setRecNo(1);
    ds.append();
    ds.cancel();
    EXPECT_EQ(ds.recNo(), 1);
    // The cancelled new row is discarded and the cursor goes back to index 1, ID 2, not to the end
    // of the list.
    EXPECT_EQ(ds[QStringLiteral("ID")].asInteger(), 2);
}

TEST_F(DataSetTest, TextIsCutToTheColumnSize)
{
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.append();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("abcdefghijKLMNOP"));
    // setValue cuts the text to NAME's declared size of 10, so the post stores the cut value
    // instead of failing.
    EXPECT_EQ(ds[QStringLiteral("NAME")].size(), 10);
    EXPECT_EQ(ds[QStringLiteral("NAME")].asString(), QStringLiteral("abcdefghij"));
    ds.post();
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM")).toString(), QStringLiteral("abcdefghij"));
}

TEST_F(DataSetTest, RequiredFieldsAreChecked)
{
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    // Required fields match whatever the case ('name' against NAME); a null string counts as
    // missing, and the refused post leaves the dataset in insert.
    ds.setRequiredFields({QStringLiteral("name")});
    ds.open();
    ds.append();
    ds[QStringLiteral("NAME")].setValue(QString());
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("ok"));
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST_F(DataSetTest, NoKeyCollisionAfterExplicitKeys)
{
    addItems(5); // keys 1..5 given explicitly
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    // The failed post must keep the insert open, so setting an explicit ID, which the trigger
    // leaves alone, lets the second post succeed.
    ds.append();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("auto"));
    // The test trigger is naive on purpose: the application's triggers jump
    // past the maximum. Here the generator starts at 0, so 1 collides.
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds[QStringLiteral("ID")].setValue(99);
    ds.post();
    EXPECT_EQ(ds[QStringLiteral("ID")].asInteger(), 99);
}

TEST_F(DataSetTest, BlobsAndDatesRoundTrip)
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.append(static_cast<char>(i * 7));
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.append();
    ds[QStringLiteral("PIC")].setValue(bytes);
    ds[QStringLiteral("WHEN_DAY")].setValue(QDate(2024, 3, 5));
    // The comma is read as the decimal separator: '2,5' becomes 2.5.
    ds[QStringLiteral("AMOUNT")].setValue(QStringLiteral("2,5"));
    try { // a text that is no number is refused, not stored as 0
        // The refused text leaves AMOUNT at the 2.5 set before, which is what the reread checks.
        ds[QStringLiteral("AMOUNT")].setValue(QStringLiteral("2,5 euro"));
        ADD_FAILURE() << "accepted";
    } catch (const rovenzia::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'2,5 euro' non è un valore in virgola mobile valido"));
    }
    ds.post();
    DataSet again(database());
    again.setSql(QStringLiteral("select * from T_ITEM"));
    again.open();
    EXPECT_EQ(again[QStringLiteral("PIC")].asBytes(), bytes);
    EXPECT_EQ(again[QStringLiteral("WHEN_DAY")].asDate(), QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(again[QStringLiteral("AMOUNT")].asFloat(), 2.5);
}

// Typed text reaching a number field: a number is taken, a blank clears the
// field, anything else is refused with the conversion message and the field
// keeps its value.
TEST_F(DataSetTest, NumberFieldsTakeTypedText)
{
    testDb.exec(QStringLiteral("create table T_NUMBERS (ID integer not null primary key, QTY integer, "
                               "BIG bigint, AMOUNT double precision)"));
    // Each case first sets the field to 7, so a refusal can be seen to leave it unchanged.
    struct Case
    {
        const char *field;
        QString text;
        QVariant stored; // null: cleared (or refused, with a message)
        QString message;
    };
    const QString notInteger = QStringLiteral("'%1' non è un valore intero valido");
    const QString notDecimal = QStringLiteral("'%1' non è un valore in virgola mobile valido");
    // Integers take surrounding spaces but no comma, 9000000000 needs more than 32 bits, and empty
    // text clears the field instead of failing.
    const Case cases[] = {
        {"QTY", QStringLiteral(" 12 "), 12, {}},
        {"QTY", QStringLiteral(""), {}, {}},
        {"QTY", QStringLiteral("abc"), {}, notInteger.arg(QStringLiteral("abc"))},
        {"QTY", QStringLiteral("2,5"), {}, notInteger.arg(QStringLiteral("2,5"))},
        {"BIG", QStringLiteral("9000000000"), Q_INT64_C(9000000000), {}},
        {"BIG", QStringLiteral("9 miliardi"), {}, notInteger.arg(QStringLiteral("9 miliardi"))},
        {"AMOUNT", QStringLiteral("2,5"), 2.5, {}},
        {"AMOUNT", QStringLiteral("2,5 euro"), {}, notDecimal.arg(QStringLiteral("2,5 euro"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.text.toStdString() + "'");
        DataSet ds(database());
        ds.setTableName(QStringLiteral("T_NUMBERS"));
        ds.open();
        ds.append();
        ds[QStringLiteral("ID")].setValue(1);
        ds[QString::fromLatin1(c.field)].setValue(7);
        try {
            ds[QString::fromLatin1(c.field)].setValue(c.text);
            EXPECT_TRUE(c.message.isEmpty()) << "accepted";
            if (c.stored.isNull())
                EXPECT_TRUE(ds[QString::fromLatin1(c.field)].isNull());
            else
                EXPECT_EQ(ds[QString::fromLatin1(c.field)].value().toDouble(), c.stored.toDouble());
        } catch (const rovenzia::Error &e) {
            EXPECT_EQ(e.message(), c.message);
            // On refusal the field still holds the 7 set before the attempt.
            EXPECT_EQ(ds[QString::fromLatin1(c.field)].value().toInt(), 7);
        }
        // Cancel drops the unposted insert, so the next case can use ID 1 again.
        ds.cancel();
    }
}

// One prepared statement run over rows whose values change kind, length and
// nullness from row to row, as an import does: each row stores its own values.
TEST_F(DataSetTest, OneStatementTakesRowsOfEveryShape)
{
    const QString longNote(150, u'è');
    const QByteArray picture(5000, 'p');
    // Each column changes kind between rows: AMOUNT as double, int and text, WHEN_DAY as date and
    // text, and row 2 is null throughout; row 4's 12-character name does not fit NAME's 10, so the
    // statement refuses it and must still serve the rows after it.
    struct Row
    {
        QVariant name, note, amount, day, pic;
        bool refused;
    } rows[] = {
        {QStringLiteral("uno"), longNote, 2.5, QDate(2024, 3, 5), picture, false},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false},
        {QStringLiteral("àèìòù"), QStringLiteral("x"), 7, QStringLiteral("2024-03-06"), QByteArray("ab"), false},
        {QStringLiteral("troppo lungo"), QStringLiteral("y"), 1.0, QDate(2024, 3, 7), QVariant(), true},
        {QStringLiteral("due"), QString(), QStringLiteral("3.25"), QDate(2024, 3, 8), QVariant(), false},
        {QStringLiteral("tre"), longNote, 4.5, QVariant(), picture, false},
    };
    UnitOfWork unit(database());
    Statement insert(database());
    insert.prepare(QStringLiteral("insert into T_ITEM (ID, NAME, NOTE, AMOUNT, WHEN_DAY, PIC) "
                                  "values (:ID, :NAME, :NOTE, :AMOUNT, :WHEN_DAY, :PIC)"));
    int id = 0;
    for (const Row &r : rows) {
        // Keys as callers write them: exact, or in another case.
        ++id;
        // Odd IDs use the key "ID", even ones "id", and NOTE is given as "Note", so parameter
        // names must match whatever their case.
        const QVariantMap params = {{id % 2 ? QStringLiteral("ID") : QStringLiteral("id"), id},
                                    {QStringLiteral("NAME"), r.name},
                                    {QStringLiteral("Note"), r.note},
                                    {QStringLiteral("AMOUNT"), r.amount},
                                    {QStringLiteral("WHEN_DAY"), r.day},
                                    {QStringLiteral("PIC"), r.pic}};
        // A refused row fails alone; the unit stays usable and the rows after it commit with it.
        if (r.refused)
            EXPECT_THROW(insert.execute(params), DbError) << id;
        else
            insert.execute(params);
    }
    unit.commit();

    DataSet stored(database());
    stored.setSql(QStringLiteral("select * from T_ITEM order by ID"));
    stored.open();
    id = 0;
    // Walks the stored rows in ID order, skipping ID 4, which was refused and has no row.
    for (const Row &r : rows) {
        ++id;
        if (r.refused)
            continue;
        ASSERT_FALSE(stored.eof());
        EXPECT_EQ(stored[QStringLiteral("ID")].asInteger(), id);
        // A null name must come back as a null value, not as an empty string.
        EXPECT_EQ(stored[QStringLiteral("NAME")].value(), r.name.isNull() ? QVariant() : r.name) << id;
        EXPECT_EQ(stored[QStringLiteral("NOTE")].asString(), r.note.toString()) << id;
        EXPECT_EQ(stored[QStringLiteral("AMOUNT")].isNull(), r.amount.isNull()) << id;
        EXPECT_DOUBLE_EQ(stored[QStringLiteral("AMOUNT")].asFloat(), r.amount.toDouble()) << id;
        EXPECT_EQ(stored[QStringLiteral("WHEN_DAY")].asDate(), r.day.toDate()) << id;
        EXPECT_EQ(stored[QStringLiteral("PIC")].asBytes(), r.pic.toByteArray()) << id;
        stored.next();
    }
    EXPECT_TRUE(stored.eof());
}

// dateTimePartsAt reads a cell's Julian day and milliseconds since midnight from a row index; it
// returns false for a null cell or a column that is no date or time.
TEST_F(DataSetTest, DateTimePartsWithoutADateTime)
{
    testDb.exec(
        QStringLiteral("create table T_WHEN (ID integer not null primary key, AT_TIME timestamp, AT_DAY date)"));
    testDb.exec(QStringLiteral("insert into T_WHEN values (1, '2025-05-07 09:30:15', '2024-02-29')"));
    testDb.exec(QStringLiteral("insert into T_WHEN values (2, null, null)"));
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_WHEN"));
    ds.open();
    ds.fetchAll();
    const int at = ds.fieldIndex(QStringLiteral("AT_TIME"));
    const int day = ds.fieldIndex(QStringLiteral("AT_DAY"));
    // Sentinel values of -1 show that the outputs are written on success.
    qint64 julian = -1;
    int msecs = -1;
    ASSERT_TRUE(ds.dateTimePartsAt(0, at, &julian, &msecs));
    EXPECT_EQ(julian, QDate(2025, 5, 7).toJulianDay());
    EXPECT_EQ(msecs, QTime(9, 30, 15).msecsSinceStartOfDay());
    ASSERT_TRUE(ds.dateTimePartsAt(0, day, &julian, &msecs));
    EXPECT_EQ(julian, QDate(2024, 2, 29).toJulianDay());
    // A date column gives midnight, 0 milliseconds.
    EXPECT_EQ(msecs, 0);
    EXPECT_FALSE(ds.dateTimePartsAt(1, at, &julian, &msecs));
    EXPECT_FALSE(ds.dateTimePartsAt(0, ds.fieldIndex(QStringLiteral("ID")), &julian, &msecs));
    // The row being edited gives its edit buffer.
    ds.edit();
    ds[QStringLiteral("AT_TIME")].setValue(QDateTime(QDate(2030, 1, 2), QTime(23, 59, 59)));
    // The edited value is read back though the row is not yet posted.
    ASSERT_TRUE(ds.dateTimePartsAt(0, at, &julian, &msecs));
    EXPECT_EQ(julian, QDate(2030, 1, 2).toJulianDay());
    EXPECT_EQ(msecs, QTime(23, 59, 59).msecsSinceStartOfDay());
    ds.cancel();
}

// A unit is all or nothing: after a failure none of its statements remain, and before commit none
// is visible elsewhere.
TEST_F(DataSetTest, UnitOfWorkIsAllOrNothing)
{
    auto other = testDb.secondConnection();
    try {
        UnitOfWork unit(database());
        database().execute(QStringLiteral("insert into T_ITEM (ID, NAME) values (1, 'uno')"));
        // Duplicate ID 1 raises a unique violation, so commit is never reached and the first
        // insert is not kept.
        database().execute(QStringLiteral("insert into T_ITEM (ID, NAME) values (1, 'dup')")); // fails
        unit.commit();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
    }
    EXPECT_EQ(testDb.value(QStringLiteral("select count(*) from T_ITEM")).toInt(), 0);
    {
        UnitOfWork unit(database());
        database().execute(QStringLiteral("insert into T_ITEM (ID, NAME) values (1, 'uno')"));
        database().execute(QStringLiteral("insert into T_ITEM (ID, NAME) values (2, 'due')"));
        EXPECT_EQ(countInOther(*other, QStringLiteral("1=1")), 0) << "nothing is committed before the end";
        unit.commit();
    }
    EXPECT_EQ(countInOther(*other, QStringLiteral("1=1")), 2);
}

// The defaults let most cases list only the first five fields; an expectedRow of -1 skips the
// row-index check.
struct RefreshCase
{
    const char *name;
    int rows;
    int standOn;             // -1: empty before
    QString change;          // SQL run before the refresh
    int expectedId;          // -1: empty after
    bool keyed = false;      // the dataset knows its key field
    bool descending = false; // sorted by the key, descending, before the refresh
    int expectedRow = -1;    // where the record stands after, when checked
};

// Names the case in gtest's output instead of dumping its bytes.
void PrintTo(const RefreshCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefreshDataSetTest : public DataSetTest, public ::testing::WithParamInterface<RefreshCase>
{
};

TEST_P(RefreshDataSetTest, GoesBackToTheSamePosition)
{
    const RefreshCase c = GetParam();
    if (c.rows > 0)
        addItems(c.rows);
    DataSet ds(database());
    ds.setSql(QStringLiteral("select * from T_ITEM order by ID"));
    if (c.keyed)
        ds.setKeyFields({QStringLiteral("id")});
    ds.open();
    if (c.descending)
        ds.sortRows(QStringLiteral("ID"), false);
    if (c.standOn >= 0) {
        ASSERT_TRUE(ds.setRecNo(c.standOn));
    }
    // The change runs on the dataset's own connection after open, so only the refresh can show it.
    if (!c.change.isEmpty())
        database().execute(c.change);
    RefreshDataSet(ds);
    if (c.expectedId < 0) {
        EXPECT_EQ(ds.recordCount(), 0);
    } else {
        EXPECT_EQ(ds[QStringLiteral("ID")].asInteger(), c.expectedId);
    }
    if (c.expectedRow >= 0) {
        EXPECT_EQ(ds.recNo(), c.expectedRow);
    }
    if (c.descending) {
        ds.fetchAll();
        // The whole refreshed result must stay strictly descending.
        for (int row = 1; row < ds.recordCount(); ++row)
            EXPECT_GT(ds.valueAt(row - 1, QStringLiteral("ID")).toInt(), ds.valueAt(row, QStringLiteral("ID")).toInt());
    }
}

// By position, index 4 held ID 5, and after ID 2 goes it holds ID 6; a position past the end
// clamps to the last of three rows, ID 3. By key, a lost ID 5 gives way to 6, a lost last ID 10 to
// 9, and when IDs 4 to 6 all go the position fallback lands on ID 8. Sorted descending, standing
// on ID 8 at index 2, inserting 11 moves it to index 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshDataSetTest,
    ::testing::Values(RefreshCase{"OnTheFifthAfterTheSecondWentStandsOnTheFormerSixth", 10, 4,
                                  QStringLiteral("delete from T_ITEM where ID = 2"), 6},
                      RefreshCase{"OnTheEighthOfAResultOfThreeStandsOnTheThird", 10, 7,
                                  QStringLiteral("delete from T_ITEM where ID > 3"), 3},
                      RefreshCase{"EmptyBeforeStandsOnTheFirstRow", 0, -1,
                                  QStringLiteral("insert into T_ITEM (ID) values (7)"), 7},
                      RefreshCase{"EmptyAfterGivesNoError", 4, 2, QStringLiteral("delete from T_ITEM"), -1},
                      RefreshCase{"ByKeyStaysOnTheSameRecordWhenOneBeforeWent", 10, 4,
                                  QStringLiteral("delete from T_ITEM where ID = 2"), 5, true},
                      RefreshCase{"ByKeyADeletedRecordGivesWayToTheNextShown", 10, 4,
                                  QStringLiteral("delete from T_ITEM where ID = 5"), 6, true},
                      RefreshCase{"ByKeyTheLastDeletedGivesWayToThePrevious", 10, 9,
                                  QStringLiteral("delete from T_ITEM where ID = 10"), 9, true},
                      RefreshCase{"ByKeyNeitherFoundFallsBackToThePosition", 10, 4,
                                  QStringLiteral("delete from T_ITEM where ID between 4 and 6"), 8, true},
                      RefreshCase{"TheOrderShownOutlivesTheRefresh", 10, 2,
                                  QStringLiteral("insert into T_ITEM (ID) values (11)"), 8, true, true, 3},
                      RefreshCase{"NextShownInTheOrderShown", 10, 2, QStringLiteral("delete from T_ITEM where ID = 8"),
                                  7, true, true, 2}),
    [](const ::testing::TestParamInfo<RefreshCase> &info) { return std::string(info.param.name); });

TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    addItems(3);
    DataSet master(database());
    master.setSql(QStringLiteral("select ID from T_ITEM order by ID"));
    DataSet detail(database());
    detail.setSql(QStringLiteral("select NAME from T_ITEM where ID = :ID"));
    // Once linked, the detail's :ID follows the master's current record, and moving the master
    // runs the detail again for the new row.
    detail.setMaster(&master);
    master.open();
    detail.open();
    EXPECT_EQ(detail[QStringLiteral("NAME")].asString(), QStringLiteral("R1"));
    master.next();
    EXPECT_EQ(detail[QStringLiteral("NAME")].asString(), QStringLiteral("R2"));
}

// Every named parameter must be given before running; the error names the missing one, upper-cased
// as the parser stores it.
TEST_F(DataSetTest, AParameterLeftWithoutAValueIsAnErrorThatNamesIt)
{
    addItems(3);
    DataSet ds(database());
    ds.setSql(QStringLiteral("select * from T_ITEM where ID = :Wanted or NAME = :Other"));
    ds.setParam(QStringLiteral("wanted"), 2);
    try {
        ds.open();
        FAIL() << "opened with :Other unset";
    } catch (const rovenzia::ProgrammingError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("OTHER"))) << e.what();
    }
    // Null counts as a given value, so the query runs and matches only ID 2, since NAME = null is
    // never true.
    ds.setParam(QStringLiteral("other"), QVariant()); // null is a value
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    // Direct execute keeps the same rule: the unset :N refuses the update before any row changes.
    EXPECT_THROW(database().execute(QStringLiteral("update T_ITEM set NAME = :N where ID = 1")),
                 rovenzia::ProgrammingError);
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM where ID = 1")).toString(), QStringLiteral("R1"));
}

// Misuse raises ProgrammingError, which is caught as std::logic_error and not as the application's
// Error, so it never appears as a user message.
TEST_F(DataSetTest, MisuseIsAProgrammingErrorNotAMessageForTheUser)
{
    addItems(1);
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NO_SUCH_FIELD")), rovenzia::ProgrammingError);
    // Setting a field outside edit or insert is misuse.
    EXPECT_THROW(ds[QStringLiteral("NAME")].setValue(QStringLiteral("x")), rovenzia::ProgrammingError) << "not in edit";
    try {
        ds.fieldByName(QStringLiteral("NO_SUCH_FIELD"));
    } catch (const rovenzia::Error &) {
        FAIL() << "shown to the user as one of the application's messages";
    } catch (const std::logic_error &) {
    }
}

TEST_F(DataSetTest, ADataSetThatOutlivesItsDatabaseSaysSo)
{
    addItems(2);
    auto other = testDb.secondConnection();
    auto ds = std::make_unique<DataSet>(*other);
    ds->setSql(QStringLiteral("select * from T_ITEM"));
    ds->open();
    // Destroys the second connection while ds is still open on it.
    other.reset();
    EXPECT_FALSE(ds->isActive());
    EXPECT_THROW(ds->open(), rovenzia::ProgrammingError);
    EXPECT_THROW(ds->database(), rovenzia::ProgrammingError);
    ds.reset(); // and goes without touching the freed connection
}

// The veto hooks run on every path that would post: post, moving, close, refresh, sort and append
// each ask once, six times in all, and each refusal throws SilentAbort, leaving the state,
// position and typed value untouched.
TEST_F(DataSetTest, VetoHooksRefuseAPostAndADeleteOnEveryPath)
{
    addItems(3);
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    bool allow = false;
    int asked = 0;
    ds.setBeforePost([&](DataSet &) {
        ++asked;
        return allow;
    });
    ds.setBeforeDelete([&](DataSet &) { return allow; });
    // posted counts successful posts only.
    QSignalSpy posted(&ds, &DataSet::posted);

    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("nuovo"));
    EXPECT_THROW(ds.post(), rovenzia::SilentAbort);
    EXPECT_THROW(ds.next(), rovenzia::SilentAbort) << "moving posts too";
    EXPECT_THROW(ds.close(), rovenzia::SilentAbort) << "closing posts too";
    EXPECT_THROW(RefreshDataSet(ds), rovenzia::SilentAbort);
    EXPECT_THROW(ds.sortRows(QStringLiteral("NAME"), false), rovenzia::SilentAbort);
    EXPECT_THROW(ds.append(), rovenzia::SilentAbort);
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds[QStringLiteral("NAME")].asString(), QStringLiteral("nuovo"));
    EXPECT_EQ(posted.count(), 0);
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM where ID = 1")).toString(), QStringLiteral("R1"));

    allow = true;
    // With the hook now allowing, moving off the row posts the edit and emits posted once.
    ds.next();
    EXPECT_EQ(posted.count(), 1);
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM where ID = 1")).toString(), QStringLiteral("nuovo"));
    allow = false;
    // The refused delete leaves all three rows in the table.
    EXPECT_THROW(ds.deleteRecord(), rovenzia::SilentAbort);
    EXPECT_EQ(testDb.value(QStringLiteral("select count(*) from T_ITEM")).toInt(), 3);
}

TEST_F(DataSetTest, AppendDuringAnEditPostsTheEditOnItsOwnRow)
{
    addItems(3);
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.setRecNo(1);
    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("due"));
    // Appending while editing first posts the edit to its own row, index 1 (ID 2), then opens the
    // new row at the end.
    ds.append();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.valueAt(1, QStringLiteral("NAME")).toString(), QStringLiteral("due"));
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM where ID = 2")).toString(), QStringLiteral("due"));
    ds[QStringLiteral("ID")].setValue(4);
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("quattro"));
    ds.post();
    // The new record becomes index 3, after the three existing rows.
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.valueAt(3, QStringLiteral("NAME")).toString(), QStringLiteral("quattro"));
    EXPECT_EQ(testDb.value(QStringLiteral("select count(*) from T_ITEM")).toInt(), 4);
}

TEST_F(DataSetTest, ClosingPostsTheUsersEditAndDropsAnUntouchedNewRecord)
{
    addItems(2);
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    // Sets a default in every new record; a value set here does not mark the record modified.
    QObject::connect(&ds, &DataSet::newRecord, &ds,
                     [&ds] { ds[QStringLiteral("NOTE")].setValue(QStringLiteral("default")); });
    ds.open();
    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("tenuto"));
    // Close posts the pending edit before closing.
    ds.close();
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM where ID = 1")).toString(),
              QStringLiteral("tenuto"));
    ds.open();
    ds.append(); // only the default: nothing of the user's
    EXPECT_FALSE(ds.isModified());
    // The refresh discards the untouched new record rather than inserting it, so the table keeps
    // its two rows.
    RefreshDataSet(ds);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(testDb.value(QStringLiteral("select count(*) from T_ITEM")).toInt(), 2);
}

TEST_F(DataSetTest, SortKeepsTheCurrentRecordAndPutsNullsFirst)
{
    addItems(5);
    // ID 4 keeps a null NOTE, which must sort first.
    database().execute(QStringLiteral("update T_ITEM set NOTE = case ID when 1 then 'perché' when 2 then 'Zeta' "
                                      "when 3 then 'alfa' when 5 then 'perche' end"));
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    ds.setRecNo(2); // ID 3
    ds.sortRows(QStringLiteral("NOTE"), true);
    QList<int> ids;
    for (int r = 0; r < ds.recordCount(); ++r)
        ids.append(ds.valueAt(r, QStringLiteral("ID")).toInt());
    // Case is ignored, so Zeta comes last, and the unaccented "perche" comes before "perché"; the
    // current record, ID 3, stays current after the sort.
    EXPECT_EQ(ids, (QList<int>{4, 3, 5, 1, 2}));
    EXPECT_EQ(ds[QStringLiteral("ID")].asInteger(), 3);
    // Sorting again by ID descending keeps ID 3 current, now at index 2 of 5, 4, 3, 2, 1.
    ds.sortRows(QStringLiteral("ID"), false);
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("ID")).toInt(), 5);
    EXPECT_EQ(ds[QStringLiteral("ID")].asInteger(), 3);
    EXPECT_EQ(ds.valueAt(2, QStringLiteral("NOTE")).toString(), QStringLiteral("alfa"));
    EXPECT_THROW(ds.sortRows(QStringLiteral("NO_SUCH_FIELD"), true), rovenzia::ProgrammingError);
}

// Rows a filter hides stay in their places: edits, inserts and deletes on
// the rows shown land where they belong in the whole list.
TEST_F(DataSetTest, EditsOnAFilteredListKeepTheHiddenRowsInPlace)
{
    addItems(6);
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    ds.open();
    const auto ids = [&ds] {
        QList<int> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.valueAt(r, QStringLiteral("ID")).toInt());
        return out;
    };
    ds.setRecNo(3); // ID 4
    // A filter keeps the current record when it is shown: ID 4 stays current.
    ds.setRowFilter([](const DataSet &d, int row) { return d.valueAt(row, QStringLiteral("ID")).toInt() % 2 == 0; });
    EXPECT_EQ(ids(), (QList<int>{2, 4, 6}));
    EXPECT_EQ(ds[QStringLiteral("ID")].asInteger(), 4);

    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("cambiato"));
    ds.post(); // ID 4
    ds.setRecNo(2);
    // insert puts the new row before the current one, ID 6, which in the whole list is right after
    // the hidden ID 5.
    ds.insert(); // before ID 6
    ds[QStringLiteral("ID")].setValue(50);
    ds.post();
    ds.setRecNo(0);
    ds.deleteRecord(); // ID 2
    // ID 50 is even, so it passes the filter and shows.
    EXPECT_EQ(ids(), (QList<int>{4, 50, 6}));
    ds.setRowFilter({});
    // Clearing the filter brings back 1, 3 and 5 where they were, with ID 2 gone and 50 before 6.
    EXPECT_EQ(ids(), (QList<int>{1, 3, 4, 5, 50, 6}));
    // Index 2 of the whole list is ID 4, the row that holds the edit.
    EXPECT_EQ(ds.valueAt(2, QStringLiteral("NAME")).toString(), QStringLiteral("cambiato"));
    EXPECT_EQ(testDb.value(QStringLiteral("select count(*) from T_ITEM")).toInt(), 6);

    // Sorting sorts the hidden rows too.
    ds.setRowFilter([](const DataSet &d, int row) { return d.valueAt(row, QStringLiteral("ID")).toInt() % 2 == 0; });
    // The sort orders all six rows, hidden ones included, as the list after clearing the filter
    // shows.
    ds.sortRows(QStringLiteral("ID"), false);
    EXPECT_EQ(ids(), (QList<int>{50, 6, 4}));
    ds.setRowFilter({});
    EXPECT_EQ(ids(), (QList<int>{50, 6, 5, 4, 3, 1}));
}

TEST_F(DataSetTest, ADataSetBeingDestroyedNotifiesNobody)
{
    // Its receivers may be half destroyed (a window's widgets go first).
    addItems(1);
    int notified = 0;
    {
        DataSet ds(database());
        ds.setTableName(QStringLiteral("T_ITEM"));
        ds.open();
        ds.edit();
        ds[QStringLiteral("NAME")].setValue(QStringLiteral("mai salvato"));
        // Connected after the edit, so only the teardown could fire them.
        for (auto signal : {&DataSet::stateChanged, &DataSet::closed, &DataSet::currentValuesChanged})
            QObject::connect(&ds, signal, [&notified] { ++notified; });
        QObject::connect(&ds, &DataSet::currentRowChanged, [&notified] { ++notified; });
    }
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ITEM")).toString(), QStringLiteral("R1"))
        << "a dataset never posts from its destructor";
}

// Freed chunks go to a shared pool capped at PooledChunksMax, so destroying a store that filled
// more chunks than that must not leave the pool any larger.
TEST(RowStorePool, KeepsABoundedNumberOfFreedChunks)
{
    QVector<FieldDef> columns(1);
    columns[0].type = FieldType::Blob;
    const QByteArray big(600 * 1024, 'x'); // one row per chunk
    {
        RowStore rows;
        rows.setColumns(columns);
        for (std::size_t i = 0; i < RowStore::PooledChunksMax + 40; ++i)
            rows.appendRow({big});
        // Each row fills its own chunk, so memory grows by at least ChunkBytes per row.
        EXPECT_GE(rows.memoryUsed(), (RowStore::PooledChunksMax + 40) * RowStore::ChunkBytes);
    }
    EXPECT_LE(RowStore::pooledChunks(), RowStore::PooledChunksMax);
}

TEST_F(DataSetTest, ReconnectsOnDemandAndLeavesNothingHalfMadeAtClose)
{
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ITEM"));
    database().close();
    EXPECT_FALSE(database().isConnected());
    // open reconnects the closed database before running its query.
    ds.open(); // connects first
    EXPECT_TRUE(database().isConnected());
    auto other = testDb.secondConnection();
    {
        Statement done(database());
        done.prepare(QStringLiteral("insert into T_ITEM (ID) values (5)"));
        done.execute({});
        EXPECT_EQ(countInOther(*other, QStringLiteral("ID = 5")), 1) << "a statement on its own is committed at once";
        UnitOfWork unit(database());
        database().execute(QStringLiteral("insert into T_ITEM (ID) values (6)"));
        database().close(); // the unit is not finished: rolled back
        // Closing the database under the unfinished unit rolls it back, so its commit then fails.
        EXPECT_THROW(unit.commit(), DbError);
    }
    // Only ID 5 remains: ID 6 went with the unfinished unit.
    EXPECT_EQ(countInOther(*other, QStringLiteral("1=1")), 1);
}

} // namespace
