// Frame checks on real captures and published logs, sentence fields, byte
// order, Base64, output rates, GPS time, NMEA angles, the datum shift
// against PROJ's cct, GSA/GSV cycles, and hostile input to every parser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "DriverFixture.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Base.h"
#include "TestMaterial.h"

using kvtest::LineDriver;

namespace {

// The receiver captures of the outside material.
std::string CaptureDir()
{
    const std::string dir = kvtest::Material("gnss/gpsd-logs").string() + "/";
    return std::ifstream(dir + "COPYING") ? dir : std::string();
}

int Verify(const std::string& frame) { return G2Base::VerifyChecksum(frame.data(), static_cast<int>(frame.size())); }

}  // namespace

TEST(G2FrameChecks, NmeaGreisCrc32AndByteSumForms)
{
    struct Case {
        std::string frame;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 1, "NMEA good"},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", 0, "NMEA wrong sum"},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4G", 0, "NMEA digits do not parse"},
        {"$GPGGA*47", 1, "nine characters are not examined"},
        {"RE019,%%ver%%,3.7.2 Jun,19,2017@2C", 1, "GREIS, the '@' in the sum"},
        {"RE019,%%ver%%,3.7.2 Jun,19,2017@2D", 0, "GREIS wrong sum"},
        {"ER012,unknown,xx@65", 1, "GREIS error reply"},
        // A published OEM4 ASCII log with its CRC-32.
        {"#RAWEPHEMA,COM1,0,35.0,SATTIME,1364,496230.000,00100000,97b7,2310;30,1364,496800,"
         "8b0550a1892755100275e6a09382232523a9dc04ee6f794a0000090394ee,"
         "8b0550a189aa6ff925386228f97eabf9c8047e34a70ec5a10e486e794a7a,"
         "8b0550a18a2effc2f80061c2fffc267cd09f1d5034d3537affa28b6ff0eb*7a22f279",
         1, "CRC-32 log"},
        {"#RAWEPHEMA,COM1,0,35.0,SATTIME,1364,496230.000,00100000,97b7,2310;30,1364,496800,"
         "8b0550a1892755100275e6a09382232523a9dc04ee6f794a0000090394ee*7a22f279",
         0, "CRC-32 of a changed log"},
        {"#ABCDEFGHIJKLMNOPQRSTU*00000000", 0, "31 characters are examined"},
        {"#ABCDEFGHIJKLMNOPQRST*00000000", 1, "30 characters are not examined"},
        {std::string("\x02" "ABC\xC6\x03", 6), 1, "STX/ETX good sum"},
        {std::string("\x02" "ABC\xC7\x03", 6), 0, "STX/ETX bad sum"},
        {"no checksum here at all", 1, "none of the forms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Verify(c.frame), c.expected) << c.why;
    EXPECT_EQ(G2Base::Crc32(reinterpret_cast<const unsigned char*>(""), 0), 0u);
}

