// The program's geometry elements on their own: lines (points, elevations,
// bearings, end points), clothoid spirals against published tangents, their
// drawn polylines, curves' middle points, chains of job points, and geometry
// groups built from figures and copied.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../../nvtools/support/TempDir.h"
#include "AlignmentFixture.h"
#include "ProjectTestApp.h"
#include "app/project/ChainKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "ui/SegmentPnt.h"

using namespace fixture;

// Places elements at simple coordinates, runs one calculation and compares the result with values
// worked out by hand or published. Lines are mostly built directly, while spirals, curves and
// groups come from a Built whose alignment starts at station 0. Directions are degrees clockwise
// from north, and a positive offset lies to the right of the heading. Chains adds job points in a
// database, because a ChainKV is given only names and needs the active points to find their
// coordinates.
class DesignElements : public ::testing::Test {
protected:
    ProjectTestApp app;
};

TEST_F(DesignElements, LinePointsElevationsAndEnds)
{
    LineKV line(nullptr);
    // The line runs east and climbs 10 over 100, so at distance 25 the elevation is 10 + 10 * 25 /
    // 100 = 12.5. With this heading, right is south: offset 3 gives northing -3. Distances -10 and
    // 150 lie beyond the ends and carry on the same slope, to 9 and 25.
    line.SetFromPoints(Pnt(0, 0, 10), Pnt(100, 0, 20));
    EXPECT_DOUBLE_EQ(line.getStaStart(), 0.0);
    struct Case {
        double d, o, e, n, z;
    } cases[] = {
        {25, 0, 25, 0, 12.5}, {0, 3, 0, -3, 10}, {-10, -2, -10, 2, 9}, {150, 1, 150, -1, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Pnt p;
        ASSERT_EQ(line.getPntAtDistanceOffset(&p, c.d, c.o), 1);
        EXPECT_NEAR(p.easting, c.e, 1e-9);
        EXPECT_NEAR(p.northing, c.n, 1e-9);
        EXPECT_NEAR(p.elevation, c.z, 1e-9);
        double d = 0, o = 0;
        // The point just found is put through the inverse, which must give back the distance and
        // offset, beyond the ends too.
        ASSERT_EQ(line.getDistanceOffsetAtPnt(d, o, p.easting, p.northing), 1);
        EXPECT_NEAR(d, c.d, 1e-9);
        EXPECT_NEAR(o, c.o, 1e-9);
    }
    // A line that was given no points has nothing to measure along, so both calls return 0.
    LineKV bare(nullptr);
    Pnt p;
    double d = 0, o = 0;
    EXPECT_EQ(bare.getPntAtDistanceOffset(&p, 1, 0), 0);
    EXPECT_EQ(bare.getDistanceOffsetAtPnt(d, o, 1, 1), 0);
}

TEST_F(DesignElements, LineMeetsABearingWithinItsEnds)
{
    LineKV line(nullptr);
    line.SetFromPoints(Pnt(0, 0, 0), Pnt(100, 0, 0));
    struct Case {
        // Easting of a point 10 south of the line, from which the bearing runs due north. 0.00004
        // past the end still counts as a hit, while 0.001 past either end does not.
        double e;
        int result;
    } cases[] = {{50, 1}, {100.00004, 1}, {100.001, 0}, {-0.001, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        const Pnt from(c.e, -10, 0);
        Pnt x, second;
        EXPECT_EQ(line.IntersectBearing(&from, 0.0, &x, &second), c.result);
        if (c.result) {
            EXPECT_NEAR(x.easting, c.e, 1e-9);
            EXPECT_NEAR(x.northing, 0.0, 1e-9);
        }
    }
    // Parallel: no intersection.
    Pnt x, second;
    const Pnt from(0, -10, 0);
    EXPECT_EQ(line.IntersectBearing(&from, 90.0, &x, &second), 0);
}

TEST_F(DesignElements, LineEndFromStartDirectionAndLength)
{
    LineKV line(nullptr);
    line.SetFromPoints(Pnt(5, 5, 1), Pnt(6, 5, 2));
    // The points gave a length of 1. Only CalcEndPoint moves the end to match the new length: 5 +
    // 10 = 15 east.
    line.setLength(10.0);
    line.setDir(90.0);
    line.CalcEndPoint();
    EXPECT_NEAR(line.getEnd()->getEasting(), 15.0, 1e-9);
    EXPECT_NEAR(line.getEnd()->getNorthing(), 5.0, 1e-9);
    EXPECT_NEAR(line.getEnd()->getElevation(), 2.0, 1e-12);  // kept

    // A new start and direction carry the line with its length.
    Start moved;
    moved.setEasting(100.0);
    moved.setNorthing(200.0);
    // The last argument tells whether the direction counts. From (100, 200) heading south, the
    // length of 10 puts the end at (100, 190).
    line.SetStartAndDirection(&moved, 180.0, 1);
    EXPECT_NEAR(line.getEnd()->getEasting(), 100.0, 1e-9);
    EXPECT_NEAR(line.getEnd()->getNorthing(), 190.0, 1e-9);
    // Without a direction flag the direction stays.
    line.SetStartAndDirection(nullptr, 45.0, 0);
    EXPECT_NEAR(line.getDir(), 180.0, 1e-12);

    SegmentPnt* nodes = line.ToSegmentPoints();
    ASSERT_NE(nodes, nullptr);
    ASSERT_NE(nodes->next, nullptr);
    EXPECT_NEAR(nodes->pnt.easting, 100.0, 1e-9);
    EXPECT_NEAR(nodes->next->pnt.northing, 190.0, 1e-9);
    EXPECT_EQ(nodes->next->next, nullptr);
    // The caller owns the nodes. The second goes first, since its pointer is read from the first.
    delete nodes->next;
    delete nodes;
}

// The clothoids of a public alignment test file: length, end radius, long
// and short tangent (metres), typed in from the file.
TEST_F(DesignElements, ClothoidTangentsOfThePublicAlignment)
{
    struct Case {
        double L, R, tanLong, tanShort;
    } cases[] = {
        {9.000000, 25.0, 6.01021454, 3.00928815},   {10.227273, 22.0, 6.83757767, 3.42673047},
        {18.181818, 22.0, 12.23143001, 6.16092965}, {40.500000, 50.0, 27.23568170, 13.71451383},
        {32.000000, 50.0, 21.44889462, 10.77180114}, {41.666667, 60.0, 27.95524996, 14.05036972},
    };
    for (const Case& c : cases) {
        for (bool entry : {true, false}) {
            for (int rot : {EnumClockwise::cw, EnumClockwise::ccw}) {
                SCOPED_TRACE(testing::Message() << c.L << (entry ? " in " : " out ") << rot);
                Built b(0.0);
                const Pnt start(1000, 5000, 0);
                SpiralKV* s = b.AddSpiral(start, 30.0, c.L, c.R, entry, rot);
                Pnt pi, end;
                s->getPI()->getPnt(pi);
                end = EndOf(s);
                // The long tangent lies on the straight side.
                const double atStart = dist(&start, &pi, 0), atEnd = dist(&pi, &end, 0);
                EXPECT_NEAR(entry ? atStart : atEnd, c.tanLong, 1e-6);
                EXPECT_NEAR(entry ? atEnd : atStart, c.tanShort, 1e-6);
                // The end tangent has turned by L / 2R.
                const double turn = c.L / (2 * c.R) / kRad;
                EXPECT_NEAR(s->getDirEnd(), rot == EnumClockwise::cw ? 30.0 + turn : 30.0 - turn, 1e-9);
            }
        }
    }
}

TEST_F(DesignElements, PublishedSpiralTangents)
{
    // Rc 300 ft, Ls 200 ft: long tangent 134.12, short 67.38 (to 0.01 ft).
    Built b(0.0);
    SpiralKV* s = b.AddSpiral(Pnt(0, 0, 0), 0.0, 200.0, 300.0, true, EnumClockwise::cw);
    Pnt pi, end = EndOf(s), start(0, 0, 0);
    s->getPI()->getPnt(pi);
    // The tolerance is a little over half of the last published digit, so a value that rounds to
    // the printed one passes.
    EXPECT_NEAR(dist(&start, &pi, 0), 134.12, 0.006);
    EXPECT_NEAR(dist(&pi, &end, 0), 67.38, 0.006);
    EXPECT_NEAR(end.northing, 197.79, 0.006);
    EXPECT_NEAR(end.easting, 22.05, 0.006);
}

TEST_F(DesignElements, SpiralPolylineFromTheSeries)
{
    Built b(0.0);
    SpiralKV* in = b.AddSpiral(Pnt(0, 0, 0), 0.0, 60.0, 200.0, true, EnumClockwise::cw);
    // Starts where the first spiral ends and in its direction, with the same radius of 200, so
    // that the two meet smoothly and lead back to a straight.
    SpiralKV* out = b.AddSpiral(EndOf(in), in->getDirEnd(), 60.0, 200.0, false, EnumClockwise::cw);
    for (SpiralKV* s : {in, out}) {
        const std::vector<Pnt> line = s->SeriesPolyline(8);
        ASSERT_EQ(line.size(), 9u);  // two ends and seven vertices between
        // Every vertex lies on the spiral.
        for (const Pnt& v : line) {
            double d = 0, o = 0;
            ASSERT_EQ(s->getDistanceOffsetAtPnt(d, o, v.easting, v.northing), 1);
            EXPECT_NEAR(o, 0.0, 1e-6);
        }
        // From the tangent end.
        const Pnt tangentEnd = s == in ? Pnt(0, 0, 0) : EndOf(out);
        EXPECT_NEAR(line.front().easting, tangentEnd.easting, 1e-9);
        EXPECT_NEAR(line.front().northing, tangentEnd.northing, 1e-9);
    }
    out->setRadiusStartInfinite(true);  // both ends straight
    EXPECT_TRUE(out->SeriesPolyline(8).empty());
}

TEST_F(DesignElements, CurveMiddlePoint)
{
    for (int rot : {EnumClockwise::cw, EnumClockwise::ccw}) {
        SCOPED_TRACE(rot);
        Built b(0.0);
        // A quarter circle of radius 50 that leaves northwards. Its middle lies 45 degrees round,
        // about 14.645 to the side and 35.355 north.
        CurveKV* c = b.AddCurve(Pnt(0, 0, 0), 0.0, 50.0, 50.0 * kPi / 2, rot);
        Pnt s, m, e;
        ASSERT_TRUE(c->MiddlePoint(s, m, e));
        const double side = rot == EnumClockwise::cw ? 1.0 : -1.0;
        EXPECT_NEAR(m.easting, side * (50.0 - 50.0 * std::cos(kPi / 4)), 1e-9);
        EXPECT_NEAR(m.northing, 50.0 * std::sin(kPi / 4), 1e-9);
    }
}

TEST_F(DesignElements, GroupsFromFiguresAndCopies)
{
    // A(0) B(1, centre) C(0) D(0): the minor arc A -> C about B, then C-D.
    SegmentPnt nodes[4];
    // From centre B, A lies west and C north. Clockwise from A to C is a quarter turn, 10 * pi / 2
    // or about 15.708; counter-clockwise it is three quarters, about 47.124. The type of the
    // centre node picks between them.
    const Pnt at[4] = {Pnt(0, 0, 0), Pnt(10, 0, 0), Pnt(10, 10, 0), Pnt(10, 30, 0)};
    const int types[4] = {SegmentPnt::kLine, SegmentPnt::kArc1, SegmentPnt::kLine, SegmentPnt::kLine};
    for (int i = 0; i < 4; ++i) {
        nodes[i].pnt = at[i];
        nodes[i].type = static_cast<std::int16_t>(types[i]);
        nodes[i].next = i < 3 ? &nodes[i + 1] : nullptr;
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
    }
    struct Case {
        int centreType;
        int rot;
        double length;
    } cases[] = {{SegmentPnt::kArc1, EnumClockwise::cw, 10 * kPi / 2},
                 {SegmentPnt::kArc2, EnumClockwise::ccw, 10 * 3 * kPi / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centreType);
        nodes[1].type = static_cast<std::int16_t>(c.centreType);
        Built b(0.0);
        b.group->BuildFromFigure(&nodes[0]);
        // Four nodes give two elements, because A, B and C together make one arc.
        ASSERT_EQ(b.Elements().GetCount(), 2);
        auto* arc = dynamic_cast<CurveKV*>(b.Elements().GetHead());
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->getRot(), c.rot);
        EXPECT_NEAR(arc->getLength(), c.length, 1e-9);
        auto* line = dynamic_cast<LineKV*>(b.Elements().GetTail());
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->getLength(), 20.0, 1e-9);
        // The line starts where the arc ends on the alignment.
        EXPECT_NEAR(line->getStaStart(), c.length, 1e-9);

        // A copy holds elements of the program's classes of its own.
        CoordGeomKV copy(nullptr);
        copy.GeomList().AddTail(new LineKV(&copy));  // replaced and deleted
        copy.CopyFrom(*b.group);
        ASSERT_EQ(copy.GeomList().GetCount(), 2);
        // The copy must own different objects whose parent is the copy, so that neither group
        // depends on the other's elements.
        EXPECT_NE(copy.GeomList().GetHead(), b.Elements().GetHead());
        EXPECT_EQ(copy.GeomList().GetHead()->getParent(), &copy);
        EXPECT_NE(dynamic_cast<CurveKV*>(copy.GeomList().GetHead()), nullptr);
        EXPECT_NEAR(static_cast<CoordGeomType*>(copy.GeomList().GetTail())->getLength(), 20.0, 1e-9);
    }
    // A spline run is passed over.
    nodes[1].type = SegmentPnt::kSpline;
    nodes[2].type = SegmentPnt::kSpline;
    Built b(0.0);
    b.group->BuildFromFigure(&nodes[0]);
    // With both B and C marked as spline, none of the four nodes yields an element, not even a
    // line to D.
    EXPECT_EQ(b.Elements().GetCount(), 0);
}

