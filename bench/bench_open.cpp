// Opening a project of 100k and of 1M points: what the opening does with the
// project's data (the point table bound and its points loaded and drawn,
// then the raw-data log read to rebuild the session), in a process of its
// own so that its processor time and its peak memory are the opening's
// alone (what it builds is not taken down before the process ends). The project is made first, in another process, by the ASCII import
// (a point table and the log the import writes).
// Counters: "cpu_s" processor time of the opening (user and system; target
// at 1M: within 15), "wall_s" its wall time, "peak_mb" the opening
// process's peak resident memory (target at 1M: under 1024).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchProject.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace {

using bench::BenchApp;

struct Run {
    bool ok = false;
    double cpu = 0, wall = 0, peakMb = 0;
};

// Runs the work in a child process; its resource use is the child's alone.
Run InChild(const std::function<bool()>& work)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    rusage use{};
    if (::wait4(child, &status, 0, &use) != child)
        return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
              1e-6 * static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
    run.peakMb = static_cast<double>(use.ru_maxrss) / 1024.0;
    return run;
}

void WriteGrid(const std::string& path, int count)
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

// The project: its point table and its log, as an import leaves them.
bool MakeProject(const std::string& folder, int count)
{
    BenchApp app;
    const std::string grid = folder + "/grid.csv";
    WriteGrid(grid, count);
    CSvPnts store;
    app.points = &store;
    auto* group = new CgPointsKV(&TheLXDoc());
    store.SetPoints(group);
    group->OpenDatabase(CString::FromUtf8(folder + "/Job.dbf"));
    CTDSRaw raw;
    raw.SetPointStore(&store);
    raw.SetFileName(CString::FromUtf8(folder + "/Job.raw"));
    CDlgImportXYZ dialog;
    dialog.m_strPath = CString::FromUtf8(grid);
    dialog.m_nFormat = 3;
    CDlgImportXYZ::Target target;
    target.store = &store;
    target.raw = &raw;
    const int stored = dialog.ImportFile(target);
    raw.Close();
    store.ReleasePoints();
    std::filesystem::remove(grid);
    return stored == count;
}

bool OpenProject(const std::string& folder)
{
    // What the opening builds stays until the process ends, as it stays in
    // the program after an opening: taking it down is no part of the
    // opening, and the process's end frees it at no processor cost.
    auto* app = new BenchApp;
    auto* store = new CSvPnts;
    app->points = store;
    LXDocKV& job = TheLXDoc();
    auto* points = new CgPointsKV(&job);
    points->setName(L"Job");
    points->CreateSegment(L"Job");
    if (!points->isVisible())
        points->setVisible();
    job.SetActivePoints(points);
    store->SetPoints(points);
    if (!points->OpenDatabase(CString::FromUtf8(folder + "/Job.dbf")))
        return false;
    job.SetCurrentPoints(points);
    points->LoadAllPoints();
    auto* raw = new CTDSRaw;
    raw->SetPointStore(store);
    const bool read = raw->OpenAndProcess(CString::FromUtf8(folder + "/Job.raw"), CTDSRaw::kReplay) == 1;
    return read && store->GetPointCount() > 0;
}

void BM_OpenProject(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    bench::Folder folder("openbench");
    if (!InChild([&] { return MakeProject(folder.path, count); }).ok) {
        state.SkipWithError("the project could not be made");
        return;
    }
    double cpu = 0, wall = 0, peak = 0;
    for (auto _ : state) {
        const Run run = InChild([&] { return OpenProject(folder.path); });
        if (!run.ok) {
            state.SkipWithError("the project did not open");
            return;
        }
        cpu += run.cpu;
        wall += run.wall;
        peak = std::max(peak, run.peakMb);
        state.SetIterationTime(run.wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / n;
    state.counters["wall_s"] = wall / n;
    state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_OpenProject)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
