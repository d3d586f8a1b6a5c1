// The shot to the design point from the station setup, the turn offered to
// the surveyor, and the rod position from the live shot.
#include <cmath>

#include <gtest/gtest.h>

#include "StakingFixture.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"

namespace {

// A bar whose turn question answers as the test says.
struct AnsweringBar : CStakeBar {
    int answer = 0;
    int asked = 0;
    int AskTurn(Shot&) override
    {
        ++asked;
        return answer;
    }
};

struct Turn : kvtest::StakingTest {
    void SetUp() override
    {
        kvtest::StakingTest::SetUp();
        if (HasFatalFailure())
            return;
        t2 = app().GetT2();
        ASSERT_NE(t2, nullptr);
        t2->SetTargetHeight(1.5, 1);
        t2->SetTargetHeight(1.5, 4);
        COrientate* o = app().GetSetupManager()->GetOrientate();
        o->backsightShot.hz = 0.0;
        o->backsightAzimuth = 0.0;
    }
    T2* t2 = nullptr;
    AnsweringBar bar2;
};

TEST_F(Turn, DesignShotFromTheStation)
{
    // Station E 1000 N 5000 Z 100; backsight reads 0 on azimuth 0; equal
    // instrument and target heights.
    const struct {
        double e, n, z, hz, zenith, slope;
    } cases[] = {
        {1000, 5100, 100, 0.0, 90.0, 100.0},
        {1100, 5000, 110, 90.0, 90.0 - std::atan(0.1) * 180.0 / kvtest::kPi, std::sqrt(100.0 * 100.0 + 100.0)},
        {1000, 4900, UNSET_VALUE, 180.0, 90.0, 100.0},  // no elevation: level shot
        {1000.00005, 5000, 50, 90.0, 90.0, 0.00005},    // on the station
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        bar2.DesignPoint.SetCoords(c.e, c.n, c.z);
        EXPECT_EQ(bar2.TurnToDesign(), 1);
        EXPECT_NEAR(bar2.DesignShot.hz, c.hz, 1e-9);
        EXPECT_NEAR(bar2.DesignShot.zenith, c.zenith, 1e-9);
        EXPECT_NEAR(bar2.DesignShot.slopeDist, c.slope, 1e-7);
    }
    // Direction reference 1 shows and turns 180 degrees off.
    CSurveyUtility* su = app().GetSurveyUtility();
    const int direction = su->GetDirection(0);
    su->SetDirection(0, 1);
    bar2.DesignPoint.SetCoords(1100, 5000, 100);
    bar2.TurnToDesign();
    EXPECT_NEAR(bar2.DesignShot.hz, 270.0, 1e-9);
    su->SetDirection(0, direction);
}

// With curvature and refraction on, the shot offered for the turn is the
// reading that the instrument's reduction takes to the design point: reduced
// here with the model (1.86 / 0.86 on R = 6 370 000 m) it gives the design's
// ground distance and height, in every scale factor.
TEST_F(Turn, TheShotToTheDesignReducesToItWithCurvatureOn)
{
    CSurveyUtility* su = app().GetSurveyUtility();
    su->SetCorrection(0, 1);
    for (const double k : {1.0, 0.9996, 1.000037}) {
        SCOPED_TRACE(k);
        su->SetScaleFactor(0, k);
        bar2.DesignPoint.SetCoords(1000 + 640.0, 5000 - 480.0, 100 + 31.7);
        EXPECT_EQ(bar2.TurnToDesign(), 1);
        const Shot& s = bar2.DesignShot;
        const double z = s.zenith * kvtest::kPi / 180.0, R = 6370000.0;
        const double h = s.slopeDist * std::sin(z) - 1.86 * s.slopeDist * s.slopeDist * std::sin(z) * std::cos(z) / (2 * R);
        const double v = s.slopeDist * std::cos(z) + 0.86 * std::pow(s.slopeDist * std::sin(z), 2) / (2 * R);
        EXPECT_NEAR(h, 800.0 / k, 1e-4);
        EXPECT_NEAR(v, 31.7, 1e-4);  // instrument and target both 1.5
        // The stake information says that horizontal distance, and that it
        // is the one on the ground (the plain S sin z is some 4 mm longer).
        CString ground;
        su->FormatDistance(ground, 800.0 / k, CSurveyUtility::DistanceOptions{});
        const CString info = bar2.BuildStakeInfo();
        EXPECT_NE(info.Find(L"Ground h. dist.: " + ground), -1) << info.ToUtf8();
    }
    su->SetCorrection(0, 0);
    su->SetScaleFactor(0, 1.0);
}

TEST_F(Turn, CancelledTurnAndFailedTurn)
{
    bar2.DesignPoint.SetCoords(1000, 5100, 100);
    // A tracking robot follows the prism: nothing is asked, nothing turns.
    ASSERT_EQ(t2->HasTrackingCommand(), 1);
    stk->m_roboticMode = 1;
    bar2.answer = 1;
    EXPECT_EQ(bar2.TurnToDesign(), 1);
    EXPECT_EQ(bar2.asked, 0);
    stk->m_roboticMode = 0;
    bar2.answer = -1;
    EXPECT_EQ(bar2.TurnToDesign(), 1);
    EXPECT_EQ(bar2.TurnCancelled, 1);
    bar2.answer = 0;
    EXPECT_EQ(bar2.TurnToDesign(), 1);
    EXPECT_EQ(bar2.TurnCancelled, 0);
    // The instrument is not connected: the asked-for turn fails.
    bar2.answer = 1;
    bar2.DisplayMode = 1;
    EXPECT_EQ(bar2.TurnToDesign(), 0);
    EXPECT_EQ(bar2.DisplayMode, 2);
    EXPECT_EQ(bar2.asked, 3);
}

TEST_F(Turn, DesignShotOnlyWhenComplete)
{
    Shot out;
    out.hz = 7.0;
    bar2.DesignShot.InitShot();
    bar2.DesignShot.hz = 10.0;
    bar2.DesignShot.zenith = 90.0;
    EXPECT_EQ(bar2.GetDesignShot(&out), 0);
    EXPECT_EQ(out.hz, 7.0);
    bar2.DesignShot.slopeDist = 12.0;
    bar2.DesignShot.targetHt = 1.5;
    ASSERT_EQ(bar2.GetDesignShot(&out), 1);
    EXPECT_EQ(out.slopeDist, 12.0);
    EXPECT_EQ(out.targetHt, 1.5);
}

TEST_F(Turn, LivePositionLeavesTheLiveShotAlone)
{
    Pnt first, second;
    EXPECT_EQ(bar2.ComputeLivePosition(&first), 0);  // no live shot yet
    bar2.LiveShot.hz = 90.0;
    bar2.LiveShot.zenith = 90.0;
    bar2.LiveShot.slopeDist = 10.0;
    bar2.LiveShot.targetHt = 1.5;
    const int a = bar2.ComputeLivePosition(&first);
    const int b = bar2.ComputeLivePosition(&second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(bar2.LiveShot.slopeDist, 10.0);
    if (a == 1) {
        EXPECT_EQ(first.easting, second.easting);
        EXPECT_EQ(first.northing, second.northing);
    }
}

}  // namespace
