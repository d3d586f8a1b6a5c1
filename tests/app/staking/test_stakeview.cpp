// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R stakeview (in build/test), then look at every one.
//
// The graphical stake view on the virtual clock: waiting for data, the
// hand-over from the compass to the offsets near the target with the
// arrival text, the walking text after 10 s still, the turn-angle style, the
// symbol geometry and a picture of each style.
#include <gtest/gtest.h>

#include <string>

#include "../../support/PictureReference.h"
#include "StakingFixture.h"
#include "app/staking/StakeViewDlg.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace {

constexpr double U = CStakeViewDlg::kUnset;

struct StakeView : kvtest::StakingTest {
    void SetUp() override
    {
        kvtest::StakingTest::SetUp();
        if (HasFatalFailure())
            return;
        frame()->ShowStakeView(1, CString());
        view = frame()->GetStakeViewDlg();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->m_hWnd);
    }
    void TearDown() override
    {
        frame()->ShowStakeView(0, CString());
        kvtest::StakingTest::TearDown();
        kv::draw::release_font_caches();
    }
    ::testing::AssertionResult Picture(const char* name)
    {
        kv::screen::WindowSurfaces surfaces;
        // The banner button shows itself at the view's first paint and
        // paints itself after it.
        for (int i = 0; i < 2; ++i) {
            view->Invalidate(TRUE);
            for (HWND c = ::GetWindow(view->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
                ::InvalidateRect(c, nullptr, TRUE);
            session().pump();
        }
        const kv::draw::OwnedImage picture = surfaces.capture(view->m_hWnd);
        return kvtest::matches_reference(picture.view(),
                                         std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png");
    }
    CStakeViewDlg* view = nullptr;
};

TEST_F(StakeView, WaitsThenTimesOut)
{
    EXPECT_EQ(view->GetText(), kvtest::Res(27033));
    session().advance(1199);
    EXPECT_EQ(view->TimedOut, 0);
    session().advance(1);
    EXPECT_EQ(view->TimedOut, 1);
    EXPECT_EQ(view->HasData, 0);
    EXPECT_TRUE(Picture("stake_view_waiting"));
    EXPECT_TRUE(session().window(view).is_visible(CStakeViewDlg::IDC_REFERENCE));
    // Data before the time-out stop the timer.
    view->Open(CString());
    view->SetData(2, 1.0, 1.0, 0.5, 0, 0, 0, U);
    session().advance(5000);
    EXPECT_EQ(view->TimedOut, 0);
    EXPECT_EQ(view->HasData, 1);
}

TEST_F(StakeView, OffsetsRowsArrowsAndTolerance)
{
    stk->SetTolerance(0.03, 1);
    const struct {
        double along, offset, cutFill;
        double dir[3];
        int tol[3];
    } cases[] = {
        {1.2, -0.5, 0.3, {0, 270, 180}, {-1, -1, -1}},
        {-0.02, 0.01, -0.3, {180, 90, 0}, {1, 1, -1}},
        {0.0001, 0.0, 0.0, {-1, -1, -1}, {1, 1, 1}},  // nothing to move: no arrows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.along);
        view->SetData(2, c.along, c.offset, c.cutFill, 0, 0, 0, U);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view->RowDirection[i], c.dir[i]) << i;
            EXPECT_EQ(view->RowTolerance[i], c.tol[i]) << i;
        }
    }
    // An unset value changes nothing.
    view->SetData(2, U, 1.0, 1.0, 0, 0, 0, U);
    EXPECT_EQ(view->RowTolerance[2], 1);
    view->SetData(2, 1.2, -0.5, 0.3, 0, 0, 0, U);
    EXPECT_TRUE(Picture("stake_view_offsets"));
}

TEST_F(StakeView, CompassHandsOverToOffsetsNearTheTarget)
{
    StakeAt(1000.0, 5000.0, 10.0);
    Rod(970.0, 4960.0, 10.5);  // 50 away
    stk->SetCompassThreshold(4.0, 1);
    bar->SetViewMode(1);
    EXPECT_EQ(bar->ViewMode, 1);
    // Far away: the compass, with the distance.
    stk->SetCompassThreshold(4.0, 1);
    view->SetData(1, 30.0, 40.0, 1.0, 0.5, 10.0, 0, U);
    EXPECT_EQ(view->ViewStyle, 1);
    EXPECT_EQ(view->ShowArrival, 0);
    EXPECT_NEAR(view->TargetBearing, 53.130102354 - 10.0, 1e-6);
    EXPECT_TRUE(Picture("stake_view_navigation"));
    // Inside the threshold: the bar goes to offsets, its view button says
    // so at once (no input comes to refresh it), and the arrival text shows
    // for 3 s.
    view->SetData(1, 1.0, 1.0, -0.5, 0.5, 10.0, 0, U);
    EXPECT_EQ(bar->ViewMode, 2);
    CString caption;
    ASSERT_NE(bar->GetDlgItem(CStakeBar::IDC_VIEW), nullptr);
    bar->GetDlgItem(CStakeBar::IDC_VIEW)->GetWindowText(caption);
    EXPECT_EQ(caption, kvtest::Res(21458)) << caption.ToUtf8();
    EXPECT_EQ(view->ViewStyle, 2);
    EXPECT_EQ(view->ShowArrival, 1);
    EXPECT_EQ(view->HasData, 1);
    session().advance(2999);
    EXPECT_EQ(view->ShowArrival, 1);
    session().advance(1);
    EXPECT_EQ(view->ShowArrival, 0);
}

TEST_F(StakeView, StillForTenSecondsShowsTheWalkingText)
{
    view->SetData(1, 30.0, 40.0, 1.0, 0.0, 0.0, 0, U);
    session().advance(9999);
    EXPECT_EQ(view->Stationary, 0);
    session().advance(1);
    EXPECT_EQ(view->Stationary, 1);
    EXPECT_TRUE(Picture("stake_view_still"));
    view->SetData(1, 30.0, 40.0, 1.0, 0.3, 0.0, 0, U);
    EXPECT_EQ(view->Stationary, 0);
    // A distance that shows as zero has no arrow.
    view->SetData(1, 0.0001, 0.0, 1.0, 0.3, 0.0, 0, U);
    EXPECT_EQ(view->TargetBearing, -1);
}

TEST_F(StakeView, TurnAngleStyle)
{
    // A design angle of exactly 0 posts nothing.
    view->SetData(3, U, U, U, 0, 0, 0.0, 5.0);
    EXPECT_EQ(view->HasData, 0);
    view->SetData(3, U, U, U, 0, 0, 45.5, 10.0);
    EXPECT_EQ(view->HasData, 1);
    EXPECT_EQ(view->TurnDirection, 90);
    EXPECT_NE(view->AngleText.Find(kvtest::Res(21455)), -1);
    view->SetData(3, U, U, U, 0, 0, 45.5, -10.0);
    EXPECT_EQ(view->TurnDirection, 270);
    EXPECT_TRUE(Picture("stake_view_turn"));
}

TEST(StakeViewSymbols, RotationIsClockwiseOnScreen)
{
    const struct {
        double a;
        int x, y;
    } cases[] = {{0, 0, -10}, {90, 10, 0}, {180, 0, 10}, {270, -10, 0}};
    for (const auto& c : cases) {
        int x = 0, y = 0;
        CStakeViewDlg::RotatePoint(0, -10, c.a, &x, &y);
        EXPECT_EQ(x, c.x) << c.a;
        EXPECT_EQ(y, c.y) << c.a;
    }
}

}  // namespace
