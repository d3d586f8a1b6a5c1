#include "compute/resect.h"

#include <algorithm>
#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"
#include "compute/msg_utils.h"
#include "compute/tscalc.h"

namespace {

double rad(double degrees) { return degrees * COGO_DEG2RAD; }

double deg(double radians) { return r2d(&radians); }

// Station elevation derived from a known point and the observation to it;
// unset when the point has none.
double stationElev(const Pnt* known, const Shot* obs)
{
    if (!defined(known->elevation))
        return UNSET_VALUE;
    return known->elevation + obs->targetHt - vdist(obs);
}

// Direction (degrees) of one target from its face-1 reading and, when the
// face-2 observation was taken (zenith above 180), its reversed face-2
// reading. The mean is taken along the short way between the two so that
// readings either side of north mean to north, not south.
double meanDirection(const Shot& face1, const Shot& face2)
{
    const double h1 = face1.hz;
    if (!(face2.zenith > 180.0))
        return normang(h1);
    const double h2 = rvrs_azm(&face2.hz);
    const double d = difazm(h1, h2);
    if (!defined(h1) || !defined(d))
        return UNSET_VALUE;
    return normang(h1 + d / 2.0);
}

// True when the oriented angle between the sights to p and q equals, modulo a
// half turn, the angle the chord p-q subtends at r: the station then lies on
// the circle through p, q and r and its position is indeterminate.
bool onDangerCircle(const Pnt* p, const Pnt* q, const Pnt* r, double dirP, double dirQ)
{
    const double observed = dirQ - dirP;
    const double atR = azm(r, q) - azm(r, p);
    double t = std::fmod(normang(observed - atR), 180.0);
    if (t > 90.0)
        t -= 180.0;
    return std::fabs(rad(t)) < 0.0001;
}

// Three-point resection in closed form: the station lies on the circle
// through points 1 and 2 on which their observed oriented angle is seen, and
// on the like circle through points 2 and 3; both pass through point 2, so
// the station is their other common point, found on their radical axis
// through point 2. The circle centres follow Pierlot and Van Droogenbroeck,
// "A New Three Object Triangulation Algorithm for Mobile Robot Positioning",
// IEEE Transactions on Robotics 30(3), 2014. Oriented angles make it hold in
// every configuration, inside or outside the triangle, on either side.
//
// Coordinates are taken as (northing, easting) so that directions clockwise
// from north are the counter-clockwise angles the centres are written for;
// the grid coordinates come out directly, so no scale factor enters.
// Returns false when the two circles coincide (danger circle) or meet only
// at point 2.
bool closedResection(const Pnt* const pts[3], const double dirDeg[3], double* e, double* n)
{
    // The centres divide by the sines of the angles 1-2 and 2-3; give the
    // role of the pair 3-1, which is not divided by, to the pair closest to
    // 0 or 180 degrees (a station in line with two known points).
    int worst = 0;
    double worstSin = 2.0;
    for (int k = 0; k < 3; ++k) {
        const double s = std::fabs(std::sin(rad(dirDeg[(k + 1) % 3] - dirDeg[k])));
        if (s < worstSin) {
            worstSin = s;
            worst = k;
        }
    }
    const int i1 = (worst + 1) % 3;
    const int i2 = (worst + 2) % 3;
    const int i3 = worst;

    const double a12 = rad(dirDeg[i2] - dirDeg[i1]);
    const double a23 = rad(dirDeg[i3] - dirDeg[i2]);
    if (std::fabs(std::sin(a12)) < 1e-12 || std::fabs(std::sin(a23)) < 1e-12)
        return false;
    const double t12 = std::cos(a12) / std::sin(a12);
    const double t23 = std::cos(a23) / std::sin(a23);

    const double x2 = pts[i2]->northing;
    const double y2 = pts[i2]->easting;
    const double x1 = pts[i1]->northing - x2;
    const double y1 = pts[i1]->easting - y2;
    const double x3 = pts[i3]->northing - x2;
    const double y3 = pts[i3]->easting - y2;

    // Twice the centres of the circles 1-2 and 2-3, relative to point 2.
    const double x12 = x1 + t12 * y1;
    const double y12 = y1 - t12 * x1;
    const double x23 = x3 - t23 * y3;
    const double y23 = y3 + t23 * x3;

    // The radical axis runs through point 2 across the line of centres.
    const double ax = y12 - y23;
    const double ay = x23 - x12;
    const double len2 = ax * ax + ay * ay;
    const double scale = std::max(1.0, x12 * x12 + y12 * y12 + x23 * x23 + y23 * y23);
    if (!(len2 > 1e-24 * scale))
        return false;
    const double t = (x12 * ax + y12 * ay) / len2;
    const double xr = x2 + t * ax;
    const double yr = y2 + t * ay;
    if (!std::isfinite(xr) || !std::isfinite(yr))
        return false;
    *n = xr;
    *e = yr;
    return true;
}

// True when the station sees the three points at the observed directions up to
// one common orientation.
bool reproducesDirections(const Pnt* const pts[3], const double dirDeg[3], const Pnt& station)
{
    constexpr double TOL = 0.0001;  // degrees
    double orient[3];
    for (int i = 0; i < 3; ++i) {
        if (cogoCalc_samePnts(&station, pts[i]) != 0)
            return false;
        orient[i] = normang(azm(&station, pts[i]) - dirDeg[i]);
    }
    return std::fabs(difazm(orient[0], orient[1])) < TOL &&
           std::fabs(difazm(orient[0], orient[2])) < TOL;
}

void noSolution(const wchar_t* why, const wchar_t* more)
{
    err_box(CString(L"No Solution"), CString(why), CString(more));
}

} // namespace

