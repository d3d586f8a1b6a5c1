// The stake bar as the surveyor sees it: its buttons for point, alignment and
// surface staking, the start timer that lets the guidance run, and the
// pictures painted through the screen path.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../support/PictureReference.h"
#include "../project/AlignmentFixture.h"
#include "StakingFixture.h"
#include "app/mapview/NDCView.h"
#include "app/mainframe/StaticEx.h"
#include "app/tsui/ObservationToolbar.h"
#include "model/Surface.h"
#include "nvsurface/nvsurface.h"
#include "draw/Canvas.h"
#include "framework/window_internal.h"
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
    StakeBarUi() = default;
    StakeBarUi(int width, int height) : kvtest::StakingTest(width, height) {}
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
    // The title names the surface as the surveyor named it, its space kept.
    Surface points(nullptr);
    points.setName(L"Point Database");
    app().SetActiveSurface(&points);
    frame()->ShowStakeSurface(1);
    session().pump();
    EXPECT_EQ(bar->StakeTitle, kvtest::Res(15070) + L"Point Database");
    frame()->ShowStakeSurface(0);
    session().pump();
    app().ClearActiveSurface();
}

// The map's heads-up names the point being staked, follows the next one and
// goes with the stake-out, as does the orientation label it gave the north
// arrow.
TEST_F(StakeBarUi, TheHeadsUpFollowsTheStakedPointAndGoesWithTheStakeOut)
{
    NDCView* map = app().GetNDCView();
    ASSERT_NE(map, nullptr);
    map->SetHudMessage(L"3  from the point tool", 0);
    Pnt first(1003.0, 4904.0, 10.0), second(1010.0, 4910.0, 10.0);
    first.SetIdTxt(L"D1");
    second.SetIdTxt(L"D2");
    second.SetDesc(L"KERB");
    frame()->ShowStakePoint(1, &first);
    session().pump();
    EXPECT_EQ(map->GetHudMessage(), CString(L"D1"));
    bar->StakePoint(second);
    EXPECT_EQ(map->GetHudMessage(), CString(L"D2  KERB"));
    stk->m_refModeTS = 2;  // from the instrument: the map turned and labelled
    bar->StakingActive = 1;
    Rod(1000.0, 4900.0, 10.0);
    EXPECT_FALSE(map->GetNorthArrowLabel().IsEmpty());
    bar->EndStaking(1);
    session().pump();
    EXPECT_TRUE(map->GetHudMessage().IsEmpty());
    EXPECT_TRUE(map->GetNorthArrowLabel().IsEmpty());
}

