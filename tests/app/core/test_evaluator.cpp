#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../../nvtools/support/TestApp.h"
#include "app/core/ParseEngine.h"
#include "app/core/SurveyUtility.h"
#include "core/msgbox.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

// Metres per unit from the published definitions.
constexpr double kFt = 0.3048;
constexpr double kUsFt = 1200.0 / 3937.0;
constexpr double kIn = 0.0254;
constexpr double kDms453020 = 45.0 + 30.0 / 60.0 + 20.0 / 3600.0;

class StoredPoint : public CgPoint {
public:
    StoredPoint(const wchar_t* name, double n, double e) {
        setName(name);
        setNorthing(n);
        setEasting(e);
    }
};

class FakeStore : public ISurveyUtilityHost {
public:
    CgPoint* FindPoint(const CString& name) override {
        auto it = points.find(name.ToUtf8());
        return it == points.end() ? nullptr : it->second;
    }
    void ShowPointNotFound() override {}
    std::map<std::string, CgPoint*> points;
};

class Evaluator : public ::testing::Test {
protected:
    void SetUp() override {
        static const CLoadStr::StringTable english = {
            {15591, L"Not a bearing: %s."}, {15592, L"Not a station: "}, {15593, L"Not a value: "},
            {15594, L"Distance"},           {15595, L"Direction"},          {37160, L"Not a direction: "},
            {29200, L"Type a decimal point."},
            {29230, L"Type it as %s."},         {29231, L"Inches below 12: %s."},
            {29232, L"Bearing to 90: %s."},     {29233, L"Too large: %s."},
        };
        CLoadStr::SetStringTables(&english, &english);
        kv::msgbox::clear();
        // 1 to 2 runs 30 east, 2 to 3 runs 30 south.
        for (StoredPoint* p : {&p1, &p2, &p3, &pa, &pb})
            store.points[p->getName().ToUtf8()] = p;
        u.SetHost(&store);
    }
    void TearDown() override {
        CLoadStr::SetStringTables(nullptr, nullptr);
        kv::msgbox::clear();
    }

    // The value, or NaN when the text was refused.
    double Dist(const wchar_t* text, int in = 0, int out = 0, int pairs = 1, int ops = 1) {
        CString error;
        const double v = u.EvalDistanceInput(text, in, out, 0, &error, pairs, ops);
        return error.IsEmpty() ? v : std::nan("");
    }
    double Dir(const wchar_t* text, int in = 0, int out = 0, int pairs = 1, int ops = 1, int noBearing = 0) {
        CString error;
        const double v = u.EvalDirectionInput(text, in, out, 0, &error, pairs, ops, noBearing);
        return error.IsEmpty() ? v : std::nan("");
    }

    TestApp app;
    StoredPoint p1{L"1", 1000.0, 1000.0};
    StoredPoint p2{L"2", 1000.0, 1030.0};
    StoredPoint p3{L"3", 970.0, 1030.0};
    StoredPoint pa{L"A-1-1", 0.0, 0.0};
    StoredPoint pb{L"B-2-2", 0.0, 40.0};
    FakeStore store;
    CSurveyUtility u;
};

struct Case {
    const wchar_t* text;
    int in, out;
    double value;  // NaN: refused
};
const double kRefused = std::nan("");

void Check(const Case& c, double got) {
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(got)) << CString(c.text).ToUtf8() << " gave " << got;
    else
        EXPECT_NEAR(got, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << CString(c.text).ToUtf8();
}

