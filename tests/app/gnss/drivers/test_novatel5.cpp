// The OEM4-generation driver: generated binary and ASCII logs (good and bad
// CRC) under the three replay cuts, responses and pass-through replies, and
// operations against a scripted receiver that answers every command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include "PacketReceiver.h"
#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Novatel5.h"
#include "app/gnss/drivers/ModemControlRecord.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

class Novatel5 : public G2Novatel5 {
public:
    using G2Novatel5::G2Novatel5;
    void SetModel(int code) { m_modelCode = code; }
};

std::uint32_t Crc(const std::string& bytes)
{
    return G2Base::Crc32(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// "#NAME,port,sequence,...;data*crc" as the receiver sends it.
std::string Ascii(const std::string& name, const std::string& data, int sequence = 0, int week = 1419,
                  double seconds = 340033.0, bool goodCrc = true)
{
    char header[160];
    std::snprintf(header, sizeof header, "%s,COM1,%d,55.5,FINESTEERING,%d,%.3f,00000000,4ca6,2724;", name.c_str(),
                  sequence, week, seconds);
    const std::string body = header + data;
    char crc[16];
    std::snprintf(crc, sizeof crc, "*%08x\r\n", Crc(body) ^ (goodCrc ? 0u : 1u));
    return "#" + body + crc;
}

void Put32(std::string& s, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}
void PutDouble(std::string& s, size_t at, double d)
{
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}
void PutFloat(std::string& s, size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(s, at, v);
}

// A binary log: 28-byte header, data, CRC-32.
std::string Binary(int id, const std::string& data, int week = 1419, std::uint32_t ms = 340033500,
                   bool goodCrc = true)
{
    std::string h(28, '\0');
    h[0] = '\xAA';
    h[1] = '\x44';
    h[2] = '\x12';
    h[3] = 28;
    h[4] = static_cast<char>(id & 0xFF);
    h[5] = static_cast<char>(id >> 8);
    h[8] = static_cast<char>(data.size() & 0xFF);
    h[9] = static_cast<char>(data.size() >> 8);
    h[14] = static_cast<char>(week & 0xFF);
    h[15] = static_cast<char>(week >> 8);
    Put32(h, 16, ms);
    std::string frame = h + data;
    std::string crc(4, '\0');
    Put32(crc, 0, Crc(frame) ^ (goodCrc ? 0u : 0x100u));
    return frame + crc;
}

std::string BestPosData(std::uint32_t status, std::uint32_t type, int used, double lat = -33.5, double lon = 151.25,
                        double h = 45.0)
{
    std::string d(72, '\0');
    Put32(d, 0, status);
    Put32(d, 4, type);
    PutDouble(d, 8, lat);
    PutDouble(d, 16, lon);
    PutDouble(d, 24, h);
    PutFloat(d, 40, 0.011f);
    PutFloat(d, 44, 0.012f);
    PutFloat(d, 48, 0.025f);
    PutFloat(d, 56, 2.0f);
    d[64] = 14;
    d[65] = static_cast<char>(used);
    return d;
}

std::string BestPosA(const std::string& status, const std::string& type, int used, bool goodCrc = true)
{
    return Ascii("BESTPOSA",
                 status + "," + type +
                     ",51.11637873403,-114.03825114994,1064.5,-16.27,WGS84,0.0100,0.0092,0.0210,\"AAAA\",1.000,"
                     "0.000,12," +
                     std::to_string(used) + ",12,12,0,0,0,3",
                 0, 1419, 340033.0, goodCrc);
}

double GpsDate(int week, double seconds) { return G2Base::GpsWeekToDateTime(week, seconds); }

struct Scripted {
    explicit Scripted(std::function<std::string(const std::string&)> answer, int model = 0x800001)
        : responder(bench.fixture.device, std::move(answer))
    {
        bench.fixture.host.instrumentType = 4;
        bench.fixture.driver.SetModel(model);
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(128, 0);
    }
    std::vector<std::string> Sent() { return bench.fixture.device.Requests(); }
    Novatel5& Driver() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    ReceiverBench<Novatel5> bench;
    Responder responder;
};

// Every command acknowledged as the receiver does; what is passed to a
// device behind a port ("send", "sendhex") is answered by that device.
std::string AlwaysOk(const std::string& q)
{
    if (q.rfind("send", 0) == 0)
        return "<OK\r\n" + Ascii("PASSCOM2A", "2,OK");
    return "<OK";
}

std::vector<ParsedFrame> Starting(const std::vector<ParsedFrame>& frames, const std::string& prefix)
{
    std::vector<ParsedFrame> out;
    for (const ParsedFrame& f : frames)
        if (f.frame.rfind(prefix, 0) == 0)
            out.push_back(f);
    return out;
}

}  // namespace

TEST(Novatel5Parser, GeneratedLogsUnderEveryCut)
{
    const std::vector<std::string> lines = {
        Binary(42, BestPosData(13, 50, 12)),                          // integrity warning, narrow int: fixed
        Binary(42, BestPosData(0, 50, 3)),                            // three satellites: no solution
        Binary(42, BestPosData(0, 17, 9, 10.0), 1419, 1, false),      // bad CRC: nothing stored
        Binary(42, BestPosData(1, 50, 12)),                           // insufficient observations
        BestPosA("SOL_COMPUTED", "NARROW_FLOAT", 12),                 // float
        BestPosA("SOL_COMPUTED", "NARROW_INT", 12, false),            // bad CRC: nothing stored
        Ascii("PSRDOPA", "9999.0,9999.0,9999.0,9999.0,9999.0,10.0,2,5,7"),
        Binary(174, std::string(12, '\0')),
        Ascii("BSLNXYZA", "SOL_COMPUTED,NARROW_INT,1.5,-2.5,3.25,0.01,0.02,0.03,\"0\",12,12,12,12,0,0,0,0"),
        "[COM1]<OK\r\n",
        Ascii("DIRENTA", "\"A.GPS\",2048,0,20240615,93045", 2),
        Ascii("DIRENTA", "\"B.GPS\",4096,0,20240616,101500", 1),
        Ascii("DIRENTA", "\"C.GPS\",8192,0,20240617,235959", 0, 1419, 340033.0, false),
        Ascii("DIRENTA", "\"C.GPS\",8192,0,20240617,235959", 0),
    };
    std::string plain;
    for (const std::string& l : lines)
        plain += l;
    for (const std::string& stream : {plain, WithGarbageBetween(lines, 9)})
        for (Cut cut : kAllCuts) {
            ReceiverBench<Novatel5> bench;
            ASSERT_TRUE(bench.Open());
            bench.fixture.driver.GetPort().SetFrameMode(128, 0);
            bench.Replay(stream, cut, 17);
            ASSERT_TRUE(bench.Drain()) << CutName(cut);
            const std::vector<ParsedFrame> frames = bench.Frames();
            const auto binary = Starting(frames, "\xAA\x44\x12");
            ASSERT_EQ(binary.size(), 5u) << CutName(cut);
            EXPECT_EQ(binary[0].work.position.solutionType, 32768u) << CutName(cut);
            EXPECT_NEAR(binary[0].work.position.position.latitude, -33.5, 1e-12);
            EXPECT_NEAR(binary[0].work.position.position.longitude, 151.25, 1e-12);
            EXPECT_NEAR(binary[0].work.position.position.sdHeight, 0.025, 1e-6);
            EXPECT_EQ(binary[0].work.satellites.satellitesUsed, 12);
            EXPECT_NEAR(binary[0].work.correction.age, 2.0, 1e-9);
            EXPECT_NEAR(binary[0].work.position.time, GpsDate(1419, 340033.0), 1e-9);
            EXPECT_EQ(binary[1].work.position.solutionType, 2u);
            // The damaged log left the position as the good one before it.
            EXPECT_EQ(binary[2].work.position.solutionType, 2u);
            EXPECT_NEAR(binary[2].work.position.position.latitude, -33.5, 1e-12);
            EXPECT_EQ(binary[3].work.position.solutionType, 2u);

            const auto best = Starting(frames, "#BESTPOSA");
            ASSERT_EQ(best.size(), 2u) << CutName(cut);
            EXPECT_EQ(best[0].work.position.solutionType, 2048u);
            EXPECT_NEAR(best[0].work.position.position.latitude, 51.11637873403, 1e-12);
            EXPECT_NEAR(best[0].work.position.position.height, 1064.5, 1e-9);
            EXPECT_EQ(best[1].work.position.solutionType, 2048u) << "a bad CRC stores nothing";
            EXPECT_EQ(best[1].result, 0);

            const auto dop = Starting(frames, "#PSRDOPA");
            ASSERT_EQ(dop.size(), 1u);
            EXPECT_EQ(dop[0].work.satellites.pdop, 0.0);
            EXPECT_EQ(dop[0].work.satellites.hdop, 0.0);
            const auto line = Starting(frames, "#BSLNXYZA");
            ASSERT_EQ(line.size(), 1u);
            EXPECT_DOUBLE_EQ(line[0].work.position.vector[0], 1.5);
            EXPECT_DOUBLE_EQ(line[0].work.position.vector[1], -2.5);
            EXPECT_DOUBLE_EQ(line[0].work.position.vector[2], 3.25);
            EXPECT_NEAR(line[0].work.position.covariance[8], 0.0009, 1e-12);
            EXPECT_EQ(line[0].work.position.covariance[1], 0.0);
            EXPECT_EQ(bench.fixture.driver.RejectedFrames(), 3) << CutName(cut);
            // Three listed files, the damaged entry not among them; a
            // response without a command waiting completes nothing.
            EXPECT_EQ(bench.fixture.driver.GetFileList().GetCount(), 3) << CutName(cut);
            const auto ok = Starting(frames, "[COM1]<OK");
            ASSERT_EQ(ok.size(), 1u) << CutName(cut);
            EXPECT_EQ(ok[0].result, 0);
        }
}

TEST(Novatel5Parser, HostileFrames)
{
    ReceiverBench<Novatel5> bench;
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& f) {
        std::string s = f;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        d.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        return d.Frames().back();
    };
    // A binary log whose length field runs past the frame, or cut short.
    std::string good = Binary(42, BestPosData(0, 50, 12));
    std::string lying = good;
    lying[8] = 100;
    EXPECT_EQ(feed(lying).work.position.solutionType, 2u);
    EXPECT_EQ(feed(good.substr(0, 40)).work.position.solutionType, 2u);
    // A PSRDOP shorter than its fields.
    EXPECT_EQ(feed(Binary(174, std::string(6, '\0'))).result, 0);
    // ASCII logs without their CRC, with a short one, with 22 fields.
    const std::string best = BestPosA("SOL_COMPUTED", "NARROW_INT", 12);
    EXPECT_EQ(feed(best.substr(0, best.find('*'))).work.position.solutionType, 2u);
    EXPECT_EQ(feed(best.substr(0, best.size() - 4)).work.position.solutionType, 2u);
    EXPECT_EQ(feed(Ascii("BESTPOSA", "SOL_COMPUTED,NARROW_INT,1,2,3,4,WGS84,1,1,1,\"0\",1,0,12,12,12,12,0,0,0"))
                  .work.position.solutionType,
              2u);
    EXPECT_EQ(feed(best).work.position.solutionType, 32768u);
    // An NMEA sentence with a wrong checksum changes no satellite list.
    EXPECT_EQ(feed(BadChecksum("GPGSA,A,3,01,02,03,,,,,,,,,,1.5,0.9,1.2")).result, 0);
    EXPECT_TRUE(d.UsedSatellites().empty());
    // A used list stays bounded whatever a receiver repeats.
    for (int i = 0; i < 20; ++i)
        feed(Sentence("GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.5,0.9,1.2"));
    EXPECT_EQ(static_cast<int>(d.UsedSatellites().size()), G2Novatel5::kMaxUsed);
    // Huge counts do not read outside the line.
    EXPECT_EQ(feed(Ascii("VERSIONA", "99999999,GPSCARD")).result, 0);
    EXPECT_EQ(feed(Ascii("PORTSTATSA", "2147483647,COM1,1,2")).result, 1);
    EXPECT_EQ(feed(Ascii("OMNIVISA", "TRUE,2147483647,1")).result, 1);
}

