// The scroll bars that list boxes, combo drop-downs, list views, tree views
// and multi-line edits draw inside their own client area when they hold more
// than they show: where they go, how a finger works them, and the values
// GetScrollInfo reads for the window's SB_VERT and SB_HORZ bars.
#pragma once

#include <functional>

#include "draw/ControlLook.h"
#include "framework/winctrl.h"

namespace kv::ui::ctl {

// When a control shows a bar: never, when the content does not fit, or
// always (greyed while the content fits).
enum class BarRule { Never, WhenNeeded, Always };

// One direction of a control's content, in the control's own units (rows,
// lines or pixels).
struct ScrollExtent {
    int total = 0;  // units in all
    int page = 0;   // units the view shows whole
    int pos = 0;    // the first unit shown
    // The last first unit: the last page shown whole.
    int last() const { return total > page ? total - page : 0; }
};

// Where the bars and the content go in the client area.
struct BarsLayout {
    RECT client{};
    // The client area less the bars, where the content shows.
    RECT view{};
    bool vert = false;
    bool horz = false;
    RECT vbar{};  // in client pixels, when shown
    RECT hbar{};
};

// Lays the bars out inside a frame `inset` pixels wide, with their widths
// from the system metrics. `overflows(view, vertical)` says whether the
// content is taller (vertical) or wider than a view of that size; a bar
// that shows narrows the view, so the other direction is asked again.
BarsLayout lay_out_bars(HWND h, BarRule vert, BarRule horz, int inset,
                        const std::function<bool(const RECT& view, bool vertical)>& overflows);

// Records what the bars show (the values GetScrollInfo reads; a hidden bar
// keeps its values too) and repaints the window when that changed.
void set_bars(HWND h, const BarsLayout& layout, const ScrollExtent& vert, const ScrollExtent& horz);

// Paints the shown bars and the corner between them.
void paint_bars(HWND h, CDC& dc);
// The look of a shown bar (SB_VERT or SB_HORZ); false when it is hidden.
bool bar_look(HWND h, int bar, kv::draw::ScrollBarLook& look);

// A finger on the bars: a tap on an arrow scrolls a line and one on the
// track a page, repeating while held (the control's own timer); a dragged
// thumb scrolls as it moves. The bars send the window WM_VSCROLL and
// WM_HSCROLL as the system's bars do. True when the message was theirs:
// the control leaves it alone then.
bool bars_mouse(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

// The first child of `holder` that is a vertical scroll bar control with
// something to scroll: a wheel turn over the window that holds it (a page
// and the bar beside it) scrolls it. Null when there is none.
HWND wheel_bar_of(HWND holder);

// The first unit shown after a WM_VSCROLL or WM_HSCROLL request (its
// message and wParam) to the window h about its own bar, `line` units for a
// line step, kept within the content. A thumb's place is read from the bar
// in full: the message holds only its low 16 bits, and a list of more rows
// than that would land elsewhere.
int scroll_request(HWND h, UINT message, const ScrollExtent& e, WPARAM wParam, int line);

// Forgets a window's bars (when it is destroyed).
void forget_bars(HWND h);

// False for the messages that change nothing a control's bars show, after
// which a control need not lay its bars out again.
inline bool may_change_bars(UINT message) {
    switch (message) {
    case WM_PAINT:
    case WM_NCCREATE:
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_NCHITTEST:
    case WM_GETDLGCODE:
    case WM_MOUSEMOVE:
    case WM_TIMER:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_CAPTURECHANGED:
        return false;
    default:
        return true;
    }
}

}  // namespace kv::ui::ctl
