// Station and offset along alignments, both ways: lines, curves to the right
// and left, clothoid spirals in and out, and chains of them, against closed
// forms and a numerically integrated clothoid; stations before the start,
// past the end and at the joints; the element look-ups.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../../nvtools/support/TestApp.h"
#include "AlignmentFixture.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "model/StaEquation.h"

using namespace fixture;

namespace {

// The point of the LSCSL alignment at distance d from its start and offset o,
// worked independently of the program's elements.
Pnt Expected(LSCSL& a, double d, double o)
{
    const double R = LSCSL::R, Ls = LSCSL::Ls, Lt = LSCSL::Lt;
    if (d <= Lt)
        return Along(Along(a.start, LSCSL::Dir0, d), LSCSL::Dir0 + 90, o);
    const Pnt ts = Along(a.start, LSCSL::Dir0, Lt);
    if (d <= Lt + Ls) {
        const double l = d - Lt;
        double x, y;
        Clothoid(l, R, Ls, &x, &y);
        const Pnt p = Along(Along(ts, LSCSL::Dir0, x), LSCSL::Dir0 + 90, y);
        const double tangent = LSCSL::Dir0 + l * l / (2 * R * Ls) / kRad;
        return Along(p, tangent + 90, o);
    }
    double xs, ys;
    Clothoid(Ls, R, Ls, &xs, &ys);
    const Pnt sc = Along(Along(ts, LSCSL::Dir0, xs), LSCSL::Dir0 + 90, ys);
    const double dirSC = LSCSL::Dir0 + Ls / (2 * R) / kRad;
    const Pnt centre = Along(sc, dirSC + 90, R);
    if (d <= Lt + Ls + LSCSL::Lc) {
        const double az = dirSC - 90 + (d - Lt - Ls) / R / kRad;
        return Along(centre, az, R - o);
    }
    const double dirCS = dirSC + LSCSL::Lc / R / kRad;
    const double dirST = dirCS + Ls / (2 * R) / kRad;
    const Pnt cs = Along(centre, dirCS - 90, R);
    // The exit spiral seen from its ST: x back along the ST tangent, y to
    // the left of that backward heading.
    const Pnt ST = Along(Along(cs, dirST, xs), dirST - 90, ys);
    const double total = 2 * Ls + LSCSL::Lc + Lt;
    if (d <= total) {
        const double back = total - d;
        double x, y;
        Clothoid(back, R, Ls, &x, &y);
        const Pnt p = Along(Along(ST, dirST + 180, x), dirST + 90, y);
        const double tangent = dirST - back * back / (2 * R * Ls) / kRad;
        return Along(p, tangent + 90, o);
    }
    return Along(Along(ST, dirST, d - total), dirST + 90, o);
}

}  // namespace

class AlignmentStations : public WithTestApp {};

TEST_F(AlignmentStations, LineSpiralCurveSpiralLineAgainstIndependentGeometry)
{
    LSCSL a;
    struct Case {
        double station, offset;
    } cases[] = {
        {1000.0, 0.0},   {1050.0, 5.0},   {1100.0, -3.0},  {1120.0, 0.0},  {1130.0, 7.5},  {1160.0, -2.0},
        {1170.0, 4.0},   {1200.0, -6.0},  {1240.0, 0.0},   {1250.0, 3.0},  {1275.0, -4.5}, {1299.999, 1.0},
        {1300.0, 0.0},   {1350.0, -8.0},  {1400.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "station " << c.station << " offset " << c.offset);
        Pnt got;
        ASSERT_EQ(a.alignment.StaOffsetToPoint(&got, c.station, c.offset, 1), 1);
        const Pnt want = Expected(a, c.station - 1000.0, c.offset);
        EXPECT_NEAR(got.easting, want.easting, 1e-6);
        EXPECT_NEAR(got.northing, want.northing, 1e-6);
    }
}

TEST_F(AlignmentStations, InverseGivesBackStationAndOffset)
{
    LSCSL a;
    for (double station = 1000.0; station <= 1400.0; station += 7.3) {
        for (double offset : {-9.0, -0.5, 0.0, 0.25, 6.0}) {
            SCOPED_TRACE(testing::Message() << "station " << station << " offset " << offset);
            Pnt p;
            ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, station, offset, 1), 1);
            double s = 0, o = 0;
            EXPECT_EQ(a.alignment.PointToStaOffset(&s, &o, p, 1), 1);
            EXPECT_NEAR(s, station, 1e-8);
            EXPECT_NEAR(o, offset, 1e-8);
        }
    }
}

