#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "compute/Pnt.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/Spiral.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

// Opens the series and the factorial to the tests.
class OpenSpiral : public Spiral {
public:
    using Spiral::Factorial;
    using Spiral::SpiralStationX;
    using Spiral::SpiralStationY;
    OpenSpiral() : Spiral(nullptr) {}
};

// A clothoid by numerical integration of its heading, independent of the
// series: heading(s) in radians clockwise from north.
struct Reference {
    double n0, e0;
    std::function<double(double)> heading;

    // Composite Simpson over [0, s].
    void at(double s, double offset, double& n, double& e) const {
        const int steps = 4000;
        const double h = s / steps;
        double sn = 0, se = 0;
        for (int i = 0; i <= steps; ++i) {
            const double w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
            const double a = heading(i * h);
            sn += w * std::cos(a);
            se += w * std::sin(a);
        }
        n = n0 + sn * h / 3 + offset * std::cos(heading(s) + M_PI / 2);
        e = e0 + se * h / 3 + offset * std::sin(heading(s) + M_PI / 2);
    }
};

void setPoint(PointType* p, double n, double e) {
    p->setNorthing(n);
    p->setEasting(e);
}

// A spiral ready for method 369 from a start point and direction.
void build(Spiral& s, double n, double e, double dirStart, double length, double radius, bool entry, int rot) {
    s.Init();
    setPoint(s.getStart(), n, e);
    s.setDirStart(dirStart);
    s.setLength(length);
    s.setRot(rot);
    if (entry) {
        s.setRadiusStartInfinite(true);
        s.setRadiusEndInfinite(false);
        s.setRadiusEnd(radius);
    } else {
        s.setRadiusStartInfinite(false);
        s.setRadiusEndInfinite(true);
        s.setRadiusStart(radius);
    }
}

std::string Xml(Spiral& s) {
    return CaptureXml([&](FStream& out) { s.toXml(out); });
}

class SpiralElement : public WithTestApp {};

TEST(SpiralSeries, FactorialAndSeries) {
    EXPECT_EQ(OpenSpiral::Factorial(0), 1.0);
    EXPECT_EQ(OpenSpiral::Factorial(1), 1.0);
    EXPECT_EQ(OpenSpiral::Factorial(5), 120.0);
    EXPECT_EQ(OpenSpiral::Factorial(5.7), 120.0);
    EXPECT_DOUBLE_EQ(OpenSpiral::SpiralStationX(100, 0, 8), 100.0);
    EXPECT_DOUBLE_EQ(OpenSpiral::SpiralStationY(100, 0, 8), 0.0);
    // Against the Fresnel integrals of a clothoid, theta = 0.4 rad.
    const double theta = 0.4;
    Reference r{0, 0, [&](double s) { return theta * s * s / (100.0 * 100.0); }};
    double n, e;
    r.at(100, 0, n, e);
    EXPECT_NEAR(OpenSpiral::SpiralStationX(100, theta / kDeg, 8), n, 1e-9);
    EXPECT_NEAR(OpenSpiral::SpiralStationY(100, theta / kDeg, 8), e, 1e-9);
}

TEST_F(SpiralElement, CompletedFromLengthAndRadius) {
    Spiral s(nullptr);
    build(s, 0, 0, 0, 100, 200, true, EnumClockwise::cw);
    int status = 7;
    ASSERT_EQ(s.CalcSpiral(&status), 1);
    EXPECT_EQ(status, 7);
    EXPECT_NEAR(s.getTheta(), 14.32394488, 1e-8);
    EXPECT_NEAR(s.getChord(), 99.72249774, 1e-8);
    EXPECT_NEAR(s.getDirEnd(), 14.32394488, 1e-8);
    EXPECT_NEAR(s.getEnd()->getNorthing(), 99.37680584, 1e-8);
    EXPECT_NEAR(s.getEnd()->getEasting(), 8.29620485, 1e-8);
    EXPECT_NEAR(s.getPI()->getNorthing(), 66.88623471, 1e-8);
    EXPECT_NEAR(s.getPI()->getEasting(), 0, 1e-8);
    for (bool has : {s.hasValue_Theta(), s.hasValue_Chord(), s.hasValue_DirEnd(), s.hasValue_DirStart(),
                     s.hasValue_StaStart(), s.hasValue_Length(), s.hasValue_RadiusEnd()})
        EXPECT_TRUE(has);
    EXPECT_FALSE(s.hasValue_TanLong());
    EXPECT_FALSE(s.hasValue_TotalX());

    Spiral ccw(nullptr);
    build(ccw, 0, 0, 0, 100, 200, true, EnumClockwise::ccw);
    ASSERT_EQ(ccw.CalcSpiral(nullptr), 1);
    // The spiral angle is a size; rot tells the turn.
    EXPECT_NEAR(ccw.getTheta(), 14.32394488, 1e-8);
    EXPECT_NEAR(ccw.getDirEnd(), -14.32394488, 1e-8);
    EXPECT_NEAR(ccw.getEnd()->getEasting(), -8.29620485, 1e-8);
    EXPECT_NEAR(ccw.getEnd()->getNorthing(), 99.37680584, 1e-8);
}

