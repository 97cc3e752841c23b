// Benchmarks (not tests): the dataset layer against the raw Firebird API,
// Qt's QIBASE driver and isql-fb on the stock list's query, lazy opening at
// two sizes, as one registered benchmark among those of the other bench files.
// BENCH_ONLY=name runs only the registered benchmarks whose name holds it.
#include "bench/BenchSupport.h"

#include "database/DataSet.h"
#include "database/Database.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace Qt::StringLiterals;

// Every report line goes through this one stream. It is flushed before slow work so headings show
// up first. Child runs write their peak line through it for peakOfChild to read.
QTextStream out(stdout);

// Keeps every row of the stock query in the dataset and returns how many there are. In the
// BENCH_LAYER_ONLY child it also prints the dataset's memory, using integer division, so 1.9 MiB
// prints as 1.
int fetchThroughDataSet(db::Database &database)
{
    db::DataSet ds(database);
    ds.setSql(bench::stockSelect());
    ds.open();
    ds.fetchAll();
    if (qEnvironmentVariableIsSet("BENCH_LAYER_ONLY"))
        out << "rows " << ds.recordCount() << ", memory " << ds.memoryUsed() / (1024 * 1024) << " MiB\n";
    return ds.recordCount();
}

int fetchThroughQibase(const QString &sql)
{
    // Uses the connection that fetchWhole registers under "bench". Forward-only means the driver
    // need not keep rows for moving back.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench")));
    q.setForwardOnly(true);
    q.exec(sql);
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

void runIsql(const QString &path, const QString &sql)
{
    // The script turns headings off and ends the query with a semicolon. It is closed before the
    // run but still exists, because QTemporaryFile deletes it only when it goes out of scope at
    // the end of this function.
    QTemporaryFile script;
    script.open();
    script.write("SET HEADING OFF;\n");
    script.write(sql.toUtf8());
    script.write(";\n");
    script.close();
    QProcess isql;
    // Output is thrown away and the wait has no limit, so the measured time covers process start,
    // attach, fetch and exit.
    isql.setStandardOutputFile(QProcess::nullDevice());
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-i"), script.fileName(), path});
    isql.waitForFinished(-1);
}

// Runs this program in one of its profiler modes and gives the peak memory it
// reports.
QString peakOfChild(const char *mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main only checks whether the variable is set, so "1" is enough to send the child into that
    // profiler branch.
    env.insert(QString::fromLatin1(mode), u"1"_s);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // After ten minutes without finishing, the child is reported as "no answer".
    if (!child.waitForFinished(600000))
        return u"no answer"_s;
    // Matches the "peak resident N MiB" line that both profiler branches print. The captured text
    // keeps the " MiB" unit.
    static const QRegularExpression peak(u"peak resident ([0-9.]+ MiB)"_s);
    const QRegularExpressionMatch m = peak.match(QString::fromUtf8(child.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : u"not reported"_s;
}

void fetchWhole(const QString &path)
{
    const QString sql = bench::stockSelect();
    db::Database database;
    database.setDatabaseName(path);
    database.open();
    bench::RawClient raw(path);
    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench"));
    qdb.setDatabaseName(path);
    qdb.setUserName(QStringLiteral("SYSDBA"));
    qdb.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // If the QIBASE driver cannot open, it is left out of the rounds and its error is printed in
    // its place.
    const bool haveQibase = qdb.open();

    std::vector<double> layer, rawT, qibase, isql, pairs;
    int rows = 0;
    for (int round = 0; round < 5; ++round) { // alternated: this machine's speed drifts
        // The row count comes from the raw client. Every engine runs the same query, so the count
        // holds for all of them.
        rawT.push_back(bench::timeIt([&] { rows = raw.fetchAll(sql); }));
        layer.push_back(bench::timeIt([&] { fetchThroughDataSet(database); }));
        // The ratio compares the layer and the raw client within the same round. For example, 1.2
        // s against 1.0 s gives 1.20, which is printed as OVER 1.10.
        pairs.push_back(layer.back() / rawT.back());
        if (haveQibase)
            qibase.push_back(bench::timeIt([&] { fetchThroughQibase(sql); }));
        isql.push_back(bench::timeIt([&] { runIsql(path, sql); }));
    }
    // With five samples, the median is the third value after sorting.
    const double r = bench::median(rawT);
    const double paired = bench::median(pairs);
    out << "stock query, " << rows << " rows fetched whole (median of 5):\n";
    out << QStringLiteral("  raw OO API      %1 s\n").arg(r, 0, 'f', 3);
    out << QStringLiteral("  dataset layer   %1 s  (median paired ratio %2x raw -> %3)\n")
               .arg(bench::median(layer), 0, 'f', 3)
               .arg(paired, 0, 'f', 2)
               .arg(paired <= 1.10 ? u"within 1.10"_s : u"OVER 1.10"_s);
    if (haveQibase)
        out << QStringLiteral("  QIBASE driver   %1 s  (%2x raw)\n")
                   .arg(bench::median(qibase), 0, 'f', 3)
                   .arg(bench::median(qibase) / r, 0, 'f', 2);
    else
        out << "  QIBASE driver   not available: " << qdb.lastError().text() << "\n";
    out << QStringLiteral("  isql-fb         %1 s  (%2x raw, process start and attach included)\n")
               .arg(bench::median(isql), 0, 'f', 3)
               .arg(bench::median(isql) / r, 0, 'f', 2);
    // Each in a process of its own, so that one's peak does not hide the other's.
    out << "  peak resident memory of a process fetching the " << rows << " rows:\n";
    // These children start only after the timing rounds. Each opens the cached 200,000-set
    // database itself.
    out << "    raw OO API (streaming)          " << peakOfChild("BENCH_RAW_ONLY") << "\n";
    out << "    dataset layer (keeps every row) " << peakOfChild("BENCH_LAYER_ONLY") << "\n";
    out.flush();
    qdb.close();
    // The handle is emptied before removeDatabase so that no QSqlDatabase still refers to the
    // "bench" connection when it is removed.
    qdb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

double openFirstRows(const QString &path)
{
    db::Database database;
    database.setDatabaseName(path);
    database.open();
    // The attach happens outside the timed part. The time covers building the dataset, opening it,
    // moving to record 99 (counted as the first 100 rows) and destroying the dataset when the
    // lambda ends.
    return bench::timeIt([&] {
        db::DataSet ds(database);
        ds.setSql(bench::stockSelect());
        ds.open();
        ds.setRecNo(99);
    });
}

void firstHundredRows(const QString &small, const QString &large)
{
    std::vector<double> s, l;
    // Small and large runs alternate within each round for the same drift reason as in fetchWhole.
    // The ratio of medians shows how opening scales with 20 times as many sets.
    for (int round = 0; round < 5; ++round) {
        s.push_back(openFirstRows(small));
        l.push_back(openFirstRows(large));
    }
    out << "open the stock query and read its first 100 rows (median of 5, attach excluded):\n";
    out << QStringLiteral("  10,000 sets     %1 s\n").arg(bench::median(s), 0, 'f', 4);
    out << QStringLiteral("  200,000 sets    %1 s  (%2x)\n")
               .arg(bench::median(l), 0, 'f', 4)
               .arg(bench::median(l) / bench::median(s), 0, 'f', 2);
    out.flush();
}

} // namespace

namespace stock_bench {
void runStockListBench(const QString &dbPath);
}

namespace {
// The registration runs during static initialisation. Both databases are generated once and then
// reused from disk.
const bench::Registrar stockQuery("stock query", [] {
    const QString large = bench::generatedDatabase(200000);
    const QString small = bench::generatedDatabase(10000);
    fetchWhole(large);
    firstHundredRows(small, large);
});
const bench::Registrar stockList("stock list window and report", [] {
    stock_bench::runStockListBench(QStringLiteral(ROVENZIA_BINARY_DIR "/test-template.fdb"));
});
} // namespace

int main(int argc, char **argv)
{
    // Set before any attach, so the Firebird client takes the executable's directory as its root.
    qputenv("FIREBIRD", QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);                      // the stock list bench opens the real window
    // Three timed fetches followed by the process's peak resident memory. peakOfChild parses this
    // output.
    if (qEnvironmentVariableIsSet("BENCH_RAW_ONLY")) { // for a profiler
        bench::RawClient raw(bench::generatedDatabase(200000));
        for (int i = 0; i < 3; ++i)
            out << bench::timeIt([&] { raw.fetchAll(bench::stockSelect()); }) << " s\n";
        out << "peak resident " << QString::number(bench::peakResidentMiB(), 'f', 1) << " MiB\n";
        return 0;
    }
    if (qEnvironmentVariableIsSet("BENCH_LAYER_ONLY")) { // for a profiler
        db::Database database;
        database.setDatabaseName(bench::generatedDatabase(200000));
        database.open();
        for (int i = 0; i < 3; ++i)
            out << bench::timeIt([&] { fetchThroughDataSet(database); }) << " s\n";
        out << "peak resident " << QString::number(bench::peakResidentMiB(), 'f', 1) << " MiB\n";
        return 0;
    }
    const QString only = qEnvironmentVariable("BENCH_ONLY"); // runs just the registered benches so named
    for (const bench::Registration &r : bench::registry()) {
        // An empty BENCH_ONLY runs every registered benchmark. Otherwise a benchmark runs only if
        // its name contains the value, ignoring case.
        if (!only.isEmpty() && !QString::fromUtf8(r.name).contains(only, Qt::CaseInsensitive))
            continue;
        out << "== " << r.name << "\n";
        out.flush();
        r.run();
    }
    return 0;
}
