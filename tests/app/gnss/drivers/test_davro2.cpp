// The newer Davro receiver driver: the protocol's codes, the reply parser on
// transcripts (under the three replay cuts), and operations against a
// scripted receiver that answers every sentence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "ReceiverBench.h"
#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Davro.h"
#include "app/gnss/drivers/G2Davro2.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// The request as the receiver sees it: with its checksum, without CR LF.
std::string Line(const std::string& command)
{
    // Sentence puts the '$' on by itself, so the one in the command is dropped first; the last two
    // characters removed are the CR LF it appends.
    const std::string s = Sentence(command.substr(1));
    return s.substr(0, s.size() - 2);
}
std::string Reply(const std::string& body)
{
    // The body comes without '$', as in "PDVRR,ACK,CUT,0". The line end is left off here, so
    // replies that carry several lines have to put "\r\n" between them.
    const std::string s = Sentence(body);
    return s.substr(0, s.size() - 2);
}

// A TPV reply of 27 fields: latency (ms), quality, flags; position fixed.
std::string Tpv(int latency, int quality, int flags = 0)
{
    char b[400];
    // Angles are degrees and minutes run together: -3330.12 is 33° 30.12' south. The tests below
    // also read the 1.5 as a speed in knots, 0.8 and 1.2 as the two parts of the PDOP, and the
    // final 14 as the satellites used.
    std::snprintf(b, sizeof b,
                  "PDVRR,TPV,123000,150624,%d,0,0,%d,0,%d,0,0,-3330.1200000,15115.5000000,45.678,0.011,0.012,0.025,"
                  "1.5,90.0,0.8,1.2,0,0,0,14",
                  latency, quality, flags);
    return Sentence(b);
}

// Hands single lines straight to HandleFrame on the test's own thread, with no port, cutting or
// waiting, so each result can be checked right after its line. Instrument type 4 is the one these
// tests use for a rover.
struct Direct {
    Direct() { fixture.host.instrumentType = 4; }
    // Returns the result of the frame the line produced: 1 when it completes a command, 0 when it
    // does not, and -1 when no frame was recorded at all. In that last case status keeps its old
    // value.
    int Feed(const std::string& line, int* status = nullptr)
    {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        // The count taken before the call is what tells a new frame from an old one; without it a
        // line that recorded nothing would return the previous line's result.
        const size_t before = fixture.driver.Frames().size();
        fixture.driver.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        const std::vector<ParsedFrame> f = fixture.driver.Frames();
        if (f.size() == before)
            return -1;
        if (status)
            *status = f.back().status;
        return f.back().result;
    }
    // Returns the data as it stood after the last recorded frame, as a copy. At least one frame
    // must have been recorded, since back() on an empty vector is undefined.
    G2Data Work() { return fixture.driver.Frames().back().work; }
    DriverFixture<RecordingDriver<G2Davro2>> fixture;
};

// The receiver: the requests of the table answered from it, every other one
// acknowledged.
std::string Answer(const std::string& request, const std::map<std::string, std::string>& replies)
{
    // The table's keys carry no checksum, so the request is cut at its last '*' before the lookup.
    // A request without one is used whole.
    const size_t star = request.rfind('*');
    const std::string command = star == std::string::npos ? request : request.substr(0, star);
    auto it = replies.find(command);
    // The table is consulted before the general rules, so a test can replace an acknowledgement
    // with data, a refusal or several lines.
    if (it != replies.end())
        return it->second;
    if (command.rfind("$PDVRS,", 0) == 0) {
        // "$PDVRS," is seven characters long, so the command's name runs from position 7 to the
        // next comma: "$PDVRS,STP,0,0" is answered with "PDVRR,ACK,STP,0". With no further comma
        // the rest of the line is the name.
        const size_t comma = command.find(',', 7);
        return Reply("PDVRR,ACK," + command.substr(7, comma - 7) + ",0");
    }
    // A query missing from the table is accepted with status 0 but brings no data, so a test that
    // needs values must list the exact query.
    if (command.rfind("$PDVRQ,", 0) == 0)
        return Reply("PDVRR,ACK," + command.substr(7, command.find(',', 7) - 7) + ",0");
    return "";
}

// Joins an open driver to a receiver that answers from a table. The responder is built in the
// initialiser list, so it is already listening when the constructor body opens the bench and the
// first sentences can go out.
struct Scripted {
    explicit Scripted(std::map<std::string, std::string> replies = {})
        : responder(bench.fixture.device, [r = std::move(replies)](const std::string& q) { return Answer(q, r); })
    {
        bench.fixture.host.instrumentType = 4;
        // EXPECT is used because GoogleTest's fatal assertions cannot be used in a constructor;
        // the test goes on even if opening fails.
        EXPECT_TRUE(bench.Open());
    }
    // The commands sent, checksums removed.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const std::string& r : bench.fixture.device.Requests())
            out.push_back(r.substr(0, r.rfind('*')));
        return out;
    }
    // Compares whole commands against everything sent since the start of the test. Neither order
    // nor number is checked, so a command sent by an earlier step satisfies it too.
    bool SentLine(const std::string& command)
    {
        for (const std::string& s : Sent())
            if (s == command)
                return true;
        return false;
    }
    G2Davro2& Driver() { return bench.fixture.driver; }
    // A reference to the active profile: tests write their settings through it before they call
    // the operation that reads them.
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    // Must stay declared before the responder, whose initialiser uses the bench's device. Members
    // are destroyed in reverse order, so the responder is also gone before the device it refers
    // to.
    ReceiverBench<G2Davro2> bench;
    Responder responder;
};

}  // namespace

