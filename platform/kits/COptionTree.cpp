// The tree draws every row itself; only an entry being edited has a window
// of its own. Taps are taken on release, so a drag scrolls instead; a
// vertical bar shows while the rows do not all fit, so that the rows below
// are seen to be there, and scrolls by taps and the wheel.
#include "kits/COptionTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <functional>

#include "framework/CDC.h"
#include "framework/control_bars.h"
#include "framework/winctrl.h"
#include "kits/CInPlaceEdit.h"

namespace {
const UINT g_updateMessage = RegisterWindowMessage(OT_UPDATE_MESSAGE);
const UINT g_retireMessage = RegisterWindowMessage(L"OptionTreeRetireChooser");
constexpr UINT kEditorId = 1001;
constexpr UINT kChooserId = 1002;
constexpr int kDragSlop = 8;  // pixels a press may move and still be a tap
constexpr int kBox = 22;      // check box side, pixels

// Whole-text number scan in the "C" rules (wcstod ignores the locale's
// decimal comma only under "C", which the program keeps for LC_NUMERIC).
// Only a plain decimal number is one: "0x1A", "inf" or "nan" is refused.
bool plain_number_text(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (!std::iswspace(c) && !(c >= L'0' && c <= L'9') && !std::wcschr(L"+-.eE", c)) return false;
    }
    return true;
}

bool scan_double(const CString& text, double& value) {
    if (!plain_number_text(text)) return false;
    const wchar_t* s = text;
    while (*s && std::iswspace(*s)) ++s;
    wchar_t* end = nullptr;
    const double v = std::wcstod(s, &end);
    if (end == s) return false;
    while (*end && std::iswspace(*end)) ++end;
    if (*end || !std::isfinite(v)) return false;
    value = v;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------
COptionTreeItem::COptionTreeItem() = default;
COptionTreeItem::~COptionTreeItem() = default;

void COptionTreeItem::Changed() {
    if (m_pTree && m_pTree->m_hWnd) m_pTree->Invalidate(FALSE);
}

BOOL COptionTreeItemStatic::CreateStaticItem(DWORD) { return TRUE; }
void COptionTreeItemStatic::SetStaticText(LPCTSTR lpszText) {
    m_strText = lpszText ? lpszText : L"";
    Changed();
}

BOOL COptionTreeItemEdit::CreateEditItem(DWORD dwOptions, DWORD dwAddStyle) {
    m_dwOptions = dwOptions;
    m_dwAddStyle = dwAddStyle;
    return TRUE;
}

CString COptionTreeItemEdit::Filter(const CString& text) const {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        wchar_t c = text[i];
        // A numerical entry keeps what was typed: a comma, a second point or
        // a letter dropped would turn "2,5" into 25; its reader refuses it.
        if (m_dwOptions & OT_EDIT_UPPERCASE) c = static_cast<wchar_t>(std::towupper(c));
        out += c;
    }
    return out;
}

void COptionTreeItemEdit::SetWindowText(LPCTSTR lpszText) {
    m_strText = Filter(lpszText ? lpszText : L"");
    Changed();
}

BOOL COptionTreeItemEdit::GetEditDouble(double& dValue) const {
    dValue = 0;
    return scan_double(m_strText, dValue) ? TRUE : FALSE;
}

BOOL COptionTreeItemEdit::GetEditInt(int& nValue) const {
    nValue = 0;
    const wchar_t* s = m_strText;
    while (*s && std::iswspace(*s)) ++s;
    if (!*s || !(std::iswdigit(*s) || *s == L'-' || *s == L'+')) return FALSE;
    wchar_t* end = nullptr;
    const long v = std::wcstol(s, &end, 10);
    while (end && *end && std::iswspace(*end)) ++end;
    // The whole text: "12a" is no 12.
    if (end == s || (end && *end) || v < INT_MIN || v > INT_MAX) return FALSE;
    nValue = static_cast<int>(v);
    return TRUE;
}

CString COptionTreeItemEdit::GetDisplayText() const {
    if (m_dwOptions & OT_EDIT_PASSWORD) return CString(L'*', m_strText.GetLength());
    return m_strText;
}

