// Speed of rebuilding a project from its raw-data log: a log of 100,000
// records re-processed with overwriting into an empty project, against
// reading the same lines alone. The counter "ratio" is the re-processing
// time over the reading time of the same run, both as processor time of
// the running thread (its system calls included), so that other work on a
// shared machine does not decide it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchProject.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace {

using bench::BenchApp;
using bench::thread_seconds;

constexpr int kRecords = 100000;

// A day's log as the field programs write it: stored points, heights,
// notes, side shots and deleted points, with names that repeat so that
// re-processing replaces as well as adds.
void WriteLog(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fputs("MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n", f);
    for (int i = 1; i < kRecords; ++i) {
        const int name = i % 40000 + 1;
        switch (i % 10) {
        case 0:
            std::fprintf(f, "--Checked backsight %d\n", i);
            break;
        case 1:
            std::fputs("LS,HI1.550,HR1.800\n", f);
            break;
        case 2:
            std::fprintf(f, "SS,OP1,FP%d,AR%d.1530,ZE89.5940,SD%d.1250,--FENCE\n", name, i % 360, 10 + i % 90);
            break;
        case 3:
            std::fprintf(f, "DP,PN%d\n", name + 7);
            break;
        default:
            std::fprintf(f, "SP,PN%d,N %.4f,E %.4f,EL%.4f,--TOPO %d\n", name, 5000.0 + i * 0.01, 1000.0 + i * 0.02,
                         100.0 + (i % 100) * 0.1, i % 17);
            break;
        }
    }
    std::fclose(f);
}

double ReadAll(const std::string& path)
{
    const double start = thread_seconds();
    CTDSRaw reader;
    reader.SetFileName(CString::FromUtf8(path));
    reader.Open(1);
    CString line;
    long position = 0;
    long count = 0;
    while (reader.ReadLine(line, &position))
        ++count;
    reader.Close();
    benchmark::DoNotOptimize(count);
    return thread_seconds() - start;
}

void BM_ReadLines(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    WriteLog(folder.file("Day.raw"));
    for (auto _ : state)
        ReadAll(folder.file("Day.raw"));
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReprocessIntoEmptyProject(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    const std::string log = folder.file("Day.raw");
    WriteLog(log);
    CSvPnts store;
    app.points = &store;
    double reprocess = 0.0;
    double reading = 0.0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        const std::string table = folder.file("Job" + std::to_string(run++) + ".dbf");
        group->OpenDatabase(CString::FromUtf8(table));
        CTDSRaw raw;
        raw.SetPointStore(&store);
        state.ResumeTiming();

        const double start = thread_seconds();
        raw.OpenAndProcess(CString::FromUtf8(log), CTDSRaw::kStoreOverwrite);
        reprocess += thread_seconds() - start;

        state.PauseTiming();
        reading += ReadAll(log);
        benchmark::DoNotOptimize(store.GetPointCount());
        store.ReleasePoints();
        std::filesystem::remove(table);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["ratio"] = reading > 0.0 ? reprocess / reading : 0.0;
}

// The same log replayed without storing: what the reading and the record
// handling cost apart from the point table.
void BM_ReplayWithoutStoring(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    const std::string log = folder.file("Day.raw");
    WriteLog(log);
    CSvPnts store;
    app.points = &store;
    for (auto _ : state) {
        CTDSRaw raw;
        raw.SetPointStore(&store);
        raw.OpenAndProcess(CString::FromUtf8(log), CTDSRaw::kReplay);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayWithoutStoring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReprocessIntoEmptyProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
