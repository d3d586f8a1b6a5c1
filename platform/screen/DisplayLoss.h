// Notices when the screen window's X display goes away under the program:
// the window destroyed by another client, or the connection to the X server
// broken. Xlib's own handlers end the process with exit() in the middle of
// whatever runs, tearing down objects still in use.
#pragma once

#include <chrono>

union SDL_Event;
struct SDL_Window;

namespace kv::screen {

// Watches `window` when SDL shows it on an X display (nothing on other
// drivers). `connectionLost` runs on the thread that used the display when
// the connection itself breaks; it must not return.
void watch_x_display(SDL_Window* window, void (*connectionLost)());
// Takes an SDL event from the screen's queue into account (the window's
// destruction arrives as a system event).
void note_x_event(const SDL_Event& event);
// True once the window was destroyed or the server refused to use it.
bool x_window_lost();

// Marks a call of the screen's thread that talks to the display and must
// come back (events read, a picture sent, a round trip). A server that
// stopped answering holds such a call for ever: the hang watch notices it.
// A call that comes back after the watch has begun the end of the session
// waits there for the end.
class DisplayCall {
public:
    DisplayCall();
    ~DisplayCall();
    DisplayCall(const DisplayCall&) = delete;
    DisplayCall& operator=(const DisplayCall&) = delete;
};
// Starts the hang watch on a thread of its own: `hung` runs there when one
// display call has lasted longer than `timeout` (it must not return); every
// third of the time-out (at most 10 s) `wake` asks the screen's thread for a
// round trip, so that a display that hangs while the program is idle is
// noticed too. The time-out is $KV_DISPLAY_TIMEOUT seconds when set.
void start_hang_watch(std::chrono::milliseconds timeout, void (*hung)(), void (*wake)());
void stop_hang_watch();
// On the screen's thread, inside a DisplayCall: the round trip to the X
// server the watch asked for, if any.
void answer_hang_watch();

}  // namespace kv::screen
