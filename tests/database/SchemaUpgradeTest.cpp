// A database made by the previous version (tyre notes as VARCHAR(2000) in
// the row, DBVER 3.0) brought up to the current schema: every set and note
// kept, the columns in their order, a step cut short finished later, and a
// workstation holding a set leaves the database as it was until it lets go.
#include "database/SchemaUpgrade.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "tests/support/EarlierSchema.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList kNotes = {u"NOTE_SX_ANT"_s, u"NOTE_SX_POST"_s, u"NOTE_DX_ANT"_s, u"NOTE_DX_POST"_s};

class SchemaUpgradeTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        testsupport::useEarlierSchema(testDb);
        ASSERT_EQ(noteTypes(), QStringList(4, u"37"_s));
    }

    void exec(const QString &sql, const QVariantMap &params = {}) { testDb.exec(sql, params); }
    QVariant value(const QString &sql, const QVariantMap &params = {}) { return testDb.value(sql, params); }

    // The engine's type of each note column (37 VARCHAR, 261 BLOB), in order.
    QStringList noteTypes()
    {
        QStringList types;
        for (const QString &note : kNotes)
            types << value(u"select F.RDB$FIELD_TYPE from RDB$RELATION_FIELDS RF "
                           "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "where RF.RDB$RELATION_NAME = 'GOMME' and RF.RDB$FIELD_NAME = :n"_s,
                           {{u"n"_s, note}})
                         .toString();
        return types;
    }

    QStringList columns()
    {
        db::DataSet ds(database());
        ds.setSql(u"select trim(RDB$FIELD_NAME) as N from RDB$RELATION_FIELDS "
                  "where RDB$RELATION_NAME = 'GOMME' order by RDB$FIELD_POSITION"_s);
        ds.open();
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next())
            names << ds.fieldByName(u"N"_s).asString();
        return names;
    }

    // Every set, every column of the table as the program knows it (not the
    // upgrade's own copies), as text.
    QStringList sets()
    {
        QStringList known = columns();
        known.removeIf([](const QString &name) { return name.startsWith(u"TESTO_"_s); });
        db::DataSet ds(database());
        ds.setSql(u"select %1 from GOMME order by ID_TRENO_GOMMA"_s.arg(known.join(u", "_s)));
        ds.open();
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const QVariant v = ds.field(i).value();
                row << (v.isNull() ? u"<null>"_s : v.toString());
            }
            rows << row.join(u'|');
        }
        return rows;
    }

    void addSet(int id, const QVariant &note)
    {
        exec(u"insert into GOMME (ID_TRENO_GOMMA, COD_RAGGIO, COD_LARGHEZZA, COD_ALTEZZA, COD_TIPO_GOMME, "
             "FLG_STOCK, UBICAZIONE, BATTI_SX_ANT, NOTE_SX_ANT, NOTE_SX_POST, NOTE_DX_ANT, NOTE_DX_POST, "
             "UBICAZIONE_2) values (:id, '16', '205', '55', 'INV', 'S', 'A-1', 6.5, :n1, :n2, :n3, :n4, 'B')"_s,
             {{u"id"_s, id},
              {u"n1"_s, note},
              {u"n2"_s, QVariant()},
              {u"n3"_s, note.isNull() ? QVariant() : QVariant(u"ant dx "_s + note.toString().left(10))},
              {u"n4"_s, u""_s}});
    }

    void addSets()
    {
        const QVariant notes[] = {
            QVariant(QString(1988, u'è') + u"€ d'Amico %_"_s), // the whole width, accents and signs
            QVariant(u"Taglio sul fianco\nda controllare"_s),
            QVariant(u""_s),
            QVariant(),
        };
        int id = 1;
        for (const QVariant &note : notes)
            addSet(id++, note);
    }
};

