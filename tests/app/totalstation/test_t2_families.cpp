// The reply parsers of the makes other than Tessel, as the receive thread
// hands them frames: one table per family (model, pending piece, frame →
// result, status, observation), then what the replies change in the driver's
// copy of the model, then the same frames made hostile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

namespace {

// The information texts as the resource library words them.
class Strings : public testing::Environment {
public:
    // The table is static, so the address given to CLoadStr stays valid after SetUp has returned.
    // The tests that compare whole information texts depend on these exact wordings, so changing
    // an entry here changes what they expect.
    void SetUp() override
    {
        static const CLoadStr::StringTable table = {
            {35517, L"Model: "},          {35518, L"Serial number: %d"}, {35525, L"Battery: %d%% %d"},
            {35527, L"Battery: %.0f%%"},  {35528, L"Firmware: %.2f"},    {35512, L"Serial number: "},
            {35519, L"Firmware: "},       {35520, L"EDM: "},             {35009, L"Battery: %d%%"},
            {35010, L"Firmware: %.1f"},   {35534, L"Firmware: "},        {34900, L"Remote unit: %s"},
            {34901, L"Remote unit: %s / %s"}, {34905, L"Firmware: %s"},  {15564, L"Firmware: "},
        };
        CLoadStr::SetStringTables(&table, &table);
    }
    void TearDown() override { CLoadStr::SetStringTables(nullptr, nullptr); }
};
// Registering while the program's globals are initialised puts the texts in place before any test
// body runs, with no main function here. GoogleTest takes ownership of the environment and deletes
// it, so it must not be deleted here as well.
testing::Environment* const g_strings = testing::AddGlobalTestEnvironment(new Strings);

// Expected values are compared with EXPECT_NEAR, U included, so this works only while kUnset is a
// finite number; a NaN or an infinity would fail even against itself.
constexpr double U = T2::kUnset;
constexpr int X = -1;  // not checked

// Rows are brace-initialised in member order, and hz, v and slope share one type, so swapping two
// of them would compile and quietly test the wrong values. The expected figures are decimal
// degrees and metres whatever the frame uses: 100 gon is written as 90.0 and 10 ft as 3.048.
struct Case {
    UINT model;
    std::string pending;  // the piece awaited, "" for none
    std::string frame;
    // 1 means the frame completed the pending piece, which includes a recognised error reply whose
    // meaning is then in status. 0 does not mean that nothing was stored: a refused frame can
    // still leave a status or the angles read before the bad field, and some rows expect exactly
    // that.
    int result;
    int status;  // X: not checked
    double hz, v, slope;  // U: must stay unset
};

// The frame is taken by value because DispatchReply receives a writable pointer; whatever a parser
// does to the text happens in a copy and the tables stay reusable. The return value is the
// parser's own, so callers can check or ignore it.
int Feed(T2& t, const std::string& pending, std::string frame)
{
    // Set before each dispatch, because the same frame means different things under different
    // pending pieces and because a reply can alter the stored piece: "SET/36/0\r\n" is left
    // without its line end after "@E127".
    t.SetLastCommand(pending);
    frame.reserve(frame.size() + 1);
    return t.DispatchReply(frame.data(), static_cast<int>(frame.size()), 0);
}

// A new driver for each row keeps values, status and switched-off commands of one row from
// reaching the next; without that the U expectations would mean nothing. The ASSERT returns from
// this helper only, so a model that can't be selected ends the table here while the calling test
// goes on.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << std::dec << " " << c.pending << " <- " << c.frame);
        T2 t;
        ASSERT_EQ(t.SelectModel(c.model, 0), 1);
        EXPECT_EQ(Feed(t, c.pending, c.frame), c.result);
        if (c.status != X) {
            EXPECT_EQ(t.GetStatus(), c.status);
        }
        double hz = 0, v = 0, d = 0;
        t.GetObservation(&hz, &v, &d);
        // The tolerance covers rounding between the expressions in the tables and the parser's own
        // order of arithmetic. It is far below the last digit a frame carries, so a wrong factor
        // or a lost digit still fails.
        EXPECT_NEAR(hz, c.hz, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
        EXPECT_NEAR(d, c.slope, 1e-9);
    }
}

// The sign can't be given through d when the degrees are zero, so callers negate the whole result,
// as in -Dms(0, 1, 30) = -0.025. For 90, 30, 15 it gives 90 + 0.5 + 0.0041667 = 90.5041667.
double Dms(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

// Every frame of a table made hostile must neither crash nor complete with
// a half measurement: cut short at every length, garbage around it, and an
// oversized frame.
void Hostile(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Unlike RunCases, one driver takes all the damaged versions of a row, so state left by
        // one cut is still there when the next arrives.
        T2 t;
        ASSERT_EQ(t.SelectModel(c.model, 0), 1);
        // n starts at 0, so an empty frame is fed too, and it stops one short of the full frame.
        // The results are not checked, since a cut frame can itself be well formed: "5.5" cut to
        // one character is the number 5.
        for (size_t n = 0; n < c.frame.size(); ++n)
            Feed(t, c.pending, c.frame.substr(0, n));
        // A hex escape takes in as many hex digits as follow it. '#' and the 'g' of "garbage" are
        // not hex digits, so \xff and \x80 end where they should; a text beginning with a to f
        // would be swallowed by the escape.
        Feed(t, c.pending, "\x01\xff#" + c.frame + "\x7f\x80garbage");
        Feed(t, c.pending, c.frame + std::string(1990, '9'));
        // The one damaged frame whose result is checked: 2000 digits must not complete a row's
        // pending piece, not even one that waits for a bare number.
        EXPECT_EQ(Feed(t, c.pending, std::string(2000, '1')), 0);
    }
}

}  // namespace

