// The Tarvel receiver driver: correction frames, the reply parser on "@GNSS"
// replies, NMEA and binary logs, logging start statuses and the bounded
// caster wait against a scripted receiver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <cstring>
#include <thread>
#include <map>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Tarvel.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// The model code is a protected member of the driver, so this subclass lets a test choose the
// model directly instead of having the receiver report one.
class Tarvel : public G2Tarvel {
public:
    using G2Tarvel::G2Tarvel;
    void SetModel(int code) { m_modelCode = code; }
};

// "@BODY*hh" without CR LF.
std::string At(const std::string& body)
{
    // The checksum is the XOR of the body alone, with neither '@' nor '*' in it: "A" is 0x41, so
    // At("A") gives "@A*41".
    unsigned x = 0;
    // The cast matters for bytes above 0x7F: a signed char would be sign-extended and the checksum
    // would print as more than two digits.
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", x);
    return "@" + body + tail;
}

// Two digits and a space for each byte, the last one included, so an expected string must end with
// a space too.
std::string Hex(const std::string& s)
{
    std::string out;
    char two[4];
    for (unsigned char c : s) {
        std::snprintf(two, sizeof two, "%02X ", c);
        out += two;
    }
    return out;
}

// An open driver talking to a device whose replies come from the given function. Each test
// supplies that function and then inspects which commands reached the device.
struct Scripted {
    explicit Scripted(std::function<std::string(const std::string&)> answer, int model = 0x2000002)
        : responder(bench.fixture.device, std::move(answer))
    {
        bench.fixture.host.instrumentType = 4;
        // The model is set before Open so that the driver already has it while opening.
        bench.fixture.driver.SetModel(model);
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor. After a failed open the test is marked failed but runs on.
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(1024, 0);
        bench.fixture.driver.GetPort().SetTerminators("\r\n");
    }
    // Counts since the device was created and compares whole commands, so a command with a value
    // appended is a different one. Tests with several steps have to include the earlier steps in
    // the number they expect.
    int Count(const std::string& command)
    {
        int n = 0;
        for (const std::string& r : bench.fixture.device.Requests())
            n += r == command;
        return n;
    }
    // A command written without awaiting its reply reaches the receiver a
    // little later: wait for it.
    bool WaitCount(const std::string& command, int n)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (Count(command) < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The loop ends as soon as n commands are there, and equality is then required, so a
        // surplus already received fails as well as a missing one.
        return Count(command) == n;
    }
    Tarvel& Driver() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    // The order of these two members matters: bench is built first because the responder's
    // constructor takes its device, and it is destroyed last, so the device outlives the
    // responder.
    ReceiverBench<Tarvel> bench;
    Responder responder;
};

// The receiver's answer to a SET or GET, OK unless listed.
std::string Ok(const std::string& q, const std::map<std::string, std::string>& values = {})
{
    // The key is everything after "GET,". A key that is not listed answers "0", so a test lists
    // just the values it depends on.
    if (q.rfind("GET,", 0) == 0) {
        const std::string key = q.substr(4);
        auto it = values.find(key);
        return At("GNSS,GET," + key + ",OK," + (it != values.end() ? it->second : "0"));
    }
    if (q.rfind("SET,", 0) == 0) {
        // The search starts behind "SET,". "SET,EXTERNAL.BAUD,9600" splits at position 17 into the
        // key EXTERNAL.BAUD and the value 9600, and the answer repeats both before ",OK". A
        // command without a value, such as "SET,DEVICE.STARTBASE", has no second comma and must
        // not gain an empty field in its answer.
        const size_t comma = q.find(',', 4);
        const std::string key = q.substr(4, comma == std::string::npos ? std::string::npos : comma - 4);
        const std::string value = comma == std::string::npos ? "" : "," + q.substr(comma + 1);
        return At("GNSS,SET," + key + value + ",OK");
    }
    if (q == "UNLOGALL")
        return At("GNSS,UNLOGALL,OK");
    return "";
}

}  // namespace

