#include "compute/tsc3ptc.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_arc.h"
#include "compute/cogo_intersect.h"
#include "compute/cogo_line.h"
#include "compute/msg_utils.h"

namespace {

constexpr double FULL_CIRCLE_CHORD = 0.0005;  // PT this close to PC closes the circle
constexpr double COLLINEAR_OFFSET = 0.001;
constexpr double ON_CHORD = 0.0001;

// The last solution, held by value so it cannot dangle when the caller's
// points go away.
struct Solution {
    bool recorded = false;
    Pnt pc, poc, pt, centre;
};

Solution& solution() {
    static Solution s;
    return s;
}

void unsetCoords(Pnt* p) {
    if (p)
        p->SetCoords(UNSET_VALUE, UNSET_VALUE, UNSET_VALUE);
}

// The point half way from a to b (it takes a's elevation when a has one).
Pnt halfWay(const Pnt* a, const Pnt* b) {
    Pnt m;
    double az = azm(a, b);
    double half = dist(a, b, 1) / 2.0;
    trav(a, &az, &half, &m);
    return m;
}

int refuse(int showMsg, const wchar_t* t1, const wchar_t* t2, Pnt* centre) {
    if (showMsg)
        err_box(CString(t1), CString(t2), CString(L""));
    unsetCoords(centre);
    return 0;
}

}  // namespace

int tsc3ptc_calc3PntCurve(int showMsg, const Pnt* PC, const Pnt* POC, const Pnt* PT, Pnt* centre) {
    Solution& s = solution();
    s.recorded = false;
    if (!PC || !POC || !PT || !centre) {
        unsetCoords(centre);
        return 0;
    }
    // A point without plan coordinates cannot be placed on an arc either; the
    // same-point test reports it with a negative code.
    if (cogoCalc_samePnts(PC, POC) != 0)
        return refuse(showMsg, L"PC and POC", L"ARE SAME POINTS", centre);
    if (cogoCalc_samePnts(POC, PT) != 0)
        return refuse(showMsg, L"POC and PT", L"ARE SAME POINTS", centre);

    const double chord = dist(PC, PT, 1);
    double offset = 0.0;
    stacalc_lineDistOff(PC, PT, POC, nullptr, &offset);
    if (chord >= FULL_CIRCLE_CHORD && std::fabs(offset) < COLLINEAR_OFFSET)
        return refuse(showMsg, L"3-Pt Arc", L"Pnts are colinear.", centre);

    Pnt m1 = halfWay(PC, POC);
    if (chord < FULL_CIRCLE_CHORD) {
        centre->SetCoords(m1.easting, m1.northing, m1.elevation);
    } else {
        Pnt m2 = halfWay(POC, PT);
        Pnt found, scratch;
        int r = intersect(&m1, &m2, 1, &found, &scratch, normang(azm(PC, POC) + 90.0),
                          normang(azm(POC, PT) + 90.0));
        if (r != 1) {
            unsetCoords(centre);
            return 0;
        }
        // The intersection marks its point with elevation 0; the centre keeps
        // the curve's own height, that of PC.
        centre->SetCoords(found.easting, found.northing, m1.elevation);
    }
    s.pc = *PC;
    s.poc = *POC;
    s.pt = *PT;
    s.centre = *centre;
    s.recorded = true;
    return 1;
}

int c3ptc_getCurveInfo(double* radius, double* arcLength, int* direction, int* isLong) {
    const Solution& s = solution();
    if (!s.recorded)
        return 0;
    const Pnt* pc = &s.pc;
    const Pnt* poc = &s.poc;
    const Pnt* pt = &s.pt;
    const Pnt* c = &s.centre;

    double r = dist(pc, c, 1);
    double len;
    int dir, lng;
    if (dist(pc, pt, 1) < FULL_CIRCLE_CHORD) {
        dir = 1;
        len = std::fabs(arc_longLen(pc, c, pt));
        lng = 1;
    } else {
        double o = 0.0;
        stacalc_lineDistOff(pc, pt, poc, nullptr, &o);
        if (std::fabs(o) < ON_CHORD)
            return 0;
        dir = o < -ON_CHORD ? 1 : -1;
        // Each part follows the turning direction, going the long way round
        // the centre when the short arc would turn against it.
        auto part = [dir, c](const Pnt* from, const Pnt* to) {
            double l = arc_len(from, c, to);
            if ((l < -ON_CHORD && dir == 1) || (l > ON_CHORD && dir == -1))
                l = arc_longLen(from, c, to);
            return l;
        };
        len = std::fabs(part(pc, poc) + part(poc, pt));
        double toLong = std::fabs(len - std::fabs(arc_longLen(pc, c, pt)));
        double toShort = std::fabs(len - std::fabs(arc_len(pc, c, pt)));
        lng = toLong < toShort ? 1 : 0;
    }
    if (radius)
        *radius = r;
    if (arcLength)
        *arcLength = len;
    if (direction)
        *direction = dir;
    if (isLong)
        *isLong = lng;
    return 1;
}
