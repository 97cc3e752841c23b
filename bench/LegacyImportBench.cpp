// Legacy import: 50,000 customers, 60,000 vehicles and 200,000 tyre sets
// from an SQLite copy of the earlier product's database (SQLite ODBC driver)
// into a fresh database of ours, through the import's own copy. Rows per
// second per table, and the resident memory along the tyre sets (the rows
// are streamed: it must not grow with the table).
#include "bench/BenchSupport.h"

#include "database/Database.h"
#include "import/ImportQuery.h"
#include "import/LegacyImport.h"
#include "import/LegacySource.h"
#include "tests/support/OdbcDrivers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <sys/resource.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace legacy_import_bench {
namespace {

QTextStream out(stdout);

constexpr int Customers = 50000;
constexpr int Vehicles = 60000;
constexpr int Sets = 200000;

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').first()) : QString();
}

// User and system time of the whole process: the embedded engine runs in it.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the calling thread: the one that writes our database
// (the source is read by a thread of its own).
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The fixture's twelve tables (its CREATE statements), filled in bulk.
QString sourceDatabase(const QString &dir)
{
    const QString path = dir + u"/legacy-source.db"_s;
    if (QFile::exists(path))
        return path;
    const QString work = path + u".new"_s;
    QFile::remove(work);
    QFile script(QStringLiteral(ROVENZIA_SOURCE_DIR "/tests/fixtures/legacy/source.sql"));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("fixture script missing");
    QString schema;
    for (const QString &statement : QString::fromUtf8(script.readAll()).split(u";\n"_s))
        if (statement.contains(u"CREATE TABLE"_s))
            schema += statement.mid(statement.indexOf(u"CREATE TABLE"_s)) + u";\n"_s;
    out << "generating the legacy source..." << Qt::endl;
    {
        testsupport::SqliteOdbcFile source(work);
        source.runScript(schema);
        source.exec(u"BEGIN"_s);
        source.exec(u"INSERT INTO CLIENTI WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "SELECT printf('%05d', i), 'ROSSI MARIO SRL ' || i, 'Giovanni', 'Via Garibaldi ' || i, '20100', "
                    "'Milano', 'MI', 'RSSMRA80A01F205X', '0123456789' || (i % 10), '02 123456', '339 1234567', "
                    "'cliente' || i || '@esempio.it' FROM n"_s.arg(Customers));
        source.exec(u"INSERT INTO VEICOLI WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "SELECT 'AB' || printf('%06d', i), 'EST', printf('%05d', i % %2 + 1), 'FIAT', 'PANDA', 'M1', "
                    "'205', '55', '16', 'C1' FROM n"_s.arg(Vehicles)
                        .arg(Customers));
        source.exec(u"INSERT INTO GOMME WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "SELECT i, '16', '205', 'M' || (i % 40), CASE WHEN i % 2 = 0 THEN 'INV' ELSE 'EST' END, '55', "
                    "CASE WHEN i % 10 < 6 THEN 'AB' || printf('%06d', i % %2 + 1) ELSE NULL END, 'C1', 'N', 'S', "
                    "6.50, 6.00, 5.50, 4.25, CASE WHEN i % 2 = 0 THEN 'N' ELSE 'S' END, 'A' || (i % 500), NULL, NULL, "
                    "CASE WHEN i % 97 = 0 THEN '2019-03-04 10:11:12' ELSE NULL END, "
                    "CASE WHEN i % 2 = 0 THEN 'S' ELSE 'N' END, NULL, NULL, 'Usura regolare', NULL, NULL, "
                    "'Taglio sul fianco, da controllare', 'B' || (i % 300) FROM n"_s.arg(Sets)
                        .arg(Vehicles));
        source.exec(u"COMMIT"_s);
    }
    QFile::rename(work, path);
    return path;
}

QString freshTarget(const QString &dir)
{
    const QString path = dir + u"/import-target.fdb"_s;
    QFile::remove(path);
    QProcess create;
    create.start(QStringLiteral(ROVENZIA_SOURCE_DIR "/scripts/create-database"),
                 {QStringLiteral("--solo-schema"), path});
    create.waitForFinished(120000);
    if (create.exitCode() != 0)
        qFatal("create-database failed: %s", create.readAllStandardError().constData());
    return path;
}

void run()
{
    const QString dir = QStringLiteral(ROVENZIA_BINARY_DIR "/bench-data");
    QDir().mkpath(dir);
    testsupport::registerOdbcDrivers(dir + u"/odbc"_s);
    const QString sourcePath = sourceDatabase(dir);

    db::Database target;
    target.setDatabaseName(freshTarget(dir));
    target.open();
    legacy::LegacySource source;
    // StepAPI: the SQLite driver steps through a result instead of loading it whole.
    source.open(u"Driver={SQLite3};Database=%1;StepAPI=1;"_s.arg(sourcePath));

    // Resident memory through the tyre sets, at every progress report.
    std::vector<std::pair<qint64, long>> memory;
    QString current;
    QElapsedTimer tableClock;
    double tableCpu = 0;
    legacy::LegacyImport copy(target, source);
    copy.progress = [&](const legacy::ImportProgress &p) {
        if (p.table != current) {
            current = p.table;
            tableClock.restart();
            tableCpu = threadCpuSeconds();
        }
        if (p.table == u"GOMME"_s)
            memory.emplace_back(p.rows, bench::processStatusKiB("VmRSS"));
        if (p.rows == p.total && p.total > 0) {
            const double s = tableClock.elapsed() / 1000.0;
            const double cpu = threadCpuSeconds() - tableCpu;
            out << "  " << p.table << ": " << p.total << " rows in " << QString::number(s, 'f', 2) << " s, "
                << QString::number(p.total / s, 'f', 0) << " rows/s; writing thread " << QString::number(cpu, 'f', 2)
                << " s, " << QString::number(p.total / cpu, 'f', 0) << " rows per processor second" << Qt::endl;
        }
        return true;
    };
    int refused = 0;
    copy.refused = [&](const QString &) { ++refused; };

    const long before = bench::processStatusKiB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds();
    const double writerBefore = threadCpuSeconds();
    tableClock.start();
    if (!copy.run({7, 8, 9}))
        qFatal("import cancelled");
    const double seconds = clock.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    const double writer = threadCpuSeconds() - writerBefore;
    const qint64 rows = Customers + Vehicles + Sets;
    out << "legacy import: " << rows << " rows in " << QString::number(seconds, 'f', 2) << " s, "
        << QString::number(rows / seconds, 'f', 0) << " rows/s (target 20000), refused " << refused << Qt::endl;
    // The machine is shared: the time the process had the processors says
    // what a quiet machine would give.
    out << "  processor time " << QString::number(cpu, 'f', 2) << " s in all, " << QString::number(writer, 'f', 2)
        << " s in the writing thread (" << QString::number(rows / writer, 'f', 0)
        << " rows per processor second there), load average " << loadAverage() << Qt::endl;
    if (memory.size() >= 2) {
        const auto early = memory[std::min<size_t>(1, memory.size() - 1)];
        out << "  resident memory: " << before / 1024 << " MiB before, " << early.second / 1024 << " MiB at set "
            << early.first << ", " << memory.back().second / 1024 << " MiB at set " << memory.back().first << Qt::endl;
    }
    target.close();
}

const bench::Registrar registrar("legacy import", run);

} // namespace
} // namespace legacy_import_bench
