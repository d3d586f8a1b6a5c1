// Windows paint into the surface of their top-level window; the surfaces
// are composed into the screen picture and saved as PNG.
#include <unistd.h>

#include <filesystem>

#include "draw/Png.h"
#include "screen_fixture.h"

using namespace screen_test;

TEST_F(ScreenFixture, WindowsPaintIntoTheirTopLevelSurface) {
    ASSERT_EQ(paints()[top], 1);
    ASSERT_EQ(paints()[child], 1);
    const kv::draw::OwnedImage pic = surfaces.capture(top);
    ASSERT_EQ(pic.view().width, 100);
    ASSERT_EQ(pic.view().height, 80);
    EXPECT_EQ(at(pic.view(), 0, 0), kBlue);
    EXPECT_EQ(at(pic.view(), 10, 10), kYellow);
    EXPECT_EQ(at(pic.view(), 39, 29), kYellow);
    EXPECT_EQ(at(pic.view(), 40, 30), kBlue);

    // The parent painting again leaves its child's pixels alone.
    InvalidateRect(top, nullptr, TRUE);
    UpdateWindow(top);
    EXPECT_EQ(paints()[top], 2);
    EXPECT_EQ(at(surfaces.capture(top).view(), 20, 15), kYellow);

    // The child's own picture is its area only.
    const kv::draw::OwnedImage own = surfaces.capture(child);
    EXPECT_EQ(own.view().width, 30);
    EXPECT_EQ(at(own.view(), 0, 0), kYellow);
    EXPECT_EQ(at(own.view(), 29, 19), kYellow);
}

TEST_F(ScreenFixture, ComposedScreenPlacesWindowsAndSavesPictures) {
    const SIZE size = surfaces.screen_size();
    EXPECT_EQ(size.cx, 480);
    EXPECT_EQ(size.cy, 640);
    kv::draw::OwnedImage screen(size.cx, size.cy);
    surfaces.compose(screen.view());
    EXPECT_EQ(at(screen.view(), 10, 20), kBlue);
    EXPECT_EQ(at(screen.view(), 25, 35), kYellow);
    EXPECT_EQ(at(screen.view(), 9, 20), GetSysColor(COLOR_APPWORKSPACE));

    // Hidden windows are left out.
    ShowWindow(top, SW_HIDE);
    surfaces.compose(screen.view());
    EXPECT_EQ(at(screen.view(), 10, 20), GetSysColor(COLOR_APPWORKSPACE));

    // Named for this process: another test run may be writing its own.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kv_screen_child_" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(surfaces.savePng(child, path));
    kv::draw::OwnedImage back;
    ASSERT_TRUE(kv::draw::loadPng(path, back));
    EXPECT_EQ(back.view().width, 30);
    EXPECT_EQ(at(back.view(), 5, 5), kYellow);
    std::filesystem::remove(path);
    EXPECT_FALSE(surfaces.savePng(nullptr, path));
}

TEST_F(ScreenFixture, ClientContextsDrawOutsidePaintAndResizingStartsAfresh) {
    HDC h = GetDC(child);
    {
        CDC dc;
        dc.Attach(h);
        dc.SetPixel(0, 0, RGB(1, 2, 3));
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(1, 2, 3));
        // Outside the child: clipped away.
        EXPECT_EQ(dc.SetPixel(40, 0, RGB(1, 2, 3)), CLR_INVALID);
        dc.Detach();
    }
    ReleaseDC(child, h);
    EXPECT_EQ(at(surfaces.capture(top).view(), 10, 10), RGB(1, 2, 3));

    MoveWindow(top, 0, 0, 120, 90, TRUE);
    UpdateWindow(top);
    UpdateWindow(child);
    const kv::draw::OwnedImage pic = surfaces.capture(top);
    EXPECT_EQ(pic.view().width, 120);
    EXPECT_EQ(at(pic.view(), 119, 89), kBlue);
    EXPECT_EQ(at(pic.view(), 10, 10), kYellow);
}
