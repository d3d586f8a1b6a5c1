// List views (report view: a header of columns over rows of sub-items) and
// tree views, with the notifications the system sends.
#include <algorithm>
#include <functional>
#include <cstring>
#include <map>
#include <memory>

#include "framework/commctrl.h"
#include "framework/control_bars.h"
#include "framework/control_util.h"
#include "framework/window_internal.h"

namespace {

using namespace kv::ui::ctl;

// Copies at most max - 1 characters and always ends them with a null, so a long text is cut to fit
// the caller's buffer: "Name" with max 3 gives "Na" and returns 2. The result counts the
// characters without the null. A null buffer or a max below 1 writes nothing and returns 0.
int copy_text(const std::wstring& text, LPWSTR out, int max) {
    if (!out || max <= 0) return 0;
    const int n = std::min(static_cast<int>(text.size()), max - 1);
    std::copy_n(text.c_str(), n, out);
    out[n] = 0;
    return n;
}

// Both views keep an item's check box in the state image bits of its state word, so these two
// values serve the list and the tree alike. Zero in those bits means that no box state was given
// yet, which is why the insert paths fill in the unchecked value when the style has check boxes.
constexpr UINT kStateCheckedImage = 2u << 12;  // state image 2: checked
constexpr UINT kStateUncheckedImage = 1u << 12;

// ---------------------------------------------------------------------------
// List view.
struct LvColumn {
    std::wstring text;
    int width = 80;
    int fmt = LVCFMT_LEFT;
};
struct LvItem {
    // lv_insert gives at least one entry even before any column exists, so that the item's own
    // text has a place. The vector may be shorter than the columns; readers take an index past its
    // end as an empty text.
    std::vector<std::wstring> texts;  // by sub-item
    int image = -1;
    LPARAM param = 0;
    UINT state = 0;
};
struct ListViewState {
    std::vector<LvColumn> columns;
    std::vector<LvItem> items;
    // Index of the first row shown. Handlers move it freely within the items, and lv_sync brings
    // it back within what the view can scroll to.
    int top = 0;
    int scrollX = 0;  // pixels of the columns scrolled off to the left
    DWORD exStyle = 0;
    // Indexed by the wParam of LVM_SETIMAGELIST; painting uses the LVSIL_SMALL entry. Lists are
    // stored and handed back but not destroyed here, so they stay the caller's to free.
    HIMAGELIST images[3] = {};
    int pressed = -1;
};
// Per-window state, kept per thread because a window's messages are handled on the thread that
// owns it. WM_NCDESTROY erases the entry, and a parent may destroy the window while it answers a
// notification. Code that goes on using the state after notify_parent therefore looks it up again
// with find and tests the result instead of keeping its old pointer or reference.
thread_local StateMap<ListViewState> t_views;

constexpr int kViewFrame = 1;  // the frame of list views and trees, pixels

bool has_header(HWND h) { return !(style_of(h) & LVS_NOCOLUMNHEADER) && (style_of(h) & LVS_TYPEMASK) == LVS_REPORT; }
// Zero without a header, so the row arithmetic below can add or subtract it without asking which
// kind of view it has.
int header_height(HWND h) { return has_header(h) ? kRowHeight : 0; }

int columns_width(const ListViewState& s) {
    int w = 0;
    for (const LvColumn& c : s.columns) w += c.width;
    return w;
}

// Rows a view shows whole under the header (at least one).
int rows_in_view(HWND h, const RECT& view) {
    // The division drops a row that is only partly in view: room for four and a half rows under
    // the header counts as 4. The minimum of one keeps Page Up and Page Down moving, and keeps the
    // scroll-into-view sums meaningful, in a view lower than a single row.
    return std::max(1, static_cast<int>(view.bottom - view.top - header_height(h)) / kRowHeight);
}

// A bar for rows below the view, another for columns past its right edge.
BarsLayout lv_layout(HWND h, const ListViewState& s) {
    // The test judges the view it is handed, not the window, since a bar on one side takes room
    // from the other direction. With no columns the width is 0, so no horizontal bar is asked for.
    return lay_out_bars(h, BarRule::WhenNeeded, BarRule::WhenNeeded, kViewFrame, [&](const RECT& view, bool vertical) {
        if (vertical) return static_cast<int>(s.items.size()) > rows_in_view(h, view);
        return columns_width(s) > view.right - view.left;
    });
}

// Lays the view out afresh on each call, because a horizontal bar coming or going changes how many
// rows fit.
int rows_per_page(HWND h) { return rows_in_view(h, lv_layout(h, t_views.of(h)).view); }

// The vertical extent counts rows and the horizontal one counts pixels. The step sizes given to
// scroll_request differ for the same reason: 1 for a row, kRowHeight for the columns.
ScrollExtent lv_vert(HWND h, const ListViewState& s, const RECT& view) {
    return ScrollExtent{static_cast<int>(s.items.size()), rows_in_view(h, view), s.top};
}
ScrollExtent lv_horz(const ListViewState& s, const RECT& view) {
    return ScrollExtent{columns_width(s), static_cast<int>(view.right - view.left), s.scrollX};
}

// Keeps the first row and the scrolled columns within the content, and the
// bars' values with them.
void lv_sync(HWND h) {
    ListViewState* s = t_views.find(h);
    if (!s) return;
    // The layout comes first, since the limits of both positions depend on the view left beside
    // the bars. Each clamped value goes into the state and into the extent together, so the bars
    // show the position that painting uses.
    const BarsLayout l = lv_layout(h, *s);
    ScrollExtent v = lv_vert(h, *s, l.view), hz = lv_horz(*s, l.view);
    s->top = v.pos = std::clamp(s->top, 0, v.last());
    s->scrollX = hz.pos = std::clamp(s->scrollX, 0, hz.last());
    set_bars(h, l, v, hz);
}

RECT row_rect(HWND h, const ListViewState& s, int i) {
    const RECT r = lv_layout(h, s).view;
    // The top is counted from the client area's upper edge: with top 5, row 7 starts two rows
    // below the header. Rows scrolled off above get a smaller y, and i is not checked here. row_at
    // reverses this sum, so the two have to change together.
    const int y = header_height(h) + (i - s.top) * kRowHeight;
    return RECT{r.left, y, r.right, y + kRowHeight};
}

int row_at(HWND h, const ListViewState& s, POINT p) {
    const RECT r = lv_layout(h, s).view;
    // The header test also keeps the division below from seeing a negative offset. Outside the
    // view, on the header and below the last item the answer is -1. With top 5, a point two and a
    // half rows under the header gives 5 + 2 = 7.
    if (!PtInRect(&r, p) || p.y < header_height(h)) return -1;
    const int i = s.top + (p.y - header_height(h)) / kRowHeight;
    return i < static_cast<int>(s.items.size()) ? i : -1;
}

bool lv_valid(const ListViewState& s, int i) { return i >= 0 && i < static_cast<int>(s.items.size()); }

// Changes an item's state as the system does: LVN_ITEMCHANGING (which may
// refuse), the change, LVN_ITEMCHANGED. False when refused or gone.
bool lv_set_state(HWND h, int i, UINT state, UINT mask) {
    ListViewState* s = t_views.find(h);
    if (!s || !lv_valid(*s, i)) return false;
    const UINT old = s->items[static_cast<size_t>(i)].state;
    // Bits outside the mask stay as they were. A checked, selected and focused item (0x2003) given
    // state 0 with mask 0x0003 becomes 0x2000: it loses selection and focus and keeps its check.
    const UINT now = (old & ~mask) | (state & mask);
    // Nothing to change counts as success and sends no notification, so callers can set a state
    // again without the parent hearing of it.
    if (now == old) return true;
    NMLISTVIEW nm{};
    nm.iItem = i;
    // Both states go out whole, unmasked bits included. A parent has to compare the old with the
    // new to see which bit changed.
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = s->items[static_cast<size_t>(i)].param;
    if (notify_parent(h, nm.hdr, LVN_ITEMCHANGING)) return false;
    // The parent may have destroyed the window or deleted items while it was asked, so window,
    // state and index are all checked again before the write.
    s = t_views.find(h);
    if (!IsWindow(h) || !s || !lv_valid(*s, i)) return false;
    s->items[static_cast<size_t>(i)].state = now;
    InvalidateRect(h, nullptr, FALSE);
    // Sent after the new state is stored, so a parent that reads the item from its handler sees
    // the change. The handler may end the window too, hence the check in the result.
    notify_parent(h, nm.hdr, LVN_ITEMCHANGED);
    return IsWindow(h);
}

// The user's pick: the others lose the selection and focus first.
void lv_user_select(HWND h, int i) {
    ListViewState* s = t_views.find(h);
    if (!s) return;
    // Each item that loses its selection or focus goes through lv_set_state, so the parent can
    // refuse it. A refusal abandons the pick: the items cleared before it stay cleared and i is
    // not selected. The size and the state pointer are read anew on each round because the parent
    // runs in between.
    for (int k = 0; k < static_cast<int>(s->items.size()); ++k) {
        if (k == i) continue;
        if (s->items[static_cast<size_t>(k)].state & (LVIS_SELECTED | LVIS_FOCUSED)) {
            if (!lv_set_state(h, k, 0, LVIS_SELECTED | LVIS_FOCUSED)) return;
            s = t_views.find(h);
            if (!s) return;
        }
    }
    lv_set_state(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Scrolls by the least that shows row i whole: with top 3 and 5 rows in view, picking row 9
    // gives top 5, which shows rows 5 to 9. This is done even if the parent refused the selection
    // itself.
    if (ListViewState* again = t_views.find(h); again && lv_valid(*again, i)) {
        const int rows = rows_per_page(h);
        if (i < again->top) again->top = i;
        if (i >= again->top + rows) again->top = i - rows + 1;
    }
}

int lv_insert(HWND h, ListViewState& s, const LVITEM& it) {
    // An index past the end appends and a negative one inserts at the front: 100 in a list of
    // three items becomes 3. In a sorted list this position is replaced below.
    int at = std::clamp(it.iItem, 0, static_cast<int>(s.items.size()));
    LvItem item;
    item.texts.resize(std::max<size_t>(1, s.columns.size()));
    if (it.mask & LVIF_TEXT) item.texts[0] = it.pszText ? it.pszText : L"";
    if (it.mask & LVIF_IMAGE) item.image = it.iImage;
    if (it.mask & LVIF_PARAM) item.param = it.lParam;
    // The initial state is stored directly, without the changing and changed notifications that
    // lv_set_state sends. Only bits named in stateMask are taken.
    if (it.mask & LVIF_STATE) item.state = it.state & it.stateMask;
    if (s.exStyle & LVS_EX_CHECKBOXES && !(item.state & LVIS_STATEIMAGEMASK)) item.state |= kStateUncheckedImage;
    const DWORD sort = style_of(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    // A sort style overrides the requested index. The scan passes over equal texts, so a new item
    // lands after those already there: "b" put into "a", "b", "c" ascending goes to index 2. Texts
    // compare by character value, which puts capital Latin letters before small ones.
    if (sort) {
        at = 0;
        while (at < static_cast<int>(s.items.size()) &&
               (sort == LVS_SORTASCENDING ? s.items[static_cast<size_t>(at)].texts[0] <= item.texts[0]
                                          : s.items[static_cast<size_t>(at)].texts[0] >= item.texts[0]))
            ++at;
    }
    s.items.insert(s.items.begin() + at, std::move(item));
    InvalidateRect(h, nullptr, FALSE);
    return at;
}

void lv_paint(HWND h, CDC& dc, RECT client) {
    const ListViewState& s = t_views.of(h);
    const bool enabled = IsWindowEnabled(h) != FALSE;
    const bool focused = GetFocus() == h;
    dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    const int saved = dc.SaveDC();
    // The rows and the header in the view, the columns moved by the
    // horizontal scroll.
    const RECT r = lv_layout(h, s).view;
    // Columns scrolled partly off would otherwise be drawn over the bars and the frame. Those are
    // painted only after RestoreDC has lifted this clip.
    dc.IntersectClipRect(&r);
    // The x of the first column, which may lie left of the view: a view starting at 1 scrolled by
    // 30 pixels starts its columns at -29. Header and cells both count from it, so they stay
    // aligned.
    const int left = r.left - s.scrollX;
    const bool checks = (s.exStyle & LVS_EX_CHECKBOXES) != 0;
    std::vector<LvColumn> cols = s.columns;
    // Works on a copy, so a view without columns can be given one as wide as the view and still
    // show its items' first texts, while the state keeps no column.
    if (cols.empty()) cols.push_back(LvColumn{L"", r.right - r.left, LVCFMT_LEFT});
    if (has_header(h)) {
        RECT hr{r.left, r.top, r.right, r.top + kRowHeight};
        dc.FillSolidRect(&hr, GetSysColor(COLOR_BTNFACE));
        int x = left;
        for (const LvColumn& c : cols) {
            RECT cr{x, hr.top, x + c.width, hr.bottom};
            CFont bold;
            LOGFONT lf{};
            dc.GetCurrentFont()->GetLogFont(&lf);
            lf.lfWeight = FW_BOLD;
            bold.CreateFontIndirect(&lf);
            // The previous font is selected back before the bold one goes out of scope, because a
            // GDI font must not be deleted while a device context still holds it.
            CFont* old = dc.SelectObject(&bold);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            RECT tr{cr.left + 6, cr.top, cr.right - 6, cr.bottom};
            dc.DrawText(c.text.c_str(), -1, &tr, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            dc.SelectObject(old);
            dc.FillSolidRect(cr.right - 1, cr.top, 1, cr.bottom - cr.top, GetSysColor(COLOR_WINDOWFRAME));
            x += c.width;
        }
        dc.FillSolidRect(hr.left, hr.bottom - 2, hr.right - hr.left, 2, GetSysColor(COLOR_WINDOWFRAME));
    }
    for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
        const RECT row = row_rect(h, s, i);
        // Stops at the first row that starts below the view. A row that only partly fits is still
        // painted and the clip cuts it.
        if (row.top >= r.bottom) break;
        const LvItem& it = s.items[static_cast<size_t>(i)];
        // Without the focus the selection is kept in the state but not shown, unless the style
        // asks for it. This is why a focus change has to repaint the view.
        const bool sel = (it.state & LVIS_SELECTED) && (focused || (style_of(h) & LVS_SHOWSELALWAYS));
        int x = left;
        for (size_t c = 0; c < cols.size(); ++c) {
            RECT cell{x, row.top, x + cols[c].width, row.bottom};
            // The check box, then the image, each move the cell's left edge to the right, so the
            // text of the first column starts after whatever is drawn before it. The box has a
            // margin of 4 pixels above and below, which makes its side kRowHeight - 8.
            if (c == 0 && checks) {
                const int m = kRowHeight - 8;
                RECT box{cell.left + 4, cell.top + 4, cell.left + 4 + m, cell.top + 4 + m};
                dc.FillSolidRect(&box, GetSysColor(COLOR_WINDOW));
                paint_frame(dc, box, 2, GetSysColor(COLOR_WINDOWTEXT));
                if ((it.state & LVIS_STATEIMAGEMASK) == kStateCheckedImage) {
                    RECT in = box;
                    InflateRect(&in, -5, -5);
                    dc.FillSolidRect(&in, GetSysColor(COLOR_WINDOWTEXT));
                }
                cell.left = box.right + 2;
            }
            if (c == 0 && it.image >= 0 && s.images[LVSIL_SMALL]) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
                kv::ui::draw_image(s.images[LVSIL_SMALL], it.image, dc, cell.left + 2,
                               cell.top + (kRowHeight - cy) / 2, ILD_TRANSPARENT);
                cell.left += cx + 4;
            }
            const UINT align = cols[c].fmt == LVCFMT_RIGHT ? DT_RIGHT : cols[c].fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
            paint_row(dc, cell, c < it.texts.size() ? it.texts[c] : std::wstring(), sel, enabled, align);
            x += cols[c].width;
        }
        // The highlight goes on from the last column to the view's right edge, so a selected row
        // reads as one band even when the columns are narrow.
        if (sel && x < r.right) {
            RECT rest{x, row.top, r.right, row.bottom};
            dc.FillSolidRect(&rest, GetSysColor(COLOR_HIGHLIGHT));
        }
        if (s.exStyle & LVS_EX_GRIDLINES) dc.FillSolidRect(r.left, row.bottom - 1, r.right - r.left, 1, GetSysColor(COLOR_BTNSHADOW));
    }
    dc.RestoreDC(saved);
    paint_bars(h, dc);
    paint_frame(dc, client, kViewFrame, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME));
}

LRESULT list_view_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        // Nothing is told to a parent that may be going away itself.
        t_views.erase(h);
        forget_bars(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys to the list instead of using them to move the
        // focus between controls.
        return DLGC_WANTARROWS;
    case WM_PAINT:
        // Positions and bars are brought within the content first, because lv_paint uses top and
        // scrollX as they stand.
        lv_sync(h);
        with_paint(h, [&](CDC& dc, RECT r) { lv_paint(h, dc, r); });
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        ListViewState& s = t_views.of(h);
        const RECT view = lv_layout(h, s).view;
        // One path serves both directions: pos refers to the first row or to the scrolled pixels,
        // whichever the message moves, and the view is repainted only if the request changes it.
        int& pos = message == WM_VSCROLL ? s.top : s.scrollX;
        const int to = message == WM_VSCROLL ? scroll_request(h, message, lv_vert(h, s, view), wParam, 1)
                                             : scroll_request(h, message, lv_horz(s, view), wParam, kRowHeight);
        if (to != pos) {
            pos = to;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(h, nullptr, FALSE);
        NMHDR hdr{};
        notify_parent(h, hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The focus moves first, so a field's lose-focus check runs before
        // the pick.
        SetFocus(h);
        // Moving the focus runs other windows' handlers, which may destroy this view or take the
        // focus elsewhere. The press is then dropped, with neither a pick nor a click
        // notification.
        if (!IsWindow(h) || GetFocus() != h) return 0;
        ListViewState& s = t_views.of(h);
        const POINT p = point_of(lParam);
        if (p.y < header_height(h)) {
            // Walks the columns in client pixels, starting left of the view by the scrolled
            // amount. With two columns of 80 and scrollX 30 they span -30 to 50 and 50 to 130, so
            // a press at 60 is column 1. A press past the last column sends nothing, and a header
            // press does not go on to select a row.
            int x = -s.scrollX;
            for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
                if (p.x >= x && p.x < x + s.columns[static_cast<size_t>(c)].width) {
                    NMLISTVIEW nm{};
                    nm.iItem = -1;
                    nm.iSubItem = c;
                    notify_parent(h, nm.hdr, LVN_COLUMNCLICK);
                    break;
                }
                x += s.columns[static_cast<size_t>(c)].width;
            }
            return 0;
        }
        s.pressed = row_at(h, s, p);
        // Kept as a plain number because the calls below notify the parent, after which the
        // reference s may no longer be valid.
        const int i = s.pressed;
        // The first kRowHeight pixels of the content count as the check box. scrollX is added so
        // that the area moves with the columns. LVM_HITTEST uses the same limit and has to stay in
        // step. The flip goes through lv_set_state, so the parent may refuse it, and the row is
        // then selected as well.
        if (i >= 0 && (s.exStyle & LVS_EX_CHECKBOXES) && p.x + s.scrollX < kRowHeight) {
            const UINT st = s.items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK;
            lv_set_state(h, i, st == kStateCheckedImage ? kStateUncheckedImage : kStateCheckedImage, LVIS_STATEIMAGEMASK);
        }
        if (i >= 0) lv_user_select(h, i);
        if (!IsWindow(h)) return 0;
        // Also sent for a press on empty space, with iItem -1. Such a press leaves the selection
        // as it was.
        NMITEMACTIVATE nm{};
        nm.iItem = i;
        nm.ptAction = p;
        notify_parent(h, nm.hdr, message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        NMKEY key{};
        key.nVKey = static_cast<UINT>(wParam);
        // The parent hears of the key before the list acts on it. It may change the items or
        // destroy the window, so the window is checked and the state and count are read only
        // afterwards.
        notify_parent(h, key.hdr, LVN_KEYDOWN);
        if (!IsWindow(h)) return 0;
        ListViewState& s = t_views.of(h);
        const int n = static_cast<int>(s.items.size());
        if (n == 0) return 0;
        // The focused item is where movement starts, -1 when there is none. From -1, Down goes to
        // row 0, Up and Page Up are held at 0, and Page Down counts from row 0.
        int cur = -1;
        for (int k = 0; k < n; ++k)
            if (s.items[static_cast<size_t>(k)].state & LVIS_FOCUSED) cur = k;
        int next = cur;
        switch (wParam) {
        case VK_UP: next = std::max(0, cur - 1); break;
        case VK_DOWN: next = std::min(n - 1, cur + 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        case VK_PRIOR: next = std::max(0, cur - rows_per_page(h)); break;
        case VK_NEXT: next = std::min(n - 1, std::max(0, cur) + rows_per_page(h)); break;
        case VK_RETURN: {
            NMHDR hdr{};
            notify_parent(h, hdr, NM_RETURN);
            return 0;
        }
        default: return 0;
        }
        if (next != cur) lv_user_select(h, next);
        return 0;
    }
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(t_views.of(h).items.size());
    case LVM_INSERTCOLUMN: {
        ListViewState& s = t_views.of(h);
        const auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!c) return -1;
        // An index beyond the last column appends the new one, and the position actually used is
        // returned.
        const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s.columns.size()));
        LvColumn col;
        if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : L"";
        if (c->mask & LVCF_WIDTH) col.width = c->cx;
        if (c->mask & LVCF_FMT) col.fmt = c->fmt & 3;
        // The first column takes over the texts the items already have.
        const bool first = s.columns.empty();
        // Texts move with their columns: items holding "a", "b" get "a", "", "b" when a column
        // goes in at 1. The first column is the exception, found before the insert, since the text
        // already held belongs under it. Every item then has at least one text per column.
        s.columns.insert(s.columns.begin() + at, col);
        for (LvItem& it : s.items) {
            if (!first && static_cast<size_t>(at) < it.texts.size()) it.texts.insert(it.texts.begin() + at, std::wstring());
            if (it.texts.size() < s.columns.size()) it.texts.resize(s.columns.size());
        }
        InvalidateRect(h, nullptr, FALSE);
        return at;
    }
    case LVM_DELETECOLUMN: {
        ListViewState& s = t_views.of(h);
        const int c = static_cast<int>(wParam);
        if (c < 0 || c >= static_cast<int>(s.columns.size())) return FALSE;
        s.columns.erase(s.columns.begin() + c);
        // Each item loses the text of the deleted column, so the texts after it shift down by one,
        // as the columns do. Items with fewer texts are left alone.
        for (LvItem& it : s.items)
            if (c < static_cast<int>(it.texts.size())) it.texts.erase(it.texts.begin() + c);
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        ListViewState& s = t_views.of(h);
        auto* c = reinterpret_cast<LVCOLUMN*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!c || i < 0 || i >= static_cast<int>(s.columns.size())) return FALSE;
        LvColumn& col = s.columns[static_cast<size_t>(i)];
        if (message == LVM_SETCOLUMN) {
            if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : L"";
            if (c->mask & LVCF_WIDTH) col.width = c->cx;
            if (c->mask & LVCF_FMT) col.fmt = c->fmt & 3;
            InvalidateRect(h, nullptr, FALSE);
        } else {
            if (c->mask & LVCF_TEXT) copy_text(col.text, c->pszText, c->cchTextMax);
            if (c->mask & LVCF_WIDTH) c->cx = col.width;
            if (c->mask & LVCF_FMT) c->fmt = col.fmt;
            if (c->mask & LVCF_SUBITEM) c->iSubItem = i;
        }
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        const ListViewState& s = t_views.of(h);
        const int i = static_cast<int>(wParam);
        return i >= 0 && i < static_cast<int>(s.columns.size()) ? s.columns[static_cast<size_t>(i)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        ListViewState& s = t_views.of(h);
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(s.columns.size())) return FALSE;
        // The width is the low word read as a signed number, so 0xFFFF is -1 and becomes 0 instead
        // of 65535.
        s.columns[static_cast<size_t>(i)].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_INSERTITEM: {
        ListViewState& s = t_views.of(h);
        const auto* it = reinterpret_cast<const LVITEM*>(lParam);
        // Only whole items can be inserted. A structure naming a sub-item is refused with -1, and
        // other columns are filled afterwards with LVM_SETITEMTEXT or LVM_SETITEM.
        if (!it || it->iSubItem != 0) return -1;
        const int at = lv_insert(h, s, *it);
        NMLISTVIEW nm{};
        nm.iItem = at;
        notify_parent(h, nm.hdr, LVN_INSERTITEM);
        return at;
    }
    case LVM_SETITEM:
    case LVM_GETITEM: {
        ListViewState& s = t_views.of(h);
        auto* it = reinterpret_cast<LVITEM*>(lParam);
        if (!it || !lv_valid(s, it->iItem) || it->iSubItem < 0) return FALSE;
        LvItem& item = s.items[static_cast<size_t>(it->iItem)];
        if (message == LVM_GETITEM) {
            if (it->mask & LVIF_TEXT) {
                const size_t c = static_cast<size_t>(it->iSubItem);
                copy_text(c < item.texts.size() ? item.texts[c] : std::wstring(), it->pszText, it->cchTextMax);
            }
            if (it->mask & LVIF_IMAGE) it->iImage = item.image;
            if (it->mask & LVIF_PARAM) it->lParam = item.param;
            if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
            return TRUE;
        }
        if (it->mask & LVIF_TEXT) {
            const size_t c = static_cast<size_t>(it->iSubItem);
            // The texts grow only when a sub-item inside the columns is first written. Sub-item 0
            // is allowed even with no columns. The refusal comes before any field has changed, so
            // a FALSE here leaves the item as it was.
            if (c >= item.texts.size()) {
                if (c >= std::max<size_t>(1, s.columns.size())) return FALSE;
                item.texts.resize(c + 1);
            }
            item.texts[c] = it->pszText ? it->pszText : L"";
        }
        if (it->mask & LVIF_IMAGE) item.image = it->iImage;
        if (it->mask & LVIF_PARAM) item.param = it->lParam;
        InvalidateRect(h, nullptr, FALSE);
        // The state comes last because lv_set_state notifies the parent, after which item and s
        // may be gone. The other fields are in place by then, so the parent reads them new. The
        // result is FALSE if the parent refuses the state, though those fields stay changed.
        if (it->mask & LVIF_STATE) return lv_set_state(h, it->iItem, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_SETITEMTEXT:
    case LVM_GETITEMTEXT: {
        ListViewState& s = t_views.of(h);
        auto* it = reinterpret_cast<LVITEM*>(lParam);
        // Here the row comes from wParam; the iItem in the structure is not looked at. The
        // sub-item does come from the structure.
        const int i = static_cast<int>(wParam);
        if (!it || !lv_valid(s, i) || it->iSubItem < 0) return message == LVM_GETITEMTEXT ? 0 : FALSE;
        LvItem& item = s.items[static_cast<size_t>(i)];
        const size_t c = static_cast<size_t>(it->iSubItem);
        if (message == LVM_GETITEMTEXT)
            return copy_text(c < item.texts.size() ? item.texts[c] : std::wstring(), it->pszText, it->cchTextMax);
        if (c >= item.texts.size()) {
            if (c >= std::max<size_t>(1, s.columns.size())) return FALSE;
            item.texts.resize(c + 1);
        }
        item.texts[c] = it->pszText ? it->pszText : L"";
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_DELETEITEM: {
        ListViewState& s = t_views.of(h);
        const int i = static_cast<int>(wParam);
        if (!lv_valid(s, i)) return FALSE;
        NMLISTVIEW nm{};
        nm.iItem = i;
        nm.lParam = s.items[static_cast<size_t>(i)].param;
        // Sent while the item still exists, so the parent can read it and release what its param
        // refers to. State and index are checked again afterwards, since the handler may have
        // changed the list. A selected item goes without a state notification of its own.
        notify_parent(h, nm.hdr, LVN_DELETEITEM);
        ListViewState* again = t_views.find(h);
        if (!again || !lv_valid(*again, i)) return FALSE;
        again->items.erase(again->items.begin() + i);
        // Keeps top on an existing item, or 0 in an empty list: deleting one of ten items while
        // top is 9 brings it to 8. lv_sync applies the tighter limit that depends on the view's
        // height.
        again->top = std::clamp(again->top, 0, std::max(0, static_cast<int>(again->items.size()) - 1));
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        // A parent answering TRUE wants no LVN_DELETEITEM per item.
        const bool quiet = notify_parent(h, nm.hdr, LVN_DELETEALLITEMS) != 0;
        ListViewState* s = t_views.find(h);
        // Items leave from the front, so the index reported is 0 each time and the param tells
        // them apart. The state is found again after each notification, and the loop also ends if
        // the handler emptied the list or destroyed the window.
        while (s && !s->items.empty()) {
            if (!quiet) {
                nm.iItem = 0;
                nm.lParam = s->items.front().param;
                notify_parent(h, nm.hdr, LVN_DELETEITEM);
                s = t_views.find(h);
                if (!s || s->items.empty()) break;
            }
            s->items.erase(s->items.begin());
        }
        if (s) s->top = 0;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(lParam);
        if (!it) return FALSE;
        const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        // Index -1 means every item. The first refusal ends the run with FALSE and leaves earlier
        // items changed. That return also covers a window destroyed by a handler, so its state is
        // not asked for again. The count is read on each round because handlers may change the
        // list.
        if (i == -1) {
            for (int k = 0; k < static_cast<int>(t_views.of(h).items.size()); ++k)
                if (!lv_set_state(h, k, it->state, it->stateMask)) return FALSE;
            return TRUE;
        }
        return lv_set_state(h, i, it->state, it->stateMask);
    }
    case LVM_GETITEMSTATE: {
        const ListViewState& s = t_views.of(h);
        const int i = static_cast<int>(wParam);
        return lv_valid(s, i) ? s.items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam) : 0;
    }
    case LVM_GETNEXTITEM: {
        const ListViewState& s = t_views.of(h);
        const UINT flags = LOWORD(lParam);
        // The search starts after the given index, so -1 begins at row 0 and each result can be
        // passed back in. With rows 1 and 4 selected, -1 gives 1, 1 gives 4 and 4 gives -1. When
        // both flags are set an item has to match both.
        for (int k = static_cast<int>(static_cast<INT_PTR>(wParam)) + 1; k < static_cast<int>(s.items.size()); ++k) {
            const UINT st = s.items[static_cast<size_t>(k)].state;
            if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
            if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
            return k;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        const ListViewState& s = t_views.of(h);
        return std::count_if(s.items.begin(), s.items.end(), [](const LvItem& it) { return (it.state & LVIS_SELECTED) != 0; });
    }
    case LVM_ENSUREVISIBLE: {
        ListViewState& s = t_views.of(h);
        const int i = static_cast<int>(wParam);
        if (!lv_valid(s, i)) return FALSE;
        const int rows = rows_per_page(h);
        // Scrolls only as far as needed: a row above the view becomes the first and a row below it
        // becomes the last whole one. A row already shown whole leaves top alone.
        if (i < s.top) s.top = i;
        if (i >= s.top + rows) s.top = i - rows + 1;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return t_views.of(h).top;
    case LVM_GETCOUNTPERPAGE:
        return rows_per_page(h);
    case LVM_GETITEMRECT: {
        const ListViewState& s = t_views.of(h);
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!r || !lv_valid(s, i)) return FALSE;
        *r = row_rect(h, s, i);
        return TRUE;
    }
    case LVM_HITTEST: {
        const ListViewState& s = t_views.of(h);
        auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!hit) return -1;
        // A point on no row gives -1 and LVHT_NOWHERE. Columns are not told apart, so iSubItem is
        // 0 for every hit.
        hit->iItem = row_at(h, s, hit->pt);
        hit->iSubItem = 0;
        hit->flags = hit->iItem < 0 ? LVHT_NOWHERE
                                    : ((s.exStyle & LVS_EX_CHECKBOXES) && hit->pt.x + s.scrollX < kRowHeight ? LVHT_ONITEMSTATEICON
                                                                                                  : LVHT_ONITEMLABEL);
        return hit->iItem;
    }
    case LVM_FINDITEM: {
        const ListViewState& s = t_views.of(h);
        const auto* f = reinterpret_cast<const LVFINDINFO*>(lParam);
        if (!f) return -1;
        // Begins after the given index and does not wrap round to the start. With LVFI_PARAM only
        // the param is compared and a text is ignored. Otherwise the first column is matched, case
        // included, either whole or as a prefix: LVFI_PARTIAL with "ab" finds "abc".
        for (int k = static_cast<int>(static_cast<INT_PTR>(wParam)) + 1; k < static_cast<int>(s.items.size()); ++k) {
            const LvItem& it = s.items[static_cast<size_t>(k)];
            if (f->flags & LVFI_PARAM) {
                if (it.param == f->lParam) return k;
            } else if (f->psz) {
                const std::wstring want(f->psz);
                if ((f->flags & LVFI_PARTIAL) ? it.texts[0].compare(0, want.size(), want) == 0 : it.texts[0] == want) return k;
            }
        }
        return -1;
    }
    case LVM_SORTITEMS: {
        ListViewState& s = t_views.of(h);
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare) return FALSE;
        // The caller's function gets the params of two items, not their indexes, with wParam
        // passed on as its third argument. Equal items keep their order. Whole items move, so
        // selection, focus and checks stay with them while top keeps its number.
        std::stable_sort(s.items.begin(), s.items.end(), [&](const LvItem& a, const LvItem& b) {
            return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
        });
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        ListViewState& s = t_views.of(h);
        const DWORD old = s.exStyle;
        // A mask of 0 means every bit. With grid lines (1) set, passing check boxes (4) under mask
        // 4 gives 5, while mask 0 gives 4 and drops the grid lines.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Items without a box state become unchecked when the boxes are switched on. Switching
        // them off leaves the bits in place, so earlier checks show again if the boxes come back.
        if ((s.exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (LvItem& it : s.items)
                if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= kStateUncheckedImage;
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return t_views.of(h).exStyle;
    case LVM_SETIMAGELIST: {
        ListViewState& s = t_views.of(h);
        if (wParam > 2) return 0;
        HIMAGELIST old = s.images[wParam];
        // The earlier list goes back to the caller and is not destroyed here, so the caller can
        // still use it or free it.
        s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(h, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return wParam > 2 ? 0 : reinterpret_cast<LRESULT>(t_views.of(h).images[wParam]);
    case LVM_SETITEMCOUNT:
        return TRUE;
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// The bars take their taps first; whatever changed, they follow.
LRESULT CALLBACK ListViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (bars_mouse(h, message, wParam, lParam)) return 0;
    const LRESULT result = list_view_message(h, message, wParam, lParam);
    // The handler may have destroyed the window, so this is checked before the bars are laid out
    // again.
    if (may_change_bars(message) && IsWindow(h)) lv_sync(h);
    return result;
}

// ---------------------------------------------------------------------------
// Tree view. Item handles are numbers that are never reused, so a handle of
// a deleted item is refused rather than followed.
struct TvNode {
    std::wstring text;
    int image = 0, selImage = 0;
    LPARAM param = 0;
    UINT state = 0;
    int cChildren = 0;  // I_CHILDRENCALLBACK aside, a button without children
    // 0 marks an item at the root level; no item has that number, because numbering starts at 1.
    ULONG_PTR parent = 0;
    // In display order. Each child also names this node in its parent field, so insertion and
    // deletion have to change both sides.
    std::vector<ULONG_PTR> children;
};
struct TreeState {
    // A map, so a node keeps its address while others are added or removed. A TvNode pointer goes
    // bad only when that node itself is erased, or with the whole state.
    std::map<ULONG_PTR, TvNode> nodes;
    std::vector<ULONG_PTR> roots;
    ULONG_PTR next = 1;
    // This number decides what is selected, 0 for nothing. The TVIS_SELECTED bit in the node only
    // mirrors it, so both change together in tv_select and the insert and set-item paths strip
    // that bit from what they are given.
    ULONG_PTR selected = 0;
    int top = 0;  // the first visible row shown
    int scrollX = 0;  // pixels of the rows scrolled off to the left
    HIMAGELIST images[3] = {};
};
thread_local StateMap<TreeState> t_trees;

constexpr int kIndent = 24;  // pixels per level

ULONG_PTR id_of(HTREEITEM item) { return reinterpret_cast<ULONG_PTR>(item); }
HTREEITEM handle_of(ULONG_PTR id) { return reinterpret_cast<HTREEITEM>(id); }

// Null for 0 and for a handle no longer in the map, without adding anything. Handles coming from
// outside are checked with this before any code uses nodes[...], which would create an empty node
// for an unknown number.
TvNode* node(TreeState& s, ULONG_PTR id) {
    auto it = s.nodes.find(id);
    return it == s.nodes.end() ? nullptr : &it->second;
}

// The list that holds the children of parent, or the root items for 0. An unknown parent would be
// created by the lookup, so callers pass only 0 or a node known to exist.
std::vector<ULONG_PTR>& siblings(TreeState& s, ULONG_PTR parent) {
    return parent ? s.nodes[parent].children : s.roots;
}

bool expanded(const TvNode& n) { return (n.state & TVIS_EXPANDED) != 0; }

// The rows shown, top to bottom, with their depth.
void visible_rows(TreeState& s, const std::vector<ULONG_PTR>& level, int depth, std::vector<std::pair<ULONG_PTR, int>>& out) {
    for (ULONG_PTR id : level) {
        out.emplace_back(id, depth);
        TvNode& n = s.nodes[id];
        if (expanded(n)) visible_rows(s, n.children, depth + 1, out);
    }
}
std::vector<std::pair<ULONG_PTR, int>> rows_of(TreeState& s) {
    std::vector<std::pair<ULONG_PTR, int>> out;
    visible_rows(s, s.roots, 0, out);
    return out;
}

bool root_buttons(HWND h) { return (style_of(h) & TVS_LINESATROOT) != 0; }
// Buttons at the root need a level of room to their left, so the style shifts every row by one:
// depth 1 starts at 48 pixels with it and at 24 without.
int indent_of(HWND h, int depth) { return (depth + (root_buttons(h) ? 1 : 0)) * kIndent; }
// A positive cChildren shows a button before any child is inserted, so a parent can add the
// children when the item is opened.
bool has_children(const TvNode& n) { return !n.children.empty() || n.cChildren > 0; }

// Where a row's label starts, pixels from the unscrolled left edge: its
// indent, then the check box and the image.
int label_left(HWND h, const TreeState& s, int depth) {
    int x = indent_of(h, depth);
    if (style_of(h) & TVS_CHECKBOXES) x += kRowHeight - 2;
    if (s.images[TVSIL_NORMAL]) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images[TVSIL_NORMAL], &cx, &cy);
        x += cx + 4;
    }
    return x;
}

constexpr int kLabelPad = 6;  // pixels each side of a label's text (as paint_row leaves)

// How wide the shown rows are, labels whole, measured as the tree paints.
int tree_content_width(HWND h, TreeState& s, const std::vector<std::pair<ULONG_PTR, int>>& rows) {
    HDC hdc = GetDC(h);
    CDC dc;
    dc.Attach(hdc);
    int width = 0;
    for (const auto& [id, depth] : rows) {
        const std::wstring& text = s.nodes[id].text;
        const int w = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
        width = std::max(width, label_left(h, s, depth) + w + 2 * kLabelPad);
    }
    // The device context belongs to the window and is given back with ReleaseDC, so it is detached
    // first; otherwise the CDC would delete it as its own when it goes out of scope.
    dc.Detach();
    ReleaseDC(h, hdc);
    return width;
}

struct TreeLayout {
    BarsLayout bars;
    int rows = 0;   // shown rows in all
    int width = 0;  // pixels
    int page = 1;   // rows the view shows whole
};

TreeLayout tv_layout(HWND h, TreeState& s) {
    TreeLayout t;
    // Rows and width are found once and used by every question the layout asks. This walks and
    // measures all rows shown, not just those in view, so a result already at hand is worth
    // passing on, as tv_sync does.
    const auto rows = rows_of(s);
    t.rows = static_cast<int>(rows.size());
    t.width = tree_content_width(h, s, rows);
    auto page_of = [](const RECT& view) { return std::max(1, static_cast<int>(view.bottom - view.top) / kRowHeight); };
    t.bars = lay_out_bars(h, BarRule::WhenNeeded, BarRule::WhenNeeded, kViewFrame, [&](const RECT& view, bool vertical) {
        return vertical ? t.rows > page_of(view) : t.width > view.right - view.left;
    });
    // Taken from the final view, since a horizontal bar may have cost it a row.
    t.page = page_of(t.bars.view);
    return t;
}

int tree_rows_per_page(HWND h) { return tv_layout(h, t_trees.of(h)).page; }

ScrollExtent tv_vert(const TreeState& s, const TreeLayout& t) { return ScrollExtent{t.rows, t.page, s.top}; }
ScrollExtent tv_horz(const TreeState& s, const TreeLayout& t) {
    return ScrollExtent{t.width, static_cast<int>(t.bars.view.right - t.bars.view.left), s.scrollX};
}

// Keeps the first row and the horizontal scroll within the content, and the
// bars' values with them.
void tv_sync(HWND h) {
    TreeState* s = t_trees.find(h);
    if (!s) return;
    const TreeLayout t = tv_layout(h, *s);
    ScrollExtent v = tv_vert(*s, t), hz = tv_horz(*s, t);
    // Collapsing or deleting can leave top or scrollX beyond the content. Both are pulled back,
    // and the bars get the same values.
    s->top = v.pos = std::clamp(s->top, 0, v.last());
    s->scrollX = hz.pos = std::clamp(s->scrollX, 0, hz.last());
    set_bars(h, t.bars, v, hz);
}

void fill_item(const TreeState&, const TvNode& n, ULONG_PTR id, TVITEM& it) {
    it.hItem = handle_of(id);
    it.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    it.state = n.state;
    it.stateMask = 0xFFFF;
    it.lParam = n.param;
    it.iImage = n.image;
    it.iSelectedImage = n.selImage;
    it.cChildren = has_children(n) ? 1 : 0;
    // The label is not carried along. A parent that wants it can ask by the handle with
    // TVM_GETITEM.
    it.pszText = nullptr;
}

// Selects as the system does: TVN_SELCHANGING (which may refuse), then
// TVN_SELCHANGED. False when refused or gone.
bool tv_select(HWND h, ULONG_PTR id, UINT action) {
    TreeState* s = t_trees.find(h);
    // An id of 0 is valid and clears the selection; any other has to exist. Selecting what is
    // already selected succeeds without a notification.
    if (!s || (id && !node(*s, id))) return false;
    if (s->selected == id) return true;
    NMTREEVIEW nm{};
    nm.action = action;
    if (TvNode* old = node(*s, s->selected)) fill_item(*s, *old, s->selected, nm.itemOld);
    if (TvNode* now = node(*s, id)) fill_item(*s, *now, id, nm.itemNew);
    if (notify_parent(h, nm.hdr, TVN_SELCHANGING)) return false;
    // The parent may have deleted either item or the window while it was asked. Everything is
    // looked up again, and the old selection is read from the state as it now stands.
    s = t_trees.find(h);
    if (!IsWindow(h) || !s || (id && !node(*s, id))) return false;
    if (TvNode* old = node(*s, s->selected)) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
    s->selected = id;
    if (TvNode* now = node(*s, id)) now->state |= TVIS_SELECTED;
    InvalidateRect(h, nullptr, FALSE);
    // Uses the structure filled before the change, so the state words in itemOld and itemNew are
    // those from before the selection moved.
    notify_parent(h, nm.hdr, TVN_SELCHANGED);
    return IsWindow(h);
}

void tv_ensure_visible(HWND h, TreeState& s, ULONG_PTR id) {
    // Opens every ancestor directly, without telling the parent, because a row inside a closed
    // branch has no position to scroll to. The rows are listed only after this. Only top is
    // adjusted; the horizontal scroll stays.
    for (TvNode* n = node(s, id); n && n->parent; n = node(s, n->parent)) node(s, n->parent)->state |= TVIS_EXPANDED;
    const auto rows = rows_of(s);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[static_cast<size_t>(i)].first != id) continue;
        const int page = tree_rows_per_page(h);
        if (i < s.top) s.top = i;
        if (i >= s.top + page) s.top = i - page + 1;
    }
    InvalidateRect(h, nullptr, FALSE);
}

// Expands or collapses; by the user the parent is asked first.
bool tv_expand(HWND h, ULONG_PTR id, UINT code, bool byUser) {
    TreeState* s = t_trees.find(h);
    TvNode* n = s ? node(*s, id) : nullptr;
    if (!n) return false;
    // Keeps collapse (1), expand (2) or toggle (3) and drops any further flags the caller combined
    // with them.
    code &= 3;
    const bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !expanded(*n));
    if (open == expanded(*n)) return true;
    NMTREEVIEW nm{};
    nm.action = open ? TVE_EXPAND : TVE_COLLAPSE;
    fill_item(*s, *n, id, nm.itemNew);
    // Only an action by the user can be refused, and only it sends the pair of notifications.
    // TVM_EXPAND passes false, so a program opening branches does not hear itself.
    if (byUser && notify_parent(h, nm.hdr, TVN_ITEMEXPANDING)) return false;
    s = t_trees.find(h);
    n = s ? node(*s, id) : nullptr;
    if (!IsWindow(h) || !n) return false;
    if (open) n->state |= TVIS_EXPANDED;
    else n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    // A collapsed branch gives its selection to the branch's head.
    if (!open) {
        // Climbs from the selected item towards the root. With C under B under A selected and A
        // collapsing, C's parent is B, then B's parent is A, so A is selected. The head itself
        // being selected matches nothing and stays. The loop has to end after tv_select, since its
        // notifications may have made p invalid.
        for (TvNode* p = node(*s, s->selected); p; p = node(*s, p->parent))
            if (p->parent == id) {
                tv_select(h, id, TVC_UNKNOWN);
                break;
            }
    }
    if (TreeState* again = t_trees.find(h)) {
        again->top = std::clamp(again->top, 0, std::max(0, static_cast<int>(rows_of(*again).size()) - 1));
        InvalidateRect(h, nullptr, FALSE);
    }
    if (byUser && IsWindow(h)) {
        // Filled again so the parent sees the state after the change. If the item has gone by now,
        // the earlier contents are sent.
        if (TreeState* again = t_trees.find(h); again && node(*again, id)) fill_item(*again, *node(*again, id), id, nm.itemNew);
        notify_parent(h, nm.hdr, TVN_ITEMEXPANDED);
    }
    return IsWindow(h);
}

void tv_delete(HWND h, ULONG_PTR id) {
    TreeState* s = t_trees.find(h);
    TvNode* n = s ? node(*s, id) : nullptr;
    if (!n) return;
    // Works on a copy, because each deleted child removes itself from n->children. Children go
    // before their parent, so no node is left naming a parent that no longer exists. Their
    // notifications run the parent's code, so this node is then looked up again.
    const std::vector<ULONG_PTR> kids = n->children;
    for (ULONG_PTR k : kids) tv_delete(h, k);
    s = t_trees.find(h);
    n = s ? node(*s, id) : nullptr;
    if (!n) return;
    if (s->selected == id) s->selected = 0;
    NMTREEVIEW nm{};
    fill_item(*s, *n, id, nm.itemOld);
    auto& sib = siblings(*s, n->parent);
    sib.erase(std::remove(sib.begin(), sib.end(), id), sib.end());
    s->nodes.erase(id);
    // Sent after the node has been removed, unlike the list's LVN_DELETEITEM. The handle no longer
    // finds anything, and the parent has to use the copy in itemOld, whose lParam leads to its own
    // data. A deleted selection becomes 0 without a selection notification.
    notify_parent(h, nm.hdr, TVN_DELETEITEM);
}

void tv_paint(HWND h, CDC& dc, RECT client) {
    TreeState& s = t_trees.of(h);
    const bool enabled = IsWindowEnabled(h) != FALSE;
    const bool focused = GetFocus() == h;
    const bool checks = (style_of(h) & TVS_CHECKBOXES) != 0;
    const bool buttons = (style_of(h) & TVS_HASBUTTONS) != 0;
    dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    const int saved = dc.SaveDC();
    const RECT r = tv_layout(h, s).bars.view;
    dc.IntersectClipRect(&r);
    const auto rows = rows_of(s);
    for (int i = s.top; i < static_cast<int>(rows.size()); ++i) {
        const int y = r.top + (i - s.top) * kRowHeight;
        if (y >= r.bottom) break;
        const TvNode& n = s.nodes[rows[static_cast<size_t>(i)].first];
        int x = r.left - s.scrollX + indent_of(h, rows[static_cast<size_t>(i)].second);
        // The button sits in the 24 pixels left of the row's content, so a root item gets one only
        // when the style reserves that room. For x = 48 the box runs from 28 to 44. TVM_HITTEST
        // repeats this condition and has to match.
        if (buttons && has_children(n) && (rows[static_cast<size_t>(i)].second > 0 || root_buttons(h))) {
            RECT b{x - kIndent + 4, y + 6, x - 4, y + kRowHeight - 6};
            paint_frame(dc, b, 1, GetSysColor(COLOR_WINDOWTEXT));
            const int cy = (b.top + b.bottom) / 2, cx = (b.left + b.right) / 2;
            dc.FillSolidRect(b.left + 3, cy - 1, b.right - b.left - 6, 2, GetSysColor(COLOR_WINDOWTEXT));
            // The upright stroke turns the minus into a plus, for a closed item.
            if (!expanded(n)) dc.FillSolidRect(cx - 1, b.top + 3, 2, b.bottom - b.top - 6, GetSysColor(COLOR_WINDOWTEXT));
        }
        if (checks) {
            RECT box{x + 2, y + 4, x + kRowHeight - 6, y + kRowHeight - 4};
            paint_frame(dc, box, 2, GetSysColor(COLOR_WINDOWTEXT));
            if ((n.state & TVIS_STATEIMAGEMASK) == kStateCheckedImage) {
                RECT in = box;
                InflateRect(&in, -5, -5);
                dc.FillSolidRect(&in, GetSysColor(COLOR_WINDOWTEXT));
            }
            x = box.right + 4;
        }
        if (s.images[TVSIL_NORMAL]) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s.images[TVSIL_NORMAL], &cx, &cy);
            kv::ui::draw_image(s.images[TVSIL_NORMAL], (n.state & TVIS_SELECTED) ? n.selImage : n.image, dc, x + 2,
                           y + (kRowHeight - cy) / 2, ILD_TRANSPARENT);
            x += cx + 4;
        }
        const bool sel = (n.state & TVIS_SELECTED) && (focused || (style_of(h) & TVS_SHOWSELALWAYS));
        // The label whole: scrolled sideways rather than cut short.
        const int textWidth = dc.GetTextExtent(n.text.c_str(), static_cast<int>(n.text.size())).cx;
        // Reaches at least to the view's right edge, so the highlight fills the row, and further
        // when the label is longer, so that scrolling sideways can bring its end into view.
        RECT row{x, y, std::max<LONG>(r.right, x + textWidth + 2 * kLabelPad), y + kRowHeight};
        paint_row(dc, row, n.text, sel, enabled);
    }
    dc.RestoreDC(saved);
    paint_bars(h, dc);
    paint_frame(dc, client, kViewFrame, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME));
}

