// A driven session on a headless screen with pixels, a top-level host window
// for the kit under test, and comparison of pictures with the references in
// tests/data/kits (KV_UPDATE_PICTURES=1 writes them anew, to be looked at
// before committing).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "draw/Canvas.h"
#include "draw/Png.h"
#include "framework/CWnd.h"
#include "framework/TestDriver.h"
#include "screen/WindowSurfaces.h"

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
    // picture `name`.png; tolerant of small differences in text rasterising.
    void expect_picture(HWND hwnd, const std::string& name) {
        session.pump();
        const std::string reference = std::string(KV_TEST_DATA_DIR) + "/kits/" + name + ".png";
        // Named for this process: another test run may be writing its own.
        const std::string written = (std::filesystem::temp_directory_path() /
                                     ("kv_kits_" + name + "_" + std::to_string(getpid()) + ".png"))
                                        .string();
        ASSERT_TRUE(surfaces.savePng(hwnd, written));
        if (std::getenv("KV_UPDATE_PICTURES")) {
            ASSERT_TRUE(surfaces.savePng(hwnd, reference));
        }
        kv::draw::OwnedImage got, ref;
        ASSERT_TRUE(kv::draw::loadPng(written, got));
        ASSERT_TRUE(kv::draw::loadPng(reference, ref)) << "missing " << reference;
        const kv::draw::PictureDifference d = kv::draw::comparePictures(got.view(), ref.view(), 40);
        EXPECT_TRUE(d.sameSize) << name;
        EXPECT_LE(d.differing, got.view().width * got.view().height / 100)
            << name << ": max channel delta " << d.maxChannelDelta;
        std::filesystem::remove(written);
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
