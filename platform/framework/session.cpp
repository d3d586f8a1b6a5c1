#include "framework/session.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinApp.h"

namespace kv::ui {
namespace {

std::atomic<bool> g_ending{false};
std::mutex g_handlerMutex;
SessionEndHandler g_handler;

// The stoppable operations under way and the end that waits for them.
std::mutex g_operationMutex;
std::vector<StoppableOperation*> g_operations;
std::function<void()> g_deferredEnd;
bool g_endDeferred = false;
std::chrono::steady_clock::time_point g_deferredAt;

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

StoppableOperation::StoppableOperation(std::function<void()> stop) : m_stop(std::move(stop))
{
    bool stopNow = false;
    {
        std::lock_guard lock(g_operationMutex);
        g_operations.push_back(this);
        stopNow = g_endDeferred;
    }
    // Begun while an end waits: it stops at its first look.
    if (stopNow && m_stop)
        std::exchange(m_stop, nullptr)();
}

StoppableOperation::~StoppableOperation()
{
    std::function<void()> end;
    {
        std::lock_guard lock(g_operationMutex);
        g_operations.erase(std::remove(g_operations.begin(), g_operations.end(), this), g_operations.end());
        if (g_operations.empty() && g_endDeferred)
            end = std::exchange(g_deferredEnd, nullptr);
    }
    if (end)
        end();
}

bool defer_session_end(std::function<void()> end)
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(g_operationMutex);
        if (g_endDeferred)
            return true;
        if (g_operations.empty())
            return false;
        g_endDeferred = true;
        g_deferredEnd = std::move(end);
        g_deferredAt = std::chrono::steady_clock::now();
        for (StoppableOperation* operation : g_operations)
            if (operation->m_stop)
                stops.push_back(std::exchange(operation->m_stop, nullptr));
    }
    // From now on no one is asked anything: a box the stopped operation
    // would show on its way out ends at once.
    g_ending.store(true);
    for (auto& stop : stops)
        stop();
    return true;
}

bool session_end_overdue()
{
    std::lock_guard lock(g_operationMutex);
    return g_endDeferred && std::chrono::steady_clock::now() - g_deferredAt > kStopGrace;
}

}  // namespace kv::ui
