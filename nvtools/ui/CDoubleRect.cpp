/*
 * Keeps a rectangle with north up, so top is the larger northing, and clips lines against it. The
 * constructor with edges and SetRect both pass through Normalize, but the edges are public, so
 * code that writes them directly must call Normalize itself. SnapLineToEdge takes its edges from
 * GetCornerPnts and filters the crossings with PtInRect.
 */
#include "ui/CDoubleRect.h"

#include <cmath>
#include <utility>

#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"

namespace {
constexpr double kZeroTol = 1e-12;
constexpr double kInsideMargin = 1e-4;

bool isZero(double v) {
    const double zero = 0.0;
    return dblsWithinTol(&v, &zero, kZeroTol);
}

bool isUnset(double v) {
    const double unset = UNSET_VALUE;
    return dblsWithinTol(&v, &unset, kZeroTol);
}
}  // namespace

bool dblsWithinTol(const double* a, const double* b, double tol) {
    const double d = *a - *b;
    // Both comparisons are strict, so a difference of exactly tol is outside, and a NaN on either
    // side gives false.
    return d < tol && d > -tol;
}

CDoubleRect::CDoubleRect() : left(UNSET_VALUE), top(UNSET_VALUE), right(UNSET_VALUE), bottom(UNSET_VALUE) {}

CDoubleRect::CDoubleRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {
    Normalize();
}

CDoubleRect::~CDoubleRect() = default;

int CDoubleRect::SetRect(double l, double t, double r, double b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    return Normalize();
}

// For example, left 10, top 0, right 2, bottom 5 becomes left 2, top 5, right 10, bottom 0.
int CDoubleRect::Normalize() {
    if (left - right > kZeroTol) std::swap(left, right);
    if (bottom - top > kZeroTol) std::swap(top, bottom);
    return IsValid();
}

int CDoubleRect::IsValid() const {
    if (isZero(right - left) || isZero(top - bottom)) return 0;
    if (isUnset(right) || isUnset(left) || isUnset(bottom) || isUnset(top)) return 0;
    return 1;
}

int CDoubleRect::GetCornerPnts(Pnt* c1, Pnt* c2, Pnt* c3, Pnt* c4) const {
    if (!IsValid()) return 0;
    if (c1) c1->SetCoords(left, top, 0.0);
    if (c2) c2->SetCoords(right, top, 0.0);
    if (c3) c3->SetCoords(right, bottom, 0.0);
    if (c4) c4->SetCoords(left, bottom, 0.0);
    return 1;
}

int CDoubleRect::PtInRect(const Pnt* p) const {
    if (!p) return 0;
    // With top at 100, a northing of 100.00005 still counts as inside and 100.0002 does not.
    if (p->northing - top > kInsideMargin) return 0;
    if (bottom - p->northing > kInsideMargin) return 0;
    if (left - p->easting > kInsideMargin) return 0;
    if (p->easting - right > kInsideMargin) return 0;
    return 1;
}

int CDoubleRect::SnapLineToEdge(const Pnt* p1, const Pnt* p2, Pnt* out1, Pnt* out2) const {
    if (!p1 || !p2 || !out1 || !out2) return 0;
    if (!IsValid()) return 0;
    if (p1->CompareCoords(p2, kZeroTol)) return 0;

    const Pnt* west = (p1->easting - p2->easting >= kZeroTol) ? p2 : p1;
    const Pnt* east = (west == p1) ? p2 : p1;
    const double direction = azm(p1, p2);
    const double lineLength = dist(west, east, 1);
    // Points that differ only in elevation give no line to clip, and the
    // elevation could not be spread along it.
    if (!(lineLength >= kZeroTol)) return 0;
    const double rise = east->elevation - west->elevation;

    Pnt c1, c3, c4;
    GetCornerPnts(&c1, nullptr, &c3, &c4);
    // Each edge is a corner on it and an azimuth in degrees: 0 runs north and south, 90 east and
    // west. Two sides share c4, so c2 is not needed.
    const struct {
        const Pnt* through;
        double direction;
    } edges[4] = {{&c4, 0.0}, {&c1, 90.0}, {&c3, 0.0}, {&c4, 90.0}};

    int found = 0;
    for (const auto& edge : edges) {
        Pnt crossing;
        if (intersect(west, edge.through, 1, &crossing, nullptr, direction, edge.direction) == 0) continue;
        // Edges are intersected as endless lines, so crossings beyond a corner are dropped here.
        if (!PtInRect(&crossing)) continue;
        double change = rise * dist(west, &crossing, 1) / lineLength;
        if (west->easting - crossing.easting > kZeroTol) change = -change;
        Pnt* out = found == 0 ? out1 : out2;
        out->easting = crossing.easting;
        out->northing = crossing.northing;
        out->elevation = west->elevation + change;
        if (++found == 2) return 1;
    }
    return 0;
}
