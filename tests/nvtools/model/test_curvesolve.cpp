// Curve solving from each accepted set of given quantities, checked against
// the closed forms of a circular curve computed here independently.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "compute/Pnt.h"
#include "model/Curve.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"

namespace {

// What the chord degree getter returns when the radius allows no such degree.
constexpr double kUnset = -99999999.0;
const double kPi = std::acos(-1.0);
double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }
// Azimuths 359.9999999999 and 0 are the same direction.
double AzDiff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }
// Brings an azimuth into 0 to 360. fmod keeps the sign of its input, so -10 stays -10 and needs
// the 360 added, giving 350.
double Norm(double az) {
    az = std::fmod(az, 360.0);
    return az < 0 ? az + 360.0 : az;
}

// The textbook quantities of a curve of radius R and central angle delta.
struct Closed {
    // In order: radius, central angle in degrees, arc length, chord, tangent, external, middle
    // ordinate, and degree of curve by arc and by chord. For radius 100 and 90 degrees: 157.08,
    // 141.42, 100, 41.42, 29.29, 57.30 and 60.
    double R, delta, L, C, T, E, M, Da, Dc;
};
// The values are returned by position and must follow the field order of Closed. The arc degree is
// the angle over an arc of 100, the chord degree the angle over a chord of 100. No chord of 100
// fits in a circle of radius below 50, where asin would yield NaN, so the sentinel is returned
// instead.
Closed ClosedForms(double R, double delta) {
    const double half = Rad(delta / 2.0);
    return {R,
            delta,
            R * Rad(delta),
            2.0 * R * std::sin(half),
            R * std::tan(half),
            R * (1.0 / std::cos(half) - 1.0),
            R * (1.0 - std::cos(half)),
            Deg(100.0 / R),
            R < 50.0 ? kUnset : Deg(2.0 * std::asin(50.0 / R))};
}

struct Xy {
    double e, n;
};
// Azimuths run clockwise from north, so the sine goes with the easting and the cosine with the
// northing: azimuth 90 and distance 100 add 100 to e and nothing to n.
Xy Along(Xy from, double az, double d) { return {from.e + d * std::sin(Rad(az)), from.n + d * std::cos(Rad(az))}; }
double Between(Xy a, Xy b) { return std::hypot(a.e - b.e, a.n - b.n); }
Xy At(const PointType* p) { return {p->getEasting(), p->getNorthing()}; }

std::string Xml(Curve& c) {
    return CaptureXml([&](FStream& out) { c.toXml(out); });
}

// Everything a solve may change, to show that a refused one changed nothing.
std::string Snapshot(Curve& c) {
    char extra[200];
    // These values are absent from the XML. Seventeen significant digits tell any two different
    // doubles apart, so even a change in the last bit shows.
    std::snprintf(extra, sizeof extra, "|%.17g|%.17g|%.17g|%u", c.getDegreeOfCurveArc(), c.getDegreeOfCurveChord(),
                  c.getDirChord(), c.GetCalcMethod());
    return Xml(c) + extra;
}

class CurveSolve : public WithTestApp {
protected:
    // A curve laid out by Init with its start at `start`, rotation rot and
    // start direction dirStart.
    void Prepare(Curve& c, int rot, double dirStart) {
        // Init has to run first, since it provides the start point that is filled in next. Nothing
        // is solved here: the test still gives its quantities and the method, then calls CalcCurv.
        c.Init();
        c.getStart()->setEasting(start.e);
        c.getStart()->setNorthing(start.n);
        c.setRot(rot);
        c.setDirStart(dirStart);
    }
    // Away from the origin by default, so that a solver which left out the start's coordinates
    // would be caught. A test may change it before calling Prepare.
    Xy start{1000.0, 2000.0};
};

