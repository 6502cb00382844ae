// Day/night picture of the world map at 512 x 256: two workers against one.
#include "geo/daynight.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace trafi;

namespace {

DayNightPictures loadPictures(bool native)
{
    // TRAFI_DATA_DIR is joined to "/maps/" at compile time, so all four pictures are read from
    // that one folder.
    const QString dir = QStringLiteral(TRAFI_DATA_DIR "/maps/");
    DayNightPictures p{QImage(dir + "MAP_DAY.jpg"), QImage(dir + "MAP_NIGHT.jpg"),
                       QImage(dir + "SUN_BMP.bmp"), QImage(dir + "SUN_ALPHA.bmp")};
    if (native) {  // already at the map size: only the blend is measured
        // Both map pictures are resized to 512 x 256 and converted to 24-bit RGB before timing, so
        // the timed calls start from the map size. The sun pictures stay as read.
        p.day = p.day.scaled(512, 256).convertToFormat(QImage::Format_RGB888);
        p.night = p.night.scaled(512, 256).convertToFormat(QImage::Format_RGB888);
    }
    return p;
}

void runDayNight(benchmark::State &state, bool native)
{
    const DayNightPictures p = loadPictures(native);
    // Only the day and night maps are checked. Returning before the timing loop records no
    // iteration.
    if (p.day.isNull() || p.night.isNull()) {
        state.SkipWithError("map pictures not found");
        return;
    }
    // The Arg value, 1 or 2, is the worker count.
    const int workers = int(state.range(0));
    for (auto _ : state) {
        // The time argument is fixed at 15 * 3600 + 30 * 60 = 55800, so every iteration does the
        // same work.
        DayNightResult r = ComputeDayNight(p, 6, 21, 15 * 3600 + 30 * 60, workers);
        // Taking the result's pixel pointer keeps the call from being optimised away.
        benchmark::DoNotOptimize(r.image.constBits());
    }
    // One item per map pixel, so each iteration counts 512 * 256 = 131,072 items.
    state.SetItemsProcessed(state.iterations() * 512 * 256);
}

void BM_DayNight_512x256(benchmark::State &state) { runDayNight(state, true); }
void BM_DayNight_FromResourcePictures(benchmark::State &state) { runDayNight(state, false); }

// UseRealTime reports wall-clock time, which shows the gain from two workers that the calling
// thread's CPU time would hide.
BENCHMARK(BM_DayNight_512x256)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DayNight_FromResourcePictures)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Returns the mean wall-clock milliseconds per call over rounds calls, after one untimed warm-up
// call. The time argument goes up by one each round, starting from 54000.
double meanMs(const DayNightPictures &p, int workers, int rounds)
{
    ComputeDayNight(p, 6, 21, 54000, workers);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        ComputeDayNight(p, 6, 21, 54000 + i, workers);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / rounds;
}

}  // namespace

int main(int argc, char **argv)
{
    // This is set before the application object is built, so Qt starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const DayNightPictures p = loadPictures(true);
    if (!p.day.isNull()) {
        // The speed-up is one / two: 4.0 ms on one worker and 2.5 ms on two prints x1.60.
        const double one = meanMs(p, 1, 200), two = meanMs(p, 2, 200);
        std::printf("day/night 512x256: one worker %.3f ms, two workers %.3f ms, "
                    "speed-up x%.2f (target <= 5 ms)\n",
                    one, two, one / two);
    }
    benchmark::Shutdown();
    return 0;
}
