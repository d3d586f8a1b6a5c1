// Connecting the instrument and the one command path, against the scripted
// fake instrument over a pseudo-terminal and over a loopback socket. The
// link runs on a clock the test holds still, so no silence report decides
// anything; reply times only bound failures.
#include "Eventually.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fstream>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "FakeInstrument.h"
#include "FakeSerialDevices.h"
#include "FakeLinkEnvironment.h"
#include "T2TestHost.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "bluetooth/bluetooth.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceMisses.h"
#include "os/serial.h"

using kvtest::FakeInstrument;

namespace {

constexpr UINT kRobot = 0x10001;
constexpr char kWake3[] = "%R1Q,2024,2024:0\r\n";
constexpr char kWho[] = "%R1Q,5004,5004:\r\n";

// The threads of the process by kernel id. A leak is a thread that was not
// there before; one that was there and has ended since (on a loaded machine
// another test's helper may end late) is not.
std::set<std::string> Threads()
{
    std::set<std::string> ids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                ids.insert(e->d_name);
        ::closedir(dir);
    }
    return ids;
}

std::vector<std::string> ThreadNames(const std::vector<std::string>& ids)
{
    std::vector<std::string> names;
    for (const std::string& id : ids) {
        std::ifstream comm("/proc/self/task/" + id + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(id + ":" + name);
    }
    return names;
}

// The threads born since `before`, by id and name. A thread that has
// signalled its end may still be unwinding on a loaded machine, so a thread
// counts as left behind only if it is still there after a generous wait.
std::vector<std::string> ThreadsNotIn(const std::set<std::string>& before)
{
    std::vector<std::string> added;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        added.clear();
        for (const std::string& id : Threads())
            if (!before.count(id))
                added.push_back(id);
        if (added.empty() || std::chrono::steady_clock::now() > deadline)
            return ThreadNames(added);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

using kvtest::Eventually;

// The model 0x10008, whose status thread has nothing to poll, so only the
// test's frames come, connected through the fake's pseudo-terminal.
void ConnectUnpolledRobot(T2& t, kvtest::FakeLinkEnvironment& env, FakeInstrument& fake)
{
    t.SetLinkEnvironment(&env);
    ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
    PortSettings port = t.GetPortSettings(0);
    port.m_port = fake.ComPort();
    t.SetPortSettings(port, 0);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    fake.Answer(111, "%R1P,0,111:0");
    fake.Answer(0, "%R1P,0,0:0");
    fake.Answer(2024, "%R1P,0,2024:0");
    fake.Answer(109, "%R1P,0,109:0");
    fake.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
    fake.Answer(5003, "%R1P,0,5003:0,654321");
    // The set-up after connecting: laser pointer and guide light off.
    fake.Answer(1004, "%R1P,0,1004:0");
    fake.Answer(1059, "%R1P,0,1059:0");
    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
}

// A robot of row 6 on the fake: it wakes, identifies itself and answers
// the status query; calls the test does not name go unanswered.
struct RobotTest : ::testing::TestWithParam<FakeInstrument::Transport> {
    RobotTest() : fake(GetParam(), 7) {}

    void SetUp() override
    {
        ASSERT_TRUE(fake.Ready());
        threadsBefore = Threads();
        t.SetLinkEnvironment(&env);
        ASSERT_EQ(t.SelectModel(kRobot, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        if (GetParam() == FakeInstrument::Transport::Pty) {
            port.m_port = fake.ComPort();
        } else {
            // Port 0: the instrument's own service on the local link.
            port.m_port = 0;
            t.SetInstrumentAddress(L"127.0.0.1", fake.Port());
        }
        t.SetPortSettings(port, 0);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        fake.Answer(109, "%R1P,0,109:0");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
        fake.Answer(5035, "%R1P,0,5035:0,1,2576");
        fake.Answer(5003, "%R1P,0,5003:0,123456");
        fake.Answer(6021, "%R1P,0,6021:0,1");
        // The set-up after connecting: tracking, ATR, laser pointer and
        // guide light off.
        for (int call : {2008, 18005, 1004, 1059})
            fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    }
    void AnswerWakeUp()
    {
        fake.Answer(111, "%R1P,0,111:0");
        fake.Answer(0, "%R1P,0,0:0");
        fake.Answer(2024, "%R1P,0,2024:0");
    }
    // Nothing of the driver may run once it is disconnected.
    void ExpectNoThreadLeft() { EXPECT_THAT(ThreadsNotIn(threadsBefore), ::testing::IsEmpty()); }
    void TearDown() override
    {
        t.Disconnect(1);
        ExpectNoThreadLeft();
    }
    std::vector<std::string> RequestsWithout(int call)
    {
        std::vector<std::string> out;
        const std::string skip = "%R1Q," + std::to_string(call) + ",";
        for (const std::string& r : fake.Requests())
            if (r.compare(0, skip.size(), skip) != 0)
                out.push_back(r);
        return out;
    }

    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake;
    std::set<std::string> threadsBefore;
    T2 t;
};

}  // namespace

TEST_P(RobotTest, ConnectsWakesIdentifiesAndDisconnects)
{
    AnswerWakeUp();
    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
    EXPECT_EQ(t.IsConnected(), 1);
    EXPECT_EQ(t.GetConnectError(), L"");
    // Who it is first, then the wake-up piece by piece, then the
    // identification, in order; the status thread's polls may come between
    // them.
    const std::vector<std::string> expected = {
        "%R1Q,5004,5004:",
        "%R1Q,111,111:1", "%R1Q,0,0:",         "%R1Q,2024,2024:0", "%R1Q,109,109:0",
        "%R1Q,5004,5004:", "%R1Q,5035,5035:", "%R1Q,5003,5003:", "%R1Q,2008,2008:0,1",
        "%R1Q,18005,18005:0", "%R1Q,1004,1004:0", "%R1Q,1059,1059:0",
    };
    EXPECT_EQ(RequestsWithout(6021), expected);
    // The identification adapted the driver: no bit 0x400, so the
    // reflectorless modes went; the name and serial were kept.
    EXPECT_FALSE(t.GetRow().edmModes[5].command.Present());
    EXPECT_FALSE(t.GetRow().edmModes[6].command.Present());
    EXPECT_TRUE(t.GetRow().edmModes[0].command.Present());
    EXPECT_NE(t.GetInfoText(0).Find(L"ZPS16 M30"), -1);
    // The status thread polls the lock state.
    ASSERT_TRUE(fake.WaitReceived("%R1Q,6021,6021:\r\n"));

    // One exchange through the one path.
    fake.Answer(2108, "%R1P,0,2108:0,1.5707963268,1.5707963268,12.345");
    ASSERT_EQ(t.SendAndWait("%R1Q,2108,2108:30000,1\r\n"), 1);
    double hz = 0, v = 0, d = 0;
    t.GetObservation(&hz, &v, &d);
    EXPECT_NEAR(hz, 90.0, 1e-8);
    EXPECT_NEAR(v, 90.0, 1e-8);
    EXPECT_DOUBLE_EQ(d, 12.345);
    EXPECT_EQ(t.GetStatus(), 0);
    int isNew = 0;
    t.GetTrackObservation(nullptr, nullptr, nullptr, &isNew);
    EXPECT_EQ(isNew, 1);

    t.Disconnect(0);
    EXPECT_EQ(t.IsConnected(), 0);
    ExpectNoThreadLeft();
    // The row is copied again at the next connect.
    AnswerWakeUp();
    fake.Answer(5035, "%R1P,0,5035:0,1,4095");
    ASSERT_EQ(t.Connect(nullptr), 1);
    EXPECT_TRUE(t.GetRow().edmModes[5].command.Present());
}

// A robot that reads its tilt is levelled first: each successful connect
// shows the level page, unless the page is declined; a failed connect shows
// nothing.
TEST_P(RobotTest, ConnectShowsTheLevelPageOfARobotThatReadsItsTilt)
{
    kvtest::T2TestHost host;
    t.SetHost(&host);
    ASSERT_EQ(t.HasLevelCommand(), 1);
    AnswerWakeUp();
    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
    EXPECT_EQ(host.levelPagesShown, 1);
    t.Disconnect(1);

    t.SetLevelPageOnConnect(0);
    ASSERT_EQ(t.Connect(nullptr), 1);
    EXPECT_EQ(host.levelPagesShown, 1);
    t.Disconnect(1);

    t.SetLevelPageOnConnect(1);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    fake.Silence(111);
    EXPECT_EQ(t.Connect(nullptr), 0);
    EXPECT_EQ(host.levelPagesShown, 1);
    t.SetHost(nullptr);
}

TEST_P(RobotTest, AtStartUpTheGenericRobotBecomesTheKindItsNameReports)
{
    struct Case {
        int startup;
        const char* name;
        UINT model;
    } const cases[] = {
        {1, "ZPS16 KR50", 0x10040},
        {1, "YCS 50", 0x10100},
        {1, "ZPS16 M30", kRobot},
        // Outside start-up the profile's choice stands whatever the name.
        {0, "ZPS16 KR50", kRobot},
    };
    AnswerWakeUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.startupFlag = c.startup;
        ASSERT_EQ(t.SelectModel(kRobot, 0), 1);
        fake.Answer(5004, std::string("%R1P,0,5004:0,\"") + c.name + "\"");
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        EXPECT_EQ(t.GetModelCode(), c.model);
        // The profile keeps the port it connected on.
        EXPECT_EQ(t.GetPortSettings(0).m_port, GetParam() == FakeInstrument::Transport::Pty ? fake.ComPort() : 0);
        t.Disconnect(1);
    }
}

TEST_P(RobotTest, BusyWakeUpIsAskedAgainWithoutCountingAnAttempt)
{
    // The last piece answers "busy" (return code 13) twice, then fine.
    fake.Answer(111, "%R1P,0,111:0");
    fake.Answer(0, "%R1P,0,0:0");
    fake.Expect(kWake3).Reply("%R1P,0,2024:13\r\n");
    fake.Expect(kWake3).Reply("%R1P,0,2024:13\r\n");
    fake.Expect(kWake3).Reply("%R1P,0,2024:0\r\n");
    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
    EXPECT_TRUE(fake.WaitScriptDone());
    const std::vector<std::string> requests = fake.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "%R1Q,111,111:1"), 3);
}

