#pragma once

// Shared pieces of the benchmark program: generated databases, timing, and
// a registry through which each benchmark file adds its own runs.

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Firebird {
class IMaster;
class IAttachment;
class ThrowStatusWrapper;
} // namespace Firebird

namespace db {
class Database;
class DataSetGrid;
}

namespace bench {

// The floor: the OO API fetching every row into its message buffer, without
// decoding a value; with `readBlobs` it also reads the contents of every blob
// (what a client that shows them must read).
class RawClient
{
public:
    // `path` may name a database on a server ("host/port:path"), with its password.
    explicit RawClient(const QString &path, const QString &password = QString());
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;
    int fetchAll(const QString &sql, bool readBlobs = false); // gives the number of rows

private:
    Firebird::IMaster *m_master;
    Firebird::ThrowStatusWrapper *m_status;
    Firebird::IAttachment *m_att = nullptr;
};

// A statement with its :NAME parameters written in as literals, for the raw
// client (the bench chooses the values).
QString withLiterals(QString sql, const QVariantMap &params);

// Runs an EXECUTE BLOCK (its colons are its own), committed at once.
void runBlock(db::Database &database, const QString &psql);

// A database file with the schema and `sets` tyre sets (customers and
// vehicles in proportion: 50,000 and 60,000 for 200,000 sets), made once and
// kept under the bench folder.
QString generatedDatabase(int sets);

// An empty database with the schema at `path` (an older file there goes);
// gives the path.
QString createDatabase(const QString &path);

// The stock list's SELECT, as the stock window runs it unfiltered.
QString stockSelect();

// Serves the event loop until `grid` shows a screenful of rows (or its whole
// list, or 10 s went by), then paints `window` once.
void waitForFirstScreen(db::DataSetGrid *grid, QWidget *window);

// Runs `f` and gives the seconds it took.
double timeIt(const std::function<void()> &f);
// Runs `f` and gives the wall seconds and the CPU seconds of the whole
// process (all its threads, the embedded engine's too): on a loaded machine
// the CPU time says what the work costs, the wall time what the user waited.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};
Timing timeBoth(const std::function<void()> &f);
double median(std::vector<double> values);
// A memory figure of this process from /proc/self/status ("VmRSS", "VmHWM"),
// in KiB; 0 when it cannot be read.
long processStatusKiB(const char *field);
// The most memory this process has held resident so far, in MiB.
double peakResidentMiB();

struct Registration
{
    const char *name;
    std::function<void()> run;
};
std::vector<Registration> &registry();

struct Registrar
{
    Registrar(const char *name, std::function<void()> run) { registry().push_back({name, std::move(run)}); }
};

} // namespace bench
