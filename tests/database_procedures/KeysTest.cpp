// Database-assigned keys, the tidying of imported values and the seed rows.

#include "ProcedureTest.h"

namespace {

// One table whose integer key a trigger fills. otherColumns and otherValues are raw SQL fragments
// pasted into the insert to make a minimal valid row.
struct KeyCase
{
    const char *table;
    const char *key;
    const char *otherColumns; // a minimal row besides the key
    // Must match otherColumns in count and order, for example three values for the three
    // G_MAGAZZINO columns.
    const char *otherValues;
};

// Readable case names in test listings.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.table;
}

// Each entry makes one instance of every KeyTriggers test, named after the table.
const KeyCase keyCases[] = {
    {"GOMME", "ID_TRENO_GOMMA", "COD_TIPO_GOMME", "'INV'"},
    {"CAMBIO_GOMME", "ID_CAMBIO", "TARGA", "'AB123CD'"},
    {"G_MAGAZZINO", "ID_MAGAZZINO", "COD_ARTICOLO, GIACENZA, PREZZO_LISTINO", "'A1', 0, 10"},
    {"G_PREVENTIVI", "ID_PREVENTIVO", "COD_UTENTE", "'ADMIN'"},
    {"G_RIGHE_PREVENTIVO", "ID_RIGA_PREVENTIVO", "QUANTITA", "1"},
    {"AGD_EVENTS", "ID", "CAPTION", "'x'"},
};

class KeyTriggers : public ProcedureTest, public ::testing::WithParamInterface<KeyCase>
{
protected:
    // Builds one of two forms. For GOMME, withKey gives "insert into GOMME (ID_TRENO_GOMMA,
    // COD_TIPO_GOMME) values (:K, 'INV')". Without it gives "insert into GOMME (COD_TIPO_GOMME)
    // values ('INV') returning ID_TRENO_GOMMA".
    QString insertSql(bool withKey) const
    {
        const KeyCase &c = GetParam();
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.key);
        if (withKey)
            return u"insert into %1 (%2, %3) values (:K, %4)"_s.arg(table, key, QString::fromLatin1(c.otherColumns),
                                                                    QString::fromLatin1(c.otherValues));
        return u"insert into %1 (%2) values (%3) returning %4"_s.arg(table, QString::fromLatin1(c.otherColumns),
                                                                     QString::fromLatin1(c.otherValues), key);
    }
    // Leaves the key out so the trigger assigns it, then reads it from the returned row by the key
    // column's name.
    int insertWithoutKey() { return exec(insertSql(false)).value(QString::fromLatin1(GetParam().key)).toInt(); }
    void insertWithKey(int key) { exec(insertSql(true), {{u"K"_s, key}}); }
};

// Keys copied in by the legacy import never collide with the keys the
// database assigns afterwards.
TEST_P(KeyTriggers, ExplicitKeysPushTheGeneratorPastThem)
{
    // Explicit keys 1 to 5 go in first. The next null key must be above 5 and the one after it
    // above that. After an explicit 1000, a null key must be above 1000.
    for (int k = 1; k <= 5; ++k)
        insertWithKey(k);
    const int first = insertWithoutKey();
    EXPECT_GT(first, 5);
    const int second = insertWithoutKey();
    EXPECT_GT(second, first);

    insertWithKey(1000);
    EXPECT_GT(insertWithoutKey(), 1000);
}

TEST_P(KeyTriggers, NullKeysAreAssignedInOrder)
{
    const int first = insertWithoutKey();
    EXPECT_GT(first, 0);
    const int second = insertWithoutKey();
    EXPECT_GT(second, first);
    // A key below the generator is taken as given and sets nothing back.
    insertWithKey(0);
    EXPECT_GT(insertWithoutKey(), second);
}

INSTANTIATE_TEST_SUITE_P(Tables, KeyTriggers, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.table); });

// Rows written while the trigger did not run (a restore, a switched-off
// trigger) leave the generator behind: the next null key still skips them.
TEST_F(ProcedureTest, NullKeySkipsRowsWrittenBehindTheGenerator)
{
    // With GOMME_BIU inactive, keys 1 to 5 are written without the trigger running. The null key
    // that follows must still come out above 5, and a total of six rows shows that no row was
    // replaced.
    exec(u"alter trigger GOMME_BIU inactive"_s);
    for (int k = 1; k <= 5; ++k)
        exec(u"insert into GOMME (ID_TRENO_GOMMA, COD_TIPO_GOMME) values (:K, 'INV')"_s, {{u"K"_s, k}});
    exec(u"alter trigger GOMME_BIU active"_s);
    const int id = addSet(QVariant(), u"INV"_s, u"N"_s, u"S"_s);
    EXPECT_GT(id, 5);
    EXPECT_EQ(count(u"select count(*) from GOMME"_s), 6);
}

TEST_F(ProcedureTest, AFreeSetHasANullPlateAndFlagsArriveWithoutPadding)
{
    // The blank and empty plates must both be stored as null. The flags 'S  ' and 'N ' must arrive
    // as 'S' and 'N'.
    const int blank = addSet(u"   "_s, u"INV"_s, u"N"_s, u"S  "_s);
    const int empty = addSet(u""_s, u"EST"_s, u"N "_s, u"S"_s);
    EXPECT_TRUE(set(blank).value(u"TARGA"_s).isNull());
    EXPECT_TRUE(set(empty).value(u"TARGA"_s).isNull());
    EXPECT_EQ(set(blank).value(u"FLG_STOCK"_s).toString(), u"S"_s);
    EXPECT_EQ(set(empty).value(u"FLG_MONTATE"_s).toString(), u"N"_s);
}

TEST_F(ProcedureTest, SeedRows)
{
    EXPECT_EQ(value(u"select DESCRIZIONE from TIPI_GOMME where COD_TIPO_GOMME = 'INV'"_s).toString(), u"Invernali"_s);
    EXPECT_EQ(value(u"select DESCRIZIONE from TIPI_GOMME where COD_TIPO_GOMME = 'EST'"_s).toString(), u"Estive"_s);
    const QVariantMap config = row(u"select * from CONFIG"_s);
    EXPECT_EQ(config.value(u"ID"_s).toInt(), 1);
    EXPECT_FALSE(config.value(u"RAGSOC"_s).toString().isEmpty());
    EXPECT_FALSE(config.value(u"DBVER"_s).toString().isEmpty());
    EXPECT_EQ(config.value(u"USELOGIN"_s).toInt(), 0);
    EXPECT_EQ(count(u"select count(*) from CONFIG"_s), 1);
    EXPECT_EQ(value(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"0"_s);
    EXPECT_EQ(value(u"select ULTIMO_NUMERO from G_NUMERATORE_CLIENTI"_s).toString(), u"0"_s);
    // A fresh database seeds no user, and USELOGIN is 0.
    EXPECT_EQ(count(u"select count(*) from G_UTENTI"_s), 0);
}

// An Argon2id string from crypto_pwhash_str is about a hundred characters.
TEST_F(ProcedureTest, UserPasswordColumnHoldsAnArgon2Hash)
{
    // The 31-character prefix, 22 salt characters, a '$' and 43 hash characters make 97
    // characters. The equality check below needs PASSWD to keep all of them.
    const QString hash = u"$argon2id$v=19$m=65536,t=2,p=1$"_s + QString(22, u'a') + u"$"_s + QString(43, u'b');
    exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('ADMIN', 'Amministratore', :P, 'S')"_s,
         {{u"P"_s, hash}});
    EXPECT_EQ(value(u"select PASSWD from G_UTENTI"_s).toString(), hash);
}

} // namespace
