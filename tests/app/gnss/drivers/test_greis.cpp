// The GREIS layer of the G2Javad and G2Velmor drivers: the line parser on
// transcripts (under the three replay cuts and with damaged lines), and the
// common operations against a scripted receiver that acknowledges commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Javad.h"
#include "app/gnss/drivers/G2Velmor.h"
#include "app/gnss/drivers/NmeaDateTime.h"

using namespace kvtest;

namespace {

// The GREIS text-message checksum: each byte up to and including '@' into an
// 8-bit register rotated left by two before the byte is XORed in, and once
// more after the last.
unsigned char GreisSum(const std::string& s)
{
    // The register starts at zero and is kept to eight bits by the casts, since the shift works on
    // an int. The rotation brings the two top bits back in at the bottom: 0x81 shifted left gives
    // 0x204, cut to 0x04, and 0x81 >> 6 adds 0x02, so the result is 0x06.
    unsigned char cs = 0;
    auto rot = [](unsigned char c) { return static_cast<unsigned char>((c << 2) | (c >> 6)); };
    for (unsigned char c : s)
        cs = static_cast<unsigned char>(rot(cs) ^ c);
    // Without this last rotation the sum would differ from the one the parser computes, and the
    // messages built here would be rejected.
    return rot(cs);
}
// A text message "IDlll,body@hh" (no line end).
std::string Msg(const std::string& id, const std::string& body, int damage = 0)
{
    // A two-letter identifier, three hex digits, the comma and the terminating zero take seven of
    // the eight bytes. A longer identifier leaves room for one more character only; snprintf would
    // cut the comma after that.
    char head[8];
    // The length counts the body plus the three characters of "@hh". "DLINK,0" has 7 characters,
    // so its header reads "DL00A,". The mask keeps the field at three digits, which the parser
    // relies on to find the body.
    std::snprintf(head, sizeof head, "%s%03X,", id.c_str(), static_cast<unsigned>(body.size() + 3) & 0xFFF);
    const std::string text = std::string(head) + body + "@";
    char tail[4];
    // A damage of 1 to 255 shifts the checksum away from the right value, and the mask keeps it at
    // two hex digits.
    std::snprintf(tail, sizeof tail, "%02X", (GreisSum(text) + damage) & 0xFF);
    return text + tail;
}
std::string Nmea(const std::string& body)
{
    // The last two characters are the sentence's line end. HandleFrame is given bare lines here,
    // and the tests that damage a checksum need its last digit to be the last character of the
    // string.
    const std::string s = Sentence(body);
    return s.substr(0, s.size() - 2);
}

// Builds a NAVPOS message in which only the flag, type, height and time vary. The expectations
// below come from the fixed fields: latitude -33.5, longitude 151.25, 7 + 5 satellites, dilutions
// 0.9 and 1.4, deviations 0.012 and 0.025, speed 36.0, course 90.5 and correction age 2.0.
std::string NavPos(const char* flag, const char* type, const char* height, const char* time = "123045.00")
{
    char b[400];
    std::snprintf(b, sizeof b,
                  "NAVPOS,W84,\"%s\",%s,%s,{7,5},x,\"S33d30m00.000s\",\"E151d15m00.000s\",%s,0,0,0.9,1.4,"
                  "0.012,0.025,36.0,0,90.5,0,0,0,0,0,2.0",
                  time, flag, type, height);
    return Msg("NP", b);
}

// Hands single lines straight to the driver's HandleFrame, with no device or request behind them,
// so that the result of one line can be checked alone. The driver lives as long as the object:
// decoded data, a half-received reply and the list of used satellites carry over from one Feed to
// the next.
template <class D>
struct Direct {
    // Set before any line is fed, because driver behaviour can depend on it: the link information
    // test gets 0 items under type 16.
    Direct() { fixture.host.instrumentType = 4; }
    // The parser's result for line (-1: not parsed), status into *status.
    int Feed(const std::string& line, int* status = nullptr)
    {
        // The recording driver adds a frame for a parsed line, so an unchanged count means the
        // line was not parsed. A parsed line that completes no request still adds one, with the
        // result 0.
        const size_t before = fixture.driver.Frames().size();
        fixture.driver.HandleFrame(line.c_str(), static_cast<int>(line.size()));
        const std::vector<ParsedFrame> f = fixture.driver.Frames();
        if (f.size() == before)
            return -1;
        // Written only when a frame was recorded; after -1 the caller's variable keeps its earlier
        // value.
        if (status)
            *status = f.back().status;
        return f.back().result;
    }
    // The decoded data as it stood after the last recorded frame, including what earlier lines
    // left in it. At least one line must have been parsed before, since back() on an empty list is
    // undefined.
    G2Data Work() { return fixture.driver.Frames().back().work; }
    RecordingDriver<D>& Driver() { return fixture.driver; }
    DriverFixture<RecordingDriver<D>> fixture;
};

}  // namespace

TEST(GreisAngles, Table)
{
    // Degrees plus minutes / 60 plus seconds / 3600, negative for S and W: S12d30m gives -(12 +
    // 0.5) = -12.5 and 0d0m36s gives 36 / 3600 = 0.01. The second case shows that the separators
    // need not be d, m and s. A text without all three numbers gives 0.0, not a partial angle.
    const std::pair<const wchar_t*, double> cases[] = {
        {L"S12d30m00.000s", -12.5},         {L"N12o30'0", 12.5},
        {L"W151d15m00.000s", -151.25},      {L"E0d0m36s", 0.01},
        {L"12d30m", 0.0} /* no seconds */,  {L"", 0.0},
        {L"N45d59m59.9999s", 45.0 + 59.0 / 60.0 + 59.9999 / 3600.0},
    };
    for (const auto& [text, degrees] : cases)
        EXPECT_NEAR(G2Velmor::ParseGreisAngle(text), degrees, 1e-12) << CString(text).ToUtf8();
}