TEST_F(SchemaUpgradeTest, KeepsEverySetAndNoteAndTheColumnsInTheirOrder)
{
    addSets();
    const QStringList before = sets();
    const QStringList order = columns();
    ASSERT_EQ(before.size(), 4);
    ASSERT_TRUE(db::schemaNeedsUpgrade(database()));

    EXPECT_EQ(db::upgradeSchema(database()), QString());

    EXPECT_EQ(noteTypes(), QStringList(4, u"261"_s));
    EXPECT_EQ(columns(), order);
    EXPECT_EQ(sets(), before);
    EXPECT_EQ(value(u"select DBVER from CONFIG"_s).toString(), u"3.2"_s);
    EXPECT_FALSE(db::schemaNeedsUpgrade(database()));
    // Written afterwards, a note is stored and read back whole, up to the
    // 2000 characters the column held.
    exec(u"update GOMME set NOTE_DX_POST = :n where ID_TRENO_GOMMA = 4"_s, {{u"n"_s, QString(2000, u'ù')}});
    EXPECT_EQ(value(u"select NOTE_DX_POST from GOMME where ID_TRENO_GOMMA = 4"_s).toString(), QString(2000, u'ù'));
    for (const QString &note : kNotes)
        EXPECT_THROW(exec(u"update GOMME set %1 = :n where ID_TRENO_GOMMA = 4"_s.arg(note),
                          {{u"n"_s, QString(2001, u'a')}}),
                     db::DbError)
            << note.toStdString();
}

TEST_F(SchemaUpgradeTest, AStepCutShortIsFinishedAtTheNextConnection)
{
    addSets();
    const QStringList before = sets();
    // As left by a run that stopped after adding the copies and filling some.
    exec(u"alter table GOMME add TESTO_NOTE_SX_ANT blob sub_type text, add TESTO_NOTE_DX_ANT blob sub_type text"_s);
    exec(u"update GOMME set TESTO_NOTE_SX_ANT = 'a metà'"_s);

    EXPECT_EQ(db::upgradeSchema(database()), QString());

    EXPECT_EQ(noteTypes(), QStringList(4, u"261"_s));
    EXPECT_EQ(sets(), before);
    EXPECT_FALSE(columns().join(u' ').contains(u"TESTO_"_s));
}

TEST_F(SchemaUpgradeTest, WaitsForAWorkstationThatHoldsASetAndLosesNothingOfIt)
{
    addSets();
    {
        testsupport::OtherWorkstation counter(testDb.path());
        counter.hold(u"update GOMME set NOTE_SX_ANT = 'scritta altrove' where ID_TRENO_GOMMA = 2;"_s);

        EXPECT_NE(db::upgradeSchema(database()), QString());
        EXPECT_EQ(noteTypes(), QStringList(4, u"37"_s));
        EXPECT_EQ(value(u"select DBVER from CONFIG"_s).toString(), u"3.0"_s);
        counter.release();
        counter.run(u"update GOMME set NOTE_SX_ANT = 'scritta altrove' where ID_TRENO_GOMMA = 2;"_s);
    }
    const QStringList before = sets();

    EXPECT_EQ(db::upgradeSchema(database()), QString());

    EXPECT_EQ(noteTypes(), QStringList(4, u"261"_s));
    EXPECT_EQ(sets(), before);
    EXPECT_EQ(value(u"select NOTE_SX_ANT from GOMME where ID_TRENO_GOMMA = 2"_s).toString(), u"scritta altrove"_s);
}

// A database of version 3.1 (notes already text) gets the quote counter's
// advance this version creates: the counter follows the highest quote saved
// instead of stepping past it.
TEST(SchemaUpgrade31, GetsTheQuoteCounterAdvanceOfThisVersion)
{
    testsupport::TestDatabase testDb;
    const QString advance = u"select RDB$PROCEDURE_SOURCE from RDB$PROCEDURES "
                            "where RDB$PROCEDURE_NAME = 'AGGIORNA_ULTIMO_NUMERO_PREV'"_s;
    const QString fresh = testDb.value(advance).toString().trimmed();
    testsupport::useSchema31(testDb);
    ASSERT_NE(testDb.value(advance).toString().trimmed(), fresh);
    ASSERT_TRUE(db::schemaNeedsUpgrade(testDb.database()));

    EXPECT_EQ(db::upgradeSchema(testDb.database()), QString());

    EXPECT_EQ(testDb.value(advance).toString().trimmed(), fresh);
    EXPECT_EQ(testDb.value(u"select DBVER from CONFIG"_s).toString(), u"3.2"_s);
    EXPECT_FALSE(db::schemaNeedsUpgrade(testDb.database()));
    // With no quote saved, a counter at 3 stays at 3 (the old advance made it 4).
    testDb.exec(u"update or insert into G_NUMERATORE_PREVENTIVI (ID, ULTIMO_NUMERO) values (1, 3) matching (ID)"_s);
    testDb.exec(u"execute procedure AGGIORNA_ULTIMO_NUMERO_PREV"_s);
    EXPECT_EQ(testDb.value(u"select ULTIMO_NUMERO from G_NUMERATORE_PREVENTIVI"_s).toInt(), 3);
}

} // namespace
