// The grid window on a 100,000-QSO logbook: open to first paint, re-sort by
// callsign, and how many rows a scroll touches.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <ctime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>

#include "ui/interaction.h"
#include "ui/settings.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "views/gridform.h"

#include "demoqsos.h"

using namespace trafi;

namespace {

// CPU time of the process: the machine is shared, wall time is not ours alone.
double cpuNow()
{
    // Same folding as in the browser bench: seconds plus nanoseconds as one double.
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Set in main; it holds the saved logbook that each benchmark reopens through g_file.
QTemporaryDir *g_dir = nullptr;
QString g_file;
constexpr int kQsos = 100000;

void makeLogbook()
{
    // A local list serves here, since only the generation needs it.
    DxccList dxcc;
    if (!dxcc.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required))
        qFatal("Dxcc.dta");
    const QVector<DemoQso> qsos = makeDemoQsos(dxcc, kQsos, 99, QDate(2005, 1, 1));
    TraficTable t;
    t.CreateLogbook(true);
    t.DisableControls();
    for (const DemoQso &q : qsos)
        t.AppendRecord({QVariant(), q.call, q.date, q.time, q.band, q.mode, q.rstSent, q.rstRcvd, q.country,
                        q.cq, q.itu, q.wac, q.iota, q.difm, q.wasDdfm, q.info, q.qslRec, q.qslEnv, false, false,
                        q.locator, false, q.eqsl, q.adif});
    t.EnableControls();
    t.SetIndexName(kByNumero);
    // The table is saved and then dropped at the end of this function, so each benchmark opens its
    // own fresh copy from the file.
    g_file = g_dir->filePath(QStringLiteral("Big.tfb"));
    t.SaveToFile(g_file);
}

std::unique_ptr<TGridForm> openGrid(TDM &dm)
{
    // The form holds dm's table, so dm must outlive it; each caller declares dm before the
    // returned form, so the form is destroyed first.
    dm.OpenLogbook(g_file);
    auto g = std::make_unique<TGridForm>(*dm.Table(), dm.Source());
    g->resize(1000, 700);
    g->show();
    return g;
}

void BM_OpenToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        TDM dm;
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuNow();
        auto g = openGrid(dm);
        // grab renders the whole window now, so the first paint is inside the timing.
        const QPixmap first = g->grab(); // the first paint, all of it
        benchmark::DoNotOptimize(first.cacheKey());
        state.SetIterationTime(cpuNow() - c0);
        state.counters["wall_ms"] = timer.nsecsElapsed() / 1e6;
        state.counters["records"] = dm.Table()->RecordCount();
    }
}

void BM_SortByCallsign(benchmark::State &state)
{
    TDM dm;
    auto g = openGrid(dm);
    // The first paint is done before the loop, so it is not counted as part of the sort.
    g->grab();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuNow();
        // Column 1 is sorted; the paused TitleClick(0) below restores the first order, so every
        // iteration sorts from the same state.
        g->TitleClick(1);
        const double sorted = cpuNow() - c0;
        state.counters["wall_ms"] = timer.nsecsElapsed() / 1e6;
        // The repaint is left out of the iteration time and is reported only in with_repaint_ms.
        g->grab();
        state.SetIterationTime(sorted);
        state.counters["with_repaint_ms"] = (cpuNow() - c0) * 1e3;
        state.PauseTiming();
        g->TitleClick(0);
        state.ResumeTiming();
    }
}

// The same sort on the table alone: what the window adds to it.
void BM_SortTableOnly(benchmark::State &state)
{
    TDM dm;
    dm.OpenLogbook(g_file);
    for (auto _ : state) {
        const double c0 = cpuNow();
        // These are the same keys as the callsign sort in the grid; sorting on NmrQso while paused
        // puts the order back.
        dm.Table()->SortOn(u"Indicatif;Date;Heure", true);
        state.SetIterationTime(cpuNow() - c0);
        state.PauseTiming();
        dm.Table()->SortOn(u"NmrQso", true);
        state.ResumeTiming();
    }
}

void BM_ScrollTouchesVisibleRows(benchmark::State &state)
{
    TDM dm;
    auto g = openGrid(dm);
    g->grab();
    QTableView *v = g->grid();
    QSet<int> touched;
    // The probe records each row the style model is asked for; it is cleared below because touched
    // is destroyed before the form.
    g->styleModel()->rowProbe = [&touched](int row) { touched.insert(row); };
    int visible = 0;
    for (auto _ : state) {
        // Cleared each iteration, so the counters describe the last scroll only.
        touched.clear();
        const double c0 = cpuNow();
        QScrollBar *sb = v->verticalScrollBar();
        sb->setValue(sb->value() + sb->pageStep());
        g->grab();
        state.SetIterationTime(cpuNow() - c0);
        // One row more than fits whole, for a partly shown row: 600 px of 30 px rows gives 21.
        visible = v->viewport()->height() / v->verticalHeader()->defaultSectionSize() + 1;
    }
    g->styleModel()->rowProbe = nullptr;
    state.counters["rows_touched"] = touched.size();
    state.counters["rows_visible"] = visible;
    // A ratio near 1 means the scroll touched about what is on screen, not the whole logbook.
    state.counters["touched_per_visible"] = double(touched.size()) / visible;
}

} // namespace

BENCHMARK(BM_OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortByCallsign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortTableOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollTouchesVisibleRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    Settings::useFolder(dir.filePath(QStringLiteral("settings")));
    SetUI(new ScriptedInteraction);
    makeLogbook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
