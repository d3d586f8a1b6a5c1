// The common controls: progress bars, sliders, tabs, list views (report),
// tree views and image lists, painted plainly with rows a finger can hit.
#include <algorithm>
#include <memory>

#include "framework/commctrl.h"
#include "framework/control_util.h"
#include "framework/window_internal.h"

// ---------------------------------------------------------------------------
// Image lists: each image kept as pixels, with the mask colour's pixels left
// out when drawn.
struct _IMAGELIST {
    // The size of every image in the list. It is fixed at creation, because the stored pixel
    // arrays are indexed by it.
    int cx = 0, cy = 0;
    UINT flags = 0;
    // Painted under clear pixels, unless it is CLR_NONE or the draw call asks for ILD_TRANSPARENT.
    COLORREF bk = CLR_NONE;
    struct Image {
        // Row by row, cx * cy entries; clear runs parallel to it with the same length and index.
        std::vector<COLORREF> pixels;
        std::vector<bool> clear;
    };
    std::vector<Image> images;
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    // A zero size must be refused here, because ImageList_AddMasked advances by cx and would never
    // finish with 0.
    if (cx <= 0 || cy <= 0) return nullptr;
    // The caller owns the list and gives it back with ImageList_Destroy. The initial and grow
    // counts are ignored, as the vector grows by itself.
    auto* il = new _IMAGELIST;
    il->cx = cx;
    il->cy = cy;
    il->flags = flags;
    return il;
}

BOOL ImageList_Destroy(HIMAGELIST il) {
    // Deleting null does nothing, so a null handle simply yields FALSE.
    delete il;
    return il != nullptr;
}

