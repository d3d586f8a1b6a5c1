#include "compute/stacalc.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_arc.h"
#include "compute/cogo_constants.h"
#include "compute/crds.h"
#include "compute/spiral.h"
#include "compute/tsc3ptc.h"

namespace {

constexpr double END_TOL = 0.0001;            // elevation snaps to a piece's end
constexpr double SPIRAL_END_TOL = 0.00001;    // station still on the entry spiral
constexpr double ARC_END_TOL = 0.0000001;     // station still on the arc
constexpr double ANGLE_TOL = 0.0000001;       // degrees

// The current element, holding copies of its points so that it cannot refer
// to records the caller has since released.
struct Element {
    bool ready = false;
    int type = STACALC_LINE;
    int longArc = 0;
    double startSta = 0.0;
    Pnt P[5];  // start (TS), SC, centre, CS, end (ST)
    bool hasMiddle = false;
    Pnt middle;
    double midSta = 0.0;
    double radius = 0.0;
    int dir = 0;
    double arcLen = 0.0;
    double spiralLen = 0.0;
    double endSta = 0.0;
    bool hasPrev = false, hasNext = false;
    Pnt prev, next;
};

Element& el() {
    static Element e;
    return e;
}

// Elevation at distance x along a piece of length L from z1 to z2. An end
// without elevation gives none: interpolating towards the unset value would
// report a height nobody measured.
double interpolate(double z1, double z2, double L, double x) {
    if (std::fabs(x) < END_TOL)
        return z1;
    if (std::fabs(x - L) < END_TOL)
        return z2;
    if (!defined(z1) || !defined(z2))
        return UNSET_VALUE;
    if (L == 0.0)
        return z2;
    return z1 + (z2 - z1) * x / L;
}

// Elevation along a piece split at the middle point (at `split` from the start).
double interpolateSplit(const Element& e, double split, double x) {
    if (x < split)
        return interpolate(e.P[0].elevation, e.middle.elevation, split, x);
    return interpolate(e.middle.elevation, e.P[4].elevation, e.arcLen - split, x - split);
}

void linePoint(const Element& e, double s, double o, Pnt* out) {
    double d = s - e.startSta;
    stacalc_lineXYZ(d, o, &e.P[0], &e.P[4], out);
    if (e.hasMiddle)
        out->elevation = interpolateSplit(e, e.midSta - e.startSta, d);
    else
        out->elevation = interpolate(e.P[0].elevation, e.P[4].elevation, e.arcLen, d);
}

// The arc runs from A to B about the centre P[2]; on a spiral element it
// starts one spiral length after the start station.
void arcPoint(const Element& e, const Pnt* A, const Pnt* B, double s, double o, Pnt* out) {
    const Pnt* c = &e.P[2];
    if (e.radius == 0.0) {
        out->SetCoords(A->easting, A->northing, A->elevation);
        return;
    }
    double along = s - e.startSta - e.spiralLen;
    double rad = e.dir * along / e.radius;
    double az = azm(c, A) + r2d(&rad);
    double r = e.radius - e.dir * o;
    trav(c, &az, &r, out);
    if (e.hasMiddle)
        out->elevation = interpolateSplit(e, e.midSta - e.startSta, s - e.startSta);
    else
        out->elevation = interpolate(A->elevation, B->elevation, e.arcLen, along);
}

// Before the TS and beyond the ST a spiral element runs on along its
// tangents (where its station and offset are measured too), not along the
// clothoid series continued past its origin, which bends the other way.
// fromStart: the back tangent at the TS, else the ahead tangent at the ST;
// along is measured forwards from that end.
int tangentPoint(const Element& e, bool fromStart, double along, double o, Pnt* out) {
    Pnt end, right;
    const double l = fromStart ? 0.0 : e.spiralLen;
    if (!spiral_pntAlong(fromStart ? 1 : 0, l, 0.0, &end) ||
        !spiral_pntAlong(fromStart ? 1 : 0, l, 1.0, &right))
        return 0;
    double forward = azm(&end, &right) - 90.0;
    double one = 1.0;
    Pnt ahead;
    trav(&end, &forward, &one, &ahead);
    stacalc_lineXYZ(along, o, &end, &ahead, out);
    return 1;
}

void lineStaOff(const Element& e, const Pnt* p, double* sta, double* off) {
    double d = 0.0, o = 0.0;
    stacalc_lineDistOff(&e.P[0], &e.P[4], p, &d, &o);
    *sta = e.startSta + d;
    *off = o;
}

// 0 when the centre or an end of the arc has no plan coordinates.
int arcStaOff(const Element& e, const Pnt* A, const Pnt* B, const Pnt* p, double* sta,
              double* off) {
    const Pnt* c = &e.P[2];
    const int onCentre = cogoCalc_samePnts(p, c);
    if (onCentre < 0 || !crds_xyDefined(A) || !crds_xyDefined(B))
        return 0;
    if (onCentre == 1) {
        *sta = e.startSta + e.spiralLen;
        *off = e.dir * e.radius;
    } else if (cogoCalc_samePnts(p, A) == 1) {
        *sta = e.startSta + e.spiralLen;
        *off = 0.0;
    } else if (cogoCalc_samePnts(p, B) == 1) {
        *sta = e.startSta + e.spiralLen + e.arcLen;
        *off = 0.0;
    } else {
        double g = normang(azm(c, p) - azm(c, A));
        // A point square to the start is at the start, not a full turn on,
        // whichever way the arc turns and however the azimuths round.
        if (g > 360.0 - ANGLE_TOL)
            g = 0.0;
        if (e.dir == -1 && g != 0.0)
            g = 360.0 - g;
        if (e.type == STACALC_SPIRAL_ARC_SPIRAL) {
            // A point behind the SC belongs to the entry spiral, not a turn
            // later to the exit spiral: split the rest of the circle half way.
            double arcDeg = e.radius > 0.0 ? e.arcLen / e.radius / COGO_DEG2RAD : 0.0;
            if (g > arcDeg + (360.0 - arcDeg) / 2.0)
                g -= 360.0;
        }
        *sta = e.startSta + e.spiralLen + g * COGO_DEG2RAD * e.radius;
        *off = e.dir * (e.radius - dist(p, c, 1));
    }
    return 1;
}

}  // namespace

