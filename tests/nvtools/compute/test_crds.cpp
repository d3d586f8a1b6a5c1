/*
 * Exercises the crds_ functions through a test application object: the distance unit and its
 * conversion factors, look-up of stored points by key, name ranges and the numeric codes. Cases
 * built on the WithTestApp fixture steer the functions by setting app.units or app.points, so that
 * state has to be in place before the call that depends on it. The last two cases need no
 * application, as they only pass a point or compare constants.
 */
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "model/CgPoint.h"
#include "ui/CSvPnts_KVBase.h"

namespace {
// A point store holding the points P1 to P3 under keys 1 to 3; like the
// program's store it finds nothing for keys of 0 or less.
class ThreePointStore : public CSvPnts_KVBase {
public:
    ThreePointStore() {
        for (int i = 0; i < 3; ++i) {
            CString name;
            name.Format(L"P%d", i + 1);
            points_[i].setName(name);
        }
    }
    // Keys count from 1 and the array from 0, so key 3 gives points_[2], while 0, 4 or a negative
    // key gives nullptr. The pointer refers into the store and is valid only as long as the store
    // lives.
    CgPoint* IdLookup(long key) override { return key >= 1 && key <= 3 ? &points_[key - 1] : nullptr; }

private:
    CgPoint points_[3];
};

// Independent definitions: the international foot is exactly 0.3048 m, the
// US survey foot exactly 1200/3937 m.
constexpr double kMetresPer[3] = {0.3048, 1200.0 / 3937.0, 1.0};
}  // namespace

using Crds = WithTestApp;

TEST_F(Crds, UnitComesFromTheApplication) {
    // Before a test sets app.units the answer is -1, which is none of the units 0 to 2 that index
    // kMetresPer.
    EXPECT_EQ(crds_distUnits(), -1);
    app.units = 1;
    EXPECT_EQ(crds_distUnits(), 1);
}

TEST_F(Crds, ConversionsAgreeWithTheUnitDefinitions) {
    for (int job = 0; job <= 2; ++job) {
        app.units = job;
        for (int given = 0; given <= 2; ++given) {
            double d = 100.0;
            crds_convDistUnits(given, &d);
            // The length goes to metres and from there to the job's unit: given 2 and job 0 yields
            // 100 * 1.0 / 0.3048 = 328.08.
            const double expected = 100.0 * kMetresPer[given] / kMetresPer[job];
            // The library's foot-to-survey-foot factor is the rounded 0.999998.
            EXPECT_NEAR(d, expected, 1e-9 * 100.0) << "given " << given << " job " << job;
        }
    }
}

TEST_F(Crds, ConversionFactorsAsTheLibraryGivesThem) {
    struct Case { int given; int job; double expected; };
    const Case cases[] = {
        {2, 0, 328.0839895013123}, {1, 2, 30.480060960121924}, {0, 1, 99.9998},
        {1, 0, 100.00020000040002}, {0, 2, 30.48},              {2, 1, 328.08333333333333},
        {0, 0, 100.0},              {3, 2, 100.0},              {-1, 0, 100.0},
    };
    for (const Case& c : cases) {
        app.units = c.job;
        double d = 100.0;
        crds_convDistUnits(c.given, &d);
        EXPECT_DOUBLE_EQ(d, c.expected) << "given " << c.given << " job " << c.job;
    }
    // A job unit outside 0 to 2 leaves the value as it was, just as the given units 3 and -1 do in
    // the table above.
    for (int job : {-1, 3}) {
        app.units = job;
        double d = 100.0;
        crds_convDistUnits(2, &d);
        EXPECT_DOUBLE_EQ(d, 100.0);
    }
    // A null value pointer has to be accepted; there is nothing to compare, so returning at all is
    // the check.
    crds_convDistUnits(0, nullptr);
}

TEST_F(Crds, SurveyFootRatio) {
    app.units = 1;
    double d = 1.0;
    crds_convDistUnits(0, &d);
    // The two feet differ by 2e-6 of their length, twice this tolerance, so a plain factor of 1.0
    // would fail here.
    EXPECT_NEAR(d, 0.3048 / (1200.0 / 3937.0), 1e-6);
}

TEST_F(Crds, PointLookUpThroughTheStore) {
    const int key2 = 2, key0 = 0, key9 = 9;
    EXPECT_EQ(crds_pntExists(&key2), 0);  // no job open
    ThreePointStore store;
    app.points = &store;
    EXPECT_EQ(crds_pntExists(&key2), 1);
    EXPECT_EQ(crds_pntExists(&key0), 0);
    EXPECT_EQ(crds_pntExists(&key9), 0);
    EXPECT_EQ(crds_pntExists(nullptr), 0);
    EXPECT_EQ(crds_idToStr(&key2), CString(L"P2"));
    EXPECT_TRUE(crds_idToStr(&key0).IsEmpty());
    EXPECT_TRUE(crds_idToStr(&key9).IsEmpty());
    EXPECT_TRUE(crds_idToStr(nullptr).IsEmpty());
}

TEST_F(Crds, NoNameWithoutAJob) {
    const int key = 1;
    EXPECT_TRUE(crds_idToStr(&key).IsEmpty());
}

TEST_F(Crds, NameRangeWithAndWithoutAStore) {
    EXPECT_EQ(crds_nameIsInList(L"5", L"9", L"1"), 1);
    ThreePointStore store;
    app.points = &store;
    EXPECT_EQ(crds_nameIsInList(L"5", L"1", L"9"), 1);
    // Compared character by character, 10 would fall between 1 and 9. The answer 0 shows that the
    // range does not use plain text order.
    EXPECT_EQ(crds_nameIsInList(L"10", L"1", L"9"), 0);
    // Bounds belong to the range, also when the larger one is given first.
    EXPECT_EQ(crds_nameIsInList(L"9", L"9", L"1"), 1);
}

TEST(CrdsPoint, XyDefinedIgnoresTheElevation) {
    Pnt p;
    EXPECT_EQ(crds_xyDefined(&p), 0);
    p.easting = 1000.0;
    EXPECT_EQ(crds_xyDefined(&p), 0);
    p.northing = 2000.0;
    EXPECT_EQ(crds_xyDefined(&p), 1);
    EXPECT_EQ(crds_xyDefined(nullptr), 0);
}

TEST(CrdsCodes, Tables) {
    const int types[] = {crds_typeNull(), crds_typeMonument(), crds_typeControl(), crds_typeSideshot()};
    const int roles[] = {crds_roleNull(),    crds_roleMeas(),       crds_roleTostake(), crds_roleStaked(),
                         crds_roleCalcd(),   crds_roleAssistPnt(),  crds_roleEntered(), crds_roleControl()};
    // The position in each array is the expected code, so crds_typeControl() must be 2 and
    // crds_roleEntered() 6. Reordering the initialisers changes what is tested.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(types[i], i);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(roles[i], i);
    EXPECT_EQ(crds_dtmNull(), 0);
    EXPECT_EQ(crds_dtmDeterminebyfeature(), 1);
}
