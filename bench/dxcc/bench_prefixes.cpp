// Prefix resolution (N = 5) of 1,000,000 callsigns against a generated list of 3,000
// records, through the hash index and through the linear scan it replaces; then the same
// with 22,000 whole-callsign exceptions looked up first (as many as the shipped country
// file gives), one callsign in twenty being one of them.
#include "dxcc/prefixes.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <map>
#include <random>
#include <set>

using namespace trafi;

namespace {

// The linear scan is timed on only the first 2,000 callsigns because it is slow; items per second
// keeps its rate comparable with the others.
constexpr int kRecords = 3000;
constexpr int kCallsigns = 1000000;
constexpr int kLinearSample = 2000;
constexpr int kExceptions = 22000;

// Letters, the digits 1 to 9 and one non-ASCII letter at the end. A prefix's first character is
// drawn from the first 26 only, so it is always a letter.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789\u00D8");

struct Fixture {
    DxccList list;
    DxccList withCalls; // same prefixes, and the exceptions
    std::vector<QString> callsigns;
    std::vector<QString> mixed; // callsigns, one in twenty an exception

    // A fixed seed, so the lists and callsigns are the same in every run.
    Fixture()
    {
        std::mt19937 rng(20240601);
        // pick(n) returns a value in [0, n) by modulo.
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        std::set<QString> prefixes;
        QByteArray file;
        // Draws until 3,000 distinct prefixes exist; a duplicate is skipped with continue. n is
        // therefore the set size right after insertion, numbering the records 1..3000.
        while (int(prefixes.size()) < kRecords) {
            QString p;
            const int len = 1 + pick(4);
            for (int i = 0; i < len; ++i)
                p += kAlphabet[pick(i == 0 ? 26 : int(kAlphabet.size()))];
            if (!prefixes.insert(p).second)
                continue;
            const int n = int(prefixes.size());
            // Each record's numeric fields are n reduced modulo fixed values. The line is
            // converted with toUtf8 because the last alphabet letter is not ASCII.
            file += (p
                     + QStringLiteral("|Country %1|%2|%3|%4N|%5E|EU|%6\r\n")
                           .arg(n)
                           .arg(n % 90)
                           .arg(n % 40)
                           .arg(n % 90)
                           .arg(n % 180)
                           .arg(n))
                        .toUtf8();
        }
        list.parse("\xEF\xBB\xBF" + file, AdifCodeRule::Required);
        // std::set order is sorted, so listed[k] picks a random listed prefix by index.
        const std::vector<QString> listed(prefixes.begin(), prefixes.end());
        callsigns.reserve(kCallsigns);
        // Eight in ten calls start with a listed prefix. Each call is padded with random
        // characters to 4..7 characters, and one in twenty gets "/P". A four-character prefix with
        // len 4 stays as it is; the other calls start with any letter and may not resolve.
        for (int i = 0; i < kCallsigns; ++i) {
            QString call;
            if (pick(10) < 8)
                call = listed[size_t(pick(int(listed.size())))]; // a listed start
            const int len = 4 + pick(4);
            while (call.size() < len)
                call += kAlphabet[pick(int(kAlphabet.size()))];
            if (pick(20) == 0)
                call += QStringLiteral("/P");
            callsigns.push_back(call);
        }
        // Parsed from the same bytes, so withCalls holds the same records in the same order as
        // list.
        withCalls.parse("\xEF\xBB\xBF" + file, AdifCodeRule::Required);
        std::vector<TPAYSDXCC> calls;
        std::set<QString> taken;
        // Each exception is a listed prefix padded to 5..8 characters, kept only if not already
        // taken. It copies a random record and replaces FPFX with the whole call, which is how
        // main recognises that the exception was used.
        while (int(calls.size()) < kExceptions) {
            QString call = listed[size_t(pick(int(listed.size())))];
            const int len = 5 + pick(4);
            while (call.size() < len)
                call += kAlphabet[pick(int(kAlphabet.size()))];
            if (!taken.insert(call).second)
                continue;
            TPAYSDXCC r = withCalls.at(pick(withCalls.count()));
            r.FPFX = call;
            r.FCQZ = QStringLiteral("01");
            calls.push_back(r);
        }
        withCalls.setExceptions(calls);
        // Indices 0, 20, 40 and so on are replaced by a random exception call: 50,000 of the
        // 1,000,000.
        mixed = callsigns;
        for (size_t i = 0; i < mixed.size(); i += 20)
            mixed[i] = calls[size_t(pick(kExceptions))].FPFX;
    }
};

// Built on the first call. main calls it before any benchmark, so the construction cost never
// falls inside a timing.
const Fixture &fixture()
{
    static const Fixture f;
    return f;
}

// What each lookup would be without the index: a scan of the list in order.
const TPAYSDXCC *linearResolve(const DxccList &list, QStringView call, int maxLength)
{
    // Tries the longest start first, from maxLength down to 1, and returns the first record in
    // list order whose FPFX equals it. For example, "EA8XYZ" with 5 tries EA8XY, EA8X, EA8 and so
    // on. The result points into the list, so main can compare it with the index by address.
    for (int n = maxLength; n >= 1; --n) {
        const QStringView candidate = call.left(n);
        for (int i = 0; i < list.count(); ++i)
            if (list.at(i).FPFX == candidate)
                return &list.at(i);
    }
    return nullptr;
}

void BM_ResolveIndexed(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        int found = 0;
        for (const QString &c : f.callsigns)
            found += resolvePrefix(f.list, c, kAdifPrefixLength) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    // This fills the items_per_second counter that RatioReporter collects.
    state.SetItemsProcessed(state.iterations() * int64_t(f.callsigns.size()));
}

void BM_ResolveWithExceptions(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        int found = 0;
        for (const QString &c : f.mixed)
            found += resolvePrefix(f.withCalls, c, kAdifPrefixLength) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.mixed.size()));
}

