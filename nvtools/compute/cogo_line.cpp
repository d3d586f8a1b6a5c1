/*
 * Converts between distance and offset from a line and coordinates by way of an azimuth and length
 * from p1.
 */
#include "compute/cogo_line.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_constants.h"

void stacalc_lineXYZ(double d, double o, const Pnt* p1, const Pnt* p2, Pnt* out) {
    if (!p1 || !p2 || !out)
        return;
    double a = azm(p1, p2);
    if (d < 0.0)
        a += 180.0;
    double b;
    if (d != 0.0) {
        // atan stays within 90 degrees, hence the half turn for negative d: d = -3, o = 4 turns
        // 180 - 53.13 = 126.87.
        double rad = std::atan(o / d);
        b = r2d(&rad);
    } else {
        b = o > 0.0 ? 90.0 : -90.0;
    }
    double az = a + b;
    double len = std::sqrt(d * d + o * o);
    trav(p1, &az, &len, out);
}

void stacalc_lineDistOff(const Pnt* p1, const Pnt* p2, const Pnt* p, double* d, double* o) {
    if (!p1 || !p2 || !p)
        return;
    // Needs no normalizing, as sine and cosine repeat every 360 degrees.
    double a = (azm(p1, p) - azm(p1, p2)) * COGO_DEG2RAD;
    double r = dist(p1, p, 1);
    if (d)
        *d = r * std::cos(a);
    if (o)
        *o = r * std::sin(a);
}
