#include "ui/CXGToolbar.h"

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

BOOL CXGToolbar::PreTranslateMessage(MSG* pMsg) {
    if (!m_bInitialized || !pMsg) {
        return CDialogBar::PreTranslateMessage(pMsg);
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