TEST_F(Evaluator, DistancesWithUnitsAndFractions) {
    const Case cases[] = {
        {L"12.5", 0, 0, 12.5},
        {L" 7 ", 0, 0, 7.0},
        {L"+5", 0, 0, 5.0},
        {L"5ft", 0, 0, 5 * kFt},
        {L"5FT", 0, 0, 5 * kFt},
        {L"5'6", 0, 0, 5.5 * kFt},
        {L"6 3/4\"", 0, 0, 6.75 * kIn},
        {L"5 6 3/4", 0, 0, (5 + 6.75 / 12) * kFt},
        {L"1500mm", 0, 0, 1.5},
        {L"150cm", 0, 0, 1.5},
        {L"2m", 0, 0, 2.0},
        {L"10usft", 0, 0, 10 * kUsFt},
        {L"10ftus", 0, 0, 10 * kUsFt},
        {L"12in", 0, 0, 12 * kIn},
        {L"1.5m", 23, 23, 1500.0},
        {L"1.5", 23, 23, 1.5},
        {L"2", 2, 1, 2 * kFt},
        {L"1", 1, 2, 1 / kFt},
        {L"5 6", 3, 3, 5.5},
        {L"5'6 1/2", 3, 3, 5 + 6.5 / 12},
        {L"5'6", 4, 4, 5.5},
        {L"5'6", 5, 5, 5.5},
        // The whole text is read first, before it is split: in feet a "/"
        // marks the inches, in metres it divides.
        {L"10/4", 2, 2, 10 + 4 / 12.0},  // 10 feet 4 inches
        {L"10/4", 0, 0, 2.5},
        // Refused.
        {L"6 3/0\"", 0, 0, kRefused},  // a fraction over zero
        {L"5 1/0", 3, 3, kRefused},
        {L"1 2 3 4 5", 3, 3, kRefused},
        {L"1.5/2", 0, 0, 0.75},  // no fraction with a point: a division
        {L"1.2.3", 0, 0, kRefused},
        {L"abc", 0, 0, kRefused},
        {L"5x", 0, 0, kRefused},
        {L"", 0, 0, kRefused},
    };
    for (const Case& c : cases)
        Check(c, Dist(c.text, c.in, c.out));
}

// What a surveyor mistypes is refused whole, never joined around a unit or
// a sign; beside each, the form that says what was meant.
TEST_F(Evaluator, DigitsAroundAUnitOrASecondSignAreRefused) {
    const Case cases[] = {
        // Metres.
        {L"5m5", 0, 0, kRefused},      {L"5.5m", 0, 0, 5.5},
        {L"2m50", 0, 0, kRefused},     {L"2.50m", 0, 0, 2.5},
        {L"1m2m3", 0, 0, kRefused},    {L"5 m 5", 0, 0, kRefused},
        {L"5 m", 0, 0, 5.0},           {L"10ft6", 0, 0, kRefused},
        {L"10'6", 0, 0, 10.5 * kFt},   {L"1m55", 0, 0, kRefused},
        {L"1.55m", 0, 0, 1.55},        {L"-5-3", 0, 0, kRefused},
        {L"-5+3", 0, 0, -2.0},         {L"--5", 0, 0, kRefused},
        {L"+-5", 0, 0, kRefused},      {L"+5+3", 0, 0, kRefused},
        {L"-", 0, 0, kRefused},        {L"+", 0, 0, kRefused},
        {L"m", 0, 0, kRefused},        {L"ft", 0, 0, kRefused},
        {L"1/2", 0, 0, 0.5},           {L"10/0", 0, 0, kRefused},
        {L"10 / 4", 0, 0, 2.5},
        {L"1/2ft", 0, 0, kRefused},    {L"0.5ft", 0, 0, 0.5 * kFt},
        {L"5ft*2ft", 0, 0, kRefused},  {L"2*5ft", 0, 0, 10 * kFt},
        {L"5'-6\"", 0, 0, 5.5 * kFt},  {L"5' - 6\"", 0, 0, 5.5 * kFt},
        {L"-5'-6\"", 0, 0, -5.5 * kFt}, {L"5'6\"", 0, 0, 5.5 * kFt},
        {L"2,5", 0, 0, kRefused},      {L"5427520,125", 0, 0, kRefused},
        {L"5427520.125", 0, 0, 5427520.125},
        {L"1e3", 0, 0, kRefused},      {L"5m\"", 0, 0, kRefused},
        {L"6\"3", 0, 0, kRefused},
        {L"6 3\"", 0, 0, kRefused},    // an inch fraction needs its bar
        {L"5/6 3", 3, 3, kRefused},    // the bar only between the last two
        {L"5 6/8", 3, 3, 5 + 0.75 / 12},
        {L"3/4\"", 0, 0, 0.75 * kIn},  {L"3/4in", 0, 0, 0.75 * kIn},
        {L"5'6'", 0, 0, kRefused},     {L"'6", 0, 0, kRefused},
        // A feet job.
        {L"2m50", 2, 2, kRefused},     {L"2.5m", 2, 2, 2.5 / kFt},
        {L"1/2", 2, 2, 1 + 2 / 12.0},  {L"1/2ft", 2, 2, kRefused},
        {L"1705412.25ft", 2, 1, 1705412.25 * kFt},
        {L"5'6", 4, 4, 5.5},           {L"10usft", 1, 1, 10 * kUsFt},
    };
    for (const Case& c : cases)
        Check(c, Dist(c.text, c.in, c.out));
    // Stations keep their plus and nothing else.
    EXPECT_NEAR(Dist(L"1+234.56", 0, 0, 1, 0), 1234.56, 1e-9);
    EXPECT_TRUE(std::isnan(Dist(L"12+3m4", 0, 0, 1, 0)));
}

