// Header drop-down filters: on the warehouse list with 50,000 articles and
// the recall list with 120,000 tyre sets, the time from a click on a
// column's drop-down button to the open list (its values read from the
// database while the list is not fetched whole), the time from a click on
// an entry to the filtered list, and the memory the filter adds; on the
// recall list also the tick column's filter, which needs every row. Each
// action through real mouse events; the machine's load is printed beside
// the figures.
#include "bench/BenchSupport.h"
#include "tests/support/WindowParts.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FilterHeaderView.h"
#include "messaging/RichiamiU.h"
#include "platform/widgets/Dialogs.h"
#include "sales/RicercaMagazzinoU.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace header_filter_bench {
namespace {

QTextStream out(stdout);

QString load()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"?"_s;
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

struct Shop
{
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<rovenzia::AppContext> context;
};

std::unique_ptr<Shop> openShop(const QString &path)
{
    auto shop = std::make_unique<Shop>();
    shop->path = path;
    shop->database = std::make_unique<db::Database>();
    shop->database->setDatabaseName(path);
    shop->database->open();
    shop->context = std::make_unique<rovenzia::AppContext>(*shop->database);
    shop->context->openLookups();
    return shop;
}

// 50,000 articles: twelve brands, 400 locations, every description its own.
std::unique_ptr<Shop> warehouseShop(const QString &folder)
{
    const QString path = bench::createDatabase(folder + u"/articles.fdb"_s);
    auto shop = openShop(path);
    bench::runBlock(*shop->database,
                    u"execute block as declare i integer = 1; begin "
                    "while (i <= 50000) do begin "
                    "insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_RICERCA, COD_RAGGIO, COD_LARGHEZZA, "
                    "COD_ALTEZZA, COD_MARCA, COD_TIPO_GOMME, COD_CATEGORIA, RINFORZATO, FLG_COMPLETE, DESCRIZIONE, "
                    "UBICAZIONE, GIACENZA, PREZZO_LISTINO) values (:i, 'ART' || lpad(:i, 6, '0'), 'R' || :i, "
                    "'16', '205', '55', 'MARCA' || mod(:i, 12), case when mod(:i, 3) = 0 then 'INV' else 'EST' end, "
                    "'AUTO', '0', 'N', 'Pneumatico 205/55 R16 numero ' || :i, 'A' || mod(:i, 400), mod(:i, 9), "
                    "50 + mod(:i, 200)); "
                    "i = i + 1; end end"_s);
    return shop;
}

void clickAt(QWidget *widget, const QPoint &pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
}

QFrame *popupOf(db::DataSetGrid &grid)
{
    return grid.findChild<QFrame *>(u"headerFilterPopup"_s);
}

// From a click on the column's button to its open list.
bench::Timing openDropDown(db::DataSetGrid &grid, int column)
{
    auto *header = static_cast<db::FilterHeaderView *>(grid.horizontalHeader());
    const bench::Timing t = bench::timeBoth([&] { clickAt(header->viewport(), header->buttonRect(column).center()); });
    if (!popupOf(grid)->isVisible())
        throw std::runtime_error("the drop-down did not open");
    return t;
}

void closeDropDown(db::DataSetGrid &grid)
{
    QTest::keyClick(popupOf(grid)->findChild<QLineEdit *>(u"headerFilterSearch"_s), Qt::Key_Escape);
}

// From a click on an entry of the open list to the filtered grid.
bench::Timing pick(db::DataSetGrid &grid, const QString &entry)
{
    auto *list = popupOf(grid)->findChild<QListWidget *>(u"headerFilterList"_s);
    const QList<QListWidgetItem *> found = list->findItems(entry, Qt::MatchExactly);
    if (found.size() != 1)
        throw std::runtime_error("no such entry");
    list->scrollToItem(found.front());
    const QPoint at = list->visualItemRect(found.front()).center();
    return bench::timeBoth([&] {
        clickAt(list->viewport(), at);
        QCoreApplication::processEvents(); // the grid repaints its first screen
    });
}

// Median wall and CPU seconds of a series, with the verdict on the wall time.
QString figure(const std::vector<bench::Timing> &times)
{
    std::vector<double> wall, cpu;
    for (const bench::Timing &t : times) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    const double w = bench::median(wall);
    return u"%1 s wall, %2 s CPU (%3)"_s.arg(w, 0, 'f', 3)
        .arg(bench::median(cpu), 0, 'f', 3)
        .arg(w < 0.3 ? u"under 0.3 s"_s : u"OVER 0.3 s"_s);
}

struct Figures
{
    bench::Timing firstOpen;
    std::vector<bench::Timing> open, openMany, apply, applyAgain, clear;
    double addedKiB = 0;                                // resident memory added by the first filter
    int rowsHeld = 0, rowsShown = 0, rowsShownBoth = 0; // fetched when the figure is taken
    int manyValues = 0;
    bench::Timing tickFilter; // on the tick column, which needs every row (-1: none)
    int tickRows = 0;
};

// Runs the drop-downs of one list: `few` a column of few values (picked:
// `entry`), `many` one with a value per row, `second`/`secondEntry` a
// filter combined with the first, `tick` a tick column (-1: none).
template <class Window>
Figures measure(Shop &shop, db::DataSetGrid &(*gridOf)(Window &), db::DataSet &(*listOf)(Window &), int few,
                const QString &entry, int many, int second, const QString &secondEntry, int tick = -1)
{
    Figures f;
    f.tickFilter.wall = -1;
    for (int round = 0; round < 4; ++round) {
        Window window(*shop.context);
        window.setWindowState(Qt::WindowNoState);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        db::DataSetGrid &grid = gridOf(window);
        db::DataSet &list = listOf(window);
        bench::waitForFirstScreen(&grid, &window);

        const bench::Timing first = openDropDown(grid, few);
        if (round == 0 || first.wall < f.firstOpen.wall)
            f.firstOpen = first;
        f.rowsHeld = list.recordCount();
        closeDropDown(grid);
        f.open.push_back(openDropDown(grid, few));
        closeDropDown(grid);
        f.openMany.push_back(openDropDown(grid, many));
        f.manyValues = popupOf(grid)->findChild<QListWidget *>(u"headerFilterList"_s)->count();
        closeDropDown(grid);

        const long rssBefore = bench::processStatusKiB("VmRSS");
        openDropDown(grid, few);
        f.apply.push_back(pick(grid, entry));
        const long rssAfter = bench::processStatusKiB("VmRSS");
        if (round == 0)
            f.addedKiB = static_cast<double>(rssAfter - rssBefore);
        f.rowsShown = list.recordCount();
        openDropDown(grid, second);
        f.applyAgain.push_back(pick(grid, secondEntry));
        f.rowsShownBoth = list.recordCount();
        openDropDown(grid, second);
        pick(grid, u"Tutti"_s);
        openDropDown(grid, few);
        f.clear.push_back(pick(grid, u"Tutti"_s));
        if (list.isFiltered())
            throw std::runtime_error("the filters did not go");
        if (round == 0 && tick >= 0) {
            openDropDown(grid, tick);
            f.tickFilter = pick(grid, u"Deselezionato"_s);
            f.tickRows = list.recordCount();
            openDropDown(grid, tick);
            pick(grid, u"Tutti"_s);
        }
    }
    return f;
}

void report(const QString &what, const Figures &f)
{
    out << u"  %1 (%2 rows fetched when the first drop-down opened):\n"_s.arg(what).arg(f.rowsHeld);
    out << u"    first drop-down: %1 s wall, %2 s CPU\n"_s.arg(f.firstOpen.wall, 0, 'f', 3)
               .arg(f.firstOpen.cpu, 0, 'f', 3);
    out << u"    drop-down of a column of few values: %1\n"_s.arg(figure(f.open));
    out << u"    drop-down of a column of a value per row (%1 entries listed): %2\n"_s.arg(f.manyValues)
               .arg(figure(f.openMany));
    out << u"    filter applied (%1 rows fetched for its first screen): %2\n"_s.arg(f.rowsShown).arg(figure(f.apply));
    out << u"    second filter combined (%1 rows fetched): %2\n"_s.arg(f.rowsShownBoth).arg(figure(f.applyAgain));
    out << u"    filters taken off: %1\n"_s.arg(figure(f.clear));
    out << u"    memory added by the first filter on a fresh list: %1 KiB resident\n"_s.arg(f.addedKiB, 0, 'f', 0);
    if (f.tickFilter.wall >= 0)
        out << u"    tick column's filter, fetching every row first (%1 rows shown): %2 s wall, %3 s CPU\n"_s
                   .arg(f.tickRows)
                   .arg(f.tickFilter.wall, 0, 'f', 3)
                   .arg(f.tickFilter.cpu, 0, 'f', 3);
    out.flush();
}

db::DataSetGrid &warehouseGrid(TfrmRicercaMagazzino &w)
{
    return *testsupport::part<db::DataSetGrid>(w, u"DBAdvGrid1"_s);
}
db::DataSet &warehouseList(TfrmRicercaMagazzino &w)
{
    return *testsupport::part<db::DataSet>(w, u"qryMagazzino"_s);
}
db::DataSetGrid &recallGrid(TfrmRichiami &w)
{
    return *testsupport::part<db::DataSetGrid>(w, u"AdvgridStock"_s);
}
db::DataSet &recallList(TfrmRichiami &w)
{
    return *testsupport::part<db::DataSet>(w, u"qryStock"_s);
}

void runHeaderFilterBench()
{
    const bool scripted = rovenzia::Dialogs::isScripted();
    rovenzia::Dialogs::setScripted(true);
    out << u"header drop-downs; load average at the start: %1\n"_s.arg(load());
    out.flush();
    QTemporaryDir folder;
    {
        auto shop = warehouseShop(folder.path());
        // "Marca" (twelve brands), "Descrizione" (one per article), "Ubicazione".
        report(u"warehouse list"_s,
               measure<TfrmRicercaMagazzino>(*shop, warehouseGrid, warehouseList, 1, u"MARCA3"_s, 8, 11, u"A3"_s));
    }
    {
        auto shop = openShop(bench::generatedDatabase(120000));
        // "Tipo", "Targa" (about one per set), "Ubicazione".
        report(u"recall list"_s, measure<TfrmRichiami>(*shop, recallGrid, recallList, 10, u"INV"_s, 1, 14, u"A2"_s, 0));
    }
    out << u"  load average at the end: %1\n"_s.arg(load());
    out.flush();
    rovenzia::Dialogs::setScripted(scripted);
}

const bench::Registrar registrar("header filters", runHeaderFilterBench);

} // namespace
} // namespace header_filter_bench
