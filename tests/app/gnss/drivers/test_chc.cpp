// The CHC receiver driver: board, module and event frames, the parser of
// board replies and forwarded GNSS-board output (GSOF pages, binary logs,
// NMEA) under every cut and with hostile frames, the keep-alive thread, and
// operations against a scripted receiver.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "PacketReceiver.h"
#include "ReceiverBench.h"
#include "app/gnss/G2BaseTypes.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/drivers/DataCollectorPacket.h"
#include "app/gnss/drivers/G2CHC.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// A board frame as the receiver sends it; XOR computed here.
std::string Board(const char* id, const std::string& data, int port = 0x81, bool goodXor = true)
{
    std::string f = std::string("$$") + id + Bytes({port, static_cast<int>(data.size())}) + data;
    unsigned char x = 0;
    for (size_t i = 2; i < f.size(); ++i)
        x ^= static_cast<unsigned char>(f[i]);
    f.push_back(static_cast<char>(goodXor ? x : x ^ 0x40));
    return f + "\r\n";
}

// data split into "RG" frames of at most chunk bytes.
std::string Forwarded(const std::string& data, size_t chunk)
{
    std::string s;
    for (size_t at = 0; at < data.size(); at += chunk)
        s += Board("RG", data.substr(at, chunk));
    return s;
}

std::string Packet(int type, const std::string& data)
{
    std::string p = Bytes({2, 0, type, static_cast<int>(data.size())}) + data;
    unsigned sum = 0;
    for (size_t i = 1; i < p.size(); ++i)
        sum += static_cast<unsigned char>(p[i]);
    p.push_back(static_cast<char>(sum & 0xFF));
    p.push_back(3);
    return p;
}

std::string BeDouble(double v)
{
    unsigned char b[8];
    dcp::PutBeDouble(b, v);
    return std::string(reinterpret_cast<char*>(b), 8);
}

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

// An OEM-style binary log with its CRC (G2Base::Crc32 is the published
// algorithm; the tests of G2Fields check it against known values).
std::string Log(int id, const std::string& body, int week = 2200, std::uint32_t ms = 300000500, bool goodCrc = true)
{
    std::string h = Bytes({0xAA, 0x44, 0x12, 28}) + Le(id, 2) + Bytes({0, 0}) + Le(body.size(), 2) + Bytes({0, 0}) +
                    Bytes({0, 0}) + Le(week, 2) + Le(ms, 4) + std::string(8, '\0');
    std::string log = h + body;
    std::uint32_t crc = G2Base::Crc32(reinterpret_cast<const unsigned char*>(log.data()), static_cast<int>(log.size()));
    if (!goodCrc)
        crc ^= 1;
    return log + Le(crc, 4);
}

std::string BestPos(double lat, double lon, double h, int type = 50, int used = 12)
{
    std::string b = Le(0, 4) + Le(type, 4) + LeDouble(lat) + LeDouble(lon) + LeDouble(h) + LeFloat(0) + Le(61, 4) +
                    LeFloat(0.01f) + LeFloat(0.02f) + LeFloat(0.03f) + "0001" + LeFloat(1.5f) + LeFloat(0) +
                    Bytes({14, used}) + std::string(6, '\0');
    return Log(42, b);
}

std::string EndMark() { return Board("ZZ", "end"); }

class Chc : public G2CHC {
public:
    using G2CHC::G2CHC;
    void SetModel(int code) { m_modelCode = code; }
};

struct Link {
    Link()
    {
        EXPECT_TRUE(bench.Open());
        D().GetPort().SetFrameMode(8192, 0);
    }
    bool Play(const std::string& bytes, Cut cut, std::uint32_t seed = 5)
    {
        for (const std::string& part : CutStream(bytes, cut, seed))
            bench.fixture.device.Send(part);
        bench.fixture.device.Send(EndMark());
        return D().WaitFrame(EndMark());
    }
    RecordingDriver<Chc>& D() { return bench.fixture.driver; }
    G2Data Published()
    {
        G2Data d;
        D().GetData(d);
        return d;
    }
    ReceiverBench<Chc> bench;
};

