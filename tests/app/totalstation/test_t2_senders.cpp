// The per-make senders and one whole exchange per reply family: the driver
// connected to the fake instrument, then given the row of the make under
// test, sends its bytes, and the fake's answer comes back through the
// receive thread and the family's parser to the waiting sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "framework/CWinApp.h"
#include "framework/CWnd.h"
#include "framework/TestDriver.h"
#include "framework/winuser.h"

using kvtest::FakeInstrument;

namespace {

// A Tessel model connected on the fake; each test then selects the model it
// drives over the same link.
struct Senders : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fake.Ready());
        t.SetLinkEnvironment(&env);
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        port.m_port = fake.ComPort();
        t.SetPortSettings(port, 0);
        fake.Answer(111, "%R1P,0,111:0");
        fake.Answer(0, "%R1P,0,0:0");
        fake.Answer(2024, "%R1P,0,2024:0");
        fake.Answer(109, "%R1P,0,109:0");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        fake.Answer(5003, "%R1P,0,5003:0,654321");
        // Laser pointer and guide light off after connecting.
        fake.Answer(1004, "%R1P,0,1004:0");
        fake.Answer(1059, "%R1P,0,1059:0");
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        ASSERT_EQ(t.Connect(nullptr), 1);
        fake.ClearRequests();
    }
    void TearDown() override { t.Disconnect(1); }

    // The row of code on the open link; nothing is sent.
    // The status thread stays quiet: its polls would be the new row's.
    void Use(UINT code)
    {
        t.SetPausePolling(1);
        ASSERT_EQ(t.SelectModel(code, 0), 1);
    }

    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake{FakeInstrument::Transport::Pty, 7};
    T2 t;
};

}  // namespace

