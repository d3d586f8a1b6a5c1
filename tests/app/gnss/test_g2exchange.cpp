// The driver base against a scripted receiver: command exchange and its
// statuses, tries and pauses, late replies, the link's inactivity reports,
// the published snapshot, periodic commands, raw-logging notes and the
// threads' ends.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "DriverFixture.h"
#include "app/gnss/InstrumentSendLock.h"

using kvtest::DriverFixture;
using kvtest::LineDriver;

namespace {

using Fixture = DriverFixture<>;

constexpr ULONGLONG kStart = 1000000;  // the fake clock's first reading

}  // namespace

TEST(G2Exchange, StatusesOfGoodBadAndMissingReplies)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.device.AnswerLine("GOOD?", "OK");
    f.device.AnswerLine("WRONG?", "BAD");
    EXPECT_EQ(f.driver.SendCommand("GOOD?\r\n", 0, 20), 0);
    EXPECT_EQ(f.driver.SendCommand("WRONG?\r\n", 0, 20), 1);
    EXPECT_TRUE(f.host.WaitBarMessages(2)) << "each completed reply tells the bar";

    // No answer: 2 once the time-out passes on the driver's clock; -1 is the
    // driver's five seconds.
    std::future<int> silent = std::async(std::launch::async, [&] { return f.driver.SendCommand("MUTE?", 0, -1); });
    ASSERT_TRUE(f.TimeOut(kStart, 5000));
    EXPECT_EQ(silent.get(), 2);
    EXPECT_TRUE(f.device.WaitReceived("MUTE?"));
    EXPECT_TRUE(f.driver.PendingCommand().empty()) << "an ended exchange leaves nothing pending";
}

TEST(G2Exchange, TriesPauseUntilAGoodReply)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    // The first two answers are bad, the third good.
    f.device.Expect("TRY").Reply("BAD\r\n").Expect("TRY").Reply("BAD\r\n").Expect("TRY").Reply("OK\r\n");
    EXPECT_EQ(f.driver.SendCommand("TRY\r\n", 0, 20, 5, 750), 0);
    EXPECT_EQ(f.device.Requests().size(), 3u) << "stops at the first good reply";
    const std::vector<DWORD> pauses = f.env.Pauses();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 750u), 2) << "a pause after each bad try";

    // A bad last try is what the caller sees; no pause after the last.
    f.device.ClearRequests();
    f.device.AnswerLine("NO", "BAD");
    EXPECT_EQ(f.driver.SendCommand("NO\r\n", 0, 20, 2, 300), 1);
    const std::vector<DWORD> after = f.env.Pauses();
    EXPECT_EQ(std::count(after.begin(), after.end(), 300u), 1);
}

TEST(G2Exchange, ATimedOutTryKeepsTheEarlierStatus)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.device.Expect("Q").Reply("BAD\r\n");  // the second try is not answered
    std::future<int> r = std::async(std::launch::async, [&] { return f.driver.SendCommand("Q\r\n", 0, 3, 2, 0); });
    // Both tries wait for the same moment: the second is sent once the
    // first has its answer.
    ASSERT_TRUE(f.device.WaitReceived("Q\r\nQ\r\n"));
    ASSERT_TRUE(f.TimeOut(kStart, 3000));
    EXPECT_EQ(r.get(), 1);
}

TEST(G2Exchange, ALateReplyDoesNotCompleteTheNextExchange)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.device.Expect("FIRST").Hold("late").Reply("OK\r\n");
    std::future<int> first = std::async(std::launch::async, [&] { return f.driver.SendCommand("FIRST\r\n", 0, 2); });
    ASSERT_TRUE(f.TimeOut(kStart, 2000));
    EXPECT_EQ(first.get(), 2);
    // The reply of the first comes after its time-out, with nobody waiting.
    const int before = f.host.BarMessages();
    f.device.Release("late");
    ASSERT_TRUE(f.host.WaitBarMessages(before + 1));
    // The next exchange gets no answer: the stale signal must not count.
    std::future<int> second = std::async(std::launch::async, [&] { return f.driver.SendCommand("SECOND\r\n", 0, 2); });
    ASSERT_TRUE(f.TimeOut(kStart + 2000, 2000));
    EXPECT_EQ(second.get(), 2);
}

