// The propagation window: a click on the map to the full table shown (engine
// run, grid refreshed and painted). Target: 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include "propag/propform.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellstate.h"

using namespace trafi;

namespace {

TPROPForm *g_form = nullptr;

void BM_ClickToTable(benchmark::State &state)
{
    auto *grid = g_form->findChild<QTableView *>(QStringLiteral("MUFGrid"));
    int i = 0;
    for (auto _ : state) {
        // Targets across North America and Asia, a new path every time.
        const int x = 60 + (i * 37) % 240, y = 30 + (i * 17) % 60;
        ++i;
        g_form->clickMap(x, y);
        grid->repaint();
    }
    state.counters["limit_ms"] = 5;
}
BENCHMARK(BM_ClickToTable)->Unit(benchmark::kMillisecond);

// The same clicks without painting: the share of the engine and the texts.
void BM_ClickNoPaint(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        const int x = 60 + (i * 37) % 240, y = 30 + (i * 17) % 60;
        ++i;
        g_form->clickMap(x, y);
    }
}
BENCHMARK(BM_ClickNoPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::useFolder(dir.path());
    State().ProgramDir = dir.path() + QLatin1Char('/');
    SetUI(new ScriptedInteraction);
    {
        Settings s;
        s.writeExtended(QStringLiteral("Station"), QStringLiteral("Latitude"), 44.73L);
        s.writeExtended(QStringLiteral("Station"), QStringLiteral("Longitude"), -1.04L);
        s.writeString(QStringLiteral("Divers"), QStringLiteral("SolarServer"), QStringLiteral("http://127.0.0.1:9/"));
    }
    g_form = new TPROPForm;
    g_form->show();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_form;
    return 0;
}