TEST_F(Senders, LaserPlummetBrightness)
{
    Use(0x10001);
    fake.Answer(5040, "%R1P,0,5040:0");
    fake.Answer(5041, "%R1P,0,5041:0,3");
    // Out of range: nothing goes out.
    EXPECT_EQ(t.SetLaserPointerIntensity(101), 0);
    EXPECT_EQ(t.SetLaserPointerIntensity(-1), 0);
    EXPECT_TRUE(fake.Requests().empty());
    EXPECT_EQ(t.SetLaserPointerIntensity(0), 0);
    EXPECT_EQ(fake.Requests(), std::vector<std::string>{"%R1Q,5040,5040:0"});
    EXPECT_TRUE(fake.WaitReceived("%R1Q,5040,5040:0\r\n"));
    EXPECT_EQ(t.GetLaserPointerIntensity(), 3);

    // The path-command model.
    Use(0x10000004);
    fake.ClearRequests();
    fake.AnswerLine("get/laser_pl_intensity", "2");
    fake.AnswerLine("set/laser_pl_intensity/4", "?");
    EXPECT_EQ(t.GetLaserPointerIntensity(), 2);
    EXPECT_EQ(t.SetLaserPointerIntensity(5), 0);
    EXPECT_EQ(t.SetLaserPointerIntensity(4), 0);
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"get/laser_pl_intensity", "set/laser_pl_intensity/4"}));
    EXPECT_EQ(t.GetReplyState().laserIntensity, 4);

    // A model without the feature: -1 and nothing sent.
    Use(0x10008);
    fake.ClearRequests();
    EXPECT_EQ(t.GetLaserPointerIntensity(), -1);
    EXPECT_EQ(t.SetLaserPointerIntensity(1), 0);
    EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(Senders, RadioModemSequence)
{
    Use(0x80001);
    t.GetProfile()->GetRadio().SetConnection(2);
    t.GetProfile()->GetRadio().SetChannel(5);
    t.GetProfile()->GetRadio().SetStationAddress(11);
    t.GetProfile()->GetRadio().SetRemoteAddress(22);
    // The modem ends its commands with CR alone: answered step by step.
    for (const char* line : {"ATK8\r", "ATS51=11\r", "ATS52=22\r", "ATS185=4\r", "ATS30=28\r", "AT$$C5\r", "ATH0\r",
                             "AT$$RATK5\r", "AT$$RATS30=28\r", "ATD11\r"})
        fake.Expect(line).Reply("0.6\r");
    EXPECT_EQ(t.ConfigureRadioModem(), 1);
    EXPECT_TRUE(fake.WaitScriptDone());
    EXPECT_EQ(fake.Received().substr(fake.Received().find("ATK8")),
              "ATK8\rATS51=11\rATS52=22\rATS185=4\rATS30=28\rAT$$C5\rATH0\rAT$$RATK5\rAT$$RATS30=28\rATD11\r");
    // Another connection kind or model: nothing to do.
    t.GetProfile()->GetRadio().SetConnection(1);
    fake.ClearRequests();
    EXPECT_EQ(t.ConfigureRadioModem(), 1);
    Use(0x10001);
    EXPECT_EQ(t.ConfigureRadioModem(), 1);
    EXPECT_EQ(t.ConfigureRobotRadio(), 1);
    EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(Senders, ModemSetUpStopsWhenTheRadioDoesNotAnswer)
{
    Use(0x80001);
    t.GetProfile()->GetRadio().SetConnection(2);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    // Nothing answers: the sequence ends after "AT$$RATK5".
    EXPECT_EQ(t.ConfigureRadioModem(), 0);
    const std::string sent = fake.Received();
    EXPECT_NE(sent.find("ATH0\rAT$$RATK5\r"), std::string::npos);
    EXPECT_EQ(sent.find("ATD"), std::string::npos);
}

TEST_F(Senders, ClearSearchLevelAndEdmCommandsOfTheRow)
{
    Use(0x10001);
    fake.Answer(2003, "%R1P,0,2003:0,1.0,1.5,0,0,0.001,-0.002,1");
    fake.Answer(5043, "%R1P,0,5043:0");
    EXPECT_EQ(t.SetLevelMode(1), 1);
    EXPECT_EQ(t.PollLevel(), 1);
    EXPECT_EQ(t.SetLevelMode(2), 1);
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,5043,5043:1", "%R1Q,2003,2003:1", "%R1Q,5043,5043:0"}));
    // The search of the Tessel robots is "c", answered "?".
    fake.ClearRequests();
    fake.AnswerLine("c", "?");
    EXPECT_EQ(t.SendSearch(), 1);
    EXPECT_EQ(fake.Requests(), std::vector<std::string>{"c"});
    // The clear command of the label robot, answered with its status.
    Use(0x80001);
    fake.ClearRequests();
    fake.Expect("PV,4=0\x04").Reply("240\r");
    EXPECT_EQ(t.SendClear(), 1);
    EXPECT_TRUE(fake.WaitScriptDone());
    // A model without a level query refuses level mode.
    Use(0x20000002);
    EXPECT_EQ(t.SetLevelMode(1), 0);
    EXPECT_EQ(t.SendClear(), 0);
    EXPECT_EQ(t.SendSearch(), 0);
}

namespace {

struct Exchange {
    UINT model;
    std::string command;  // as sent
    std::string expect;   // what the fake waits for
    std::string reply;    // "" for silence
    int result;
    int status;
};

}  // namespace

TEST_F(Senders, OneExchangePerFamily)
{
    const Exchange exchanges[] = {
        {0x10002, "GET/M/WI21\r\n", "GET/M/WI21\r\n", "21..44+09000000\r", 1, -1},
        {0x10002, "GET/M/WI31\r\n", "GET/M/WI31\r\n", "@E139\r", 1, 64},
        {0x10000004, "meas/all\r\n", "meas/all\r\n", "12.345,100.0000,100.0000\r", 1, 0},
        {0x40002, "Ea\r\n", "Ea\r\n", "Ea,00,0,0,0,12.345,90.3015,45.0000\r", 1, 0},
        {0x4000001, "Ea\r\n", "Ea\r\n", "Ea,00,0,0,0,12.345,90.3015,45.0000\r", 1, 0},
        {0x200001, "RG,9\r\n", "RG,9\r\n", "9=12.345\r", 1, 0},
        {0x20002, "C067\x03", "C067\x03", "(0000123450m\r", 1, 0},
        {0x20001, "C10066\x03", "C10066\x03", "021\r", 1, 2},
        {0x800001, "FMS\r\n", "FMS\r\n", "SD 12.345 m Hz 1.0000 V1 2.0000 deg\r", 1, 0},
        {0x100001, "a", "a", "HHC10.5VVC80SLM12.345\r", 1, 0},
        {0x40002, "Ea\r\n", "Ea\r\n", "", 0, -1},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.command);
        Use(e.model);
        t.SetReplyTimeoutOverride(e.reply.empty() ? kvtest::kReplyTimeSilent : kvtest::kReplyTimeAnswered);
        fake.Expect(e.expect);
        if (!e.reply.empty())
            fake.Reply(e.reply);
        const int answered = t.SendAndWait(e.command.c_str(), static_cast<int>(e.command.size()), 0, 0, nullptr,
                                           CString(), nullptr, 1, nullptr);
        EXPECT_EQ(answered, e.result);
        if (e.status >= 0) {
            EXPECT_EQ(t.GetStatus(), e.status);
        }
        EXPECT_TRUE(fake.WaitScriptDone());
    }
}

