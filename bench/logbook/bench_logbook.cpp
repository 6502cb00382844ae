// Logbook table and file on generated logbooks of 10,000 and 100,000 QSOs:
// load (with the ratio to a plain read of the same file), save, memory of the
// loaded table, first QSO of a callsign.
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "support/win1252.h"
#include "qsogen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <map>

using namespace trafi;

namespace {

QTemporaryDir &tempDir()
{
    // The directory is static, so the generated files last for the whole run and are removed when
    // it is destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

// A logbook of n QSOs (qsogen.h) written by the program, cached per size.
QString logbookFile(int n)
{
    // Written files are cached by QSO count, so each size is generated and saved once per process.
    static std::map<int, QString> files;
    auto it = files.find(n);
    if (it != files.end())
        return it->second;
    using namespace trafi::bench;
    // The generator is seeded from n, so each size has its own repeatable sequence.
    QsoGenerator gen(1234 + n);
    TraficTable t;
    t.CreateLogbook();
    t.DisableControls();
    const QDate start(2004, 1, 1);
    for (int i = 0; i < n; ++i) {
        const GeneratedQso q = gen.next();
        // manager 1 gives the bureau text, 2 gives the long note, and any other value leaves the
        // field empty.
        const QString manager = q.manager == 1 ? QString::fromLatin1(kBureau)
                              : q.manager == 2 ? QString::fromUtf8(kLongNote)
                                               : QString();
        // Values follow the logbook's column order. For example, minute 754 becomes 12:34, and
        // country 3 gives zones 17 and 27 and ADIF code 203.
        t.AppendRecord({QVariant(), fromWin1252(q.callsign), start.addDays(q.day),
                        QTime(q.minute / 60, q.minute % 60), kBands[q.band], kModes[q.mode], "599", "579",
                        kCountries[q.country], QString::number(14 + q.country % 5),
                        QString::number(27 + q.country % 3), "EU", q.iota ? QVariant("EU-064") : QVariant(),
                        QVariant(), QVariant(), manager, q.qslRec, q.qslEnv, q.printed, false,
                        QString::fromLatin1(q.locator), false, q.eqsl, 200 + q.country});
    }
    t.EnableControls();
    const QString path = tempDir().filePath(QStringLiteral("log%1.tfb").arg(n));
    t.SaveToFile(path);
    files[n] = path;
    return path;
}

double plainReadSeconds(const QString &path)
{
    // Taking the best of 15 reads makes the baseline the fastest, cache-warm read of the file.
    double best = 1e9;
    for (int i = 0; i < 15; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray b = f.readAll();
        benchmark::DoNotOptimize(b.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Load as the program opens a logbook: read, build, byNumero, last record.
void BM_Load(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    // The baseline is measured before the loop, outside the manual timing.
    const double plain = plainReadSeconds(path);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        TraficTable t;
        t.LoadFromFile(path);
        t.SetIndexName(kByNumero);
        t.Last();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(t.RecordCount());
        total += secs;
        state.SetIterationTime(secs); // the table's destruction left out
    }
    // This is the mean load time over the best plain read: 60 ms against 5 ms gives 12.
    state.counters["x_plain_read"] = (total / double(state.iterations())) / plain;
    // File size in decimal megabytes.
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_PlainRead(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray b = f.readAll();
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_Save(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    TraficTable t;
    t.LoadFromFile(path);
    t.SetIndexName(kByNumero);
    const QString out = tempDir().filePath(QStringLiteral("save%1.tfb").arg(state.range(0)));
    // Each iteration writes the whole table to the same output file again.
    for (auto _ : state)
        t.SaveToFile(out);
}

// The file image alone, without the disk (the save adds write, flush to
// disk and rename through QSaveFile).
void BM_WriteImage(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    TraficTable t;
    t.LoadFromFile(path);
    t.SetIndexName(kByNumero);
    for (auto _ : state) {
        // The image is built each time in the table's save order, with no file opened.
        QByteArray b = writeTfb(t.Data(), t.SaveOrder());
        benchmark::DoNotOptimize(b.data());
    }
}

// Heap taken by the loaded table (records, texts, byNumero order).
void BM_Memory(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    double mb = 0;
    for (auto _ : state) {
        // Free heap is handed back first, so that uordblks (bytes allocated from glibc's heap)
        // starts from a settled figure.
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto *t = new TraficTable;
        t->LoadFromFile(path);
        t->SetIndexName(kByNumero);
        t->Last();
        t->LookupFirst(kByIndicatif, {QStringLiteral("F1ABC")}); // callsign order built too
        // This is the growth of allocated bytes in MiB. The counter keeps the last iteration's
        // value.
        mb = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        // Deleting the table is left out of the timing.
        state.PauseTiming();
        delete t;
        state.ResumeTiming();
    }
    state.counters["table_MiB"] = mb;
}

// First QSO (in callsign order) of a callsign present in the logbook.
void BM_FirstQsoOfCallsign(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    TraficTable t;
    t.LoadFromFile(path);
    t.SetIndexName(kByNumero);
    std::vector<QString> calls;
    // Every 97th row's callsign is sampled: 104 callsigns for 10,000 QSOs and 1,031 for 100,000.
    for (int i = 0; i < t.RecordCount(); i += 97)
        calls.push_back(t.Data().asString(t.RowAt(i), QsoField::Indicatif));
    // One untimed lookup runs first, so building the callsign order is not part of the timing.
    t.LookupFirst(kByIndicatif, {calls[0]});
    size_t k = 0;
    for (auto _ : state) {
        // k cycles through the sampled callsigns in turn.
        int row = t.LookupFirst(kByIndicatif, {calls[k++ % calls.size()]});
        benchmark::DoNotOptimize(row);
    }
}

// The same through the cursor, as the entry dialogs do (byIndicatif current).
void BM_FindKeyCallsign(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    TraficTable t;
    t.LoadFromFile(path);
    t.SetIndexName(kByIndicatif);
    // Callsigns are sampled every 97th row, as in the first-QSO benchmark.
    std::vector<QString> calls;
    for (int i = 0; i < t.RecordCount(); i += 97)
        calls.push_back(t.Data().asString(t.RowAt(i), QsoField::Indicatif));
    size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.FindKey({calls[k++ % calls.size()]}));
}

void BM_Append(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    TraficTable t;
    t.LoadFromFile(path);
    t.SetIndexName(kByNumero);
    // The callsign order is built before timing, so the appends run with it already in place.
    t.LookupFirst(kByIndicatif, {QStringLiteral("F1ABC")});
    const QVariantList v{QVariant(), QStringLiteral("FØABC"), QDate(2024, 1, 1), QTime(12, 0), "20m", "CW",
                         "599", "599", "France", "14", "27", "EU", QVariant(), QVariant(), QVariant(),
                         QVariant(), false, false, false, false, "JN03", false, false, 227};
    // The same record is appended on every iteration, so the table grows by one row each time:
    // 2,000 rows over the run.
    for (auto _ : state)
        t.AppendRecord(v);
}

// 10,000 QSOs appended to the logbook at once, as an import does: the orders
// take them at the end.
void BM_BulkAppend(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    constexpr int kAdded = 10000;
    std::vector<QVariantList> added;
    // Seed 99 differs from the logbook file's seed, so the added callsigns come from another
    // sequence.
    trafi::bench::QsoGenerator gen(99);
    // The rows are built once, outside the loop. Days cycle over 300 values, hours follow i % 24
    // and minutes i % 60.
    for (int i = 0; i < kAdded; ++i)
        added.push_back({QVariant(), fromWin1252(gen.next().callsign), QDate(2024, 1, 1).addDays(i % 300), QTime(i % 24, i % 60),
                         "20m", "CW", "599", "599", "France", "14", "27", "EU", QVariant(), QVariant(),
                         QVariant(), QVariant(), false, false, false, false, "JN03", false, false, 227});
    for (auto _ : state) {
        // Loading the file and building the callsign order run while timing is paused, so only the
        // appends between BeginBulkAppend and EndBulkAppend are timed.
        state.PauseTiming();
        TraficTable t;
        t.LoadFromFile(path);
        t.SetIndexName(kByNumero);
        t.LookupFirst(kByIndicatif, {QStringLiteral("F1ABC")});
        state.ResumeTiming();
        t.BeginBulkAppend();
        for (const QVariantList &v : added)
            t.AppendRecord(v);
        t.EndBulkAppend();
    }
    // Seconds per QSO (printed with an SI prefix, e.g. 3u = 3 µs).
    state.counters["per_qso"] = benchmark::Counter(
        kAdded, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Re-sort and renumber the whole logbook, as after a sort by callsign.
void BM_Renumber(benchmark::State &state)
{
    const QString path = logbookFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TraficTable t;
        t.LoadFromFile(path);
        t.SetIndexName(kByNumero);
        state.ResumeTiming();
        // The table is sorted on callsign, then date, then time, and the records are then numbered
        // 1, 2, 3 and so on in that order.
        t.SortOn(u"Indicatif;Date;Heure");
        t.DisableControls();
        // NmrQso is made writable only for the renumbering and is set back to read-only
        // afterwards.
        t.SetFieldReadOnly(QsoField::NmrQso, false);
        int n = 0;
        // Each record is edited and posted. The loop ends at Eof or as soon as n reaches the
        // record count.
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.Fields(QsoField::NmrQso).SetAsInteger(++n);
            t.Post();
            if (n == t.RecordCount())
                break;
        }
        t.SetFieldReadOnly(QsoField::NmrQso, true);
        t.EnableControls();
    }
}

} // namespace

// Two iterations, each of which reloads the file while timing is paused.
BENCHMARK(BM_Renumber)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// With manual time, each iteration reports the seconds measured inside BM_Load.
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteImage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstQsoOfCallsign)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeyCallsign)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
// 2,000 single appends on the 100,000-QSO logbook.
BENCHMARK(BM_Append)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_BulkAppend)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // QCoreApplication is enough here, since no widget or picture is used.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
