// The change-over, attaching a free set, moving to used stock and disposal.

#include "ProcedureTest.h"

#include <QDateTime>

namespace {

const QString plate = u"AB123CD"_s;
const QString otherPlate = u"ZZ999ZZ"_s;
// The date when the stored winter set was mounted, before its removal in spring.
const QDateTime autumn(QDate(2025, 11, 3), QTime(10, 30));

// The vehicle AB123CD with a mounted summer set and a stored winter set,
// another vehicle with its own mounted set, a free winter set in stock.
class TyreSets : public ProcedureTest
{
protected:
    // After setup there are four sets and two movements. The stored set was mounted in autumn and
    // removed in spring, and the mounted set has been on since spring with its movement still
    // open. The refusal tests rely on this count of two.
    void SetUp() override
    {
        // The base SetUp must run first because it provides the fresh database.
        ProcedureTest::SetUp();
        addVehicle(plate, u"00001"_s, u"EST"_s);
        addVehicle(otherPlate, u"00002"_s, u"EST"_s);
        mounted = addSet(plate, u"EST"_s, u"S"_s, u"N"_s);
        stored = addSet(plate, u"INV"_s, u"N"_s, u"S"_s);
        other = addSet(otherPlate, u"EST"_s, u"S"_s, u"N"_s);
        freeSet = addSet(QVariant(), u"INV"_s, u"N"_s, u"S"_s);
        addMovement(stored, plate, autumn, spring);
        addMovement(mounted, plate, spring, QVariant());
    }

    // The parameter map for the procedures whose only input is IDTRENO.
    QVariantMap setKeys(int id) { return {{u"IDTRENO"_s, id}}; }

    // The change-over window's movement-dates query.
    QVariantMap movementDates(int id, const QString &vehiclePlate)
    {
        // Takes the latest dates over the set's movements on that plate. COALESCE counts a null
        // SMALTITE as not disposed, so once every movement is disposed both dates come back null.
        return row(u"select max(DATA_MONTAGGIO) as DATA_MONT, max(DATA_SMONTAGGIO) as DATA_SMONT "
                   "from CAMBIO_GOMME where TARGA = :Targa and ID_TRENO_GOMMA = :Id_Treno_Gomma "
                   "and COALESCE(SMALTITE, 'N') = 'N'"_s,
                   {{u"Targa"_s, vehiclePlate}, {u"Id_Treno_Gomma"_s, id}});
    }

    // The free stock sets that the change-over window offers.
    QList<int> compatibleFreeSets()
    {
        db::DataSet ds(database());
        // A free set has a null or empty plate, is in stock and has not been disposed. Results are
        // in key order.
        ds.setSql(u"select ID_TRENO_GOMMA from GOMME where COALESCE(TARGA, '') = '' and FLG_STOCK = 'S' "
                  "and DATA_SMALTIMENTO is null order by ID_TRENO_GOMMA"_s);
        ds.open();
        QList<int> ids;
        for (ds.first(); !ds.eof(); ds.next())
            ids << ds[u"ID_TRENO_GOMMA"_s].asInteger();
        return ids;
    }

    QString vehicleTyreType(const QString &vehiclePlate)
    {
        return value(u"select COD_TIPO_GOMME from VEICOLI where TARGA = :T"_s, {{u"T"_s, vehiclePlate}}).toString();
    }

    // Counts the movements of every set, not only the fixture's.
    int movements() { return count(u"select count(*) from CAMBIO_GOMME"_s); }

