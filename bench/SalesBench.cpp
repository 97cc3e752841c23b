// Warehouse and quote timings: the article search and the quote list, each
// window's first screen at 1,000 and at 50,000 rows (alternated, paired
// ratios), each window's whole result against the raw API on the same
// statement (50,000 articles; 20,000 quotes with 100,000 lines), and the
// printed quote of 200 lines to PDF.
#include "bench/BenchSupport.h"
#include "tests/support/WindowParts.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/report/ReportEngine.h"
#include "platform/widgets/Dialogs.h"
#include "sales/DettaglioPreventivoU.h"
#include "sales/PreventiviU.h"
#include "sales/RicercaMagazzinoU.h"
#include "sales/SalesQuery.h"
#include "tests/support/WindowParts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace sales_bench {
namespace {

// Shared stdout stream for the report; each report block flushes it so its line appears while the
// later, slower parts are still running.
QTextStream out(stdout);

// One benchmark database file, its open connection and the application context built on that
// connection; context is declared after database, so it is destroyed first, while the connection
// it was built on still exists.
struct Shop
{
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<rovenzia::AppContext> context;
};

// `articles` warehouse articles and `quotes` quotes of five lines each.
void fill(db::Database &database, int articles, int quotes)
{
    // Seeds one admin user and two brand codes, which the article rows below reference through
    // COD_MARCA, so this block has to run before the articles block.
    bench::runBlock(database, u"execute block as begin "
                              "insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('ADMIN', "
                              "'Amministratore', '', 'S'); "
                              "insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin'); "
                              "insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli'); "
                              "end"_s);
    // Inserts `articles` rows with ids 1..articles: the brand alternates by parity, the type is
    // 'INV' for every third id, GIACENZA cycles 0..8 and the price 50..249. For i = 7 this gives
    // code 'ART000007', search code '2055516 7', the odd-id brand 'PIR', type 'EST' and location
    // 'A7'.
    bench::runBlock(database, u"execute block as declare i integer = 1; begin "
                              "while (i <= %1) do begin "
                              "insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_RICERCA, COD_RAGGIO, "
                              "COD_LARGHEZZA, COD_ALTEZZA, COD_MARCA, COD_TIPO_GOMME, COD_CATEGORIA, RINFORZATO, "
                              "FLG_COMPLETE, DESCRIZIONE, UBICAZIONE, GIACENZA, PREZZO_LISTINO) values (:i, "
                              "'ART' || lpad(:i, 6, '0'), '2055516 ' || :i, '16', '205', '55', "
                              "case when mod(:i, 2) = 0 then 'MICH' else 'PIR' end, "
                              "case when mod(:i, 3) = 0 then 'INV' else 'EST' end, 'AUTO', '0', 'N', "
                              "'Pneumatico 205/55 R16 numero ' || :i, 'A' || mod(:i, 400), mod(:i, 9), "
                              "50 + mod(:i, 200)); "
                              "i = i + 1; end end"_s.arg(articles));
    bench::runBlock(database,
                    u"execute block as declare i integer = 1; declare j integer; declare id integer; begin "
                    "while (i <= %1) do begin "
                    "insert into G_PREVENTIVI (COD_UTENTE, NUMERO, DATA_PREV, TARGA, CODICE_CLIENTE, "
                    "RAGIONE_SOCIALE, INDIRIZZO, CAP, LOCALITA, PROVINCIA, NOTE) values ('ADMIN', :i, "
                    "dateadd(minute, -:i, timestamp '2026-12-01 18:00:00'), 'AB' || lpad(:i, 3, '0') || 'CD', "
                    "lpad(mod(:i, 5000), 5, '0'), 'ROSSI MARIO SRL ' || :i, 'VIA GARIBALDI ' || :i, '20100', "
                    "'MILANO', 'MI', 'Montaggio compreso') returning ID_PREVENTIVO into :id; "
                    "j = 0; "
                    "while (j < 5) do begin "
                    "insert into G_RIGHE_PREVENTIVO (ID_PREVENTIVO, ID_MAGAZZINO, COD_ARTICOLO, COD_RAGGIO, "
                    "COD_LARGHEZZA, COD_ALTEZZA, COD_MARCA, COD_TIPO_GOMME, DESCRIZIONE, QUANTITA, "
                    "PREZZO_LISTINO, SCONTO) values (:id, mod(:i + :j, %2) + 1, 'ART' || lpad(mod(:i + :j, %2) "
                    "+ 1, 6, '0'), '16', case when :j = 0 then '195' else '205' end, '55', 'MICH', "
                    "case when mod(:i, 3) = 0 then 'INV' else 'EST' end, 'Pneumatico', 1 + :j, 80, 10); "
                    "j = j + 1; end "
                    "i = i + 1; end end"_s.arg(quotes)
                        .arg(articles));
}

// The file name carries both counts, so the three shops in one folder never share a file.
std::unique_ptr<Shop> makeShop(const QString &folder, int articles, int quotes)
{
    auto shop = std::make_unique<Shop>();
    shop->path = folder + u"/sales_%1_%2.fdb"_s.arg(articles).arg(quotes);
    // The old file is removed first because QFile::copy does not overwrite an existing target; if
    // the copy still fails, the run stops with an exception.
    QFile::remove(shop->path);
    if (!QFile::copy(QStringLiteral(ROVENZIA_BINARY_DIR "/test-template.fdb"), shop->path))
        throw std::runtime_error("cannot copy the database");
    // Owner read and write are set so the fill and the windows can write to the copy, whatever
    // mode the template file has.
    QFile::setPermissions(shop->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    shop->database = std::make_unique<db::Database>();
    shop->database->setDatabaseName(shop->path);
    shop->database->open();
    // openLookups runs only after the fill, so whatever it reads already sees the seeded rows.
    fill(*shop->database, articles, quotes);
    shop->context = std::make_unique<rovenzia::AppContext>(*shop->database);
    shop->context->openLookups();
    return shop;
}

// Spins the event loop until the grid shows a screen of rows (or holds the
// whole result), then paints the window once.
void waitForScreen(QWidget &window, db::DataSetGrid &grid, db::DataSet &list)
{
    // Caps the wait at 10 seconds, so a grid that never fills cannot stall the bench.
    QElapsedTimer limit;
    limit.start();
    for (;;) {
        QCoreApplication::processEvents();
        // Rows that fit in the viewport: its height divided by the default row height, clamped to
        // at least 1 so the division can never be by zero. A 600 px viewport with 20 px rows holds
        // 30 rows, so the loop ends once the model has 31.
        const int rowHeight = std::max(1, grid.verticalHeader()->defaultSectionSize());
        // The loop ends when the model holds more rows than one screen, or when the dataset has
        // fetched everything (a result shorter than a screen), or when the 10 s limit is passed.
        if (grid.model()->rowCount() > grid.viewport()->height() / rowHeight || list.allFetched()
            || limit.elapsed() > 10000)
            break;
    }
    // grab renders the whole window into a pixmap, which forces a full paint, so the caller's
    // timing includes painting; the pixmap itself is not used.
    const QPixmap painted = window.grab();
}

// Normal state and a fixed 1280x800 size, so every run paints the same area and the screen-row
// test in waitForScreen asks for the same number of rows at both data sizes.
template <class Window>
void place(Window &window)
{
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 800);
}

// Milliseconds from creating the window (which runs its first search) to
// its first painted screen.
double articlesFirstScreen(Shop &shop)
{
    // The timer starts before construction because creating the window runs its first search.
    QElapsedTimer timer;
    timer.start();
    TfrmRicercaMagazzino window(*shop.context);
    place(window);
    window.show();
    waitForScreen(window, *testsupport::part<db::DataSetGrid>(window, u"DBAdvGrid1"_s),
                  *testsupport::part<db::DataSet>(window, u"qryMagazzino"_s));
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The same measure as articlesFirstScreen, for the quote list with its own grid and dataset.
double quotesFirstScreen(Shop &shop)
{
    QElapsedTimer timer;
    timer.start();
    TfrmPreventivi window(*shop.context);
    place(window);
    window.show();
    waitForScreen(window, *testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s),
                  *testsupport::part<db::DataSet>(window, u"qryPreventivi"_s));
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The measuring function is passed in, so one loop serves both windows; the medians are printed in
// ms, together with the median large/small ratio, flagged as within 20% when it lies in 0.8..1.2.
void compareFirstScreens(const char *what, Shop &small, Shop &large, double (*firstScreen)(Shop &))
{
    firstScreen(small); // warm both files once, then alternate: this machine's times drift
    firstScreen(large);
    std::vector<double> s, l, ratios;
    for (int i = 0; i < 7; ++i) {
        s.push_back(firstScreen(small));
        l.push_back(firstScreen(large));
        // Each ratio comes from one round's pair, so drift between rounds cancels out: 42 ms small
        // and 46 ms large give 1.10.
        ratios.push_back(l.back() / s.back());
    }
    const double ratio = bench::median(ratios);
    out << u"  %1 first screen: 1,000 rows %2 ms, 50,000 rows %3 ms; median paired ratio %4 -> %5\n"_s
               .arg(QString::fromUtf8(what))
               .arg(bench::median(s), 0, 'f', 1)
               .arg(bench::median(l), 0, 'f', 1)
               .arg(ratio, 0, 'f', 2)
               .arg(ratio >= 0.8 && ratio <= 1.2 ? u"within 20%"_s : u"OUTSIDE 20%"_s);
    out.flush();
}

// "Ricerca" pressed and every row of the result fetched through the window,
// against the same statement through the raw API and through a dataset
// alone (the window's share apart); alternated, paired.
void compareWhole(const QString &what, bench::RawClient &raw, QPushButton &search, db::DataSet &list)
{
    // Times for the window, raw API and lone dataset runs, plus the paired window/raw ratios.
    std::vector<double> windowT, rawT, dataSetT, ratios;
    int rows = 0;
    // Six rounds with the first thrown away as warm-up leave five samples per series.
    for (int round = 0; round < 6; ++round) {
        const double w = bench::timeIt([&] {
            search.click();
            list.fetchAll();
        });
        // The row count is read outside the timing, after the window's run has fetched every row.
        rows = list.recordCount();
        // The parameters are read after the click, so they are the values the window's own search
        // bound, and both the raw run and the lone dataset run use exactly those values.
        QVariantMap params;
        for (const QString &name : list.paramNames())
            params.insert(name, list.param(name));
        // The raw client takes statement text only, so withLiterals writes the parameter values
        // into the SQL.
        const double r = bench::timeIt([&] { raw.fetchAll(bench::withLiterals(list.sql(), params)); });
        const double d = bench::timeIt([&] {
            // A new dataset on the window's connection, with the same SQL and parameters, times
            // the dataset layer without the window's grid.
            db::DataSet alone(list.database());
            alone.setSql(list.sql());
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                alone.setParam(it.key(), it.value());
            alone.open();
            alone.fetchAll();
        });
        if (round == 0)
            continue; // warm-up
        windowT.push_back(w);
        rawT.push_back(r);
        dataSetT.push_back(d);
        // Window over raw; flagged as over when the median passes 1.2x.
        ratios.push_back(w / r);
    }
    const double ratio = bench::median(ratios);
    out << u"  %1: %2 rows; raw API %3 s, dataset alone %4 s, window %5 s; window/raw median paired ratio %6x -> %7\n"_s
               .arg(what)
               .arg(rows)
               .arg(bench::median(rawT), 0, 'f', 4)
               .arg(bench::median(dataSetT), 0, 'f', 4)
               .arg(bench::median(windowT), 0, 'f', 4)
               .arg(ratio, 0, 'f', 2)
               .arg(ratio <= 1.2 ? u"within 1.2x"_s : u"OVER 1.2x"_s);
    out.flush();
}

void printLongQuote(Shop &shop, const QString &folder)
{
    // The lowest quote id already has 5 lines from fill; with the 195 added below it holds 200.
    const int quote = shop.database->selectValue(u"select min(ID_PREVENTIVO) from G_PREVENTIVI"_s).toInt();
    bench::runBlock(*shop.database,
                    u"execute block as declare j integer = 0; begin "
                    "while (j < 195) do begin "
                    "insert into G_RIGHE_PREVENTIVO (ID_PREVENTIVO, ID_MAGAZZINO, COD_ARTICOLO, COD_RAGGIO, "
                    "COD_LARGHEZZA, COD_ALTEZZA, COD_MARCA, COD_TIPO_GOMME, DESCRIZIONE, QUANTITA, "
                    "PREZZO_LISTINO, SCONTO) values (%1, :j + 1, 'ART' || lpad(:j + 1, 6, '0'), '16', '205', "
                    "'55', 'PIR', 'EST', 'Pneumatico', 4, 99.9, 12.5); "
                    "j = j + 1; end end"_s.arg(quote));
    // The lines are counted back from the table, so the report shows what the quote actually
    // holds.
    const int lines = shop.database
                          ->selectValue(
                              u"select count(*) from G_RIGHE_PREVENTIVO where ID_PREVENTIVO = %1"_s.arg(quote))
                          .toInt();
    const QString pdf = folder + u"/preventivo.pdf"_s;
    std::vector<double> times;
    int pages = 0;
    // Four rounds; only rounds 1..3 are kept, so the printed time is a median of three.
    for (int round = 0; round < 4; ++round) {
        TfrmDettaglioPreventivo window(*shop.context);
        window.ApriPreventivo(quote);
        bool written = false;
        // The hook is handed the report when printing reaches the preview; it records the page
        // count and exports to the same PDF path each round.
        rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &report) {
            pages = report.pageCount();
            written = report.exportToPdf(pdf);
        });
        const double t = bench::timeIt([&] { testsupport::part<QPushButton>(window, u"btnStampa"_s)->click(); });
        // Cleared after every click, because the hook captures `written` by reference and that
        // variable ends with this round.
        rovenzia::report::ReportEngine::setPreviewHook(nullptr);
        // written stays false when the hook never ran or when exportToPdf returned false.
        if (!written)
            out << "  quote PDF: export FAILED\n";
        if (round > 0)
            times.push_back(t);
    }
    out << u"  quote of %1 lines to PDF (\"Stampa\": save, layout, pages, export): %2 pages, %3 s, %4 KB\n"_s.arg(lines)
               .arg(pages)
               .arg(bench::median(times), 0, 'f', 3)
               .arg(static_cast<double>(QFileInfo(pdf).size()) / 1024, 0, 'f', 0);
    out.flush();
}

