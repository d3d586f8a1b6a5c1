/*
 * Keeps a frame window's bars and view laid out in its client area and routes commands between
 * them. Frame and bar point at each other through the frame's list and the bar's m_pDockSite, and
 * the link is cut from whichever side goes first. Delayed shows and layouts are only recorded;
 * OnIdleUpdateCmdUI applies them together, then refreshes the controls of visible bars. The view
 * is made while the frame's own window is being created, from a context that Create leaves in a
 * member for OnCreate, and it becomes active later, in InitialUpdateFrame.
 */
#include "framework/CFrameWnd.h"

#include <algorithm>

#include "framework/CDocument.h"
#include "framework/CWinApp.h"
#include "framework/canvas.h"

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() = default;

// The frame's list holds plain pointers, so a bar must leave it before its memory goes. After
// PostNcDestroy m_pDockSite is null and this does nothing.
CControlBar::~CControlBar() {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
    CRect r;
    if (m_hWnd) GetWindowRect(&r);
    return r.Size();
}

void CControlBar::DelayShow(BOOL bShow) {
    m_nPendingShow = bShow ? 1 : 0;
    if (m_pDockSite) m_pDockSite->DelayRecalcLayout();
}

// A pending request outranks the window's real state: after DelayShow(FALSE) this answers FALSE
// although the bar stays on screen until the next idle pass.
BOOL CControlBar::IsVisible() const {
    if (m_nPendingShow >= 0) return m_nPendingShow == 1;
    return m_hWnd && (GetStyle() & WS_VISIBLE);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Leaving the list also marks a layout, so the bar's space is given back at the next idle pass.
// Unlike a frame, the bar object is not deleted here.
void CControlBar::PostNcDestroy() {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

namespace {
INT_PTR CALLBACK BarDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
    if (m_hWnd || !pParentWnd || !pParentWnd->m_hWnd) return FALSE;
    const kv::ui::DialogTemplate* found = kv::ui::find_dialog_template(AfxGetResourceHandle(), lpszTemplateName);
    if (!found) return FALSE;
    // A copy, because the style bits changed below belong to this bar alone and not to the
    // template that was found.
    kv::ui::DialogTemplate t = *found;
    const bool visible = (nStyle & WS_VISIBLE) != 0;
    // WS_VISIBLE is dropped so that the bar stays hidden until it has its id and its place in the
    // frame's list; the ShowWindow below honours the caller's wish.
    t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD;
    // Only bar bits are kept: WS_VISIBLE | CBRS_TOP leaves 0x2800, the top edge (0x2000) plus the
    // bottom border (0x0800).
    m_dwStyle = nStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED |
                          CBRS_SIZE_DYNAMIC | CBRS_FLOAT_MULTI);
    m_sizeDefault = CSize(t.cx, t.cy);
    HookNextCreate();
    HWND h = kv::ui::create_dialog(AfxGetResourceHandle(), t, pParentWnd->m_hWnd, &BarDlgProc, 0);
    CancelNextCreate();
    if (!h) return FALSE;
    SetDlgCtrlID(static_cast<int>(nID));
    // With a parent that is not a CFrameWnd the bar is still created, but m_pDockSite stays null
    // and no frame lays it out.
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) frame->AddControlBar(this);
    if (visible) ShowWindow(SW_SHOWNA);
    if (m_pDockSite) m_pDockSite->DelayRecalcLayout();
    return TRUE;
}

// The template's size, not the window's: the frame stretches the bar along its edge, and that must
// not change the size asked for at the next layout.
CSize CDialogBar::CalcFixedLayout(BOOL, BOOL) { return m_sizeDefault; }

