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

// A drag on the map draws through the window's own device context, outside
// any paint; the screen must show it then, not at the next paint.
TEST_F(ScreenFixture, DrawingOutsideAPaintIsShownToo) {
    const COLORREF before = at(surfaces.capture(child).view(), 2, 2);
    const unsigned long shown = surfaces.generation();
    const int paintsBefore = paints()[child];
    CDC dc;
    dc.Attach(GetDC(child));
    RECT r{0, 0, 5, 5};
    dc.FillSolidRect(&r, RGB(200, 0, 0));
    ReleaseDC(child, dc.Detach());
    EXPECT_NE(surfaces.generation(), shown) << "the presenter would not show the drawing";
    EXPECT_EQ(paints()[child], paintsBefore);
    EXPECT_EQ(at(surfaces.capture(child).view(), 2, 2), RGB(200, 0, 0));
    EXPECT_EQ(before, kYellow);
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

    // Hidden windows are left out, and hiding one is a change of the screen
    // though nothing paints.
    const unsigned long before = surfaces.generation();
    ShowWindow(top, SW_HIDE);
    EXPECT_NE(surfaces.generation(), before);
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

namespace {
HWND g_moved = nullptr;
bool g_layoutDone = false;

// A parent that places its child in its first paint, as the dialogs lay out
// their controls.
LRESULT CALLBACK laying_out_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        CDC dc;
        dc.Attach(BeginPaint(h, &ps));
        if (!g_layoutDone) {
            g_layoutDone = true;
            MoveWindow(g_moved, 60, 40, 30, 20, TRUE);
        }
        RECT r;
        GetClientRect(h, &r);
        dc.FillSolidRect(&r, colours()[h]);
        dc.Detach();
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}
}  // namespace

TEST(WindowSurfacesLayout, AChildMovedWhileItsParentPaintsLeavesNothingBehind) {
    kv::screen::WindowSurfaces surfaces;
    WNDCLASS wc{};
    wc.lpfnWndProc = laying_out_proc;
    wc.lpszClassName = L"KvLayingOutWindow";
    RegisterClass(&wc);
    wc.lpfnWndProc = paint_proc;
    wc.lpszClassName = L"KvScreenTestWindow";
    RegisterClass(&wc);
    g_layoutDone = false;
    HWND top = CreateWindowEx(0, L"KvLayingOutWindow", L"", WS_POPUP, 0, 0, 100, 80, nullptr, 0, nullptr, nullptr);
    g_moved = CreateWindowEx(0, L"KvScreenTestWindow", L"", WS_CHILD | WS_VISIBLE, 5, 5, 30, 20, top, 1, nullptr,
                             nullptr);
    ASSERT_NE(g_moved, nullptr);
    colours()[top] = kBlue;
    colours()[g_moved] = kYellow;
    // The child paints first, at its first place; then the parent moves it.
    ShowWindow(top, SW_SHOW);
    UpdateWindow(g_moved);
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    const kv::draw::OwnedImage pic = surfaces.capture(top);
    EXPECT_EQ(ScreenFixture::at(pic.view(), 10, 10), kBlue);
    EXPECT_EQ(ScreenFixture::at(pic.view(), 70, 50), kYellow);
    // A shown window closing is a change of the screen, though nothing
    // paints: what lay beneath it is shown again.
    const unsigned long before = surfaces.generation();
    DestroyWindow(top);
    EXPECT_NE(surfaces.generation(), before);
    colours().clear();
}

TEST(WindowSurfacesLayout, ChildrenShowOnlyInsideTheirParents) {
    kv::screen::WindowSurfaces surfaces;
    WNDCLASS wc{};
    wc.lpfnWndProc = paint_proc;
    wc.lpszClassName = L"KvScreenTestWindow";
    RegisterClass(&wc);
    HWND top = CreateWindowEx(0, L"KvScreenTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, 0, nullptr,
                              nullptr);
    HWND page = CreateWindowEx(0, L"KvScreenTestWindow", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, top, 1, nullptr,
                               nullptr);
    // A button scrolled half out of its page.
    HWND item = CreateWindowEx(0, L"KvScreenTestWindow", L"", WS_CHILD | WS_VISIBLE, 20, 20, 20, 30, page, 2,
                               nullptr, nullptr);
    colours()[top] = kBlue;
    colours()[page] = RGB(0, 200, 0);
    colours()[item] = kYellow;
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    const kv::draw::OwnedImage pic = surfaces.capture(top);
    EXPECT_EQ(ScreenFixture::at(pic.view(), 35, 35), kYellow);  // inside the page
    EXPECT_EQ(ScreenFixture::at(pic.view(), 35, 45), kBlue);    // below the page: cut
    DestroyWindow(top);
    colours().clear();
}
