#include "compute/cogo_area.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_arc.h"
#include "compute/cogo_constants.h"
#include "compute/tsc3ptc.h"
#include "ui/CKVBaseApp.h"

namespace {

// The figure being built. Areas and moments are plan values, signed positive
// for a clockwise figure; the perimeter is in ground units.
struct AreaFigure {
    Pnt first;
    Pnt prev;
    double areaSum = 0.0;
    double perimeter = 0.0;
    // First moment of the area about the line E = 0.
    double moment = 0.0;
};

AreaFigure g_fig;

// Signed area times centroid easting of the triangle that the course a -> b
// adds to its strip above (or below) the line N = 0.
double triangleMoment(double aE, double aN, double bE, double bN) {
    const double d = bE - aE;
    const double n = bN - aN;
    double c = aE + d / 3.0;
    if (aN > 0.0 || bN > 0.0) {
        if (n > 0.0) {
            c += d / 3.0;
        }
        return c * (std::fabs(n) * d / 2.0);
    }
    if (n < 0.0) {
        c += d / 3.0;
    }
    return c * (-std::fabs(n) * d / 2.0);
}

// First moment of the strip between the straight course and N = 0.
double courseMoment(const Pnt& a, const Pnt& b) {
    const double dE = b.easting - a.easting;
    if (std::fabs(dE) < 0.00001) {
        return 0.0;
    }
    if ((a.northing < 0.0 && b.northing > 0.0) || (a.northing > 0.0 && b.northing < 0.0)) {
        const double xE = a.easting - dE * a.northing / (b.northing - a.northing);
        return triangleMoment(a.easting, a.northing, xE, 0.0) +
               triangleMoment(xE, 0.0, b.easting, b.northing);
    }
    const double h = std::fabs(b.northing) < std::fabs(a.northing) ? b.northing : a.northing;
    return triangleMoment(a.easting, a.northing, b.easting, b.northing) +
           (a.easting + dE / 2.0) * dE * h;
}

int endCourse(const Pnt* end) {
    g_fig.prev = *end;
    return cogoCalc_samePnts(end, &g_fig.first) == 1 ? 1 : 0;
}

int addArc(const Pnt* centre, const Pnt* end, bool isLong) {
    const Pnt& prev = g_fig.prev;
    if (cogoCalc_samePnts(&prev, centre) == 1 || cogoCalc_samePnts(centre, end) == 1) {
        return 0;
    }
    const double r = dist(&prev, centre, 0);
    double theta = std::fabs(shrtang(&prev, centre, end)) * COGO_DEG2RAD;
    if (isLong) {
        theta = COGO_TWO_PI - theta;
    }
    const double segment = std::fabs(r * r * (theta / 2.0 - std::sin(theta) / 2.0));

    const double dE = end->easting - prev.easting;
    const double dN = end->northing - prev.northing;
    const double k = dE * (centre->northing - prev.northing) - dN * (centre->easting - prev.easting);
    // The short arc's segment lies on the far side of the chord from the
    // centre, the long arc's on the centre's side; k > 0 puts the centre to
    // the left of the chord, and area to the left of a course counts positive.
    double signedSegment;
    if (isLong) {
        signedSegment = k > 0.0 ? segment : -segment;
    } else {
        signedSegment = k > 0.0 ? -segment : segment;
    }
    g_fig.areaSum += signedSegment + dE * (end->northing + prev.northing) / 2.0;

    // The segment's centroid lies on the radius through the arc's middle, at
    // 4 r sin^3(theta/2) / (3 (theta - sin theta)) from the centre, on the
    // segment's side of the chord. Without it the centroid easting of a
    // figure with arcs would be wrong.
    const double chord = std::hypot(dE, dN);
    double segmentE = centre->easting;
    const double denom = 3.0 * (theta - std::sin(theta));
    if (chord > 0.0 && denom > 0.0) {
        const double g = 4.0 * r * std::pow(std::sin(theta / 2.0), 3) / denom;
        const double leftE = -dN / chord;
        segmentE += (signedSegment >= 0.0 ? g : -g) * leftE;
    }
    g_fig.moment += courseMoment(prev, *end) + signedSegment * segmentE;

    g_fig.perimeter += std::fabs(isLong ? arc_longLen(&prev, centre, end) : arc_len(&prev, centre, end));
    return endCourse(end);
}

}  // namespace

void cogoArea_init(const Pnt* start) {
    g_fig = AreaFigure();
    if (start != nullptr) {
        g_fig.first = *start;
        g_fig.prev = *start;
    }
}

int cogoArea_addLine(const Pnt* end) {
    if (end == nullptr) {
        return 0;
    }
    const Pnt& prev = g_fig.prev;
    g_fig.areaSum += (end->easting - prev.easting) * (end->northing + prev.northing) / 2.0;
    g_fig.perimeter += dist(&prev, end, 1);
    g_fig.moment += courseMoment(prev, *end);
    return endCourse(end);
}

int cogoArea_addArc(const Pnt* centre, const Pnt* end, int isLong) {
    if (centre == nullptr || end == nullptr) {
        return 0;
    }
    return addArc(centre, end, isLong == 1);
}

int cogoArea_add3ptArc(const Pnt* onArc, const Pnt* end) {
    if (onArc == nullptr || end == nullptr) {
        return 0;
    }
    Pnt centre;
    if (tsc3ptc_calc3PntCurve(0, &g_fig.prev, onArc, end, &centre) == 0) {
        return 0;
    }
    int isLong = 0;
    if (c3ptc_getCurveInfo(nullptr, nullptr, nullptr, &isLong) == 0) {
        return 0;
    }
    return addArc(&centre, end, isLong == 1);
}

void area_closeArea(double* area, double* perimeter, double* centroidEasting, int* clockwise) {
    const Pnt first = g_fig.first;
    cogoArea_addLine(&first);
    if (clockwise != nullptr) {
        *clockwise = g_fig.areaSum >= 0.0 ? 1 : 0;
    }
    if (area != nullptr) {
        const double f = KVGetApp()->Util_GetScale(0);
        *area = std::fabs(g_fig.areaSum) / (f * f);
    }
    if (perimeter != nullptr) {
        *perimeter = g_fig.perimeter;
    }
    if (centroidEasting != nullptr) {
        // Moment and area carry the same orientation sign, so their ratio
        // keeps the centroid's own sign (west of E = 0 stays negative).
        *centroidEasting = std::fabs(g_fig.areaSum) > 0.00001 ? g_fig.moment / g_fig.areaSum : UNSET_VALUE;
    }
    cogoArea_init(&first);
}

void cogoArea_closeArea(double* area, double* perimeter, double* centroidEasting) {
    area_closeArea(area, perimeter, centroidEasting, nullptr);
}
