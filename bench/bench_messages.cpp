// Posting registered messages from a worker thread to a window on the
// user-interface thread and dispatching them through its message map,
// against a bare queue doing the same work.
//
// The reference: a mutex, a deque of MSG records and a condition variable. A
// worker pushes 1,000,000 records, a lock and a notify each; the receiving
// thread sleeps on the condition variable while the deque is empty, takes
// what is there in one swap (as the framework moves its posted messages to
// the owner's side in one step) and adds up each record's wParam. The
// framework's side: a worker posts the same 1,000,000 messages to a window
// of the receiving thread, whose loop (GetMessage, DispatchMessage) adds up
// each wParam in the window's handler. Both sides run in turn in every
// iteration; an iteration whose sides handed over a different count or sum
// stops the benchmark.
//
// BM_PostedOverBareQueue: the receiving thread has no screen (it sleeps on
// its queue). BM_PostedWithScreenOverBareQueue: the receiving thread has the
// screen's presenter as its input source, as the program's user-interface
// thread has, and sleeps on the screen and its queue together (on the
// display named by DISPLAY, else on SDL's dummy driver). Counters: each
// side's mean wall time per run (bare_ms, posted_ms), the processor time per
// run of the receiving thread (bare_cpu_ms, posted_cpu_ms) and of the worker
// (bare_worker_cpu_ms, posted_worker_cpu_ms), the times the two threads went
// to sleep per run (bare_sleeps, posted_sleeps), "ratio" (the posted wall
// time over the bare one, summed over the same iterations) and
// "median_ratio" (the median of the per-iteration ratios).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/CWnd.h"
#include "screen/Presenter.h"
#include "screen/WindowSurfaces.h"

namespace {

constexpr long long kItems = 1000000;

const UINT g_message = RegisterWindowMessage(L"T2_Message");

double thread_seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The times the calling thread went to sleep (waiting for a lock, a
// condition or its screen) so far.
long thread_sleeps()
{
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

class CReceiver : public CWnd {
public:
    long long received = 0;
    long long sum = 0;

protected:
    afx_msg LRESULT OnPosted(WPARAM w, LPARAM)
    {
        ++received;
        sum += static_cast<long long>(w);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReceiver, CWnd)
ON_REGISTERED_MESSAGE(g_message, OnPosted)
END_MESSAGE_MAP()

// The value the worker posts with item i: varied, so that a lost or doubled
// item shows in the sum as well as in the count.
WPARAM Value(long long i) { return static_cast<WPARAM>(i % 7 + 1); }

struct Handed {
    long long count = 0;
    long long sum = 0;
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of the receiving thread
    double workerCpu = 0;  // seconds of the worker
    long sleeps = 0;       // of both threads
};

Handed BareQueue()
{
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> items;
    Handed got;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = thread_seconds();
    const long sleeps = thread_sleeps();
    long workerSleeps = 0;
    std::jthread worker([&] {
        const double start = thread_seconds();
        const long before = thread_sleeps();
        for (long long i = 0; i < kItems; ++i) {
            {
                std::lock_guard<std::mutex> lock(m);
                items.push_back(MSG{nullptr, g_message, Value(i), 0, 0, {}});
            }
            cv.notify_one();
        }
        workerSleeps = thread_sleeps() - before;
        got.workerCpu = thread_seconds() - start;
    });
    std::deque<MSG> taken;
    while (got.count < kItems) {
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return !items.empty(); });
            taken.swap(items);
        }
        for (const MSG& msg : taken) {
            ++got.count;
            got.sum += static_cast<long long>(msg.wParam);
        }
        taken.clear();
    }
    worker.join();
    got.sleeps = thread_sleeps() - sleeps + workerSleeps;
    got.cpu = thread_seconds() - cpu;
    got.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return got;
}

Handed Posted(CReceiver& receiver)
{
    receiver.received = receiver.sum = 0;
    const HWND target = receiver.m_hWnd;
    Handed got;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = thread_seconds();
    const long sleeps = thread_sleeps();
    long workerSleeps = 0;
    std::jthread worker([target, &got, &workerSleeps] {
        const double start = thread_seconds();
        const long before = thread_sleeps();
        for (long long i = 0; i < kItems; ++i)
            ::PostMessage(target, g_message, Value(i), 0);
        workerSleeps = thread_sleeps() - before;
        got.workerCpu = thread_seconds() - start;
    });
    MSG msg;
    while (receiver.received < kItems && ::GetMessage(&msg, nullptr, 0, 0))
        ::DispatchMessage(&msg);
    worker.join();
    got.sleeps = thread_sleeps() - sleeps + workerSleeps;
    got.cpu = thread_seconds() - cpu;
    got.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    got.count = receiver.received;
    got.sum = receiver.sum;
    return got;
}

void Drain()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
}