// The digit before the sign picks the scale. For distances +00012345 reads 12.345 m with 0, 12345
// * 0.3048 * 0.001 = 3.762756 m with 1, 1.2345 m with 6 and 0.12345 m with 8. For angles 4 is
// packed degrees, minutes, seconds and tenths, while 3 counts 0.00001 degree, so 12345678 is
// 123.45678.
TEST(ZqiReplies, WordsErrorsAndAcknowledgements)
{
    // The pending piece decides as much as the reply. "@E127" gives status 0 after "SET/36/0" but
    // 512 after "POSIT/S/1", and a bare "?" acknowledges the SET, POSIT and "a" pieces but is
    // refused where a value is awaited.
    const std::vector<Case> cases = {
        // A 16-digit word: the last eight digits are DDDMMSSs.
        {0x10002, "GET/M/WI21\r\n", "*21.324+0000000001234567", 1, 0, Dms(12, 34, 56.7), U, U},
        {0x10002, "GET/M/WI21\r\n", "21..43+12345678", 1, 0, 12345678 * 0.00001, U, U},
        {0x10002, "GET/M/WI31\r\n", "31..00+00012345", 1, 0, U, U, 12.345},
        {0x10002, "GET/M/WI31\r\n", "31..01+00012345", 1, 0, U, U, 12345 * 0.3048 * 0.001},
        {0x10002, "GET/M/WI31\r\n", "31..08+00012345", 1, 0, U, U, 0.12345},
        // An angle or distance unit not in the tables refuses the reply.
        {0x10002, "GET/M/WI21\r\n", "21..45+12345678", 0, 0, U, U, U},
        {0x10002, "GET/M/WI31\r\n", "31..05+00012345", 0, 0, U, U, U},
        // Another word than the one asked for.
        {0x10002, "GET/M/WI21\r\n", "22..44+09000000", 0, 0, U, U, U},
        {0x10002, "GET/M/WI21\r\n", "21..44+0900000x", 0, 0, U, U, U},
        // A word number in the command past any int asks for no word.
        {0x10002, "GET/M/WI046900246913134\r\n", "*21.324+0000000001234567", 0, 0, U, U, U},
        {0x10002, "GET/M/WI31\r\n", "@E139", 1, 64, U, U, U},
        {0x10002, "GET/M/WI31\r\n", "@E100", 1, 8192, U, U, U},
        {0x10002, "GET/M/WI31\r\n", "@E182", 1, 16384, U, U, U},
        {0x10002, "GET/M/WI21\r\n", "@E158", 1, 4096, U, U, U},
        {0x10002, "GET/M/WI21\r\n", "@W5", 1, 2, U, U, U},
        {0x10002, "SET/36/0\r\n", "@E127", 1, 0, U, U, U},
        {0x10002, "POSIT/S/1\r\n", "@E127", 1, 512, U, U, U},
        {0x10002, "GET/M/WI21\r\n", "@Exyz", 0, 0, U, U, U},
        {0x10002, "POSIT/S/1\r\n", "?", 1, 0, U, U, U},
        {0x10002, "SET/80/1\r\n", "?", 1, 0, U, U, U},
        {0x10002, "a\r\n", "?", 1, 0, U, U, U},
        {0x10002, "GET/M/WI21\r\n", "?", 0, 0, U, U, U},
        {0x10002, "GET/M/WI31\r\n", "31..06+00012345", 1, 0, U, U, 1.2345},
        // The older series: several words in one line.
        {0x10004, "p\r\n", "21..44+09000000 22..44+04530150", 1, 0, 90.0, Dms(45, 30, 15), U},
        {0x10004, "u\r\n", "21..44+09000000 22..44+04530150 31..00+00012345", 1, 0, 90.0, Dms(45, 30, 15),
         12.345},
        {0x10004, "u\r\n", "21..44+09000000 22..44+04530150", 1, 0, 90.0, Dms(45, 30, 15), U},
        {0x10004, "u\r\n", "21..23+01000000 22..44+04530150", 1, 0, 1000000 * 0.00001, Dms(45, 30, 15), U},
        {0x10004, "u\r\n", "21..44+09000000 22..44+04530150 31..05+00012345", 0, 0, U, U, U},
        {0x10004, "u\r\n", "21..44+09000000", 0, 0, U, U, U},
        {0x10004, "p\r\n", "?", 0, 0, U, U, U},
        {0x10004, "p\r\n", "@E158", 1, 4096, U, U, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(ZqiReplies, WhatTheInstrumentLacksIsSwitchedOffUntilSelectedAgain)
{
    // One driver goes through the whole sequence, because the subject is state that outlives a
    // reply. Later steps build on earlier ones, so they can't be reordered or run alone.
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10002, 0), 1);
    // Without this precondition the checks for absence below would also pass on a model that never
    // had the command.
    ASSERT_TRUE(t.GetRow().laserPointerOn.Present());
    EXPECT_EQ(Feed(t, "SET/36/0\r\n", "@E127"), 1);
    EXPECT_EQ(t.GetReturnCode(), 127);
    EXPECT_FALSE(t.GetRow().laserPointerOn.Present());
    EXPECT_FALSE(t.GetRow().laserPointerOff.Present());
    // The pending piece loses its line end in place.
    EXPECT_EQ(t.GetLastCommand(), "SET/36/0");
    EXPECT_EQ(Feed(t, "GET/M/WI61\r\n", "@E127"), 1);
    EXPECT_FALSE(t.GetRow().levelRead.Present());
    // The guide light goes only when both of its commands were refused.
    EXPECT_EQ(Feed(t, "SET/35/0\r\n", "@E127"), 1);
    // The row held by the driver is compared with the library's row for the same model: the
    // command must still be there, unless the library never listed it.
    EXPECT_TRUE(t.GetRow().guideLightLow.Present() || !T2::FindModel(0x10002)->guideLightLow.Present());
    EXPECT_EQ(Feed(t, "SET/80/0\r\n", "@E127"), 1);
    EXPECT_EQ(Feed(t, "SET/35/0\r\n", "@E127"), 1);
    EXPECT_FALSE(t.GetRow().guideLightOff.Present());
    EXPECT_FALSE(t.GetRow().guideLightHigh.Present());
    // A refused "SET/160/0" leaves measurements at status 2 until it is
    // acknowledged.
    EXPECT_EQ(Feed(t, "SET/160/0\r\n", "@E127"), 1);
    EXPECT_EQ(t.GetReplyState().set160Refused, 1);
    EXPECT_EQ(Feed(t, "GET/M/WI31\r\n", "31..00+00012345"), 1);
    EXPECT_EQ(t.GetStatus(), 2);
    EXPECT_EQ(Feed(t, "SET/160/0\r\n", "?"), 1);
    EXPECT_EQ(t.GetReplyState().set160Refused, 0);
    EXPECT_EQ(Feed(t, "GET/M/WI31\r\n", "31..00+00012345"), 1);
    EXPECT_EQ(t.GetStatus(), 0);
    // Angles: the tracking copy once both are in.
    EXPECT_EQ(Feed(t, "GET/M/WI21\r\n", "21..44+09000000"), 1);
    EXPECT_EQ(Feed(t, "GET/M/WI22\r\n", "22..44+04530000"), 1);
    double hz = 0, v = 0, d = 0;
    // Starting at -1 makes sure the 0 expected below was written by the getter and is not just the
    // initial value. The distance 12.345 checked with it comes from the last WI31 reply above, not
    // from the two angle words.
    int isNew = -1;
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(hz, 90.0);
    EXPECT_DOUBLE_EQ(v, 45.5);
    EXPECT_DOUBLE_EQ(d, 12.345);
    EXPECT_EQ(isNew, 0);
    // Tilt words take unit 4 only, signed.
    EXPECT_EQ(Feed(t, "GET/M/WI61\r\n", "61..44-00001300"), 1);
    // Unit 3 is valid for an angle word but refused for a tilt word, so the length tilt stays
    // unset although the cross tilt has already arrived.
    EXPECT_EQ(Feed(t, "GET/M/WI62\r\n", "62..43+00001300"), 0);
    double cross = 0, length = 0;
    t.GetTiltValues(&cross, &length);
    // The sign covers the whole value: -00001300 is 0 degrees, 01 minute, 30.0 seconds, negated,
    // or -0.025 degrees.
    EXPECT_NEAR(cross, -Dms(0, 1, 30), 1e-12);
    EXPECT_EQ(length, U);
    // Information words and the configuration values.
    EXPECT_EQ(Feed(t, "GET/I/WI12\r\n", "12..00+00123456"), 1);
    EXPECT_NE(t.GetInfoText(1).Find(L"123456"), -1);
    EXPECT_EQ(Feed(t, "CONF/90\r\n", "0090/00000009"), 1);
    // The reply holds 9 and the text must show 100, so the configuration value is converted before
    // it is worded and not printed as received.
    EXPECT_NE(t.GetInfoText(4).Find(L"100"), -1);
    // Selecting the model again restores its commands.
    ASSERT_EQ(t.SelectModel(0x10002, 0), 1);
    EXPECT_TRUE(t.GetRow().laserPointerOn.Present());
    EXPECT_TRUE(t.GetRow().levelRead.Present());
}

TEST(ZqiReplies, InstrumentTypeDecidesModesAndRobotics)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10002, 0), 1);
    // Noted before any reply, because replies edit this row. The second driver, whose type does
    // contain 'R', must end with the same answer, whether or not the model had the mode to begin
    // with.
    const bool hadMode2 = t.GetRow().edmModes[2].command.Present();
    // A type without 'R', 'u' or 'p': no reflectorless modes, no robotics,
    // whatever the resource text before it.
    EXPECT_EQ(Feed(t, "GET/I/WI13\r\n", "13..00+00000305"), 1);
    EXPECT_NE(t.GetInfoText(0).Find(L"305"), -1);
    EXPECT_FALSE(t.GetRow().edmModes[2].command.Present());
    EXPECT_FALSE(t.GetRow().searchStart.Present());
    // A second driver is needed, since the first has already lost its modes and its search command
    // and would hide the difference.
    T2 r;
    ASSERT_EQ(r.SelectModel(0x10002, 0), 1);
    EXPECT_EQ(Feed(r, "GET/I/WI13\r\n", "*13....+000000000000R3u5"), 1);
    EXPECT_NE(r.GetInfoText(0).Find(L"R3u5"), -1);
    EXPECT_EQ(r.GetRow().edmModes[2].command.Present(), hadMode2);
    EXPECT_TRUE(r.GetRow().searchStart.Present() || !T2::FindModel(0x10002)->searchStart.Present());
    // 0x10004: a refused "u" measures with "B" from then on.
    T2 b;
    ASSERT_EQ(b.SelectModel(0x10004, 0), 1);
    EXPECT_EQ(Feed(b, "u\r\n", "@E127"), 1);
    // The refusal itself completes with 1 and only changes the command text. The next line shows
    // that a reply to "B" is parsed with the same three words as a reply to "u".
    EXPECT_EQ(b.GetRow().measureDistance.text, "B\r\n");
    EXPECT_EQ(Feed(b, "B\r\n", "21..44+09000000 22..44+04530150 31..00+00012345"), 1);
}