// A frame is an 8-byte header, the payload and a 4-byte CRC, 12 bytes more than its payload. In
// the literal below, 03 00 at offset 6 is the length, low byte first, 61 62 63 is "abc" and the
// last four bytes are the CRC.
TEST(TarvelFrames, CorrectionFramesAndTheirCrc)
{
    const std::vector<std::string> abc = G2Tarvel::MakeCorrectionFrames("abc", 3);
    ASSERT_EQ(abc.size(), 1u);
    EXPECT_EQ(Hex(abc[0]), "CC 33 00 00 01 00 03 00 61 62 63 D0 98 65 CA ");
    // 70000 bytes exceed what the 16-bit length field can hold, so the stream must split into
    // 65535 and 4465 bytes.
    std::string stream(70000, '\0');
    // The odd multiplier makes each run of 256 bytes contain every byte value, zeros included. The
    // very first byte is zero, so code that treated the data as a C string would lose the stream.
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<char>((i * 7919) & 0xFF);
    const std::vector<std::string> frames = G2Tarvel::MakeCorrectionFrames(stream.data(), 70000);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 65535u + 12);
    EXPECT_EQ(frames[1].size(), 4465u + 12);
    // Unwrapping the frames gives the stream back, each CRC over its piece.
    std::string back;
    for (const std::string& f : frames) {
        const auto* b = reinterpret_cast<const unsigned char*>(f.data());
        const int n = b[6] | (b[7] << 8);
        // Fatal, because the CRC is read at 8 + n and a wrong length would take that read past the
        // end of the frame. For the second frame the length bytes are 71 11, which is 0x1171 or
        // 4465.
        ASSERT_EQ(static_cast<size_t>(n) + 12, f.size());
        // The CRC covers the payload only, from offset 8, and not the header.
        EXPECT_EQ(G2Tarvel::Crc32(b + 8, n), G2Base::GetUInt32(b, 8 + n, 0));
        back.append(f, 8, static_cast<size_t>(n));
    }
    EXPECT_EQ(back, stream);
}

