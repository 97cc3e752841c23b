// A workshop's first day: a database just created can store a tyre set with
// no configuration step, and an empty size list says where it is filled.
#include "tests/tyre_sets/TyreFixture.h"

#include "customers/DettaglioTrenoGommeU.h"
#include "database/DataSet.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Builds the tyre-set window for a new set in stock mode: type INV, size 205/55 R16.
// CaricaTreno(-1) loads no existing row, so pressing OK is meant to insert into GOMME. Both tests
// call this, each with its own context.
std::unique_ptr<TfrmDettaglioTrenoGomme> newFreeSet(rovenzia::AppContext &context)
{
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context);
    w->ImpostaTipoGomme(u"INV"_s);
    w->ImpostaLarghezza(u"205"_s);
    w->ImpostaAltezza(u"55"_s);
    w->ImpostaRaggio(u"16"_s);
    w->ImpostaModoStock(true);
    w->CaricaTreno(-1);
    return w;
}

} // namespace

class FirstUseTest : public TyreTest
{
protected:
    // Seeding nothing leaves LARGHEZZA with no rows. The first test depends on that empty width
    // list.
    void seed() override {} // the schema's own rows only
};

TEST_F(FirstUseTest, AnEmptySizeListSaysWhereItIsFilled)
{
    // Only a height and a rim are added, so the width list is the one lookup still empty and the
    // message must name it.
    testDb.exec(u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('55', 55)"_s);
    testDb.exec(u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('16', 16)"_s);
    // Reopened after the inserts, because the context connected in SetUp before these rows
    // existed.
    context().closeLookups();
    context().openLookups();
    auto w = newFreeSet(context());
    w->show();
    // OK with size 205 but no width rows at all has to refuse.
    part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_EQ(shownTexts(),
              QStringList{u"L'elenco delle larghezze è ancora vuoto: inserire i valori in Configurazione, "
                          "scheda \"Larghezza\", poi riaprire la scheda del treno."_s});
    // The refusal leaves the window open and writes nothing to GOMME.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(testDb.value(u"select count(*) from GOMME"_s).toInt(), 0);
}

TEST_F(FirstUseTest, ANewDatabaseStoresATyreSetWithoutConfiguration)
{
    // The database file lives in a temporary directory that is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"NUOVO.FDB"_s);
    QProcess create;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points the creation script at the tools in the build's bin directory.
    env.insert(u"FIREBIRD"_s, QStringLiteral(ROVENZIA_BINARY_DIR "/bin"));
    create.setProcessEnvironment(env);
    create.start(QStringLiteral(ROVENZIA_SOURCE_DIR "/scripts/create-database"), {path});
    // Waits up to 120 s. A nonzero exit fails the test and prints the script's stderr.
    ASSERT_TRUE(create.waitForFinished(120000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();

    // The setting is rewritten so the fresh context reaches the new file the same way the program
    // does, through loadConnectionSettings.
    WriteSetting(u"DatabaseName"_s, path);
    rovenzia::AppContext fresh;
    fresh.loadConnectionSettings(QCoreApplication::applicationDirPath());
    fresh.connectDatabase();
    auto w = newFreeSet(fresh);
    w->show();
    part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // No category is chosen in newFreeSet, so exactly one row with a null COD_CATEGORIA proves the
    // save went through.
    EXPECT_EQ(fresh.database().selectValue(u"select count(*) from GOMME where COD_CATEGORIA is null"_s).toInt(), 1);
    fresh.categories()->fetchAll();
    EXPECT_GE(fresh.categories()->recordCount(), 10); // the speed categories are there to choose
    // The window was built on fresh, so it is destroyed before fresh disconnects.
    w.reset();
    fresh.disconnectDatabase();
}