TEST_F(SpiralElement, RefusalsChangeNothing) {
    Spiral s(nullptr);
    build(s, 0, 0, 0, 100, 200, true, EnumClockwise::cw);
    const std::string before = Xml(s);

    s.setRadiusEndInfinite(true);  // both infinite
    EXPECT_EQ(s.CalcSpiral(nullptr), 0);
    s.setRadiusEndInfinite(false);
    s.setSpiType(EnumSpiralType::cubic);
    EXPECT_EQ(s.CalcSpiral(nullptr), 0);
    s.setSpiType(EnumSpiralType::clothoid);
    s.setRot(EnumClockwise::null);
    EXPECT_EQ(s.CalcSpiral(nullptr), 0);
    s.setRot(EnumClockwise::cw);
    s.SetCalcMethod(7);
    EXPECT_EQ(s.CalcSpiral(nullptr), 0);
    s.SetCalcMethod(369);
    EXPECT_EQ(Xml(s), before);

    for (double radius : {0.0, 1e-13, -1e-13}) {
        s.setRadiusEnd(radius);
        int status = 5;
        EXPECT_EQ(s.CalcSpiral(&status), 0) << radius;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(s.CalcSpiral(nullptr), 0);
    }
    s.setRadiusEnd(200);
    s.setLength(0);
    int status = 5;
    EXPECT_EQ(s.CalcSpiral(&status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(s.hasValue_Theta());
    EXPECT_EQ(s.getEnd()->getNorthing(), 0.0);

    Spiral bare(nullptr);  // no points
    bare.setRadiusEnd(200), bare.setLength(100), bare.setRot(EnumClockwise::cw);
    bare.setSpiType(EnumSpiralType::clothoid);
    EXPECT_EQ(bare.CalcSpiral(nullptr), 0);
    Pnt p;
    double d = 0, o = 0;
    EXPECT_EQ(bare.getPntAtDistanceOffset(&p, 10, 0), 0);
    EXPECT_EQ(bare.getDistanceOffsetAtPnt(d, o, 0, 10), 0);
}

// Entry (tangent to curve) and exit (curve to tangent) spirals of length
// 40.5 and radius 50, both hands, against the integrated clothoid: the end
// and PI points (long and short tangent), points along and offset, and the
// distance and offset found back from those points.
TEST_F(SpiralElement, AgainstIntegratedClothoid) {
    // A small local grid, and grid coordinates of real size (UTM metres,
    // state-plane feet), where a coordinate resolves only about 1e-9.
    const struct {
        double n0, e0, found;  // tolerance of the distance and offset found back
    } origins[] = {{1000, 2000, 1e-6}, {6000000, 500000, 2e-4}, {2000000, 6000000, 2e-4}};
    const double L = 40.5, R = 50, dir0 = 30;
    for (const auto& origin : origins)
    for (bool entry : {true, false}) {
        const double n0 = origin.n0, e0 = origin.e0;
        SCOPED_TRACE("origin N " + std::to_string(n0) + " E " + std::to_string(e0));
        for (int rot : {int(EnumClockwise::cw), int(EnumClockwise::ccw)}) {
            SCOPED_TRACE((entry ? "entry " : "exit ") + std::to_string(rot));
            const double hand = rot == EnumClockwise::cw ? 1 : -1;
            Reference ref{n0, e0, [&](double s) {
                              const double turn = entry ? s * s / (2 * R * L) : (s - s * s / (2 * L)) / R;
                              return dir0 * kDeg + hand * turn;
                          }};
            Spiral s(nullptr);
            build(s, n0, e0, dir0, L, R, entry, rot);
            ASSERT_EQ(s.CalcSpiral(nullptr), 1);

            double n, e;
            ref.at(L, 0, n, e);
            EXPECT_NEAR(s.getEnd()->getNorthing(), n, 1e-6);
            EXPECT_NEAR(s.getEnd()->getEasting(), e, 1e-6);
            const double totalTurn = L / (2 * R);
            EXPECT_NEAR(s.getDirEnd(), dir0 + hand * totalTurn / kDeg, 1e-9);

            // Long and short tangents by the PI.
            const double headingEnd = ref.heading(L);
            const double dN = n - n0, dE = e - e0;
            // PI = start + a * u0 = end - b * u1, solved in the plane.
            const double u0n = std::cos(dir0 * kDeg), u0e = std::sin(dir0 * kDeg);
            const double u1n = std::cos(headingEnd), u1e = std::sin(headingEnd);
            const double det = u0n * u1e - u1n * u0e;
            const double a = (dN * u1e - u1n * dE) / det;
            const double b = (u0n * dE - u0e * dN) / det;
            const double piN = n0 + a * u0n, piE = e0 + a * u0e;
            EXPECT_NEAR(s.getPI()->getNorthing(), piN, 1e-6);
            EXPECT_NEAR(s.getPI()->getEasting(), piE, 1e-6);
            EXPECT_GT(entry ? a : b, entry ? b : a);  // the long tangent lies at the tangent end

            for (double along : {0.0, 5.0, 20.25, 33.3, 40.5}) {
                for (double offset : {0.0, 3.5, -7.25}) {
                    SCOPED_TRACE(std::to_string(along) + " / " + std::to_string(offset));
                    ref.at(along, offset, n, e);
                    Pnt p;
                    ASSERT_EQ(s.getPntAtDistanceOffset(&p, along, offset), 1);
                    EXPECT_NEAR(p.northing, n, 1e-6);
                    EXPECT_NEAR(p.easting, e, 1e-6);
                    double d = -1, o = -1;
                    ASSERT_EQ(s.getDistanceOffsetAtPnt(d, o, e, n), 1);
                    EXPECT_NEAR(d, along, origin.found);
                    EXPECT_NEAR(o, offset, origin.found);
                }
            }
        }
    }
}

TEST_F(SpiralElement, PointsAtTheEndAndBehindTheStart) {
    Spiral s(nullptr);
    build(s, 0, 0, 0, 100, 200, true, EnumClockwise::cw);
    ASSERT_EQ(s.CalcSpiral(nullptr), 1);
    Pnt p;
    EXPECT_EQ(s.getPntAtDistanceOffset(&p, 100.0005, 0), 1);
    p.SetCoords(-1, -1, -1);
    EXPECT_EQ(s.getPntAtDistanceOffset(&p, 100.002, 0), 0);
    EXPECT_NEAR(p.northing, 99.3768, 0.01);  // written even though refused

    double d = 123, o = 456;
    EXPECT_EQ(s.getDistanceOffsetAtPnt(d, o, 0, -30), 0);  // behind the start
    EXPECT_EQ(d, 123);
    EXPECT_EQ(o, 456);
}

TEST_F(SpiralElement, ValidateFromPointsKeepsTheMethod) {
    Spiral s(nullptr);
    build(s, 0, 0, 0, 100, 200, true, EnumClockwise::cw);
    ASSERT_EQ(s.CalcSpiral(nullptr), 1);
    s.resetValue_Chord();
    s.setTheta(0);
    s.Validate();
    EXPECT_EQ(s.GetCalcMethod(), 369u);
    EXPECT_NEAR(s.getChord(), 99.72249774, 1e-7);
    EXPECT_NEAR(s.getDirStart(), 0, 1e-9);
    EXPECT_NEAR(s.getTheta(), 14.32394488, 1e-7);

    // Curve to tangent: the same theta as the entry spiral of the turn,
    // computed and validated from the points, turning either way (rot, a
    // required attribute of the job file, gives the direction; theta is an
    // angle of the file's angular type, a size as a curve's delta is).
    for (int rot : {EnumClockwise::cw, EnumClockwise::ccw}) {
        SCOPED_TRACE(rot);
        Spiral entry(nullptr), exit(nullptr);
        build(entry, 0, 0, 0, 100, 200, true, rot);
        build(exit, 0, 0, 0, 100, 200, false, rot);
        ASSERT_EQ(entry.CalcSpiral(nullptr), 1);
        ASSERT_EQ(exit.CalcSpiral(nullptr), 1);
        EXPECT_NEAR(entry.getTheta(), 14.32394488, 1e-8);
        EXPECT_NEAR(exit.getTheta(), 14.32394488, 1e-8);
        const double stored = exit.getDirEnd();
        entry.Validate();
        exit.Validate();
        EXPECT_NEAR(std::remainder(exit.getDirEnd() - stored, 360.0), 0.0, 1e-7);
        EXPECT_NEAR(entry.getTheta(), 14.32394488, 1e-7);
        EXPECT_NEAR(exit.getTheta(), 14.32394488, 1e-7);
    }
}

TEST_F(SpiralElement, UpdateStartMovesTheSpiral) {
    Spiral s(nullptr);
    build(s, 0, 0, 0, 100, 200, true, EnumClockwise::cw);
    s.SetCalcMethod(15);
    Start moved;
    setPoint(&moved, 10, 20);
    s.UpdateStart(&moved, 90, 1);
    EXPECT_EQ(s.GetCalcMethod(), 15u);
    EXPECT_DOUBLE_EQ(s.getDirStart(), 90);
    EXPECT_NEAR(s.getEnd()->getNorthing(), 10 - 8.29620485, 1e-8);
    EXPECT_NEAR(s.getEnd()->getEasting(), 20 + 99.37680584, 1e-8);
    s.UpdateStart(nullptr, 0, 0);  // direction kept
    EXPECT_DOUBLE_EQ(s.getDirStart(), 90);
}

TEST_F(SpiralElement, ReadWriteRoundTrip) {
    const XML_Char* atts[] = {"name", "S1", "desc", "entry & exit", "OID", "o-7", "rot", "ccw", "spiType", "clothoid",
                              "radiusStart", "-INF", "radiusEnd", "350.5", "length", "60", "dirStart", "12.5",
                              "staStart", "1000", "theta", "nan", "chord", "12x", "state", "proposed", nullptr};
    Spiral s(nullptr);
    s.OnStartElement(atts);
    EXPECT_TRUE(s.radiusStartIsInfinite());
    EXPECT_TRUE(s.hasValue_RadiusStart());
    EXPECT_FALSE(s.radiusEndIsInfinite());
    EXPECT_DOUBLE_EQ(s.getRadiusEnd(), 350.5);
    EXPECT_FALSE(s.hasValue_Theta());  // not a finite number
    EXPECT_DOUBLE_EQ(s.getChord(), 12);  // "%lf" reads the number in front
    EXPECT_EQ(s.getRot(), EnumClockwise::ccw);
    const std::string xml = Xml(s);
    EXPECT_EQ(xml,
              "<Spiral length=\"60.00000000\" radiusEnd=\"350.50000000\" radiusStart=\"INF\" rot=\"ccw\" "
              "spiType=\"clothoid\" chord=\"12.00000000\" desc=\"entry &amp; exit\" dirStart=\"12.50000000\" "
              "name=\"S1\" staStart=\"1000.00000000\" state=\"proposed\" oID=\"o-7\"></Spiral>");

    // Written names read back (oID as the object ID).
    const XML_Char* again[] = {"length", "60.00000000", "radiusEnd", "350.50000000", "radiusStart", "INF",
                               "rot", "ccw", "spiType", "clothoid", "chord", "12.00000000", "desc",
                               "entry & exit", "dirStart", "12.50000000", "name", "S1", "staStart",
                               "1000.00000000", "state", "proposed", "oID", "o-7", nullptr};
    Spiral back(nullptr);
    back.OnStartElement(again);
    EXPECT_EQ(Xml(back), xml);

    // A radius that is neither infinite nor a number: finite, flagged, value kept.
    Spiral r(nullptr);
    r.setRadiusStart(80);
    r.resetValue_RadiusStart();
    const XML_Char* odd[] = {"radiusStart", "wide", "rot", "CW", "spiType", "spiral", nullptr};
    r.OnStartElement(odd);
    EXPECT_FALSE(r.radiusStartIsInfinite());
    EXPECT_TRUE(r.hasValue_RadiusStart());
    EXPECT_DOUBLE_EQ(r.getRadiusStart(), 80);
    EXPECT_FALSE(r.hasValue_Rot());
    EXPECT_FALSE(r.hasValue_SpiType());
}

TEST_F(SpiralElement, InitGivesACompletableSpiral) {
    Spiral s(nullptr);
    s.Init();
    s.Init();  // again: the first points are released, not leaked
    ASSERT_NE(s.getStart(), nullptr);
    ASSERT_NE(s.getPI(), nullptr);
    ASSERT_NE(s.getEnd(), nullptr);
    EXPECT_EQ(s.getRot(), EnumClockwise::cw);
    EXPECT_EQ(s.getSpiType(), EnumSpiralType::clothoid);
    EXPECT_TRUE(s.hasValue_Length());
    EXPECT_EQ(s.CalcSpiral(nullptr), 0);  // radius and length still 0
    Pnt p;
    EXPECT_EQ(s.getIntersect(&p, 0, &p, &p), 0);
    CoordGeomType& base = s;
    EXPECT_TRUE(base.hasValue_Length());
}

}  // namespace
