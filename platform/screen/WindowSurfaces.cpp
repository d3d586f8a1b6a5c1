/*
 * Gives each top-level window an image of its own, sends the drawing of that window and its
 * children there, and copies the images out again. When drawing starts, the drawing layer calls
 * resolve(), which finds the top-level window, gets its image from surface_for() and fills in the
 * canvas, origin and clip in that image's coordinates. A finished paint or a hidden window raises
 * the generation counter, by which a caller can tell that compose() has something new to show.
 * compose() and capture() read the same images and flush the canvas first. The mutex guards the
 * map of surfaces and the counter.
 */
#include "screen/WindowSurfaces.h"

#include <algorithm>
#include <vector>

#include "core/screen.h"
#include "draw/CDC.h"
#include "draw/GdiObject.h"
#include "draw/Png.h"
#include "framework/control_util.h"

namespace kv::screen {

// The canvas draws straight into the memory of pixels, so the two are made together and replaced
// together.
struct WindowSurfaces::Surface {
    kv::draw::OwnedImage pixels;
    std::shared_ptr<kv::draw::Canvas> canvas;
};

namespace {

RECT window_rect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// Climbs the parents until a window without WS_CHILD is found. The result is null for a null
// handle and for a child whose parents run out first.
HWND top_level_window(HWND hwnd) {
    HWND h = hwnd;
    // Bounded: a parent chain never holds more windows than exist.
    for (int guard = 0; h && guard < 100000; ++guard) {
        if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return h;
        h = GetParent(h);
    }
    return nullptr;
}

WindowSurfaces::WindowSurfaces() { install(); }

// Only width and height change; the geometry's other fields keep their values. It is set before
// install(), so the framework never draws here with the old size.
WindowSurfaces::WindowSurfaces(int width, int height) {
    kv::ScreenGeometry g = kv::screen_geometry();
    g.width = width;
    g.height = height;
    kv::set_screen_geometry(g);
    install();
}

void WindowSurfaces::install() {
    // The canvas that was installed before is kept for the destructor to put back.
    m_previous = kv::ui::set_canvas(this);
    // The resolver holds this object's address, so it must not outlive the object; the destructor
    // removes it.
    kv::draw::set_dc_resolver([this](HDC dc, kv::draw::DcTarget& target) { return resolve(dc, target); });
}

WindowSurfaces::~WindowSurfaces() {
    kv::draw::set_dc_resolver(nullptr);
    kv::ui::set_canvas(m_previous);
}

// Nothing to prepare: the surface is looked up or made when a device context is resolved.
void WindowSurfaces::begin_paint(HWND, const RECT&) {}

// The counter moves only once the painting is over, so a picture composed for the new value
// includes it.
void WindowSurfaces::end_paint(HWND) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
}

void WindowSurfaces::drawn(HWND hwnd) { end_paint(hwnd); }
void WindowSurfaces::window_hidden(HWND) {
    // The screen is composed again: otherwise a closed dialog stays on it
    // until some other window happens to paint.
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
}

unsigned long WindowSurfaces::generation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

// Finds the surface of a top-level window, or makes one when there is none or the window's size
// has changed. Null for a window without area. The caller shares ownership, so a surface replaced
// in the map meanwhile stays valid for it.
std::shared_ptr<WindowSurfaces::Surface> WindowSurfaces::surface_for(HWND top) {
    const RECT r = window_rect(top);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Forget the surfaces of windows that are gone, whose handles may come back.
    for (auto it = m_surfaces.begin(); it != m_surfaces.end();)
        it = IsWindow(it->first) ? std::next(it) : m_surfaces.erase(it);
    auto& s = m_surfaces[top];
    // Moving a window keeps its surface, resizing does not: from 200 x 100 to 200 x 120 it starts
    // again with a blank image, and what was painted before is gone until the window paints again.
    if (!s || s->pixels.view().width != w || s->pixels.view().height != h) {
        auto fresh = std::make_shared<Surface>();
        // Until the window paints, the dialog face shows.
        fresh->pixels = kv::draw::OwnedImage(w, h, kv::draw::pixel_of(GetSysColor(COLOR_BTNFACE)));
        fresh->canvas = kv::draw::make_cairo_canvas(fresh->pixels.view());
        if (!fresh->canvas) return nullptr;
        s = fresh;
    }
    return s;
}

// Tells the drawing layer where a window's device context draws: onto which canvas, from which
// origin and inside which region. False when the context has no live window or the window has no
// surface.
bool WindowSurfaces::resolve(HDC dc, kv::draw::DcTarget& target) {
    if (!dc || !dc->hwnd || !IsWindow(dc->hwnd)) return false;
    const HWND top = top_level_window(dc->hwnd);
    if (!top) return false;
    std::shared_ptr<Surface> s = surface_for(top);
    if (!s) return false;
    // The canvas keeps its surface alive while a context holds it.
    target.canvas = std::shared_ptr<kv::draw::Canvas>(s, s->canvas.get());
    const RECT topRect = window_rect(top);
    POINT origin{0, 0};
    ClientToScreen(dc->hwnd, &origin);
    // Surface coordinates start at the top-level window's corner, not at the screen's. With that
    // corner at (100, 50) and this window's client area starting at (130, 90) on the screen, the
    // origin is (30, 40).
    target.origin = POINT{origin.x - topRect.left, origin.y - topRect.top};
    RECT clip = dc->clip;
    // The context's clip is relative to its own window and moves by the same origin: (0, 0, 20,
    // 10) becomes (30, 40, 50, 50) in the example above.
    OffsetRect(&clip, target.origin.x, target.origin.y);
    // A child shows only inside its parents: one scrolled or moved past a
    // parent's edge is cut there, as on the device.
    for (HWND h = dc->hwnd; h && h != top && (GetWindowLong(h, GWL_STYLE) & WS_CHILD);) {
        // The loop's last round takes the top-level window itself, so a child is also cut at that
        // window's client area. A context on the top-level window never enters the loop.
        h = GetParent(h);
        if (!h) break;
        RECT pr{};
        GetClientRect(h, &pr);
        POINT po{0, 0};
        ClientToScreen(h, &po);
        OffsetRect(&pr, po.x - topRect.left, po.y - topRect.top);
        // Once nothing is left no further parent can bring anything back, so the clip is set empty
        // and the climb ends.
        if (!IntersectRect(&clip, &clip, &pr)) {
            clip = RECT{0, 0, 0, 0};
            break;
        }
    }
    // Children paint themselves: the parent's drawing leaves them alone,
    // but for the inside of a group box, which is the parent's.
    kv::draw::Region area(clip);
    // Direct children are enough: deeper ones are clipped to their parents and so lie inside the
    // rectangles taken out here. Hidden children take nothing out, so the parent paints where they
    // would be.
    for (HWND c = GetWindow(dc->hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || kv::ui::ctl::paints_frame_only(c)) continue;
        RECT cr = window_rect(c);
        OffsetRect(&cr, -topRect.left, -topRect.top);
        area = kv::draw::Region::combine(area, kv::draw::Region(cr), RGN_DIFF);
    }
    target.clip = area;
    return true;
}

// Copies a window's part out of its top-level window's surface, so a child can be captured too. It
// never creates a surface: a window that has none gives an empty image.
kv::draw::OwnedImage WindowSurfaces::capture(HWND hwnd) {
    const HWND top = hwnd ? top_level_window(hwnd) : nullptr;
    if (!top) return {};
    std::shared_ptr<Surface> s;
    {
        // The lock covers only the lookup; the shared pointer keeps the surface alive during the
        // copy.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_surfaces.find(top);
        if (it == m_surfaces.end()) return {};
        s = it->second;
    }
    const RECT topRect = window_rect(top);
    RECT r = window_rect(hwnd);
    OffsetRect(&r, -topRect.left, -topRect.top);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return {};
    kv::draw::OwnedImage out(w, h, kv::draw::pixel_of(GetSysColor(COLOR_WINDOW)));
    // Cairo may still hold drawing back; without the flush the pixels read directly could lack the
    // latest strokes.
    s->canvas->flush();
    kv::draw::blit_pixels(out.view(), RECT{0, 0, w, h}, &s->pixels.view(), r, SRCCOPY, COLORONCOLOR, nullptr);
    return out;
}

bool WindowSurfaces::savePng(HWND hwnd, const std::string& path) {
    kv::draw::OwnedImage img = capture(hwnd);
    return !img.view().empty() && kv::draw::savePng(img.view(), path);
}

// Paints the whole picture anew from the back to the front, so that nothing of a closed or moved
// window remains in an image the caller uses again.
void WindowSurfaces::compose(kv::draw::Image& screen) {
    if (screen.empty()) return;
    const uint32_t desktop = kv::draw::pixel_of(GetSysColor(COLOR_APPWORKSPACE));
    for (int y = 0; y < screen.height; ++y) std::fill_n(screen.row(y), screen.width, desktop);
    // Top-level windows, the topmost first; any one of them leads to the list.
    const HWND any = FindWindow(nullptr, nullptr);
    std::vector<HWND> order;
    for (HWND h = any ? GetWindow(any, GW_HWNDFIRST) : nullptr; h && order.size() < 100000; h = GetWindow(h, GW_HWNDNEXT))
        order.push_back(h);
    // The list starts with the topmost window, so it is walked backwards: for a dialog above a
    // main window, the main window is drawn first and the dialog over it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!IsWindowVisible(*it)) continue;
        std::shared_ptr<Surface> s;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_surfaces.find(*it);
            // A window that has not been drawn yet has no surface; what lies beneath it shows
            // instead.
            if (found == m_surfaces.end()) continue;
            s = found->second;
        }
        const RECT r = window_rect(*it);
        if (rect_empty(r)) continue;
        s->canvas->flush();
        const RECT src{0, 0, s->pixels.view().width, s->pixels.view().height};
        // The size comes from the surface, not from the window, so the copy is never stretched
        // when a window was resized but has not painted since. A 200 x 100 surface of a window at
        // (50, 40) goes to (50, 40, 250, 140).
        const RECT dst{r.left, r.top, r.left + src.right, r.top + src.bottom};
        kv::draw::blit_pixels(screen, dst, &s->pixels.view(), src, SRCCOPY, COLORONCOLOR, nullptr);
    }
}

}  // namespace kv::screen
