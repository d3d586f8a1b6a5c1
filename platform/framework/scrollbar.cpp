// Scroll bar controls, the scroll values windows keep for their own bars,
// and the bars lists, trees and edits draw inside themselves. Both kinds
// look and answer a finger the same way: the look and the hit test are the
// drawing layer's, the press and its repeat are here.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "framework/control_bars.h"
#include "framework/control_util.h"
#include "framework/mouse_wheel.h"
#include "framework/window_internal.h"
#include "os/system.h"

namespace {

using namespace kv::ui::ctl;
using kv::draw::ScrollBarLook;
using kv::draw::ScrollPart;

struct ScrollValues {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;
};

thread_local StateMap<ScrollValues> t_bars;  // scroll bar controls

// A window's own bars: SB_HORZ (0) and SB_VERT (1).
struct OwnBar {
    ScrollValues v;
    bool shown = false;
    bool enabled = true;  // false while a bar the style keeps has nothing to scroll
    RECT rect{};
};
struct WindowBars {
    OwnBar bar[2];
    RECT corner{};  // between two shown bars
};
thread_local std::map<HWND, WindowBars> t_windowBars;

// The finger holding a part of a bar, one window at a time.
struct Press {
    int bar = -1;  // SB_HORZ, SB_VERT or SB_CTL
    ScrollPart part = ScrollPart::None;
    int grab = 0;  // pixels from the thumb's start to the finger
    POINT finger{};
};
thread_local std::map<HWND, Press> t_presses;

// What a wheel turned by less than a notch has left over, per window.
thread_local std::map<HWND, int> t_wheelRest;

// The control's own timer that repeats a held arrow or track.
constexpr UINT_PTR kRepeatTimer = 0x5C0B;
constexpr UINT kFirstRepeat = 400;  // milliseconds before a held part repeats
constexpr UINT kRepeat = 80;        // milliseconds between repeats

int clamp_pos(const ScrollValues& v, int pos) {
    const int top = v.max - std::max(static_cast<int>(v.page) - 1, 0);
    return std::clamp(pos, v.min, std::max(v.min, top));
}

bool is_scroll_bar_control(HWND h) {
    wchar_t cls[32] = {};
    GetClassName(h, cls, 32);
    return std::wstring(cls) == L"SCROLLBAR";
}

ScrollValues* values_of(HWND h, int bar) {
    if (!IsWindow(h)) return nullptr;
    if (bar == SB_CTL) return is_scroll_bar_control(h) ? &t_bars.of(h) : nullptr;
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &t_windowBars[h].bar[bar].v;
}

bool control_vertical(HWND h) { return (style_of(h) & SBS_VERT) != 0; }

// How a bar looks now, with the part a finger holds; false when the window
// shows no such bar.
bool look_of(HWND h, int bar, ScrollBarLook& look) {
    const ScrollValues* v = nullptr;
    look = ScrollBarLook{};
    if (bar == SB_CTL) {
        if (!is_scroll_bar_control(h)) return false;
        v = &t_bars.of(h);
        GetClientRect(h, &look.rect);
        look.vertical = control_vertical(h);
        look.enabled = IsWindowEnabled(h) != FALSE;
    } else {
        auto it = t_windowBars.find(h);
        if (it == t_windowBars.end() || (bar != SB_HORZ && bar != SB_VERT) || !it->second.bar[bar].shown) return false;
        const OwnBar& b = it->second.bar[bar];
        v = &b.v;
        look.rect = b.rect;
        look.vertical = bar == SB_VERT;
        look.enabled = b.enabled && IsWindowEnabled(h);
    }
    look.min = v->min;
    look.max = v->max;
    look.page = static_cast<int>(v->page);
    look.pos = v->pos;
    if (auto p = t_presses.find(h); p != t_presses.end() && p->second.bar == bar) {
        look.pressed = p->second.part;
        if (p->second.part == ScrollPart::Thumb) look.pos = v->track;
    }
    return true;
}

// What a bar says when worked: a control tells its parent, a window's own
// bar tells the window.
void send_scroll(HWND h, int bar, int code, int pos) {
    const WPARAM w = MAKEWPARAM(code, pos);
    if (bar == SB_CTL) {
        if (HWND parent = GetParent(h))
            SendMessage(parent, control_vertical(h) ? WM_VSCROLL : WM_HSCROLL, w, reinterpret_cast<LPARAM>(h));
        return;
    }
    SendMessage(h, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, w, 0);
}

int code_of(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

void repaint_bar(HWND h, int bar) {
    if (bar == SB_CTL) {
        InvalidateRect(h, nullptr, FALSE);
        return;
    }
    auto it = t_windowBars.find(h);
    if (it != t_windowBars.end()) InvalidateRect(h, &it->second.bar[bar].rect, FALSE);
}

// Starts a press when p is on the bar; true when the bar took the tap.
bool press_at(HWND h, int bar, POINT p) {
    ScrollBarLook look;
    if (!look_of(h, bar, look) || !PtInRect(&look.rect, p)) return false;
    const ScrollPart part = kv::draw::scroll_bar_hit(look, p);
    if (part == ScrollPart::None) return true;  // a greyed bar takes the tap and does nothing
    Press press;
    press.bar = bar;
    press.part = part;
    press.finger = p;
    const int along = look.vertical ? p.y - look.rect.top : p.x - look.rect.left;
    if (part == ScrollPart::Thumb) {
        press.grab = along - kv::draw::scroll_bar_parts(look).thumbStart;
        if (ScrollValues* v = values_of(h, bar)) v->track = v->pos;
    }
    t_presses[h] = press;
    SetCapture(h);
    repaint_bar(h, bar);
    if (part != ScrollPart::Thumb) {
        send_scroll(h, bar, code_of(part), 0);
        if (IsWindow(h) && t_presses.count(h)) SetTimer(h, kRepeatTimer, kFirstRepeat, nullptr);
    }
    return true;
}

void end_press(HWND h) {
    auto it = t_presses.find(h);
    if (it == t_presses.end()) return;
    const int bar = it->second.bar;
    t_presses.erase(it);
    KillTimer(h, kRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
    repaint_bar(h, bar);
}

// The messages of a press under way; true when they were its.
bool press_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = t_presses.find(h);
    if (it == t_presses.end()) return message == WM_TIMER && wParam == kRepeatTimer && KillTimer(h, kRepeatTimer);
    Press& press = it->second;
    const int bar = press.bar;
    ScrollBarLook look;
    if (!look_of(h, bar, look)) {
        end_press(h);
        return message != WM_CAPTURECHANGED;
    }
    auto along = [&](POINT p) { return look.vertical ? p.y - look.rect.top : p.x - look.rect.left; };
    switch (message) {
    case WM_MOUSEMOVE: {
        press.finger = point_of(lParam);
        if (press.part != ScrollPart::Thumb) return true;
        ScrollValues* v = values_of(h, bar);
        const int pos = kv::draw::scroll_bar_pos_at(look, along(press.finger), press.grab);
        if (!v || pos == v->track) return true;
        v->track = pos;
        repaint_bar(h, bar);
        send_scroll(h, bar, SB_THUMBTRACK, pos);
        return true;
    }
    case WM_LBUTTONUP: {
        const POINT p = point_of(lParam);
        const bool thumb = press.part == ScrollPart::Thumb;
        const int pos = kv::draw::scroll_bar_pos_at(look, along(p), press.grab);
        // Where the finger let go is what the bar reports as its track.
        if (ScrollValues* v = thumb ? values_of(h, bar) : nullptr) v->track = pos;
        end_press(h);
        if (thumb) send_scroll(h, bar, SB_THUMBPOSITION, pos);
        if (IsWindow(h)) send_scroll(h, bar, SB_ENDSCROLL, 0);
        return true;
    }
    case WM_TIMER: {
        if (wParam != kRepeatTimer) return false;
        // Repeats while the finger stays on the part it pressed: a held
        // track pages until the thumb reaches the finger.
        if (press.part == ScrollPart::Thumb) {
            KillTimer(h, kRepeatTimer);
            return true;
        }
        const ScrollPart part = press.part;
        if (kv::draw::scroll_bar_hit(look, press.finger) == part) send_scroll(h, bar, code_of(part), 0);
        if (IsWindow(h) && t_presses.count(h)) SetTimer(h, kRepeatTimer, kRepeat, nullptr);
        return true;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != h) end_press(h);
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    default:
        return false;
    }
}

bool wheel(HWND h, WPARAM wParam);

LRESULT CALLBACK ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_bars.erase(h);
        t_presses.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_PAINT: {
        ScrollBarLook look;
        look_of(h, SB_CTL, look);
        with_paint(h, [&](CDC& dc, RECT) { kv::draw::paint_scroll_bar(dc, look); });
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!t_presses.count(h)) press_at(h, SB_CTL, point_of(lParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_TIMER:
    case WM_CAPTURECHANGED:
        press_message(h, message, wParam, lParam);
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
        send_scroll(h, SB_CTL, code, 0);
        if (IsWindow(h)) send_scroll(h, SB_CTL, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (wheel(h, wParam)) return 0;
        return DefWindowProc(h, message, wParam, lParam);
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

// True for a scroll bar control that is shown and enabled and has more to
// show than a page.
bool control_scrolls(HWND h) {
    if (!is_scroll_bar_control(h) || !IsWindowVisible(h) || !IsWindowEnabled(h)) return false;
    const ScrollValues& v = t_bars.of(h);
    return v.max - v.min + 1 > static_cast<int>(v.page);
}

// A wheel turn scrolls the window's vertical bar (its horizontal one when
// that is all it shows), or a scroll bar control its own way, three lines a
// notch, through the same requests the arrows send, so what shows and the
// thumb move together. False when there is no bar with anything to scroll.
bool wheel(HWND h, WPARAM wParam) {
    int bar = -1;
    if (is_scroll_bar_control(h)) {
        if (control_scrolls(h)) bar = SB_CTL;
    } else if (auto it = t_windowBars.find(h); it != t_windowBars.end()) {
        const OwnBar* bars = it->second.bar;
        bar = bars[SB_VERT].shown && bars[SB_VERT].enabled   ? SB_VERT
              : bars[SB_HORZ].shown && bars[SB_HORZ].enabled ? SB_HORZ
                                                             : -1;
    }
    if (bar < 0) return false;
    constexpr int kLinesPerNotch = 3;
    constexpr int kMostNotches = 20;  // one message scrolls no further than this
    int& rest = t_wheelRest[h];
    rest += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = std::clamp(rest / WHEEL_DELTA, -kMostNotches, kMostNotches);
    rest %= WHEEL_DELTA;
    // Turned away from the user, the content moves down to what lies above.
    const int code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < std::abs(notches) * kLinesPerNotch && IsWindow(h); ++i) send_scroll(h, bar, code, 0);
    if (notches != 0 && IsWindow(h)) send_scroll(h, bar, SB_ENDSCROLL, 0);
    return true;
}

// A shown bar of the window repaints when its values change.
void values_changed(HWND h, int bar) {
    if (bar == SB_CTL) {
        InvalidateRect(h, nullptr, FALSE);
        return;
    }
    auto it = t_windowBars.find(h);
    if (it != t_windowBars.end() && it->second.bar[bar].shown) InvalidateRect(h, &it->second.bar[bar].rect, FALSE);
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
    if (redraw) values_changed(h, bar);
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
    if (redraw) values_changed(h, bar);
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

namespace kv::ui::ctl {

BarsLayout lay_out_bars(HWND h, BarRule vert, BarRule horz, int inset,
                        const std::function<bool(const RECT& view, bool vertical)>& overflows) {
    BarsLayout l;
    GetClientRect(h, &l.client);
    const RECT& c = l.client;
    const int across = std::max(0, GetSystemMetrics(SM_CXVSCROLL));
    const int high = std::max(0, GetSystemMetrics(SM_CYHSCROLL));
    auto place = [&] {
        l.view = c;
        if (l.vert) l.view.right = std::max<LONG>(c.left, c.right - inset - across);
        if (l.horz) l.view.bottom = std::max<LONG>(c.top, c.bottom - inset - high);
    };
    l.vert = vert == BarRule::Always;
    l.horz = horz == BarRule::Always;
    place();
    // A bar that shows narrows the view, which may make the other one
    // needed; bars only ever come, so this settles within three rounds.
    for (int round = 0; round < 3; ++round) {
        const bool v = l.vert || (vert == BarRule::WhenNeeded && overflows(l.view, true));
        const bool hz = l.horz || (horz == BarRule::WhenNeeded && overflows(l.view, false));
        if (v == l.vert && hz == l.horz) break;
        l.vert = v;
        l.horz = hz;
        place();
    }
    if (l.vert) l.vbar = RECT{l.view.right, c.top + inset, c.right - inset, l.horz ? l.view.bottom : c.bottom - inset};
    if (l.horz) l.hbar = RECT{c.left + inset, l.view.bottom, l.vert ? l.view.right : c.right - inset, c.bottom - inset};
    return l;
}

void set_bars(HWND h, const BarsLayout& layout, const ScrollExtent& vert, const ScrollExtent& horz) {
    WindowBars& w = t_windowBars[h];
    bool changed = false;
    auto set = [&](int bar, bool shown, const RECT& rect, const ScrollExtent& e) {
        OwnBar& b = w.bar[bar];
        ScrollValues v = b.v;
        v.min = 0;
        v.max = std::max(0, e.total - 1);
        v.page = static_cast<UINT>(std::clamp(e.page, 0, v.max + 1));
        v.pos = std::clamp(e.pos, 0, e.last());
        const bool enabled = e.total > e.page;
        if (shown != b.shown || (shown && !EqualRect(&rect, &b.rect)) || enabled != b.enabled ||
            (shown && (v.max != b.v.max || v.page != b.v.page || v.pos != b.v.pos)))
            changed = true;
        // A dragged thumb stays where the finger has it.
        auto press = t_presses.find(h);
        if (press == t_presses.end() || press->second.bar != bar || press->second.part != ScrollPart::Thumb)
            v.track = v.pos;
        b.v = v;
        b.shown = shown;
        b.enabled = enabled;
        b.rect = shown ? rect : RECT{};
    };
    set(SB_VERT, layout.vert, layout.vbar, vert);
    set(SB_HORZ, layout.horz, layout.hbar, horz);
    w.corner = layout.vert && layout.horz ? RECT{layout.vbar.left, layout.hbar.top, layout.vbar.right, layout.hbar.bottom}
                                          : RECT{};
    if (changed) InvalidateRect(h, nullptr, FALSE);
}

void paint_bars(HWND h, CDC& dc) {
    for (int bar : {SB_VERT, SB_HORZ}) {
        ScrollBarLook look;
        if (look_of(h, bar, look)) kv::draw::paint_scroll_bar(dc, look);
    }
    auto it = t_windowBars.find(h);
    if (it != t_windowBars.end() && !IsRectEmpty(&it->second.corner))
        dc.FillSolidRect(&it->second.corner, GetSysColor(COLOR_BTNFACE));
}

bool bar_look(HWND h, int bar, ScrollBarLook& look) { return look_of(h, bar, look); }

HWND wheel_bar_of(HWND holder) {
    for (HWND c = GetWindow(holder, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (control_vertical(c) && control_scrolls(c)) return c;
    return nullptr;
}

bool bars_mouse(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEWHEEL) return wheel(h, wParam);
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return press_message(h, message, wParam, lParam);
    if (t_presses.count(h)) return true;
    const POINT p = point_of(lParam);
    if (press_at(h, SB_VERT, p) || press_at(h, SB_HORZ, p)) return true;
    auto it = t_windowBars.find(h);
    return it != t_windowBars.end() && PtInRect(&it->second.corner, p);
}

int scroll_request(HWND h, UINT message, const ScrollExtent& e, WPARAM wParam, int line) {
    const int page = std::max(1, e.page);
    int pos = e.pos;
    SCROLLINFO track{};
    track.cbSize = sizeof track;
    track.fMask = SIF_TRACKPOS;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // A request sent by other code than the bar carries its own place.
        pos = ::GetScrollInfo(h, message == WM_HSCROLL ? SB_HORZ : SB_VERT, &track) &&
                      (track.nTrackPos & 0xFFFF) == static_cast<int>(HIWORD(wParam))
                  ? track.nTrackPos
                  : HIWORD(wParam);
        break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = e.last(); break;
    default: break;
    }
    return std::clamp(pos, 0, e.last());
}

void forget_bars(HWND h) {
    t_windowBars.erase(h);
    t_presses.erase(h);
    t_wheelRest.erase(h);
}

}  // namespace kv::ui::ctl

namespace kv::ui::detail {
void register_scrollbar() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ScrollBarProc;
    wc.lpszClassName = L"SCROLLBAR";
    RegisterClass(&wc);
}
}  // namespace kv::ui::detail
