// Speed of rebuilding a project from its raw-data log: a log of 100,000
// records (a header and 99,999 records of five kinds) re-processed with
// overwriting into an empty project, against reading the same lines alone
// through the same reader (CTDSRaw::ReadLine), which the re-processing reads
// them with. BM_ReprocessOverReading runs both in turn in every iteration
// and holds both to the log: the reading counts its 100,000 lines, the
// re-processing leaves the points the log's records leave (counted apart
// from the program below). Times are processor time of the running thread
// (its system calls included), so that other work on a shared machine does
// not decide them. Counters: each side's mean time per run (read_ms,
// reprocess_ms), "ratio" (re-processing over reading, summed over the same
// iterations) and "median_ratio" (the median of the per-iteration ratios).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// The points the log leaves, counted from how WriteLog makes it: a stored
// point (SP) and a side shot (SS) each leave their name, a delete (DP)
// takes its name away. A side shot has no station setup to be reduced from:
// it stores its name only where no point bears it yet, which leaves the
// count as it is for a name already there.
int PointsTheLogLeaves()
{
    std::set<int> names;
    for (int i = 1; i < kRecords; ++i) {
        const int name = i % 40000 + 1;
        switch (i % 10) {
        case 0:
        case 1:
            break;
        case 3:
            names.erase(name + 7);
            break;
        default:
            names.insert(name);
            break;
        }
    }
    return static_cast<int>(names.size());
}

// The log's lines read through the reader the re-processing uses: the
// processor time taken, and the lines read.
double ReadAll(const std::string& path, long* lines = nullptr)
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
    if (lines)
        *lines = count;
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

void BM_ReprocessOverReading(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    const std::string log = folder.file("Day.raw");
    WriteLog(log);
    const int expected = PointsTheLogLeaves();
    CSvPnts store;
    app.points = &store;
    double reprocess = 0.0;
    double reading = 0.0;
    std::vector<double> ratios;
    int run = 0;
    for (auto _ : state) {
        long lines = 0;
        const double read = ReadAll(log, &lines);

        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        const std::string table = folder.file("Job" + std::to_string(run++) + ".dbf");
        group->OpenDatabase(CString::FromUtf8(table));
        CTDSRaw raw;
        raw.SetPointStore(&store);
        const double start = thread_seconds();
        raw.OpenAndProcess(CString::FromUtf8(log), CTDSRaw::kStoreOverwrite);
        const double processed = thread_seconds() - start;
        const int points = store.GetPointCount();
        store.ReleasePoints();
        std::filesystem::remove(table);

        if (lines != kRecords || points != expected) {
            state.SkipWithError("a side did not take the whole log");
            break;
        }
        reading += read;
        reprocess += processed;
        ratios.push_back(processed / read);
        state.SetIterationTime(read + processed);
    }
    if (ratios.empty())
        return;
    const double n = static_cast<double>(ratios.size());
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["read_ms"] = reading / n * 1e3;
    state.counters["reprocess_ms"] = reprocess / n * 1e3;
    state.counters["ratio"] = reprocess / reading;
    state.counters["median_ratio"] = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2.0;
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
BENCHMARK(BM_ReprocessOverReading)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
