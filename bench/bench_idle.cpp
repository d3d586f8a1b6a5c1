// Processor time of an idle program: the framework's message loop with the
// screen's presenter as its input source and a window on the screen, left
// alone for ten seconds, once with no timer and once with a timer every half
// second (as the main window keeps one). Counter "cpu_percent": processor
// time of the whole process over the wall time, in percent of one core
// (target: under 0.5). Runs on the display named by DISPLAY (Xvfb will do),
// else on SDL's dummy driver.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "draw/CDC.h"
#include "framework/winuser.h"
#include "screen/Presenter.h"
#include "screen/WindowSurfaces.h"

namespace {

constexpr UINT_PTR kEndTimer = 1, kTickTimer = 2;

double process_seconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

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

void BM_IdleTenSeconds(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    kv::screen::WindowSurfaces surfaces(640, 480);
    kv::screen::Presenter presenter(surfaces);
    if (!presenter.open("idle")) {
        state.SkipWithError("no screen");
        return;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = IdleProc;
    wc.lpszClassName = L"KvBenchIdle";
    RegisterClass(&wc);
    const HWND window = CreateWindowEx(0, L"KvBenchIdle", L"idle", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0,
                                       nullptr, nullptr);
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
BENCHMARK(BM_IdleTenSeconds)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
