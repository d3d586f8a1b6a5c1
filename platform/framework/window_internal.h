// The window system's own records shared by its source files: windows, the
// per-thread queues and the hooks through which the framework classes attach
// their objects to windows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "draw/wingdi.h"
#include "framework/DialogTemplate.h"
#include "framework/winuser.h"

namespace kv::ui::detail {

struct ThreadState;

struct Window {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    std::shared_ptr<ThreadState> ts;
    std::wstring className;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    // Z-order, topmost first; for dialog controls also the tab order.
    std::vector<HWND> children;
    // Relative to the parent's client area (the screen for a top-level window).
    RECT rect{};
    bool invalid = false;
    RECT invalidRect{};
    // Counts BeginPaint calls, so a paint handler that never began painting
    // can be told from one that invalidated again while painting.
    unsigned paints = 0;
    bool erase = false;
    bool destroying = false;
    // Taking the screen's input on its way off the screen (window_leaving).
    bool leaving = false;
    // Set (on the owning thread) when the handle is given up.
    bool freed = false;
    LONG_PTR userData = 0;
    // The font WM_SETFONT gave (not owned); null for the default one.
    HFONT font = nullptr;
    // Dialogs.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    int defId = 0;
    bool ended = false;
    INT_PTR endResult = 0;
    HWND lastFocus = nullptr;
    // The framework object attached to the window (a CWnd), if any.
    void* object = nullptr;
};

struct SentItem {
    MSG msg{};
    LRESULT result = 0;
    bool done = false;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    ULONGLONG due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadState {
    DWORD threadId = 0;
    // Guards posted, sent, quit and closed: other threads post here.
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentItem>> sent;
    // Whether sent may hold an item: set with it under m, so that the owner
    // looks at its queue for one without taking the lock the threads
    // posting to it take for every post.
    std::atomic<bool> sentPending{false};
    bool quitPosted = false;
    int quitCode = 0;
    bool closed = false;
    // Set by the owner, under m, when it found nothing queued and is about
    // to sleep (on cv or on its input source); the first thread that queues
    // work for it takes it down and wakes it. While it is down the owner is
    // awake and looks at its queue again before it sleeps: a post then needs
    // no wake, which on the screen is a system call.
    bool asleep = false;
    // Owning thread only. Posted messages move here in batches, so the
    // owner takes the shared lock once per batch rather than per message.
    std::deque<MSG> taken;
    std::vector<Timer> timers;
    std::vector<HWND> windows;  // creation order
    HWND focus = nullptr;
    // The window last told it has the focus (WM_SETFOCUS) and not yet told
    // it lost it: only that window is sent WM_KILLFOCUS. A window the focus
    // passed through while a lose-focus handler moved it elsewhere (a box
    // shown, a refused field taking it back) was never told, and is not
    // told of a loss either.
    HWND focusTold = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    BYTE keys[256] = {};
    // What waits for the tap under way to end (kv::ui::after_press).
    std::vector<std::function<void()>> afterPress;
    DWORD lastMessageTime = 0;
    POINT lastPos{};
    UINT_PTR nextTimerId = 1;
    // The screen's input (kv::ui::set_input_source): polled and waited on by
    // the owner; `wake` is copied under `m` by the thread that finds the
    // owner asleep.
    std::function<void()> inputPoll;
    std::function<void(unsigned)> inputWait;
    std::function<void()> inputWake;
    ULONGLONG lastInputPoll = 0;
    bool inputScripted = false;
    // Set whenever a window of the thread becomes invalid, so that a look at
    // the queue of an idle thread does not walk every window for a paint.
    std::atomic<bool> paintPending{false};
    // While the application's loop takes its next message: the screen's
    // next act waits for the windows to paint.
    bool actsWaitForPaint = false;
    // Paints handed out while the screen's next act waited for them, until
    // the act is taken.
    unsigned paintsBeforeAct = 0;
};

// The calling thread's state (made on first use).
ThreadState& current_thread();
// Null for NULL, a stale handle or a window that is gone.
std::shared_ptr<Window> find(HWND hwnd);
// Only on the window's own thread.
Window* find_local(HWND hwnd);

// Called right after a window is made, before WM_NCCREATE, on the creating
// thread: the framework attaches the object being created to it.
using CreateHook = void (*)(HWND hwnd);
void set_create_hook(CreateHook hook);
// Called when a window's handle is freed (after WM_NCDESTROY).
using DestroyHook = void (*)(HWND hwnd, void* object);
void set_destroy_hook(DestroyHook hook);

void set_object(HWND hwnd, void* object);
void* get_object(HWND hwnd);

// Dialog records.
bool dialog_ended(HWND dialog, INT_PTR* result);
void register_builtin_controls();
void register_list_controls();
void register_common_controls();
void register_scrollbar();
// The inner edit of a combo box hands these keys to the combo box; TRUE when
// it took the key.
bool combo_edit_key(HWND edit, WPARAM vk);
LRESULT combo_edit_dlgcode(HWND edit, LRESULT code, LPARAM lParam);
// A combo box's dropped list (NULL when closed), and the row of an item in
// its client pixels, scrolled into view as a finger would.
HWND combo_drop_window(HWND combo);
bool combo_drop_row(HWND combo, int index, RECT* row);
// A key press an open combo box list answers itself (Escape closes it,
// Enter takes the row), sent to the combo box or its inner edit: true for
// it, before any window around the combo box may take the key.
bool combo_takes_key(const MSG* msg);

}  // namespace kv::ui::detail
