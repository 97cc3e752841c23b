/*
 * Provides a fixture that fills the test database with a workshop's realistic data and opens the
 * program's windows already loaded, so look tests can inspect them. SetUpTestSuite prepares
 * translations and ODBC once per run; SetUp clears saved labels, seeds the tables through fill(),
 * reopens lookups and pins the clock. everyWindow() hands out named factories: most windows end up
 * owned by m_windows, while the configuration, agenda and labels windows are created lazily once
 * per test and shared by the factories that need them. The show helpers put a window on screen and
 * wait until its lists have fetched rows. TearDown releases the windows before the base context
 * goes.
 */
#pragma once

#include "database/widgets/DataSetGrid.h"

#include "agenda/EventEditorU.h"
#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "app/ConfigU.h"
#include "app/FAbout.h"
#include "app/LoginU.h"
#include "app/StartU.h"
#include "core/cvUtils.h"
#include "customers/AnagraficaDettU.h"
#include "customers/AnagraficaRicU.h"
#include "customers/CambioGommeU.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/NotePneumaticoU.h"
#include "customers/RicercaStockU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "import/SQLConfigU.h"
#include "messaging/GestioneMailU.h"
#include "messaging/GestioneSMSU.h"
#include "messaging/InvioEmailU.h"
#include "messaging/InvioSmsU.h"
#include "messaging/RichiamiU.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/Application.h"
#include "sales/AnagraficaDettPrevU.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "sales/DettaglioPreventivoU.h"
#include "sales/PreventiviU.h"
#include "sales/RicercaClientiPrevU.h"
#include "sales/RicercaMagazzinoPrevU.h"
#include "sales/RicercaMagazzinoU.h"
#include "tests/support/ContextTest.h"
#include "tests/support/OdbcDrivers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowParts.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace looktest {

// Wednesday 7 May 2025, 10:00: "today" for the agenda and the quotes.
inline const QDate today(2025, 5, 7);

// A workshop's database as it looks after a few seasons: the common sizes,
// customers with long names and addresses, several vehicles each, sets with
// decimal depths, notes and two locations, movements, articles, quotes,
// appointments and standard texts.
class LookTest : public testsupport::ContextTest
{
protected:
    // The windows as the program shows them: Italian numbers, dates and Qt's own texts.
    // The import's earlier database is an SQLite file reached through ODBC:
    // its driver is registered before the first ODBC call of the run.
    static void SetUpTestSuite()
    {
        // The cast assumes the test runs a widget application; translations are installed once for
        // the whole suite rather than per test.
        rovenzia::installItalianTranslations(*qobject_cast<QApplication *>(qApp));
        testsupport::registerOdbcDrivers(testsupport::homeFolder() + u"/odbc"_s);
    }

    void SetUp() override
    {
        // The base setup runs first, because fill() and the clock below go through the database
        // and context that it provides.
        testsupport::ContextTest::SetUp();
        // Deletes the labels window's settings file so that each test starts without labels saved
        // by an earlier one.
        QFile::remove(rovenzia::SettingsStore().fileForKey(TfrmPersLabels::settingsKey()));
        fill();
        // Runs after fill() so the lookups read the brands, tyre types and towns just inserted.
        reopenLookups();
        // Every "now" the program asks for is 7 May 2025 at 10:00, the same day the appointments
        // are placed on and quote dates count back from.
        context().setClock([] { return QDateTime(today, QTime(10, 0)); });
    }
    void TearDown() override
    {
        // Order matters: the plain windows go first, the agenda before the labels window it points
        // to through setLabelStore, and the configuration window before the context it was built
        // on; the base TearDown comes last.
        m_windows.clear();
        m_agenda.reset();
        m_labels.reset();
        m_config.reset();
        m_configContext.reset();
        testsupport::ContextTest::TearDown();
    }

    // Parameters bind to named placeholders such as :c in the SQL.
    void exec(const QString &sql, const QVariantMap &params = {}) { testDb.exec(sql, params); }