TEST_F(CurveSolve, WorkedExampleRadiusAndDelta) {
    Curve c(nullptr);
    // At the origin the expected coordinates can be read directly as the curve's own dimensions.
    start = {0, 0};
    Prepare(c, EnumClockwise::cw, 0.0);
    c.setRadius(100);
    c.setDelta(90);
    c.SetCalcMethod(3097);
    ASSERT_EQ(c.CalcCurv(), 1);
    EXPECT_NEAR(c.getLength(), 157.0796327, 1e-6);
    EXPECT_NEAR(c.getChord(), 141.4213562, 1e-6);
    EXPECT_NEAR(c.getTangent(), 100.0, 1e-9);
    EXPECT_NEAR(c.getDegreeOfCurveArc(), 57.2957795, 1e-6);
    // 2 * asin(50 / 100) = 60.
    EXPECT_NEAR(c.getDegreeOfCurveChord(), 60.0, 1e-9);
    EXPECT_NEAR(c.getDirChord(), 45.0, 1e-9);
    EXPECT_NEAR(c.getDirEnd(), 90.0, 1e-9);
    EXPECT_NEAR(c.getCenter()->getEasting(), 100.0, 1e-9);
    EXPECT_NEAR(c.getCenter()->getNorthing(), 0.0, 1e-9);
    EXPECT_NEAR(c.getEnd()->getEasting(), 100.0, 1e-9);
    EXPECT_NEAR(c.getEnd()->getNorthing(), 100.0, 1e-9);
    // The tangent is 100 long and leaves the start due north, which puts the PI straight above it.
    EXPECT_NEAR(c.getPI()->getEasting(), 0.0, 1e-9);
    EXPECT_NEAR(c.getPI()->getNorthing(), 100.0, 1e-9);
    EXPECT_EQ(c.GetCalcMethod(), 3097u);

    Curve left(nullptr);
    Prepare(left, EnumClockwise::ccw, 0.0);
    left.setRadius(100);
    left.setDelta(90);
    left.SetCalcMethod(3097);
    ASSERT_EQ(left.CalcCurv(), 1);
    // The left turn subtracts: 0 - 45 and 0 - 90 come out as 315 and 270, not as negative
    // azimuths.
    EXPECT_NEAR(left.getDirChord(), 315.0, 1e-9);
    EXPECT_NEAR(left.getDirEnd(), 270.0, 1e-9);
    EXPECT_NEAR(left.getCenter()->getEasting(), -100.0, 1e-9);
    EXPECT_NEAR(left.getEnd()->getEasting(), -100.0, 1e-9);
    EXPECT_NEAR(left.getEnd()->getNorthing(), 100.0, 1e-9);
}