TEST(PathReplies, ValuesByThePendingCommand)
{
    // "meas/all" carries distance, horizontal and vertical angle, with gon turned into degrees by
    // 0.9: 200.0 gives 180. The field count and number form are strict, so two or four fields and
    // "1e2" are refused with nothing stored. With no pending piece even a perfect frame is
    // refused, because the values carry no labels of their own.
    const std::vector<Case> cases = {
        {0x10000004, "meas/all\r\n", "12.345,100.0000,100.0000", 1, 0, 90.0, 90.0, 12.345},
        {0x10000004, "meas/all\r\n", "@E139", 1, 64, U, U, U},
        {0x10000004, "meas/all\r\n", "@W127", 0, 0, U, U, U},
        {0x10000004, "meas/all\r\n", "12.345,100.0000", 0, 0, U, U, U},
        {0x10000004, "meas/all\r\n", "12.345,100.0000,1e2", 0, 0, U, U, U},
        {0x10000004, "meas/all\r\n", "12.345,100.0000,100,7", 0, 0, U, U, U},
        {0x10000004, "meas/distance_s\r\n", "5.5", 1, 0, U, U, 5.5},
        {0x10000004, "meas/angle_gon\r\n", "200.0,100.0", 1, 0, 180.0, 90.0, U},
        // Degrees go into the tracking copy only.
        {0x10000004, "meas/angle_degree\r\n", "45.3000,90.0000", 1, 0, U, U, U},
        {0x10000004, "set/ppm/1.000000\r\n", "?", 1, 0, U, U, U},
        {0x10000004, "get/ppm\r\n", "?", 1, 0, U, U, U},
        {0x10000004, "get/nothing\r\n", "12", 0, 0, U, U, U},
        {0x10000004, "", "12.345,100.0000,100.0000", 0, 0, U, U, U},
        {0x10000004, "meas/tilt_all\r\n", "@E103", 1, 2, U, U, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(PathReplies, TrackingTiltAndSettings)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10000004, 0), 1);
    ASSERT_EQ(Feed(t, "meas/all\r\n", "12.345,100.0000,100.0000"), 1);
    double hz = 0, v = 0, d = 0;
    int isNew = 0;
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(d, 12.345);
    EXPECT_EQ(isNew, 1);
    // 45.3000 is packed, 45 degrees 30 minutes, hence 45.5. It carries no distance, so the
    // tracking copy loses its new mark, while the observation read below keeps the 90.0 from
    // "meas/all".
    ASSERT_EQ(Feed(t, "meas/angle_degree\r\n", "45.3000,90.0000"), 1);
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(hz, 45.5);
    EXPECT_EQ(isNew, 0);
    t.GetObservation(&hz, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(hz, 90.0);
    ASSERT_EQ(Feed(t, "meas/tilt_all\r\n", "0.0001,-0.0002"), 1);
    double cross = 0, length = 0;
    t.GetTiltValues(&cross, &length);
    // The instrument sends radians and the driver keeps degrees with the opposite sign: 0.0001 *
    // 180 / pi = 0.00573 becomes negative, and -0.0002 becomes +0.01146.
    EXPECT_NEAR(cross, -0.005729577951308, 1e-12);
    EXPECT_NEAR(length, 0.011459155902616, 1e-12);
    ASSERT_EQ(Feed(t, "get/display_illumination\r\n", "0"), 1);
    EXPECT_EQ(t.GetReplyState().displayIllumination, 5);
    // An unreadable pressure does not refuse this reply: the temperature is kept and the pressure
    // becomes 0. That is laxer than the measurements, where one bad field refuses the frame.
    ASSERT_EQ(Feed(t, "get/temp_pressure\r\n", "21.5,x"), 1);
    EXPECT_DOUBLE_EQ(t.GetReplyState().temperature, 21.5);
    EXPECT_DOUBLE_EQ(t.GetReplyState().pressure, 0.0);
    ASSERT_EQ(Feed(t, "get/laser_pl_intensity\r\n", " 3 "), 1);
    EXPECT_EQ(t.GetReplyState().laserIntensity, 3);
    ASSERT_EQ(Feed(t, "get/SN\r\n", "A12345"), 1);
    // "Number" has a capital here, unlike the entries of the string table, and the comparison is
    // case-sensitive, so the two wordings can't be exchanged.
    EXPECT_EQ(t.GetInfoText(1), CString(L"Serial Number: A12345"));
}

namespace {

// The literal is split after \x01 because 'C' is a hex digit; joined, "\x01CT" would begin with
// the single character 0x1C. The body has to bring its own \x03 and the character after it, as
// nothing is computed here.
std::string Ct(const std::string& body) { return "\x01" "CT\x02" + body + "\x04\r\n"; }

}  // namespace

// In the "TC" frames the closing x is not part of the value. HA:012334567 reads from the right as
// tenths, seconds, minutes and degrees, so 123 degrees 34 minutes 56.7 seconds. The key must match
// the pending piece: an HA value does not answer a ?VAN request.
TEST(CtAndKReplies, KeysValuesAndUnits)
{
    // For 0x800001 the last word names the angle unit: DMS unpacks 123.4530 to 123 degrees 45
    // minutes 30 seconds, grd multiplies by 0.9 and mil by 0.05625, which is 360 / 6400. Without a
    // unit word the figures are decimal degrees. A "FMS" reply lacking a usable distance returns 0
    // but leaves its angles stored; "FMW" needs no distance.
    const std::vector<Case> cases = {
        {0x400001, Ct("?HAN\x03R"), "TC HA:012334567x", 1, 0, 123 + 34 / 60.0 + 56.7 / 3600.0, U, U},
        {0x400001, Ct("?VAN\x03 "), "TC VA:009000000x", 1, 0, U, 90.0, U},
        {0x400001, Ct("?VAN\x03 "), "TC HA:009000000x", 0, 0, U, U, U},
        {0x400001, Ct("?VAN\x03 "), "TC VA:0090000x0x", 0, 0, U, U, U},
        {0x400001, Ct("?VAN\x03 "), "TC VA:009000000 1x", 0, 0, U, U, U},
        // Before any condition reply: thousandths in the program's unit.
        {0x400001, "DISTANCE", "TC SD:12345 a b=", 1, 0, U, U, 12.345},
        {0x400001, "DISTANCE", "TC SD:12345 a=", 0, 0, U, U, U},
        {0x400001, "DISTANCE", "TC SX:12345 a b=", 0, 0, U, U, U},
        {0x400001, Ct("$MSR\x03R"), "TCx", 1, 0, U, U, U},
        {0x400001, Ct("$DNX\x03J"), "TCx", 1, 0, U, U, U},
        {0x400001, Ct("?BAT\x03R"), "TCXYZ:3x", 0, 0, U, U, U},
        {0x800001, "FMS\r\n", "SD 12.345 m Hz 123.4530 V1 90.0000 DMS", 1, 0, 123 + 45 / 60.0 + 30 / 3600.0, 90.0,
         12.345},
        {0x800001, "FMS\r\n", "SD|12.345|m|Hz|123.4530|V1|90.0000|grd", 1, 0, 111.1077, 81.0, 12.345},
        {0x800001, "FMS\r\n", "SD 12.345 m Hz 123.4530 V1 90.0000 mil", 1, 0, 123.4530 * 0.05625, 90.0 * 0.05625,
         12.345},
        {0x800001, "FMS\r\n", "SD 10 ft Hz 1 V1 2 deg", 1, 0, 1.0, 2.0, 3.048},
        {0x800001, "FMW\r\n", "Hz 10.0000 V1 20.0000", 1, 0, 10.0, 20.0, U},
        {0x800001, "FMS\r\n", "Hz 10.0000 V1 20.0000", 0, 0, 10.0, 20.0, U},
        {0x800001, "FMS\r\n", "SD x Hz 10.0000 V1 20.0000", 0, 0, 10.0, 20.0, U},
        {0x800001, "!KHz 1\r\n", "Q", 1, 0, U, U, U},
        {0x800001, "?K00a\r\n", "Q", 0, 0, U, U, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(CtAndKReplies, ConditionUnitTargetsAndInformation)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x400001, 0), 1);
    // 'F' at 9 of the value: US survey feet from then on.
    ASSERT_EQ(Feed(t, Ct("?CND\x03P"), "TCCND:xxxxxxxxxF=x"), 1);
    EXPECT_EQ(t.GetReplyState().ctDistanceUnit, 1);
    ASSERT_EQ(Feed(t, "DISTANCE", "TC SD:12345 a b=x"), 1);
    double d = 0;
    t.GetObservation(nullptr, nullptr, &d);
    // The tolerance is tight enough to tell the two feet apart: 12.345 US survey feet are about
    // 3.762764 m, while 12.345 international feet are 3.762756 m.
    EXPECT_NEAR(d, 12345 * 0.0003048006096012192, 1e-12);
    // A digit 0 to 5 at 9 moves the letter to 10.
    ASSERT_EQ(Feed(t, Ct("?CND\x03P"), "TCCND:xxxxxxxxx3Ix"), 1);
    EXPECT_EQ(t.GetReplyState().ctDistanceUnit, 2);
    EXPECT_EQ(Feed(t, Ct("?CND\x03P"), "TCCNDX:xxxxxxxxxFx"), 0);
    EXPECT_EQ(Feed(t, Ct("?CND\x03P"), "TCCND:shortx"), 0);
    // TC with '=' after a reflectorless target: the first four modes.
    EXPECT_EQ(Feed(t, Ct("!TGTN\x03Z"), "TCx"), 0);
    ASSERT_EQ(Feed(t, Ct("!TGTN\x03Z"), "TC="), 1);
    EXPECT_EQ(t.GetRow().edmModes[2].command.text,
              Ct("!TGTR\x03^") + Ct("!TGTN\x03Z") + Ct("$DNX\x03J") + Ct("$MSR\x03R"));
    // The length is stored beside the text, so whatever rewrites a command has to update both;
    // this catches a length left over from the old text.
    EXPECT_EQ(t.GetRow().edmModes[1].command.length, static_cast<int>(t.GetRow().edmModes[1].command.text.size()));
    ASSERT_EQ(Feed(t, Ct("?SER\x03%"), "TCSER:4711x"), 1);
    EXPECT_EQ(t.GetInfoText(1), CString(L"Serial number: 4711"));
    ASSERT_EQ(Feed(t, Ct("?BAT\x03R"), "TCBAT:4x"), 1);
    // The battery digit is a step of 20 percent, so 4 is shown as 80%.
    EXPECT_EQ(t.GetInfoText(4), CString(L"Battery: 80%"));

    T2 k;
    ASSERT_EQ(k.SelectModel(0x800001, 0), 1);
    ASSERT_EQ(Feed(k, "?K00a\r\n", "!K00a|1234|x"), 1);
    EXPECT_EQ(k.GetInfoText(1), CString(L"Serial number: 1234"));
    // This pending piece differs from the previous one only in the case of its last letter, yet
    // one fills the serial number and the other the firmware, so the match must stay
    // case-sensitive. The blanks around 2.10 are trimmed.
    ASSERT_EQ(Feed(k, "?K00A\r\n", "!K00A| 2.10 |x"), 1);
    EXPECT_EQ(k.GetInfoText(2), CString(L"Firmware: 2.10"));
}

TEST(DistanceMeterReplies, RanvexWordsAndRangefinderSentences)
{
    // These instruments fill a reading of their own instead of an observation, so Case and
    // RunCases don't fit. With nothing pending, a valid distance may be stored while the result is
    // still 0.
    struct Row {
        UINT model;
        std::string pending, frame;
        int result;
        double distance, direction;
        int code;
        const wchar_t* text;
    };
    // The unit digits differ from those of the GET/M words: 1 is hundredths of a foot here, not
    // thousandths, and 5 is accepted. With 3, 00001008 is 10 inches and 8/32, so 10.25 in or
    // 0.26035 m. With 9, 00050608 is 5 ft 6 in and 8/32, so 1.68275 m. In the sentences Y is
    // yards: 12.5 gives 37.5 ft. An unknown unit letter returns 0 but keeps the number
    // unconverted.
    const Row rows[] = {
        {0x20000002, "", "31..01+00012345", 0, 123.45 * 0.3048, U, 0, L""},
        {0x20000002, "", "31..03+00001008", 0, (8 * 0.03125 + 10) / 12 * 0.3048, U, 0, L""},
        {0x20000002, "", "31..00+00012345", 0, 12.345, U, 0, L""},
        {0x20000002, "", "31..05+00012345", 0, 123.45, U, 0, L""},
        {0x20000002, "", "31..09+00050608", 0, (5 + (8 * 0.03125 + 6) / 12) * 0.3048, U, 0, L""},
        {0x20000002, "", "31..0x+00012345", 0, U, U, 0, L""},
        {0x20000002, "", "31..01+0001234x", 0, U, U, 0, L""},
        {0x20000002, "", "50..00+00000015", 0, U, 135.0, 4, L""},
        {0x20000002, "", "50..00+00000005", 0, U, U, 0, L""},
        {0x20000002, "", "?", 1, U, U, 0, L"Ranvex"},
        {0x1000002, "$PLTIT,RQ,HV\r\n", "$PLTIT,HV,12.5,M,0,D*3A", 1, U, U, 0, L"Impulse"},
        {0x1000002, "", "$PLTIT,HV,10.0,F,0,D*3A", 0, 3.048, U, 0, L""},
        {0x1000002, "", "$PLTIT,HV,x,F*3A", 0, U, U, 0, L""},
        {0x1000003, "$PLTIT,RQ,ID\r\n", "$PLTIT,ID,LR 200*11", 1, U, U, 0, L"LR 200"},
        {0x1000003, "$PLTIT,RQ,ID\r\n", "$PLTIT,ID", 0, U, U, 0, L""},
        {0x1000003, "", "$PLTIT,HV,12.5,Y,45.0,D*3A", 1, 37.5 * 0.3048, 45.0, 0, L""},
        {0x1000003, "", "$PLTIT,HV,12.5,Q,45.0,D*3A", 0, 12.5, 45.0, 0, L""},
        {0x1000003, "", "$PLTIT,HV,,,45.0,D*3A", 1, U, 45.0, 0, L""},
        {0x1000003, "", "$PLTIT,XX,12.5,M", 0, U, U, 0, L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        T2 t;
        ASSERT_EQ(t.SelectModel(r.model, 0), 1);
        EXPECT_EQ(Feed(t, r.pending, r.frame), r.result);
        const RanvexReading reading = t.GetRanvexReading();
        EXPECT_NEAR(reading.distance, r.distance, 1e-9);
        EXPECT_NEAR(reading.direction, r.direction, 1e-9);
        EXPECT_EQ(reading.directionCode, r.code);
        EXPECT_EQ(reading.text, CString(r.text));
        // A reading is never an observation.
        double hz = 0, v = 0, d = 0;
        t.GetObservation(&hz, &v, &d);
        EXPECT_EQ(d, U);
        // The cut frames go to the same driver after the checks, since a shortened frame may
        // overwrite the reading. Their results are ignored; they only have to be survived.
        for (size_t n = 0; n < r.frame.size(); ++n)
            Feed(t, r.pending, r.frame.substr(0, n));
    }
}

// After "Ea" come five fields, then distance, vertical and horizontal angle. For 0x40002 the first
// digit of the first field sets the foot: 1 is the US survey foot, 1200 / 3937, and 2 the
// international one, while 3 gives status 2. For 0x40001 a leading 1 is the international foot, so
// 10.0 becomes 3.048. A missing distance gives status 64 and keeps the angles; one bad angle gives
// 4096 and drops both but keeps the distance.
TEST(EReplies, MeasurementsTiltAndUnsolicitedAngles)
{
    const double v1 = Dms(90, 30, 15);
    // "Ef" has two forms. The short one holds integers: 123450 ten-thousandths is 12.345 m, and
    // angles in tenths of arc seconds, so 324000 / 36000 = 9 and 1620000 / 36000 = 45 degrees. The
    // long one holds decimal degrees and metres from the fifth value on. Records without commas
    // use packed whole seconds, 0903015 being 90 degrees 30 minutes 15 seconds.
    const std::vector<Case> cases = {
        // Blanks around the commas vanish.
        {0x40002, "Ea\r\n", "Ea, 00 ,0,0,0, 12.345 , 90.3015,45.0000\r\n", 1, 0, 45.0, v1, 12.345},
        {0x40002, "Ea\r\n", "Ea,21,0,0,0,12.345,90.3015,45.0000", 1, 0, 45.0 * 0.9, v1 * 0.9, 12.345 * 0.3048},
        {0x40002, "Ea\r\n", "Ea,10,0,0,0,12.345,90.3015,45.0000", 1, 0, 45.0, v1, 12.345 * 1200.0 / 3937.0},
        {0x40002, "Ea\r\n", "Ea,30,0,0,0,12.345,90.3015,45.0000", 1, 2, 45.0, v1, 12.345},
        {0x40002, "Ea\r\n", "Ea,00,0,0,0,,90.3015,45.0000", 1, 64, 45.0, v1, U},
        {0x40002, "Ea\r\n", "Ea,00,0,0,0,12.345,x,45.0000", 1, 4096, U, U, 12.345},
        {0x40002, "Ea\r\n", "Ea,00,0,0,0,12.345", 0, 0, U, U, U},
        {0x40002, "", "X,0903015,0450000", 1, 0, 45.0, v1, U},
        {0x40002, "\x11", "X,0903015", 0, 0, U, U, U},
        {0x40002, "Ea\r\n", "\x06", 1, 0, U, U, U},
        {0x40002, "Ea\r\n", "\x15", 0, 0, U, U, U},
        {0x40002, "Ee\r\n", "Ee,0,0,0,0,0,0,0.0130,-0.0130", 1, 0, U, U, U},
        {0x40002, "Ee\r\n", "Ee,0,0,0,0,0,0,1E2,0.0130", 1, 4096, U, U, U},
        {0x40002, "Q\r\n", "Ea,00,0,0,0,12.345,90.3015,45.0000", 0, 0, U, U, U},
        {0x40001, "Ea\r\n", "Ea,10,0,0,0,10.0,90.3015,45.0000", 1, 0, 45.0, v1, 3.048},
        {0x40001, "Ea\r\n", "Ea,00,0,0,0,10.0,x,45.0000", 1, 4096, U, U, 10.0},
        {0x40001, "Ee\r\n", "Ee,0,0,0,0,90.3015,45.0000,0.0130,0.0130", 1, 0, 45.0, v1, U},
        {0x40001, "*SJ\r\n", "E575", 1, 512, U, U, U},
        {0x40001, "*TBON\r\n", "OK", 1, 0, U, U, U},
        {0x40001, "*SJ\r\n", "\x06", 0, 0, U, U, U},
        {0x40001, "*ST1\r\n", "\x15", 1, 0, U, U, U},
        {0x40001, "T1 0\r\n", "T1,7", 1, 0, U, U, U},
        {0x4000001, "", "Ef,123450,324000,1620000,0", 1, 0, 45.0, 9.0, 12.345},
        {0x4000001, "", "Ef,1,2,3,4,90.5,45.25,12.5,9,10,11", 1, 0, 45.25, 90.5, 12.5},
        {0x4000001, "", "Ef,x,2,3,4", 0, 0, U, U, U},
        {0x4000001, "Ea\r\n", "Ea,00,0,0,0,12.345,90.3015,45.0000", 1, 0, 45.0, v1, 12.345},
        {0x40004, "", "12345 0903015 0450000", 1, 0, 45.0, v1, 12.345},
        {0x1000001, "\x11", "12345 0903015 0450000", 1, 0, 45.0, v1, 12.345},
        {0x40004, "Xa\r\n", "12345 0903015 0450000", 0, 0, U, U, U},
        {0x40004, "", "12345 0903015", 0, 0, U, U, U},
        {0x40004, "", "12345 x 0450000", 0, 0, U, U, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(EReplies, InstrumentReportsChangeTheDriver)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x40002, 0), 1);
    // Length 0 beforehand shows that the commands found below come from the "C" reply. The 10
    // expected there is "/C 0\r\n" with 6 characters plus "Xa\r\n" with 4.
    ASSERT_EQ(t.GetRow().edmModes[2].command.length, 0);
    ASSERT_EQ(Feed(t, "C\r\n", "C,1"), 1);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(t.GetRow().edmModes[i].command.length, 10);
    EXPECT_EQ(t.GetRow().edmModes[0].command.text, "/C 0\r\nXa\r\n");
    ASSERT_EQ(Feed(t, "B\r\n", "B,1,2,3,4,5,6,7,8,9,10,11,12"), 1);
    // The setup command is rebuilt from the instrument's own answer: fields 1 to 3 and 8 to 11 are
    // echoed, and 4 to 7 and 12 are written as 0.
    EXPECT_EQ(t.GetRow().edmSetup.text, "/B 1,2,3,0,0,0,0,8,9,10,11,0\r\n");
    EXPECT_FALSE(t.GetRow().levelRead.Present());
    ASSERT_EQ(Feed(t, "A\r\n", "A,QX5,77,1.2,"), 1);
    EXPECT_EQ(t.GetInfoText(0), CString(L"Model: QX5"));
    EXPECT_EQ(t.GetInfoText(1), CString(L"Serial number: 77"));
    EXPECT_EQ(t.GetInfoText(2), CString(L"Firmware: 1.2"));
    // The result is 0 and the reply still has a lasting effect, as the refused command disappears
    // from the row.
    EXPECT_EQ(Feed(t, "*GLOFF\r\n", "\x15"), 0);
    EXPECT_FALSE(t.GetRow().guideLightOff.Present());
    ASSERT_EQ(t.SelectModel(0x40002, 0), 1);
    EXPECT_EQ(t.GetRow().edmModes[2].command.length, 0);

    // The robot: tracking lines, battery and the settings' distance unit.
    T2 s;
    ASSERT_EQ(s.SelectModel(0x40001, 0), 1);
    ASSERT_EQ(Feed(s, "*ST1\r\n", "*ST1,5,80,45.0000,90.0000,10.000"), 1);
    EXPECT_EQ(s.GetLockState(), 1);
    double hz = 0, v = 0, d = 0;
    int isNew = 0;
    s.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(hz, 45.0);
    EXPECT_DOUBLE_EQ(v, 90.0);
    EXPECT_DOUBLE_EQ(d, 10.0);
    EXPECT_EQ(isNew, 1);
    EXPECT_EQ(Feed(s, "", "*ST1,4,80,45.0000,90.0000,10.000"), 0);
    EXPECT_EQ(s.GetLockState(), 0);
    // From this settings reply on, distances in the tracking lines count as feet, so the same
    // 10.000 that read 10 m above now gives 3.048.
    ASSERT_EQ(Feed(s, "B\r\n", "B,1,2,3,4,5,6,7,8,9,10,11,12"), 1);
    ASSERT_EQ(Feed(s, "*ST1\r\n", "*ST1,5,80,45.0000,90.0000,10.000"), 1);
    s.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(d, 3.048);
    ASSERT_EQ(Feed(s, "A\r\n", "A,QMV,123,2.0,X"), 1);
    // The "A" reply contains no 80; the battery level was kept from the third field of the "*ST1"
    // lines.
    EXPECT_EQ(s.GetInfoText(4), CString(L"Battery: 80%"));
    EXPECT_EQ(s.GetInfoText(1), CString(L"Serial number: 123"));

    // The slash variant: tilt beyond its range spoils measurements until
    // the instrument is level again.
    T2 l;
    ASSERT_EQ(l.SelectModel(0x4000001, 0), 1);
    // The limit lies between 0.0130, which is accepted, and 0.0300, which raises the flag. While
    // the flag is up, a faultless measurement still completes with 1 but carries status 4096, and
    // only another tilt reply within range clears it.
    ASSERT_EQ(Feed(l, "Ee\r\n", "Ee,0,0,0,0,90.0000,45.0000,0.0130,0.0130"), 1);
    EXPECT_EQ(l.GetReplyState().slashTiltOut, 0);
    ASSERT_EQ(Feed(l, "Ee\r\n", "Ee,0,0,0,0,90.0000,45.0000,0.0300,0.0300"), 1);
    EXPECT_EQ(l.GetReplyState().slashTiltOut, 1);
    ASSERT_EQ(Feed(l, "Ea\r\n", "Ea,00,0,0,0,12.345,90.3015,45.0000"), 1);
    EXPECT_EQ(l.GetStatus(), 4096);
    ASSERT_EQ(Feed(l, "Ee\r\n", "Ee,0,0,0,0,90.0000,45.0000,0.0010,0.0010"), 1);
    ASSERT_EQ(Feed(l, "Ea\r\n", "Ea,00,0,0,0,12.345,90.3015,45.0000"), 1);
    EXPECT_EQ(l.GetStatus(), 0);
    ASSERT_EQ(Feed(l, "Dq\r\n", "Dq,0,1,1"), 1);
    EXPECT_FALSE(l.GetRow().edmModes[3].command.Present());
    EXPECT_FALSE(l.GetRow().guideLightHigh.Present());
    ASSERT_EQ(Feed(l, "De\r\n", "De,0,0,21.5,1013.25,3"), 1);
    EXPECT_DOUBLE_EQ(l.GetReplyState().pressure, 1013.25);
    ASSERT_EQ(Feed(l, "/Dm 4\r\n", "Dm,4,1"), 1);
    EXPECT_EQ(l.GetReplyState().slashDo[1], 1);
    ASSERT_EQ(Feed(l, "/Dp 3\r\n", "Dp,3,0,0,7"), 1);
    EXPECT_EQ(l.GetReplyState().slashDn[2], 7);
}

TEST(LabelReplies, ReadsListsPromptsAndEchoedStatus)
{
    // Labels name the values: 7 is the horizontal angle, 8 the vertical angle and 9 the distance.
    // Under "RG" a bad distance still completes with the angles, but a bad vertical angle refuses
    // the reply.
    const double hz = Dms(123, 45, 30);
    // The models disagree about units: 0x200001 and 0x80002 send packed degrees, 0x80001 sends
    // gon, so 100.0000 is 90 degrees. A single answer must carry the label asked for, and "9=0" is
    // refused as no distance at all.
    const std::vector<Case> cases = {
        {0x200001, "RG\r\n", "7=123.4530\r\n8=90.0000\r\n9=12.345\r\n\x04", 1, 0, hz, 90.0, 12.345},
        {0x200001, "RG\r\n", "7=123.4530\r\n8=90.0000\r\n9=x\r\n\x04", 1, 0, hz, 90.0, U},
        {0x200001, "RG\r\n", "7=123.4530\r\n8=x\r\n9=12.345\r\n\x04", 0, 0, hz, U, U},
        {0x200001, "RG,7\r\n", "7=123.4530\r\n", 1, 0, hz, U, U},
        {0x200001, "RG,7\r\n", "7=1=2\r\n", 0, 0, U, U, U},
        {0x200001, "RG,8\r\n", "8=90.3015\x04", 1, 0, U, Dms(90, 30, 15), U},
        {0x200001, "RG,9\r\n", "9=12.345\x04", 1, 0, U, U, 12.345},
        {0x200001, "WG,26=1\r\n", ">", 1, 0, U, U, U},
        {0x200001, "WG,26=1\r\n", "\x04", 1, 0, U, U, U},
        {0x200001, "WG,30=1\r\n", ">", 0, 0, U, U, U},
        {0x80002, "TG\r\n", ">", 1, 0, U, U, U},
        {0x80002, "RG,7\r\n", "7=123.4530", 1, 0, hz, U, U},
        {0x80002, "RG\r\n", "9=12.345", 1, 0, U, U, 12.345},
        {0x80002, "RG\r\n", "9=", 0, 0, U, U, U},
        {0x80001, "WG,13=1\x04", "158240", 1, 512, U, U, U},
        {0x80001, "WG,13=1\x04", "159.1224", 1, 0, U, U, U},
        {0x80001, "WG,13=1\x04", "240", 0, 0, U, U, U},
        {0x80001, "WG,17=1\x04", "240.8", 0, 0, U, U, U},
        {0x80001, "PV,16=1\x04", "240", 1, 0, U, U, U},
        {0x80001, "WX,67=3\x04", "0.6", 1, 0, U, U, U},
        {0x80001, "WG,20=1\x04", "233240", 1, 4096, U, U, U},
        {0x80001, "WG,x\x04", "240", 0, 0, U, U, U},
        {0x80001, "XX,1\x04", "240", 0, 0, U, U, U},
        {0x80001, "RG,102\x04", "102=100.0000", 1, 0, 90.0, U, U},
        {0x80001, "RG,8\x04", "8=100.0000", 1, 0, U, 90.0, U},
        {0x80001, "RG,9\x04", "9=12.345", 1, 0, U, U, 12.345},
        {0x80001, "RG,9\x04", "9=0", 0, 0, U, U, U},
        {0x80001, "RG,9\x04", "8=12.345", 0, 0, U, U, U},
        {0x80001, "Angle", "A,165=100.0000,166=100.0000", 1, 0, 90.0, U, U},
        {0x80001, "Distance", "D,9=12.345", 1, 0, U, U, 12.345},
        {0x80001, "Distance", "D,9=x", 0, 0, U, U, U},
        {0x80001, "ATD1", "1.6", 1, 0, U, U, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(LabelReplies, RobotLockTrackingAndInformation)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x80001, 0), 1);
    ASSERT_EQ(Feed(t, "RG,32\x04", "32=13"), 1);
    EXPECT_EQ(t.GetLockState(), 1);
    EXPECT_EQ(t.GetReplyState().anglesValid, 0);
    // The earlier "32=13" marked the angles invalid, so this good value completes with status
    // 4096. The state is carried between replies, and "32=4" lifts it again.
    ASSERT_EQ(Feed(t, "RG,8\x04", "8=100.0000"), 1);
    EXPECT_EQ(t.GetStatus(), 4096);
    ASSERT_EQ(Feed(t, "RG,32\x04", "32=4"), 1);
    EXPECT_EQ(t.GetLockState(), 2);
    EXPECT_EQ(t.GetReplyState().anglesValid, 1);
    // Streamed while tracking and locked: the tracking copy, no completion.
    t.SetTrackingActive(1);
    ASSERT_EQ(Feed(t, "RG,32\x04", "32=5"), 1);
    EXPECT_EQ(Feed(t, "", "A,165=100.0000,166=100.0000,9=12.345"), 0);
    double hz = 0, v = 0, d = 0;
    int isNew = 0;
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(hz, 90.0);
    EXPECT_DOUBLE_EQ(v, 90.0);
    EXPECT_DOUBLE_EQ(d, 12.345);
    ASSERT_EQ(Feed(t, "RG,13\x04", "13=4"), 1);
    EXPECT_EQ(t.GetInfoText(4), CString(L"Battery: 80% 20"));
    ASSERT_EQ(Feed(t, "RG,157\x04", "157=\"RX 5\""), 1);
    EXPECT_EQ(t.GetInfoText(0), CString(L"Model: RX 5"));
    ASSERT_EQ(Feed(t, "RG,55\x04", "55=991"), 1);
    EXPECT_EQ(t.GetInfoText(1), CString(L"Serial number: 991"));
    // The lock flag of a list: on only when the lock was switched on.
    EXPECT_EQ(Feed(t, "RD,8", "A,8=1"), 1);
    EXPECT_EQ(t.GetLockState(), 0);
    t.SetLockOn(1);
    EXPECT_EQ(Feed(t, "RD,8", "A,8=1"), 1);
    EXPECT_EQ(t.GetLockState(), 1);
}

namespace {

// A robotic 'Q' record of length n with the given characters placed.
std::string QRecord(size_t n, std::initializer_list<std::pair<size_t, std::string>> parts)
{
    // Places not filled stay '0', so numeric fields left out read as zero. Positions count from 0,
    // the 'Q' included. A part overwrites as many characters as it has and must end inside the
    // record, or the string would grow beyond n; a start past the end throws std::out_of_range.
    std::string r(n, '0');
    r[0] = 'Q';
    for (const auto& p : parts)
        r.replace(p.first, p.second.size(), p.second);
    return r;
}

}  // namespace

TEST(FramedReplies, RecordsAcknowledgementsAndRefusals)
{
    // Ten digits from position 1 count ten-thousandths, with the unit letter right after them at
    // 11: 0000123450 and 'm' make 12.345 m.
    const std::string distance = QRecord(66, {{1, "0000123450"}, {11, "m"}});
    const std::string noDistance = QRecord(66, {{1, "0*00000000"}, {11, "m"}});
    // V 090°30'15.0", Hz 045°00'00.0" (tenths of seconds), unit 'd'.
    const std::string angles = QRecord(32, {{1, "0903015"}, {8, "0"}, {9, "+"}, {10, "0450000"}, {17, "0"},
                                            {24, "d"}, {26, "1"}});
    // The distance in front is valid and the unit 'x' at 29 alone is wrong, but the row expects
    // status 256 and no values, so nothing of such a record may be kept.
    const std::string badUnit = QRecord(38, {{1, "0000123450"}, {11, "m"}, {12, "09030150"}, {20, "+"},
                                             {21, "04500000"}, {29, "x"}, {33, "1"}});
    // In the later models the first character picks the layout: '<' has angles in whole seconds,
    // the apostrophe adds a tenths digit, '(' has ten distance digits in ten-thousandths and '?'
    // nine in thousandths. A minus turns the horizontal angle round the circle, so 45 becomes 315.
    // "021" completes a distance request with status 2 but is refused for "Angle".
    const std::vector<Case> cases = {
        {0x20001, "C10066\x03", distance, 1, 0, U, U, 12.345},
        {0x20001, "C10066\x03", noDistance, 0, 64, U, U, U},
        {0x20001, "C10066\x03", "021", 1, 2, U, U, U},
        {0x20001, "Angle\x03", "021", 0, 0, U, U, U},
        {0x20001, "C31065\x03", angles, 1, 0, U, U, U},
        {0x20001, "Angle\x03", angles, 1, 0, 45.0, Dms(90, 30, 15), U},
        {0x20001, "C12064\x03", badUnit, 0, 256, U, U, U},
        {0x20001, "ZD1\x03", "006", 1, 0, U, U, U},
        {0x20001, "C10066\x03", "006", 0, 0, U, U, U},
        {0x20001, "F103116\x03", "006", 0, 0, U, U, U},
        {0x20001, "C51071\x03", "Q2000", 1, 0, U, U, U},
        {0x20001, "C51071\x03", "Q7000", 0, 0, U, U, U},
        {0x20001, "ZRC000000075\x03", "QR00003", 1, 512, U, U, U},
        {0x20001, "\x02Kn87\x03", "\x02\x06" "08\x03", 1, 0, U, U, U},
        {0x20001, "@REG1", "P0", 1, 0, U, U, U},
        {0x20001, "@REG1", "P1", 0, 0, U, U, U},
        // V 090°30'15", sign, Hz 045°00'00" in whole seconds.
        {0x20002, "C067\x03", "<0903015+0450000", 1, 0, 45.0, Dms(90, 30, 15), U},
        {0x20002, "C067\x03", "<0903015-0450000", 1, 0, 315.0, Dms(90, 30, 15), U},
        {0x20002, "C067\x03", "<0903015*0450000", 0, 0, U, U, U},
        {0x20002, "C067\x03", "<09030x5+0450000", 0, 0, U, U, U},
        {0x20002, "C067\x03", "'09030150+04500000", 1, 0, 45.0, Dms(90, 30, 15), U},
        {0x20002, "C067\x03", "(0000123450m", 1, 0, U, U, 12.345},
        {0x20002, "C067\x03", "?000012345f", 1, 0, U, U, 12.345 * 0.3048},
        {0x20002, "C067\x03", "?000012345x", 0, 0, U, U, U},
        {0x20002, "", "<0903015+0450000", 0, 0, U, U, U},
        {0x20002, "Z12089\x03", "006", 1, 0, U, U, U},
        {0x20002, "TFA1\x03", "TMS", 1, 0, U, U, U},
        {0x8000001, "C067\x03", "?000012345m0903015+0450000", 1, 0, 45.0, Dms(90, 30, 15), 12.345},
        {0x8000001, "C067\x03", "?000012345m0903015x0450000", 0, 0, U, U, U},
        {0x2000001, "C067\x03\r\n", "?000012345m0903015+0450000", 1, 0, 45.0, Dms(90, 30, 15), 12.345},
        {0x2000001, "C067\x03\r\n", "<0903015+0450000", 1, 0, 45.0, Dms(90, 30, 15), U},
        {0x2000001, "J074\x03\r\n", "006", 1, 0, U, U, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(FramedReplies, WhatTheRepliesSwitchInTheDriver)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x20001, 0), 1);
    // Acknowledged target modes: the reflectorless modes become available.
    ASSERT_EQ(Feed(t, "ZBA2107\x03", "006"), 1);
    EXPECT_EQ(t.GetRow().edmModes[7].command.length, static_cast<int>(t.GetRow().edmModes[7].command.text.size()));
    ASSERT_EQ(Feed(t, "ZBA1106\x03", "006"), 1);
    EXPECT_EQ(t.GetRow().edmModes[0].command.text, "ZBA0105\x03ZB23025\x03");
    ASSERT_EQ(Feed(t, "ZH01\x03", "006"), 1);
    EXPECT_EQ(t.GetRow().laserPointerOn.text.substr(0, 4), "ZH01");
    // A search mode the instrument lacks.
    CSearchSettings search;
    // The settings are read, changed in one member and written back, so the others keep their
    // values. The refusal "021" then has to replace mode 4096 by 1024 in the driver's copy.
    t.GetSearchSettings(&search);
    search.searchMode = 4096;
    t.SetSearchSettings(search);
    ASSERT_EQ(Feed(t, "C56064\x03", "021"), 1);
    t.GetSearchSettings(&search);
    EXPECT_EQ(search.searchMode, 1024);
    ASSERT_EQ(Feed(t, "C56064\x03", "Q0100000"), 1);
    EXPECT_EQ(t.GetLockState(), 1);
    // Angle and tilt record in gon.
    const std::string tilt = QRecord(39, {{1, "10000000"}, {9, "-"}, {10, "05000000"}, {18, "-"}, {19, "00100"},
                                          {24, "+"}, {25, "00200"}, {30, "g"}, {31, "?"}});
    ASSERT_EQ(Feed(t, "C32066\x03", tilt), 1);
    EXPECT_EQ(t.GetStatus(), 4096);
    double hz = 0, v = 0, cross = 0, length = 0;
    t.GetObservation(&hz, &v, nullptr);
    // 10000000 is 100 gon in steps of 0.00001, so 90 degrees. The horizontal value of -50 gon is
    // -45 degrees and is brought into the circle as 315, whereas the tilts below keep their sign.
    EXPECT_NEAR(v, 90.0, 1e-9);
    EXPECT_NEAR(hz, 315.0, 1e-9);
    t.GetTiltValues(&cross, &length);
    EXPECT_NEAR(cross, -100 * 0.00001 * 0.9, 1e-12);
    EXPECT_NEAR(length, 200 * 0.00001 * 0.9, 1e-12);

    // The identification of the CR LF variant takes three replies.
    T2 i;
    ASSERT_EQ(i.SelectModel(0x2000001, 0), 1);
    // The same pending piece is set again before each of the three frames, so the count of replies
    // must survive SetLastCommand. Only the third frame returns 1; the second and third supply the
    // model and the serial number.
    EXPECT_EQ(Feed(i, "IZZZ\x03\r\n", "006"), 0);
    EXPECT_EQ(Feed(i, "IZZZ\x03\r\n", "ET-05"), 0);
    EXPECT_EQ(Feed(i, "IZZZ\x03\r\n", "A1234"), 1);
    EXPECT_EQ(i.GetInfoText(0), CString(L"Model: ET-05"));
    EXPECT_EQ(i.GetInfoText(1), CString(L"Serial Number: A1234"));

    T2 f;
    ASSERT_EQ(f.SelectModel(0x20004, 0), 1);
    ASSERT_EQ(Feed(f, "TMP1\x03", "006"), 1);
    EXPECT_EQ(f.GetRow().turnTo.length, -1);
    EXPECT_EQ(f.GetRow().turnToParameter, 30);
}

TEST(TaggedReplies, TagsErrorsAndSettings)
{
    // The third letter of a tag is the unit: D is dotted degrees, C decimal degrees, G gon, and M
    // mils for an angle, 1600 being 90 degrees, but metres after SL. A repeated tag refuses the
    // frame and stores nothing, while a missing distance under "a" refuses it but leaves the
    // angles.
    const std::vector<Case> cases = {
        {0x100001, "e", "HHD123.45.30VVD90.00.00\r\n", 1, 0, Dms(123, 45, 30), 90.0, U},
        {0x100001, "a", "HHD123.45.30VVD90.00.00SLF10.0", 1, 0, Dms(123, 45, 30), 90.0, 3.048},
        {0x100001, "a", "HHC10.5VVG100SLM12.345BAT3", 1, 0, 10.5, 90.0, 12.345},
        {0x100001, "02020\n", "HHC10.5VVC80SLM12.345", 1, 0, 10.5, 80.0, 12.345},
        {0x100001, "a", "HHC10.5VVC80", 0, 0, 10.5, 80.0, U},
        {0x100001, "a", "HHC10.5VVC80SLMx", 0, 0, 10.5, 80.0, U},
        {0x100001, "e", "HHCxVVC80", 0, 0, U, 80.0, U},
        {0x100001, "e", "HHC10HHC11VVC80", 0, 0, U, U, U},
        {0x100001, "a", "Er:Target is too close", 1, 64, U, U, U},
        {0x100001, "03010", "Wa:Out of tilt range", 1, 4096, U, U, U},
        {0x100001, "03010", "Setting1:1:2:3:4", 0, 0, U, U, U},
        {0x100001, "03010", "Setting1:1:2:3:4:5", 1, 0, U, U, U},
        {0x100001, "03020", "Setting2:9", 1, 0, U, U, U},
        {0x100001, "02214", "x:7", 1, 0, U, U, U},
        {0x100001, "02214", "x:y", 0, 0, U, U, U},
        {0x100001, "i", "i", 1, 0, U, U, U},
        {0x100001, "i", "j", 0, 0, U, U, U},
        {0x80010001, "e", "HHM1600VVD90.00.00", 1, 0, 90.0, 90.0, U},
    };
    RunCases(cases);
    Hostile(cases);
}

TEST(TaggedReplies, WeatherTiltAndInformation)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x100001, 0), 1);
    // Units are converted on the way in: 68 Fahrenheit is (68 - 32) * 5 / 9 = 20 Celsius, and
    // 29.92 inches of mercury are about 1013.21 hPa.
    ASSERT_EQ(Feed(t, "f", "TEF 68 PRI 29.92 PPM 3"), 1);
    EXPECT_NEAR(t.GetReplyState().temperature, 20.0, 1e-9);
    EXPECT_NEAR(t.GetReplyState().pressure, 29.92 * 33.863886666666664, 1e-9);
    EXPECT_DOUBLE_EQ(t.GetReplyState().ppm, 3.0);
    // A reply with only one tag is complete, but what it leaves out goes back to 0 and does not
    // keep the 20.0 read before.
    ASSERT_EQ(Feed(t, "f", "PPM 5"), 1);
    EXPECT_DOUBLE_EQ(t.GetReplyState().ppm, 5.0);
    EXPECT_DOUBLE_EQ(t.GetReplyState().temperature, 0.0);
    EXPECT_EQ(Feed(t, "f", "TEC 20 PRB x PPM 5"), 0);
    ASSERT_EQ(Feed(t, "a", "Er:Too strong Sunlight"), 1);
    EXPECT_EQ(t.GetReplyState().errorReason, 4);
    // The literal is split because the "01" after \xDF would extend the escape. 305 has no decimal
    // point and means 30.5 seconds, so the tilt is 1 minute 30.5 seconds. Nothing is pending here
    // and the result is not checked, only the stored reading.
    Feed(t, "", "X_leveling: 0\xDF" "01'305\"");
    CTiltReading tilt;
    t.GetTiltReading(&tilt);
    EXPECT_NEAR(tilt.crossTilt, Dms(0, 1, 30.5), 1e-12);
    EXPECT_DOUBLE_EQ(tilt.scale, 0.6);
    ASSERT_EQ(Feed(t, "00101", "TA2-0042"), 1);
    ASSERT_EQ(Feed(t, "02240", "BAT:87%"), 1);
    EXPECT_EQ(t.GetInfoText(4), CString(L"Battery Power: 87%"));
    // The two blanks between V1.20 and R3 are one in the firmware text checked at the end.
    ASSERT_EQ(Feed(t, "00103", "V1.20  R3"), 1);
    ASSERT_EQ(Feed(t, "03900", "S123"), 1);
    EXPECT_EQ(t.GetInfoText(1), CString(L"Serial Number: S123"));
    EXPECT_EQ(t.GetInfoText(0), CString(L"Model: TA-200"));
    EXPECT_EQ(t.GetInfoText(2), CString(L"Firmware: V1.20 R3"));
}
