// The OEM3-generation driver: prompts, polled logs against a scripted
// receiver, damaged logs, the fix time and the correction commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Novatel3.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// "$BODY*hh" without CR LF.
std::string Log(const std::string& body)
{
    const std::string s = Sentence(body);
    return s.substr(0, s.size() - 2);
}

std::string Prtka(int solution, int rtk, int type, int used = 9)
{
    char b[300];
    std::snprintf(b, sizeof b,
                  "PRTKA,1419,340033.00,1.5,%d,9,0,-33.50000000,151.25000000,45.678,0,WGS84,0.011,0.012,0.025,%d,%d,"
                  "%d,0,AAAA",
                  used, solution, rtk, type);
    return Log(b);
}

struct Scripted {
    explicit Scripted(std::map<std::string, std::string> replies)
        : responder(bench.fixture.device, [r = std::move(replies)](const std::string& q) -> std::string {
              auto it = r.find(q);
              return it != r.end() ? it->second : "COM1>";
          })
    {
        bench.fixture.host.instrumentType = 4;
        EXPECT_TRUE(bench.Open());
    }
    // Sends a log request; the frames it brought.
    ParsedFrame Ask(const std::string& command, int expectedStatus = 0)
    {
        EXPECT_EQ(Driver().SendLine(command.c_str()), expectedStatus) << command;
        return bench.Frames().back();
    }
    G2Novatel3& Driver() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    ReceiverBench<G2Novatel3> bench;
    Responder responder;
};

}  // namespace

TEST(Novatel3, PromptAndLogs)
{
    Scripted r({
        {"sleep off", "COM2>"},
        {"log prtka,once", Prtka(0, 2, 4)},
        {"log spha,once", Log("SPHA,1419,340033.00,1.25,87.5,0.1,0")},
        {"log bata,once", Log("BATA,B,12000,11500")},
        {"log vera,once", Log("VERA,1419,340033.00,HW 3-1 SW 4.52")},
        {"log rpsa,once", Log("RPSA,1419,340033.00,0,0,0,1")},
    });
    r.Ask("sleep off");
    EXPECT_EQ(r.Driver().ControllerPort(), "com2");
    // Position type 4 with RTK status 2 is a float solution.
    const ParsedFrame rtk = r.Ask("log prtka,once");
    EXPECT_EQ(rtk.work.position.solutionType, 2048u);
    EXPECT_NEAR(rtk.work.position.position.latitude, -33.5, 1e-12);
    EXPECT_NEAR(r.Ask("log spha,once").work.position.course, 87.5, 1e-12);
    const ParsedFrame bat = r.Ask("log bata,once");
    EXPECT_EQ(bat.work.hardware.powerTexts[0], CString(L"12.0V"));
    EXPECT_EQ(bat.work.hardware.powerState, 1);
    EXPECT_EQ(r.Ask("log vera,once").work.hardware.infoTexts[1], CString(L"4.52"));
    EXPECT_EQ(r.Ask("log rpsa,once").work.correction.HasReferencePosition(), 0);
}

TEST(Novatel3, DamagedAndShortLogsStoreNothing)
{
    ReceiverBench<G2Novatel3> bench;
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& f) {
        d.HandleFrame(f.c_str(), static_cast<int>(f.size()));
        return d.Frames().back();
    };
    std::string bad = Prtka(0, 0, 4);
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    EXPECT_EQ(feed(bad).result, 0);
    EXPECT_EQ(d.RejectedFrames(), 1);
    // Without a pending log request no log is taken, and a short PRTKA is
    // never taken.
    EXPECT_EQ(feed(Prtka(0, 0, 4)).work.position.solutionType, 2u);
    EXPECT_EQ(feed("COM1>").result, 1);
    EXPECT_EQ(d.ControllerPort(), "com1");
}

TEST(Novatel3, FixTime)
{
    EXPECT_NEAR(G2Novatel3::MakeFixTime(L"150624", L"123045.50"), *FrameworkDateTime(2024, 6, 15, 12, 30, 45), 1e-9);
    SYSTEMTIME clock{};
    clock.wYear = 2025;
    clock.wMonth = 3;
    clock.wDay = 2;
    EXPECT_NEAR(G2Novatel3::MakeFixTime(L"", L"010203", &clock), *FrameworkDateTime(2025, 3, 2, 1, 2, 3), 1e-9);
    EXPECT_EQ(G2Novatel3::MakeFixTime(L"310224", L"120000"), -1.0);
    EXPECT_EQ(G2Novatel3::MakeFixTime(L"150624", L"12"), -1.0);
}

TEST(Novatel3, CorrectionCommands)
{
    Scripted r({});
    structProfileG2& p = r.Profile();
    p.Correction.Mode = 4;
    p.Correction.Port.m_port = 1;
    p.Correction.Port.m_baud = 9600;
    p.Correction.Message = 1;
    p.Radio.Model = 4;
    p.Radio.Channel = 10;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    // Some commands go out without waiting for the prompt: they may still be
    // on their way to the receiver when the call returns.
    FakeInstrument& device = r.bench.fixture.device;
    const std::vector<std::string> expected = {"com2 9600,n,8,1,n,off,on", "sendhex com2 0103" "0AF2", "accept com2,rtcm"};
    for (const std::string& c : expected)
        EXPECT_TRUE(device.WaitReceived(c + "\r\n")) << c << " not among " << ::testing::PrintToString(device.Requests());
    EXPECT_EQ(r.Driver().GetCorrectionState(), 2);
}

TEST(Novatel3, NoCorrectionsStillStartOutputs)
{
    // Mode 1: no port, radio or correction command, outputs still started.
    Scripted none({});
    none.Profile().Correction.Mode = 1;
    EXPECT_EQ(none.Driver().StartCorrections(1, 0, nullptr), 1);
    for (const std::string& c : none.bench.fixture.device.Requests())
        EXPECT_TRUE(c.rfind("unlogall", 0) == 0 || c.rfind("log ", 0) == 0) << c;
}