TEST(GreisParser, NavigationPositions)
{
    Direct<G2Velmor> d;
    // A height other than zero is needed to see that the driver takes the antenna off the reported
    // height.
    d.fixture.profiles.GetActiveProfile().Antenna.Height = 1.8;
    // The height entered in the profile may be converted on its way to the L1 height, so the
    // expected value is asked from the profiles and not written as 1.8.
    const double antenna = d.fixture.profiles.GetAntennaHeight(CGPSConfig::HeightL1);

    // Flag 1: no position, whatever the rest says.
    EXPECT_EQ(d.Feed(NavPos("1", "R", "100.000")), 0);
    // Code 2 stands for no solution. The line still carried type "R" and a latitude, and neither
    // may reach the data.
    EXPECT_EQ(d.Work().position.solutionType, 2u);
    EXPECT_EQ(d.Work().position.position.latitude, 0.0);

    // C and D share one code, and a letter the driver does not know, here X, falls back to 2, the
    // code that flag 1 gives. The position is still stored for it, as the loop checks for each
    // type.
    const std::pair<const char*, UINT> types[] = {{"A", 8}, {"C", 32}, {"D", 32}, {"F", 2048}, {"R", 32768}, {"X", 2}};
    for (const auto& [type, code] : types) {
        // A position line is unsolicited data, so it is decoded but completes no request: the
        // result is 0.
        EXPECT_EQ(d.Feed(NavPos("0", type, "100.000")), 0) << type;
        const G2Data w = d.Work();
        EXPECT_EQ(w.position.solutionType, code) << type;
        EXPECT_NEAR(w.position.position.latitude, -33.5, 1e-12);
        EXPECT_NEAR(w.position.position.longitude, 151.25, 1e-12);
        // The receiver reports the height of the antenna; the driver stores the height of the
        // point below it.
        EXPECT_NEAR(w.position.position.height, 100.0 - antenna, 1e-9);
        // The group {7,5} holds one count per system, and the driver stores their sum.
        EXPECT_EQ(w.satellites.satellitesUsed, 12);
        // The position dilution is derived from the horizontal 0.9 and the vertical 1.4: sqrt(0.81
        // + 1.96) is about 1.664.
        EXPECT_NEAR(w.satellites.pdop, std::sqrt(0.81 + 1.96), 1e-12);
        EXPECT_NEAR(w.position.position.sdEast, 0.012, 1e-12);
        EXPECT_NEAR(w.position.position.sdHeight, 0.025, 1e-12);
        // The line gives km/h and the data holds m/s: 36.0 / 3.6 = 10.0.
        EXPECT_NEAR(w.position.speed, 10.0, 1e-12);
        EXPECT_NEAR(w.position.course, 90.5, 1e-12);
        EXPECT_NEAR(w.correction.age, 2.0, 1e-12);
        // The time is a day count, so its fraction times 86400 is the second of the day: 12:30:45
        // is 45045. The tolerance of a millisecond leaves room for the rounding of a day count
        // held in a double.
        const double seconds = std::fmod(w.position.time, 1.0) * 86400.0;
        EXPECT_NEAR(seconds, 12 * 3600 + 30 * 60 + 45, 1e-3);
    }
    // The literal check holds only if the conversion to the L1 height adds nothing for this
    // antenna; then 100.0 - 1.8 = 98.2.
    if (std::fabs(antenna - 1.8) < 1e-12) {
        EXPECT_NEAR(d.Work().position.position.height, 98.2, 1e-9);
    }

    // A damaged checksum stores nothing and completes nothing.
    std::string bad = NavPos("0", "F", "50.000");
    // Replaces the last checksum digit by one that surely differs, since writing a fixed '0' would
    // change nothing when the digit is '0' already.
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
    // The result is 0 and not -1: the damaged line is recorded as a frame, but its data is left
    // out.
    EXPECT_EQ(d.Feed(bad), 0);
    EXPECT_EQ(d.Work().position.solutionType, 2u);  // from the "X" line before
    EXPECT_EQ(d.Driver().RejectedLines(), 1);
}

// A position time shorter than six digits: the older family gives no time
// (the position keeps the one it had), the newer one takes the clock's time
// of day.
TEST(GreisParser, AShortPositionTimeByDialect)
{
    // A default-constructed data set supplies the time a position has before any line sets it, so
    // the test does not depend on what that value is.
    const G2Data fresh;
    Direct<G2Javad> j;
    j.Feed(NavPos("0", "R", "100.000", "1230"));
    EXPECT_EQ(j.Work().position.time, fresh.position.time);

    Direct<G2Velmor> v;
    v.Feed(NavPos("0", "R", "100.000", "1230"));
    // The clock's time changes from run to run, so only a difference from the initial value and a
    // positive sign can be checked.
    EXPECT_NE(v.Work().position.time, fresh.position.time);
    EXPECT_GT(v.Work().position.time, 0.0);
}

TEST(GreisParser, BaselineCovarianceAndLinks)
{
    Direct<G2Javad> d;
    d.Feed(Msg("BL", "BASLIN,x,x,V,x,1.5,-2.25,3.0"));
    // The letter V marks the baseline as valid, and its three components are stored in the order
    // sent.
    EXPECT_EQ(d.Work().position.vector[1], -2.25);
    // With N the vector is set back to zero although the line carries numbers; otherwise the
    // baseline of the line before would pass for a current one.
    d.Feed(Msg("BL", "BASLIN,x,x,N,x,1.5,-2.25,3.0"));
    EXPECT_EQ(d.Work().position.vector[0], 0.0);
    d.Feed(Msg("CV", "POSCOV,x,x,V,x,1,2,3,x,4,5,x,6"));
    // The six values fill a symmetric 3 by 3 matrix by rows. 1, 2 and 3 are the diagonal; 4
    // belongs to elements 0,1 and 1,0, 5 to 0,2 and 2,0, and 6 to 1,2 and 2,1.
    const double want[9] = {1, 4, 5, 4, 2, 6, 5, 6, 3};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.Work().position.covariance[i], want[i]) << i;

    // Two links, fourth values 5 and 2: the second wins.
    int status = 2;
    // A DLINK message completes a request in this dialect, hence 1. All stored values must come
    // from the same link, the second one: letter T gives RTCM3, then station 0034, 200 messages
    // and quality 95.
    EXPECT_EQ(d.Feed(Msg("DL", "DLINK,2,{x,R,0012,5,100,x,80}@{x,T,0034,2,200,x,95}"), &status), 1);
    EXPECT_EQ(status, 0);
    G2Data w = d.Work();
    EXPECT_EQ(w.correction.format, CString(L"RTCM3"));
    EXPECT_EQ(w.correction.referenceStation, CString(L"0034"));
    EXPECT_EQ(w.correction.messages, 200);
    EXPECT_EQ(w.correction.linkQuality, 95);
    // No link at all is a valid answer: it completes the request and resets what the previous
    // links left, with the age at -1.0 for unknown.
    EXPECT_EQ(d.Feed(Msg("DL", "DLINK,0"), &status), 1);
    w = d.Work();
    EXPECT_EQ(w.correction.format, CString(L"None"));
    EXPECT_TRUE(w.correction.referenceStation.IsEmpty());
    EXPECT_EQ(w.correction.age, -1.0);

    // The other dialect completes nothing and keeps no station without a
    // reference position.
    Direct<G2Velmor> v;
    // Result 0, yet the format is decoded: letter C gives CMR.
    EXPECT_EQ(v.Feed(Msg("DL", "DLINK,1,{x,C,0007,1,9,x,50}")), 0);
    EXPECT_EQ(v.Work().correction.format, CString(L"CMR"));
    EXPECT_TRUE(v.Work().correction.referenceStation.IsEmpty());
}

TEST(GreisParser, ParameterReplies)
{
    Direct<G2Velmor> d;
    int status = 2;
    // The three hex digits after "RE" count the text that follows, here 0x2A = 42. Not every
    // header below matches its text: the reply for opts says 0x20 = 32 and has 35 characters, yet
    // it completes, so completion here does not depend on that count.
    EXPECT_EQ(d.Feed("RE02A%req%/par/pwr={ext=12.12,bat={a=7.44,b=0}}", &status), 1);
    EXPECT_EQ(status, 0);
    G2Data w = d.Work();
    // The slots have a fixed order, battery a, battery b, external, whatever the order in the
    // reply. One decimal is kept: 7.44 becomes 7.4V and 12.12 becomes 12.1V.
    EXPECT_EQ(w.hardware.powerTexts[0], CString(L"7.4V"));
    EXPECT_EQ(w.hardware.powerTexts[1], CString(L"0.0V"));
    EXPECT_EQ(w.hardware.powerTexts[2], CString(L"12.1V"));

    EXPECT_EQ(d.Feed("RE040%req%/par/rcv={id=\"XY123\",model=TRX,ver={main=\"3.7.2\",boot=1}}", &status), 1);
    w = d.Work();
    // The identifier keeps the quotes the receiver sent, while the version below loses them.
    EXPECT_EQ(w.hardware.infoTexts[1], CString(L"\"XY123\""));
    EXPECT_EQ(w.hardware.infoTexts[0], CString(L"TRX"));
    EXPECT_EQ(w.hardware.infoTexts[2], CString(L"3.7.2"));

    // Checked before the reply, so that the 4 below surely comes from the _GLO option.
    EXPECT_EQ(d.Driver().AvailableConstellations(), 0);
    EXPECT_EQ(d.Feed("RE020%req%/par/opts={_GLO={cur=1,max=1}}", &status), 1);
    EXPECT_EQ(d.Driver().AvailableConstellations(), 4);

    // The receiver counts bytes and the list gives whole kilobytes, rounded down: 1048576 / 1024 =
    // 1024 and 2560 / 1024 = 2.5, which reads 2.
    EXPECT_EQ(d.Feed("RE020%req%/par/dev/blk/a={size=1048576,free=2560}"), 1);
    int kb = 0;
    ASSERT_EQ(d.Driver().GetFileList().GetMemorySize(kb), 1);
    EXPECT_EQ(kb, 1024);
    ASSERT_EQ(d.Driver().GetFileList().GetMemoryFree(kb), 1);
    EXPECT_EQ(kb, 2);

    EXPECT_EQ(d.Feed("RE050%req%/log={a.jps={0,2024Y06M15D12h30m45s},b.jps={2500,2024Y06M15D13h},c.jps}"), 1);
    G2DataFileList& files = d.Driver().GetFileList();
    // An ASSERT, because the next lines index the list and would fail on missing entries.
    ASSERT_EQ(files.GetCount(), 2);  // no nested group: not listed by this dialect
    EXPECT_EQ(files.GetAt(0)->size, 0);
    // 2500 / 1024 is 2.44, cut to 2.
    EXPECT_EQ(files.GetAt(1)->size, 2);
    EXPECT_NEAR(files.GetAt(0)->time, *FrameworkDateTime(2024, 6, 15, 12, 30, 45), 1e-9);
    // The time of b.jps ends after the hour. An incomplete time gives the GPS epoch and not a
    // partly filled date, and the file stays in the list.
    EXPECT_EQ(files.GetAt(1)->time, G2DataStatistics::kGpsEpoch);
    // The receiver answers with a full path; the directory is removed, so that the name can be
    // compared with those in the list.
    EXPECT_EQ(d.Feed("RE010%req%/cur/log=/log/b.jps"), 1);
    CString current;
    files.GetCurrentFile(current);
    EXPECT_EQ(current, CString(L"b.jps"));

    EXPECT_EQ(d.Feed("RE010%req%/cur/term=/dev/ser/d"), 1);
    // Only the letter of the port is kept from "/dev/ser/d".
    EXPECT_EQ(d.Driver().TerminalPort(), "d");

    // A reference position on another datum is no position.
    EXPECT_EQ(d.Feed("RE040%req%/par/ref/pos/gps/geo={W84,N12d30m0s,W1d0m0s,+45.5}"), 1);
    EXPECT_EQ(d.Driver().BaseReferenceOnW84(), 1);
    EXPECT_NEAR(d.Driver().BaseReference().longitude, -1.0, 1e-12);
    EXPECT_EQ(d.Driver().BaseReference().height, 45.5);
    // The same coordinates under PZ9 must also clear the position stored just before, or the old
    // one would be taken for the new answer.
    EXPECT_EQ(d.Feed("RE040%req%/par/ref/pos/gps/geo={PZ9,N12d30m0s,W1d0m0s,+45.5}"), 1);
    EXPECT_EQ(d.Driver().BaseReferenceOnW84(), 0);
    EXPECT_EQ(d.Driver().BaseReference().latitude, 0.0);

    // This dialect completes every "%req%" reply by its header; the other
    // completes a reply of an unexpected form with nothing.
    EXPECT_EQ(d.Feed("RE010%req%/par/dev/blk/a=1,2"), 1);
    Direct<G2Javad> j;
    // The value "1,2" has no group in braces, which is the unexpected form meant here.
    EXPECT_EQ(j.Feed("RE010%req%/par/dev/blk/a=1,2"), 0);
}

TEST(GreisParser, SplitRepliesAndAcknowledgements)
{
    Direct<G2Javad> j;
    int status = 2;
    // A parameter reply split after a comma: the second line loses its
    // header and echoed tag.
    EXPECT_EQ(j.Feed("RE02A%req%/par/pwr={ext=12.0,", &status), 0);
    // The pieces are joined to {ext=12.0,bat={a=7.4,b=6.0}} before decoding. Only the second line
    // completes the request, and slot 1 then holds battery b, 6.0V.
    EXPECT_EQ(j.Feed("RE010%req%bat={a=7.4,b=6.0}}", &status), 1);
    EXPECT_EQ(j.Work().hardware.powerTexts[1], CString(L"6.0V"));
    // Javad waits after "{", the other dialect does not.
    EXPECT_EQ(j.Feed("RE02A%req%/par/dev/blk/a={"), 0);
    // This continuation has a header but no echoed tag, and it joins to {size=2048,free=0}: 2048 /
    // 1024 = 2.
    EXPECT_EQ(j.Feed("RE00Fsize=2048,free=0}"), 1);
    int kb = 0;
    j.Driver().GetFileList().GetMemorySize(kb);
    EXPECT_EQ(kb, 2);
    // An "RE" line with nothing pending keeps its header.
    EXPECT_EQ(j.Feed("RE020%req%/par/dev/blk/a={size=4096}"), 1);
    // A size of 4 shows that the line was read as a reply of its own and not appended to the one
    // completed before.
    j.Driver().GetFileList().GetMemorySize(kb);
    EXPECT_EQ(kb, 4);

    Direct<G2Velmor> v;
    EXPECT_EQ(v.Feed("RE005%ack%", &status), 1);
    EXPECT_EQ(status, 0);
    // An "ER" line also completes the request, since the command has been answered. Only the
    // status tells refusal, 1, from acceptance, 0.
    EXPECT_EQ(v.Feed("ER005%ack%", &status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(v.Feed("RE005%req%", &status), 1);
    EXPECT_EQ(v.Feed("RE00%ack%"), 0);  // shorter than ten characters
}

TEST(GreisParser, SatelliteRequests)
{
    Direct<G2Javad> d;
    int status = 2;
    // A lone GPGSA completes the request for used satellites. It also decides that the GPS view
    // alone will complete the next request, as the two GPGSV lines below show.
    EXPECT_EQ(d.Feed(Nmea("GPGSA,A,3,05,12,,,,,,,,,,,1.9,0.9,1.6"), &status), 1);
    // The first of two sentences: four satellites are collected and the request stays open. The
    // last of them, 15, has an empty signal field.
    EXPECT_EQ(d.Feed(Nmea("GPGSV,2,1,05,05,45,120,44,07,10,300,30,12,60,045,48,15,05,200,")), 0);
    EXPECT_EQ(d.Feed(Nmea("GPGSV,2,2,05,20,30,090,40"), &status), 1);
    G2Data w = d.Work();
    // Four satellites from the first sentence and one from the second.
    ASSERT_EQ(w.satellites.GetCount(), 5);
    int used = 0;
    for (const G2DataSatellite& s : w.satellites.entries) {
        used += s.used;
        EXPECT_EQ(s.system, 2);
        if (s.id == 15) {
            // An empty signal field is stored as 0.0 and the satellite stays in the list.
            EXPECT_EQ(s.snr[0], 0.0);
        }
    }
    // Only 05 and 12 were named in the GSA sentence; the other three are in view but not used.
    EXPECT_EQ(used, 2);

    // After a pair of GNGSA: the last GPGSV completes nothing, the last
    // GLGSV completes the request.
    EXPECT_EQ(d.Feed(Nmea("GNGSA,A,3,05,12,,,,,,,,,,,1.9,0.9,1.6")), 0);
    // The second sentence of the pair completes the request, and its identifiers are added to
    // those of the first.
    EXPECT_EQ(d.Feed(Nmea("GNGSA,A,3,70,71,,,,,,,,,,,1.9,0.9,1.6"), &status), 1);
    EXPECT_EQ(d.Feed(Nmea("GPGSV,1,1,02,05,45,120,44,12,60,045,48")), 0);
    EXPECT_EQ(d.Feed(Nmea("GLGSV,1,1,02,70,20,010,35,71,25,020,38")), 1);
    w = d.Work();
    ASSERT_EQ(w.satellites.GetCount(), 4);
    for (const G2DataSatellite& s : w.satellites.entries)
        EXPECT_EQ(s.used, 1) << s.id;
    // 05 and 12 from the first GNGSA, 70 and 71 from the second.
    EXPECT_EQ(d.Driver().UsedSatellites().size(), 4u);

    // Identifiers beyond fifty are dropped.
    for (int k = 0; k < 6; ++k)
        d.Feed(Nmea("GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.9,0.9,1.6"));
    // Six sentences with twelve identifiers bring 72. They are the same twelve each time, so
    // repeats count towards the limit.
    EXPECT_EQ(d.Driver().UsedSatellites().size(), 50u);

    // A satellite sentence with a wrong checksum is dropped.
    std::string bad = Nmea("GPGSA,A,3,05,12,,,,,,,,,,,1.9,0.9,1.6");
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
    // The same sentence with a right checksum completed a request at the start of this test; here
    // it must not.
    EXPECT_EQ(d.Feed(bad), 0);
}

TEST(GreisParser, StreamUnderEveryCut)
{
    // The order matters for the checks: the last line is the "F" position, so the last frame must
    // show code 2048 and still hold the baseline and link decoded from the two lines before it.
    std::vector<std::string> lines = {NavPos("0", "R", "100.000"), Msg("BL", "BASLIN,x,x,V,x,1,2,3"),
                                      Msg("DL", "DLINK,1,{x,T,0001,1,9,x,50}"), NavPos("0", "F", "101.000")};
    std::string stream;
    for (const std::string& l : lines)
        stream += l + "\r\n";
    std::vector<G2Data> decodes;
    for (Cut cut : kAllCuts) {
        // A new bench for each cut, so that no data or half-received line from one way of cutting
        // can help the next.
        ReceiverBench<G2Javad> bench;
        ASSERT_TRUE(bench.Open());
        bench.Replay(WithGarbageBetween(lines, 11), cut, 5);
        // Frames may be read only once the whole replay has been worked off; a bench that does not
        // get there ends the test here.
        ASSERT_TRUE(bench.Drain()) << CutName(cut);
        const auto frames = bench.Frames();
        ASSERT_FALSE(frames.empty());
        decodes.push_back(frames.back().work);
        EXPECT_EQ(decodes.back().position.solutionType, 2048u) << CutName(cut);
        EXPECT_EQ(decodes.back().position.vector[2], 3.0) << CutName(cut);
        EXPECT_EQ(decodes.back().correction.format, CString(L"RTCM3")) << CutName(cut);
    }
    // The way the bytes are split must have no effect on the decoded height, so the results are
    // compared with each other exactly and without a tolerance.
    for (const G2Data& d : decodes)
        EXPECT_EQ(d.position.position.height, decodes[0].position.position.height);
}

namespace {

// The receiver: the requests of the table answered from it, every other
// "%ack%" command acknowledged, anything else left unanswered.
std::string GreisAnswer(const std::string& request, const std::map<std::string, std::string>& replies)
{
    // The table is searched first, which lets a test replace the default acknowledgement:
    // RefusalsOutputsAndPower maps "%ack%dm,/cur/term" to an "ER" line. The whole request must
    // match, tag included.
    auto it = replies.find(request);
    if (it != replies.end())
        return it->second;
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    if (request.rfind("%ack%", 0) == 0)
        return "RE005%ack%";
    // An empty answer stands for silence. "QUIT" ends up here, as does any "%req%" query that the
    // test did not foresee.
    return "";
}

// Runs a driver's operations against a scripted receiver and keeps the requests it sent. A test
// gives the replies that matter to it, calls an operation and compares Sent(); Mark() starts a new
// section between operations.
template <class D>
struct Scripted {
    explicit Scripted(std::map<std::string, std::string> replies = {})
        : responder(bench.fixture.device,
                    [r = std::move(replies)](const std::string& q) { return GreisAnswer(q, r); })
    {
        bench.fixture.host.instrumentType = 4;
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(bench.Open());
    }
    // The requests since the last Mark (the responder counts on the fake's
    // list, which is therefore never cleared).
    std::vector<std::string> Sent()
    {
        // The list is copied, so later requests do not change what a test holds. The min keeps the
        // start iterator within the list even if the mark lies beyond its end.
        const std::vector<std::string> all = bench.fixture.device.Requests();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
    }
    void Mark() { mark = bench.fixture.device.Requests().size(); }
    size_t mark = 0;
    D& Driver() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    ReceiverBench<D> bench;
    // Must stay declared after bench: members are built in this order, and the responder is given
    // the device inside bench. It is also destroyed first, while that device still exists.
    Responder responder;
};

// Sent when the options reply names _GLO. For an options reply without it, InitializeJavad expects
// the same command with n in each place.
const std::string kFcnOn = "%ack%set,/par/lock/glo/fcn,{y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y}";

}  // namespace

TEST(GreisOperations, CommandsEndWithLfCr)
{
    Scripted<G2Javad> r;
    EXPECT_EQ(r.Driver().SendGreisCommand("%ack%set,/par/reset,yes"), 0);
    // Searched in the raw bytes, since the list of requests holds the lines without their ends.
    // The order is line feed first, then carriage return.
    EXPECT_NE(r.bench.fixture.device.Received().find("%ack%set,/par/reset,yes\n\r"), std::string::npos);
    // A text longer than the receiver's command buffer is not sent.
    EXPECT_EQ(r.Driver().SendGreisCommand(std::string(1998, 'x').c_str(), 0), 2);
    // Only the first command reached the device; the overlong one was refused with 2 before any
    // byte went out.
    EXPECT_EQ(r.Sent().size(), 1u);
}

TEST(GreisOperations, IdentifyAndInitialize)
{
    Scripted<G2Velmor> v({{"%req%print,/par/rcv:on", "RE020%req%/par/rcv={id=A1,model=V}"},
                          {"%req%print,/par/opts:on", "RE020%req%/par/opts={_GLO={cur=1}}"}});
    EXPECT_EQ(v.Driver().Identify(), 1);
    // The exact order is checked. "QUIT" gets no answer from the script, and Identify still
    // succeeds. The echo of all four serial ports is then sent to /dev/null.
    const std::vector<std::string> identify = {"QUIT",
                                               "%req%print,/par/rcv:on",
                                               "%ack%set,/par/dev/ser/a/echo,/dev/null",
                                               "%ack%set,/par/dev/ser/b/echo,/dev/null",
                                               "%ack%set,/par/dev/ser/c/echo,/dev/null",
                                               "%ack%set,/par/dev/ser/d/echo,/dev/null"};
    EXPECT_EQ(v.Sent(), identify);
    v.Mark();
    // Values that show up in the commands below: the elevation 13 goes to the position engine, the
    // log and the terminal, and the solution 32 selects the mode "cd".
    v.Profile().CurrentTolerance().SVElevation = 13;
    v.Profile().CurrentTolerance().Solution = 32;
    EXPECT_EQ(v.Driver().Initialize(), 1);
    // The options are queried before the channel lock and the system switch, because the reply
    // decides what those two contain.
    const std::vector<std::string> init = {"%ack%dm,/cur/term",
                                           "%ack%set,/par/pos/minsnr,30",
                                           "%ack%set,/par/pos/datum/cur,W84",
                                           "%req%print,/par/opts:on",
                                           kFcnOn,
                                           "%ack%set,/par/pos/sys,{on,on}",
                                           "%ack%set,/par/pos/pd/dyn,1",
                                           "%ack%set,/par/pos/elm,13",
                                           "%ack%set,/par/out/elm/cur/log,13",
                                           "%ack%set,/par/out/elm/cur/term,13",
                                           "%ack%set,/par/pos/mode/cur,cd"};
    std::vector<std::string> sent = v.Sent();
    // The antenna command sits between dynamics and the mask; its form is
    // the driver's own.
    sent.erase(std::remove_if(sent.begin(), sent.end(),
                              [](const std::string& s) { return s.find("/par/ref/ant/") != std::string::npos; }),
               sent.end());
    EXPECT_EQ(sent, init);
    EXPECT_EQ(v.Driver().GetElevationMask(), 13);
    int mask = 0;
    v.Driver().GetConstellations(mask);
    // 4 is the code for the _GLO option reported by the script.
    EXPECT_EQ(mask, 4);

}

// The other dialect turns the receiver's own NMEA off and has no system
// switch.
TEST(GreisOperations, InitializeJavad)
{
    // An empty options group is a valid reply that names no further system, which leads to the
    // lock command with n below.
    Scripted<G2Javad> j(std::map<std::string, std::string>{{"%req%print,/par/opts:on", "RE00F%req%/par/opts={}"}});
    j.Driver().Initialize();
    const std::vector<std::string> js = j.Sent();
    EXPECT_NE(std::find(js.begin(), js.end(), "%ack%set,/par/nmea/gp,off"), js.end());
    EXPECT_EQ(std::find(js.begin(), js.end(), "%ack%set,/par/pos/sys,{on,on}"), js.end());
    EXPECT_NE(std::find(js.begin(), js.end(),
                        "%ack%set,/par/lock/glo/fcn,{n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n}"),
              js.end());
}

TEST(GreisOperations, RefusalsOutputsAndPower)
{
    Scripted<G2Javad> j(std::map<std::string, std::string>{{"%ack%dm,/cur/term", "ER005%ack%"}});
    EXPECT_EQ(j.Driver().StopOutputs(), 0);  // refused: status 1
    // Power off stops the outputs first, so the refusal of that command makes the whole operation
    // fail.
    EXPECT_EQ(j.Driver().PowerOffSwitch(1), 0);
    // Power off with the flag 0 sends no power command.
    j.Mark();
    j.Driver().PowerOffSwitch(0);
    EXPECT_EQ(j.Sent(), std::vector<std::string>{"%ack%dm,/cur/term"});
    j.Mark();
    EXPECT_EQ(j.Driver().StartOutputs(), 1);
    EXPECT_EQ(j.Driver().OutputsRunning(), 1);
    // The messages are enabled one by one in a fixed order, with NP, the position, last.
    const std::vector<std::string> on = {"%ack%em,/cur/term,/msg/jps/DL:1", "%ack%em,/cur/term,/msg/jps/AB:1",
                                         "%ack%em,/cur/term,/msg/jps/AP:1", "%ack%em,/cur/term,/msg/jps/NP:1"};
    EXPECT_EQ(j.Sent(), on);
    // With the second argument 0 this mode is not accepted; with 1 it is, and mode 3 goes out as
    // dyn,0.
    EXPECT_EQ(j.Driver().SetDynamicsMode(3, 0), 0);
    EXPECT_EQ(j.Driver().SetDynamicsMode(3, 1), 1);
    EXPECT_EQ(j.Sent().back(), "%ack%set,/par/pos/pd/dyn,0");
}

TEST(GreisOperations, SatellitesMemoryAndEvents)
{
    // The satellite requests carry no "%ack%" tag, so the script would stay silent on them without
    // these entries. The GSV answer is two sentences in one reply, with a line end between them.
    Scripted<G2Velmor> v(
        {{"out,/cur/term,/msg/nmea/GSA:0", Nmea("GPGSA,A,3,05,12,,,,,,,,,,,1.9,0.9,1.6")},
         {"out,/cur/term,/msg/nmea/GSV:0",
          Nmea("GPGSV,2,1,05,05,45,120,44,07,10,300,30,12,60,045,48,15,05,200,") + "\r\n" +
              Nmea("GPGSV,2,2,05,70,30,090,40")},
         {"%req%print,/par/dev/blk/a:on", "RE020%req%/par/dev/blk/a={size=1048576,free=524288}"}});
    EXPECT_EQ(v.Driver().RequestSatellites(), 1);
    G2Data data;
    ASSERT_EQ(v.Driver().GetData(data), 1);
    // Four satellites in the first sentence plus one in the second; GetData hands out the list
    // only after the complete view has arrived.
    ASSERT_EQ(data.satellites.GetCount(), 5);
    EXPECT_EQ(v.Driver().QueryMemory(), 1);
    int kb = 0;
    v.Driver().GetFileList().GetMemorySize(kb);
    EXPECT_EQ(kb, 1024);

    v.Mark();
    EXPECT_EQ(v.Driver().SendOccupationEvent(1, "P1", "x"), 1);
    EXPECT_EQ(v.Driver().SendOccupationEvent(7, "P1", "x"), 1);
    // Event 1 carries the point name and event 7 a fixed text without it. The third argument, "x",
    // appears in neither.
    const std::vector<std::string> events = {"%ack%event,\"_SAV=P1\"", "%ack%event,\"_DYN=DYNAMIC\""};
    EXPECT_EQ(v.Sent(), events);
}

TEST(GreisParser, StaleSplitReplyIsDropped)
{
    Direct<G2Javad> d;
    EXPECT_EQ(d.Feed("RE02A%req%/par/dev/blk/a={size=1048576,"), 0);
    // The command whose reply that was has ended; a new one goes out.
    d.Driver().SendGreisCommand("%req%print,/par/dev/blk/a:on", 0);
    // The size must come from this line alone: 4096 / 1024 = 4. Had the old half been kept, its
    // 1048576 bytes would have given 1024 or spoiled the join.
    EXPECT_EQ(d.Feed("RE020%req%/par/dev/blk/a={size=4096}"), 1);
    int kb = 0;
    d.Driver().GetFileList().GetMemorySize(kb);
    EXPECT_EQ(kb, 4);
    // A text message between the two halves of a split reply is parsed on
    // its own and leaves the reply open.
    EXPECT_EQ(d.Feed("RE02A%req%/par/dev/blk/a={size=2048,"), 0);
    d.Feed(Msg("BL", "BASLIN,x,x,V,x,1,2,3"));
    EXPECT_EQ(d.Work().position.vector[2], 3.0);
    // The open half and this line join to {size=2048,free=0}, so the size reads 2 and the request
    // completes although a BL message came in between.
    EXPECT_EQ(d.Feed("RE00Afree=0}"), 1);
    d.Driver().GetFileList().GetMemorySize(kb);
    EXPECT_EQ(kb, 2);
}

namespace {
template <class V>
std::vector<std::string> Filter(const std::vector<std::string>& sent, const char* part)
{
    // Matches a part of the line and keeps order and repeats, so the size of the result counts how
    // often a kind of command was sent.
    std::vector<std::string> out;
    for (const std::string& s : sent)
        if (s.find(part) != std::string::npos)
            out.push_back(s);
    return out;
}
bool Contains(const std::vector<std::string>& sent, const std::string& line)
{
    // Compares whole commands, unlike Filter; a command with one more or one changed parameter
    // does not match.
    return std::find(sent.begin(), sent.end(), line) != sent.end();
}
// A driver with a preset model code, set in the constructor body because the member belongs to the
// base class. The logging test uses it and expects the volume command before the file is created.
struct MutedVelmor : G2Velmor {
    explicit MutedVelmor(CGPSConfig* p) : G2Velmor(p) { m_modelCode = 0x4000001; }
};
}  // namespace

TEST(JavadOperations, RoverMode)
{
    Scripted<G2Javad> r;
    // Format -1, or no correction port yet: only the base mode goes off.
    EXPECT_EQ(r.Driver().SetRoverMode(2), 1);
    EXPECT_EQ(r.Driver().SetRoverMode(-1), 1);
    // Both calls succeed with this single command each, so a missing port is not reported as a
    // failure.
    EXPECT_EQ(r.Sent(), (std::vector<std::string>{"%ack%set,/par/base/mode/,off", "%ack%set,/par/base/mode/,off"}));
    r.Mark();
    r.Driver().SetCorrectionPaths("dev/ser/b", "dev/ser/b");
    EXPECT_EQ(r.Driver().SetRoverMode(2), 1);
    const std::vector<std::string> sent = r.Sent();
    // The exact count catches an added or lost command, and the ASSERT protects the indexing that
    // follows.
    ASSERT_EQ(sent.size(), 41u);
    EXPECT_EQ(sent[1], "%ack%set,/par/rtcm/rover/ver,v2.3");
    EXPECT_EQ(sent[9], "%ack%set,/par/pos/cd/maxage,10");
    EXPECT_EQ(sent.back(), "%ack%set,/par/dev/ser/b/imode,rtcm3");
    // Paths longer than the receiver's 49 characters are cut.
    r.Driver().SetCorrectionPaths(std::string(60, 'x'), "");
    EXPECT_EQ(r.Driver().OutputPath().size(), 49u);
}

TEST(JavadOperations, ReferenceStation)
{
    Scripted<G2Javad> r;
    r.Driver().SetCorrectionPaths("dev/ser/a", "dev/ser/a");
    r.Profile().Correction.Message = 1;
    r.Profile().Correction.MsgRTCM = 3;  // no message set: nothing enabled
    EXPECT_EQ(r.Driver().StartBaseAt(-33.5, 151.25, 45.678, 7), 1);
    std::vector<std::string> sent = r.Sent();
    const double antenna = r.bench.fixture.profiles.GetAntennaHeight(CGPSConfig::HeightL1);
    char height[32];
    // The plus flag writes the sign for positive heights too, as the command needs it. Here the
    // antenna height is added, the reverse of the subtraction for received positions, because the
    // receiver is told where its antenna is.
    std::snprintf(height, sizeof height, "%+.3f", 45.678 + antenna);
    EXPECT_TRUE(Contains(sent, std::string("%ack%set,/par/ref/pos/gps/geo,{W84,S33d30m00.00000s,E151d15m00.00000s,") +
                                   height + "}"));
    EXPECT_TRUE(Contains(sent, "%ack%dm,dev/ser/a"));
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/cmr/base/desc,{\"7\",\"7\",\"7\"}"));
    // The position goes out in four commands that contain "/geo,", not only in the one checked in
    // full above.
    EXPECT_EQ(Filter<int>(sent, "/geo,").size(), 4u);
    EXPECT_TRUE(Filter<int>(sent, "%ack%em,").empty());

    r.Mark();
    r.Profile().Correction.Message = 2;
    EXPECT_EQ(r.Driver().StartBaseAt(10.0, -1.0, 0.0, 1), 1);
    // The path is written with a leading slash here, while the "dm" command above uses it as given
    // to SetCorrectionPaths.
    EXPECT_EQ(r.Sent().back(), "%ack%em,/dev/ser/a,/msg/rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}");
}

TEST(GreisReferencePosition, SecondsNeverReadSixty)
{
    // 59.9999999 seconds rounds to 60.00000 at five decimals. The carry must then run through both
    // fields, to 60 minutes and on to 11 degrees. For -0.5 the sign survives only in the letter W,
    // as the degrees are 0.
    const double lat = 10.0 + 59.0 / 60.0 + 59.9999999 / 3600.0;
    EXPECT_EQ(G2Greis::ReferencePositionGroup(lat, -0.5, -1.25), "{W84,N11d0m00.00000s,W0d30m00.00000s,-1.250}");
    EXPECT_EQ(G2Greis::ReferencePositionGroup(-33.5, 151.25, 45.678),
              "{W84,S33d30m00.00000s,E151d15m00.00000s,+45.678}");
}

TEST(VelmorOperations, BasePositionNeedsBaseModeAndW84)
{
    Scripted<G2Velmor> off(std::map<std::string, std::string>{
        {"%req%print,/par/base/mode:on", "RE010%req%/par/base/mode=off"}});
    double lat = 1, lon = 1, h = 1;
    EXPECT_EQ(off.Driver().QueryBasePositionInto(&lat, &lon, &h), 0);
    // With the base mode off, a stored reference position would say nothing about the current
    // state, so it is not even requested.
    EXPECT_FALSE(Contains(off.Sent(), "%req%print,/par/ref/pos/gps/geo:on"));
}

TEST(VelmorOperations, BasePositionOnAnotherDatumIsRefused)
{
    Scripted<G2Velmor> r(std::map<std::string, std::string>{
        {"%req%print,/par/base/mode:on", "RE010%req%/par/base/mode=on"},
        {"%req%print,/par/ref/pos/gps/geo:on", "RE030%req%/par/ref/pos/gps/geo={PZ9,N1d0m0s,E1d0m0s,+5}"}});
    double lat = 1, lon = 1, h = 1;
    EXPECT_EQ(r.Driver().QueryBasePositionInto(&lat, &lon, &h), 0);
    // The caller's variable keeps its starting value of 1.0; a refused position writes no part of
    // the result.
    EXPECT_EQ(lat, 1.0);
}

TEST(JavadOperations, BasePositionIsDecoded)
{
    Scripted<G2Javad> r(std::map<std::string, std::string>{
        {"%req%print,/par/base/mode:on", "RE010%req%/par/base/mode=on"},
        {"%req%print,/par/ref/pos/gps/geo:on", "RE030%req%/par/ref/pos/gps/geo={W84,S12d30m0s,E1d0m0s,+5.5}"}});
    double lat = 0, lon = 0, h = 0;
    // Both replies are decoded by this family too, so the query completes.
    EXPECT_EQ(r.Driver().QueryBasePositionInto(&lat, &lon, &h), 1);
    EXPECT_NEAR(lat, -12.5, 1e-12);
    EXPECT_NEAR(lon, 1.0, 1e-12);
    EXPECT_EQ(h, 5.5);
}

TEST(VelmorOperations, RoverLoggingAndFiles)
{
    // The file list is refused with an "ER" line while the current log is answered, which
    // separates the two queries for the check of GetCurrentLogFile.
    Scripted<MutedVelmor> r(std::map<std::string, std::string>{
        {"%req%print,/log:on", "ER005%req%"}, {"%req%print,/cur/log:on", "RE010%req%/cur/log=/log/x.jps"}});
    r.Driver().SetCorrectionPort("b");
    EXPECT_EQ(r.Driver().SetRoverMode(16), 1);
    std::vector<std::string> sent = r.Sent();
    // Messages on the correction port are stopped before the receiver is set to read corrections
    // from it.
    EXPECT_EQ(sent[1], "%ack%dm,dev/ser/b");
    EXPECT_EQ(sent.back(), "%ack%set,/par/pos/mode/cd,on");
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/pos/cd/maxage,1"));
    EXPECT_FALSE(Contains(sent, "%ack%set,/par/pos/mode/pf,on"));

    r.Mark();
    EXPECT_EQ(r.Driver().StartLogging("a", 16, 0), 1);
    sent = r.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1], "%ack%set,/ext/audio/vol/1,0");
    // The bare name "a" is placed under /log/ here, whereas DeleteLogFile below is given the full
    // path.
    EXPECT_EQ(sent[2], "%ack%create,/log/a");

    // The list fails, the current-log query alone succeeds.
    CString name;
    EXPECT_EQ(r.Driver().GetCurrentLogFile(name), 1);
    EXPECT_EQ(name, CString(L"x.jps"));
    r.Mark();
    EXPECT_EQ(r.Driver().DeleteLogFiles(), 1);
    EXPECT_EQ(r.Driver().DeleteLogFile("/log/a"), 1);
    // Removing all files is a single command on the directory, not one for each file.
    EXPECT_EQ(r.Sent(), (std::vector<std::string>{"%ack%remove,/log/", "%ack%remove,/log/a"}));
}

TEST(GreisOperations, LinkInfoRows)
{
    Direct<G2Javad> j;
    Direct<G2Velmor> v;
    const int links[] = {1, 4, 8, 1024};
    // The expected values run parallel to links. 127 and 111 differ by 16, a single bit, and the
    // two drivers disagree only on the first mode.
    const int javad[] = {127, 111, 127, 111};
    const int velmor[] = {111, 111, 127, 111};
    for (int i = 0; i < 4; ++i) {
        j.fixture.profiles.GetActiveProfile().Correction.Mode = links[i];
        v.fixture.profiles.GetActiveProfile().Correction.Mode = links[i];
        EXPECT_EQ(j.Driver().GetLinkInfoItems(), javad[i]) << links[i];
        EXPECT_EQ(v.Driver().GetLinkInfoItems(), velmor[i]) << links[i];
    }
    j.fixture.host.instrumentType = 16;
    // Another instrument type has no link information at all, whatever the correction mode in the
    // profile.
    EXPECT_EQ(j.Driver().GetLinkInfoItems(), 0);
}

namespace {
// The receiver's internal modem and network client: states as asked.
std::map<std::string, std::string> ModemReplies()
{
    // The tag names the state the driver is waiting for and the reply echoes it. The same query
    // can therefore be answered with ready, off or connect, and each wait ends at its first
    // question.
    return {{"%req-ready%print,/par/modem/c/state:on", "RE020%req-ready%/par/modem/c/state=ready"},
            {"%req-off%print,/par/modem/c/state:on", "RE020%req-off%/par/modem/c/state=off"},
            {"%req-connect%print,/par/modem/c/state:on", "RE020%req-connect%/par/modem/c/state=connect"},
            {"%req-off%print,/par/net/tcpcl/state:on", "RE020%req-off%/par/net/tcpcl/state=off"},
            {"%req-connected%print,/par/net/tcpcl/state:on", "RE020%req-connected%/par/net/tcpcl/state=connected"},
            {"%req%print,/par/modem/c/err:on", "RE010%req%/par/modem/c/err=\"none\""},
            {"%req%print,/par/net/tcpcl/error:on", "RE010%req%/par/net/tcpcl/error=\"none\""},
            {"%req%print,/par/modem/c/uhf/link/freq:on", "RE010%req%/par/modem/c/uhf/link/freq=450125000"},
            {"%req%print,/par/modem/c/uhf/link/pwr:on", "RE010%req%/par/modem/c/uhf/link/pwr=30"},
            {"%req%print,/par/modem/c/uhf/link/prot:on", "RE010%req%/par/modem/c/uhf/link/prot=tmotx"},
            {"%req%print,/par/modem/c/uhf/link/protst/tmo/scr:on", "RE010%req%/par/modem/c/uhf/link/protst/tmo/scr=5"},
            {"%req%print,/par/modem/c/uhf/link/protst/tmo/space:on",
             "RE010%req%/par/modem/c/uhf/link/protst/tmo/space=12500"},
            {"%req%print,/cur/term:on", "RE010%req%/cur/term=/dev/ser/a"}};
}
// Another preset model code; the corrections test with it expects the command that switches the
// power outputs on.
struct PoweredVelmor : G2Velmor {
    explicit PoweredVelmor(CGPSConfig* p) : G2Velmor(p) { m_modelCode = 0x4000002; }
};
}  // namespace

TEST(JavadCorrections, NoLinkOnlyRestartsOutputs)
{
    Scripted<G2Javad> r(ModemReplies());
    r.Profile().Correction.Mode = 1;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    EXPECT_EQ(r.Sent().front(), "%ack%dm,/cur/term");
    EXPECT_EQ(r.Sent().size(), 5u);  // stop, then the four outputs
    EXPECT_EQ(r.Driver().GetCorrectionState(), 2);
    EXPECT_EQ(r.Driver().StopCorrections(), 1);
    // The state is 2 while corrections run and 0 after the stop, even for a mode that has no link
    // to set up.
    EXPECT_EQ(r.Driver().GetCorrectionState(), 0);
}

TEST(JavadCorrections, InternalUhfModem)
{
    Scripted<G2Javad> r(ModemReplies());
    r.Profile().Correction.Mode = 4;
    r.Profile().Radio.Model = 8192;
    r.Profile().Correction.Port.m_port = 2;  // the internal modem: no port set-up
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    // No serial rate command means that no port was configured.
    EXPECT_TRUE(Filter<int>(r.Sent(), "/rate,").empty());
    EXPECT_TRUE(Contains(r.Sent(), "%req-ready%print,/par/modem/c/state:on"));

    // A read of protocol "tmotx" asks for its scrambling code and spacing.
    r.Mark();
    // In these tests the first argument selects the action: 1 starts the link, 3 reads the radio
    // settings and 4 writes them.
    EXPECT_EQ(r.Driver().StartCorrections(3, 0, nullptr), 1);
    const RadioSettings& read = r.Driver().GetRadioSettings();
    // The protocol text is turned into a number, and the 30 dBm reported become milliwatts: 10^(30
    // / 10) = 1000.
    EXPECT_EQ(read.protocol, 13);
    EXPECT_EQ(read.power, 1000);
    EXPECT_EQ(read.scrambling, 5);
    EXPECT_EQ(read.channelSpacing, 12500);
    EXPECT_EQ(read.frequency, 450125000.0);
    EXPECT_TRUE(Contains(r.Sent(), "%req%print,/par/modem/c/uhf/link/protst/tmo/space:on"));

    // Milliwatts become dBm, limited to 15 to 30. 100 mW is 20 dBm. 2000 mW would be about 33 and
    // is cut to 30, 10 mW would be 10 and is raised to 15, and 0, which has no logarithm, also
    // gives 15.
    const std::pair<int, const char*> powers[] = {{2000, "30"}, {10, "15"}, {100, "20"}, {0, "15"}};
    for (const auto& [mw, dbm] : powers) {
        r.Driver().GetRadioSettings().power = mw;
        r.Mark();
        EXPECT_EQ(r.Driver().StartCorrections(4, 0, nullptr), 1);
        EXPECT_TRUE(Contains(r.Sent(), std::string("%ack%set,/par/modem/c/uhf/link/pwr,") + dbm)) << mw;
        // The protocol read before, 13, must turn back into the same text when it is written.
        EXPECT_TRUE(Contains(r.Sent(), "%ack%set,/par/modem/c/uhf/link/prot,tmotx"));
    }
}

TEST(JavadCorrections, GsmModemAlreadyConnected)
{
    Scripted<G2Javad> r(ModemReplies());
    r.Profile().Correction.Mode = 8;
    r.Profile().Mobile.Mode = 8;
    r.Profile().Correction.Port.m_port = 1;
    SetChars(r.Profile().NTRIP.IPAddress, "caster.example");
    r.Profile().NTRIP.Port = 2101;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    const std::vector<std::string> sent = r.Sent();
    // The modem already reports that it is connected, so setting its mode again would be needless.
    EXPECT_FALSE(Contains(sent, "%ack%set,/par/modem/c/mode,gprs"));
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/net/tcpcl/ntrip/addr,caster.example"));
    // Port number 1 is serial port b; the numbers count from 0 for a. The rate is set exactly
    // once.
    EXPECT_EQ(Filter<int>(sent, "%ack%set,/par/dev/ser/b/rate,").size(), 1u);
    // The corrections reach the receiver through its network client, so the input is that device
    // and not the serial port.
    EXPECT_EQ(r.Driver().InputPath(), "dev/tcpcl/a");
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/dev/tcpcl/a/imode,cmr"));  // default format 4

    // An empty mount point only stops the network client.
    r.Mark();
    EXPECT_EQ(r.Driver().ConnectModemToCaster("", 0, 0), 1);
    EXPECT_FALSE(Contains(r.Sent(), "%ack%set,/par/net/tcpcl/mode,ntrip"));
    G2Data data;
    r.Driver().GetData(data);
    // The text is made from the error replies, with the quotes around "none" removed.
    EXPECT_EQ(data.correction.sourceText, CString(L"Errors: none"));
    // A radio link has no source table to ask for.
    r.Profile().Correction.Mode = 4;
    r.Mark();
    // Success without any request: there is nothing to do, and the caller is not to see that as an
    // error.
    EXPECT_EQ(r.Driver().RequestSourcetable(0), 1);
    EXPECT_TRUE(r.Sent().empty());
}

TEST(VelmorCorrections, PowerOutputsPortsAndStop)
{
    Scripted<PoweredVelmor> r(ModemReplies());
    r.Profile().Correction.Mode = 4;
    r.Profile().Radio.Model = 2;
    // Port 3 is serial port d, parity 2 is sent as even and flow control 2 as rtscts on.
    r.Profile().Correction.Port.m_port = 3;
    r.Profile().Correction.Port.m_parity = 2;
    r.Profile().Correction.Port.m_flowControl = 2;
    EXPECT_EQ(r.Driver().StartCorrections(1, 0, nullptr), 1);
    const std::vector<std::string> sent = r.Sent();
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/pwr/switch,{y,y,y}"));
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/dev/ser/d/parity,even"));
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/dev/ser/d/rtscts,on"));
    EXPECT_TRUE(Contains(sent, "%ack%set,/par/dev/ser/d/imode,cmr"));
    // Taken from the reply "/dev/ser/a" to the query for the current terminal.
    EXPECT_EQ(r.Driver().TerminalPort(), "a");
    r.Mark();
    EXPECT_EQ(r.Driver().StopCorrections(), 1);
    EXPECT_TRUE(Contains(r.Sent(), "%ack%set,/par/modem/c/mode,off"));
    EXPECT_EQ(r.Driver().GetCorrectionState(), 0);
}

TEST(VelmorModule, RadioSwitchAlreadyInPlace)
{
    Scripted<G2Velmor> r(std::map<std::string, std::string>{
        // The escape has no line end: the fake reads it as the start of
        // the next line.
        {"++++state temp", "@00"}, {"link rfsw", "0"}, {"link rfsw 1", "@00"}, {"save", "@00"}});
    r.Driver().SetCorrectionPort("c");
    // The module answers its escape each time it is asked.
    r.bench.fixture.device.Expect("++++").Reply("@00\r\n").Expect("++++").Reply("@00\r\n");
    EXPECT_EQ(r.Driver().SetRadioSwitch(0), 1);
    EXPECT_EQ(r.Driver().RadioSwitch(), 0);
    std::vector<std::string> sent = r.Sent();
    // The module already answers 0 to the query, so the switch is neither set nor saved again.
    EXPECT_FALSE(Contains(sent, "link rfsw 0"));
    EXPECT_FALSE(Contains(sent, "save"));
    // The handshake is turned off before the module is addressed, and the last command puts the
    // port back to what the profile asks for.
    EXPECT_EQ(sent.front(), "%ack%set,/par/dev/ser/c/rtscts,off");
    EXPECT_EQ(sent.back(), "%ack%set,/par/dev/ser/c/rtscts,off");  // the profile has no handshake

    r.Mark();
    EXPECT_EQ(r.Driver().SetRadioSwitch(1), 1);
    sent = r.Sent();
    // The module still answers 0, so a request for 1 does change the setting, which then has to be
    // saved as well.
    EXPECT_TRUE(Contains(sent, "link rfsw 1"));
    EXPECT_TRUE(Contains(sent, "save"));
}

TEST(VelmorModule, SignalQuality)
{
    // A signal value of 99 means not known or not detectable in the +CSQ reply and gives status 1;
    // 15 and 31, the top of the scale, are usable.
    const std::pair<const char*, int> cases[] = {{"+CSQ: 99,0", 1}, {"+CSQ: 15,0", 0}, {"+CSQ: 31,0", 0}};
    for (const auto& [reply, status] : cases) {
        Scripted<G2Velmor> r(std::map<std::string, std::string>{{"at+csq", std::string(reply) + "\r\nOK"}});
        // The length 8 counts the six characters and the line end. The key in the script leaves
        // the line end out, because requests are matched without it.
        EXPECT_EQ(r.Driver().SendCommand("at+csq\r\n", 8, -1, 1, 1000), status) << reply;
        G2Data data;
        r.Driver().GetData(data);
        // Comparing the two truth values checks both directions: the text appears for 99 and must
        // not appear for the others.
        EXPECT_EQ(data.correction.sourceText == CString(L"No signal"), status == 1) << reply;
    }
}
