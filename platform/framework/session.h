// The end of the session under the program: its screen is gone or stopped
// answering, or the system asks it to end (a shutdown, a logout). No one is
// left to answer a question, yet what the program holds must be written as
// an orderly end writes it.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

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
// True once end_session has begun, or an end waits for an operation to
// stop (defer_session_end): no one is asked anything meanwhile.
bool session_ending();

// An operation on the screen's thread that the surveyor can stop (a progress
// window with its Cancel): an end of the session or an outside close asked
// for while one runs stops it through its own Cancel first, so that it
// leaves nothing half made (an export's stream closed and its file
// removed, a reading left whole). What was asked then goes on as it would
// have at idle: once the last operation is over and the program is back at
// its message loop, every stack frame of the stopped work unwound. Made and
// ended on the screen's thread.
class StoppableOperation {
public:
    // stop: what the operation's Cancel does; it is called at most once.
    explicit StoppableOperation(std::function<void()> stop);
    // The last operation over with an end or a close waiting: it is handed
    // to the message loop.
    ~StoppableOperation();
    StoppableOperation(const StoppableOperation&) = delete;
    StoppableOperation& operator=(const StoppableOperation&) = delete;

private:
    friend void stop_operations(std::vector<std::function<void()>>& stops);
    std::function<void()> m_stop;
};

// How long an end waits for the operations it stopped: an ending takes at
// most about this plus the writing of the project.
constexpr std::chrono::milliseconds kStopGrace{1500};

// The end of the session is asked for (SIGTERM): while a stoppable operation
// runs, every one is stopped, and the end is kept to run once the last is
// over and the program is back at its message loop; the answer is true.
// false when none runs (the caller ends now). A second ask while one waits
// changes nothing (true).
bool defer_session_end(std::function<void()> end);
// True when an end has waited longer than kStopGrace for operations that
// did not stop: the caller ends now.
bool session_end_overdue();

// The program's window is closed from outside (the desktop's close box)
// while a stoppable operation runs: every one is stopped as its Cancel
// stops it, and close runs once the last operation is over, the box its
// work put up on the way out (what it did, told) answered, and the program
// back at its message loop, where it asks as a close at idle asks. false
// when none runs (the caller closes now); true while one waits.
bool defer_close(std::function<void()> close);
// Called by a modal loop as it ends: a close that waited for the box goes
// on.
void modal_loop_ended();

}  // namespace kv::ui
