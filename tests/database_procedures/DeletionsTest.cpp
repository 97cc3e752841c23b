// Deleting vehicles, tyre sets, quotes and articles with what depends on them.

#include "ProcedureTest.h"

#include <QDateTime>

namespace {

// The vehicle AB123CD owns two sets, and ZZ999ZZ owns one. A free set has movements on AB123CD and
// on XX000XX. Deleting AB123CD must remove the vehicle, both of its sets and every movement on
// that plate. ZZ999ZZ's set, the free set and the free set's XX000XX movement must stay.
TEST_F(ProcedureTest, DeletingAVehicleTakesItsSetsAndMovements)
{
    addVehicle(u"AB123CD"_s, u"00001"_s);
    addVehicle(u"ZZ999ZZ"_s, u"00001"_s);
    const int mounted = addSet(u"AB123CD"_s, u"EST"_s, u"S"_s, u"N"_s);
    const int stored = addSet(u"AB123CD"_s, u"INV"_s, u"N"_s, u"S"_s);
    const int kept = addSet(u"ZZ999ZZ"_s, u"EST"_s, u"S"_s, u"N"_s);
    // A null plate makes this stock that belongs to no vehicle, so deleting AB123CD must not
    // remove the set itself.
    const int freeSet = addSet(QVariant(), u"INV"_s, u"N"_s, u"S"_s);
    addMovement(mounted, u"AB123CD"_s, spring, QVariant());
    addMovement(stored, u"AB123CD"_s, QVariant(), spring);
    addMovement(kept, u"ZZ999ZZ"_s, spring, QVariant());
    // A set that once was on this plate and now is free stock keeps its history
    // of other plates, but not the movements recorded on the deleted plate.
    addMovement(freeSet, u"AB123CD"_s, QVariant(), spring);
    addMovement(freeSet, u"XX000XX"_s, QVariant(), spring);

    // Only TARGA is set. The helper takes the rest of the parameter list from the database.
    call(u"ELIMINA_VEICOLO"_s, {u"TARGA"_s}, {{u"TARGA"_s, u"AB123CD"_s}});

    // Two vehicles were added, so one remains.
    EXPECT_EQ(count(u"select count(*) from VEICOLI"_s), 1);
    EXPECT_EQ(count(u"select count(*) from GOMME where ID_TRENO_GOMMA in (:A, :B)"_s,
                    {{u"A"_s, mounted}, {u"B"_s, stored}}),
              0);
    // Four sets were created and two were deleted, which leaves the ZZ999ZZ set and the free set.
    EXPECT_EQ(count(u"select count(*) from GOMME"_s), 2);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where TARGA = 'AB123CD'"_s), 0);
    // Five movements were recorded and three were on AB123CD, so two remain: the ZZ999ZZ mounting
    // and the free set's XX000XX movement.
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME"_s), 2);
}

TEST_F(ProcedureTest, DeletingAVehicleNeedsAPlate)
{
    const int freeSet = addSet(QVariant(), u"INV"_s, u"N"_s, u"S"_s);
    // A null plate, an empty plate and a plate of spaces are each refused with the same message.
    for (const QVariant &plate : {QVariant(), QVariant(u""_s), QVariant(u"  "_s)})
        EXPECT_TRUE(mentions(refusal(u"ELIMINA_VEICOLO"_s, {u"TARGA"_s}, {{u"TARGA"_s, plate}}),
                             u"Targa del veicolo da eliminare non indicata"_s));
    // None of the refused calls removed the free set, whose plate is also null.
    EXPECT_EQ(set(freeSet).value(u"ID_TRENO_GOMMA"_s).toInt(), freeSet);
}

// Deleting a set removes its movements on every plate, here both AB123CD and XX000XX. The other
// set on the same plate keeps its single movement.
TEST_F(ProcedureTest, DeletingASetTakesOnlyItsMovements)
{
    const int gone = addSet(u"AB123CD"_s, u"EST"_s, u"S"_s, u"N"_s);
    const int kept = addSet(u"AB123CD"_s, u"INV"_s, u"N"_s, u"S"_s);
    addMovement(gone, u"AB123CD"_s, spring, QVariant());
    addMovement(gone, u"XX000XX"_s, QVariant(), spring);
    addMovement(kept, u"AB123CD"_s, QVariant(), spring);

    call(u"ELIMINA_GOMME"_s, {u"IDTRENO"_s}, {{u"IDTRENO"_s, gone}});

    EXPECT_TRUE(set(gone).isEmpty());
    EXPECT_FALSE(set(kept).isEmpty());
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :ID"_s, {{u"ID"_s, gone}}), 0);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = :ID"_s, {{u"ID"_s, kept}}), 1);
}