// The radio robot's second link: the wake-up sent once when the row asks no
// repeats and up to its repeat count while nobody answers, after the line
// break and its settling waits; the remote start and the second-link search
// answered with the robot's acknowledgement.
TEST_F(Senders, SecondLinkWakeUpStartAndSearch)
{
    FakeInstrument remote{FakeInstrument::Transport::Pty, 8};
    ASSERT_TRUE(remote.Ready());
    Use(0x20001);
    CGPSSerial* laser = t.GetLaserPort();
    laser->SetTerminators(t.GetRow().terminators);
    laser->SetInactivityCheck(0);
    ASSERT_EQ(laser->Open(remote.ComPort(), 4800, 8, 1, 0, 0, 1), CGPSSerial::kOpened);
    laser->SetFrameMode(4, 0);
    t.GetRow().retries = 1;

    const std::string wake = "\x02Y91\x03";
    const std::string ack = "\x02\x06" "08\x03";
    t.GetRow().secondPortInitAttempts = 0;
    t.GetRow().secondPortBreakSeconds = 2;
    t.GetRow().secondPortInitDelay = 1;
    env.TakePauses();
    remote.Expect(wake).Reply("\x02Y91/3.10/2.05\x03");
    EXPECT_EQ(t.StartSecondLink(), 1);
    EXPECT_TRUE(remote.WaitScriptDone());
    EXPECT_EQ(env.TakePauses(), (std::vector<DWORD>{1000, 2000, 500}));
    // The version answer is acknowledged on the link it came from.
    EXPECT_TRUE(remote.WaitReceived(wake + ack));

    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    t.GetRow().secondPortInitAttempts = 3;
    t.GetRow().secondPortBreakSeconds = 0;
    t.GetRow().secondPortInitDelay = 0;
    remote.ClearRequests();
    const size_t before = remote.Received().size();
    EXPECT_EQ(t.StartSecondLink(), 0);
    EXPECT_EQ(remote.Received().substr(before), wake + wake + wake);
    EXPECT_TRUE(env.TakePauses().empty());

    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    remote.Expect("\x02I0172\x03").Reply(ack);
    EXPECT_EQ(t.SendSecondLinkStart(), 1);
    EXPECT_TRUE(remote.WaitScriptDone());

    // The search goes to the remote unit first, then to the instrument.
    remote.Expect("\x02Kn87\x03").Reply(ack);
    fake.Expect("T1C+000+000038\x03").Reply("006\r");
    EXPECT_EQ(t.SendSearch(), 1);
    EXPECT_TRUE(remote.WaitScriptDone());
    EXPECT_TRUE(fake.WaitScriptDone());

    // Without an open second link the second-link senders send nothing.
    laser->Close();
    EXPECT_EQ(t.StartSecondLink(), 1);
    EXPECT_EQ(t.SendSecondLinkStart(), 0);
}

// The EDM mode of the profile and the prism constant with its settling wait,
// sent only when the profile applies prism offsets.
TEST_F(Senders, EdmModeAndPrismConstantCommands)
{
    Use(0x10002);
    t.GetRow().retries = 1;
    t.GetProfile()->m_edmModeIndex = 2;
    fake.Expect("SET/161/6\r\n").Reply("?\r");
    t.SendEdmModeCommand();
    EXPECT_TRUE(fake.WaitScriptDone());

    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    t.GetProfile()->m_prismOffsetApply = 0;
    fake.ClearRequests();
    EXPECT_EQ(t.SendPrismConstant(1, nullptr), 0);
    t.GetProfile()->m_prismOffsetApply = 1;
    env.TakePauses();
    const size_t before = fake.Received().size();
    t.SendPrismConstant(1, nullptr);
    EXPECT_EQ(fake.Received().substr(before), "PUT/58...8+00000000 \r\n");
    EXPECT_EQ(env.TakePauses(), std::vector<DWORD>{400});

    // A mode index outside the row sends nothing.
    t.GetProfile()->m_edmModeIndex = 99;
    EXPECT_EQ(t.SendEdmModeCommand(), 0);
    EXPECT_EQ(fake.Received().size(), before + 22);
}

