// Scroll bar controls and the scroll values windows keep for their own bars.
#include <algorithm>

#include "framework/control_util.h"
#include "framework/window_internal.h"

namespace {

using namespace kv::ui::ctl;

struct ScrollValues {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;
};

struct ScrollBarState {
    ScrollValues v;
    bool dragging = false;
    int grab = 0;  // pixels from the thumb's start to the finger
};
thread_local StateMap<ScrollBarState> t_bars;
// The values of windows' own bars, by window and bar.
thread_local std::map<std::pair<HWND, int>, ScrollValues> t_windowBars;

int clamp_pos(const ScrollValues& v, int pos) {
    const int top = v.max - std::max(static_cast<int>(v.page) - 1, 0);
    return std::clamp(pos, v.min, std::max(v.min, top));
}

ScrollValues* values_of(HWND h, int bar) {
    if (!IsWindow(h)) return nullptr;
    if (bar == SB_CTL) {
        wchar_t cls[32] = {};
        GetClassName(h, cls, 32);
        if (std::wstring(cls) != L"SCROLLBAR") return nullptr;
        return &t_bars.of(h).v;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &t_windowBars[{h, bar}];
}

bool vertical(HWND h) { return (style_of(h) & SBS_VERT) != 0; }

// Lengths along the bar, pixels: the arrow buttons are square.
struct Geometry {
    int length = 0, arrow = 0, thumbStart = 0, thumbSize = 0;
};
Geometry geometry(HWND h, const ScrollValues& v) {
    RECT r;
    GetClientRect(h, &r);
    Geometry g;
    const int across = vertical(h) ? r.right - r.left : r.bottom - r.top;
    g.length = vertical(h) ? r.bottom - r.top : r.right - r.left;
    g.arrow = std::min(across, g.length / 3);
    const int track = std::max(0, g.length - 2 * g.arrow);
    const int span = std::max(1, v.max - v.min + 1);
    g.thumbSize = v.page ? std::max(std::min(track, across), static_cast<int>(track * static_cast<long>(v.page) / span))
                         : std::min(track, across);
    g.thumbSize = std::min(g.thumbSize, track);
    const int range = std::max(1, (v.max - std::max(static_cast<int>(v.page) - 1, 0)) - v.min);
    g.thumbStart = g.arrow + static_cast<int>(static_cast<long>(track - g.thumbSize) * (v.pos - v.min) / range);
    return g;
}

int pos_at(HWND h, const ScrollValues& v, int along, int grab) {
    const Geometry g = geometry(h, v);
    const int track = std::max(1, g.length - 2 * g.arrow - g.thumbSize);
    const int range = (v.max - std::max(static_cast<int>(v.page) - 1, 0)) - v.min;
    return clamp_pos(v, v.min + static_cast<int>(static_cast<long>(along - grab - g.arrow) * range / track));
}

void scroll_parent(HWND h, int code, int pos) {
    HWND parent = GetParent(h);
    if (!parent) return;
    SendMessage(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

LRESULT CALLBACK ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_bars.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_PAINT: {
        const ScrollValues v = t_bars.of(h).v;
        const Geometry g = geometry(h, v);
        const bool vert = vertical(h);
        const bool enabled = IsWindowEnabled(h) != FALSE;
        with_paint(h, [&](CDC& dc, RECT r) {
            dc.FillSolidRect(&r, GetSysColor(COLOR_3DLIGHT));
            auto along = [&](int a, int b) {
                return vert ? RECT{r.left, a, r.right, b} : RECT{a, r.top, b, r.bottom};
            };
            const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            RECT a1 = along(0, g.arrow), a2 = along(g.length - g.arrow, g.length);
            dc.FillSolidRect(&a1, GetSysColor(COLOR_BTNFACE));
            dc.FillSolidRect(&a2, GetSysColor(COLOR_BTNFACE));
            paint_arrow(dc, a1, vert ? Arrow::Up : Arrow::Left, ink);
            paint_arrow(dc, a2, vert ? Arrow::Down : Arrow::Right, ink);
            paint_frame(dc, a1, 1, ink);
            paint_frame(dc, a2, 1, ink);
            RECT thumb = along(g.thumbStart, g.thumbStart + g.thumbSize);
            if (enabled) dc.FillSolidRect(&thumb, GetSysColor(COLOR_BTNSHADOW));
            paint_frame(dc, r, 1, ink);
        });
        return 0;
    }
    case WM_LBUTTONDOWN: {
        ScrollBarState& s = t_bars.of(h);
        const Geometry g = geometry(h, s.v);
        const POINT p = point_of(lParam);
        const int along = vertical(h) ? p.y : p.x;
        if (along >= g.thumbStart && along < g.thumbStart + g.thumbSize) {
            s.dragging = true;
            s.grab = along - g.thumbStart;
            s.v.track = s.v.pos;
            SetCapture(h);
            return 0;
        }
        const int code = along < g.arrow                ? SB_LINEUP
                         : along >= g.length - g.arrow ? SB_LINEDOWN
                         : along < g.thumbStart         ? SB_PAGEUP
                                                        : SB_PAGEDOWN;
        scroll_parent(h, code, 0);
        if (IsWindow(h)) scroll_parent(h, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_MOUSEMOVE: {
        ScrollBarState& s = t_bars.of(h);
        if (!s.dragging) return 0;
        const POINT p = point_of(lParam);
        s.v.track = pos_at(h, s.v, vertical(h) ? p.y : p.x, s.grab);
        scroll_parent(h, SB_THUMBTRACK, s.v.track);
        return 0;
    }
    case WM_LBUTTONUP: {
        ScrollBarState& s = t_bars.of(h);
        if (!s.dragging) return 0;
        s.dragging = false;
        const POINT p = point_of(lParam);
        const int pos = pos_at(h, s.v, vertical(h) ? p.y : p.x, s.grab);
        if (GetCapture() == h) ReleaseCapture();
        scroll_parent(h, SB_THUMBPOSITION, pos);
        if (IsWindow(h)) scroll_parent(h, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_CAPTURECHANGED:
        t_bars.of(h).dragging = false;
        return 0;
    case WM_KEYDOWN: {
        int code = -1;
        switch (wParam) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        scroll_parent(h, code, 0);
        if (IsWindow(h)) scroll_parent(h, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS:
        return SetScrollPos(h, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS:
        return GetScrollPos(h, SB_CTL);
    case SBM_SETRANGE:
        SetScrollRange(h, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), TRUE);
        return 0;
    case SBM_GETRANGE:
        GetScrollRange(h, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
        return 0;
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(h, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(h, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace

int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO info, BOOL redraw) {
    ScrollValues* v = values_of(h, bar);
    if (!v || !info) return 0;
    if (info->fMask & SIF_RANGE) {
        v->min = info->nMin;
        v->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) v->page = std::min<UINT>(info->nPage, static_cast<UINT>(v->max - v->min + 1));
    if (info->fMask & SIF_POS) v->pos = info->nPos;
    v->pos = clamp_pos(*v, v->pos);
    if (redraw && bar == SB_CTL) InvalidateRect(h, nullptr, FALSE);
    return v->pos;
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO info) {
    ScrollValues* v = values_of(h, bar);
    if (!v || !info) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = v->min;
        info->nMax = v->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = v->page;
    if (info->fMask & SIF_POS) info->nPos = v->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = v->track;
    return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    ScrollValues* v = values_of(h, bar);
    if (!v) return 0;
    const int old = v->pos;
    v->pos = clamp_pos(*v, pos);
    if (redraw && bar == SB_CTL) InvalidateRect(h, nullptr, FALSE);
    return old;
}

int GetScrollPos(HWND h, int bar) {
    ScrollValues* v = values_of(h, bar);
    return v ? v->pos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si{sizeof(si), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    if (!values_of(h, bar)) return FALSE;
    SetScrollInfo(h, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* minPos, int* maxPos) {
    ScrollValues* v = values_of(h, bar);
    if (!v) return FALSE;
    if (minPos) *minPos = v->min;
    if (maxPos) *maxPos = v->max;
    return TRUE;
}

namespace kv::ui::detail {
void register_scrollbar() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ScrollBarProc;
    wc.lpszClassName = L"SCROLLBAR";
    RegisterClass(&wc);
}
}  // namespace kv::ui::detail
