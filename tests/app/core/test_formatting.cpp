/*
 * Checks how CSurveyUtility turns survey numbers into display texts, and the splitting functions
 * for degrees and feet. Most tests run a table of cases through the fixture's helpers, which pass
 * units and precision on to the shared member u. Settings such as current units, station format,
 * bearing style and coordinate order live in u and must be set before the call they affect.
 * GoogleTest builds a new fixture for each test, so these settings do not leak from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/core/SurveyUtility.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

namespace {

// An ordinary finite number, so a check for NaN and infinity alone lets it through; the formatters
// have to recognise the value itself.
constexpr double kUnset = -99999999.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Quadrant and hemisphere names as the English resource library has them.
class Formatting : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are handed over by address, and static keeps this one alive after SetUp has
        // returned.
        static const CLoadStr::StringTable english = {
            {25053, L"NE"}, {25054, L"SE"}, {25055, L"SW"}, {25056, L"NW"},
            {25057, L"N"},  {25058, L"S"},  {25059, L"E"},  {25060, L"W"},
        };
        CLoadStr::SetStringTables(&english, &english);
    }
    void TearDown() override { CLoadStr::SetStringTables(nullptr, nullptr); }

    // The output starts as "stale" so that a formatter leaving it untouched is noticed. A unit of
    // 0 means the current length unit on either side, a precision of -1 the current precision, and
    // mode 1 writes a station.
    CString Distance(double value, int from, int to, int precision, int mode = 0) {
        CString out = L"stale";
        u.FormatDistance(out, value, CSurveyUtility::DistanceOptions{mode, from, to, precision});
        return out;
    }
    // The argument order differs from FormatAngle: the source unit comes last here. Its default 0
    // stands for degrees even when another unit is current, whereas a target of 0 means the
    // current unit.
    CString Angle(double value, int direction, int to, int precision, int from = 0) {
        CString out = L"stale";
        u.FormatAngle(out, value, direction, from, to, precision);
        return out;
    }

    CSurveyUtility u;
};

// Rounding comes before the sign and the carry are settled. In feet and inches, 5.53125 leaves
// 0.53125 * 12 = 6.375 inches, written 6 3/8; 0.999 leaves 11.988 inches, which rounds to 12 and
// becomes 1'0". Unit 25 has inches alone, so 14 inches do not turn into a foot.
TEST_F(Formatting, DistancesRoundCarryAndDropTheMinusOfZero) {
    struct Case {
        double value;
        int from, to, precision;
        const wchar_t* text;
    } cases[] = {
        {12.3456, 1, 1, 3, L"12.346m"},
        {-0.0001, 1, 1, 3, L"0.000m"},  // rounds to zero: no minus sign
        {-0.001, 1, 1, 3, L"-0.001m"},
        {0.9999, 2, 2, 3, L"1.000'"},  // carries into the next foot
        {0.99996, 2, 2, 4, L"1.0000'"},
        {0.99996, 2, 2, 2, L"1.00'"},
        {0.99996, 2, 2, 5, L"0.99996'"},
        {1.0, 1, 2, 3, L"3.281'"},
        {1.0, 1, 4, 2, L"3.28'"},
        {1.2345, 1, 23, 2, L"1234.50mm"},
        {1.2346, 1, 24, 1, L"123.5cm"},
        {12.3456, 1, 1, 8, L"12.346m"},  // above 6 decimals: the unit's 3
        {1.0, 1, 1, 0, L"1m"},
        // Feet and inches: sixteenths, reduced, carried into inches and feet.
        {5.53125, 3, 3, 3, L"5'6 3/8\""},
        {5.5, 3, 3, 3, L"5'6\""},
        {0.999, 3, 3, 3, L"1'0\""},
        {-2.25, 3, 3, 3, L"-2'3\""},
        {7.1640625, 3, 3, 0, L"7'2\""},      // 1 15.5/16 inches: the tie goes up
        {3.0078125, 5, 5, 0, L"3'0 1/8\""},  // 1.5/16: the tie goes to 2/16
        {4.0 + 11.975 / 12.0, 3, 3, 0, L"5'0\""},
        {-0.001, 3, 3, 0, L"0'0\""},
        {6.75, 25, 25, 3, L"6 3/4\""},
        {14.0, 25, 25, 3, L"14\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Distance(c.value, c.from, c.to, c.precision), CString(c.text)) << c.value << " " << c.to;
}

TEST_F(Formatting, DistanceUnitsDefaultToTheCurrentOnes) {
    u.SetLengthUnit(0, 2);
    u.SetLengthPrec(0, 2);
    EXPECT_EQ(Distance(10.0, 0, 0, -1), CString(L"10.00'"));
    // 3.048 m is exactly 10 feet: the source unit is given, the target is the current one.
    EXPECT_EQ(Distance(3.048, 1, 0, -1), CString(L"10.00'"));
    EXPECT_EQ(Distance(10.0, 0, 1, -1), CString(L"3.05m"));
}

// Format 1 splits at 1000, format 0 at 100 and format 2 not at all, so 1234.567 becomes 1+234.57,
// 12+34.57 or 1234.57. The remainder is padded with zeros, and the minus sign stands before the
// whole text. Rounding must precede the split: 99999.996 has to give 100+000.00, not 99+1000.00.
TEST_F(Formatting, Stations) {
    struct Case {
        double value;
        int format, unit, precision;
        const wchar_t* text;
    } cases[] = {
        {1234.567, 1, 1, 2, L"1+234.57"},   {1234.567, 0, 1, 2, L"12+34.57"}, {1234.567, 2, 1, 2, L"1234.57"},
        {5.25, 1, 1, 2, L"0+005.25"},       {5.25, 0, 1, 2, L"0+05.25"},      {-12.5, 1, 1, 2, L"-0+012.50"},
        {-12.5, 0, 1, 2, L"-0+12.50"},      {0.0, 1, 1, 0, L"0+000"},         {99999.996, 1, 1, 2, L"100+000.00"},
        {1234.567, 1, 3, 0, L"1+234.57"},  // feet and inches: always 2 decimals
        {-0.001, 1, 1, 2, L"0+000.00"},    // rounds to zero: no minus sign
    };
    for (const Case& c : cases) {
        // The station format is a setting of u and not an argument, so it is set anew for each
        // case.
        u.SetStationFormat(c.format);
        EXPECT_EQ(Distance(c.value, c.unit, c.unit, c.precision, 1), CString(c.text)) << c.value << " " << c.format;
    }
}

TEST_F(Formatting, AnglesInEveryUnit) {
    struct Case {
        double degrees;
        int unit, precision;
        const wchar_t* text;
    } cases[] = {
        {45.5, 8, 0, L"45\u00B030'00\""},
        {45.5, 8, 1, L"45\u00B030'00.0\""},
        {359.9999999, 8, 0, L"0\u00B000'00\""},
        {10.999999972222222, 8, 4, L"10\u00B059'59.9999\""},  // 10 59 59.9999
        {10.999999972222222, 8, 3, L"11\u00B000'00.000\""},   // 59.9999" carries
        {10.999999972222222, 8, 0, L"11\u00B000'00\""},
        {-45.5, 8, 0, L"-45\u00B030'00\""},
        {-0.0000001, 8, 0, L"0\u00B000'00\""},  // rounds to zero: no minus sign
        {-30.25, 7, 2, L"-30\u00B015.00'"},
        {30.99999, 7, 2, L"31\u00B000.00'"},
        {45.123456, 6, 4, L"45.1235\u00B0"},
        {90.0, 11, 7, L"1.5707963rad"},
        {90.0, 12, 4, L"100.0000gon"},
        {12.5125, 22, 0, L"12.3045"},
        {12.5125, 22, 1, L"12.30450"},
        {-12.5125, 22, 0, L"-12.3045"},
        {12.9999999, 22, 0, L"13.0000"},
        {-33.5, 9, -1, L"S33\u00B030'00.00000\""},
        {33.5, 9, 0, L"N33\u00B030'00\""},
        {151.25, 10, -1, L"E151\u00B015'00.00000\""},
        {-70.0, 10, 0, L"W70\u00B000'00\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Angle(c.degrees, 0, c.unit, c.precision), CString(c.text)) << c.degrees << " " << c.unit;

    // Other source units, the current unit and its precision.
    EXPECT_EQ(Angle(100.0, 0, 6, 1, 12), CString(L"90.0\u00B0"));
    u.SetAngleUnit(0, 12);
    u.SetAnglePrec(0, 2);
    // The 90 is still read as degrees although gon is now the current unit.
    EXPECT_EQ(Angle(90.0, 0, 0, -1), CString(L"100.00gon"));
}

// Passing 1 as the second argument marks the value as a direction, which is brought into the full
// circle first: 370 becomes 10.
TEST_F(Formatting, DirectionsAndBearingsInEveryQuadrant) {
    EXPECT_EQ(Angle(370.0, 1, 8, 0), CString(L"10\u00B000'00\""));
    // Reference 1 turns directions before they are written, not here.
    u.SetDirection(0, 1);
    EXPECT_EQ(Angle(90.0, 1, 8, 0), CString(L"90\u00B000'00\""));

    // Style 2 writes quadrant bearings, measured from north or south towards east or west. Thus
    // 135 gives 180 - 135 = 45 from south to east, and -30.5 is first taken as 329.5, giving 30.5
    // from north to west. Exactly 90 belongs to the southern quadrant, while 360 counts as north.
    u.SetDirection(0, 2);
    struct Case {
        double azimuth;
        int unit, precision;
        const wchar_t* text;
    } cases[] = {
        {45.0, 8, 0, L"N45\u00B000'00\"E"},       {135.0, 8, 0, L"S45\u00B000'00\"E"},
        {225.0, 8, 0, L"S45\u00B000'00\"W"},      {315.0, 8, 0, L"N45\u00B000'00\"W"},
        {360.0, 8, 0, L"N0\u00B000'00\"E"},       {90.0, 8, 0, L"S90\u00B000'00\"E"},
        {-30.5, 8, 0, L"N30\u00B030'00\"W"},      {100.25, 6, 2, L"S79.75\u00B0E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Angle(c.azimuth, 1, c.unit, c.precision), CString(c.text)) << c.azimuth;
    // 200 degrees shown in gon: 20 degrees past south towards west.
    EXPECT_EQ(Angle(200.0, 1, 12, 2), CString(L"S22.22gonW"));
    // Packed angles have no full circle of their own but are still degrees.
    EXPECT_EQ(Angle(190.5, 1, 22, 0), CString(L"S10.3000W"));
}

TEST_F(Formatting, UnusableValuesGiveEmptyTexts) {
    CString out;
    for (double v : {kUnset, kNaN, kInf, -kInf}) {
        EXPECT_TRUE(Distance(v, 1, 1, 3).IsEmpty());
        EXPECT_TRUE(Distance(v, 1, 1, 3, 1).IsEmpty());
        EXPECT_TRUE(Angle(v, 1, 8, 0).IsEmpty());
        // The call before may have emptied the text, so it is filled again; otherwise a formatter
        // that does nothing would pass.
        out = L"stale";
        EXPECT_TRUE(u.FormatArea(out, v, 13, 13).IsEmpty());
        out = L"stale";
        EXPECT_TRUE(u.FormatVolume(out, v, 19, 19).IsEmpty());
    }
    // A target unit that is not known gives an empty text too, not a bare number.
    EXPECT_TRUE(Distance(1.0, 1, 99, 3).IsEmpty());
    EXPECT_TRUE(Angle(1.0, 0, 99, 3).IsEmpty());
    EXPECT_EQ(CSurveyUtility::IsFiniteNumber(kNaN), 0);
    EXPECT_EQ(CSurveyUtility::IsFiniteNumber(-kInf), 0);
    EXPECT_EQ(CSurveyUtility::IsFiniteNumber(std::numeric_limits<double>::signaling_NaN()), 0);
    // IsFiniteNumber answers for NaN and infinity alone, so a caller cannot use it to detect an
    // unset value.
    EXPECT_EQ(CSurveyUtility::IsFiniteNumber(kUnset), 1);
    // Far too many decimals, or feet beyond any survey: bounded texts.
    EXPECT_LT(Angle(1.0, 0, 6, 100000).GetLength(), 40);
    // SplitFeetInches delivers whole feet as an int, a range that 1e300 far exceeds.
    EXPECT_TRUE(Distance(1e300, 3, 3, 0).IsEmpty());
}

// 4046.8564224 square metres are one international acre, or 43560 international square feet. Units
// 15 and 17 share the suffix SqFt and differ just in the size of the foot, which shows as
// 43560.000 against 43559.826; at three decimals the two acres look alike. Areas have three
// decimals, volumes one. An unknown unit, or an area unit asked of a volume, gives an empty text.
TEST_F(Formatting, AreasAndVolumesInEachUnit) {
    struct Case {
        double value;
        int from, to;
        const wchar_t* text;
    } areas[] = {
        {4046.8564224, 13, 13, L"4046.856m\u00B2"}, {4046.8564224, 13, 14, L"0.405ha"},
        {4046.8564224, 13, 15, L"43560.000SqFt"},   {4046.8564224, 13, 16, L"1.000Acre"},
        {4046.8564224, 13, 17, L"43559.826SqFt"},   {4046.8564224, 13, 18, L"1.000Acre"},
        {-4046.8564224, 13, 16, L"-1.000Acre"},     {1.0, 13, 99, L""},
    };
    CString out;
    for (const Case& c : areas)
        EXPECT_EQ(u.FormatArea(out, c.value, c.from, c.to), CString(c.text)) << c.to;
    Case volumes[] = {
        {1000.0, 19, 19, L"1000.0 m\u00B3"},
        {1000.0, 19, 20, L"35314.7 CubeFt(Intl)"},
        {1000.0, 19, 21, L"35314.5 CubeFt(US)"},
        {1.0, 19, 13, L""},
    };
    for (const Case& c : volumes)
        EXPECT_EQ(u.FormatVolume(out, c.value, c.from, c.to), CString(c.text)) << c.to;

    // Units 0: the stored units that follow the current length unit.
    u.SetLengthUnit(0, 2);
    EXPECT_EQ(u.FormatArea(out, 43560.0, 0, 0), CString(L"43560.000SqFt"));
    EXPECT_EQ(u.FormatArea(out, 43560.0, 0, 16), CString(L"1.000Acre"));
    EXPECT_EQ(u.FormatVolume(out, 2.0, 0, 0), CString(L"2.0 CubeFt(Intl)"));
}

// The index names a position on display, and the order decides which value stands there: order 2
// swaps the first two, so field 1 then shows 5000 m, or 16404.20 feet. Field 0 under order 4, and
// index 3 beyond the three values, read as zero rather than as an empty text.
TEST_F(Formatting, CoordinateFieldsFollowTheOrder) {
    u.SetCoordValues(5000.0, 1000.0, 25.5);
    CString out;
    EXPECT_EQ(u.FormatCoordField(out, 0, 1, 1, 3), CString(L"5000.000m"));
    EXPECT_EQ(u.FormatCoordField(out, 1, 1, 1, 3), CString(L"1000.000m"));
    EXPECT_EQ(u.FormatCoordField(out, 2, 1, 1, 1), CString(L"25.5m"));
    u.SetCoordinateOrder(2);
    EXPECT_EQ(u.FormatCoordField(out, 0, 1, 1, 3), CString(L"1000.000m"));
    EXPECT_EQ(u.FormatCoordField(out, 1, 1, 2, 2), CString(L"16404.20'"));
    u.SetCoordinateOrder(4);
    EXPECT_EQ(u.FormatCoordField(out, 0, 1, 1, 3), CString(L"0.000m"));
    u.SetCoordinateOrder(1);
    EXPECT_EQ(u.FormatCoordField(out, 3, 1, 1, 3), CString(L"0.000m"));
}

// Midnight at the start of 1980-01-06 still counts as no date, and one second later is the first
// shown here. The time of day matters for that limit but is not written. Impossible dates such as
// month 13 or 30 February give an empty text.
TEST_F(Formatting, Dates) {
    struct Case {
        WORD year, month, day, hour, minute, second;
        const wchar_t* text;
    } cases[] = {
        {1980, 1, 6, 0, 0, 0, L""},  {1980, 1, 6, 0, 0, 1, L"1980-01-06"}, {2010, 3, 4, 13, 5, 0, L"2010-03-04"},
        {1979, 12, 31, 0, 0, 0, L""}, {2010, 13, 4, 0, 0, 0, L""},          {2010, 2, 30, 0, 0, 0, L""},
    };
    for (const Case& c : cases) {
        // Zeroed first, because the weekday and millisecond fields are not filled below.
        SYSTEMTIME t{};
        t.wYear = c.year;
        t.wMonth = c.month;
        t.wDay = c.day;
        t.wHour = c.hour;
        t.wMinute = c.minute;
        t.wSecond = c.second;
        CString out = L"stale";
        EXPECT_EQ(CSurveyUtility::FormatDate(out, t), CString(c.text)) << c.year << "-" << c.month << "-" << c.day;
    }
}

// The sign has its own output and the parts stay positive: -45.50555... gives -1, 45, 30 and 20.
// Rounding at the last requested part carries upwards, so 29.999999 holds 59.99994 minutes, which
// is 60.00 at two decimals and makes 30 degrees 0 minutes.
TEST(SplitDms, CarriesAndSigns) {
    double sign = 0, d = 0, m = 0, s = 0;
    CSurveyUtility::SplitDms(-45.505555555555556, 0, &sign, &d, &m, &s);
    EXPECT_EQ(sign, -1.0);
    EXPECT_EQ(d, 45.0);
    EXPECT_EQ(m, 30.0);
    EXPECT_EQ(s, 20.0);
    // Without a seconds output the minutes take the fraction and the carry.
    CSurveyUtility::SplitDms(29.999999, 2, &sign, &d, &m, nullptr);
    EXPECT_EQ(d, 30.0);
    EXPECT_EQ(m, 0.0);
    CSurveyUtility::SplitDms(359.9999999, 2, &sign, &d, &m, nullptr);
    EXPECT_EQ(d, 0.0);
    // A negative precision keeps the seconds unrounded.
    CSurveyUtility::SplitDms(10.999999972222222, -1, &sign, &d, &m, &s);
    EXPECT_EQ(d, 10.0);
    EXPECT_EQ(m, 59.0);
    // Compared with a tolerance, since unrounded seconds carry floating-point error.
    EXPECT_NEAR(s, 59.9999, 1e-6);
}

// A fraction of zero stays 0/16 and is not reduced, so code that writes the text has to look at
// the numerator first. Other fractions are reduced: 7.5 inches give 8/16, returned as 1/2. One
// 192nd of a foot is a sixteenth of an inch, the smallest step.
TEST(SplitFeetInches, SixteenthsReducedAndCarried) {
    struct Case {
        double feet;
        int sign, ft, in, num, den;
    } cases[] = {
        {5.53125, 1, 5, 6, 3, 8},  {5.5, 1, 5, 6, 0, 16},    {0.999, 1, 1, 0, 0, 16}, {-2.25, -1, 2, 3, 0, 16},
        {7.1640625, 1, 7, 2, 0, 16}, {3.0078125, 1, 3, 0, 1, 8}, {1.0 + 1.0 / 192.0, 1, 1, 0, 1, 16},
        {2.0 + 7.5 / 12.0, 1, 2, 7, 1, 2},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that no case can pass on results left by the one before.
        int sign = 0, ft = 0, in = 0, num = 0, den = 0;
        CSurveyUtility::SplitFeetInches(c.feet, &sign, &ft, &in, &num, &den);
        EXPECT_EQ(sign, c.sign) << c.feet;
        EXPECT_EQ(ft, c.ft) << c.feet;
        EXPECT_EQ(in, c.in) << c.feet;
        EXPECT_EQ(num, c.num) << c.feet;
        EXPECT_EQ(den, c.den) << c.feet;
    }
}

}  // namespace
