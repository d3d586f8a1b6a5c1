// The screen size is one value: every layer that reports or uses it follows
// the process's screen geometry, so a dialog laid out for the screen fits the
// window the presenter opens.
#include <gtest/gtest.h>

#include "core/screen.h"
#include "draw/CDC.h"
#include "os/system.h"
#include "screen/WindowSurfaces.h"

namespace {

// The first test runs the size parser over good and bad text; the second sets the process-wide
// geometry and asks the system metrics, a device context, the surfaces and a default-placed window
// for it. The geometry is shared state, so each pass sets it before constructing the objects that
// it questions.
TEST(ScreenGeometry, ParsesOnlyWellFormedSizes) {
    const struct {
        const char* text;
        bool ok;
        int width, height;
    } cases[] = {
        {"640x480", true, 640, 480}, {"480X640", true, 480, 640}, {"1x1", true, 1, 1},
        {"0x480", false, 0, 0},      {"640x", false, 0, 0},       {"640x480x", false, 0, 0},
        {"640*480", false, 0, 0},    {"99999x10", false, 0, 0},   {"-640x480", false, 0, 0},
        {"", false, 0, 0},           {nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // 7 and 9 occur in no case, so a refused text that still wrote something shows up: "640x"
        // has a readable width, yet g.width must stay 7.
        kv::ScreenGeometry g{7, 9, 96};
        EXPECT_EQ(kv::parse_screen_size(c.text, g), c.ok);
        EXPECT_EQ(g.width, c.ok ? c.width : 7);
        EXPECT_EQ(g.height, c.ok ? c.height : 9);
    }
}

TEST(ScreenGeometry, EveryLayerFollowsTheOneGeometry) {
    // The two differ in orientation and dpi, so a layer that swaps the sides or keeps a fixed
    // value fails at least one pass.
    for (const kv::ScreenGeometry& g : {kv::ScreenGeometry{640, 480, 96}, kv::ScreenGeometry{480, 640, 192}}) {
        SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height));
        kv::set_screen_geometry(g);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), g.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), g.height);
        const CDC screen;
        EXPECT_EQ(screen.GetDeviceCaps(HORZRES), g.width);
        EXPECT_EQ(screen.GetDeviceCaps(VERTRES), g.height);
        EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), g.dpi);
        EXPECT_EQ(kv::ui::screen_size().cx, g.width);
        EXPECT_EQ(kv::ui::screen_size().cy, g.height);
        kv::screen::WindowSurfaces surfaces;
        EXPECT_EQ(surfaces.screen_size().cx, g.width);
        // A window placed by default covers the screen, as the main window does.
        const HWND w = CreateWindowEx(0, L"STATIC", L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        // The right and bottom edges are exclusive, so the plain differences are the window's
        // size.
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.right - r.left, g.width);
        EXPECT_EQ(r.bottom - r.top, g.height);
        DestroyWindow(w);
    }
    kv::ScreenGeometry square{100, 100, 96};
    // Equal sides count as landscape.
    EXPECT_TRUE(square.landscape());
    // Setting pulls each value into range where parsing refuses the text: width 0 rises to 1,
    // height 100000 drops to 16384 and dpi 5 rises to 24.
    kv::set_screen_geometry({0, 100000, 5});
    const kv::ScreenGeometry clamped = kv::screen_geometry();
    EXPECT_EQ(clamped.width, 1);
    EXPECT_EQ(clamped.height, 16384);
    EXPECT_EQ(clamped.dpi, 24);
}

}  // namespace
