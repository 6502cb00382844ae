// Printing to PDF: 1,000 QSL labels, and the logbook of 100,000 QSOs with
// the information window showing the progress, as the print page does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "print/qslreports.h"
#include "ui/msgform.h"

#include "demoqsos.h"

using namespace trafi;
using namespace trafi::print;

namespace {

// Returns CPU time for the whole process, all threads included, in seconds. The benchmarks report
// this as their manual time, so time spent waiting does not count.
double cpuNow()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Points to main's temporary directory and is valid only while main runs the benchmarks.
QTemporaryDir *g_dir = nullptr;
// Filled once in main with 100,000 QSOs. Both benchmarks index into it, so a count above its size
// would read out of range.
QVector<DemoQso> g_qsos;

// Appends the first count QSOs with controls disabled, then re-enables them and sorts once, after
// the bulk load.
void fillTable(TraficTable &t, int count)
{
    t.CreateLogbook(true);
    t.DisableControls();
    for (int i = 0; i < count; ++i) {
        const DemoQso &q = g_qsos[i];
        // The values follow the table's column order; QVariant() and the false entries fill
        // columns that DemoQso does not carry.
        t.AppendRecord({QVariant(), q.call, q.date, q.time, q.band, q.mode, q.rstSent, q.rstRcvd, q.country,
                        q.cq, q.itu, q.wac, q.iota, q.difm, q.wasDdfm, q.info, q.qslRec, q.qslEnv, false,
                        false, q.locator, false, q.eqsl, q.adif});
    }
    t.EnableControls();
    t.SortOn(u"Date;Heure");
}

void BM_Labels1000ToPdf(benchmark::State &state)
{
    // Converts the first 1,000 QSOs to TQSO once, outside the loop, with the date and time
    // formatted as text.
    QList<TQSO> sel;
    for (int i = 0; i < 1000; ++i) {
        const DemoQso &q = g_qsos[i];
        TQSO s;
        s.NmrQso = i;
        s.Indicatif = q.call;
        s.Date = q.date.toString(QStringLiteral("dd/MM/yyyy"));
        s.Heure = q.time.toString(QStringLiteral("hh:mm"));
        s.Bande = q.band;
        s.Mode = q.mode;
        s.Rst_lui = q.rstSent;
        sel.append(s);
    }
    QslTexts texts;
    texts.station = QStringLiteral("FØXYZ/P");
    texts.phrases[0] = QStringLiteral("73's and good Dx");
    texts.phrases[1] = QStringLiteral("Hope Cuagn soon");
    texts.phrases[2] = QStringLiteral("Pse Qsl via bureau");
    const QString path = g_dir->filePath(QStringLiteral("labels.pdf"));
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double c0 = cpuNow();
        // The sheet pulls each label through the callback by index, and LabelOf builds it from the
        // selection.
        auto sheet = MakeQslLabels(LabelGeometry{8.5, 0.1, 3, 0, 35}, texts, int(sel.size()),
                                   [&sel](int i) { return LabelOf(sel[i]); });
        if (!sheet->writePdf(path))
            state.SkipWithError("PDF not written");
        // The manual time is CPU seconds. Wall time and file size are counters, overwritten each
        // iteration, so the last iteration's values are the ones reported.
        state.SetIterationTime(cpuNow() - c0);
        state.counters["wall_s"] = wall.nsecsElapsed() / 1e9;
        state.counters["pdf_kB"] = QFileInfo(path).size() / 1024.0;
        // A value of 1 means the 2 s target is reached; for example, 1.5 s of CPU gives 0.75.
        state.counters["limit_ratio"] = (cpuNow() - c0) / 2.0;   // target: 2 s
    }
}

void BM_Logbook100kToPdf(benchmark::State &state)
{
    TraficTable t;
    // range(0) is the 100,000 given by Arg. The table is filled once, before timing starts.
    fillTable(t, int(state.range(0)));
    const QString path = g_dir->filePath(QStringLiteral("carnet.pdf"));
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double c0 = cpuNow();
        auto r = MakeLogbookReport(t, QStringLiteral("Station FØXYZ"), QString());
        TMsgForm msg;
        msg.setInstruction(QStringLiteral("Impression en cours..."));
        int pages = 0;
        // The first page sets the range and shows the window. After that the window is updated
        // every tenth page and on the last one; for a total of 2,345 that means 10, 20, …, 2,340
        // and 2,345. pages keeps the last total and stays 0 if the callback is never called.
        r->setProgress([&](int done, int total) {
            if (done == 1) {
                msg.setRange(0, total);
                msg.showNow();
            }
            if (done % 10 == 0 || done == total) {
                msg.setPosition(done);
                msg.setContent(QStringLiteral("Page %1 sur %2").arg(done).arg(total));
                msg.refresh();
            }
            pages = total;
        });
        if (!r->writePdf(path))
            state.SkipWithError("PDF not written");
        const double cpu = cpuNow() - c0;
        state.SetIterationTime(cpu);
        state.counters["wall_s"] = wall.nsecsElapsed() / 1e9;
        state.counters["pages"] = pages;
        state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
        // A value of 1 means the 20 s target is reached.
        state.counters["limit_ratio"] = cpu / 20.0;   // target: 20 s
    }
}

} // namespace

BENCHMARK(BM_Labels1000ToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Logbook100kToPdf)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept; offscreen is used otherwise.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // A local list, not the shared one, is loaded; if loading fails the program aborts.
    DxccList dxcc;
    if (!dxcc.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required))
        qFatal("Dxcc.dta");
    g_qsos = makeDemoQsos(dxcc, 100000, 99, QDate(2005, 1, 1));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
