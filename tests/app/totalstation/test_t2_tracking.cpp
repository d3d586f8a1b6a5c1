// Tracked observations from a set-up station, in the started application:
// the point each sample gives, its speed and direction, handed to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../core/ViewedApp.h"
#include "Eventually.h"
#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "T2TestHost.h"
#include "app/core/SurveyUtility.h"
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

namespace {

// The instrument on the fake port: a robot of the make whose identity is its
// model (5004) and serial (5003); its circle reads hz radians.
void PlayInstrument(kvtest::FakeInstrument& fake, const char* serial, double hz)
{
    for (int call : {111, 0, 2024, 109, 5043, 2008, 18005, 18007, 1004, 1059, 2020, 17008, 17017, 2011})
        fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    fake.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
    fake.Answer(5035, "%R1P,0,5035:0,1,2576");
    fake.Answer(5003, std::string("%R1P,0,5003:0,") + serial);
    fake.Answer(6021, "%R1P,0,6021:0,1");
    fake.Unlist(6021);
    const std::string angles = std::to_string(hz) + ",1.5707963268";
    fake.Answer(2107, "%R1P,0,2107:0," + angles);
    fake.Answer(2108, "%R1P,0,2108:0," + angles + ",20.0");
}

struct TrackedFrame : Tracking {
    void SetUp() override
    {
        Tracking::SetUp();
        if (HasFatalFailure())
            return;
        CSurveyUtility* u = app.run.app->GetSurveyUtility();
        u->SetLengthUnit(0, UNIT_METRE);
        u->SetDirection(0, 1);
        u->SetScaleFactor(0, k);
        u->SetCorrection(0, 1);
        station.setEasting(512345.0);
        station.setNorthing(-1160653.0);
        station.setElevation(-12.5);
        COrientate& setup = *app.run.app->GetSetupManager()->GetOrientate();
        setup.backsightAzimuth = 30.0;  // as the job shows it: grid 210
        setup.backsightShot.hz = 15.0;
        t2().SetTargetHeight(hi, 4);
        ASSERT_TRUE(fake.Ready());
        t2().SetLevelPageOnConnect(0);
        ASSERT_EQ(t2().SelectModel(0x10001, 1), 1);
        t2().GetProfile()->m_prismOffsetFS = 0.0;
        t2().GetProfile()->m_prismOffsetBS = 0.0;
        PortSettings port = t2().GetPortSettings(0);
        port.m_port = fake.ComPort();
        t2().SetPortSettings(port, 0);
        PlayInstrument(fake, "654321", 1.0);
        kvtest::UseReplyTimes(t2(), fake);
        ASSERT_EQ(t2().Connect(nullptr), 1) << t2().GetConnectError().ToUtf8();
        host.confirmYes = 1;
    }
    void TearDown() override
    {
        t2().Disconnect(1);
        CSurveyUtility* u = app.run.app->GetSurveyUtility();
        u->SetDirection(0, 0);
        u->SetScaleFactor(0, 1.0);
        u->SetCorrection(0, 0);
        Tracking::TearDown();
    }
    // The point of a sample (degrees, metres) by the job's frame, worked here:
    // the circle on the grid azimuth of the backsight, the ground distance
    // reduced for curvature and refraction (1.86 and 0.86 on R 6 370 000 m)
    // and carried onto the grid.
    void Expect(const kvtest::T2TestHost::Tracked& got, double hz, double zenith, double slope) const
    {
        const double rad = M_PI / 180.0, R = 6370000.0, z = zenith * rad;
        const double azimuth = (210.0 - 15.0 + hz) * rad;
        const double h = slope * std::sin(z) - 1.86 * slope * slope * std::sin(z) * std::cos(z) / (2.0 * R);
        EXPECT_NEAR(got.easting, 512345.0 + k * h * std::sin(azimuth), 1e-4);
        EXPECT_NEAR(got.northing, -1160653.0 + k * h * std::cos(azimuth), 1e-4);
    }
    bool UntilLost()
    {
        return kvtest::Eventually([&] {
            if (t2().IsLinkLost() == 1)
                return true;
            env.Advance(1000);
            return false;
        });
    }

    static constexpr double k = 0.9996, hi = 1.5;
    kvtest::FakeInstrument fake{kvtest::FakeInstrument::Transport::Pty, 6};
};

}  // namespace

// A tracked sample is reduced as a measured shot is, in the job's frame
// (south azimuths, a scale factor, curvature), and is taken only from the
// instrument of the setup: after the link was lost and taken up again it
// gives no position until a reading has asked who is there. Another
// instrument is then told, as at a measurement; the same one carries on.
TEST_F(TrackedFrame, ATrackedPositionIsTheSetupInstrumentsReducedInTheJobsFrame)
{
    t2().SetTrackSample(100.0, 87.5, 412.0, 1);
    ASSERT_EQ(t2().ProcessTrackedObservation(), 1);
    ASSERT_EQ(host.tracked.size(), 1u);
    Expect(host.tracked.back(), 100.0, 87.5, 412.0);
    // A measured shot of the same reading lands on the same point.
    Shot shot;
    ASSERT_EQ(t2().Measure(&shot, 1, nullptr, nullptr), 1);
    t2().SetTrackSample(shot.hz, shot.zenith, shot.slopeDist, 1);
    ASSERT_EQ(t2().ProcessTrackedObservation(), 1);
    Pnt measured;
    ASSERT_EQ(t2().ComputeShotCoordinates(shot.hz, shot.zenith, shot.slopeDist, 0.0, &measured, 0, nullptr), 1);
    EXPECT_NEAR(host.tracked.back().easting, measured.easting, 1e-9);
    EXPECT_NEAR(host.tracked.back().northing, measured.northing, 1e-9);
    Expect(host.tracked.back(), shot.hz, shot.zenith, shot.slopeDist);

    for (const char* serial : {"654321", "100973"}) {
        const bool other = std::string(serial) != "654321";
        SCOPED_TRACE(other ? "another instrument took the link up" : "the same instrument came back");
        fake.Silence(6021);
        fake.Silence(5004);
        env.Advance(10000);
        ASSERT_TRUE(UntilLost());
        PlayInstrument(fake, serial, 2.0);
        env.Advance(1000);
        ASSERT_TRUE(kvtest::Eventually([&] { return t2().IsLinkLost() == 0; }));
        const size_t before = host.tracked.size();
        t2().SetTrackSample(100.0, 87.5, 412.0, 1);
        EXPECT_EQ(t2().ProcessTrackedObservation(), 0);
        EXPECT_EQ(host.tracked.size(), before) << "a position from an instrument not asked";
        host.changed.clear();
        EXPECT_EQ(t2().Measure(&shot, 1, nullptr, nullptr), other ? 0 : 1);
        EXPECT_EQ(host.changed.size(), other ? 1u : 0u);
        // Asked: positions come again, from the instrument connected now.
        t2().SetTrackSample(100.0, 87.5, 412.0, 1);
        ASSERT_EQ(t2().ProcessTrackedObservation(), 1);
        ASSERT_EQ(host.tracked.size(), before + 1);
        Expect(host.tracked.back(), 100.0, 87.5, 412.0);
    }
}
