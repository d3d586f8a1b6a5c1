/*
 * Tests CSurveyUtility from finding survey points down to number parsing, byte conversion, file
 * search, plane geometry and handheld detection. The point tests share a fixture that plugs an
 * in-memory store into the utility; its counters show whether an answer came from the store and
 * whether the user was told of a miss. The parsing, conversion, geometry and platform text checks
 * call static functions and need no host. The search tests work on real files in a temporary
 * folder that is removed after the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/core/SurveyUtility.h"
#include "compute/Pnt.h"
#include "core/msgbox.h"
#include "model/CgPoint.h"

namespace fs = std::filesystem;

namespace {

// A stored point as the program's point class fills records from it.
class StoredPoint : public CgPoint {
public:
    // Northing comes before easting: p100 below is 5000 north, 1000 east.
    StoredPoint(const wchar_t* name, double n, double e) {
        setName(name);
        setNorthing(n);
        setEasting(e);
    }
    // Fills only the id and the two plane coordinates; whatever else the record holds stays as it
    // was.
    void getPnt(Pnt* pnt) override {
        pnt->SetIdTxt(getName());
        pnt->northing = getNorthing();
        pnt->easting = getEasting();
    }
};

class FakeStore : public ISurveyUtilityHost {
public:
    // The count goes up before the search, so a miss counts as a lookup too. Using find rather
    // than operator[] keeps a miss from adding a null entry to the map.
    CgPoint* FindPoint(const CString& name) override {
        ++lookups;
        auto it = points.find(name.ToUtf8());
        return it == points.end() ? nullptr : it->second;
    }
    void ShowPointNotFound() override { ++notices; }
    // Keyed by the UTF-8 name. The pointers are not owned, so the points must outlive the store's
    // use of them.
    std::map<std::string, CgPoint*> points;
    int lookups = 0;
    int notices = 0;
};

class PointLookups : public ::testing::Test {
protected:
    void SetUp() override {
        // Only p100 goes into the store. p200 stays out, so a test that gets p200 back cannot have
        // found it here.
        store.points["100"] = &p100;
        util.SetHost(&store);
    }
    // Members are destroyed in reverse order: util goes first, then the store it was given, then
    // the points the store refers to. Keep this order when adding members.
    StoredPoint p100{L"100", 5000.0, 1000.0};
    StoredPoint p200{L"200", 1.0, 2.0};
    FakeStore store;
    CSurveyUtility util;
};

TEST_F(PointLookups, CheckPointExists) {
    EXPECT_EQ(util.CheckPointExists(L"100", 1), 1);
    // The second argument asks for a notice on a miss: 0 keeps it silent, while 1 for the same
    // name raises the count to 1.
    EXPECT_EQ(util.CheckPointExists(L"101", 0), 0);
    EXPECT_EQ(store.notices, 0);
    EXPECT_EQ(util.CheckPointExists(L"101", 1), 1 - 1);
    EXPECT_EQ(store.notices, 1);
    // An empty name is not found either, but gives no notice even when one is asked for: the count
    // stays at 1.
    EXPECT_EQ(util.CheckPointExists(L"", 1), 0);
    EXPECT_EQ(store.notices, 1);
}

TEST_F(PointLookups, ResolvePointRef) {
    CgPoint* ref = &p200;
    // The reference already names 200, so it is accepted with no lookup; a lookup would have
    // failed, as the store lacks that point.
    EXPECT_EQ(util.ResolvePointRef(L"200", &ref, 1), 1);
    EXPECT_EQ(store.lookups, 0);
    EXPECT_EQ(ref, &p200);
    EXPECT_EQ(util.ResolvePointRef(L"100", &ref, 1), 1);
    EXPECT_EQ(ref, &p100);
    // A miss gives a notice but leaves the reference on the last point resolved, p100.
    EXPECT_EQ(util.ResolvePointRef(L"300", &ref, 1), 0);
    EXPECT_EQ(ref, &p100);
    EXPECT_EQ(store.notices, 1);
    EXPECT_EQ(util.ResolvePointRef(L"100", nullptr, 1), 0);
}

TEST_F(PointLookups, ReadPointById) {
    Pnt pnt;
    EXPECT_EQ(util.ReadPointById(L"100", &pnt, 0), 1);
    EXPECT_EQ(pnt.GetIdTxt(), CString(L"100"));
    EXPECT_EQ(pnt.northing, 5000.0);
    // The record now holds point 100, so reading the same id into it again must not reach the
    // store.
    const int lookups = store.lookups;
    EXPECT_EQ(util.ReadPointById(L"100", &pnt, 0), 1);
    EXPECT_EQ(store.lookups, lookups);
    Pnt unnamed;
    EXPECT_EQ(util.ReadPointById(L"", &unnamed, 1), 0);
    EXPECT_EQ(store.notices, 0);
    EXPECT_EQ(util.ReadPointById(L"100", nullptr, 1), 0);
}

TEST(PointLookupsWithoutStore, NothingFoundAndAPlainNotice) {
    // Cleared before, so that the count covers this call alone, and again afterwards, so that no
    // box is left for a later test.
    kv::msgbox::clear();
    CSurveyUtility util;
    EXPECT_EQ(util.CheckPointExists(L"1", 1), 0);
    EXPECT_EQ(kv::msgbox::shown().size(), 1u);
    kv::msgbox::clear();
}

// A typed or imported number is read whole or refused, the value left as
// it was: nothing is dropped to make the rest read.
TEST(SurveyUtilityText, ParseNumberReadsTheWholeTextOrRefusesIt) {
    // No row parses to this number, so a write by a refused call shows up.
    constexpr double kUntouched = -777.0;
    struct Case {
        const wchar_t* text;
        bool read;
        double value;  // when read
    } cases[] = {
        {L"12.5", true, 12.5},         {L"  -12.5e3 ", true, -12500.0}, {L"+7", true, 7.0},
        {L"\t 42", true, 42.0},        {L".5", true, 0.5},              {L"5.", true, 5.0},
        {L"007", true, 7.0},           {L"-0", true, 0.0},              {L"5427520.125", true, 5427520.125},
        // What a person mistypes: a second point, a sign between digits, a
        // unit, a decimal comma, a thousands mark, a second sign.
        {L"1.2.3", false, 0},          {L"1-2", false, 0},              {L"12.5ft", false, 0},
        {L".5m", false, 0},            {L"-0.25x", false, 0},           {L"1,5", false, 0},
        {L"1 234.5", false, 0},        {L"+-3", false, 0},              {L"--3", false, 0},
        // No number at all.
        {L"", false, 0},               {L"-", false, 0},                {L".", false, 0},
        {L"abc", false, 0},            {L"e3", false, 0},               {L"1e", false, 0},
    };
    for (const Case& c : cases) {
        double value = kUntouched;
        EXPECT_EQ(CSurveyUtility::ParseNumber(c.text, &value), c.read) << CString(c.text).ToUtf8();
        // Refused rows are compared with kUntouched, not with their 0. For "-0" the sign is not
        // checked, since -0.0 and 0.0 compare equal.
        EXPECT_DOUBLE_EQ(value, c.read ? c.value : kUntouched) << CString(c.text).ToUtf8();
    }

    // A field that takes no exponent or no negative refuses them.
    struct FormCase {
        const wchar_t* text;
        // Members not named in a row's initializer keep the form's defaults. Refusing negatives
        // still lets a plus sign through, as "+2.5" shows.
        kv::number::Form form;
        bool read;
    } forms[] = {
        {L"1e3", {.exponent = false}, false},
        {L"1000", {.exponent = false}, true},
        {L"-2.5", {.negative = false}, false},
        {L"+2.5", {.negative = false}, true},
    };
    for (const FormCase& c : forms) {
        double value = kUntouched;
        EXPECT_EQ(CSurveyUtility::ParseNumber(c.text, &value, c.form), c.read) << CString(c.text).ToUtf8();
    }
}

TEST(SurveyUtilityText, AnsiBytes) {
    char buffer[16];
    // The filler makes a write past the limit visible.
    std::memset(buffer, 'x', sizeof buffer);
    // The limit includes the terminator: 5 leaves room for four digits and the zero, and buffer[5]
    // keeps its filler.
    CSurveyUtility::ToAnsi(L"0123456789", buffer, 5);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(buffer[5], 'x');
    // A limit of 0 means none: ten digits and the terminator take 11 of the 16 bytes, so the
    // caller must provide the room.
    CSurveyUtility::ToAnsi(L"0123456789", buffer, 0);
    EXPECT_STREQ(buffer, "0123456789");
    CSurveyUtility::ToAnsi(L"ab", buffer, 5);
    EXPECT_STREQ(buffer, "ab");
    CSurveyUtility::ToAnsi(L"\u00b0\u20ac", buffer, 0);
    // Without the cast, a signed char would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xB0);
    EXPECT_EQ(static_cast<unsigned char>(buffer[1]), 0xAC);  // low 8 bits

    const char bytes[] = {'\xB0', 'A', 0, 'B'};
    CString text;
    // Length 0 reads up to the zero byte, giving two characters; length 4 reads through it and
    // reaches the B.
    CSurveyUtility::FromAnsi(bytes, text, 0);
    EXPECT_EQ(text, CString(L"\u00b0A"));
    CSurveyUtility::FromAnsi(bytes, text, 4);
    EXPECT_EQ(text.GetLength(), 4);
    EXPECT_EQ(text[3], L'B');
    EXPECT_EQ(CSurveyUtility::AnsiToString(bytes, 1), CString(L"\u00b0"));
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/kv_find_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    CString Path(const std::string& rest) const { return CString::FromUtf8(root + "/" + rest); }
    std::string root;
};

TEST_F(TempFolder, FindFolderAndFile) {
    fs::create_directory(root + "/Projects");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // search.
    std::ofstream(root + "/Projects/Job1.csv") << "x";
    fs::create_directory(root + "/Projects/ResFolder.dll");

    CSurveyUtility u;
    // Case is ignored in the match, and the found path carries the spelling on disk.
    EXPECT_EQ(u.FindFolder(Path("PROJECTS/")), 1);
    EXPECT_EQ(u.GetFoundFolder(), Path("Projects/"));
    EXPECT_EQ(u.FindFolder(Path("Projects\\")), 1);
    // A file is no folder, and the failed search also empties the path found before.
    EXPECT_EQ(u.FindFolder(Path("Projects/Job1.csv")), 0);
    EXPECT_TRUE(u.GetFoundFolder().IsEmpty());
    EXPECT_EQ(u.FindFolder(Path("Missing")), 0);
    EXPECT_EQ(u.FindFolder(L""), 0);

    EXPECT_EQ(u.FindFile(Path("projects/*.CSV")), 1);
    // Only the file name takes its spelling from disk; the folder part stays as it was asked for.
    EXPECT_EQ(u.GetFoundFile(), Path("projects/Job1.csv"));
    EXPECT_EQ(u.FindFile(Path("Projects/Res*.dll")), 0);  // only a folder matches
    EXPECT_TRUE(u.GetFoundFile().IsEmpty());
    EXPECT_EQ(u.FindFile(L""), 0);
}

TEST(SurveyUtilityPlane, CircleThroughThreePoints) {
    double x = 0, y = 0;
    // The result is the centre of the circle: for (0,0), (2,0) and (0,2) the bisectors x = 1 and y
    // = 1 meet at (1,1).
    EXPECT_EQ(CSurveyUtility::IntersectLines(0, 0, 2, 0, 0, 2, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    // A second method: equal distances to the three points.
    EXPECT_EQ(CSurveyUtility::IntersectLines(3, 7, -4, 1, 10, -2, &x, &y), 1);
    const double r1 = std::hypot(x - 3, y - 7), r2 = std::hypot(x + 4, y - 1), r3 = std::hypot(x - 10, y + 2);
    EXPECT_NEAR(r1, r2, 1e-9);
    EXPECT_NEAR(r1, r3, 1e-9);
    // Three points in a row have parallel bisectors, hence no centre.
    EXPECT_EQ(CSurveyUtility::IntersectLines(0, 0, 1, 1, 2, 2, &x, &y), 0);
}

TEST(SurveyUtilityPlane, TwoLines) {
    double x = 0, y = 0;
    EXPECT_EQ(CSurveyUtility::LineLineIntersect(0, 0, 2, 2, 0, 2, 2, 0, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    // Both lines run in direction (2,2), so they never meet.
    EXPECT_EQ(CSurveyUtility::LineLineIntersect(0, 0, 2, 2, 0, 1, 2, 3, &x, &y), 0);
    EXPECT_EQ(CSurveyUtility::LineLineIntersect(0, 0, 2, 2, 0, 2, 2, 0, nullptr, &y), 0);
}

TEST(SurveyUtilityPlane, LineAndCircle) {
    struct Case {
        double x1, y1, x2, y2, cx, cy, r;
        int result;
        // Order matters: the first point lies further along from point 1 to point 2. Going up x =
        // 10 through a circle of radius 2 around (10,10) gives y = 12, then 8. Radius 0 on the
        // line gives the centre twice.
        double xa, ya, xb, yb;
    } cases[] = {
        {-5, 0, 5, 0, 0, 0, 1, 1, 1, 0, -1, 0},
        {-5, 0, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {-5, 2, 5, 2, 0, 0, 1, 0, 0, 0, 0, 0},
        {0, -5, 0, 5, 10, 10, 2, 0, 0, 0, 0, 0},
        {10, 5, 10, 15, 10, 10, 2, 1, 10, 12, 10, 8},
        {3, 3, 3, 3, 0, 0, 5, 0, 0, 0, 0, 0},  // one point twice: no line
    };
    for (const Case& c : cases) {
        double xa = 0, ya = 0, xb = 0, yb = 0;
        EXPECT_EQ(CSurveyUtility::LineCircleIntersect(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, &xa, &ya, &xb, &yb),
                  c.result);
        if (c.result) {
            EXPECT_NEAR(xa, c.xa, 1e-12);
            EXPECT_NEAR(ya, c.ya, 1e-12);
            EXPECT_NEAR(xb, c.xb, 1e-12);
            EXPECT_NEAR(yb, c.yb, 1e-12);
        }
    }
}

TEST(SurveyUtilityHandheld, PlatformTexts) {
    EXPECT_EQ(CSurveyUtility::IsPs236Platform(L"", L"PS236"), 1);
    EXPECT_EQ(CSurveyUtility::IsPs236Platform(L"Maker PS236 Inc", L""), 1);
    // The two texts are not joined before the search, so "ps23" and "6" do not match.
    EXPECT_EQ(CSurveyUtility::IsPs236Platform(L"ps23", L"6"), 0);
    EXPECT_EQ(CSurveyUtility::IsJuniperPlatform(L"Juniper Systems", L""), 1);
    EXPECT_EQ(CSurveyUtility::IsJuniperPlatform(L"", L"Archer Field PC"), 1);
    EXPECT_EQ(CSurveyUtility::IsJuniperPlatform(L"archer", L"juniper"), 0);
    CSurveyUtility u;
    u.DetectHandheldType();
    EXPECT_EQ(u.GetHandheldType(), 0);
}

}  // namespace
