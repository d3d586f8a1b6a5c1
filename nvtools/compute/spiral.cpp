#include "compute/spiral.h"

#include <algorithm>
#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_arc.h"
#include "compute/cogo_constants.h"
#include "compute/crds.h"
#include "compute/cogo_intersect.h"
#include "compute/cogo_line.h"
#include "compute/cogo_tolerance.h"

namespace {

constexpr double DESIGN_TOL = 0.0001;
constexpr double LXML_AUX_ARC = 10.0;       // degrees of arc to the auxiliary CS or SC
constexpr double TWO_DEG2RAD = 0.03490658503988;
constexpr int MAX_ITERATIONS = COGO_MAX_SEARCH_STEPS;

enum Kind { NONE = 0, SPIRAL_ARC_SPIRAL = 1, ENTRY = 2, EXIT = 3, ARC_TO_ARC = 4 };

// Gauss-Legendre nodes and weights on [-1, 1], five points.
constexpr double GL_X[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                            0.9061798459386640};
constexpr double GL_W[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                            0.2369268850561891};
// The heading may turn this much (radians) over one piece of the quadrature:
// the five-point rule is then exact to far below a micrometre per kilometre.
constexpr double TURN_PER_PIECE = 0.05;
constexpr int MAX_PIECES = 4000;

struct Spiral {
    int kind = NONE;
    Pnt PI;
    double back = 0.0;   // from the PI towards the TS
    double ahead = 0.0;  // from the PI towards the ST
    double delta = 0.0;
    int dir = 0;
    double D = 0.0;
    double R = 0.0;
    double Ls = 0.0;
    double thetaS = 0.0;  // degrees
    double Lc = 0.0;
    Pnt TS, SC, centre, CS, ST;
    // A spiral between two arcs: its start, the azimuth of its tangent
    // there (degrees) and the curvatures at its ends (1 / radius, ground
    // units).
    Pnt start;
    double startAz = 0.0;
    double k1 = 0.0, k2 = 0.0;
};

Spiral& cur() {
    static Spiral s;
    return s;
}

void deflection(Spiral& s) {
    double d = normang(s.ahead - rvrs_azm(&s.back));
    if (d > 180.0) {
        s.dir = -1;
        s.delta = 360.0 - d;
    } else {
        s.dir = 1;
        s.delta = d;
    }
}

// Clothoid series, four terms each: X along the tangent, Y square to it
// towards the inside of the turn, at distance l with spiral angle theta (rad).
void clothoid(double l, double theta, double* X, double* Y) {
    double t2 = theta * theta;
    *X = l * (1.0 - t2 / 10.0 + t2 * t2 / 216.0 - t2 * t2 * t2 / 9360.0);
    *Y = l * (theta / 3.0 - theta * t2 / 42.0 + theta * t2 * t2 / 1320.0 -
              theta * t2 * t2 * t2 / 75600.0);
}

// A clothoid's curvature runs linearly with its length: from k1 at its start
// to k2 after Ls. The turn (radians) reached at distance l from its start.
double turnAt(double k1, double k2, double Ls, double l) { return k1 * l + (k2 - k1) * l * l / (2.0 * Ls); }

// The point at distance l along such a spiral in the frame of its start: X
// along the start tangent, Y square to it towards the inside of the turn.
// The spiral between two arcs starts at neither radius's infinite end, so
// the series about a tangent point does not apply: the heading is
// integrated, piece by piece, with the five-point Gauss-Legendre rule.
void clothoidPiece(double k1, double k2, double Ls, double l, double* X, double* Y) {
    const double kMax = std::max({std::fabs(k1), std::fabs(k2), std::fabs(k1 + (k2 - k1) * l / Ls)});
    const double turn = kMax * std::fabs(l);
    const int pieces = std::min(MAX_PIECES, 1 + static_cast<int>(turn / TURN_PER_PIECE));
    const double h = l / pieces;
    double x = 0.0, y = 0.0;
    for (int i = 0; i < pieces; ++i) {
        const double mid = (i + 0.5) * h;
        for (int k = 0; k < 5; ++k) {
            const double t = turnAt(k1, k2, Ls, mid + GL_X[k] * h / 2.0);
            x += GL_W[k] * std::cos(t);
            y += GL_W[k] * std::sin(t);
        }
    }
    *X = x * h / 2.0;
    *Y = y * h / 2.0;
}

Pnt travelled(const Pnt* from, double azimuth, double distance) {
    Pnt p;
    trav(from, &azimuth, &distance, &p);
    return p;
}

}  // namespace

