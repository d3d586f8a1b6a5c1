#include "framework/session.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinApp.h"

namespace kv::ui {
namespace {

std::atomic<bool> g_ending{false};
std::mutex g_handlerMutex;
SessionEndHandler g_handler;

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

}  // namespace kv::ui
