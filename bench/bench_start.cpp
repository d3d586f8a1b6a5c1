// Processor time from the program's start to its first window: KVLumoTS
// started as a surveyor starts it the first time (a new home, no settings),
// on the display named by DISPLAY (Xvfb will do), until its window is up and
// the program waits for the surveyor; then it is ended and the system's own
// account of the finished process read. Counters: "cpu_s" the program's
// processor time, user and system, all its threads (target: under 0.25);
// "wall_s" the wall time until the window was seen. The program is looked
// for in the build's bin/ (or beside the benchmark, or in KV_PROGRAM_DIR).
#include <benchmark/benchmark.h>

#include "BenchProgram.h"

namespace {

constexpr auto kTimeout = std::chrono::seconds(60);
// The program waits for the surveyor once its processor time stays put
// this long (its idle timers cost far less than one clock tick in it).
constexpr auto kSettled = std::chrono::milliseconds(600);

void BM_StartToFirstWindow(benchmark::State& state)
{
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        // A new home each time: the first start of a surveyor.
        bench::ProgramRun run;
        if (const std::string why = run.Prepare(); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (const std::string why = run.Start(); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        const bool shown = run.WaitForWindow(kTimeout);
        wall += std::chrono::duration<double>(bench::ProgramRun::Clock::now() - run.Started()).count();
        if (!shown) {
            state.SkipWithError(run.Running() ? "no window titled Kestrova was shown"
                                              : "KVLumoTS ended before its window was shown");
            return;
        }
        run.WaitUntilSettled(kSettled, kTimeout);
        cpu += bench::Seconds(run.Kill());
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / runs;
    state.counters["wall_s"] = wall / runs;
}
BENCHMARK(BM_StartToFirstWindow)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