TEST_F(AlignmentStations, RealGridCoordinatesGiveTheSameStationsAndOffsets)
{
    // The one road moved from a small local grid to UTM size (metres) and to
    // state-plane size (US survey feet): a grid coordinate in the millions
    // resolves only about 1e-9, so every search must settle relative to that.
    const Pnt places[] = {Pnt(5000, 5000, 0), Pnt(500000, 6000000, 0), Pnt(6000000, 2000000, 0)};
    // On and beside each element: tangent, entry spiral, curve, exit
    // spiral, tangent, with the joints.
    const struct {
        double station, offset;
    } cases[] = {
        {1050.0, 0.0},  {1050.0, -4.2}, {1100.0, 3.0},  {1110.0, 0.0},  {1125.0, 6.5},  {1145.0, -8.0},
        {1159.9, 0.0},  {1160.0, 2.0},  {1200.0, 0.0},  {1230.0, -5.5}, {1240.0, 1.0},  {1255.0, 0.0},
        {1270.0, 7.0},  {1290.0, -3.3}, {1300.0, 0.0},  {1350.0, 4.4},
    };
    std::vector<double> local;
    for (const Pnt& at : places) {
        LSCSL a(at);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const double station = cases[i].station, offset = cases[i].offset;
            SCOPED_TRACE(testing::Message() << "E " << at.easting << " N " << at.northing << " station "
                                            << station << " offset " << offset);
            const Pnt p = Expected(a, station - 1000.0, offset);
            double s = 0, o = 0;
            ASSERT_EQ(a.alignment.PointToStaOffset(&s, &o, p, 1), 1);
            EXPECT_NEAR(s, station, 1e-3);
            EXPECT_NEAR(o, offset, 1e-3);
            Pnt back;
            ASSERT_EQ(a.alignment.StaOffsetToPoint(&back, station, offset, 1), 1);
            EXPECT_NEAR(back.easting, p.easting, 1e-3);
            EXPECT_NEAR(back.northing, p.northing, 1e-3);
            // The same to the mm as on the small grid.
            if (local.size() < 2 * std::size(cases)) {
                local.push_back(s);
                local.push_back(o);
            } else {
                EXPECT_NEAR(s, local[2 * i], 1e-3);
                EXPECT_NEAR(o, local[2 * i + 1], 1e-3);
            }
        }
    }
}

// A road's design is in grid: its lengths, radii, stations and offsets are
// the file's whatever the job's scale factor, so the stations are
// continuous across every element end and the same in every job. Line 100,
// spirals 60 to R 200, curve 80, line 100, at a grid of real size.
TEST_F(AlignmentStations, TheDesignsStationsWhateverTheScaleFactor)
{
    const struct {
        const char* what;
        double scale;
        Pnt start;
    } jobs[] = {
        {"scale 1", 1.0, Pnt(5000, 5000, 0)},
        {"scale 0.9996, a negative grid", 0.9996, Pnt(512345, -1160653, 0)},
        {"scale 1.000037, 16.5 million", 1.000037, Pnt(2100000, 16500000, 0)},
    };
    const double joints[] = {1100.0, 1160.0, 1240.0, 1300.0};
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.what);
        app.scale = job.scale;
        LSCSL a(job.start);
        EXPECT_NEAR(a.alignment.getLength(), 400.0, 1e-6);
        for (double station = 1000.0; station <= 1400.0; station += 13.7) {
            for (double offset : {-3.5, 0.0, 3.8207}) {
                SCOPED_TRACE(testing::Message() << "station " << station << " offset " << offset);
                const Pnt want = Expected(a, station - 1000.0, offset);
                Pnt got;
                ASSERT_EQ(a.alignment.StaOffsetToPoint(&got, station, offset, 1), 1);
                EXPECT_NEAR(got.easting, want.easting, 1e-4);
                EXPECT_NEAR(got.northing, want.northing, 1e-4);
                double s = 0, o = 0;
                ASSERT_EQ(a.alignment.PointToStaOffset(&s, &o, want, 1), 1);
                EXPECT_NEAR(s, station, 1e-4);
                EXPECT_NEAR(o, offset, 1e-4);
            }
        }
        // Either side of each element end the stations run on.
        for (double joint : joints) {
            SCOPED_TRACE(testing::Message() << "joint " << joint);
            for (double step : {-0.003, 0.0, 0.003}) {
                double s = 0, o = 0;
                ASSERT_EQ(a.alignment.PointToStaOffset(&s, &o, Expected(a, joint + step - 1000.0, 0.0), 1), 1);
                EXPECT_NEAR(s, joint + step, 1e-4);
            }
        }
    }
    app.scale = 1.0;
}