TEST_F(DesignElements, ArcByCentreTurnsTheShortWayAndASemicircleCounterClockwise)
{
    Built b(0.0);
    // The arguments are start, centre and end. Both ways round are 180 degrees here, so neither is
    // shorter and the tie goes counter-clockwise.
    b.group->AddArc(Pnt(0, 0, 0), Pnt(10, 0, 0), Pnt(20, 0, 0), 0);
    auto* semicircle = dynamic_cast<CurveKV*>(b.Elements().GetTail());
    ASSERT_NE(semicircle, nullptr);
    EXPECT_EQ(semicircle->getRot(), EnumClockwise::ccw);
    // Here the second point lies on the arc. Going from west over north to east is clockwise,
    // about a centre at (10, 0).
    b.group->AddThreePointArc(Pnt(0, 0, 0), Pnt(10, 10, 0), Pnt(20, 0, 0));
    auto* over = dynamic_cast<CurveKV*>(b.Elements().GetTail());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getRot(), EnumClockwise::cw);
    EXPECT_NEAR(over->getCenter()->getEasting(), 10.0, 1e-9);
    // Three points on a line give no arc.
    b.group->AddThreePointArc(Pnt(0, 0, 0), Pnt(5, 0, 0), Pnt(20, 0, 0));
    // Still the two arcs from before: the failed call adds no element.
    EXPECT_EQ(b.Elements().GetCount(), 2);
}