TEST(Novatel5Parser, SatellitesLBandAndVersion)
{
    ReceiverBench<Novatel5> bench;
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& f) {
        std::string s = f;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        d.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        return d.Frames().back();
    };
    // GPS and GLONASS: the second GNGSA completes, GPGSV 2 of 2 finishes
    // nothing, the GLGSV finishes the list.
    EXPECT_EQ(feed(Sentence("GNGSA,A,3,05,07,,,,,,,,,,,1.5,0.9,1.2")).result, 0);
    EXPECT_EQ(feed(Sentence("GNGSA,A,3,66,,,,,,,,,,,,1.5,0.9,1.2")).result, 1);
    EXPECT_EQ(feed(Sentence("GPGSV,2,1,05,05,40,083,46,07,17,308,41,09,07,344,39,13,50,114,44")).result, 0);
    EXPECT_EQ(feed(Sentence("GPGSV,2,2,05,30,10,020,30")).result, 0);
    const ParsedFrame last = feed(Sentence("GLGSV,1,1,01,66,45,100,40"));
    EXPECT_EQ(last.result, 1);
    EXPECT_EQ(last.status, 0);
    ASSERT_EQ(last.work.satellites.GetCount(), 6);
    int used = 0;
    for (const G2DataSatellite& s : last.work.satellites.entries)
        used += s.used;
    EXPECT_EQ(used, 3);

    const ParsedFrame stat = feed(Ascii("LBANDSTATA", "1557855.0,43.8,0.0,0,82,0000,0,0,0,0001,0011"));
    EXPECT_EQ(stat.work.lband.lockText, CString(L"Tracking - Locked"));
    EXPECT_EQ(stat.work.lband.statusTexts[1], CString(L"Expired"));
    EXPECT_EQ(stat.work.lband.thirdText, CString(L"Not Enabled"));
    EXPECT_EQ(feed(Ascii("LBANDSTATA", "1.0,1.0,0.0,0,8082,8001")).work.lband.lockText, CString(L"Error"));

    const ParsedFrame version = feed(Ascii(
        "VERSIONA", "2,GPSCARD,\"G2SB0G\",\"DAB07170027\",\"OEMV2-1.00\",\"3.000A19\",\"3.000B9\",\"2006/Feb/ 9\","
                    "\"17:14:33\",ENCLOSURE,\"\",\"NMJC05420025\",\"\",\"\",\"\",\"\",\"\""));
    EXPECT_EQ(version.result, 1);
    EXPECT_EQ(version.work.hardware.infoTexts[1], CString(L"3.000A19"));
    EXPECT_EQ(version.work.hardware.infoTexts[0], CString(L"NMJC05420025"));

    EXPECT_NEAR(G2Novatel5::MakeFileDate(L"20240615", L"93045"), *FrameworkDateTime(2024, 6, 15, 9, 30, 45), 1e-9);
    EXPECT_EQ(G2Novatel5::MakeFileDate(L"20240231", L"0"), G2DataStatistics::kGpsEpoch);
}

