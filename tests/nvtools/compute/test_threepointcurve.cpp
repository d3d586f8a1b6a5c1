#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/tsc3ptc.h"
#include "core/msgbox.h"

class ThreePointCurve : public WithTestApp {
protected:
    void SetUp() override { kv::msgbox::clear(); }
    void TearDown() override { kv::msgbox::clear(); }

    struct Info {
        double radius = -1, length = -1;
        int dir = 9, isLong = 9;
    };
    static Info info() {
        Info i;
        EXPECT_EQ(c3ptc_getCurveInfo(&i.radius, &i.length, &i.dir, &i.isLong), 1);
        return i;
    }
};

TEST_F(ThreePointCurve, ArcsOfKnownCircles) {
    struct Case {
        Pnt pc, poc, pt;
        double ce, cn, radius, length;
        int dir, isLong;
    } cases[] = {
        // quarter circle turning right
        {{0, 10, 0}, {7.0710678, 7.0710678, 0}, {10, 0, 0}, 0, 0, 10, 15.707963, 1, 0},
        // the same taken the other way
        {{10, 0, 0}, {7.0710678, 7.0710678, 0}, {0, 10, 0}, 0, 0, 10, 15.707963, -1, 0},
        // long arc turning left: 2 x 143.130 deg of a circle of radius 10
        {{-6, 8, 0}, {0, -10, 0}, {6, 8, 0}, 0, 0, 10, 0 /* below */, -1, 1},
        // a circle of radius 25 about (100, 200), 10 deg to 100 deg through 40 deg
        {{100 + 25 * std::sin(10 * M_PI / 180), 200 + 25 * std::cos(10 * M_PI / 180), 0},
         {100 + 25 * std::sin(40 * M_PI / 180), 200 + 25 * std::cos(40 * M_PI / 180), 0},
         {100 + 25 * std::sin(100 * M_PI / 180), 200 + 25 * std::cos(100 * M_PI / 180), 0},
         100, 200, 25, 25 * M_PI / 2, 1, 0},
    };
    // The long arc's central angle: 360 deg less the short 73.74 deg.
    cases[2].length = 10 * (2 * M_PI - 2 * std::atan2(6.0, 8.0));
    for (const auto& c : cases) {
        Pnt centre;
        ASSERT_EQ(tsc3ptc_calc3PntCurve(1, &c.pc, &c.poc, &c.pt, &centre), 1);
        EXPECT_NEAR(centre.easting, c.ce, 1e-6);
        EXPECT_NEAR(centre.northing, c.cn, 1e-6);
        Info i = info();
        EXPECT_NEAR(i.radius, c.radius, 1e-6);
        EXPECT_NEAR(i.length, c.length, 1e-5);
        EXPECT_EQ(i.dir, c.dir);
        EXPECT_EQ(i.isLong, c.isLong);
    }
    EXPECT_TRUE(kv::msgbox::shown().empty());
}