BOOL COptionTreeItemComboBox::CreateComboItem(DWORD) { return TRUE; }
int COptionTreeItemComboBox::AddString(LPCTSTR lpszText) { return AddString(lpszText, 0); }
int COptionTreeItemComboBox::AddString(LPCTSTR lpszText, DWORD_PTR dwData) {
    m_lines.push_back(Line{lpszText ? lpszText : L"", dwData});
    return GetCount() - 1;
}
void COptionTreeItemComboBox::ResetContent() {
    m_lines.clear();
    m_nCurSel = -1;
    Changed();
}
int COptionTreeItemComboBox::SetItemData(int nIndex, DWORD_PTR dwData) {
    if (nIndex < 0 || nIndex >= GetCount()) return CB_ERR;
    m_lines[static_cast<size_t>(nIndex)].data = dwData;
    return 0;
}
DWORD_PTR COptionTreeItemComboBox::GetItemData(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return static_cast<DWORD_PTR>(CB_ERR);
    return m_lines[static_cast<size_t>(nIndex)].data;
}
CString COptionTreeItemComboBox::GetLBText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return CString();
    return m_lines[static_cast<size_t>(nIndex)].text;
}
int COptionTreeItemComboBox::SetCurSel(int nSelect) {
    if (nSelect < -1 || nSelect >= GetCount()) return CB_ERR;
    m_nCurSel = nSelect;
    Changed();
    return nSelect;
}
int COptionTreeItemComboBox::SelectByData(DWORD_PTR dwData) {
    for (int i = 0; i < GetCount(); ++i)
        if (m_lines[static_cast<size_t>(i)].data == dwData) return SetCurSel(i);
    SetCurSel(-1);
    return CB_ERR;
}
DWORD_PTR COptionTreeItemComboBox::GetSelectedData(DWORD_PTR dwDefault) const {
    return m_nCurSel >= 0 ? m_lines[static_cast<size_t>(m_nCurSel)].data : dwDefault;
}
int COptionTreeItemComboBox::FindStringExact(LPCTSTR lpszText) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_lines[static_cast<size_t>(i)].text == lpszText) return i;
    return CB_ERR;
}
CString COptionTreeItemComboBox::GetDisplayText() const { return GetLBText(m_nCurSel); }