    // The keys are filled by SetUp and stay 0 until it runs.
    int mounted = 0, stored = 0, other = 0, freeSet = 0;
};

// ---- CAMBIA_GOMME

TEST_F(TyreSets, ChangeOverSwapsTheSetsAndRecordsTheMovements)
{
    // The summer set goes into stock and the winter set is mounted, so the vehicle's tyre type
    // becomes INV.
    call(u"CAMBIA_GOMME"_s, {u"TARGA"_s, u"IDTRENOMONTATE"_s, u"IDTRENOSTOCK"_s},
         {{u"TARGA"_s, plate}, {u"IDTRENOMONTATE"_s, mounted}, {u"IDTRENOSTOCK"_s, stored}});

    EXPECT_EQ(set(mounted).value(u"FLG_MONTATE"_s).toString(), u"N"_s);
    EXPECT_EQ(set(mounted).value(u"FLG_STOCK"_s).toString(), u"S"_s);
    EXPECT_EQ(set(stored).value(u"FLG_MONTATE"_s).toString(), u"S"_s);
    EXPECT_EQ(set(stored).value(u"FLG_STOCK"_s).toString(), u"N"_s);
    EXPECT_EQ(vehicleTyreType(plate), u"INV"_s);

    // The removed set: its movement closed today; the mounted one: a new open movement.
    const QVariantMap removed = movementDates(mounted, plate);
    // The removed set keeps its spring mounting date and gets today as its removal date.
    EXPECT_EQ(removed.value(u"DATA_MONT"_s).toDateTime(), spring);
    EXPECT_EQ(removed.value(u"DATA_SMONT"_s).toDateTime().date(), QDate::currentDate());
    const QVariantMap nowMounted = movementDates(stored, plate);
    EXPECT_EQ(nowMounted.value(u"DATA_MONT"_s).toDateTime().date(), QDate::currentDate());
    // Exactly one open movement belongs to the newly mounted set, and none belongs to the removed
    // one.
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :ID and DATA_SMONTAGGIO is null"_s,
                    {{u"ID"_s, stored}}),
              1);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :ID and DATA_SMONTAGGIO is null"_s,
                    {{u"ID"_s, mounted}}),
              0);

    // And back again at the next season.
    call(u"CAMBIA_GOMME"_s, {u"TARGA"_s, u"IDTRENOMONTATE"_s, u"IDTRENOSTOCK"_s},
         {{u"TARGA"_s, plate}, {u"IDTRENOMONTATE"_s, stored}, {u"IDTRENOSTOCK"_s, mounted}});
    // The second swap restores the flags and the type EST. It also leaves a single open movement
    // in the whole table: the summer set's new one.
    EXPECT_EQ(set(mounted).value(u"FLG_MONTATE"_s).toString(), u"S"_s);
    EXPECT_EQ(set(stored).value(u"FLG_STOCK"_s).toString(), u"S"_s);
    EXPECT_EQ(vehicleTyreType(plate), u"EST"_s);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where DATA_SMONTAGGIO is null"_s), 1);
}

