/*
 * Checks the angle, distance, traverse and text conversions against hand-worked values. Formatters
 * that write through a CString pointer are wrapped in small helpers returning the text, so tables
 * of cases can be compared in one line. Scale and distance unit come from the running application,
 * so a test that needs them creates a JobApp; without one the library works with scale 1 and feet.
 * UNSET_VALUE and null arguments are tried beside the ordinary values, because the functions
 * answer them differently.
 */
#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"
#include "ui/CKVBaseApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An application with a job scale factor and distance unit of the test's choosing.
class JobApp : public CKVBaseApp {
public:
    // Constructing the object is all it takes for the library to use its scale and unit; no test
    // registers it. Declare it after the checks that need no application, or inside a block that
    // ends its life.
    JobApp(double scale, int unit) : scale_(scale), unit_(unit) {}
    // Only kind 0 carries the job's scale; a request for another kind gets the neutral 1.0.
    double Util_GetScale(int kind) override { return kind == 0 ? scale_ : 1.0; }
    // The DistanceText cases show the effect of the unit: 0 and 1 print a foot mark, 2 prints "m".
    int Util_GetOldUnits(int) override { return unit_; }

private:
    double scale_;
    int unit_;
};

// Returns an empty string for UNSET_VALUE, which the tests use to tell "no angle" from a zero
// angle.
CString dms(double deg, int places)
{
    CString s;
    d2dms(deg, places, &s);
    return s;
}

CString sta(double x)
{
    CString s;
    d2sta(x, &s);
    return s;
}

CString disp(int places, double v)
{
    CString s;
    dcalc_d2display(&s, places, v);
    return s;
}

} // namespace

// Azimuths run clockwise from north, so the easting is the first argument of atan2: (1, -1) lies
// south-east and gives 135. Coincident points and null pointers both give 0.0, so a zero result
// alone does not prove a direction due north.
TEST(Azimuth, QuadrantsAxesAndCoincidentPoints)
{
    const Pnt o(0, 0, 0);
    struct Case { double e, n, want; } cases[] = {
        {1, 1, 45},   {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315},
        {1, 0, 90},   {-1, 0, 270}, {0, 1, 0},     {0, -1, 180},
        {0, 0, 0},    {3, 4, std::atan2(3.0, 4.0) / COGO_PI * 180.0},
    };
    for (const auto& c : cases) {
        const Pnt to(c.e, c.n, 0);
        const double a = azm(&o, &to);
        EXPECT_NEAR(a, c.want, 1e-9) << c.e << "," << c.n;
        EXPECT_GE(a, 0.0);
        // The range is half open: due north must come out as 0, not as 360.
        EXPECT_LT(a, 360.0);
    }
    EXPECT_EQ(azm(nullptr, &o), 0.0);
    EXPECT_EQ(azm(&o, nullptr), 0.0);
}

// Reversing adds a half circle and wraps: 350 + 180 = 530, less 360 is 170, and 180 becomes 0
// rather than 360. An unset azimuth has to stay exactly UNSET_VALUE, or later checks for it would
// miss.
TEST(Azimuth, ReverseAndRadians)
{
    const double a1 = 10.0, a2 = 180.0, a3 = 350.0, un = UNSET_VALUE;
    EXPECT_EQ(rvrs_azm(&a1), 190.0);
    EXPECT_EQ(rvrs_azm(&a2), 0.0);
    EXPECT_EQ(rvrs_azm(&a3), 170.0);
    EXPECT_EQ(rvrs_azm(&un), UNSET_VALUE);
    // The azimuth goes in by pointer, so make sure the caller's value was not reversed in place.
    EXPECT_EQ(a1, 10.0);
    // The library's own rounded pi, not the full-precision one.
    const double pi = COGO_PI;
    EXPECT_EQ(r2d(&pi), 180.0);
    const double one = 1.0;
    // Exact equality matters here: dividing by the full-precision pi would differ in the last
    // digits of the double.
    EXPECT_EQ(r2d(&one), 180.0 / 3.1415926535898);
}

