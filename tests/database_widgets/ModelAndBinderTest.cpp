/*
 * Tests DataSetModel, DataSetGrid and FieldBinder against a 1500-row table that the fixture builds
 * before each test. Each test opens a DataSet on T_ROW with the model, grid or bound widgets
 * already attached. It then checks that rows load lazily and sorting loads them all, that posts
 * and deletes reach the model, and that grid selection, record number and bound controls stay in
 * step. It also checks that text boxes stop at the column's size, and that refused values go to
 * the scripted Dialogs instead of propagating.
 */
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/Statement.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/DataSetModel.h"
#include "database/widgets/FieldBinder.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

class ModelTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // Rows are inserted in one UnitOfWork and committed together. NAME counts down: ID 1 gets
        // N1499 and ID 1500 gets N0000. Odd IDs get FLAG S and even IDs get N.
        testDb.exec(
            QStringLiteral("create table T_ROW (ID integer not null primary key, NAME varchar(20), FLAG varchar(1))"));
        UnitOfWork unit(database());
        Statement insert(database());
        insert.prepare(QStringLiteral("insert into T_ROW values (:ID, :NAME, :FLAG)"));
        for (int i = 1; i <= 1500; ++i)
            insert.execute({{QStringLiteral("ID"), i},
                            {QStringLiteral("NAME"), QStringLiteral("N%1").arg(1500 - i, 4, 10, QLatin1Char('0'))},
                            {QStringLiteral("FLAG"), i % 2 ? QStringLiteral("S") : QStringLiteral("N")}});
        unit.commit();
    }
};

TEST_F(ModelTest, ShowsRowsLazilySortsAndFollowsEdits)
{
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ROW"));
    DataSetModel model(&ds);
    model.addColumn(QStringLiteral("ID"), QStringLiteral("Codice"));
    model.addColumn(QStringLiteral("NAME"), QStringLiteral("Nome"));
    model.addCheckColumn(QStringLiteral("FLAG"), QStringLiteral("Flag"));
    // In Fatal mode the tester checks the model's consistency at every change after this,
    // including open, fetch, sort, edit and delete.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds.open();
    // Opening loads only a small first batch, fewer than ten rows, and canFetchMore reports that
    // more remain.
    EXPECT_LT(model.rowCount(), 10);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_GT(model.rowCount(), 100);
    // One fetchMore brings in over a hundred rows, yet the dataset still has not read all 1500.
    EXPECT_LT(ds.recordCount(), 1500);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    // Row 0 is ID 1 with FLAG S, which the check column shows as Checked.
    EXPECT_EQ(model.index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Sorting by NAME loads every row: ascending order puts N0000, which is ID 1500, at row 0.
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(model.rowCount(), 1500);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("N0000"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("1500"));

    // After the sort, first() is the model's row 0, so the posted name shows at index (0, 1).
    ds.first();
    ds.edit();
    ds[QStringLiteral("NAME")].setValue(QStringLiteral("CAMBIATO"));
    ds.post();
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("CAMBIATO"));
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 1499);
}

TEST_F(ModelTest, GridAndBoundControlsFollowTheCurrentRecord)
{
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_ROW"));
    DataSet lookup(database());
    lookup.setSql(QStringLiteral("select ID, NAME from T_ROW where ID <= 3 order by ID"));
    DataSetGrid grid(&ds);
    QLineEdit name;
    QCheckBox flag;
    QComboBox combo;
    FieldBinder binder(&ds);
    // The true argument makes the box upper-case typed text, as the check on N1499X shows; its
    // maxLength comes from varchar(20).
    binder.bind(&name, QStringLiteral("NAME"), true);
    binder.bind(&flag, QStringLiteral("FLAG"));
    // The combo lists the lookup's rows after an empty item. Choosing one writes that row's NAME
    // into ds's NAME.
    binder.bindLookup(&combo, QStringLiteral("NAME"), &lookup, QStringLiteral("NAME"), QStringLiteral("ID"));
    ds.open();
    // The first record is ID 1, so the box shows N1499 and FLAG S checks the box.
    EXPECT_EQ(name.text(), QStringLiteral("N1499"));
    EXPECT_TRUE(flag.isChecked());
    EXPECT_EQ(name.maxLength(), 20);

    grid.dataModel()->fetchMore(QModelIndex());
    // recNo is zero-based: grid row 1 is ID 2, N1498.
    grid.selectRow(1);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(name.text(), QStringLiteral("N1498"));

    ds.setRecNo(0);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Without End, the x would be typed before the N.
    QTest::keyClick(&name, Qt::Key_End); // a loaded box shows its start
    QTest::keyClicks(&name, QStringLiteral("x"));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds[QStringLiteral("NAME")].asString(), QStringLiteral("N1499X")) << "upper-case edit";
    // Unchecking writes N back to the flag column.
    flag.setChecked(false);
    EXPECT_EQ(ds[QStringLiteral("FLAG")].asString(), QStringLiteral("N"));
    ds.post();
    EXPECT_EQ(testDb.value(QStringLiteral("select NAME || FLAG from T_ROW where ID = 1")).toString(),
              QStringLiteral("N1499XN"));

    EXPECT_EQ(combo.count(), 4); // the empty item and three rows
    // Index 0 is the empty item, so index 2 is lookup row ID 2, named N1498.
    combo.setCurrentIndex(2);
    EXPECT_EQ(ds[QStringLiteral("NAME")].asString(), QStringLiteral("N1498"));
    // Cancel drops the combo's unposted change, and the box shows the posted N1499X again.
    ds.cancel();
    EXPECT_EQ(name.text(), QStringLiteral("N1499X"));
}

