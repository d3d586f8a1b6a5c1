#include "framework/session.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinApp.h"
#include "framework/CWnd.h"
#include "framework/input.h"
#include "framework/winuser.h"

namespace kv::ui {
namespace {

std::atomic<bool> g_ending{false};
std::mutex g_handlerMutex;
SessionEndHandler g_handler;

// The stoppable operations under way and what waits for them: an end of
// the session, or an outside close.
std::mutex g_operationMutex;
std::vector<StoppableOperation*> g_operations;
std::function<void()> g_deferredEnd;
bool g_endDeferred = false;
std::function<void()> g_deferredClose;
bool g_closeDeferred = false;
std::chrono::steady_clock::time_point g_deferredAt;
bool g_handOffPosted = false;
// The modal loops that ran when the close was asked for; a close whose work
// left a box up (what it did, told) waits for that box to end.
size_t g_closeDepth = 0;
bool g_closeAwaitsBox = false;
// The box it waited for was answered: the close goes to whatever shows
// next (a menu the work came back to takes it as its own close), not
// waiting for that as well.
bool g_closeBoxAnswered = false;

void CALLBACK run_waiting(HWND, UINT, UINT_PTR, DWORD);

// What waits goes to the message loop as a thread message whose dispatch
// runs it (a timer message carrying its procedure): it runs once the work
// that was stopped has returned to a loop that dispatches, and no modal loop
// dispatches while the session ends or a close waits. Under the lock.
void post_hand_off()
{
    if (g_handOffPosted)
        return;
    g_handOffPosted = true;
    post_own_thread_message(WM_TIMER, 0, reinterpret_cast<LPARAM>(&run_waiting));
}

void CALLBACK run_waiting(HWND, UINT, UINT_PTR, DWORD)
{
    std::function<void()> action;
    {
        std::lock_guard lock(g_operationMutex);
        g_handOffPosted = false;
        // The last operation's end hands it off again.
        if (!g_operations.empty())
            return;
        // No modal loop dispatches while the session ends: the end runs at
        // the first loop that does.
        if (g_endDeferred) {
            action = std::exchange(g_deferredEnd, nullptr);
        } else if (g_closeDeferred) {
            // A box the stopped work put up (what it did, told) is answered
            // first; the close then comes as it would at idle.
            if (!g_closeBoxAnswered && modal_stack().size() > g_closeDepth) {
                g_closeAwaitsBox = true;
                return;
            }
            action = std::exchange(g_deferredClose, nullptr);
            g_closeDeferred = g_closeAwaitsBox = g_closeBoxAnswered = false;
        }
    }
    if (action)
        action();
}

// Stops every operation under way, outside the lock; what is stopped is
// taken out of stops.
void stop_all(std::vector<std::function<void()>>& stops)
{
    for (auto& stop : stops)
        if (stop)
            stop();
    stops.clear();
}

bool close_main_document(bool onScreenThread)
{
    if (!onScreenThread)
        return false;
    CWinApp* app = AfxGetApp();
    auto* frame = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
    if (!frame || !frame->m_hWnd)
        return true;
    if (CDocument* doc = frame->GetActiveDocument())
        doc->OnCloseDocument();
    else
        frame->DestroyWindow();
    return true;
}

}  // namespace

void set_session_end_handler(SessionEndHandler handler)
{
    std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

bool end_session(bool onScreenThread)
{
    g_ending.store(true);
    SessionEndHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    return handler ? handler(onScreenThread) : close_main_document(onScreenThread);
}

bool session_ending() { return g_ending.load(); }

void modal_loop_ended()
{
    std::lock_guard lock(g_operationMutex);
    if (!g_closeDeferred)
        return;
    // A box above the place of the close was answered: what the stopped work
    // told on its way out, even one it showed before it was over.
    if (modal_stack().size() <= g_closeDepth)
        g_closeBoxAnswered = true;
    if (g_closeAwaitsBox && g_operations.empty() && g_closeBoxAnswered)
        post_hand_off();
}

void stop_operations(std::vector<std::function<void()>>& stops)
{
    for (StoppableOperation* operation : g_operations)
        if (operation->m_stop)
            stops.push_back(std::exchange(operation->m_stop, nullptr));
}

StoppableOperation::StoppableOperation(std::function<void()> stop) : m_stop(std::move(stop))
{
    bool stopNow = false;
    {
        std::lock_guard lock(g_operationMutex);
        g_operations.push_back(this);
        stopNow = g_endDeferred || g_closeDeferred;
    }
    // Begun while an end or a close waits: it stops at its first look.
    if (stopNow && m_stop)
        std::exchange(m_stop, nullptr)();
}

StoppableOperation::~StoppableOperation()
{
    std::lock_guard lock(g_operationMutex);
    g_operations.erase(std::remove(g_operations.begin(), g_operations.end(), this), g_operations.end());
    // Not run here: the work that owned this operation has yet to put away
    // what it holds (a stream to close, a file to remove) on its way back.
    if (g_operations.empty() && (g_endDeferred || g_closeDeferred))
        post_hand_off();
}

bool defer_session_end(std::function<void()> end)
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(g_operationMutex);
        if (g_endDeferred)
            return true;
        if (g_operations.empty() && !g_closeDeferred)
            return false;
        g_endDeferred = true;
        g_deferredEnd = std::move(end);
        // A close that waited is overtaken: the end asks no one.
        g_closeDeferred = g_closeAwaitsBox = g_closeBoxAnswered = false;
        g_deferredClose = nullptr;
        if (g_operations.empty())
            post_hand_off();
        g_deferredAt = std::chrono::steady_clock::now();
        stop_operations(stops);
        if (g_operations.empty())
            post_hand_off();
    }
    // From now on no one is asked anything: a box the stopped operation
    // would show on its way out ends at once.
    g_ending.store(true);
    stop_all(stops);
    return true;
}

bool session_end_overdue()
{
    std::lock_guard lock(g_operationMutex);
    return g_endDeferred && std::chrono::steady_clock::now() - g_deferredAt > kStopGrace;
}

bool defer_close(std::function<void()> close)
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(g_operationMutex);
        if (g_endDeferred || g_closeDeferred)
            return true;
        if (g_operations.empty())
            return false;
        g_closeDeferred = true;
        g_closeAwaitsBox = g_closeBoxAnswered = false;
        g_closeDepth = modal_stack().size();
        g_deferredClose = std::move(close);
        stop_operations(stops);
    }
    stop_all(stops);
    return true;
}

}  // namespace kv::ui