TEST(G2Exchange, RefusesWhatDoesNotFitAndABusySendLock)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.device.AnswerLine(std::string(1990, 'A'), "OK");
    std::string fits(1990, 'A');
    fits += "\r\n";
    EXPECT_EQ(f.driver.SendCommand(fits.c_str(), static_cast<int>(fits.size()), 20), 0);
    const std::string tooLong(2001, 'B');
    EXPECT_EQ(f.driver.SendCommand(tooLong.c_str(), 0, 20), 2);
    EXPECT_EQ(f.driver.SendCommand(tooLong.c_str(), 2001, 20), 2);
    EXPECT_EQ(f.driver.WriteLocked("", 0), 0);

    // Another driver's exchange holds the shared lock: nothing is sent.
    std::promise<void> held, release;
    std::thread other([&] {
        HANDLE mutex = OpenInstrumentSendMutex();
        {
            CInstrumentSendLock lock(mutex, 1000);
            held.set_value();
            release.get_future().wait();
        }
        ::CloseHandle(mutex);
    });
    held.get_future().wait();
    EXPECT_EQ(f.driver.SendCommand("GOOD?\r\n", 0, 20), 2);
    EXPECT_EQ(f.driver.WriteLocked("X", 1), 0);
    release.set_value();
    other.join();
    EXPECT_EQ(f.driver.WriteLocked("XY", 2), 2);
    EXPECT_TRUE(f.device.WaitReceived("XY"));
    EXPECT_EQ(f.device.Received().find("GOOD?"), std::string::npos);
}

TEST(G2Exchange, InactivityCheckIsOffOnlyForALongerExchange)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    CGPSSerial& port = f.driver.GetPort();
    port.SetInactivityPeriod(4);
    port.SetInactivityCheck(1);
    std::atomic<int> during{-1};
    f.device.Expect("LONG").Hold("answer").Reply("OK\r\n");
    std::future<int> r = std::async(std::launch::async, [&] { return f.driver.SendCommand("LONG\r\n", 0, 10); });
    ASSERT_TRUE(f.device.WaitReceived("LONG"));
    during = port.GetInactivityCheck();
    f.device.Release("answer");
    EXPECT_EQ(r.get(), 0);
    EXPECT_EQ(during.load(), 0);
    EXPECT_EQ(port.GetInactivityCheck(), 1) << "restored after the exchange";

    f.device.Expect("SHORT").Hold("again").Reply("OK\r\n");
    std::future<int> s = std::async(std::launch::async, [&] { return f.driver.SendCommand("SHORT\r\n", 0, 3); });
    ASSERT_TRUE(f.device.WaitReceived("SHORT"));
    during = port.GetInactivityCheck();
    f.device.Release("again");
    EXPECT_EQ(s.get(), 0);
    EXPECT_EQ(during.load(), 1);
}

TEST(G2Exchange, InactivityFramesTellTheBarOncePerChange)
{
    kvtest::FakeDriverHost host;
    CGPSConfig profiles;
    LineDriver driver(&profiles);
    driver.SetHost(&host);
    driver.HandleFrame("COM_INACTIVE 4", 14);
    EXPECT_EQ(driver.IsLinkAlive(), 0);
    EXPECT_EQ(host.BarMessages(), 1);
    driver.HandleFrame("COM_INACTIVE 8", 14);
    EXPECT_EQ(host.BarMessages(), 1) << "a second report while down posts nothing";
    driver.HandleFrame("$GPZDA,1", 8);
    EXPECT_EQ(driver.IsLinkAlive(), 1);
    EXPECT_EQ(host.BarMessages(), 2);
    driver.HandleFrame("$GPZDA,2", 8);
    EXPECT_EQ(host.BarMessages(), 2) << "data while alive is no change";
}

TEST(G2Exchange, TheMonitorThreadRunsFromTheLinksFirstUseUntilShutdown)
{
    kvtest::FakeDriverHost host;
    CGPSConfig profiles;
    LineDriver driver(&profiles);
    driver.SetHost(&host);
    driver.HandleFrame("$GPZDA,1", 8);
    driver.WriteTrace("refused", -1, 3);
    EXPECT_EQ(driver.IsMonitorRunning(), 0) << "a driver only handed frames reads no link";
    driver.GetPort();
    EXPECT_EQ(driver.IsMonitorRunning(), 1) << "whoever may open the link finds the thread reading it";
    driver.Shutdown();
    EXPECT_EQ(driver.IsMonitorRunning(), 0);
    driver.GetPort();
    EXPECT_EQ(driver.IsMonitorRunning(), 0) << "a driver shut down starts nothing again";
}

TEST(G2Exchange, ALinkPutInPlaceIsRead)
{
    Fixture f;
    f.driver.SetPort(std::make_unique<CGPSSerial>());
    EXPECT_EQ(f.driver.IsMonitorRunning(), 1);
    ASSERT_TRUE(f.Open());
    f.device.AnswerLine("GOOD?", "OK");
    EXPECT_EQ(f.driver.SendCommand("GOOD?\r\n", 0, 20), 0);
}