void BM_ResolveLinearScan(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kLinearSample; ++i)
            found += linearResolve(f.list, f.callsigns[size_t(i)], kAdifPrefixLength) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLinearSample);
}

void BM_ResolveClusterIndexed(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        int found = 0;
        for (const QString &c : f.callsigns)
            found += resolveClusterPrefix(f.list, c) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.callsigns.size()));
}

// Start-up cost: reading the shipped list.
void BM_LoadShippedList(benchmark::State &state)
{
    QFile file(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("data/Dxcc.dta missing");
        return;
    }
    // The file is read once outside the loop, so only parsing into a fresh list is timed.
    const QByteArray bytes = file.readAll();
    int records = 0;
    for (auto _ : state) {
        DxccList list;
        list.parse(bytes, AdifCodeRule::Required);
        records = list.count();
    }
    state.counters["records"] = records;
}

// Start-up cost of the shipped whole-callsign exceptions.
void BM_LoadShippedExceptions(benchmark::State &state)
{
    QFile file(QStringLiteral(TRAFI_DATA_DIR "/DxccCall.dta"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("data/DxccCall.dta missing");
        return;
    }
    const QByteArray bytes = file.readAll();
    int records = 0;
    for (auto _ : state) {
        DxccList list;
        list.parseExceptions(bytes);
        records = list.exceptionCount();
    }
    state.counters["records"] = records;
}

BENCHMARK(BM_LoadShippedList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShippedExceptions)->Unit(benchmark::kMillisecond);
// A minimum time of two seconds for the million-call passes, so each rate rests on several full
// passes.
BENCHMARK(BM_ResolveIndexed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ResolveWithExceptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ResolveLinearScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveClusterIndexed)->Unit(benchmark::kMillisecond);

// Keeps the rates of the run to print the ratio to the scan at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full reported name, which can carry suffixes such as the minimum time; main
    // therefore matches by prefix.
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Stores each rate, then passes the runs on so the usual console output still appears.
        for (const Run &r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const Fixture &f = fixture();
    // The index must answer as the scan does.
    for (int i = 0; i < 20000; ++i) {
        const QString &c = f.callsigns[size_t(i)];
        if (resolvePrefix(f.list, c, 5) != linearResolve(f.list, c, 5)) {
            std::fprintf(stderr, "mismatch on %s\n", qPrintable(c));
            return 1;
        }
    }
    // Each inserted exception must resolve to its own record, the one whose FPFX is the whole
    // call.
    for (size_t i = 0; i < f.mixed.size(); i += 20) {
        const TPAYSDXCC *r = resolvePrefix(f.withCalls, f.mixed[i], 5);
        if (!r || r->FPFX != f.mixed[i]) {
            std::fprintf(stderr, "exception not taken for %s\n", qPrintable(f.mixed[i]));
            return 1;
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Returns the first rate, in name order, whose key starts with name, or 0 when that benchmark
    // was filtered out; the prints below skip zero rates.
    auto rate = [&](const std::string &name) {
        for (const auto &[key, value] : reporter.rates)
            if (key.rfind(name, 0) == 0)
                return value;
        return 0.0;
    };
    const double indexed = rate("BM_ResolveIndexed");
    const double linear = rate("BM_ResolveLinearScan");
    const double withCalls = rate("BM_ResolveWithExceptions");
    int resolved = 0;
    // Counted again outside any timing, only for the summary line.
    for (const QString &c : f.callsigns)
        resolved += resolvePrefix(f.list, c, 5) != nullptr;
    std::printf("\n%d records, %d callsigns (%d resolved), N = 5\n", f.list.count(), kCallsigns, resolved);
    if (indexed > 0)
        std::printf("indexed resolution: %.0f callsigns/s (target 5000000)\n", indexed);
    if (withCalls > 0)
        std::printf("with %d exceptions: %.0f callsigns/s (target 5000000)\n", kExceptions, withCalls);
    if (linear > 0)
        std::printf("linear scan:        %.0f callsigns/s\n", linear);
    // For example, 20,000,000 calls/s against 50,000 calls/s prints 400x.
    if (indexed > 0 && linear > 0)
        std::printf("ratio indexed / linear scan: %.0fx\n", indexed / linear);
    return 0;
}