TEST_P(RobotTest, BusyBeyondThreeRepeatsFails)
{
    fake.Answer(111, "%R1P,0,111:0");
    fake.Answer(0, "%R1P,0,0:0");
    fake.Answer(2024, "%R1P,0,2024:13");
    EXPECT_EQ(t.Connect(nullptr), 0);
    EXPECT_EQ(t.IsConnected(), 0);
    // One attempt (row 6 makes one) and three repeats for "busy".
    const std::vector<std::string> requests = fake.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "%R1Q,2024,2024:0"), 4);
    EXPECT_FALSE(t.GetConnectError().IsEmpty());
    ExpectNoThreadLeft();
}

TEST_P(RobotTest, SilentInstrumentFailsAfterTheReplyTime)
{
    kvtest::T2TestHost host;
    t.SetHost(&host);
    // Nothing is answered, so nothing races the short reply time.
    fake.Silence(5004);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    EXPECT_EQ(t.Connect(nullptr), 0);
    t.SetHost(nullptr);
    EXPECT_EQ(t.IsConnected(), 0);
    EXPECT_FALSE(t.GetConnectError().IsEmpty());
    // The surveyor is told, once, with the help page on lost communication.
    ASSERT_EQ(host.connectNotices.size(), 1u);
    EXPECT_EQ(host.connectNotices[0].text, t.GetConnectError().ToUtf8());
    EXPECT_EQ(host.connectNotices[0].helpPage, "no_communication.htm");
    // Only the question of who it is went out, and was waited for: a
    // device that never answered as the instrument hears nothing else.
    ASSERT_TRUE(fake.WaitReceived(kWho));
    EXPECT_EQ(fake.Received(), kWho);
    EXPECT_EQ(t.GetErrorStatus(), 2);
    // No instrument answered on the port: the profile learns no device.
    EXPECT_EQ(t.GetPortSettings(0).m_device, L"");
    EXPECT_EQ(host.profilesKept, 0);
    ExpectNoThreadLeft();
}

TEST_P(RobotTest, GarbageChunksAndLateRepliesAroundAnExchange)
{
    AnswerWakeUp();
    ASSERT_EQ(t.Connect(nullptr), 1);
    t.SetPausePolling(1);
    // Garbage and a reply of another transaction before the right one.
    fake.Expect("%R1Q,2107,2107:1\r\n")
        .Reply("\x07\x15noise\r\n%R1P,0,9999:0\r\n%R1P\r\n,,,\r\n")
        .Reply("%R1P,0,2107:0,0.5,1.0\r\n");
    ASSERT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n"), 1);
    double hz = 0, v = 0;
    t.GetObservation(&hz, &v, nullptr);
    EXPECT_NEAR(hz, 0.5 * 57.295779513082195, 1e-9);
    EXPECT_NEAR(v, 1.0 * 57.295779513082195, 1e-9);

    // A reply in chunks of three bytes.
    fake.Expect("%R1Q,2107,2107:1\r\n").ReplyInChunks("%R1P,0,2107:0,0.25,1.25\r\n", 3, 2);
    ASSERT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n"), 1);
    t.GetObservation(&hz, nullptr, nullptr);
    EXPECT_NEAR(hz, 0.25 * 57.295779513082195, 1e-9);
    ASSERT_TRUE(fake.WaitScriptDone());

    // A request that goes unanswered, its reply coming only after the wait
    // ended: unsolicited, it changes nothing.
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    fake.Silence(2107);
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n"), 0);
    EXPECT_EQ(t.GetErrorStatus(), 2);
    fake.Send("%R1P,0,2107:1284,2.0,2.0\r\n");
    // A stale reply while another call is pending changes nothing either.
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    fake.Expect("%R1Q,5003,5003:\r\n").Reply("%R1P,0,2107:1284,3.0,3.0\r\n%R1P,0,5003:0,42\r\n");
    ASSERT_EQ(t.SendAndWait("%R1Q,5003,5003:\r\n"), 1);
    t.GetObservation(&hz, &v, nullptr);
    EXPECT_NEAR(hz, 0.25 * 57.295779513082195, 1e-9);
    EXPECT_EQ(t.GetStatus(), 0);
    EXPECT_EQ(t.GetReturnCode(), 0);
}

TEST_P(RobotTest, ACancelDuringTheWakeUpLeavesNothingRunning)
{
    kvtest::T2TestHost host;
    t.SetHost(&host);
    AnswerWakeUp();
    CProgressWnd progress;
    progress.m_bCancelled = TRUE;
    EXPECT_EQ(t.Connect(&progress), 0);
    t.SetHost(nullptr);
    EXPECT_EQ(t.IsConnected(), 0);
    // A cancel shows no failure.
    EXPECT_EQ(t.GetConnectError(), L"");
    EXPECT_TRUE(host.connectNotices.empty());
    ExpectNoThreadLeft();
    // Only the first piece went out before the cancel was seen.
    const std::vector<std::string> requests = fake.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "%R1Q,0,0:"), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, RobotTest,
                         ::testing::Values(FakeInstrument::Transport::Pty, FakeInstrument::Transport::Tcp),
                         [](const auto& info) {
                             return info.param == FakeInstrument::Transport::Pty ? std::string("Pty")
                                                                                 : std::string("Tcp");
                         });

