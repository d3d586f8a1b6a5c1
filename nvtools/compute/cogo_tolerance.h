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

// The bound on the steps of a search that shrinks its error by a constant
// factor each step; past it the search gives up and says so.
inline constexpr int COGO_MAX_SEARCH_STEPS = 100;
