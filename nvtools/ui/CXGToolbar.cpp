#include "ui/CXGToolbar.h"

#include "ui/CKVBaseApp.h"
#include "ui/CKVBaseMainFrame.h"

IMPLEMENT_DYNCREATE(CXGToolbar, CDialogBar)

BEGIN_MESSAGE_MAP(CXGToolbar, CDialogBar)
ON_WM_SIZE()
ON_WM_MOVE()
ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
END_MESSAGE_MAP()

CXGToolbar::CXGToolbar() = default;
CXGToolbar::~CXGToolbar() = default;

BOOL CXGToolbar::PreCreateWindow(CREATESTRUCT& cs) { return CDialogBar::PreCreateWindow(cs); }

void CXGToolbar::ApplyScaling() {}

void CXGToolbar::OnSize(UINT nType, int cx, int cy) {
    CDialogBar::OnSize(nType, cx, cy);
    m_bLayoutPending = 1;
    Invalidate(TRUE);
}

void CXGToolbar::OnMove(int x, int y) { CDialogBar::OnMove(x, y); }

// The bar's own initialisation replaces the framework's: scaling is all it needs.
LRESULT CXGToolbar::OnInitDialog(WPARAM, LPARAM) {
    ApplyScaling();
    return 1;
}

void CXGToolbar::GiveFocus(CWnd* control) {
    if (!control || !control->m_hWnd || !::IsWindow(control->m_hWnd)) return;
    if (::GetFocus() != control->m_hWnd) {
        control->SetFocus();
        return;
    }
    // It has it already: told again, as if it came back to it.
    control->SendMessage(WM_SETFOCUS, 0, 0);
}

CXGToolbar* CXGToolbar::EnterOwner() {
    if (m_pFocusCtrl) return nullptr;
    // A field of this bar takes Enter as its own (moving on to the next one).
    const HWND focus = ::GetFocus();
    if (!focus || (focus != m_hWnd && !::IsChild(m_hWnd, focus))) return nullptr;
    if (::SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) return nullptr;
    CKVBaseApp* app = KVGetApp();
    CKVBaseMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    auto* worker = frame ? dynamic_cast<CXGToolbar*>(frame->GetWorkerToolbar()) : nullptr;
    if (!worker || worker == this || !worker->m_bInitialized || !worker->m_hWnd || !worker->IsWindowVisible())
        return nullptr;
    CWnd* control = worker->m_pFocusCtrl;
    if (!control || !control->GetSafeHwnd()) return nullptr;
    return worker;
}

BOOL CXGToolbar::PreTranslateMessage(MSG* pMsg) {
    if (!m_bInitialized || !pMsg) {
        return CDialogBar::PreTranslateMessage(pMsg);
    }
    // A tap on a button of a bar that has no Enter command of its own (the
    // observation bar's page button, the map's buttons) leaves the keyboard
    // there; Enter still belongs to the tool at work, whose command it runs
    // as if the keyboard had never left it.
    if (pMsg->wParam == VK_RETURN && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP)) {
        if (CXGToolbar* worker = EnterOwner()) {
            worker->m_pFocusCtrl->SetFocus();
            worker->PreTranslateMessage(pMsg);
            return TRUE;
        }
    }
    const bool inFocusCtrl = m_pFocusCtrl && m_pFocusCtrl->GetSafeHwnd() && ::GetFocus() == m_pFocusCtrl->m_hWnd;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        if (inFocusCtrl) {
            SendMessage(WM_COMMAND, MAKEWPARAM(m_nFocusCmd, 0), 0);
            return TRUE;
        }
        if (m_bTab) {
            if (CWnd* next = GetNextDlgTabItem(CWnd::GetFocus())) {
                next->SetFocus();
            }
        }
    } else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
        // A bar is no dialog, so nothing else moves on at Tab: it moves as
        // in a dialog, and leaving a field by Tab reads it as Enter and a
        // tap elsewhere do (its lose-focus handler).
        const HWND focus = ::GetFocus();
        const LRESULT code =
            focus ? ::SendMessage(focus, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(pMsg)) : 0;
        if (focus && ::IsChild(m_hWnd, focus) && !(code & (DLGC_WANTTAB | DLGC_WANTMESSAGE))) {
            if (CWnd* next = GetNextDlgTabItem(CWnd::GetFocus(), GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE)) {
                next->SetFocus();
                if (next->m_hWnd && ::GetFocus() == next->m_hWnd &&
                    (next->SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
                    next->SendMessage(EM_SETSEL, 0, -1);
            }
            return TRUE;
        }
    } else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(m_nEscapeCmd, 0), 0);
    } else if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_RETURN) {
        if (inFocusCtrl) {
            return TRUE;
        }
        // The dialog keyboard knows Tab; hand-held keypads send Enter.
        pMsg->wParam = VK_TAB;
    }
    return CDialogBar::PreTranslateMessage(pMsg);
}
