// Where windows paint: a device context names a window and the area it may
// draw in; the canvas behind it is headless until a screen is attached.
#pragma once

#include <map>
#include <mutex>

#include "framework/winuser.h"

// A device context handed out by BeginPaint and GetDC.
struct HDC__ {
    HWND hwnd = nullptr;
    // In the window's client pixels.
    RECT clip{};
    bool fromPaint = false;
};

namespace kv::ui {

// The surface behind every window of the process.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Around each WM_PAINT's BeginPaint and EndPaint.
    virtual void begin_paint(HWND hwnd, const RECT& clip) = 0;
    virtual void end_paint(HWND hwnd) = 0;
    // After drawing through a window's own device context outside a paint
    // (GetDC ... ReleaseDC), as a map drag or a rubber band does: what was
    // drawn is to be shown as a paint's result is.
    virtual void drawn(HWND) {}
    // A top-level window stopped showing (hidden or destroyed): what lay
    // beneath it shows again, though nothing paints anew.
    virtual void window_hidden(HWND) {}
};

// Draws nothing; counts the paints each window received, so tests can see
// that a window was painted.
class HeadlessCanvas : public Canvas {
public:
    void begin_paint(HWND hwnd, const RECT& clip) override;
    void end_paint(HWND) override {}
    int paint_count(HWND hwnd) const;
    // The area of the last paint of a window, empty when it never painted.
    RECT last_paint(HWND hwnd) const;

private:
    mutable std::mutex m_mutex;
    std::map<HWND, std::pair<int, RECT>> m_paints;
};

// The screen in pixels, from the one screen geometry of the process.
SIZE screen_size();

// The canvas in use; a default headless one until set_canvas installs
// another. Returns the previous one; null puts the default back.
Canvas& canvas();
Canvas* set_canvas(Canvas* canvas);

}  // namespace kv::ui
