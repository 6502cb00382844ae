// The full entry dialog on a 100,000-QSO logbook: one keystroke in the
// callsign field (the whole handler, worked-before search and tabs included)
// for a station worked 20 and 200 times before, and saving a QSO. The target
// is 2 ms for each; the figures are CPU time of the process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <ctime>

#include "dxcc/dxcclist.h"
#include "entry/saisiform.h"
#include "entry/smallform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include "demoqsos.h"

using namespace trafi;

namespace {

// CPU time of the whole process in seconds; the benchmarks report it as manual time.
double cpuNow()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

constexpr int kQsos = 100000;
constexpr double kTargetMs = 2.0;
// Set in main before makeLogbook and the benchmarks, which all reach the table through it.
TDM *g_dm = nullptr;

// 100,000 QSOs, among them 20 with TX5AAA and 200 with TX5BBB.
void makeLogbook()
{
    // 99,780 demo QSOs plus 220 special ones give exactly 100,000.
    const QVector<DemoQso> qsos = makeDemoQsos(dxccList(), kQsos - 220, 99, QDate(2005, 1, 1));
    TraficTable &t = *g_dm->Table();
    t.DisableControls();
    int special = 0;
    for (int i = 0; i < qsos.size(); ++i) {
        const DemoQso &q = qsos[i];
        t.AppendRecord({QVariant(), q.call,   q.date, q.time, q.band,    q.mode, q.rstSent, q.rstRcvd,
                        q.country,  q.cq,     q.itu,  q.wac,  q.iota,    q.difm, q.wasDdfm, q.info,
                        q.qslRec,   q.qslEnv, false,  false,  q.locator, false,  q.eqsl,    q.adif});
        // One special QSO follows each 400th demo QSO: 250 slots for 220 specials, the first 20 to
        // TX5AAA and the next 200 to TX5BBB.
        if (i % 400 == 0 && special < 220) {
            const QString call = special < 20 ? QStringLiteral("TX5AAA") : QStringLiteral("TX5BBB");
            t.AppendRecord({QVariant(),      call,  q.date, q.time, q.band,    q.mode,    "599",     "599",
                            "Clipperton I.", "07",  "10",   "NA",   QString(), QString(), QString(), "Expé",
                            false,           false, false,  false,  "DK50",    false,     false,     36});
            ++special;
        }
    }
    // Appending runs between DisableControls and EnableControls. Afterwards the table is ordered
    // by kByNumero and placed on its last record.
    t.EnableControls();
    t.SetIndexName(kByNumero);
    t.Last();
}

void key(QWidget *w, int k, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// The field holds all but the last letter. Each iteration times only typing that letter, then
// removes it with Backspace outside the timing, so every iteration starts from the same text. The
// key code Key_A plus the letter's offset fits only an upper-case last letter.
template <class Form> void keystroke(benchmark::State &state, const QString &call)
{
    Form form(nullptr);
    form.show();
    auto *edit = form.template findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
    edit->setText(call.left(call.size() - 1));
    const QString last = call.right(1);
    int tabs = 0;
    for (auto _ : state) {
        const double c0 = cpuNow();
        key(edit, Qt::Key_A + (last[0].unicode() - u'A'), last);
        state.SetIterationTime(cpuNow() - c0);
        state.PauseTiming();
        // callsign_ok reports the Callsign flag as it stands after the last timed keystroke.
        tabs = form.flags()[CheckedField::Callsign] ? 1 : 0;
        key(edit, Qt::Key_Backspace, QString());
        state.ResumeTiming();
    }
    state.counters["callsign_ok"] = tabs;
    state.counters["target_ms"] = kTargetMs;
}

void BM_Keystroke20(benchmark::State &state) { keystroke<TSaisiForm>(state, QStringLiteral("TX5AAA")); }
void BM_Keystroke200(benchmark::State &state) { keystroke<TSaisiForm>(state, QStringLiteral("TX5BBB")); }
void BM_KeystrokeMinimal20(benchmark::State &state) { keystroke<TSmallForm>(state, QStringLiteral("TX5AAA")); }

// Each iteration sets TX5AAA untimed, then times the save. The saved counter is the number of
// records added, compared with the count before the loop.
void BM_SaveQso(benchmark::State &state)
{
    TSaisiForm form(nullptr);
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
    const int before = g_dm->Table()->RecordCount();
    for (auto _ : state) {
        state.PauseTiming();
        edit->setText(QStringLiteral("TX5AAA"));
        state.ResumeTiming();
        const double c0 = cpuNow();
        form.SaveQsoBtnClick();
        state.SetIterationTime(cpuNow() - c0);
    }
    state.counters["saved"] = g_dm->Table()->RecordCount() - before;
    state.counters["target_ms"] = kTargetMs;
}

} // namespace

// Fixed iteration counts, with fewer for the station worked 200 times.
BENCHMARK(BM_Keystroke20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Keystroke200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_KeystrokeMinimal20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SaveQso)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, so the forms run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The forms' settings go to a temporary folder.
    Settings::useFolder(dir.filePath(QStringLiteral("settings")));
    SetUI(new ScriptedInteraction);
    if (!dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required))
        qFatal("Dxcc.dta");
    TDM dm;
    g_dm = &dm;
    // The logbook must exist before makeLogbook fills g_dm->Table().
    dm.NewLogbook();
    makeLogbook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
