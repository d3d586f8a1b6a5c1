#include "app/mainframe/MainFrame.h"

#include <new>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/rawdata/RawToolbar.h"
#include "app/tsui/T2DialogBar.h"
#include "os/power.h"

IMPLEMENT_DYNCREATE(CMainFrame, CKVBaseMainFrame)

static const UINT WM_T2_SCANPROGRESS = RegisterWindowMessage(L"T2_ScanProgress");

BEGIN_MESSAGE_MAP(CMainFrame, CKVBaseMainFrame)
ON_WM_CREATE()
ON_MESSAGE(CMainFrame::WM_POWER_NOTIFICATION, OnPowerMessage)
ON_REGISTERED_MESSAGE(WM_T2_SCANPROGRESS, OnScanProgress)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // The listener posts to this window: it stops before the bars go.
    m_powerThread.reset();
    delete m_pT2DialogBar;
    if (m_pRawEditorBar && m_pRawEditorBar->m_hWnd)
        m_pRawEditorBar->DestroyWindow();
    delete m_pRawEditorBar;
}

CRawToolbar* CMainFrame::GetRawEditorBar()
{
    if (!m_pRawEditorBar)
        m_pRawEditorBar = new (std::nothrow) CRawToolbar();
    return m_pRawEditorBar;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CKVBaseMainFrame::OnCreate(lpcs) == -1)
        return -1;
    // The application lays out for the screen the frame really has.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp())) {
        CRect r;
        GetWindowRect(&r);
        app->SetScreenSize(r.Width(), r.Height());
    }
    // The instrument bar exists for the frame's whole life; it is shown by
    // the measuring modes.
    m_pT2DialogBar = new CT2DialogBar();
    if (!m_pT2DialogBar->Create(this)) {
        delete m_pT2DialogBar;
        m_pT2DialogBar = nullptr;
    }
    // The listener only posts; suspend and resume run here, on the
    // user-interface thread.
    const HWND hwnd = m_hWnd;
    m_powerThread = std::make_unique<kv::os::PowerNotifications>(
        [hwnd](DWORD kind, DWORD flags) { ::PostMessage(hwnd, WM_POWER_NOTIFICATION, kind, flags); });
    return 0;
}

void CMainFrame::RefitWindow()
{
    if (!m_hWnd)
        return;
    CRect r;
    GetWindowRect(&r);
    MoveWindow(&r, TRUE);
    SetWindowPos(&CWnd::wndTop, r.left, r.top, r.Width(), r.Height(), SWP_NOMOVE);
}

CView* CMainFrame::GetMapView() const
{
    if (CView* view = GetActiveView())
        return view;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CDocument* doc = app ? app->GetDocument() : nullptr;
    if (!doc)
        return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? doc->GetNextView(pos) : nullptr;
}

LRESULT CMainFrame::OnPowerMessage(WPARAM kind, LPARAM flags)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    // The system holds its sleep until the suspend was noted here.
    struct Release {
        kv::os::PowerNotifications* thread;
        ~Release()
        {
            if (thread)
                thread->SuspendHandled();
        }
    } release{kind == PBT_TRANSITION ? m_powerThread.get() : nullptr};
    if (!app)
        return 0;
    // The new state's flags may carry further state bits beside the suspend
    // one (a password on wake, say); such a suspend is still a suspend, and
    // missing it would leave the instrument unconnected after the resume.
    if (kind == PBT_TRANSITION && (static_cast<DWORD>(flags) & POWER_STATE_SUSPEND) != 0)
        app->OnPowerSuspend(static_cast<UINT>(kind), static_cast<UINT>(flags));
    else if (kind == PBT_RESUME && flags == 0)
        app->OnPowerResume();
    return 0;
}

LRESULT CMainFrame::OnScanProgress(WPARAM, LPARAM)
{
    m_scanSubject.Notify();
    return 0;
}