TEST(T2Link, PulledCableMidCommandEndsTheExchangeAndTheConnection)
{
    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake(FakeInstrument::Transport::Pty, 7);
    ASSERT_TRUE(fake.Ready());
    const std::set<std::string> before = Threads();
    T2 t;
    ASSERT_NO_FATAL_FAILURE(ConnectUnpolledRobot(t, env, fake));
    fake.Expect("%R1Q,2108,2108:30000,1\r\n").HangUp();
    EXPECT_EQ(t.SendAndWait("%R1Q,2108,2108:30000,1\r\n"), 0);
    EXPECT_EQ(t.IsConnected(), 0);
    EXPECT_EQ(t.IsLinkLost(), 1) << "lost, not disconnected: the bar tells the surveyor";
    {
        // The cable back on the same port: the first connect works and the
        // link is no longer lost.
        FakeInstrument back(FakeInstrument::Transport::Pty, 7);
        ASSERT_TRUE(back.Ready());
        ASSERT_NO_FATAL_FAILURE(ConnectUnpolledRobot(t, env, back));
        EXPECT_EQ(t.IsConnected(), 1);
        EXPECT_EQ(t.IsLinkLost(), 0);
        t.Disconnect(0);
    }
    EXPECT_THAT(ThreadsNotIn(before), ::testing::IsEmpty());
}

// Two USB adapters: the instrument's (COM1) and a GNSS receiver's (COM2).
// The instrument's pulled, the link waits for that adapter by its stable
// name and never opens the receiver's; put back, the idle instrument is asked
// the model's query and the link is taken up by its answer alone: a
// receiver's sentence or another exchange's reply on the line is no answer.
TEST(T2Link, ALostLinkWaitsForItsAdapterAndIsTakenUpByTheInstrumentsAnswerAlone)
{
    const std::string stationName = "usb-Fake_A_Station_FT1-if00";
    kvtest::FakeLinkEnvironment env;
    kvtest::FakeSerialDevices devices;
    FakeInstrument station(FakeInstrument::Transport::Pty, 9);
    ASSERT_TRUE(station.Ready());
    // Found as a USB adapter in the order, not as the fake's own port.
    kv::os::set_com_device(9, "");
    ASSERT_TRUE(devices.AddTerminal("ttyUSB0", station.DevicePath(), stationName));
    const int receiver = devices.Add("ttyUSB1", "usb-Fake_B_Receiver_FT2-if00");
    ASSERT_GE(receiver, 0);
    kv::os::set_device_root(devices.Root());
    const std::set<std::string> before = Threads();
    {
        kvtest::T2TestHost host;
        T2 t;
        t.SetHost(&host);
        t.SetLinkEnvironment(&env);
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        port.m_port = 1;
        t.SetPortSettings(port, 0);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        for (int call : {111, 0, 2024, 109, 1004, 1059})
            station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        station.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        station.Answer(5003, "%R1P,0,5003:0,654321");
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        // The model polls nothing: its wake query is the first piece of its
        // information query.
        EXPECT_EQ(t.WakeQuery(), "%R1Q,5004,5004:\r\n");

        const ULONGLONG lost = env.Now();
        devices.Pull("ttyUSB0");
        station.HangUp();
        ASSERT_TRUE(station.WaitScriptDone());
        ASSERT_TRUE(Eventually([&] { return t.IsLinkLost() == 1; }));
        EXPECT_EQ(t.IsConnected(), 0);
        for (ULONGLONG look = 1; look <= 3; ++look) {
            ASSERT_TRUE(env.WaitForWaiter(lost + look * 1000));
            env.Advance(1000);
        }
        ASSERT_TRUE(env.WaitForWaiter(lost + 4000));
        EXPECT_EQ(t.IsWaitingForDevice(), 1);
        char buffer[64];
        EXPECT_LT(::read(receiver, buffer, sizeof buffer), 1) << "the receiver's adapter is never talked to";

        // The instrument's adapter back: before the answer come a receiver's
        // sentence and a reply of another exchange, neither taken for it.
        FakeInstrument back(FakeInstrument::Transport::Pty, 10);
        ASSERT_TRUE(back.Ready());
        kv::os::set_com_device(10, "");
        back.AnswerLine("%R1Q,5004,5004:",
                        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n%R1P,0,2108:0,1.0,1.5,9.9\r\n"
                        "%R1P,0,5004:0,\"ZPS16\"");
        ASSERT_TRUE(devices.AddTerminal("ttyUSB0", back.DevicePath(), stationName));
        env.Advance(1000);
        ASSERT_TRUE(back.WaitReceived("%R1Q,5004,5004:\r\n"));
        ASSERT_TRUE(Eventually([&] { return t.IsLinkLost() == 0; }));
        EXPECT_EQ(t.IsConnected(), 1);
        // Taken up by the answer to its query, read as such: the other lines
        // changed nothing.
        EXPECT_GE(t.GetInfoText(0).Find(L"ZPS16"), 0) << t.GetInfoText(0).ToUtf8();
        double hz = 0.0;
        t.GetObservation(&hz, nullptr, nullptr);
        EXPECT_EQ(hz, T2::kUnset);
        EXPECT_LT(::read(receiver, buffer, sizeof buffer), 1);

        // The receiver's adapter pulled: the instrument's link stays.
        devices.Pull("ttyUSB1");
        back.Answer(5003, "%R1P,0,5003:0,42");
        EXPECT_EQ(t.SendAndWait("%R1Q,5003,5003:\r\n"), 1);
        EXPECT_EQ(t.IsLinkLost(), 0);
        host.waitCursor.clear();
        t.Disconnect(1);
        EXPECT_TRUE(host.waitCursor.empty()) << "a silent disconnect shows no cursor";
        t.Disconnect(0);
        EXPECT_EQ(host.waitCursor, (std::vector<int>{1, 0})) << "the wait cursor while the threads stop";
        t.SetHost(nullptr);
    }
    EXPECT_THAT(ThreadsNotIn(before), ::testing::IsEmpty());
    EXPECT_EQ(kv::os::held_com_device(1), "");
    kv::os::set_device_root("");
}

