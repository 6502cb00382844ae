// The world map's full redraw (UpdateMap: blend, glow, picture swap and
// paint) and the European map's worked-squares summary on 100,000 QSOs.
#include "geo/daynight.h"
#include "geo/eurolocator.h"
#include "geo/mapform.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace trafi;

namespace {

// Returns the same four map pictures read from the data folder, not resized.
DayNightPictures pictures()
{
    const QString dir = QStringLiteral(TRAFI_DATA_DIR "/maps/");
    return {QImage(dir + "MAP_DAY.jpg"), QImage(dir + "MAP_NIGHT.jpg"), QImage(dir + "SUN_BMP.bmp"),
            QImage(dir + "SUN_ALPHA.bmp")};
}

// A logbook of n QSOs, most with a locator somewhere in Europe, some without.
TraficTable *logbook(int n)
{
    // The caller owns the returned table.
    auto *t = new TraficTable;
    t->CreateLogbook(true);
    t->BeginBulkAppend();
    // A linear congruential generator with a fixed seed builds the same logbook on every run.
    // next(m) takes the state's bits from 16 up, modulo m, giving 0 to m - 1.
    quint32 seed = 12345;
    auto next = [&seed](int m) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(m));
    };
    // One row buffer, sized to the table's fields, is reused for every row. Only the callsign and
    // the locator are written, so the other entries stay null.
    QVariantList v(t->FieldCount());
    for (int i = 0; i < n; ++i) {
        // Only ten callsigns, F0AB to F9AB, repeat through the logbook.
        v[QsoField::Indicatif] = QStringLiteral("F%1AB").arg(i % 10);
        QString loc;
        // next(10) is 0 about one time in ten, which leaves the locator empty.
        if (next(10) != 0) {
            // The locator is built from six draws: first letter H to L, second L to P, two digits,
            // then two letters a to x. For example, draws 2, 1, 5, 3, 0, 7 give JM53ah.
            loc += QChar(u'H' + next(5));
            loc += QChar(u'L' + next(5));
            loc += QChar(u'0' + next(10));
            loc += QChar(u'0' + next(10));
            loc += QChar(u'a' + next(24));
            loc += QChar(u'a' + next(24));
        }
        v[QsoField::Locator] = loc;
        t->AppendRecord(v);
    }
    t->EndBulkAppend();
    return t;
}

void BM_UpdateMap(benchmark::State &state)
{
    TMAPForm map;
    map.setOwnClock(false);
    map.setPictures(pictures());
    // The map is shown before timing so that repaint() paints a visible widget.
    map.show();
    int s = 0;
    for (auto _ : state) {
        // s % 86400 keeps the offset within one day's seconds, so each iteration moves the time on
        // by one second.
        map.UpdateMap(QDateTime(QDate(2026, 6, 21), QTime(0, 0).addSecs(s++ % 86400), Qt::UTC));
        map.repaint();
        benchmark::DoNotOptimize(map.canvas().constBits());
    }
}
BENCHMARK(BM_UpdateMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkedSquares(benchmark::State &state)
{
    // The unique_ptr takes ownership of the table that logbook() allocates.
    std::unique_ptr<TraficTable> t(logbook(int(state.range(0))));
    // The column index is looked up by name once, outside the timed loop.
    const int field = t->FieldIndex(u"Locator");
    for (auto _ : state) {
        QSet<QString> worked = WorkedSquares(t->Data(), field);
        benchmark::DoNotOptimize(worked.size());
    }
    // One item per QSO scanned.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorkedSquares)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename F>
double meanMs(F f, int rounds)
{
    // One untimed call comes first, then the mean of rounds timed calls, in milliseconds.
    f();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is used rather than QGuiApplication, since TMAPForm is shown and repainted as a
    // widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    {
        TMAPForm map;
        map.setOwnClock(false);
        map.setPictures(pictures());
        map.show();
        int s = 0;
        const double ms = meanMs([&] {
            map.UpdateMap(QDateTime(QDate(2026, 6, 21), QTime(0, 0).addSecs(s++), Qt::UTC));
            map.repaint();
        }, 100);
        // The ratio is ms / 10, the share of the target used: 7.5 ms prints 0.75.
        std::printf("world map UpdateMap 512x256: %.3f ms (target <= 10 ms, ratio %.2f)\n", ms, ms / 10);
    }
    {
        std::unique_ptr<TraficTable> t(logbook(100000));
        const int field = t->FieldIndex(u"Locator");
        // The mean is taken over 20 rounds of the 100,000-QSO table.
        const double ms = meanMs([&] { benchmark::DoNotOptimize(WorkedSquares(t->Data(), field).size()); }, 20);
        std::printf("worked squares, 100,000 QSOs: %.3f ms (target <= 100 ms, ratio %.2f)\n", ms, ms / 100);
    }
    benchmark::Shutdown();
    return 0;
}