namespace {

// Publishes a position for every "POS" frame.
class PositionDriver : public LineDriver {
public:
    using LineDriver::LineDriver;
    ~PositionDriver() override { Shutdown(); }
    int ParseMessage(const char* frame, int length, int& status) override
    {
        if (length >= 4 && std::string(frame, 4) == "POS,") {
            Work().position.position.latitude = std::atof(frame + 4);
            PublishData(1);
            return 0;
        }
        return LineDriver::ParseMessage(frame, length, status);
    }
};

}  // namespace

TEST(G2Exchange, PublishedSnapshotReachesReadersAndTheHook)
{
    std::mutex m;
    std::vector<double> hooked;
    DriverFixture<PositionDriver> f;
    f.driver.SetNewDataHook([&](const G2Data& d) {
        std::lock_guard<std::mutex> lock(m);
        hooked.push_back(d.position.position.latitude);
    });
    ASSERT_TRUE(f.Open());
    f.device.Send("POS,47.5\r\nPOS,48.25\r\nOK\r\n");
    // The OK completes an exchange sent after the positions went out.
    f.device.AnswerLine("SYNC", "OK");
    EXPECT_EQ(f.driver.SendCommand("SYNC\r\n", 0, 20), 0);
    G2Data data;
    ASSERT_EQ(f.driver.GetData(data), 1);
    EXPECT_DOUBLE_EQ(data.position.position.latitude, 48.25);
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(hooked, (std::vector<double>{47.5, 48.25}));
}

TEST(G2Exchange, TheHookRunsWithTheSnapshotLockFree)
{
    // Declared before the driver, so that they outlive its threads.
    std::promise<void> inHook, release;
    std::future<void> released = release.get_future();
    std::atomic<bool> first{true};
    DriverFixture<PositionDriver> f;
    f.driver.SetNewDataHook([&](const G2Data&) {
        if (first.exchange(false)) {
            inHook.set_value();
            released.wait();
        }
    });
    ASSERT_TRUE(f.Open());
    f.device.Send("POS,1.0\r\n");
    inHook.get_future().wait();
    // The hook runs after the copy, with the snapshot lock free.
    G2Data data;
    EXPECT_EQ(f.driver.GetData(data), 1);
    EXPECT_DOUBLE_EQ(data.position.position.latitude, 1.0);
    release.set_value();
}

TEST(G2Exchange, PeriodicCommandsGoEachIntervalOnTheDriversClock)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.device.AnswerLine("P1", "OK");
    f.device.AnswerLine("P2", "OK");
    const char* commands[8] = {"P1\r\n", nullptr, "P2\r\n", nullptr, nullptr, nullptr, nullptr, nullptr};
    const int lengths[8] = {0, 0, 4, 0, 0, 0, 0, 0};
    ASSERT_EQ(f.driver.SetPeriodicCommands(commands, lengths), 1);
    ASSERT_EQ(f.driver.StartPeriodicThread(1000, -1), 1);
    ASSERT_TRUE(f.env.WaitForWaiter(kStart + 1000));
    EXPECT_TRUE(f.device.Requests().empty()) << "nothing before the first interval";
    f.env.Advance(1000);
    ASSERT_TRUE(f.device.WaitReceived("P1\r\nP2\r\n"));
    ASSERT_TRUE(f.env.WaitForWaiter(kStart + 2000));
    f.env.Advance(1000);
    ASSERT_TRUE(f.device.WaitReceived("P1\r\nP2\r\nP1\r\nP2\r\n"));
    EXPECT_EQ(f.driver.StopPeriodicThread(), 1);
    EXPECT_EQ(f.driver.StopPeriodicThread(), 1) << "none running";
}

TEST(G2Exchange, ShutdownEndsAWaitingExchangeAndEveryThread)
{
    auto f = std::make_unique<Fixture>();
    ASSERT_TRUE(f->Open());
    std::future<int> waiting =
        std::async(std::launch::async, [&] { return f->driver.SendCommand("NEVER\r\n", 0, 3600); });
    ASSERT_TRUE(f->device.WaitReceived("NEVER"));
    const char* commands[8] = {"P\r\n"};
    const int lengths[8] = {};
    f->driver.SetPeriodicCommands(commands, lengths);
    f->driver.StartPeriodicThread(60000, 1);
    f->driver.Shutdown();
    EXPECT_EQ(waiting.get(), 2) << "the wait ends with the driver, not with its hour";
    f.reset();
}