// A set recorded as mounted without a movement (created in the editor) still
// gets a removal date, which its storage labels print.
TEST_F(TyreSets, ChangeOverRecordsTheRemovalOfASetWithoutMovement)
{
    // With no movements at all, the change-over still writes a removal row with a null mounting
    // date and today's removal date, plus the mounting row, which makes two.
    exec(u"delete from CAMBIO_GOMME"_s);
    call(u"CAMBIA_GOMME"_s, {u"TARGA"_s, u"IDTRENOMONTATE"_s, u"IDTRENOSTOCK"_s},
         {{u"TARGA"_s, plate}, {u"IDTRENOMONTATE"_s, mounted}, {u"IDTRENOSTOCK"_s, stored}});
    const QVariantMap removed = movementDates(mounted, plate);
    EXPECT_TRUE(removed.value(u"DATA_MONT"_s).isNull());
    EXPECT_EQ(removed.value(u"DATA_SMONT"_s).toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(movements(), 2);
}

// Chooses which fixture set a refusal case passes. Missing stands for key 999999, which is meant
// to match no set.
enum class Pick { Mounted, Stored, Other, Free, Missing };

struct ChangeOverRefusal
{
    const char *name;
    const char *vehiclePlate;
    Pick mounted;
    Pick stock;
    const char *fragment;
};

// Readable case names in test listings.
void PrintTo(const ChangeOverRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class ChangeOverRefusals : public TyreSets, public ::testing::WithParamInterface<ChangeOverRefusal>
{
protected:
    // Maps the case's Pick to a key at run time, since the keys exist only after SetUp.
    QVariant key(Pick p) const
    {
        switch (p) {
        case Pick::Mounted:
            return mounted;
        case Pick::Stored:
            return stored;
        case Pick::Other:
            return other;
        case Pick::Free:
            return freeSet;
        case Pick::Missing:
            return 999999;
        }
        return {};
    }
};

// Every refused change-over must leave the fixture as it was: mounted still mounted, stored still
// in stock, two movements and the vehicle's type EST.
TEST_P(ChangeOverRefusals, IsRefusedAndChangesNothing)
{
    const ChangeOverRefusal &c = GetParam();
    const QString message = refusal(u"CAMBIA_GOMME"_s, {u"TARGA"_s, u"IDTRENOMONTATE"_s, u"IDTRENOSTOCK"_s},
                                    {{u"TARGA"_s, QString::fromUtf8(c.vehiclePlate)},
                                     {u"IDTRENOMONTATE"_s, key(c.mounted)},
                                     {u"IDTRENOSTOCK"_s, key(c.stock)}});
    EXPECT_TRUE(mentions(message, QString::fromUtf8(c.fragment)));
    EXPECT_EQ(set(mounted).value(u"FLG_MONTATE"_s).toString(), u"S"_s);
    EXPECT_EQ(set(stored).value(u"FLG_STOCK"_s).toString(), u"S"_s);
    EXPECT_EQ(movements(), 2);
    EXPECT_EQ(vehicleTyreType(plate), u"EST"_s);
}

// SetsSwapped passes the stored set, whose FLG_MONTATE is N, as the mounted one.
// SetsOfAnotherPlate passes AB123CD's sets with ZZ999ZZ. NoPlate passes an empty plate.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeOverRefusals,
    ::testing::Values(ChangeOverRefusal{"MountedOfAnotherPlate", "AB123CD", Pick::Other, Pick::Stored,
                                        "non appartiene al veicolo AB123CD"},
                      ChangeOverRefusal{"StoredOfAnotherPlate", "AB123CD", Pick::Mounted, Pick::Other,
                                        "non appartiene al veicolo AB123CD"},
                      ChangeOverRefusal{"StoredIsFree", "AB123CD", Pick::Mounted, Pick::Free, "il treno a stock"},
                      ChangeOverRefusal{"MissingSet", "AB123CD", Pick::Missing, Pick::Stored, "il treno montato"},
                      ChangeOverRefusal{"SameSet", "AB123CD", Pick::Mounted, Pick::Mounted, "coincidono"},
                      ChangeOverRefusal{"SetsSwapped", "AB123CD", Pick::Stored, Pick::Mounted, "non risulta montato"},
                      ChangeOverRefusal{"SetsOfAnotherPlate", "ZZ999ZZ", Pick::Mounted, Pick::Stored,
                                        "non appartiene al veicolo ZZ999ZZ"},
                      ChangeOverRefusal{"NoPlate", "", Pick::Mounted, Pick::Stored, "targa non indicata"}),
    [](const ::testing::TestParamInfo<ChangeOverRefusal> &info) { return std::string(info.param.name); });

// A plate the vehicle registry does not hold (a typo) would make orphan stock.
TEST_F(TyreSets, AChangeOverOnAPlateWithoutVehicleIsRefused)
{
    // Both sets carry the plate QQ1, which has no VEICOLI row. The refusal must come from the
    // registry check, and the summer set must stay mounted.
    const int summer = addSet(u"QQ1"_s, u"EST"_s, u"S"_s, u"N"_s);
    const int winter = addSet(u"QQ1"_s, u"INV"_s, u"N"_s, u"S"_s);
    const QString message = refusal(u"CAMBIA_GOMME"_s, {u"TARGA"_s, u"IDTRENOMONTATE"_s, u"IDTRENOSTOCK"_s},
                                    {{u"TARGA"_s, u"QQ1"_s},
                                     {u"IDTRENOMONTATE"_s, summer},
                                     {u"IDTRENOSTOCK"_s, winter}});
    EXPECT_TRUE(mentions(message, u"Targa inserita non presente in anagrafica"_s)) << message.toStdString();
    EXPECT_EQ(set(summer).value(u"FLG_MONTATE"_s).toString(), u"S"_s);
}

// ---- ASSOCIA_GOMME_DA_STOCK

TEST_F(TyreSets, AttachingMakesAFreeSetThePlatesStoredSet)
{
    // The plate's stored set is deleted first so that it has no stock set. The ASSERT stops the
    // test if the window would not offer the free set.
    call(u"ELIMINA_GOMME"_s, {u"IDTRENO"_s}, setKeys(stored));
    ASSERT_TRUE(compatibleFreeSets().contains(freeSet));

    call(u"ASSOCIA_GOMME_DA_STOCK"_s, {u"TARGA"_s, u"IDTRENO"_s}, {{u"TARGA"_s, plate}, {u"IDTRENO"_s, freeSet}});

    const QVariantMap attached = set(freeSet);
    EXPECT_EQ(attached.value(u"TARGA"_s).toString(), plate);
    EXPECT_EQ(attached.value(u"FLG_STOCK"_s).toString(), u"S"_s);
    EXPECT_EQ(attached.value(u"FLG_MONTATE"_s).toString(), u"N"_s);
    EXPECT_FALSE(compatibleFreeSets().contains(freeSet));
    // The plate's stock set is now the former free set, and only that set.
    EXPECT_EQ(value(u"select ID_TRENO_GOMMA from GOMME where TARGA = :T and FLG_STOCK = 'S'"_s, {{u"T"_s, plate}})
                  .toInt(),
              freeSet);
}

struct AttachRefusal
{
    const char *name;
    const char *fragment;
};

// Readable case names in test listings.
void PrintTo(const AttachRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class AttachRefusals : public TyreSets, public ::testing::WithParamInterface<AttachRefusal>
{
};

// The case name picks the setup. Each case except PlateHasAStoredSet and MissingSet keeps to one
// conflict, either by first deleting the plate's stored set or by changing only the plate.
TEST_P(AttachRefusals, IsRefusedAndChangesNothing)
{
    const std::string name = GetParam().name;
    QString vehiclePlate = plate;
    int id = freeSet;
    if (name == "PlateHasAStoredSet") {
        // Type 4S differs from both of the plate's sets, so the refusal comes from the stored set
        // it already has.
        id = addSet(QVariant(), u"4S"_s, u"N"_s, u"S"_s);
    } else if (name == "PlateHasASetOfThatType") {
        call(u"ELIMINA_GOMME"_s, {u"IDTRENO"_s}, setKeys(stored));
        // With the stored set gone, the only conflict left is the mounted set's type EST.
        id = addSet(QVariant(), u"EST"_s, u"N"_s, u"S"_s);
    } else if (name == "SetOfAnotherPlate") {
        call(u"ELIMINA_GOMME"_s, {u"IDTRENO"_s}, setKeys(stored));
        // This set belongs to ZZ999ZZ, whose plate the message must name.
        id = other;
    } else if (name == "DisposedSet") {
        call(u"ELIMINA_GOMME"_s, {u"IDTRENO"_s}, setKeys(stored));
        // Only a disposal date is set, so the free set stays otherwise eligible.
        exec(u"update GOMME set DATA_SMALTIMENTO = :D where ID_TRENO_GOMMA = :ID"_s,
             {{u"D"_s, spring}, {u"ID"_s, freeSet}});
    } else if (name == "MissingSet") {
        // With this key, set returns an empty map both before and after, and the comparison still
        // holds.
        id = 999999;
    } else if (name == "NoPlate") {
        vehiclePlate = QString();
    }
    // A snapshot of the whole row, compared field by field after the refused call.
    const QVariantMap before = set(id);

    const QString message = refusal(u"ASSOCIA_GOMME_DA_STOCK"_s, {u"TARGA"_s, u"IDTRENO"_s},
                                    {{u"TARGA"_s, vehiclePlate}, {u"IDTRENO"_s, id}});
    EXPECT_TRUE(mentions(message, QString::fromUtf8(GetParam().fragment)));
    EXPECT_EQ(set(id), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttachRefusals,
    ::testing::Values(AttachRefusal{"PlateHasAStoredSet", "ha già delle gomme a stock"},
                      AttachRefusal{"PlateHasASetOfThatType", "ha già delle gomme dello stesso tipo (EST)"},
                      AttachRefusal{"SetOfAnotherPlate", "è già associato al veicolo ZZ999ZZ"},
                      AttachRefusal{"DisposedSet", "è stato smaltito"}, AttachRefusal{"MissingSet", "non trovato"},
                      AttachRefusal{"NoPlate", "targa non indicata"}),
    [](const ::testing::TestParamInfo<AttachRefusal> &info) { return std::string(info.param.name); });

// ---- SPOSTA_GOMME_IN_USATO

TEST_F(TyreSets, MovingTheMountedSetToUsedFreesItWithItsOldPlate)
{
    // The mounted set loses its plate, keeps it in TARGA_EX, gets today as DATA_USATO, and goes
    // into stock unmounted without being disposed.
    call(u"SPOSTA_GOMME_IN_USATO"_s, {u"IDTRENO"_s}, setKeys(mounted));

    const QVariantMap used = set(mounted);
    EXPECT_TRUE(used.value(u"TARGA"_s).isNull());
    EXPECT_EQ(used.value(u"TARGA_EX"_s).toString(), plate);
    EXPECT_EQ(used.value(u"DATA_USATO"_s).toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(used.value(u"FLG_STOCK"_s).toString(), u"S"_s);
    EXPECT_EQ(used.value(u"FLG_MONTATE"_s).toString(), u"N"_s);
    EXPECT_TRUE(used.value(u"DATA_SMALTIMENTO"_s).isNull());
    // Its mounting on the plate is closed; the vehicle has no mounted type any more.
    EXPECT_EQ(movementDates(mounted, plate).value(u"DATA_SMONT"_s).toDateTime().date(), QDate::currentDate());
    // No set is mounted any more, so the vehicle's type is cleared.
    EXPECT_TRUE(vehicleTyreType(plate).isEmpty());
    // It is offered again as a free set (shown as used).
    EXPECT_TRUE(compatibleFreeSets().contains(mounted));
}

TEST_F(TyreSets, MovingTheStoredSetToUsedKeepsTheVehiclesType)
{
    // The stored set was not mounted, so the vehicle's type stays EST and its last removal date
    // stays spring.
    call(u"SPOSTA_GOMME_IN_USATO"_s, {u"IDTRENO"_s}, setKeys(stored));
    EXPECT_TRUE(set(stored).value(u"TARGA"_s).isNull());
    EXPECT_EQ(set(stored).value(u"TARGA_EX"_s).toString(), plate);
    EXPECT_EQ(vehicleTyreType(plate), u"EST"_s);
    EXPECT_EQ(movementDates(stored, plate).value(u"DATA_SMONT"_s).toDateTime(), spring);
}

// ---- SMALTISCI_GOMME

TEST_F(TyreSets, DisposalMarksTheSetAndItsMovements)
{
    // An extra, older movement gives the stored set two movements, both of which must be marked
    // disposed.
    addMovement(stored, plate, QDateTime(QDate(2025, 4, 1), QTime(9, 0)), autumn);
    call(u"SMALTISCI_GOMME"_s, {u"IDTRENO"_s}, setKeys(stored));

    const QVariantMap disposed = set(stored);
    EXPECT_TRUE(disposed.value(u"TARGA"_s).isNull());
    EXPECT_EQ(disposed.value(u"TARGA_EX"_s).toString(), plate);
    EXPECT_EQ(disposed.value(u"DATA_SMALTIMENTO"_s).toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(disposed.value(u"FLG_STOCK"_s).toString(), u"N"_s);
    EXPECT_EQ(disposed.value(u"FLG_MONTATE"_s).toString(), u"N"_s);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :ID and SMALTITE = 'S'"_s,
                    {{u"ID"_s, stored}}),
              2);
    // Disposed movements no longer count for the windows' dates, and the
    // set is no longer offered.
    EXPECT_TRUE(movementDates(stored, plate).value(u"DATA_SMONT"_s).isNull());
    EXPECT_FALSE(compatibleFreeSets().contains(stored));
    // The other sets keep their movements unmarked.
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where SMALTITE = 'S'"_s), 2);
    EXPECT_EQ(vehicleTyreType(plate), u"EST"_s);
}

TEST_F(TyreSets, DisposingTheMountedSetClosesItsMounting)
{
    // The mounted set's open movement is closed, and the vehicle is left with no mounted type.
    call(u"SMALTISCI_GOMME"_s, {u"IDTRENO"_s}, setKeys(mounted));
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :ID and DATA_SMONTAGGIO is null"_s,
                    {{u"ID"_s, mounted}}),
              0);
    EXPECT_TRUE(vehicleTyreType(plate).isEmpty());
}

// ---- refusals of the two stock operations

struct StockOperationRefusal
{
    const char *name;
    const char *procedure;
    // Any value other than "disposed" or "used" is treated as missing.
    const char *state; // "disposed", "used", "missing"
    const char *fragment;
};

// Readable case names in test listings.
void PrintTo(const StockOperationRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class StockOperationRefusals : public TyreSets, public ::testing::WithParamInterface<StockOperationRefusal>
{
};

// The snapshots are taken after the set is prepared, so only the refused call is checked.
TEST_P(StockOperationRefusals, IsRefusedAndChangesNothing)
{
    const StockOperationRefusal &c = GetParam();
    const std::string state = c.state;
    int id = stored;
    if (state == "disposed")
        call(u"SMALTISCI_GOMME"_s, {u"IDTRENO"_s}, setKeys(stored));
    else if (state == "used")
        call(u"SPOSTA_GOMME_IN_USATO"_s, {u"IDTRENO"_s}, setKeys(stored));
    else
        id = 999999;
    const QVariantMap before = set(id);
    const int movementsBefore = movements();

    const QString message = refusal(QString::fromLatin1(c.procedure), {u"IDTRENO"_s}, setKeys(id));
    EXPECT_TRUE(mentions(message, QString::fromUtf8(c.fragment)));
    EXPECT_EQ(set(id), before);
    EXPECT_EQ(movements(), movementsBefore);
}

// Each case names the procedure, the prior state of the stored set and the expected message
// fragment.
INSTANTIATE_TEST_SUITE_P(
    Cases, StockOperationRefusals,
    ::testing::Values(StockOperationRefusal{"DisposeTwice", "SMALTISCI_GOMME", "disposed", "è già stato smaltito"},
                      StockOperationRefusal{"DisposeMissing", "SMALTISCI_GOMME", "missing", "non trovato"},
                      StockOperationRefusal{"UsedAfterDisposal", "SPOSTA_GOMME_IN_USATO", "disposed",
                                            "è stato smaltito"},
                      StockOperationRefusal{"UsedTwice", "SPOSTA_GOMME_IN_USATO", "used", "è già nell'usato"},
                      StockOperationRefusal{"UsedMissing", "SPOSTA_GOMME_IN_USATO", "missing", "non trovato"}),
    [](const ::testing::TestParamInfo<StockOperationRefusal> &info) { return std::string(info.param.name); });

// A used set attached to a vehicle again can later go back to used stock.
TEST_F(TyreSets, AUsedSetAttachedAgainCanBeMovedToUsedAgain)
{
    // Used, then attached, then used again. The second move is not refused as UsedTwice is, so
    // attaching takes the set out of used stock. TARGA_EX again holds the plate.
    call(u"SPOSTA_GOMME_IN_USATO"_s, {u"IDTRENO"_s}, setKeys(stored));
    call(u"ASSOCIA_GOMME_DA_STOCK"_s, {u"TARGA"_s, u"IDTRENO"_s}, {{u"TARGA"_s, plate}, {u"IDTRENO"_s, stored}});
    call(u"SPOSTA_GOMME_IN_USATO"_s, {u"IDTRENO"_s}, setKeys(stored));
    EXPECT_TRUE(set(stored).value(u"TARGA"_s).isNull());
    EXPECT_EQ(set(stored).value(u"TARGA_EX"_s).toString(), plate);
}

} // namespace