TEST(Novatel5Operations, ResponsesListingAndPassThrough)
{
    const std::string a = "TCP Connection request succ";
    Scripted r([&](const std::string& q) -> std::string {
        if (q == "interfacemode com2 rtcm novatel")
            return "[COM1]<OK";
        if (q == "log versiona once")
            return "<OK\r\n" + Ascii("VERSIONA", "0");
        if (q == "log direnta once")
            return "<OK\r\n" + Ascii("DIRENTAA", "\"A.GPS\",2048,0,20240615,93045", 2) +
                   Ascii("DIRENTA", "\"B.GPS\",4096,0,20240616,101500", 2) +
                   Ascii("DIRENTA", "\"C.GPS\",8192,0,20240617,235959", 1) +
                   Ascii("DIRENTA", "\"D.GPS\",1024,0,20240618,000001", 0);
        if (q == "log filechannela once")
            return "<OK\r\n" + Ascii("FILECHANNELA", "1048576,1,1,2097152,0,0,0,0,0,0,\"D.GPS\"");
        if (q == "send com2 hello")
            return "<OK\r\n" + Ascii("PASSCOM2A", "27," + a) + Ascii("PASSCOM2A", "6,eeded!");
        if (q == "del all")
            return "<ERROR:Invalid";
        if (q == "send com2 split")
            return "<OK\r\n" + Ascii("PASSCOM2A", "1,O") + Ascii("PASSCOM2A", "1,K");
        return "<OK";
    });
    EXPECT_EQ(r.Driver().SendLine("interfacemode com2 rtcm novatel"), 0);
    EXPECT_EQ(r.Driver().SendLine("log versiona once"), 0);
    const auto oks = Starting(r.bench.Frames(), "<OK");
    ASSERT_FALSE(oks.empty());
    EXPECT_EQ(oks.back().result, 0) << "a log request waits for its log";
    EXPECT_EQ(r.Driver().DeleteLogFiles(), 0);

    EXPECT_EQ(r.Driver().ListLogFiles(), 1);
    // "DIRENTAA" is no listing log; three entries, the last with sequence 0.
    EXPECT_EQ(r.Driver().GetFileList().GetCount(), 3);
    CString current;
    EXPECT_EQ(r.Driver().GetCurrentLogFile(current), 1);
    EXPECT_EQ(current, CString(L"D.GPS"));
    int free = 0;
    EXPECT_EQ(r.Driver().GetFileList().GetMemoryFree(free), 1);
    EXPECT_EQ(free, 1024);

    EXPECT_EQ(r.Driver().SendLine("send com2 hello"), 0);
    const auto pass = Starting(r.bench.Frames(), "#PASSCOM2A");
    ASSERT_EQ(pass.size(), 2u);
    EXPECT_EQ(pass[0].result, 0);
    EXPECT_EQ(pass[1].result, 1);
    EXPECT_EQ(pass[1].status, 0);

    // Only a whole "OK" is the device's answer: split over two logs it is
    // not, and the command runs out of time.
    int split = -1;
    std::thread sender([&] { split = r.Driver().SendLine("send com2 split"); });
    const bool seen =
        r.bench.fixture.driver.WaitFrame("#PASSCOM2A,COM1,0,55.5,FINESTEERING,1419,340033.000,00000000,4ca6,2724;1,K");
    const ULONGLONG start = r.bench.fixture.env.Now();
    const bool timedOut = r.bench.fixture.TimeOut(start, 5000);
    if (!timedOut)
        r.bench.fixture.env.Advance(60000);  // the sender always ends and is joined
    sender.join();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(split, 2);
}

