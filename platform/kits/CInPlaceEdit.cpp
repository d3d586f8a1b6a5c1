// The editor tells its parent once, guarded against the re-entry that the
// parent's handling (focus moves, repaints) can cause.
#include "kits/CInPlaceEdit.h"

#include "framework/winctrl.h"

IMPLEMENT_DYNAMIC(CInPlaceEdit, CEdit)

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace kv::kits {
namespace {
InPlaceEditFactory& factory_slot() {
    static InPlaceEditFactory f;
    return f;
}
}  // namespace
InPlaceEditFactory set_inplace_edit_factory(InPlaceEditFactory factory) {
    InPlaceEditFactory old = std::move(factory_slot());
    factory_slot() = std::move(factory);
    return old;
}
const InPlaceEditFactory& inplace_edit_factory() { return factory_slot(); }
}  // namespace kv::kits

CInPlaceEdit::CInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                           const CString& sInitText, UINT nFirstChar)
    : m_nRow(nRow), m_nColumn(nColumn), m_sInitText(sInitText), m_bExitOnArrows(nFirstChar != 1) {
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | dwStyle, rect, pParent, nID)) return;
    SetWindowText(sInitText);
    SetFocus();
    switch (nFirstChar) {
    case 1:
    case VK_RETURN:
        SetSel(-1, -1);
        SetSel(sInitText.GetLength(), sInitText.GetLength());
        break;
    case VK_BACK:
        SetSel(sInitText.GetLength(), sInitText.GetLength());
        SendMessage(WM_CHAR, VK_BACK, 0);
        break;
    case 0:
    case VK_TAB:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        SetSel(0, -1);
        break;
    default:
        SetSel(0, -1);
        SendMessage(WM_CHAR, nFirstChar, 0);
        break;
    }
}

CInPlaceEdit::~CInPlaceEdit() = default;

void CInPlaceEdit::PostNcDestroy() { delete this; }

UINT CInPlaceEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

BOOL CInPlaceEdit::PreTranslateMessage(MSG* pMsg) {
    // The keys that end the edit must reach it, not the dialog around.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_TAB)) {
        OnKeyDown(static_cast<UINT>(pMsg->wParam), 1, 0);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const bool arrow = nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN;
    if (nChar == VK_TAB || nChar == VK_RETURN || (arrow && (m_bExitOnArrows || GetKeyState(VK_CONTROL) < 0))) {
        m_nLastChar = nChar;
        EndEdit();
        return;
    }
    if (nChar == VK_ESCAPE) {
        SetWindowText(m_sInitText);
        m_nLastChar = nChar;
        EndEdit();
        return;
    }
    (void)nRepCnt;
    (void)nFlags;
    Default();
}

void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd) {
    Default();
    (void)pNewWnd;
    EndEdit();
}

void CInPlaceEdit::OnClose() { DestroyWindow(); }

void CInPlaceEdit::EndEdit() {
    if (m_bEnding || !m_hWnd) return;
    m_bEnding = true;
    CString text;
    GetWindowText(text);
    GV_DISPINFO di;
    di.hdr.hwndFrom = m_hWnd;
    di.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    di.hdr.code = GVN_ENDLABELEDIT;
    di.item.mask = GVIF_TEXT | GVIF_PARAM;
    di.item.row = m_nRow;
    di.item.col = m_nColumn;
    di.item.strText = text;
    di.item.lParam = static_cast<LPARAM>(m_nLastChar);
    const HWND self = m_hWnd;
    if (CWnd* owner = GetParent()) owner->SendMessage(WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
    // The parent may have closed the editor already while handling it.
    if (::IsWindow(self)) {
        ShowWindow(SW_HIDE);
        PostMessage(WM_CLOSE);
    }
}
