/*
 * Checks the unit settings, conversions, angle helpers and coordinate fields of CSurveyUtility
 * against tables of unit codes. Each test builds its own object, so the current units, direction
 * reference and coordinate order start from their defaults and have to be set before the call that
 * depends on them. A conversion given code 0 takes the unit stored under flag 0 at that moment.
 * The length, area, volume and angle tests run every pair of their listed codes, with an unknown
 * code in each table to fix the fallback. The last test also installs string tables through static
 * calls and has to take them away again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/SurveyUtility.h"
#include "compute/Pnt.h"
#include "ui/CLoadStr.h"

namespace {

// Metres per unit, from published definitions: international foot 0.3048 m,
// US survey foot 1200/3937 m, international inch 0.0254 m.
constexpr double kFt = 0.3048;
// Kept as a quotient, because this foot is only about 6.1e-7 m longer than kFt and a shortened
// decimal would blur the two at the tolerances used below.
constexpr double kUsFt = 1200.0 / 3937.0;

// Other tests rely on these defaults without setting them: area code 13 and volume code 19 are
// what the next test expects after changing flag 1 alone.
TEST(SurveyUtilityUnits, InitialValuesForBothFlags) {
    CSurveyUtility u;
    for (int flag : {0, 1}) {
        EXPECT_EQ(u.GetLengthUnit(flag), 1);
        EXPECT_EQ(u.GetAngleUnit(flag), 8);
        EXPECT_EQ(u.GetDirection(flag), 0);
        EXPECT_EQ(u.GetLengthPrec(flag), 3);
        EXPECT_EQ(u.GetAnglePrec(flag), 0);
        EXPECT_EQ(u.GetScaleFactor(flag), 1.0);
        EXPECT_EQ(u.GetCorrection(flag), 0);
    }
    EXPECT_EQ(u.GetAreaUnit(), 13);
    EXPECT_EQ(u.GetVolumeUnit(), 19);
    EXPECT_EQ(u.GetStationFormat(), 1);
    EXPECT_EQ(u.GetCoordinateOrder(), 1);
    EXPECT_EQ(u.GetHandheldType(), 0);
    EXPECT_TRUE(u.GetFoundFolder().IsEmpty());
}

// Setting the length unit under flag 0 also picks the area and volume codes. Units of one family
// share them: 2 and 3 both give 15 and 20, while 4 and 5 both give 17 and 21.
TEST(SurveyUtilityUnits, CurrentLengthUnitSelectsAreaAndVolume) {
    struct Case {
        int unit, area, volume, oldUnits;
    } cases[] = {{1, 13, 19, 2}, {2, 15, 20, 0}, {3, 15, 20, 0}, {4, 17, 21, 1}, {5, 17, 21, 1}};
    for (const Case& c : cases) {
        CSurveyUtility u;
        u.SetLengthUnit(0, c.unit);
        EXPECT_EQ(u.GetDistUnitCode(), c.area) << c.unit;
        EXPECT_EQ(u.GetAreaUnit(), c.area) << c.unit;
        EXPECT_EQ(u.GetVolumeUnit(), c.volume) << c.unit;
        EXPECT_EQ(u.GetOldUnits(0), c.oldUnits) << c.unit;
    }
    CSurveyUtility u;
    u.SetLengthUnit(1, 4);
    // Flag 1 has no say in the area and volume codes, so they keep their initial values, while its
    // own old unit code does follow the change.
    EXPECT_EQ(u.GetDistUnitCode(), 13);
    EXPECT_EQ(u.GetVolumeUnit(), 19);
    EXPECT_EQ(u.GetOldUnits(1), 1);
    // Unit 4 comes first so that the stored area code is 17. From the initial 13, a kept code
    // could not be told from one reset to the default.
    u.SetLengthUnit(0, 4);
    u.SetLengthUnit(0, 23);  // no area unit of its own: the stored one stays
    EXPECT_EQ(u.GetDistUnitCode(), 17);
    // Unlike the area code, this one is not kept from unit 4 (which gave 1): a unit without an old
    // code answers -1.
    EXPECT_EQ(u.GetOldUnits(0), -1);
}

TEST(SurveyUtilityUnits, PrecisionDefaultsAndAdjustment) {
    CSurveyUtility u;
    u.SetLengthUnit(0, 3);
    // A negative precision asks for the unit's default, which is 0 for code 3 but 3 for code 1.
    u.SetLengthPrec(0, -1);
    EXPECT_EQ(u.GetLengthPrec(0), 0);
    u.SetLengthPrec(1, -5);  // the default also takes the current unit's
    // Flag 1 still has unit 1, whose default would be 3. Reading 0 shows that the unit of flag 0
    // decided.
    EXPECT_EQ(u.GetLengthPrec(1), 0);
    u.SetLengthUnit(0, 1);
    u.SetLengthPrec(0, -1);
    EXPECT_EQ(u.GetLengthPrec(0), 3);
    u.SetAngleUnit(0, 11);
    u.SetAnglePrec(0, -1);
    EXPECT_EQ(u.GetAnglePrec(0), 7);

    // The group is one code standing for a whole family: 2 for codes 2 and 3, 4 for codes 4 and 5,
    // and 0 for a unit without a family. An unknown code such as 99 falls back to group 0 and 3
    // decimals.
    struct LengthCase {
        int unit, group, prec;
    } lengths[] = {{1, 1, 3}, {2, 2, 2}, {3, 2, 0}, {4, 4, 2}, {5, 4, 0}, {23, 0, 2}, {24, 0, 3}, {25, 0, 3}, {99, 0, 3}};
    for (const LengthCase& c : lengths) {
        EXPECT_EQ(CSurveyUtility::GetLengthUnitGroup(c.unit), c.group) << c.unit;
        EXPECT_EQ(u.GetDefaultLengthPrec(c.unit), c.prec) << c.unit;
    }
    // Codes 6, 7 and 8 form group 8 but differ in default precision; 11 and 12 each stand alone.
    // An unknown code gets group 0 and precision 4.
    struct AngleCase {
        int unit, group, prec;
    } angles[] = {{6, 8, 4}, {7, 8, 2}, {8, 8, 0}, {9, 0, 5}, {10, 0, 5}, {11, 11, 7}, {12, 12, 4}, {22, 0, 4}, {99, 0, 4}};
    for (const AngleCase& c : angles) {
        EXPECT_EQ(CSurveyUtility::GetAngleUnitGroup(c.unit), c.group) << c.unit;
        EXPECT_EQ(u.GetDefaultAnglePrec(c.unit), c.prec) << c.unit;
    }
    // AdjustLengthPrec changes its first argument in place, so p is set anew before each call. For
    // code 1 the 8 becomes 3 and for code 5 the 2 becomes 16, while codes 24 and 99 leave 6 and 9
    // as they are.
    int p = 8;
    CSurveyUtility::AdjustLengthPrec(p, 1);
    EXPECT_EQ(p, 3);
    p = 6;
    CSurveyUtility::AdjustLengthPrec(p, 24);
    EXPECT_EQ(p, 6);
    p = 2;
    CSurveyUtility::AdjustLengthPrec(p, 5);
    EXPECT_EQ(p, 16);
    p = 9;
    CSurveyUtility::AdjustLengthPrec(p, 99);
    EXPECT_EQ(p, 9);
}

// Code 77 is unknown and counts as metres. The expected value goes through metres: 123.456 of code
// 2 is 123.456 * 0.3048 = 37.6293888 of code 1.
TEST(SurveyUtilityConversions, EveryLengthCode) {
    struct Case {
        int code;
        double metres;  // metres in one unit
    } cases[] = {{1, 1.0}, {2, kFt}, {3, kFt}, {4, kUsFt}, {5, kUsFt}, {23, 0.001}, {24, 0.01}, {25, 0.0254}, {77, 1.0}};
    CSurveyUtility u;
    for (const Case& from : cases) {
        // Each factor is checked alone against metres first. In the pair loop an equal error on
        // both sides would cancel out, as it does when both codes are the same.
        EXPECT_NEAR(u.ConvertLength(1.0, from.code, 1), from.metres, 1e-15) << from.code;
        for (const Case& to : cases)
            EXPECT_NEAR(u.ConvertLength(123.456, from.code, to.code), 123.456 * from.metres / to.metres, 1e-9)
                << from.code << " to " << to.code;
    }
    // Feet and US feet differ by two parts per million.
    EXPECT_NEAR(u.ConvertLength(1.0, 2, 4), 0.999998, 1e-9);
    u.SetLengthUnit(0, 2);
    EXPECT_NEAR(u.ConvertLength(0.3048, 1, 0), 1.0, 1e-12);
    // The job's unit is 0 on the from side too: a height in feet goes to
    // the instrument in metres, not as the same number of metres.
    EXPECT_NEAR(u.ConvertLength(5.0, 0, 1), 5.0 * kFt, 1e-12);
    EXPECT_NEAR(u.ConvertLength(5.0, 0, 0), 5.0, 1e-12);
}

// The sign has to survive the conversion: -1 of code 16 gives -4046.8564224 of code 13, neither
// its absolute value nor zero.
TEST(SurveyUtilityConversions, EveryAreaCodeAndNegativeAreas) {
    struct Case {
        int code;
        double sqMetres;
    } cases[] = {{13, 1.0},
                 {14, 10000.0},
                 {15, kFt * kFt},
                 {16, 43560.0 * kFt * kFt},
                 {17, kUsFt * kUsFt},
                 {18, 43560.0 * kUsFt * kUsFt},
                 {55, 1.0}};
    CSurveyUtility u;
    for (const Case& from : cases)
        for (const Case& to : cases)
            for (double area : {2500.0, -2500.0, 0.0}) {
                const double expected = area * from.sqMetres / to.sqMetres;
                // The tolerance grows with the result. 2500 acres are about 1.0e7 square metres,
                // where neighbouring doubles lie about 1.9e-9 apart, so a fixed 1e-9 would demand
                // a bit-exact match.
                EXPECT_NEAR(u.ConvertArea(area, from.code, to.code), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                    << from.code << " to " << to.code << " of " << area;
            }
    EXPECT_NEAR(u.ConvertArea(1.0, 16, 13), 4046.8564224, 1e-7);
    EXPECT_NEAR(u.ConvertArea(10000.0, 13, 14), 1.0, 1e-12);
    EXPECT_NEAR(u.ConvertArea(-1.0, 16, 13), -4046.8564224, 1e-7);
    u.SetLengthUnit(0, 2);
    // Length unit 2 makes 15 the current area code, so target 0 means the source's own unit and
    // the number comes back unchanged.
    EXPECT_NEAR(u.ConvertArea(43560.0, 15, 0), 43560.0, 1e-6);
}

// Code 40 is unknown and counts as cubic metres.
TEST(SurveyUtilityConversions, EveryVolumeCode) {
    struct Case {
        int code;
        double cuMetres;
    } cases[] = {{19, 1.0}, {20, kFt * kFt * kFt}, {21, kUsFt * kUsFt * kUsFt}, {40, 1.0}};
    CSurveyUtility u;
    for (const Case& from : cases)
        for (const Case& to : cases)
            EXPECT_NEAR(u.ConvertVolume(-7.5, from.code, to.code), -7.5 * from.cuMetres / to.cuMetres, 1e-9)
                << from.code << " to " << to.code;
    EXPECT_NEAR(u.ConvertVolume(1.0, 20, 19), 0.028316846592, 1e-12);
    EXPECT_NEAR(u.ConvertVolume(2.0, 20, 19), 0.056633693184, 1e-12);
}

// Only 12 (0.9 degrees) and 11 (radians) have a factor of their own. The other codes, the unknown
// 99 among them, count as plain degrees.
TEST(SurveyUtilityConversions, EveryAngleCode) {
    struct Case {
        int code;
        double degrees;  // degrees in one unit
    } cases[] = {{6, 1.0},  {7, 1.0},  {8, 1.0},  {9, 1.0},         {10, 1.0},
                 {22, 1.0}, {12, 0.9}, {11, 57.295779513082195}, {99, 1.0}};
    CSurveyUtility u;
    for (const Case& from : cases)
        for (const Case& to : cases)
            EXPECT_NEAR(u.ConvertAngle(45.0, from.code, to.code), 45.0 * from.degrees / to.degrees, 1e-9)
                << from.code << " to " << to.code;
    EXPECT_NEAR(u.ConvertAngle(100.0, 12, 6), 90.0, 1e-12);
    // This constant differs from pi/180 in its last digits. For 90 degrees that is about 3.5e-15,
    // more than the 4 units in the last place that EXPECT_DOUBLE_EQ allows, so a factor of exactly
    // pi/180 would fail here and still pass the next check.
    EXPECT_DOUBLE_EQ(u.ConvertAngle(90.0, 6, 11), 90.0 * 0.017453292519943334);
    EXPECT_NEAR(u.ConvertAngle(90.0, 6, 11), 1.5707963267949, 1e-12);
    u.SetAngleUnit(0, 12);
    EXPECT_NEAR(u.ConvertAngle(90.0, 6, 0), 100.0, 1e-12);
}

TEST(SurveyUtilityConversions, EveryTemperatureAndPressureCode) {
    // Water boils at 100 C = 212 F = 373.15 K; standard atmosphere.
    const double boiling[3] = {100.0, 212.0, 373.15};
    // The index is the pressure code. 29.92126 is itself rounded, which is why the comparison
    // below is relative at 1e-6 rather than as strict as for temperatures.
    const double atmosphere[4] = {1013.25, 760.0, 29.92126, 1.0};
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            EXPECT_NEAR(CSurveyUtility::ConvertTemperature(boiling[from], from, to), boiling[to], 1e-9)
                << from << " to " << to;
    // The two scales meet here: -40 * 1.8 + 32 = -40. The next check passes an unknown code on
    // both sides and expects the value back exactly.
    EXPECT_NEAR(CSurveyUtility::ConvertTemperature(-40.0, 0, 1), -40.0, 1e-12);
    EXPECT_NEAR(CSurveyUtility::ConvertTemperature(5.0, 9, 9), 5.0, 0.0);
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            EXPECT_NEAR(CSurveyUtility::ConvertPressure(atmosphere[from], from, to), atmosphere[to],
                        1e-6 * atmosphere[to])
                << from << " to " << to;
    EXPECT_NEAR(CSurveyUtility::ConvertPressure(760.0, 1, 0), 1013.25, 1e-9);
}

TEST(SurveyUtilityAngles, NormalisationDisplayAndRounding) {
    // A full turn is 360 for codes 6 and 8, 400 for code 12 and 2 pi for code 11, so 450 in code
    // 12 becomes 50. The signed form keeps exactly half a turn positive and goes negative beyond
    // it: 180 stays, 181 becomes -179. Code 22 is not normalised, so -400 stays.
    struct Case {
        double value;
        int code;
        double normal, signedNormal;
    } cases[] = {
        {-30.0, 6, 330.0, -30.0}, {725.0, 6, 5.0, 5.0},    {450.0, 12, 50.0, 50.0},
        {180.0, 6, 180.0, 180.0}, {181.0, 6, 181.0, -179.0}, {360.0, 8, 0.0, 0.0},
        {7.0, 11, 7.0 - 6.2831853071796, 7.0 - 6.2831853071796},
        {-400.0, 22, -400.0, -400.0}, {360.0 * 1e6 + 10.0, 6, 10.0, 10.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CSurveyUtility::NormalizeAngle(c.value, c.code), c.normal, 1e-6) << c.value;
        EXPECT_NEAR(CSurveyUtility::NormalizeAngleSigned(c.value, c.code), c.signedNormal, 1e-6) << c.value;
    }
    CSurveyUtility u;
    for (int reference : {0, 1, 2}) {
        u.SetDirection(0, reference);
        // Only reference 1 turns the direction by half a turn: 270 + 180 - 360 = 90.
        EXPECT_DOUBLE_EQ(u.ToDisplayDirection(270.0), reference == 1 ? 90.0 : 270.0);
    }
    EXPECT_EQ(CSurveyUtility::RoundTo(2.5, 0), 3.0);
    // Halves go up towards plus infinity, as floor(x + 0.5) does. std::round would give -3 here.
    EXPECT_EQ(CSurveyUtility::RoundTo(-2.5, 0), -2.0);
    EXPECT_NEAR(CSurveyUtility::RoundTo(12.3456, 3), 12.346, 1e-12);
}

TEST(SurveyUtilityCoordinates, FieldWritersFollowTheOrder) {
    CSurveyUtility u;
    Pnt p(0.0, 0.0, 0.0);
    u.SetCoordinateOrder(2);
    // Order 2 sends the first field to the easting and the second to the northing. With a point
    // given, the separate pointers may be null.
    u.SetCoordField1(5.0, &p, nullptr, nullptr);
    u.SetCoordField2(6.0, &p, nullptr, nullptr);
    u.SetCoordField3(7.0, &p, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.easting, 5.0);
    EXPECT_EQ(p.northing, 6.0);
    EXPECT_EQ(p.elevation, 7.0);

    double n = 0, e = 0, z = 0;
    u.SetCoordinateOrder(1);
    // Without a point the value goes through the separate pointers, and order 1 puts the northing
    // first.
    u.SetCoordField1(1.0, nullptr, &n, &e);
    u.SetCoordField2(2.0, nullptr, &n, &e);
    u.SetCoordField3(3.0, nullptr, &n, &e, &z);
    EXPECT_EQ(n, 1.0);
    EXPECT_EQ(e, 2.0);
    EXPECT_EQ(z, 3.0);

    u.SetCoordinateOrder(4);
    // The writers do not know order 4 and store nothing, so the point and z keep the values
    // written above.
    u.SetCoordField1(9.0, &p, nullptr, nullptr);
    u.SetCoordField3(9.0, nullptr, nullptr, nullptr, &z);
    EXPECT_EQ(p.easting, 5.0);
    EXPECT_EQ(z, 3.0);

    // This copies member by member and takes no notice of the order, which is still 4.
    u.SetCoordValuesFromPnt(p);
    EXPECT_EQ(u.GetCoordNorthing(), 6.0);
    EXPECT_EQ(u.GetCoordEasting(), 5.0);
    EXPECT_EQ(u.GetCoordElevation(), 7.0);

    // Assignment copies everything, the found texts included.
    CSurveyUtility copy;
    copy = u;
    EXPECT_EQ(copy.GetCoordinateOrder(), 4);
    EXPECT_EQ(copy.GetCoordEasting(), 5.0);
}

TEST(SurveyUtilityCoordinates, UnitNames) {
    // Handed over by address below, so it has static storage and stays valid while CLoadStr refers
    // to it.
    static const CLoadStr::StringTable english = {
        {25057, L"N"},        {25059, L"E"},       {25123, L"Z"},         {25063, L"X"},        {25064, L"Y"},
        {25065, L"Z"},        {25066, L"Northing"}, {25067, L"Easting"},   {25068, L"Elevation"}, {25069, L"North"},
        {25070, L"East"},     {25071, L"Elev"},
    };
    CLoadStr::SetStringTables(&english, &english);
    CSurveyUtility u;
    CString text;
    // The arguments after the text choose the field (0 to 2), the form (0 long, 1 short, 2
    // letter), whether a colon follows, and the width, where -1 means no padding.
    u.GetUnitName(text, 0, 0, 0, -1);
    EXPECT_EQ(text, CString(L"Northing"));
    u.GetUnitName(text, 1, 1, 1, -1);
    EXPECT_EQ(text, CString(L"East:"));
    u.SetCoordinateOrder(2);
    u.GetUnitName(text, 0, 2, 0, -1);
    EXPECT_EQ(text, CString(L"E"));
    u.GetUnitName(text, 2, 0, 0, -1);
    EXPECT_EQ(text, CString(L"Elevation"));
    u.SetCoordinateOrder(3);
    u.GetUnitName(text, 1, 2, 1, 6);
    // Width 6 counts the colon: the two characters of "Y:" are followed by four blanks.
    EXPECT_EQ(text, CString(L"Y:    "));
    // text still holds the previous name, so an empty result shows that a field number out of
    // range clears it.
    u.GetUnitName(text, 3, 0, 0, -1);
    EXPECT_TRUE(text.IsEmpty());
    u.SetCoordinateOrder(7);
    u.GetUnitName(text, 0, 0, 0, -1);
    EXPECT_TRUE(text.IsEmpty());
    // The tables are set for the class as a whole, so tests that run later in this process would
    // otherwise still see them.
    CLoadStr::SetStringTables(nullptr, nullptr);
}

}  // namespace
