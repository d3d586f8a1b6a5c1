// The end of the session under the program: its screen is gone or stopped
// answering, or the system asks it to end (a shutdown, a logout). No one is
// left to answer a question, yet what the program holds must be written as
// an orderly end writes it.
#pragma once

#include <functional>

namespace kv::ui {

// What the program writes when its session ends; onScreenThread false: run
// from another thread while the screen's thread is held in the display, so
// only files may be touched. true when everything was kept.
using SessionEndHandler = std::function<bool(bool onScreenThread)>;
// The application installs its handler; empty: the default, which closes
// the main window's document (or destroys the main window).
void set_session_end_handler(SessionEndHandler handler);

// Begins the end: from now on every modal loop, running or started, ends at
// once with IDCANCEL (its Escape); then runs the handler. true when
// everything was kept.
bool end_session(bool onScreenThread);
// True once end_session has begun.
bool session_ending();

}  // namespace kv::ui