// Three starts of the program with the station's adapter kept by its
// profile: the first connection keeps the adapter it reached; with one
// adapter more, first in the order, the station is found under its new
// number and the other adapter never written to; with the station's adapter
// not plugged in, nothing is opened and the surveyor is told which adapter
// is missing, whatever its old number names now.
TEST(T2Link, TheProfileOpensItsOwnAdapterAfterARestartAndNeverTheOneThatTookItsNumber)
{
    const std::string stationName = "usb-FTDI_FT232R_USB_UART_AB0WALK2-if00-port0";
    const std::string extraName = "usb-FTDI_FT232R_USB_UART_AB0WALK1-if00-port0";
    kvtest::FakeLinkEnvironment env;
    kvtest::FakeSerialDevices devices;
    FakeInstrument station(FakeInstrument::Transport::Pty, 9);
    ASSERT_TRUE(station.Ready());
    kv::os::set_com_device(9, "");
    ASSERT_TRUE(devices.AddTerminal("ttyUSB1", station.DevicePath(), stationName));
    kv::os::set_device_root(devices.Root());
    for (int call : {111, 0, 2024, 109, 2008, 18005, 1004, 1059, 6021})
        station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    station.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
    station.Answer(5035, "%R1P,0,5035:0,1,2576");
    station.Answer(5003, "%R1P,0,5003:0,123456");
    const std::set<std::string> before = Threads();
    // One start: a driver of its own on the record as the settings kept it.
    struct Start {
        int connected = 0;
        PortSettings record;
        std::string error;
        int profilesKept = 0;
        std::vector<std::string> identities;
    };
    auto start = [&](const PortSettings& kept) {
        Start s;
        kvtest::T2TestHost host;
        T2 t;
        t.SetHost(&host);
        t.SetLinkEnvironment(&env);
        EXPECT_EQ(t.SelectModel(kRobot, 1), 1);
        // The model's line settings; the port and its device as kept.
        PortSettings port = t.GetPortSettings(0);
        port.m_port = kept.m_port;
        port.m_device = kept.m_device;
        t.SetPortSettings(port, 0);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        s.connected = t.Connect(nullptr);
        s.record = t.GetPortSettings(0);
        s.error = t.GetConnectError().ToUtf8();
        t.Disconnect(1);
        t.SetHost(nullptr);
        s.profilesKept = host.profilesKept;
        s.identities = host.connected;
        return s;
    };

    // The settings of an older version: only the number.
    PortSettings record;
    record.m_port = 1;
    Start s = start(record);
    ASSERT_EQ(s.connected, 1) << s.error;
    EXPECT_EQ(s.record.m_device, CString::FromUtf8(devices.StablePath(stationName)));
    EXPECT_EQ(s.profilesKept, 1);
    // What it said it is: the model's and the serial number's texts.
    CString serial;
    serial.Format(CString(CLoadStr(35518)), 123456);
    const CString identity = CString(CLoadStr(35517)) + L"ZPS16 M30, " + serial;
    EXPECT_EQ(s.identities, (std::vector<std::string>{identity.ToUtf8()}));
    record = s.record;

    const int extra = devices.Add("ttyUSB0", extraName);
    ASSERT_GE(extra, 0);
    station.ClearRequests();
    s = start(record);
    ASSERT_EQ(s.connected, 1) << s.error;
    EXPECT_EQ(s.record.m_port, 2);
    EXPECT_EQ(s.profilesKept, 0) << "nothing new to keep";
    EXPECT_FALSE(station.Requests().empty());
    char buffer[64];
    EXPECT_LT(::read(extra, buffer, sizeof buffer), 1) << "the adapter that took COM1 was talked to";

    devices.Pull("ttyUSB1");
    for (int number : {1, 2}) {
        record.m_port = number;
        s = start(record);
        EXPECT_EQ(s.connected, 0);
        // The text names the adapter (app/core's tests read it).
        EXPECT_EQ(s.error, record.DeviceAbsentText().ToUtf8());
        EXPECT_TRUE(s.identities.empty());
        EXPECT_EQ(s.record.m_device, CString::FromUtf8(devices.StablePath(stationName)));
    }
    EXPECT_LT(::read(extra, buffer, sizeof buffer), 1) << "the adapter that took COM1 was talked to";
    EXPECT_THAT(ThreadsNotIn(before), ::testing::IsEmpty());
    kv::os::set_device_root("");
}

// What a lost link asks, by model: the make's own question of who an
// instrument is where it has one (the device back may be another, which
// hears nothing else), else the status poll, else the first piece of its
// information query, else of its wake-up.
TEST(T2Link, TheWakeQueryIsTheModelsCheapestQuestion)
{
    const struct {
        UINT code;
        const char* query;
    } cases[] = {
        {0x10001, "%R1Q,5004,5004:\r\n"},
        {0x10008, "%R1Q,5004,5004:\r\n"},
        {0x20001, "C12064\x03"},
        {0x80001, "RG,32\x04"},
        {0x40008, "A\r\n"},
        {0x40001, "*ST0\r\n"},
    };
    T2 t;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ASSERT_EQ(t.SelectModel(c.code, 1), 1);
        EXPECT_EQ(t.WakeQuery(), c.query);
    }
    // Every model that has a link and a reply parser has something to ask.
    for (int i = 0; i < kT2ModelCount; ++i) {
        const UINT code = T2ModelTable()[i].code;
        if (code == 0x1 || T2::GetReplyFamily(code) == T2::ReplyFamily::None)
            continue;
        ASSERT_EQ(t.SelectModel(code, 1), 1);
        EXPECT_FALSE(t.WakeQuery().empty()) << std::hex << code;
    }
    // The register robot is never sent its key exchange: it has no tilt
    // readout on the connection.
    ASSERT_EQ(t.SelectModel(0x80001, 1), 1);
    ASSERT_EQ(t.HasLevelCommand(), 1);
    EXPECT_EQ(t.ExchangeRegisterKey(), 0);
    EXPECT_EQ(t.HasLevelCommand(), 0);
}

TEST(T2Link, RetriesOfTheModelAndNoPortBehindTheRecord)
{
    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake(FakeInstrument::Transport::Pty, 7);
    ASSERT_TRUE(fake.Ready());
    T2 t;
    t.SetLinkEnvironment(&env);
    // Row 25 makes five attempts of every command.
    ASSERT_EQ(t.SelectModel(0x20008, 1), 1);
    PortSettings port = t.GetPortSettings(0);
    port.m_port = fake.ComPort();
    t.SetPortSettings(port, 0);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    EXPECT_EQ(t.Connect(nullptr), 0);
    ASSERT_TRUE(fake.WaitReceived("C51071\x03"));
    std::string all = fake.Received();
    size_t n = 0;
    for (size_t at = all.find("C51071\x03"); at != std::string::npos; at = all.find("C51071\x03", at + 1))
        ++n;
    EXPECT_EQ(n, 5u);

    kv::os::set_com_device(8, "");
    port.m_port = 8;
    t.SetPortSettings(port, 0);
    kvtest::T2TestHost host;
    t.SetHost(&host);
    EXPECT_EQ(t.Connect(nullptr), 0);
    t.SetHost(nullptr);
    EXPECT_NE(t.GetConnectError().Find(L"cannot be opened"), -1) << t.GetConnectError().ToUtf8();
    ASSERT_EQ(host.connectNotices.size(), 1u);
    EXPECT_EQ(host.connectNotices[0].text, t.GetConnectError().ToUtf8());
    EXPECT_EQ(host.connectNotices[0].helpPage, "");
}

TEST(T2Link, CommandsWithoutAConnectionSendNothing)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kRobot, 0), 1);
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n"), 0);
    EXPECT_EQ(t.GetErrorStatus(), 1);
    EXPECT_EQ(t.IsConnected(), 0);
    t.Disconnect(1);
}