// Every accepted pair of given quantities, both rotations, two scale factors:
// the solved curve has the closed-form quantities and its points lie where a
// curve of that radius and angle puts them.
TEST_F(CurveSolve, EachGivenPairAgreesWithTheClosedForms) {
    struct Given {
        unsigned method;
        const char* what;
        // Sets just the quantities its method names. Whatever else the curve holds afterwards must
        // come from the solve.
        std::function<void(Curve&, const Closed&)> give;
    };
    // In the last three rows no radius is given; it has to come from the distance between start
    // and centre.
    const Given givens[] = {
        {2105, "radius, length", [](Curve& c, const Closed& k) { c.setRadius(k.R), c.setLength(k.L); }},
        {2137, "radius, chord", [](Curve& c, const Closed& k) { c.setRadius(k.R), c.setChord(k.C); }},
        {3097, "radius, delta", [](Curve& c, const Closed& k) { c.setRadius(k.R), c.setDelta(k.delta); }},
        {2345, "arc degree, length", [](Curve& c, const Closed& k) { c.setDegreeOfCurveArc(k.Da), c.setLength(k.L); }},
        {2377, "arc degree, chord", [](Curve& c, const Closed& k) { c.setDegreeOfCurveArc(k.Da), c.setChord(k.C); }},
        {3337, "arc degree, delta",
         [](Curve& c, const Closed& k) { c.setDegreeOfCurveArc(k.Da), c.setDelta(k.delta); }},
        {2601, "chord degree, length",
         [](Curve& c, const Closed& k) { c.setDegreeOfCurveChord(k.Dc), c.setLength(k.L); }},
        {2633, "chord degree, chord",
         [](Curve& c, const Closed& k) { c.setDegreeOfCurveChord(k.Dc), c.setChord(k.C); }},
        {3593, "chord degree, delta",
         [](Curve& c, const Closed& k) { c.setDegreeOfCurveChord(k.Dc), c.setDelta(k.delta); }},
        {3113, "length, delta", [](Curve& c, const Closed& k) { c.setLength(k.L), c.setDelta(k.delta); }},
        {3145, "chord, delta", [](Curve& c, const Closed& k) { c.setChord(k.C), c.setDelta(k.delta); }},
        {2091, "centre, length", [](Curve& c, const Closed& k) { c.setLength(k.L); }},
        {2123, "centre, chord", [](Curve& c, const Closed& k) { c.setChord(k.C); }},
        {3083, "centre, delta", [](Curve& c, const Closed& k) { c.setDelta(k.delta); }},
    };
    struct Shape {
        // The second shape carries the directions over north: 350 + 135 ends at 125. The first
        // does so when turning left: 30 - 40 ends at 350. The third is large and flat, with an arc
        // of only 3.5 degrees.
        double R, delta, dirStart, scale;
    } shapes[] = {{500.0, 40.0, 30.0, 1.0}, {250.0, 135.0, 350.0, 0.9996}, {5729.578, 3.5, 181.25, 1.0}};

    for (const Shape& shape : shapes) {
        // If the solve applied the scale factor, a radius of 250 would be off by 0.1 at 0.9996,
        // far outside the tolerance of 0.00025 used below.
        app.scale = shape.scale;
        const Closed k = ClosedForms(shape.R, shape.delta);
        for (int rot : {int(EnumClockwise::cw), int(EnumClockwise::ccw)}) {
            // A right turn adds its angles to the start direction, a left turn subtracts them.
            const double sense = rot == EnumClockwise::cw ? 1.0 : -1.0;
            // A design's radius, chord and tangent are grid values, laid
            // off as they are whatever the job's scale factor.
            const Xy center = Along(start, shape.dirStart + sense * 90.0, k.R);
            // The chord leaves the start at half the central angle from the tangent. For the first
            // shape turning right that is 30 + 20 = 50.
            const Xy end = Along(start, shape.dirStart + sense * shape.delta / 2.0, k.C);
            const Xy pi = Along(start, shape.dirStart, k.T);
            for (const Given& g : givens) {
                SCOPED_TRACE(std::string(g.what) + " R=" + std::to_string(shape.R) + " rot=" + std::to_string(rot));
                // A new curve for each pair, so that no result of an earlier solve can stand in
                // for a quantity that was not worked out.
                Curve c(nullptr);
                Prepare(c, rot, shape.dirStart);
                // The method is a set of bits, and this one says that the centre is an input. For
                // the other methods the centre is left as Init made it and has to be found by the
                // solve.
                if (g.method & Curve::kGivenCenter) {
                    c.getCenter()->setEasting(center.e);
                    c.getCenter()->setNorthing(center.n);
                }
                g.give(c, k);
                c.SetCalcMethod(g.method);
                ASSERT_EQ(c.CalcCurv(), 1);
                EXPECT_EQ(c.GetCalcMethod(), g.method);

                // Grows with the radius, as rounding in the coordinates does: 0.0005 for radius
                // 500, about 0.0057 for the largest shape.
                const double tol = 1e-6 * shape.R;
                EXPECT_NEAR(c.getRadius(), k.R, tol);
                EXPECT_NEAR(c.getDelta(), k.delta, 1e-7);
                EXPECT_NEAR(c.getLength(), k.L, tol);
                EXPECT_NEAR(c.getChord(), k.C, tol);
                EXPECT_NEAR(c.getTangent(), k.T, tol);
                EXPECT_NEAR(c.getDegreeOfCurveArc(), k.Da, 1e-7);
                EXPECT_NEAR(c.getDegreeOfCurveChord(), k.Dc, 1e-7);
                // Compared as directions, since a plain difference would be close to 360 for two
                // azimuths on either side of north.
                EXPECT_LT(AzDiff(c.getDirChord(), Norm(shape.dirStart + sense * shape.delta / 2.0)), 1e-7);
                EXPECT_LT(AzDiff(c.getDirEnd(), Norm(shape.dirStart + sense * shape.delta)), 1e-7);

                EXPECT_NEAR(At(c.getCenter()).e, center.e, tol);
                EXPECT_NEAR(At(c.getCenter()).n, center.n, tol);
                EXPECT_NEAR(At(c.getEnd()).e, end.e, tol);
                EXPECT_NEAR(At(c.getEnd()).n, end.n, tol);
                EXPECT_NEAR(At(c.getPI()).e, pi.e, tol);
                EXPECT_NEAR(At(c.getPI()).n, pi.n, tol);
                // External and middle ordinate, read off the laid-out points.
                EXPECT_NEAR(Between(At(c.getPI()), At(c.getCenter())) - k.R, k.E, tol);
                // The middle of the chord lies R * cos(delta / 2) from the centre, so the rest of
                // the radius is the middle ordinate. This holds for angles below 180, as in all
                // three shapes.
                const Xy midChord{(start.e + At(c.getEnd()).e) / 2.0, (start.n + At(c.getEnd()).n) / 2.0};
                EXPECT_NEAR(k.R - Between(midChord, At(c.getCenter())), k.M, tol);

                for (bool flagged : {c.hasValue_Radius(), c.hasValue_Delta(), c.hasValue_Chord(),
                                     c.hasValue_Tangent(), c.hasValue_DirStart(), c.hasValue_DirEnd(),
                                     c.hasValue_Rot(), c.hasValue_StaStart(), c.hasValue_Length()})
                    EXPECT_TRUE(flagged);
                // The solve does not flag these two, which is why they are measured from the
                // points above.
                EXPECT_FALSE(c.hasValue_External());
                EXPECT_FALSE(c.hasValue_MidOrd());
                // The start point never moves.
                EXPECT_EQ(At(c.getStart()).e, start.e);
                // Compared exactly: the start is an input of the solve and must not even pick up
                // rounding.
                EXPECT_EQ(At(c.getStart()).n, start.n);
            }
        }
    }
}

