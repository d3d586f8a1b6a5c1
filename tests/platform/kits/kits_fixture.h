// A driven session on a headless screen with pixels, a top-level host window
// for the kit under test, and comparison of pictures with the references in
// tests/data/kits (KV_UPDATE_PICTURES=1 writes them anew, to be looked at
// before committing).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw/Canvas.h"
#include "draw/Png.h"
#include "framework/CWnd.h"
#include "framework/TestDriver.h"
#include "screen/WindowSurfaces.h"
#include "../../support/PictureReference.h"

namespace kits_test {

struct KitsFixture : ::testing::Test {
    kv::ui::test::Session session;
    kv::screen::WindowSurfaces surfaces{480, 640};
    CWnd host;

    void SetUp() override {
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 480, 640, nullptr, 0));
    }
    void TearDown() override {
        if (host.m_hWnd) host.DestroyWindow();
    }

    // Paints what is due and compares hwnd's pixels with the reference
    // picture `name`.png.
    void expect_picture(HWND hwnd, const std::string& name) {
        session.pump();
        const std::string reference = std::string(KV_TEST_DATA_DIR) + "/kits/" + name + ".png";
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(hwnd).view(), reference));
    }
    // The same for the whole screen as composed from its windows: a kit's
    // part that is a window of its own (a dropped list) shows with it.
    void expect_screen_picture(const std::string& name) {
        session.pump();
        const SIZE size = surfaces.screen_size();
        kv::draw::OwnedImage screen(size.cx, size.cy);
        surfaces.compose(screen.view());
        const std::string reference = std::string(KV_TEST_DATA_DIR) + "/kits/" + name + ".png";
        EXPECT_TRUE(kvtest::matches_reference(screen.view(), reference));
    }
    COLORREF pixel(HWND hwnd, int x, int y) {
        session.pump();
        return kv::draw::colorref_of(surfaces.capture(hwnd).view().at(x, y));
    }
};

struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
inline const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace kits_test
