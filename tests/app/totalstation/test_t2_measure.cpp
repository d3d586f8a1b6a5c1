// Measuring through the fake instrument: the measure sequence and its
// reduction, the failures and their status words, the manual entry, the EDM
// mode switch and the status texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "T2TestHost.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "kits/CProgressWnd.h"
#include "ui/ResourceMisses.h"

using kvtest::FakeInstrument;

namespace {

constexpr double kDeg = 57.295779513082195;
constexpr double U = T2::kUnset;

// Model 0x10008 on the fake's pseudo-terminal: no status query, so only the
// test's requests come; it measures angles and distance apart.
struct Measuring : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fake.Ready());
        t.SetLinkEnvironment(&env);
        t.SetHost(&host);
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        port.m_port = fake.ComPort();
        t.SetPortSettings(port, 0);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        for (int call : {111, 0, 2024, 109, 2020, 2008, 1004, 1059})
            fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        fake.Answer(5003, "%R1P,0,5003:0,654321");
        fake.Answer(2107, "%R1P,0,2107:0,1.0,1.5");
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        fake.ClearRequests();
        t.GetProfile()->m_prismOffsetFS = 0.0;
    }
    void TearDown() override { t.Disconnect(1); }
    void AnswerDistance(const std::string& slope, int code = 0)
    {
        fake.Answer(2108, "%R1P,0,2108:" + std::to_string(code) + ",1.0,1.5," + slope);
    }

    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake{FakeInstrument::Transport::Pty, 7};
    kvtest::T2TestHost host;
    T2 t;
};

}  // namespace

TEST_F(Measuring, AnglesAndDistanceComeBackReducedByThePrismConstant)
{
    t.GetProfile()->m_prismOffsetFS = 0.0344;
    AnswerDistance("12.345");
    Shot shot;
    int caller = -1;
    ASSERT_EQ(t.Measure(&shot, 1, nullptr, &caller), 1);
    EXPECT_NEAR(shot.hz, 1.0 * kDeg, 1e-9);
    EXPECT_NEAR(shot.zenith, 1.5 * kDeg, 1e-9);
    EXPECT_NEAR(shot.slopeDist, 12.3794, 1e-9);
    EXPECT_EQ(caller, -1);
    // The fake's port is a node that another adapter may take: who the
    // instrument is, its model and its serial number, is asked first,
    // every time.
    EXPECT_EQ(fake.Requests(),
              (std::vector<std::string>{"%R1Q,5004,5004:", "%R1Q,5003,5003:", "%R1Q,2107,2107:1",
                                        "%R1Q,2020,2020:2", "%R1Q,2008,2008:1,1", "%R1Q,2108,2108:30000,1"}));
    // The log learns the EDM mode once, and the prism constant is offered
    // for every distance.
    EXPECT_EQ(host.notes, (std::vector<std::string>{"EDM Mode: IR Standard"}));
    EXPECT_EQ(host.prismNotes, 1);

    // Angles only: no distance, no EDM; mode 0 is the driver's default.
    fake.ClearRequests();
    ASSERT_EQ(t.Measure(&shot, 2, nullptr, nullptr), 1);
    EXPECT_EQ(shot.slopeDist, U);
    EXPECT_EQ(fake.Requests(),
              (std::vector<std::string>{"%R1Q,5004,5004:", "%R1Q,5003,5003:", "%R1Q,2107,2107:1"}));
    t.SetDefaultMeasureMode(2);
    fake.ClearRequests();
    ASSERT_EQ(t.Measure(&shot, 0, nullptr, nullptr), 1);
    EXPECT_EQ(fake.Requests().size(), 3u);
    EXPECT_EQ(host.notes.size(), 1u);
}

TEST_F(Measuring, TheProfileLimitsHoldAtTheirEndsAndRefuseJustOutside)
{
    t.GetProfile()->m_edmDistMin = 1.0;
    t.GetProfile()->m_edmDistMax = 100.0;
    const struct {
        const char* slope;
        int result;
    } cases[] = {{"1.0", 1}, {"100.0", 1}, {"0.999", 0}, {"100.001", 0}, {"50", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slope);
        AnswerDistance(c.slope);
        Shot shot;
        EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), c.result);
        if (c.result) {
            EXPECT_NEAR(shot.slopeDist, std::stod(c.slope), 1e-12);
        } else {
            EXPECT_EQ(t.GetLastError(), T2::kStatusOutOfRange);
            EXPECT_EQ(shot.slopeDist, U);
        }
    }
}