TEST(Novatel5Operations, OutputNestingAndSetUp)
{
    Scripted r(AlwaysOk);
    auto& d = r.Driver();
    d.StopOutputs();
    d.StopOutputs();
    d.StartOutputs();
    EXPECT_EQ(d.OutputNesting(), 1);
    auto logs = [&] {
        int n = 0;
        for (const std::string& s : r.Sent())
            n += s.rfind("log bestposa", 0) == 0;
        return n;
    };
    EXPECT_EQ(logs(), 0);
    d.StartOutputs();
    EXPECT_EQ(logs(), 1);
    EXPECT_EQ(d.OutputNesting(), 0);
    EXPECT_EQ(d.SetDynamicsMode(1, 0), 0);

    G2DataPosGeod seed;
    seed.latitude = -33.5;
    seed.longitude = 151.25;
    seed.height = 10.0;
    const double antenna = r.bench.fixture.profiles.GetAntennaHeight(CGPSConfig::HeightL1);
    EXPECT_EQ(d.SetSeed(seed), 1);
    EXPECT_DOUBLE_EQ(seed.height, 10.0 + antenna);

    EXPECT_EQ(d.StartLogging("K1.GPS", 16, 0), 1);
    EXPECT_EQ(r.Sent().back(), "groupuse start kestrova file \"K1.GPS\"");
}