BOOL COptionTreeItemCheckBox::CreateCheckBoxItem(DWORD) { return TRUE; }
void COptionTreeItemCheckBox::SetCheck(BOOL bCheck) {
    m_bCheck = bCheck ? TRUE : FALSE;
    Changed();
}
void COptionTreeItemCheckBox::SetCheckText(LPCTSTR lpszChecked, LPCTSTR lpszUnchecked) {
    m_strChecked = lpszChecked ? lpszChecked : L"";
    m_strUnchecked = lpszUnchecked ? lpszUnchecked : L"";
    Changed();
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(COptionTree, CWnd)

BEGIN_MESSAGE_MAP(COptionTree, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_REGISTERED_MESSAGE(g_updateMessage, OnUpdateMessage)
    ON_REGISTERED_MESSAGE(g_retireMessage, OnRetireChooser)
END_MESSAGE_MAP()

COptionTree::COptionTree() = default;

COptionTree::~COptionTree() {
    if (m_hWnd) DestroyWindow();
    DeleteAllItems();
    m_drop.Retire();
}

UINT COptionTree::UpdateMessage() { return g_updateMessage; }

BOOL COptionTree::Create(DWORD dwStyle, const RECT& rcRect, CWnd* pParentWnd, DWORD, UINT nID) {
    // A tab stop: keys move between the rows and open their values.
    if (!CWnd::Create(nullptr, L"", dwStyle | WS_CHILD | WS_TABSTOP, rcRect, pParentWnd, nID)) return FALSE;
    Layout();
    return TRUE;
}

COptionTreeItem* COptionTree::InsertItem(COptionTreeItem* pItem, COptionTreeItem* pParent) {
    if (!pItem) return nullptr;
    if (pParent && !Contains(pParent)) pParent = nullptr;
    pItem->m_pTree = this;
    pItem->m_pParent = pParent;
    (pParent ? pParent->m_children : m_roots).push_back(pItem);
    Layout();
    return pItem;
}

bool COptionTree::Contains(const COptionTreeItem* pItem) const {
    if (!pItem) return false;
    std::function<bool(const std::vector<COptionTreeItem*>&)> in = [&](const std::vector<COptionTreeItem*>& v) {
        for (const COptionTreeItem* i : v)
            if (i == pItem || in(i->m_children)) return true;
        return false;
    };
    return in(m_roots);
}

void COptionTree::DeleteItem(COptionTreeItem* pItem) {
    for (COptionTreeItem* c : pItem->m_children) DeleteItem(c);
    delete pItem;
}

void COptionTree::DeleteAllItems() {
    // An open editor ends without committing into an item that is gone.
    m_pEditing = nullptr;
    if (m_hEditor && ::IsWindow(m_hEditor)) ::DestroyWindow(m_hEditor);
    m_hEditor = nullptr;
    m_drop.Cancel();
    CloseDrop();
    m_pFocused = nullptr;
    std::vector<COptionTreeItem*> roots;
    roots.swap(m_roots);
    for (COptionTreeItem* r : roots) DeleteItem(r);
    m_rows.clear();
    m_nScroll = 0;
    if (m_hWnd) Invalidate(FALSE);
}

void COptionTree::ExpandAllItems() {
    std::function<void(std::vector<COptionTreeItem*>&)> walk = [&](std::vector<COptionTreeItem*>& v) {
        for (COptionTreeItem* i : v) {
            i->m_bExpanded = TRUE;
            walk(i->m_children);
        }
    };
    walk(m_roots);
    Layout();
}

void COptionTree::CollapseAllItems() {
    std::function<void(std::vector<COptionTreeItem*>&)> walk = [&](std::vector<COptionTreeItem*>& v) {
        for (COptionTreeItem* i : v) {
            i->m_bExpanded = FALSE;
            walk(i->m_children);
        }
    };
    walk(m_roots);
    Layout();
}

void COptionTree::Layout() {
    m_rows.clear();
    std::function<void(const std::vector<COptionTreeItem*>&)> walk = [&](const std::vector<COptionTreeItem*>& v) {
        for (COptionTreeItem* i : v) {
            if (i->m_bHidden) continue;
            m_rows.push_back(i);
            if (i->m_bExpanded) walk(i->m_children);
        }
    };
    walk(m_roots);
    if (m_pDropped && std::find(m_rows.begin(), m_rows.end(), m_pDropped) == m_rows.end()) {
        m_drop.Cancel();
        CloseDrop();
    }
    ScrollTo(m_nScroll);
    if (m_hWnd) Invalidate(FALSE);
}

void COptionTree::ScrollTo(int y) {
    using kv::ui::ctl::BarRule;
    const int total = ContentHeight();
    if (!m_hWnd) {
        m_nScroll = std::clamp(y, 0, total);
        return;
    }
    const kv::ui::ctl::BarsLayout bars = kv::ui::ctl::lay_out_bars(
        m_hWnd, BarRule::WhenNeeded, BarRule::Never, 0,
        [&](const RECT& view, bool vertical) { return vertical && total > view.bottom - view.top; });
    m_view = bars.view;
    const int h = m_view.Height();
    m_nScroll = std::clamp(y, 0, std::max(0, total - h));
    kv::ui::ctl::set_bars(m_hWnd, bars, kv::ui::ctl::ScrollExtent{total, h, m_nScroll}, kv::ui::ctl::ScrollExtent{});
    Invalidate(FALSE);
}

LRESULT COptionTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd && kv::ui::ctl::bars_mouse(m_hWnd, message, wParam, lParam)) return 0;
    switch (message) {
    case WM_VSCROLL: {
        // An open entry commits and an open list closes, as for a drag.
        if (m_hEditor) SetFocus();
        if (m_pDropped) {
            m_drop.Cancel();
            CloseDrop();
        }
        const kv::ui::ctl::ScrollExtent e{ContentHeight(), m_view.Height(), m_nScroll};
        ScrollTo(kv::ui::ctl::scroll_request(m_hWnd, WM_VSCROLL, e, wParam, kRowHeight));
        return 0;
    }
    case WM_NCDESTROY:
        kv::ui::ctl::forget_bars(m_hWnd);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void COptionTree::UpdateTree() { Layout(); }

int COptionTree::Depth(const COptionTreeItem* pItem) const {
    int d = 0;
    for (const COptionTreeItem* p = pItem->m_pParent; p; p = p->m_pParent) ++d;
    return d;
}

int COptionTree::LabelWidth() const { return m_view.Width() * 45 / 100; }

CRect COptionTree::GetItemRect(const COptionTreeItem* pItem) const {
    const auto it = std::find(m_rows.begin(), m_rows.end(), pItem);
    if (it == m_rows.end() || !m_hWnd) return CRect(0, 0, 0, 0);
    const int top = static_cast<int>(it - m_rows.begin()) * kRowHeight - m_nScroll;
    return CRect(0, top, m_view.right, top + kRowHeight);
}

CRect COptionTree::GetValueRect(const COptionTreeItem* pItem) const {
    CRect r = GetItemRect(pItem);
    if (!r.IsRectEmpty()) r.left = LabelWidth() + 1;
    return r;
}

COptionTreeItemComboBox* COptionTree::GetDroppedItem() const {
    return m_drop.IsDropped() ? m_pDropped : nullptr;
}

CRect COptionTree::GetDropLineRect(int nLine) const {
    CRect r(0, 0, 0, 0);
    if (!GetDroppedItem() || !m_drop.GetLineRect(nLine, &r)) return CRect(0, 0, 0, 0);
    ScreenToClient(&r);
    return r;
}

void COptionTree::SetFocusedItem(COptionTreeItem* pItem) {
    m_pFocused = Contains(pItem) ? pItem : nullptr;
    if (m_hWnd) Invalidate(FALSE);
}

void COptionTree::EnsureVisible(COptionTreeItem* pItem) {
    if (!Contains(pItem)) return;
    for (COptionTreeItem* p = pItem->m_pParent; p; p = p->m_pParent) p->m_bExpanded = TRUE;
    Layout();
    const auto it = std::find(m_rows.begin(), m_rows.end(), pItem);
    if (it != m_rows.end() && m_hWnd) {
        const CRect rc = m_view;
        const int top = static_cast<int>(it - m_rows.begin()) * kRowHeight;
        if (top < m_nScroll) ScrollTo(top);
        else if (top + kRowHeight > m_nScroll + rc.Height()) ScrollTo(top + kRowHeight - rc.Height());
    }
    SetFocusedItem(pItem);
}

LRESULT COptionTree::OnUpdateMessage(WPARAM, LPARAM) {
    Layout();
    ShowWindow(SW_SHOW);
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

void COptionTree::OnSize(UINT, int, int) { Layout(); }

void COptionTree::OnDestroy() {
    m_pEditing = nullptr;
    m_hEditor = nullptr;
    m_drop.Cancel();
    CloseDrop();
    CWnd::OnDestroy();
}

void COptionTree::Notify(UINT code, COptionTreeItem* pItem) {
    CWnd* parent = GetParent();
    if (!parent) return;
    NMOPTIONTREE nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.otiItem = pItem;
    parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void COptionTree::OnLButtonDown(UINT, CPoint point) {
    SetFocus();  // an open entry commits first
    m_bDown = true;
    m_bDragging = false;
    m_ptDown = point;
    m_nScrollAtDown = m_nScroll;
    SetCapture();
}

void COptionTree::OnMouseMove(UINT, CPoint point) {
    if (!m_bDown) return;
    if (!m_bDragging && std::abs(point.y - m_ptDown.y) > kDragSlop) m_bDragging = true;
    if (m_bDragging) ScrollTo(m_nScrollAtDown - (point.y - m_ptDown.y));
}

void COptionTree::OnLButtonUp(UINT, CPoint) {
    if (GetCapture() == this) ReleaseCapture();
    const bool tap = m_bDown && !m_bDragging;
    m_bDown = false;
    m_bDragging = false;
    if (tap) Tap(m_ptDown);
}

void COptionTree::OpenDrop(COptionTreeItemComboBox* pItem) {
    if (!m_hWnd || !Contains(pItem) || !pItem->IsEditable() || pItem->GetCount() == 0) return;
    m_drop.Cancel();
    CloseDrop();
    EnsureVisible(pItem);
    const CRect v = GetValueRect(pItem);
    if (v.IsRectEmpty()) return;
    // The height given is the list's whole height: the list opens below the
    // value where it fits on the screen, else above it, shortened to the
    // room there with a bar to reach every line.
    const int lines = pItem->GetCount();
    const CRect field(v.left, v.top + 2, v.right, v.bottom - 2 + lines * kRowHeight + 4);
    std::vector<CString> texts;
    for (int i = 0; i < lines; ++i) texts.push_back(pItem->GetLBText(i));
    if (!m_drop.Make(*this, field, kChooserId, kRowHeight, texts, pItem->GetCurSel())) return;
    m_pDropped = pItem;
    m_drop.Drop();
}

void COptionTree::CloseDrop() {
    COptionTreeItemComboBox* item = m_pDropped;
    m_pDropped = nullptr;
    const std::optional<int> closed = m_drop.Close(*this, g_retireMessage);
    if (!closed) return;
    const int chosen = *closed;
    if (item && Contains(item) && chosen >= 0 && chosen != item->GetCurSel()) {
        item->SetCurSel(chosen);
        Notify(OT_NOTIFY_ITEMCHANGED, item);
    }
}

LRESULT COptionTree::OnRetireChooser(WPARAM, LPARAM) {
    m_drop.Retire();
    return 0;
}

BOOL COptionTree::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_drop.OnCommand(wParam, lParam, [this] { CloseDrop(); })) return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

void COptionTree::Tap(CPoint point) {
    if (point.y < 0) return;
    const size_t row = static_cast<size_t>((point.y + m_nScroll) / kRowHeight);
    if (row >= m_rows.size()) return;
    COptionTreeItem* item = m_rows[row];
    const int depth = Depth(item);
    if (!item->m_children.empty() && point.x < (depth + 1) * kIndent) {
        item->m_bExpanded = !item->m_bExpanded;
        Layout();
        return;
    }
    m_pFocused = item;
    Invalidate(FALSE);
    Notify(OT_NOTIFY_ITEMCLICKED, item);
    // The parent may have rebuilt the tree.
    if (!Contains(item) || !m_hWnd) return;
    const bool onValue = GetValueRect(item).PtInRect(point) != FALSE;
    if (!onValue) {
        if (item->GetItemType() == OT_ITEM_LABEL && !item->m_children.empty()) {
            item->m_bExpanded = !item->m_bExpanded;
            Layout();
        }
        return;
    }
    Activate(item);
}

void COptionTree::Activate(COptionTreeItem* item) {
    if (!item->IsEditable()) return;
    switch (item->GetItemType()) {
    case OT_ITEM_CHECKBOX: {
        auto* box = static_cast<COptionTreeItemCheckBox*>(item);
        box->SetCheck(!box->GetCheck());
        Notify(OT_NOTIFY_ITEMCHANGED, box);
        break;
    }
    case OT_ITEM_COMBOBOX:
        OpenDrop(static_cast<COptionTreeItemComboBox*>(item));
        break;
    case OT_ITEM_EDIT:
        StartEdit(static_cast<COptionTreeItemEdit*>(item));
        break;
    default:
        break;
    }
}

COptionTreeItem* COptionTree::NextEditable(COptionTreeItem* pFrom, bool bBack) const {
    auto it = std::find(m_rows.begin(), m_rows.end(), pFrom);
    if (it == m_rows.end()) return nullptr;
    const int n = static_cast<int>(m_rows.size());
    for (int i = static_cast<int>(it - m_rows.begin()) + (bBack ? -1 : 1); i >= 0 && i < n; i += bBack ? -1 : 1) {
        COptionTreeItem* r = m_rows[static_cast<size_t>(i)];
        const int type = r->GetItemType();
        if (r->IsEditable() && (type == OT_ITEM_EDIT || type == OT_ITEM_COMBOBOX || type == OT_ITEM_CHECKBOX)) return r;
    }
    return nullptr;
}

// Without a focused row the first Down or Up picks the first row.
void COptionTree::OnSetFocus(CWnd*) { Invalidate(FALSE); }

UINT COptionTree::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// The keys a person working the rows without a finger uses: up and down
// move between the rows; right (or Space, F2, F4) opens a row's value as a
// tap does, and opens a shut branch; left shuts a branch or goes to the
// row's branch.
void COptionTree::OnKeyDown(UINT nChar, UINT, UINT) {
    if (m_rows.empty()) return;
    auto at = std::find(m_rows.begin(), m_rows.end(), m_pFocused);
    const int i = at == m_rows.end() ? -1 : static_cast<int>(at - m_rows.begin());
    const int last = static_cast<int>(m_rows.size()) - 1;
    const int page = std::max(1, m_view.Height() / kRowHeight - 1);
    auto go = [this](int row) { EnsureVisible(m_rows[static_cast<size_t>(row)]); };
    COptionTreeItem* item = i >= 0 ? m_rows[static_cast<size_t>(i)] : nullptr;
    switch (nChar) {
    case VK_UP: go(i < 0 ? 0 : std::max(0, i - 1)); return;
    case VK_DOWN:
        // Alt with Down opens a list, as it does in a combo box.
        if (item && item->GetItemType() == OT_ITEM_COMBOBOX && GetKeyState(VK_MENU) < 0) {
            Activate(item);
            return;
        }
        go(i < 0 ? 0 : std::min(last, i + 1));
        return;
    case VK_PRIOR: go(std::max(0, i - page)); return;
    case VK_NEXT: go(std::min(last, std::max(0, i) + page)); return;
    case VK_HOME: go(0); return;
    case VK_END: go(last); return;
    default: break;
    }
    if (!item) return;
    switch (nChar) {
    case VK_LEFT:
        if (!item->m_children.empty() && item->m_bExpanded) {
            item->m_bExpanded = FALSE;
            Layout();
        } else if (item->m_pParent) {
            EnsureVisible(item->m_pParent);
        }
        return;
    case VK_RIGHT:
    case VK_SPACE:
    case VK_F1 + 1:  // F2
    case VK_F1 + 3:  // F4
        if (!item->m_children.empty() && !item->m_bExpanded) {
            item->m_bExpanded = TRUE;
            Layout();
            return;
        }
        if (item->GetItemType() == OT_ITEM_STATIC || item->GetItemType() == OT_ITEM_LABEL) {
            if (nChar == VK_SPACE || nChar == VK_RIGHT) Notify(OT_NOTIFY_ITEMCLICKED, item);
            return;
        }
        Activate(item);
        return;
    default:
        return;
    }
}

void COptionTree::StartEdit(COptionTreeItemEdit* pItem) {
    CRect rc = GetValueRect(pItem);
    rc.DeflateRect(2, 2);
    const int row = static_cast<int>(std::find(m_rows.begin(), m_rows.end(), pItem) - m_rows.begin());
    DWORD style = pItem->GetEditStyle();
    if (pItem->GetOptions() & OT_EDIT_UPPERCASE) style |= ES_UPPERCASE;
    if (pItem->GetOptions() & OT_EDIT_PASSWORD) style |= ES_PASSWORD;
    m_pEditing = pItem;
    CWnd* editor = nullptr;
    const kv::kits::InPlaceEditFactory& factory = kv::kits::inplace_edit_factory();
    if (pItem->GetEditMode() != 0 && factory) {
        editor = factory(this, rc, style, kEditorId, row, 1, pItem->GetText(), 1, pItem->GetEditMode());
    } else {
        editor = new CInPlaceEdit(this, rc, style, kEditorId, row, 1, pItem->GetText(), 1);
    }
    m_hEditor = editor ? editor->GetSafeHwnd() : nullptr;
    if (!m_hEditor) m_pEditing = nullptr;
}

BOOL COptionTree::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == GVN_ENDLABELEDIT && hdr->hwndFrom == m_hEditor) {
        const auto* di = reinterpret_cast<const GV_DISPINFO*>(lParam);
        COptionTreeItemEdit* item = m_pEditing;
        m_pEditing = nullptr;
        m_hEditor = nullptr;
        const UINT exitKey = static_cast<UINT>(di->item.lParam);
        if (exitKey != 0) SetFocus();
        if (item && Contains(item) && exitKey != VK_ESCAPE) {
            const CString text = item->Filter(di->item.strText);
            if (text != item->GetText()) {
                item->SetWindowText(text);
                Notify(OT_NOTIFY_ITEMCHANGED, item);
            }
        }
        Invalidate(FALSE);
        // Tab reads the entry as Enter does, then goes on to the next value
        // (Shift+Tab back); past the last it leaves the tree for the next
        // control of the window. The parent may have rebuilt the tree.
        if (exitKey == VK_TAB && m_hWnd) {
            const bool back = GetKeyState(VK_SHIFT) < 0;
            COptionTreeItem* next = item && Contains(item) ? NextEditable(item, back) : nullptr;
            if (next) {
                EnsureVisible(next);
                if (next->GetItemType() == OT_ITEM_EDIT) StartEdit(static_cast<COptionTreeItemEdit*>(next));
            } else if (CWnd* parent = GetParent()) {
                if (HWND h = ::GetNextDlgTabItem(parent->m_hWnd, m_hWnd, back ? TRUE : FALSE)) ::SetFocus(h);
            }
        }
        if (pResult) *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL COptionTree::OnEraseBkgnd(CDC*) { return TRUE; }

void COptionTree::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const CRect rc = m_view;
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT),
                   grey = GetSysColor(COLOR_GRAYTEXT), line = GetSysColor(COLOR_BTNSHADOW),
                   face = GetSysColor(COLOR_BTNFACE);
    dc.FillSolidRect(&client, window);
    dc.SetBkMode(TRANSPARENT);
    const int labelW = LabelWidth();
    CPen pen(PS_SOLID, 1, line);
    CPen* oldPen = dc.SelectObject(&pen);
    const int first = m_nScroll / kRowHeight;
    for (size_t i = static_cast<size_t>(first); i < m_rows.size(); ++i) {
        const COptionTreeItem* item = m_rows[i];
        const int top = static_cast<int>(i) * kRowHeight - m_nScroll;
        if (top >= rc.bottom) break;
        const CRect row(0, top, rc.right, top + kRowHeight);
        const int depth = Depth(item);
        const bool category = item->GetItemType() == OT_ITEM_LABEL;
        CRect label(0, top, category ? rc.right : labelW, top + kRowHeight);
        const bool focused = item == m_pFocused;
        dc.FillSolidRect(&label, focused ? GetSysColor(COLOR_HIGHLIGHT) : category ? face : window);
        if (!item->m_children.empty()) {
            // The expander: a box with a minus when open, a plus when shut.
            const int cx = depth * kIndent + kIndent / 2, cy = top + kRowHeight / 2;
            dc.SelectStockObject(NULL_BRUSH);
            dc.Rectangle(cx - 6, cy - 6, cx + 7, cy + 7);
            dc.MoveTo(cx - 3, cy);
            dc.LineTo(cx + 4, cy);
            if (!item->m_bExpanded) {
                dc.MoveTo(cx, cy - 3);
                dc.LineTo(cx, cy + 4);
            }
        }
        CRect lt = label;
        lt.left = (depth + 1) * kIndent + 2;
        lt.right -= 4;
        dc.SetTextColor(focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        dc.DrawText(item->m_strLabel, &lt, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (!category) {
            dc.MoveTo(labelW, top);
            dc.LineTo(labelW, top + kRowHeight);
            CRect v(labelW + 6, top, rc.right - 6, top + kRowHeight);
            dc.SetTextColor(item->IsEditable() ? text : grey);
            if (item->GetItemType() == OT_ITEM_CHECKBOX) {
                const CRect box(v.left, top + (kRowHeight - kBox) / 2, v.left + kBox, top + (kRowHeight + kBox) / 2);
                dc.FillSolidRect(&box, window);
                dc.Draw3dRect(&box, item->IsEditable() ? text : grey, item->IsEditable() ? text : grey);
                if (static_cast<const COptionTreeItemCheckBox*>(item)->GetCheck()) {
                    CPen mark(PS_SOLID, 3, item->IsEditable() ? text : grey);
                    CPen* p = dc.SelectObject(&mark);
                    dc.MoveTo(box.left + 4, box.top + kBox / 2);
                    dc.LineTo(box.left + kBox / 2 - 1, box.bottom - 5);
                    dc.LineTo(box.right - 4, box.top + 4);
                    dc.SelectObject(p);
                }
                v.left = box.right + 6;
            }
            if (item->GetItemType() == OT_ITEM_COMBOBOX && item->IsEditable()) {
                // The drop-down arrow.
                const int ax = v.right - 8, ay = top + kRowHeight / 2;
                const POINT tri[3] = {{ax - 6, ay - 3}, {ax + 6, ay - 3}, {ax, ay + 4}};
                CBrush b(item->IsEditable() ? text : grey);
                CBrush* ob = dc.SelectObject(&b);
                dc.Polygon(tri, 3);
                dc.SelectObject(ob);
                v.right -= 20;
            }
            dc.DrawText(item->GetDisplayText(), &v, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        dc.MoveTo(0, row.bottom - 1);
        dc.LineTo(rc.right, row.bottom - 1);
    }
    dc.SelectObject(oldPen);
    kv::ui::ctl::paint_bars(m_hWnd, dc);
}
