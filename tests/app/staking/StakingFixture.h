// The started program with a project, a total station set up on a stored
// station point and the stake bar at hand.
#pragma once

#include <cmath>

#include "../mainframe/ProjectFrame.h"
#include "app/project/CgPointKV.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "ui/CLoadStr.h"

namespace kvtest {

constexpr double kPi = 3.14159265358979323846;

inline CString Res(UINT id) { return CString(CLoadStr(id)); }

struct StakingTest : ProjectFrameTest {
    StakingTest() = default;
    StakingTest(int width, int height) : ProjectFrameTest(width, height) {}
    void SetUp() override
    {
        ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        app().SetInstType(2);
        ASSERT_EQ(project.store_point(L"STN", 5000.0, 1000.0, 100.0), 1);
        app().GetSetupManager()->GetOrientate()->stationPoint = project.store()->FindPoint(L"STN");
        stk = app().GetStkManager();
        stk->SetDefaults();
        bar = frame()->GetStakeBar();
        ASSERT_NE(bar, nullptr);
        CStakeBar::ResetSoundState();
    }
    void TearDown() override
    {
        if (bar)
            bar->StakingActive = 0;
        app().GetSetupManager()->GetOrientate()->stationPoint = nullptr;
    }
    // Starts point staking of (e, n, z) with the guidance running.
    void StakeAt(double e, double n, double z)
    {
        Pnt design(e, n, z);
        design.SetIdTxt(L"D1");
        bar->StakePoint(design);
        bar->StakingActive = 1;
    }
    void Rod(double e, double n, double z) { bar->RefreshGuidance(n, e, z, 0.0, 0.0); }

    StkManager* stk = nullptr;
    CStakeBar* bar = nullptr;
};

}  // namespace kvtest
