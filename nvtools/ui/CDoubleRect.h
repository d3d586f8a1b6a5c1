// An axis-aligned rectangle in plane survey coordinates (eastings and
// northings in job units) that tests points and clips lines to its edges.
#pragma once

#include "compute/Pnt.h"

// True when a - b lies strictly between -tol and tol; a and b by address.
bool dblsWithinTol(const double* a, const double* b, double tol);

class CDoubleRect {
public:
    // All four edges unset (UNSET_VALUE): not valid.
    CDoubleRect();
    // Eastings (left, right) and northings (top, bottom) in any order; kept
    // normalised.
    CDoubleRect(double l, double t, double r, double b);
    CDoubleRect(const CDoubleRect&) = default;
    CDoubleRect& operator=(const CDoubleRect&) = default;
    virtual ~CDoubleRect();

    // Stores and normalises; 1 when the result is valid.
    int SetRect(double l, double t, double r, double b);
    // Smaller easting to left, larger northing to top; 1 when valid.
    int Normalize();
    // 1 when width and height are not zero and no edge is unset.
    int IsValid() const;
    // Corners 1 (left, top), 2 (right, top), 3 (right, bottom), 4 (left,
    // bottom), elevation 0, into the points given (any may be null); 0 and
    // nothing written when not valid.
    int GetCornerPnts(Pnt* c1, Pnt* c2, Pnt* c3, Pnt* c4) const;
    // 1 when the point lies inside or on an edge, with a margin of 1e-4.
    int PtInRect(const Pnt* p) const;
    // Where the line through p1 and p2 crosses the edges (left, top, right,
    // bottom in that order): the first two crossings inside the rectangle go
    // to out1 and out2, each with the elevation interpolated along the line,
    // and the answer is 1. 0 when fewer than two crossings are found (out1
    // may then hold the one found), when the rectangle is not valid, or when
    // p1 and p2 do not span a line in plan.
    int SnapLineToEdge(const Pnt* p1, const Pnt* p2, Pnt* out1, Pnt* out2) const;

    double left;
    double top;
    double right;
    double bottom;
};