TEST_F(CurveSolve, DegreeOfCurveDefinitions) {
    // One degree of curve: 5729.58 by the arc definition, 5729.65 by the
    // chord definition.
    Curve arc(nullptr);
    Prepare(arc, EnumClockwise::cw, 0);
    arc.setDegreeOfCurveArc(1.0);
    arc.setDelta(10.0);
    arc.SetCalcMethod(3337);
    ASSERT_EQ(arc.CalcCurv(), 1);
    // An arc of 100 over one degree makes a full circle of 36000, and 36000 / (2 * pi) = 5729.58.
    EXPECT_NEAR(arc.getRadius(), 5729.58, 0.005);
    EXPECT_NEAR(arc.getLength(), 1000.0, 1e-6);  // 100 per degree

    Curve chord(nullptr);
    Prepare(chord, EnumClockwise::cw, 0);
    chord.setDegreeOfCurveChord(1.0);
    chord.setDelta(10.0);
    chord.SetCalcMethod(3593);
    ASSERT_EQ(chord.CalcCurv(), 1);
    // Here the chord is 100, so the radius is 50 / sin(0.5 degrees) = 5729.65.
    EXPECT_NEAR(chord.getRadius(), 5729.65, 0.005);
    // On that slightly larger radius an arc of 100 covers a little less than one degree.
    EXPECT_NEAR(chord.getDegreeOfCurveArc(), 0.99998731, 1e-7);
}

TEST_F(CurveSolve, ARadiusBelowFiftyHasNoChordDegree) {
    Curve c(nullptr);
    Prepare(c, EnumClockwise::cw, 0);
    c.setDegreeOfCurveChord(12.0);  // a stale value must not survive
    c.setRadius(30.0);
    c.setDelta(90.0);
    c.SetCalcMethod(3097);
    ASSERT_EQ(c.CalcCurv(), 1);
    // 50 / 30 is above 1 and has no arcsine. The solve still succeeds and the other quantities are
    // good; only this one is marked as absent.
    EXPECT_EQ(c.getDegreeOfCurveChord(), kUnset);
    // 360 * 100 / (2 * pi * 30), about 190.99. An arc of 100 may cover more than a half circle, so
    // the arc degree has no such lower limit on the radius.
    EXPECT_NEAR(c.getDegreeOfCurveArc(), 36000.0 / (2 * kPi * 30.0), 1e-6);
    EXPECT_NEAR(c.getLength(), 15 * kPi, 1e-6);
    EXPECT_NEAR(c.getEnd()->getEasting(), start.e + 30.0, 1e-9);
}

