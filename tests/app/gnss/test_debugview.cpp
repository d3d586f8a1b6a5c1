// The debug view changes the built-in model table for the rest of the run, so
// these cases have a program of their own.
#include <gtest/gtest.h>

#include "../core/StartedApp.h"
#include "app/gnss/G2.h"

TEST(DebugView, ThePlainNmeaReceiverMayServeAsAReference)
{
    kvtest::drain_messages();
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run(folder);
    ASSERT_TRUE(run.started);
    CKestrovaApp& app = *run.app;
    CGPSConfig& config = *app.GetG2()->GetConfig();
    constexpr UINT kNmea = 0x00400000;

    // Without the debug view post-processing needs a receiver that logs raw data.
    config.ResetActiveProfile();
    config.GetActiveProfile().Model = 0x00400001;
    config.RefreshModelRecord();
    config.GetActiveProfile().CurrentTolerance().PostProcess = 1;
    config.ValidateProfile();
    EXPECT_EQ(config.GetActiveProfile().CurrentTolerance().PostProcess, 0);
    EXPECT_EQ(CGPSConfig::IsBrandAvailable(16, kNmea), 0);

    app.m_viewDebug = 1;
    config.GetActiveProfile().CurrentTolerance().PostProcess = 1;
    config.ValidateProfile();
    EXPECT_EQ(config.GetActiveProfile().CurrentTolerance().PostProcess, 1);

    config.CopyModelRecord(0x00400001);
    EXPECT_EQ(config.GetModel().modes, 4u) << "the copy made in the same call keeps the old modes";
    EXPECT_EQ(CGPSConfig::IsBrandAvailable(16, kNmea), 1);
    config.CopyModelRecord(0x00400001);
    EXPECT_EQ(config.GetModel().modes, 0x14u);

    app.m_viewDebug = 0;
    EXPECT_EQ(CGPSConfig::IsBrandAvailable(16, kNmea), 1) << "for the rest of the run";
}