class Chains : public DesignElements {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        group = new CgPointsKV(&TheLXDoc());
        ASSERT_EQ(group->OpenDatabase(CString::FromUtf8(dir.file("Chain.dbf"))), 1);
        // ChainKV looks its names up in the active points, so the group must be set before a chain
        // is read.
        TheLXDoc().SetActivePoints(group);
        Add(L"A", 0, 0, 0);
        Add(L"B", 10, 10, 2);  // middle of the arc A-B-C
        Add(L"C", 20, 0, 0);
        Add(L"D", 20, -30, 0);
    }
    void TearDown() override
    {
        // The document lets go of the group before it is deleted, or it would be left with
        // pointers to freed memory.
        TheLXDoc().SetActivePoints(nullptr);
        TheLXDoc().SetCurrentPoints(nullptr);
        delete group;
    }
    void Add(const wchar_t* name, double e, double n, int geometry)
    {
        auto* p = new CgPointKV(group);
        p->setName(name);
        p->setEasting(e);
        p->setNorthing(n);
        p->setElevation(0.0);
        if (geometry)
            p->setPointGeometry(geometry);
        ASSERT_EQ(group->StorePoint(p), 1);
    }
    TempDir dir;
    CgPointsKV* group = nullptr;
};

TEST_F(Chains, ArcThenLine)
{
    ChainKV chain(nullptr);
    // Runs of spaces, also at the ends, separate names without making empty ones.
    chain.OnEndElement(L"  A B   C D  ");
    ASSERT_EQ(chain.getList().GetCount(), 4);
    EXPECT_EQ(chain.getList().GetHead(), CString(L"A"));
    const double arc = 10.0 * kPi;  // half circle of radius 10
    EXPECT_NEAR(chain.getLength(), arc + 30.0, 1e-9);
    const std::vector<ChainKV::Segment> walk = chain.Walk();
    // A, B and C form one arc segment because B is marked as an arc's middle; C to D is the
    // second.
    ASSERT_EQ(walk.size(), 2u);
    EXPECT_TRUE(walk[0].arc);
    EXPECT_FALSE(walk[1].arc);

    Pnt p;
    ASSERT_EQ(chain.getPntAtDistanceOffset(&p, arc + 1.0, 0.0), 1);
    EXPECT_NEAR(p.easting, 20.0, 1e-9);
    EXPECT_NEAR(p.northing, -1.0, 1e-9);
    // A chain does not carry on past its end as a LineKV does: 0.002 beyond is refused.
    EXPECT_EQ(chain.getPntAtDistanceOffset(&p, arc + 30.002, 0.0), 0);
    double d = 0, o = 0;
    // The point is 12 south of C and 2 west of the line from C to D, hence the arc's length plus
    // 12.
    ASSERT_EQ(chain.getDistanceOffsetAtPnt(d, o, 18.0, -12.0), 1);
    EXPECT_NEAR(d, arc + 12.0, 1e-9);
    EXPECT_NEAR(o, 2.0, 1e-9);  // heading south, west is right
    EXPECT_EQ(chain.AllPointsExist(), 1);
    // This is the direction from A to B, not the tangent of the arc, which leaves A due north.
    EXPECT_NEAR(chain.StartDirection(), 45.0, 1e-9);
    EXPECT_NEAR(chain.EndDirection(), 180.0, 1e-9);
    ASSERT_NE(chain.UpdateEnd(), nullptr);
    EXPECT_EQ(chain.getEnd()->getPntRef(), CString(L"D"));
}