TEST_F(Evaluator, PackedMinutesAndUnitLettersAreReadWholeOrRefused) {
    const Case cases[] = {
        // Minutes and seconds count below 60, packed or written out.
        {L"45.3075", 0, 0, kRefused},  {L"45.6020", 0, 0, kRefused},
        {L"45.5960", 0, 0, kRefused},  {L"45.5959", 0, 0, 45 + 59 / 60.0 + 59 / 3600.0},
        {L"45 60", 0, 0, kRefused},    {L"45 30 60", 0, 0, kRefused},
        {L"45-30-75", 0, 0, kRefused}, {L"45 30 59.5", 0, 0, 45 + 30 / 60.0 + 59.5 / 3600.0},
        {L"45.60", 7, 0, kRefused},    {L"45.595", 7, 0, 45 + 59.5 / 60.0},
        {L"45.5 30", 0, 0, kRefused},  {L"45 30.5 20", 0, 0, kRefused},
        {L"45,3020", 0, 0, kRefused},  {L"4x5", 0, 0, kRefused},
        {L"4d5", 0, 0, kRefused},      {L"45.5d", 0, 0, 45.5},
        // Gon and radians: the whole number, the letter only at the end.
        {L"45,5", 12, 12, kRefused},   {L"45.5", 12, 12, 45.5},
        {L"4x5", 12, 12, kRefused},    {L"4e5", 12, 12, kRefused},
        {L"45-5", 12, 12, 40.0},       {L"100g", 0, 12, 100.0},
        {L"1g00", 0, 0, kRefused},     {L"1r2", 0, 0, kRefused},
        {L"1.2r", 0, 11, 1.2},         {L"1,2", 11, 11, kRefused},
        {L"-50g", 0, 12, -50.0},       {L"45.5_\u00B0", 0, 0, 45.5},
        // As the program writes them.
        {L"100.0000gon", 0, 12, 100.0}, {L"1.5708rad", 0, 11, 1.5708},
        {L"45.5000\u00B0", 6, 6, 45.5}, {L"45\u00B030.5'", 7, 0, 45 + 30.5 / 60.0},
        {L"N45\u00B030'20.0\"", 9, 0, kDms453020}, {L"1.5r ad", 0, 0, kRefused},
        {L"45_\u00B05", 0, 0, kRefused},
        // Compass letters around the angle, never between its digits.
        {L"4n5e", 0, 0, kRefused},     {L"N45E", 0, 0, 45.0},
        {L"3s3 30", 9, 0, kRefused},   {L"33 30 S", 9, 0, -33.5},
        {L"S33 30", 9, 0, -33.5},      {L"151 1w5", 10, 0, kRefused},
        // A quadrant bearing turns 90 degrees at most.
        {L"N95E", 0, 0, kRefused},     {L"S90W", 0, 0, 270.0},
        {L"N90.0001W", 6, 0, kRefused}, {L"N100gE", 0, 0, 90.0},
        {L"S100.5gE", 0, 0, kRefused}, {L"N-45E", 0, 0, kRefused},
        // A latitude's letter is N or S, a longitude's E or W, with no sign
        // beside it; a latitude is 90 degrees at most.
        {L"E12 30", 9, 0, kRefused},   {L"12 30 N", 10, 0, kRefused},
        {L"-33 30 S", 9, 0, kRefused}, {L"-117 15 W", 10, 0, kRefused},
        {L"N90 00 01", 9, 0, kRefused}, {L"W117 15", 10, 0, -117.25},
        {L"-33 30", 9, 0, -33.5},
    };
    for (const Case& c : cases)
        Check(c, Dir(c.text, c.in, c.out));
    // In bearing mode too.
    u.SetDirection(0, 2);
    EXPECT_TRUE(std::isnan(Dir(L"245.6020")));
    EXPECT_NEAR(Dir(L"245.3020"), 180 - kDms453020, 1e-9);
}

