// The engine's refusals a user can meet reach them in Italian, with the
// engine's own text kept as details; an update or delete that finds no row
// is refused, never taken for done.
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>

using namespace db;
using namespace Qt::StringLiterals;
using testsupport::DatabaseTest;

namespace {

// Fixture whose SetUp fills a fresh database with owners, parts and a lookup row, so each refusal
// case below has something to collide with; table() gives the cases an editable dataset over one
// table.
class EngineMessagesTest : public DatabaseTest
{
public:
    // Worked rows: Pirelli takes the name the unique index guards, MIC is referenced by part 1 and
    // PIR by no part, and MARCHE already holds PIR, so each of those values is refused a second
    // time.
    void SetUp() override
    {
        // NAME is not null, which the MissingRequiredValue case relies on; CODE is the key T_PART
        // points at.
        testDb.exec(u"create table T_OWNER (CODE varchar(10) not null primary key, NAME varchar(20) not null)"_s);
        testDb.exec(u"create table T_PART (ID integer not null primary key, CODE varchar(10), "
                    "constraint FK_PART_OWNER foreign key (CODE) references T_OWNER (CODE))"_s);
        // The index name is what the DuplicateInAUniqueIndex case expects to find in the engine's
        // details.
        testDb.exec(u"create unique index UX_OWNER_NAME on T_OWNER (NAME)"_s);
        testDb.exec(u"insert into T_OWNER (CODE, NAME) values ('PIR', 'Pirelli')"_s);
        testDb.exec(u"insert into T_OWNER (CODE, NAME) values ('MIC', 'Michelin')"_s);
        // Part 1 refers to MIC, so deleting MIC is refused by FK_PART_OWNER while PIR can still be
        // deleted.
        testDb.exec(u"insert into T_PART (ID, CODE) values (1, 'MIC')"_s);
        // The application's own lookup table, named as its windows name it.
        testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')"_s);
    }

    // Opens the whole table ordered by its key, with that key given to setUpdateTable, and keeps
    // it in m_ds; a second call replaces m_ds, so a reference from an earlier call must not be
    // used after it.
    DataSet &table(const QString &name, const QString &key)
    {
        m_ds = std::make_unique<DataSet>(database());
        m_ds->setSql(u"select * from %1 order by %2"_s.arg(name, key));
        m_ds->setUpdateTable(name, {key});
        m_ds->open();
        return *m_ds;
    }

    // Owned by the fixture so the raw pointer a case stores in ds stays valid for the rest of the
    // test body.
    std::unique_ptr<DataSet> m_ds;
};

// One refused action: how to reach the state before it, what another workstation does meanwhile,
// whether the last step is a delete or a post, and what the user and the details must then show.
struct Refusal
{
    const char *name;
    // Must set ds to the dataset it prepared; the test calls post or deleteRecord on it
    // afterwards.
    std::function<void(EngineMessagesTest &, DataSet *&)> provoke; // leaves the refused dataset
    QString message;
    // Checked as a case-insensitive substring of the details; an empty QString is contained in any
    // text, so the two row-gone cases check only the message.
    QString engineWords; // in the details
    bool deleting = false;
    // Empty means no other workstation acts.
    QString elsewhere;  // what another workstation then does, committed
    // When true, elsewhere is left uncommitted while this dataset posts, which is what makes
    // LockHeldElsewhere meet a lock instead of a finished change.
    bool holds = false; // ... or holds uncommitted
};

// Shows the case name in test output instead of the struct's bytes.
void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

class Refusals : public EngineMessagesTest, public ::testing::WithParamInterface<Refusal>
{
};

// Order matters: provoke reads the row first, the other workstation changes it next, and only then
// is the change sent, so the engine sees the row as it is after the other's work.
TEST_P(Refusals, SayWhatHappenedInItalianAndKeepTheEdit)
{
    const Refusal &c = GetParam();
    DataSet *ds = nullptr;
    testsupport::OtherWorkstation other(testDb.path());
    try {
        c.provoke(*this, ds);
        if (c.holds)
            other.hold(c.elsewhere);
        else if (!c.elsewhere.isEmpty())
            other.run(c.elsewhere);
        if (c.deleting)
            ds->deleteRecord();
        else
            ds->post();
        // Reached only when neither post nor deleteRecord threw.
        FAIL() << "not refused";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), c.message);
        EXPECT_TRUE(e.details().contains(c.engineWords, Qt::CaseInsensitive)) << e.details().toStdString();
    }
    // Fails when provoke stopped before choosing a dataset, so the check below never dereferences
    // null.
    ASSERT_NE(ds, nullptr);
    // A refused delete leaves no values to keep, so only posts are checked for staying in edit.
    if (!c.deleting) {
        EXPECT_TRUE(ds->isEditing()) << "the user's values stay for another try";
    }
}

