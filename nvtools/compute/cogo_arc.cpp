/*
 * Derives direction and length of an arc from the turning angle that shrtang measures at the
 * centre, positive clockwise.
 */
#include "compute/cogo_arc.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"

int crvdir(const Pnt* PC, const Pnt* C, const Pnt* PT) {
    double a = shrtang(PC, C, PT);
    // Tested before the sign, because shrtang may report a half circle as 180 or -180.
    if (std::fabs(std::fabs(a) - 180.0) < 0.0000001)
        return 0;
    if (a > 0.0)
        return 1;
    if (a < 0.0)  // also the unset angle of a point on the centre
        return -1;
    return 0;
}

double arc_len(const Pnt* PC, const Pnt* C, const Pnt* PT) {
    double a = shrtang(PC, C, PT);
    if (!defined(a))
        return 0.0;
    return dist(PC, C, 1) * a * COGO_DEG2RAD;
}

double arc_longLen(const Pnt* PC, const Pnt* C, const Pnt* PT) {
    double a = shrtang(PC, C, PT);
    if (!defined(a))
        return 0.0;
    double w = a * COGO_DEG2RAD;
    double r = dist(PC, C, 1);
    // The long arc turns the other way: for radius 100 and 90 degrees the short arc is 157.08 and
    // the long one 100 * (1.5708 - 6.2832) = -471.24.
    return w < 0.0 ? r * (w + COGO_TWO_PI) : r * (w - COGO_TWO_PI);
}