TEST_F(Evaluator, ACommaIsAskedForAsAPoint) {
    for (const wchar_t* text : {L"2,5", L"1,0002", L"5427520,125"}) {
        CString error;
        u.EvalDistanceInput(text, 0, 0, 0, &error, 1, 1);
        EXPECT_EQ(error, CString(L"Not a value: ") + text + L"\nType a decimal point.");
    }
    CString error;
    u.EvalDirectionInput(L"45,5", 12, 0, 0, &error, 1, 1, 0);
    EXPECT_EQ(error, CString(L"Not a direction: 45,5\nType a decimal point."));
    error.Empty();
    u.EvalDistanceInput(L"2m5", 0, 0, 0, &error, 1, 1);
    EXPECT_EQ(error, CString(L"Not a value: 2m5"));
}

TEST_F(Evaluator, OneOperator) {
    const Case cases[] = {
        {L"-5", 0, 0, -5.0},        {L"10-3", 0, 0, 7.0},        {L"10+3", 0, 0, 13.0},
        {L"10*3", 0, 0, 30.0},      {L"10+3ft", 0, 0, 10 + 3 * kFt}, {L"5ft*2", 0, 0, 10 * kFt},
        {L"1+2+3", 0, 0, kRefused},  // two operators
        {L"10-5-2", 0, 0, kRefused},  // two hyphens: a name, never a subtraction
        {L"10+", 0, 0, kRefused},    {L"*5", 0, 0, kRefused},
    };
    for (const Case& c : cases)
        Check(c, Dist(c.text, c.in, c.out));
    // Without operators a distance field reads stations.
    EXPECT_TRUE(std::isnan(Dist(L"10-3", 0, 0, 1, 0)));
}

// A station reads as the job's station format writes it (1+000.00 in
// format 1, 1+00.00 in format 0, 1000.00 in format 2); a plus anywhere else
// is a slip, never deleted to make a number of the rest.
TEST_F(Evaluator, StationsReadAsTheJobWritesThem) {
    const struct {
        int format;
        const wchar_t* text;
        double value;  // NaN: refused
    } cases[] = {
        // Thousands: a metric road.
        {1, L"1+234.56", 1234.56},  {1, L"2+005", 2005.0},       {1, L"0+050", 50.0},
        {1, L"1234.5", 1234.5},     {1, L"-0+025.5", -25.5},     {1, L"+1+005", 1005.0},
        {1, L"12+34.56", kRefused}, {1, L"1+5", kRefused},       {1, L"1+23", kRefused},
        {1, L"1+2345", kRefused},   {1, L"2+5", kRefused},       {1, L"1+05.5", kRefused},
        // Hundreds: a road in feet.
        {0, L"12+34.56", 1234.56},  {0, L"2+05", 205.0},         {0, L"5+06.7", 506.7},
        {0, L"2+5", kRefused},      {0, L"5+6.7", kRefused},     {0, L"1+234.56", kRefused},
        // A plain format takes either grouping, each of which reads one way.
        {2, L"12+34.56", 1234.56},  {2, L"1+234.56", 1234.56},   {2, L"1+5", kRefused},
        {2, L"1+2345", kRefused},
        // Whatever the format.
        {1, L"12.3+45", kRefused},  {1, L"12+345+678", kRefused}, {1, L"12+", kRefused},
        {1, L"+", kRefused},        {1, L"++005", kRefused},
    };
    for (const auto& c : cases) {
        u.SetStationFormat(c.format);
        Check({c.text, 0, 0, c.value}, Dist(c.text, 0, 0, 1, 0));
    }
    // The same text in a distance field is a sum.
    EXPECT_NEAR(Dist(L"12+34.56"), 46.56, 1e-12);
    // The refusal shows the form the job writes, with the job's own
    // example.
    u.SetStationFormat(1);
    CString error;
    u.EvalDistanceInput(L"2+5", 0, 0, 0, &error, 1, 0);
    CString example;
    CSurveyUtility::DistanceOptions station;
    station.mode = 1;
    u.FormatDistance(example, 1234.5, station);
    EXPECT_EQ(example.Find(L"1+234.5"), 0) << example.ToUtf8();
    EXPECT_EQ(error, CString(L"Not a station: 2+5\nType it as ") + example + L".");
    u.SetStationFormat(0);
    error.Empty();
    u.EvalDistanceInput(L"12.3+45", 0, 0, 0, &error, 1, 0);
    u.FormatDistance(example, 1234.5, station);
    EXPECT_EQ(example.Find(L"12+34.5"), 0) << example.ToUtf8();
    EXPECT_EQ(error, CString(L"Not a station: 12.3+45\nType it as ") + example + L".");
}

