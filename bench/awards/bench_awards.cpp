// Award summaries, HF summary and chart counts on a generated logbook of
// 100,000 QSOs (real DXCC list and award files), and the fill of the two
// award maps. Targets: each summary (the LoTW view on a 9.7 logbook too)
// <= 300 ms, chart counts <= 50 ms, a map fill <= 100 ms; each benchmark
// prints its ratio to the target.
#include "awards/awardlist.h"
#include "awards/awardmaps.h"
#include "awards/chartcounts.h"
#include "awards/dxccsummary.h"
#include "awards/hfsummary.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTime>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using namespace trafi;

namespace {

constexpr int kQsos = 100000;

const DxccList &list()
{
    static DxccList l;
    if (l.isEmpty())
        l.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required);
    return l;
}

QStringList lines(const char *file)
{
    QStringList out;
    readAwardFile(QStringLiteral(TRAFI_DATA_DIR "/") + QLatin1String(file), &out);
    // The shipped Difm.dta holds no record: stand-in references of its layout.
    if (out.isEmpty())
        for (int i = 1; i <= 300; ++i)
            out << QStringLiteral("AT%1 Ile %1").arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

// Codes of an award file, for keys that hit it.
QStringList codes(const QStringList &l, int n)
{
    QStringList out;
    for (const QString &s : l)
        out << s.left(n);
    return out;
}

// The 9.6a logbook; with v97, the same QSOs in a 9.7 logbook where LoTW
// confirms a third of them.
TraficTable &logbook(bool v97 = false)
{
    static TraficTable tables[2];
    TraficTable &t = tables[v97 ? 1 : 0];
    if (t.Active())
        return t;
    std::mt19937 rng(4242);
    static const char *const bands[] = {"160m", "80m", "60m", "40m", "30m", "20m", "17m",
                                        "15m", "12m", "10m", "6m", "2m", "70cm"};
    static const char *const modes[] = {"SSB", "USB", "LSB", "CW", "RTTY", "PSK31", "FM",
                                        "CW/QRP", "JT65", "FT8", "SATELLITE"};
    const QStringList iota = codes(lines("Iota.dta"), 6), was = codes(lines("Was.dta"), 2),
                      ddfm = codes(lines("Ddfm.dta"), 2), difm = codes(lines("Difm.dta"), 5);
    std::uniform_int_distribution<int> b(0, 12), m(0, 10), day(0, 7300), minute(0, 1439),
        pct(0, 99), country(0, list().count() - 1), zone(1, 40);
    t.CreateLogbook(true, v97 ? LogbookLayout::V97 : LogbookLayout::V96a);
    t.DisableControls();
    const QDate start(2004, 1, 1);
    for (int i = 0; i < kQsos; ++i) {
        const TPAYSDXCC &c = list().at(country(rng));
        const int mi = minute(rng);
        auto pick = [&](const QStringList &l) {
            return pct(rng) < 10 ? QVariant(l[std::uniform_int_distribution<int>(0, int(l.size()) - 1)(rng)])
                                 : QVariant();
        };
        QVariant wd = pct(rng) < 50 ? pick(was) : pick(ddfm);
        QVariantList v{QVariant(), QStringLiteral("F%1AB").arg(i % 10), start.addDays(day(rng)),
                       QTime(mi / 60, mi % 60), bands[b(rng)], modes[m(rng)], "599", "579", c.FPYS,
                       QStringLiteral("%1").arg(zone(rng), 2, 10, QLatin1Char('0')), c.FITU, c.FWAC,
                       pick(iota), pick(difm), wd, QVariant(), pct(rng) < 40, pct(rng) < 60, false,
                       false, QStringLiteral("JN18"), pct(rng) < 5, pct(rng) < 10, c.FADI};
        if (v97) {
            while (v.size() < QsoField::LotwEnv)
                v << QVariant();
            const bool confirmed = pct(rng) < 33;
            v << QStringLiteral("Y") << (confirmed ? QStringLiteral("Y") : QStringLiteral("N"));
        }
        t.AppendRecord(v);
    }
    t.EnableControls();
    t.SetIndexName(kByNumero);
    return t;
}

// Runs f once per iteration and reports the mean time's ratio to the target.
template <class F>
void timed(benchmark::State &state, double targetMs, F &&f)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double mean = state.iterations() ? total / double(state.iterations()) : 0;
    state.counters["target_ms"] = targetMs;
    state.counters["ratio_to_target"] = mean / targetMs;
}

