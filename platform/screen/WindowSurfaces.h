// The pixels behind the program's windows: one surface for each top-level
// window, which it and its children paint into through BeginPaint and GetDC;
// composed into one screen picture for the presenter or saved as PNG.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "draw/Canvas.h"
#include "framework/canvas.h"

namespace kv::draw {
struct DcTarget;
}

namespace kv::screen {

class WindowSurfaces : public kv::ui::Canvas {
public:
    // Surfaces for the screen the process's screen geometry describes.
    WindowSurfaces();
    // Sets the process's screen geometry to width x height pixels first.
    WindowSurfaces(int width, int height);
    // Installs itself as the framework's canvas and as the drawing layer's
    // resolver of window device contexts; the destructor puts back what was
    // there.
    ~WindowSurfaces() override;
    WindowSurfaces(const WindowSurfaces&) = delete;
    WindowSurfaces& operator=(const WindowSurfaces&) = delete;

    SIZE screen_size() const { return kv::ui::screen_size(); }
    void begin_paint(HWND hwnd, const RECT& clip) override;
    void end_paint(HWND hwnd) override;
    void drawn(HWND hwnd) override;
    void window_hidden(HWND hwnd) override;

    // The window's pixels as last painted (its whole window rectangle), empty
    // when it has no surface yet.
    kv::draw::OwnedImage capture(HWND hwnd);
    // Writes capture(hwnd) as a PNG (UTF-8 path); false when there is nothing
    // to write or the file cannot be written.
    bool savePng(HWND hwnd, const std::string& path);
    // Draws the visible top-level windows, the lowest first, at their screen
    // positions over the desktop colour; `screen` is in screen pixels.
    void compose(kv::draw::Image& screen);
    // Changes whenever a window finished painting or a top-level window
    // stopped showing.
    unsigned long generation() const;

private:
    struct Surface;
    void install();
    bool resolve(HDC dc, kv::draw::DcTarget& target);
    std::shared_ptr<Surface> surface_for(HWND top);

    kv::ui::Canvas* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::map<HWND, std::shared_ptr<Surface>> m_surfaces;
    unsigned long m_generation = 0;
};

// The top-level window a window belongs to (itself when top-level).
HWND top_level_window(HWND hwnd);

}  // namespace kv::screen
