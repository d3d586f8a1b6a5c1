// How finely an iterative geometric search can settle near coordinates of a
// given size: a double carries about 16 significant digits, so a grid
// coordinate of 6,000,000 resolves only about 1e-9 and a residual formed from
// such coordinates is noise below a few times that. Searches stop on these
// tolerances, never on a fixed absolute one, and give up after a bounded count.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "compute/Pnt.h"

// The largest magnitude among the given coordinates (job units); unset or
// non-finite values are passed over.
inline double cogo_coordMagnitude(std::initializer_list<double> values)
{
    double m = 0.0;
    for (double v : values)
        if (std::isfinite(v) && v != UNSET_VALUE)
            m = std::max(m, std::fabs(v));
    return m;
}

// The residual (job units) below which a search among coordinates of size
// magnitude counts as settled: a few hundred units in the last place of the
// coordinates, and never finer than a nanometre-sized floor for coordinates
// near the origin. At 6,000,000 this is about 3e-7, far below a millimetre.
inline double cogo_searchTolerance(double magnitude)
{
    return std::max(1e-9, 256.0 * DBL_EPSILON * std::fabs(magnitude));
}

// How finely a number read from a file is known: half a unit in its last
// decimal place (0.00005 for a coordinate given to four decimals), found from
// the value itself. Decimals are looked for only as far as a double of the
// value's size still tells them apart; a value with more digits than that (one
// computed to full precision) is known to the resolution of a double of its
// size.
inline double cogo_givenResolution(double value)
{
    const double magnitude = std::fabs(value);
    const double floor = std::max(4.0 * DBL_EPSILON * magnitude, 1e-15);
    if (!std::isfinite(value) || value == UNSET_VALUE)
        return floor;
    // Whole powers of ten are exact doubles: one rounding in the product.
    double scale = 1.0;
    for (int decimals = 0; decimals <= 12; ++decimals, scale *= 10.0) {
        const double scaled = value * scale;
        // The noise a double of this size carries, in units of the place
        // tried; past a hundredth of a unit the test tells nothing.
        const double noise = 4.0 * DBL_EPSILON * std::fabs(scaled);
        if (noise > 0.01)
            break;
        if (std::fabs(scaled - std::nearbyint(scaled)) <= std::max(noise, 1e-9))
            return std::max(0.5 / scale, floor);
    }
    return floor;
}

// The bound on the steps of a search that shrinks its error by a constant
// factor each step; past it the search gives up and says so.
inline constexpr int COGO_MAX_SEARCH_STEPS = 100;
