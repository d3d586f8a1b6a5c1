/*
 * Turns method calls on the control objects into window messages, or scroll bar API calls, sent to
 * the handle they wrap, and hands the answers back as return values or through the caller's
 * buffers. The classes add no data of their own, so the window holds the state and a handle must
 * be attached, by Create or otherwise, before the other methods are useful. Owner drawing runs the
 * other way: a message reflected from the parent enters OnChildNotify, passes through owner_draw
 * and ends in a virtual DrawItem or MeasureItem. Static initialisation also registers a factory
 * per window class name, through which wrapper objects get the matching C++ type.
 */
#include "framework/controls.h"
#include <algorithm>

#include "framework/window_internal.h"

// Defines the run-time class data that DECLARE_DYNAMIC declares, with CWnd as base, so IsKindOf
// and DYNAMIC_DOWNCAST can recognise these types. The DYNAMIC form gives no creation through
// CRuntimeClass, which is why make_wrapper uses new.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // WS_CHILD is added here, so callers pass just the remaining styles; WS_VISIBLE is not added
    // and has to be in dwStyle if the control is to show at once.
    return CreateEx(0, L"STATIC", lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, L"BUTTON", lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
// The low 16 bits of a window style belong to the control class and the high 16 to the general WS_
// styles. A style of WS_CHILD | BS_AUTOCHECKBOX, 0x40000003, therefore gives 3.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, L"EDIT", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
void CEdit::SetSel(int a, int b, BOOL) { SendMessage(EM_SETSEL, static_cast<WPARAM>(a), b); }
void CEdit::SetSel(DWORD sel, BOOL) {
    // The halves go through short so that 0xFFFF widens to -1, the special value, and not to
    // position 65535. For example 0xFFFF0000 becomes start 0 and end -1, which selects everything.
    // Positions up to 32767 pass unchanged.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(sel))), static_cast<short>(HIWORD(sel)));
}
void CEdit::GetSel(int& a, int& b) const {
    // The message fills two full DWORDs, so positions beyond 16 bits survive here. Starting both
    // at 0 keeps the results defined even if nothing answers the message.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    a = static_cast<int>(s);
    b = static_cast<int>(e);
}
// With both pointers left at zero the answer is only the packed return value: start in the low
// word, end in the high word. Use the two-reference overload where the text may exceed 16-bit
// positions.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
// Deletes the selection by replacing it with nothing. With just a caret, start equals end and no
// message is sent. ReplaceSel runs with its default bCanUndo of FALSE, so the deletion is not
// offered for undo.
void CEdit::Clear() {
    int a, b;
    GetSel(a, b);
    if (a != b) ReplaceSel(L"");
}
void CEdit::SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL b) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, b)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL b) { SendMessage(EM_SETMODIFY, b); }
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch)); }
TCHAR CEdit::GetPasswordChar() const { return static_cast<TCHAR>(SendMessage(EM_GETPASSWORDCHAR)); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
// Converting a negative int to WPARAM sign-extends it, so -1 arrives as all one bits and the
// control still reads it as the caret's line. Going through UINT first would lose that on 64-bit
// builds.
int CEdit::LineIndex(int n) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(n))); }
int CEdit::LineFromChar(int n) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(n))); }
int CEdit::LineLength(int n) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(n))); }
// EM_GETLINE takes the buffer's capacity from the buffer's own first WORD, so that has to be
// written before the send. It is capped at 0xFFFF because a plain cast would wrap: 70000 would
// turn into 4464. The copied text gets no terminator, so callers must use the returned count. A
// null buffer or a capacity of zero or less returns 0 with nothing written.
int CEdit::GetLine(int n, LPTSTR out, int max) const {
    if (!out || max <= 0) return 0;
    *reinterpret_cast<WORD*>(out) = static_cast<WORD>(std::min(max, 0xFFFF));
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out)));
}

