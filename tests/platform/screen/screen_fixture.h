// Two painted windows on a headless screen: a top-level window at (10, 20),
// 100 x 80, painting itself blue, with a child at (10, 10), 30 x 20,
// painting itself yellow.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace screen_test {

inline const COLORREF kBlue = RGB(0, 0, 200), kYellow = RGB(255, 220, 0);

// Fill colour by window. A static inside an inline function is one object for the whole program,
// even when several sources include this header.
inline std::map<HWND, COLORREF>& colours() {
    static std::map<HWND, COLORREF> m;
    return m;
}
inline std::map<HWND, int>& paints() {
    static std::map<HWND, int> m;
    return m;
}

inline LRESULT CALLBACK paint_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        CDC dc;
        // Lends the paint context to dc; the Detach below takes it back before EndPaint ends its
        // use.
        dc.Attach(BeginPaint(h, &ps));
        RECT r;
        GetClientRect(h, &r);
        dc.FillSolidRect(&r, colours()[h]);
        dc.Detach();
        EndPaint(h, &ps);
        ++paints()[h];
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

struct ScreenFixture : ::testing::Test {
    // Constructed before SetUp creates the windows and destroyed after TearDown.
    kv::screen::WindowSurfaces surfaces;
    HWND top = nullptr, child = nullptr;

    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = paint_proc;
        wc.lpszClassName = L"KvScreenTestWindow";
        RegisterClass(&wc);
        top = CreateWindowEx(0, L"KvScreenTestWindow", L"top", WS_POPUP | WS_VISIBLE, 10, 20, 100, 80, nullptr, 0, nullptr,
                             nullptr);
        ASSERT_NE(top, nullptr);
        child = CreateWindowEx(0, L"KvScreenTestWindow", L"child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top, 7, nullptr,
                               nullptr);
        ASSERT_NE(child, nullptr);
        // The colours need the handles, so they follow creation, but they must precede
        // UpdateWindow, which sends WM_PAINT at once. A window without an entry would be filled
        // with 0, black.
        colours()[top] = kBlue;
        colours()[child] = kYellow;
        UpdateWindow(top);
        UpdateWindow(child);
    }
    void TearDown() override {
        // Destroys the child too. The maps are emptied because a later window may get the same
        // handle.
        DestroyWindow(top);
        colours().clear();
        paints().clear();
    }
    static COLORREF at(const kv::draw::Image& img, int x, int y) { return kv::draw::colorref_of(img.at(x, y)); }
};

}  // namespace screen_test