TEST_F(AlignmentStations, SpiralEndsMeetTheClosedFormAndTheCurveIsTangent)
{
    LSCSL a;
    // The SC from the integrated clothoid, and the tangent turned by L/2R.
    const Pnt sc = Expected(a, LSCSL::Lt + LSCSL::Ls, 0.0);
    EXPECT_NEAR(EndOf(a.s1).easting, sc.easting, 1e-6);
    EXPECT_NEAR(EndOf(a.s1).northing, sc.northing, 1e-6);
    EXPECT_NEAR(a.s1->getDirEnd(), LSCSL::Dir0 + LSCSL::Ls / (2 * LSCSL::R) / kRad, 1e-9);
    EXPECT_NEAR(a.c->getDirStart(), a.s1->getDirEnd(), 1e-9);
    EXPECT_NEAR(a.s2->getDirStart(), a.c->getDirEnd(), 1e-9);
    const Pnt st = Expected(a, 2 * LSCSL::Ls + LSCSL::Lc + LSCSL::Lt, 0.0);
    EXPECT_NEAR(EndOf(a.s2).easting, st.easting, 1e-6);
    EXPECT_NEAR(EndOf(a.s2).northing, st.northing, 1e-6);
}

TEST_F(AlignmentStations, BeforeTheStartAndPastTheEnd)
{
    LSCSL a;
    Pnt p;
    // 5 before the start: on the first line's backward extension.
    ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, 995.0, 2.0, 0), 1);
    const Pnt want = Along(Along(a.start, LSCSL::Dir0, -5.0), LSCSL::Dir0 + 90, 2.0);
    EXPECT_NEAR(p.easting, want.easting, 1e-9);
    EXPECT_NEAR(p.northing, want.northing, 1e-9);
    EXPECT_EQ(a.alignment.StaOffsetToPoint(&p, 995.0, 2.0, 1), 0);
    // 10 past the end: on the last line's forward extension.
    ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, 1410.0, -1.0, 0), 1);
    const Pnt past = Expected(a, 410.0, -1.0);
    EXPECT_NEAR(p.easting, past.easting, 1e-6);
    EXPECT_NEAR(p.northing, past.northing, 1e-6);
    EXPECT_EQ(a.alignment.StaOffsetToPoint(&p, 1410.0, -1.0, 1), 0);

    // Back again: a line extends with insideOnly 0 only.
    double s = 0, o = 0;
    const Pnt before = Along(a.start, LSCSL::Dir0 + 180, 5.0);
    ASSERT_EQ(a.alignment.PointToStaOffset(&s, &o, before, 0), 1);
    EXPECT_NEAR(s, 995.0, 1e-9);
    EXPECT_NEAR(o, 0.0, 1e-9);
    EXPECT_EQ(a.alignment.PointToStaOffset(&s, &o, before, 1), 0);
    EXPECT_EQ(s, UNSET_VALUE);
    EXPECT_EQ(o, UNSET_VALUE);
    ASSERT_EQ(a.alignment.PointToStaOffset(&s, &o, past, 0), 1);
    EXPECT_NEAR(s, 1410.0, 1e-8);
    EXPECT_NEAR(o, -1.0, 1e-8);
}

TEST_F(AlignmentStations, AJointIsOnTheEarlierElement)
{
    // Two lines meeting at a right angle: an offset at the joint station is
    // square to the first line.
    Built a(0.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    a.AddLine(Pnt(0, 100, 0), Pnt(100, 100, 0));
    Pnt p;
    ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, 100.0, 10.0, 1), 1);
    EXPECT_NEAR(p.easting, 10.0, 1e-9);
    EXPECT_NEAR(p.northing, 100.0, 1e-9);
    ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, 100.000001, 10.0, 1), 1);
    EXPECT_NEAR(p.northing, 90.0, 1e-5);
    EXPECT_EQ(a.alignment.ElementIndexAt(100.0), 0);
    EXPECT_EQ(a.alignment.ElementIndexAt(100.0005), 0);
    EXPECT_EQ(a.alignment.ElementIndexAt(100.002), 1);
}

