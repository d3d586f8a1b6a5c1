/*
 * Runs one grid cell edit from the starting key to the report of the final text. The registered
 * factory builds the editor, and the constructor shows the text, takes the focus and replays the
 * key that began the edit. Exit keys go through Leave, which only moves the focus; the resulting
 * focus loss calls EndEdit, which notifies the owner and posts the close that destroys window and
 * object.
 */
#include "ui/CInPlaceEditEx.h"

#include <algorithm>

#include "framework/CDC.h"
#include "ui/WindowFont.h"

namespace {
// One cell edit ends at a time, whichever editor's focus loss starts it.
bool s_ending = false;

// Cells with an entry mode are edited with this editor from the moment the
// library is loaded.
const bool s_registered = (CInPlaceEditEx::Register(), true);
}  // namespace

BEGIN_MESSAGE_MAP(CInPlaceEditEx, CEditEx)
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

void CInPlaceEditEx::Register() {
    kv::kits::set_inplace_edit_factory([](CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int column,
                                          const CString& text, UINT firstChar, int mode) -> CWnd* {
        auto* editor = new CInPlaceEditEx(parent, rect, style, id, row, column, text, firstChar);
        // The constructor cannot return a failure, so a missing window handle is the sign that
        // Create failed. Such an object has no window whose end would delete it, hence the delete
        // here.
        if (!editor->GetSafeHwnd()) {
            delete editor;
            return nullptr;
        }
        editor->Init(static_cast<UINT>(mode), parent);
        return editor;
    });
}

CInPlaceEditEx::CInPlaceEditEx(CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int column,
                               const CString& text, UINT firstChar)
    : m_nRow(row), m_nColumn(column), m_sInitText(text), m_bExitOnArrows(firstChar != 1), m_Rect(rect) {
    (void)s_registered;
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | style, rect, parent, id)) {
        return;
    }
    if (HFONT font = kv::nvui::GetWindowFont(parent)) {
        kv::nvui::SetWindowFont(this, font, FALSE);
    }
    SetWindowText(text);
    SetFocus();
    const int end = text.GetLength();
    // The starting key decides the selection. A tap or Enter puts the caret at the end; Backspace
    // does too and then removes the last character, so "12.5" opens as "12.". Navigation keys, Tab
    // and Space select everything and are not typed. Any other character is sent after selecting
    // all, so it replaces the old text.
    switch (firstChar) {
    case 1:
    case VK_RETURN:
        SetSel(end, end);
        break;
    case VK_BACK:
        SetSel(end, end);
        SendMessage(WM_CHAR, VK_BACK, 0);
        break;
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
        SendMessage(firstChar > 127 ? WM_IME_CHAR : WM_CHAR, firstChar, 0);
        break;
    }
}

CInPlaceEditEx::~CInPlaceEditEx() = default;

void CInPlaceEditEx::PostNcDestroy() { delete this; }

UINT CInPlaceEditEx::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CInPlaceEditEx::OnClose() { DestroyWindow(); }

void CInPlaceEditEx::Leave(UINT key) {
    // The key has to be stored before the focus moves: SetFocus runs OnKillFocus and EndEdit
    // before it returns, and EndEdit passes this key to the owner in lParam.
    m_nLastChar = key;
    if (CWnd* grid = GetParent()) {
        grid->SetFocus();
    } else {
        EndEdit();
    }
}

BOOL CInPlaceEditEx::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_SYSCHAR) {
        return TRUE;
    }
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        switch (key) {
        case VK_TAB:
        case VK_RETURN:
            Leave(key);
            return TRUE;
        case VK_ESCAPE:
            // The notification always carries the window's text, so cancelling means putting the
            // initial text back before the edit ends.
            SetWindowText(m_sInitText);
            Leave(key);
            return TRUE;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // An edit started by a key leaves on arrows and page keys; one started by a tap keeps
            // them for the caret unless Ctrl is held.
            if (m_bExitOnArrows || ::GetKeyState(VK_CONTROL) < 0) {
                Leave(key);
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CEditEx::PreTranslateMessage(pMsg);
}

// Typing past the cell widens the editor to the text, up to the grid's edge.
void CInPlaceEditEx::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CEditEx::OnChar(nChar, nRepCnt, nFlags);
    CWnd* grid = GetParent();
    // The base handler runs first and may have ended the window, so the handle is checked again
    // before measuring.
    if (!GetSafeHwnd() || !grid) {
        return;
    }
    CString text;
    GetWindowText(text);
    text += L"  ";
    CSize extent;
    {
        CClientDC dc(this);
        HGDIOBJ old = nullptr;
        if (HFONT font = kv::nvui::GetWindowFont(this)) {
            old = dc.SelectObject(static_cast<HGDIOBJ>(font));
        }
        extent = dc.GetTextExtent(text);
        if (old) {
            dc.SelectObject(old);
        }
    }
    CRect mine;
    GetWindowRect(&mine);
    grid->ScreenToClient(&mine);
    CRect gridClient;
    grid->GetClientRect(&gridClient);
    // Only widens, never narrows. With the left edge at 100, a text 80 wide and the grid ending at
    // 160, wanted is min(180, 160) = 160, and an editor ending at 150 grows to 160.
    const int wanted = std::min<int>(mine.left + extent.cx, gridClient.right);
    if (wanted > mine.right) {
        mine.right = wanted;
        MoveWindow(&mine);
    }
}

void CInPlaceEditEx::OnKillFocus(CWnd* pNewWnd) {
    CEditEx::OnKillFocus(pNewWnd);
    // The field's own calculator, keypad or menu has the focus for a moment:
    // the cell edit goes on.
    if (m_bClickActive) {
        return;
    }
    EndEdit();
}

void CInPlaceEditEx::EndEdit() {
    // The owner may move the focus while it handles the notification, which would lead back here;
    // the flag stops a second report.
    if (s_ending || !m_hWnd) {
        return;
    }
    s_ending = true;
    CString text;
    GetWindowTextW(text);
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
    CWnd* owner = GetOwner();
    if (!owner) {
        owner = GetParent();
    }
    if (owner) {
        owner->SendMessage(WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
    }
    // The owner may already have destroyed the window, and this object with it, so the saved
    // handle is tested rather than a member. Closing is posted so that the window outlives the
    // focus handler still running on it.
    if (::IsWindow(self)) {
        PostMessage(WM_CLOSE);
    }
    s_ending = false;
}
