// List boxes and combo boxes (drop-down lists and drop-downs with a real
// inner edit), with the notifications the system sends.
#include <algorithm>
#include <cwctype>

#include "framework/control_bars.h"
#include "framework/control_util.h"
#include "framework/mouse_wheel.h"
#include "framework/window_internal.h"
#include "os/system.h"

namespace kv::ui::ctl {

// Builds a thick frame from one-pixel outlines, each a pixel further in than the last. It stops
// once less than two pixels remain either way: a rectangle 3 wide with width 2 gets the outer
// outline only, as the next would be 1 wide.
void paint_frame(CDC& dc, const RECT& r, int width, COLORREF colour) {
    for (int i = 0; i < width; ++i) {
        const RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (f.right - f.left < 2 || f.bottom - f.top < 2) return;
        dc.Draw3dRect(&f, colour, colour);
    }
}

// Fills the whole row first, so the text can be drawn transparently over it. Being disabled
// outranks being selected for the text colour, but a selected row keeps its highlight fill.
// DT_NOPREFIX makes an ampersand in an item show as itself.
void paint_row(CDC& dc, const RECT& r, const std::wstring& text, bool selected, bool enabled, UINT align) {
    dc.FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t{r.left + 6, r.top, r.right - 6, r.bottom};
    dc.DrawText(text.c_str(), -1, &t, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

namespace {
// Compares lower-cased characters one by one, without language-specific sorting; where one text
// begins the other, the shorter comes first, as "ab" before "ABC". Sorting and searching both use
// it, so they agree on which texts are equal.
int compare_nocase(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(static_cast<wint_t>(a[i])), y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
}  // namespace

// The sorted scan passes items that compare equal, so a duplicate lands behind the earlier ones:
// adding "B" to a, b, b, c returns 3. It looks for the first greater item and so relies on the
// list being in order already.
int ItemList::add(const std::wstring& text, bool sorted) {
    size_t at = items.size();
    if (sorted) {
        at = 0;
        while (at < items.size() && compare_nocase(items[at].text, text) <= 0) ++at;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{text, 0, false});
    return static_cast<int>(at);
}

// A negative index appends, as does an index equal to the count; anything beyond that is refused
// with -1. Sorting plays no part here.
int ItemList::insert(int index, const std::wstring& text) {
    if (index < 0) index = count();
    if (index > count()) return -1;
    items.insert(items.begin() + index, ListItem{text, 0, false});
    return index;
}

// Returns how many items are left, not an index, so 0 is a success (the last item went) and only a
// negative result means failure.
int ItemList::remove(int index) {
    if (!valid(index)) return -1;
    items.erase(items.begin() + index);
    return count();
}

// Searches in a circle from the item behind `after`, trying `after` itself last: with 4 items and
// `after` 2 the order is 3, 0, 1, 2. An `after` outside the list starts at the first item. Without
// `exact`, an item matches when it begins with the text.
int ItemList::find(int after, const std::wstring& text, bool exact) const {
    const int n = count();
    if (n == 0) return -1;
    const int start = (after < 0 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        const std::wstring& t = items[static_cast<size_t>(i)].text;
        if (exact ? compare_nocase(t, text) == 0
                  : t.size() >= text.size() && compare_nocase(t.substr(0, text.size()), text) == 0)
            return i;
    }
    return -1;
}

}  // namespace kv::ui::ctl

namespace {

using namespace kv::ui::ctl;

// A null pointer becomes an empty text, since the callers build a std::wstring from the result and
// that must not be given null.
const wchar_t* text_param(LPARAM lParam) { return lParam ? reinterpret_cast<const wchar_t*>(lParam) : L""; }

// ---------------------------------------------------------------------------
// List box.
struct ListBoxState {
    ItemList list;
    int cur = -1;   // the selection (single) or the caret item (multiple)
    // The index of the first row shown. Handlers may leave it too far down for a moment; lb_sync
    // pulls it back.
    int top = 0;
    int itemHeight = kRowHeight;
    // The row where the button went down, or -1. The pick happens at button up, and only on the
    // same row.
    int pressed = -1;
};
// State by window, dropped at WM_NCDESTROY. As it is kept per thread, it is found only on the
// thread that runs the window's procedure. Code that may run after the window has gone uses find,
// which can give null.
thread_local StateMap<ListBoxState> t_lists;

// Both multiple styles are handled alike: a click or Space toggles one item, and there is no range
// selection with Shift or Ctrl.
bool multi(HWND h) { return (style_of(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool lb_notify(HWND h) { return (style_of(h) & LBS_NOTIFY) != 0; }

constexpr int kListFrame = 2;  // the frame of lists and drop-downs, pixels

// Rows a view shows whole (at least one).
int rows_in(const RECT& view, int itemHeight) { return std::max(1, static_cast<int>(view.bottom - view.top) / itemHeight); }

// A list's vertical bar: none without WS_VSCROLL; with it, when the rows do
// not fit, or always (greyed) when the style asks for that.
BarRule list_bar_rule(HWND h, DWORD keepStyle) {
    // The caller passes the "disable, don't hide" bit as keepStyle because h may be a list box or
    // a combo box, and the two use different bits for it.
    const DWORD style = style_of(h);
    if (!(style & WS_VSCROLL)) return BarRule::Never;
    return (style & keepStyle) ? BarRule::Always : BarRule::WhenNeeded;
}

// Works out the layout afresh from the present style, size and item count, so nothing needs to be
// kept up to date between calls. The function passed in answers whether the rows overflow a given
// view, which a bar may already have made smaller.
BarsLayout lb_layout(HWND h, const ListBoxState& s) {
    return lay_out_bars(h, list_bar_rule(h, LBS_DISABLENOSCROLL), BarRule::Never, kListFrame,
                        [&](const RECT& view, bool vertical) { return vertical && s.list.count() > rows_in(view, s.itemHeight); });
}

int visible_rows(HWND h, const ListBoxState& s) { return rows_in(lb_layout(h, s).view, s.itemHeight); }

ScrollExtent lb_extent(HWND h, const ListBoxState& s) { return ScrollExtent{s.list.count(), visible_rows(h, s), s.top}; }

// Keeps the first row within the list (no empty space under the last row)
// and the bar's values with it.
void lb_sync(HWND h) {
    ListBoxState* s = t_lists.find(h);
    if (!s) return;
    const BarsLayout l = lb_layout(h, *s);
    ScrollExtent e{s->list.count(), rows_in(l.view, s->itemHeight), s->top};
    // The clamped row goes into both the state and the extent, so the bar and the painted rows
    // show the same position.
    s->top = e.pos = std::clamp(s->top, 0, e.last());
    set_bars(h, l, e, ScrollExtent{});
}

// Scrolls no further than needed: with 5 rows shown from 0, item 7 moves the top to 3 and shows 3
// to 7. An index of -1 changes nothing, so clearing the selection does not scroll. It does not
// repaint; the callers do that.
void ensure_visible(HWND h, ListBoxState& s, int i) {
    if (i < 0) return;
    const int rows = visible_rows(h, s);
    if (i < s.top) s.top = i;
    if (i >= s.top + rows) s.top = i - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(0, s.list.count() - 1));
}

// Finds the row under a client point, or -1 outside the view or below the last item. With rows of
// 30 pixels and the top at 4, a y of 65 gives item 6.
int lb_item_at(HWND h, const ListBoxState& s, POINT p) {
    const RECT view = lb_layout(h, s).view;
    if (!PtInRect(&view, p)) return -1;
    const int i = s.top + p.y / s.itemHeight;
    return s.list.valid(i) ? i : -1;
}

// Paints a list of rows (list boxes and combo drop-downs) into the view;
// owner-drawn rows go to the owner as WM_DRAWITEM.
void paint_rows(HWND h, CDC& dc, const RECT& r, const ItemList& list, int top, int itemHeight, int cur, bool multiSel,
                bool ownerDraw, HWND control, UINT ctlType) {
    // Clears the whole view first, so that the space under the last item is blank when there are
    // few rows.
    dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
    const bool enabled = IsWindowEnabled(control) != FALSE;
    for (int i = top, y = r.top; i < list.count() && y < r.bottom; ++i, y += itemHeight) {
        // Rows start two pixels inside the view, clear of the frame, and the last one is cut
        // short. In a view 95 high with rows of 30 the third row covers 62 to 92 and a fourth gets
        // only 92 to 93.
        RECT row{r.left + 2, y + 2, r.right - 2, std::min<LONG>(y + itemHeight + 2, r.bottom - 2)};
        const ListItem& it = list.items[static_cast<size_t>(i)];
        // In a multiple selection each item carries its own flag; otherwise the one index decides.
        // The drop-down passes its highlighted row as that index.
        const bool sel = multiSel ? it.selected : i == cur;
        if (ownerDraw) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ctlType;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
            di.itemID = static_cast<UINT>(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (sel ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED);
            // `control` is the list box itself or, for a drop-down, its combo box, so the owner
            // sees the control it created and not the popup. The structure lives on the stack and
            // is valid only during the SendMessage.
            di.hwndItem = control;
            di.hDC = dc.GetSafeHdc();
            di.rcItem = row;
            di.itemData = it.data;
            SendMessage(GetParent(control), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            // The owner's handler may destroy the window, and the list with it, so the loop must
            // not read another item then.
            if (!IsWindow(h)) return;
        } else {
            paint_row(dc, row, it.text, sel, enabled);
        }
    }
}

// The bars and the frame over a list's client area, after its rows.
void paint_list_edge(HWND h, CDC& dc, const RECT& client, HWND control) {
    // Runs after the rows, because the bars and the frame have to lie on top of whatever an owner
    // drew near the edge.
    paint_bars(h, dc);
    paint_frame(dc, client, kListFrame, GetSysColor(IsWindowEnabled(control) ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
}

// A pick made by the user: LBN_SELCHANGE when the list asks for notifications.
void lb_user_select(HWND h, int i) {
    // Single selection only moves the index; multiple selection also toggles the item's flag. An
    // invalid row or LBS_NOSEL makes it do nothing at all, notification included.
    ListBoxState& s = t_lists.of(h);
    if (!s.list.valid(i) || (style_of(h) & LBS_NOSEL)) return;
    if (multi(h)) {
        s.list.items[static_cast<size_t>(i)].selected = !s.list.items[static_cast<size_t>(i)].selected;
    }
    s.cur = i;
    ensure_visible(h, s, i);
    InvalidateRect(h, nullptr, FALSE);
    // Comes last: the state already shows the new selection when the parent asks for it, and
    // nothing here uses `s` afterwards, when the parent may have destroyed the window.
    if (lb_notify(h)) command_parent(h, LBN_SELCHANGE);
}

// Carries out one message on the state. Handlers that change the items or the top row need not
// touch the bar themselves, since ListBoxProc and the next WM_PAINT bring it into line.
LRESULT list_box_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_lists.erase(h);
        forget_bars(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_VSCROLL: {
        ListBoxState& s = t_lists.of(h);
        const int top = scroll_request(h, message, lb_extent(h, s), wParam, 1);
        if (top != s.top) {
            s.top = top;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_GETDLGCODE:
        // Without these codes a dialog would use the arrow keys to move between its controls and
        // they would not arrive at WM_KEYDOWN.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
        // Done before any row is drawn, because the items or the window's height may have changed
        // since the top row was set.
        lb_sync(h);
        ListBoxState& s = t_lists.of(h);
        const bool od = (style_of(h) & LBS_OWNERDRAWFIXED) != 0;
        with_paint(h, [&](CDC& dc, RECT r) {
            // The parent can prepare the device context here. The brush it returns is not used;
            // paint_rows fills the background with the system's window colour. The handler may
            // destroy the window, hence the check that follows.
            if (HWND parent = GetParent(h))
                SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(h));
            if (!IsWindow(h)) return;
            const RECT view = lb_layout(h, s).view;
            paint_rows(h, dc, view, s.list, s.top, s.itemHeight, s.cur, multi(h), od, h, ODT_LISTBOX);
            if (!IsWindow(h)) return;
            // With multiple selection this marks the caret item, selected or not. For item 6 with
            // the top at 4 and rows of 30, y is 60 and the focus rectangle runs from 63 to 91, one
            // pixel inside the row painted at 62 to 92.
            if (GetFocus() == h && s.list.valid(s.cur)) {
                const int y = (s.cur - s.top) * s.itemHeight;
                RECT f{view.left + 3, y + 3, view.right - 3, y + s.itemHeight + 1};
                if (y >= 0 && y < view.bottom) dc.DrawFocusRect(&f);
            }
            paint_list_edge(h, dc, r, h);
        });
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        if (lb_notify(h)) command_parent(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        if (lb_notify(h)) command_parent(h, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        // The focus moves first, so a field's lose-focus check runs before
        // the pick.
        SetFocus(h);
        // Moving the focus runs other windows' handlers, which may destroy the list or put the
        // focus elsewhere, as a message box would. The press is then dropped.
        if (!IsWindow(h) || GetFocus() != h) return 0;
        ListBoxState& s = t_lists.of(h);
        s.pressed = lb_item_at(h, s, point_of(lParam));
        // With the capture, the button up arrives even when the pointer has left the window, so a
        // press is always ended.
        if (s.pressed >= 0) SetCapture(h);
        return 0;
    }
    case WM_LBUTTONUP: {
        ListBoxState& s = t_lists.of(h);
        const int pressed = s.pressed;
        // Cleared before the capture is released and the parent is told, so that no message sent
        // in between finds an old press. Releasing on another row cancels the pick.
        s.pressed = -1;
        if (GetCapture() == h) ReleaseCapture();
        if (pressed >= 0 && lb_item_at(h, t_lists.of(h), point_of(lParam)) == pressed) lb_user_select(h, pressed);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        if (lb_notify(h)) command_parent(h, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN: {
        ListBoxState& s = t_lists.of(h);
        const int n = s.list.count();
        if (n == 0) return 0;
        // With nothing selected this is -1. Up, Down, Home and Page Up then all reach item 0,
        // while Page Down goes one page in: item 4 when 4 rows are visible and there are enough
        // items.
        int i = s.cur;
        switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        case VK_PRIOR: i = std::max(0, i - visible_rows(h, s)); break;
        case VK_NEXT: i = std::min(n - 1, std::max(0, i) + visible_rows(h, s)); break;
        case VK_SPACE:
            if (multi(h) && s.list.valid(s.cur)) lb_user_select(h, s.cur);
            return 0;
        default: return 0;
        }
        // At either end of the list a repeated key changes nothing and so sends no notification.
        if (i == s.cur) return 0;
        // The keys move only the caret in a multiple selection; Space toggles the item, and only
        // that is reported to the parent.
        if (multi(h)) {
            s.cur = i;
            ensure_visible(h, s, i);
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        }
        lb_user_select(h, i);
        return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        ListBoxState& s = t_lists.of(h);
        const int i = message == LB_ADDSTRING ? s.list.add(text_param(lParam), (style_of(h) & LBS_SORT) != 0)
                                              : s.list.insert(static_cast<int>(static_cast<INT_PTR>(wParam)), text_param(lParam));
        // An item put at or before the selected one pushes it down, so the index follows: selected
        // 2, inserted at 1, now 3. With multiple selection the flags travel with the items.
        if (i >= 0 && s.cur >= i && !multi(h)) ++s.cur;
        InvalidateRect(h, nullptr, FALSE);
        return i < 0 ? LB_ERR : i;
    }
    case LB_DELETESTRING: {
        ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        const int left = s.list.remove(i);
        if (left < 0) return LB_ERR;
        // Deleting the selected item leaves nothing selected, with no notification; deleting one
        // before it moves the index down so that it still names the same item.
        if (s.cur == i) s.cur = -1;
        else if (s.cur > i) --s.cur;
        s.top = std::clamp(s.top, 0, std::max(0, left - 1));
        InvalidateRect(h, nullptr, FALSE);
        return left;
    }
    case LB_RESETCONTENT: {
        ListBoxState& s = t_lists.of(h);
        s.list.items.clear();
        s.cur = -1;
        s.top = 0;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case LB_GETCOUNT:
        return t_lists.of(h).list.count();
    case LB_GETCURSEL: {
        const ListBoxState& s = t_lists.of(h);
        // LB_ERR is -1, the value `cur` already has when nothing is selected, so the single case
        // below can return it directly.
        if (multi(h)) return s.list.valid(s.cur) ? s.cur : LB_ERR;
        return s.cur;
    }
    case LB_SETCURSEL: {
        // Selecting in code sends no notification.
        ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (multi(h)) return LB_ERR;
        // An invalid index, -1 included, clears the selection. The answer is LB_ERR then even
        // though the clearing was done.
        s.cur = s.list.valid(i) ? i : -1;
        ensure_visible(h, s, s.cur);
        InvalidateRect(h, nullptr, FALSE);
        return s.list.valid(i) ? i : LB_ERR;
    }
    case LB_GETSEL: {
        const ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        if (!s.list.valid(i)) return LB_ERR;
        return multi(h) ? s.list.items[static_cast<size_t>(i)].selected : i == s.cur;
    }
    case LB_SETSEL: {
        ListBoxState& s = t_lists.of(h);
        if (!multi(h)) return LB_ERR;
        const int i = static_cast<int>(static_cast<INT_PTR>(lParam));
        // An index of -1 sets or clears the flag of every item and leaves the caret where it is; a
        // single valid index also moves the caret there.
        if (i == -1) {
            for (ListItem& it : s.list.items) it.selected = wParam != 0;
        } else if (s.list.valid(i)) {
            s.list.items[static_cast<size_t>(i)].selected = wParam != 0;
            s.cur = i;
        } else {
            return LB_ERR;
        }
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case LB_GETSELCOUNT: {
        const ListBoxState& s = t_lists.of(h);
        if (!multi(h)) return LB_ERR;
        return std::count_if(s.list.items.begin(), s.list.items.end(), [](const ListItem& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
        const ListBoxState& s = t_lists.of(h);
        if (!multi(h)) return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Writes selected indexes in ascending order, at most wParam of them, so the caller's
        // array must hold that many ints. The result is the number written.
        for (int i = 0; i < s.list.count() && n < static_cast<int>(wParam); ++i)
            if (s.list.items[static_cast<size_t>(i)].selected) out[n++] = i;
        return n;
    }
    case LB_GETTEXT: {
        const ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        if (!s.list.valid(i)) return LB_ERR;
        const std::wstring& t = s.list.items[static_cast<size_t>(i)].text;
        // Copies the terminating zero too, so the buffer needs one character more than
        // LB_GETTEXTLEN reports. The returned length leaves it out, and a null buffer only asks
        // for the length.
        if (lParam) std::copy(t.c_str(), t.c_str() + t.size() + 1, reinterpret_cast<wchar_t*>(lParam));
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
        const ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        return s.list.valid(i) ? static_cast<LRESULT>(s.list.items[static_cast<size_t>(i)].text.size()) : LB_ERR;
    }
    case LB_GETITEMDATA: {
        const ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        return s.list.valid(i) ? static_cast<LRESULT>(s.list.items[static_cast<size_t>(i)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        if (!s.list.valid(i)) return LB_ERR;
        s.list.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
        return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        const int i = t_lists.of(h).list.find(static_cast<int>(static_cast<INT_PTR>(wParam)), text_param(lParam),
                                              message == LB_FINDSTRINGEXACT);
        return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
        const int i = t_lists.of(h).list.find(static_cast<int>(static_cast<INT_PTR>(wParam)), text_param(lParam), false);
        if (i < 0 || multi(h)) return LB_ERR;
        ListBoxState& s = t_lists.of(h);
        s.cur = i;
        ensure_visible(h, s, i);
        InvalidateRect(h, nullptr, FALSE);
        return i;
    }
    case LB_GETTOPINDEX:
        return t_lists.of(h).top;
    case LB_SETTOPINDEX: {
        ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        // Index 0 is accepted for an empty list as well. An index near the end is stored as given,
        // and lb_sync then moves it up until no empty space is left under the last row.
        if (!s.list.valid(i) && !(i == 0 && s.list.count() == 0)) return LB_ERR;
        s.top = i;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return t_lists.of(h).itemHeight;
    case LB_SETITEMHEIGHT:
        // Zero must be refused, because rows_in and lb_item_at divide by the row height.
        if (LOWORD(lParam) == 0) return LB_ERR;
        t_lists.of(h).itemHeight = LOWORD(lParam);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case LB_GETITEMRECT: {
        const ListBoxState& s = t_lists.of(h);
        const int i = static_cast<int>(wParam);
        // An item scrolled out of view still has a rectangle, outside the client area: item 2 with
        // the top at 4 and rows of 30 gives -60 to -30.
        if (!s.list.valid(i) || !lParam) return LB_ERR;
        const RECT view = lb_layout(h, s).view;
        *reinterpret_cast<RECT*>(lParam) = RECT{0, (i - s.top) * s.itemHeight, view.right, (i - s.top + 1) * s.itemHeight};
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        const ListBoxState& s = t_lists.of(h);
        const POINT p = point_of(lParam);
        // Gives the nearest item in the low word and whether the point was outside in the high
        // word. With 3 items of 30 pixels and a y of 200 the row would be 6, so the answer is item
        // 2 with the flag set.
        const int i = s.top + std::max(0, static_cast<int>(p.y)) / s.itemHeight;
        const RECT view = lb_layout(h, s).view;
        const bool outside = !PtInRect(&view, p) || !s.list.valid(i);
        return MAKELONG(s.list.valid(i) ? i : std::max(0, s.list.count() - 1), outside ? 1 : 0);
    }
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// The bars take their taps first; whatever changed, they follow.
LRESULT CALLBACK ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (bars_mouse(h, message, wParam, lParam)) return 0;
    const LRESULT result = list_box_message(h, message, wParam, lParam);
    // The message may have destroyed the window, so it is checked before the bar is touched.
    if (may_change_bars(message) && IsWindow(h)) lb_sync(h);
    return result;
}

// ---------------------------------------------------------------------------
// Combo box.
constexpr int kFieldHeight = 30;  // the selection field, pixels

// A combo box's items and its two helper windows: `edit`, a child that exists only in the editable
// styles, and `drop`, a popup that exists only while the list is open. `cur` is the chosen item.
// `hot` only follows the keys and the mouse in the open list and becomes `cur` when close_drop
// accepts it.
struct ComboState {
    ItemList list;
    int cur = -1;
    int hot = -1;  // the highlighted row while dropped
    int dropTop = 0;  // the first row the dropped list shows
    // Fixed when the list opens. Scrolling and the bar count with this number instead of measuring
    // the popup again.
    int dropRows = 0;
    HWND edit = nullptr;
    HWND drop = nullptr;
    bool dropped = false;
    int dropHeight = 0;  // the whole dropped height, field included (pixels)
    // A minimum in pixels: the dropped list is never narrower than the field, whatever is set
    // here.
    int droppedWidth = 0;
    int itemHeight = kRowHeight;
    // Set while the combo itself changes its edit's text, so the edit's
    // notifications are not passed on as the user's.
    bool settingEdit = false;
    bool hasFocus = false;
};
thread_local StateMap<ComboState> t_combos;
// Drop-down list window -> its combo box.
thread_local std::map<HWND, HWND> t_dropOwner;

// The two low bits hold a number, not separate flags: simple is 1, drop-down 2 and drop-down list
// 3. They must be compared as a whole, since testing the bit for 1 would also catch 3.
DWORD combo_type(HWND h) { return style_of(h) & 0x3; }
bool editable(HWND h) { return combo_type(h) == CBS_DROPDOWN || combo_type(h) == CBS_SIMPLE; }

// The reference points into the item list, or to a lasting empty text, and holds only until the
// list changes. Callers that go on to send messages take a copy.
const std::wstring& item_text(const ComboState& s, int i) {
    static const std::wstring empty;
    return s.list.valid(i) ? s.list.items[static_cast<size_t>(i)].text : empty;
}

// Shows the selection in the field: the window's own text, and the edit's.
void show_selection(HWND h) {
    ComboState& s = t_combos.of(h);
    const std::wstring text = item_text(s, s.cur);
    // Goes straight to the default procedure. Sending WM_SETTEXT to the window would reach
    // ComboProc, which for a drop-down list looks the text up and calls this function again.
    DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (s.edit && IsWindow(s.edit)) {
        s.settingEdit = true;
        SetWindowText(s.edit, text.c_str());
        SendMessage(s.edit, EM_SETSEL, 0, -1);
        // Setting the edit's text sends notifications while the flag is on. The state is looked up
        // afresh, as the combo box may be gone by now.
        if (ComboState* again = t_combos.find(h)) again->settingEdit = false;
    }
    InvalidateRect(h, nullptr, FALSE);
}

// The button is four pixels wider than the field is high but takes at most half the width: 34
// pixels in a field of 200 by 30, and 20 in one of 40 by 30.
RECT button_rect(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    const int w = std::min<LONG>(r.bottom - r.top + 4, (r.right - r.left) / 2);
    return RECT{r.right - w, r.top, r.right, r.bottom};
}

void close_drop(HWND h, bool accept);

// The dropped list's bar follows the combo box's style, as a list box's
// follows its own.
BarsLayout drop_layout(HWND drop, HWND combo, const ComboState& s) {
    // The style is read from the combo box, because the popup is created with fixed styles of its
    // own and says nothing about scrolling.
    return lay_out_bars(drop, list_bar_rule(combo, CBS_DISABLENOSCROLL), BarRule::Never, kListFrame,
                        [&](const RECT&, bool vertical) { return vertical && s.list.count() > s.dropRows; });
}

// The counterpart of lb_sync for the open list; it does nothing while the list is closed. It takes
// the combo box, not the popup, since all the state is kept there.
void drop_sync(HWND combo) {
    ComboState* s = t_combos.find(combo);
    if (!s || !s->drop) return;
    ScrollExtent e{s->list.count(), s->dropRows, s->dropTop};
    s->dropTop = e.pos = std::clamp(s->dropTop, 0, e.last());
    set_bars(s->drop, drop_layout(s->drop, combo, *s), e, ScrollExtent{});
}

void open_drop(HWND h) {
    ComboState& s = t_combos.of(h);
    if (s.dropped || combo_type(h) == CBS_SIMPLE) return;
    // Sent before anything is measured, so that a parent which fills the list in answer to it gets
    // a popup sized for the new items. It may also destroy the combo box, hence the check and the
    // fresh look at the state.
    command_parent(h, CBN_DROPDOWN);
    if (!IsWindow(h)) return;
    ComboState& st = t_combos.of(h);
    RECT wr;
    GetWindowRect(h, &wr);
    const int width = std::max<int>(wr.right - wr.left, st.droppedWidth);
    // The dropped height includes the field, so that is taken off, but room for three rows is the
    // least. A dropped height of 200 with a field of 30 leaves 170, or 5 rows of 30; a list of 12
    // then scrolls.
    const int room = std::max(st.dropHeight - (wr.bottom - wr.top), 3 * st.itemHeight);
    int rows = std::max(1, std::min(st.list.count(), std::max(1, room / st.itemHeight)));
    // The list opens below the field when it fits on the screen there, else
    // on the side with more room, shortened to that room, so that every row
    // can be reached.
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    const int below = screen - wr.bottom, above = wr.top;
    int y = wr.bottom;
    // The 4 is the list's frame, top and bottom. On a screen 800 high with the field at 700 to
    // 730, 5 rows of 30 need 154 pixels and only 70 lie below, so the list opens above, at 546.
    if (screen > 0 && rows * st.itemHeight + 4 > below) {
        const int space = std::max(below, above);
        rows = std::max(1, std::min(rows, (space - 4) / st.itemHeight));
        if (above > below) y = wr.top - (rows * st.itemHeight + 4);
    }
    // Climbs to the first window that is not a child, so that the popup's owner is the top-level
    // window.
    HWND top = h;
    while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
    HWND drop = CreateWindowEx(WS_EX_TOPMOST, L"KvComboList", L"", WS_POPUP | WS_BORDER, wr.left, y, width,
                               rows * st.itemHeight + 4, top, 0, nullptr, nullptr);
    if (!drop) return;
    // Entered only after creation, so messages sent while the popup is being created find no combo
    // box; combo_list_message has to cope with that.
    t_dropOwner[drop] = h;
    ComboState& s2 = t_combos.of(h);
    s2.drop = drop;
    s2.dropped = true;
    // The highlight starts on the present selection, so Enter without moving picks the same item
    // again.
    s2.hot = s2.cur;
    s2.dropRows = rows;
    // Puts the selected item on the last visible row where it can: item 7 of 12 with 5 rows gives
    // a top of 3. With no selection or one near the start the top is 0.
    s2.dropTop = std::clamp(s2.cur - rows + 1, 0, std::max(0, s2.list.count() - rows));
    drop_sync(h);
    // Shown without activation, so the focus stays with the combo box or its edit and the keys
    // keep arriving there.
    ShowWindow(drop, SW_SHOWNOACTIVATE);
    InvalidateRect(h, nullptr, FALSE);
}

void close_drop(HWND h, bool accept) {
    ComboState* s = t_combos.find(h);
    if (!s || !s->dropped) return;
    const int pick = s->hot;
    HWND drop = s->drop;
    // The state is marked closed before the popup is destroyed. A call that comes back in through
    // the messages of the destruction then returns at once, and the popup no longer finds its
    // combo box. The pick was copied out beforehand.
    s->dropped = false;
    s->drop = nullptr;
    t_dropOwner.erase(drop);
    DestroyWindow(drop);
    if (!IsWindow(h)) return;
    InvalidateRect(h, nullptr, FALSE);
    // Accepting with no valid row highlighted counts as a cancel.
    const bool picked = accept && t_combos.of(h).list.valid(pick);
    // The new selection is in place and shown before the first notification, so a parent that asks
    // for it in any of the handlers gets the new item.
    if (picked) {
        t_combos.of(h).cur = pick;
        show_selection(h);
    }
    // The order is fixed: accepted or cancelled, then closed, then the changed selection. Each
    // handler may destroy the combo box, so the window is checked between them.
    command_parent(h, picked ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(h)) return;
    command_parent(h, CBN_CLOSEUP);
    if (!IsWindow(h)) return;
    if (picked) command_parent(h, CBN_SELCHANGE);
}

// Scrolls the open list just far enough to show a row. It neither repaints nor limits the top row
// at the end of the list; the callers repaint, and drop_sync sets the limit.
void show_row(ComboState& s, int i) {
    if (i < 0) return;
    if (i < s.dropTop) s.dropTop = i;
    if (i >= s.dropTop + s.dropRows) s.dropTop = i - s.dropRows + 1;
}

// Up and down in the closed field choose the neighbouring item.
void step_selection(HWND h, int delta) {
    ComboState& s = t_combos.of(h);
    const int n = s.list.count();
    if (n == 0) return;
    // In the open list only the highlight moves. The selection and the parent hear nothing of it
    // until the list is closed.
    if (s.dropped) {
        s.hot = std::clamp(s.hot + delta, 0, n - 1);
        show_row(s, s.hot);
        InvalidateRect(s.drop, nullptr, FALSE);
        return;
    }
    // With nothing selected either arrow chooses the first item. At the ends the clamp gives the
    // same index, and the next line returns without a notification.
    const int i = std::clamp(s.cur < 0 ? 0 : s.cur + delta, 0, n - 1);
    if (i == s.cur) return;
    s.cur = i;
    show_selection(h);
    command_parent(h, CBN_SELCHANGE);
}

// Returns whether the key was used. Enter and Escape count only while the list is open, so with a
// closed list they go on to the default handling. Both ComboProc and the inner edit, through
// combo_edit_key, come here.
bool combo_key(HWND h, WPARAM vk) {
    ComboState& s = t_combos.of(h);
    switch (vk) {
    case VK_UP: step_selection(h, -1); return true;
    case VK_DOWN: step_selection(h, 1); return true;
    case VK_F1 + 3:  // F4
        if (s.dropped) close_drop(h, true);
        else open_drop(h);
        return true;
    case VK_RETURN:
        if (!s.dropped) return false;
        close_drop(h, true);
        return true;
    case VK_ESCAPE:
        if (!s.dropped) return false;
        close_drop(h, false);
        return true;
    default: return false;
    }
}

void focus_changed(HWND h, bool gained) {
    ComboState* s = t_combos.find(h);
    // The field and its edit count as one control. Comparing with the stored state keeps a second
    // report of the same change from reaching the parent.
    if (!s || s->hasFocus == gained) return;
    s->hasFocus = gained;
    InvalidateRect(h, nullptr, FALSE);
    if (!gained) {
        // Leaving the control closes the list without taking the highlighted row, and the parent
        // hears of the closing before it hears of the lost focus.
        close_drop(h, false);
        if (!IsWindow(h)) return;
    }
    command_parent(h, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

// Null is not the combo box's own, so losing the focus to no window at all counts as leaving.
bool is_own(HWND h, HWND other) { return other && (other == h || GetParent(other) == h); }

LRESULT CALLBACK ComboProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEWHEEL:
        // Turned over the field (or its edit) while the list is open, the
        // wheel scrolls the list; closed, the field hands it on.
        if (ComboState* s = t_combos.find(h); s && s->dropped && s->drop)
            return SendMessage(s->drop, message, wParam, lParam);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_CREATE: {
        ComboState& s = t_combos.of(h);
        RECT r;
        GetClientRect(h, &r);
        s.dropHeight = r.bottom - r.top;
        if (editable(h)) {
            const DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (style_of(h) & CBS_UPPERCASE ? ES_UPPERCASE : 0) |
                             (style_of(h) & CBS_LOWERCASE ? ES_LOWERCASE : 0);
            // Created at one pixel square, since WM_SIZE puts it in its place. If it cannot be
            // made, the -1 below makes the creation of the combo box fail too.
            HWND edit = CreateWindowEx(0, L"EDIT", L"", es, 0, 0, 1, 1, h, KV_COMBO_EDIT_ID, nullptr, nullptr);
            if (!edit) return -1;
            t_combos.of(h).edit = edit;
        }
        return 0;
    }
    case WM_SIZE: {
        RECT r;
        GetClientRect(h, &r);
        // A height of 200 is stored as the dropped height and the window is then shrunk to 30.
        // That sends another WM_SIZE, which no longer passes this test and goes on to place the
        // edit.
        if (combo_type(h) != CBS_SIMPLE && r.bottom - r.top > kFieldHeight) {
            // A height given to the combo box is its dropped height; the
            // field itself is one row.
            t_combos.of(h).dropHeight = r.bottom - r.top;
            RECT wr;
            GetWindowRect(h, &wr);
            POINT p{wr.left, wr.top};
            // GetWindowRect gives screen coordinates, but MoveWindow expects a child's position in
            // its parent's client coordinates.
            if (HWND parent = GetParent(h)) ScreenToClient(parent, &p);
            MoveWindow(h, p.x, p.y, wr.right - wr.left, kFieldHeight, FALSE);
            return 0;
        }
        ComboState& s = t_combos.of(h);
        if (s.edit) {
            const RECT b = button_rect(h);
            // The simple style has no button, so its edit runs the full width. The 6 taken off
            // leaves three pixels on each side for the frame.
            const int w = combo_type(h) == CBS_SIMPLE ? r.right : b.left;
            MoveWindow(s.edit, 3, 3, std::max(1, w - 6), std::max<int>(1, r.bottom - 6), FALSE);
        }
        return 0;
    }
    case WM_NCDESTROY: {
        ComboState* s = t_combos.find(h);
        // The popup belongs to the top-level window, so it would outlive the combo box if it were
        // not destroyed here. Its owner entry goes first, so that its last messages do not reach
        // the state being taken down.
        if (s && s->drop) {
            t_dropOwner.erase(s->drop);
            DestroyWindow(s->drop);
        }
        t_combos.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        ComboState& s = t_combos.of(h);
        if (s.dropped && lParam) {
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            // While the list is open, Enter and Escape must close it. Asking for them here keeps a
            // dialog from treating them as its default button or Cancel.
            if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE)) code |= DLGC_WANTMESSAGE;
        }
        if (s.edit) code |= DLGC_HASSETSEL;
        return code;
    }
    case WM_PAINT: {
        ComboState& s = t_combos.of(h);
        const bool enabled = IsWindowEnabled(h) != FALSE;
        const bool focused = s.hasFocus;
        const std::wstring text = item_text(s, s.cur);
        const bool hasEdit = s.edit != nullptr;
        const RECT b = button_rect(h);
        with_paint(h, [&](CDC& dc, RECT r) {
            dc.FillSolidRect(&r, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
            // With an inner edit the text is left to that window. Otherwise the field is drawn as
            // a row, highlighted when it has the focus and the list is closed.
            if (!hasEdit) {
                RECT t{r.left + 2, r.top + 2, b.left, r.bottom - 2};
                paint_row(dc, t, text, focused && !t_combos.of(h).dropped, enabled);
            }
            if (combo_type(h) != CBS_SIMPLE) {
                RECT face{b.left, b.top + 2, b.right - 2, b.bottom - 2};
                dc.FillSolidRect(&face, GetSysColor(COLOR_3DLIGHT));
                paint_arrow(dc, face, Arrow::Down, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
                dc.FillSolidRect(b.left, b.top, 2, b.bottom - b.top, GetSysColor(COLOR_WINDOWFRAME));
            }
            paint_frame(dc, r, 2, focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
        });
        return 0;
    }
    case WM_SETFOCUS: {
        ComboState& s = t_combos.of(h);
        if (s.edit) {
            SetFocus(s.edit);  // the edit reports the focus to us
            return 0;
        }
        focus_changed(h, true);
        return 0;
    }
    case WM_KILLFOCUS:
        // wParam names the window that gets the focus. A move to the inner edit stays within the
        // control and is not reported.
        if (!is_own(h, reinterpret_cast<HWND>(wParam))) focus_changed(h, false);
        return 0;
    case WM_ENABLE:
        // The edit is a window of its own, so it must be switched along with the combo box or it
        // would still take typing.
        if (ComboState* s = t_combos.find(h); s && s->edit) EnableWindow(s->edit, static_cast<BOOL>(wParam));
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        // The focus moves first, so a field's lose-focus check runs before
        // the list opens.
        SetFocus(h);
        if (!IsWindow(h) || !is_own(h, GetFocus())) return 0;
        ComboState& s = t_combos.of(h);
        if (s.dropped) {
            close_drop(h, false);
        } else if (!s.edit || PtInRect(&static_cast<const RECT&>(button_rect(h)), point_of(lParam))) {
            open_drop(h);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (!combo_key(h, wParam)) return DefWindowProc(h, message, wParam, lParam);
        return 0;
    case WM_CHAR: {
        // A letter in a drop-down list chooses the next item starting with it.
        ComboState& s = t_combos.of(h);
        if (s.edit) return SendMessage(s.edit, message, wParam, lParam);
        const wchar_t ch = static_cast<wchar_t>(wParam);
        // Tab, Enter and other control characters also arrive as WM_CHAR and must not start a
        // search.
        if (ch < L' ') return 0;
        // The search begins behind the present item, so a repeated letter goes round the matches.
        // With Apple, Avocado and Banana, pressing "a" three times from no selection gives Apple,
        // Avocado and Apple again.
        const int i = s.list.find(s.dropped ? s.hot : s.cur, std::wstring(1, ch), false);
        if (i < 0) return 0;
        if (s.dropped) {
            s.hot = i;
            show_row(s, i);
            InvalidateRect(s.drop, nullptr, FALSE);
        } else if (i != s.cur) {
            s.cur = i;
            show_selection(h);
            command_parent(h, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_COMMAND: {
        // The inner edit's notifications, passed on as the combo box's own.
        ComboState& s = t_combos.of(h);
        // The test for a null edit matters: a command with no control has an lParam of 0, which
        // would otherwise equal the missing edit of a drop-down list.
        if (reinterpret_cast<HWND>(lParam) != s.edit || !s.edit) return 0;
        switch (HIWORD(wParam)) {
        case EN_UPDATE:
            if (!s.settingEdit) command_parent(h, CBN_EDITUPDATE);
            return 0;
        case EN_CHANGE: {
            const std::wstring text = window_text(s.edit);
            // Copies the edit's text into the combo box's own window text, even when the change
            // was made in code. Typing does not touch `cur`, so the selected index stays as it
            // was.
            DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (!s.settingEdit) command_parent(h, CBN_EDITCHANGE);
            return 0;
        }
        case EN_SETFOCUS:
            focus_changed(h, true);
            return 0;
        case EN_KILLFOCUS:
            // The notification does not say where the focus went, so the present focus window is
            // asked for.
            if (!is_own(h, GetFocus())) focus_changed(h, false);
            return 0;
        default:
            return 0;
        }
    }
    case WM_SETTEXT: {
        ComboState& s = t_combos.of(h);
        if (!s.edit) {
            // A drop-down list shows only its items: the text selects one.
            const int i = s.list.find(-1, text_param(lParam), true);
            // Text that matches no item is refused and the selection stays. In the editable styles
            // any text is accepted and `cur` does not change.
            if (i < 0) return CB_ERR;
            s.cur = i;
            show_selection(h);
            return TRUE;
        }
        s.settingEdit = true;
        SetWindowText(s.edit, text_param(lParam));
        if (ComboState* again = t_combos.find(h)) again->settingEdit = false;
        return TRUE;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        ComboState& s = t_combos.of(h);
        const int i = message == CB_ADDSTRING ? s.list.add(text_param(lParam), (style_of(h) & CBS_SORT) != 0)
                                              : s.list.insert(static_cast<int>(static_cast<INT_PTR>(wParam)), text_param(lParam));
        if (i >= 0 && s.cur >= i) ++s.cur;
        if (s.drop) InvalidateRect(s.drop, nullptr, FALSE);
        return i < 0 ? CB_ERR : i;
    }
    case CB_DELETESTRING: {
        ComboState& s = t_combos.of(h);
        const int i = static_cast<int>(wParam);
        const int left = s.list.remove(i);
        if (left < 0) return CB_ERR;
        if (s.cur == i) {
            s.cur = -1;
            // A drop-down list must not go on showing a deleted item, so its field is emptied. In
            // an editable combo box the text stays as the user's own.
            if (!s.edit) show_selection(h);
        } else if (s.cur > i) {
            --t_combos.of(h).cur;
        }
        return left;
    }
    case CB_RESETCONTENT: {
        ComboState& s = t_combos.of(h);
        // Closes the list while its items still exist. This sends the cancel and closing
        // notifications if it was open, so the window is checked before the items are cleared.
        close_drop(h, false);
        if (!IsWindow(h)) return 0;
        s.list.items.clear();
        s.cur = -1;
        show_selection(h);
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return t_combos.of(h).list.count();
    case CB_GETCURSEL:
        return t_combos.of(h).cur;
    case CB_SETCURSEL: {
        // Selecting in code sends no CBN_SELCHANGE.
        ComboState& s = t_combos.of(h);
        const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        s.cur = s.list.valid(i) ? i : -1;
        // Keeps the highlight with the selection, so that an open list does not later accept an
        // outdated row.
        s.hot = s.cur;
        show_selection(h);
        return s.cur < 0 ? CB_ERR : s.cur;
    }
    case CB_SELECTSTRING: {
        ComboState& s = t_combos.of(h);
        const int i = s.list.find(static_cast<int>(static_cast<INT_PTR>(wParam)), text_param(lParam), false);
        if (i < 0) return CB_ERR;
        s.cur = i;
        show_selection(h);
        return i;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
        const int i = t_combos.of(h).list.find(static_cast<int>(static_cast<INT_PTR>(wParam)), text_param(lParam),
                                               message == CB_FINDSTRINGEXACT);
        return i < 0 ? CB_ERR : i;
    }
    case CB_GETLBTEXT: {
        const ComboState& s = t_combos.of(h);
        const int i = static_cast<int>(wParam);
        if (!s.list.valid(i)) return CB_ERR;
        const std::wstring& t = s.list.items[static_cast<size_t>(i)].text;
        if (lParam) std::copy(t.c_str(), t.c_str() + t.size() + 1, reinterpret_cast<wchar_t*>(lParam));
        return static_cast<LRESULT>(t.size());
    }
    case CB_GETLBTEXTLEN: {
        const ComboState& s = t_combos.of(h);
        const int i = static_cast<int>(wParam);
        return s.list.valid(i) ? static_cast<LRESULT>(s.list.items[static_cast<size_t>(i)].text.size()) : CB_ERR;
    }
    case CB_GETITEMDATA: {
        const ComboState& s = t_combos.of(h);
        const int i = static_cast<int>(wParam);
        return s.list.valid(i) ? static_cast<LRESULT>(s.list.items[static_cast<size_t>(i)].data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
        ComboState& s = t_combos.of(h);
        const int i = static_cast<int>(wParam);
        if (!s.list.valid(i)) return CB_ERR;
        s.list.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
    }
    case CB_SHOWDROPDOWN:
        if (wParam) open_drop(h);
        else close_drop(h, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return t_combos.of(h).dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT wr;
        GetWindowRect(h, &wr);
        const ComboState& s = t_combos.of(h);
        // Worked out from the stored dropped height, so it answers for a closed list too. It is
        // not the popup's actual place, which may be above the field.
        wr.bottom = wr.top + std::max<LONG>(s.dropHeight, wr.bottom - wr.top);
        *reinterpret_cast<RECT*>(lParam) = wr;
        return TRUE;
    }
    case CB_SETDROPPEDWIDTH:
        // Takes effect the next time the list opens. CB_GETDROPPEDWIDTH reports the field's width
        // when that is larger.
        t_combos.of(h).droppedWidth = static_cast<int>(wParam);
        return static_cast<LRESULT>(wParam);
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(h, &wr);
        return std::max<LONG>(t_combos.of(h).droppedWidth, wr.right - wr.left);
    }
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(static_cast<INT_PTR>(wParam)) == -1) return CB_OKAY;  // the field keeps its size
        // The height is a divisor when the rows are counted and the mouse position is turned into
        // a row, so it has to be positive.
        if (lParam <= 0) return CB_ERR;
        t_combos.of(h).itemHeight = static_cast<int>(lParam);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return static_cast<int>(static_cast<INT_PTR>(wParam)) == -1 ? kFieldHeight : t_combos.of(h).itemHeight;
    case CB_LIMITTEXT: {
        ComboState& s = t_combos.of(h);
        if (!s.edit) return CB_ERR;
        SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    }
    case CB_GETEDITSEL: {
        ComboState& s = t_combos.of(h);
        if (!s.edit) return CB_ERR;
        return SendMessage(s.edit, EM_GETSEL, wParam, lParam);
    }
    case CB_SETEDITSEL: {
        ComboState& s = t_combos.of(h);
        if (!s.edit) return CB_ERR;
        // Both halves are widened as signed 16-bit numbers, so 0xFFFF arrives at the edit as -1
        // and keeps its special meaning: a start of 0 with an end of -1 selects everything.
        SendMessage(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                    static_cast<short>(HIWORD(lParam)));
        return TRUE;
    }
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// The dropped list: rows of its combo box; a tap chooses one.
LRESULT combo_list_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    // The popup holds no state of its own and finds its combo box on each message. There is none
    // while the popup is being created or after close_drop has removed the entry, so the cases
    // below check `s`.
    auto owner = t_dropOwner.find(h);
    HWND combo = owner == t_dropOwner.end() ? nullptr : owner->second;
    ComboState* s = combo ? t_combos.find(combo) : nullptr;
    switch (message) {
    case WM_NCHITTEST:
        // Makes the border count as client area too, so the mouse messages below arrive there as
        // well.
        return HTCLIENT;
    case WM_NCDESTROY:
        forget_bars(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_VSCROLL:
        if (s) {
            const int top = scroll_request(h, message, ScrollExtent{s->list.count(), s->dropRows, s->dropTop}, wParam, 1);
            if (top != s->dropTop) {
                s->dropTop = top;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case WM_PAINT:
        if (!s) return DefWindowProc(h, message, wParam, lParam);
        drop_sync(combo);
        with_paint(h, [&](CDC& dc, RECT r) {
            paint_rows(h, dc, drop_layout(h, combo, *s).view, s->list, s->dropTop, s->itemHeight, s->hot, false,
                       (style_of(combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0, combo, ODT_COMBOBOX);
            if (IsWindow(h)) paint_list_edge(h, dc, r, combo);
        });
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
        if (s) {
            // The 2 is the offset at which paint_rows draws the first row: with rows of 30 a y of
            // 65 is the third visible row. Moving over a row only highlights it.
            const int i = s->dropTop + (GET_Y_LPARAM(lParam) - 2) / s->itemHeight;
            if (s->list.valid(i) && i != s->hot) {
                s->hot = i;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s) {
            RECT r;
            GetClientRect(h, &r);
            const int i = s->dropTop + (GET_Y_LPARAM(lParam) - 2) / s->itemHeight;
            const bool inside = PtInRect(&r, point_of(lParam)) && s->list.valid(i);
            // The highlight is set to the released row first, because close_drop takes its pick
            // from it. Releasing outside or below the last item closes the list without a pick.
            // The popup is gone afterwards, so nothing more is done with it.
            if (inside) s->hot = i;
            close_drop(combo, inside);
        }
        return 0;
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

LRESULT CALLBACK ComboListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (bars_mouse(h, message, wParam, lParam)) return 0;
    const LRESULT result = combo_list_message(h, message, wParam, lParam);
    if (may_change_bars(message) && IsWindow(h)) {
        // Looked up only after the message was handled, since that may have closed the list and
        // removed the entry.
        if (auto owner = t_dropOwner.find(h); owner != t_dropOwner.end()) drop_sync(owner->second);
    }
    return result;
}

}  // namespace

namespace kv::ui::detail {

// Has to run before the first of these controls is created; open_drop also needs the popup's
// class. Without CS_DBLCLKS the list box would get no WM_LBUTTONDBLCLK and could not send
// LBN_DBLCLK.
void register_list_controls() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxProc;
    wc.lpszClassName = L"LISTBOX";
    RegisterClass(&wc);
    wc.lpfnWndProc = ComboProc;
    wc.lpszClassName = L"COMBOBOX";
    RegisterClass(&wc);
    wc.lpfnWndProc = ComboListProc;
    wc.lpszClassName = L"KvComboList";
    RegisterClass(&wc);
}

HWND combo_drop_window(HWND combo) {
    ComboState* s = t_combos.find(combo);
    return s && s->dropped ? s->drop : nullptr;
}

// Tells whether Enter or Escape would close an open list. The message may be addressed to the
// combo box or to its inner edit; another child of the combo box does not count.
bool combo_takes_key(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || (msg->wParam != VK_ESCAPE && msg->wParam != VK_RETURN)) return false;
    HWND combo = msg->hwnd;
    ComboState* s = combo ? t_combos.find(combo) : nullptr;
    if (!s && combo) {
        combo = GetParent(msg->hwnd);
        s = combo ? t_combos.find(combo) : nullptr;
        if (s && s->edit != msg->hwnd) s = nullptr;
    }
    return s && s->dropped;
}

bool combo_drop_row(HWND combo, int index, RECT* row) {
    ComboState* s = t_combos.find(combo);
    if (!s || !s->dropped || !s->list.valid(index)) return false;
    // Scrolls first, since the rectangle depends on the top row. With the top at 3 and rows of 30,
    // item 5 lies at 62 to 92 in the popup's client coordinates.
    show_row(*s, index);
    InvalidateRect(s->drop, nullptr, FALSE);
    const RECT c = drop_layout(s->drop, combo, *s).view;
    const int y = 2 + (index - s->dropTop) * s->itemHeight;
    *row = RECT{c.left, y, c.right, y + s->itemHeight};
    return true;
}

// Keys the inner edit of a combo box leaves to the combo box.
bool combo_edit_key(HWND edit, WPARAM vk) {
    HWND combo = GetParent(edit);
    // An ordinary edit also comes through here, so both the parent and the edit must match. False
    // leaves the key to the edit itself.
    if (!combo || !t_combos.find(combo) || t_combos.of(combo).edit != edit) return false;
    return combo_key(combo, vk);
}

LRESULT combo_edit_dlgcode(HWND edit, LRESULT code, LPARAM lParam) {
    HWND combo = GetParent(edit);
    ComboState* s = combo ? t_combos.find(combo) : nullptr;
    if (!s || s->edit != edit) return code;
    // Takes over just the one bit, so an edit keeps its own answer except that Enter and Escape
    // are asked for while the list is open.
    return code | (SendMessage(combo, WM_GETDLGCODE, 0, lParam) & DLGC_WANTMESSAGE);
}

}  // namespace kv::ui::detail
