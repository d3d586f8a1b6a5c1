// The tangency repair of an alignment: kinks turned with everything after
// them and reported once, directions compared across north, the setting that
// switches it off, and the element turning on its own.
#include <gtest/gtest.h>

#include "../../nvtools/support/TestApp.h"
#include "AlignmentFixture.h"
#include "../coordsys/CoordsysResources.h"
#include "compute/config.h"

using namespace fixture;

class AlignmentTangency : public WithTestApp {
protected:
    void TearDown() override { config_freeAll(); }
};

TEST_F(AlignmentTangency, AKinkIsTurnedWithEverythingAfterItAndReportedOnce)
{
    Built a(1000.0);
    LineKV* first = a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    // The curve leaves the line 0.5 degrees off its direction.
    CurveKV* curve = a.AddCurve(Pnt(0, 100, 0), 0.5, 100.0, 50.0, EnumClockwise::cw);
    LineKV* last = a.AddLine(EndOf(curve), Along(EndOf(curve), curve->getDirEnd(), 40.0));
    curve->setStaStart(1234.0);  // as it was before the repair
    const double lastDir = last->getDir();

    CString report;
    EXPECT_EQ(a.alignment.CheckTangency(0, &report), 1);
    EXPECT_EQ(report.ToUtf8(), "Curve at 12+34.00 (kink 0.500000)\r\n");
    EXPECT_NEAR(curve->getDirStart(), 0.0, 1e-9);
    EXPECT_NEAR(last->getDir(), lastDir - 0.5, 1e-9);
    EXPECT_NEAR(last->getStart()->getEasting(), EndOf(curve).easting, 1e-9);
    EXPECT_NEAR(last->getStart()->getNorthing(), EndOf(curve).northing, 1e-9);
    EXPECT_NEAR(last->getLength(), 40.0, 1e-9);
    // The start stations follow one another.
    EXPECT_DOUBLE_EQ(first->getStaStart(), 1000.0);
    EXPECT_DOUBLE_EQ(curve->getStaStart(), 1100.0);
    EXPECT_NEAR(last->getStaStart(), 1150.0, 1e-9);

    // Now tangent throughout: nothing more to do.
    EXPECT_EQ(a.alignment.CheckTangency(0, &report), 0);
    EXPECT_TRUE(report.IsEmpty());
}

TEST_F(AlignmentTangency, DirectionsAcrossNorthAndLinesInARowAreTangent)
{
    // 359.9999999 against 0.0 is a tangent joint, not a turn of 360.
    Built a(0.0);
    a.AddLine(Pnt(0, -100, 0), Pnt(0, 0, 0))->setDir(359.9999999);
    CurveKV* curve = a.AddCurve(Pnt(0, 0, 0), 0.0, 100.0, 50.0, EnumClockwise::cw);
    const Pnt end = EndOf(curve);
    CString report;
    EXPECT_EQ(a.alignment.CheckTangency(0, &report), 0);
    EXPECT_NEAR(EndOf(curve).easting, end.easting, 1e-12);

    // Two lines at an angle are never compared.
    Built lines(0.0);
    lines.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    lines.AddLine(Pnt(0, 100, 0), Pnt(100, 100, 0));
    EXPECT_EQ(lines.alignment.CheckTangency(0, &report), 0);
}

