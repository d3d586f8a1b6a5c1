// Speed of the parallel subdivision of an area: a figure of 100 vertices
// (a long strip whose east side winds through 96 points) cut by a
// north-south line to half its area. The counter "ratio" is the solve time
// over 2 s, the most a surveyor should wait on the subdivision page; the
// target is below 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "app/cogo/AreaCalcDlg.h"
#include "compute/Pnt.h"
#include "ui/CKVBaseApp.h"
#include "BenchResources.h"

namespace {

class BenchApp : public CKVBaseApp {};

Pnt At(double e, double n)
{
    Pnt p;
    p.InitPnt();
    p.SetCoords(e, n, 0.0);
    return p;
}

void BM_ParallelSubdivision(benchmark::State& state)
{
    bench::LoadResources();
    BenchApp app;
    CAreaCalcDlg dlg;
    dlg.AddPoints(At(0.0, 0.0), nullptr, nullptr, 0);
    dlg.AddPoints(At(1000.0, 0.0), nullptr, nullptr, 0);
    constexpr int kSide = 96;
    for (int i = 1; i <= kSide; ++i) {
        const double n = 100.0 * i / (kSide + 1);
        dlg.AddPoints(At(1000.0 + 5.0 * std::sin(n / 7.0), n), nullptr, nullptr, 0);
    }
    dlg.AddPoints(At(1000.0, 100.0), nullptr, nullptr, 0);
    dlg.AddPoints(At(0.0, 100.0), nullptr, nullptr, 0);
    dlg.SetMethod(CAreaCalcDlg::MethodParallel);
    dlg.SetDirection(0.0);
    const double half = dlg.ComputeArea(1) / 2.0;
    double seconds = 0.0;
    int held = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        held = dlg.SolveParallel(half);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / 2.0;
    state.counters["solved"] = held;
}
BENCHMARK(BM_ParallelSubdivision)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