TEST(Novatel5Operations, StartLoggingReportsARefusedGroup)
{
    Scripted r([](const std::string& q) { return q.rfind("groupuse start", 0) == 0 ? "<ERROR:Full" : "<OK"; });
    EXPECT_EQ(r.Driver().StartLogging("K1.GPS", 16, 0), 0);
}

TEST(Novatel5Operations, GenericRoverAndBaseCommands)
{
    Scripted r(AlwaysOk);
    structProfileG2& p = r.Profile();
    p.Correction.Mode = 2;
    p.Correction.Port.m_port = 1;
    p.Correction.Port.m_baud = 9600;
    p.Correction.Message = 2;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    std::vector<std::string> sent = r.Sent();
    const std::vector<std::string> expected = {
        "unlogall thisport",      "com com2 9600 n 8 1 n off on",
        "interfacemode com2 novatel novatel",
        "unlogall thisport",      "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
        "rtkbaseline unknown",    "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"",
        "psrdiffsource auto \"any\"", "interfacemode com2 rtcmv3 novatel", "unlog com2 gpgga",
        "log psrdopa ontime 1.0", "log bslnxyza ontime 1.0", "log bestposa ontime 1.0"};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(r.Driver().GetCorrectionState(), 2);
    EXPECT_EQ(r.Driver().OutputNesting(), 0);

    // The responder counts requests: they are never cleared, only marked.
    size_t mark = r.Sent().size();
    EXPECT_EQ(r.Driver().StartBaseAt(-33.5, 151.25, 10.0, 7), 1);
    sent = r.Sent();
    sent.erase(sent.begin(), sent.begin() + static_cast<long>(mark));
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[1].rfind("fix position -33.5000000000 151.2500000000 ", 0), 0u) << sent[1];
    EXPECT_EQ(sent[sent.size() - 4], "log com2 rtcm1012 ontime 1");

    // Radio channel 10 through the pass-through: each frame after the
    // escape sums to 0 modulo 256.
    mark = r.Sent().size();
    p.Correction.Mode = 4;
    p.Radio.Model = 4;
    p.Radio.Channel = 10;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    bool found = false;
    sent = r.Sent();
    for (size_t i = mark; i < sent.size(); ++i)
        found = found || sent[i] == "sendhex com2 4 01030AF2";
    EXPECT_TRUE(found);
}

TEST(Novatel5Operations, ControlRecordsAsHex)
{
    Scripted r(AlwaysOk);
    r.Driver().SetCorrectionPort("com3");
    ModemControlRecord close;
    close.MakeClose();
    EXPECT_EQ(r.Driver().SendHex(close), 0);
    EXPECT_EQ(r.Sent().back(), "sendhex com3 20 bb88331105000000" + std::string(24, '0'));
    ModemControlRecord big;
    const std::string data(990, 'x');
    big.MakeData(data.data(), static_cast<int>(data.size()));
    const size_t before = r.Sent().size();
    EXPECT_EQ(r.Driver().SendHex(big), 1) << "a record whose hex would be cut is refused";
    EXPECT_EQ(r.Sent().size(), before);
}

