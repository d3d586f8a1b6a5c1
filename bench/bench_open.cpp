// Opening a project of 100k and of 1M points: what the opening does with the
// project's data (the point table bound and its points loaded and drawn,
// then the raw-data log read to rebuild the session), in a process of its
// own so that its processor time and its peak memory are the opening's
// alone (what it builds is not taken down before the process ends). The
// project is made first, in another process, by the ASCII import (a point
// table and the log the import writes): a grid with names in order, or a
// 180 km pipeline whose names follow no order (BenchJob.h), which must open
// as fast. The reference reads the same files bare, in a process of its
// own too: the table's bytes in large blocks and the log's lines.
// Counters: "cpu_s" processor time of the opening (user and system; target
// at 1M: within 15), "wall_s" its wall time, "peak_mb" the opening
// process's peak resident memory (target at 1M: under 1024), "bare_cpu_s"
// the reference's processor time and "ratio" the opening's over it.
// BM_OpenInProgram: the pipeline's project of 1M points opened by KVLumoTS itself
// (BenchProgram.h) from its start-up project manager, as a surveyor opens
// it (the project, Open, the OK of its files): the progress windows, the
// map and everything else the program does on the way from that OK until it
// waits for the surveyor again. Counters: "cpu_s" the
// program's processor time from the tap on Open until then, "wall_s" its
// wall time, "peak_mb" the program's peak resident memory, and "still_s"
// the longest time the screen showed no change while the program worked
// (target: under 1; a window with a moving bar is up within a second and
// keeps moving), "still_until_s" when that stretch ended (from the tap),
// and "first_window_s" the time from the tap until the
// opening's progress window, with its Cancel, is first on the screen
// (target: under 1; with 2M points this is "2M open to first window"). The
// screen is looked at ten times a second (a hundred times until that
// window is up).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchJob.h"
#include "BenchProgram.h"
#include "BenchProject.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "draw/wingdi.h"
#include "kits/CProgressWnd.h"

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

// The project's files read bare: the table in blocks of a megabyte, the
// log line by line; true when both were there.
bool ReadBare(const std::string& folder)
{
    std::vector<char> block(1 << 20);
    long bytes = 0, lines = 0;
    FILE* table = std::fopen((folder + "/Job.dbf").c_str(), "rb");
    if (!table)
        return false;
    for (size_t got; (got = std::fread(block.data(), 1, block.size(), table)) > 0;)
        bytes += static_cast<long>(got);
    std::fclose(table);
    lines = bench::BareLines(folder + "/Job.raw");
    benchmark::DoNotOptimize(bytes + lines);
    return bytes > 0 && lines > 0;
}