TEST(Davro2Codes, Tables)
{
    // Each rate is one bit of a flag word and the codes follow no formula, so they are checked as
    // pairs. A value with two bits set, such as 3, gives 0, just as no rate does.
    const std::pair<int, int> rates[] = {{1, 150}, {2, 1}, {16, 4}, {64, 8}, {1024, 15}, {2048, 6}, {16384, 11},
                                         {1048576, 20}, {2097152, 21}, {67108864, 26}, {3, 0}, {0, 0}};
    for (const auto& [flag, code] : rates)
        EXPECT_EQ(G2Davro2::RateCode(flag), code) << flag;
    EXPECT_EQ(G2Davro2::RateText(1), "150");
    EXPECT_EQ(G2Davro2::RateText(64), "8");
    // A rate can have a code and still have no text: 2048 has code 6 in the table above but gives
    // an empty string here.
    EXPECT_EQ(G2Davro2::RateText(2048), "");
    EXPECT_EQ(G2Davro2::BaudFlagOfCode(10), 131072);
    EXPECT_EQ(G2Davro2::BaudFlagOfCode(11), 8);
    EXPECT_EQ(G2Davro2::BaudCodeOfFlag(2048), 6);
    // The level is in tenths, so 7 reads 70%. -1 stands for no battery, while values beyond either
    // end, such as 11 and -2, are errors.
    EXPECT_EQ(G2Davro2::BatteryText(-1), CString(L"None"));
    EXPECT_EQ(G2Davro2::BatteryText(7), CString(L"70%"));
    EXPECT_EQ(G2Davro2::BatteryText(11), CString(L"Error"));
    EXPECT_EQ(G2Davro2::BatteryText(-2), CString(L"Error"));
    // The date is day, month, year and the time hours, minutes, seconds, both without separators.
    // A day the calendar lacks, such as 30 February, gives -1 and is not rolled over into March.
    EXPECT_NEAR(G2Davro2::ParseDateTime(L"150624", L"123045"), *FrameworkDateTime(2024, 6, 15, 12, 30, 45), 1e-9);
    EXPECT_EQ(G2Davro2::ParseDateTime(L"300224", L"123045"), -1.0);
    // The text is degrees times 100 plus minutes, with at least four digits before the point:
    // 151.25 becomes 15115 and 0 becomes 0000. Minutes that round up to 60 have to carry into the
    // degrees, and the sign must be written separately because -0.5 has zero whole degrees.
    const std::pair<double, const char*> angles[] = {
        {49.5, "4930.0000000000"},      {-49.5, "-4930.0000000000"},
        {49.99999999999999, "5000.0000000000"},  // minutes never print 60
        {-0.5, "-0030.0000000000"},     // the sign of a fraction of a degree
        {151.25, "15115.0000000000"},   {-33.5, "-3330.0000000000"},
        {0.0, "0000.0000000000"},       {5.0 + 1.0 / 60.0, "0501.0000000000"},
    };
    for (const auto& [degrees, text] : angles)
        EXPECT_EQ(G2Davro2::FormatLatLon(degrees), text) << degrees;
    // Quality codes become the driver's solution bits. 32768 and 2 are the two values the latency
    // tests below tell apart: a fixed solution and no usable position.
    EXPECT_EQ(G2Davro2::SolutionOfQuality(254), 32768u);
    EXPECT_EQ(G2Davro2::SolutionOfQuality(4), 2u);
    EXPECT_EQ(G2Davro2::SolutionOfQuality(253), 32u);
    EXPECT_EQ(G2Davro2::SolutionOfQuality(252), 16384u);
}

