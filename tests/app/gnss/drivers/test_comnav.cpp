// The ComNav receiver driver: the radio commands and their checksum, the
// scanner of mixed lines and binary logs under every cut and behind stray
// bytes, and commands against a scripted receiver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ReceiverBench.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2ComNav.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// Each value is narrowed to one char, so 0xAA and zero bytes go in unchanged; a plain C string
// would end at its first zero.
std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}
// Takes the low n bytes of v, lowest first, and drops the rest: Le(2200, 2) gives 0x98, 0x08.
// Shifting the value keeps the result the same whatever the byte order of the host.
std::string Le(std::uint64_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}
std::string LeDouble(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return Le(u, 8);
}
std::string LeFloat(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return Le(u, 4);
}
// The fields before the body add up to 28 bytes, the number in the fourth byte; the id is at
// offset 4 and the body length at offset 8. The CRC covers header and body. With goodCrc false one
// bit of it is flipped, so the log is well formed in every other way and can fail on the CRC
// alone.
std::string Log(int id, const std::string& body, bool goodCrc = true)
{
    std::string log = Bytes({0xAA, 0x44, 0x12, 28}) + Le(id, 2) + Bytes({0, 0}) + Le(body.size(), 2) +
                      std::string(4, '\0') + Le(2200, 2) + Le(300000000, 4) + std::string(8, '\0') + body;
    std::uint32_t crc = G2Base::Crc32(reinterpret_cast<const unsigned char*>(log.data()), static_cast<int>(log.size()));
    return log + Le(goodCrc ? crc : crc ^ 0x100, 4);
}
// The body is 72 bytes long. The 48 at offset 4 is the value the scanner test expects to come out
// as solution type 32768, and the 14 of the pair 20, 14 is what it expects as satellites used.
std::string BestPos(double lat, double lon, double h)
{
    return Log(42, Le(0, 4) + Le(48, 4) + LeDouble(lat) + LeDouble(lon) + LeDouble(h) + LeFloat(0) + Le(61, 4) +
                       LeFloat(0.01f) + LeFloat(0.02f) + LeFloat(0.03f) + "0001" + LeFloat(1.0f) + LeFloat(0) +
                       Bytes({20, 14}) + std::string(6, '\0'));
}
// Log 911 with entries of 8 bytes (flags 0): id, azimuth, elevation, -, SNR.
std::string Satellites(const std::vector<std::array<int, 4>>& sats, int count)
{
    // count is written as given and not taken from sats, so a test can announce more entries than
    // follow. An azimuth above 255 needs two bytes: 270 goes out as 14, 1.
    std::string body = Bytes({count, 0, 0, 0, 0, 0});
    for (const auto& s : sats)
        body += Bytes({s[0], s[1] & 255, s[1] >> 8, s[2], 0, s[3], 0, 0});
    return Log(911, body);
}

class Nav : public G2ComNav {
public:
    using G2ComNav::G2ComNav;
    // Runs Shutdown while the object is still a whole Nav, before the base destructors start.
    ~Nav() override { Shutdown(); }
};

}  // namespace

TEST(ComNavRadio, CommandsCarryTheirChecksum)
{
    // Only the characters after "$$" and before "*" enter the XOR. Here it comes to 0x28, so the
    // command must end in "*28".
    std::string read = "$$00118readpara";
    G2ComNav::AppendChecksum(read);
    unsigned char x = 0;
    for (char c : std::string("00118readpara"))
        x ^= static_cast<unsigned char>(c);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", x);
    EXPECT_EQ(read, std::string("$$00118readpara*") + hex);
    // 463125000 is written in hundreds as the seven digits 4631250, followed by 1, 3 and 1. The 17
    // characters compared plus "*" and two hex digits make the 20.
    const std::string write = G2ComNav::RadioWriteText(463125000.0, 1, 3, 1);
    EXPECT_EQ(write.substr(0, 17), "$$0000A4631250131");
    EXPECT_EQ(write.size(), 20u);
}