void PostedOverBare(benchmark::State& state)
{
    CReceiver receiver;
    receiver.CreateEx(0, nullptr, L"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    Drain();
    Handed bare, posted;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Handed b = BareQueue();
        const Handed p = Posted(receiver);
        if (b.count != kItems || p.count != b.count || p.sum != b.sum) {
            state.SkipWithError("the two sides did not hand over the same items");
            break;
        }
        bare.wall += b.wall;
        bare.cpu += b.cpu;
        bare.workerCpu += b.workerCpu;
        posted.workerCpu += p.workerCpu;
        bare.sleeps += b.sleeps;
        posted.sleeps += p.sleeps;
        posted.wall += p.wall;
        posted.cpu += p.cpu;
        ratios.push_back(p.wall / b.wall);
        state.SetIterationTime(b.wall + p.wall);
        Drain();
    }
    receiver.DestroyWindow();
    if (ratios.empty())
        return;
    const double n = static_cast<double>(ratios.size());
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    state.counters["bare_ms"] = bare.wall / n * 1e3;
    state.counters["posted_ms"] = posted.wall / n * 1e3;
    state.counters["bare_cpu_ms"] = bare.cpu / n * 1e3;
    state.counters["posted_cpu_ms"] = posted.cpu / n * 1e3;
    state.counters["bare_worker_cpu_ms"] = bare.workerCpu / n * 1e3;
    state.counters["posted_worker_cpu_ms"] = posted.workerCpu / n * 1e3;
    state.counters["bare_sleeps"] = static_cast<double>(bare.sleeps) / n;
    state.counters["posted_sleeps"] = static_cast<double>(posted.sleeps) / n;
    state.counters["ratio"] = posted.wall / bare.wall;
    state.counters["median_ratio"] = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2.0;
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_PostedOverBareQueue(benchmark::State& state) { PostedOverBare(state); }
BENCHMARK(BM_PostedOverBareQueue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The screen, opened once for the whole run: a run of repetitions then
// either has it for every repetition or for none.
kv::screen::Presenter* Screen()
{
    static kv::screen::Presenter* presenter = [] {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        static kv::screen::WindowSurfaces surfaces(640, 480);
        static kv::screen::Presenter screen(surfaces);
        return screen.open("messages") ? &screen : nullptr;
    }();
    return presenter;
}

void BM_PostedWithScreenOverBareQueue(benchmark::State& state)
{
    kv::screen::Presenter* presenter = Screen();
    if (!presenter) {
        state.SkipWithError("no screen");
        return;
    }
    presenter->start();
    PostedOverBare(state);
    presenter->stop();
}
BENCHMARK(BM_PostedWithScreenOverBareQueue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SameThreadSendThroughMap(benchmark::State& state)
{
    CReceiver receiver;
    receiver.CreateEx(0, nullptr, L"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(::SendMessage(receiver.m_hWnd, g_message, 1, 0));
    state.SetItemsProcessed(state.iterations());
    receiver.DestroyWindow();
}
BENCHMARK(BM_SameThreadSendThroughMap);

}  // namespace

BENCHMARK_MAIN();
