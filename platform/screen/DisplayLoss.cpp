#include "screen/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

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

}  // namespace kv::screen