// Normalising wraps into 0 up to but not including 360: -720.5 needs three full turns added to
// reach 359.5. UNSET_VALUE, NaN and infinity pass through; wrapping infinity by repeated
// subtraction would never end.
TEST(Angles, NormangAndDifazm)
{
    EXPECT_EQ(normang(-30), 330.0);
    EXPECT_EQ(normang(720), 0.0);
    EXPECT_EQ(normang(360), 0.0);
    EXPECT_EQ(normang(-720.5), 359.5);
    EXPECT_EQ(normang(UNSET_VALUE), UNSET_VALUE);
    EXPECT_TRUE(std::isnan(normang(NAN)));
    EXPECT_EQ(normang(INFINITY), INFINITY);

    // The difference is the signed turn from a to b, clockwise positive: 350 to 10 is 20, the way
    // back is -20. A half circle is reported as +180 whichever way it was given, and values within
    // a small tolerance of it snap there too: -179.99995 gives 180, but -179.9 stays.
    struct Case { double a, b, want; } cases[] = {
        {350, 10, 20},   {10, 350, -20},  {0, 180, 180},     {0, -180, 180},
        {180, 0, 180},   {0, 179.99995, 180}, {0, -179.99995, 180},
        {0, 179.9, 179.9}, {0, -179.9, -179.9}, {90, 90, 0},  {0, 540, 180},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(difazm(c.a, c.b), c.want, 1e-9) << c.a << " -> " << c.b;
    EXPECT_EQ(difazm(0, 180), 180.0);
    EXPECT_EQ(difazm(0, -180), 180.0);
    EXPECT_EQ(difazm(UNSET_VALUE, 10), UNSET_VALUE);
    EXPECT_EQ(difazm(10, UNSET_VALUE), UNSET_VALUE);
}

// The middle point is the vertex, and the angle turns from the first leg to the last, clockwise
// positive: north to east is 90, east to north -90. A leg of no length has no direction and gives
// UNSET_VALUE, whereas a null point gives 0.0.
TEST(Angles, ShrtangAndSamePoints)
{
    const Pnt west(-1, 0, 0), origin(0, 0, 0), east(1, 0, 0), north(0, 1, 0), south(0, -1, 0);
    // Back along the line: +180 is reported as -180 and -180 as +180.
    EXPECT_EQ(shrtang(&west, &origin, &west), 0.0);
    EXPECT_EQ(shrtang(&north, &origin, &south), -180.0);
    EXPECT_EQ(shrtang(&south, &origin, &north), 180.0);
    EXPECT_NEAR(shrtang(&north, &origin, &east), 90.0, 1e-12);
    EXPECT_NEAR(shrtang(&east, &origin, &north), -90.0, 1e-12);
    EXPECT_NEAR(shrtang(&west, &origin, &north), 90.0, 1e-12);
    EXPECT_EQ(shrtang(&origin, &origin, &north), UNSET_VALUE);
    EXPECT_EQ(shrtang(&north, &origin, &origin), UNSET_VALUE);
    EXPECT_EQ(shrtang(nullptr, &origin, &north), 0.0);

    // The point is off by 0.00003 on each axis and 5 higher, yet counts as the same: there is a
    // small tolerance in plan, and elevation plays no part, even when unset. Compare the result
    // with 1, since the codes -1 and -2 for an unset first or second point are also true in a
    // condition.
    const Pnt near(0.00003, 0.00003, 5), unsetE(UNSET_VALUE, 0, 0);
    Pnt unsetZ(0, 0, UNSET_VALUE);
    EXPECT_EQ(cogoCalc_samePnts(&origin, &near), 1);
    EXPECT_EQ(cogoCalc_samePnts(&origin, &east), 0);
    EXPECT_EQ(cogoCalc_samePnts(&origin, &unsetZ), 1);
    EXPECT_EQ(cogoCalc_samePnts(&unsetE, &origin), -1);
    EXPECT_EQ(cogoCalc_samePnts(&origin, &unsetE), -2);
    EXPECT_EQ(cogoCalc_samePnts(nullptr, &origin), 0);
}

// A 3-4-5 triangle in plan; the elevations 5 and 900 would show at once if height entered the
// distance.
TEST(Distance, PlainAndGround)
{
    const Pnt a(100, 200, 5), b(103, 204, 900);
    EXPECT_EQ(dist(&a, &b, 0), 5.0);
    EXPECT_EQ(dist(&a, &b, 1), 5.0);  // no application installed: scale 1
    EXPECT_EQ(dist(nullptr, &b, 1), 0.0);

    JobApp app(0.9996, 0);
    // Ground distance is grid distance divided by the scale, so a scale below 1 makes it longer: 5
    // / 0.9996 is about 5.002. Only flag 1 asks for it; 0 and 7 both give the grid distance.
    EXPECT_DOUBLE_EQ(dist(&a, &b, 1), 5.0 / 0.9996);
    EXPECT_EQ(dist(&a, &b, 0), 5.0);
    EXPECT_EQ(dist(&a, &b, 7), 5.0);
}

// The traverse multiplies a ground distance by the scale before laying it out, and dist divides by
// it again: 250 on the ground is 249.9 on the grid. Both must use the same factor or the round
// trip fails.
TEST(Traverse, GroundDistanceRoundTripsThroughScale)
{
    JobApp app(0.9996, 0);
    const Pnt from(5000, 10000, 100);
    for (double az : {0.0, 37.5, 90.0, 181.25, 270.0, 359.9, -45.0, 405.0}) {
        Pnt to;
        // Key and id are set beforehand to show that the traverse writes coordinates only and
        // leaves the target's identity alone.
        to.key = 9;
        to.SetIdTxt(L"T");
        ASSERT_EQ(dcalc_trav(&from, az, 250.0, &to, 1), 1);
        EXPECT_NEAR(dist(&from, &to, 1), 250.0, 1e-9) << az;
        EXPECT_NEAR(dist(&from, &to, 0), 250.0 * 0.9996, 1e-9) << az;
        // The azimuths -45 and 405 are accepted as given, so they are normalised to 315 and 45
        // before comparing.
        EXPECT_NEAR(azm(&from, &to), normang(az), 1e-9) << az;
        EXPECT_EQ(to.elevation, 100.0);
        EXPECT_EQ(to.key, 9);
        EXPECT_EQ(to.GetIdTxt(), CString(L"T"));
    }
    Pnt plain;
    dcalc_trav(&from, 90.0, 10.0, &plain, 0);
    EXPECT_NEAR(plain.easting, 5010.0, 1e-9);
    EXPECT_NEAR(plain.northing, 10000.0, 1e-9);
}

// A source without elevation leaves the target's own 42 in place instead of overwriting it with
// UNSET_VALUE. Null source or target is answered with 0.
TEST(Traverse, ElevationNullsAndTrav)
{
    const Pnt from2d(0, 0, UNSET_VALUE);
    Pnt to(7, 7, 42);
    EXPECT_EQ(dcalc_trav(&from2d, 0.0, 1.0, &to, 0), 1);
    EXPECT_EQ(to.elevation, 42.0);
    EXPECT_NEAR(to.northing, 1.0, 1e-12);
    EXPECT_EQ(dcalc_trav(nullptr, 0.0, 1.0, &to, 0), 0);
    EXPECT_EQ(dcalc_trav(&from2d, 0.0, 1.0, nullptr, 0), 0);

    // In place: the target may be the source.
    Pnt self(1, 1, 1);
    // Source and target are one object here, so the result must not depend on a source coordinate
    // that has already been overwritten.
    dcalc_trav(&self, 180.0, 1.0, &self, 0);
    EXPECT_NEAR(self.northing, 0.0, 1e-12);

    JobApp app(0.5, 0);
    const double az = 90.0, d = 3.0;
    const Pnt from(0, 0, 1);
    Pnt t;
    trav(&from, &az, &d, &t);
    // trav takes no flag and applies the scale itself: 3 on the ground times 0.5 is 1.5 on the
    // grid.
    EXPECT_NEAR(t.easting, 1.5, 1e-12);
    t.key = 12;
    t.SetDesc(L"X");
    // Without a distance the target is cleared rather than left stale: coordinates become unset
    // and the description empties, but the key survives.
    trav(&from, &az, nullptr, &t);
    EXPECT_EQ(t.key, 12);
    EXPECT_EQ(t.easting, UNSET_VALUE);
    EXPECT_TRUE(t.desc.IsEmpty());
    trav(&from, &az, &d, nullptr);
}

// The text is packed as degrees, point, two digits of minutes, two of seconds, then the requested
// decimals of a second. Rounding happens at the last digit shown and carries upwards, so no text
// shows 60 seconds. 359.9999999 lies 0.00036" below the full circle and becomes 0.0000, while
// 400.25 is not wrapped.
TEST(AngleText, D2dmsWithCarries)
{
    struct Case { double deg; int places; const wchar_t* want; } cases[] = {
        {12.5, 0, L"12.3000"},
        {12.5, 2, L"12.300000"},
        {-12.5, 0, L"-12.3000"},
        {359.9999999, 0, L"0.0000"},
        {10.00001, 1, L"10.00000"},
        {12.0 + 30.0 / 60 + 15.0 / 3600, 0, L"12.3015"},
        {12.0 + 30.0 / 60 + 15.25 / 3600, 2, L"12.301525"},
        {12.0 + 30.0 / 60 + 5.07 / 3600, 2, L"12.300507"},
        // 59.9999" rounds up through the seconds and minutes.
        {12.0 + 59.0 / 60 + 59.9999 / 3600, 2, L"13.000000"},
        {12.0 + 59.0 / 60 + 59.9999 / 3600, 4, L"12.59599999"},
        {12.0 + 30.0 / 60 + 59.9999 / 3600, 0, L"12.3100"},
        {0.0, 3, L"0.0000000"},
        {400.25, 0, L"400.1500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dms(c.deg, c.places), CString(c.want)) << c.deg << " @" << c.places;
    EXPECT_TRUE(dms(UNSET_VALUE, 2).IsEmpty());
    d2dms(1.0, 0, nullptr);
}

// Digits after the point are read in pairs, and a missing second digit counts as zero: "12.3" is
// 30 minutes and "12.305" is 50 seconds. Digits after the fourth are decimals of a second. The
// sign belongs to the whole angle, so "-0.3" is -0.5 although its degrees are zero.
TEST(AngleText, Dms2dPacked)
{
    struct Case { const wchar_t* text; double want; } cases[] = {
        {L"12.3015", 12 + 30.0 / 60 + 15.0 / 3600},
        {L"-0.3", -0.5},
        {L".3", 0.5},
        {L"45", 45.0},
        {L"12.3", 12.5},
        {L"12.305", 12 + 30.0 / 60 + 50.0 / 3600},
        {L"12.30155", 12 + 30.0 / 60 + 15.5 / 3600},
        {L"  -12.3015  ", -(12 + 30.0 / 60 + 15.0 / 3600)},
        {L"-.3", -0.5},
        {L"7.", 7.0},
        {L"12\u00B030'15\"", 12 + 30.0 / 60 + 15.0 / 3600},
        {L" -12\u00B030 ", -12.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(dms2d(c.text), c.want, 1e-12) << CString(c.text).str().size();
    EXPECT_EQ(dms2d(nullptr), UNSET_VALUE);
    EXPECT_EQ(dms2d(L""), UNSET_VALUE);
    EXPECT_EQ(dms2d(L"   "), UNSET_VALUE);
}

// Blanks are allowed around the text but not within its digits, and "1.e5" must not be taken for
// an exponent.
TEST(AngleText, Dms2dRejectsNonDigitsAfterThePoint)
{
    for (const wchar_t* bad : {L"12.3a15", L"12.30.15", L"12.3015x", L"12.-3", L"12.30 15", L"1.e5"})
        EXPECT_EQ(dms2d(bad), UNSET_VALUE) << CString(bad).str().size();
}

TEST(AngleText, PackedRoundTrip)
{
    for (int places : {0, 1, 2, 4}) {
        // One unit of the last digit shown, in degrees: 1/3600 for no decimals. Rounding may cost
        // half of that, and the extra 1e-9 covers floating-point error.
        const double step = 1.0 / (3600.0 * std::pow(10.0, places));
        for (double deg : {0.0, 0.5, 12.5041666, 45.999999, 89.99999999, 123.456789, 359.99, -33.3333}) {
            const double back = dms2d(dms(deg, places));
            EXPECT_NEAR(back, deg, step / 2 + 1e-9) << deg << " @" << places;
        }
    }
}

// A leading minus is the sign, a later one only separates fields, as blanks, carets and quotes do:
// "12-30-36" is 12 + 0.5 + 0.01 = 12.51. Text without a digit is unset.
TEST(AngleText, Str2dAndDdms2d)
{
    EXPECT_NEAR(str2d(L"-12 30 15"), -(12 + 30.0 / 60 + 15.0 / 3600), 1e-12);
    EXPECT_EQ(str2d(L"12^30"), 12.5);
    EXPECT_EQ(str2d(L"12-30-36"), 12.51);
    EXPECT_EQ(str2d(L"  12'' 30\""), 12.5);
    EXPECT_EQ(str2d(L"12"), 12.0);
    EXPECT_EQ(str2d(L"-"), UNSET_VALUE);
    EXPECT_EQ(str2d(L""), UNSET_VALUE);
    EXPECT_EQ(str2d(L" ^'"), UNSET_VALUE);
    EXPECT_EQ(str2d(nullptr), UNSET_VALUE);

    // ddms2d takes a packed number, not text, and drops a full circle: 370.3 is 370 degrees 30
    // minutes, hence 10.5.
    EXPECT_NEAR(ddms2d(370.3), 10.5, 1e-12);
    EXPECT_NEAR(ddms2d(-10.3), -10.5, 1e-12);
    EXPECT_NEAR(ddms2d(-0.3), -360.5, 1e-12);
    EXPECT_NEAR(ddms2d(12.3015), 12 + 30.0 / 60 + 15.0 / 3600, 1e-9);
    EXPECT_EQ(ddms2d(UNSET_VALUE), UNSET_VALUE);
}

// The places argument is relative to the unit's default, two decimals for feet and three for
// metres: -2 leaves none in feet but one in metres. Below zero decimals it stops, so -5 still
// prints "2'" for 1.6.
TEST(DistanceText, UnitsAndPlaces)
{
    EXPECT_EQ(disp(0, 1.234), CString(L"1.23'"));  // no application: no unit
    {
        JobApp feet(1.0, 0);
        EXPECT_EQ(disp(0, 1.234), CString(L"1.23'"));
        EXPECT_EQ(disp(-2, 1.234), CString(L"1'"));
        EXPECT_EQ(disp(-5, 1.6), CString(L"2'"));
        EXPECT_EQ(disp(1, -12.5), CString(L"-12.500'"));
        EXPECT_TRUE(disp(0, UNSET_VALUE).IsEmpty());
    }
    {
        JobApp survey(1.0, 1);
        EXPECT_EQ(disp(0, 1.234), CString(L"1.23'"));
    }
    {
        JobApp metres(1.0, 2);
        EXPECT_EQ(disp(0, 1.234), CString(L"1.234m"));
        EXPECT_EQ(disp(-2, 1.234), CString(L"1.2m"));
        EXPECT_EQ(disp(-3, 1.234), CString(L"1m"));
    }
    dcalc_d2display(nullptr, 0, 1.0);
}

TEST(StationText, PositiveNegativeAndCarries)
{
    struct Case { double x; const wchar_t* want; } cases[] = {
        {0.0005, L"0+00.00"},    {-0.0005, L"0+00.00"},  {0.0, L"0+00.00"},
        {1234.567, L"12+34.57"}, {-1234.567, L"-12+34.57"},
        {5, L"0+05.00"},         {-5, L"-0+05.00"},
        {99.996, L"1+00.00"},    {-99.996, L"-1+00.00"},
        {199.995, L"2+00.00"},   {12345678.9, L"123456+78.90"},
        {100, L"1+00.00"},       {0.01, L"0+00.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sta(c.x), CString(c.want)) << c.x;
    EXPECT_TRUE(sta(UNSET_VALUE).IsEmpty());
    d2sta(1.0, nullptr);
}
