// Stock list timings: the first screen of the list on 10,000 and 200,000
// tyre sets (alternated, paired), and the whole 200,000-set report to PDF.
#include "bench/BenchSupport.h"
#include "core/AppContext.h"
#include "customers/RicercaStockU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/report/ReportEngine.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/WindowParts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace stock_bench {
namespace {

// Flushes after every line so progress shows while the long fills and reports run.
void out(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Customers, one vehicle per customer, and `sets` tyre sets: two per vehicle
// for the first half, the rest free stock.
void fillStock(db::Database &database, int sets)
{
    // For 10,000 sets: 2,500 customers and vehicles, and the first 5,000 sets are spread over
    // them, two per vehicle.
    const int vehicles = sets / 4;
    // A recursive CTE over Firebird's one-row rdb$database yields 0 to 999; the inserts below
    // cross join it with itself, giving numbers up to 999,999, enough for 200,000 sets.
    const QString numbers = u"with recursive n(i) as (select 0 from rdb$database union all select i + 1 from n "
                            "where i < 999) "_s;
    // The brand and category that every generated set refers to.
    database.execute(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s);
    database.execute(u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('AUTO', 'Autovettura')"_s);
    // Customer codes are the number padded to six digits: 42 becomes '000042'.
    database.execute(
        u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, CELLULARE) "_s + numbers
        + u"select lpad(a.i * 1000 + b.i, 6, '0'), 'CLIENTE ' || (a.i * 1000 + b.i), 'Nome', "
          "'333' || (a.i * 1000 + b.i) from n a cross join n b where a.i * 1000 + b.i < %1"_s.arg(vehicles));
    // Each vehicle's plate is 'T' plus the same six digits, and it belongs to the customer with
    // that code.
    database.execute(u"insert into VEICOLI (TARGA, CODICE_CLIENTE) "_s + numbers
                     + u"select 'T' || lpad(a.i * 1000 + b.i, 6, '0'), lpad(a.i * 1000 + b.i, 6, '0') "
                       "from n a cross join n b where a.i * 1000 + b.i < %1"_s.arg(vehicles));
    // Set n has ID n + 1. Sets below sets / 2 get the plate of vehicle n mod vehicles (n = 2,600
    // of 10,000 gives 'T000100'); the rest have a null plate. Even b.i makes an 'EST' set in stock
    // and not mounted, odd b.i an 'INV' set mounted and not in stock.
    database.execute(
        u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
        "COD_MARCA, COD_CATEGORIA, FLG_COMPLETE, FLG_STOCK, FLG_MONTATE, UBICAZIONE, UBICAZIONE_2, "
        "BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST) "_s
        + numbers
        + u"select a.i * 1000 + b.i + 1, "
          "case when a.i * 1000 + b.i < %2 then 'T' || lpad(mod(a.i * 1000 + b.i, %3), 6, '0') end, "
          "case when mod(b.i, 2) = 0 then 'EST' else 'INV' end, '205', '55', '16', 'MICH', 'AUTO', 'S', "
          "case when mod(b.i, 2) = 0 then 'S' else 'N' end, case when mod(b.i, 2) = 0 then 'N' else 'S' end, "
          "'A' || mod(b.i, 97), 'B' || mod(a.i, 89), 5.5, 5.5, 4, 4 "
          "from n a cross join n b where a.i * 1000 + b.i < %1"_s.arg(sets)
              .arg(sets / 2)
              .arg(vehicles));
}

// The context is declared after the database, so it is destroyed first: its destructor disconnects
// from the database and drops the datasets registered with it.
struct Workshop
{
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<rovenzia::AppContext> context;
};

// Copies the template to stock_<sets>.fdb in the folder, replacing any earlier copy, and throws if
// the copy fails.
std::unique_ptr<Workshop> makeWorkshop(const QString &templatePath, const QString &folder, int sets)
{
    auto w = std::make_unique<Workshop>();
    w->path = folder + u"/stock_%1.fdb"_s.arg(sets);
    QFile::remove(w->path);
    if (!QFile::copy(templatePath, w->path))
        throw std::runtime_error("cannot copy the database");
    // Owner read-write, so the copy can be written by the fill and the window.
    QFile::setPermissions(w->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    w->database = std::make_unique<db::Database>();
    w->database->setDatabaseName(w->path);
    w->database->open();
    fillStock(*w->database, sets);
    // The context is made after the database is open, so it never hears the connected signal that
    // would open its lookups; openLookups does that here.
    w->context = std::make_unique<rovenzia::AppContext>(*w->database);
    w->context->openLookups();
    return w;
}

// Milliseconds from creating the window to its first painted screen.
double firstScreen(Workshop &shop, int *rowsRead)
{
    QElapsedTimer timer;
    timer.start();
    // The window is created inside the timed span, so its construction counts toward the first
    // screen.
    TfrmRicercaStock window(*shop.context);
    window.resize(1280, 800);
    window.show();
    bench::waitForFirstScreen(testsupport::part<db::DataSetGrid>(window, u"AdvgridStock"_s), &window);
    // Nanoseconds to milliseconds.
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    *rowsRead = testsupport::part<db::DataSet>(window, u"qryStock"_s)->recordCount();
    window.hide();
    return ms;
}

// Takes its copy by value and sorts it; with seven values it returns the fourth smallest, and with
// an even count the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// Dialogs are scripted so no message box waits for a click during the run; the previous setting is
// put back at the end.
void runStockListBench(const QString &dbPath)
{
    const bool scripted = rovenzia::Dialogs::isScripted();
    rovenzia::Dialogs::setScripted(true);
    QTemporaryDir folder;
    out(u"stock list bench: filling 10,000 and 200,000 tyre sets from %1"_s.arg(dbPath));
    auto small = makeWorkshop(dbPath, folder.path(), 10000);
    auto large = makeWorkshop(dbPath, folder.path(), 200000);

    // Warm both files once, then alternate: this machine's times drift.
    int rowsSmall = 0, rowsLarge = 0;
    // Warm-up runs: their times are discarded.
    firstScreen(*small, &rowsSmall);
    firstScreen(*large, &rowsLarge);
    std::vector<double> tSmall, tLarge, ratios;
    // Each round times the small list, then the large one, and keeps their ratio, so drift affects
    // both members of a pair alike.
    for (int i = 0; i < 7; ++i) {
        const double s = firstScreen(*small, &rowsSmall);
        const double l = firstScreen(*large, &rowsLarge);
        tSmall.push_back(s);
        tLarge.push_back(l);
        ratios.push_back(l / s);
    }
    // A median ratio from 0.8 to 1.2 counts as within 20%: 12.0 ms against 10.0 ms gives 1.20,
    // still within.
    const double ratio = median(ratios);
    out(u"first screen: 10,000 sets %1 ms (%2 rows read), 200,000 sets %3 ms (%4 rows read); "
        "median paired ratio %5 -> %6"_s.arg(median(tSmall), 0, 'f', 1)
            .arg(rowsSmall)
            .arg(median(tLarge), 0, 'f', 1)
            .arg(rowsLarge)
            .arg(ratio, 0, 'f', 2)
            .arg(ratio >= 0.8 && ratio <= 1.2 ? u"within 20%"_s : u"OUTSIDE 20%"_s));

    // The whole list printed through the report engine, as "Stampa" does.
    TfrmRicercaStock window(*large->context);
    const QString pdf = folder.path() + u"/stock.pdf"_s;
    int pages = 0;
    bool written = false;
    double preparedAt = 0, writtenAt = 0;
    QElapsedTimer timer;
    // The preview hook gets the report prepared (every row fetched, pages
    // counted) and writes it to PDF instead of showing it.
    rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &report) {
        // Seconds since the click, read when the report is prepared and again once the PDF is
        // written.
        preparedAt = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        pages = report.pageCount();
        written = report.exportToPdf(pdf);
        writtenAt = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    });
    timer.start();
    // The figures printed below are those the hook set. If it never runs, pages stays 0 and
    // written stays false, so " (export FAILED)" is shown.
    testsupport::part<QPushButton>(window, u"btnStampa"_s)->click();
    // Cleared at once: the static hook captures these locals by reference and must not outlive
    // them.
    rovenzia::report::ReportEngine::setPreviewHook(nullptr);
    // Pages per second falls back to 0 when writtenAt is 0, so nothing is divided by zero.
    out(u"report of 200,000 sets: %1 pages in %2 s (fetch and page count %3 s, PDF %4 s), %5 pages/s, "
        "PDF %6 MB%7"_s.arg(pages)
            .arg(writtenAt, 0, 'f', 1)
            .arg(preparedAt, 0, 'f', 1)
            .arg(writtenAt - preparedAt, 0, 'f', 1)
            .arg(writtenAt > 0 ? pages / writtenAt : 0, 0, 'f', 0)
            .arg(static_cast<double>(QFileInfo(pdf).size()) / 1e6, 0, 'f', 1)
            .arg(written ? QString() : u" (export FAILED)"_s));

    rovenzia::Dialogs::setScripted(scripted);
}

} // namespace stock_bench