void BM_DxccSummary(benchmark::State &state)
{
    TraficTable &t = logbook();
    const auto kind = DxccSummaryKind(state.range(0));
    timed(state, 300, [&] { benchmark::DoNotOptimize(RunDxccSummary(t, list(), kind, 1).contacted); });
    t.SetIndexName(kByNumero);
}
BENCHMARK(BM_DxccSummary)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The LoTW view on the 9.7 logbook: choice 0 (Mixte) and 1 (Phone), and on
// the 9.6a logbook (QSL only), each within the other views' target.
void BM_DxccLotwSummary(benchmark::State &state)
{
    TraficTable &t = logbook(state.range(1) != 0);
    timed(state, 300, [&] {
        benchmark::DoNotOptimize(RunDxccSummary(t, list(), DxccSummaryKind::Lotw, int(state.range(0))).lotw);
    });
}
BENCHMARK(BM_DxccLotwSummary)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);

void BM_HfSummary(benchmark::State &state)
{
    TraficTable &t = logbook();
    timed(state, 300, [&] { benchmark::DoNotOptimize(RunHfSummary(t, list()).recapGrandTotal()); });

}
BENCHMARK(BM_HfSummary)->Unit(benchmark::kMillisecond);

void BM_ChartCounts(benchmark::State &state)
{
    TraficTable &t = logbook();
    timed(state, 50, [&] { benchmark::DoNotOptimize(CountTraffic(t).bands[0]); });

}
BENCHMARK(BM_ChartCounts)->Unit(benchmark::kMillisecond);

void BM_PlainAward(benchmark::State &state)
{
    TraficTable &t = logbook();
    const auto kind = AwardKind(state.range(0));
    const QStringList l = lines(kind == AwardKind::Iota  ? "Iota.dta"
                                : kind == AwardKind::Was ? "Was.dta"
                                                         : "Difm.dta");
    timed(state, 300, [&] { benchmark::DoNotOptimize(RunPlainAward(kind, l, t).list.size()); });

}
BENCHMARK(BM_PlainAward)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DdfmAward(benchmark::State &state)
{
    TraficTable &t = logbook();
    const QStringList l = lines("Ddfm.dta");
    timed(state, 300, [&] { benchmark::DoNotOptimize(RunDdfmAward(l, t, DdfmVariant::HfPhone, {}).list.size()); });

}
BENCHMARK(BM_DdfmAward)->Unit(benchmark::kMillisecond);

void BM_WazAward(benchmark::State &state)
{
    TraficTable &t = logbook();
    timed(state, 300, [&] { benchmark::DoNotOptimize(RunWazAward(t, {1, {}, {}}).list.size()); });

}
BENCHMARK(BM_WazAward)->Unit(benchmark::kMillisecond);

// The whole map drawn: every reference filled and its code written.
void BM_MapFill(benchmark::State &state)
{
    const bool was = state.range(0) == 0;
    const QString base = QStringLiteral(TRAFI_DATA_DIR "/maps/") + (was ? "USA" : "FRANCE");
    QImage pic(base + ".bmp");
    QFile f(base + "_anchors.csv");
    f.open(QIODevice::ReadOnly);
    AnchorTable anchors;
    if (pic.isNull() || !ParseAnchors(f.readAll(), &anchors) || anchors.isEmpty()) {
        state.SkipWithError("map picture or anchors missing");
        return;
    }
    AwardResult r;
    r.kind = was ? AwardKind::Was : AwardKind::Ddfm;
    int i = 0;
    for (auto it = anchors.cbegin(); it != anchors.cend(); ++it, ++i) {
        TQSO q;
        q.Was_Ddfm = it.key();
        q.Qsl_Rec = i % 2;
        if (i % 3)
            r.list << q;
        else
            r.remaining << it.key() + " x";
    }
    timed(state, 100, [&] { benchmark::DoNotOptimize(DrawAwardMap(pic, anchors, r).width()); });

}
BENCHMARK(BM_MapFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);   // text on the maps needs fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