TEST(T2Link, ASilenceReportDropsTheConnectionUntilTheNextFrame)
{
    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake(FakeInstrument::Transport::Pty, 7);
    ASSERT_TRUE(fake.Ready());
    T2 t;
    ASSERT_NO_FATAL_FAILURE(ConnectUnpolledRobot(t, env, fake));
    // Waits on the receive thread, bounded only against a failure.
    auto waitFor = [&t](int connected) {
        for (int i = 0; i < kvtest::kGenerousMs / 10 && t.IsConnected() != connected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return t.IsConnected() == connected;
    };
    // The link's report of silence, as it hands it over.
    fake.Send("COM_INACTIVE 4\r");
    EXPECT_TRUE(waitFor(0));
    // Only the instrument's reply to what the lost link asks brings the
    // connection back: a line of another device, or a reply to nothing
    // asked, does not (the reply after them is read as the answer, which it
    // would not be once the link were back).
    fake.Send("$GPGGA,1\r");
    fake.Send("%R1P,0,1:0\r");
    fake.Send("%R1P,0,5004:0,\"ZPS16\"\r");
    EXPECT_TRUE(waitFor(1));
    EXPECT_GE(t.GetInfoText(0).Find(L"ZPS16"), 0) << t.GetInfoText(0).ToUtf8();
    t.Disconnect(1);
}

// After the identification the instrument is brought to a known state:
// tracking and ATR off, laser pointer and guide light off, in that order,
// each only where the model has the command.
TEST(T2Link, ConnectLeavesTheInstrumentInAKnownState)
{
    const struct {
        UINT code;
        std::vector<std::string> setUp;
    } cases[] = {
        {kRobot, {"%R1Q,2008,2008:0,1", "%R1Q,18005,18005:0", "%R1Q,1004,1004:0", "%R1Q,1059,1059:0"}},
        // No tracking or ATR commands on this model.
        {0x10008, {"%R1Q,1004,1004:0", "%R1Q,1059,1059:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        kvtest::FakeLinkEnvironment env;
        FakeInstrument fake(FakeInstrument::Transport::Pty, 7);
        ASSERT_TRUE(fake.Ready());
        for (int call : {111, 0, 2024, 109, 6021, 2008, 18005, 1004, 1059})
            fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        fake.Answer(5003, "%R1P,0,5003:0,123456");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
        fake.Answer(5035, "%R1P,0,5035:0,1,4095");
        fake.Unlist(6021);
        T2 t;
        t.SetLinkEnvironment(&env);
        ASSERT_EQ(t.SelectModel(c.code, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        port.m_port = fake.ComPort();
        t.SetPortSettings(port, 0);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        const std::vector<std::string> requests = fake.Requests();
        const auto identified = std::find(requests.begin(), requests.end(), "%R1Q,5004,5004:");
        ASSERT_NE(identified, requests.end());
        std::vector<std::string> setUp;
        for (auto it = identified; it != requests.end(); ++it)
            for (const char* prefix : {"%R1Q,2008,", "%R1Q,18005,", "%R1Q,1004,", "%R1Q,1059,"})
                if (it->rfind(prefix, 0) == 0)
                    setUp.push_back(*it);
        EXPECT_EQ(setUp, c.setUp);
        // Nothing of it came before the identification.
        EXPECT_EQ(std::count_if(requests.begin(), identified,
                                [](const std::string& r) { return r.rfind("%R1Q,1059,", 0) == 0; }),
                  0);
        t.Disconnect(1);
    }
}

namespace {

// The system's Bluetooth serial service, played by the fake's TCP listener:
// a connect reaches the fake, or is refused when told.
// The program's texts are not loaded here: which text a notice used shows in
// the numbers asked for and missed.
bool TextAsked(unsigned id) { return kv::nvui::MissingStrings().count(id) != 0; }

struct ConnectorToFake : kv::bluetooth::SerialConnector {
    explicit ConnectorToFake(int port) : port(port) { kv::bluetooth::set_connector(this); }
    ~ConnectorToFake() override { kv::bluetooth::set_connector(nullptr); }
    int Connect(std::uint64_t to, const std::string&, int, std::string* error) override
    {
        addresses.push_back(to);
        const int fd = refuse ? -1 : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<unsigned short>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        *error = "the device refused";
        return -1;
    }
    int port;
    bool refuse = false;
    std::vector<std::uint64_t> addresses;
};

}  // namespace

// A Bluetooth record without a device asks for one; the pick is kept, so the
// next connection goes straight to it. No pick, no link.
TEST(T2Link, ABluetoothRecordWithoutADeviceAsksOnceAndKeepsThePick)
{
    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake(FakeInstrument::Transport::Tcp);
    ASSERT_TRUE(fake.Ready());
    // Every call answered, the status thread's polls too, so a disconnect
    // never waits for an exchange to time out.
    for (int call : {111, 0, 2024, 109, 6021, 2003, 2117, 2008, 18005, 1004, 1059})
        fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    fake.Answer(5003, "%R1P,0,5003:0,123456");
    fake.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
    fake.Answer(5035, "%R1P,0,5035:0,1,4095");
    ConnectorToFake connector(fake.Port());
    kvtest::T2TestHost host;
    T2 t;
    t.SetHost(&host);
    t.SetLinkEnvironment(&env);
    ASSERT_EQ(t.SelectModel(kRobot, 1), 1);
    PortSettings port = t.GetPortSettings(0);
    port.m_port = -1;
    port.SetBluetooth(L"", L"", L"", L"", L"", nullptr);
    t.SetPortSettings(port, 0);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);

    host.pickAddress = "0x00A0F1234567";
    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
    EXPECT_EQ(host.bluetoothPicks, 1);
    EXPECT_EQ(connector.addresses, std::vector<std::uint64_t>{0x00A0F1234567u});
    EXPECT_EQ(t.GetPortSettings(0).m_btAddress, CString(L"0x00A0F1234567"));
    EXPECT_TRUE(fake.WaitReceived("%R1Q,5004,5004:"));
    t.Disconnect(1);

    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
    EXPECT_EQ(host.bluetoothPicks, 1) << "the kept device is not asked for again";
    EXPECT_EQ(connector.addresses.size(), 2u);
    t.Disconnect(1);
    EXPECT_TRUE(host.connectNotices.empty());

    // The surveyor picks nothing: the link fails with its notice, and
    // nothing is dialled.
    port.SetBluetooth(L"", L"", L"", L"", L"", nullptr);
    t.SetPortSettings(port, 0);
    host.pickAddress.clear();
    kv::nvui::ClearResourceMisses();
    EXPECT_EQ(t.Connect(nullptr), 0);
    EXPECT_EQ(host.bluetoothPicks, 2);
    EXPECT_EQ(connector.addresses.size(), 2u);
    ASSERT_EQ(host.connectNotices.size(), 1u);
    EXPECT_EQ(host.connectNotices[0].text, t.GetConnectError().ToUtf8());
    EXPECT_TRUE(TextAsked(34911));
    t.SetHost(nullptr);
}

namespace {

// The radio remote on the fake's terminal, its second port at secondPort
// with no Bluetooth device named.
void RadioRemoteOnFake(T2& t, kvtest::T2TestHost& host, kvtest::FakeLinkEnvironment& env, FakeInstrument& fake,
                       int secondPort)
{
    t.SetHost(&host);
    t.SetLinkEnvironment(&env);
    ASSERT_EQ(t.SelectModel(0x20001, 1), 1);
    PortSettings first = t.GetPortSettings(0);
    first.m_port = fake.ComPort();
    t.SetPortSettings(first, 0);
    PortSettings second = t.GetPortSettings(1);
    second.m_port = secondPort;
    second.SetBluetooth(L"", L"", L"", L"", L"", nullptr);
    t.SetPortSettings(second, 1);
}

}  // namespace

// The radio remote's second port: on Bluetooth it is picked like the
// instrument's own when its record names no device; a second port that does
// not open ends the connection with its own notice.
TEST(T2Link, TheRadioRemotesSecondPortIsPickedOnBluetoothAndItsFailureTold)
{
    kv::os::set_com_device(8, "");
    const struct {
        int port;
        const char* pick;
        bool refuse;
        int picks;
        size_t dialled;
        unsigned text;
    } cases[] = {
        {-1, "00:A0:F1:23:45:99", true, 1, 1, 35002},  // picked, and the device refuses
        {-1, "", false, 1, 0, 35002},                  // nothing picked: nothing dialled
        {8, "", false, 0, 0, 34913},                   // a serial port with no device behind it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        SCOPED_TRACE(c.pick);
        kvtest::FakeLinkEnvironment env;
        FakeInstrument fake(FakeInstrument::Transport::Pty, 7);
        ASSERT_TRUE(fake.Ready());
        fake.Expect("C51071\x03").Reply("Q2000\x03");
        ConnectorToFake connector(0);
        connector.refuse = c.refuse;
        kvtest::T2TestHost host;
        host.pickAddress = c.pick;
        T2 t;
        ASSERT_NO_FATAL_FAILURE(RadioRemoteOnFake(t, host, env, fake, c.port));
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);

        kv::nvui::ClearResourceMisses();
        EXPECT_EQ(t.Connect(nullptr), 0);
        EXPECT_TRUE(fake.WaitScriptDone()) << "the instrument itself was woken first";
        EXPECT_EQ(host.bluetoothPicks, c.picks);
        EXPECT_EQ(connector.addresses.size(), c.dialled);
        if (c.dialled) {
            EXPECT_EQ(connector.addresses[0], 0x00A0F1234599u);
        }
        EXPECT_EQ(t.GetPortSettings(1).m_btAddress, CString::FromUtf8(c.pick)) << "the pick is kept";
        ASSERT_EQ(host.connectNotices.size(), 1u);
        EXPECT_EQ(host.connectNotices[0].text, t.GetConnectError().ToUtf8());
        for (unsigned text : {35002u, 34913u})
            EXPECT_EQ(TextAsked(text), text == c.text) << text;
        EXPECT_EQ(t.IsConnected(), 0);
        t.SetHost(nullptr);
    }
}

// The radio remote on the handheld's built-in radio: nothing here powers a
// radio, so the radio's registers take the profile's channel (the sub-channel
// from 11 on), the radio restarts, and only then is the instrument woken
// through it. A radio that stops answering ends the connection before the
// instrument is asked anything, with the radio's own notice.
TEST(T2Link, TheRadioRemoteOnTheBuiltInRadioIsSetToItsChannelBeforeTheWakeUp)
{
    static constexpr char kWake[] = "C51071\x03";
    const struct {
        int channel;
        const char* channelRegister;
        const char* subChannelRegister;
        bool radioAnswers;
    } cases[] = {
        {5, "@REG02:05H\r\n", "@REG06:00H\r\n", true},
        {12, "@REG02:0CH\r\n", "@REG06:02H\r\n", true},
        {12, "@REG02:0CH\r\n", "@REG06:02H\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        SCOPED_TRACE(c.radioAnswers);
        kvtest::FakeLinkEnvironment env;
        FakeInstrument fake(FakeInstrument::Transport::Pty, 7);
        ASSERT_TRUE(fake.Ready());
        const std::string registers = std::string("@REG11:00H\r\n@REG18:C2H\r\n") + c.channelRegister;
        const std::string sequence = registers + c.subChannelRegister + "@RST\r\n";
        // The radio module answers each line with its own CR-ended word.
        for (const char* line : {"@REG11:00H\r\n", "@REG18:C2H\r\n", c.channelRegister, c.subChannelRegister, "@RST\r\n"}) {
            fake.Expect(line);
            if (c.radioAnswers || line != c.channelRegister)
                fake.Reply("P0\r");
            else
                break;
        }
        kvtest::T2TestHost host;
        T2 t;
        ASSERT_NO_FATAL_FAILURE(RadioRemoteOnFake(t, host, env, fake, 0));
        t.GetProfile()->GetRadio().SetConnection(6);
        t.GetProfile()->GetRadio().SetChannel(c.channel);
        // The instrument behind the radio stays silent: the wake-up is only
        // looked for; every line of the radio is answered, or left for good.
        t.SetReplyTimeoutOverride(
            kvtest::kReplyTimeAnswered,
            [&c](const std::string& request) { return request == kWake || (!c.radioAnswers && request == "@REG02:0CH"); },
            kvtest::kReplyTimeSilent);

        kv::nvui::ClearResourceMisses();
        EXPECT_EQ(t.Connect(nullptr), 0);
        EXPECT_TRUE(fake.WaitScriptDone());
        const std::string received = fake.Received();
        if (c.radioAnswers) {
            EXPECT_EQ(received.substr(0, sequence.size()), sequence);
            EXPECT_NE(received.find(kWake, sequence.size()), std::string::npos) << "the instrument was not woken";
        } else {
            EXPECT_EQ(received.substr(0, registers.size()), registers);
            for (const char* after : {"@REG06", "@RST", kWake})
                EXPECT_EQ(received.find(after), std::string::npos) << after << " went out after the radio fell silent";
            EXPECT_TRUE(TextAsked(15810)) << "the radio's own notice";
        }
        EXPECT_EQ(host.connectNotices.size(), 1u);
        EXPECT_EQ(t.IsConnected(), 0);
        t.SetHost(nullptr);
    }
}

namespace {

// The driver of model on the fake's terminal, told by host, without the
// level page after connecting.
void OnFakePort(T2& t, kvtest::T2TestHost& host, kvtest::FakeLinkEnvironment& env, FakeInstrument& fake, UINT model)
{
    t.SetHost(&host);
    t.SetLevelPageOnConnect(0);
    t.SetLinkEnvironment(&env);
    ASSERT_EQ(t.SelectModel(model, 1), 1);
    PortSettings port = t.GetPortSettings(0);
    port.m_port = fake.ComPort();
    t.SetPortSettings(port, 0);
}

}  // namespace

// An instrument whose wake-up and identification say only its model (row
// 10): the serial number is read at every connect from its information
// query, piece by piece until it came, so that what the connection knows is
// what the information page reads, and an instrument of the same model with
// another serial is another instrument. One that keeps its serial to itself
// is not certain on a port without a stable name: the surveyor confirms it
// once before it measures, No at hand.
TEST(T2Link, AnInstrumentIsKnownByModelAndSerialAtEveryConnectAsItsInformationPageReadsIt)
{
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "it gives its serial number" : "it keeps its serial number to itself");
        kvtest::FakeLinkEnvironment env;
        FakeInstrument fake(FakeInstrument::Transport::Pty, 6);
        ASSERT_TRUE(fake.Ready());
        kvtest::T2TestHost host;
        T2 t;
        ASSERT_NO_FATAL_FAILURE(OnFakePort(t, host, env, fake, 0x10008));
        for (int call : {111, 0, 2024, 109, 1004, 1059, 110, 5034, 5039})
            fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        fake.Answer(5004, "%R1P,0,5004:0,\"TS-TS\"");
        if (serial)
            fake.Answer(5003, "%R1P,0,5003:0,654321");
        else
            fake.Silence(5003);
        kvtest::UseReplyTimes(t, fake);
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        CString serialText;
        serialText.Format(CString(CLoadStr(35518)), 654321);
        const CString model = CString(CLoadStr(35517)) + L"TS-TS";
        const CString identity = serial ? model + L", " + serialText : model;
        EXPECT_EQ(t.GetInstrumentIdentity(), identity);
        EXPECT_EQ(host.connected, (std::vector<std::string>{identity.ToUtf8()}));
        // No more of the information query than the serial number needed.
        const std::vector<std::string> requests = fake.Requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "%R1Q,5003,5003:"), 1);
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "%R1Q,110,110:"), 0);
        EXPECT_EQ(t.IsIdentityCertain(), serial ? 1 : 0);
        kv::nvui::ClearResourceMisses();
        if (serial) {
            // The information page reads the same instrument.
            CString m, n;
            ASSERT_TRUE(t.GetInstrumentInfo(&m, &n, nullptr, nullptr, nullptr));
            EXPECT_EQ(t.GetInstrumentIdentity(), identity);
            EXPECT_EQ(t.ConfirmInstrument(), 1);
            EXPECT_TRUE(host.confirmQuestions.empty()) << "an instrument known by its serial is never asked about";
        } else {
            host.confirmYes = 0;
            EXPECT_EQ(t.ConfirmInstrument(), 0) << "No refuses the measurement";
            host.confirmYes = 1;
            EXPECT_EQ(t.ConfirmInstrument(), 1);
            EXPECT_EQ(t.ConfirmInstrument(), 1);
            ASSERT_EQ(host.confirmQuestions.size(), 2u) << "asked until confirmed, then no more in this run";
            // The program's texts are not loaded here: the question that
            // names the model was the one asked.
            EXPECT_TRUE(TextAsked(30002));
        }
        t.Disconnect(1);
        t.SetHost(nullptr);
    }
}