TEST(TarvelParser, DegreesAndRates)
{
    // The last two digits before the decimal point are minutes and what precedes them is degrees:
    // "3330.1200" is 33 degrees and 30.12 minutes. The "00030.0" W case has zero degrees and must
    // still come out negative, an empty field reads as 0, and "4930" shows that the decimal point
    // is optional.
    const struct {
        const wchar_t* number;
        const wchar_t* hemisphere;
        double degrees;
    } cases[] = {{L"3330.1200", L"S", -(33 + 30.12 / 60)}, {L"15115.5", L"E", 151 + 15.5 / 60},
                 {L"00030.0", L"W", -0.5},                 {L"", L"N", 0.0},
                 {L"4930", L"N", 49.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(G2Tarvel::ParseDegrees(c.number, c.hemisphere), c.degrees, 1e-12) << c.number;
    // The rate codes are the powers of two from 16 to 1024, and each must survive the trip to
    // milliseconds and back. A code below that range and an interval without a code both give 0.
    for (int code = 16; code <= 1024; code *= 2)
        EXPECT_EQ(G2Tarvel::MsToLogRate(G2Tarvel::LogRateToMs(code)), code);
    EXPECT_EQ(G2Tarvel::LogRateToMs(8), 0);
    EXPECT_EQ(G2Tarvel::MsToLogRate(3000), 0);
}

TEST(TarvelParser, LinesAndBinaryLogs)
{
    ReceiverBench<Tarvel> bench;
    auto& d = bench.fixture.driver;
    // Frames go straight to the parser without opening the port. The driver's work data carries
    // over from one frame to the next, so the order of the feeds below is part of the test.
    auto feed = [&](const std::string& f) {
        d.HandleFrame(f.data(), static_cast<int>(f.size()));
        return d.Frames().back();
    };
    // The memory report after a file write.
    const ParsedFrame write = feed("WRITE FILE SUCCESSFUL 1000");
    EXPECT_EQ(write.result, 1);
    int free = 0, size = 0;
    EXPECT_EQ(d.GetFileList().GetMemoryFree(free), 1);
    EXPECT_EQ(d.GetFileList().GetMemorySize(size), 1);
    // The 1000 in the line is subtracted from the free memory, leaving 3936768, while the total
    // size stays as it is.
    EXPECT_EQ(free, 3937768 - 1000);
    EXPECT_EQ(size, 3859968);
    // A local address longer than its profile field is cut to fit.
    feed(At("GNSS,GET,NETWORK.LOCAL_IP,OK," + std::string(100, '9')));
    EXPECT_EQ(std::strlen(bench.fixture.profiles.GetActiveProfile().PPP.IPAddress), 31u);
    feed(At("GNSS,GET,DEVICE.INFO.HARDWARE_VER,OK,TVS10-2"));
    EXPECT_EQ(d.Variant(), 1);
    // A damaged reply changes nothing.
    std::string bad = At("GNSS,GET,DEVICE.SYS_MODE,OK,BASE");
    // Replaces the last checksum digit with one that is certain to differ, leaving the body
    // intact. The mode is still -1 afterwards, and the same body with its proper checksum then
    // sets it to 1, so the checksum alone made the difference.
    bad.back() = bad.back() == '0' ? '1' : '0';
    feed(bad);
    EXPECT_EQ(d.SystemMode(), -1);
    EXPECT_EQ(d.RejectedFrames(), 1);
    feed(At("GNSS,GET,DEVICE.SYS_MODE,OK,BASE"));
    EXPECT_EQ(d.SystemMode(), 1);
    feed("-GPRS- INIT OK");

    // BESTPOS: SBAS is published as code differential without an age; three
    // satellites give no solution; a bad CRC stores nothing.
    auto bestpos = [](std::uint32_t type, int used, bool good) {
        std::string h(28, '\0');
        h[0] = '\xAA', h[1] = '\x44', h[2] = '\x12', h[3] = 28, h[4] = 42, h[8] = 72;
        std::string data(72, '\0');
        data[4] = static_cast<char>(type);
        const double lat = -33.5;
        std::memcpy(&data[8], &lat, 8);
        const float age = 3.0f;
        std::memcpy(&data[56], &age, 4);
        data[65] = static_cast<char>(used);
        std::string f = h + data;
        // The CRC runs over header and data together, 28 + 72 = 100 bytes. For a damaged log its
        // lowest bit is flipped.
        std::uint32_t crc = G2Base::Crc32(reinterpret_cast<const unsigned char*>(f.data()), 100) ^ (good ? 0 : 1);
        f.append(reinterpret_cast<const char*>(&crc), 4);
        return f;
    };
    const ParsedFrame sbas = feed(bestpos(18, 9, true));
    EXPECT_EQ(sbas.work.position.solutionType, 32u);
    // The log carries an age of 3.0, so -1.0 shows that the age is deliberately withheld for SBAS.
    EXPECT_EQ(sbas.work.correction.age, -1.0);
    EXPECT_NEAR(sbas.work.position.position.latitude, -33.5, 1e-12);
    EXPECT_EQ(feed(bestpos(50, 3, true)).work.position.solutionType, 2u);
    const ParsedFrame damaged = feed(bestpos(50, 12, false));
    // The damaged log claims 12 satellites, which would give 0x8000. The 2 seen here is left from
    // the three-satellite log before it, and the last feed repeats the same log undamaged to show
    // the difference.
    EXPECT_EQ(damaged.work.position.solutionType, 2u);
    EXPECT_EQ(d.RejectedFrames(), 2);
    EXPECT_EQ(feed(bestpos(50, 12, true)).work.position.solutionType, 0x8000u);
}

TEST(TarvelOperations, LoggingStartsAndStatuses)
{
    // The answer function reads this value on each query while the test changes it between the two
    // starts; being atomic, it may be read from another thread.
    std::atomic<int> status{502};
    Scripted r([&](const std::string& q) {
        return Ok(q, {{"DEVICE.RECORD.STATUS", std::to_string(status.load())}});
    });
    EXPECT_EQ(r.Driver().StartLogging("K1", 64, 0), 1);
    EXPECT_EQ(r.Driver().CurrentLogFile(), CString(L"K1"));
    const int ms = G2Base::RateToMilliseconds(64);
    char interval[64];
    // The expected command is built from the driver's own rate table. Intervals under a second are
    // written as a frequency, so 200 ms would be "5HZ", and longer ones in whole seconds, so 5000
    // ms would be "5S".
    if (ms < 1000)
        std::snprintf(interval, sizeof interval, "SET,DEVICE.RECORD.INTERVAL,%.0fHZ", 1000.0 / ms);
    else
        std::snprintf(interval, sizeof interval, "SET,DEVICE.RECORD.INTERVAL,%dS", ms / 1000);
    EXPECT_EQ(r.Count(interval), 1);

    // Still starting after every query: the status check, then the first
    // wait and six more, and the start fails and stops the recording.
    status.store(503);
    EXPECT_EQ(r.Driver().StartLogging("K2", 64, 0), 0);
    // The count is cumulative: the first 1 is the single query of the K1 start, and the other
    // eight belong to K2.
    EXPECT_EQ(r.Count("GET,DEVICE.RECORD.STATUS"), 1 + 1 + 1 + 6);
    EXPECT_TRUE(r.WaitCount("SET,DEVICE.RECORD.STOPRECORD", 1));
    EXPECT_TRUE(r.Driver().CurrentLogFile().IsEmpty());
    EXPECT_FALSE(r.bench.fixture.host.errors.empty());
}

TEST(TarvelOperations, CasterWaitIsBounded)
{
    // The status never moves on from 400, so only the driver's own limit can end the wait. The
    // exact count below shows that it uses up all its polls and then gives up.
    Scripted r([](const std::string& q) { return Ok(q, {{"NETWORK.STATUS", "400"}}); });
    r.Profile().Correction.Mode = 8;
    EXPECT_EQ(r.Driver().ConnectModemToCaster("MP1", 2, 0), 0);
    EXPECT_EQ(r.Count("GET,NETWORK.STATUS"), G2Tarvel::kMaxStatusPolls);
}

TEST(TarvelOperations, RefusedBaseStaysAFailureOnUhf)
{
    Scripted r([](const std::string& q) {
        // Matched by prefix because the coordinates follow in the same command.
        if (q.rfind("SET,GPS.BASE.POSITION", 0) == 0)
            return At("GNSS,SET,GPS.BASE.POSITION,REPEAT,ERROR");
        // All other replies describe a receiver already in base mode on its UHF link. The driver
        // must not take that state for success: the refused position has to end the start before
        // STARTBASE is sent.
        return Ok(q, {{"DEVICE.SYS_MODE", "BASE"}, {"DEVICE.CUR_DATALINK", "UHF"}});
    });
    r.Profile().Correction.Mode = 4;
    r.Profile().Radio.Model = 0x100000;
    EXPECT_EQ(r.Driver().StartCorrections(2, 0, nullptr), 0);
    EXPECT_EQ(r.Count("SET,DEVICE.STARTBASE"), 0);
    EXPECT_EQ(r.Driver().GetCorrectionState(), 2);
}

TEST(TarvelOperations, ReferenceTimerIsJoined)
{
    Scripted r([](const std::string& q) { return Ok(q); }, 0x80010001);
    r.Profile().Correction.Mode = 2;
    EXPECT_EQ(r.Driver().SetRoverMode(2), 1);
    EXPECT_TRUE(r.Driver().ReferenceTimerRunning());
    // Stopping must leave the timer fully ended and able to start again, which the second
    // SetRoverMode checks.
    EXPECT_EQ(r.Driver().StopReferenceTimer(), 1);
    EXPECT_FALSE(r.Driver().ReferenceTimerRunning());
    EXPECT_EQ(r.Driver().SetRoverMode(2), 1);
    EXPECT_TRUE(r.Driver().ReferenceTimerRunning());  // the destructor joins it
}

namespace {

// A RINEX file's lines without those that name the run's date and input.
std::vector<std::string> RinexLines(const std::filesystem::path& file)
{
    // A file that cannot be opened gives an empty list and no error, so a caller has to check that
    // it got lines before it compares two files.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("PGM / RUN BY / DATE") == std::string::npos && line.rfind("log: ", 0) != 0)
            lines.push_back(line);
    return lines;
}

}  // namespace

TEST(TarvelFrames, RecordedRtcm3ThroughFramesDecodesAsTheOriginal)
{
    std::string all;
    if (!ReadCapture("rtcm3.2.log", all, false))
        KV_MATERIAL_SKIP(CaptureFolder() / "rtcm3.2.log");
    size_t at = 0;
    // Skips the leading lines that start with '#', so that the stream begins with the recorded
    // bytes.
    while (at < all.size() && all[at] == '#')
        at = all.find('\n', at) + 1;
    const std::string stream = all.substr(at);
    // More than 1000 bytes guarantees that the loop below makes at least two calls.
    ASSERT_GT(stream.size(), 1000u);

    // As the internet link hands it over: at most 1000 bytes a call.
    std::string back;
    // The cuts fall wherever 1000 bytes end, regardless of the RTCM message boundaries, so frames
    // may hold partial messages. Joining the payloads must still restore them.
    for (size_t i = 0; i < stream.size(); i += 1000) {
        const int n = static_cast<int>(std::min<size_t>(1000, stream.size() - i));
        for (const std::string& f : G2Tarvel::MakeCorrectionFrames(stream.data() + i, n)) {
            const auto* b = reinterpret_cast<const unsigned char*>(f.data());
            const int length = b[6] | (b[7] << 8);
            ASSERT_EQ(G2Tarvel::Crc32(b + 8, length), G2Base::GetUInt32(b, 8 + length, 0));
            back.append(f, 8, static_cast<size_t>(length));
        }
    }
    ASSERT_EQ(back, stream);

    // The process id keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kv_tarvel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto decode = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before convbin reads them.
        std::ofstream(dir / (name + ".rtcm3"), std::ios::binary) << bytes;
        // RTCM 3 observations carry no full date, so convbin is given an approximate time with
        // -tr. Both conversions use the same one, which keeps their output comparable.
        const std::string command = "convbin -r rtcm3 -tr 2024/01/01 00:00:00 -o '" + (dir / (name + ".obs")).string() +
                                    "' -n '" + (dir / (name + ".nav")).string() + "' '" +
                                    (dir / (name + ".rtcm3")).string() + "' > /dev/null 2>&1";
        return std::system(command.c_str());
    };
    const int a = decode("original", stream);
    const int b = decode("unwrapped", back);
    ASSERT_EQ(a, 0) << "convbin (rtklib) is needed: scripts/install-deps.sh installs it";
    ASSERT_EQ(b, 0);
    const std::vector<std::string> obs = RinexLines(dir / "original.obs");
    // Guards the comparison that follows, since two empty files would also be equal.
    EXPECT_GT(obs.size(), 50u);
    EXPECT_EQ(obs, RinexLines(dir / "unwrapped.obs"));
    EXPECT_EQ(RinexLines(dir / "original.nav"), RinexLines(dir / "unwrapped.nav"));
    std::filesystem::remove_all(dir);
}

TEST(TarvelParser, SatellitesReferenceStationAndGga)
{
    ReceiverBench<Tarvel> bench;
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& f) {
        d.HandleFrame(f.data(), static_cast<int>(f.size()));
        return d.Frames().back();
    };
    auto nmea = [](const std::string& body) {
        const std::string s = Sentence(body);
        return s.substr(0, s.size() - 2);
    };
    feed(At("GNSS,GET,DEVICE.INFO.HARDWARE_VER,OK,TVS20-1"));
    ASSERT_EQ(d.Variant(), 2);
    // An id from 33 to 64 in a GPS GSV is SBAS from there on, stored plus 87.
    const ParsedFrame gsv = feed(nmea("GPGSV,1,1,02,05,40,083,46,40,30,200,35"));
    ASSERT_EQ(gsv.work.satellites.GetCount(), 2);
    bool sbas = false;
    for (const G2DataSatellite& s : gsv.work.satellites.entries)
        sbas = sbas || (s.id == 127 && s.system == 32);
    EXPECT_TRUE(sbas);

    // The same header layout with message id 175 and 44 data bytes: status at offset 0, the
    // station's earth-centred coordinates in metres at 4, health at 28, station type at 32 and its
    // name at 36. The CRC covers 28 + 44 = 72 bytes.
    auto refstation = [](std::uint32_t status, std::uint32_t health) {
        std::string h(28, '\0');
        h[0] = '\xAA', h[1] = '\x44', h[2] = '\x12', h[3] = 28, h[4] = static_cast<char>(175), h[8] = 44;
        std::string data(44, '\0');
        std::memcpy(&data[0], &status, 4);
        const double xyz[3] = {-4646880.0, 2553302.0, -3534185.0};
        std::memcpy(&data[4], xyz, 24);
        std::memcpy(&data[28], &health, 4);
        const std::uint32_t type = 4;
        std::memcpy(&data[32], &type, 4);
        std::memcpy(&data[36], "AB123", 5);
        std::string f = h + data;
        const std::uint32_t crc = G2Base::Crc32(reinterpret_cast<const unsigned char*>(f.data()), 72);
        f.append(reinterpret_cast<const char*>(&crc), 4);
        return f;
    };
    const ParsedFrame unmonitored = feed(refstation(0, 6));
    EXPECT_EQ(unmonitored.work.correction.solutionModeText, CString(L"Un-monitored"));
    EXPECT_EQ(unmonitored.work.correction.format, CString(L"RTCMv3"));
    EXPECT_NEAR(unmonitored.work.correction.referencePosition.latitude, -33.87, 0.05);
    EXPECT_EQ(feed(refstation(1, 0)).work.correction.solutionModeText, CString(L"INVALID"));
    // The coordinates are the same as before, so it is the status of 1 that takes the reference
    // position away.
    EXPECT_EQ(feed(refstation(1, 0)).work.correction.HasReferencePosition(), 0);

    // Model 0x2000002 reads GGA; one with a field missing is ignored.
    d.SetModel(0x2000002);
    const std::string gga = "GPGGA,123519,3330.0000,S,15115.0000,E,4,12,0.9,45.0,M,10.0,M,3,0042";
    EXPECT_EQ(feed(nmea(gga)).work.position.solutionType, 0x8000u);
    EXPECT_NEAR(d.Frames().back().work.position.position.latitude, -33.5, 1e-12);
    // The height is the altitude of 45.0 plus the geoid separation of 10.0, less the antenna
    // height.
    EXPECT_NEAR(d.Frames().back().work.position.position.height,
                55.0 - bench.fixture.profiles.GetAntennaHeight(CGPSConfig::HeightL1), 1e-9);
    // The station id at the end is missing. Its latitude would read as -34.5, so the unchanged
    // -33.5 proves that the sentence was dropped.
    const std::string short15 = "GPGGA,123519,3430.0000,S,15115.0000,E,1,12,0.9,45.0,M,10.0,M,3";
    EXPECT_NEAR(feed(nmea(short15)).work.position.position.latitude, -33.5, 1e-12);
}

