// The splash dialog through the test driver: its picture on landscape and
// portrait screens, where the version goes, and the launch half a second
// after it shows. Regenerate the reference pictures with
// KV_UPDATE_PICTURES=1 and look at them before committing.
#include <gtest/gtest.h>

#include <string>

#include "../support/PictureReference.h"
#include "RecordingSystem.h"
#include "Splash/SplashDlg.h"
#include "core/files.h"
#include "draw/Canvas.h"
#include "draw/Png.h"
#include "framework/CWinApp.h"
#include "framework/TestDriver.h"
#include "resources/resources.h"
#include "screen/WindowSurfaces.h"

using namespace splashtest;

namespace {

// The launcher's resource module, built beside the test programs.
class SplashResources : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_module = LoadLibraryEx(kv::program_folder() + L"SplashLumoTS.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr) << "SplashLumoTS.dll is not beside the test program";
        AfxSetResourceHandle(m_module);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(nullptr);
        if (m_module)
            FreeLibrary(m_module);
        kv::draw::release_font_caches();
    }

private:
    HMODULE m_module = nullptr;
};
::testing::Environment* const kResources = ::testing::AddGlobalTestEnvironment(new SplashResources);

struct Shown {
    kv::draw::OwnedImage picture;
    CString caption;
    CRect window;
    int result = 0;
};

// Runs the splash on a width x height screen until its timer has run the
// launch with sys.
Shown show(int width, int height, RecordingSystem& sys, const wchar_t* box = nullptr)
{
    Shown shown;
    kv::ui::test::Session session(width, height);
    kv::screen::WindowSurfaces surfaces;
    if (box)
        session.on_message_box(IDOK, box);
    session.on<CSplashDlg>([&](kv::ui::test::WindowDriver& d) {
        session.pump();
        shown.picture = surfaces.capture(d.hwnd());
        shown.caption = d.title();
        d.wnd()->GetWindowRect(&shown.window);
        // Nothing is started before the half second is up.
        session.advance(499);
        EXPECT_TRUE(sys.starts.empty());
        session.advance(1);
    });
    CSplashDlg dlg(&sys);
    shown.result = static_cast<int>(dlg.DoModal());
    return shown;
}

// The first row from y0 down with a white pixel in columns x0..x1 (the
// version's top, below the title), -1 when there is none.
int first_white_row(const kv::draw::Image& img, int x0, int x1, int y0)
{
    for (int y = y0; y < img.height; ++y)
        for (int x = x0; x < x1 && x < img.width; ++x)
            if (kv::draw::colorref_of(img.at(x, y)) == RGB(255, 255, 255))
                return y;
    return -1;
}

}  // namespace

TEST(SplashDlg, TextPositionsFollowTheScreen)
{
    struct Case {
        int w, h;
        bool stretched;
        POINT version, overlay;
    };
    const Case cases[] = {
        {640, 480, false, {144, 61}, {10, 50}},
        {480, 640, false, {80, 56}, {10, 80}},
        {480, 800, true, {80, 66}, {10, 80}},
        {480, 480, false, {80, 56}, {10, 80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSplashDlg::Stretches(c.w, c.h), c.stretched) << c.w << "x" << c.h;
        POINT v{}, o{};
        CSplashDlg::GetTextPositions(c.w, c.h, c.stretched, v, o);
        EXPECT_EQ(v.x, c.version.x);
        EXPECT_EQ(v.y, c.version.y);
        EXPECT_EQ(o.x, c.overlay.x);
        EXPECT_EQ(o.y, c.overlay.y);
    }
    EXPECT_EQ(CSplashDlg::VersionText(), L"Version:  7.1.11.2");
}

TEST(SplashDlg, LandscapeSplashCoversTheScreenAndLaunchesAfterHalfASecond)
{
    RecordingSystem sys;
    write_file(sys.install / "KVLumoTS", "here");
    const Shown s = show(640, 480, sys);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.caption, L"Starting Kestrova");
    EXPECT_EQ(s.window, CRect(0, 0, 640, 480));
    ASSERT_EQ(sys.starts.size(), 1u);
    EXPECT_EQ(sys.starts[0].program.ToUtf8(), (sys.install / "KVLumoTS").string());
    EXPECT_TRUE(kvtest::matches_reference(s.picture.view(), std::string(KV_TEST_DATA_DIR) + "/splash/landscape.png"));
    // The version from (288, 122) on, below the title.
    const int top = first_white_row(s.picture.view(), 288, 520, 110);
    EXPECT_GE(top, 122);
    EXPECT_LE(top, 132);
}

TEST(SplashDlg, PortraitScreensCopyOrStretchThePicture)
{
    RecordingSystem copied;
    write_file(copied.install / "KVLumoTS", "here");
    const Shown tall = show(480, 640, copied);
    EXPECT_EQ(tall.window, CRect(0, 0, 480, 640));
    EXPECT_TRUE(kvtest::matches_reference(tall.picture.view(), std::string(KV_TEST_DATA_DIR) + "/splash/portrait.png"));

    RecordingSystem stretched;
    write_file(stretched.install / "KVLumoTS", "here");
    const Shown taller = show(480, 800, stretched);
    EXPECT_EQ(taller.window, CRect(0, 0, 480, 800));
    EXPECT_TRUE(
        kvtest::matches_reference(taller.picture.view(), std::string(KV_TEST_DATA_DIR) + "/splash/portrait_800.png"));
    // The version moves down by 20 pixels: from y 112 to y 132 (below the
    // title, which ends near y 96 copied and y 120 stretched).
    const int copiedTop = first_white_row(tall.picture.view(), 160, 400, 100);
    const int stretchedTop = first_white_row(taller.picture.view(), 160, 400, 124);
    EXPECT_GE(copiedTop, 112);
    EXPECT_LE(copiedTop, 122);
    EXPECT_EQ(stretchedTop - copiedTop, 20);
}

TEST(SplashDlg, RefusedLaunchEndsWithTwo)
{
    RecordingSystem sys;  // nothing installed
    const Shown s = show(640, 480, sys, L"Kestrova not installed. Please re-install.");
    EXPECT_EQ(s.result, 2);
    EXPECT_TRUE(sys.starts.empty());
}
