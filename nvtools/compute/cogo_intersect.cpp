#include "compute/cogo_intersect.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"
#include "compute/crds.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr double PARALLEL_TOL = 0.0000001;  // degrees
constexpr double TRIANGLE_TOL = 0.0001;     // degrees

double rad(double degrees) { return degrees * COGO_DEG2RAD; }

double deg(double radians) { return r2d(&radians); }

// Moves p to `from` displaced by a plan distance (already scaled) along an azimuth.
void displace(const Pnt* from, double azimuth, double planDist, Pnt* p) {
    p->easting = from->easting + planDist * std::sin(rad(azimuth));
    p->northing = from->northing + planDist * std::cos(rad(azimuth));
}

void unsetCoords(Pnt* p) { p->SetCoords(UNSET_VALUE, UNSET_VALUE, UNSET_VALUE); }

// An interior angle of the triangle, folded into [0, 180].
double triangleAngle(double a) {
    a = normang(a);
    return a > 180.0 ? 360.0 - a : a;
}

// Line through A along val1 with line through B along val2; 0 when parallel.
int directionDirection(const Pnt* A, double azAB, double g, double k, Pnt* P1, double val1,
                       double val2) {
    double delta = normang(val1 - val2);
    if (delta < PARALLEL_TOL || std::fabs(delta - 180.0) < PARALLEL_TOL)
        return 0;

    // Solve the triangle A, B, C; the first pair of line senses whose angles
    // close to 180 degrees tells on which side of A and B the point C lies.
    const double azBA = rvrs_azm(&azAB);
    static constexpr int pairs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    int rA = 1;
    double angB = 0.0, angC = 0.0;
    for (const auto& pr : pairs) {
        double a1 = val1 - 180.0 * pr[0];
        double a2 = val2 - 180.0 * pr[1];
        double angA = triangleAngle(azAB - a1);
        angB = triangleAngle(a2 - azBA);
        angC = triangleAngle(a1 - a2);
        rA = pr[0];
        if (std::fabs(angA + angB + angC - 180.0) <= TRIANGLE_TOL)
            break;
    }
    double s = (g / k) / std::sin(rad(angC)) * std::sin(rad(angB));
    double az = rA == 1 ? normang(val1 - 180.0) : val1;
    trav(A, &az, &s, P1);
    return 1;
}

// Line through `base` along `az` with the circle of plan radius r about
// `centre`; g is the plan distance base-centre and azBC the azimuth base->centre.
int lineCircle(const Pnt* base, double az, double azBC, double g, double r, Pnt* P1, Pnt* P2) {
    double theta = deg(std::acos(std::cos(rad(az - azBC))));
    double h = g * std::sin(rad(theta));
    double D = r * r - h * h;
    if (D < 0.0)
        return 0;
    double along = g * std::cos(rad(theta));
    displace(base, az, along + std::sqrt(D), P1);
    displace(base, az, along - std::sqrt(D), P2);
    return 2;
}

}  // namespace

int intersect(const Pnt* A, const Pnt* B, int type, Pnt* P1, Pnt* P2, double val1, double val2) {
    if (!P1)
        return 0;
    Pnt scratch;
    if (!P2)
        P2 = &scratch;
    unsetCoords(P1);
    unsetCoords(P2);
    if (!A || !B)
        return 0;

    const int same = cogoCalc_samePnts(A, B);
    // A base point without plan coordinates gives no intersection of any kind.
    if (same < 0)
        return 0;

    const double k = KVGetApp()->Util_GetScale(0);
    const double azAB = azm(A, B);
    const double g = dist(A, B, 1) * k;

    int result = 0;
    switch (type) {
    case 1:
        if (same == 1) {
            *P1 = *A;
            return 1;
        }
        if (!defined(val1) || !defined(val2))
            return 0;
        result = directionDirection(A, azAB, g, k, P1, val1, val2);
        break;
    case 2:
        if (!defined(val1) || !defined(val2))
            return 0;
        result = lineCircle(A, val1, azAB, g, val2 * k, P1, P2);
        break;
    case 3: {
        if (same != 0 || !defined(val1) || !defined(val2))
            return 0;
        double r1 = val1 * k, r2 = val2 * k;
        if (r1 == 0.0)  // the formula below divides by the radius around A
            return 0;
        double c = (g * g + r1 * r1 - r2 * r2) / (2.0 * g * r1);
        if (std::fabs(c) > 1.0)
            return 0;
        double alpha = deg(std::acos(c));
        displace(A, azAB + alpha, r1, P1);
        displace(A, azAB - alpha, r1, P2);
        result = 2;
        break;
    }
    case 4:
        if (!defined(val1) || !defined(val2))
            return 0;
        result = lineCircle(B, val2, normang(azAB + 180.0), g, val1 * k, P1, P2);
        break;
    case 5: {
        if (!defined(val1))
            return 0;
        double d = dist(B, A, 1);
        if (val1 > d || d == 0.0)
            return 0;
        double azBA = azm(B, A);
        double beta = deg(std::asin(val1 / d));
        double L = d * std::cos(std::asin(val1 / d));
        double az2 = normang(azBA - beta), az1 = normang(azBA + beta);
        trav(B, &az2, &L, P2);
        trav(B, &az1, &L, P1);
        result = 2;
        break;
    }
    default:
        return 0;
    }
    if (result == 0) {
        unsetCoords(P1);
        unsetCoords(P2);
        return 0;
    }
    P1->elevation = 0.0;
    P2->elevation = 0.0;
    P1->SetDesc(CString(L"Inter Pt"));
    P2->SetDesc(CString(L"Inter Pt"));
    return result;
}

int intersect_offx(Pnt* result, const Pnt* A, double azA, double offA, const Pnt* B, double azB,
                   double offB) {
    if (!result || !A || !B)
        return 0;
    if (!crds_xyDefined(A) || !crds_xyDefined(B))
        return 0;
    if (!defined(azA) || !defined(azB))
        return 0;
    Pnt shiftedA, shiftedB;
    dcalc_trav(A, azA + 90.0, defined(offA) ? offA : 0.0, &shiftedA, 1);
    dcalc_trav(B, azB + 90.0, defined(offB) ? offB : 0.0, &shiftedB, 1);

    CString keptDesc = result->GetDesc();
    Pnt scratch;
    int r = intersect(&shiftedA, &shiftedB, 1, result, &scratch, azA, azB);
    if (!keptDesc.IsEmpty())
        result->SetDesc(keptDesc);
    return r;
}