TEST_F(AlignmentStations, CurvesLeftAndRight)
{
    // A quarter circle of radius 50 each way from (0, 0) heading north.
    struct Case {
        int rot;
        double side;  // +1 right, -1 left
    } cases[] = {{EnumClockwise::cw, 1.0}, {EnumClockwise::ccw, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rot);
        Built a(0.0);
        a.AddCurve(Pnt(0, 0, 0), 0.0, 50.0, 50.0 * kPi / 2, c.rot);
        const Pnt centre(c.side * 50.0, 0, 0);
        for (double d : {0.0, 10.0, 39.27, 78.5}) {
            for (double o : {-4.0, 0.0, 3.0}) {
                Pnt p;
                ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, d, o, 1), 1);
                const double phi = d / 50.0;  // angle turned
                // Distance from the centre: less on the inside of the turn.
                const double r = 50.0 - c.side * o;
                EXPECT_NEAR(p.easting, centre.easting - c.side * r * std::cos(phi), 1e-9);
                EXPECT_NEAR(p.northing, r * std::sin(phi), 1e-9);
                double s = 0, off = 0;
                ASSERT_EQ(a.alignment.PointToStaOffset(&s, &off, p, 1), 1);
                EXPECT_NEAR(s, d, 1e-8);
                EXPECT_NEAR(off, o, 1e-8);
            }
        }
        // Beyond the end of a final curve nothing, even with insideOnly 0.
        const Pnt beyond(centre.easting - c.side * 50.0 * std::cos(kPi / 2 + 0.2),
                         50.0 * std::sin(kPi / 2 + 0.2), 0);
        double s = 0, o = 0;
        EXPECT_EQ(a.alignment.PointToStaOffset(&s, &o, beyond, 0), 0);
    }
}

TEST_F(AlignmentStations, SmallestOffsetWinsUnlessFartherFromTheNearStation)
{
    // A U: north 100, east 20, south 100.
    Built a(0.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    a.AddLine(Pnt(0, 100, 0), Pnt(20, 100, 0));
    a.AddLine(Pnt(20, 100, 0), Pnt(20, 0, 0));
    struct Case {
        double e, n;
        const double* nearStation;
        double station, offset;
    };
    const double near50 = 50.0;
    const Case cases[] = {
        {10, 50, nullptr, 50.0, 10.0},   // equal offsets: the earlier line
        {8, 50, nullptr, 50.0, 8.0},     //
        {12, 50, nullptr, 170.0, 8.0},   // the third line is nearer
        {12, 50, &near50, 50.0, 12.0},   // but farther from the near station
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e << " " << c.n);
        double s = 0, o = 0;
        ASSERT_EQ(a.alignment.PointToStaOffset(&s, &o, Pnt(c.e, c.n, 0), 1, c.nearStation), 1);
        EXPECT_NEAR(s, c.station, 1e-9);
        EXPECT_NEAR(o, c.offset, 1e-9);
    }
    // Either output may be left out.
    EXPECT_EQ(a.alignment.PointToStaOffset(nullptr, nullptr, Pnt(5, 5, 0), 1), 1);
}

TEST_F(AlignmentStations, ElementIndexFarAlongDoesNotDrift)
{
    // A thousand one-metre lines: a station just past an element's start
    // lies in that element, not the one before.
    Built a(0.0);
    for (int i = 0; i < 1000; ++i)
        a.AddLine(Pnt(0, i, 0), Pnt(0, i + 1, 0));
    EXPECT_EQ(a.alignment.ElementIndexAt(0.0), 0);
    EXPECT_EQ(a.alignment.ElementIndexAt(0.00005), 0);
    EXPECT_EQ(a.alignment.ElementIndexAt(500.002), 500);
    EXPECT_EQ(a.alignment.ElementIndexAt(999.5), 999);
    EXPECT_EQ(a.alignment.ElementIndexAt(1000.0008), 999);
    EXPECT_EQ(a.alignment.ElementIndexAt(1000.01), -1);
    EXPECT_DOUBLE_EQ(a.alignment.StationAtElementStart(1), 0.0);
    EXPECT_NEAR(a.alignment.StationAtElementStart(501), 500.0, 1e-9);
    EXPECT_EQ(a.alignment.StationAtElementStart(0), UNSET_VALUE);
    EXPECT_EQ(a.alignment.StationAtElementStart(1001), UNSET_VALUE);
    EXPECT_EQ(a.alignment.ElementAt(999)->getType(), kLandXMLElemLine);
    EXPECT_EQ(a.alignment.ElementAt(1000), nullptr);
}

