// Full prediction table for the reference path (IN94LR to 40 N 74 W).
#include "propag/engine.h"

#include <benchmark/benchmark.h>

using namespace trafi;

namespace {

// The fixed reference inputs are own station, target, date, flux, power, a dipole and a 5° minimum
// angle. Only Display varies.
PropagationState referenceState(int display)
{
    PropagationState s;
    s.SetOwnStation(44.73, -1.04);
    s.SetTarget(40, 74);
    s.Month = 3;
    s.Day = 15;
    s.Flux = 150;
    s.Power = 100;
    s.GainTable = Antenna::Dipole;
    s.MinAngle = 5;
    s.Display = display;
    return s;
}

void BM_ComputeMUF(benchmark::State &state)
{
    PropagationState s = referenceState(int(state.range(0)));
    for (auto _ : state) {
        s.ComputeMUF();
        // Using one cell's text keeps the computation from being optimised away.
        benchmark::DoNotOptimize(s.Table.at(13, 8).text.size());
    }
}
// Runs once for each Display value from 1 to 4.
BENCHMARK(BM_ComputeMUF)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// A long path with many hops: the most zenith computations per run.
void BM_ComputeMUF_LongPath(benchmark::State &state)
{
    PropagationState s = referenceState(1);
    s.LongPath = true;
    s.MinAngle = 20;
    for (auto _ : state) {
        s.ComputeMUF();
        benchmark::DoNotOptimize(s.MinHops);
    }
    // Records MinHops as left by the last run.
    state.counters["hops"] = s.MinHops;
}
BENCHMARK(BM_ComputeMUF_LongPath)->Unit(benchmark::kMicrosecond);

void BM_MiniMuf(benchmark::State &state)
{
    const PropagationState s = referenceState(1);
    long double h = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MiniMuf(3, 15, h, s.OwnLat, s.OwnLon, s.TargetLat, s.TargetLon, 102.72L));
        // The hour cycles through 0 to 24 and back to 0, which is 25 values.
        h = h >= 24 ? 0 : h + 1;
    }
}
BENCHMARK(BM_MiniMuf);

}  // namespace

BENCHMARK_MAIN();
