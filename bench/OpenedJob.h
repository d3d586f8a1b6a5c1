// A job made by the ASCII import (BenchJob.h) and opened in the benchmark's
// own process as the program opens a project: its point table bound and its
// points loaded, then its raw-data log read through to rebuild the session.
// The size comes from $KV_BENCH_POINTS (default: a million).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BenchJob.h"
#include "BenchProject.h"
#include "BenchRatio.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace bench {

inline int JobPoints()
{
    const char* text = std::getenv("KV_BENCH_POINTS");
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<int>(n) : 1000000;
}

struct OpenedJob {
    explicit OpenedJob(const char* prefix) : folder(prefix) {}
    // Makes the job in a process of its own and opens it here.
    // drawn: the job's points get their markers on the map, as the
    // program's own group has them.
    bool Open(int count, Layout layout = Layout::grid, bool drawn = false)
    {
        if (!InChildProcess([&] { return MakeJob(folder.path, "Job", count, layout); }))
            return false;
        app.points = &store;
        LXDocKV& job = TheLXDoc();
        points = new CgPointsKV(&job);
        points->setName(L"Job");
        if (drawn)
            points->CreateSegment(L"Job");
        job.SetActivePoints(points);
        store.SetPoints(points);
        if (!points->OpenDatabase(CString::FromUtf8(folder.file("Job.dbf"))))
            return false;
        job.SetCurrentPoints(points);
        points->LoadAllPoints();
        if (drawn)
            points->RefreshAll();
        raw.SetPointStore(&store);
        return raw.OpenAndProcess(CString::FromUtf8(LogPath()), CTDSRaw::kReplay) == 1 &&
               store.GetPointCount() == count;
    }
    std::string LogPath() const { return folder.file("Job.raw"); }

    Folder folder;
    BenchApp app;
    CSvPnts store;
    CgPointsKV* points = nullptr;
    CTDSRaw raw;
};

// Both sides of one piece of work in turn in every iteration, after one
// warm-up of each, so that a machine whose load changes moves both alike; a
// side answers false when it did not do its work.
template <typename Subject, typename Bare, typename Program>
void RunPaired(benchmark::State& state, Subject& subject, Bare bare, Program program, const char* side)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    if (!bare(subject) || !program(subject)) {
        state.SkipWithError("a side did not do its work");
        return;
    }
    PairedRatio ratio;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool b = bare(subject);
        const double bareSeconds = since(t0);
        const auto t1 = Clock::now();
        const bool p = program(subject);
        const double programSeconds = since(t1);
        if (!b || !p) {
            state.SkipWithError("a side did not do its work");
            break;
        }
        ratio.Add(programSeconds, bareSeconds);
        state.SetIterationTime(bareSeconds + programSeconds);
    }
    ratio.Report(state, side, Unit::s);
}

}  // namespace bench
