// The stake bar as the surveyor sees it: its buttons for point, alignment and
// surface staking, the start timer that lets the guidance run, and the
// pictures painted through the screen path.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../support/PictureReference.h"
#include "../project/AlignmentFixture.h"
#include "StakingFixture.h"
#include "draw/Canvas.h"
#include "ui/CHiDpi.h"
#include "screen/WindowSurfaces.h"

namespace {

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

struct StakeBarUi : kvtest::StakingTest {
    void TearDown() override
    {
        kvtest::StakingTest::TearDown();
        kv::draw::release_font_caches();
    }
    CWnd* Child(int id) { return bar->GetDlgItem(id); }
    bool Shown(int id)
    {
        CWnd* w = Child(id);
        return w && w->m_hWnd && (w->GetStyle() & WS_VISIBLE);
    }
    ::testing::AssertionResult Picture(const char* name)
    {
        kv::screen::WindowSurfaces surfaces;
        frame()->OnIdleUpdateCmdUI();
        InvalidateAll(frame()->m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(bar->m_hWnd);
        return kvtest::matches_reference(picture.view(),
                                         std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png");
    }
};

TEST_F(StakeBarUi, PointStakingButtonsAndPicture)
{
    Pnt design(1003.0, 4904.0, 10.0);
    design.SetIdTxt(L"D1");
    frame()->ShowStakePoint(1, &design);
    session().pump();
    ASSERT_TRUE(bar->m_hWnd && bar->IsVisible());
    EXPECT_EQ(bar->StakeMode, 1);
    EXPECT_EQ(bar->StakingActive, 0);  // until the start timer fires
    // A picked point on a tracking robot: the graphical view (offsets) with
    // the readout button beside view, information, next, settings and end;
    // no display row and no target view while the view covers the map.
    EXPECT_EQ(bar->ViewMode, 2);
    EXPECT_EQ(frame()->IsStakeViewShown(), 1);
    for (int id : {CStakeBar::IDC_VIEW, CStakeBar::IDC_INFO, CStakeBar::IDC_READOUT, CStakeBar::IDC_NEXT,
                   CStakeBar::IDC_SETTINGS, CStakeBar::IDC_EXIT})
        EXPECT_TRUE(Shown(id)) << id;
    for (int id : {CStakeBar::IDC_STORE, CStakeBar::IDC_SECTION, CStakeBar::IDC_TARGET_VIEW, CStakeBar::IDC_DISPLAY})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_EQ(bar->TitleText, CString(L"Stk: D1"));
    // Six buttons share at most 400 design pixels; the end button takes the
    // rounding.
    CHiDpi* dpi = app().GetHiDpi();
    const int sx400 = dpi ? dpi->ScaleX(400) : 400, sx1 = dpi ? dpi->ScaleX(1) : 1;
    CRect client, settings, exit;
    bar->GetClientRect(&client);
    Child(CStakeBar::IDC_SETTINGS)->GetWindowRect(&settings);
    Child(CStakeBar::IDC_EXIT)->GetWindowRect(&exit);
    bar->ScreenToClient(&settings);
    bar->ScreenToClient(&exit);
    const int W = std::min(client.Width(), sx400);
    EXPECT_EQ(settings.Width(), (W - 6) / 6);
    EXPECT_EQ(exit.right, client.left + W - sx1);
    EXPECT_EQ(exit.left, settings.right + sx1);
    EXPECT_TRUE(Picture("stake_bar_point"));
    // Another timer passes by; the start timer lets the guidance run, and
    // the map's redraw it asks for draws the guidance.
    bar->SendMessage(WM_TIMER, 5, 0);
    EXPECT_EQ(bar->StakingActive, 0);
    bar->SendMessage(WM_TIMER, 4, 0);
    EXPECT_EQ(bar->StakingActive, 1);
    EXPECT_EQ(app().GetRedraw(), 1);
    EXPECT_EQ(bar->GetGuidanceRefresh(), 0);
    frame()->ShowStakePoint(0, nullptr);
    session().pump();
}

TEST_F(StakeBarUi, AlignmentStakingShowsTheDisplayRow)
{
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    frame()->ShowStakeAlignment(1, &a.alignment, 0.0);
    session().pump();
    ASSERT_TRUE(bar->m_hWnd && bar->IsVisible());
    EXPECT_EQ(bar->StakeMode, 3);
    EXPECT_TRUE(Shown(CStakeBar::IDC_DISPLAY));
    EXPECT_FALSE(Shown(CStakeBar::IDC_INFO));
    EXPECT_FALSE(Shown(CStakeBar::IDC_NEXT));
    EXPECT_FALSE(Shown(CStakeBar::IDC_VIEW));
    EXPECT_TRUE(Shown(CStakeBar::IDC_TARGET_VIEW));
    EXPECT_EQ(bar->DisplayMode, 2);
    EXPECT_TRUE(Picture("stake_bar_alignment"));
    frame()->ShowStakeAlignment(0, nullptr, 0.0);
    session().pump();
}

// The value the main frame is given is the section point that slope
// staking hinges on.
TEST_F(StakeBarUi, AlignmentStakingHingesOnTheGivenSectionPoint)
{
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    for (const int hinge : {0, 2, -1}) {
        frame()->ShowStakeAlignment(1, &a.alignment, hinge);
        session().pump();
        EXPECT_EQ(bar->HingeIndex, hinge);
        EXPECT_EQ(bar->FromLineStaking, 1);
        frame()->ShowStakeAlignment(0, nullptr, 0.0);
        session().pump();
    }
}

TEST_F(StakeBarUi, SurfaceStakingHasOnlySettingsAndEnd)
{
    frame()->ShowStakeSurface(1);
    session().pump();
    ASSERT_TRUE(bar->m_hWnd && bar->IsVisible());
    EXPECT_EQ(bar->StakeMode, 5);
    EXPECT_TRUE(Shown(CStakeBar::IDC_SETTINGS));
    EXPECT_TRUE(Shown(CStakeBar::IDC_EXIT));
    for (int id : {CStakeBar::IDC_VIEW, CStakeBar::IDC_INFO, CStakeBar::IDC_TARGET_VIEW, CStakeBar::IDC_NEXT,
                   CStakeBar::IDC_DISPLAY})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Picture("stake_bar_surface"));
    frame()->ShowStakeSurface(0);
    session().pump();
}

}  // namespace