namespace {

// One instrument at the end of the fake's cable: it wakes, names itself
// (serial: none when it keeps it to itself), answers the set-up, its status
// polls (left out of the requests; polls false: it leaves them unanswered)
// and a measurement at its own circle reading (radians).
void PlayInstrument(FakeInstrument& fake, const char* serial, double hz, bool polls = true)
{
    for (int call : {111, 0, 2024, 109, 5043, 2008, 18005, 18007, 1004, 1059, 2020, 17008, 17017, 2011})
        fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    fake.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
    fake.Answer(5035, "%R1P,0,5035:0,1,2576");
    if (serial)
        fake.Answer(5003, std::string("%R1P,0,5003:0,") + serial);
    else
        fake.Silence(5003);
    if (polls)
        fake.Answer(6021, "%R1P,0,6021:0,1");
    else
        fake.Silence(6021);
    fake.Unlist(6021);
    const std::string angles = std::to_string(hz) + ",1.5707963268";
    fake.Answer(2107, "%R1P,0,2107:0," + angles);
    fake.Answer(2108, "%R1P,0,2108:0," + angles + ",20.0");
}

// The requests after the last that asks the instrument who it is (its
// model, its name or its serial number).
std::vector<std::string> AfterIdentification(const std::vector<std::string>& requests)
{
    size_t from = 0;
    for (size_t i = 0; i < requests.size(); ++i)
        for (const char* who : {"%R1Q,5003,", "%R1Q,5004,", "%R1Q,5035,"})
            if (requests[i].rfind(who, 0) == 0)
                from = i + 1;
    return std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(from), requests.end());
}