TEST_F(CurveSolve, ThreePoints) {
    // Both cases use the same three points. Clockwise from west to north is a quarter, leaving
    // northwards and arriving eastwards. The other way takes 270 degrees, leaving southwards and
    // arriving westwards.
    struct Case {
        int rot;
        double delta, dirStart, dirEnd, length;
    } cases[] = {
        {EnumClockwise::cw, 90.0, 0.0, 90.0, 50 * kPi},
        {EnumClockwise::ccw, 270.0, 180.0, 270.0, 150 * kPi},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rot);
        // Start west of the centre, end north of it.
        Curve c(nullptr);
        c.Init();
        c.getCenter()->setEasting(0), c.getCenter()->setNorthing(0);
        c.getStart()->setEasting(-100), c.getStart()->setNorthing(0);
        c.getEnd()->setEasting(0), c.getEnd()->setNorthing(100);
        // Not where the tangents meet, which would be E -100 N 100. The odd value shows whether
        // the solve overwrites the point.
        c.getPI()->setEasting(7), c.getPI()->setNorthing(7);
        c.setRot(k.rot);
        // 15 takes start, centre and end as given and works out radius, angle and directions from
        // them.
        c.SetCalcMethod(15);
        ASSERT_EQ(c.CalcCurv(), 1);
        EXPECT_NEAR(c.getDelta(), k.delta, 1e-9);
        EXPECT_NEAR(c.getRadius(), 100.0, 1e-9);
        EXPECT_NEAR(c.getChord(), 100 * std::sqrt(2.0), 1e-9);
        // The chord joins the same two points whichever way the arc runs, so its direction does
        // not depend on the rotation.
        EXPECT_NEAR(c.getDirChord(), 45.0, 1e-9);
        EXPECT_LT(AzDiff(c.getDirStart(), k.dirStart), 1e-9);
        EXPECT_LT(AzDiff(c.getDirEnd(), k.dirEnd), 1e-9);
        // AzDiff treats 0 and 360 as equal, so the range is checked separately: 0 is allowed, 360
        // is not.
        EXPECT_GE(c.getDirStart(), 0.0);
        EXPECT_LT(c.getDirStart(), 360.0);
        EXPECT_NEAR(c.getLength(), k.length, 1e-6);
        // For 270 degrees the tangent is negative: 100 * tan(135) = -100. The sign is expected to
        // be kept.
        EXPECT_NEAR(c.getTangent(), 100.0 * std::tan(Rad(k.delta / 2)), 1e-6);
        // No point moves, the PI included.
        EXPECT_EQ(c.getEnd()->getEasting(), 0.0);
        EXPECT_EQ(c.getCenter()->getNorthing(), 0.0);
        EXPECT_EQ(c.getPI()->getEasting(), 7.0);
    }
}