    void fill()
    {
        // Only lines starting with INSERT are run; each is trimmed and loses its final character,
        // the statement terminator, before executing. If the file cannot be opened, no seed rows
        // load and no error is raised.
        QFile seed(QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/database/seed.sql"_s);
        if (seed.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromUtf8(seed.readAll()).split(u'\n'))
                if (line.startsWith(u"INSERT"_s))
                    exec(line.trimmed().chopped(1));
        // A single update with no where clause sets the workshop's own details on every CONFIG
        // row.
        exec(u"update CONFIG set RAGSOC = 'PNEUMATICI VALTELLINA S.R.L.', INDIRIZZO = 'VIA NAZIONALE 118', "
             u"LOCALITA = 'SONDRIO', CAP = '23100', PROV = 'SO', EMAIL = 'officina@pneumaticivaltellina.it', "
             u"SITOWEB = 'www.pneumaticivaltellina.it', TELEFONO = '0342 515151', FAX = '0342 515152'"_s);
        exec(u"insert into TIPI_GOMME values ('4S', 'Quattro stagioni')"_s);
        // These codes are the COD_MARCA values that addSet and the articles below refer to.
        for (const auto &[code, name] : {std::pair{"PIRELLI", "Pirelli"},
                                         {"MICHELIN", "Michelin"},
                                         {"BRIDGESTONE", "Bridgestone"},
                                         {"CONTINENTAL", "Continental"},
                                         {"GOODYEAR", "Goodyear Dunlop Tires"}})
            exec(u"insert into MARCHE values (:c, :n)"_s,
                 {{u"c"_s, QString::fromUtf8(code)}, {u"n"_s, QString::fromUtf8(name)}});
        exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, EMAIL, IS_ADMIN) "
             u"values ('ADMIN', 'Amministratore', 'x', 'admin@pneumaticivaltellina.it', 'S')"_s);
        exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, EMAIL, IS_ADMIN) "
             u"values ('MARIO', 'Mario Bianchi', 'x', 'mario@pneumaticivaltellina.it', 'N')"_s);
        exec(u"insert into COMUNI values ('23100', 'SONDRIO', 'SO')"_s);
        // Each row is code, surname or company, first name, address, CAP, town, province, phone,
        // mobile, email; an empty QString() stands for a missing value, as with the company 00001
        // that has no first name.
        const QList<QStringList> customers{
            {u"00001"_s, u"AUTOTRASPORTI BERGAMASCHI DI ROSSI GIANFRANCO & FIGLI S.R.L."_s, QString(),
             u"VIA DELL'INDUSTRIA ARTIGIANALE 45/B INT. 3"_s, u"24126"_s, u"BERGAMO"_s, u"BG"_s, u"035 3188221"_s,
             u"347 1234567"_s, u"amministrazione.autotrasporti@bergamaschi-rossi.it"_s},
            {u"00002"_s, u"D'ANGELO"_s, u"MARIA LUCIA"_s, u"PIAZZA DEL DUOMO 3"_s, u"67100"_s, u"L'AQUILA"_s, u"AQ"_s,
             u"0862 22341"_s, u"328 9876543"_s, u"lucia.dangelo@example.it"_s},
            {u"00003"_s, u"NICOLÒ E FIGLI S.N.C."_s, QString(), u"STRADA PROVINCIALE 12 KM 3,5"_s, u"10040"_s,
             u"SAN GIORGIO CANAVESE"_s, u"TO"_s, u"011 9981234"_s, QString(), QString()},
            {u"00004"_s, u"ESPOSITO"_s, u"GENNARO"_s, u"CORSO UMBERTO I 201"_s, u"80138"_s, u"NAPOLI"_s, u"NA"_s,
             QString(), u"339 5551122"_s, u"g.esposito@example.it"_s},
            {u"00005"_s, u"FERRARI"_s, u"GIULIA"_s, u"VIA EMILIA EST 1020"_s, u"41122"_s, u"MODENA"_s, u"MO"_s,
             u"059 371100"_s, u"335 6667788"_s, u"giulia.ferrari@example.it"_s},
        };
        // The letters :a to :l skip j and k; every customer gets the same tax code and VAT number.
        for (const QStringList &c : customers)
            exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, INDIRIZZO, CAP, LOCALITA, PROVINCIA, "
                 u"TELEFONO, CELLULARE, EMAIL, CF, PIVA) values (:a, :b, :c, :d, :e, :f, :g, :h, :i, :l, "
                 u"'RSSGFR62M14A794K', '03456780162')"_s,
                 {{u"a"_s, c[0]},
                  {u"b"_s, c[1]},
                  {u"c"_s, c[2]},
                  {u"d"_s, c[3]},
                  {u"e"_s, c[4]},
                  {u"f"_s, c[5]},
                  {u"g"_s, c[6]},
                  {u"h"_s, c[7]},
                  {u"i"_s, c[8]},
                  {u"l"_s, c[9]}});
        // Customer 00001 has three vehicles and 00005 none; every vehicle is stored with size
        // 225/45 R17, category V.
        const QList<QStringList> vehicles{
            {u"FG482KL"_s, u"00001"_s, u"MERCEDES-BENZ"_s, u"SPRINTER 316 CDI FURGONE TETTO ALTO"_s},
            {u"EZ119PT"_s, u"00001"_s, u"VOLKSWAGEN"_s, u"GOLF VARIANT 2.0 TDI"_s},
            {u"GA007ZZ"_s, u"00001"_s, u"FIAT"_s, u"DUCATO MAXI"_s},
            {u"DR551XA"_s, u"00002"_s, u"FIAT"_s, u"PANDA"_s},
            {u"CK303MB"_s, u"00003"_s, u"ALFA ROMEO"_s, u"GIULIETTA"_s},
            {u"FP900AB"_s, u"00004"_s, u"RENAULT"_s, u"CLIO"_s},
        };
        // Each row binds plate, customer, make and model in that order.
        for (const QStringList &v : vehicles)
            exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO, COD_LARGHEZZA, COD_ALTEZZA, "
                 u"COD_RAGGIO, COD_CATEGORIA) values (:t, :c, :m, :o, '225', '45', '17', 'V')"_s,
                 {{u"t"_s, v[0]}, {u"c"_s, v[1]}, {u"m"_s, v[2]}, {u"o"_s, v[3]}});
        // The returned ids are kept: storedSet is what "treno gomme" and "note pneumatico" open.
        // Depths map to front left, front right, rear left, rear right, following the BATTI_
        // column order in addSet.
        mountedSet = addSet(u"FG482KL"_s, u"EST"_s, true, u"MICHELIN"_s, {6.5, 6.5, 5.5, 2.5}, u"SCAFFALE 12"_s,
                            u"PIANO B"_s);
        storedSet = addSet(u"FG482KL"_s, u"INV"_s, false, u"PIRELLI"_s, {7.5, 7.5, 4.0, 3.5}, u"SCAFFALE 14"_s,
                           u"CORSIA 3 PIANO ALTO"_s);
        // The notes window opens NOTE_SX_ANT of this set, so it loads this text.
        exec(u"update GOMME set NOTE_SX_ANT = 'Tallone segnato sul lato interno, controllare al prossimo cambio', "
             u"NOTE_DX_POST = 'Riparazione con fungo' where ID_TRENO_GOMMA = :i"_s,
             {{u"i"_s, storedSet}});
        addSet(u"EZ119PT"_s, u"4S"_s, true, u"CONTINENTAL"_s, {5.0, 5.0, 4.5, 4.5}, u"A01"_s, QString());
        addSet(u"DR551XA"_s, u"INV"_s, false, u"BRIDGESTONE"_s, {3.0, 3.0, 2.0, 2.0}, u"B07"_s, u"C01"_s);
        // A null plate gives a set in stock that belongs to no vehicle.
        addSet(QVariant(), u"INV"_s, false, u"GOODYEAR"_s, {8.0, 8.0, 8.0, 8.0}, u"SCAFFALE 20"_s, QString());
        // No removal date binds NULL, so the mounted set stays on; the stored set came off at the
        // moment the mounted one went on.
        addMovement(mountedSet, u"FG482KL"_s, u"2024-04-08 09:30:00"_s, QString());
        addMovement(storedSet, u"FG482KL"_s, u"2023-11-06 15:00:00"_s, u"2024-04-08 09:30:00"_s);
        // Each row is code, description, brand, tyre type, stock and list price; an empty brand or
        // type is inserted as NULL, as for KITBULLONI.
        const QList<QStringList> articles{
            {u"P2254517WPZERO"_s, u"PZERO 225/45 R17 94Y XL"_s, u"PIRELLI"_s, u"EST"_s, u"12"_s, u"142.5"_s},
            {u"M2055516ALPIN6"_s, u"ALPIN 6 205/55 R16 91H - PNEUMATICO INVERNALE OMOLOGATO M+S"_s, u"MICHELIN"_s,
             u"INV"_s, u"4"_s, u"98.9"_s},
            {u"KITBULLONI"_s, u"KIT BULLONI ANTIFURTO"_s, QString(), QString(), u"25"_s, u"34"_s},
        };
        // The code fills both COD_ARTICOLO and COD_RICERCA; the id comes from the generator.
        for (const QStringList &a : articles)
            exec(u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_RICERCA, COD_LARGHEZZA, COD_ALTEZZA, "
                 u"COD_RAGGIO, COD_MARCA, COD_TIPO_GOMME, COD_CATEGORIA, DESCRIZIONE, UBICAZIONE, GIACENZA, "
                 u"PREZZO_LISTINO) values (gen_id(GEN_G_MAGAZZINO_ID, 1), :a, :a, '225', '45', '17', :m, :t, 'V', "
                 u":d, 'MAGAZZINO 2', :g, :p)"_s,
                 {{u"a"_s, a[0]},
                  {u"d"_s, a[1]},
                  {u"m"_s, a[2].isEmpty() ? QVariant() : a[2]},
                  {u"t"_s, a[3].isEmpty() ? QVariant() : a[3]},
                  {u"g"_s, a[4].toInt()},
                  {u"p"_s, a[5].toDouble()}});
        // The number also sets the date: quote 12 is dated 12 days before today, 25 April 2025 at
        // 10:30.
        quote = addQuote(12, u"00001"_s, u"FG482KL"_s);
        addQuote(11, u"00002"_s, u"DR551XA"_s);
        // One line per row of G_MAGAZZINO at 4 pieces and 12.5% off, with net = price × 4 × 0.875.
        // For example, 98.9 gives 4 × 98.9 × 0.875 = 346.15.
        exec(u"insert into G_RIGHE_PREVENTIVO (ID_RIGA_PREVENTIVO, ID_PREVENTIVO, ID_MAGAZZINO, COD_ARTICOLO, "
             u"COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_MARCA, COD_TIPO_GOMME, DESCRIZIONE, QUANTITA, "
             u"PREZZO_LISTINO, SCONTO, NETTO) select gen_id(GEN_G_RIGHE_PREVENTIVO_ID, 1), :q, ID_MAGAZZINO, "
             u"COD_ARTICOLO, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_MARCA, COD_TIPO_GOMME, DESCRIZIONE, 4, "
             u"PREZZO_LISTINO, 12.5, PREZZO_LISTINO * 4 * 0.875 from G_MAGAZZINO"_s,
             {{u"q"_s, quote}});
        const QList<QStringList> events{
            {u"08:30"_s, u"09:30"_s, u"Cambio gomme estive"_s, u"00001"_s, u"FG482KL"_s},
            {u"10:00"_s, u"11:30"_s, u"Convergenza e equilibratura"_s, u"00002"_s, u"DR551XA"_s},
            {u"14:00"_s, u"15:00"_s, u"Sostituzione pneumatici anteriori"_s, u"00003"_s, u"CK303MB"_s},
        };
        // Ids count from 1, so event 1 is the 08:30 appointment of customer 00001 that
        // "appuntamento" locates.
        int id = 0;
        // The company name is copied from CLIENTI through the select, so an unknown customer code
        // inserts no event.
        for (const QStringList &e : events)
            exec(u"insert into AGD_EVENTS (ID, EVENT_TYPE, EVENT_START, EVENT_FINISH, CAPTION, LABELCOLOR, MESSAGE, "
                 u"IDCLIENTE, RAGSOCIALE, TARGA) select :i, 0, :s, :f, :c, 1475574, 'Cliente avvisato per telefono', "
                 u"CODICE_CLIENTE, RAGIONE_SOCIALE, :t from CLIENTI where CODICE_CLIENTE = :k"_s,
                 {{u"i"_s, ++id},
                  {u"s"_s, QDateTime(today, QTime::fromString(e[0], u"hh:mm"_s))},
                  {u"f"_s, QDateTime(today, QTime::fromString(e[1], u"hh:mm"_s))},
                  {u"c"_s, e[2]},
                  {u"k"_s, e[3]},
                  {u"t"_s, e[4]}});
        exec(u"insert into MESSAGGI_SMS values ('Gomme pronte', 'Gentile cliente, le sue gomme sono pronte per "
             u"il cambio stagionale. Ci chiami allo 0342 515151 per fissare un appuntamento.')"_s);
        exec(u"insert into MESSAGGI_EMAIL values ('Cambio stagionale', 'È ora del cambio gomme', 'Gentile cliente,\n"
             u"le ricordiamo che dal 15 novembre è obbligatorio montare pneumatici invernali.\nCordiali saluti')"_s);
    }

    // The mounted and stock flags are always opposite: a mounted set is 'S'/'N' and a stored one
    // 'N'/'S'. The new id is read back through the returning clause, and an empty second location
    // is stored as NULL.
    int addSet(const QVariant &plate, const QString &type, bool mounted, const QString &brand,
               const std::array<double, 4> &depths, const QString &place, const QString &place2)
    {
        return database()
            .execute(u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK, COD_LARGHEZZA, COD_ALTEZZA, "
                     u"COD_RAGGIO, COD_CATEGORIA, COD_MARCA, FLG_COMPLETE, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, "
                     u"BATTI_DX_POST, UBICAZIONE, UBICAZIONE_2) values (:t, :y, :m, :s, '225', '45', '17', 'V', :b, "
                     u"'S', :d1, :d2, :d3, :d4, :u, :u2) returning ID_TRENO_GOMMA"_s,
                     {{u"t"_s, plate},
                      {u"y"_s, type},
                      {u"m"_s, mounted ? u"S"_s : u"N"_s},
                      {u"s"_s, mounted ? u"N"_s : u"S"_s},
                      {u"b"_s, brand},
                      {u"d1"_s, depths[0]},
                      {u"d2"_s, depths[1]},
                      {u"d3"_s, depths[2]},
                      {u"d4"_s, depths[3]},
                      {u"u"_s, place},
                      {u"u2"_s, place2.isEmpty() ? QVariant() : place2}})
            .value(u"ID_TRENO_GOMMA"_s)
            .toInt();
    }
    // An empty removal date binds NULL, meaning the set is still mounted.
    void addMovement(int set, const QString &plate, const QString &mounted, const QString &removed)
    {
        exec(u"insert into CAMBIO_GOMME (ID_CAMBIO, ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, DATA_SMONTAGGIO) "
             u"values (gen_id(GEN_CAMBIO_GOMME_ID, 1), :i, :t, :m, :r)"_s,
             {{u"i"_s, set}, {u"t"_s, plate}, {u"m"_s, mounted}, {u"r"_s, removed.isEmpty() ? QVariant() : removed}});
    }
    // The quote copies the customer's name, address and contacts from CLIENTI and returns the new
    // ID_PREVENTIVO.
    int addQuote(int number, const QString &customer, const QString &plate)
    {
        return database()
            .execute(u"insert into G_PREVENTIVI (ID_PREVENTIVO, COD_UTENTE, NUMERO, DATA_PREV, TARGA, CODICE_CLIENTE, "
                     u"RAGIONE_SOCIALE, NOME, INDIRIZZO, CAP, LOCALITA, PROVINCIA, TELEFONO, CELLULARE, EMAIL, NOTE) "
                     u"select gen_id(GEN_G_PREVENTIVI_ID, 1), 'ADMIN', :n, :d, :t, CODICE_CLIENTE, RAGIONE_SOCIALE, "
                     u"NOME, INDIRIZZO, CAP, LOCALITA, PROVINCIA, TELEFONO, CELLULARE, EMAIL, "
                     u"'Montaggio, equilibratura e smaltimento dei vecchi pneumatici compresi nel prezzo' "
                     u"from CLIENTI where CODICE_CLIENTE = :c returning ID_PREVENTIVO"_s,
                     {{u"n"_s, number},
                      {u"d"_s, QDateTime(today.addDays(-number), QTime(10, 30))},
                      {u"t"_s, plate},
                      {u"c"_s, customer}})
            .value(u"ID_PREVENTIVO"_s)
            .toInt();
    }

    // One window of the program as it opens: its name for the report and
    // how to create it with its data loaded.
    struct Window
    {
        QString name;
        // Each call builds a new window; the caller does not own it.
        std::function<QWidget *()> open;
    };

    // Every window of the program, each opened as its caller opens it.
    QList<Window> everyWindow()
    {
        // Hands ownership to m_windows, so the window lives until TearDown, and returns the same
        // pointer for chaining.
        auto keep = [this](QWidget *w) {
            m_windows.emplace_back(w);
            return w;
        };
        // The lambdas copy this pointer; they run later, when a test calls open, and still reach
        // the same context.
        rovenzia::AppContext *ctx = &context();
        return {
            {u"menu principale"_s,
             [=, this] {
                 auto *w = new TfrmStart(*ctx);
                 w->FirstUpdateDone = true; // no login at the first idle moment
                 // Shares the one lazily created configuration window with the "configurazione"
                 // entry.
                 w->setConfigWindow(&configWindow());
                 return keep(w);
             }},
            {u"accesso"_s, [=] { return keep(new TfrmLogin(*ctx)); }},
            {u"informazioni"_s, [=] { return keep(new TfmAbout); }},
            {u"configurazione"_s, [this] { return &configWindow(); }},
            {u"ricerca clienti"_s, [=] { return keep(new TfrmAnagraficaRic(*ctx)); }},
            {u"dettaglio cliente"_s,
             [=] {
                 auto *w = new TfrmAnagraficaDett(*ctx);
                 // Customer 00001 is the one with the long company name and three vehicles.
                 w->ApriCliente(u"00001"_s);
                 return keep(w);
             }},
            {u"veicoli cliente"_s,
             [=] {
                 auto *w = new TfrmVeicoliCliente(*ctx);
                 w->CaricaVeicoli(u"00001"_s);
                 return keep(w);
             }},
            {u"cambio gomme"_s,
             [=] {
                 auto *w = new TfrmCambioGomme(*ctx);
                 w->ImpostaTarga(u"FG482KL"_s);
                 return keep(w);
             }},
            {u"treno gomme"_s,
             [=, this] {
                 auto *w = new TfrmDettaglioTrenoGomme(*ctx);
                 // storedSet is read when open runs, after SetUp has filled it, which is why this
                 // is captured.
                 w->CaricaTreno(storedSet);
                 return keep(w);
             }},
            {u"note pneumatico"_s,
             [=, this] {
                 // The editor is kept alive because the notes window below works on the editor's
                 // own dataset.
                 auto *editor = static_cast<TfrmDettaglioTrenoGomme *>(keep(new TfrmDettaglioTrenoGomme(*ctx)));
                 editor->CaricaTreno(storedSet);
                 auto *w = new TfrmNotePneumatico;
                 w->ApriNota(testsupport::part<db::DataSet>(*editor, u"dtDettaglioGomme"_s), u"NOTE_SX_ANT"_s, false);
                 return keep(w);
             }},
            {u"stock"_s, [=] { return keep(new TfrmRicercaStock(*ctx)); }},
            {u"magazzino"_s, [=] { return keep(new TfrmRicercaMagazzino(*ctx)); }},
            {u"articolo"_s,
             [=] {
                 auto *w = new TfrmDettaglioArticoloMagazzino(*ctx);
                 w->ApriArticolo(2);
                 return keep(w);
             }},
            {u"preventivi"_s, [=] { return keep(new TfrmPreventivi(*ctx)); }},
            {u"dettaglio preventivo"_s,
             [=, this] {
                 auto *w = new TfrmDettaglioPreventivo(*ctx);
                 // The quote that fill() gave lines to.
                 w->ApriPreventivo(quote);
                 return keep(w);
             }},
            {u"cliente preventivo"_s,
             [=] {
                 auto *w = new TfrmAnagraficaDettPrev(*ctx);
                 // An empty code opens the customer form blank.
                 w->ApriCliente(QString());
                 return keep(w);
             }},
            {u"scelta cliente preventivo"_s, [=] { return keep(new TfrmRicClientiPrev(*ctx)); }},
            {u"scelta articolo preventivo"_s, [=] { return keep(new TfrmRicMagazzinoPrev(*ctx)); }},
            {u"agenda"_s, [this] { return &agenda(); }},
            {u"appuntamento"_s,
             [=, this] {
                 TfrmMainAgenda &a = agenda();
                 // Moves the agenda's events dataset to event 1 before the editor is built on the
                 // agenda, so it opens that appointment.
                 testsupport::part<db::DataSet>(a, u"tbEvents"_s)->locate(u"ID"_s, 1);
                 return keep(new TcxSchedulerEventCustomEditor(*ctx, a));
             }},
            {u"etichette appuntamenti"_s, [this] { return &labels(); }},
            {u"richiami"_s, [=] { return keep(new TfrmRichiami(*ctx)); }},
            {u"invio sms"_s,
             [=] {
                 auto *w = new TfrmInvioSMS(*ctx);
                 w->addRecipient(u"AUTOTRASPORTI BERGAMASCHI DI ROSSI GIANFRANCO & FIGLI S.R.L."_s, u"3471234567"_s);
                 w->addRecipient(u"D'ANGELO MARIA LUCIA"_s, u"3289876543"_s);
                 return keep(w);
             }},
            {u"invio email"_s,
             [=] {
                 auto *w = new TfrmInvioEmail(*ctx);
                 w->addRecipient(u"AUTOTRASPORTI BERGAMASCHI DI ROSSI GIANFRANCO & FIGLI S.R.L."_s,
                                 u"amministrazione.autotrasporti@bergamaschi-rossi.it"_s);
                 return keep(w);
             }},
            {u"testi sms"_s, [=] { return keep(new TfrmGestioneSMS(*ctx)); }},
            {u"testi email"_s, [=] { return keep(new TfrmGestioneMail(*ctx)); }},
            {u"importazione"_s, [=] { return keep(new TfrmSQLConfig(*ctx, nullptr, 1)); }},
            {u"importazione collegata"_s,
             [=, this] {
                 // Written before the window is created, so it can read them; Catalog points at
                 // the SQLite file built by legacySource().
                 const QString legacyKey = u"\\Software\\Calvetra"_s;
                 WriteSetting(u"Data Source"_s, u"127.0.0.1"_s, legacyKey);
                 WriteSetting(u"Username"_s, u"calvetra"_s, legacyKey);
                 WriteSetting(u"Password"_s, u"segreta"_s, legacyKey);
                 WriteSetting(u"Catalog"_s, legacySource(), legacyKey);
                 auto *w = static_cast<TfrmSQLConfig *>(keep(new TfrmSQLConfig(*ctx, nullptr, 5)));
                 testsupport::part<QComboBox>(*w, u"cbProvider"_s)->setCurrentText(u"SQLite3"_s);
                 testsupport::part<QPushButton>(*w, u"btnConnect"_s)->click();
                 // On failure, the window's error box is printed.
                 EXPECT_TRUE(w->isSourceConnected())
                     << testsupport::part<QLineEdit>(*w, u"edErrors"_s)->text().toStdString();
                 testsupport::part<QTabBar>(*w, u"tcTabelle"_s)->setCurrentIndex(7); // the customers
                 // Already kept above, so it is returned directly.
                 return w;
             }},
        };
    }

    // Shows a window at the size it opens with; a window that opens
    // maximised is shown at its smallest size, the worst case.
    static void showAsOpened(QWidget &w)
    {
        if (w.windowState() & Qt::WindowMaximized) {
            w.setWindowState(Qt::WindowNoState);
            w.resize(w.minimumSize());
        }
        w.show();
        // Waits until the window system has actually exposed the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Each list shows its first screen once it is on the screen.
        EXPECT_TRUE(QTest::qWaitFor([&w] {
            // Not done while any visible grid still shows no rows but can fetch more; a grid that
            // is empty and cannot fetch more counts as done.
            for (const db::DataSetGrid *grid : w.findChildren<db::DataSetGrid *>())
                if (grid->isVisible() && grid->model()->rowCount() == 0 && grid->model()->canFetchMore({}))
                    return false;
            return true;
        }));
    }

    // Shown as it opens on a screen of `screen` (the room under the title
    // bar and the task bar): a window that opens maximised fills it, one
    // that sizes itself to the screen takes that width, the others open at
    // their own size.
    static void showOnScreen(QWidget &w, QSize screen)
    {
        // Read before showAsOpened, which clears the maximised state.
        const bool maximised = w.windowState() & Qt::WindowMaximized;
        showAsOpened(w);
        if (maximised)
            w.resize(screen.boundedTo(w.maximumSize()));
        if (qobject_cast<TfrmRicMagazzinoPrev *>(&w))
            w.resize(TfrmRicMagazzinoPrev::openingWidth(screen.width()), w.height());
        if (auto *recalls = qobject_cast<TfrmRichiami *>(&w)) // its list fills on a search
            testsupport::part<QPushButton>(*recalls, u"btnCerca"_s)->click();
        // Lets the resizes and the click take effect before the caller looks.
        QCoreApplication::processEvents();
    }

    // Shown as opened and made the active window, as keys need it: false
    // when the window never became active.
    static bool showActive(QWidget &w)
    {
        showAsOpened(w);
        w.activateWindow();
        // False if the window does not become active within the wait's default timeout.
        return QTest::qWaitForWindowActive(&w);
    }

    // The long-lived windows the start-up creates.
    TfrmConfig &configWindow()
    {
        // Created once per test. DatabaseName is written first so that LoadSettings picks up the
        // test database path, and the window runs on its own AppContext, apart from context().
        if (!m_config) {
            WriteSetting(u"DatabaseName"_s, testDb.path());
            m_configContext = std::make_unique<rovenzia::AppContext>();
            m_config = std::make_unique<TfrmConfig>(*m_configContext);
            m_config->setProgramFolder(m_programDir.path());
            m_config->LoadSettings();
            m_config->ConnectDatabase();
        }
        return *m_config;
    }
    TfrmPersLabels &labels()
    {
        // Built on the shared context and reused by the agenda and the "etichette appuntamenti"
        // entry.
        if (!m_labels)
            m_labels = std::make_unique<TfrmPersLabels>(context());
        return *m_labels;
    }
    TfrmMainAgenda &agenda()
    {
        if (!m_agenda) {
            m_agenda = std::make_unique<TfrmMainAgenda>(context());
            // The label store is set before the data is opened.
            m_agenda->setLabelStore(&labels());
            m_agenda->ApriDati(true);
            m_agenda->VaiAOggi();
        }
        return *m_agenda;
    }

    // The earlier product's database, built from the import tests' script.
    QString legacySource()
    {
        // The file lives in the temporary program folder, and the script runs only the first time
        // it is asked for in a test.
        const QString path = m_programDir.path() + u"/calvetra.db"_s;
        if (!m_legacySource) {
            QFile script(testsupport::fixturePath(u"legacy/source.sql"_s));
            script.open(QIODevice::ReadOnly);
            m_legacySource = std::make_unique<testsupport::SqliteOdbcFile>(path);
            m_legacySource->runScript(QString::fromUtf8(script.readAll()));
        }
        return path;
    }

    // Ids set by fill(); they stay 0 until SetUp has run.
    int mountedSet = 0;
    int storedSet = 0;
    int quote = 0;

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
    // Removed with the fixture, together with the legacy database inside it.
    QTemporaryDir m_programDir;
    std::unique_ptr<rovenzia::AppContext> m_configContext;
    std::unique_ptr<TfrmConfig> m_config;
    std::unique_ptr<TfrmPersLabels> m_labels;
    std::unique_ptr<TfrmMainAgenda> m_agenda;
    std::unique_ptr<testsupport::SqliteOdbcFile> m_legacySource;
};

} // namespace looktest