// The three "SI" parts for a board (1 OEM, 2 GSOF) and a radio byte.
std::vector<std::string> InfoParts(int board, int radio, int radioModel = 2)
{
    std::string info(128, '\0');
    std::memcpy(&info[0], "SN1234 i80", 10);
    std::memcpy(&info[52], "2.1.7", 5);
    info[59] = static_cast<char>(radioModel);
    info[90] = static_cast<char>(board);
    info[126] = static_cast<char>(radio);
    return {Board("SI", info.substr(0, 55)), Board("SI", info.substr(55, 55)), Board("SI", info.substr(110, 18))};
}

// The scripted main board: acknowledges every command by its id.
struct Scripted {
    explicit Scripted(int board = 2, int radio = 2)
        : receiver(
              link.bench.fixture.device,
              [this, board, radio](const std::string& f) -> std::string {
                  const std::string id = f.substr(2, 2);
                  if (id == "SI") {
                      std::string all;
                      for (const std::string& part : InfoParts(board, radio))
                          all += part;
                      return all;
                  }
                  if (id == "SD")
                      return Board("SD", Bytes({0, battery.load(), 0, 0, 0}));
                  if (id == "VS") {
                      const int code = static_cast<unsigned char>(f[7]);
                      std::string data = Bytes({0x40, code, 0, 5, 0, 0, 0});
                      data += std::string(6, '\x01');
                      return Board("VI", data);
                  }
                  if (id == "VD")
                      return "";
                  return Board(id.c_str(), "");
              },
              PacketCutter(5))
    {
        link.D().SetReplyTimeout(20);
    }
    Chc& D() { return link.D(); }
    structProfileG2& Profile() { return link.bench.fixture.profiles.GetActiveProfile(); }
    // The frames of one id sent so far.
    std::vector<std::string> Sent(const std::string& id)
    {
        std::vector<std::string> out;
        for (const std::string& f : receiver.Frames())
            if (f.substr(2, 2) == id)
                out.push_back(f);
        return out;
    }
    std::atomic<int> battery{80};
    Link link;
    PacketReceiver receiver;
};

std::string DataOf(const std::string& frame) { return frame.substr(6, static_cast<unsigned char>(frame[5])); }

}  // namespace

// --- Frames ---

