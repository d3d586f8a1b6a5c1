// Tracked observations from a set-up station, in the started application:
// the point each sample gives, its speed and direction, handed to the host.
#include <gtest/gtest.h>

#include "../core/ViewedApp.h"
#include "FakeLinkEnvironment.h"
#include "T2TestHost.h"
#include "app/project/CgPointKV.h"
#include "app/setup/Orientate.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"

namespace {

struct Tracking : ::testing::Test {
    Tracking() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        station.setName(L"1");
        station.setEasting(1000.0);
        station.setNorthing(5000.0);
        station.setElevation(100.0);
        COrientate& setup = *app.run.app->GetSetupManager()->GetOrientate();
        setup.stationPoint = &station;
        setup.backsightPoint = nullptr;
        setup.backsightAzimuth = 0.0;
        setup.backsightShot.hz = 0.0;
        setup.stationSet = setup.heightSet = setup.backsightObserved = 1;
        t2().SetLinkEnvironment(&env);
        t2().SetHost(&host);
        t2().GetProfile()->m_prismOffsetFS = 0.0;
        t2().GetProfile()->m_prismOffsetBS = 0.0;
        env.Advance(5000);
    }
    void TearDown() override
    {
        app.run.app->GetSetupManager()->GetOrientate()->Clear();
        t2().SetHost(nullptr);
        t2().SetLinkEnvironment(nullptr);
    }
    T2& t2() { return *app.run.app->GetT2(); }

    kvtest::ProgramFolder folder;
    kvtest::ViewedApp app;
    kvtest::FakeLinkEnvironment env;
    kvtest::T2TestHost host;
    CgPointKV station;
};

}  // namespace

TEST_F(Tracking, SpeedAndDirectionComeFromTheLastTrackedPoint)
{
    // Due east of the station, 10 m and then 12 m away a second later.
    t2().SetTrackSample(90.0, 90.0, 10.0, 1);
    ASSERT_EQ(t2().ProcessTrackedObservation(), 1);
    env.Advance(1000);
    t2().SetTrackSample(90.0, 90.0, 12.0, 1);
    ASSERT_EQ(t2().ProcessTrackedObservation(), 1);
    // Within the same tick there is no speed to tell.
    t2().SetTrackSample(90.0, 90.0, 14.0, 1);
    ASSERT_EQ(t2().ProcessTrackedObservation(), 1);
    ASSERT_EQ(host.tracked.size(), 3u);
    EXPECT_NEAR(host.tracked[0].easting, 1010.0, 1e-6);
    EXPECT_EQ(host.tracked[0].speed, 0.0);
    EXPECT_EQ(host.tracked[0].azimuth, 0.0);
    EXPECT_NEAR(host.tracked[1].easting, 1012.0, 1e-6);
    EXPECT_NEAR(host.tracked[1].speed, 2.0, 1e-6);
    EXPECT_NEAR(host.tracked[1].azimuth, 90.0, 1e-9);
    EXPECT_EQ(host.tracked[2].speed, 0.0);

    // A sample with an unset value gives no point.
    t2().SetTrackSample(90.0, T2::kUnset, 12.0, 1);
    EXPECT_EQ(t2().ProcessTrackedObservation(), 0);
    EXPECT_EQ(host.tracked.size(), 3u);
    // Without a station set up nothing is computed.
    app.run.app->GetSetupManager()->GetOrientate()->backsightObserved = 0;
    t2().SetTrackSample(90.0, 90.0, 12.0, 1);
    EXPECT_EQ(t2().ProcessTrackedObservation(), 0);
}