// The EDM set-up goes out only when the profile asks for it; a make that
// takes it only while connecting gets it from the connect alone. Each one
// sent is followed by the row's settling wait.
TEST_F(Senders, EdmSetupFollowsTheProfileAndTheConnectOnlyFlag)
{
    Use(0x10002);
    t.GetRow().retries = 1;
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    const struct {
        int requested, atConnectOnly, connecting;
        bool sent;
    } cases[] = {
        {0, 0, 1, false}, {1, 0, 1, true}, {1, 0, 0, true}, {1, 1, 0, false}, {0, 1, 1, false}, {1, 1, 1, true},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.requested << c.atConnectOnly << c.connecting);
        t.GetProfile()->m_edmSetupRequested = c.requested;
        t.GetRow().edmSetupAtConnectOnly = c.atConnectOnly;
        env.TakePauses();
        t.SendEdmSetup(c.connecting);
        EXPECT_EQ(env.TakePauses(), c.sent ? std::vector<DWORD>{400} : std::vector<DWORD>{});
        sent += c.sent ? 1 : 0;
    }
    ASSERT_TRUE(fake.WaitReceived("PUT/58"));
    auto count = [this] {
        const std::vector<std::string> requests = fake.Requests();
        return static_cast<size_t>(std::count(requests.begin(), requests.end(), "PUT/58...8+00000000 "));
    };
    for (int i = 0; i < kvtest::kGenerousMs / 10 && count() < sent; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(count(), sent);
}

// The lock poll and the level poll tell their windows; a lock poll present
// without text posts at every poll without sending.
TEST_F(Senders, LockAndLevelPollsPostToTheirWindows)
{
    CWinApp app;
    kv::ui::test::Session session;
    CWnd bar, level;
    ASSERT_TRUE(bar.CreateEx(0, nullptr, L"Bar", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    ASSERT_TRUE(level.CreateEx(0, nullptr, L"Level", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    t.SetBarWindow(bar.m_hWnd);
    t.SetLevelDialog(&level);
    const UINT t2Message = ::RegisterWindowMessage(L"T2_Message");
    auto posted = [](CWnd& wnd, UINT message) {
        MSG m{};
        int count = 0;
        while (::PeekMessage(&m, wnd.m_hWnd, message, message, PM_REMOVE))
            ++count;
        return count;
    };

    Use(0x40001);
    fake.ClearRequests();
    EXPECT_EQ(t.PollLock(), 1);
    EXPECT_EQ(t.PollLock(), 1);
    EXPECT_GE(posted(bar, 3), 2);
    EXPECT_TRUE(fake.Requests().empty());

    Use(0x10001);
    fake.Answer(6021, "%R1P,0,6021:0,1");
    fake.Answer(2003, "%R1P,0,2003:0,1.0,1.5,0,0,0.001,-0.002,1");
    EXPECT_EQ(t.PollLock(), 1);
    // The reply's lock state may tell the bar as well.
    EXPECT_GE(posted(bar, 3), 1);
    EXPECT_EQ(t.PollLevel(), 1);
    EXPECT_EQ(posted(level, t2Message), 1);
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,6021,6021:", "%R1Q,2003,2003:1"}));

    // A silent level poll tells the dialog nothing. (The bar's message is
    // also the receive thread's link-state notice, so its count proves
    // nothing here.)
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    fake.Silence(6021);
    fake.Silence(2003);
    posted(level, t2Message);
    EXPECT_EQ(t.PollLock(), 0);
    EXPECT_EQ(t.PollLevel(), 0);
    EXPECT_EQ(posted(level, t2Message), 0);

    // No lock poll at all: nothing sent.
    Use(0x10008);
    fake.ClearRequests();
    EXPECT_EQ(t.PollLock(), 0);
    EXPECT_TRUE(fake.Requests().empty());

    t.SetBarWindow(nullptr);
    t.SetLevelDialog(nullptr);
    level.DestroyWindow();
    bar.DestroyWindow();
}
