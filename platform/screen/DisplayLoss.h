// Notices when the screen window's X display goes away under the program:
// the window destroyed by another client, or the connection to the X server
// broken. Xlib's own handlers end the process with exit() in the middle of
// whatever runs, tearing down objects still in use.
#pragma once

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

}  // namespace kv::screen
