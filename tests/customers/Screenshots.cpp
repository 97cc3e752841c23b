// Pictures of the three windows with realistic data, for a person to look at.
// Runs only when ROVENZIA_SCREENSHOTS names the folder to write them into.
#include "customers/AnagraficaDettU.h"
#include "customers/AnagraficaRicU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "tests/customers/CustomersFixture.h"
#include "tests/support/WindowParts.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

using testsupport::part;

namespace {

// Fills a database with six customers, two vehicles, two sets and two movements so the windows
// have data to show, and saves images of them into the folder named by the environment.
class ScreenshotTest : public CustomersTest
{
protected:
    void SetUp() override
    {
        // When the variable is empty the test is skipped before the folder is made or the database
        // is filled.
        folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "ROVENZIA_SCREENSHOTS not set";
        // mkpath also creates any missing parent folders and succeeds when the folder already
        // exists.
        QDir().mkpath(folder);
        CustomersTest::SetUp();
        const QList<QStringList> customers{
            {u"00001"_s, u"ROSSI"_s, u"MARIO"_s, u"VIA GIUSEPPE GARIBALDI 112"_s, u"20121"_s, u"MILANO"_s, u"MI"_s,
             u"02 8056712"_s, u"3471234567"_s},
            {u"00002"_s, u"D'ANGELO"_s, u"LUCIA"_s, u"PIAZZA DEL DUOMO 3"_s, u"67100"_s, u"L'AQUILA"_s, u"AQ"_s,
             u"0862 22341"_s, u"3289876543"_s},
            {u"00003"_s, u"AUTOTRASPORTI BERGAMASCHI S.R.L."_s, QString(), u"VIA DELL'INDUSTRIA 45/B"_s, u"24126"_s,
             u"BERGAMO"_s, u"BG"_s, u"035 318822"_s, QString()},
            {u"00004"_s, u"ESPOSITO"_s, u"GENNARO"_s, u"CORSO UMBERTO I 201"_s, u"80138"_s, u"NAPOLI"_s, u"NA"_s,
             QString(), u"3395551122"_s},
            {u"00005"_s, u"FERRARI"_s, u"GIULIA"_s, u"VIA EMILIA EST 1020"_s, u"41122"_s, u"MODENA"_s, u"MO"_s,
             u"059 371100"_s, u"3356667788"_s},
            {u"00006"_s, u"NICOLÒ E FIGLI S.N.C."_s, QString(), u"STRADA PROVINCIALE 12 KM 3,5"_s, u"10040"_s,
             u"LEINÌ"_s, u"TO"_s, u"011 9981234"_s, QString()},
        };
        // Each list holds nine values in column order from CODICE_CLIENTE to CELLULARE, bound to A
        // through I; the last two columns take the same values for every customer.
        for (const QStringList &c : customers)
            exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, INDIRIZZO, CAP, LOCALITA, PROVINCIA, "
                 u"TELEFONO, CELLULARE, CF, EMAIL) values (:A, :B, :C, :D, :E, :F, :G, :H, :I, :L, :M)"_s,
                 {{u"A"_s, c[0]},
                  {u"B"_s, c[1]},
                  {u"C"_s, c[2]},
                  {u"D"_s, c[3]},
                  {u"E"_s, c[4]},
                  {u"F"_s, c[5]},
                  {u"G"_s, c[6]},
                  {u"H"_s, c[7]},
                  {u"I"_s, c[8]},
                  {u"L"_s, u"RSSMRA80A01F205X"_s},
                  {u"M"_s, u"mario.rossi@example.it"_s}});
        addVehicle(u"FG482KL"_s, u"00001"_s, u"VOLKSWAGEN"_s, u"GOLF VARIANT"_s);
        addVehicle(u"EZ119PT"_s, u"00001"_s, u"FIAT"_s, u"PANDA"_s);
        // Every vehicle gets the category AUTO, which the fixture's SetUp inserted.
        exec(u"update VEICOLI set COD_CATEGORIA = 'AUTO'"_s);
        // The mounted set has depth 6.5; the stored one has depth 4.0, then one corner set to 2.5,
        // two locations and the category.
        const int mounted = addSet(u"FG482KL"_s, u"EST"_s, true, 6.5);
        const int stored = addSet(u"FG482KL"_s, u"INV"_s, false, 4.0);
        exec(u"update GOMME set BATTI_DX_POST = 2.5, UBICAZIONE = 'SCAFFALE 12', UBICAZIONE_2 = 'PIANO B', "
             u"COD_CATEGORIA = 'AUTO' where ID_TRENO_GOMMA = :I"_s,
             {{u"I"_s, stored}});
        // The mounted set's movement has no removal date, while the stored set's came off on the
        // date the other went on.
        addMovement(mounted, u"FG482KL"_s, u"2024-04-08"_s);
        addMovement(stored, u"FG482KL"_s, u"2023-11-06"_s, u"2024-04-08"_s);
    }
    void save(QWidget &w, const QString &name)
    {
        // grab renders the widget into a pixmap; save picks the format from the .png suffix and
        // returns false on failure, which fails the test with the file path.
        const QString file = folder + u'/' + name;
        ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
    }
    QString folder;
};

TEST_F(ScreenshotTest, Windows)
{
    TfrmAnagraficaRic search(context());
    // Leaving any maximized state lets resize set the image size.
    search.setWindowState(Qt::WindowNoState);
    search.resize(1100, 620);
    search.show();
    QTest::qWait(300); // the grids fetch their first screen from the event loop
    save(search, u"anagrafica-ricerca.png"_s);

    TfrmAnagraficaDett detail(context());
    detail.ApriCliente(u"00002"_s);
    detail.show();
    QTest::qWait(300); // the grids fetch their first screen from the event loop
    save(detail, u"anagrafica-dettaglio.png"_s);

    TfrmVeicoliCliente vehicles(context());
    vehicles.CaricaVeicoli(u"00001"_s);
    // locate makes FG482KL, the vehicle with both sets, the current row before the window is
    // shown.
    part<db::DataSet>(vehicles, u"dtVeicoli"_s)->locate(u"TARGA"_s, u"FG482KL"_s);
    vehicles.show();
    QTest::qWait(300); // the grids fetch their first screen from the event loop
    save(vehicles, u"veicoli-cliente.png"_s);
}

} // namespace