TEST(Davro2Parser, AcknowledgementsAndChecksums)
{
    // In these checks a result of 1 means the line completed a command, while status tells how: 0
    // accepted, 1 refused. The receiver's own error number is not kept, so code 5 and the
    // unreadable "x" both give 1.
    Direct d;
    int status = -1;
    EXPECT_EQ(d.Feed(Sentence("PDVRR,ACK,CUT,0"), &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(d.Feed(Sentence("PDVRR,ACK,CUT,5"), &status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(d.Feed(Sentence("PDVRR,ACK,CUT,x"), &status), 1);
    EXPECT_EQ(status, 1);
    // A damaged acknowledgement completes nothing and stores nothing.
    EXPECT_EQ(d.Feed(BadChecksum("PDVRR,ACK,CUT,0"), &status), 0);
    // Two sentences run together into one line are rejected whole; the valid acknowledgement
    // inside is not picked out.
    EXPECT_EQ(d.Feed(RunOn(Sentence("PDVRR,ACK,CUT,0"), Sentence("PDVRR,ACK,CUT,0")), &status), 0);
    EXPECT_EQ(d.Feed(BadChecksum("PDVRR,RTP,0,0,0,-3330.0,15115.0,12.0")), 0);
    // The damaged RTP line carried latitude -3330.0, so a value still at 0 shows that the checksum
    // is tested before any field is stored.
    EXPECT_EQ(d.Work().correction.referencePosition.latitude, 0.0);
    // The three are the two damaged lines and the run-on one. Acknowledgements with a refusing or
    // unreadable code are not counted, as their checksums are right.
    EXPECT_EQ(d.fixture.driver.RejectedLines(), 3);
    // Without a checksum a reply is read as it is.
    EXPECT_EQ(d.Feed(NoChecksum("PDVRR,ACK,CUT,0"), &status), 1);
    EXPECT_EQ(status, 0);
}

TEST(Davro2Parser, LatencyRejectsPositionsUnderEveryCut)
{
    // 1300 ms rejects; the next 100 ms line too (the previous one was late);
    // the third is taken. Quality 254 is RTK fixed, 4 no position.
    const std::vector<std::string> lines = {Tpv(100, 254), Tpv(1300, 254), Tpv(100, 254),
                                            Tpv(100, 254), Tpv(100, 4),    Tpv(100, 254, 1)};
    std::string plain;
    for (const std::string& l : lines)
        plain += l;
    // The plain stream and the one with garbage between the lines must give the same six positions
    // however the bytes are split, so every cut is run on both.
    for (const std::string& stream : {plain, WithGarbageBetween(lines, 5)})
    for (Cut cut : kAllCuts) {
        ReceiverBench<G2Davro2> bench;
        ASSERT_TRUE(bench.Open());
        bench.fixture.driver.SetDynamicsMode(1);
        // The previous latency belongs to the class and outlives a driver. It is set anew for each
        // bench, because a late value left behind would reject the first line and shift the
        // expected results.
        G2Davro2::SetPreviousLatency(100);
        bench.Replay(stream, cut, 41);
        ASSERT_TRUE(bench.Drain()) << CutName(cut);
        // Other recorded frames, such as those the garbage may cause, are left out so that index i
        // below is line i of the list.
        std::vector<ParsedFrame> frames;
        for (const ParsedFrame& f : bench.Frames())
            if (f.frame.rfind("$PDVRR,TPV", 0) == 0)
                frames.push_back(f);
        ASSERT_EQ(frames.size(), 6u) << CutName(cut);
        const UINT expected[] = {32768, 2, 2, 32768, 2, 2};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(frames[i].work.position.solutionType, expected[i]) << CutName(cut) << " line " << i;
            EXPECT_EQ(frames[i].result, 0) << "TPV completes no command";
        }
        const G2DataPosition& p = frames[0].work.position;
        EXPECT_NEAR(p.position.latitude, -(33 + 30.12 / 60.0), 1e-12);
        EXPECT_NEAR(p.position.longitude, 151 + 15.5 / 60.0, 1e-12);
        EXPECT_NEAR(p.position.height, 45.678, 1e-12);
        // The speed arrives in knots and is stored in metres per second: 1.5 becomes about 0.772.
        EXPECT_NEAR(p.speed, 1.5 * 0.514444, 1e-12);
        // PDOP is not sent but worked out from the horizontal and vertical values: the root of
        // 0.64 + 1.44, about 1.442.
        EXPECT_NEAR(frames[0].work.satellites.pdop, std::sqrt(0.8 * 0.8 + 1.2 * 1.2), 1e-12);
        EXPECT_EQ(frames[0].work.satellites.satellitesUsed, 14);
        EXPECT_NEAR(p.time, *FrameworkDateTime(2024, 6, 15, 12, 30, 0), 1e-9);
    }
}

TEST(Davro2Parser, ZdaAfterSilenceResetsThePosition)
{
    Direct d;
    // Feed returns 0 here and not -1: the line is recorded as a frame even though it has no
    // position to judge yet.
    EXPECT_EQ(d.Feed(Sentence("GPZDA,123000.00,15,06,2024,00,00")), 0);  // no TPV yet: nothing
    G2Davro2::SetPreviousLatency(100);
    d.Feed(Tpv(100, 254));
    EXPECT_EQ(d.Work().position.solutionType, 32768u);
    d.fixture.env.Advance(1000);
    d.Feed(Sentence("GPZDA,123001.00,15,06,2024,00,00"));
    EXPECT_EQ(d.Work().position.solutionType, 32768u);
    // The position is now 1800 old on the test clock. The ZDA line at 1000 did not restart the
    // wait, since the 800 since then is less than the age already accepted.
    d.fixture.env.Advance(800);
    d.Feed(Sentence("GPZDA,123002.00,15,06,2024,00,00"));
    EXPECT_EQ(d.Work().position.solutionType, 2u);
}

TEST(Davro2Parser, ReplyTranscripts)
{
    Direct d;
    int status = -1;
    // Satellites: 120 is GPS, 200 BeiDou, status 7 used.
    EXPECT_EQ(d.Feed(Sentence("PDVRR,SVP,0,0,2,120,45,30,7,200,90,60,3"), &status), 1);
    ASSERT_EQ(d.Work().satellites.entries.size(), 2u);
    EXPECT_EQ(d.Work().satellites.entries[0].system, 2);
    EXPECT_EQ(d.Work().satellites.entries[0].used, 1);
    EXPECT_EQ(d.Work().satellites.entries[1].system, 16);
    EXPECT_EQ(d.Work().satellites.entries[1].used, 0);
    // A count larger than the fields present reads only what is there.
    EXPECT_EQ(d.Feed(Sentence("PDVRR,SVP,0,0,9999,1,2,3,7")), 1);
    EXPECT_EQ(d.Work().satellites.entries.size(), 1u);
    // Versions by receiver type.
    d.Feed(Sentence("PDVRR,INF,8,SN123,5,1,0,3,20"));
    EXPECT_EQ(d.Work().hardware.infoTexts[2], CString(L"20.03"));
    EXPECT_EQ(d.Work().hardware.infoTexts[1], CString(L"SN123"));
    d.Feed(Sentence("PDVRR,INF,5,SN123,5,1,0,3,20"));
    EXPECT_EQ(d.Work().hardware.infoTexts[2], CString(L"3.20"));
    d.Feed(Sentence("PDVRR,INF,99,SN1,5,0,0"));
    EXPECT_EQ(d.Work().hardware.infoTexts[0], CString(L"Unknown"));
    // Memory with device bits 0x13: size field 8, used field 9.
    EXPECT_EQ(d.Feed(Sentence("PDVRR,MST,19,0,0,0,0,2000000,500000"), &status), 1);
    EXPECT_EQ(status, 0);
    // Free memory is derived, not read: 2000000 less the 500000 used leaves 1500000.
    int size = 0, free = 0;
    ASSERT_TRUE(d.fixture.driver.GetFileList().GetMemorySize(size));
    d.fixture.driver.GetFileList().GetMemoryFree(free);
    EXPECT_EQ(size, 2000000);
    EXPECT_EQ(free, 1500000);
    // Correction formats.
    const std::pair<int, const wchar_t*> formats[] = {{24, L"Davro 4G"}, {17, L"CMR"}, {20, L"CMR+"}, {25, L"Unknown"}};
    for (const auto& [n, text] : formats) {
        // The last field selects the format name, with "Unknown" for a number not in the list. The
        // age comes in milliseconds, so 2500 is stored as 2.5 seconds.
        d.Feed(Sentence("PDVRR,RTD,1,0,0,2500,8000,1," + std::to_string(n)));
        EXPECT_EQ(d.Work().correction.format, CString(text)) << n;
        EXPECT_NEAR(d.Work().correction.age, 2.5, 1e-12);
    }
    // A reply that says no corrections are running sets the age to -1, so the 2.5 from the lines
    // before does not linger.
    d.Feed(Sentence("PDVRR,RTD,0"));
    EXPECT_EQ(d.Work().correction.age, -1.0);
    // Devices lose their trailing '|'.
    EXPECT_EQ(d.Feed(Sentence("PDVRR,DPM,0,0,2,3,|Satel OEM20||,1,100,|Modem|,2"), &status), 1);
    ASSERT_EQ(d.fixture.driver.GetRadioConfig().GetDeviceCount(), 1);
    EXPECT_EQ(d.fixture.driver.GetRadioConfig().GetDevice(0)->name, CString(L"|Satel OEM20"));
    EXPECT_EQ(d.fixture.driver.GetMobileConfig().GetCount(), 1);
    // Directory pages: the last page ends the listing.
    d.Feed(Sentence("PDVRR,DIR,1,2,104,a.m00,20480,101010,150624,126,b.24o,3000,101010,150624"));
    EXPECT_EQ(d.fixture.driver.FilesListed(), 2);
    // Sizes are sent in bytes and listed in kilobytes: 20480 / 1024 = 20.
    EXPECT_EQ(d.fixture.driver.GetFileList().GetAt(0)->size, 20);
    // Battery of the two-battery models and the others.
    d.Feed(Sentence("PDVRR,BAT,0,5,7,-1,0,0,0"));
    EXPECT_EQ(d.Work().hardware.powerTexts[0], CString(L"50%"));
    EXPECT_EQ(d.Work().hardware.powerTexts[2], CString(L"None"));
    // Base position of a reference stream.
    d.Feed(Sentence("PDVRR,RTK,0,1,0,0,0,0,0,0,0,-3330.0000000,15115.0000000,12.346"));
    EXPECT_NEAR(d.fixture.driver.BasePosition().latitude, -33.5, 1e-12);
    EXPECT_EQ(d.fixture.driver.StreamActive(), 1);
    // A reply cut off after its name still completes the waiting command, with status 1, so the
    // caller gets a failure at once and does not wait for a timeout.
    EXPECT_EQ(d.Feed(Sentence("PDVRR,RTK"), &status), 1);
    EXPECT_EQ(status, 1);
    // The receiver's messages.
    d.Feed(Sentence("PDVRR,MSG,0,1,0,0,Connected to the Internet."));
    EXPECT_EQ(d.fixture.driver.InternetConnected(), 1);
    EXPECT_EQ(d.fixture.driver.LastReceiverMessage(), CString(L"Connected to the Internet."));
}

TEST(Davro2Operations, SentencesAndResults)
{
    // The SVP entry refuses its query with code 3 for the last check of this test; the others
    // supply the data that the queries read back.
    Scripted r({{"$PDVRQ,BAT,0,200", Reply("PDVRR,BAT,0,5,7,-1,0,0,0")},
                {"$PDVRQ,CFG,0,200,64", Reply("PDVRR,CFG,64,17")},
                {"$PDVRQ,SVP,0,200,0", Reply("PDVRR,ACK,SVP,3")},
                {"$PDVRQ,RTK,0,200,3", Reply("PDVRR,RTK,0,1,0,0,0,0,0,0,0,-3330.0000000,15115.0000000,12.346")}});
    EXPECT_EQ(r.Driver().Identify(), 1);
    // This waits for the raw bytes, so it covers the checksum and the line end, both of which
    // SentLine ignores.
    EXPECT_TRUE(r.bench.fixture.device.WaitReceived(Line("$PDVRQ,BAT,0,200") + "\r\n"));
    // The masks do not map one to one: 22 (16 + 4 + 2) is sent as 17, and the receiver's 17 reads
    // back as 20 (16 + 4). Bit 2 is not part of what the receiver reports.
    EXPECT_EQ(r.Driver().SetConstellationMask(22), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,CFG,64,17"));
    int mask = 0;
    EXPECT_EQ(r.Driver().GetConstellations(mask), 1);
    EXPECT_EQ(mask, 20);
    EXPECT_EQ(r.Driver().SetRoverMode(-1), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,RTK,2,0,3"));

    // The reference station at -33.5°, 151.25°, 12.3456 m, station 7, RTCM 3.
    r.Profile().Correction.Message = 2;
    // The position goes out twice, in the RTK and in the INI command, and both must agree. Heights
    // are rounded to millimetres, so 12.3456 is sent as 12.346.
    EXPECT_EQ(r.Driver().StartBaseAt(-33.5, 151.25, 12.3456, 7), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,RTK,0,1,3,13,7,7,0,6,4,-3330.0000000000,15115.0000000000,12.346,3,0,1,4,10,15,0,0"));
    EXPECT_TRUE(r.SentLine("$PDVRS,INI,16,-3330.0000000000,15115.0000000000,12.346"));
    double lat = 0, lon = 0, h = 0;
    EXPECT_EQ(r.Driver().QueryBasePositionInto(&lat, &lon, &h), 1);
    EXPECT_NEAR(lat, -33.5, 1e-12);
    EXPECT_NEAR(lon, 151.25, 1e-12);
    EXPECT_NEAR(h, 12.346, 1e-12);

    // Through the driver's common interface, as the NMEA-output dialog calls it.
    G2Base& base = r.Driver();
    // Nine rates, one for each NMEA message. The 16 at index 1 goes out as rate code 4; the one at
    // index 8 is not taken up, and reads back as 0 below.
    const int rates[9] = {0, 16, 0, 0, 0, 0, 0, 0, 16};
    // Port 4 is sent as 2 and reads back as 2, and baud flag 2048 is sent as its code 6.
    EXPECT_EQ(base.SetNmeaOutputs(4, 2048, rates), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,PRT,2,6,0,8,1,0"));
    EXPECT_TRUE(r.SentLine("$PDVRQ,GGA,2,4"));
    EXPECT_TRUE(r.SentLine("$PDVRQ,ZDA,2,0"));
    // The entries start at -1, a value no rate has, so the comparison also proves that all nine
    // were written.
    int port = 0, baud = 0, back[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(base.GetNmeaOutputs(port, baud, back), 1);
    EXPECT_EQ(port, 2);
    EXPECT_EQ(std::vector<int>(back, back + 9), std::vector<int>({0, 16, 0, 0, 0, 0, 0, 0, 0}));
    // The extension decides the folder: ".m00" logs are deleted from the log session folder, while
    // "b.24o" below is looked for in the RINEX one.
    EXPECT_EQ(r.Driver().DeleteLogFile("a.m00"), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,DEL,4,200,0,HQT\\_Pxa_LogSession\\a.m00"));
    EXPECT_EQ(r.Driver().DeleteLogFile("b.24o"), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,DEL,4,200,0,Data\\Gps\\Rinex\\b.24o"));
    EXPECT_EQ(r.Driver().StartLogging("LOG1", 2048, 0), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,LOG,,0,0,0,0,LOG1,0,0,0"));
    EXPECT_EQ(r.Driver().SendOccupationEvent(2, nullptr, nullptr), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,POQ,0"));
    // The number of link items depends on the instrument type: 108 for the rover's type 4 and none
    // once the type is 16.
    EXPECT_EQ(r.Driver().GetLinkInfoItems(), 108);
    r.bench.fixture.host.instrumentType = 16;
    EXPECT_EQ(r.Driver().GetLinkInfoItems(), 0);
    // A refused query is a failure.
    EXPECT_EQ(r.Driver().RequestSatellites(), 0);
}

TEST(Davro2Operations, CorrectionsThroughTheReceiversNetworkPort)
{
    // A loopback listener stands in for the receiver's port 48888.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without a listener the rest of the test has nothing to connect to, so a failure here ends
    // it.
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0 so that the system picks a free one, and getsockname then tells which.
    // A fixed number could collide with another process.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The backlog lets connections complete before anyone accepts them. The test relies on that:
    // it connects twice first and accepts afterwards, on one thread.
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    Scripted r;
    // Must precede StartCorrections, whose probe would otherwise not go to the loopback listener.
    r.Driver().GetPort().SetAuxProbeAddress(L"127.0.0.1", port);
    r.Profile().Correction.Mode = 1024;
    r.Profile().Internet.DataPort = 0;
    r.Profile().Internet.Mode = 8;  // the source table is read later; no caster needed here
    std::strcpy(r.Profile().NTRIP.IPAddress, "127.0.0.1");
    r.Profile().NTRIP.Port = 1;     // nothing listens there: the table cannot be read
    int values[7] = {};
    // The start reports failure, yet the receiver's port is set up, the state is 2 and forwarding
    // is on. A failed start does not take back what was already done.
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, values), 0);
    EXPECT_TRUE(r.SentLine("$PDVRS,PRT,100,1,0,48888,1,0"));
    EXPECT_TRUE(r.SentLine("$PDVRS,NET,102,100,0,0"));
    EXPECT_TRUE(r.SentLine("$PDVRS,RTK,1,1,100,12,65535,,0,0,0,1,0"));
    EXPECT_EQ(r.Driver().CorrectionsPort(), "100");
    EXPECT_EQ(r.Driver().GetCorrectionState(), 2);
    EXPECT_EQ(r.Driver().GetInternet().GetForwarding(), static_cast<int>(G2Internet::ForwardDriver));

    // The forwarded corrections reach the receiver's port unchanged.
    ASSERT_EQ(r.Driver().GetPort().ConnectAuxSocket(L"127.0.0.1", port), 1);
    // The probe made one connection (closed again at once); ours is next.
    const int probe = ::accept(listener, nullptr, nullptr);
    // Connections are accepted in the order they were made. Taking the probe's for ours would read
    // an end of stream at once and no data.
    ASSERT_GE(probe, 0);
    ::close(probe);
    const int accepted = ::accept(listener, nullptr, nullptr);
    // The second byte is zero, so the length must be passed: three binary bytes and four letters
    // make 7. Code that measured the text itself would send one byte.
    EXPECT_EQ(r.Driver().ForwardCorrections("\xD3\x00\x13RTCM", 7), 1);
    std::string got;
    char buffer[16];
    // TCP may deliver the bytes in pieces, so reading goes on until 7 have arrived or the
    // connection ends.
    while (accepted >= 0 && got.size() < 7) {
        const ssize_t n = ::recv(accepted, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    // The expected string is built with its length as well; without it the comparison would stop
    // at the zero byte.
    EXPECT_EQ(got, std::string("\xD3\x00\x13RTCM", 7));
    EXPECT_EQ(r.Driver().StopCorrections(), 1);
    if (accepted >= 0)
        ::close(accepted);
    ::close(listener);
}

// The older receivers: the differences from the newer ones.

TEST(DavroParser, TpvMessagesAndListings)
{
    DriverFixture<RecordingDriver<G2Davro>> f;
    G2Davro& d = f.driver;
    int status = 2;
    // The older driver keeps a previous latency of its own class, which has to be set here as in
    // the newer driver's tests.
    G2Davro::SetPreviousLatency(100);
    // Takes exactly two characters off the end, so lines must be passed with their CR LF. It
    // returns the last recorded frame without checking that this line produced it.
    auto feed = [&](const std::string& line) {
        std::string s = line.substr(0, line.size() - 2);
        status = 2;
        f.driver.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        return f.driver.Frames().back();
    };
    // A late line publishes its position with type 2; quality 5 is no
    // solution of these receivers.
    ParsedFrame p = feed(Tpv(100, 254));
    EXPECT_EQ(p.work.position.solutionType, 32768u);
    // Here the older driver differs: its TPV line gives result 1, where the newer driver gives 0.
    EXPECT_EQ(p.result, 1);
    p = feed(Tpv(2000, 254));
    EXPECT_EQ(p.work.position.solutionType, 2u);
    // Only the type is lowered; the coordinates of the late line are still stored.
    EXPECT_NEAR(p.work.position.position.latitude, -(33 + 30.12 / 60.0), 1e-12);
    p = feed(Tpv(100, 254));
    EXPECT_EQ(p.work.position.solutionType, 2u) << "the previous line was late";
    // The line before this one had a latency of 100, so lateness no longer plays a part and the
    // type 2 comes from quality 5 alone.
    p = feed(Tpv(100, 5));
    EXPECT_EQ(p.work.position.solutionType, 2u);
    // A native log is listed without ".m00".
    p = feed(Sentence("PDVRR,DIR,1,1,54,JOB1.m00,4096,101010,150624"));
    ASSERT_EQ(d.GetFileList().GetCount(), 1);
    EXPECT_EQ(d.GetFileList().GetAt(0)->name, CString(L"JOB1"));
    // The older reply puts the used amount before the size: 1000 less 250 leaves 750 free.
    p = feed(Sentence("PDVRR,MEM,0,0,0,0,250,1000"));
    int size = 0, free = 0;
    d.GetFileList().GetMemorySize(size);
    d.GetFileList().GetMemoryFree(free);
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(free, 750);
    EXPECT_EQ(feed(BadChecksum("PDVRR,ACK,CUT,0")).result, 0);
    EXPECT_EQ(d.RejectedLines(), 1);
}

TEST(DavroOperations, RadioCorrectionsAndConfigurationSet)
{
    ReceiverBench<G2Davro> bench;
    CGPSConfig& profiles = bench.fixture.profiles;
    (void)profiles;
    Responder responder(bench.fixture.device, [](const std::string& q) {
        // The one scripted reply is a receiver message in place of an acknowledgement, for the
        // waiting command at the end of the test.
        return Answer(q, {{"$PDVRQ,MSG,0,200,0", Reply("PDVRR,MSG,0,1,0,0,Connected to the Internet.")}});
    });
    bench.fixture.host.instrumentType = 4;
    ASSERT_TRUE(bench.Open());
    G2Davro& d = bench.fixture.driver;
    EXPECT_EQ(d.Initialize(), 1);
    auto sent = [&] {
        std::vector<std::string> out;
        for (const std::string& r : bench.fixture.device.Requests())
            out.push_back(r.substr(0, r.rfind('*')));
        return out;
    };
    auto has = [&](const std::string& c) {
        for (const std::string& s : sent())
            if (s == c)
                return true;
        return false;
    };
    EXPECT_TRUE(has("$PDVRS,CNF,Kestrov"));
    // Selecting the set was acknowledged, so it must not be created again.
    EXPECT_FALSE(has("$PDVRS,SCC,1,Kestrov,Kestrova Norvane,Kestrova")) << "the set exists already";
    EXPECT_TRUE(has("$PDVRS,PUR,4"));

    structProfileG2& p = bench.fixture.profiles.GetActiveProfile();
    p.Correction.Mode = 4;
    // The profile's port is an index from 0, while the receiver counts from 1: index 2 becomes
    // port 3 in all the commands below.
    p.Correction.Port.m_port = 2;
    p.Correction.Message = 2;
    p.Radio.Model = 64;
    p.Radio.Channel = 3;
    int values[7] = {};
    EXPECT_EQ(d.StartCorrections(1, 0, values), 1);
    EXPECT_EQ(d.CorrectionsPort(), "3");
    EXPECT_TRUE(has("$PDVRS,NET,100,3,0,0"));
    EXPECT_TRUE(has("$PDVRS,DPM,101,|Satelline 3AS,3"));
    EXPECT_TRUE(has("$PDVRS,RTK,1,13,3,65535,65535,0,0,4,1"));
    EXPECT_TRUE(has("$PDVRS,DCT,3,|Satelline 3AS,1,3"));
    EXPECT_EQ(d.GetLinkInfoItems(), 93);
    EXPECT_EQ(d.StopCorrections(), 1);
    // A command that waits for a receiver message: any capitalisation and a
    // trailing full stop complete it; another message refuses it.
    EXPECT_EQ(d.SendSentence("$PDVRQ,MSG,0,200,0", 20, 1, 0, "connected to the internet"), 0);
    EXPECT_EQ(d.SendSentence("$PDVRQ,MSG,0,200,0", 20, 1, 0, "device initialised"), 1);
    EXPECT_EQ(d.GetCorrectionState(), 0);
}

TEST(Davro2Operations, AntennasByName)
{
    // The receiver gives its antenna dimensions in metres and the list holds millimetres: 0.0620
    // becomes the offset of 62.0 and 0.0910 the L1 phase centre of 91.0.
    Scripted r({{"$PDVRQ,ANT,0,200,0", Reply("PDVRR,ANT,0,0,0,0.0620,0.0800,0.0910,0.1200,0,0,0,0")}});
    r.Profile().Antenna.Model = 116;
    r.Profile().Antenna.ModelOffset = 1;
    r.Profile().Antenna.Height = 1.5;
    EXPECT_EQ(r.Driver().SetAntenna(), 1);
    EXPECT_TRUE(r.SentLine("$PDVRS,AMG,0,LR14 Tripod"));
    EXPECT_TRUE(r.SentLine("$PDVRS,AMG,1,0"));
    // The antenna is fetched from the profiles' list after the call, to show that the queried
    // values were written into the list itself.
    const G2Antenna* antenna = r.bench.fixture.profiles.GetAntennaList()->FindById(116);
    ASSERT_NE(antenna, nullptr);
    EXPECT_NEAR(antenna->phaseCentreL1, 91.0, 1e-9);
    EXPECT_NEAR(antenna->GetOffset(1)->vertical, 62.0, 1e-9);
    // Antenna 176 knows only its pole: the tripod falls back to the user
    // definition, which counts as a failure.
    r.Profile().Antenna.Model = 176;
    r.Profile().Antenna.ModelOffset = 1;
    EXPECT_EQ(r.Driver().SetAntenna(), 0);
    EXPECT_TRUE(r.SentLine("$PDVRS,AMG,0,User Defined"));
}

TEST(Davro2Operations, InitializeInRoverOperation)
{
    // The receiver starts in its base configuration, so the driver has to switch it to rover.
    // Devices are asked for by index until one is refused: index 0 gives the radio and the refusal
    // at index 1 ends the search.
    Scripted r({{"$PDVRQ,CNF,0,200", Reply("PDVRR,CNF,Base")},
                {"$PDVRQ,DPM,0,200,102,201,0", Reply("PDVRR,DPM,0,0,1,3,|Satel OEM20|,1")},
                {"$PDVRQ,DPM,0,200,102,201,1", Reply("PDVRR,ACK,DPM,3")}});
    EXPECT_EQ(r.Driver().Initialize(), 1);
    // This is what the receiver reported when asked; the switch to "Rover" that follows does not
    // change it.
    EXPECT_EQ(r.Driver().ActiveConfiguration(), CString(L"Base"));
    EXPECT_TRUE(r.SentLine("$PDVRS,CNF,Rover"));
    EXPECT_TRUE(r.SentLine("$PDVRS,STP,0,0"));
    EXPECT_TRUE(r.SentLine("$PDVRQ,INF,0,200,2,22"));
    // The radio found is mapped to the rover's port and selected.
    ASSERT_EQ(r.Driver().GetRadioConfig().GetDeviceCount(), 1);
    EXPECT_EQ(r.Driver().GetRadioConfig().GetSelectedDevice(), 0);
    // The name is sent back without the trailing '|' it arrived with, since that is removed when
    // the reply is read.
    EXPECT_TRUE(r.SentLine("$PDVRS,DPM,102,|Satel OEM20,3"));
    EXPECT_EQ(r.Driver().GetPort().GetInactivityCheck(), 1);
}

namespace {

// A newer receiver of a chosen model.
class ModelDavro2 : public RecordingDriver<G2Davro2> {
public:
    using RecordingDriver<G2Davro2>::RecordingDriver;
    void SetModel(int code) { m_modelCode = code; }
};

}  // namespace

TEST(Davro2Operations, ModemNtripRoverWaitsForTheReceiversMessages)
{
    DriverFixture<ModelDavro2> f;
    f.driver.SetModel(0x100100);
    f.host.instrumentType = 4;
    // The receiver reports its modem's progress before it acknowledges.
    Responder responder(f.device, [](const std::string& q) {
        // Both progress messages stand before the acknowledgement in the same answer, so they have
        // been read by the time the command completes. The commands must match to the letter,
        // including the PIN and APN taken from the profile below.
        std::map<std::string, std::string> replies = {
            {"$PDVRS,NET,101,|GSM,1,0,1234,,apn.example,0,0",
             Reply("PDVRR,MSG,0,1,0,0,Device initialised.") + "\r\n" +
                 Reply("PDVRR,MSG,0,1,0,0,Connected to the Internet") + "\r\n" + Reply("PDVRR,ACK,NET,0")},
            {"$PDVRS,CTL,128,1", Reply("PDVRR,MSG,0,1,0,0,Connected to NTRIP caster.") + "\r\n" +
                                     Reply("PDVRR,ACK,CTL,0")},
        };
        return Answer(q, replies);
    });
    ASSERT_TRUE(f.Open());
    G2DataMobileDeviceConfig modem;
    modem.name = L"|GSM";
    modem.deviceType = 2;
    modem.selected = 1;
    // The modem is entered by hand because Initialize, which would search for devices, is not
    // called in this test.
    f.driver.GetMobileConfig().AddDevice(modem);
    structProfileG2& p = f.profiles.GetActiveProfile();
    p.Correction.Mode = 8;
    p.Correction.Port.m_port = 1;
    p.Correction.Message = 2;
    p.Mobile.Mode = 8;
    std::strcpy(p.GSM.PIN, "1234");
    std::strcpy(p.GSM.APN, "apn.example");
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "user");
    std::strcpy(p.NTRIP.Password, "pass");
    int values[7] = {};
    EXPECT_EQ(f.driver.StartCorrections(1, 0, values), 1);
    // Model 0x100100 takes port index 1 as port 3 for its modem.
    EXPECT_EQ(f.driver.CorrectionsPort(), "3");
    EXPECT_EQ(f.driver.ModemInitialised(), 1);
    EXPECT_EQ(f.driver.InternetConnected(), 1);
    auto sent = [&](const std::string& command) {
        for (const std::string& r : f.device.Requests())
            if (r.substr(0, r.rfind('*')) == command)
                return true;
        return false;
    };
    EXPECT_TRUE(sent("$PDVRS,DPM,102,|GSM,3"));
    // No mount point has been chosen yet, so "MP" is sent in its place; ConnectModemToCaster below
    // repeats the command with the real name. The password goes before the user name.
    EXPECT_TRUE(sent("$PDVRS,NET,102,100,2,0,MP,pass,user"));
    EXPECT_TRUE(sent("$PDVRS,PRT,100,2,0,caster.example,2101,0"));
    EXPECT_TRUE(sent("$PDVRS,RTK,1,1,100,13,65535,,0,6,4,1,1,0,0,0"));

    EXPECT_EQ(f.driver.ConnectModemToCaster("MOUNT", 2, 0), 1);
    EXPECT_TRUE(sent("$PDVRS,NET,102,100,2,0,MOUNT,pass,user"));
    EXPECT_EQ(f.driver.CasterConnected(), 1);
    // Without a mount point nothing connects.
    EXPECT_EQ(f.driver.ConnectModemToCaster("", 2, 0), 0);
}

namespace {

// Keeps the title and text numbers of each message box in order and shows nothing, so a test can
// check which boxes were raised. The two string arguments are ignored.
class BoxHost : public G2InternetHost {
public:
    void PostMessageBox(UINT title, UINT text, const CString&, const CString&) override
    {
        boxes.emplace_back(title, text);
    }
    std::vector<std::pair<UINT, UINT>> boxes;
};

}  // namespace

TEST(Davro2Parser, ReferenceStationTellsOfItsRover)
{
    Direct d;
    BoxHost boxes;
    d.fixture.driver.GetInternet().SetHost(&boxes);
    d.fixture.host.instrumentType = 16;
    d.Feed(Sentence("PDVRR,MSG,0,1,0,0,Connection established"));
    EXPECT_TRUE(boxes.boxes.empty()) << "corrections not running";
    // State 2 is the running state, the same one that StartCorrections leaves behind. It is set
    // directly because the parser looks at nothing but the state here.
    d.fixture.driver.SetCorrectionState(2);
    d.Feed(Sentence("PDVRR,MSG,0,1,0,0,Connection established."));
    d.Feed(Sentence("PDVRR,MSG,0,1,0,0,CONNECTION INTERRUPTED"));
    // A full stop at the end and capital letters make no difference to the match, and the message
    // sent before corrections ran adds no box.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0], std::make_pair(15192u, 15604u));
    EXPECT_EQ(boxes.boxes[1], std::make_pair(15192u, 15605u));
    EXPECT_EQ(d.fixture.driver.ConnectionEstablished(), 0) << "only a rover waits for it";
}

TEST(Davro2Operations, ModemThatNeverReachesTheInternetReportsTheReceiversMessage)
{
    DriverFixture<ModelDavro2> f;
    f.driver.SetModel(0x100080);
    f.host.instrumentType = 4;
    Responder responder(f.device, [](const std::string& q) {
        // The modem initialises but is then refused, and the command itself is still acknowledged.
        // The failure can thus come only from the missing internet message, not from the
        // acknowledgement.
        return Answer(q, {{"$PDVRS,NET,101,|GSM,1,0,,,,0,0",
                           Reply("PDVRR,MSG,0,1,0,0,Device initialised.") + "\r\n" +
                               Reply("PDVRR,MSG,0,1,0,0,SIM card PIN refused") + "\r\n" + Reply("PDVRR,ACK,NET,0")}});
    });
    ASSERT_TRUE(f.Open());
    G2DataMobileDeviceConfig modem;
    modem.name = L"|GSM";
    modem.deviceType = 2;
    modem.selected = 1;
    f.driver.GetMobileConfig().AddDevice(modem);
    structProfileG2& p = f.profiles.GetActiveProfile();
    p.Correction.Mode = 8;
    p.Mobile.Mode = 4;
    int values[7] = {};
    EXPECT_EQ(f.driver.StartCorrections(1, 0, values), 0);
    EXPECT_EQ(f.driver.ModemInitialised(), 1);
    EXPECT_EQ(f.driver.InternetConnected(), 0);
    // The mutex guards the host's lists, which the driver fills while it works.
    std::lock_guard<std::mutex> lock(f.host.m);
    ASSERT_FALSE(f.host.errors.empty());
    // Find gives -1 when the text is absent, so the check is that the receiver's own wording
    // appears somewhere in the first error.
    EXPECT_NE(f.host.errors.front().Find(L"SIM card PIN refused"), -1) << f.host.errors.front().ToUtf8();
    // Model 0x100080 maps its modem in the internet-modem role.
    bool mapped = false;
    // The modem is mapped with 112 here, where model 0x100100 used 102 in the test above. Only the
    // beginning is compared, which leaves the port after the name open.
    for (const std::string& r : f.device.Requests())
        mapped = mapped || r.rfind("$PDVRS,DPM,112,|GSM,", 0) == 0;
    EXPECT_TRUE(mapped);
}

// The external-antenna value goes only to the one model that has it, on its
// third port, and a radio that refuses its settings warns without failing.
TEST(Davro2Operations, ExternalAntennaValueOnlyWhereTheModelHasIt)
{
    struct Case {
        int model;
        int port;
        int correctionMode;
        bool expected;
    } cases[] = {
        {0x100040, 2, 4, true}, {0x100040, 1, 4, false}, {0x100100, 2, 4, false},
        {0x100040, 2, 8, true}, {0x100040, 0, 8, false},
    };
    for (const Case& c : cases) {
        // Names the case in any failure below, as all five run through the same lines.
        SCOPED_TRACE(testing::Message() << std::hex << c.model << " port " << c.port << " mode " << c.correctionMode);
        DriverFixture<ModelDavro2> f;
        f.driver.SetModel(c.model);
        f.profiles.CopyModelRecord(c.model);
        f.host.instrumentType = 4;
        // Every command is acknowledged except the radio's channel query.
        Responder responder(f.device, [](const std::string& q) {
            // Matched by its beginning, since the query goes on with parameters. Code 3 refuses it
            // and so provokes the warning checked at the end.
            if (q.rfind("$PDVRQ,DCT", 0) == 0)
                return Reply("PDVRR,ACK,DCT,3");
            return Answer(q, {{"$PDVRQ,CTL,0,200,512", Reply("PDVRR,CTL,512,1")}});
        });
        ASSERT_TRUE(f.Open());
        structProfileG2& p = f.profiles.GetActiveProfile();
        p.Correction.Mode = c.correctionMode;
        p.Correction.Port.m_port = c.port;
        p.Mobile.Mode = 0;
        // The modem's antenna setting and the radio's below are both switched on in every case, so
        // only the model and the port can explain why the value is or is not sent.
        p.Mobile.AntennaExt = 1;
        G2DataRadioDeviceConfig radio;
        radio.name = L"|Radio";
        radio.selected = 1;
        f.driver.GetRadioConfig().AddDevice(radio);
        f.driver.GetRadioConfig().antenna = 1;
        G2DataMobileDeviceConfig modem;
        modem.name = L"|GSM";
        modem.deviceType = 2;
        modem.selected = 1;
        f.driver.GetMobileConfig().AddDevice(modem);
        int values[7] = {};
        const int kind = c.correctionMode == 4 ? 3 : 1;
        f.driver.StartCorrections(kind, 0, values);
        bool sentAntenna = false;
        for (const std::string& r : f.device.Requests()) {
            const std::string command = r.substr(0, r.rfind('*'));
            // The receiver already reports the value as 1, so the driver may ask and then have
            // nothing to set. Either the query or the command therefore counts as handling the
            // antenna.
            sentAntenna = sentAntenna || command == "$PDVRQ,CTL,0,200,512" || command == "$PDVRS,CTL,512,1";
        }
        EXPECT_EQ(sentAntenna, c.expected);
        // Only radio corrections query the channel, so the warning is expected in each mode 4
        // case, whether or not the antenna value was sent.
        if (c.correctionMode == 4) {
            std::lock_guard<std::mutex> lock(f.host.m);
            ASSERT_EQ(f.host.warnings.size(), 1u) << "the refused channel query warns";
            EXPECT_EQ(f.host.warnings[0],
                      CString(L"Radio settings are incompatible. Please ensure the correct model has been selected."));
            EXPECT_TRUE(f.host.errors.empty());
        }
    }
}

// Without the survey utility's flag, modem corrections go through the
// controller's COM ports whatever the model would choose.
TEST(Davro2Operations, InitializeSendsModemCorrectionsThroughTheController)
{
    for (int flag : {1, 0}) {
        Scripted r;
        r.bench.fixture.profiles.CopyModelRecord(0x100040);
        // Fixes the starting value. Were it not 2 beforehand, the two outcomes below would not
        // show whether Initialize changed it.
        ASSERT_EQ(r.bench.fixture.profiles.GetModel().modemPortChoices, 2u);
        r.bench.fixture.host.modemPortFlag = flag;
        EXPECT_EQ(r.Driver().Initialize(), 1);
        // With the flag the model's own choice of 2 survives; without it Initialize overwrites the
        // value with 1.
        EXPECT_EQ(r.bench.fixture.profiles.GetModel().modemPortChoices, flag == 1 ? 2u : 1u) << flag;
    }
}
