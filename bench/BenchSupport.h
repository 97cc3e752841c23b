#pragma once

// Shared pieces of the benchmark program: generated databases, timing, and
// a registry through which each benchmark file adds its own runs.

#include <QString>
#include <functional>
#include <vector>

namespace bench {

// A database file with the schema and `sets` tyre sets (customers and
// vehicles in proportion: 50,000 and 60,000 for 200,000 sets), made once and
// kept under the bench folder.
QString generatedDatabase(int sets);

// The stock list's SELECT, as the stock window runs it unfiltered.
QString stockSelect();

// Runs `f` and gives the seconds it took.
double timeIt(const std::function<void()> &f);
double median(std::vector<double> values);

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