TEST_F(AlignmentTangency, SwitchedOffNothingChanges)
{
    config_setItemValue(L"SETTINGS", L"ForceTangential", L"NO");
    Built a(0.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    CurveKV* curve = a.AddCurve(Pnt(0, 100, 0), 3.0, 100.0, 50.0, EnumClockwise::cw);
    curve->setStaStart(7.0);
    CString report;
    EXPECT_EQ(a.alignment.CheckTangency(1, &report), 0);
    EXPECT_NEAR(curve->getDirStart(), 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(curve->getStaStart(), 7.0);
}

TEST_F(AlignmentTangency, TurningElements)
{
    Built a(0.0);
    LineKV* first = a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    LineKV* second = a.AddLine(Pnt(0, 100, 0), Pnt(0, 200, 0));
    // From after the last element: nothing to turn, still done.
    EXPECT_EQ(a.alignment.TurnElementsFrom(second, 10.0, 0, 1), 1);
    EXPECT_NEAR(second->getDir(), 0.0, 1e-12);
    // Everything after the first turns 90 degrees about the joint.
    EXPECT_EQ(a.alignment.TurnElementsFrom(first, 90.0, 0, 1), 1);
    EXPECT_NEAR(second->getEnd()->getEasting(), 100.0, 1e-9);
    EXPECT_NEAR(second->getEnd()->getNorthing(), 100.0, 1e-9);
    LineKV stranger(nullptr);
    EXPECT_EQ(a.alignment.TurnElementsFrom(&stranger, 1.0, 1, 1), 0);
}

TEST_F(AlignmentTangency, ElementsWithoutDirectionsTakeThemFromTheirPoints)
{
    // LandXML leaves a spiral's and a curve's dirStart and dirEnd optional: a
    // designer's file may give only the points (start, PI, centre, end). A
    // tangent road so given has no kink, wherever it lies and whichever way
    // it heads, and nothing is turned.
    for (const Pnt& at : {Pnt(1000, 2000, 0), Pnt(499970, 6000000, 0)}) {
        LSCSL a(at);
        for (SpiralKV* s : {a.s1, a.s2}) {
            s->setDirStart(0.0);
            s->resetValue_DirStart();
            s->setDirEnd(0.0);
            s->resetValue_DirEnd();
        }
        a.c->setDirStart(0.0);
        a.c->resetValue_DirStart();
        a.c->setDirEnd(0.0);
        a.c->resetValue_DirEnd();
        const Pnt end = EndOf(a.l2);
        CString report;
        EXPECT_EQ(a.alignment.CheckTangency(1, &report), 0) << report.ToUtf8();
        EXPECT_TRUE(report.IsEmpty()) << report.ToUtf8();
        EXPECT_NEAR(EndOf(a.l2).easting, end.easting, 1e-9);
        EXPECT_NEAR(EndOf(a.l2).northing, end.northing, 1e-9);
    }
}

TEST_F(AlignmentTangency, AKinkOfAnElementWithoutAStationIsToldWhereItIs)
{
    // staStart is optional too: the joint is named by the station the
    // road's own lengths give it, not by zero or nothing.
    Built a(1000.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    CurveKV* curve = a.AddCurve(Pnt(0, 100, 0), 0.5, 100.0, 50.0, EnumClockwise::cw);
    curve->setStaStart(0.0);
    curve->resetValue_StaStart();
    CString report;
    EXPECT_EQ(a.alignment.CheckTangency(1, &report), 1);
    EXPECT_EQ(report.ToUtf8(), "Curve at 11+00.00 (kink 0.500000)\r\n");
}

TEST_F(AlignmentTangency, TheRoundingOfTheFilesPointsIsNoKink)
{
    // A tangent road at grid coordinates of real size whose points a file
    // gives to four decimals (and to three) and its directions to eight: a
    // line's direction from its rounded points differs from the next
    // element's given one by up to about 1e-4 degrees, which that rounding
    // explains. A kink of a hundredth of a degree is still one, told by its
    // station and angle; the start stations the lengths reach stay.
    for (double decimals : {1e4, 1e3}) {
        SCOPED_TRACE(decimals);
        LSCSL a(Pnt(345678.912345, 6212345.678912, 0));
        const auto round = [&](PointType* p) {
            if (!p)
                return;
            p->setEasting(std::round(p->getEasting() * decimals) / decimals);
            p->setNorthing(std::round(p->getNorthing() * decimals) / decimals);
        };
        const auto eight = [](double v) { return std::round(v * 1e8) / 1e8; };
        double running = 1000.0, exitStation = 0.0;
        for (CoordGeomType* e : std::initializer_list<CoordGeomType*>{a.l1, a.s1, a.c, a.s2, a.l2}) {
            round(e->getStart());
            round(e->getEnd());
            if (e == a.s2)
                exitStation = running;
            if (auto* s = dynamic_cast<SpiralKV*>(e)) {
                round(s->getPI());
                s->setDirStart(eight(s->getDirStart()));
                s->setDirEnd(eight(s->getDirEnd()));
                s->setStaStart(running);
            } else if (auto* c = dynamic_cast<CurveKV*>(e)) {
                round(c->getCenter());
                round(c->getPI());
                c->setDirStart(eight(c->getDirStart()));
                c->setDirEnd(eight(c->getDirEnd()));
                c->setStaStart(running);
            } else if (auto* l = dynamic_cast<LineKV*>(e)) {
                l->resetValue_Dir();
                l->setStaStart(running);
            }
            // A start station as a file rounds it, a little off the sum of
            // the lengths.
            running = std::round((running + e->getLength()) * 1e4) / 1e4 + 0.00004;
        }
        CString report;
        EXPECT_EQ(a.alignment.CheckTangency(1, &report), 0) << report.ToUtf8();
        EXPECT_EQ(a.alignment.CheckTangency(0, &report), 0) << report.ToUtf8();
        EXPECT_DOUBLE_EQ(a.s2->getStaStart(), exitStation);

        a.c->setDirStart(a.c->getDirStart() + 0.01);
        EXPECT_EQ(a.alignment.CheckTangency(1, &report), 1);
        EXPECT_EQ(report.ToUtf8(), "Curve at 11+60.00 (kink 0.010000)\r\n");
    }
}