TEST(ComNavScanner, UnitsBrokenMidLineAndMidLogBehindStrayBytes)
{
    const std::string stream = Bytes({1, 2, 0x80, 0x12, 0xA9}) + "OK!\r" + Bytes({0x7F, 0x05}) +
                               BestPos(22.5, 113.75, 40.0) + "#VERSIONA,COM1;" + Bytes({0}) + "x\r" +
                               Bytes({0xAA, 0x44, 0x13}) +
                               Satellites({{{5, 270, 45, 40}}, {{40, 90, 20, 0}}, {{150, 180, 60, 35}}}, 3) +
                               Log(42, std::string(72, '\x01'), false) + Bytes({0xAA}) + "\r\n";
    // A new driver for each cut, so no value can be left over from the cut before. The log with
    // the bad CRC follows the good position and is filled with 0x01; had it been taken, the
    // latitude would no longer be 22.5.
    for (Cut cut : kAllCuts) {
        Nav d(nullptr);
        int status = 2;
        for (const std::string& part : CutStream(stream, cut, 11))
            d.ParseMessage(part.data(), static_cast<int>(part.size()), status);
        const G2Data& w = d.Work();
        EXPECT_NEAR(w.position.position.latitude, 22.5, 1e-12) << CutName(cut);
        EXPECT_EQ(w.position.solutionType, 32768u) << CutName(cut);
        EXPECT_EQ(w.satellites.satellitesUsed, 14) << CutName(cut);
        ASSERT_EQ(w.satellites.GetCount(), 3) << CutName(cut);
        // Ids 5, 40 and 150 fall into systems 2, 4 and 16. The entry with SNR 0 is listed all the
        // same, but not marked as used.
        EXPECT_EQ(w.satellites.entries[0].system, 2);
        EXPECT_EQ(w.satellites.entries[0].azimuth, 270);
        EXPECT_EQ(w.satellites.entries[1].system, 4);
        EXPECT_EQ(w.satellites.entries[1].used, 0);
        EXPECT_EQ(w.satellites.entries[2].system, 16);
        EXPECT_LE(d.Buffered(), 2);
    }
}

TEST(ComNavScanner, HostileInputStaysBounded)
{
    Nav d(nullptr);
    int status = 2;
    // A count above the entries, a log header announcing more than the
    // buffer, a line that never ends, and noise.
    const std::string log = Satellites({{{5, 10, 10, 10}}}, 200);
    d.ParseMessage(log.data(), static_cast<int>(log.size()), status);
    EXPECT_EQ(d.Work().satellites.GetCount(), 1);
    // The last two bytes announce a body of 65535 bytes, so the scanner has to get past this
    // header without collecting all of it.
    const std::string header = Bytes({0xAA, 0x44, 0x12, 28, 42, 0, 0, 0, 0xFF, 0xFF});
    d.ParseMessage(header.data(), static_cast<int>(header.size()), status);
    const std::string line(5000, 'a');
    d.ParseMessage(line.data(), static_cast<int>(line.size()), status);
    EXPECT_LE(d.Buffered(), G2ComNav::kBufferSize);
    const std::string noise = Garbage(4000, 2);
    d.ParseMessage(noise.data(), static_cast<int>(noise.size()), status);
    EXPECT_LE(d.Buffered(), G2ComNav::kBufferSize);
    // After all that, a good log is still found.
    const std::string good = "\r" + BestPos(1.25, 2.5, 3.0);
    d.ParseMessage(good.data(), static_cast<int>(good.size()), status);
    EXPECT_NEAR(d.Work().position.position.latitude, 1.25, 1e-12);
}

