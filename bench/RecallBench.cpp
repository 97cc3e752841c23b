// Recall window timings: the first screen of a recall search on 10,000 and
// 200,000 tyre sets (alternated, paired), the whole result of that search
// against the same query through the raw Firebird API (paired), and the
// export of 10,000 rows to .xls.
#include "bench/BenchSupport.h"
#include "tests/support/WindowParts.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "messaging/RichiamiU.h"
#include "platform/widgets/Dialogs.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace recall_bench {
namespace {

QTextStream out(stdout);

struct Workshop
{
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<rovenzia::AppContext> context;
};

std::unique_ptr<Workshop> openWorkshop(int sets)
{
    auto w = std::make_unique<Workshop>();
    w->path = bench::generatedDatabase(sets);
    w->database = std::make_unique<db::Database>();
    w->database->setDatabaseName(w->path);
    w->database->open();
    w->context = std::make_unique<rovenzia::AppContext>(*w->database);
    w->context->openLookups();
    return w;
}

// A campaign: customers with a mobile number whose sets are worn to 4.5 mm.
void typeCampaign(TfrmRichiami &window)
{
    testsupport::part<QLineEdit>(window, u"teUsuraA"_s)->setText(u"4,5"_s);
    testsupport::part<QButtonGroup>(window, u"cbSoloCellEmailButtons"_s)->button(2)->setChecked(true);
}

// Milliseconds from "Ricerca" to the painted first screen of the result.
double firstScreen(Workshop &shop, int *rowsRead)
{
    TfrmRichiami window(*shop.context);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    typeCampaign(window);
    QElapsedTimer timer;
    timer.start();
    testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
    bench::waitForFirstScreen(testsupport::part<db::DataSetGrid>(window, u"AdvgridStock"_s), &window);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    *rowsRead = testsupport::part<db::DataSet>(window, u"qryStock"_s)->recordCount();
    return ms;
}

void runRecallBench()
{
    const bool scripted = rovenzia::Dialogs::isScripted();
    rovenzia::Dialogs::setScripted(true);
    auto small = openWorkshop(10000);
    auto large = openWorkshop(200000);

    // First screen: warm both files once, then alternate.
    int rowsSmall = 0, rowsLarge = 0;
    firstScreen(*small, &rowsSmall);
    firstScreen(*large, &rowsLarge);
    std::vector<double> tSmall, tLarge, ratios;
    for (int i = 0; i < 7; ++i) {
        const double s = firstScreen(*small, &rowsSmall);
        const double l = firstScreen(*large, &rowsLarge);
        tSmall.push_back(s);
        tLarge.push_back(l);
        ratios.push_back(l / s);
    }
    const double ratio = bench::median(ratios);
    out << u"recall search, first screen: 10,000 sets %1 ms (%2 rows read), 200,000 sets %3 ms (%4 rows read); "
           "median paired ratio %5 -> %6\n"_s.arg(bench::median(tSmall), 0, 'f', 1)
               .arg(rowsSmall)
               .arg(bench::median(tLarge), 0, 'f', 1)
               .arg(rowsLarge)
               .arg(ratio, 0, 'f', 2)
               .arg(ratio >= 0.8 && ratio <= 1.2 ? u"within 20%"_s : u"OUTSIDE 20%"_s);
    out.flush();

    // Whole result of the same search on 200,000 sets: the window's list read
    // to its end against the raw API on the same text, alternated.
    {
        TfrmRichiami window(*large->context);
        typeCampaign(window);
        testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
        const QString rawSql = bench::withLiterals(testsupport::part<db::DataSet>(window, u"qryStock"_s)->sql(), [&] {
            QVariantMap values;
            for (const QString &name : testsupport::part<db::DataSet>(window, u"qryStock"_s)->paramNames())
                values.insert(name, testsupport::part<db::DataSet>(window, u"qryStock"_s)->param(name));
            return values;
        }());
        bench::RawClient raw(large->path);
        std::vector<double> tWindow, tRaw, wholeRatios;
        int rows = 0, rawRows = 0;
        for (int round = 0; round < 5; ++round) {
            const double r = bench::timeIt([&] { rawRows = raw.fetchAll(rawSql); });
            const double w = bench::timeIt([&] {
                testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
                testsupport::part<db::DataSet>(window, u"qryStock"_s)->fetchAll();
                rows = testsupport::part<db::DataSet>(window, u"qryStock"_s)->recordCount();
            });
            tRaw.push_back(r);
            tWindow.push_back(w);
            wholeRatios.push_back(w / r);
        }
        out << u"recall search, whole result on 200,000 sets (%1 rows; raw API %2 rows): window %3 s, raw API %4 s, "
               "median paired ratio %5\n"_s.arg(rows)
                   .arg(rawRows)
                   .arg(bench::median(tWindow), 0, 'f', 3)
                   .arg(bench::median(tRaw), 0, 'f', 3)
                   .arg(bench::median(wholeRatios), 0, 'f', 2);
        out.flush();
    }

    // The export of the whole unfiltered list of 10,000 sets.
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Richiami.xls"_s);
        std::vector<double> times;
        int rows = 0;
        for (int round = 0; round < 5; ++round) {
            // A list just opened, showing its first rows: the export reads the rest.
            TfrmRichiami window(*small->context);
            times.push_back(bench::timeIt([&] { window.exportList(file); }));
            rows = testsupport::part<db::DataSet>(window, u"qryStock"_s)->recordCount();
        }
        const double t = bench::median(times);
        out << u"recall export of %1 rows to .xls (reading the list included; median of 5): %2 s, %3 KiB%4\n"_s
                   .arg(rows)
                   .arg(t, 0, 'f', 3)
                   .arg(QFileInfo(file).size() / 1024)
                   .arg(t < 1.0 ? u" (under 1 s)"_s : u" (OVER 1 s)"_s);
        out.flush();
    }
    rovenzia::Dialogs::setScripted(scripted);
}

const bench::Registrar registrar("recall search and export", runRecallBench);

} // namespace
} // namespace recall_bench
