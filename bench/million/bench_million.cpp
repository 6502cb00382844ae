// A logbook of 10,000, 100,000 and 1,000,000 QSOs: .tfb load and save, the
// file image, the memory of the loaded table, ADIF import into a new logbook
// (with its peak memory) and ADIF export. Each figure at the three sizes, and
// the ratios that show whether the cost grows linearly:
//   load: x_plain_read (to a plain read of the same file), and in
//   BM_Scaling, load_1M_per_100k (targets: 100k <= 60 ms, 1M <= 0.7 s, ratio <= 11);
//   image: 100k <= 30 ms;  memory: per QSO at 1M no more than at 100k (<= 270 MB);
//   ADIF import of 1M into a new logbook <= 1.5 s at <= 400 MB peak.
// Run: build/bin/bench_million  (about a minute; files in a temporary folder).
#include "adif/adifexport.h"
#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "support/daynumbers.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

using namespace trafi;

namespace {

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

const DxccList &dxcc()
{
    // The list is built once, on first use. If the data file does not load, a two-country list is
    // parsed instead, so imports and exports still find France and England.
    static DxccList list = [] {
        DxccList l;
        if (!l.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::MinusOneWhenInvalid))
            l.parse("F|France|27|14|48N|2E|EU|227\r\nG|England|27|14|53N|1W|EU|223\r\n",
                    AdifCodeRule::MinusOneWhenInvalid);
        return l;
    }();
    return list;
}

// A logbook image of n QSOs shaped like a real one, built straight in the table image.
TableData makeLogbook(int n)
{
    // The generator is seeded from n, so each size is repeatable and differs from the others.
    std::mt19937 rng(1234 + n);
    // pct % 20 over 0 to 99 hits each prefix five times. F appears three times, so about 15% of
    // callsigns start with it.
    static const char *const prefixes[] = {"F", "F", "F", "DL", "G", "EA", "I", "K", "W", "JA",
                                           "VK", "ON", "PA", "OH", "SP", "UA", "HB9", "LU", "PY", "ZS"};
    // Taking 0 to 99 modulo the list size slightly favours the first entries: pct % 12 gives 9
    // chances each to 160m through 30m and 8 to the rest.
    static const char *const bands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m", "2m", "70cm"};
    static const char *const modes[] = {"SSB", "CW", "FM", "RTTY", "PSK31", "FT8"};
    static const char *const countries[] = {"France", "Allemagne", "Angleterre", "Espagne", "Italie",
                                            "Etats-Unis", "Japon", "Australie", "Belgique", "Pays-Bas"};
    // day covers 0 to 7300 days after the start date, and minute covers the whole day.
    std::uniform_int_distribution<int> pct(0, 99), day(0, 7300), minute(0, 1439), digit(0, 9), letter(0, 25);
    using namespace QsoField;
    TableData d;
    d.setFields(logbookFieldDefs(LogbookMaker::Trafilog));
    d.indexes = logbookIndexDefs();
    d.reserveRows(n);
    const long double start = dateToDays(QDate(2004, 1, 1));
    QByteArray call;
    for (int i = 0; i < n; ++i) {
        // Each pass adds one row and fills every column directly in the table image, with no
        // TraficTable in between. QSO numbers run from 1 to n.
        const int row = d.appendRow();
        d.setInt(row, NmrQso, i + 1);
        call = prefixes[pct(rng) % 20];
        const int dg = digit(rng);
        call += dg == 0 ? '\xD8' : char('0' + dg); // typed callsigns carry the slashed zero
        // One to three letters follow the digit (1 + pct % 3).
        for (int k = 1 + pct(rng) % 3; k > 0; --k)
            call += char('A' + letter(rng));
        d.setTextBytes(row, Indicatif, call);
        d.setFloat(row, Date, start + day(rng));
        d.setFloat(row, Heure, timeToDays(QTime(0, 0).addSecs(minute(rng) * 60)));
        d.setTextBytes(row, Bande, bands[pct(rng) % 12]);
        d.setTextBytes(row, Mode, modes[pct(rng) % 6]);
        d.setTextBytes(row, Rst_lui, "599");
        d.setTextBytes(row, Rst_moi, "579");
        const int c = pct(rng) % 10;
        d.setTextBytes(row, Pays_dxcc, countries[c]);
        d.setTextBytes(row, Zone_CQ, QByteArray::number(14 + c % 5));
        d.setTextBytes(row, Zone_ITU, QByteArray::number(27 + c % 3));
        d.setTextBytes(row, Zone_WAC, "EU");
        if (pct(rng) < 5)
            d.setTextBytes(row, Iota, "EU-064");
        // r below 30 gives the bureau text (30%), 30 to 39 gives the long note (10%), and the rest
        // have no manager.
        const int r = pct(rng);
        if (r < 30)
            d.setTextBytes(row, Manager, "QSL via bureau");
        else if (r < 40)
            d.setTextBytes(row, Manager, "Jean-Pierre, QTH Bordeaux, ant. dip\xC3\xB4le 20 m, 100 W");
        d.setBool(row, Qsl_Rec, pct(rng) < 40);
        d.setBool(row, Qsl_Env, pct(rng) < 60);
        d.setBool(row, IsPrinted, pct(rng) < 30);
        d.setBool(row, IsMarked, false);
        // The locator is JN plus two digits, each 0 to 9, for example JN37.
        d.setTextBytes(row, Locator, "JN" + QByteArray::number(pct(rng) % 10) + QByteArray::number(pct(rng) % 10));
        d.setBool(row, IsDxcc, false);
        d.setBool(row, eQSL, pct(rng) < 10);
        d.setInt(row, AdifCode, 200 + c);
    }
    return d;
}