TEST(ChcFrames, BoardModuleAndEventFrames)
{
    unsigned char f[300];
    const unsigned char zero = 0;
    ASSERT_EQ(G2CHC::BuildFrame("RG", 1, 8, &zero, 1, f), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f), 10), Board("RG", Bytes({0}), 0x18));
    const unsigned char apn[3] = {'a', 'b', 'c'};
    ASSERT_EQ(G2CHC::BuildModuleFrame(86, apn, 3, f), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f), 8), Bytes({0x40, 86, 0xA9, 3, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(f[8], 0x40 ^ 86 ^ 0xA9 ^ 3 ^ 'a' ^ 'b' ^ 'c');
    const double v[4] = {1.0, 2.0, 3.0, 4.0};
    const unsigned char text[4] = {9, 8, 7, 6};
    ASSERT_EQ(G2CHC::BuildEventRecord(7, 2200, v, text, 4, f), 47);
    EXPECT_EQ(f[3], 41);
    unsigned sum = 0;
    for (int i = 0; i < 45; ++i)
        sum += f[i];
    EXPECT_EQ(f[45] | (f[46] << 8), static_cast<int>(sum & 0xFFFF));
    // A module frame too long for a "VS" frame is not built.
    EXPECT_EQ(G2CHC::BuildModuleFrame(86, f, 250, f), 0);
}

// --- The parser through the link ---

TEST(ChcParser, ForwardedOutputUnderEveryCut)
{
    // A three-page GSOF report, each packet split over RG frames; a binary
    // position log over four RG frames; a GGA and satellites; garbage
    // between the frames; then a log with a bad CRC and a GSOF packet with a
    // bad sum, which must store nothing.
    const std::string report = Bytes({1, 10}) + Le(0, 0) + Bytes({0x12, 0x4F, 0x80, 0x00, 0x08, 0x98, 15, 1, 7, 0}) +
                               Bytes({2, 24}) + BeDouble(30.5 * dcp::kDegToRad) + BeDouble(114.25 * dcp::kDegToRad) +
                               BeDouble(20.0) +
                               Bytes({48, 23, 0, 0x10, 2}) + Bytes({5, 0, 0x40, 0, 30, 0, 90, 160, 0, 0}) +
                               Bytes({70, 2, 0, 0, 45, 1, 44, 120, 0, 0});
    std::string gsof;
    const size_t slice = report.size() / 3 + 1;
    for (int page = 0; page < 3; ++page)
        gsof += Forwarded(Packet(0x40, Bytes({9, page, 2}) + report.substr(page * slice, slice)), 20);
    const std::string log = BestPos(30.6, 114.35, 25.0);
    std::string stream = Garbage(30, 1) + gsof + Garbage(30, 2);
    stream += Forwarded(log, (log.size() + 3) / 4) + Garbage(30, 3);
    std::string badLog = Log(42, log.substr(28, log.size() - 32), 2200, 1, false);
    stream += Forwarded(badLog, 50);
    std::string badPacket = Packet(0x40, Bytes({10, 0, 0}) + Bytes({2, 24}) + BeDouble(0.1) + BeDouble(0.1) + BeDouble(1));
    badPacket[badPacket.size() - 2] ^= 0x11;
    stream += Forwarded(badPacket, 55);
    for (Cut cut : kAllCuts) {
        Link link;
        ASSERT_TRUE(link.Play(stream, cut)) << CutName(cut);
        std::vector<double> latitudes;
        for (const ParsedFrame& f : link.bench.Frames())
            if (latitudes.empty() || latitudes.back() != f.work.position.position.latitude)
                latitudes.push_back(f.work.position.position.latitude);
        // The GSOF report, then the log; neither damaged one.
        ASSERT_GE(latitudes.size(), 2u) << CutName(cut);
        EXPECT_NEAR(latitudes[latitudes.size() - 2], 30.5, 1e-9) << CutName(cut);
        EXPECT_NEAR(latitudes.back(), 30.6, 1e-9) << CutName(cut);
        const G2Data d = link.Published();
        EXPECT_NEAR(d.position.position.longitude, 114.35, 1e-9) << CutName(cut);
        EXPECT_EQ(d.position.solutionType, 32768u) << CutName(cut);
        EXPECT_EQ(link.D().Work().satellites.GetCount(), 2) << CutName(cut);
        link.D().Shutdown();
    }
}

TEST(ChcParser, RepliesCompleteTheirCommands)
{
    Scripted s;
    auto& d = s.link.D();
    int status = 2;
    // No command waits: an RG acknowledgement does nothing.
    const std::string rg = Board("RG", "");
    EXPECT_EQ(d.ParseMessage(rg.data(), static_cast<int>(rg.size()), status), 0);
    // Battery: 80 gives 100 %, 67 gives 10 %.
    s.battery = 67;
    EXPECT_EQ(d.SendFrame("SD", -1, 8, nullptr, 0), 0);
    EXPECT_EQ(s.link.Published().hardware.powerTexts[0], CString(L"10%"));
    s.battery = 80;
    EXPECT_EQ(d.SendFrame("SD", -1, 8, nullptr, 0), 0);
    EXPECT_EQ(s.link.Published().hardware.powerTexts[0], CString(L"100%"));
    s.battery = 73;
    EXPECT_EQ(d.SendFrame("SD", -1, 8, nullptr, 0), 0);
    EXPECT_EQ(s.link.Published().hardware.powerTexts[0], CString(L"50%"));
}

TEST(ChcParser, InfoInThreePartsSetsTheBoardAndRadio)
{
    Scripted s(1, 5);
    EXPECT_EQ(s.D().SendFrame("SI", -1, 8, nullptr, 0), 0);
    EXPECT_EQ(s.D().GetBoardKind(), 2);  // info byte 90 = 1: the OEM board
    EXPECT_EQ(s.D().GetRadioKind(), 2);
    const G2Data d = s.link.Published();
    EXPECT_EQ(d.hardware.infoTexts[0], CString(L"i80"));
    EXPECT_EQ(d.hardware.infoTexts[1], CString(L"SN1234"));
    EXPECT_EQ(d.hardware.infoTexts[2], CString(L"2.1.7"));
    EXPECT_EQ(s.D().GetRadioConfig().model, CString(L"SATEL"));
}

TEST(ChcParser, InfoPartOfTheWrongLengthIsIgnored)
{
    Link link;
    auto& d = link.D();
    const ULONGLONG start = link.bench.fixture.env.Now();
    std::thread ask([&] { EXPECT_NE(d.SendFrame("SI", -1, 8, nullptr, 0, 1), 0); });
    EXPECT_TRUE(link.bench.fixture.device.WaitReceived("SI"));
    const std::vector<std::string> parts = InfoParts(2, 2);
    link.bench.fixture.device.Send(Board("SI", std::string(54, 'x')) + parts[1] + parts[2] + EndMark());
    EXPECT_TRUE(d.WaitFrame(EndMark()));
    // The parts that followed the wrong one do not complete it either.
    EXPECT_TRUE(link.bench.fixture.TimeOut(start, 1000));
    ask.join();
    EXPECT_EQ(d.GetBoardKind(), 0);
}

TEST(ChcParser, HostileFramesAndStreamsAreBounded)
{
    Link link;
    auto& d = link.D();
    int status = 2;
    const auto feed = [&](const std::string& f) { return d.ParseMessage(f.data(), static_cast<int>(f.size()), status); };
    // A stream that never ends is dropped once it would overflow.
    for (int i = 0; i < 60; ++i)
        feed(Board("RG", std::string(1, '\xAA') + std::string(54, '\x44')));
    for (int i = 0; i < 60; ++i)
        feed(Board("RH", Bytes({250}) + std::string(54, 'r')));
    // A log header that announces more than the buffer holds.
    feed(Board("RG", Bytes({0xAA, 0x44, 0x12, 28, 42, 0, 0, 0, 0xFF, 0xFF})));
    for (int i = 0; i < 40; ++i)
        feed(Board("RG", std::string(55, 'z')));
    // Truncated, bad-XOR and garbage blocks.
    feed(Board("RG", "abc").substr(0, 7));
    feed(Board("SD", Bytes({0, 80, 0, 0, 0}), 0x81, false));
    feed(Garbage(300, 4));
    feed(std::string("$$"));
    EXPECT_GE(d.DroppedStreams(), 2);
    EXPECT_EQ(d.Work().position.position.latitude, 0.0);
    // A good log afterwards still decodes.
    const std::string log = BestPos(1.5, 2.5, 3.5);
    feed(Board("RG", log.substr(0, 50)));
    feed(Board("RG", log.substr(50)));
    EXPECT_NEAR(d.Work().position.position.latitude, 1.5, 1e-12);
}

// --- Operations ---

TEST(ChcOperations, CorrectionsLeaveInVdFramesOf55Bytes)
{
    for (int port : {-1, 1}) {
        Scripted s;
        s.Profile().Port.m_port = port;
        const std::string block(120, 'c');
        EXPECT_EQ(s.D().ForwardCorrections(block.data(), 120), 1);
        ASSERT_TRUE(s.receiver.WaitFrames(3));
        const std::vector<std::string> vd = s.Sent("VD");
        ASSERT_EQ(vd.size(), 3u);
        EXPECT_EQ(DataOf(vd[0]).size(), 55u);
        EXPECT_EQ(DataOf(vd[1]).size(), 55u);
        EXPECT_EQ(DataOf(vd[2]).size(), 10u);
        EXPECT_EQ(static_cast<unsigned char>(vd[0][4]), port == -1 ? 0x38 : 0x18);
    }
}

TEST(ChcOperations, RadioChannelAndBaseRecords)
{
    Scripted s(2, 2);  // GSOF board, CHC radio
    ASSERT_EQ(s.D().Identify(), 1);
    ASSERT_EQ(s.D().GetRadioKind(), 1);
    ASSERT_EQ(s.D().GetBoardKind(), 1);
    s.Profile().Correction.Mode = 4;
    s.D().GetRadioConfig().frequency = 463125000.0;
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartCorrections(4, 0, nullptr), 1);
    bool found = false;
    for (const std::string& vs : s.Sent("VS")) {
        const std::string module = DataOf(vs);
        if (static_cast<unsigned char>(module[1]) == 109) {
            EXPECT_EQ(module.substr(5, 2), Bytes({0xBA, 0x90}));
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // Base on the GSOF board: RTCM 2 with message set 2.
    s.Profile().Correction.Message = 1;
    s.Profile().Correction.MsgRTCM = 2;
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartBaseAt(30.5, 114.25, 20.0, 7), 1);
    std::string packets;
    for (const std::string& rz : s.Sent("RZ"))
        packets += DataOf(rz);
    EXPECT_NE(packets.find(Bytes({7, 8, 3, 1, 3, 0, 10, 0, 0, 0})), std::string::npos);
}

TEST(ChcOperations, OemBoardCommands)
{
    Scripted s(1, 2);
    ASSERT_EQ(s.D().Identify(), 1);
    ASSERT_EQ(s.D().GetBoardKind(), 2);
    s.receiver.Clear();
    EXPECT_EQ(s.D().SetAntenna(), 1);
    EXPECT_TRUE(s.receiver.Frames().empty());
    EXPECT_EQ(s.D().SetOutputRateCode(2), 1);
    std::string texts;
    for (const std::string& rz : s.Sent("RZ"))
        texts += DataOf(rz);
    EXPECT_NE(texts.find("log bestposb ontime 0.5\r\n"), std::string::npos);
    s.receiver.Clear();
    EXPECT_EQ(s.D().SetRoverMode(4096), 1);
    EXPECT_EQ(s.Sent("RZ").size(), 1u);
    EXPECT_TRUE(s.Sent("RM").empty());
    // The link-kind 2 correction start for a rover keeps the rover follow-up.
    s.Profile().Correction.Mode = 2;
    s.Profile().Correction.Message = 2;
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartCorrections(1, 0, nullptr), 1);
    ASSERT_EQ(s.Sent("RM").size(), 1u);
    EXPECT_EQ(DataOf(s.Sent("RM")[0]), "j");
    EXPECT_EQ(s.D().GetCorrectionState(), 2);
}

TEST(ChcKeepAlive, BumpsOnlyWhileArmedAndTheDriverGoesWhileItRuns)
{
    for (int round = 0; round < 3; ++round) {
        Scripted s;
        // Disarmed: a Bump is taken and does nothing.
        s.D().Signal(G2CHC::Bump);
        s.D().Signal(G2CHC::Bump);
        EXPECT_EQ(s.D().StartOutputs(), 1);
        ASSERT_TRUE(s.receiver.WaitFrames(1));
        // Armed: a Bump asks for output once.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (!s.D().IsKeepAliveArmed() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(s.D().IsKeepAliveArmed(), 1);
        EXPECT_EQ(s.D().KeepAliveStarts(), 0);
        s.D().Signal(G2CHC::Bump);
        ASSERT_TRUE(s.receiver.WaitFrames(2));
        while (s.D().KeepAliveStarts() < 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(s.D().KeepAliveStarts(), 1);
        // Deleted with the thread armed (and, in the last round, in an
        // exchange the receiver never answers): the destructor joins it.
        if (round == 2)
            s.D().Signal(G2CHC::Bump);
    }
}