// Inches count below 12, written with at most two digits: a thousands mark
// (Swiss, Czech) or a blank between thousands is no foot mark, in any job.
TEST_F(Evaluator, InchesBelowTwelveAndNoThousandsMarkAsFeet) {
    const Case cases[] = {
        // A metre job.
        {L"-742'512.345", 0, 0, kRefused}, {L"1'234.5", 0, 0, kRefused},  {L"1'55", 0, 0, kRefused},
        {L"5'13\"", 0, 0, kRefused},       {L"12'000", 0, 0, kRefused},   {L"742 512.345", 0, 0, kRefused},
        {L"5 000", 0, 0, kRefused},        {L"5'12", 0, 0, kRefused},     {L"5'6 13/1", 0, 0, kRefused},
        {L"5 6 5/4", 0, 0, kRefused},      {L"5 15/1", 0, 0, kRefused},
        {L"5'11.5\"", 0, 0, (5 + 11.5 / 12) * kFt}, {L"1'5", 0, 0, (1 + 5 / 12.0) * kFt},
        {L"5'06", 0, 0, 5.5 * kFt},        {L"5 3/4", 0, 0, (5 + 0.75 / 12) * kFt},
        {L"5'11 15/16\"", 0, 0, (5 + (11 + 15 / 16.0) / 12) * kFt},
        // A feet-and-inches job and its keypad's form.
        {L"10/4", 3, 3, 10 + 4 / 12.0},    {L"10/13", 3, 3, kRefused},    {L"10/12", 2, 2, kRefused},
        {L"5 13", 3, 3, kRefused},         {L"1'234", 5, 5, kRefused},    {L"5'11", 5, 5, 5 + 11 / 12.0},
        // Inches alone count on.
        {L"15\"", 0, 0, 15 * kIn},         {L"27 1/2\"", 0, 0, 27.5 * kIn},
    };
    for (const Case& c : cases)
        Check(c, Dist(c.text, c.in, c.out));
    CString error;
    u.EvalDistanceInput(L"1'234.5", 0, 0, 0, &error, 1, 1);
    EXPECT_EQ(error, CString(L"Not a value: 1'234.5\nInches below 12: 1'234.5."));
}

// What the point table and its files hold (and what the model does not
// take for unset) is below 99 999 999 either way; a longer slip is refused
// where it is typed, with what it is.
TEST_F(Evaluator, ValuesTooLargeToHoldAreRefused) {
    const Case cases[] = {
        {L"99999998.999", 0, 0, 99999998.999}, {L"-99999998.5", 0, 0, -99999998.5},
        {L"99999999", 0, 0, kRefused},         {L"-99999999", 0, 0, kRefused},
        {L"100000000", 0, 0, kRefused},        {L"1234567890123", 0, 0, kRefused},
        {L"5427520125", 0, 0, kRefused},       {L"-742512345.5", 0, 0, kRefused},
        {L"99999990+10", 0, 0, kRefused},      {L"50000000*2", 0, 0, kRefused},
        {L"99999998ft", 0, 2, 99999998.0},     {L"99999999ft", 2, 2, kRefused},
        {L"1000+000", 0, 0, 1000.0 + 0.0},
    };
    for (const Case& c : cases)
        Check(c, Dist(c.text, c.in, c.out));
    Check({L"100000+000", 0, 0, kRefused}, Dist(L"100000+000", 0, 0, 1, 0));
    CString error;
    u.EvalDistanceInput(L"5427520125", 0, 0, 0, &error, 1, 1);
    EXPECT_EQ(error, CString(L"Not a value: 5427520125\nToo large: 5427520125."));
}