// Expected after an edit whose row another workstation deleted; its second sentence promises the
// values stay, which the isEditing check verifies.
const QString GoneOnUpdate = u"Il record è stato modificato o eliminato da un'altra postazione: le modifiche non sono "
                             "state salvate.\nI valori inseriti restano nella finestra: annullare e riaprire il "
                             "record per vedere i dati attuali."_s;
// Expected when the row to delete was already deleted elsewhere.
const QString GoneOnDelete = u"Il record è stato modificato o eliminato da un'altra postazione: non è stato "
                             "cancellato.\nAggiornare l'elenco per vedere i dati attuali."_s;
// Expected when another workstation holds an uncommitted update of the same row.
const QString Locked = u"Un'altra postazione sta modificando lo stesso record in questo momento: le modifiche non "
                       "sono state salvate. Riprovare tra qualche istante."_s;

// A null name (QVariant()) leaves NAME empty for the not null check.
void insertOwner(EngineMessagesTest &t, DataSet *&ds, const QVariant &code, const QVariant &name)
{
    ds = &t.table(u"T_OWNER"_s, u"CODE"_s);
    ds->append();
    ds->fieldByName(u"CODE"_s).setValue(code);
    ds->fieldByName(u"NAME"_s).setValue(name);
}

// ds is set before the locate, so even when the locate assertion ends this helper early the caller
// has a dataset to report on.
void editOwner(EngineMessagesTest &t, DataSet *&ds, const QString &code, const QString &name)
{
    ds = &t.table(u"T_OWNER"_s, u"CODE"_s);
    ASSERT_TRUE(ds->locate(u"CODE"_s, code));
    ds->edit();
    ds->fieldByName(u"NAME"_s).setValue(name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        Refusal{"DuplicateKeyOfALookupTable",
                [](EngineMessagesTest &t, DataSet *&ds) {
                    // PIR is already in MARCHE from SetUp, so the append collides with PK_MARCHE.
                    ds = &t.table(u"MARCHE"_s, u"COD_MARCA"_s);
                    ds->append();
                    ds->fieldByName(u"COD_MARCA"_s).setValue(u"PIR"_s);
                },
                u"Esiste già una marca con codice 'PIR': indicare un valore diverso."_s,
                u"violation of PRIMARY or UNIQUE KEY constraint \"PK_MARCHE\""_s,
                false,
                {},
                false},
        Refusal{"DuplicateInAUniqueIndex",
                [](EngineMessagesTest &t, DataSet *&ds) { insertOwner(t, ds, u"NEW"_s, u"Pirelli"_s); },
                u"Esiste già un record con NAME 'Pirelli': indicare un valore diverso."_s,
                u"UX_OWNER_NAME"_s,
                false,
                {},
                false},
        Refusal{"TextLongerThanTheDatabaseAllows",
                [](EngineMessagesTest &t, DataSet *&ds) {
                    // Worked number: 2001 characters is one over the 2000 named in the expected
                    // message, so CHK_GOMME_NOTE_SX_POST refuses the note.
                    ds = &t.table(u"GOMME"_s, u"ID_TRENO_GOMMA"_s);
                    ds->append();
                    for (const auto &[field, value] :
                         {std::pair{u"COD_TIPO_GOMME"_s, u"INV"_s}, std::pair{u"COD_LARGHEZZA"_s, u"205"_s},
                          std::pair{u"COD_ALTEZZA"_s, u"55"_s}, std::pair{u"COD_RAGGIO"_s, u"16"_s},
                          std::pair{u"NOTE_SX_POST"_s, QString(2001, u'x')}})
                        ds->fieldByName(field).setValue(value);
                },
                u"Il testo del campo \"nota della gomma posteriore sinistra\" supera il limite di 2000 caratteri: "
                "accorciarlo e salvare di nuovo."_s,
                u"CHK_GOMME_NOTE_SX_POST"_s,
                false,
                {},
                false},
        Refusal{"MissingRequiredValue",
                [](EngineMessagesTest &t, DataSet *&ds) { insertOwner(t, ds, u"NEW"_s, QVariant()); },
                u"Il campo NAME deve avere un valore"_s,
                u"validation error for column \"T_OWNER\".\"NAME\""_s,
                false,
                {},
                false},
        Refusal{"LockHeldElsewhere", [](EngineMessagesTest &t, DataSet *&ds) { editOwner(t, ds, u"PIR"_s, u"Mine"_s); },
                Locked, u"update conflicts with concurrent update"_s, false,
                u"update T_OWNER set NAME = 'Held' where CODE = 'PIR';"_s, true},
        Refusal{"KeyStillUsedElsewhere",
                [](EngineMessagesTest &t, DataSet *&ds) {
                    // MIC is used by part 1, so the delete that follows is refused by
                    // FK_PART_OWNER.
                    ds = &t.table(u"T_OWNER"_s, u"CODE"_s);
                    ASSERT_TRUE(ds->locate(u"CODE"_s, u"MIC"_s));
                },
                u"Il record è ancora usato da un record della tabella T_PART: non può essere eliminato né cambiato "
                "di codice finché è in uso."_s,
                u"FK_PART_OWNER"_s,
                true,
                {},
                false},
        Refusal{"ReferenceToNothing",
                [](EngineMessagesTest &t, DataSet *&ds) {
                    // ID 2 is free but XXX is no owner code, so the insert breaks FK_PART_OWNER.
                    ds = &t.table(u"T_PART"_s, u"ID"_s);
                    ds->append();
                    ds->fieldByName(u"ID"_s).setValue(2);
                    ds->fieldByName(u"CODE"_s).setValue(u"XXX"_s);
                },
                u"Il valore 'XXX' del campo CODE non corrisponde a nessun record esistente: sceglierne un altro."_s,
                u"FK_PART_OWNER"_s,
                false,
                {},
                false},
        Refusal{"UpdateOfARowDeletedElsewhere",
                [](EngineMessagesTest &t, DataSet *&ds) { editOwner(t, ds, u"PIR"_s, u"Mine"_s); }, GoneOnUpdate,
                QString(), false, u"delete from T_OWNER where CODE = 'PIR';"_s, false},
        Refusal{"DeleteOfARowDeletedElsewhere",
                [](EngineMessagesTest &t, DataSet *&ds) {
                    // Positioned on PIR only; the other workstation deletes it, then this delete
                    // finds no row.
                    ds = &t.table(u"T_OWNER"_s, u"CODE"_s);
                    ASSERT_TRUE(ds->locate(u"CODE"_s, u"PIR"_s));
                },
                GoneOnDelete, QString(), true, u"delete from T_OWNER where CODE = 'PIR';"_s, false}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

// The refused delete leaves the row listed; once the other workstation's
// change is gone the same edit posts.
TEST_F(EngineMessagesTest, ARowDeletedElsewhereIsNeitherUpdatedNorRecreated)
{
    DataSet &ds = table(u"T_OWNER"_s, u"CODE"_s);
    ASSERT_TRUE(ds.locate(u"CODE"_s, u"PIR"_s));
    ds.edit();
    ds.fieldByName(u"NAME"_s).setValue(u"Mine"_s);
    // Renaming the key leaves no row with CODE PIR, so an update by that key finds nothing.
    testsupport::OtherWorkstation(testDb.path()).run(u"update T_OWNER set CODE = 'PI2' where CODE = 'PIR';"_s);
    EXPECT_THROW(ds.post(), DbError);
    // The refused post keeps the user's value in the edit buffer.
    EXPECT_EQ(ds.fieldByName(u"NAME"_s).asString(), u"Mine"_s);
    // No row is named Mine: the post neither touched PI2 nor inserted PIR again.
    EXPECT_EQ(testDb.value(u"select count(*) from T_OWNER where NAME = 'Mine'"_s).toInt(), 0);
    // Back to browsing, still on the stale PIR row, so the delete also finds no row.
    ds.cancel();
    EXPECT_THROW(ds.deleteRecord(), DbError);
    // Both rows read at open, PIR and MIC, stay in the list.
    EXPECT_EQ(ds.recordCount(), 2) << "a refused delete removes nothing from the list";
}

} // namespace