namespace {

// "sendhex port n hex" of a control record, as the driver writes it.
std::string HexCommand(const std::string& port, const ModemControlRecord& record)
{
    std::vector<unsigned char> bytes = record.Head();
    bytes.insert(bytes.end(), record.GetData().begin(), record.GetData().end());
    std::string hex;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return "sendhex " + port + " " + std::to_string(bytes.size()) + " " + hex;
}

// The commands from the first that equals `from`, `count` of them.
std::vector<std::string> From(const std::vector<std::string>& sent, const std::string& from, size_t count)
{
    for (size_t i = 0; i < sent.size(); ++i)
        if (sent[i] == from)
            return std::vector<std::string>(sent.begin() + static_cast<long>(i),
                                            sent.begin() + static_cast<long>(std::min(sent.size(), i + count)));
    return {};
}

}  // namespace

// The receiver with its own cellular modem: the modem is closed, attached to
// the network, then connected by TCP or given the caster's address, each as
// a control record passed through the correction port.
TEST(Novatel5Operations, ReceiverModemConnectsThroughControlRecords)
{
    for (int mobileMode : {4, 8}) {
        SCOPED_TRACE(mobileMode);
        Scripted r(AlwaysOk, 0x1000002);
        structProfileG2& p = r.Profile();
        p.Correction.Mode = 8;
        p.Correction.Port.m_port = 1;
        p.Correction.Port.m_baud = 115200;
        p.Correction.Message = 2;
        p.Mobile.Mode = mobileMode;
        std::strcpy(p.GSM.Username, "gsmuser");
        std::strcpy(p.GSM.Password, "gsmpass");
        std::strcpy(p.GSM.APN, "apn.example");
        std::strcpy(p.Network.IPAddress, "10.1.2.3");
        p.Network.Port = 9000;
        std::strcpy(p.Network.Username, "netuser");
        std::strcpy(p.Network.Password, "netpass");
        p.Network.NMEA = 1;
        std::strcpy(p.NTRIP.IPAddress, "caster.example");
        p.NTRIP.Port = 2101;
        EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);

        ModemControlRecord close, attach, connect;
        close.MakeClose();
        attach.MakeGprsAttach("gsmuser", "gsmpass", "apn.example", 0);
        std::vector<std::string> expected = {"log passcom2a onnew", "appcontrol USERGPIO 1 0",
                                             HexCommand("com2", close), HexCommand("com2", attach)};
        if (mobileMode == 4) {
            connect.MakeTcpConnect("netuser", "netpass", "10.1.2.3", 9000, "");
            expected.push_back(HexCommand("com2", connect));
            expected.push_back("log com2 gpgga ontime 5");
        } else {
            connect.MakeSocketAddress("caster.example", 2101);
            expected.push_back(HexCommand("com2", connect));
        }
        expected.push_back("unlog passcom2a");
        EXPECT_EQ(From(r.Sent(), "log passcom2a onnew", expected.size()), expected);
        EXPECT_EQ(r.Driver().OutputNesting(), 0);
    }

    // A network that refuses the attach stops there: no connection is tried
    // and the corrections do not start.
    ModemControlRecord attach;
    attach.MakeGprsAttach("", "", "", 0);
    const std::string refused = HexCommand("com2", attach);
    Scripted r([&](const std::string& q) { return q == refused ? std::string("<ERROR:Refused") : AlwaysOk(q); },
               0x1000002);
    r.Profile().Correction.Mode = 8;
    r.Profile().Correction.Port.m_port = 1;
    r.Profile().Mobile.Mode = 4;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 0);
    const std::vector<std::string> sent = r.Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), refused), sent.end());
    for (const std::string& s : sent)
        EXPECT_NE(s.rfind("log com2 gpgga", 0), 0u) << "nothing is connected after a refused attach";
}

// --- The receiver with an internal modem (model 0x20001) and the receivers
// with a BREVIK modem: command lines in modem packets, modem frames ---

