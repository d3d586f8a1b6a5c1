#include "framework/CDialog.h"

#include "framework/CWinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {
INT_PTR CALLBACK FrameworkDlgProc(HWND, UINT, WPARAM, LPARAM) {
    // Everything goes through the dialog object's message map first; the
    // dialog manager keeps its own defaults.
    return FALSE;
}
}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
    if (lpszTemplateName && !IS_INTRESOURCE(lpszTemplateName)) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName.c_str();
    } else {
        m_lpszTemplateName = lpszTemplateName;
    }
}

CDialog::~CDialog() = default;

UINT CDialog::GetTemplateID() const {
    return (m_lpszTemplateName && IS_INTRESOURCE(m_lpszTemplateName))
               ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName))
               : 0;
}

const kv::ui::DialogTemplate* CDialog::FindTemplate() const {
    if (m_lpDialogTemplate) return m_lpDialogTemplate;
    if (!m_lpszTemplateName) return nullptr;
    return kv::ui::find_dialog_template(AfxGetResourceHandle(), m_lpszTemplateName);
}

BOOL CDialog::CreateFromTemplate(const kv::ui::DialogTemplate& t, HWND hWndParent) {
    if (m_hWnd) return FALSE;
    HookNextCreate();
    HWND h = kv::ui::create_dialog(AfxGetResourceHandle(), t, hWndParent, &FrameworkDlgProc, 0);
    CancelNextCreate();
    return h != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    if (lpszTemplateName && !IS_INTRESOURCE(lpszTemplateName)) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName.c_str();
    } else {
        m_lpszTemplateName = lpszTemplateName;
    }
    if (pParentWnd) m_pParentWnd = pParentWnd;
    const kv::ui::DialogTemplate* t = FindTemplate();
    if (!t) return FALSE;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateFromTemplate(*t, parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(const kv::ui::DialogTemplate& t, CWnd* pParentWnd) {
    if (pParentWnd) m_pParentWnd = pParentWnd;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateFromTemplate(t, parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::InitModalIndirect(const kv::ui::DialogTemplate* t, CWnd* pParentWnd) {
    m_lpDialogTemplate = t;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    return t != nullptr;
}

HWND CDialog::PreModal() {
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND h = parent ? parent->m_hWnd : nullptr;
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return h;
}

INT_PTR CDialog::DoModal() {
    const kv::ui::DialogTemplate* t = FindTemplate();
    if (!t) return -1;
    HWND owner = PreModal();
    // However the run ends (a handler may throw), the owner is enabled again
    // and the window is gone.
    struct Restore {
        CDialog* dlg;
        HWND owner;
        bool enableOwner = false;
        ~Restore() {
            if (dlg->m_hWnd) {
                ::SetWindowPos(dlg->m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
            }
            if (enableOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
            if (owner && ::IsWindow(owner) && dlg->m_hWnd && ::GetActiveWindow() == dlg->m_hWnd)
                ::SetActiveWindow(owner);
            if (dlg->m_hWnd) dlg->DestroyWindow();
        }
    } restore{this, owner};
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        restore.enableOwner = true;
    }
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    if (!CreateFromTemplate(*t, owner)) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        return -1;
    }
    if (m_nFlags & WF_CONTINUEMODAL) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        RunModalLoop(0);
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
    if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || !pMsg) return FALSE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

void CDialog::NextDlgCtrl() const {
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next) ::SetFocus(next);
}
void CDialog::PrevDlgCtrl() const {
    HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (prev) ::SetFocus(prev);
}
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl || !pWndCtrl->m_hWnd) return;
    ::SetFocus(pWndCtrl->m_hWnd);
    if (::IsWindow(pWndCtrl->m_hWnd) && (::SendMessage(pWndCtrl->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        ::SendMessage(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}
void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }
