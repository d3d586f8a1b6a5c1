// The Heltra receiver driver: the CRC and the "[PACKB]" frames against an
// independent bit-by-bit CRC and the worked example, the bracket-aware
// fields, every binary message and the text replies, recorded sessions over
// the link under every cut, commands against a scripted receiver, RTCM 3
// corrections through "[PACKB]" and back (and decoded by convbin), and the
// datum of service positions against PROJ's cct.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "ReceiverBench.h"
#include "app/gnss/G2Internet.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// CRC-16/XMODEM bit by bit, written from the parameters (poly 0x1021, init
// 0, no reflection, no final XOR), not from the driver's table.
std::uint16_t BitCrc(const std::string& bytes)
{
    // The arithmetic inside the loop is done in int, so each step is cast back to 16 bits. Without
    // the cast the bit shifted out at the top would stay in the value.
    std::uint16_t crc = 0;
    for (unsigned char c : bytes) {
        // Each byte enters at the high end because the CRC runs most significant bit first. The
        // bit about to leave the top then decides whether the polynomial is XORed in.
        crc ^= static_cast<std::uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Writes the low n bytes of v, lowest first: Le(2200, 2) gives 0x98 0x08, since 2200 is 0x0898.
// Negative values are cast to a 32-bit unsigned by the callers and so go out in two's complement.
// n must not exceed 8, the width of v.
std::string Le(std::uint64_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A binary message: name, length, week, time of week, time status, body,
// "*" and the CRC.
std::string Message(const std::string& name, const std::string& body, unsigned week = 2200,
                    std::uint32_t towMs = 345600000, int timeStatus = 3, int crcDelta = 0)
{
    // The 9 added to the body size is the length field itself (2), the week (2), the time of week
    // (4) and the time status (1). The name, the "*" and the CRC digits are not counted, and the
    // CRC covers exactly the counted bytes. A 54-byte body therefore announces 63.
    const std::string counted = Le(body.size() + 9, 2) + Le(week, 2) + Le(towMs, 4) +
                                std::string(1, static_cast<char>(timeStatus)) + body;
    char crc[8];
    // A non-zero crcDelta yields a frame that is well formed in every other way but carries a
    // wrong CRC. The mask wraps the sum to 16 bits, so four digits are printed even when 0xFFFF is
    // raised by one.
    std::snprintf(crc, sizeof crc, "%04X", (BitCrc(counted) + crcDelta) & 0xFFFF);
    return name + counted + "*" + crc;
}

// A PVT1B body: flags, angles in units of 2^-11 arc-seconds with their
// sixteenths, height in mm, DOP bytes, velocities in 2^-10 m/s, solution
// byte, age in tenths, constellation flags and masks.
struct Pvt {
    // Zero means no navigation solution; the reason is then taken from failure.
    int nav = 1;
    std::int32_t lat = 0, lon = 0;
    // The high four bits are the latitude's sixteenths and the low four the longitude's, so 0x8F
    // adds 8/16 of a unit to one and 15/16 to the other.
    int fine = 0;
    std::int32_t heightMm = 0;
    // North, east and height dilutions in tenths. The defaults 1.0, 1.0 and 1.5 give a horizontal
    // value of sqrt(2) and a position value of sqrt(1 + 1 + 2.25). 255 stands for a dilution that
    // is not known.
    int dop[3] = {10, 10, 15};
    int north = 0, east = 0;
    // The high four bits select the kind of solution and the low four the sub-kind within it.
    int solution = 0x30;
    int age = 0;
    int failure = 0;
    int flags = 1;
    // One mask per constellation announced in flags, so the two have to be changed together: flags
    // of 0x11 needs two masks here. Each set bit is one satellite used.
    std::vector<std::uint32_t> masks = {0x0000000F};
    std::string Body() const
    {
        // The fixed part is 50 zero bytes, so whatever is not written below reads as zero. Fields
        // are copied in place, which keeps the size at 50 and lets the masks start right after it.
        std::string b(50, '\0');
        b[0] = static_cast<char>(nav);
        std::memcpy(&b[1], Le(static_cast<std::uint32_t>(lat), 4).data(), 4);
        std::memcpy(&b[5], Le(static_cast<std::uint32_t>(lon), 4).data(), 4);
        b[9] = static_cast<char>(fine);
        std::memcpy(&b[10], Le(static_cast<std::uint32_t>(heightMm), 4).data(), 4);
        // The first two deviations are in units of 2^-10 m: 1024 reads back as 1.0 north and 2048
        // as 2.0 east.
        std::memcpy(&b[17], Le(1024, 2).data(), 2);
        std::memcpy(&b[19], Le(2048, 2).data(), 2);
        std::memcpy(&b[21], Le(512, 2).data(), 2);
        for (int i = 0; i < 3; ++i)
            b[23 + i] = static_cast<char>(dop[i]);
        // Velocities take three bytes. The mask keeps the low 24 bits of the two's complement, so
        // -2048 becomes 0xFFF800 and the reader has to extend the sign from bit 23.
        std::memcpy(&b[26], Le(static_cast<std::uint32_t>(north) & 0xFFFFFF, 3).data(), 3);
        std::memcpy(&b[29], Le(static_cast<std::uint32_t>(east) & 0xFFFFFF, 3).data(), 3);
        b[36] = static_cast<char>(solution);
        std::memcpy(&b[37], Le(static_cast<unsigned>(age), 2).data(), 2);
        b[41] = 17;
        b[42] = static_cast<char>(failure);
        b[49] = static_cast<char>(flags);
        // Each constellation takes eight bytes, of which only the first four carry satellites
        // here.
        for (std::uint32_t m : masks)
            b += Le(m, 4) + std::string(4, '\0');
        return b;
    }
};

class Heltra : public G2Heltra {
public:
    using G2Heltra::G2Heltra;
    // Shutdown is called here, while the whole G2Heltra part still exists. By the time a base
    // destructor runs, virtual calls no longer reach the overrides of the classes derived from it.
    ~Heltra() override { Shutdown(); }
};

// The transports' program: a fixed date and the message boxes kept.
class FixedInternetHost : public G2InternetHost {
public:
    // Every date the driver derives from this host, such as the current epoch or the end of a
    // run-time licence, follows from this settable value, so the expected numbers can be written
    // down in advance.
    std::time_t Now() override { return now; }
    void PostMessageBox(UINT titleId, UINT textId, const CString&, const CString& text) override
    {
        // A message can come from the failover thread while the test thread counts the boxes,
        // hence the lock on both sides.
        std::lock_guard<std::mutex> lock(m);
        boxes.emplace_back(titleId, textId);
        texts.push_back(text);
    }
    int Boxes()
    {
        std::lock_guard<std::mutex> lock(m);
        return static_cast<int>(boxes.size());
    }
    std::time_t now = 1700000000;  // 2023-11-14
    // Guards boxes and texts. The value of now is not covered by it.
    std::mutex m;
    std::vector<std::pair<UINT, UINT>> boxes;
    std::vector<CString> texts;
};

// CRC-24Q of RTCM 3 frames, bit by bit.
std::uint32_t Crc24q(const std::string& bytes)
{
    std::uint32_t crc = 0;
    for (unsigned char c : bytes) {
        // The byte is placed in bits 16 to 23, the top of the 24-bit register, as the bits are
        // taken from the most significant end.
        crc ^= static_cast<std::uint32_t>(c) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            // Bit 24 is the bit just shifted out. The polynomial constant has that bit set as
            // well, so the XOR clears it and the register stays within 24 bits.
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

// The RTCM 3 frames of a stream whose CRC holds (a stray 0xD3 is no frame).
std::vector<std::string> Rtcm3Frames(const std::string& raw)
{
    std::vector<std::string> frames;
    size_t at = 0;
    // Six bytes are the smallest frame: three of header, no payload and three of CRC. The bound
    // also keeps the header reads below inside the string.
    while (at + 6 <= raw.size()) {
        if (static_cast<unsigned char>(raw[at]) != 0xD3) {
            ++at;
            continue;
        }
        // The length has ten bits, two from the second byte and eight from the third. The other
        // six bits of the second byte are not part of it and have to be masked off.
        const size_t len =
            ((static_cast<unsigned char>(raw[at + 1]) & 3) << 8) | static_cast<unsigned char>(raw[at + 2]);
        // A frame that runs past the end stops the scan, so a capture cut off in mid-frame yields
        // its complete frames only.
        if (at + len + 6 > raw.size())
            break;
        const std::string frame = raw.substr(at, len + 6);
        const std::uint32_t sent = (static_cast<unsigned char>(frame[len + 3]) << 16) |
                                   (static_cast<unsigned char>(frame[len + 4]) << 8) |
                                   static_cast<unsigned char>(frame[len + 5]);
        // The CRC covers header and payload. On a mismatch the scan moves on by one byte, not by
        // the announced length, because a real frame may begin inside what a stray 0xD3 seemed to
        // announce.
        if (Crc24q(frame.substr(0, len + 3)) != sent) {
            ++at;
            continue;
        }
        frames.push_back(frame);
        at += len + 6;
    }
    return frames;
}

// The result and the status are separate answers. With no request pending, a good "[PVT1B]"
// returns 0 with status 0, a corrupt one returns 0 with status 1, and an unknown name returns 0
// and leaves status alone. Callers preset status to 2 to tell that last case apart.
int Parse(G2Heltra& d, const std::string& frame, int& status)
{
    return d.ParseMessage(frame.data(), static_cast<int>(frame.size()), status);
}

}  // namespace

// --- Checks and fields ---

TEST(HeltraChecks, CrcAgreesWithTheCheckValueAndABitwiseCrc)
{
    // These nine digits are the customary check input for CRCs, and 0x31C3 is the published result
    // for XMODEM. Both implementations are held to it first, so that their agreement on random
    // bytes below cannot come from a shared mistake.
    const std::string check = "123456789";
    EXPECT_EQ(G2Heltra::Crc16(reinterpret_cast<const unsigned char*>(check.data()), 9), 0x31C3);
    EXPECT_EQ(BitCrc(check), 0x31C3);
    // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 rng(5);
    // Length 0 has to give the initial value 0, and 480 is the largest block a "[PACKB]" frame
    // takes.
    for (int n : {0, 1, 2, 31, 480, 1000}) {
        std::string bytes;
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<char>(rng() & 0xFF));
        EXPECT_EQ(G2Heltra::Crc16(reinterpret_cast<const unsigned char*>(bytes.data()), n), BitCrc(bytes)) << n;
    }
}

TEST(HeltraChecks, PackbFramesAsTheWorkedExampleAndAtTheBlockLimit)
{
    unsigned char out[G2Heltra::kPackbBufferSize];
    const unsigned char one = 0xD3;
    // The 26 bytes are 7 of name, 11 of header, 1 of data, 5 for "*" and the CRC digits, and 2 for
    // the line end. A frame is thus 25 bytes longer than its data.
    ASSERT_EQ(G2Heltra::BuildPackb(&one, 1, 3, out), 26);
    // The length 12 counts itself, its complement 0xFFF3, five zero bytes, the format 3, one more
    // zero and the data. The data byte is XORed with 0x55: 0xD3 becomes 0x86.
    const unsigned char head[] = {0x0C, 0x00, 0xF3, 0xFF, 0, 0, 0, 0, 0, 0x03, 0x00, 0x86};
    const std::string expected =
        "[PACKB]" + std::string(reinterpret_cast<const char*>(head), sizeof head) + "*B825\r\n";
    ASSERT_EQ(expected.size(), 26u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 26), expected);
    // The CRC starts after the seven characters of the name and ends before the "*", the same 12
    // bytes that the length counts.
    EXPECT_EQ(BitCrc(std::string(reinterpret_cast<char*>(out) + 7, 12)), 0xB825);

    // The block alternates the two values that the XOR with 0x55 turns into each other, so a byte
    // sent unchanged would show at once.
    std::string block(480, '\0');
    for (int i = 0; i < 480; ++i)
        block[static_cast<size_t>(i)] = static_cast<char>(i % 2 ? 0x55 : 0x00);
    // The largest block: 480 data bytes plus 25 make 505, and the length field holds 480 + 11 =
    // 491.
    ASSERT_EQ(G2Heltra::BuildPackb(reinterpret_cast<const unsigned char*>(block.data()), 480, 2, out), 505);
    EXPECT_EQ(out[7] | (out[8] << 8), 491);
    EXPECT_EQ((out[9] | (out[10] << 8)), (~491) & 0xFFFF);
    // 0x00 goes out as 0x55 and 0x55 as 0x00.
    EXPECT_EQ(out[18], 0x55);
    EXPECT_EQ(out[19], 0x00);
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", BitCrc(std::string(reinterpret_cast<char*>(out) + 7, 491)));
    // The "*" sits at 7 + 491 = 498, directly after the counted bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 498, 5), std::string("*") + crc);
    // One byte more than the limit is refused with 0 rather than cut, so the caller has to split
    // its data beforehand.
    EXPECT_EQ(G2Heltra::BuildPackb(reinterpret_cast<const unsigned char*>(block.data()), 481, 2, out), 0);
}

TEST(HeltraChecks, BracketAwareFields)
{
    struct Case {
        const wchar_t* text;
        int count;
        std::vector<CString> fields;
    };
    // Commas inside quotes or braces do not split. The quotes stay in the field while the braces
    // are dropped. Outside them ";" and "*" separate as a comma does, and trailing commas give
    // empty fields that count.
    const Case cases[] = {
        {L"[OUTPUT]PVT1B,ONCE", 3, {L"[OUTPUT]", L"PVT1B", L"ONCE"}},
        {L"[OUTPUT]BATSTAT,ONCE,,", 5, {L"[OUTPUT]", L"BATSTAT", L"ONCE", L"", L""}},
        {L"[USEPROFILE]\"A,B\"", 2, {L"[USEPROFILE]", L"\"A,B\""}},
        {L"[X]{a,b};c*d", 4, {L"[X]", L"a,b", L"c", L"d"}},
        {L"[OK]", 2, {L"[OK]", L""}},  // the closing bracket ends a field
        {L"", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G2Heltra::CountReplyFields(c.text), c.count) << CString(c.text).ToUtf8();
        for (size_t i = 0; i < c.fields.size(); ++i) {
            CString f;
            // Fields are numbered from 1. The result says whether the field exists, which tells an
            // empty field (1) from one past the end (0).
            ASSERT_EQ(G2Heltra::GetReplyField(c.text, static_cast<int>(i + 1), f), 1);
            EXPECT_EQ(f, c.fields[i]) << CString(c.text).ToUtf8() << " field " << i + 1;
        }
        CString none;
        EXPECT_EQ(G2Heltra::GetReplyField(c.text, c.count + 1, none), 0);
    }
    EXPECT_DOUBLE_EQ(G2Heltra::GetReplyFieldDouble(L"[A]1.5,x", 2), 1.5);
    // A missing field reads as 0, so a caller that must tell it from a real zero has to check the
    // count or the result of GetReplyField.
    EXPECT_EQ(G2Heltra::GetReplyFieldInt(L"[A]1.5,x", 9), 0);
    // The message completes the command only if both its name and the ONCE keyword fit. The same
    // message asked for with ONTIME does not count as an answer.
    EXPECT_EQ(G2Heltra::IsOnceReply(L"[PVT1B]", L"[OUTPUT]", L"PVT1B", L"ONCE"), 1);
    EXPECT_EQ(G2Heltra::IsOnceReply(L"[PVT1B]", L"[OUTPUT]", L"PVT1B", L"ONTIME"), 0);
}

// The two transports say which one a status text is about.
TEST(HeltraChecks, TransportsAndRadioStatusAreLabelled)
{
    // A driver without profiles is enough here and in the parsing tests: the frames are handed
    // straight to ParseMessage and no port is opened.
    Heltra d(nullptr);
    EXPECT_EQ(d.GetInternet().GetText(), CString(L" [RTK]"));
    EXPECT_EQ(d.GetServiceInternet().GetText(), CString(L" [Zephlar]"));
    EXPECT_EQ(d.Work().radio.firstLabel, CString(L"Software Version"));
    EXPECT_EQ(d.Work().radio.secondLabel, CString(L"Serial Number"));
}

// --- Binary messages ---

TEST(HeltraBinary, PositionFinePartsDilutionsSatellitesAndHeading)
{
    Heltra d(nullptr);
    int status = 2;
    Pvt p;
    p.lat = -250000000;  // units of 2^-11 arc-seconds
    p.lon = 600000000;
    p.fine = 0x8F;       // 8/16 latitude, 15/16 longitude
    p.heightMm = 123456;
    p.east = -2048;      // due west, 2 m/s
    p.north = 0;
    p.age = 0;
    p.masks = {0x0000001F};  // five GPS satellites
    EXPECT_EQ(Parse(d, Message("[PVT1B]", p.Body()), status), 0);
    EXPECT_EQ(status, 0);
    const G2Data& w = d.Work();
    // One unit in degrees. The sixteenths are added towards plus infinity even for a negative
    // angle, so the southern latitude is -250000000 + 0.5 units and not -250000000.5.
    const double unit = std::ldexp(1.0, -11) / 3600.0;
    EXPECT_NEAR(w.position.position.latitude, (-250000000 + 0.5) * unit, 1e-15);
    EXPECT_NEAR(w.position.position.longitude, (600000000 + 15.0 / 16) * unit, 1e-15);
    EXPECT_DOUBLE_EQ(w.position.position.height, 123.456);
    EXPECT_DOUBLE_EQ(w.position.position.sdNorth, 1.0);
    EXPECT_DOUBLE_EQ(w.position.position.sdEast, 2.0);
    EXPECT_NEAR(w.satellites.hdop, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(w.satellites.vdop, 1.5, 1e-12);
    EXPECT_NEAR(w.satellites.pdop, std::sqrt(4.25), 1e-12);
    // An age of zero in the message means that there is none and is reported as -1. Other values
    // are tenths of a second, so the 25 further down reads as 2.5.
    EXPECT_DOUBLE_EQ(w.correction.age, -1.0);
    // Course runs from the signed velocity components, so due west comes out as -90 and not as
    // 270.
    EXPECT_DOUBLE_EQ(w.position.course, -90.0);
    EXPECT_DOUBLE_EQ(w.position.speed, 2.0);
    EXPECT_EQ(w.position.solutionType, 2048u);
    EXPECT_EQ(w.correction.sourceText, CString(L"Proprietary 5B"));
    EXPECT_EQ(w.satellites.satellitesUsed, 5);
    EXPECT_EQ(d.GetGpsWeekText(), "2200");
    // GPS week 2200, 345600 s: 2022-03-10 00:00:00.
    EXPECT_NEAR(w.position.time, 44630.0, 1e-9);

    // The unknown value 255 must give dilutions of zero, not 25.5, and must also replace the good
    // values that the first message left behind.
    p.dop[0] = p.dop[1] = p.dop[2] = 255;
    p.age = 25;
    p.masks = {0x00000007};  // three satellites: no solution, whatever the kind
    p.solution = 0x10;
    Parse(d, Message("[PVT1B]", p.Body()), status);
    EXPECT_EQ(w.satellites.pdop, 0.0);
    EXPECT_EQ(w.satellites.hdop, 0.0);
    // Solution byte 0x10 alone would give type 64, as the table of the next test shows. The three
    // satellites in the mask override it.
    EXPECT_EQ(w.position.solutionType, 2u);
    EXPECT_DOUBLE_EQ(w.correction.age, 2.5);
}

TEST(HeltraBinary, SolutionKindsAndSubKinds)
{
    struct Case {
        int solution;
        unsigned type;
        const wchar_t* source;
    };
    // The sub-kind has its own meaning under each kind and can change the type as well as the
    // text: 0x10, 0x12 and 0x13 share the differential kind but map to types 64, 256 and 32. A
    // kind outside the known ones, such as 0x90, gives type 2 and "Unknown".
    const Case cases[] = {
        {0x00, 8, L"None"},          {0x10, 64, L"(DGPS) WAAS"},       {0x13, 32, L"(DGPS) RTCM1"},
        {0x12, 256, L"(DGPS) ZephlarGPS"}, {0x18, 64, L"(DGPS)ZephlarGNSS"}, {0x1C, 32, L"(DGPS) Unknown"},
        {0x20, 4096, L"Zephlar Dual"}, {0x36, 2048, L"RTCM3 L1-Compact"}, {0x40, 0x4000, L"Zephlar RTK-Q"},
        {0x5A, 0x10000, L"RTCM3.1"},  {0x6B, 0x20000, L"Unknown"},      {0x74, 0x40000, L"CMR"},
        {0x90, 2, L"Unknown"},
    };
    for (const Case& c : cases) {
        // Each case gets a new driver, since otherwise a text kept from the case before could
        // satisfy the check.
        Heltra d(nullptr);
        int status = 2;
        Pvt p;
        p.solution = c.solution;
        // Eight satellites keep the rule about too few satellites from replacing the type under
        // test.
        p.masks = {0xFF};
        Parse(d, Message("[PVT1B]", p.Body()), status);
        EXPECT_EQ(d.Work().position.solutionType, c.type) << std::hex << c.solution;
        EXPECT_EQ(d.Work().correction.sourceText, CString(c.source)) << std::hex << c.solution;
    }
    Heltra d(nullptr);
    int status = 2;
    Pvt p;
    // Without navigation the failure code supplies the mode text, and the type falls to 2 although
    // the solution byte still says 0x30.
    p.nav = 0;
    p.failure = 6;
    Parse(d, Message("[PVT1B]", p.Body()), status);
    EXPECT_EQ(d.Work().correction.solutionModeText, CString(L"Navigation PDOP too high"));
    EXPECT_EQ(d.Work().position.solutionType, 2u);
}

TEST(HeltraBinary, CorruptFramesAreRejectedWithStatusOne)
{
    Pvt p;
    const std::string good = Message("[PVT1B]", p.Body());
    std::string longer = good;
    // Byte 7 is the low byte of the length, right after the seven characters of the name. The
    // frame has 63 counted bytes and now claims 73, more than it holds.
    longer[7] = static_cast<char>(longer[7] + 10);  // the length claims more
    // The two short bodies carry a correct length and CRC. They can only be caught by comparing
    // the body with what the message's fields need, so that comparison is required besides the
    // CRC.
    const std::string cases[] = {
        Message("[PVT1B]", p.Body(), 2200, 0, 3, 1),  // CRC one off
        longer,
        good.substr(0, good.size() - 3),
        "[PVT1B]" + std::string(4, '\x01'),
        Message("[PVT1B]", std::string(20, '\0')),    // body shorter than its fields
        Message("[ZLSTATUS1B]", std::string(10, '\0')),
    };
    for (const std::string& frame : cases) {
        Heltra d(nullptr);
        int status = 2;
        EXPECT_EQ(Parse(d, frame, status), 0);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(d.Work().position.position.latitude, 0.0);
    }
    Heltra d(nullptr);
    int status = 2;
    EXPECT_EQ(Parse(d, Message("[UNKNOWN1B]", "xyz"), status), 0);
    // A name the driver does not know is no error: status keeps the caller's 2.
    EXPECT_EQ(status, 2);
}

TEST(HeltraBinary, ChannelsRtkBaselineSatellitesAndLicence)
{
    Heltra d(nullptr);
    int status = 2;
    Pvt p;
    // The order matters: this position message supplies both the satellites in use, for the used
    // flags of the channel list, and the latitude and longitude with which the RTK baseline is
    // rotated further down.
    p.lat = static_cast<std::int32_t>(45.0 * 3600 * 2048);
    p.lon = static_cast<std::int32_t>(10.0 * 3600 * 2048);
    p.masks = {0x00000003, 0x1};  // GPS 1 and 2 used
    p.flags = 0x11;                // GPS and SBAS masks
    Parse(d, Message("[PVT1B]", p.Body()), status);

    // Channel status: GPS 2 tracked, GLONASS 40 tracked, SBAS 130 skipped,
    // GPS 9 at 0/0 dropped, GPS 5 below quality 40.
    auto sat = [](int id, int az, int el, std::vector<std::array<int, 3>> signals) {
        // An entry is the id, the number of signals and a 16-bit word with the elevation in its
        // low 7 bits and the azimuth above. For satellite 2 this is 300 * 128 + 45 = 38445.
        std::string s = std::string(1, static_cast<char>(id)) + std::string(1, static_cast<char>(signals.size())) +
                        Le(static_cast<unsigned>(el | (az << 7)), 2);
        // Six bytes per signal: sig holds the signal code, stored from bit 2 up, then the tracking
        // quality and the strength in quarters, so that 180 reads back as 45.0.
        for (const auto& sig : signals)
            s += std::string(1, '\0') + std::string(1, static_cast<char>(sig[0] << 2)) +
                 std::string(1, static_cast<char>(sig[1])) + std::string(1, static_cast<char>(sig[2])) +
                 std::string(2, '\0');
        return s;
    };
    // Eight bytes precede the number of satellites. All five are announced although only two
    // survive the filters, so skipped entries must still be stepped over by their full length.
    std::string body = std::string(8, '\0') + std::string(1, 5);
    body += sat(2, 300, 45, {{0, 90, 180}, {1, 85, 160}});
    body += sat(40, 120, 30, {{7, 60, 150}});
    body += sat(130, 200, 40, {{0, 90, 170}});
    body += sat(9, 0, 0, {{0, 90, 170}});
    body += sat(5, 10, 10, {{0, 30, 170}});
    Parse(d, Message("[CHNLSTATUS1B]", body), status);
    const G2DataSatelliteList& list = d.Work().satellites;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.entries[0].id, 2);
    EXPECT_EQ(list.entries[0].azimuth, 300);
    EXPECT_EQ(list.entries[0].elevation, 45);
    EXPECT_DOUBLE_EQ(list.entries[0].snr[0], 45.0);
    EXPECT_DOUBLE_EQ(list.entries[0].snr[1], 40.0);
    EXPECT_EQ(list.entries[0].used, 1);
    EXPECT_EQ(list.entries[1].id, 40);
    EXPECT_EQ(list.entries[1].system, 4);
    // Quality works in steps here: 30 drops the satellite, 60 keeps it without a strength, and 85
    // stores one.
    EXPECT_EQ(list.entries[1].snr[3], 0.0);  // quality 60 tracks but stores no strength

    // RTK baseline: east 100, north 200, up -50 m rotated by hand at 45 N 10 E.
    std::string rtk(15, '\0');
    rtk[0] = 1;
    // The components come in the order east, north, up, in units of 2^-11 m, so 100 m is sent as
    // 204800.
    rtk += Le(static_cast<std::uint32_t>(100 * 2048), 4) + Le(static_cast<std::uint32_t>(200 * 2048), 4) +
           Le(static_cast<std::uint32_t>(-50 * 2048), 4) + std::string(2, '\0');
    Parse(d, Message("[RTKSTATUS1B]", rtk), status);
    const double s = std::sqrt(0.5), c = std::sqrt(0.5);
    const double sl = std::sin(10 * M_PI / 180), cl = std::cos(10 * M_PI / 180);
    const double* v = d.Work().position.vector;
    // The usual rotation from local east, north, up to earth-centred axes, with s and c for the
    // latitude and sl and cl for the longitude. The latitude of 45 degrees makes s and c equal.
    EXPECT_NEAR(v[0], -s * cl * 200 - sl * 100 + c * cl * -50, 1e-9);
    EXPECT_NEAR(v[1], -s * sl * 200 + cl * 100 + c * sl * -50, 1e-9);
    EXPECT_NEAR(v[2], c * 200 + s * -50, 1e-9);
    // With the first byte at zero the baseline is not valid, and the vector is cleared instead of
    // keeping its last value.
    rtk[0] = 0;
    Parse(d, Message("[RTKSTATUS1B]", rtk), status);
    EXPECT_EQ(d.Work().position.vector[0], 0.0);

    // Service satellites: 14 entries announced, 12 kept.
    std::string list1b(1, static_cast<char>(14));
    for (int i = 0; i < 14; ++i) {
        double f = 1545.0 + i;
        std::string dbl(8, '\0');
        // The double is copied in the byte order of the host, which fits the message on a
        // little-endian machine.
        std::memcpy(&dbl[0], &f, 8);
        list1b += Le(static_cast<unsigned>(600 + i), 2) + dbl + std::string(1, static_cast<char>(40 + i)) +
                  std::string(1, '\x01');
    }
    EXPECT_EQ(Parse(d, Message("[ZLSATLIST1B]", list1b), status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(d.Work().lband.satelliteCount, 12);
    // Index 11 is the last of the twelve places and holds 600 + 11. The two entries beyond it are
    // dropped, yet the message still counts as good.
    EXPECT_EQ(d.Work().lband.satelliteTables[0][11], 611);
    EXPECT_FLOAT_EQ(d.Work().lband.satelliteValues[1][0], 40.0f);
    // The body is cut to 30 bytes: the count and two whole 12-byte entries with part of a third.
    // Length and CRC are rebuilt to fit, so only the check of the announced 14 entries can reject
    // it.
    EXPECT_EQ(Parse(d, Message("[ZLSATLIST1B]", list1b.substr(0, 30)), status), 0);
    EXPECT_EQ(status, 1);

    // Licence: a calendar entry to day 9000, a run-time entry of 30 days
    // from today (later), an entry not in force.
    FixedInternetHost host;
    d.GetInternet().SetHost(&host);
    auto entry = [](int net, int flags, int start, int end, int coverage, int remaining) {
        // Sixteen bytes per entry. A calendar entry ends on the day in end, while a run-time entry
        // leaves end at zero and gives the days in remaining.
        return std::string(1, static_cast<char>(net)) + std::string(1, static_cast<char>(flags)) +
               std::string(4, '\0') + Le(static_cast<unsigned>(start), 2) + Le(static_cast<unsigned>(end), 2) +
               Le(static_cast<unsigned>(coverage), 2) + std::string(2, '\0') + Le(static_cast<unsigned>(remaining), 2);
    };
    // Day 9000 is 36161 + 9000 = 45161. Thirty days from the host's date is 45244 + 30 = 45274, so
    // the run-time entry ends later and is reported. The last entry has the latest end of all but
    // is not in force and must not win.
    const std::string licence = std::string(1, '\x03') + std::string(5, '\0') + entry(1, 1, 8000, 9000, 0x8000, 0) +
                                entry(2, 2, 8500, 0, 0x4000, 30) + entry(0, 4, 0, 60000, 0x8000, 0);
    Parse(d, Message("[ZLLICENSEB]", licence), status);
    const G2DataLBand& l = d.Work().lband;
    EXPECT_EQ(l.subscriptionKind, CString(L"Run-time"));
    EXPECT_EQ(l.accuracyText, CString(L"Good"));
    EXPECT_EQ(l.regionText, CString(L"Land Only"));
    EXPECT_EQ(l.netsText, CString(L"Net 2"));
    EXPECT_EQ(l.flag, 1);
    // Licence days count from 36161, which is 1 January 1999 in day numbers that start on 30
    // December 1899.
    EXPECT_DOUBLE_EQ(l.subscriptionDates[0], 36161.0 + 8500);
    // 25569 is 1 January 1970 in the same day numbers, and the floor drops the time of day.
    EXPECT_DOUBLE_EQ(l.subscriptionDates[1], std::floor(1700000000 / 86400.0) + 25569.0 + 30);
}

TEST(HeltraBinary, EchoedRtcm3FramesReportTheirStations)
{
    // Every RTCM 3 frame of the captures, echoed as kind 112: the station
    // gpsd decodes for the listed message numbers, else the one before.
    std::map<int, int> tested;
    // tested counts, per message number, how often a station was really compared.
    for (const char* name : {"rtcm3.log", "rtcm3.2.log"}) {
        std::string raw, decode;
        if (!ReadCapture(name, raw, false) || !ReadCapture(std::string(name) + ".chk", decode, false))
            KV_MATERIAL_SKIP("capture " << name);
        size_t at = 0;
        // Skips the comment lines at the head of the capture, so that the search for frames begins
        // at the binary data.
        while (at < raw.size() && raw[at] == '#')
            at = raw.find('\n', at) + 1;
        std::istringstream chk(decode);
        std::string report;
        // One driver per capture, because a frame without a station number has to leave the
        // earlier one standing.
        Heltra d(nullptr);
        CString expected;
        for (const std::string& frame : Rtcm3Frames(raw.substr(at))) {
            // Reports and frames are paired purely by order, one line per frame. A frame missed or
            // found in excess would shift every later pair.
            ASSERT_TRUE(std::getline(chk, report));
            double type = 0, station = 0;
            ASSERT_TRUE(JsonNumber(report, "type", type));
            const int m = static_cast<int>(type);
            if (((m >= 1003 && m <= 1008) || m == 1011 || m == 1012 || m == 1033) &&
                JsonNumber(report, "station_id", station)) {
                expected.Format(L"%d", static_cast<int>(station));
                ++tested[m];
            }
            int status = 2;
            // The byte 0x70 is the kind 112, and the whole RTCM frame follows it, header and CRC
            // included.
            EXPECT_EQ(Parse(d, Message("[ECHODGPSB]", std::string(1, '\x70') + frame), status), 0);
            EXPECT_EQ(d.Work().correction.referenceStation, expected) << name << " type " << m;
        }
    }
    // Without these two counts the test would also pass if no station had been compared at all.
    EXPECT_GT(tested[1005], 0);
    EXPECT_GT(tested[1033], 0);
}

TEST(HeltraBinary, EchoKindsTakeTheirStationFields)
{
    struct Case {
        std::string body;
        const wchar_t* station;
    };
    // Literals with zero bytes are built with an explicit length, since the constructor without
    // one stops at the first zero. In the first case only the low bits are the station, 0x1C05
    // giving 5; in the second the high part counts 256, and 256 + 7 is 263.
    const Case cases[] = {
        {std::string(1, '\x10') + std::string(11, '\0') + Le(0x1C05, 2), L"5"},
        {std::string("\x40\x00\x05\x07", 4), L"263"},  // v = 1
        {std::string("\x40\x00\x01\x07", 4), L""},     // v = 0: not taken
        {std::string("\x50\x00\x00\x00", 4) + Le(0x0401, 2), L"1"},
        {std::string("\x60\x00\x93\x00\x2A", 5), L"10"},
        {std::string("\x60\x00\x92\x00\x2A", 5), L""},
        {std::string(1, '\x90') + std::string(5, '\0') + Le(777, 2), L"777"},
    };
    for (const Case& c : cases) {
        Heltra d(nullptr);
        int status = 2;
        Parse(d, Message("[ECHODGPSB]", c.body), status);
        EXPECT_EQ(d.Work().correction.referenceStation, CString(c.station));
        // The message is counted even when no station could be taken from it.
        EXPECT_EQ(d.Work().correction.messages, 1);
    }
}

// --- Text replies ---

TEST(HeltraText, ReferencePositionsModesAndProfileReplies)
{
    Heltra d(nullptr);
    int status = 2;
    // w refers to the driver's own data, so every Parse below shows through it without fetching it
    // again.
    const G2Data& w = d.Work();
    EXPECT_EQ(Parse(d, "[REFSTNPOS]-33,52,10,151,12,30.5,20.125", status), 1);
    // The sign of the degrees applies to the whole angle: minutes and seconds are added to 33
    // first and the sum is negated.
    EXPECT_NEAR(w.correction.referencePosition.latitude, -(33 + 52 / 60.0 + 10 / 3600.0), 1e-12);
    EXPECT_NEAR(w.correction.referencePosition.longitude, 151 + 12 / 60.0 + 30.5 / 3600.0, 1e-12);
    EXPECT_DOUBLE_EQ(w.correction.referencePosition.height, 20.125);
    // "-0" degrees is south: the sign belongs to the text.
    Parse(d, "[REFSTNPOS]-0,30,0,-0,15,0,1.0", status);
    EXPECT_DOUBLE_EQ(w.correction.referencePosition.latitude, -0.5);
    EXPECT_DOUBLE_EQ(w.correction.referencePosition.longitude, -0.25);
    // A position with too few fields is not accepted as a reply at all and returns 0.
    EXPECT_EQ(Parse(d, "[REFSTNPOS]1,2,3", status), 0);

    EXPECT_EQ(Parse(d, "[BASEINFOA]12.5,S,45.25,W,99.5", status), 1);
    EXPECT_DOUBLE_EQ(w.correction.referencePosition.latitude, -12.5);
    EXPECT_DOUBLE_EQ(w.correction.referencePosition.longitude, -45.25);

    // Blanks around the mode are ignored and the BASE prefix is taken off to name the source. The
    // last field of the same reply switches RTK-Q.
    EXPECT_EQ(Parse(d, "[RTKMODE] BASERTCM3 ,,1234,x,y,z,Q_ON", status), 1);
    EXPECT_EQ(w.correction.sourceText, CString(L"RTCM3"));
    EXPECT_EQ(w.correction.referenceStation, CString(L"1234"));
    EXPECT_EQ(d.GetLBandConfig().RtkQ(), 1);

    EXPECT_EQ(Parse(d, "[3RDPARTYRTKGLONASS]ON,MANUAL,1.25", status), 1);
    EXPECT_EQ(status, 0);
    // The reply is recognised, hence the 1, but its value is unknown, hence status 1. A waiting
    // command can thus end with an error instead of running into its timeout.
    EXPECT_EQ(Parse(d, "[3RDPARTYRTKGLONASS]SIDEWAYS", status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Parse(d, "[PRDGPSMODE]ZLRTG,ON,EXTERNAL", status), 1);
    EXPECT_EQ(d.GetLBandConfig().ServiceOn(), 1);
    EXPECT_EQ(d.GetLBandConfig().Source(), 1);
    EXPECT_EQ(Parse(d, "[QUICKRESUME]ENABLE,42", status), 1);
    EXPECT_EQ(d.GetLBandConfig().QuickResumeFom(), 42);
    EXPECT_EQ(Parse(d, "[RADIOSTAT]1,2", status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Parse(d, "[RADIOSTAT]-80,450.125,3,4,5,V 1.2,SN 99,0.5,1", status), 1);
    // The receiver gives the frequency in MHz and the driver keeps it in Hz. Likewise the power of
    // 0.5 is kept as 500.
    EXPECT_DOUBLE_EQ(w.radio.frequency, 450125000.0);
    EXPECT_EQ(w.radio.firstValue, CString(L"V1.2"));
    EXPECT_EQ(w.radio.protocol, CString(L"PacificCrest4-FSK"));
    EXPECT_DOUBLE_EQ(w.radio.transmitPower, 500.0);
    // Unrequested answers are ignored.
    EXPECT_EQ(Parse(d, "[PRODUCTINFO]X,Y", status), 0);
}

// --- Recorded sessions over the link ---

namespace {

struct Scripted {
    // The responder is built on the bench's device, so bench has to be declared before it. Being
    // declared last, the responder is also destroyed first, while the device still exists.
    explicit Scripted(std::function<std::string(const std::string&)> answer)
        : responder(bench.fixture.device, std::move(answer))
    {
        EXPECT_TRUE(bench.Open());
        D().GetPort().SetFrameMode(256, 0);
        D().GetPort().SetTerminators("\n");
        // Kept short so that a command that gets no answer fails quickly.
        D().SetReplyTimeout(20);
        // Both transports report to the same host, so Boxes() counts the messages of either.
        D().GetInternet().SetHost(&internetHost);
        D().GetServiceInternet().SetHost(&internetHost);
    }
    RecordingDriver<Heltra>& D() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    // What the receiver got, recorded as it arrives (before any answer).
    std::vector<std::string> Sent() { return bench.fixture.device.Requests(); }
    // Compares whole requests, so an argument more or less, or another number of decimals, counts
    // as not sent.
    bool SentLine(const std::string& line)
    {
        const auto s = Sent();
        return std::find(s.begin(), s.end(), line) != s.end();
    }
    // Declared before bench so that it outlives the driver, which keeps a pointer to it.
    FixedInternetHost internetHost;
    ReceiverBench<Heltra> bench;
    Responder responder;
};

// A receiver that acknowledges everything and answers queries.
std::string Receiver(const std::string& r)
{
    if (r.empty())
        return "";
    if (r == "[PING]")
        return "[PING]";
    if (r == "[USEPROFILE]")
        return "[USEPROFILE]\"NONE\"";
    if (r == "[PROFILE]")
        return "[OK]";
    if (r == "[INPUTSWOPTION]")
        return "[INPUTSWOPTION]OPTION_L1: 1 OPTION_L2: 1 OPTION_G1: 1 OPTION_DATARATE: 10 OPTION_NAVRATE: 5";
    if (r == "[PRDGPSMODE]")
        return "[PRDGPSMODE]ZLRTG,OFF,INTERNAL";
    if (r == "[3RDPARTYRTKGLONASS]")
        return "[3RDPARTYRTKGLONASS]AUTO,NOV";
    if (r == "[LOGFILEAUTOSTART]")
        return "[LOGFILEAUTOSTART]ON";
    // Messages asked for once come after the acknowledgement.
    if (r == "[OUTPUT]BASEINFOA,ONCE")
        return "[OK]OUTPUT\r\n[BASEINFOA]12.5,N,45.25,E,99.5";
    if (r == "[OUTPUT]RADIOSTAT,ONCE")
        return "[OK]OUTPUT\r\n[RADIOSTAT]-80,450.125,3,4,5,V1,SN1,0.5,1";
    // A prefix test for all other outputs. It has to come after the exact comparisons above, or
    // those messages would be acknowledged but not delivered.
    if (r.rfind("[OUTPUT]", 0) == 0)
        return "[OK]OUTPUT";
    // Any other command succeeds, the forms of "[PROFILE]" and "[PRDGPSMODE]" with arguments
    // included, since only their bare queries are matched above.
    return "[OK]";
}

}  // namespace

TEST(HeltraSession, IdentifyAndInitializeSaveTheSettingsAsProfileA)
{
    Scripted s(Receiver);
    // The tracking mask is set two degrees below the navigation mask, so 2 gives 0 here and 10
    // gives 8 in the next test.
    s.Profile().CurrentTolerance().SVElevation = 2;
    EXPECT_EQ(s.D().Identify(), 1);
    EXPECT_EQ(s.D().Initialize(), 1);
    EXPECT_EQ(s.D().GetReceiverProfile(), "A");
    EXPECT_TRUE(s.SentLine("[PROFILE]SAVEAS,\"A\""));
    EXPECT_TRUE(s.SentLine("[NAVELEVMASK]2"));
    EXPECT_TRUE(s.SentLine("[TRACKELEVMASK]0"));
    // The option list showed GLONASS: the GLONASS tracking set.
    EXPECT_EQ(s.D().GetGlonassOption(), 4);
    EXPECT_TRUE(s.SentLine("[TRACKINGMODE]L2,ON,L2C,ON,L5,OFF,ZEPHLAR,ON,G1,ON,G2,ON"));
    EXPECT_EQ(s.D().Work().hardware.extraTexts[0], CString(L"L1 L2"));
    // Joined from the data rate 10 and the navigation rate 5 of the scripted option list. The
    // logging test relies on this text for the highest rate.
    EXPECT_EQ(s.D().Work().hardware.extraTexts[10], CString(L"10Hz / 5Hz"));
    EXPECT_EQ(s.D().PowerOffReceiver(1), 1);
    EXPECT_TRUE(s.SentLine("[SHUTDOWN]HALT"));
    const auto sent = s.Sent();
    // Two saves by the end of the session, the one checked after Initialize among them.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("[PROFILE]SAVEAS,\"A\"")), 2);
}

TEST(HeltraSession, CommandsAndTheirArguments)
{
    Scripted s(Receiver);
    // The unsupported call returns 0 and must not put anything on the line. It comes first because
    // the check that nothing was sent works only before any other command.
    EXPECT_EQ(s.D().SetDynamicsMode(1, 0), 0);
    EXPECT_TRUE(s.Sent().empty());
    EXPECT_EQ(s.D().SetElevationMask(10), 1);
    EXPECT_TRUE(s.SentLine("[NAVELEVMASK]10"));
    EXPECT_TRUE(s.SentLine("[TRACKELEVMASK]8"));
    EXPECT_EQ(s.D().GetElevationMask(), 10);
    // The outputs start at -1, a value the reply cannot produce, so an output left unset would
    // show.
    int mode = -1, source = -1;
    double value = -1;
    EXPECT_EQ(s.D().GetGlonassBias(mode, source, value), 1);
    // "AUTO" maps to mode 2 and "NOV" to source 3. In the other direction, mode 1 with source 1 is
    // written as "ON,MANUAL" with four decimals.
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(source, 3);
    EXPECT_EQ(s.D().SetGlonassBias(1, 1, 1.5), 1);
    EXPECT_TRUE(s.SentLine("[3RDPARTYRTKGLONASS]ON,MANUAL,1.5000"));
    s.Profile().Correction.Mode = 1;
    EXPECT_EQ(s.D().StartOutputs(), 1);
    EXPECT_TRUE(s.SentLine("[OUTPUT]PVT1B,ONTIME,1,"));
    // In this correction mode the echo of the corrections must not be requested.
    EXPECT_FALSE(s.SentLine("[OUTPUT]ECHODGPSB,ONCHANGE,,"));
    int on = 0;
    EXPECT_EQ(s.D().GetLogAutoStartFlag(on), 1);
    EXPECT_EQ(on, 1);
    // Radio status on the first of ten calls only.
    s.Profile().Correction.Mode = 4;
    s.Profile().Radio.Model = 0x40000;
    for (int i = 0; i < 10; ++i)
        s.D().QueryReferenceStation();
    const auto sent = s.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("[OUTPUT]RADIOSTAT,ONCE")), 1);
    // Rover mode by format, the stop task's -1 included.
    s.Profile().Reference.ID = -5;
    for (int f : {4, 8, 128, -1})
        EXPECT_EQ(s.D().SetRoverMode(f), 1);
    for (const char* line : {"[RTKMODE]ROVER,CMR,0,,STATIC", "[RTKMODE]ROVER,CMR+,0,,STATIC", "[RTKMODE]ROVER,HTX,0,,",
                             "[RTKMODE]ROVER,RTCM,0,,STATIC"})
        EXPECT_TRUE(s.SentLine(line)) << line;
}

TEST(HeltraSession, OnceOutputsCompleteOnTheirMessageNotTheAcknowledgement)
{
    Pvt p;
    p.masks = {0xFF};
    // Declared before the scripted receiver, whose answer refers to it for as long as the receiver
    // runs.
    const std::string pvt = Message("[PVT1B]", p.Body());
    Scripted s([&](const std::string& r) {
        if (r == "[OUTPUT]PVT1B,ONCE")
            return "[OK]OUTPUT\r\n" + pvt;
        return Receiver(r);
    });
    // Acknowledgement and message arrive together. The wait below shows that the message itself
    // was parsed, and the loop then checks which of the two ended the command.
    EXPECT_EQ(s.D().Send("[OUTPUT]PVT1B,ONCE"), 0);
    ASSERT_TRUE(s.D().WaitFrame("[PVT1B]"));
    const auto frames = s.D().Frames();
    bool ackSeen = false;
    for (const ParsedFrame& f : frames) {
        if (f.frame == "[OK]OUTPUT") {
            ackSeen = true;
            // The acknowledgement is parsed but reports 0, so the command stays open. The same
            // "[PVT1B]" that returns 0 when nobody asked for it returns 1 here.
            EXPECT_EQ(f.result, 0);
        }
        if (f.frame.rfind("[PVT1B]", 0) == 0) {
            EXPECT_EQ(f.result, 1);
        }
    }
    // Guards the loop: without it a missing acknowledgement would go unnoticed.
    EXPECT_TRUE(ackSeen);
    // To the receiver's own file the acknowledgement completes.
    EXPECT_EQ(s.D().Send("[OUTPUT]EPHEM1B,ONCE,,FH1"), 0);
}

TEST(HeltraSession, ThreeCutsDecodeTheSameStream)
{
    Pvt p;
    p.lat = 123456789;
    p.masks = {0xF0F0};
    std::string chn = std::string(8, '\0') + std::string(1, 1) + std::string(1, 7) + std::string(1, 1) +
                      Le(20 | (100 << 7), 2) + std::string(1, '\0') + std::string(1, 0) + std::string(1, 90) +
                      std::string(1, static_cast<char>(160)) + std::string(2, '\0');
    // Binary and text frames are mixed with junk between them, and one "[PVT1B]" has its CRC
    // raised by 7. Some binary frames follow each other without a line end, so their end has to
    // come from the length field.
    const std::string stream = Message("[PVT1B]", p.Body()) + "\r\n[BATSTAT]BAT1,x,7.4,7.2,25,OK,8.1,30,LOW\r\n" +
                               std::string("\x01\x02 junk\r\n") + Message("[CHNLSTATUS1B]", chn) +
                               Message("[PVT1B]", p.Body(), 2200, 0, 3, 7) + "\r\n" +
                               "[REFSTNPOS]10,30,0,20,15,0,100.5\r\n";
    std::vector<std::vector<ParsedFrame>> decodes;
    for (Cut cut : kAllCuts) {
        // A new bench for each cut, so that no remainder of one replay reaches the next.
        ReceiverBench<Heltra> bench;
        ASSERT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(256, 0);
        bench.fixture.driver.GetPort().SetTerminators("\n");
        bench.Replay(stream, cut, 3);
        ASSERT_TRUE(bench.Drain()) << CutName(cut);
        decodes.push_back(bench.Frames());
    }
    for (const auto& frames : decodes) {
        ASSERT_EQ(frames.size(), decodes[0].size());
        // Each recorded frame carries the driver's data as they stood after it, so the last one
        // shows the sum of the whole stream.
        const G2Data& w = frames.back().work;
        EXPECT_NEAR(w.position.position.latitude, 123456789 / 2048.0 / 3600.0, 1e-12);
        EXPECT_EQ(w.satellites.GetCount(), 1);
        EXPECT_DOUBLE_EQ(w.correction.referencePosition.latitude, 10.5);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].frame, decodes[0][i].frame);
            // The status is compared too: a cut must not turn a rejected frame into a good one or
            // the reverse.
            EXPECT_EQ(frames[i].status, decodes[0][i].status);
        }
    }
    // The frame with the bad CRC was rejected.
    bool rejected = false;
    for (const ParsedFrame& f : decodes[0])
        rejected = rejected || (f.frame.rfind("[PVT1B]", 0) == 0 && f.status == 1);
    EXPECT_TRUE(rejected);
}

TEST(HeltraSession, Rtcm3ThroughPackbFramesComesBackExactly)
{
    std::string raw;
    KV_CAPTURE_OR_SKIP("rtcm3.2.log", raw);
    // The capture without its comment head, as the caster sends it.
    {
        std::string bytes;
        ASSERT_TRUE(ReadCapture("rtcm3.2.log", bytes, false));
        size_t at = 0;
        while (at < bytes.size() && bytes[at] == '#')
            at = bytes.find('\n', at) + 1;
        raw = bytes.substr(at);
    }
    // One acknowledgement per frame; the pieces of a payload that holds a
    // line end are not requests.
    Scripted s([](const std::string& r) { return r.rfind("[PACKB]", 0) == 0 ? std::string("[OK]") : std::string(); });
    // Correction message 2 in the profile is what makes the driver mark the frames as format 3,
    // checked below.
    s.Profile().Correction.Message = 2;
    // In blocks as the transport reads them from the socket.
    for (size_t at = 0; at < raw.size(); at += 1000)
        EXPECT_EQ(s.D().ForwardCorrections(raw.data() + at, static_cast<int>(std::min<size_t>(1000, raw.size() - at))),
                  1);
    EXPECT_EQ(s.D().ForwardCorrections(raw.data(), 0), 0);
    // The raw byte stream is used instead of the list of requests, because the payload contains
    // line ends that would break a frame into pieces.
    const std::string got = s.bench.fixture.device.Received();
    std::string back;
    size_t at = 0;
    int frames = 0;
    // The search resumes after the end of each frame, so the characters "[PACKB]" inside a payload
    // could not be taken for a new one.
    while ((at = got.find("[PACKB]", at)) != std::string::npos) {
        const auto* f = reinterpret_cast<const unsigned char*>(got.data() + at);
        const int length = f[7] | (f[8] << 8);
        // The complement shows that this really is a frame head before its length is used for the
        // offsets below.
        ASSERT_EQ((f[9] | (f[10] << 8)), (~length) & 0xFFFF);
        ASSERT_EQ(f[16], 3);  // RTCM 3
        // Eleven of the counted bytes are header: length, complement, five zeros, the format and
        // one zero. The data begin at offset 18.
        const int m = length - 11;
        ASSERT_LE(m, 480);
        char crc[5];
        std::snprintf(crc, sizeof crc, "%04X", BitCrc(got.substr(at + 7, static_cast<size_t>(length))));
        ASSERT_EQ(got.substr(at + 18 + static_cast<size_t>(m), 7), std::string("*") + crc + "\r\n");
        // XOR with 0x55 undoes itself: 0x86 gives back 0xD3.
        for (int i = 0; i < m; ++i)
            back.push_back(static_cast<char>(f[18 + i] ^ 0x55));
        at += static_cast<size_t>(m) + 25;
        ++frames;
    }
    EXPECT_EQ(back, raw);
    // With at most 480 bytes in a frame there cannot be fewer than this.
    EXPECT_GE(frames, static_cast<int>(raw.size() / 480));

    // convbin decodes the unwrapped stream exactly as the original.
    if (std::system("command -v convbin >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "convbin is not installed";
    // The process number keeps runs that go on at the same time out of each other's folders.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("heltra_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The same file name in two folders: the header names its input file.
    auto decode = [&](const std::string& name, const std::string& bytes) {
        const std::filesystem::path folder = dir / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "stream.rtcm3", std::ios::binary) << bytes;
        // The start time is given because RTCM 3 observations carry only the time within the week
        // or day, from which the decoder cannot tell the date.
        const std::string cmd = "cd " + folder.string() +
                                " && convbin -r rtcm3 -tr 2016/04/06 00:00:00 -o stream.obs -n stream.nav "
                                "stream.rtcm3 >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(folder / "stream.obs");
        std::string text, line;
        // The header line with the run date is left out, as it can differ between two runs on
        // equal data.
        while (std::getline(in, line))
            if (line.find("PGM / RUN BY / DATE") == std::string::npos)
                text += line + "\n";
        return text;
    };
    const std::string original = decode("original", raw);
    const std::string unwrapped = decode("unwrapped", back);
    std::filesystem::remove_all(dir);
    // Two empty results would compare equal, so the original has to have produced some output.
    EXPECT_GT(original.size(), 1000u);
    EXPECT_EQ(unwrapped, original);
}

TEST(HeltraSession, LoggingListingAndDeletion)
{
    // Only the second and third line are files. The volume line, the directory and the summary
    // carry the same "[FSDIR]" name and have to be passed over.
    const std::string listing[] = {"[FSDIR] VOLUME SERIAL NUMBER IS 1234", "[FSDIR]03/07/2009 14:22:05 2048 DATA0001.LOG",
                                   "[FSDIR]03/08/2009 09:00:00 1000 DATA0002.LOG",
                                   "[FSDIR]03/08/2009 09:00:00 <DIR> SUB", "[FSDIR] 2 FILE(S) 1 DIR(S)"};
    std::string state = "RUNNING";
    Scripted s([&](const std::string& r) {
        if (r == "[FSDIR]A:") {
            std::string all;
            for (const std::string& l : listing)
                all += l + "\r\n";
            // The last line end is taken off, so the listing ends like the other scripted answers,
            // which carry none.
            return all.substr(0, all.size() - 2);
        }
        if (r == "[LOGFILE]")
            return "[LOGFILE]A: " + state;
        if (r == "[FSDRIVE]A:")
            return std::string("[FSDRIVE]A:x,y,512000 KB,z,480000 KB");
        return Receiver(r);
    });
    // Initialize is not run here, so the rate text it would have stored is set by hand.
    s.D().Work().hardware.extraTexts[10] = L"10Hz / 5Hz";
    // Room for seven characters and the terminating zero, so DATA0001.LOG and DATA0002.LOG would
    // both be cut to the same text.
    char name[8] = {};
    // 20 Hz asked of a 10 Hz receiver: widened, with a message.
    EXPECT_EQ(s.D().StartLoggingNamed(name, sizeof name, 1), 1);
    EXPECT_TRUE(s.SentLine("[OUTPUT]PVT1B,ONTIME,0.10,FH1"));
    EXPECT_EQ(s.internetHost.Boxes(), 1);
    // The receiver's name, cut to the caller's buffer.
    EXPECT_STREQ(name, "DATA000");
    G2DataFileList& files = s.D().GetFileList();
    ASSERT_EQ(files.GetCount(), 2);
    // Sizes are whole units of 1024 bytes, rounded down: 2048 gives 2 and 1000 gives 0.
    EXPECT_EQ(files.GetAt(0)->size, 2);
    EXPECT_EQ(files.GetAt(1)->size, 0);
    // The date is month first: 39879 is 7 March 2009 in day numbers from 30 December 1899, and the
    // time is added as a fraction of a day.
    EXPECT_NEAR(files.GetAt(0)->time, 39879.0 + (14 * 3600 + 22 * 60 + 5) / 86400.0, 1e-9);
    // Deleting everything keeps the file being logged, with one message.
    EXPECT_EQ(s.D().DeleteLogFile("*"), 1);
    EXPECT_TRUE(s.SentLine("[FSDELETE]\"DATA0001.LOG\""));
    EXPECT_FALSE(s.SentLine("[FSDELETE]\"DATA0002.LOG\""));
    EXPECT_EQ(s.internetHost.Boxes(), 2);
    // The scripted receiver reads state when it answers, so from here on it reports that nothing
    // is being logged. The name then falls back to the placeholder and the result to 0.
    state = "STOPPED";
    CString current;
    EXPECT_EQ(s.D().GetCurrentLogFile(current), 0);
    EXPECT_EQ(current, CString(L"<auto-name>"));
    int size = 0, free = 0;
    ASSERT_EQ(files.GetMemorySize(size), 1);
    ASSERT_EQ(files.GetMemoryFree(free), 1);
    EXPECT_EQ(size, 512000);
    EXPECT_EQ(free, 480000);
}

// --- Datum of service positions against PROJ ---

namespace {

// cct's answer for X, Y, Z at epoch t through a Helmert step; empty when cct
// is missing.
bool Cct(const std::string& helmert, double x, double y, double z, double t, double out[3])
{
    if (std::system("command -v cct >/dev/null 2>&1") != 0)
        return false;
    char cmd[1024];
    // Six decimals of a metre on input and ten on output keep the rounding of the text far below
    // the tolerances of the comparisons.
    std::snprintf(cmd, sizeof cmd, "echo '%.6f %.6f %.6f %.6f' | cct -d 10 %s", x, y, z, t, helmert.c_str());
    FILE* p = ::popen(cmd, "r");
    if (!p)
        return false;
    // Only the first three numbers are read; the epoch that follows them is not needed.
    const int n = std::fscanf(p, "%lf %lf %lf", &out[0], &out[1], &out[2]);
    ::pclose(p);
    return n == 3;
}

}  // namespace

TEST(HeltraDatum, BuiltInSetsAgreeWithProjAtSeveralEpochs)
{
    struct Set {
        int mode;
        const char* proj;
    };
    // The same parameters as PROJ states them: translations m, rotations
    // arc-seconds, scale ppm, rates per year, coordinate-frame rotations.
    const Set sets[] = {
        {3, "+proj=helmert +convention=coordinate_frame +t_epoch=1997.0 +x=0.9956 +y=-1.9013 +z=-0.5214 "
            "+rx=0.025915 +ry=0.009426 +rz=0.011599 +s=0.000615 +dx=0.0007 +dy=-0.0007 +dz=0.0005 "
            "+drx=0.000067 +dry=-0.000757 +drz=-0.000051 +ds=-0.000182"},
        {4, "+proj=helmert +convention=coordinate_frame +t_epoch=1994.0 +x=-0.04591 +y=-0.02985 +z=-0.02037 "
            "+rx=-0.0016705 +ry=0.0004594 +rz=0.0019356 +s=0.00707 +dx=-0.00466 +dy=0.00355 +dz=0.01124 "
            "+drx=0.0017454 +dry=0.0014868 +drz=0.001224 +ds=0.000249"},
        {5, "+proj=helmert +convention=coordinate_frame +t_epoch=2000.0 +x=0.0521 +y=0.0493 +z=-0.0585 "
            "+rx=-0.000891 +ry=-0.00539 +rz=0.008712 +s=0.00134 +dx=0.0001 +dy=0.0001 +dz=-0.0018 "
            "+drx=-0.000081 +dry=-0.00049 +drz=0.000792 +ds=0.00008"},
    };
    const double points[][3] = {{-1288398.0, 4721697.0, 4078625.0}, {-4646000.0, 2554000.0, -3535000.0},
                                {4027894.0, 307045.0, 4919474.0}};
    // Declared before the driver, which holds a pointer to it.
    CGPSConfig profiles;
    Heltra d(&profiles);
    // Each parameter is moved from its own reference epoch by its yearly rate. For mode 4 at
    // 2010.5 the z translation is -0.02037 + 16.5 * 0.01124 = 0.16509 m, so a wrong reference
    // epoch would far exceed the tolerance.
    for (const Set& s : sets) {
        // The profile is changed under the living driver, which reads the mode at each call.
        profiles.GetActiveProfile().LBand.DatumTransMode = s.mode;
        for (const auto& pt : points)
            for (double t : {1994.0, 2010.5, 2026.9}) {
                double want[3];
                if (!Cct(s.proj, pt[0], pt[1], pt[2], t, want))
                    GTEST_SKIP() << "cct is not installed";
                // Copies, because the transformation works in place and the original point is
                // needed for the way back.
                double x = pt[0], y = pt[1], z = pt[2];
                ASSERT_EQ(d.TransformByProfile(t, 0, x, y, z), 1);
                EXPECT_NEAR(x, want[0], 1e-4) << s.mode << " at " << t;
                EXPECT_NEAR(y, want[1], 1e-4);
                EXPECT_NEAR(z, want[2], 1e-4);
                // And back within the linearised inverse's millimetre.
                d.TransformByProfile(t, 1, x, y, z);
                EXPECT_NEAR(x, pt[0], 1e-3);
                EXPECT_NEAR(z, pt[2], 1e-3);
            }
    }
    // Mode 0 applies no set: the call returns 0 and leaves the coordinates as they were.
    profiles.GetActiveProfile().LBand.DatumTransMode = 0;
    double x = 1, y = 2, z = 3;
    EXPECT_EQ(d.TransformByProfile(2020.0, 0, x, y, z), 0);
    EXPECT_EQ(x, 1.0);
}

TEST(HeltraDatum, ServicePositionsAndTheSeedGoThroughTheDatum)
{
    CGPSConfig profiles;
    Heltra d(&profiles);
    FixedInternetHost host;
    d.GetInternet().SetHost(&host);
    // 2023-11-14 is day 318: epoch 2023 + 318/365.
    EXPECT_NEAR(d.CurrentEpoch(), 2023.0 + 318.0 / 365.0, 1e-12);
    host.now = 1704023999;  // 2023-12-31 11:59:59
    // The last day of 2023 is day 365, so the fraction is a full year and the epoch reaches
    // 2024.0. The divisor stays 365 in leap years, which is why day 366 of 2024 lands slightly
    // above 2025.
    EXPECT_NEAR(d.CurrentEpoch(), 2024.0, 1e-12);
    host.now = 1735689599;  // 2024-12-31 23:59:59, a leap year
    EXPECT_NEAR(d.CurrentEpoch(), 2024.0 + 366.0 / 365.0, 1e-12);
    // Put back, since the PROJ answer below is computed for day 318 of 2023.
    host.now = 1700000000;
    profiles.GetActiveProfile().LBand.DatumTransMode = 4;
    double lat = -35.3, lon = 149.1, h = 600.0;
    d.ServiceToLocalDatum(lat, lon, h);
    double want[3];
    // The comparison goes from geodetic to cartesian coordinates, through the same Helmert set as
    // mode 4, and back. PROJ takes longitude before latitude, so the arguments and want[0] and
    // want[1] are in that order.
    const std::string pipeline =
        "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +convention=coordinate_frame "
        "+t_epoch=1994.0 +x=-0.04591 +y=-0.02985 +z=-0.02037 +rx=-0.0016705 +ry=0.0004594 +rz=0.0019356 "
        "+s=0.00707 +dx=-0.00466 +dy=0.00355 +dz=0.01124 +drx=0.0017454 +dry=0.0014868 +drz=0.001224 +ds=0.000249 "
        "+step +inv +proj=cart +ellps=WGS84";
    if (!Cct(pipeline, 149.1, -35.3, 600.0, 2023.0 + 318.0 / 365.0, want))
        GTEST_SKIP() << "cct is not installed";
    // 1e-9 degrees is about a tenth of a millimetre on the ground, matching the tolerance of the
    // height. The last check makes sure that a call which changed nothing could not pass.
    EXPECT_NEAR(lon, want[0], 1e-9);
    EXPECT_NEAR(lat, want[1], 1e-9);
    EXPECT_NEAR(h, want[2], 1e-4);
    // GDA94 has moved about 1.6 m from the service frame by 2023.
    EXPECT_GT(std::hypot((lat + 35.3) * 111000.0, (lon - 149.1) * 91000.0), 1.0);
}

TEST(HeltraSession, SeedIsSentInTheServiceFrameWithSignedDegrees)
{
    Scripted s(Receiver);
    // No datum set, so the numbers on the line are the seed's own and can be compared as text.
    s.Profile().LBand.DatumTransMode = 0;
    G2DataPosGeod seed;
    // The whole degrees are zero, and an integer zero has no sign. The expected "-0" shows that
    // the sign is written separately.
    seed.latitude = -0.5;
    // Rounding the seconds has to carry into minutes and degrees: 10, 59, 59.99999964 becomes 11,
    // 0, 0.0000.
    seed.longitude = 10.9999999999;  // seconds that would print as 60.0000
    seed.height = 100.0;
    EXPECT_EQ(s.D().SendSeedPosition(seed, 1), 1);
    EXPECT_TRUE(s.SentLine("[RTGQUICKSTART]START,-0,30,0.0000,11,0,0.0000,100.00"));
    EXPECT_EQ(s.D().SendSeedPosition(seed, 2), 1);
    EXPECT_TRUE(s.SentLine("[RTGQUICKSTART]CANCEL"));
    EXPECT_EQ(s.D().SendSeedPosition(seed, 9), 1);
    // Base position: seconds rounded before printing.
    s.Profile().Correction.Message = 2;
    EXPECT_EQ(s.D().StartBaseAt(45.0 - 1e-10, 7.5, 250.0, 3), 1);
    EXPECT_TRUE(s.SentLine("[REFSTNPOS]45,0,00.00000,7,30,00.00000,250.000"));
}

TEST(HeltraSession, LBandConfigurationQueryAndWrite)
{
    // Answers the queries of this test itself and passes the rest on to the general receiver.
    Scripted s([](const std::string& r) {
        if (r == "[RTKMODE]")
            return std::string("[RTKMODE]ROVER,RTCM,0,,STATIC,x,Q_OFF");
        if (r == "[3RDPARTYRTKQ]")
            return std::string("[3RDPARTYRTKQ]ON");
        if (r == "[DEFINEZLSAT]")
            return std::string("[DEFINEZLSAT]NONE");
        if (r == "[QUICKRESUME]")
            return std::string("[QUICKRESUME]ENABLE,12");
        if (r == "[OUTPUT]ZLSATLIST1B,ONCE")
            return "[OK]OUTPUT\r\n" + Message("[ZLSATLIST1B]", std::string(1, '\0'));
        return Receiver(r);
    });
    // Casters that nobody answers: the probe finds them unavailable.
    s.D().SetServiceCasters("127.0.0.1", 1, "127.0.0.1", 1);
    // All replies above are gathered in this one call, and the checks that follow read what it
    // left in the configuration and in the profile.
    EXPECT_EQ(s.D().QueryLBandConfig(), 1);
    G2DataLBandConfig& c = s.D().GetLBandConfig();
    EXPECT_EQ(c.RtkQThirdParty(), 1);
    EXPECT_EQ(c.QuickResumeFom(), 12);
    EXPECT_EQ(c.RtkQ(), 0);
    // The receiver has no satellite defined ("NONE"), so the profile is filled with the default
    // number and frequency.
    EXPECT_EQ(s.Profile().LBand.UserDefSatID, 680);
    EXPECT_DOUBLE_EQ(s.Profile().LBand.UserDefSatFreq, 1506.66);
    EXPECT_EQ(c.PrimaryCasterAvailable(), 0);

    // A user satellite out of range fails the write before its commands.
    c.ServiceOn() = 1;
    c.RtkQ() = 1;
    s.Profile().LBand.ChannelSelection = 1;
    s.Profile().LBand.UserDefSatID = 700;
    // The failure is not a rollback: the service and RTK-Q commands come before the range check
    // and have already been sent, as the next two lines show.
    EXPECT_EQ(s.D().SetLBandConfig(), 0);
    EXPECT_TRUE(s.SentLine("[PRDGPSMODE]ZLRTG,ON,INTERNAL"));
    // The receiver's own reply is sent back with only its last field changed, which keeps its
    // other mode settings.
    EXPECT_TRUE(s.SentLine("[RTKMODE]ROVER,RTCM,0,,STATIC,x,Q_ON"));
    EXPECT_FALSE(s.SentLine("[ZEPHLARALTSAT]ON,700"));
    s.Profile().LBand.UserDefSatID = 500;
    s.Profile().LBand.UserDefSatFreq = 1545.0;
    EXPECT_EQ(s.D().SetLBandConfig(), 1);
    // The frequency goes out multiplied by 1000 as a whole number, 1545.0 becoming 1545000.
    EXPECT_TRUE(s.SentLine("[DEFINEZLSAT]DEFINE,500,1545000"));
    EXPECT_TRUE(s.SentLine("[ZEPHLARALTSAT]ON,500"));
}

TEST(HeltraSession, LostLockStartsTheFailoverOnceAndItIsJoined)
{
    Scripted s(Receiver);
    s.Profile().LBand.SourceAutoSwitch = 1;
    s.D().SetServiceCasters("127.0.0.1", 1, "127.0.0.1", 1);
    RecordingEnvironment& env = s.bench.fixture.env;
    // Marks the lock as just seen, so the first status without lock is still within the waiting
    // time and starts nothing.
    s.D().SetLastLockTick(env.Now());
    std::string status(35, '\0');
    status[5] = 4;  // signal detection, no lock
    int st = 2;
    s.D().ParseMessage(Message("[ZLSTATUS1B]", status).data(),
                       static_cast<int>(Message("[ZLSTATUS1B]", status).size()), st);
    EXPECT_EQ(s.D().FailoverStarts(), 0);
    // The clock is moved by hand, so the long wait costs no real time.
    env.Advance(300000);
    const std::string frame = Message("[ZLSTATUS1B]", status);
    s.D().ParseMessage(frame.data(), static_cast<int>(frame.size()), st);
    // The second report arrives under the same conditions as the first and must not start a second
    // failover.
    s.D().ParseMessage(frame.data(), static_cast<int>(frame.size()), st);
    EXPECT_EQ(s.D().FailoverStarts(), 1);
    EXPECT_EQ(s.D().GetLBandConfig().Source(), 1);
    // The failover thread writes the configuration. Only after the join are its message box and
    // its commands certain to be there.
    s.D().JoinFailover();
    // The configuration was written (the service stays off): the message.
    EXPECT_EQ(s.internetHost.Boxes(), 1);
    EXPECT_TRUE(s.SentLine("[PRDGPSMODE]ZLRTG,OFF,EXTERNAL"));
}
