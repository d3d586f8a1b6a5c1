// Look-ups of the point group that the point dialogs use.
#include <cmath>

#include "app/project/CgPointsKV.h"
#include "compute/Pnt.h"

// Measures every named point with a defined northing and easting against the given place and
// returns the nearest within the tolerance, or null.
CgPointKV* CgPointsKV::FindNearestPoint(double tolerance, double northing, double easting, double elevation,
                                        int threeD) const
{
    CgPointKV* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& [name, point] : m_points) {
        if (!point || point->getName().IsEmpty())
            continue;
        const double n = point->getNorthing(), e = point->getEasting();
        if (!defined(n) || !defined(e))
            continue;
        double d2 = (n - northing) * (n - northing) + (e - easting) * (e - easting);
        // Height counts only when both elevations are defined; otherwise that point is measured in
        // plan.
        if (threeD) {
            const double z = point->getElevation();
            if (defined(z) && defined(elevation))
                d2 += (z - elevation) * (z - elevation);
        }
        const double d = std::sqrt(d2);
        // The small addition keeps a point lying exactly at the tolerance from being lost to
        // rounding.
        if (d <= tolerance + 1e-12 && (!best || d < bestDistance)) {
            best = point;
            bestDistance = d;
        }
    }
    return best;
}
