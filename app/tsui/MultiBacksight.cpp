/*
 * Averages the orientation corrections, azimuth minus circle reading, of several backsights seen
 * from one station. A first pass sums the distances of the used points, a second builds the
 * weighted mean from them, and a third refills the orientation and residual lists. Unused points
 * get entries there too, but count in neither mean nor sigma.
 */
#include "app/tsui/MultiBacksight.h"

#include <cmath>

namespace {
constexpr double kDegPerRad = 57.295779513082195;

// Into (-180, 180].
double Wrap(double a)
{
    a = std::fmod(a, 360.0);
    if (a > 180.0)
        a -= 360.0;
    else if (a <= -180.0)
        a += 360.0;
    return a;
}
}  // namespace

double CMultiBacksight::Azimuth(double e1, double n1, double e2, double n2)
{
    // East comes first in atan2, so the angle runs clockwise from north: a point due west gives
    // -90, returned as 270.
    double a = std::atan2(e2 - e1, n2 - n1) * kDegPerRad;
    return a < 0.0 ? a + 360.0 : a;
}

int CMultiBacksight::ComputeMeanOrientation(double* mean, double* sigma)
{
    const std::size_t count = std::min(points.size(), shots.size());
    double total = 0.0;
    int used = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (i < use.size() && use[i] == 1) {
            total += std::hypot(points[i].easting - station.easting, points[i].northing - station.northing);
            ++used;
        }
    // Each correction is taken as its deviation from the first used one, so
    // that corrections either side of 0 or of 180 degrees average to their
    // middle, not to the opposite direction.
    double m = 0.0;
    bool haveReference = false;
    double reference = 0.0;
    for (std::size_t i = 0; i < count && total > 0.0; ++i) {
        if (i >= use.size() || use[i] != 1)
            continue;
        const double az = Azimuth(station.easting, station.northing, points[i].easting, points[i].northing);
        const double t = az - shots[i].hz;
        if (!haveReference) {
            reference = t;
            haveReference = true;
        }
        const double d = std::hypot(points[i].easting - station.easting, points[i].northing - station.northing);
        m += Wrap(t - reference) / total * d;
    }
    // The reference removed from each term comes back here. Corrections of 359 and 1 at equal
    // distances deviate by 0 and 2, average 1, and 360 folds to 0.
    if (haveReference)
        m = std::fmod(m + reference, 360.0);
    if (m < 0.0)
        m += 360.0;

    orientations.clear();
    residuals.clear();
    double q = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double az = Azimuth(station.easting, station.northing, points[i].easting, points[i].northing);
        double o = std::fmod(az - shots[i].hz, 360.0);
        if (o < 0.0)
            o += 360.0;
        orientations.push_back(o);
        const double r = Wrap(m - o);
        residuals.push_back(r);
        if (i < use.size() && use[i] == 1)
            q += r * r;
    }
    if (mean)
        *mean = m;
    // Zero is also the result when the used corrections agree exactly, not just when none is used.
    if (q == 0.0 || used == 0) {
        if (sigma)
            *sigma = 0.0;
        return 0;
    }
    if (sigma)
        *sigma = std::sqrt(q / used);
    return 1;
}
