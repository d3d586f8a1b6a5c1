#include "framework/CWinApp.h"

#include <atomic>
#include <utility>

#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/MessageBoxDialog.h"
#include "framework/input.h"

namespace {
// Read from any thread (worker code asks for the application's settings),
// written only while the program starts and ends.
std::atomic<CWinApp*> g_currentApp{nullptr};
std::atomic<HINSTANCE> g_resourceHandle{nullptr};
}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) { g_currentApp.store(this); }

CWinApp::CWinApp(DetachedTag) {}

CWinApp::~CWinApp() {
    for (CDocTemplate* t : m_templates) delete t;
    m_templates.clear();
    CWinApp* self = this;
    g_currentApp.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return g_currentApp.load(); }

HINSTANCE AfxGetInstanceHandle() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE h = g_resourceHandle.load();
    return h ? h : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE h) { g_resourceHandle.store(h); }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    CWnd* main = m_pMainWnd;
    HWND mainHwnd = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(mainHwnd, pMsg)) return TRUE;
    // A message for a window outside the main window (a dialog) is offered
    // to the main window too.
    if (mainHwnd && pMsg->hwnd != mainHwnd && !::IsChild(mainHwnd, pMsg->hwnd) && main->PreTranslateMessage(pMsg))
        return TRUE;
    return FALSE;
}

BOOL CWinApp::PumpMessage() {
    if (!kv::ui::get_message_after_paints(&m_msgCur)) return FALSE;
    if (m_msgCur.message != WM_NULL && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinApp::IsIdleMessage(MSG* pMsg) {
    return pMsg->message != WM_PAINT && pMsg->message != WM_NULL;
}

BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd); frame && frame->m_hWnd) frame->OnIdleUpdateCmdUI();
    }
    return lCount < 1;
}

int CWinApp::Run() {
    BOOL idle = TRUE;
    LONG idleCount = 0;
    // The idle work runs before the screen's next input is taken, even when
    // that input is waiting already (a loaded machine): the input then finds
    // the commands updated as the screen will show them.
    for (;;) {
        while (idle && !kv::ui::work_queued()) {
            if (!OnIdle(idleCount++)) idle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (kv::ui::work_queued());
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate) m_templates.push_back(pTemplate);
}

CDocTemplate* CWinApp::GetDocTemplate(int index) const {
    return (index >= 0 && index < static_cast<int>(m_templates.size())) ? m_templates[static_cast<size_t>(index)]
                                                                         : nullptr;
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    if (m_templates.empty() || !lpszFileName) return nullptr;
    return m_templates.front()->OpenDocumentFile(lpszFileName);
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    // While the application runs its boxes are shown to the person at the
    // screen (unless someone, a test, answers them already).
    struct ScreenBoxes {
        kv::msgbox::Handler previous = kv::msgbox::set_handler(nullptr);
        ScreenBoxes() { kv::msgbox::set_handler(previous ? previous : kv::msgbox::Handler(kv::ui::ScreenMessageBox)); }
        ~ScreenBoxes() { kv::msgbox::set_handler(std::move(previous)); }
    } boxes;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
