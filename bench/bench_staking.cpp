// One staking guidance refresh, for point staking and for line mode on an
// alignment of 200 elements, reported as a share of the 50 ms between two
// positions of a 20 Hz instrument ("ofInterval"). Target: below 0.02.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/LineKV.h"
#include "app/staking/StakeBar.h"
#include "compute/Pnt.h"
#include "BenchResources.h"

namespace {

constexpr double kIntervalSeconds = 0.050;

// One refresh as a share of the interval: mean seconds per iteration over
// the interval.
void Report(benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.counters["ofInterval"] =
        state.iterations() ? seconds / static_cast<double>(state.iterations()) / kIntervalSeconds : 0.0;
}

void BM_RefreshPointStaking(benchmark::State& state)
{
    bench::LoadResources();
    CStakeBar bar;
    bar.StakeMode = 1;
    bar.DesignPoint.SetCoords(1003.0, 4904.0, 10.0);
    bar.StakingActive = 1;
    double e = 1000.0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        e += 0.01;
        bar.RefreshGuidance(4900.0, e, 10.5, 0.0, 0.0);
        benchmark::DoNotOptimize(bar.DistanceToGo);
    }
    Report(state, std::chrono::steady_clock::now() - t0);
}
BENCHMARK(BM_RefreshPointStaking);

// 200 lines of 10 turning 1 degree each, starting north from E 1000 N 1000.
struct LongAlignment {
    AlignmentKV alignment{nullptr};
    LongAlignment()
    {
        alignment.setStaStart(0.0);
        auto* group = new CoordGeomKV(&alignment.getCoordGeoms());
        alignment.getCoordGeoms().AddTail(group);
        Pnt a(1000.0, 1000.0, 0.0);
        double azimuth = 0.0;
        for (int i = 0; i < 200; ++i) {
            const double r = azimuth * 3.14159265358979323846 / 180.0;
            Pnt b(a.easting + 10.0 * std::sin(r), a.northing + 10.0 * std::cos(r), 0.0);
            auto* line = new LineKV(group);
            line->SetFromPoints(a, b);
            group->GeomList().AddTail(line);
            a = b;
            azimuth += 1.0;
        }
        alignment.setLength(2000.0);
    }
};

void BM_RefreshLineMode(benchmark::State& state)
{
    bench::LoadResources();
    LongAlignment road;
    CStakeBar bar;
    bar.StakeMode = 3;
    bar.Alignment = &road.alignment;
    bar.StakingActive = 1;
    // A rod near the far end, so the queries walk most of the elements.
    double n = 2400.0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        n += 0.001;
        bar.RefreshGuidance(n, 1300.0, 0.0, 0.0, 0.0);
        benchmark::DoNotOptimize(bar.AlongToGo);
    }
    Report(state, std::chrono::steady_clock::now() - t0);
}
BENCHMARK(BM_RefreshLineMode);

}  // namespace

BENCHMARK_MAIN();