int ImageList_GetImageCount(HIMAGELIST il) { return il ? static_cast<int>(il->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST il, int* cx, int* cy) {
    if (!il) return FALSE;
    // Either pointer may be null if the caller wants only one of the sizes.
    if (cx) *cx = il->cx;
    if (cy) *cy = il->cy;
    return TRUE;
}

// Adds the bitmap cut into images of the list's width; pixels of `mask`
// (CLR_NONE: none) are transparent. The index of the first, -1 on failure.
int ImageList_AddMasked(HIMAGELIST il, HBITMAP bitmap, COLORREF mask) {
    if (!il || !bitmap) return -1;
    BITMAP bm{};
    // A bitmap narrower than one image is rejected before anything is added, so a failure leaves
    // the list unchanged.
    if (!GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth < il->cx || bm.bmHeight <= 0) return -1;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return -1;
    // The pixels can be read only while the bitmap is selected into a context. The previous object
    // is kept and put back at the end, so that the bitmap is released from dc before dc goes.
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
    const int first = static_cast<int>(il->images.size());
    // Only whole images are cut: a bitmap 40 pixels wide with cx 16 gives images at 0 and 16, and
    // the last 8 columns are dropped.
    for (int x0 = 0; x0 + il->cx <= bm.bmWidth; x0 += il->cx) {
        _IMAGELIST::Image img;
        img.pixels.resize(static_cast<size_t>(il->cx * il->cy));
        img.clear.resize(img.pixels.size());
        for (int y = 0; y < il->cy; ++y)
            for (int x = 0; x < il->cx; ++x) {
                // Rows below the end of a short bitmap take the mask colour, so with a real mask
                // they come out transparent.
                const COLORREF c = y < bm.bmHeight ? dc.GetPixel(x0 + x, y) : mask;
                const size_t k = static_cast<size_t>(y * il->cx + x);
                img.pixels[k] = c;
                // Decided once when the image is added. Without the test for CLR_NONE, that value
                // could itself match a pixel result and make it clear.
                img.clear[k] = mask != CLR_NONE && c == mask;
            }
        il->images.push_back(std::move(img));
    }
    dc.SelectObject(old);
    return first;
}

// Every pixel is opaque, since CLR_NONE turns masking off; the mask bitmap isn't used.
int ImageList_Add(HIMAGELIST il, HBITMAP bitmap, HBITMAP) { return ImageList_AddMasked(il, bitmap, CLR_NONE); }

// index -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST il, int index) {
    if (!il) return FALSE;
    if (index == -1) {
        il->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(il->images.size())) return FALSE;
    il->images.erase(il->images.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST il, COLORREF colour) {
    if (!il) return CLR_NONE;
    // After the swap the parameter holds the former background, which is the value returned.
    std::swap(il->bk, colour);
    return colour;
}

bool kv::ui::draw_image(HIMAGELIST il, int index, CDC& dc, int x, int y, UINT style) {
    if (!il || index < 0 || index >= static_cast<int>(il->images.size())) return false;
    const auto& img = il->images[static_cast<size_t>(index)];
    const bool blend = (style & ILD_SELECTED) != 0;
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    for (int py = 0; py < il->cy; ++py)
        for (int px = 0; px < il->cx; ++px) {
            const size_t k = static_cast<size_t>(py * il->cx + px);
            COLORREF c = img.pixels[k];
            if (img.clear[k]) {
                // Skipping before the blend below keeps the highlight off the parts around the
                // picture. ILD_TRANSPARENT wins over a background colour set on the list.
                if (il->bk == CLR_NONE || (style & ILD_TRANSPARENT)) continue;
                c = il->bk;
            }
            // Pixels whose offsets add up to an even number take the highlight: (0,0) and (1,1)
            // do, (1,0) doesn't. Offsets are relative to the image, so the pattern doesn't depend
            // on where it is drawn.
            if (blend && (px + py) % 2 == 0) c = hi;
            dc.SetPixel(x + px, y + py, c);
        }
    return true;
}

BOOL ImageList_Draw(HIMAGELIST il, int index, HDC hdc, int x, int y, UINT style) {
    if (!hdc) return FALSE;
    CDC dc;
    // The context belongs to the caller and is only borrowed. Detach must follow on the way out,
    // or dc would dispose of it when it goes out of scope.
    dc.Attach(hdc);
    const bool ok = kv::ui::draw_image(il, index, dc, x, y, style);
    dc.Detach();
    return ok;
}

namespace {

using namespace kv::ui::ctl;

// Copies text into a caller's buffer of `max` characters, terminated.
int copy_out(const std::wstring& text, LPWSTR out, int max) {
    if (!out || max <= 0) return 0;
    // One place is kept for the terminator: with max 5, "Settings" becomes "Sett" and 4 is
    // returned. With max 1 the result is an empty string.
    const int n = std::min(static_cast<int>(text.size()), max - 1);
    std::copy_n(text.c_str(), n, out);
    out[n] = 0;
    return n;
}

// Tells the parent about a slider's move, with the slider's handle in lParam so that the parent
// can tell several apart. The message is sent, not posted, so the parent's handler has run by the
// time this returns, and it may have destroyed h.
void scroll_notify(HWND h, bool vert, int code, int pos) {
    if (HWND parent = GetParent(h))
        SendMessage(parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

// ---------------------------------------------------------------------------
// Progress bar.
struct ProgressState {
    // low <= high and low <= pos <= high hold after every message that changes them; the setters
    // swap or clamp to keep it so.
    int low = 0, high = 100, pos = 0, step = 10;
};
// State is kept per thread and looked up by window handle. It needs no lock, because a window's
// messages are handled on the thread that created it; WM_NCDESTROY removes the entry.
thread_local StateMap<ProgressState> t_progress;

LRESULT CALLBACK ProgressProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_progress.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_NCHITTEST:
        // The bar takes no mouse input; hits pass through to the window beneath it.
        return HTTRANSPARENT;
    case WM_PAINT: {
        const ProgressState s = t_progress.of(h);
        const bool vert = (style_of(h) & PBS_VERTICAL) != 0;
        with_paint(h, [&](CDC& dc, RECT r) {
            dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
            // At least 1, so that an empty range doesn't divide by zero below.
            const int span = std::max(1, s.high - s.low);
            const long done = s.pos - s.low;
            RECT bar = r;
            InflateRect(&bar, -3, -3);
            // The filled part is the inner length times done over span: with 100 pixels inside the
            // frame, range 0 to 200 and position 50, it is 100 * 50 / 200 = 25 pixels.
            if (vert) bar.top = bar.bottom - static_cast<LONG>((bar.bottom - bar.top) * done / span);
            else bar.right = bar.left + static_cast<LONG>((bar.right - bar.left) * done / span);
            // Nothing is filled at the low end, or when the control is too small to hold anything
            // inside its 3-pixel margin.
            if (bar.right > bar.left && bar.bottom > bar.top) dc.FillSolidRect(&bar, GetSysColor(COLOR_HIGHLIGHT));
            paint_frame(dc, r, 2, GetSysColor(COLOR_WINDOWFRAME));
        });
        return 0;
    }
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        ProgressState& s = t_progress.of(h);
        // Taken before the change. The old range is packed into two 16-bit words even for
        // PBM_SETRANGE32, so it is exact only for ends that fit.
        const LRESULT old = MAKELONG(s.low, s.high);
        if (message == PBM_SETRANGE) {
            s.low = LOWORD(lParam);
            s.high = HIWORD(lParam);
        } else {
            s.low = static_cast<int>(wParam);
            s.high = static_cast<int>(lParam);
        }
        // std::clamp requires its lower bound not to exceed the upper one, so reversed ends are
        // swapped before the position is clamped.
        if (s.high < s.low) std::swap(s.low, s.high);
        s.pos = std::clamp(s.pos, s.low, s.high);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        const ProgressState& s = t_progress.of(h);
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s.low, s.high};
        return wParam ? s.low : s.high;
    }
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_STEPIT: {
        ProgressState& s = t_progress.of(h);
        const int old = s.pos;
        if (message == PBM_SETPOS) {
            s.pos = std::clamp(static_cast<int>(wParam), s.low, s.high);
        } else {
            // With range 0 to 100 and step 10, position 95 gives 105, and the 5 beyond the end
            // becomes the new position. Position 90 gives exactly 100, which isn't past the end
            // and stays there. A negative step stops at the low end.
            const int next = s.pos + (message == PBM_DELTAPOS ? static_cast<int>(wParam) : s.step);
            // Stepping past the end starts over from the beginning.
            s.pos = message == PBM_STEPIT && next > s.high ? s.low + (next - s.high) % std::max(1, s.high - s.low)
                                                           : std::clamp(next, s.low, s.high);
        }
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_SETSTEP: {
        ProgressState& s = t_progress.of(h);
        const int old = s.step;
        s.step = static_cast<int>(wParam);
        return old;
    }
    case PBM_GETPOS:
        return t_progress.of(h).pos;
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// Slider.
constexpr int kThumb = 24;  // the thumb's length along the channel, pixels

// min <= pos <= max holds throughout. page and line are the distances moved by a press on the
// channel or Page keys and by the arrow keys.
struct SliderState {
    int min = 0, max = 100, pos = 0, page = 20, line = 1;
    bool dragging = false;
};
thread_local StateMap<SliderState> t_sliders;

bool slider_vert(HWND h) { return (style_of(h) & TBS_VERT) != 0; }

// The distance the thumb's centre can travel: the client length less one thumb, since half a thumb
// is kept free at each end. It never falls below 1, because pos_from divides by it.
int channel_length(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, static_cast<int>(slider_vert(h) ? r.bottom - r.top : r.right - r.left) - kThumb);
}

// Gives the thumb's centre along the slider. In a slider 224 pixels long the channel is 200, so
// position 50 of 0 to 100 lies at 12 + 200 * 50 / 100 = 112.
int thumb_at(HWND h, const SliderState& s) {
    const int span = std::max(1, s.max - s.min);
    return kThumb / 2 + static_cast<int>(static_cast<long>(channel_length(h)) * (s.pos - s.min) / span);
}

// The inverse of thumb_at. Adding half of len before dividing rounds to the nearest position: with
// the same 224 pixels, 112 gives (100 * 100 + 100) / 200 = 50 and 113 gives 51. Points beyond the
// channel count as its ends.
int pos_from(HWND h, const SliderState& s, int along) {
    const int span = s.max - s.min;
    const int len = channel_length(h);
    const long rel = std::clamp(along - kThumb / 2, 0, len);
    return s.min + static_cast<int>((rel * span + len / 2) / len);
}

// Every move by the user goes through here, so callers may pass values outside the range and leave
// the clamping to it. The parent is told even if the position stays the same. TBM_SETPOS doesn't
// come this way and so sends nothing.
void slider_move(HWND h, int pos, int code) {
    SliderState& s = t_sliders.of(h);
    s.pos = std::clamp(pos, s.min, s.max);
    InvalidateRect(h, nullptr, FALSE);
    scroll_notify(h, slider_vert(h), code, s.pos);
    // The first notification may have destroyed the slider, hence the check. A drag in progress
    // isn't finished, so TB_THUMBTRACK gets no end message.
    if (IsWindow(h) && code != TB_THUMBTRACK) scroll_notify(h, slider_vert(h), TB_ENDTRACK, 0);
}

LRESULT CALLBACK SliderProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_sliders.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus between controls.
        return DLGC_WANTARROWS;
    case WM_PAINT: {
        const SliderState s = t_sliders.of(h);
        const bool vert = slider_vert(h);
        const int at = thumb_at(h, s);
        const bool focused = GetFocus() == h;
        const bool enabled = IsWindowEnabled(h) != FALSE;
        with_paint(h, [&](CDC& dc, RECT r) {
            dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
            const int mid = vert ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
            // The channel stops half a thumb short of each end, so that the thumb, centred on at,
            // reaches exactly to the edge at min and max.
            RECT channel = vert ? RECT{mid - 3, r.top + kThumb / 2, mid + 3, r.bottom - kThumb / 2}
                                : RECT{r.left + kThumb / 2, mid - 3, r.right - kThumb / 2, mid + 3};
            dc.FillSolidRect(&channel, GetSysColor(COLOR_WINDOWFRAME));
            RECT thumb = vert ? RECT{r.left + 2, at - kThumb / 2, r.right - 2, at + kThumb / 2}
                              : RECT{at - kThumb / 2, r.top + 2, at + kThumb / 2, r.bottom - 2};
            dc.FillSolidRect(&thumb, GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_GRAYTEXT));
            paint_frame(dc, thumb, 1, GetSysColor(COLOR_WINDOWFRAME));
            if (focused) {
                RECT f = r;
                InflateRect(&f, -1, -1);
                dc.DrawFocusRect(&f);
            }
        });
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        // Changing the focus runs other handlers, which may destroy this window or move the focus
        // on. The state is looked up only after that.
        if (!IsWindow(h) || GetFocus() != h) return 0;
        SliderState& s = t_sliders.of(h);
        const POINT p = point_of(lParam);
        const int along = slider_vert(h) ? p.y : p.x;
        const int at = thumb_at(h, s);
        // A press within 12 pixels of the thumb's centre grabs it, and the capture keeps the moves
        // coming when the pointer leaves the slider. A press elsewhere moves one page towards the
        // pointer instead of jumping to it.
        if (std::abs(along - at) <= kThumb / 2) {
            s.dragging = true;
            SetCapture(h);
        } else {
            slider_move(h, along < at ? s.pos - s.page : s.pos + s.page, along < at ? TB_PAGEUP : TB_PAGEDOWN);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        SliderState& s = t_sliders.of(h);
        if (!s.dragging) return 0;
        const POINT p = point_of(lParam);
        slider_move(h, pos_from(h, s, slider_vert(h) ? p.y : p.x), TB_THUMBTRACK);
        return 0;
    }
    case WM_LBUTTONUP: {
        SliderState& s = t_sliders.of(h);
        if (!s.dragging) return 0;
        // Cleared before the capture is released, because ReleaseCapture itself brings
        // WM_CAPTURECHANGED back into this procedure.
        s.dragging = false;
        if (GetCapture() == h) ReleaseCapture();
        const POINT p = point_of(lParam);
        slider_move(h, pos_from(h, s, slider_vert(h) ? p.y : p.x), TB_THUMBPOSITION);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // If another window takes the capture, the drag ends here and the position stays where the
        // last mouse move left it.
        t_sliders.of(h).dragging = false;
        return 0;
    case WM_KEYDOWN: {
        const SliderState& s = t_sliders.of(h);
        switch (wParam) {
        case VK_LEFT: case VK_UP: slider_move(h, s.pos - s.line, TB_LINEUP); break;
        case VK_RIGHT: case VK_DOWN: slider_move(h, s.pos + s.line, TB_LINEDOWN); break;
        case VK_PRIOR: slider_move(h, s.pos - s.page, TB_PAGEUP); break;
        case VK_NEXT: slider_move(h, s.pos + s.page, TB_PAGEDOWN); break;
        case VK_HOME: slider_move(h, s.min, TB_TOP); break;
        case VK_END: slider_move(h, s.max, TB_BOTTOM); break;
        default: break;
        }
        return 0;
    }
    case TBM_GETPOS: return t_sliders.of(h).pos;
    case TBM_GETRANGEMIN: return t_sliders.of(h).min;
    case TBM_GETRANGEMAX: return t_sliders.of(h).max;
    case TBM_SETPOS: {
        SliderState& s = t_sliders.of(h);
        s.pos = std::clamp(static_cast<int>(lParam), s.min, s.max);
        if (wParam) InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX: {
        SliderState& s = t_sliders.of(h);
        if (message == TBM_SETRANGE) {
            // The cast to short restores the sign: a word of 0xFFF6 means -10 and not 65526.
            s.min = static_cast<short>(LOWORD(lParam));
            s.max = static_cast<short>(HIWORD(lParam));
        } else if (message == TBM_SETRANGEMIN) {
            s.min = static_cast<int>(lParam);
        } else {
            s.max = static_cast<int>(lParam);
        }
        // When the ends cross, max gives way, even if min was the one just set.
        if (s.max < s.min) s.max = s.min;
        // A page is a fifth of the range: 20 for 0 to 100. For 0 to 3 the division gives 0, so it
        // is raised to 1 to keep paging from standing still. A page size set earlier is lost.
        s.page = std::max(1, (s.max - s.min) / 5);
        s.pos = std::clamp(s.pos, s.min, s.max);
        if (wParam) InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case TBM_SETPAGESIZE: {
        SliderState& s = t_sliders.of(h);
        const int old = s.page;
        s.page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return t_sliders.of(h).page;
    case TBM_SETLINESIZE: {
        SliderState& s = t_sliders.of(h);
        const int old = s.line;
        s.line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return t_sliders.of(h).line;
    case TBM_SETTICFREQ: return 0;
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// Tab control: one row of tabs of equal width above the page.
constexpr int kTabHeight = 32;

// An image of -1 means that the tab has none. param is the owner's own value, stored and handed
// back unchanged.
struct TabItem {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
};
struct TabState {
    std::vector<TabItem> items;
    // Either -1 for no current tab or a valid index into items; inserting and deleting adjust it
    // so that it follows the same tab.
    int cur = -1;
    // Borrowed: the tab control never destroys it, so whoever created the list must keep it alive
    // and free it.
    HIMAGELIST images = nullptr;
};
thread_local StateMap<TabState> t_tabs;

// Tabs share the width equally and the last one takes the remainder: 100 pixels for three tabs
// gives 33, 33 and 34. Painting and hit testing both use this, so they agree on the edges. With no
// items n is 1, which avoids dividing by zero.
RECT tab_rect(HWND h, const TabState& s, int i) {
    RECT r;
    GetClientRect(h, &r);
    const int n = std::max(1, static_cast<int>(s.items.size()));
    const int w = (r.right - r.left) / n;
    return RECT{r.left + i * w, r.top, i == n - 1 ? r.right : r.left + (i + 1) * w, r.top + kTabHeight};
}

// A tab chosen by the user: the parent may refuse the change.
void tab_user_select(HWND h, int i) {
    TabState& s = t_tabs.of(h);
    // Arrow keys pass cur - 1 or cur + 1 without checking, so the range test here is what stops
    // them at the first and last tab. Choosing the current tab again sends nothing.
    if (i < 0 || i >= static_cast<int>(s.items.size()) || i == s.cur) return;
    NMHDR hdr{};
    if (notify_parent(h, hdr, TCN_SELCHANGING)) return;
    if (!IsWindow(h)) return;
    // The parent's handler has run since s was fetched and may have changed the tabs, so the state
    // is looked up afresh.
    t_tabs.of(h).cur = i;
    InvalidateRect(h, nullptr, FALSE);
    notify_parent(h, hdr, TCN_SELCHANGE);
}

LRESULT CALLBACK TabProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_tabs.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_PAINT: {
        const TabState& s = t_tabs.of(h);
        const bool enabled = IsWindowEnabled(h) != FALSE;
        with_paint(h, [&](CDC& dc, RECT r) {
            RECT strip{r.left, r.top, r.right, r.top + kTabHeight};
            dc.FillSolidRect(&strip, GetSysColor(COLOR_BTNFACE));
            for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
                RECT t = tab_rect(h, s, i);
                const bool sel = i == s.cur;
                // The current tab starts at the top of the strip and the others 3 pixels lower, so
                // it stands out by height as well as by colour and frame.
                RECT face{t.left + 1, t.top + (sel ? 0 : 3), t.right - 1, t.bottom};
                dc.FillSolidRect(&face, GetSysColor(sel ? COLOR_WINDOW : COLOR_3DLIGHT));
                paint_frame(dc, face, sel ? 2 : 1, GetSysColor(COLOR_WINDOWFRAME));
                dc.SetBkMode(TRANSPARENT);
                dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                dc.DrawText(s.items[static_cast<size_t>(i)].text.c_str(), -1, &face,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            }
            RECT page{r.left, r.top + kTabHeight, r.right, r.bottom};
            if (page.bottom > page.top) paint_frame(dc, page, 1, GetSysColor(COLOR_WINDOWFRAME));
        });
        return 0;
    }
    case WM_NCHITTEST: {
        // Only the tabs take taps; the page area belongs to what lies on it.
        POINT p = point_of(lParam);
        // Hit-test messages carry screen coordinates, unlike the button messages, which are
        // already relative to the client area.
        ScreenToClient(h, &p);
        return p.y < kTabHeight ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_LBUTTONDOWN: {
        if (!(style_of(h) & TCS_FOCUSNEVER)) {
            SetFocus(h);
            if (!IsWindow(h)) return 0;
        }
        const TabState& s = t_tabs.of(h);
        const POINT p = point_of(lParam);
        for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
            RECT t = tab_rect(h, s, i);
            if (PtInRect(&t, p)) {
                tab_user_select(h, i);
                // Leave the loop at once: the handlers run by tab_user_select may have changed or
                // destroyed the state that s refers to.
                break;
            }
        }
        if (IsWindow(h)) {
            // NM_CLICK is sent even if no tab was hit, the tab was already current or the parent
            // refused the change.
            NMHDR hdr{};
            notify_parent(h, hdr, NM_CLICK);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT) tab_user_select(h, t_tabs.of(h).cur - 1);
        // With no current tab, cur + 1 is 0, so the right arrow picks the first one.
        if (wParam == VK_RIGHT) tab_user_select(h, t_tabs.of(h).cur + 1);
        return 0;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(t_tabs.of(h).items.size());
    case TCM_INSERTITEM: {
        TabState& s = t_tabs.of(h);
        const auto* it = reinterpret_cast<const TCITEM*>(lParam);
        if (!it) return -1;
        // An index past the end appends, and a negative one inserts at the front. The index
        // actually used is the result.
        const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s.items.size()));
        TabItem t;
        if (it->mask & TCIF_TEXT) t.text = it->pszText ? it->pszText : L"";
        if (it->mask & TCIF_IMAGE) t.image = it->iImage;
        if (it->mask & TCIF_PARAM) t.param = it->lParam;
        s.items.insert(s.items.begin() + at, t);
        // If nothing is current, the first tab becomes so without a notification. Otherwise an
        // insertion at or before the current tab moves its index up: with cur 2, inserting at 1
        // makes it 3.
        if (s.cur < 0) s.cur = 0;
        else if (s.cur >= at && s.items.size() > 1) ++s.cur;
        InvalidateRect(h, nullptr, FALSE);
        return at;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
        TabState& s = t_tabs.of(h);
        auto* it = reinterpret_cast<TCITEM*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!it || i < 0 || i >= static_cast<int>(s.items.size())) return FALSE;
        TabItem& t = s.items[static_cast<size_t>(i)];
        if (message == TCM_SETITEM) {
            // A null text counts as empty; the string is copied, so the caller's buffer may go
            // afterwards.
            if (it->mask & TCIF_TEXT) t.text = it->pszText ? it->pszText : L"";
            if (it->mask & TCIF_IMAGE) t.image = it->iImage;
            if (it->mask & TCIF_PARAM) t.param = it->lParam;
            InvalidateRect(h, nullptr, FALSE);
        } else {
            // Here the caller supplies the buffer. Text that doesn't fit is cut, and a null buffer
            // is left alone.
            if (it->mask & TCIF_TEXT) copy_out(t.text, it->pszText, it->cchTextMax);
            if (it->mask & TCIF_IMAGE) it->iImage = t.image;
            if (it->mask & TCIF_PARAM) it->lParam = t.param;
        }
        return TRUE;
    }
    case TCM_DELETEITEM: {
        TabState& s = t_tabs.of(h);
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(s.items.size())) return FALSE;
        s.items.erase(s.items.begin() + i);
        // Deleting the current tab leaves none selected instead of choosing a neighbour. Deleting
        // an earlier one lowers the index by 1. Neither notifies the parent.
        if (s.cur == i) s.cur = -1;
        else if (s.cur > i) --s.cur;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS: {
        TabState& s = t_tabs.of(h);
        s.items.clear();
        s.cur = -1;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return t_tabs.of(h).cur;
    case TCM_SETCURSEL: {
        // In code: no notification.
        TabState& s = t_tabs.of(h);
        const int i = static_cast<int>(wParam);
        // An index out of range, -1 included, leaves the selection unchanged. The result -1 can
        // also mean that no tab was current before.
        if (i < 0 || i >= static_cast<int>(s.items.size())) return -1;
        const int old = s.cur;
        s.cur = i;
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case TCM_GETITEMRECT: {
        const TabState& s = t_tabs.of(h);
        const int i = static_cast<int>(wParam);
        if (!lParam || i < 0 || i >= static_cast<int>(s.items.size())) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = tab_rect(h, s, i);
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        // FALSE: the page area of a window rectangle; TRUE: the reverse.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        // The two branches are exact inverses. Going inwards, {0, 0, 200, 100} becomes {2, 34,
        // 198, 98}: 2 pixels off each side and the tab height plus 2 off the top. The last step
        // undoes InflateRect's share at the top, which was already counted.
        if (wParam) {
            r->top -= kTabHeight + 2;
            InflateRect(r, 2, 2);
            r->top += 2;
        } else {
            r->top += kTabHeight + 2;
            InflateRect(r, -2, -2);
            r->top -= 2;
        }
        return 0;
    }
    case TCM_SETIMAGELIST: {
        TabState& s = t_tabs.of(h);
        // The former list goes back to the caller, who may then destroy it.
        HIMAGELIST old = s.images;
        s.images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(t_tabs.of(h).images);
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace

namespace kv::ui::detail {
void register_list_view();
void register_tree_view();

// One WNDCLASS serves the three controls of this unit in turn, with only the procedure and name
// changed between calls. Its other fields stay zero, so there is no class background brush and
// each procedure has to paint its own.
void register_common_controls() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ProgressProc;
    wc.lpszClassName = PROGRESS_CLASS;
    RegisterClass(&wc);
    wc.lpfnWndProc = SliderProc;
    wc.lpszClassName = TRACKBAR_CLASS;
    RegisterClass(&wc);
    wc.lpfnWndProc = TabProc;
    wc.lpszClassName = WC_TABCONTROL;
    RegisterClass(&wc);
    register_list_view();
    register_tree_view();
}
}  // namespace kv::ui::detail
