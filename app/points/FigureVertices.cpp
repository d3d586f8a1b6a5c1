// The vertices of a figure as a line through them.
#include "app/points/FigureVertices.h"

#include <algorithm>
#include <cmath>

#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

// Flattens a figure's chain of nodes into one list of points. FigureVertices walks the chain,
// appends the placed nodes and hands a three-point arc with its neighbours to AppendArcVertices,
// which steps along the circle through them. The arc's start is in the list by then, so only what
// follows it is added.
constexpr double kPi = 3.14159265358979323846;

bool Placed(const Pnt& p) { return defined(p.easting) && defined(p.northing); }

// The other fields come from the source point, so vertices made on an arc carry those of its
// middle point.
Pnt At(const Pnt& from, double e, double n, double z)
{
    Pnt p = from;
    p.easting = e;
    p.northing = n;
    p.elevation = z;
    return p;
}

}  // namespace

void AppendArcVertices(const Pnt& a, const Pnt& b, const Pnt& c, std::vector<Pnt>& out)
{
    const double ax = a.easting, ay = a.northing, bx = b.easting, by = b.northing, cx = c.easting,
                 cy = c.northing;
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double span = std::fabs(cx - ax) + std::fabs(cy - ay) + std::fabs(bx - ax) + std::fabs(by - ay);
    // d is four times the triangle's signed area and the divisor below. The limit grows with the
    // span squared, as an area does, and the 1.0 keeps it above zero when the points coincide.
    if (std::fabs(d) <= 1e-12 * (span * span + 1.0)) {
        out.push_back(b);
        out.push_back(c);
        return;
    }
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    const double r = std::hypot(ax - ox, ay - oy);
    const double ta = std::atan2(ay - oy, ax - ox);
    // Turn from a to angle t in the asked direction: from 170 to -170 degrees is 20
    // counterclockwise or -340 clockwise.
    auto sweep = [ta](double t, bool ccw) {
        double s = t - ta;
        if (ccw)
            while (s < 0)
                s += 2 * kPi;
        else
            while (s > 0)
                s -= 2 * kPi;
        return s;
    };
    // The direction that reaches b before c.
    const double tb = std::atan2(by - oy, bx - ox), tc = std::atan2(cy - oy, cx - ox);
    const bool ccw = sweep(tb, true) < sweep(tc, true);
    const double total = sweep(tc, ccw);
    // Rounded up to keep steps within the limit: 100 degrees gives 17 steps, so 16 vertices and
    // then c.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(total) / (kArcStepDegrees * kPi / 180.0))));
    const bool heights = defined(a.elevation) && defined(c.elevation);
    for (int i = 1; i < steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const double t = ta + total * f;
        out.push_back(At(b, ox + r * std::cos(t), oy + r * std::sin(t),
                         heights ? a.elevation + (c.elevation - a.elevation) * f : UNSET_VALUE));
    }
    out.push_back(c);
}

std::vector<Pnt> FigureVertices(const FigInfo* figure)
{
    std::vector<Pnt> out;
    for (const SegmentPnt* node = figure ? figure->first : nullptr; node; node = node->next) {
        if (!Placed(node->pnt))
            continue;
        const SegmentPnt* end = node->next;
        if (node->type == SegmentPnt::kArc3Point && node->prev && end && Placed(node->prev->pnt) &&
            Placed(end->pnt) && !out.empty()) {
            AppendArcVertices(node->prev->pnt, node->pnt, end->pnt, out);
            // The arc's end is already appended; the loop's own step moves past it.
            node = end;
            continue;
        }
        out.push_back(node->pnt);
    }
    return out;
}