namespace {
// Owner drawing reaches the control's object: WM_DRAWITEM and WM_MEASUREITEM
// reflected from the parent.
template <class T>
bool owner_draw(T* self, UINT message, LPARAM lParam, LRESULT* pResult) {
    // DrawItem and MeasureItem are virtual, so the call lands in the override of a derived class.
    // True means the message is consumed and the caller must not pass it on to CWnd.
    if (message == WM_DRAWITEM) {
        self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        // The test is on the static type T, and being dependent it turns a missing method into
        // false instead of a compile error. CButton has no MeasureItem, so for it the message is
        // reported as handled with nothing measured, and a MeasureItem added in a class derived
        // from CButton is not reached from here.
        if constexpr (requires { self->MeasureItem(nullptr); })
            self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        return false;
    }
    if (pResult) *pResult = TRUE;
    return true;
}
}  // namespace

// The empty default lets ordinary buttons skip the override; a BS_OWNERDRAW button whose class
// does not override it draws nothing here.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (owner_draw(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, L"COMBOBOX", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int n) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(n))); }
// Keep the returned index for SetItemData: in a sorted list the string need not land at the end.
int CComboBox::AddString(LPCTSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CComboBox::InsertString(int i, LPCTSTR s) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
// No capacity travels with the message, so the buffer must already hold GetLBTextLen(i) characters
// plus the terminator.
int CComboBox::GetLBText(int i, LPTSTR out) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(out)));
}
// The length is asked first, because the buffer must be sized before the text is copied. A
// negative length is the error answer, for a bad index for instance, and empties the string. For
// "Red" n is 3: GetBufferSetLength(3) also leaves room for the terminator that the copy writes,
// and ReleaseBuffer(3) ends direct access and fixes the length.
void CComboBox::GetLBText(int i, CString& out) const {
    const int n = GetLBTextLen(i);
    if (n < 0) {
        out.Empty();
        return;
    }
    GetLBText(i, out.GetBufferSetLength(n));
    out.ReleaseBuffer(n);
}
int CComboBox::GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i))); }
// Errors share the return value with the data, so a stored value of -1 cannot be told from a
// failure.
DWORD_PTR CComboBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CComboBox::SetItemData(int i, DWORD_PTR d) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d)));
}
int CComboBox::FindString(int after, LPCTSTR s) const {
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int after, LPCTSTR s) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::SelectString(int after, LPCTSTR s) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
void CComboBox::ShowDropDown(BOOL b) { SendMessage(CB_SHOWDROPDOWN, b); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(r)); }
// Fails without touching *r if r is null, the list has no window or the row cannot be found.
// Although const, the lookup may scroll the open list to bring the row into view.
BOOL CComboBox::GetDroppedItemRect(int i, LPRECT r) const {
    const HWND drop = kv::ui::detail::combo_drop_window(m_hWnd);
    RECT row{};
    if (!r || !drop || !kv::ui::detail::combo_drop_row(m_hWnd, i, &row)) return FALSE;
    // The row is relative to the drop window, not to the combo box, so its corners are converted
    // with that window's handle. With the drop window's client origin at screen (100, 300), a row
    // {0, 40, 200, 80} becomes {100, 340, 300, 380}.
    POINT a{row.left, row.top}, b{row.right, row.bottom};
    ::ClientToScreen(drop, &a);
    ::ClientToScreen(drop, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
    return TRUE;
}
int CComboBox::SetDroppedWidth(UINT w) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, w)); }
int CComboBox::GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
int CComboBox::SetItemHeight(int i, UINT h) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(i), h)); }
int CComboBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
BOOL CComboBox::LimitText(int n) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(n))); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
// Both positions are packed into 16-bit halves, start low and end high: (2, 5) is sent as
// 0x00050002, and -1 as 0xFFFF.
BOOL CComboBox::SetEditSel(int a, int b) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(a, b))); }
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (owner_draw(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, L"LISTBOX", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
int CListBox::SetCurSel(int n) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(n))); }
int CListBox::GetSel(int i) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(i))); }
// The flag goes in wParam and the index in lParam, the reverse of the usual index-first layout in
// this class.
int CListBox::SetSel(int i, BOOL b) { return static_cast<int>(SendMessage(LB_SETSEL, b, i)); }
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int n, LPINT out) const {
    return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out)));
}
int CListBox::AddString(LPCTSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CListBox::InsertString(int i, LPCTSTR s) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
}
int CListBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(LB_DELETESTRING, i)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetText(int i, LPTSTR out) const {
    return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(out)));
}
// Works like CComboBox::GetLBText. An item with empty text has n 0 and takes the normal path; only
// a negative length counts as an error.
void CListBox::GetText(int i, CString& out) const {
    const int n = GetTextLen(i);
    if (n < 0) {
        out.Empty();
        return;
    }
    GetText(i, out.GetBufferSetLength(n));
    out.ReleaseBuffer(n);
}
int CListBox::GetTextLen(int i) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i))); }
DWORD_PTR CListBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CListBox::SetItemData(int i, DWORD_PTR d) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d)));
}
int CListBox::FindString(int after, LPCTSTR s) const {
    return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CListBox::FindStringExact(int after, LPCTSTR s) const {
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CListBox::SelectString(int after, LPCTSTR s) {
    return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int i) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(i))); }
int CListBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
// The height is packed into the low word, so only its low 16 bits arrive, whereas CComboBox passes
// the whole value.
int CListBox::SetItemHeight(int i, UINT h) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(i), MAKELPARAM(h, 0))); }
int CListBox::GetItemRect(int i, LPRECT r) const {
    return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    // The answer packs the item index in the low word and the outside flag in the high word:
    // 0x00010004 means item 4 is nearest and the point is outside. The point is in the list box's
    // client coordinates, each cut to 16 bits.
    const DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Leaves the structure as it arrived, so an owner-drawn list that needs its own row heights has to
// override this.
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (owner_draw(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, L"SCROLLBAR", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
// The leading :: is needed, since the member of the same name hides the API function. SB_CTL
// states that m_hWnd is itself the scroll bar, not a window with bars along its edges.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int n, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, n, redraw); }
void CScrollBar::GetScrollRange(LPINT a, LPINT b) const { ::GetScrollRange(m_hWnd, SB_CTL, a, b); }
void CScrollBar::SetScrollRange(int a, int b, BOOL redraw) { ::SetScrollRange(m_hWnd, SB_CTL, a, b, redraw); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO si, BOOL redraw) {
    ::SetScrollInfo(m_hWnd, SB_CTL, si, redraw);
    // The API returns the resulting thumb position, where 0 is a valid value, so it cannot serve
    // as a success flag.
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO si, UINT mask) {
    // The mask argument replaces whatever fMask the caller had set, while cbSize is left for the
    // caller to fill. The pointer is dereferenced, so it must not be null.
    si->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, si);
}
// Gives the highest position the thumb can reach, which is below nMax once a page size is set.
// With nMax 99 and a page of 10 it is 99 - 9 = 90. A page of 0 would give -1 and push the limit to
// 100, so the term is clamped at 0 and the limit stays 99.
int CScrollBar::GetScrollLimit() {
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    return si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
}

namespace {
// Temporary objects of the built-in controls are of their framework class.
template <class T>
CWnd* make_wrapper() {
    // The object comes from new with no window attached; nothing here deletes it, so that falls to
    // the code calling the factory.
    return new T();
}
// The value is of no interest: initialising it is what runs the registrations, before any explicit
// call into this code. register_wrapper_class must therefore work during static initialisation. A
// further control class needs its own line here, with the window class name its Create uses.
const bool g_wrappers = [] {
    kv::ui::register_wrapper_class(L"STATIC", make_wrapper<CStatic>);
    kv::ui::register_wrapper_class(L"BUTTON", make_wrapper<CButton>);
    kv::ui::register_wrapper_class(L"EDIT", make_wrapper<CEdit>);
    kv::ui::register_wrapper_class(L"COMBOBOX", make_wrapper<CComboBox>);
    kv::ui::register_wrapper_class(L"LISTBOX", make_wrapper<CListBox>);
    kv::ui::register_wrapper_class(L"SCROLLBAR", make_wrapper<CScrollBar>);
    return true;
}();
}  // namespace