// Every failure ends with a status that has words of its own for the bar
// (the bar shows nothing for status 1), and no shot. An error reply without
// results is the instrument's answer: it ends the wait at once with its
// return code, whose text is the instrument's.
TEST_F(Measuring, FailuresEndWithTheirStatusAndNoShot)
{
    const struct {
        const char* what;
        const char* reply;  // null: silence
        int status;
        int code;
        unsigned text;  // the message the status text is made of
    } cases[] = {
        {"instrument error", "%R1P,0,2108:1292,1.0,1.5,5.0", T2::kStatusNoDistance, 1292, 0},
        {"error without results", "%R1P,0,2108:1292", T2::kStatusNoDistance, 1292, 0},
        {"accuracy not reached", "%R1P,0,2108:1285,1.0,1.5,5.0", T2::kStatusError, 1285, 0},
        {"partial reply", "%R1P,0,2108:0,1.0,1.5", T2::kStatusUnreadable, 0, 30005},
        {"garbage", "@@@@", T2::kStatusUnreadable, 0, 30005},
        {"garbled bytes", "%R1P,0,21\x7f\x13\xfe:0,1.0", T2::kStatusUnreadable, 0, 30005},
        {"silence", nullptr, T2::kStatusNoAnswer, 0, 28453},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool waitsItOut = c.status == T2::kStatusUnreadable || c.status == T2::kStatusNoAnswer;
        if (!c.reply)
            fake.Silence(2108);
        else if (waitsItOut)
            fake.AnswerUnaccepted(2108, c.reply);
        else
            fake.Answer(2108, c.reply);
        // Only requests that go unanswered wait briefly; nothing races them.
        kvtest::UseReplyTimes(t, fake);
        Shot shot;
        EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 0);
        int code = -1;
        EXPECT_EQ(t.GetLastError(&code), c.status);
        EXPECT_NE(t.GetLastError(), T2::kStatusTold) << "the bar would say nothing";
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(shot.slopeDist, U);
        CString text;
        int caller = 0;
        int symbol = -1;
        kv::nvui::ClearResourceMisses();
        EXPECT_EQ(t.GetStatusText(t.GetLastError(), &caller, code, &text, &symbol), 1);
        EXPECT_FALSE(text.IsEmpty());
        if (c.text)
            EXPECT_EQ(kv::nvui::MissingStrings().count(c.text), 1u) << "another text than " << c.text;
        EXPECT_EQ(symbol, -1);
    }
}

TEST_F(Measuring, ACancelAndAPulledCableEndTheMeasurement)
{
    CProgressWnd progress;
    progress.m_bCancelled = TRUE;
    Shot shot;
    EXPECT_EQ(t.Measure(&shot, 1, &progress, nullptr), 0);
    EXPECT_EQ(t.GetLastError(), T2::kStatusCancelled);
    EXPECT_EQ(shot.hz, U);

    AnswerDistance("5.0");
    fake.Silence(2108);
    fake.Expect("%R1Q,2108,2108:30000,1\r\n").HangUp();
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 0);
    EXPECT_EQ(t.GetLastError(), T2::kStatusNoAnswer);
    EXPECT_EQ(t.IsConnected(), 0);
    EXPECT_EQ(shot.slopeDist, U);
}

TEST_F(Measuring, TheEdmModeIsCheckedBeforeItIsStored)
{
    // Index 0 is current after connecting; 5 and above are absent on this
    // model, 15 is no index at all.
    EXPECT_EQ(t.SetEdmMode(15, 1, nullptr), 0);
    EXPECT_EQ(t.SetEdmMode(-2, 1, nullptr), 0);
    EXPECT_EQ(t.SetEdmMode(9, 1, nullptr), 0);
    EXPECT_EQ(t.GetEdmModeIndex(), 0);
    // A target without a mode keeps the current one.
    EXPECT_EQ(t.SetEdmMode(-1, 1, nullptr), 1);
    EXPECT_EQ(t.GetEdmModeIndex(), 0);
    // Without apply the change waits for the next distance.
    EXPECT_EQ(t.SetEdmMode(2, 0, nullptr), 1);
    EXPECT_EQ(t.GetEdmModeIndex(), 2);
    EXPECT_EQ(t.GetEdmChangePending(), 1);
    AnswerDistance("7.5");
    Shot shot;
    ASSERT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
    const std::vector<std::string> sent = fake.Requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "%R1Q,2020,2020:3"), sent.end());
    EXPECT_EQ(host.notes.back(), "EDM Mode: IR Fast");
}