TEST(G2Exchange, RawLoggingNotesAndLogFileState)
{
    class LoggingDriver : public LineDriver {
    public:
        using LineDriver::LineDriver;
        int StartLogging(const char* name, int, int) override
        {
            started = name;
            return accept;
        }
        int StopLogging() override { return 1; }
        int GetCurrentLogFile(CString& name) override
        {
            ++asked;
            name = L"RX0001.LOG";
            return 1;
        }
        std::string started;
        int accept = 1;
        int asked = 0;
    };
    DriverFixture<LoggingDriver> f;
    EXPECT_EQ(f.driver.GetLogFileName(), CString(L"RX0001.LOG"));
    EXPECT_EQ(f.driver.HasLogFile(), 1);
    EXPECT_EQ(f.driver.asked, 1) << "asked once";

    EXPECT_EQ(f.driver.StartRawLogging(L"SITE\x00E9.dat", 16, 1), 1);
    EXPECT_EQ(f.driver.started, "SITE\xE9.dat");
    ASSERT_EQ(f.host.notes.size(), 1u);
    EXPECT_EQ(f.host.notes[0], CString(L"GNSS Raw Data Logging Started: File=SITE\x00E9.dat,Rate=1000mSec"));
    EXPECT_EQ(f.driver.StopRawLogging(L"SITE\x00E9.dat"), 1);
    EXPECT_EQ(f.host.notes[1], CString(L"GNSS Raw Data Logging Stopped: File=SITE\x00E9.dat"));
    EXPECT_EQ(f.driver.HasLogFile(), 0);
    f.driver.accept = 0;
    EXPECT_EQ(f.driver.StartRawLogging(L"B.dat", 3, 1), 0);
    EXPECT_EQ(f.host.notes.size(), 2u) << "no note for a refused start";
    f.driver.SetLogFileState(1);
    EXPECT_EQ(f.driver.HasLogFile(), 1);
}

TEST(G2Exchange, ConstellationsAndTheProfileMountpoint)
{
    Fixture f;
    EXPECT_EQ(f.driver.HasConstellations(0), 1);
    EXPECT_EQ(f.driver.HasConstellations(2), 0);
    int mask = -1;
    EXPECT_EQ(f.driver.GetConstellations(mask), 1);
    EXPECT_EQ(mask, 0);
    f.driver.SetProfileMountpoint("RTCM3_NEAR", 2, 1);
    const structProfileG2& p = f.profiles.GetActiveProfile();
    EXPECT_STREQ(p.NTRIP.CasterMountpoint, "RTCM3_NEAR");
    EXPECT_EQ(p.NTRIP.CasterFormat, 2);
    EXPECT_EQ(p.NTRIP.CasterNMEA, 1);
    EXPECT_EQ(f.host.saves, 1);
    const std::string tooLong(300, 'M');
    f.driver.SetProfileMountpoint(tooLong.c_str(), 1, 0);
    EXPECT_EQ(std::strlen(p.NTRIP.CasterMountpoint), sizeof p.NTRIP.CasterMountpoint - 1);
}

TEST(G2Exchange, EveryReceiverOperationDefaultsToNotDone)
{
    CGPSConfig profiles;
    G2Base base(&profiles);
    CString name;
    const int values[7] = {};
    int status = 2;
    const int results[] = {base.Identify(), base.Initialize(), base.PowerOff(1), base.SetBaudRate(9600),
                           base.SetAntenna(), base.QueryReceiverInfo(), base.StartOutputs(),
                           base.GetCurrentLogFile(name), base.StartLogging("x", 16, 0),
                           base.StartCorrections(2, 0, values), base.SetRoverMode(-1),
                           base.ParseMessage("OK", 2, status), base.CanResetRtkEngine(), base.FormatMemory()};
    for (const int r : results)
        EXPECT_EQ(r, 0);
    EXPECT_EQ(base.GetLinkInfoItems(), 127);
}

TEST(G2Exchange, TheLinksSilenceReportsReachTheBarOnce)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    CGPSSerial& port = f.driver.GetPort();
    port.SetInactivityPeriod(4);
    port.SetInactivityCheck(1);
    // Four silent seconds on the link's clock, twice: one message.
    ASSERT_TRUE(f.env.WaitForWaiter(kStart + 4000));
    f.env.Advance(4000);
    ASSERT_TRUE(f.host.WaitBarMessages(1));
    EXPECT_EQ(f.driver.IsLinkAlive(), 0);
    ASSERT_TRUE(f.env.WaitForWaiter(kStart + 8000));
    f.env.Advance(4000);
    ASSERT_TRUE(f.env.WaitForWaiter(kStart + 12000)) << "the second report is out";
    // Data again, then a reply: frames are handled in order, so the reply's
    // message comes after everything the silence caused.
    f.device.Send("$GPZDA,120000.00,01,01,2020,00,00*00\r\n");
    f.device.AnswerLine("SYNC", "OK");
    port.SetInactivityCheck(0);
    EXPECT_EQ(f.driver.SendCommand("SYNC\r\n", 0, 20), 0);
    ASSERT_TRUE(f.host.WaitBarMessages(3));
    EXPECT_EQ(f.host.BarMessages(), 3) << "lost once, back once, one reply";
    EXPECT_EQ(f.driver.IsLinkAlive(), 1);
}
