// ADIF import and export of 100,000 QSOs, and the peer parser (adif-parser-ts
// under Node) on the same file. Targets: import <= 1 s with country resolution
// and appending, export <= 0.3 s, import at least 3 times the peer's speed.
#include "adif/adifexport.h"
#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace trafi;

namespace {

// The number of records generated, the count each import must report, and the figure in the
// printed tables.
constexpr int kQsos = 100000;

// Shared state built once in main before any benchmark runs and reached through g: the DXCC list,
// the generated ADIF bytes, their copy on disk and the logbook imported from them.
struct Fixture {
    DxccList dxcc;
    QByteArray adif;
    QString adifPath;
    // Holds the file that the peer script reads; the directory and its contents go away when the
    // fixture is destroyed at the end of main, after comparePeer.
    QTemporaryDir dir;
    TraficTable loaded;   // the imported logbook, for the export
};

// Set in main before any benchmark or comparePeer runs; every benchmark and importOnce dereference
// it.
Fixture *g = nullptr;

// Answers the importer's questions without any prompt: the header text is ignored and every
// missing time gets UseDefaultForRest.
struct Silent : adif::ImportDecisions {
    void header(const QString &) override {}
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

// Uses the shipped list when the file exists and loads; otherwise, or if that load fails, it
// parses the built-in lines below.
void loadDxcc(DxccList &list)
{
    const QString shipped = QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta");
    if (QFile::exists(shipped) && list.load(shipped, AdifCodeRule::MinusOneWhenInvalid))
        return;
    // Without the shipped list: a small one of the same shape.
    QByteArray text;
    // Ten pipe-separated records; the loop joins them with CRLF line ends before parsing, with the
    // same AdifCodeRule as the file load.
    const char *lines[] = {"F|France|27|14|48N|2E|EU|227", "G|England|27|14|53N|1W|EU|223",
                           "DL|Fed. Rep. of Germany|28|14|51N|10E|EU|230",
                           "EA|Spain|37|14|40N|4W|EU|281", "EA8|Canary Isl.|36|33|28N|15W|AF|29",
                           "K|United States|8|5|38N|97W|NA|291", "JA|Japan|45|25|36N|138E|AS|339",
                           "VK|Australia|59|30|27S|133E|OC|150", "PY|Brazil|15|11|15S|47W|SA|108",
                           "I|Italy|28|15|42N|12E|EU|248"};
    for (const char *l : lines)
        text += QByteArray(l) + "\r\n";
    list.parse(text, AdifCodeRule::MinusOneWhenInvalid);
}

// A file shaped like a real log: upper-case tags, a dozen fields, some
// application fields, one record per line.
QByteArray generate(const DxccList &dxcc)
{
    // A fixed seed, so every run builds the same file and timings stay comparable between runs.
    QRandomGenerator rng(6);
    QStringList prefixes;
    // Keeps only prefixes that are non-empty and made of ASCII letters, digits or '/'. A prefix
    // with a space or a non-ASCII letter is dropped, so toLatin1 keeps each character as one byte
    // and the tag length written by field matches the value.
    for (int i = 0; i < dxcc.count(); ++i) {
        const QString p = dxcc.at(i).FPFX;
        bool plain = !p.isEmpty();
        for (QChar c : p)
            plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('/'));
        if (plain)
            prefixes << p;
    }
    const char *bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M"};
    const char *modes[] = {"SSB", "CW", "FT8", "RTTY", "FM", "FT4"};
    const char *names[] = {"Jean", "Bob", "Hans", "Maria", "Yuki", "Pedro", ""};
    // A short free-text line precedes the header, which ends at <EOH>; each tag's number is the
    // byte length of its value, so "3.1.4" gets 5 and "Bencher" gets 7.
    QByteArray out = "Generated log\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>Bencher <EOH>\r\n";
    // About 330 bytes per record, 33,000,000 in all, so the buffer is not regrown while appending.
    out.reserve(kQsos * 330);
    // Writes "<TAG:len>value " with len as the byte count. For example, RST_SENT "59" becomes
    // "<RST_SENT:2>59 ".
    auto field = [&out](const char *tag, const QByteArray &v) {
        out += '<';
        out += tag;
        out += ':';
        out += QByteArray::number(v.size());
        out += '>';
        out += v;
        out += ' ';
    };
    for (int i = 0; i < kQsos; ++i) {
        // The call is a listed prefix, one digit and three letters. For example, prefix "F", digit
        // 5 and "ABC" give F5ABC, so every call resolves to a known country.
        const QByteArray prefix = prefixes[int(rng.bounded(prefixes.size()))].toLatin1();
        QByteArray call = prefix + QByteArray::number(rng.bounded(10))
                        + char('A' + rng.bounded(26)) + char('A' + rng.bounded(26))
                        + char('A' + rng.bounded(26));
        field("CALL", call);
        // Adding 101 and keeping the last two digits zero-pads. Month index 0..11 gives "01".."12"
        // and day index 0..27 gives "01".."28", so every date is valid; years run 2000..2024.
        field("QSO_DATE", QByteArray::number(2000 + rng.bounded(25)) + QByteArray::number(101 + rng.bounded(12)).right(2)
                              + QByteArray::number(101 + rng.bounded(28)).right(2));
        // The hour "00".."23" and minute "00".."59" are padded the same way; seconds are always
        // "00", so TIME_ON has six digits.
        field("TIME_ON", QByteArray::number(100 + rng.bounded(24)).right(2)
                             + QByteArray::number(100 + rng.bounded(60)).right(2) + "00");
        field("BAND", bands[rng.bounded(11)]);
        field("FREQ", "14.074");
        field("MODE", modes[rng.bounded(6)]);
        field("RST_SENT", "59");
        field("RST_RCVD", "57");
        // QSL_SENT is Y in about half the records; QSL_RCVD is Y only when bounded(3) is 0, about
        // one in three.
        field("QSL_SENT", rng.bounded(2) ? "Y" : "N");
        field("QSL_RCVD", rng.bounded(3) ? "N" : "Y");
        // The last name is empty, so about one record in seven has no NAME field at all.
        const char *name = names[rng.bounded(7)];
        if (*name)
            field("NAME", name);
        field("GRIDSQUARE", "JN18EU");
        if (rng.bounded(10) == 0)
            field("IOTA", "EU-005");
        field("COMMENT", "tnx QSO 73");
        // A distinct number per record, as an application-defined field.
        field("APP_BENCH_ID", QByteArray::number(i));
        out += "<EOR>\r\n";
    }
    return out;
}

// Creates the logbook before importing into it. The same path serves the timed import, comparePeer
// and main, which fills fixture.loaded with it.
adif::ImportOutcome importOnce(TraficTable &table)
{
    table.CreateLogbook();
    Silent s;
    return adif::importIntoTable(g->adif, table, g->dxcc, s);
}

void BM_ImportAdif100k(benchmark::State &state)
{
    for (auto _ : state) {
        TraficTable table;
        const adif::ImportOutcome o = importOnce(table);
        // Every generated record must come through; otherwise the run is marked as failed rather
        // than reported with a partial time.
        if (o.imported != kQsos)
            state.SkipWithError("import incomplete");
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.counters["qsos"] = kQsos;
}
// A fixed three iterations, since each one imports the whole 100,000 records.
BENCHMARK(BM_ImportAdif100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// trafimig: into a new logbook, built in one go.
void BM_ImportAdifNewLogbook100k(benchmark::State &state)
{
    for (auto _ : state) {
        TraficTable table;
        Silent s;
        // No CreateLogbook call here: the table starts empty and the new-logbook import builds it.
        const adif::ImportOutcome o = adif::importIntoNewTable(g->adif, table, g->dxcc, s);
        if (o.imported != kQsos)
            state.SkipWithError("import incomplete");
        benchmark::DoNotOptimize(table.RecordCount());
    }
}
BENCHMARK(BM_ImportAdifNewLogbook100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanAdif100k(benchmark::State &state)
{
    for (auto _ : state) {
        // Only splits the bytes into raw records, with no conversion or country lookup; it is the
        // floor under the import times.
        adif::AdifScanner scanner(g->adif);
        adif::RawRecord rec;
        int n = 0;
        while (scanner.next(rec))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ScanAdif100k)->Unit(benchmark::kMillisecond);

// The reading alone, without the table: scanning, conversions and countries.
void BM_ReadAndResolve100k(benchmark::State &state)
{
    for (auto _ : state) {
        Silent s;
        // Reading with country resolution and band-from-frequency, with no table. The last
        // callback returns an empty string for every QSO.
        const adif::ImportOutcome o = adif::importAdif(
            g->adif, s, adif::dxccResolver(g->dxcc), adif::bandFromFrequencyText,
            [](const adif::ImportedQso &) { return QString(); });
        benchmark::DoNotOptimize(o.imported);
    }
}
BENCHMARK(BM_ReadAndResolve100k)->Unit(benchmark::kMillisecond);

void BM_ExportAdif100k(benchmark::State &state)
{
    for (auto _ : state) {
        // Exports the logbook filled in main. The path and date are fixed, so each iteration
        // produces the same bytes.
        const QByteArray out = adif::exportTable(g->loaded, g->dxcc, adif::Zeros::Plain,
                                                 QStringLiteral("C:\\bench.tfb"), QDate(2024, 1, 1));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ExportAdif100k)->Unit(benchmark::kMillisecond);

// Process CPU time in milliseconds. For example, 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
double cpuNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Best wall time and best CPU time of a few rounds (CPU time is what other
// work on a shared machine does not inflate).
struct Times {
    // Starts far above any real time, so the first round's figures always replace it.
    double wall = 1e300;
    double cpu = 1e300;
};

template <typename F>
Times best(int rounds, F f)
{
    Times t;
    for (int i = 0; i < rounds; ++i) {
        // The CPU reading is taken before the wall timer starts. The two minima are kept
        // separately, so best wall and best CPU can come from different rounds.
        const double c0 = cpuNowMs();
        QElapsedTimer w;
        w.start();
        f();
        t.wall = std::min(t.wall, double(w.nsecsElapsed()) / 1e6);
        t.cpu = std::min(t.cpu, cpuNowMs() - c0);
    }
    return t;
}

void comparePeer()
{
    // The table is built and destroyed inside the timed lambda, so its teardown counts in these
    // figures.
    const Times import = best(3, [] {
        TraficTable table;
        importOnce(table);
    });
    const Times fresh = best(3, [] {
        TraficTable table;
        Silent s;
        benchmark::DoNotOptimize(adif::importIntoNewTable(g->adif, table, g->dxcc, s).imported);
    });
    const Times read = best(3, [] {
        Silent s;
        benchmark::DoNotOptimize(adif::importAdif(g->adif, s, adif::dxccResolver(g->dxcc),
                                                  adif::bandFromFrequencyText,
                                                  [](const adif::ImportedQso &) { return QString(); })
                                     .imported);
    });
    const Times exported = best(3, [] {
        // This uses Zeros::Slashed, whereas the benchmark above uses Zeros::Plain.
        benchmark::DoNotOptimize(adif::exportTable(g->loaded, g->dxcc, adif::Zeros::Slashed,
                                                   QStringLiteral("x"), QDate(2024, 1, 1)).size());
    });
    std::printf("\n%d QSOs, best of 3            wall ms    CPU ms\n", kQsos);
    std::printf("import into the open logbook     %8.1f  %8.1f   target <= 1000\n", import.wall, import.cpu);
    std::printf("import into a new logbook        %8.1f  %8.1f   target <= 1000\n", fresh.wall, fresh.cpu);
    std::printf("  of which reading and countries %8.1f  %8.1f\n", read.wall, read.cpu);
    std::printf("export                           %8.1f  %8.1f   target <= 300\n", exported.wall, exported.cpu);

    // Node is looked up on PATH. The script path is fixed at build time, and only a missing node
    // is reported here.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString script = QStringLiteral(TRAFI_SOURCE_DIR "/bench/adif/peer_parse.js");
    if (node.isEmpty()) {
        std::printf("Peer comparison skipped: node is not installed.\n");
        return;
    }
    QProcess p;
    // Passes the script, the ADIF file written in main and "3".
    p.start(node, {script, g->adifPath, QStringLiteral("3")});
    // Waits up to 600,000 ms. A timeout or a crash skips the comparison, with no ratios printed.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit) {
        std::printf("Peer comparison skipped: node did not finish.\n");
        return;
    }
    // Expects one JSON object on standard output. Output that does not parse gives an empty
    // object, which the check below treats as the package not being installed.
    const QJsonObject r = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
    if (p.exitCode() != 0 || !r.contains(QStringLiteral("ms"))) {
        std::printf("Peer comparison skipped: adif-parser-ts is not installed "
                    "(npm install --prefix bench/adif).\n");
        return;
    }
    const double peerWall = r.value(QStringLiteral("ms")).toDouble();
    const double peerCpu = r.value(QStringLiteral("cpuMs")).toDouble();
    std::printf("adif-parser-ts under Node, parse only (%d records) %8.1f  %8.1f\n",
                r.value(QStringLiteral("records")).toInt(), peerWall, peerCpu);
    // Peer time over ours, so above 1 means our import is faster. For example, 3000 ms against 800
    // ms prints 3.75x.
    std::printf("Speed ratio, peer parse / our import into a new logbook:  wall %.2fx  CPU %.2fx  (target >= 3x)\n",
                peerWall / fresh.wall, peerCpu / fresh.cpu);
    std::printf("Speed ratio, peer parse / our import into the open one:   wall %.2fx  CPU %.2fx\n",
                peerWall / import.wall, peerCpu / import.cpu);
    std::printf("Speed ratio, peer parse / our reading and countries:      wall %.2fx  CPU %.2fx\n",
                peerWall / read.wall, peerCpu / read.cpu);
}

} // namespace

// The order matters. The DXCC list comes first because generate draws its prefixes from it. The
// file is written before anything reads it, and loaded is filled before the export runs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture fixture;
    g = &fixture;
    loadDxcc(fixture.dxcc);
    fixture.adif = generate(fixture.dxcc);
    fixture.adifPath = fixture.dir.filePath(QStringLiteral("bench100k.adi"));
    {
        QFile f(fixture.adifPath);
        // A short write counts as a failure too, since the peer would parse a truncated file.
        if (!f.open(QIODevice::WriteOnly) || f.write(fixture.adif) != fixture.adif.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fixture.adifPath));
            return 1;
        }
    }
    // One untimed import fills the logbook that both exports read.
    importOnce(fixture.loaded);
    std::printf("Generated %d QSOs, %.1f MB of ADIF, %d DXCC prefixes\n", kQsos,
                fixture.adif.size() / 1e6, fixture.dxcc.count());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks whatever filter was given, so the table is printed on every run.
    comparePeer();
    return 0;
}
