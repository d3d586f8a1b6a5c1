#include "compute/spline.h"

#include "compute/cogo_angles.h"

namespace {

// Bounds the work of a span whose step is tiny against its length (or whose
// end points are unset): nobody draws a million vertices between two points.
constexpr double kMaxPoints = 1000000.0;

struct Span {
    double e[4] = {};
    double n[4] = {};
    double z[4] = {};
    bool zUnset = false;
    int count = 0;
    int index = 0;
};

Span g_span;

double catmullRom(const double c[4], double t) {
    return 0.5 * ((-c[0] + 3 * c[1] - 3 * c[2] + c[3]) * t * t * t +
                  (2 * c[0] - 5 * c[1] + 4 * c[2] - c[3]) * t * t + (-c[0] + c[2]) * t + 2 * c[1]);
}

void store(int slot, double e, double n, double z) {
    g_span.e[slot] = e;
    g_span.n[slot] = n;
    g_span.z[slot] = z;
}

}  // namespace

void spline_init(const Pnt* P0, const Pnt* P1, const Pnt* P2, const Pnt* P3, double density) {
    g_span = Span();
    if (P1 == nullptr || P2 == nullptr) {
        return;
    }
    store(1, P1->easting, P1->northing, P1->elevation);
    store(2, P2->easting, P2->northing, P2->elevation);
    const double span = dist(P1, P2, 1);

    if (P0 != nullptr) {
        store(0, P0->easting, P0->northing, P0->elevation);
    } else {
        Pnt p0;
        dcalc_trav(P1, azm(P2, P1), span, &p0, 1);
        store(0, p0.easting, p0.northing, P1->elevation);
    }
    if (P3 != nullptr) {
        store(3, P3->easting, P3->northing, P3->elevation);
    } else {
        Pnt p3;
        dcalc_trav(P2, azm(P1, P2), span, &p3, 1);
        store(3, p3.easting, p3.northing, P2->elevation);
    }

    // An unset end elevation makes every interpolated elevation unset; an
    // unset control elevation is replaced as if that neighbour were missing.
    g_span.zUnset = !defined(g_span.z[1]) || !defined(g_span.z[2]);
    if (!defined(g_span.z[0])) {
        g_span.z[0] = g_span.z[1];
    }
    if (!defined(g_span.z[3])) {
        g_span.z[3] = g_span.z[2];
    }

    if (!(density > 0.0)) {
        return;
    }
    const double step = density > 1.0 ? span / density : density;
    double count;
    if (step > 0.0) {
        count = span / step + 1;
    } else {
        // P1 on P2 with a number of intervals: the span is the one point P1.
        count = 1;
    }
    if (!(count < kMaxPoints)) {
        count = kMaxPoints;
    }
    g_span.count = static_cast<int>(count);
    g_span.index = 0;
}

int spline_getNextXY(double* easting, double* northing, double* elevation) {
    if (g_span.index >= g_span.count) {
        return 0;
    }
    const double t = static_cast<double>(g_span.index) / g_span.count;
    if (easting != nullptr) {
        *easting = catmullRom(g_span.e, t);
    }
    if (northing != nullptr) {
        *northing = catmullRom(g_span.n, t);
    }
    if (elevation != nullptr) {
        *elevation = g_span.zUnset ? UNSET_VALUE : catmullRom(g_span.z, t);
    }
    ++g_span.index;
    return 1;
}
