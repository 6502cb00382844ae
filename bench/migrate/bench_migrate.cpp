// Migrating a release-9.5c logbook of 100,000 QSOs (load, country names,
// rebuild with the ADIF codes, correction by prefix, save): target <= 1 s.
// The ratio to that target is printed as a counter.
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "migrate/migration.h"
#include "migrate/samples.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace trafi;
using namespace trafi::migrate;

namespace {

constexpr int kQsos = 100000;

struct Fixture {
    QTemporaryDir dir;
    DxccList dxcc;
    QString oldPath;
};

// The fixture is built on the first setUp() and kept for the rest of the process, so the old
// logbook is written once for all iterations.
Fixture *g = nullptr;

void setUp()
{
    if (g)
        return;
    g = new Fixture;
    // The country names and prefixes below are taken from this list.
    g->dxcc.load(dxccFilePath(QStringLiteral(TRAFI_DATA_DIR)), AdifCodeRule::MinusOneWhenInvalid);
    // Real country names of the list, some in their old spelling, some missing.
    QList<OldQso> qsos;
    const QStringList names = g->dxcc.countryNames();
    const QStringList prefixes = g->dxcc.prefixes();
    for (int i = 0; i < kQsos; ++i) {
        OldQso q;
        // k steps through the list in a spread order: with 340 names, i = 1 gives 7919 % 340 = 99.
        const int k = (i * 7919) % int(names.size());
        // The callsign is the country's prefix, then the digit i % 10, then ABC.
        q.call = prefixes[k] + QString::number(i % 10) + QStringLiteral("ABC");
        // Every 50th QSO, 2,000 in all, has no country.
        q.country = i % 50 == 0 ? QString() : names[k];
        // Rows with i % 40 == 1 get Isl. respelled as Islands, where their name contains it.
        if (i % 40 == 1)
            q.country.replace(QStringLiteral("Isl."), QStringLiteral("Islands"));
        // One QSO in three, 33,334 in all, carries a note.
        q.info = i % 3 == 0 ? QStringLiteral("via bureau, 73") : QString();
        qsos << q;
    }
    g->oldPath = g->dir.filePath(QStringLiteral("old.tfb"));
    writeOldLogbook(g->oldPath, qsos);
}

void BM_Migrate100k(benchmark::State &state)
{
    setUp();
    const QString out = g->dir.filePath(QStringLiteral("new.tfb"));
    QElapsedTimer clock;
    double seconds = 0;
    for (auto _ : state) {
        clock.start();
        TraficTable old;
        old.LoadFromFile(g->oldPath);
        // Countries are normalised on a copy of the data, and that copy then replaces the table's
        // content.
        TableData d = old.Data();
        normaliseCountries(d);
        old.LoadFromData(std::move(d));
        old.SetIndexName(kByNumero);
        ErrorReport report;
        TraficTable rebuilt;
        // The rebuilt table is filled from the old one. Both this step and the correction add
        // their findings to the same report.
        rebuildWithAdifCodes(old, g->dxcc, rebuilt, report);
        correctCountries(rebuilt, g->dxcc, report);
        rebuilt.SaveToFile(out);
        benchmark::DoNotOptimize(report.lines.size());
        // The nanosecond clock's reading is summed, in seconds, over the iterations.
        seconds += clock.nsecsElapsed() / 1e9;
    }
    // One item per migrated QSO.
    state.SetItemsProcessed(state.iterations() * kQsos);
    // Below 1 the target is met.
    state.counters["ratio_to_1s"] = seconds / double(state.iterations());
}
// Three iterations, each of which reads, migrates and saves the full logbook.
BENCHMARK(BM_Migrate100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