QString logbookFile(int n)
{
    static std::map<int, QString> files;
    auto it = files.find(n);
    if (it != files.end())
        return it->second;
    const TableData d = makeLogbook(n);
    const QString path = tempDir().filePath(QStringLiteral("log%1.tfb").arg(n));
    // The image is saved in row order 0 to n - 1, built by a lambda that is called in place.
    saveTfbFile(path, d, [&] {
        std::vector<int> rows(size_t(d.rowCount()));
        for (int i = 0; i < d.rowCount(); ++i)
            rows[size_t(i)] = i;
        return rows;
    }());
    files[n] = path;
    return path;
}

// The ADIF file of the logbook of n QSOs, as the export writes it.
QString adifFile(int n)
{
    static std::map<int, QString> files;
    auto it = files.find(n);
    if (it != files.end())
        return it->second;
    // The ADIF file is exported from the saved .tfb file, so both files describe the same QSOs.
    TraficTable t;
    t.LoadFromFile(logbookFile(n));
    t.SetIndexName(kByNumero);
    // The fixed file name and date arguments make the export identical on every run.
    const QByteArray bytes = adif::exportTable(t, dxcc(), adif::Zeros::Slashed,
                                               QStringLiteral("bench.tfb"), QDate(2024, 1, 1));
    const QString path = tempDir().filePath(QStringLiteral("log%1.adi").arg(n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    files[n] = path;
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Peak resident memory since the last reset, in MB.
void resetPeak()
{
    // Free heap is returned to the system first. Writing 5 to clear_refs then resets the kernel's
    // resident peak (VmHWM) to the current resident size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMB()
{
    // Reads VmHWM in kB from /proc/self/status and returns it in MB (kB / 1024), or 0 if the line
    // is not found. Each unmatched line is skipped by ignoring up to 4096 characters to its end.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}
double residentMB()
{
    // The same scan as peakMB, but for the current resident size, VmRSS.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Figures shared between the benchmarks: BM_Load stores loadN, BM_Memory stores memN, and
// BM_Scaling reads them afterwards.
std::map<std::string, double> &figures()
{
    static std::map<std::string, double> f;
    return f;
}

double plainReadSeconds(const QString &path)
{
    double best = 1e9;
    // The baseline is the best of five plain reads.
    for (int i = 0; i < 5; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        QByteArray b = readAll(path);
        benchmark::DoNotOptimize(b.data());
        best = std::min(best, seconds(t0));
    }
    return best;
}

// Load as the program opens a logbook: read, build, byNumero, last record.
void BM_Load(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = logbookFile(n);
    const double plain = plainReadSeconds(path);
    double total = 0;
    for (auto _ : state) {
        // The table is allocated before the clock starts, so only the loading steps are timed.
        auto *t = new TraficTable;
        auto t0 = std::chrono::steady_clock::now();
        t->LoadFromFile(path);
        t->SetIndexName(kByNumero);
        t->Last();
        const double s = seconds(t0);
        benchmark::DoNotOptimize(t->RecordCount());
        total += s;
        state.SetIterationTime(s); // the table's destruction left out
        delete t;
    }
    const double mean = total / double(state.iterations());
    state.counters["x_plain_read"] = mean / plain;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    // The mean seconds are kept for BM_Scaling, for example under load100000.
    figures()["load" + std::to_string(n)] = mean;
}

void BM_Save(benchmark::State &state)
{
    const int n = int(state.range(0));
    TraficTable t;
    t.LoadFromFile(logbookFile(n));
    t.SetIndexName(kByNumero);
    const QString out = tempDir().filePath(QStringLiteral("save%1.tfb").arg(n));
    for (auto _ : state)
        t.SaveToFile(out);
}

void BM_WriteImage(benchmark::State &state)
{
    const int n = int(state.range(0));
    TraficTable t;
    t.LoadFromFile(logbookFile(n));
    t.SetIndexName(kByNumero);
    const std::vector<int> rows = t.SaveOrder();
    for (auto _ : state) {
        QByteArray b = writeTfb(t.Data(), rows);
        benchmark::DoNotOptimize(b.data());
    }
}

// Heap taken by the loaded table (records, texts, byNumero and callsign orders).
void BM_Memory(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = logbookFile(n);
    double mb = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto *t = new TraficTable;
        t->LoadFromFile(path);
        t->SetIndexName(kByNumero);
        t->Last();
        t->LookupFirst(kByIndicatif, {QStringLiteral("F1ABC")});
        mb = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        state.PauseTiming();
        delete t;
        state.ResumeTiming();
    }
    state.counters["table_MiB"] = mb;
    // For example, 25 MiB for 100,000 QSOs gives 25 * 1048576 / 100000 = 262 bytes per QSO.
    state.counters["bytes_per_qso"] = mb * 1024.0 * 1024.0 / n;
    figures()["mem" + std::to_string(n)] = mb * 1024.0 * 1024.0 / n;
}

// Answers the import's questions without any prompt: the header is ignored, and a missing date or
// time takes the default for this QSO and the rest.
struct Silent : adif::ImportDecisions {
    void header(const QString &) override {}
    Missing missingDate(const QString &) override { return Missing::UseDefaultForRest; }
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

// trafimig's import: the file read, then a new logbook built from it. The
// peak is the process's resident peak during the import, file bytes included.
void BM_AdifImportNewLogbook(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = adifFile(n);
    dxcc();
    double peak = 0, base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The peak reset and the resident baseline are taken while timing is paused, so the peak
        // counts only what this import adds.
        resetPeak();
        base = residentMB();
        state.ResumeTiming();
        {
            const QByteArray data = readAll(path);
            TraficTable table;
            Silent s;
            const adif::ImportOutcome o = adif::importIntoNewTable(data, table, dxcc(), s);
            // An imported count other than n marks the run as failed.
            if (o.imported != n)
                state.SkipWithError("import incomplete");
            // The peak's growth over the baseline is measured, and the counter keeps the largest
            // value across iterations.
            peak = std::max(peak, peakMB() - base);
            // Timing pauses before the scope ends, so freeing the table and the file bytes is not
            // timed.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_AdifExport(benchmark::State &state)
{
    const int n = int(state.range(0));
    TraficTable t;
    t.LoadFromFile(logbookFile(n));
    t.SetIndexName(kByNumero);
    for (auto _ : state) {
        QByteArray b = adif::exportTable(t, dxcc(), adif::Zeros::Slashed, QStringLiteral("x.tfb"),
                                         QDate(2024, 1, 1));
        benchmark::DoNotOptimize(b.data());
    }
}

// The ratios between sizes, from the figures above (run after them).
void BM_Scaling(benchmark::State &state)
{
    // The loop is empty, since this benchmark only reports ratios.
    for (auto _ : state) {
    }
    auto &f = figures();
    // Each ratio is set only when both sizes were measured, so a filter that skips one size leaves
    // it out. Linear growth gives 10: for example, 0.65 s against 60 ms gives 10.8.
    if (f.count("load100000") && f.count("load10000"))
        state.counters["load_100k_per_10k"] = f["load100000"] / f["load10000"];
    if (f.count("load1000000") && f.count("load100000"))
        state.counters["load_1M_per_100k"] = f["load1000000"] / f["load100000"];
    if (f.count("mem1000000") && f.count("mem100000"))
        state.counters["mem_per_qso_1M_per_100k"] = f["mem1000000"] / f["mem100000"];
}

} // namespace

// Appends the three logbook sizes to each registration.
#define SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)
BENCHMARK(BM_Load) SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WriteImage) SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save) SIZES->Unit(benchmark::kMillisecond)->Iterations(2);
// One iteration, so the memory figure comes from a single load.
BENCHMARK(BM_Memory) SIZES->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AdifImportNewLogbook) SIZES->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AdifExport) SIZES->Unit(benchmark::kMillisecond)->Iterations(2);
// Registered last so that it runs after the other benchmarks have stored their figures.
BENCHMARK(BM_Scaling)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