int spiral_calcFromDesignPars(const Pnt* PI, double backAzimuth, double aheadAzimuth,
                              double degreeOfCurve, double spiralLength) {
    Spiral& s = cur();
    s.kind = NONE;
    if (degreeOfCurve < DESIGN_TOL || !crds_xyDefined(PI) || !defined(backAzimuth) ||
        !defined(aheadAzimuth))
        return 0;
    // A spiral of no length has no points: every point along one divides by Ls².
    if (!(spiralLength > 0.0))
        return 0;
    if (std::fabs(backAzimuth - aheadAzimuth) < DESIGN_TOL ||
        std::fabs(backAzimuth - rvrs_azm(&aheadAzimuth)) < DESIGN_TOL)
        return 0;
    s.PI = *PI;
    s.back = backAzimuth;
    s.ahead = aheadAzimuth;
    s.D = degreeOfCurve;
    s.Ls = spiralLength;
    s.thetaS = s.Ls * s.D / 200.0;
    deflection(s);
    s.R = COGO_RADIUS_X_DEGCURVE / s.D;
    s.Lc = 100.0 * (s.delta - 2.0 * s.thetaS) / s.D;
    s.kind = SPIRAL_ARC_SPIRAL;
    return 1;
}

int spiral_calcFromPnts(const Pnt* TS, const Pnt* SC, const Pnt* centre, const Pnt* CS,
                        const Pnt* ST) {
    Spiral& s = cur();
    s.kind = NONE;
    if (!TS || !SC || !centre || !CS || !ST)
        return 0;
    // Coinciding points (or points without plan coordinates) leave the
    // angles below undetermined; so does an arc whose turn cannot be told.
    if (cogoCalc_samePnts(TS, SC) != 0 || cogoCalc_samePnts(SC, centre) != 0 ||
        cogoCalc_samePnts(centre, CS) != 0 || cogoCalc_samePnts(CS, ST) != 0)
        return 0;
    s.dir = crvdir(SC, centre, CS);
    if (s.dir == 0)
        return 0;
    // The chord from the SC back to the TS leaves the back-pointing tangent at
    // two thirds of the spiral angle (the chord leaves the TS at one third).
    double azSCTS = azm(SC, TS);
    s.thetaS = std::fabs(1.5 * difazm(azm(centre, SC) - 90.0 * s.dir, azSCTS));
    s.back = azSCTS - s.dir * s.thetaS / 3.0;
    s.ahead = azm(CS, ST) + s.dir * s.thetaS / 3.0;
    intersect(TS, ST, 1, &s.PI, nullptr, s.back, s.ahead);
    deflection(s);
    s.R = dist(centre, CS, 1);
    if (!(s.R > 0.0))
        return 0;
    s.D = COGO_RADIUS_X_DEGCURVE / s.R;
    s.Ls = 2.0 * s.thetaS * COGO_DEG2RAD * s.R;
    s.TS = *TS;
    s.SC = *SC;
    s.centre = *centre;
    s.CS = *CS;
    s.ST = *ST;
    Pnt pi = s.PI;
    return spiral_calcFromDesignPars(&pi, s.back, s.ahead, s.D, s.Ls);
}

