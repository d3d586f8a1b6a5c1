// The per-make senders and one whole exchange per reply family: the driver
// connected to the fake instrument, then given the row of the make under
// test, sends its bytes, and the fake's answer comes back through the
// receive thread and the family's parser to the waiting sender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"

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
        fake.Answer(5004, "%R1P,0,5004:0,\"TS02\"");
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