TEST(ManualMeasuring, TheTypedObservationIsTheShot)
{
    kvtest::FakeLinkEnvironment env;
    env.instrumentType = 3;
    kvtest::T2TestHost host;
    T2 t;
    t.SetLinkEnvironment(&env);
    t.SetHost(&host);
    ASSERT_EQ(t.SelectModel(T2::kModelManual, 1), 1);
    t.GetProfile()->m_edmDistMin = 0.0;
    t.GetProfile()->m_edmDistMax = 1000.0;
    host.manualShot.hz = 10.0;
    host.manualShot.zenith = 90.0;
    host.manualShot.slopeDist = 25.0;
    Shot shot;
    int caller = -1;
    ASSERT_EQ(t.Measure(&shot, 1, nullptr, &caller), 1);
    EXPECT_DOUBLE_EQ(shot.slopeDist, 25.0);
    EXPECT_FALSE(host.manualPrefilled);
    EXPECT_EQ(host.manualKind, 1) << "a distance is asked for";
    // A zero distance in mode 1 is no distance.
    host.manualShot.slopeDist = 0.0;
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, &caller), 0);
    EXPECT_EQ(caller, T2::kStatusNoDistance);
    EXPECT_EQ(t.Measure(&shot, 2, nullptr, &caller), 1);
    EXPECT_EQ(host.manualKind, 2) << "angles only";
    // Cancelled.
    host.manualOk = 0;
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, &caller), 0);
    EXPECT_EQ(caller, 0);

    // Staking pre-fills the stake observation with errors within -1.2 T to
    // +0.24 T.
    host.manualOk = 1;
    host.manualShot.slopeDist = 25.0;
    host.measurementMode = 17;
    host.haveStake = true;
    host.stake.hz = 45.0;
    host.stake.zenith = 90.0;
    host.stake.slopeDist = 50.0;
    host.stakeTolerance = 0.1;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
        ASSERT_TRUE(host.manualPrefilled);
        EXPECT_GE(host.lastPrefill.slopeDist, 50.0 - 0.12 - 1e-12);
        EXPECT_LE(host.lastPrefill.slopeDist, 50.0 + 0.024 + 1e-12);
        EXPECT_LE(std::fabs(host.lastPrefill.hz - 45.0), std::atan2(0.12, 50.0) * kDeg + 1e-12);
    }
}

TEST(StatusTexts, EveryStatusWordHasItsTextAndReturnCodesTheirs)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    CString text;
    int caller = 0;
    EXPECT_EQ(t.GetStatusText(64, nullptr, 0, &text, nullptr), 0);
    EXPECT_EQ(t.GetStatusText(64, &caller, 0, nullptr, nullptr), 0);
    int symbol = 0;
    EXPECT_EQ(t.GetStatusText(0x10000, &caller, 0, &text, &symbol), 1);
    EXPECT_EQ(text.Left(35), L"Target not available on instrument.");
    // The return-code list: its ends, its gaps and other makes.
    const struct {
        UINT model;
        int code;
        int known;
    } codes[] = {
        {0x10001, 0, 1},     {0x10001, 10, 1},     {0x10001, 11, 0},    {0x10001, 13060, 1},
        {0x10001, 13061, 0}, {0x10001, 1292, 1},   {0x10001, 1286, 0},  {0x10000002, 8722, 1},
        {0x10001, -1, 0},    {0x40001, 1292, 0},   {0x10100, 808, 1},   {0x10100, 809, 0},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(T2::GetReturnCodeText(c.model, c.code, &text), c.known);
    }
}

TEST(TrackedSamples, AStaleSampleOfTheStreamingModelShowsUnset)
{
    kvtest::FakeLinkEnvironment env;
    kvtest::T2TestHost host;
    T2 t;
    t.SetLinkEnvironment(&env);
    t.SetHost(&host);
    ASSERT_EQ(t.SelectModel(0x4000008, 1), 1);
    env.Advance(10000);
    t.SetTrackSample(10.0, 90.0, 20.0, 1);
    T2LiveObservation sample;
    sample.hz = 10.0;
    sample.zenith = 90.0;
    sample.slope = 20.0;
    sample.isNew = 1;
    t.PostLiveObservation(sample);
    ASSERT_EQ(host.liveDisplay.size(), 1u);
    EXPECT_EQ(host.liveDisplay[0].slope, 20.0);
    EXPECT_EQ(host.liveReduced[0].slope, 20.0);
    // Two seconds are still fresh; more are not.
    env.Advance(2000);
    t.PostLiveObservation(sample);
    EXPECT_EQ(host.liveDisplay.back().slope, 20.0);
    env.Advance(1);
    t.PostLiveObservation(sample);
    EXPECT_EQ(host.liveDisplay.back().slope, U);
    EXPECT_EQ(host.liveReduced.back().slope, U);
}