TEST_F(CurveSolve, ARefusedSolveChangesNothing) {
    // Some limits in numbers: radius 10 allows a chord of 20 and a length of 62.83. Arc degree 100
    // means radius 57.30, so a chord of 200 is too long. Chord degree 120 means radius 57.74, too
    // small for a chord of 150. A chord degree above 180 belongs to no circle. NaN compares false
    // with everything, so a test for a negative radius alone does not catch it.
    struct Case {
        const char* what;
        unsigned method;
        std::function<void(Curve&)> give;
    } cases[] = {
        {"no rotation", 3097, [](Curve& c) { c.setRot(0), c.setRadius(100), c.setDelta(90); }},
        {"unknown rotation", 3097, [](Curve& c) { c.setRot(-1), c.setRadius(100), c.setDelta(90); }},
        {"zero radius", 2105, [](Curve& c) { c.setRadius(0), c.setLength(10); }},
        {"negative radius", 3097, [](Curve& c) { c.setRadius(-100), c.setDelta(90); }},
        {"chord longer than the diameter", 2137, [](Curve& c) { c.setRadius(10), c.setChord(20.5); }},
        {"chord longer than the diameter, arc degree", 2377,
         [](Curve& c) { c.setDegreeOfCurveArc(100), c.setChord(200); }},
        {"chord longer than the diameter, chord degree", 2633,
         [](Curve& c) { c.setDegreeOfCurveChord(120), c.setChord(150); }},
        {"zero arc degree", 2345, [](Curve& c) { c.setDegreeOfCurveArc(0), c.setLength(10); }},
        {"zero chord degree", 2601, [](Curve& c) { c.setDegreeOfCurveChord(0), c.setLength(10); }},
        {"chord degree beyond a half circle", 3593, [](Curve& c) { c.setDegreeOfCurveChord(200), c.setDelta(10); }},
        {"zero delta with a radius", 3097, [](Curve& c) { c.setRadius(100), c.setDelta(0); }},
        {"zero delta with a length", 3113, [](Curve& c) { c.setLength(50), c.setDelta(0); }},
        {"zero delta with a chord", 3145, [](Curve& c) { c.setChord(50), c.setDelta(0); }},
        {"zero length", 2105, [](Curve& c) { c.setRadius(100), c.setLength(0); }},
        {"longer than the circle", 2105, [](Curve& c) { c.setRadius(10), c.setLength(70); }},
        {"length and chord", 2153, [](Curve& c) { c.setLength(10), c.setChord(9); }},
        {"no calc method", 0, [](Curve& c) { c.setRadius(100), c.setDelta(90); }},
        {"unknown calc method", 3099, [](Curve& c) { c.setRadius(100), c.setDelta(90); }},
        {"centre on the start", 2091, [](Curve& c) { c.setLength(10); }},
        {"start without a position", 3097,
         [](Curve& c) { c.getStart()->resetValue_Northing(), c.setRadius(100), c.setDelta(90); }},
        {"not a number", 3097, [](Curve& c) { c.setRadius(std::nan("")), c.setDelta(90); }},
        {"three points: end on the centre", 15,
         [](Curve& c) { c.getStart()->setEasting(-100), c.getEnd()->setEasting(1000), c.getEnd()->setNorthing(2000); }},
        {"three points: no rotation", 15, [](Curve& c) { c.setRot(0), c.getStart()->setEasting(900); }},
        {"three points: start only a reference", 15, [](Curve& c) { c.getStart()->setPntRef(L"101"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Curve c(nullptr);
        Prepare(c, EnumClockwise::cw, 10.0);
        // The centre is put on the start, which makes a radius of zero for method 2091. Methods
        // that do not take the centre as given are refused for their own reason.
        c.getCenter()->setEasting(start.e), c.getCenter()->setNorthing(start.n);
        c.getEnd()->setEasting(-5), c.getEnd()->setNorthing(-6);
        // This and the next two values match no solution, so a refused solve that had already
        // stored part of its results would show in the snapshot.
        c.setDegreeOfCurveArc(3.25);
        c.setDegreeOfCurveChord(3.5);
        c.setDirChord(77);
        // Runs after all the defaults so that a case can override them, the rotation and the
        // points included.
        k.give(c);
        c.SetCalcMethod(k.method);
        // Taken after the method is set, since the method is part of the snapshot, and before the
        // solve.
        const std::string before = Snapshot(c);
        EXPECT_EQ(c.CalcCurv(), 0);
        EXPECT_EQ(Snapshot(c), before);
    }

    // A curve without points refuses every solve.
    Curve bare(nullptr);
    // Rotation, radius and delta are enough for 3097, so there only the lack of points can cause
    // the refusal.
    bare.setRot(EnumClockwise::cw), bare.setRadius(100), bare.setDelta(90);
    for (unsigned method : {15u, 3097u, 2091u}) {
        bare.SetCalcMethod(method);
        EXPECT_EQ(bare.CalcCurv(), 0);
    }
}

TEST_F(CurveSolve, StartStationIsFlaggedWithoutChangingIt) {
    Curve c(nullptr);
    c.Init();
    // Clears the flag only, so that the check below shows the solve setting it.
    c.resetValue_StaStart();
    // No method is set: a new curve already expects radius and length.
    c.setRot(EnumClockwise::cw), c.setDirStart(0), c.setRadius(100), c.setLength(10);
    ASSERT_EQ(c.CalcCurv(), 1);
    EXPECT_TRUE(c.hasValue_StaStart());
    EXPECT_EQ(c.getStaStart(), 0.0);
    // Neither Init nor the solve flags the curve type, so toXml does not write one that was never
    // given.
    EXPECT_FALSE(c.hasValue_CrvType());
}

}  // namespace