namespace {

std::string CheckedByXor(std::string bytes)
{
    unsigned char x = 0;
    for (char c : bytes)
        x ^= static_cast<unsigned char>(c);
    return bytes + static_cast<char>(x);
}

// 0x5E, code, its complement, length, data, XOR of all before.
std::string ModemPacket(int code, const std::string& data)
{
    std::string p = {'\x5E', static_cast<char>(code), static_cast<char>(255 - code), static_cast<char>(data.size())};
    return CheckedByXor(p + data);
}

// '$', code, its complement, length, 0, data, XOR of all before.
std::string ModemFrame(char code, const std::string& data)
{
    std::string f = {'$', code, static_cast<char>(255 - static_cast<unsigned char>(code)),
                     static_cast<char>(data.size()), '\0'};
    return CheckedByXor(f + data);
}

// Modem packets, '$' modem frames and CR LF command lines.
FrameCutter ModemCutter()
{
    FrameCutter packets = PacketCutter();
    return [packets](const std::string& s, size_t at) -> int {
        if (s[at] != '$')
            return packets(s, at);
        if (at + 4 > s.size())
            return 0;
        const int n = static_cast<unsigned char>(s[at + 3]) + 6;
        return at + static_cast<size_t>(n) <= s.size() ? n : 0;
    };
}

// The receiver: a line in packet 11 or a plain line is acknowledged with
// "<OK"; any other packet is answered by an empty packet of its code (code 50
// by the "sent" byte 0); the two identity frames by their sentences, any other
// frame by its echo.
struct ModemScripted {
    explicit ModemScripted(int model, UINT instrument = 4)
        : receiver(bench.fixture.device, [this](const std::string& f) { return Answer(f); }, ModemCutter())
    {
        bench.fixture.host.instrumentType = instrument;
        bench.fixture.driver.SetModel(model);
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(128, 0);
    }
    std::string Answer(const std::string& f)
    {
        if (f[0] == '\x5E') {
            const int code = static_cast<unsigned char>(f[1]);
            if (code == 11)
                return "<OK\r\n";
            return ModemPacket(code, code == 50 ? std::string(1, '\0') : std::string());
        }
        if (f[0] == '$') {
            if (f[1] == '4')
                return "$GPXXX,SNR-77123,x3,FW2.40,x5,x6,BAT7,HW1.1,x9," + workMode + "\r";
            if (f[1] == '>')
                return "$GPYYY,87\r";
            return f;
        }
        return "<OK\r\n";
    }
    std::vector<std::string> Frames() { return receiver.Frames(); }
    // The frames from the first that equals `first`.
    std::vector<std::string> FramesFrom(const std::string& first)
    {
        const std::vector<std::string> all = Frames();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == first)
                return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
        return {};
    }
    Novatel5& D() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    std::string workMode = "ROVER";
    ReceiverBench<Novatel5> bench;
    PacketReceiver receiver;
};

std::string Line11(const std::string& line) { return ModemPacket(11, line + "\r\n"); }

}  // namespace

TEST(Novatel5InternalModem, CommandLinesTravelInPacketEleven)
{
    ModemScripted r(0x20001);
    EXPECT_EQ(r.D().SendLine("ecutoff 10"), 0);
    ASSERT_FALSE(r.Frames().empty());
    EXPECT_EQ(r.Frames().back(), Line11("ecutoff 10"));
    // A line that does not fit one packet (255 data bytes) is refused whole,
    // never sent cut.
    const size_t before = r.Frames().size();
    EXPECT_EQ(r.D().SendLine(std::string(254, 'x').c_str()), 1);
    EXPECT_EQ(r.D().SendLine(std::string(253, 'y').c_str()), 0) << "253 + CR LF is exactly 255";
    const std::vector<std::string> frames = r.Frames();
    ASSERT_EQ(frames.size(), before + 1);
    EXPECT_EQ(frames.back(), Line11(std::string(253, 'y')));
}

TEST(Novatel5InternalModem, BaseStartSendsThePositionPacketAndRestartsTheOutputs)
{
    ModemScripted r(0x20001, 16);
    structProfileG2& p = r.Profile();
    p.Correction.Message = 2;
    p.Correction.Port.m_port = 1;
    p.Correction.Mode = 4;
    const double antenna = r.bench.fixture.profiles.GetAntennaHeight(CGPSConfig::HeightL1);
    EXPECT_EQ(r.D().StartBaseAt(-33.5, 151.25, 10.0, 7), 1);
    char position[80];
    std::snprintf(position, sizeof position, "%.8f %.8f %.3f", -33.5, 151.25, 10.0 + antenna);
    const std::string text(position);
    const std::string positionData =
        std::string{'\x01', '\x07', static_cast<char>(text.size() + 1)} + text + std::string(1, '\0');
    const std::vector<std::string> expected = {
        Line11("unlogall thisport"),       ModemPacket(114, positionData),
        ModemPacket(8, std::string(1, static_cast<char>(129))),  // port 1, radio
        Line11("log psrdopb ontime 1.0"), Line11("log bslnxyzb ontime 1.0"), Line11("log bestposb ontime 1.0")};
    EXPECT_EQ(r.FramesFrom(Line11("unlogall thisport")), expected);
    EXPECT_EQ(r.D().OutputNesting(), 0) << "the outputs run again after the base start";

    // Stopping: the reference output off, both modem powers off, outputs on.
    const size_t mark = r.Frames().size();
    EXPECT_EQ(r.D().StopCorrections(), 1);
    std::vector<std::string> stop = r.Frames();
    stop.erase(stop.begin(), stop.begin() + static_cast<long>(mark));
    const std::vector<std::string> expectedStop = {
        Line11("unlogall thisport"),       ModemPacket(8, std::string(1, '\0')),
        ModemPacket(25, std::string(1, '\0')), ModemPacket(24, std::string(1, '\0')),
        Line11("log psrdopb ontime 1.0"), Line11("log bslnxyzb ontime 1.0"), Line11("log bestposb ontime 1.0")};
    EXPECT_EQ(stop, expectedStop);
    EXPECT_EQ(r.D().OutputNesting(), 0);
    EXPECT_EQ(r.D().GetCorrectionState(), 0);
}

