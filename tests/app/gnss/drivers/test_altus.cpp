// The Altus driver's SBF decoding: generated blocks under the three replay
// cuts, damaged and short blocks dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "ReceiverBench.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// CRC-16/XMODEM (polynomial 0x1021, initial value 0), written out bit by bit
// from its definition: the published check value of "123456789" is 0x31C3.
std::uint16_t Xmodem(const std::string& bytes)
{
    // The register sits in 32 bits and is masked back to 16 at each shift. The bit leaving the top
    // is compared with the incoming message bit, so the polynomial is applied without running
    // sixteen extra zero bits through at the end.
    std::uint32_t crc = 0;
    for (unsigned char c : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = (crc & 0x8000u) != 0;
            const bool in = ((c >> bit) & 1u) != 0;
            crc = (crc << 1) & 0xFFFFu;
            if (top != in)
                crc ^= 0x1021u;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

// An SBF block of id and size bytes; fields put with the setters.
struct Block {
    // The buffer starts as zeros, so a field no setter touches reads as 0. Bytes 0-1 hold the sync
    // characters, 2-3 the CRC, 4-5 the id and 6-7 the length. The size given here is also what the
    // length field announces.
    Block(int id, int size) : b(static_cast<size_t>(size), '\0')
    {
        b[0] = '$', b[1] = '@';
        U16(4, static_cast<unsigned>(id));
        U16(6, static_cast<unsigned>(size));
    }
    void U8(int at, unsigned v) { b[static_cast<size_t>(at)] = static_cast<char>(v); }
    // Low byte first: id 4007 is 0x0FA7 and is stored as A7 0F. Bits above the sixteenth are
    // dropped.
    void U16(int at, unsigned v)
    {
        U8(at, v & 0xFF);
        U8(at + 1, (v >> 8) & 0xFF);
    }
    void U32(int at, std::uint32_t v)
    {
        U16(at, v & 0xFFFF);
        U16(at + 2, v >> 16);
    }
    // memcpy because an offset need not be aligned for the type. The bytes go in host order, which
    // agrees with U16 and U32 on a little-endian host.
    void F4(int at, float v) { std::memcpy(&b[static_cast<size_t>(at)], &v, 4); }
    void F8(int at, double v) { std::memcpy(&b[static_cast<size_t>(at)], &v, 8); }
    // The block with its CRC (damage added to it).
    std::string Bytes(int damage = 0)
    {
        // The CRC runs from byte 4 to the end, leaving out the sync characters and the CRC field
        // itself, so calling this twice gives the same bytes. It must come after the last setter,
        // since a later change to the fields is not covered.
        U16(2, (Xmodem(b.substr(4)) + static_cast<unsigned>(damage)) & 0xFFFF);
        return b;
    }
    std::string b;
};

// A position block. Angles are given in degrees and stored in radians. The two floats at 44 and 48
// are velocity components chosen as 3 and 4 so that the speed is exactly 5, and -2e10 at 56 marks
// the course as absent. The age is in hundredths of a second.
std::string Pvt(unsigned mode, unsigned age, double latitude = -33.5, double longitude = 151.25)
{
    Block p(4007, 96);
    p.U32(8, 345600123);  // Tuesday 00:00:00.123 of the week
    p.U16(12, 2318);
    p.U8(14, mode);
    p.F8(16, latitude / 57.2957795130822);
    p.F8(24, longitude / 57.2957795130822);
    p.F8(32, 45.678);
    p.F4(44, 3.0f);
    p.F4(48, 4.0f);
    p.F4(56, -2e10f);
    p.U16(78, age);
    return p.Bytes();
}

// One driver fed the whole stream under one cut, with its input drained before the constructor
// returns, so a test can read the results at once. EXPECT is used because ASSERT cannot leave a
// constructor; a failed step is recorded and the rest still runs.
struct Replayed {
    explicit Replayed(const std::string& stream, Cut cut)
    {
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(32, 0);
        bench.Replay(stream, cut, 3);
        EXPECT_TRUE(bench.Drain()) << CutName(cut);
    }
    ReceiverBench<G2Altus> bench;
};

}  // namespace

TEST(AltusSbf, CrcIsTheCcittOneSeededWithZero)
{
    // Driver and test helper are both held to the published value. The helper seals the generated
    // blocks, so without this an error common to both would go unnoticed.
    const char* check = "123456789";
    EXPECT_EQ(G2Altus::SbfCrc(reinterpret_cast<const unsigned char*>(check), 9), 0x31C3);
    EXPECT_EQ(Xmodem(check), 0x31C3);
}

TEST(AltusSbf, BlocksUnderEveryCut)
{
    Block cart(4044, 100);
    // The -2e10 must come out as 0.0 in the vector, not as a number. The 150 at 88 is a dilution
    // in hundredths and becomes a PDOP of 1.5.
    cart.F8(40, -2e10);
    cart.F4(64, 1.0f);
    cart.U16(88, 150), cart.U16(90, 90), cart.U16(92, 120);
    cart.U8(98, 255);

    // Two satellites, each a 12-byte part followed by one 8-byte part, after 20 bytes of header.
    // The first starts at 20 and the second at 20 + 12 + 8 = 40. Both lengths are announced at 15
    // and 16.
    Block channels(4013, 20 + 2 * (12 + 8));
    channels.U8(14, 2), channels.U8(15, 12), channels.U8(16, 8);
    // Satellite 62 (GLONASS, no slot), azimuth 360: not listed.
    channels.U8(20, 62), channels.U16(24, 360), channels.U16(26, 1), channels.U8(28, 10), channels.U8(29, 1);
    // Satellite 5, antenna 1: not listed.
    channels.U8(40, 5), channels.U16(44, 90), channels.U16(46, 1), channels.U8(48, 30), channels.U8(49, 1);
    // Byte 52 is 40 + 12, the start of the second satellite's 8-byte part, where the antenna
    // number is written.
    channels.U8(52, 1);

    Block base(5949, 44);
    // Station 0 must still give the text "0". The coordinates from 20 on stay zero, which has to
    // count as no reference position.
    base.U16(14, 0), base.U8(17, 8);

    // Block 5921 closes an epoch. The tests look at the work record as it stands when this block
    // is handled, so its place in the stream decides which blocks an expectation covers.
    const std::string end = Block(5921, 14).Bytes();
    std::string stream = Pvt(0x84, 65535) + cart.Bytes() + channels.Bytes() + base.Bytes() + end +
                         Pvt(4, 150) + end + Pvt(7, 150) + end;
    // Latitude 1.0 differs from the -33.5 of the other positions, so the last record would show it
    // if the block were accepted. The changed byte 20 lies inside the latitude, which occupies 16
    // to 23.
    std::string damaged = Pvt(4, 150, 1.0, 1.0);
    damaged[20] ^= 0x01;  // a payload bit: the CRC no longer matches
    stream += damaged + end;

    for (Cut cut : kAllCuts) {
        Replayed r(stream, cut);
        std::vector<ParsedFrame> frames = r.bench.Frames();
        std::vector<G2Data> published;
        // The id is the low 13 bits of bytes 4-5, hence the 0x1FFF mask: 5921 is 0x1721, stored as
        // 21 17. The size test comes first and keeps the indexing inside short text frames.
        for (const ParsedFrame& f : frames)
            if (f.frame.size() > 6 && f.frame[0] == '$' && f.frame[1] == '@' &&
                ((static_cast<unsigned char>(f.frame[4]) | (static_cast<unsigned char>(f.frame[5]) << 8)) & 0x1FFF) ==
                    5921)
                published.push_back(f.work);
        // One record for each of the four end blocks. It has to be an ASSERT because the lines
        // below index up to published[3].
        ASSERT_EQ(published.size(), 4u) << CutName(cut);

        const G2Data& first = published[0];
        EXPECT_EQ(first.position.solutionType, 2u);  // bit 7: no solution
        // 65535 written as the age means none and reads as -1.0, while 150 in the next epoch reads
        // as 1.5 s.
        EXPECT_EQ(first.correction.age, -1.0);
        EXPECT_NEAR(first.position.position.latitude, -33.5, 1e-12);
        EXPECT_NEAR(first.position.speed, 5.0, 1e-6);
        EXPECT_EQ(first.position.course, 0.0);
        EXPECT_EQ(first.position.vector[0], 0.0);
        EXPECT_EQ(first.position.covariance[0], 0.0);
        EXPECT_NEAR(first.satellites.pdop, 1.5, 1e-12);
        EXPECT_EQ(first.satellites.satellitesUsed, 0);
        EXPECT_EQ(first.satellites.GetCount(), 0);
        EXPECT_EQ(first.correction.referenceStation, CString(L"0"));
        EXPECT_EQ(first.correction.format, CString(L"RTCM3"));
        EXPECT_EQ(first.correction.HasReferencePosition(), 0);
        // The date is in days, so its fraction times 86400 is the second of the day. The block's
        // 345600123 ms is four whole days plus 0.123 s, and a kept fraction would miss the 1e-3
        // tolerance.
        const double seconds = std::fmod(first.position.time, 1.0) * 86400.0;
        EXPECT_NEAR(seconds, 0.0, 1e-3);  // milliseconds dropped

        EXPECT_EQ(published[1].position.solutionType, 0x8000u) << CutName(cut);
        EXPECT_NEAR(published[1].correction.age, 1.5, 1e-12);
        // Mode 7 has no solution.
        EXPECT_EQ(published[2].position.solutionType, 2u) << CutName(cut);
        // The damaged block stored nothing either.
        EXPECT_NEAR(published[3].position.position.latitude, -33.5, 1e-12) << CutName(cut);
        // The CRC failure is the one rejection. Unlisted satellites and a mode without solution
        // belong to valid blocks and do not count.
        EXPECT_EQ(r.bench.fixture.driver.RejectedBlocks(), 1) << CutName(cut);
    }
}

TEST(AltusSbf, ShortBlocksAreDropped)
{
    // Frames go straight into HandleFrame here, without the port, so the lengths passed are
    // exactly the ones under test.
    DriverFixture<RecordingDriver<G2Altus>> f;
    // A block whose length field covers only its header, with a right CRC,
    // is too short for a position.
    Block tiny(4007, 16);
    const std::string bytes = tiny.Bytes();
    f.driver.HandleFrame(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(f.driver.RejectedBlocks(), 1);
    // A length field beyond the frame.
    std::string cut = Pvt(4, 0).substr(0, 50);
    // The length field still says 96 while 50 bytes are passed.
    f.driver.HandleFrame(cut.data(), static_cast<int>(cut.size()));
    EXPECT_EQ(f.driver.RejectedBlocks(), 2);
    // Mode 4 would have given 0x8000, so a 2 shows that nothing of the cut block was stored.
    EXPECT_EQ(f.driver.Frames().back().work.position.solutionType, 2u);

    // ReceiverStatus completes the waiting command with its up time.
    Block status(4014, 24);
    status.U32(16, 3600);
    const std::string s = status.Bytes();
    f.driver.HandleFrame(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(f.driver.Frames().back().result, 1);
    EXPECT_EQ(f.driver.Frames().back().status, 0);
    EXPECT_EQ(f.driver.UpTime(), 3600u);
}

namespace {
struct Talking {
    Talking()
    {
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(32, 0);
    }
    // The reply is registered before the command goes out, so the device has it ready when the
    // line arrives. The result is the driver's status for the command.
    int Ask(const std::string& command, const std::string& reply)
    {
        bench.fixture.device.AnswerLine(command, reply);
        const std::string line = command + "\r\n";
        return bench.fixture.driver.SendCommand(line.c_str(), static_cast<int>(line.size()), -1, 1, 1000);
    }
    G2Data Data()
    {
        G2Data d;
        bench.fixture.driver.GetData(d);
        return d;
    }
    ReceiverBench<G2Altus> bench;
};
}  // namespace

TEST(AltusReplies, PromptStatuses)
{
    Talking t;
    // An error line gives 1, an echoed command 0, and a bare prompt with no reply line before it
    // 2. The prompt may name a port other than COM1.
    EXPECT_EQ(t.Ask("setX, 1", "$R? setX: Invalid command!\r\nCOM1>"), 1);
    EXPECT_EQ(t.Ask("setY, 1", "$R: setY, 1\r\nCOM1>"), 0);
    EXPECT_EQ(t.Ask("setZ, 1", "USB1>"), 2);
}

TEST(AltusReplies, BatteriesAndSignal)
{
    Talking t;
    // 7400 mV becomes "7.4 V", and 6000 out of 12000 becomes "50%".
    EXPECT_EQ(t.Ask("bat", "@BA,12000,6000,7400,,1"), 0);
    EXPECT_EQ(t.Ask("bat2", "@BS,12000,3000,7000,,2"), 0);
    EXPECT_EQ(t.Ask("bat3", "@BD,12100,0"), 0);
    EXPECT_EQ(t.bench.fixture.driver.GetFileList().GetCount(), 0);
    t.Ask("end", "COM1>");
    // Power texts are published with the next position; read the work record.
    const G2Data w = t.bench.Frames().back().work;
    EXPECT_EQ(w.hardware.powerTexts[0], CString(L"7.4 V (50%) In Use"));
    EXPECT_EQ(w.hardware.powerTexts[2], CString(L"Not Present"));

    // 31 and 0 are the ends of the signal scale and 99 is the modem's code for unknown. Both 0 and
    // 99 must give status 1.
    const std::pair<const char*, int> cases[] = {{"+CSQ: 15,0", 0}, {"+CSQ: 31,0", 0}, {"+CSQ: 99,0", 1}, {"+CSQ: 0,0", 1}};
    for (const auto& [reply, status] : cases) {
        EXPECT_EQ(t.Ask("at+csq", std::string(reply) + "\r\nOK"), status) << reply;
        // Checks both directions: the text must be there when the status is 1 and must be absent
        // when it is 0.
        EXPECT_EQ(t.bench.Frames().back().work.correction.sourceText == CString(L"No signal"), status == 1) << reply;
    }
}

TEST(AltusSbf, VisibilityStopsAtTheBlocksEnd)
{
    DriverFixture<RecordingDriver<G2Altus>> f;
    // Three satellites announced, room for two.
    Block v(4012, 16 + 2 * 8);
    v.U8(14, 3), v.U8(15, 8);
    // Angles are in hundredths of a degree and are cut, not rounded: 27099 becomes 270 and 4599
    // becomes 45.
    v.U8(16, 12), v.U16(18, 27099), v.U16(20, 4599);
    // -150 is stored as 0xFF6A and has to be read as signed. It is -1.5 degrees, and cutting
    // toward zero gives the expected -1.
    v.U8(24, 70), v.U16(26, 100), v.U16(28, static_cast<unsigned>(-150) & 0xFFFF);
    const std::string bytes = v.Bytes();
    f.driver.HandleFrame(bytes.data(), static_cast<int>(bytes.size()));
    const G2Data w = f.driver.Frames().back().work;
    ASSERT_EQ(w.satellites.GetCount(), 2);
    EXPECT_EQ(w.satellites.entries[0].azimuth, 270);
    EXPECT_EQ(w.satellites.entries[0].elevation, 45);
    EXPECT_EQ(w.satellites.entries[1].elevation, -1);
}

namespace {
// WGS84 geodetic to earth-centred coordinates, the closed form.
void ToCartesian(double latDeg, double lonDeg, double h, double& x, double& y, double& z)
{
    const double a = 6378137.0, f = 1.0 / 298.257223563, e2 = f * (2.0 - f);
    const double lat = latDeg * M_PI / 180.0, lon = lonDeg * M_PI / 180.0;
    // The radius of curvature in the prime vertical. The polar axis is shorter, so z scales it by
    // 1 - e2 before the height is added.
    const double n = a / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    x = (n + h) * std::cos(lat) * std::cos(lon);
    y = (n + h) * std::cos(lat) * std::sin(lon);
    z = (n * (1.0 - e2) + h) * std::sin(lat);
}
// Whole days since 30 December 1899, the zero of the framework's dates; 1 January 2000 is 36526.
double FrameworkDate(std::chrono::year_month_day day)
{
    using namespace std::chrono;
    return static_cast<double>((sys_days{day} - sys_days{year{1899} / December / 30}).count());
}
}  // namespace

TEST(AltusSbf, LBandBlocksSeedAndReferenceStation)
{
    Block tracker(4201, 40);
    tracker.U8(14, 1);
    tracker.U32(16, 1545485000u);
    tracker.U16(20, 1200);
    // An offset in Hz from the frequency at 16: 1545485000 + 125.5 gives the second frequency
    // expected below.
    tracker.F4(24, 125.5f);
    tracker.U16(28, 4350);
    tracker.U8(34, 3);
    tracker.U16(36, 600);
    // The count at 14 stays 0, so the frequency of 1 must not replace the tracker's.
    Block idle(4201, 40);  // no tracker: changes nothing
    idle.U32(16, 1u);

    Block decoder(4202, 68);
    decoder.U8(16, 2), decoder.U8(17, 1);
    // Year since 2000, month and day: 31 March 2026.
    decoder.U8(44, 26), decoder.U8(45, 3), decoder.U8(46, 31);
    const char service[] = "APEX-SERVICE";
    for (size_t i = 0; i < sizeof service - 1; ++i)
        decoder.U8(48 + static_cast<int>(i), static_cast<unsigned char>(service[i]));
    Block unknownDate(4202, 68);
    // 0x80 in the year byte marks the date as unknown, although month and day are filled in.
    unknownDate.U8(16, 7), unknownDate.U8(44, 0x80), unknownDate.U8(45, 3), unknownDate.U8(46, 31);
    Block shortDecoder(4202, 50);  // ends before its service text
    shortDecoder.U8(16, 1);

    Block pvt(4007, 96);
    // The low bits carry the age: 0x123 is 291. The bit at 0x4000 belongs to the seed type,
    // expected as state 2.
    pvt.U16(86, 0x4000 | 0x123);  // seeded from RTK fixed, 291 s ago
    Block base(5949, 44);
    double x = 0, y = 0, z = 0;
    ToCartesian(-33.865, 151.209, 58.25, x, y, z);
    base.U16(14, 1234), base.U8(17, 2), base.F8(20, x), base.F8(28, y), base.F8(36, z);

    // The order makes three epochs: the tracker alone, then decoder, seed and station, then the
    // short and the undated decoder blocks.
    const std::string end = Block(5921, 14).Bytes();
    const std::vector<std::string> frames = {tracker.Bytes(), end, idle.Bytes(), decoder.Bytes(), pvt.Bytes(),
                                             base.Bytes(), end, shortDecoder.Bytes(), unknownDate.Bytes(), end};
    for (Cut cut : kAllCuts) {
        // Noise lines between the blocks, as a receiver's other outputs leave.
        Replayed r(WithGarbageBetween(frames, 11), cut);
        std::vector<G2Data> published;
        for (const ParsedFrame& f : r.bench.Frames())
            if (f.frame == end)
                published.push_back(f.work);
        ASSERT_EQ(published.size(), 3u) << CutName(cut);

        const G2DataLBand& t = published[0].lband;
        EXPECT_EQ(t.frequency, 1545485000.0);
        EXPECT_EQ(t.secondFrequency, 1545485125.5);
        EXPECT_EQ(t.dataRate, 1200);
        EXPECT_NEAR(t.signal, 43.5, 1e-12);
        EXPECT_EQ(t.lockText, CString(L"Locked"));
        EXPECT_EQ(t.errorRate, 600.0);  // lock time
        // No decoder block has come before the first end block, so the service has no state yet.
        EXPECT_EQ(t.service, CString(L"Waiting for update"));

        const G2Data& second = published[1];
        EXPECT_EQ(second.lband.frequency, 1545485000.0) << CutName(cut);
        EXPECT_EQ(second.lband.service, CString(L"Locked - Access enabled"));
        EXPECT_EQ(second.lband.firstServiceDate, FrameworkDate(std::chrono::year{2026} / 3 / 31));
        EXPECT_EQ(second.lband.identifierTexts[0], CString(L"APEX-SERVICE"));
        EXPECT_EQ(second.lband.seedState, 2);
        EXPECT_EQ(second.lband.thirdValue, 291.0);  // seed age
        EXPECT_EQ(second.correction.referenceStation, CString(L"1234"));
        EXPECT_EQ(second.correction.format, CString(L"RTCM2"));
        // 1e-9 degrees is about 0.1 mm on the ground, in line with the 1e-4 m allowed for the
        // height.
        EXPECT_NEAR(second.correction.referencePosition.latitude, -33.865, 1e-9);
        EXPECT_NEAR(second.correction.referencePosition.longitude, 151.209, 1e-9);
        EXPECT_NEAR(second.correction.referencePosition.height, 58.25, 1e-4);

        // The short block stored nothing; the unknown date is the first of 2000.
        EXPECT_EQ(published[2].lband.service, CString(L"Error - Access disabled")) << CutName(cut);
        EXPECT_EQ(published[2].lband.firstServiceDate, FrameworkDate(std::chrono::year{2000} / 1 / 1));
        // The short decoder block is the one rejection; the noise between the blocks must not add
        // to the count.
        EXPECT_EQ(r.bench.fixture.driver.RejectedBlocks(), 1) << CutName(cut);
    }
}

// The receiver family's own NMEA output, which shares the link with SBF when
// COM3 runs "SBF+NMEA": it completes no command and changes no record. (The
// capture holds no SBF blocks, so there is nothing for an SBF decoder to
// compare against.)
TEST(AltusSbf, FamilyNmeaOutputIsIgnored)
{
    std::string capture;
    KV_CAPTURE_OR_SKIP("polarx2.log", capture);
    for (Cut cut : kAllCuts) {
        Replayed r(capture, cut);
        const std::vector<ParsedFrame> frames = r.bench.Frames();
        // Without enough frames the checks in the loop would pass while proving nothing.
        ASSERT_GT(frames.size(), 50u) << CutName(cut);
        // An untouched record to compare with: each frame's work record must still hold the
        // default latitude.
        const G2Data fresh;
        for (const ParsedFrame& f : frames) {
            EXPECT_EQ(f.result, 0) << f.frame;
            EXPECT_EQ(f.work.position.position.latitude, fresh.position.position.latitude);
            EXPECT_EQ(f.work.satellites.GetCount(), 0);
        }
        // NMEA sentences begin with '$' just as SBF blocks do, and must not be taken for damaged
        // blocks.
        EXPECT_EQ(r.bench.fixture.driver.RejectedBlocks(), 0);
    }
}