// Every bound text box, one line or several, takes no more characters than
// its column holds: what the user sees is what is stored.
TEST_F(ModelTest, EveryBoundTextBoxStopsAtTheColumnsSize)
{
    // Each pass restores row 1 at its end, so both passes start from N1499.
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "one line");
        DataSet ds(database());
        ds.setTableName(QStringLiteral("T_ROW"));
        QLineEdit line;
        QPlainTextEdit memo;
        QWidget *box = multiLine ? static_cast<QWidget *>(&memo) : &line;
        FieldBinder binder(&ds);
        if (multiLine)
            binder.bind(&memo, QStringLiteral("NAME"));
        else
            binder.bind(&line, QStringLiteral("NAME"));
        ds.open(); // N1499: five of twenty characters
        QTest::keyClick(box, Qt::Key_End);
        // Twenty-six letters are typed, but only fifteen fit after the five already there, giving
        // A to O.
        QTest::keyClicks(box, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        const QString shown = multiLine ? memo.toPlainText() : line.text();
        EXPECT_EQ(shown, QStringLiteral("N1499ABCDEFGHIJKLMNO"));
        ds.post();
        EXPECT_EQ(testDb.value(QStringLiteral("select NAME from T_ROW where ID = 1")).toString(), shown);
        testDb.exec(QStringLiteral("update T_ROW set NAME = 'N1499' where ID = 1"));
    }
}

// A value the dataset refuses, typed or chosen, is shown by the error handler
// instead of unwinding through the control's own code; the next one is taken.
TEST_F(ModelTest, ARefusedValueIsShownAndTheControlsGoOn)
{
    using rovenzia::Dialogs;
    // Scripted dialogs record messages instead of showing them, and reset empties the record.
    Dialogs::setScripted(true);
    Dialogs::reset();
    testDb.exec(QStringLiteral("create table T_COUNT (ID integer not null primary key, QTY double precision)"));
    testDb.exec(QStringLiteral("insert into T_COUNT values (1, 1)"));
    DataSet ds(database());
    ds.setTableName(QStringLiteral("T_COUNT"));
    QLineEdit quantity;
    QComboBox choice;
    // The items are an empty item, a word that is no number, and a number.
    choice.addItems({QString(), QStringLiteral("sette"), QStringLiteral("7")});
    FieldBinder binder(&ds);
    binder.bind(&quantity, QStringLiteral("QTY"));
    binder.bind(&choice, QStringLiteral("QTY"));
    ds.open();

    // A number box judges its text when it is left (Enter here).
    const QString shown = quantity.text();
    QTest::keyClick(&quantity, Qt::Key_End);
    QTest::keyClicks(&quantity, QStringLiteral("x"));
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
    // Return makes the box judge "<shown>x" and refuse it. The combo's "sette" is refused next,
    // and QTY keeps 1.
    QTest::keyClick(&quantity, Qt::Key_Return);
    choice.setCurrentIndex(1);
    ASSERT_EQ(Dialogs::shownMessages().size(), 2);
    EXPECT_EQ(Dialogs::shownMessages()[0].text,
              QStringLiteral("'%1x' non è un valore in virgola mobile valido").arg(shown));
    EXPECT_EQ(Dialogs::shownMessages()[1].text, QStringLiteral("'sette' non è un valore in virgola mobile valido"));
    EXPECT_EQ(ds[QStringLiteral("QTY")].asFloat(), 1);

    // "7" is accepted without a new message and is stored as 7.
    choice.setCurrentIndex(2);
    ds.post();
    EXPECT_EQ(Dialogs::shownMessages().size(), 2);
    EXPECT_EQ(testDb.value(QStringLiteral("select QTY from T_COUNT")).toDouble(), 7);
    Dialogs::reset();
}

} // namespace