TEST_F(Chains, MissingAndTrailingPoints)
{
    ChainKV bridged(nullptr);
    bridged.OnEndElement(L"A X D");  // X is not a job point
    // The missing point is skipped and A is joined straight to D, about 36.056 long.
    EXPECT_NEAR(bridged.getLength(), std::hypot(20.0, 30.0), 1e-9);
    EXPECT_EQ(bridged.AllPointsExist(), 0);
    ChainKV endsOnCurve(nullptr);
    endsOnCurve.OnEndElement(L"D C B");  // B marks an arc with no end
    // Only D to C counts, 30 long. B adds nothing, as no point follows to close the arc.
    EXPECT_NEAR(endsOnCurve.getLength(), 30.0, 1e-9);
    ChainKV single(nullptr);
    single.OnEndElement(L"A");
    EXPECT_DOUBLE_EQ(single.getLength(), 0.0);
    EXPECT_DOUBLE_EQ(single.StartDirection(), 0.0);
    EXPECT_DOUBLE_EQ(single.EndDirection(), 0.0);
    // A text far longer than a short buffer is read whole.
    CString text;
    for (int i = 0; i < 5000; ++i)
        text += L"A C ";
    ChainKV longChain(nullptr);
    longChain.OnEndElement(text.GetString());
    // Two names in each of 5000 repeats, and the trailing space adds none.
    EXPECT_EQ(longChain.getList().GetCount(), 10000);
}