void runSalesBench()
{
    // Dialogs run in scripted mode for the whole bench, and the previous mode is restored at the
    // end.
    const bool scripted = rovenzia::Dialogs::isScripted();
    rovenzia::Dialogs::setScripted(true);
    QTemporaryDir folder;
    out << "filling 1,000 articles and quotes, 50,000 articles with 20,000 quotes, 50,000 quotes...\n";
    out.flush();
    auto small = makeShop(folder.path(), 1000, 1000);
    // The middle shop serves the whole-result comparisons and the printed quote.
    auto middle = makeShop(folder.path(), 50000, 20000); // 100,000 quote lines
    // The large shop is used only as the 50,000-row side of the first-screen comparisons.
    auto large = makeShop(folder.path(), 50000, 50000);

    // Setting BENCH_WHOLE_ONLY skips the first-screen comparisons; all three shops are still
    // filled.
    if (!qEnvironmentVariableIsSet("BENCH_WHOLE_ONLY")) {
        compareFirstScreens("article search", *small, *large, articlesFirstScreen);
        compareFirstScreens("quote list", *small, *large, quotesFirstScreen);
    }

    // One raw connection to the middle file serves all four whole-result comparisons.
    bench::RawClient raw(middle->path);
    {
        TfrmRicercaMagazzino window(*middle->context);
        place(window);
        window.show();
        compareWhole(u"article search, every article"_s, raw, *testsupport::part<QPushButton>(window, u"btnCerca"_s),
                     *testsupport::part<db::DataSet>(window, u"qryMagazzino"_s));
        // The free text stays in the field, so every click inside the next compareWhole searches
        // with it.
        testsupport::part<QLineEdit>(window, u"teRicercaLibera"_s)->setText(u"55516 1"_s);
        compareWhole(u"article search, free text \"55516 1\""_s, raw,
                     *testsupport::part<QPushButton>(window, u"btnCerca"_s),
                     *testsupport::part<db::DataSet>(window, u"qryMagazzino"_s));
    }
    {
        TfrmPreventivi window(*middle->context);
        place(window);
        window.show();
        compareWhole(u"quote list, every quote"_s, raw, *testsupport::part<QPushButton>(window, u"btnCerca"_s),
                     *testsupport::part<db::DataSet>(window, u"qryPreventivi"_s));
        // With the codes from fill, the prefix 'ART0001' matches ART000100..ART000199, so this
        // search filters the quotes through the lines of 100 articles.
        testsupport::part<QLineEdit>(window, u"teCodArticolo"_s)->setText(u"ART0001%"_s);
        compareWhole(u"quote list, article code \"ART0001%\" (line sub-select)"_s, raw,
                     *testsupport::part<QPushButton>(window, u"btnCerca"_s),
                     *testsupport::part<db::DataSet>(window, u"qryPreventivi"_s));
    }
    // Runs last because it adds lines to a quote of the middle shop, and these lines would
    // otherwise change the whole-result counts above.
    printLongQuote(*middle, folder.path());
    rovenzia::Dialogs::setScripted(scripted);
}

// Registers runSalesBench with the bench runner under this name.
const bench::Registrar registrar("warehouse and quotes", runSalesBench);

} // namespace
} // namespace sales_bench