// The readout in the observation bar as it is painted: each value in the
// colour of its tolerance (green within, red outside), every row whole.
void ExpectReadoutPaintedInToleranceColours(StakeBarUi& t)
{
    CMainFrame* frame = t.frame();
    CStakeBar* bar = t.bar;
    CObservationToolbar* readout = frame->GetObservationToolbar();
    ASSERT_NE(readout, nullptr);
    readout->SetLayout(1, 0);  // a total station's readout
    Pnt design(1003.0, 4904.0, 10.0);
    design.SetIdTxt(L"D1");
    frame->ShowStakePoint(1, &design);
    bar->SetViewMode(0);
    bar->DisplayMask = 2;  // one row: in/out, left/right and the cut
    bar->StakingActive = 1;
    t.stk->m_refModeTS = 0;
    // 4 north and 3 east to go (outside 0.03), a cut of 0.02 (on grade).
    bar->RefreshGuidance(4900.0, 1000.0, 10.02, 0.0, 0.0);
    t.session().pump();
    kv::screen::WindowSurfaces surfaces;
    frame->OnIdleUpdateCmdUI();
    InvalidateAll(frame->m_hWnd);
    t.session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(readout->m_hWnd);
    ASSERT_FALSE(picture.view().empty());
    CRect whole;
    readout->GetWindowRect(&whole);
    // Pixels of the value's colour inside its control, and whether the text
    // reaches the control's bottom edge (cut off there).
    const auto count = [&](int id, uint32_t wanted, bool* clipped) {
        CRect r;
        readout->GetDlgItem(id)->GetWindowRect(&r);
        r.OffsetRect(-whole.left, -whole.top);
        int n = 0;
        for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(picture.view().height, static_cast<int>(r.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(picture.view().width, static_cast<int>(r.right)); ++x)
                if ((picture.view().at(x, y) & 0xFFFFFF) == wanted) {
                    ++n;
                    if (clipped && y == r.bottom - 1)
                        *clipped = true;
                }
        return n;
    };
    const uint32_t red = 0xFF0000, green = 0x008000;
    bool clipped = false;
    EXPECT_GT(count(CObservationToolbar::IDC_VALUE1, red, nullptr), 20);
    EXPECT_GT(count(CObservationToolbar::IDC_VALUE2, red, nullptr), 20);
    EXPECT_GT(count(CObservationToolbar::IDC_VALUE3, green, &clipped), 20);
    EXPECT_EQ(count(CObservationToolbar::IDC_VALUE3, red, nullptr), 0);
    EXPECT_FALSE(clipped) << "the third row's text is cut off at its bottom";
    // Every row is a whole line of the chosen text size high.
    for (int id : {CObservationToolbar::IDC_VALUE1, CObservationToolbar::IDC_VALUE2, CObservationToolbar::IDC_VALUE3}) {
        auto* value = dynamic_cast<CStaticEx*>(readout->GetDlgItem(id));
        ASSERT_NE(value, nullptr);
        CRect r;
        value->GetWindowRect(&r);
        EXPECT_GE(r.Height(), value->GetTextExtent(L"0.020m").cy) << id;
    }
    frame->ShowStakePoint(0, nullptr);
    t.session().pump();
}

struct StakeBarUiLandscape : StakeBarUi {
    StakeBarUiLandscape() : StakeBarUi(640, 480) {}
};

TEST_F(StakeBarUi, ReadoutValuesArePaintedInTheirToleranceColours) { ExpectReadoutPaintedInToleranceColours(*this); }

TEST_F(StakeBarUiLandscape, ReadoutValuesArePaintedInTheirToleranceColours)
{
    ExpectReadoutPaintedInToleranceColours(*this);
}

// A point staked to a surface with the rod on grade: the readout's cut/fill
// row names its source, "On grade (surface)", whole beside its value, on
// the handheld's and the controller's screen.
void ExpectTheSourceOfTheCutReadsWhole(StakeBarUi& t)
{
    CMainFrame* frame = t.frame();
    CObservationToolbar* readout = frame->GetObservationToolbar();
    ASSERT_NE(readout, nullptr);
    ASSERT_EQ(dmAddListStart("EGREAD"), 1);
    for (double e : {900.0, 1100.0})
        for (double n : {4800.0, 5000.0})
            ASSERT_EQ(dmAddListPnt(e, n, 10.0), 1);
    ASSERT_EQ(dmAddListEnd(), 1);
    Surface surface(nullptr);
    surface.setName(L"EGREAD");
    t.app().SetActiveSurface(&surface);
    t.stk->m_stakeToSurface = 1;
    readout->SetLayout(1, 0);
    Pnt design(1003.0, 4904.0, 10.0);
    design.SetIdTxt(L"D1");
    frame->ShowStakePoint(1, &design);
    t.bar->SetViewMode(0);
    t.bar->DisplayMask = 2;
    t.bar->StakingActive = 1;
    t.bar->RefreshGuidance(4904.0, 1003.0, 10.02, 0.0, 0.0);
    kv::screen::WindowSurfaces surfaces;
    frame->OnIdleUpdateCmdUI();
    InvalidateAll(frame->m_hWnd);
    t.session().pump();
    ASSERT_FALSE(surfaces.capture(frame->m_hWnd).view().empty());
    const CString label = kvtest::Res(24632) + kvtest::Res(24629);
    for (const auto& [id, text] : {std::pair{int(CObservationToolbar::IDC_LABEL3), label},
                                   std::pair{int(CObservationToolbar::IDC_VALUE3), CString(L"Cut 0.020m")}}) {
        auto* control = dynamic_cast<CStaticEx*>(readout->GetDlgItem(id));
        ASSERT_NE(control, nullptr);
        CString shown;
        control->GetWindowText(shown);
        EXPECT_EQ(shown, text);
        CRect r;
        control->GetWindowRect(&r);
        EXPECT_GE(r.Width(), control->GetTextExtent(text).cx) << text.ToUtf8();
    }
    t.bar->StakingActive = 0;
    t.stk->m_stakeToSurface = 0;
    t.app().ClearActiveSurface();
    dmClearSurface("EGREAD");
}

TEST_F(StakeBarUiLandscape, TheSourceOfTheCutReadsWhole) { ExpectTheSourceOfTheCutReadsWhole(*this); }

struct StakeBarUiController : StakeBarUi {
    StakeBarUiController() : StakeBarUi(800, 600) {}
};

TEST_F(StakeBarUiController, TheSourceOfTheCutReadsWhole) { ExpectTheSourceOfTheCutReadsWhole(*this); }

// Station and offset staking offers four or five readout pages; on the
// handheld's screen the list opens where all of them are in sight.
TEST_F(StakeBarUiLandscape, EveryReadoutPageCanBeChosenOnTheScreen)
{
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    const Pnt target(998.0, 1020.0, 0.0);  // station 20, 2 left
    frame()->ShowStakeStation(1, &a.alignment, &target, 0, 20.0, -2.0);
    session().pump();
    ASSERT_TRUE(Shown(CStakeBar::IDC_DISPLAY));
    const HWND combo = Child(CStakeBar::IDC_DISPLAY)->m_hWnd;
    // Four pages on a tracking robot (no angles page), five otherwise.
    const int pages = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    ASSERT_GE(pages, 4);
    const int row = static_cast<int>(::SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    ::SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    session().pump();
    HWND drop = kv::ui::detail::combo_drop_window(combo);
    ASSERT_NE(drop, nullptr);
    CRect list;
    ::GetWindowRect(drop, &list);
    EXPECT_GE(list.top, 0);
    EXPECT_LE(list.bottom, 480);
    EXPECT_GE(list.Height(), pages * row) << "every page in sight";
    ::SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    frame()->ShowStakeStation(0, nullptr, nullptr, 0, 0.0, 0.0);
    session().pump();
}

}  // namespace