// The clock moves on until the silent instrument's link is lost. A poll
// already on its way is answered after the silence began when the fake's
// thread runs late: the silence then has to outlast that answer too.
bool UntilLost(T2& t, kvtest::FakeLinkEnvironment& env)
{
    return Eventually([&] {
        if (t.IsLinkLost() == 1)
            return true;
        env.Advance(1000);
        return false;
    });
}

bool Measured(const std::vector<std::string>& requests)
{
    for (const std::string& r : requests)
        if (r.rfind("%R1Q,2107,", 0) == 0 || r.rfind("%R1Q,2108,", 0) == 0)
            return true;
    return false;
}

}  // namespace

// The cable moved from the instrument connected to another of its model
// while the program runs: at once, after a silence longer than the model's
// reply time, long enough for the link to be lost and picked up again by
// the other instrument's answer, or lost and measured before anything else
// picks it up (the other leaves the status polls unanswered, so only the
// measurement's own questions can). The polled robot and the model polled
// for nothing alike: no shot is taken from the other instrument. One with
// another serial number is asked who it is before anything measures, and
// told to the host; without serial numbers the two answer alike, and after
// the loss the surveyor confirms the instrument again (No at hand).
TEST(T2Link, AShotIsTakenOnlyFromTheInstrumentConnectedWhateverTheCableDid)
{
    enum Move { AtOnce, AfterSilence, LostAndBack, MeasuredWhileLost };
    const struct {
        const char* what;
        UINT model;
        const char* otherSerial;  // null: neither instrument gives one
        Move move;
    } cases[] = {
        {"polled, at once", 0x10001, "100973", AtOnce},
        {"polled, after a silence", 0x10001, "100973", AfterSilence},
        {"polled, lost and picked up", 0x10001, "100973", LostAndBack},
        {"not polled, at once", 0x10008, "100973", AtOnce},
        {"not polled, after a silence", 0x10008, "100973", AfterSilence},
        {"polled without serials, lost and picked up", 0x10001, nullptr, LostAndBack},
        {"polled, measured while lost", 0x10001, "100973", MeasuredWhileLost},
        {"polled without serials, measured while lost", 0x10001, nullptr, MeasuredWhileLost},
    };
    // The identity's texts as the program words them, so that serial numbers
    // read as themselves.
    const kv::StringTable texts = {{35517, L"Model: "}, {35518, L"Serial number: %d"}};
    CLoadStr::SetStringTables(&texts, &texts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::FakeLinkEnvironment env;
        FakeInstrument fake(FakeInstrument::Transport::Pty, 6);
        ASSERT_TRUE(fake.Ready());
        kvtest::T2TestHost host;
        T2 t;
        ASSERT_NO_FATAL_FAILURE(OnFakePort(t, host, env, fake, c.model));
        PlayInstrument(fake, c.otherSerial ? "654321" : nullptr, 1.0);
        kvtest::UseReplyTimes(t, fake);
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        // What the connect sent once the instrument said who it is.
        const std::vector<std::string> setUp = AfterIdentification(fake.Requests());
        ASSERT_FALSE(setUp.empty());
        host.confirmYes = 1;
        Shot shot;
        ASSERT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1) << "the instrument connected measures";
        EXPECT_NEAR(shot.hz, 1.0 * 57.295779513082195, 1e-6);
        const size_t confirmedBefore = host.confirmQuestions.size();

        if (c.move == LostAndBack || c.move == MeasuredWhileLost) {
            ASSERT_EQ(c.model, 0x10001u) << "only a polled model is seen lost by itself";
            fake.Silence(6021);
            fake.Silence(5004);
            env.Advance(10000);
            ASSERT_TRUE(UntilLost(t, env));
        }
        // The other instrument on the cable: its circle 100 degrees off.
        PlayInstrument(fake, c.otherSerial, 1.0 + 100.0 / 57.295779513082195, c.move != MeasuredWhileLost);
        if (c.move == AfterSilence)
            env.Advance(8000);
        if (c.move == LostAndBack) {
            env.Advance(1000);
            ASSERT_TRUE(Eventually([&] { return t.IsLinkLost() == 0; }));
        }
        // Lost for good once the poll that was on its way when the silence
        // began has ended: lost again if its late answer took the link up.
        if (c.move == MeasuredWhileLost) {
            ASSERT_EQ(t.WaitStatusIdle(kvtest::kGenerousMs), 1);
            ASSERT_TRUE(UntilLost(t, env));
        }
        fake.ClearRequests();
        host.confirmYes = 0;
        EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 0);
        EXPECT_FALSE(Measured(fake.Requests())) << "the other instrument measured";
        EXPECT_EQ(shot.hz, T2::kUnset);
        if (c.otherSerial) {
            EXPECT_EQ(t.GetLastError(), T2::kStatusOtherInstrument);
            ASSERT_EQ(host.changed.size(), 1u);
            EXPECT_NE(host.changed[0].find("100973"), std::string::npos) << host.changed[0];
            // The instrument now connected was set up as a connect sets one
            // up, before the question: it would measure with what the other
            // was left at.
            EXPECT_EQ(AfterIdentification(fake.Requests()), setUp);
            // Told once; from then on the instrument that answered is the
            // one connected.
            host.changed.clear();
            EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
            const double other = std::stod(std::to_string(1.0 + 100.0 / 57.295779513082195));
            EXPECT_NEAR(shot.hz, other * 57.295779513082195, 1e-9) << "measured by the instrument now connected";
            EXPECT_TRUE(host.changed.empty());
        } else {
            EXPECT_EQ(host.confirmQuestions.size(), confirmedBefore + 1) << "not confirmed again after the loss";
            EXPECT_EQ(t.GetLastError(), T2::kStatusCancelled);
            host.confirmYes = 1;
            EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1) << "confirmed, it measures";
            if (c.move == MeasuredWhileLost) {
                // That Yes came while the link was down, before any
                // instrument took it up: the one that did is asked about at
                // the next measurement, and then no more.
                EXPECT_EQ(t.IsLinkLost(), 0) << "taken up by the question of who it is";
                EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
                EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
                EXPECT_EQ(host.confirmQuestions.size(), confirmedBefore + 3);
            }
        }
        t.Disconnect(1);
        t.SetHost(nullptr);
    }
    CLoadStr::SetStringTables(nullptr, nullptr);
}