TEST_F(ThreePointCurve, EndOnTheStartMakesAFullCircle) {
    Pnt pc(0, 0, 12), poc(0, 10, 0), pt(0, 0, 0), centre;
    ASSERT_EQ(tsc3ptc_calc3PntCurve(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_NEAR(centre.easting, 0, 1e-9);
    EXPECT_NEAR(centre.northing, 5, 1e-9);
    EXPECT_EQ(centre.elevation, 12.0);
    Info i = info();
    EXPECT_NEAR(i.radius, 5, 1e-9);
    EXPECT_NEAR(i.length, 5 * 6.2831853071796, 1e-9);
    EXPECT_EQ(i.dir, 1);
    EXPECT_EQ(i.isLong, 1);
}

TEST_F(ThreePointCurve, TheCentreTakesTheStartsElevation) {
    Pnt pc(0, 10, 31.5), poc(7.0710678, 7.0710678, 40), pt(10, 0, 50), centre(1, 1, 1);
    ASSERT_EQ(tsc3ptc_calc3PntCurve(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_EQ(centre.elevation, 31.5);
    pc.elevation = UNSET_VALUE;
    ASSERT_EQ(tsc3ptc_calc3PntCurve(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_EQ(centre.elevation, UNSET_VALUE);
}

TEST_F(ThreePointCurve, RefusedPointsWithAndWithoutMessages) {
    struct Case {
        Pnt pc, poc, pt;
        const wchar_t* message;
    } cases[] = {
        {{0, 0, 0}, {5, 0.0005, 0}, {10, 0, 0}, L"3-Pt Arc\nPnts are colinear.\n"},
        {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, L"PC and POC\nARE SAME POINTS\n"},
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, L"POC and PT\nARE SAME POINTS\n"},
    };
    for (const auto& c : cases) {
        for (int show : {1, 0}) {
            kv::msgbox::clear();
            Pnt good0(0, 10, 0), good1(7.0710678, 7.0710678, 0), good2(10, 0, 0), centre;
            ASSERT_EQ(tsc3ptc_calc3PntCurve(0, &good0, &good1, &good2, &centre), 1);
            EXPECT_EQ(tsc3ptc_calc3PntCurve(show, &c.pc, &c.poc, &c.pt, &centre), 0);
            EXPECT_EQ(centre.easting, UNSET_VALUE);
            EXPECT_EQ(centre.northing, UNSET_VALUE);
            EXPECT_EQ(centre.elevation, UNSET_VALUE);
            // The earlier solution is gone.
            double r = -1;
            EXPECT_EQ(c3ptc_getCurveInfo(&r, nullptr, nullptr, nullptr), 0);
            EXPECT_EQ(r, -1);
            auto shown = kv::msgbox::shown();
            if (show) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].text, std::wstring(c.message));
                EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONSTOP);
            } else {
                EXPECT_TRUE(shown.empty());
            }
        }
    }
}

TEST_F(ThreePointCurve, APointWithoutPlanCoordinatesIsRefused) {
    Pnt pc(0, 10, 0), poc(UNSET_VALUE, 7, 0), pt(10, 0, 0), centre;
    EXPECT_EQ(tsc3ptc_calc3PntCurve(0, &pc, &poc, &pt, &centre), 0);
    EXPECT_EQ(centre.easting, UNSET_VALUE);
    Pnt pt2(10, UNSET_VALUE, 0), poc2(7, 7, 0);
    EXPECT_EQ(tsc3ptc_calc3PntCurve(0, &pc, &poc2, &pt2, &centre), 0);
}

TEST_F(ThreePointCurve, TheSolutionOutlivesTheCallersPoints) {
    {
        Pnt* pc = new Pnt(0, 10, 0);
        Pnt* poc = new Pnt(7.0710678, 7.0710678, 0);
        Pnt* pt = new Pnt(10, 0, 0);
        Pnt* centre = new Pnt;
        ASSERT_EQ(tsc3ptc_calc3PntCurve(0, pc, poc, pt, centre), 1);
        // The caller moves its points on, then lets them go.
        pc->SetCoords(500, 500, 0);
        centre->SetCoords(-7, -7, 0);
        delete pc;
        delete poc;
        delete pt;
        delete centre;
    }
    Info i = info();
    EXPECT_NEAR(i.radius, 10, 1e-6);
    EXPECT_NEAR(i.length, 15.707963, 1e-5);
    EXPECT_EQ(i.dir, 1);
}

TEST_F(ThreePointCurve, NoSolutionReportsNothing) {
    Pnt pc(0, 0, 0), same(0, 0, 0), pt(4, 4, 0), centre;
    tsc3ptc_calc3PntCurve(0, &pc, &same, &pt, &centre);
    double r = -1, len = -1;
    int dir = 9, lng = 9;
    EXPECT_EQ(c3ptc_getCurveInfo(&r, &len, &dir, &lng), 0);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(len, -1);
    EXPECT_EQ(dir, 9);
    EXPECT_EQ(lng, 9);
}

TEST_F(ThreePointCurve, RadiusAndLengthAreGroundDistances) {
    app.scale = 0.5;
    Pnt pc(0, 10, 0), poc(7.0710678, 7.0710678, 0), pt(10, 0, 0), centre;
    ASSERT_EQ(tsc3ptc_calc3PntCurve(0, &pc, &poc, &pt, &centre), 1);
    EXPECT_NEAR(centre.easting, 0, 1e-6);
    EXPECT_NEAR(centre.northing, 0, 1e-6);
    Info i = info();
    EXPECT_NEAR(i.radius, 20, 1e-6);
    EXPECT_NEAR(i.length, 2 * 15.707963, 1e-5);
}
