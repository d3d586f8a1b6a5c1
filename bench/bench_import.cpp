// Speed of the ASCII coordinate import: a file of 100,000 points imported
// through the import's own code path (the import dialog's ImportFile into
// a point store, its point table and a raw-data log) against the bare work
// of the same run: reading the same lines, taking their fields apart and
// appending the same points to a point table directly through the point
// group bound to it (the points in memory and their records), held and
// flushed at the end as the import's table is.
// Counters: "ratio" is the import's processor time over the bare work's
// (target: at most 2); "wall_over_cpu" is the import's wall time over its
// processor time (target: at most 1.2, the import waits for nothing). Both
// times are of the running thread, system calls included.
// BM_ImportMemory: the same import of 100k and of 1M points into a job as
// the program holds one (the active point group drawn in the map), in a
// process of its own. Counters: "peak_mb" the process's peak resident
// memory; "bytes_per_point" the growth of its peak over the import, per
// point; "held_per_point" what the heap still holds per point once the
// import has ended and the points stay loaded.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "BenchProject.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace {

using bench::BenchApp;
using bench::thread_seconds;

constexpr int kLines = 100000;

double wall_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A design grid as a surveyor imports one: name, northing, easting,
// elevation and a code with a note.
void WriteGrid(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    for (int i = 1; i <= kLines; ++i)
        std::fprintf(f, "%d,%.3f,%.3f,%.3f,TOPO:grid %d\n", i, 5000.0 + (i / 316) * 2.5, 1000.0 + (i % 316) * 2.5,
                     100.0 + (i % 97) * 0.05, i % 7);
    std::fclose(f);
}

// The bare work: the lines read, the fields taken apart and each point
// appended to a table of its own through a point group, flushed once at the
// end.
double BareWork(const std::string& grid, const std::string& table)
{
    const double start = thread_seconds();
    CgPointsKV group(&TheLXDoc());
    group.OpenDatabase(CString::FromUtf8(table));
    group.SetAutoFlush(0);
    FILE* in = std::fopen(grid.c_str(), "r");
    char line[1000];
    long count = 0;
    while (in && std::fgets(line, sizeof line, in)) {
        char* p = line;
        char* name = std::strtok(p, ",");
        const double north = std::strtod(std::strtok(nullptr, ","), nullptr);
        const double east = std::strtod(std::strtok(nullptr, ","), nullptr);
        const double elevation = std::strtod(std::strtok(nullptr, ","), nullptr);
        const char* code = std::strtok(nullptr, ":");
        auto* point = new CgPointKV(&group);
        point->setName(CString::FromAnsi(name));
        point->setNorthing(north);
        point->setEasting(east);
        point->setElevation(elevation);
        point->setCode(CString::FromAnsi(code ? code : ""));
        if (group.StorePoint(point))
            ++count;
        else
            delete point;
    }
    if (in)
        std::fclose(in);
    group.SetAutoFlush(1);
    benchmark::DoNotOptimize(count);
    return thread_seconds() - start;
}

void BM_ImportAgainstBareWork(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("importbench");
    const std::string grid = folder.file("grid.csv");
    WriteGrid(grid);
    CSvPnts store;
    app.points = &store;
    double import = 0.0, importWall = 0.0, bare = 0.0;
    int run = 0;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "Job" + std::to_string(run++);
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        group->OpenDatabase(CString::FromUtf8(folder.file(name + ".dbf")));
        CTDSRaw raw;
        raw.SetPointStore(&store);
        raw.SetFileName(CString::FromUtf8(folder.file(name + ".raw")));
        CDlgImportXYZ dialog;
        dialog.m_strPath = CString::FromUtf8(grid);
        dialog.m_nFormat = 3;
        CDlgImportXYZ::Target target;
        target.store = &store;
        target.raw = &raw;
        state.ResumeTiming();

        const double wall = wall_seconds();
        const double start = thread_seconds();
        stored = dialog.ImportFile(target);
        import += thread_seconds() - start;
        importWall += wall_seconds() - wall;

        state.PauseTiming();
        bare += BareWork(grid, folder.file(name + "_bare.dbf"));
        store.ReleasePoints();
        std::filesystem::remove(folder.file(name + ".dbf"));
        std::filesystem::remove(folder.file(name + "_bare.dbf"));
        std::filesystem::remove(folder.file(name + ".raw"));
        state.ResumeTiming();
    }
    if (stored != kLines) {
        state.SkipWithError("the import did not store every line");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["import_s"] = import / static_cast<double>(state.iterations());
    state.counters["bare_s"] = bare / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0.0 ? import / bare : 0.0;
    state.counters["wall_over_cpu"] = import > 0.0 ? importWall / import : 0.0;
}