LRESULT tree_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_trees.erase(h);
        forget_bars(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
        tv_sync(h);
        with_paint(h, [&](CDC& dc, RECT r) { tv_paint(h, dc, r); });
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        TreeState& s = t_trees.of(h);
        const TreeLayout t = tv_layout(h, s);
        int& pos = message == WM_VSCROLL ? s.top : s.scrollX;
        const int to = message == WM_VSCROLL ? scroll_request(h, message, tv_vert(s, t), wParam, 1)
                                             : scroll_request(h, message, tv_horz(s, t), wParam, kRowHeight);
        if (to != pos) {
            pos = to;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(h, nullptr, FALSE);
        NMHDR hdr{};
        notify_parent(h, hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(h);
        if (!IsWindow(h) || GetFocus() != h) return 0;
        // The press uses the same hit test that other code can ask for by message, so what a press
        // does and what TVM_HITTEST reports cannot drift apart.
        TVHITTESTINFO hit{point_of(lParam), 0, nullptr};
        SendMessage(h, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        const ULONG_PTR id = id_of(hit.hItem);
        if (id && (hit.flags & TVHT_ONITEMBUTTON)) {
            // A press on the button opens or closes the branch without selecting the item.
            tv_expand(h, id, TVE_TOGGLE, true);
        } else if (id && (hit.flags & TVHT_ONITEMSTATEICON)) {
            TvNode& n = t_trees.of(h).nodes[id];
            const UINT st = n.state & TVIS_STATEIMAGEMASK;
            // The check is flipped directly, with no notification for the state itself. The parent
            // can read the new value when NM_CLICK arrives. This happens before tv_select, so the
            // check changes even if the selection is refused.
            n.state = (n.state & ~static_cast<UINT>(TVIS_STATEIMAGEMASK)) |
                      (st == kStateCheckedImage ? kStateUncheckedImage : kStateCheckedImage);
            InvalidateRect(h, nullptr, FALSE);
            tv_select(h, id, TVC_BYMOUSE);
        } else if (id) {
            tv_select(h, id, TVC_BYMOUSE);
            if (IsWindow(h) && message == WM_LBUTTONDBLCLK) tv_expand(h, id, TVE_TOGGLE, true);
        }
        if (!IsWindow(h)) return 0;
        NMHDR hdr{};
        notify_parent(h, hdr, message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        NMKEY key{};
        key.nVKey = static_cast<UINT>(wParam);
        notify_parent(h, key.hdr, TVN_KEYDOWN);
        TreeState* s = t_trees.find(h);
        if (!IsWindow(h) || !s) return 0;
        const auto rows = rows_of(*s);
        // Stays -1 when nothing is selected or the selection is not among the rows shown; Down
        // then goes to the first row. The rows are listed after TVN_KEYDOWN because the parent may
        // have changed the tree in answering it.
        int at = -1;
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[static_cast<size_t>(i)].first == s->selected) at = i;
        if (rows.empty()) return 0;
        const ULONG_PTR sel = s->selected;
        switch (wParam) {
        case VK_UP: at = std::max(0, at - 1); break;
        case VK_DOWN: at = std::min(static_cast<int>(rows.size()) - 1, at + 1); break;
        case VK_HOME: at = 0; break;
        case VK_END: at = static_cast<int>(rows.size()) - 1; break;
        case VK_PRIOR: at = std::max(0, at - tree_rows_per_page(h)); break;
        case VK_NEXT: at = std::min(static_cast<int>(rows.size()) - 1, std::max(0, at) + tree_rows_per_page(h)); break;
        case VK_RIGHT:
            if (sel) tv_expand(h, sel, TVE_EXPAND, true);
            return 0;
        case VK_LEFT: {
            // Left closes an open item first, and on a closed one goes to its parent. At a closed
            // root item it does nothing.
            TvNode* n = node(*s, sel);
            if (n && expanded(*n)) tv_expand(h, sel, TVE_COLLAPSE, true);
            else if (n && n->parent) tv_select(h, n->parent, TVC_BYKEYBOARD);
            return 0;
        }
        default: return 0;
        }
        const ULONG_PTR to = rows[static_cast<size_t>(std::max(0, at))].first;
        // rows holds numbers, not pointers, so it stays usable through the notifications. The view
        // scrolls only if the parent let the selection move.
        if (to != sel && tv_select(h, to, TVC_BYKEYBOARD))
            if (TreeState* again = t_trees.find(h)) tv_ensure_visible(h, *again, to);
        return 0;
    }
    case TVM_INSERTITEM: {
        TreeState& s = t_trees.of(h);
        const auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        if (!ins) return 0;
        ULONG_PTR parent = (ins->hParent == TVI_ROOT || !ins->hParent) ? 0 : id_of(ins->hParent);
        if (parent && !node(s, parent)) return 0;
        TvNode n;
        const TVITEM& it = ins->item;
        if (it.mask & TVIF_TEXT) n.text = it.pszText ? it.pszText : L"";
        if (it.mask & TVIF_IMAGE) n.image = it.iImage;
        if (it.mask & TVIF_SELECTEDIMAGE) n.selImage = it.iSelectedImage;
        if (it.mask & TVIF_PARAM) n.param = it.lParam;
        // The selection bit is dropped because only tv_select may set it, together with
        // s.selected.
        if (it.mask & TVIF_STATE) n.state = it.state & it.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        if (it.mask & TVIF_CHILDREN) n.cChildren = it.cChildren;
        if ((style_of(h) & TVS_CHECKBOXES) && !(n.state & TVIS_STATEIMAGEMASK)) n.state |= kStateUncheckedImage;
        n.parent = parent;
        const ULONG_PTR id = s.next++;
        auto& sib = siblings(s, parent);
        // The end is the default, also when hInsertAfter is null or names an item that is not
        // among these siblings. TVI_SORT passes over equal labels, so a new item follows those
        // already there, and it relies on the siblings being in order already.
        size_t at = sib.size();
        if (ins->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (ins->hInsertAfter == TVI_SORT) {
            at = 0;
            while (at < sib.size() && s.nodes[sib[at]].text <= n.text) ++at;
        } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
            auto f = std::find(sib.begin(), sib.end(), id_of(ins->hInsertAfter));
            if (f != sib.end()) at = static_cast<size_t>(f - sib.begin()) + 1;
        }
        s.nodes.emplace(id, std::move(n));
        auto& sib2 = siblings(s, parent);  // the map may have moved nothing, but be safe
        sib2.insert(sib2.begin() + static_cast<std::ptrdiff_t>(at), id);
        InvalidateRect(h, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(handle_of(id));
    }
    case TVM_DELETEITEM: {
        TreeState& s = t_trees.of(h);
        HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == TVI_ROOT || !item) {
            // A copy of the roots, because tv_delete takes each one out of s.roots as it goes. A
            // null handle means the whole tree, just as TVI_ROOT does.
            const std::vector<ULONG_PTR> roots = s.roots;
            for (ULONG_PTR r : roots) tv_delete(h, r);
            if (TreeState* again = t_trees.find(h)) again->top = 0;
        } else {
            if (!node(s, id_of(item))) return FALSE;
            tv_delete(h, id_of(item));
        }
        if (TreeState* again = t_trees.find(h))
            again->top = std::clamp(again->top, 0, std::max(0, static_cast<int>(rows_of(*again).size()) - 1));
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case TVM_EXPAND:
        return tv_expand(h, id_of(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false);
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(t_trees.of(h).nodes.size());
    case TVM_GETNEXTITEM: {
        TreeState& s = t_trees.of(h);
        const ULONG_PTR id = id_of(reinterpret_cast<HTREEITEM>(lParam));
        TvNode* n = node(s, id);
        auto result = [](ULONG_PTR r) { return reinterpret_cast<LRESULT>(handle_of(r)); };
        switch (wParam) {
        case TVGN_ROOT: return s.roots.empty() ? 0 : result(s.roots.front());
        case TVGN_CARET: return result(s.selected);
        case TVGN_CHILD:
            if (!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT) return s.roots.empty() ? 0 : result(s.roots.front());
            return n && !n->children.empty() ? result(n->children.front()) : 0;
        case TVGN_PARENT: return n ? result(n->parent) : 0;
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            if (!n) return 0;
            const auto& sib = siblings(s, n->parent);
            auto f = std::find(sib.begin(), sib.end(), id);
            // At either end of the siblings the answer is 0, which callers use to end their walk.
            if (wParam == TVGN_NEXT) return f + 1 < sib.end() ? result(*(f + 1)) : 0;
            return f > sib.begin() ? result(*(f - 1)) : 0;
        }
        case TVGN_FIRSTVISIBLE: {
            const auto rows = rows_of(s);
            return s.top < static_cast<int>(rows.size()) ? result(rows[static_cast<size_t>(s.top)].first) : 0;
        }
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            // Visible here means in the list of opened rows, whether or not scrolled into the
            // view. An item inside a closed branch is not in that list and gives 0.
            const auto rows = rows_of(s);
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].first != id) continue;
                if (wParam == TVGN_NEXTVISIBLE) return i + 1 < rows.size() ? result(rows[i + 1].first) : 0;
                return i > 0 ? result(rows[i - 1].first) : 0;
            }
            return 0;
        }
        default: return 0;
        }
    }
    case TVM_SELECTITEM: {
        const ULONG_PTR id = id_of(reinterpret_cast<HTREEITEM>(lParam));
        if (wParam == TVGN_FIRSTVISIBLE) {
            TreeState& s = t_trees.of(h);
            const auto rows = rows_of(s);
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].first == id) s.top = static_cast<int>(i);
            InvalidateRect(h, nullptr, FALSE);
            return TRUE;
        }
        if (wParam != TVGN_CARET) return FALSE;
        // A refused selection also leaves the scroll position and the ancestors' expansion
        // untouched.
        if (!tv_select(h, id, TVC_UNKNOWN)) return FALSE;
        if (TreeState* s = t_trees.find(h); s && id) tv_ensure_visible(h, *s, id);
        return TRUE;
    }
    case TVM_GETITEM:
    case TVM_SETITEM: {
        TreeState& s = t_trees.of(h);
        auto* it = reinterpret_cast<TVITEM*>(lParam);
        TvNode* n = it ? node(s, id_of(it->hItem)) : nullptr;
        if (!n) return FALSE;
        if (message == TVM_GETITEM) {
            if (it->mask & TVIF_TEXT) copy_text(n->text, it->pszText, it->cchTextMax);
            if (it->mask & TVIF_IMAGE) it->iImage = n->image;
            if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selImage;
            if (it->mask & TVIF_PARAM) it->lParam = n->param;
            if (it->mask & TVIF_STATE) it->state = n->state & it->stateMask;
            if (it->mask & TVIF_CHILDREN) it->cChildren = has_children(*n) ? 1 : 0;
            return TRUE;
        }
        if (it->mask & TVIF_TEXT) n->text = it->pszText ? it->pszText : L"";
        if (it->mask & TVIF_IMAGE) n->image = it->iImage;
        if (it->mask & TVIF_SELECTEDIMAGE) n->selImage = it->iSelectedImage;
        if (it->mask & TVIF_PARAM) n->param = it->lParam;
        if (it->mask & TVIF_CHILDREN) n->cChildren = it->cChildren;
        if (it->mask & TVIF_STATE) {
            // A set-item call cannot move the selection: its bit is taken out of the mask, so it
            // keeps its value whatever the caller sends. Other bits change without a notification.
            const UINT mask = it->stateMask & ~static_cast<UINT>(TVIS_SELECTED);
            n->state = (n->state & ~mask) | (it->state & mask);
        }
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        // In: the item's handle in the rectangle's first bytes. FALSE when
        // the item is not shown.
        TreeState& s = t_trees.of(h);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        HTREEITEM item;
        // The rectangle is both input and output, so the handle has to be copied out before the
        // result is written over it.
        std::memcpy(&item, r, sizeof(item));
        const auto rows = rows_of(s);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            if (rows[static_cast<size_t>(i)].first != id_of(item)) continue;
            const TreeLayout t = tv_layout(h, s);
            // Rows scrolled off, or only partly shown at the bottom, count as not shown. With top
            // 2 and a page of 5, rows 2 to 6 have a rectangle.
            if (i < s.top || i >= s.top + t.page) return FALSE;
            const RECT c = t.bars.view;
            const int y = (i - s.top) * kRowHeight;
            const int x = wParam ? indent_of(h, rows[static_cast<size_t>(i)].second) - s.scrollX : 0;
            *r = RECT{x, y, c.right, y + kRowHeight};
            return TRUE;
        }
        return FALSE;
    }
    case TVM_HITTEST: {
        TreeState& s = t_trees.of(h);
        auto* hit = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!hit) return 0;
        hit->hItem = nullptr;
        hit->flags = TVHT_NOWHERE;
        const RECT c = tv_layout(h, s).bars.view;
        if (!PtInRect(&c, hit->pt)) return 0;
        const auto rows = rows_of(s);
        const int i = s.top + hit->pt.y / kRowHeight;
        if (i >= static_cast<int>(rows.size())) return 0;
        const ULONG_PTR id = rows[static_cast<size_t>(i)].first;
        const int x = indent_of(h, rows[static_cast<size_t>(i)].second) - s.scrollX;
        hit->hItem = handle_of(id);
        const TvNode& n = s.nodes[id];
        const bool button = (style_of(h) & TVS_HASBUTTONS) && has_children(n) &&
                            (rows[static_cast<size_t>(i)].second > 0 || root_buttons(h));
        // The parts are tested from left to right. For content starting at x = 48, a point from 24
        // to 47 is on the button if the item has one, and anything further left is indent. Then
        // come the check box, the image and the label, with the widths that tv_paint uses.
        if (hit->pt.x < x) hit->flags = button && hit->pt.x >= x - kIndent ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        else if ((style_of(h) & TVS_CHECKBOXES) && hit->pt.x < x + kRowHeight - 2) hit->flags = TVHT_ONITEMSTATEICON;
        else {
            // The item's image, as the row paints it, is a place of its own.
            int cx = 0, cy = 0;
            if (s.images[TVSIL_NORMAL]) ImageList_GetIconSize(s.images[TVSIL_NORMAL], &cx, &cy);
            const int imageLeft = x + ((style_of(h) & TVS_CHECKBOXES) ? kRowHeight - 2 : 0);
            hit->flags = s.images[TVSIL_NORMAL] && hit->pt.x < imageLeft + cx + 4 ? TVHT_ONITEMICON : TVHT_ONITEMLABEL;
        }
        return reinterpret_cast<LRESULT>(hit->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        TreeState& s = t_trees.of(h);
        const ULONG_PTR id = id_of(reinterpret_cast<HTREEITEM>(lParam));
        if (!node(s, id)) return FALSE;
        tv_ensure_visible(h, s, id);
        return TRUE;
    }
    case TVM_SORTCHILDREN: {
        TreeState& s = t_trees.of(h);
        const HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
        const ULONG_PTR id = (item == TVI_ROOT || !item) ? 0 : id_of(item);
        if (id && !node(s, id)) return FALSE;
        auto& sib = siblings(s, id);
        // Sorts only the direct children of the item, not the levels below. Handles and nodes stay
        // as they are, only their order changes, and equal labels keep theirs.
        std::stable_sort(sib.begin(), sib.end(), [&](ULONG_PTR a, ULONG_PTR b) { return s.nodes[a].text < s.nodes[b].text; });
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case TVM_SETIMAGELIST: {
        TreeState& s = t_trees.of(h);
        if (wParam > 2) return 0;
        HIMAGELIST old = s.images[wParam];
        s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(h, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// The bars take their taps first; whatever changed, they follow.
LRESULT CALLBACK TreeProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (bars_mouse(h, message, wParam, lParam)) return 0;
    const LRESULT result = tree_message(h, message, wParam, lParam);
    // Checked first because the handler may have destroyed the window. The bars follow here after
    // content changes, so the handlers themselves only ask for a repaint.
    if (may_change_bars(message) && IsWindow(h)) tv_sync(h);
    return result;
}

}  // namespace

namespace kv::ui::detail {
void register_list_view() {
    WNDCLASS wc{};
    // Without this class style the system sends a second plain press instead of WM_LBUTTONDBLCLK,
    // and the parent would not get NM_DBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListViewProc;
    wc.lpszClassName = WC_LISTVIEW;
    RegisterClass(&wc);
}
void register_tree_view() {
    WNDCLASS wc{};
    // The tree needs double-click messages as well, both for NM_DBLCLK and to open or close an
    // item by a double press on its label.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TreeProc;
    wc.lpszClassName = WC_TREEVIEW;
    RegisterClass(&wc);
}
}  // namespace kv::ui::detail
