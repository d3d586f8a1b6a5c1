// Processor time of an idle program.
// BM_ProgramIdle: KVLumoTS itself (BenchProgram.h), as a surveyor leaves it:
// with no project (the start-up project manager up) and with a project of
// 1,000,000 points open on its map (made by the ASCII import, BenchJob.h,
// and opened from the project manager as a surveyor opens it), left alone
// for 30 seconds once it has settled. Every thread of the program counts:
// its message loop and timers, the power notifications' listener, the
// instrument links, what idle time runs.
// BM_LoopIdle: the framework's message loop with the screen's presenter as
// its input source, a window on the screen and the power notifications'
// listener (as the program starts them), left alone for ten seconds, once
// with no timer and once with a timer every half second (as the main window
// keeps one): what the loop costs without the program's own work.
// Counter "cpu_percent": processor time of the whole process (its threads'
// run time as the scheduler counts it, not clock ticks) over the wall time, in percent of one core (target: under 0.5). They run on the display
// named by DISPLAY (Xvfb will do); BM_LoopIdle else on SDL's dummy driver.
// With KV_BENCH_PICTURES set to a folder, BM_ProgramIdle leaves there a
// picture of the window it measured.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "BenchJob.h"
#include "BenchProgram.h"
#include "draw/CDC.h"
#include "framework/winuser.h"
#include "os/power.h"
#include "screen/Presenter.h"
#include "screen/WindowSurfaces.h"

namespace {

constexpr UINT_PTR kEndTimer = 1, kTickTimer = 2;
constexpr auto kMeasured = std::chrono::seconds(30);
// The start-up project manager at the program's 640 x 480: its first
// project and Open; then the OK of the project's files, which every open
// shows.
constexpr int kFirstProjectX = 176, kFirstProjectY = 150;
constexpr int kOpenX = 80, kOpenY = 446;
constexpr int kFilesOkX = 160, kFilesOkY = 446;

double process_seconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return bench::Seconds(u);
}

// The project "Idle" of `count` points in the program's projects folder:
// its table and log as an import leaves them, and the settings file by
// which the project manager knows a project.
bool MakeIdleProject(const std::filesystem::path& projects, int count)
{
    const std::filesystem::path folder = projects / "Idle";
    std::filesystem::create_directories(folder);
    {
        std::ofstream ini(folder / "Idle.ini");
        ini << "[VERSION]\nVersionNumber=\n[FILES]\nProjectType=KV2004\nFCF=\nFEATURELIST=\nRAW=Idle.raw\n"
               "RAWEncrypt=0\n";
        if (!ini)
            return false;
    }
    return bench::InChildProcess([&] { return bench::MakeJob(folder.string(), "Idle", count); });
}

void BM_ProgramIdle(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bench::ProgramRun run;
        if (const std::string why = run.Prepare(); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (points > 0 && !MakeIdleProject(run.Projects(), points)) {
            state.SkipWithError("the project could not be made");
            return;
        }
        if (const std::string why = run.Start(); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (!run.WaitForWindow(std::chrono::seconds(60)) ||
            !run.WaitUntilSettled(std::chrono::milliseconds(800), std::chrono::seconds(60))) {
            state.SkipWithError("the program did not come up");
            return;
        }
        if (points > 0) {
            run.Tap(kFirstProjectX, kFirstProjectY);
            if (!run.WaitUntilSettled(std::chrono::milliseconds(800), std::chrono::seconds(60))) {
                state.SkipWithError("the project manager did not settle");
                return;
            }
            run.Tap(kOpenX, kOpenY);
            if (!run.WaitUntilSettled(std::chrono::milliseconds(800), std::chrono::seconds(60))) {
                state.SkipWithError("the project's files did not show");
                return;
            }
            run.Tap(kFilesOkX, kFilesOkY);
            // An open shows its progress and then the map; idle is what
            // follows once nothing has run for a while.
            // (a program that keeps a few percent of a core busy while idle
            // would never be still: that is what is measured next.)
            if (!run.WaitUntilSettled(std::chrono::seconds(3), std::chrono::seconds(600), 0.05)) {
                run.SavePicture("idle_not_opened");
                state.SkipWithError("the project did not open");
                return;
            }
        }
        run.SavePicture(points > 0 ? "idle_project" : "idle_manager");
        const long long before = bench::RunNs(run.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kMeasured);
        const long long after = bench::RunNs(run.Pid());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (before < 0 || after < 0 || !run.Running()) {
            state.SkipWithError("the program ended while it was measured");
            return;
        }
        const double cpu = static_cast<double>(after - before) * 1e-9;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["peak_mb"] = static_cast<double>(bench::PeakKb(run.Pid())) / 1024.0;
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_ProgramIdle)->Arg(0)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

LRESULT CALLBACK IdleProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        CDC dc;
        dc.Attach(BeginPaint(h, &ps));
        RECT r;
        GetClientRect(h, &r);
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        dc.Detach();
        EndPaint(h, &ps);
        return 0;
    }
    if (msg == WM_TIMER && w == kEndTimer) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

void BM_LoopIdle(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    kv::screen::WindowSurfaces surfaces(640, 480);
    kv::screen::Presenter presenter(surfaces);
    if (!presenter.open("idle")) {
        state.SkipWithError("no screen");
        return;
    }
    // Registered once for every run of the benchmark in the process.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = IdleProc;
        wc.lpszClassName = L"KvBenchIdle";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    const HWND window = CreateWindowEx(0, L"KvBenchIdle", L"idle", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0,
                                       nullptr, nullptr);
    // As the program: the system's sleep notifications are listened to for
    // as long as it runs.
    kv::os::PowerNotifications power([window](DWORD kind, DWORD) { PostMessage(window, WM_NULL, kind, 0); });
    presenter.start();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        if (state.range(0))
            SetTimer(window, kTickTimer, 500, nullptr);
        SetTimer(window, kEndTimer, 10000, nullptr);
        const double c0 = process_seconds();
        const auto w0 = std::chrono::steady_clock::now();
        while (GetMessage(&m, nullptr, 0, 0))
            DispatchMessage(&m);
        cpu += process_seconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        KillTimer(window, kEndTimer);
        KillTimer(window, kTickTimer);
    }
    presenter.stop();
    DestroyWindow(window);
    presenter.close();
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_LoopIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