TEST_F(AlignmentStations, StationEquationsAndTheNormal)
{
    Built a(100.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 200, 0));
    // Station 150 (50 along) is followed by 500.
    auto* eq = new StaEquation;
    eq->setStaInternal(150.0);
    eq->setStaAhead(500.0);
    a.alignment.staequation().AddTail(eq);
    Pnt p;
    ASSERT_EQ(a.alignment.StaOffsetToPoint(&p, 510.0, 0.0, 1), 1);
    EXPECT_NEAR(p.northing, 60.0, 1e-9);
    double s = 0;
    ASSERT_EQ(a.alignment.PointToStaOffset(&s, nullptr, Pnt(3, 60, 0), 1), 1);
    EXPECT_NEAR(s, 510.0, 1e-9);
    EXPECT_NEAR(a.alignment.NormalAzimuthAt(120.0), 90.0, 1e-9);
    AlignmentKV empty(nullptr);
    EXPECT_EQ(empty.NormalAzimuthAt(0.0), UNSET_VALUE);
    EXPECT_EQ(empty.StaOffsetToPoint(&p, 0.0, 0.0, 0), 0);
    EXPECT_EQ(empty.ElementIndexAt(0.0), -1);
}

TEST_F(AlignmentStations, CollectionsCountAndFind)
{
    AlignmentsCollectionKV groups;
    EXPECT_EQ(groups.CountAlignments(), 0);
    auto* g1 = new Alignments(nullptr);
    auto* g2 = new Alignments(nullptr);
    groups.SetAt(L"G1", g1);
    groups.SetAt(L"G2", g2);
    auto* a1 = new AlignmentKV(g1);
    a1->InitNew(g1, L"A1");
    auto* a2 = new AlignmentKV(g1);
    a2->InitNew(g1, L"A2");
    auto* a3 = new AlignmentKV(g2);
    a3->InitNew(g2, L"A3");
    EXPECT_EQ(groups.CountAlignments(), 3);
    EXPECT_EQ(a1->getName(), CString(L"A1"));
    EXPECT_EQ(a1->getCoordGeoms().GetCount(), 1);
    EXPECT_EQ(a1->getCoordGeoms().getType(), 66);
    ASSERT_NE(a1->Elements(), nullptr);
    EXPECT_TRUE(a1->Elements()->IsEmpty());
}

TEST_F(AlignmentStations, BearingsMeetTheFirstElementTheyCross)
{
    Built a(0.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    a.AddCurve(Pnt(0, 100, 0), 0.0, 50.0, 50.0 * kPi / 2, EnumClockwise::cw);
    Pnt p1, p2;
    // Across the line.
    ASSERT_EQ(a.alignment.Intersect(Pnt(-10, 40, 0), 90.0, &p1, &p2), 1);
    EXPECT_NEAR(p1.easting, 0.0, 1e-9);
    EXPECT_NEAR(p1.northing, 40.0, 1e-9);
    // Past the line's end: the curve's circle, both points.
    ASSERT_EQ(a.alignment.Intersect(Pnt(25, 200, 0), 180.0, &p1, &p2), 2);
    EXPECT_NEAR(std::hypot(p1.easting - 50.0, p1.northing - 100.0), 50.0, 1e-9);

    EXPECT_EQ(a.alignment.HasValidStart(), 0);  // no start point yet
    auto* start = new Start;
    start->setEasting(0.0);
    start->setNorthing(0.0);
    a.alignment.setStart(start);
    EXPECT_EQ(a.alignment.HasValidStart(), 1);
    a.alignment.resetValue_StaStart();
    EXPECT_EQ(a.alignment.HasValidStart(), 0);
}