int spiral_calcFromLxmlParams(const Pnt* start, const Pnt* PI, const Pnt* end, double length,
                              int startRadiusInfinite, double startRadius, int endRadiusInfinite,
                              double endRadius, int clockwise, int clothoid) {
    Spiral& s = cur();
    s.kind = NONE;
    if (!start || !PI || !end)
        return 0;
    if (startRadiusInfinite && endRadiusInfinite)
        return 0;
    if (clothoid != 1)
        return 0;
    const double sg = clockwise ? 1.0 : -1.0;
    if (!startRadiusInfinite && !endRadiusInfinite) {
        // Between two arcs turning the same way: the piece of a clothoid
        // whose curvature runs from the one radius to the other. Its start
        // and the direction of its tangent there (towards its PI) place it.
        if (!(startRadius > 0.0) || !(endRadius > 0.0) || !std::isfinite(startRadius) ||
            !std::isfinite(endRadius) || !(length > 0.0) || !std::isfinite(length))
            return 0;
        if (!crds_xyDefined(start) || !crds_xyDefined(PI) || cogoCalc_samePnts(start, PI) != 0)
            return 0;
        s.start = *start;
        s.startAz = azm(start, PI);
        s.k1 = 1.0 / startRadius;
        s.k2 = 1.0 / endRadius;
        s.Ls = length;
        s.dir = static_cast<int>(sg);
        s.thetaS = turnAt(s.k1, s.k2, s.Ls, s.Ls) / COGO_DEG2RAD;
        s.R = endRadius;
        s.D = COGO_RADIUS_X_DEGCURVE / s.R;
        s.Lc = 0.0;
        s.kind = ARC_TO_ARC;
        return s.kind;
    }
    const bool entry = startRadiusInfinite != 0;

    // A symmetric spiral-arc-spiral is built about the given spiral, with an
    // auxiliary arc of a few degrees, only to place the module's PI on the
    // given spiral's tangent.
    if (entry) {
        s.R = endRadius;
        if (!(s.R > 0.0))
            return 0;
        s.TS = *start;
        s.SC = *end;
        double c = azm(PI, end) + 90.0 * sg;
        s.centre = travelled(&s.SC, c, s.R);
        double a = c + 180.0 + LXML_AUX_ARC * sg;
        s.CS = travelled(&s.centre, a, s.R);
        s.ahead = a + 90.0 * sg;
        double d = difazm(azm(&s.centre, &s.TS), azm(&s.centre, &s.SC)) * sg;
        s.ST = travelled(&s.centre, a + d, dist(&s.centre, &s.TS, 1));
        s.back = azm(PI, start);
    } else {
        s.R = startRadius;
        if (!(s.R > 0.0))
            return 0;
        s.CS = *start;
        s.ST = *end;
        double c = azm(PI, start) - 90.0 * sg;
        s.centre = travelled(&s.CS, c, s.R);
        double a = c + 180.0 - LXML_AUX_ARC * sg;
        s.SC = travelled(&s.centre, a, s.R);
        s.back = a - 90.0 * sg;
        double d = difazm(azm(&s.centre, &s.ST), azm(&s.centre, &s.CS)) * sg;
        s.TS = travelled(&s.centre, a + d, dist(&s.centre, &s.ST, 1));
        s.ahead = azm(PI, end);
    }
    s.dir = static_cast<int>(sg);
    s.Ls = length;
    s.thetaS = s.Ls / (TWO_DEG2RAD * s.R);
    intersect(&s.TS, &s.ST, 1, &s.PI, nullptr, s.back, s.ahead);
    deflection(s);
    s.D = COGO_RADIUS_X_DEGCURVE / s.R;
    Pnt pi = s.PI;
    if (spiral_calcFromDesignPars(&pi, s.back, s.ahead, s.D, s.Ls) != 1)
        return 0;
    s.kind = entry ? ENTRY : EXIT;
    return s.kind;
}

double spiral_getLengths(double* spiralLength, double* arcLength) {
    const Spiral& s = cur();
    if (s.kind == NONE) {
        if (spiralLength)
            *spiralLength = UNSET_VALUE;
        if (arcLength)
            *arcLength = UNSET_VALUE;
        return UNSET_VALUE;
    }
    if (spiralLength)
        *spiralLength = s.Ls;
    if (arcLength)
        *arcLength = s.Lc;
    return s.kind == ARC_TO_ARC ? s.Ls : 2.0 * s.Ls + s.Lc;
}

namespace {

// The point at distance l from the start of the spiral between two arcs and
// offset o to its right; the azimuth of its tangent there into az (degrees).
void arcToArcPoint(const Spiral& s, double l, double o, Pnt* out, double* az) {
    double X = 0.0, Y = 0.0;
    clothoidPiece(s.k1, s.k2, s.Ls, l, &X, &Y);
    Pnt on = s.start;
    const double chord = std::hypot(X, Y);
    if (chord > 0.0)
        dcalc_trav(&s.start, s.startAz + s.dir * std::atan2(Y, X) / COGO_DEG2RAD, chord, &on, 1);
    const double heading = s.startAz + s.dir * turnAt(s.k1, s.k2, s.Ls, l) / COGO_DEG2RAD;
    if (az)
        *az = heading;
    if (o != 0.0) {
        dcalc_trav(&on, heading + 90.0, o, out, 1);
    } else {
        out->easting = on.easting;
        out->northing = on.northing;
    }
}

}  // namespace