void BM_OpenProject(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto layout = static_cast<bench::Layout>(state.range(1));
    bench::Folder folder("openbench");
    if (!bench::InChildProcess([&] { return bench::MakeJob(folder.path, "Job", count, layout); })) {
        state.SkipWithError("the project could not be made");
        return;
    }
    // The files come from the page cache for both sides.
    InChild([&] { return ReadBare(folder.path); });
    double cpu = 0, wall = 0, peak = 0, bareCpu = 0;
    for (auto _ : state) {
        const Run bare = InChild([&] { return ReadBare(folder.path); });
        const Run run = InChild([&] { return OpenProject(folder.path); });
        if (!run.ok || !bare.ok) {
            state.SkipWithError("the project did not open");
            return;
        }
        cpu += run.cpu;
        wall += run.wall;
        bareCpu += bare.cpu;
        peak = std::max(peak, run.peakMb);
        state.SetIterationTime(run.wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / n;
    state.counters["wall_s"] = wall / n;
    state.counters["peak_mb"] = peak;
    state.counters["bare_cpu_s"] = bareCpu / n;
    state.counters["ratio"] = bareCpu > 0 ? cpu / bareCpu : 0.0;
}
// Second argument: 0 the grid, 1 the pipeline (bench::Layout).
BENCHMARK(BM_OpenProject)
    ->ArgNames({"points", "pipeline"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The start-up project manager at the program's 640 x 480: its first
// project and Open; then the OK of the project's files, which every open
// shows.
constexpr int kFirstProjectX = 176, kFirstProjectY = 150;
constexpr int kOpenX = 80, kOpenY = 446;
constexpr int kFilesOkX = 160, kFilesOkY = 446;

// Whether the screen (0xRRGGBB pixels, width wide) shows a progress window
// centred on it, as CProgressWnd paints one: its title band, its face under
// the band and the bar's empty trough.
bool ShowsProgressWindow(const std::vector<std::uint32_t>& pixels, int width)
{
    if (width <= 0 || pixels.empty())
        return false;
    const int height = static_cast<int>(pixels.size() / static_cast<size_t>(width));
    const int left = std::max(0, (width - CProgressWnd::kWidth) / 2);
    const int top = std::max(0, (height - CProgressWnd::kHeight) / 2);
    auto rgb = [](COLORREF c) {
        return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
               GetBValue(c);
    };
    auto at = [&](int x, int y) {
        return x < width && y < height ? pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] : 0xFFFFFFFFu;
    };
    // The band's left margin (no title text there), the face between the
    // band and the text, the trough at the bar's right end (which the bar
    // reaches last).
    return at(left + 3, top + 16) == rgb(GetSysColor(COLOR_ACTIVECAPTION)) &&
           at(left + 3, top + 35) == rgb(GetSysColor(COLOR_BTNFACE)) &&
           at(left + CProgressWnd::kWidth - 14, top + 87) == rgb(GetSysColor(COLOR_WINDOW));
}

// The project "Open" of `count` points in the program's projects folder:
// its table and log as an import leaves them, and the settings file by
// which the project manager knows a project.
bool MakeProgramProject(bench::ProgramRun& run, int count, bench::Layout layout)
{
    const std::filesystem::path folder = run.Projects() / "Open";
    std::filesystem::create_directories(folder);
    std::FILE* ini = std::fopen((folder / "Open.ini").c_str(), "w");
    if (!ini)
        return false;
    std::fputs("[VERSION]\nVersionNumber=\n[FILES]\nProjectType=KV2004\nFCF=\nFEATURELIST=\nRAW=Open.raw\n"
               "RAWEncrypt=0\n",
               ini);
    std::fclose(ini);
    return bench::InChildProcess([&] { return bench::MakeJob(folder.string(), "Open", count, layout); });
}

// Lays the program out, makes the project "Open" of `count` points, starts
// the program and goes from its start-up project manager to the project's
// files, whose OK opens the project: empty, or why not.
std::string ToProjectFiles(bench::ProgramRun& run, int count, bench::Layout layout)
{
    if (std::string why = run.Prepare(); !why.empty())
        return why;
    if (!MakeProgramProject(run, count, layout))
        return "the project could not be made";
    if (std::string why = run.Start(); !why.empty())
        return why;
    if (!run.WaitForWindow(std::chrono::seconds(60)) ||
        !run.WaitUntilSettled(std::chrono::milliseconds(800), std::chrono::seconds(60)))
        return "the program did not come up";
    run.Tap(kFirstProjectX, kFirstProjectY);
    if (!run.WaitUntilSettled(std::chrono::milliseconds(800), std::chrono::seconds(60)))
        return "the project manager did not settle";
    run.Tap(kOpenX, kOpenY);
    if (!run.WaitUntilSettled(std::chrono::milliseconds(800), std::chrono::seconds(60)))
        return "the project's files did not show";
    return {};
}

void BM_OpenInProgram(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bench::ProgramRun run;
        if (const std::string why = ToProjectFiles(run, count, bench::Layout::pipeline); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        using Clock = std::chrono::steady_clock;
        const long long ticksBefore = bench::Ticks(run.Pid());
        int width = 0;
        std::vector<std::uint32_t> shown = run.Screenshot(width);
        const auto start = Clock::now();
        run.Tap(kFilesOkX, kFilesOkY);
        // The opening's window, looked for often until it shows.
        double firstWindow = -1;
        while (Clock::now() - start < std::chrono::seconds(60) && run.Running()) {
            std::vector<std::uint32_t> picture = run.Screenshot(width);
            if (ShowsProgressWindow(picture, width)) {
                firstWindow = std::chrono::duration<double>(Clock::now() - start).count();
                shown.swap(picture);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (firstWindow < 0) {
            run.SavePicture("no_progress_window");
            state.SkipWithError("the opening showed no progress window");
            return;
        }
        // The screen and the program's processor time, ten times a second,
        // until it has not worked for three seconds.
        auto changed = Clock::now(), busySince = start, lastBusy = start;
        long long ticks = ticksBefore;
        double still = 0, stillEnd = 0;
        bool settled = false;
        while (Clock::now() - start < std::chrono::seconds(600)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!run.Running())
                break;
            const auto now = Clock::now();
            const long long t = bench::Ticks(run.Pid());
            // Working: not asleep at the look, or a third of a core or more
            // since the last one (the program's timers take far less).
            const bool busy = !bench::Sleeping(run.Pid()) ||
                              static_cast<double>(t - ticks) >= 0.3 * 0.1 * static_cast<double>(::sysconf(_SC_CLK_TCK));
            ticks = t;
            std::vector<std::uint32_t> picture = run.Screenshot(width);
            if (!picture.empty() && picture != shown) {
                shown.swap(picture);
                changed = now;
            } else if (busy) {
                // Still while it works: from the last change (or the last
                // moment it was idle) until now.
                const double stretch = std::chrono::duration<double>(now - std::max(changed, busySince)).count();
                // A picture of what stays still for more than a second, for
                // the person who runs the benchmark.
                if (stretch > 1.0 && still <= 1.0)
                    run.SavePicture(("still_at_" +
                                     std::to_string(static_cast<int>(
                                         std::chrono::duration<double>(now - start).count())) + "s").c_str());
                if (stretch > still)
                    stillEnd = std::chrono::duration<double>(now - start).count();
                still = std::max(still, stretch);
            }
            if (busy) {
                lastBusy = now;
            } else {
                busySince = now;
                if (now - lastBusy >= std::chrono::seconds(3)) {
                    settled = true;
                    break;
                }
            }
        }
        if (!settled) {
            run.SavePicture("not_opened");
            state.SkipWithError("the project did not open");
            return;
        }
        run.SavePicture("opened");
        const double wall = std::chrono::duration<double>(lastBusy - start).count();
        state.counters["cpu_s"] =
            static_cast<double>(ticks - ticksBefore) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        state.counters["wall_s"] = wall;
        state.counters["still_s"] = std::max(still, firstWindow);
        state.counters["first_window_s"] = firstWindow;
        state.counters["still_until_s"] = stillEnd;
        state.counters["peak_mb"] = static_cast<double>(bench::PeakKb(run.Pid())) / 1024.0;
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_OpenInProgram)->Arg(1000000)->Arg(2000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The map's place in the program's 640 x 480 window: below the command bar,
// left of the instrument bar; the pointer for the wheel a little off its
// middle.
constexpr int kMapLeft = 0, kMapTop = 96, kMapWidth = 536, kMapHeight = 288;
constexpr int kWheelX = kMapLeft + kMapWidth * 5 / 8, kWheelY = kMapTop + kMapHeight * 3 / 8;

// Makes the project "Open" and opens it from the program's start-up project
// manager, then waits until the program waits for the surveyor again:
// empty, or why not.
std::string OpenAndSettle(bench::ProgramRun& run, int count, bench::Layout layout)
{
    if (std::string why = ToProjectFiles(run, count, layout); !why.empty())
        return why;
    run.Tap(kFilesOkX, kFilesOkY);
    if (!run.WaitUntilSettled(std::chrono::milliseconds(3000), std::chrono::seconds(600)))
        return "the project did not open";
    return {};
}

// BM_DenseSiteNotch: the dense site of a million points a metre or so apart
// (BenchJob.h), opened in KVLumoTS, then 18 wheel notches in and 18 out
// over the map, each sent as the surveyor's wheel sends it (XTest) and
// taken through the program's own path: the window's message, the zoom,
// the map drawn into the window, the screen brought up to date. Each notch
// waits until the screen changed and the program waits again. Counters,
// milliseconds a notch: "notch_cpu_max_ms", "notch_cpu_median_ms" and
// "notch_cpu_min_ms" the program's processor time from the notch until it
// waits again (target: at most 500); "notch_still_max_ms" and
// "notch_still_median_ms" the time from the notch until the screen changed.
void BM_DenseSiteNotch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bench::ProgramRun run;
        if (const std::string why = OpenAndSettle(run, count, bench::Layout::denseSite); !why.empty()) {
            run.SavePicture("dense_not_opened");
            state.SkipWithError(why.c_str());
            return;
        }
        run.SavePicture("dense_opened");
        using Clock = std::chrono::steady_clock;
        std::vector<double> cpu, still;
        for (const bool in : {true, false})
            for (int i = 0; i < 18; ++i) {
                int width = 0;
                const std::vector<std::uint32_t> before = run.Screenshot(width);
                const long long ranBefore = bench::RunNs(run.Pid());
                const auto sent = Clock::now();
                run.Wheel(kWheelX, kWheelY, in);
                double changed = -1;
                while (Clock::now() - sent < std::chrono::seconds(30) && run.Running()) {
                    if (run.Screenshot(width) != before) {
                        changed = std::chrono::duration<double>(Clock::now() - sent).count();
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                if (changed < 0 ||
                    !run.WaitUntilSettled(std::chrono::milliseconds(300), std::chrono::seconds(60), 0.02)) {
                    run.SavePicture("dense_notch_stuck");
                    state.SkipWithError("a notch did not change the map, or the program did not settle after it");
                    return;
                }
                cpu.push_back(static_cast<double>(bench::RunNs(run.Pid()) - ranBefore) / 1e6);
                still.push_back(changed * 1e3);
                if (i == 17)
                    run.SavePicture(in ? "dense_zoomed_in" : "dense_zoomed_out");
            }
        std::sort(cpu.begin(), cpu.end());
        std::sort(still.begin(), still.end());
        state.counters["notch_cpu_max_ms"] = cpu.back();
        state.counters["notch_cpu_median_ms"] = cpu[cpu.size() / 2];
        state.counters["notch_cpu_min_ms"] = cpu.front();
        state.counters["notch_still_max_ms"] = still.back();
        state.counters["notch_still_median_ms"] = still[still.size() / 2];
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_DenseSiteNotch)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