// Fixture with helpers that write quote, article and quote-line rows directly with fixed values.
// Only the values that matter to the tests vary.
class Quotes : public ProcedureTest
{
protected:
    int addQuote(int number)
    {
        // The returning clause gives the key the database assigned, which is read back from the
        // map that exec returns.
        return exec(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (:N, 'ADMIN') returning ID_PREVENTIVO"_s,
                    {{u"N"_s, number}})
            .value(u"ID_PREVENTIVO"_s)
            .toInt();
    }
    int addArticle(const QString &code)
    {
        // Each article gets stock 4 and list price 100; only the code varies.
        return exec(u"insert into G_MAGAZZINO (COD_ARTICOLO, GIACENZA, PREZZO_LISTINO) values (:C, 4, 100) "
                    "returning ID_MAGAZZINO"_s,
                    {{u"C"_s, code}})
            .value(u"ID_MAGAZZINO"_s)
            .toInt();
    }
    void addLine(int quote, int article, const QString &code)
    {
        // Each line has quantity 2 and price 100, and stores the article code next to the article
        // key.
        exec(u"insert into G_RIGHE_PREVENTIVO (ID_PREVENTIVO, ID_MAGAZZINO, COD_ARTICOLO, QUANTITA, PREZZO_LISTINO) "
             "values (:P, :A, :C, 2, 100)"_s,
             {{u"P"_s, quote}, {u"A"_s, article}, {u"C"_s, code}});
    }
    int lines(int quote)
    {
        return count(u"select count(*) from G_RIGHE_PREVENTIVO where ID_PREVENTIVO = :P"_s, {{u"P"_s, quote}});
    }
};

// Quote 1 gets two lines and quote 2 gets one, both on the same article. Deleting quote 1 must
// leave quote 2, its one line and the article.
TEST_F(Quotes, DeletingAQuoteTakesItsLines)
{
    const int article = addArticle(u"P205"_s);
    const int gone = addQuote(1);
    const int kept = addQuote(2);
    addLine(gone, article, u"P205"_s);
    addLine(gone, article, u"P205"_s);
    addLine(kept, article, u"P205"_s);

    call(u"ELIMINA_PREVENTIVO"_s, {u"IDPREVENTIVO"_s}, {{u"IDPREVENTIVO"_s, gone}});

    EXPECT_EQ(count(u"select count(*) from G_PREVENTIVI"_s), 1);
    EXPECT_EQ(lines(gone), 0);
    EXPECT_EQ(lines(kept), 1);
    EXPECT_EQ(count(u"select count(*) from G_MAGAZZINO"_s), 1);
}

// Quote lines carry their own copy of the article: deleting the article
// leaves every quote as it was written.
TEST_F(Quotes, DeletingAnArticleLeavesTheQuotesThatUseIt)
{
    const int gone = addArticle(u"P205"_s);
    const int kept = addArticle(u"P225"_s);
    const int quote = addQuote(1);
    addLine(quote, gone, u"P205"_s);
    addLine(quote, kept, u"P225"_s);

    // Only the key of the P205 article is passed.
    call(u"ELIMINA_ARTICOLO_MAGAZZINO"_s, {u"IDMAGAZZINO"_s}, {{u"IDMAGAZZINO"_s, gone}});

    EXPECT_EQ(count(u"select count(*) from G_MAGAZZINO where ID_MAGAZZINO = :A"_s, {{u"A"_s, gone}}), 0);
    EXPECT_EQ(count(u"select count(*) from G_MAGAZZINO"_s), 1);
    EXPECT_EQ(lines(quote), 2);
    // The line still holds the deleted article's old key and its own copy of the code, so the
    // deletion neither removed nor cleared the reference.
    EXPECT_EQ(value(u"select COD_ARTICOLO from G_RIGHE_PREVENTIVO where ID_MAGAZZINO = :A"_s, {{u"A"_s, gone}})
                  .toString(),
              u"P205"_s);
}

} // namespace