int resect_twoPnt(Pnt* station, double* azimuthAB, double* knownDistAB, double* calcDistAB,
                  double* halfElevDiff, const Shot* obsA, const Shot* obsB, const Pnt* A,
                  const Pnt* B, int planChoice, int elevChoice)
{
    if (!obsA || !obsB || !A || !B)
        return 0;
    const double d1 = hdist(obsA);
    const double d2 = hdist(obsB);
    const double D = dist(B, A, 1);

    double gamma = normang(obsB->hz - obsA->hz);
    if (!defined(gamma))
        return 0;
    double k = 1.0;
    if (gamma > 180.0) {
        k = -1.0;
        gamma = 360.0 - gamma;
    }
    if (d1 < 0.001 || gamma < 0.001 || d2 < 0.001)
        return 0;

    // Two sides and the included angle; atan2 keeps an obtuse angle at B.
    const double p = d2 - d1 * std::cos(rad(gamma));
    const double q = d1 * std::sin(rad(gamma));
    const double alphaB = deg(std::atan2(q, p));
    const double betaA = 180.0 - alphaB - gamma;
    const double c = std::sqrt(p * p + q * q);

    const double zA = stationElev(A, obsA);
    const double zB = stationElev(B, obsB);
    const bool hasA = defined(zA) != 0;
    const bool hasB = defined(zB) != 0;

    const double azAB = azm(A, B);
    if (azimuthAB)
        *azimuthAB = azAB;
    if (knownDistAB)
        *knownDistAB = D;
    if (calcDistAB)
        *calcDistAB = c;
    if (halfElevDiff)
        *halfElevDiff = (hasA && hasB) ? (zA - zB) / 2.0 : UNSET_VALUE;

    if (station) {
        // A choice naming a point without an elevation would carry the unset
        // value into the station, so it gives way to what is available.
        double z = UNSET_VALUE;
        if (hasB && (elevChoice == 2 || !hasA))
            z = zB;
        else if (hasA && (elevChoice == 1 || !hasB))
            z = zA;
        else if (hasA && hasB)
            z = (zA + zB) / 2.0;

        Pnt s1 = *station;
        Pnt s2 = *station;
        const double az1 = azAB + k * betaA;
        const double azBA = azm(B, A);
        const double az2 = azBA - k * alphaB;
        dcalc_trav(A, az1, d1, &s1, 1);
        dcalc_trav(B, az2, d2, &s2, 1);
        if (planChoice == 2) {
            station->easting = s2.easting;
            station->northing = s2.northing;
        } else if (planChoice == 1) {
            station->easting = s1.easting;
            station->northing = s1.northing;
        } else {
            station->easting = (s1.easting + s2.easting) / 2.0;
            station->northing = (s1.northing + s2.northing) / 2.0;
        }
        station->elevation = z;
    }
    return 1;
}

int cogoResect_3ptResect2d(const Shot* shots, const Pnt* A, const Pnt* B, const Pnt* C,
                           Pnt* station)
{
    if (!shots || !A || !B || !C || !station)
        return 0;

    const Pnt* const pts[3] = {A, B, C};
    double dir[3];
    for (int i = 0; i < 3; ++i) {
        dir[i] = meanDirection(shots[i], shots[5 - i]);
        if (!defined(dir[i]) || !defined(pts[i]->easting) || !defined(pts[i]->northing)) {
            noSolution(L"Bad Geometry", L"");
            return 0;
        }
    }

    // Left, middle and right as the directions turn clockwise; the middle
    // point lends the station its elevation.
    const double d1 = difazm(dir[0], dir[1]);
    const double d2 = difazm(dir[1], dir[2]);
    if (d1 == 0.0 || d2 == 0.0) {
        noSolution(L"Bad Sequence", L"");
        return 0;
    }
    const Pnt* M;
    if ((d1 > 0.0) == (d2 > 0.0))
        M = B;
    else if (d1 < 0.0)
        M = (-d1 > d2) ? C : A;
    else
        M = (d1 < -d2) ? A : C;

    if (onDangerCircle(A, B, C, dir[0], dir[1])) {
        noSolution(L"Points Lie on", L"One Circle");
        return 0;
    }

    Pnt found = *station;
    if (!closedResection(pts, dir, &found.easting, &found.northing) ||
        !reproducesDirections(pts, dir, found)) {
        noSolution(L"Bad Geometry", L"");
        return 0;
    }
    station->easting = found.easting;
    station->northing = found.northing;
    if (defined(M->elevation))
        station->elevation = M->elevation;
    return 1;
}