TEST_F(Evaluator, DistancesFromPoints) {
    const Case cases[] = {
        {L"1..2", 0, 0, 30.0},
        {L"1..2+5", 0, 0, 35.0},
        {L"5+1..2", 0, 0, 35.0},
        {L"1..2*2", 0, 0, 60.0},
        {L"1..2..3", 0, 0, 60.0},
        {L"1..2..3+1", 0, 0, 61.0},
        {L"2-1..2..3", 0, 0, -58.0},
        {L"1..2-2..3", 0, 0, 0.0},
        {L"A-1-1..B-2-2", 0, 0, 40.0},  // two hyphens: names, not a subtraction
        {L"1..9", 0, 0, kRefused},
        {L"1..2/0", 0, 0, kRefused},
        {L"1..2..3..1", 0, 0, kRefused},
        {L"..2", 0, 0, kRefused},
    };
    for (const Case& c : cases)
        Check(c, Dist(c.text, c.in, c.out));
    EXPECT_TRUE(std::isnan(Dist(L"1..2", 0, 0, 0, 1)));  // point pairs not allowed

    // The scale factor of the job divides ground distances.
    app.scale = 2.0;
    EXPECT_NEAR(Dist(L"1..2"), 15.0, 1e-12);
}

TEST_F(Evaluator, PointValuesAreDeliveredInTheUnitAskedFor) {
    // The job is in feet; the caller wants metres: the recalled 30 feet mix
    // with a typed 1 foot in metres.
    u.SetLengthUnit(0, 2);
    EXPECT_NEAR(Dist(L"1..2", 0, 1), 30 * kFt, 1e-12);
    EXPECT_NEAR(Dist(L"1..2+1", 0, 1), 31 * kFt, 1e-12);
    EXPECT_NEAR(Dist(L"1..2", 0, 0), 30.0, 1e-12);
    // Directions in radians.
    EXPECT_NEAR(Dir(L"1..2", 0, 11), 90 * 0.017453292519943334, 1e-12);
    EXPECT_NEAR(Dir(L"1..2+0.1", 11, 11), 90 * 0.017453292519943334 + 0.1, 1e-12);
}

TEST_F(Evaluator, PointsFromTheApplicationWithoutAHost) {
    u.SetHost(nullptr);
    app.resolvePoint = [this](const wchar_t* name) -> CgPoint* {
        auto it = store.points.find(CString(name).ToUtf8());
        return it == store.points.end() ? nullptr : it->second;
    };
    EXPECT_NEAR(Dist(L"1..2..3"), 60.0, 1e-12);
    EXPECT_NEAR(Dir(L"1..2"), 90.0, 1e-12);
}

