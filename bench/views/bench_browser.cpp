// The record browser's search through a 100,000-QSO logbook to its end, and
// the QSL manager's look-up of a callsign with 50 QSOs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <ctime>

#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "views/mngrform.h"
#include "views/qslsummary.h"
#include "views/recordsearch.h"
#include "views/rmform.h"

#include "demoqsos.h"

using namespace trafi;

namespace {

// CPU time of the process: the machine is shared, wall time is not ours alone.
double cpuNow()
{
    // The timespec is folded into one number of seconds: 2 s and 500,000,000 ns give 2.5.
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The total includes the station's QSOs, so the demo generator makes 100,000 - 50 = 99,950 records
// and the station adds the last 50.
constexpr int kQsos = 100000;
constexpr int kStationQsos = 50;
const QString kStation = QStringLiteral("F5ØBEN");
// Set in main before any benchmark runs. Every benchmark shares this one data module and logbook,
// so an index chosen by one benchmark stays in force for the next.
TDM *g_dm = nullptr;

void makeLogbook(TraficTable &t)
{
    // The demo QSOs are drawn from this list, so without the file the bench stops here rather than
    // build an empty logbook.
    if (!dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required))
        qFatal("Dxcc.dta");
    const QVector<DemoQso> qsos = makeDemoQsos(dxccList(), kQsos - kStationQsos, 99, QDate(2005, 1, 1));
    t.CreateLogbook(true);
    // Paired with EnableControls below; both bracket the bulk appends and must stay paired.
    t.DisableControls();
    for (const DemoQso &q : qsos)
        t.AppendRecord({QVariant(), q.call, q.date, q.time, q.band, q.mode, q.rstSent, q.rstRcvd, q.country,
                        q.cq, q.itu, q.wac, q.iota, q.difm, q.wasDdfm, q.info, q.qslRec, q.qslEnv, false, false,
                        q.locator, false, q.eqsl, q.adif});
    // One station worked 50 times, on every band and mode of the summary.
    static const char *bands[] = {"10m", "12m", "15m", "17m", "20m", "30m", "40m", "80m", "160m", "6m"};
    // Ten bands against five modes: i % 10 fixes i % 5, so the 50 QSOs cover 10 band/mode pairs
    // five times each (i = 3 and i = 13 are both 17m RTTY). The i % 3 and i % 2 flags mark 17 and
    // 25 of them.
    static const char *modes[] = {"CW", "SSB", "RTTY", "PSK31", "FT8"};
    for (int i = 0; i < kStationQsos; ++i)
        t.AppendRecord({QVariant(), kStation, QDate(2010, 1, 1).addDays(i), QTime(12, 0), bands[i % 10],
                        modes[i % 5], "599", "599", "France", "14", "27", "EU", "", "", "", "", i % 3 == 0,
                        i % 2 == 0, false, false, "JN18", false, false, 227});
    t.EnableControls();
    // The numbering index is chosen only once the table is full; the search benchmarks run in that
    // order.
    t.SetIndexName(kByNumero);
}

// Nothing matches: every record is joined and compared, first to last.
void BM_SearchToEndTableOnly(benchmark::State &state)
{
    TraficTable &t = *g_dm->Table();
    for (auto _ : state) {
        const double c0 = cpuNow();
        // No callsign equals this text, so the search can only stop at the last record, which
        // makes the cost the whole table.
        const int pos = searchRecords(t, QStringLiteral("ZQ9ZQ"), 0, true, false);
        // Keeps the unused result from being optimised away with the call.
        benchmark::DoNotOptimize(pos);
        // Manual time is CPU seconds, so load from other processes does not count.
        state.SetIterationTime(cpuNow() - c0);
    }
    state.counters["records"] = t.RecordCount();
}

// The same through the window: "Rechercher" pressed on the first record,
// up to "Fin de fichier atteinte !".
void BM_BrowserSearchToEnd(benchmark::State &state)
{
    TraficTable &t = *g_dm->Table();
    TRMForm form(t, g_dm->Source());
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("TrouveEdit"));
    auto *btn = form.findChild<QPushButton *>(QStringLiteral("SearchBtn"));
    edit->setText(QStringLiteral("ZQ9ZQ"));
    double worst = 0;
    for (auto _ : state) {
        // Rewinding to the first record happens outside the timing; without it, every click after
        // the first would start from the end and return at once.
        state.PauseTiming();
        t.First();
        // Lets the form catch up with the record change before the clock starts.
        QApplication::processEvents();
        state.ResumeTiming();
        const double c0 = cpuNow();
        btn->click();
        const double s = cpuNow() - c0;
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    // The worst iteration against the 300 ms target: a worst of 150 ms gives 0.5, and anything
    // above 1 misses it.
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["target_ms"] = 300;
    state.counters["worst_per_target"] = worst * 1e3 / 300;
}

void BM_QslLookupTableOnly(benchmark::State &state)
{
    TraficTable &t = *g_dm->Table();
    // The callsign index stays in force after this benchmark; the next one sets the numbering
    // index back.
    t.SetIndexName(kByIndicatif);
    size_t n = 0;
    for (auto _ : state) {
        const double c0 = cpuNow();
        const StationQsos st = lookupStation(t, kStation);
        // Fifty rows when no generated QSO carries the same callsign.
        n = st.rows.size();
        state.SetIterationTime(cpuNow() - c0);
    }
    state.counters["qsos"] = double(n);
}

// The window: the last keystroke of the callsign, up to the filled tabs and
// summary.
void BM_QslManagerLookup(benchmark::State &state)
{
    TraficTable &t = *g_dm->Table();
    t.SetIndexName(kByNumero);
    TMNGRForm form(t);
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The field is left one character short, so the timed setText really changes the text,
        // like the last keystroke.
        edit->setText(kStation.left(kStation.size() - 1));
        state.ResumeTiming();
        const double c0 = cpuNow();
        edit->setText(kStation);
        const double s = cpuNow() - c0;
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["target_ms"] = 5;
    // A worst of 2 ms against the 5 ms target gives 0.4.
    state.counters["worst_per_target"] = worst * 1e3 / 5;
}

} // namespace

// With manual time, each reported time is the CPU seconds passed to SetIterationTime, not wall
// time.
BENCHMARK(BM_SearchToEndTableOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BrowserSearchToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QslLookupTableOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_QslManagerLookup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

int main(int argc, char **argv)
{
    // Set before QApplication exists, so the windows are drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The settings go to the temporary folder, which is removed when main returns.
    Settings::useFolder(dir.filePath(QStringLiteral("settings")));
    SetUI(new ScriptedInteraction);
    TDM dm;
    g_dm = &dm;
    // The logbook is built once, before the benchmarks, and all of them share it.
    makeLogbook(*dm.Table());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