// NMEA output through the drivers' common interface: the receiver's own
// sentence order is mapped both ways, GNS is never set, a rate of 0 is off.
TEST(TarvelOperations, NmeaOutputsRoundTheReceiversOrder)
{
    Scripted r([](const std::string& q) {
        return Ok(q, {{"DEVICE.LOGLIST", "GGA:1000|GSA:0|GSV:5000|ZDA:2000|GST:1000|GLL:0|RMC:1000|VTG:0|GEDOP:0"},
                      {"EXTERNAL.BAUD", "115200"}});
    });
    G2Base& base = r.Driver();
    // ZDA, GGA, GSA, GSV, VTG, GLL, GNS, RMC, GST
    const int rates[9] = {32, 16, 0, 64, 0, 0, 16, 16, 16};
    EXPECT_EQ(base.SetNmeaOutputs(0, 2048, rates), 1);
    EXPECT_EQ(r.Count("SET,DEVICE.LOGLIST,GGA:1000|GSA:0|GSV:5000|ZDA:2000|GST:1000|GLL:0|RMC:1000|VTG:0|GEDOP:0|"
                      "GEREF:0|GESNR:0|GEVCV:0"),
              1);
    EXPECT_EQ(r.Count("SET,EXTERNAL.BAUD,9600"), 1);

    // The -1 entries would reveal a rate that the driver left unwritten. The baud rate comes from
    // the scripted reply of 115200, not from the 9600 set above, and GNS reads back as 0.
    int port = 0, baud = 0, back[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(base.GetNmeaOutputs(port, baud, back), 1);
    EXPECT_EQ(port, 2);
    EXPECT_EQ(baud, 0x20000);
    EXPECT_EQ(std::vector<int>(back, back + 9), std::vector<int>({32, 16, 0, 64, 0, 0, 0, 16, 16}));
}