// An instrument is its model and its serial number together. Another model
// that happens to carry the same serial is another instrument; after one
// that gave no serial, the next is asked for its own. Either way nothing
// reads or sets its circle for the setup of the first: not a measurement,
// not Set Circle.
TEST(T2Link, AnInstrumentIsItsModelAndItsSerialTogether)
{
    const struct {
        const char* what;
        const char* firstSerial;  // null: keeps it to itself
        const char* otherModel;
        const char* otherSerial;
        bool setCircle;  // the other is met by Set Circle, not a measurement
    } cases[] = {
        {"another model, the same serial", "654321", "ZPS12 M50", "654321", false},
        {"another model, the same serial, at Set Circle", "654321", "ZPS12 M50", "654321", true},
        {"the same model, a serial after none", nullptr, "ZPS16 M30", "100973", false},
        {"the same model, a serial after none, at Set Circle", nullptr, "ZPS16 M30", "100973", true},
    };
    const kv::StringTable texts = {{35517, L"Model: "}, {35518, L"Serial number: %d"}};
    CLoadStr::SetStringTables(&texts, &texts);
    auto play = [](FakeInstrument& fake, const char* model, const char* serial, double hz) {
        PlayInstrument(fake, serial, hz);
        fake.Answer(5004, std::string("%R1P,0,5004:0,\"") + model + "\"");
        fake.Answer(2113, "%R1P,0,2113:0");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::FakeLinkEnvironment env;
        FakeInstrument fake(FakeInstrument::Transport::Pty, 6);
        ASSERT_TRUE(fake.Ready());
        kvtest::T2TestHost host;
        T2 t;
        ASSERT_NO_FATAL_FAILURE(OnFakePort(t, host, env, fake, 0x10001));
        play(fake, "ZPS16 M30", c.firstSerial, 1.0);
        kvtest::UseReplyTimes(t, fake);
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        host.confirmYes = 1;
        Shot shot;
        ASSERT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
        const CString first = t.GetInstrumentIdentity();

        play(fake, c.otherModel, c.otherSerial, 1.0 + 100.0 / 57.295779513082195);
        fake.ClearRequests();
        host.confirmYes = 0;
        if (c.setCircle) {
            EXPECT_EQ(t.SetCircle(45.0, nullptr), 0);
            for (const std::string& r : fake.Requests())
                EXPECT_NE(r.rfind("%R1Q,2113,", 0), 0u) << "the other instrument's circle was set";
        } else {
            EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 0);
            EXPECT_FALSE(Measured(fake.Requests())) << "the other instrument measured";
        }
        // Both halves of the identity were asked.
        const std::vector<std::string> requests = fake.Requests();
        EXPECT_GE(std::count(requests.begin(), requests.end(), "%R1Q,5004,5004:"), 1);
        EXPECT_GE(std::count(requests.begin(), requests.end(), "%R1Q,5003,5003:"), 1);
        EXPECT_EQ(t.GetLastError(), T2::kStatusOtherInstrument);
        ASSERT_EQ(host.changed.size(), 1u);
        const CString now = t.GetInstrumentIdentity();
        EXPECT_NE(now, first);
        EXPECT_NE(now.Find(CString::FromUtf8(c.otherModel)), -1) << now.ToUtf8();
        EXPECT_NE(now.Find(CString::FromUtf8(c.otherSerial)), -1) << now.ToUtf8();
        t.Disconnect(1);
        t.SetHost(nullptr);
    }
    CLoadStr::SetStringTables(nullptr, nullptr);
}

// The cable moved to another instrument of the model, neither giving a
// serial number, while the surveyor was asked to confirm the instrument:
// the Yes was for the one asked about, so the one answering now is asked
// about before anything measures, as after any loss, and No stops it.
TEST(T2Link, AnInstrumentConfirmedWhileItsLinkWasLostIsAskedAboutAgainBeforeItMeasures)
{
    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake(FakeInstrument::Transport::Pty, 6);
    ASSERT_TRUE(fake.Ready());
    kvtest::T2TestHost host;
    T2 t;
    ASSERT_NO_FATAL_FAILURE(OnFakePort(t, host, env, fake, kRobot));
    PlayInstrument(fake, nullptr, 1.0);
    kvtest::UseReplyTimes(t, fake);
    ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
    const double otherHz = 1.0 + 100.0 / 57.295779513082195;
    host.whileConfirming = [&] {
        fake.Silence(6021);
        fake.Silence(5004);
        env.Advance(10000);
        EXPECT_TRUE(UntilLost(t, env));
        PlayInstrument(fake, nullptr, otherHz);
        env.Advance(1000);
        EXPECT_TRUE(Eventually([&] { return t.IsLinkLost() == 0; })) << "picked up by the other instrument";
        host.confirmYes = 0;
    };
    host.confirmYes = 1;
    kv::nvui::ClearResourceMisses();
    Shot shot;
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 0);
    EXPECT_EQ(t.GetLastError(), T2::kStatusCancelled);
    EXPECT_FALSE(Measured(fake.Requests())) << "the other instrument measured";
    ASSERT_EQ(host.confirmQuestions.size(), 2u);
    EXPECT_TRUE(TextAsked(30004)) << "the second question is the one after a loss";
    host.confirmYes = 1;
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, nullptr), 1);
    EXPECT_EQ(host.confirmQuestions.size(), 3u) << "a No leaves the instrument unconfirmed";
    EXPECT_NEAR(shot.hz, std::stod(std::to_string(otherHz)) * 57.295779513082195, 1e-9);
    t.Disconnect(1);
    t.SetHost(nullptr);
}

// The station's profile kept a node-only adapter whose node now leads to a
// GNSS receiver (adapters swapped): the receiver hears the question of who
// it is and nothing more, no wake-up nor set-up command, and the surveyor
// is told which port answers as what.
TEST(T2Link, AReceiverOnTheStationsNodeHearsNothingButWhoItIsAndIsNamed)
{
    kvtest::FakeLinkEnvironment env;
    kvtest::FakeSerialDevices devices;
    FakeInstrument receiver(FakeInstrument::Transport::Pty, 8);
    ASSERT_TRUE(receiver.Ready());
    kv::os::set_com_device(8, "");
    ASSERT_TRUE(devices.AddTerminal("ttyUSB0", receiver.DevicePath()));
    kv::os::set_device_root(devices.Root());
    // Whatever it is sent, the receiver goes on with its sentences.
    const std::string gga =
        "$GNGGA,000659.00,3541.14930000,N,13945.39940000,E,4,29,0.69,40.100,M,36.700,M,1.0,0031*";
    unsigned char x = 0;
    for (size_t i = 1; i + 1 < gga.size(); ++i)
        x ^= static_cast<unsigned char>(gga[i]);
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", x);
    receiver.AnswerLine("%R1Q,5004,5004:", gga + sum);
    kvtest::T2TestHost host;
    T2 t;
    t.SetHost(&host);
    t.SetLinkEnvironment(&env);
    ASSERT_EQ(t.SelectModel(kRobot, 1), 1);
    PortSettings port = t.GetPortSettings(0);
    port.m_port = 1;
    port.m_device = CString::FromUtf8(devices.Node("ttyUSB0"));
    t.SetPortSettings(port, 0);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    kv::nvui::ClearResourceMisses();
    EXPECT_EQ(t.Connect(nullptr), 0);
    EXPECT_EQ(receiver.Received(), kWho) << "nothing but the question of who it is";
    EXPECT_TRUE(TextAsked(30000)) << "the notice of a device that answers as a receiver";
    CString expected;
    expected.Format(CString(CLoadStr(30000)), CString(L"COM1 (ttyUSB0)").GetString());
    EXPECT_EQ(t.GetConnectError(), expected);
    ASSERT_EQ(host.connectNotices.size(), 1u);
    EXPECT_EQ(host.connectNotices[0].text, expected.ToUtf8());
    EXPECT_EQ(t.GetPortSettings(0).m_device, CString::FromUtf8(devices.Node("ttyUSB0")))
        << "the profile keeps its own device";
    EXPECT_EQ(host.profilesKept, 0);
    t.SetHost(nullptr);
    kv::os::set_device_root("");
}