TEST_F(Evaluator, AnglesInEveryNotation) {
    const Case cases[] = {
        {L"45.3020", 0, 0, kDms453020},
        {L"45 30 20", 0, 0, kDms453020},
        {L"45\u00B030'20\"", 0, 0, kDms453020},
        {L"45^30'20", 0, 0, kDms453020},
        {L"45-30", 0, 0, 45.5},
        {L"45-30-20", 0, 0, kDms453020},
        {L"+45 30", 0, 0, 45.5},
        {L"-45.3020", 0, 0, -kDms453020},
        {L"-0 30", 0, 0, -0.5},
        {L".3", 0, 0, 0.5},
        {L"45.5d", 0, 0, 45.5},
        {L"45.3d", 0, 0, 45.3},
        {L"45.30dm", 0, 0, 45.5},
        {L"100g", 0, 0, 90.0},
        {L"1.5707963267949r", 0, 0, 1.5707963267949 * 57.295779513082195},
        {L"45.3020", 6, 0, 45.302},
        {L"45.3020dms", 6, 0, kDms453020},
        {L"45.30", 7, 0, 45.5},
        {L"50", 12, 0, 45.0},
        {L"90", 0, 11, 90 * 0.017453292519943334},
        {L"90", 0, 12, 100.0},
        {L"90/4", 0, 0, 22.5},
        {L"45+30", 0, 0, 75.0},
        // Compass letters and quadrants.
        {L"e", 0, 0, 90.0},
        {L"E", 12, 0, 90.0},
        {L"e", 12, 12, 100.0},
        {L"w", 0, 0, 270.0},
        {L"N45.3020E", 0, 0, kDms453020},
        {L"S45.3020E", 0, 0, 180 - kDms453020},
        {L"S45W", 0, 0, 225.0},
        {L"N45W", 0, 0, 315.0},
        {L"n 50g w", 0, 0, 315.0},
        // Latitudes and longitudes.
        {L"33 30 00 S", 9, 0, -33.5},
        {L"N33 30", 9, 0, 33.5},
        {L"151 15 00 W", 10, 0, -151.25},
        {L"151 15 00 E", 10, 0, 151.25},
        // Refused.
        {L"90/0", 0, 0, kRefused},
        {L"abc", 0, 0, kRefused},
        {L"xyzg", 0, 0, kRefused},  // no number before the unit letter
        {L"r", 11, 0, kRefused},
        {L"45 30 20 10", 0, 0, kRefused},
        {L"1.2.3", 0, 0, kRefused},
        {L"", 0, 0, kRefused},
    };
    for (const Case& c : cases)
        Check(c, Dir(c.text, c.in, c.out));
}

TEST_F(Evaluator, DirectionsAndAnglesFromPoints) {
    EXPECT_NEAR(Dir(L"1..2"), 90.0, 1e-9);
    EXPECT_NEAR(Dir(L"2..1"), 270.0, 1e-9);
    // Clockwise at 2 from 1 (west) to 3 (south).
    EXPECT_NEAR(Dir(L"1..2..3"), 270.0, 1e-9);
    EXPECT_NEAR(Dir(L"3..2..1"), 90.0, 1e-9);
    EXPECT_NEAR(Dir(L"1..2+10"), 100.0, 1e-9);
    EXPECT_TRUE(std::isnan(Dir(L"1..2/0")));
    // Directions as the direction reference shows them.
    u.SetDirection(0, 1);
    EXPECT_NEAR(Dir(L"1..2"), 270.0, 1e-9);
    EXPECT_NEAR(Dir(L"1..2..3"), 270.0, 1e-9);
}

TEST_F(Evaluator, BearingMode) {
    u.SetDirection(0, 2);
    const Case cases[] = {
        {L"145", 0, 0, 45.0},
        {L"245.3020", 0, 0, 180 - kDms453020},
        {L"345", 0, 0, 225.0},
        {L"445", 0, 0, 315.0},
        {L"S45W", 0, 0, 225.0},  // letters: read as a plain direction
        {L"245", 0, 12, 150.0},  // the quadrant turns in degrees, then gon
        {L"-45", 0, 0, kRefused},
        {L"545", 0, 0, kRefused},
        {L"2", 0, 0, kRefused},
        {L"2.", 0, 0, kRefused},
        {L"1..2", 0, 0, 90.0},  // one-digit names are points
        // A bearing turns 90 degrees at most from north or south.
        {L"190", 0, 0, 90.0},
        {L"195", 0, 0, kRefused},
        {L"290.0001", 0, 0, kRefused},
        {L"N95E", 0, 0, kRefused},
        {L"S90W", 0, 0, 270.0},
    };
    for (const Case& c : cases)
        Check(c, Dir(c.text, c.in, c.out));
    // The no-bearing flag reads the digits as an angle.
    EXPECT_NEAR(Dir(L"245.3020", 0, 0, 1, 1, 1), 200 + kDms453020, 1e-9);
    CString error;
    u.EvalDirectionInput(L"-45", 0, 0, 0, &error, 1, 1, 0);
    EXPECT_EQ(error, CString(L"Not a bearing: -45."));
}