namespace {
// The bar's own handlers first, then the frame's: a bar that handles a
// command of its controls also keeps its button states.
class BarThenFrame : public CCmdTarget {
public:
    BarThenFrame(CDialogBar* bar, CCmdTarget* frame) : m_bar(bar), m_frame(frame) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (m_bar->CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
        return m_frame ? m_frame->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
    }

private:
    CDialogBar* m_bar;
    CCmdTarget* m_frame;
};
}  // namespace

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pFrame, BOOL bDisableIfNoHndler) {
    BarThenFrame target(this, pFrame);
    CCmdTarget* pTarget = &target;
    std::vector<HWND> kids;
    // The handles are gathered first because an update handler may destroy or reorder controls;
    // the IsWindow test below then skips those that are gone.
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    for (HWND c : kids) {
        if (!::IsWindow(c)) continue;
        const int id = ::GetDlgCtrlID(c);
        if (id == 0 || id == IDC_STATIC || id == 0xFFFF) continue;
        CCmdUI state;
        state.m_nID = static_cast<UINT>(id);
        state.m_pOther = CWnd::FromHandle(c);
        // Only push buttons are disabled for want of a handler. An edit box or list without an
        // update handler stays usable.
        const bool pushButton =
            (::SendMessage(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
        state.DoUpdate(pTarget, bDisableIfNoHndler && pushButton);
    }
}

LRESULT CDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    CFrameWnd* frame = m_pDockSite;
    if (frame && frame->m_hWnd) {
        if (message == WM_COMMAND) {
            // A null lParam means the command came from a menu or accelerator, not a control, so
            // it is sent as CN_COMMAND; otherwise the high word is the control's notification
            // code.
            const int code = reinterpret_cast<HWND>(lParam) ? HIWORD(wParam) : CN_COMMAND;
            if (frame->OnCmdMsg(LOWORD(wParam), code, nullptr, nullptr)) return 0;
        } else if (message == WM_NOTIFY && lParam) {
            auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
            AFX_NOTIFY notify{&result, nmhdr};
            // The code goes in the low word and WM_NOTIFY in the high word, so it cannot be
            // mistaken for a WM_COMMAND code: NM_CLICK (-2) becomes 0x004EFFFE. The handler's
            // answer comes back through notify into result.
            if (frame->OnCmdMsg(static_cast<UINT>(nmhdr->idFrom),
                                static_cast<int>(MAKELONG(nmhdr->code & 0xFFFF, WM_NOTIFY)), &notify, nullptr))
                return result;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

// Bars may outlive the frame. Their back pointers are cleared directly, since RemoveControlBar
// would change the list during the loop, and their destructors then do not call a dead frame.
CFrameWnd::~CFrameWnd() {
    for (CControlBar* bar : m_listControlBars) bar->m_pDockSite = nullptr;
    m_listControlBars.clear();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, CCreateContext* pContext) {
    int x, y, cx, cy;
    if (rect.left == CW_USEDEFAULT) {
        const SIZE s = kv::ui::screen_size();
        x = 0;
        y = 0;
        cx = s.cx;
        cy = s.cy;
    } else {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    // Must be set before CreateEx, because WM_CREATE arrives inside that call and OnCreate takes
    // the context from here.
    m_pCreatingContext = pContext;
    const BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~FWS_ADDTOTITLE, x, y, cx, cy,
                             pParentWnd ? pParentWnd->m_hWnd : nullptr, 0, pContext);
    return ok;
}

BOOL CFrameWnd::LoadFrame(UINT, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    CWinApp* app = AfxGetApp();
    LPCTSTR title = (app && app->m_pszAppName) ? app->m_pszAppName : L"";
    return Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext);
}

// Returning -1 makes Windows abandon the window, so a view that cannot be made fails the whole
// frame. The context pointer is taken and cleared first, so it is not kept beyond its one use.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    CCreateContext* context = m_pCreatingContext;
    m_pCreatingContext = nullptr;
    if (!OnCreateClient(lpcs, context)) return -1;
    return 0;
}

// A frame created without a context or view class simply has no view, which counts as success.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass) return nullptr;
    CObject* made = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(made);
    if (!view) {
        delete made;
        return nullptr;
    }
    CRect r;
    GetClientRect(&r);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, nID, pContext)) {
        // A view whose window was never made did not delete itself.
        if (!view->m_hWnd) delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (old == pViewNew) return;
    // Stored before the notifications, so a handler that calls GetActiveView already sees the new
    // view. The old view is told first, then the new one.
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old) old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    CView* first = nullptr;
    if (!m_pViewActive) {
        if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)))) {
            first = view;
            // Set without notice: the view has not had its initial update yet. OnActivateView
            // follows below, and only if the frame is shown and this view is still the active one.
            SetActiveView(view, FALSE);
        }
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (!m_hWnd) return;
    RecalcLayout();
    if (bMakeVisible) {
        ActivateFrame();
        // The pane made active here learns it once the frame shows, as views
        // expect of a new frame.
        if (m_hWnd && first && m_pViewActive == first) first->OnActivateView(TRUE, first, first);
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
    if (!m_hWnd) return;
    BringWindowToTop();
    ::SetActiveWindow(m_hWnd);
    // Focus comes last, because activating the frame would otherwise leave the keyboard with the
    // frame itself.
    if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    if (!pBar || std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) != m_listControlBars.end())
        return;
    m_listControlBars.push_back(pBar);
    pBar->m_pDockSite = this;
}

