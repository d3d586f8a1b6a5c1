// Input from the screen, queued as a person's input is: the window a key or a
// tap goes to is decided when the program takes it from its queue, after
// everything queued before it ran, not when the screen saw it. A Tab typed
// before a digit moves the focus first, and a tap after one that opened a
// dialog lands on the dialog.
#pragma once

#include <functional>

#include "core/wintypes.h"

namespace kv::ui {

// A keyboard message (WM_KEYDOWN, WM_KEYUP, WM_CHAR) for this thread: taken
// by the window that then has the focus, or by the active window when none
// has it; dropped when neither exists.
BOOL post_key_input(UINT message, WPARAM wParam, LPARAM lParam);

// A mouse message for this thread; `screen` in screen pixels: taken by the
// window that then has the capture, or by the window then under the point,
// with the point made client coordinates of that window; dropped when there
// is none.
BOOL post_mouse_input(UINT message, WPARAM keys, POINT screen);

// Runs `action` on this thread once the tap under way (the left button down
// in the input taken so far) has ended: right after the message that lifts
// the button has been handled, the tap's own work (a button's click) done.
// With no tap under way it runs at once. What the tap set off on its way in
// (a field left as the focus moved to the tapped button) thus speaks after
// the tap instead of in the middle of it, and the tap is not lost to it.
void after_press(std::function<void()> action);

// True when the calling thread has work before the screen's next act (a key
// typed, a button pressed): messages posted or sent ahead of it (lifts and
// moves of the screen's input among them), a window to paint and, with no
// act queued, a timer due. The application's loop does its idle work (the
// bars update their commands and show the bars a command asked for) when
// there is none, before it takes that act, however soon the act came, even
// in the same batch of the screen's events as the act before: a key typed at
// once after the tap that opened a bar finds the bar shown and its field
// focused, as it would had it come later.
bool work_queued();
// The application loop's GetMessage: the screen's next act, even one of the
// same batch as the act before, is taken once the windows have painted what
// the acts before it left (a bar's fields laid out for its mode), so that
// it finds them as the screen will show them. Other loops take the queue
// in order.
BOOL get_message_after_paints(MSG* msg);
// Posts a message to the calling thread's own queue (hwnd null), whether or
// not the thread has looked at its queue before.
BOOL post_own_thread_message(UINT message, WPARAM wParam, LPARAM lParam);

// True while the top-level window `h` is on its way off the screen (being
// hidden or destroyed) and the screen's waiting input is taken before it
// goes: it still shows, but nothing may be sent to it that it should act
// on later.
bool window_leaving(HWND h);

// Input that arrives outside the message queues (the screen's events),
// serviced by the thread that installs it. An idle thread blocks in `wait`
// until its input arrives, `wake` is called or the next timer is due,
// instead of looking at its queue again and again; while the thread is busy
// `poll` turns waiting input into posted messages at most once every
// kInputPollMs, when the thread looks at its queue and finds nothing posted
// or to paint (input comes after what the input before it set off).
struct InputSource {
    // Turns the input waiting now into posted messages; never blocks.
    std::function<void()> poll;
    // Blocks until input may have arrived, `wake` was called or `ms`
    // milliseconds (kWaitForever: no limit) passed; then polls.
    std::function<void(unsigned ms)> wait;
    // Ends a wait under way, or the next one at once; any thread may call
    // it.
    std::function<void()> wake;
    // A person whose acts are scripted by a test: polled at every look at
    // the queue, and a long operation's keep-alive looks at its window every
    // time it is called. A tap given at one look is then taken at the next,
    // however fast or slow the machine runs the operation between them.
    bool scripted = false;
};
inline constexpr unsigned kWaitForever = ~0u;
inline constexpr unsigned kInputPollMs = 10;
// Installs the source for the calling thread (an empty one removes it).
void set_input_source(InputSource source);
// True while the calling thread's source is a scripted one.
bool input_scripted();

}  // namespace kv::ui