int stacalc_initWithPnts(int type, int longArc, double startStation, const Pnt* P1, const Pnt* P2,
                         const Pnt* P3, const Pnt* P4, const Pnt* P5) {
    Element& e = el();
    e.ready = false;
    e.type = type;
    e.longArc = longArc;
    e.startSta = startStation;
    const Pnt* given[5] = {P1, P2, P3, P4, P5};
    for (int i = 0; i < 5; ++i) {
        if (given[i])
            e.P[i] = *given[i];
        else
            e.P[i].InitPnt();
    }
    e.hasMiddle = false;
    e.hasPrev = e.hasNext = false;
    if (!P1 || !P5)
        return 0;

    switch (type) {
    case STACALC_LINE:
        e.arcLen = dist(P1, P5, 1);
        e.spiralLen = 0.0;
        break;
    case STACALC_ARC:
        if (!P3)
            return 0;
        e.radius = dist(P1, P3, 1);
        e.arcLen = std::fabs(longArc ? arc_longLen(P1, P3, P5) : arc_len(P1, P3, P5));
        e.spiralLen = 0.0;
        e.dir = crvdir(P1, P3, P5);
        if (e.dir == 0)
            e.dir = longArc == 1 ? -1 : 1;
        else if (longArc)
            e.dir = -e.dir;
        break;
    case STACALC_ARC_3PNT: {
        if (!P3)
            return 0;
        e.middle = *P3;
        e.hasMiddle = true;
        e.spiralLen = 0.0;
        Pnt centre;
        int isLong = 0;
        if (tsc3ptc_calc3PntCurve(0, P1, P3, P5, &centre) == 1 &&
            c3ptc_getCurveInfo(&e.radius, &e.arcLen, &e.dir, &isLong) == 1) {
            e.P[2] = centre;
            e.longArc = isLong;
            e.type = STACALC_ARC;
            double off = 0.0;
            if (!arcStaOff(e, &e.P[0], &e.P[4], &e.middle, &e.midSta, &off))
                return 0;
        } else {
            e.P[2] = centre;
            e.type = STACALC_LINE;
            e.arcLen = dist(P1, P5, 1);
            e.dir = 1;
            e.radius = UNSET_VALUE;
            double off = 0.0;
            lineStaOff(e, &e.middle, &e.midSta, &off);
        }
        break;
    }
    case STACALC_SPIRAL_ARC_SPIRAL:
        if (!P2 || !P3 || !P4)
            return 0;
        if (spiral_calcFromPnts(P1, P2, P3, P4, P5) != 1)
            return 0;
        spiral_getLengths(&e.spiralLen, &e.arcLen);
        e.radius = dist(P2, P3, 1);
        e.dir = crvdir(P2, P3, P4);
        break;
    default:
        return 0;
    }
    e.endSta = e.startSta + e.arcLen + 2.0 * e.spiralLen;
    e.ready = true;
    return 1;
}