namespace {

// bench is declared before responder because the responder is built on the bench's device. Members
// are destroyed in reverse order, so the responder also goes first.
struct Scripted {
    explicit Scripted(std::function<std::string(const std::string&)> answer)
        : responder(bench.fixture.device, std::move(answer))
    {
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(1, 0);
        bench.fixture.driver.SetReplyTimeout(20);
    }
    RecordingDriver<Nav>& D() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    ReceiverBench<Nav> bench;
    Responder responder;
};

std::string Acknowledge(const std::string& request)
{
    if (request == "log versiona")
        return "OK!\r\n#VERSIONA,COM1,0,55.0,FINE,2200,1.0,0,0,0;1,GPSCARD,\"K508\",\"SN900\",\"HW2\",\"SW3.1\",\"BOOT1\"";
    // "$$00118readpara" has this prefix and gets the settings reply, whose 4631250 the test reads
    // back as 463125000. The write command starts with "$$0000" and falls through to the next
    // case.
    if (request.rfind("$$0011", 0) == 0)
        return "$$SW4631250" + std::string("031") + "x";
    if (request.rfind("$$0000", 0) == 0)
        return "$$SR";
    if (request.empty())
        return "";
    return "OK!";
}

}  // namespace

TEST(ComNavCommands, IdentifyOutputsAndRadio)
{
    Scripted s(Acknowledge);
    EXPECT_EQ(s.D().Identify(), 1);
    const G2Data& w = s.D().Work();
    EXPECT_EQ(w.hardware.infoTexts[0], CString(L"SN900"));
    EXPECT_EQ(w.hardware.infoTexts[3], CString(L"BOOT1"));
    s.D().SetOutputRateCode(3);
    EXPECT_EQ(s.D().GetRateCode(), 1);
    const std::vector<std::string> sent = s.responder.Requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "log bestposb ontime 1.0"), sent.end());
    // The radio: read its settings, then write them for a rover.
    s.Profile().Correction.Mode = 4;
    s.Profile().Correction.Message = 2;
    EXPECT_EQ(s.D().StartCorrections(1, 0, nullptr), 1);
    EXPECT_DOUBLE_EQ(s.D().GetRadioConfig().frequency, 463125000.0);
    const std::vector<std::string> all = s.responder.Requests();
    // The frequency learned from the read must return in the write command. The prefix stops at
    // "*", so the checksum itself is not compared here.
    bool wrote = false;
    for (const std::string& r : all)
        wrote = wrote || r.rfind("$$0000A4631250131*", 0) == 0;
    EXPECT_TRUE(wrote);
    EXPECT_EQ(s.D().GetPortName(), "com2");
    EXPECT_EQ(s.D().GetCorrectionState(), 2);
}

TEST(ComNavCommands, OkWhileVersionIsPendingDoesNotComplete)
{
    Scripted s([](const std::string& r) { return r == "log versiona" ? std::string("OK!") : std::string(); });
    const ULONGLONG start = s.bench.fixture.env.Now();
    // The query blocks until it is answered or times out, so it runs on its own thread.
    std::thread ask([&] { EXPECT_EQ(s.D().QueryReceiverInfo(), 0); });
    // Waiting for the OK frame first makes sure it was handled while the query was pending;
    // otherwise the 0 could come from the time-out alone. The join has to come before s is
    // destroyed, since the thread uses it by reference.
    EXPECT_TRUE(s.D().WaitFrame("OK!"));
    EXPECT_TRUE(s.bench.fixture.TimeOut(start, 20000));
    ask.join();
}

TEST(ComNavCommands, CorrectionsInVdFrames)
{
    Scripted s([](const std::string&) { return std::string(); });
    const std::string block(56, 'k');
    // 56 bytes are one more than a frame takes, so 55 go in the first frame and 1 in the second.
    // With six bytes before the data and three after it the frames are 64 and 10 bytes long, the
    // sum tested below.
    EXPECT_EQ(s.D().ForwardCorrections(block.data(), 56), 1);
    ASSERT_TRUE(s.bench.fixture.device.WaitReceived(std::string("$$VD") + Bytes({0x18, 1})));
    const std::string got = s.bench.fixture.device.Received();
    ASSERT_GE(got.size(), 64u + 10u);
    EXPECT_EQ(got.substr(0, 6), std::string("$$VD") + Bytes({0x18, 55}));
}