int spiral_pntAlong(int fromStart, double l, double o, Pnt* out) {
    const Spiral& s = cur();
    if (s.kind == NONE || !out)
        return 0;
    if (s.kind == ARC_TO_ARC) {
        // The distance is always given from the spiral's start.
        arcToArcPoint(s, l, o, out, nullptr);
        return 1;
    }
    const Pnt* base = &s.TS;
    double ref = s.back;
    int side = 1;
    if (!fromStart) {
        base = &s.ST;
        ref = s.ahead;
        side = -1;
        o = -o;
        l = s.Ls - l;
    }
    double theta = l * l * s.thetaS * COGO_DEG2RAD / (s.Ls * s.Ls);
    double X, Y;
    clothoid(l, theta, &X, &Y);
    Pnt on;
    stacalc_lineXYZ(X, side * s.dir * Y, base, &s.PI, &on);
    if (o != 0.0) {
        double az = ref - 90.0 + side * s.dir * r2d(&theta);
        trav(&on, &az, &o, out);
    } else {
        out->easting = on.easting;
        out->northing = on.northing;
    }
    return 1;
}

int spiral_distAlongAndOff(int fromStart, const Pnt* p, double* l, double* o) {
    const Spiral& s = cur();
    if (s.kind == NONE || !crds_xyDefined(p)) {
        if (l)
            *l = UNSET_VALUE;
        if (o)
            *o = UNSET_VALUE;
        return 0;
    }
    if (s.kind == ARC_TO_ARC) {
        // Along the spiral until p lies square to it: each step moves by
        // what p lies along the tangent, which shrinks the error by about
        // offset x curvature. The residual comes from grid coordinates and
        // settles to their resolution.
        const double tolerance = cogo_searchTolerance(
            cogo_coordMagnitude({s.start.easting, s.start.northing, p->easting, p->northing}));
        double t = 0.0;
        for (int n = 0; n < MAX_ITERATIONS; ++n) {
            Pnt q;
            double az = 0.0;
            arcToArcPoint(s, t, 0.0, &q, &az);
            // Ground distance from the spiral's point and the angle off its
            // tangent.
            const double r = dist(&q, p, 1);
            const double off = r > 0.0 ? (azm(&q, p) - az) * COGO_DEG2RAD : 0.0;
            const double along = r * std::cos(off);
            if (!std::isfinite(along) || std::fabs(t) > 4.0 * s.Ls + 1.0)
                return 0;
            if (std::fabs(along) <= tolerance) {
                if (l)
                    *l = t;
                if (o)
                    *o = r * std::sin(off);
                return 1;
            }
            t += along;
        }
        return 0;
    }
    double d = 0.0, e = 0.0;
    const Pnt* chordStart;
    const Pnt* chordEnd;
    if (fromStart) {
        stacalc_lineDistOff(&s.TS, &s.PI, p, &d, &e);
        if (d < 0.0) {  // before the TS: on the back tangent
            if (l)
                *l = d;
            if (o)
                *o = e;
            return 0;
        }
        chordStart = &s.TS;
        chordEnd = &s.SC;
    } else {
        stacalc_lineDistOff(&s.ST, &s.PI, p, &d, &e);
        if (d < 0.0) {  // beyond the ST: on the ahead tangent
            if (l)
                *l = s.Ls - d;
            if (o)
                *o = -e;
            return 0;
        }
        chordStart = &s.CS;
        chordEnd = &s.ST;
    }

    // Distance along and offset from the chord are nearly those along and
    // from the spiral; correct the estimate by what the chord shows until the
    // spiral point lands on the target.
    // The residuals come from grid coordinates, so they settle to the
    // coordinates' resolution, not to a fixed absolute value.
    const double tolerance = cogo_searchTolerance(
        cogo_coordMagnitude({chordStart->easting, chordStart->northing, p->easting, p->northing}));
    double tl = 0.0, to = 0.0;
    stacalc_lineDistOff(chordStart, chordEnd, p, &tl, &to);
    double el = tl, eo = to, cl = tl, co = to;
    for (int n = 1;; ++n) {
        el += tl - cl;
        eo += to - co;
        Pnt q;
        spiral_pntAlong(fromStart, el, eo, &q);
        stacalc_lineDistOff(chordStart, chordEnd, &q, &cl, &co);
        if (std::isnan(cl) || std::isnan(co) || std::isnan(el) || std::isnan(eo))
            return 0;
        if (std::fabs(tl - cl) <= tolerance && std::fabs(to - co) <= tolerance)
            break;
        if (n >= MAX_ITERATIONS)
            return 0;
    }
    if (l)
        *l = el;
    if (o)
        *o = eo;
    return 1;
}

int spiral_xy(double l, double o, Pnt* out) {
    const Spiral& s = cur();
    if (!out || s.kind == NONE || s.kind == SPIRAL_ARC_SPIRAL)
        return 0;
    return spiral_pntAlong(s.kind == EXIT ? 0 : 1, l, o, out);
}