BENCHMARK(BM_ImportAgainstBareWork)->Unit(benchmark::kMillisecond)->Iterations(3);

double peak_bytes()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_maxrss) * 1024.0;
}

double heap_bytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void WriteGridOf(const std::string& path, int count)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    const int side = 1000;
    for (int i = 1; i <= count; ++i)
        std::fprintf(f, "%d,%.3f,%.3f,%.3f,TOPO:grid %d\n", i, 5000.0 + (i / side) * 2.5, 1000.0 + (i % side) * 2.5,
                     100.0 + (i % 97) * 0.05, i % 7);
    std::fclose(f);
}

struct Memory {
    double peak = 0, growth = 0, held = 0;
};

// The import into the job's active, drawn point group; what it costs in
// memory written to the pipe.
bool ImportInChild(const std::string& folder, const std::string& grid, int count, int out)
{
    BenchApp app;
    CSvPnts store;
    app.points = &store;
    LXDocKV& job = TheLXDoc();
    auto* points = new CgPointsKV(&job);
    points->setName(L"Job");
    points->CreateSegment(L"Job");
    if (!points->isVisible())
        points->setVisible();
    job.SetActivePoints(points);
    store.SetPoints(points);
    if (!points->OpenDatabase(CString::FromUtf8(folder + "/Job.dbf")))
        return false;
    job.SetCurrentPoints(points);
    CTDSRaw raw;
    raw.SetPointStore(&store);
    raw.SetFileName(CString::FromUtf8(folder + "/Job.raw"));
    CDlgImportXYZ dialog;
    dialog.m_strPath = CString::FromUtf8(grid);
    dialog.m_nFormat = 3;
    CDlgImportXYZ::Target target;
    target.store = &store;
    target.raw = &raw;
    const double peakBefore = peak_bytes(), heapBefore = heap_bytes();
    const int stored = dialog.ImportFile(target);
    Memory m;
    m.peak = peak_bytes();
    m.growth = (m.peak - peakBefore) / count;
    m.held = (heap_bytes() - heapBefore) / count;
    // The process ends here: what it holds goes with it.
    return stored == count && ::write(out, &m, sizeof m) == static_cast<ssize_t>(sizeof m);
}

void BM_ImportMemory(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    bench::Folder folder("importmem");
    const std::string grid = folder.file("grid.csv");
    WriteGridOf(grid, count);
    Memory total;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const std::string run = folder.file("run" + std::to_string(state.iterations()));
        std::filesystem::create_directories(run);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            ::_exit(ImportInChild(run, grid, count, pipe[1]) ? 0 : 1);
        }
        ::close(pipe[1]);
        Memory m;
        const bool read = child > 0 && ::read(pipe[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
        ::close(pipe[0]);
        int status = 0;
        if (child > 0)
            ::waitpid(child, &status, 0);
        std::filesystem::remove_all(run);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the import did not store every line");
            return;
        }
        total.peak = std::max(total.peak, m.peak);
        total.growth += m.growth;
        total.held += m.held;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["peak_mb"] = total.peak / (1024.0 * 1024.0);
    state.counters["bytes_per_point"] = total.growth / n;
    state.counters["held_per_point"] = total.held / n;
}
BENCHMARK(BM_ImportMemory)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
