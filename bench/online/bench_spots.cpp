// The cluster window receiving 10,000 spot lines in one block: parsed, counted,
// appended to the grid and painted. Target: 200 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "dxcc/dxcclist.h"
#include "ui/netcheck.h"
#include "online/secretstore.h"
#include "online/spotform.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellstate.h"

using namespace trafi;

namespace {

// Count of spot lines in the block; after each run the window must hold exactly this many spots,
// or the run is marked failed.
constexpr int kLines = 10000;

QByteArray burst()
{
    // Callsigns cycle by i % 14 and frequencies by i % 12, so the same pair comes back every 84
    // lines; only the spotter number keeps each line distinct.
    static const char *const calls[] = {"3B8CF", "JA1XYZ", "VK9NS", "W1AW", "F5ABC", "ZS6XYZ", "PY2AAA",
                                        "EA8ZZ", "VE1ABC", "4X4AB", "5R8AB", "VP8ABC", "OZ1ABC", "TF3AB"};
    static const char *const freqs[] = {"14025.0", "7012.5", "21295.0", "3525.0", "28490.0", "18080.0",
                                        "50110.0", "144300.0", "1840.0", "10105.0", "24940.0", "432100.0"};
    QByteArray out;
    for (int i = 0; i < kLines; ++i) {
        // Each line a different spotter: the window drops a spot it already lists.
        QByteArray l = "DX de K" + QByteArray::number(i) + ':';
        const QByteArray f = freqs[i % 12];
        // Fixed columns: the frequency ends at column 25, the call starts at 26, the comment at 39
        // and the time at 70. For example "DX de K0:" is padded to 18 characters and "14025.0" is
        // appended, giving 25. leftJustified does not truncate, so a longer prefix would shift the
        // columns.
        l = l.leftJustified(25 - f.size(), ' ') + f;
        l = l.leftJustified(26, ' ') + calls[i % 14];
        l = l.leftJustified(39, ' ') + "CW " + QByteArray::number(i);
        l = l.leftJustified(70, ' ') + "1234Z";
        out += l + "\r\n";
    }
    return out;
}

void BM_SpotBurst(benchmark::State &state)
{
    // The block is built once, outside the loop, so generating it is never timed.
    const QByteArray data = burst();
    for (auto _ : state) {
        // Building, showing and settling the window are left out of the timing; only receiveData,
        // the repaint and the event pass after them are measured.
        state.PauseTiming();
        auto *w = new TSpotForm;
        w->findChild<QTabWidget *>(QStringLiteral("SpotPage"))->setCurrentIndex(0);
        w->show();
        QApplication::processEvents();
        state.ResumeTiming();
        w->receiveData(data);
        w->repaint();  // the grid with its rows, painted
        // Events queued while receiving and painting are handled inside the timed span.
        QApplication::processEvents();
        state.PauseTiming();
        // The check and the deletion run with the timing paused.
        if (w->spots().size() != kLines)
            state.SkipWithError("spots lost");
        delete w;
        state.ResumeTiming();
    }
    // Reported for reference only; nothing compares the measured time with it.
    state.counters["limit_ms"] = 200;
}
BENCHMARK(BM_SpotBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the window be created and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Settings and the program directory go to the temporary folder, and the interaction, secrets
    // and internet check are replaced before any window exists. The DXCC list is loaded without
    // checking its result.
    Settings::useFolder(dir.path());
    State().ProgramDir = dir.path() + QLatin1Char('/');
    SetUI(new ScriptedInteraction);
    SetSecrets(new MemorySecretStore);
    SetInternetCheck([] { return true; });
    dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