void stacalc_initPrevNext(const Pnt* prev, const Pnt* next) {
    Element& e = el();
    e.hasPrev = prev != nullptr;
    e.hasNext = next != nullptr;
    if (prev)
        e.prev = *prev;
    if (next)
        e.next = *next;
}

double stacalc_getEndStation() { return el().endSta; }
double stacalc_endStation() { return stacalc_getEndStation(); }
double stacalc_getRadius() { return el().radius; }
int stacalc_getDir() { return el().dir; }
double stacalc_getArclen() { return el().arcLen; }
double stacalc_getSpirallen() { return el().spiralLen; }
double stacalc_getTotallen() { return 2.0 * el().spiralLen + el().arcLen; }

int stacalc_xy(double s, double o, Pnt* out) {
    const Element& e = el();
    if (!e.ready || !out)
        return 0;
    switch (e.type) {
    case STACALC_LINE:
        linePoint(e, s, o, out);
        break;
    case STACALC_ARC:
        arcPoint(e, &e.P[0], &e.P[4], s, o, out);
        break;
    case STACALC_SPIRAL_ARC_SPIRAL: {
        double d = s - e.startSta;
        if (d < 0.0) {
            if (!tangentPoint(e, true, d, o, out))
                return 0;
            out->elevation = interpolate(e.P[0].elevation, e.P[1].elevation, e.spiralLen, d);
        } else if (d < e.spiralLen - SPIRAL_END_TOL) {
            if (!spiral_pntAlong(1, d, o, out))
                return 0;
            out->elevation = interpolate(e.P[0].elevation, e.P[1].elevation, e.spiralLen, d);
        } else if (d < e.spiralLen + e.arcLen - ARC_END_TOL) {
            arcPoint(e, &e.P[1], &e.P[3], s, o, out);
        } else {
            double l = d - e.spiralLen - e.arcLen;
            if (l > e.spiralLen) {
                if (!tangentPoint(e, false, l - e.spiralLen, o, out))
                    return 0;
            } else if (!spiral_pntAlong(0, l, o, out)) {
                return 0;
            }
            out->elevation = interpolate(e.P[3].elevation, e.P[4].elevation, e.spiralLen, l);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

int stacalc_staoff(const Pnt* p, double* station, double* offset) {
    const Element& e = el();
    if (!e.ready || !crds_xyDefined(p))
        return 0;
    double sta = 0.0, off = 0.0;
    switch (e.type) {
    case STACALC_LINE:
        lineStaOff(e, p, &sta, &off);
        break;
    case STACALC_ARC:
        if (!arcStaOff(e, &e.P[0], &e.P[4], p, &sta, &off))
            return 0;
        break;
    case STACALC_SPIRAL_ARC_SPIRAL: {
        if (!arcStaOff(e, &e.P[1], &e.P[3], p, &sta, &off))
            return 0;
        const double arcStart = e.startSta + e.spiralLen;
        const double arcEnd = arcStart + e.arcLen;
        if (sta < arcStart || sta > arcEnd) {
            const bool entry = sta < arcStart;
            double l = UNSET_VALUE, o = UNSET_VALUE;
            // Result 0 with values is a point on a tangent beyond the
            // element; without values the search did not settle.
            spiral_distAlongAndOff(entry ? 1 : 0, p, &l, &o);
            if (!defined(l) || !defined(o))
                return 0;
            sta = l + (entry ? e.startSta : arcEnd);
            off = o;
        }
        break;
    }
    default:
        return 1;
    }
    if (station)
        *station = sta;
    if (offset)
        *offset = off;
    return 1;
}