TEST_F(Evaluator, FailuresTellTheUserAndTheCaller) {
    CString error = L"untouched";
    EXPECT_EQ(u.EvalDistanceInput(L"12", 0, 0, 1, &error, 1, 1), 12.0);
    EXPECT_EQ(error, CString(L"untouched"));

    EXPECT_EQ(u.EvalDistanceInput(L"abc", 0, 0, 1, &error, 1, 1), 0.0);
    EXPECT_EQ(error, CString(L"Not a value: abc"));
    auto shown = kv::msgbox::shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Distance");
    EXPECT_EQ(shown[0].text, L"Not a value: abc");

    // A direction is told with its own examples.
    EXPECT_EQ(u.EvalDirectionInput(L"zz", 0, 0, 1, nullptr, 1, 1, 0), 0.0);
    shown = kv::msgbox::shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, L"Direction");
    EXPECT_EQ(shown[1].text, L"Not a direction: zz");

    // An empty text fails quietly; no message without the flag either.
    EXPECT_EQ(u.EvalDistanceInput(L"", 0, 0, 1, &error, 1, 1), 0.0);
    EXPECT_EQ(error, CString(L"Not a value: "));
    EXPECT_EQ(u.EvalDirectionInput(L"abc", 0, 0, 0, &error, 1, 1, 0), 0.0);
    EXPECT_EQ(kv::msgbox::shown().size(), 2u);
}

TEST_F(Evaluator, HostileTextsAreRefusedInBoundedWork) {
    CString longNumber(L'1', CParseEngine::kMaxTextLength + 1);
    EXPECT_TRUE(std::isnan(Dist(longNumber)));
    // Twenty digits are more than a value holds.
    EXPECT_TRUE(std::isnan(Dist(CString(L'1', 20))));
    EXPECT_NEAR(Dist(CString(L'1', 8)), 11111111.0, 1e-6);
    // Many separators: the readings multiply until the cap refuses them.
    CString pairs;
    for (int i = 0; i < 80; ++i)
        pairs += L"1..";
    pairs += L"2";
    EXPECT_TRUE(std::isnan(Dist(pairs)));
    EXPECT_TRUE(std::isnan(Dir(pairs)));
    for (const wchar_t* text : {L"....", L"..", L"+-*/", L"'\"", L"\u00B0", L"1..", L"n e", L"nsew", L"d", L"dms",
                                L"_\u00B0"})
        EXPECT_TRUE(std::isnan(Dist(text))) << CString(text).ToUtf8();
    // None may crash or hang.
    for (const wchar_t* text : {L"....", L"..", L"+-*/", L"-", L"+", L"'\"", L"\u00B0", L"1/", L"/1", L"1..", L"n e",
                                L"nsew", L"d", L"dms", L"_\u00B0", L"0..", L"-..-", L"..-..", L"g", L"1e5"})
        Dir(text);
}

TEST(ParseChain, CloneAndEquality) {
    CParseChain chain;
    chain.Append(CParseWord(L"1", CParseWord::kDistance, nullptr, 1.0));
    chain.Append(CParseWord(L"+", CParseWord::kPlus));
    chain.Append(CParseWord(L"x", CParseWord::kNew));
    auto copy = chain.Clone();
    EXPECT_TRUE(*copy == chain);
    EXPECT_EQ(copy->FindNew(), 2);
    EXPECT_FALSE(copy->IsComplete());
    copy->Replace(2, {CParseWord(L"2", CParseWord::kDistance, nullptr, 2.0)});
    EXPECT_FALSE(*copy == chain);
    EXPECT_TRUE(copy->IsComplete());
    EXPECT_TRUE(copy->HasAcceptedShape());
    CSurveyUtility u;
    CParseEngine engine(u);
    engine.SetOutputUnit(1);
    double v = 0.0;
    EXPECT_TRUE(copy->Evaluate(CParseEngine::kTypeDistance, engine, &v));
    EXPECT_EQ(v, 3.0);
}

}  // namespace