TEST(G2FrameChecks, EveryCapturedNmeaSentenceAndEachChangedDigit)
{
    const std::string dir = CaptureDir();
    if (dir.empty())
        KV_MATERIAL_SKIP(kvtest::Material("gnss/gpsd-logs"));
    int checked = 0;
    for (const char* name : {"nmea-rtk.log", "ublox-f9p-hpnmea.log", "hemi.log", "navcom.log"}) {
        std::ifstream in(dir + name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (line.size() < 12 || line[0] != '$' || line[line.size() - 3] != '*')
                continue;
            ASSERT_EQ(Verify(line), 1) << name << ": " << line;
            // One digit changed: the sum no longer holds.
            const size_t digit = line.find_first_of("0123456789", 7);
            if (digit == std::string::npos || digit >= line.size() - 3)
                continue;
            std::string changed = line;
            changed[digit] = changed[digit] == '9' ? '0' : static_cast<char>(changed[digit] + 1);
            EXPECT_EQ(Verify(changed), 0) << name << ": " << changed;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(G2Fields, SplittingWithBracesQuotesAndEmptyFields)
{
    struct Case {
        const wchar_t* sentence;
        int count;
        int n;
        int found;
        const wchar_t* field;
    };
    const Case cases[] = {
        {L"a,b;c*d", 4, 4, 1, L"d"},
        {L"", 0, 1, 0, L""},
        {L"a,,c", 3, 2, 0, L""},
        {L",b", 2, 1, 0, L""},
        {L"a,b,", 3, 3, 0, L""},
        {L"x,{1,2;3},y", 3, 2, 1, L"1,2;3"},
        {L"x,\"p,q\",y", 3, 2, 1, L"\"p,q\""},
        {L"$GPGSA,A,3*39", 4, 4, 1, L"39"},
        {L"only", 1, 2, 0, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G2Base::CountFields(c.sentence), c.count) << CString(c.sentence).ToUtf8();
        CString out = L"unchanged";
        EXPECT_EQ(G2Base::GetField(c.sentence, c.n, out), c.found) << CString(c.sentence).ToUtf8();
        EXPECT_EQ(out, CString(c.found ? c.field : L"unchanged"));
    }
    int i = -5;
    EXPECT_EQ(G2Base::GetFieldInt(L"$X,12.75,z", 2, i), 1);
    EXPECT_EQ(i, 12);
    double d = -1.0;
    EXPECT_EQ(G2Base::GetFieldDouble(L"$X,abc", 2, d), 1);
    EXPECT_EQ(d, 0.0) << "found, though not a number";
    EXPECT_EQ(G2Base::GetFieldDouble(L"$X,", 2, d), 0);
    std::uint32_t u = 0;
    EXPECT_EQ(G2Base::GetFieldULong(L"$X,4294967295", 2, u), 1);
    EXPECT_EQ(u, 4294967295u);
    // The text reader cuts to the buffer it is given.
    char small[5];
    EXPECT_EQ(G2Base::GetFieldText(L"$X,ABCDEFGH", 2, small, sizeof small), 1);
    EXPECT_STREQ(small, "ABCD");
}

TEST(G2Fields, BytesBase64RatesAndGpsTime)
{
    unsigned char b[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_EQ(G2Base::GetUInt16(b, 0, 1), 0x1234);
    EXPECT_EQ(G2Base::GetUInt16(b, 0, 0), 0x3412);
    EXPECT_EQ(G2Base::GetUInt32(b, 0, 1), 0x12345678u);
    EXPECT_EQ(G2Base::GetUInt32(b, 0, 2), 0x78563412u) << "any flag but 1 is little-endian";
    EXPECT_EQ(G2Base::GetUInt64(b, 0, 1), 0x123456789ABCDEF0ull);
    G2Base::PutUInt64(b, 8, 0x9ABCDEF0u, 0x12345678u, 1);
    EXPECT_EQ(G2Base::GetUInt64(b, 8, 1), 0x123456789ABCDEF0ull);
    G2Base::PutUInt16(b, 0, 0xBEEF, 0);
    EXPECT_EQ(b[0], 0xEF);
    const double pi = 3.141592653589793;
    unsigned char be[8];
    std::memcpy(be, &pi, 8);
    std::reverse(be, be + 8);
    EXPECT_EQ(G2Base::GetFloat64(be, 0, 1), pi);
    unsigned char out[4];
    const unsigned char src[] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(G2Base::ExtractBytes(src, out, 4, 0, 4), 0) << "no room for the zero byte";
    EXPECT_EQ(G2Base::ExtractBytes(src, out, 4, 1, 3), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "bcd");

    // RFC 4648, section 10, and bytes above 0x7F.
    const std::pair<const char*, const char*> base64[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& [in, expected] : base64) {
        std::string encoded = "left over";
        G2Base::Base64Encode(in, encoded);
        EXPECT_EQ(encoded, expected);
    }

    EXPECT_EQ(G2Base::RateToMilliseconds(16), 1000);
    EXPECT_EQ(G2Base::RateToMilliseconds(1024), 60000);
    EXPECT_EQ(G2Base::RateToMilliseconds(3), 0);

    const double epoch = G2DataStatistics::kGpsEpoch;
    EXPECT_EQ(G2Base::GpsWeekToDateTime(0, 0.0), epoch);
    EXPECT_EQ(G2Base::GetGpsWeek(epoch + 7.0), 1);
    EXPECT_EQ(G2Base::GetGpsSecondOfWeek(epoch + 7.0), 0);
    const double september3rd2014 = 41885.0;  // days from 30 December 1899
    EXPECT_EQ(G2Base::GetGpsWeek(september3rd2014), 1808);
    EXPECT_EQ(G2Base::GetGpsSecondOfWeek(september3rd2014), 259200);
    EXPECT_NEAR(G2Base::GpsWeekToDateTime(1808, 259200.0), september3rd2014, 1e-9);
}

TEST(G2Fields, NmeaAngles)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* hemisphere;
        double degrees;
    };
    const Case cases[] = {
        {L"4807.038", L"N", 48.1173},      {L"4807.038", L"S", -48.1173},
        {L"01131.000", L"E", 11.516666667},  {L"09345.03431408", L"W", -93.750571901},
        {L"  4134.49795459 ", L"N", 41.574965910}, {L"4807", L"N", 0.0},
        {L".5", L"N", 0.0},                {L"7.5", L"N", 0.0},  // whole minutes need two digits
        {L"0000.0000", L"S", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(G2Base::ParseNmeaAngle(c.text, c.hemisphere), c.degrees, 1e-8) << CString(c.text).ToUtf8();
}

namespace {

// cct's answer for one position; false when cct is not installed.
bool Cct(const std::string& options, double x, double y, double z, double t, double out[3])
{
    const std::string command = "cct -d 6 " + options + " 2>/dev/null";
    FILE* pipe = ::popen(("printf '%.4f %.4f %.4f %.3f\\n' " + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(z) + " " + std::to_string(t) + " | " + command)
                             .c_str(),
                         "r");
    if (!pipe)
        return false;
    double tt = 0.0;
    const int n = std::fscanf(pipe, "%lf %lf %lf %lf", &out[0], &out[1], &out[2], &tt);
    ::pclose(pipe);
    return n == 4;
}

}  // namespace

TEST(G2Fields, HelmertMatchesCctInTheCoordinateFrameConvention)
{
    if (std::system("command -v cct >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cct (proj-bin) is not installed";
    const double arcsec = 3.141592653589793 / 648000.0;
    struct Case {
        double x, y, z, t;
    };
    const Case positions[] = {{4027894.006, 307045.600, 4919474.910, 2020.5},
                              {-2694892.460, -4297557.474, 3854813.421, 2010.0},
                              {1112162.300, -4842853.600, 3985496.100, 1997.25}};
    const std::string helmert =
        "+proj=helmert +x=0.01 +y=-0.02 +z=0.03 +dx=0.001 +dy=-0.002 +dz=0.003 +rx=0.2 +ry=-0.3 +rz=0.4 "
        "+drx=0.01 +dry=0.02 +drz=-0.01 +s=2 +ds=0.1 +t_epoch=2010 +convention=coordinate_frame";
    for (const Case& p : positions) {
        double expected[3];
        ASSERT_TRUE(Cct(helmert, p.x, p.y, p.z, p.t, expected));
        double x = p.x, y = p.y, z = p.z;
        G2Base::HelmertTransform(2010.0, 0.01, -0.02, 0.03, 0.001, -0.002, 0.003, 0.2 * arcsec, -0.3 * arcsec,
                                 0.4 * arcsec, 0.01 * arcsec, 0.02 * arcsec, -0.01 * arcsec, 2e-6, 0.1e-6, 0, p.t, x,
                                 y, z);
        EXPECT_NEAR(x, expected[0], 1e-4);
        EXPECT_NEAR(y, expected[1], 1e-4);
        EXPECT_NEAR(z, expected[2], 1e-4);
        // The reverse shift negates the parameters: back within a tenth of a
        // millimetre, as the small-angle form allows.
        double back[3];
        ASSERT_TRUE(Cct("-I " + helmert, expected[0], expected[1], expected[2], p.t, back));
        double rx = expected[0], ry = expected[1], rz = expected[2];
        G2Base::HelmertTransform(2010.0, 0.01, -0.02, 0.03, 0.001, -0.002, 0.003, 0.2 * arcsec, -0.3 * arcsec,
                                 0.4 * arcsec, 0.01 * arcsec, 0.02 * arcsec, -0.01 * arcsec, 2e-6, 0.1e-6, 1, p.t,
                                 rx, ry, rz);
        EXPECT_NEAR(rx, back[0], 1e-3);
        EXPECT_NEAR(ry, back[1], 1e-3);
        EXPECT_NEAR(rz, back[2], 1e-3);
    }
}

namespace {

class SentenceDriver : public LineDriver {
public:
    using LineDriver::LineDriver;
    ~SentenceDriver() override { Shutdown(); }
    int ParseMessage(const char* frame, int length, int& status) override
    {
        CString s;
        CSurveyUtility::FromAnsi(std::string(frame, static_cast<size_t>(length)).c_str(), s, 0);
        const int r = ParseGsaGsv(s, 0);
        if (r)
            ++completed;
        (void)status;
        return r;
    }
    void Feed(const std::string& s) { HandleFrame(s.data(), static_cast<int>(s.size())); }
    int completed = 0;
};

}  // namespace

TEST(G2Satellites, GsaThenAGsvCycleReplacesTheSatellitesOnce)
{
    CGPSConfig profiles;
    kvtest::FakeDriverHost host;
    SentenceDriver d(&profiles);
    d.SetHost(&host);
    d.Feed("$GPGSA,A,3,05,12,33,,,,,,,,,,2.1,1.2,1.7*00");
    EXPECT_EQ(d.completed, 1);
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    // The set is counted once it is whole (the next sentence of another
    // kind says so): a part of it is never the count.
    EXPECT_EQ(data.satellites.satellitesUsed, 0);
    EXPECT_DOUBLE_EQ(data.satellites.pdop, 2.1);
    EXPECT_DOUBLE_EQ(data.satellites.vdop, 1.7);

    d.Feed("$GPGSV,3,1,09,05,45,120,44,12,30,200,40,33,20,250,35,70,10,300,*00");
    d.Feed("$GPGSV,3,2,09,01,05,010,,02,06,020,,03,07,030,20,04,08,040,21*00");
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_EQ(data.satellites.GetCount(), 0) << "nothing published before the last of the cycle";
    d.Feed("$GPGSV,3,3,09,99,50,060,30*00");
    EXPECT_EQ(d.completed, 2);
    ASSERT_EQ(d.GetData(data), 1);
    ASSERT_EQ(data.satellites.GetCount(), 9);
    EXPECT_EQ(data.satellites.satellitesUsed, 3) << "the GSA's set, whole";
    const G2DataSatellite* sbas = data.satellites.GetAt(2);
    EXPECT_EQ(sbas->id, 120);
    EXPECT_EQ(sbas->system, 32);
    EXPECT_EQ(sbas->used, 1);
    EXPECT_EQ(data.satellites.GetAt(0)->used, 1);
    EXPECT_EQ(data.satellites.GetAt(3)->system, 4) << "70 is GLONASS";
    EXPECT_EQ(data.satellites.GetAt(3)->used, 0);
    EXPECT_EQ(data.satellites.GetAt(8)->system, 1);
    EXPECT_DOUBLE_EQ(data.satellites.GetAt(0)->snr[0], 44.0);
    // A cycle that starts again empties the driver's list.
    d.Feed("$GPGSV,1,1,01,07,11,111,11*00");
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_EQ(data.satellites.GetCount(), 1);
}

// A satellite the receiver tracks before it knows its place comes with its
// elevation and azimuth empty, or both 0: it is listed with its signal, and
// has no place to be drawn at.
TEST(G2Satellites, ASatelliteWithoutAPlaceIsListedButHasNone)
{
    CGPSConfig profiles;
    kvtest::FakeDriverHost host;
    SentenceDriver d(&profiles);
    d.SetHost(&host);
    d.Feed("$GPGSV,1,1,03,17,31,149,28,25,,,42,05,00,000,27*00");
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    ASSERT_EQ(data.satellites.GetCount(), 3);
    const G2DataSatellite& placed = *data.satellites.GetAt(0);
    const G2DataSatellite& empty = *data.satellites.GetAt(1);
    const G2DataSatellite& zero = *data.satellites.GetAt(2);
    EXPECT_TRUE(placed.HasPosition());
    EXPECT_EQ(placed.azimuth, 149);
    EXPECT_EQ(empty.id, 25);
    EXPECT_FALSE(empty.HasPosition());
    EXPECT_EQ(empty.positionKnown, 0);
    EXPECT_DOUBLE_EQ(empty.snr[0], 42.0);
    EXPECT_EQ(zero.id, 5);
    EXPECT_FALSE(zero.HasPosition());
    EXPECT_DOUBLE_EQ(zero.snr[0], 27.0);
}

TEST(G2Satellites, GsaAndGsvBookkeeping)
{
    kvtest::FakeLinkEnvironment clock;
    DataGSA gsa(&clock);
    for (int i = 0; i < 40; ++i)
        gsa.Add(i + 1);
    EXPECT_EQ(gsa.GetCount(), DataGSA::kMaxNumbers) << "capped at 30";
    EXPECT_EQ(gsa.GetAt(29), 30);
    EXPECT_EQ(gsa.GetAt(30), 0);
    clock.Advance(2999);
    EXPECT_EQ(gsa.GetAt(0), 1);
    clock.Advance(1);
    EXPECT_EQ(gsa.GetAt(0), 0) << "3000 ms after the last addition";
    G2DataSatelliteList list;
    G2DataSatellite s;
    s.id = 3;
    s.system = 4;
    list.AddSatellite(s);
    gsa.Reset();
    gsa.Add(3);
    gsa.MarkUsed(list, 4);
    EXPECT_EQ(list.GetAt(0)->used, 1);

    DataGSV gsv(&clock);
    EXPECT_TRUE(gsv.IsLatest(2));
    EXPECT_FALSE(gsv.IsLatest(4));
    gsv.Mark(2);
    gsv.Mark(4);  // same tick: one later
    clock.Advance(10);
    gsv.Mark(8);
    gsv.NextCycle();
    EXPECT_TRUE(gsv.IsLatest(8));
    EXPECT_FALSE(gsv.IsLatest(2));
}

TEST(G2Parsers, HostileInputWholeTruncatedAndRandom)
{
    CGPSConfig profiles;
    kvtest::FakeDriverHost host;
    SentenceDriver d(&profiles);
    d.SetHost(&host);
    const std::vector<std::string> frames = {
        "$GPGSV,3,1,09,05,45,120,44,12,30,200,40,33,20,250,35,70,10,300,*00",
        "$GPGSA,A,3,05,12,33,,,,,,,,,,2.1,1.2,1.7*00",
        "#RAWEPHEMA,COM1,0,35.0,SATTIME,1364,496230.000,00100000,97b7,2310;30*7a22f279",
        "RE019,%%ver%%,3.7.2 Jun,19,2017@2C",
        std::string("\x02" "ABC\xC6\x03", 6),
        "x,{{{,\"\"\",}}},;;;***",
    };
    std::mt19937 random(52);
    for (int mode = 0; mode <= 3; ++mode) {
        d.SetParseMode(mode);
        for (const std::string& f : frames) {
            for (size_t n = 0; n <= f.size(); ++n) {
                G2Base::VerifyChecksum(f.data(), static_cast<int>(n));
                d.Feed(f.substr(0, n));
            }
        }
        for (int i = 0; i < 300; ++i) {
            std::string junk(1 + random() % 2100, '\0');
            for (char& c : junk)
                c = static_cast<char>(random());
            if (i % 3 == 0)
                junk = frames[random() % frames.size()] + junk;
            G2Base::VerifyChecksum(junk.data(), static_cast<int>(junk.size()));
            CString text;
            CSurveyUtility::FromAnsi(junk.c_str(), text, 0);
            G2Base::CountFields(text);
            CString field;
            G2Base::GetField(text, static_cast<int>(random() % 40), field);
            G2Base::ParseNmeaAngle(text, L"S");
            d.Feed(junk.substr(0, std::min<size_t>(junk.size(), G2Base::kCommandSize)));
        }
    }
    d.SetParseMode(0);
}

TEST(G2Satellites, ACycleArrivingByteByByteOverTheLink)
{
    kvtest::DriverFixture<SentenceDriver> f;
    ASSERT_TRUE(f.Open());
    const std::string cycle =
        "$GPGSA,A,3,05,12,33,,,,,,,,,,2.1,1.2,1.7*00\r\n"
        "$GPGSV,2,1,05,05,45,120,44,12,30,200,40,33,20,250,35,70,10,300,*00\r\n"
        "garbage between frames\x01\x02\r\n"
        "$GPGSV,2,2,05,01,05,010,*00\r\n";
    f.device.ReplyInChunks(cycle, 1, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kGenerousMs);
    G2Data data;
    while (std::chrono::steady_clock::now() < deadline) {
        if (f.driver.GetData(data) && data.satellites.GetCount() == 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(data.satellites.GetCount(), 5);
    EXPECT_EQ(data.satellites.satellitesUsed, 3);
    EXPECT_EQ(data.satellites.GetAt(2)->id, 120);
    EXPECT_EQ(data.satellites.GetAt(2)->used, 1);
}
