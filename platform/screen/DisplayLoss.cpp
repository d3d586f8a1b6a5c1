#include "screen/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "framework/session.h"

namespace kv::screen {
namespace {

Display* g_display = nullptr;
Window g_window = 0;
std::atomic<bool> g_lost{false};
void (*g_connectionLost)() = nullptr;

// Errors come asynchronously, long after the call that caused them. One
// about the screen window means it is gone; others are reported and
// survived, as a lost request costs less than the program.
int on_error(Display* display, XErrorEvent* error)
{
    if (display == g_display && error->resourceid == g_window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        g_lost = true;
        return 0;
    }
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, error->request_code);
    return 0;
}

int on_connection_lost(Display*)
{
    g_lost = true;
    if (g_connectionLost)
        g_connectionLost();
    // Xlib ends the process itself when this returns.
    return 0;
}

}  // namespace

void watch_x_display(SDL_Window* window, void (*connectionLost)())
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    g_display = info.info.x11.display;
    g_window = info.info.x11.window;
    g_connectionLost = connectionLost;
    g_lost = false;
    XSetErrorHandler(on_error);
    XSetIOErrorHandler(on_connection_lost);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void note_x_event(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_window)
        g_lost = true;
}

bool x_window_lost() { return g_lost; }

namespace {

using WatchClock = std::chrono::steady_clock;

// When the screen's thread entered its display call, in milliseconds of
// the steady clock (0: in none; kClaimed: the watch took it as hung).
constexpr long long kClaimed = -1;
std::atomic<long long> g_callSince{0};
thread_local int t_callDepth = 0;
std::atomic<bool> g_roundTripDue{false};

long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(WatchClock::now().time_since_epoch()).count() + 1;
}

struct HangWatch {
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    std::thread thread;
};
HangWatch* g_watch = nullptr;

}  // namespace

DisplayCall::DisplayCall()
{
    if (t_callDepth++ == 0)
        g_callSince.store(now_ms());
}

DisplayCall::~DisplayCall()
{
    if (--t_callDepth != 0)
        return;
    if (g_callSince.exchange(0) == kClaimed) {
        // The watch ends the session from its own thread; nothing of the
        // program may run beside it.
        g_callSince.store(kClaimed);
        for (;;)
            pause();
    }
}

void start_hang_watch(std::chrono::milliseconds timeout, void (*hung)(), void (*wake)())
{
    if (g_watch || !hung)
        return;
    if (const char* seconds = std::getenv("KV_DISPLAY_TIMEOUT"); seconds && std::atoi(seconds) > 0)
        timeout = std::chrono::seconds(std::atoi(seconds));
    const auto ping = std::min<std::chrono::milliseconds>(timeout / 3, std::chrono::seconds(10));
    // A hang is seen within a look of its time-out; a look a second keeps
    // an idle program on a battery from waking for it more often.
    const auto look = std::min<std::chrono::milliseconds>(timeout / 4, std::chrono::seconds(1));
    g_watch = new HangWatch;
    g_watch->thread = std::thread([timeout, ping, look, hung, wake, watch = g_watch] {
        auto nextPing = WatchClock::now() + ping;
        std::unique_lock lock(watch->mutex);
        while (!watch->stop.wait_for(lock, look, [watch] { return watch->stopping; })) {
            const long long since = g_callSince.load();
            // An end already under way is no hang: it does not come back.
            if (since > 0 && now_ms() - since > timeout.count() && !kv::ui::session_ending()) {
                long long expected = since;
                if (g_callSince.compare_exchange_strong(expected, kClaimed)) {
                    lock.unlock();
                    hung();
                }
            }
            if (WatchClock::now() >= nextPing) {
                nextPing = WatchClock::now() + ping;
                g_roundTripDue.store(true);
                if (wake)
                    wake();
            }
        }
    });
}

void stop_hang_watch()
{
    if (!g_watch)
        return;
    {
        std::lock_guard lock(g_watch->mutex);
        g_watch->stopping = true;
    }
    g_watch->stop.notify_all();
    g_watch->thread.join();
    delete g_watch;
    g_watch = nullptr;
}

void answer_hang_watch()
{
    if (g_roundTripDue.exchange(false) && g_display && !g_lost)
        XSync(g_display, False);
}

}  // namespace kv::screen