// Harmless for a bar that is not in the list. The layout is delayed rather than run here, since
// the caller may be a bar in the middle of its destruction.
void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
    if (m_hWnd) DelayRecalcLayout();
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
    if (!pBar) return;
    AddControlBar(pBar);
    const DWORD edge = nDockBarID & CBRS_ALIGN_ANY;
    // An edge of 0 keeps the bar's own edge. Otherwise only the edge bits change: 0x2800 docked
    // with CBRS_ALIGN_LEFT becomes 0x1800, its border bits untouched.
    if (edge) pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | edge;
    DelayRecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar) return;
    if (bDelay) {
        pBar->DelayShow(bShow);
        DelayRecalcLayout();
    } else {
        // Cancels any earlier delayed request, which would otherwise undo this change at the next
        // idle pass.
        pBar->m_nPendingShow = -1;
        if (pBar->m_hWnd) pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
        RecalcLayout();
    }
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
    return nullptr;
}

void CFrameWnd::DelayRecalcLayout(BOOL) { m_bLayoutPending = true; }

void CFrameWnd::RecalcLayout(BOOL) {
    // Cleared before any bar moves, so a layout asked for during the moves is kept for the next
    // idle pass.
    m_bLayoutPending = false;
    if (!m_hWnd) return;
    CRect r;
    GetClientRect(&r);
    // Copy: a bar's move may make it change the list.
    const std::vector<CControlBar*> bars = m_listControlBars;
    // Each bar cuts its strip from what earlier bars left. In an 800x600 client area, a 40-high
    // top bar takes (0,0)-(800,40), then a 100-wide left bar takes (0,40)-(100,600), and the view
    // gets (100,40)-(800,600). In the other order the left bar would have the full height.
    for (CControlBar* bar : bars) {
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        const DWORD edge = bar->m_dwStyle & CBRS_ALIGN_ANY;
        const bool horz = (edge & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
        const CSize size = bar->CalcFixedLayout(FALSE, horz);
        CRect place;
        if (edge & CBRS_ALIGN_TOP) {
            // Clamped so the remaining area never turns inside out: with 30 pixels left, a 40-high
            // bar gets 30 and the view a height of 0.
            place.SetRect(r.left, r.top, r.right, std::min(r.bottom, r.top + size.cy));
            r.top = place.bottom;
        } else if (edge & CBRS_ALIGN_BOTTOM) {
            place.SetRect(r.left, std::max(r.top, r.bottom - size.cy), r.right, r.bottom);
            r.bottom = place.top;
        } else if (edge & CBRS_ALIGN_LEFT) {
            place.SetRect(r.left, r.top, std::min(r.right, r.left + size.cx), r.bottom);
            r.left = place.right;
        } else if (edge & CBRS_ALIGN_RIGHT) {
            place.SetRect(std::max(r.left, r.right - size.cx), r.top, r.right, r.bottom);
            r.right = place.left;
        } else {
            continue;  // not docked: left where it is
        }
        if (::IsWindow(bar->m_hWnd)) bar->MoveWindow(&place, TRUE);
    }
    m_rectView = r;
    // Found by child id rather than through m_pViewActive, so the view is placed even before it is
    // made active.
    if (HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)) ::MoveWindow(view, r.left, r.top, r.Width(), r.Height(), TRUE);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (!m_hWnd) return;
    bool layout = m_bLayoutPending;
    const std::vector<CControlBar*> bars = m_listControlBars;
    for (CControlBar* bar : bars) {
        if (bar->m_nPendingShow < 0) continue;
        const int show = bar->m_nPendingShow;
        // Reset before ShowWindow, so a new request made while the bar is being shown or hidden
        // waits for the next pass instead of being lost.
        bar->m_nPendingShow = -1;
        if (bar->m_hWnd) bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
        layout = true;
    }
    if (layout) RecalcLayout();
    // A fresh copy of the list, since the shows and the layout above may have added or removed
    // bars.
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars)) {
        if (bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE)) bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active view (and its document) first, then the frame, then the
    // application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    // Nothing may touch the frame after OnCloseDocument, which can delete it; hence the immediate
    // return.
    if (doc) {
        // The document closes with its last frame (and this frame with it).
        doc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // WM_DESTROY reaches the frame before its children are destroyed, so from here on commands are
    // no longer routed to a view that is about to go.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM, LPARAM) { return 0; }

// The flag is written before the delete because the pointer to it lives in the frame. The bool
// must be outside the frame, so that a caller can test it after a call that may have destroyed the
// window.
void CFrameWnd::PostNcDestroy() {
    // Frames are made on the heap and go with their window.
    if (m_pDeletedFlag) *m_pDeletedFlag = true;
    delete this;
}