TEST(Novatel5InternalModem, SourcetableThroughTheModemPackets)
{
    ModemScripted r(0x20001);
    structProfileG2& p = r.Profile();
    p.Correction.Mode = 8;
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "u");
    std::strcpy(p.NTRIP.Password, "pw");
    EXPECT_EQ(r.D().RequestSourcetable(0), 1);
    // 0, then each text after its length byte, the port big-endian.
    const std::string request = std::string(1, '\0') + "\x0E" "caster.example" +
                                std::string{static_cast<char>(2101 >> 8), static_cast<char>(2101 & 0xFF)} +
                                "\x01" "u" "\x02" "pw";
    const std::vector<std::string> expected = {Line11("unlogall thisport"), ModemPacket(53, ""),
                                               ModemPacket(8, std::string(1, '\0')), ModemPacket(50, request),
                                               Line11("log psrdopb ontime 1.0"), Line11("log bslnxyzb ontime 1.0"),
                                               Line11("log bestposb ontime 1.0")};
    EXPECT_EQ(r.FramesFrom(Line11("unlogall thisport")), expected);
    EXPECT_EQ(r.D().OutputNesting(), 0);
}

TEST(Novatel5BrevikModem, IdentityFramesAndRoverSetUp)
{
    for (int model : {0x30010, 0x2000001}) {
        SCOPED_TRACE(model);
        ModemScripted r(model);
        EXPECT_EQ(r.D().QueryReceiverInfo(), 1);
        const std::vector<std::string> expected = {"unlogall thisport\r\n", ModemFrame('4', ""), ModemFrame('>', ""),
                                                   "log psrdopa ontime 1.0\r\n", "log bslnxyza ontime 1.0\r\n",
                                                   "log bestposa ontime 1.0\r\n"};
        EXPECT_EQ(r.FramesFrom("unlogall thisport\r\n"), expected);
        G2Data d;
        r.D().GetData(d);
        EXPECT_EQ(d.hardware.infoTexts[0], CString(L"77123")) << "the serial number after its prefix";
        EXPECT_EQ(d.hardware.infoTexts[1], CString(L"FW2.40"));
        EXPECT_EQ(d.hardware.infoTexts[2], CString(L"HW1.1"));
        EXPECT_EQ(d.hardware.infoTexts[3], CString(L"ROVER"));
        EXPECT_EQ(d.hardware.infoTexts[4], CString(L"BAT7"));
        EXPECT_EQ(d.hardware.powerTexts[0], CString(L"87%"));

        // The rover set-up is the generic one without the port's NMEA output.
        r.D().SetCorrectionPort("com2");
        const size_t mark = r.Frames().size();
        EXPECT_EQ(r.D().SetRoverMode(2), 1);
        std::vector<std::string> sent = r.Frames();
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(mark));
        const std::vector<std::string> rover = {
            "unlogall thisport\r\n",      "fix none\r\n",
            "dgpstimeout 10\r\n",         "rtktimeout 10\r\n",
            "rtksolution auto\r\n",       "rtkbaseline unknown\r\n",
            "rtkdynamics dynamic\r\n",    "rtknetwork auto\r\n",
            "rtksource auto \"any\"\r\n", "psrdiffsource auto \"any\"\r\n",
            "interfacemode com2 rtcmv3 novatel\r\n", "log psrdopa ontime 1.0\r\n",
            "log bslnxyza ontime 1.0\r\n", "log bestposa ontime 1.0\r\n"};
        EXPECT_EQ(sent, rover);
        EXPECT_EQ(r.D().OutputNesting(), 0);
    }
}
