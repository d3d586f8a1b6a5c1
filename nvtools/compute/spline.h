// Smooth curve through a run of points: the uniform Catmull-Rom span from P1
// to P2 with the neighbours P0 and P3 as control points, handed out point by
// point. One span at a time (module state); user-interface thread only.
#pragma once

#include "compute/Pnt.h"

// Sets up the span P1 -> P2. A missing P0 (P3) is P2 (P1) reflected through
// P1 (P2) in plan, with P1's (P2's) elevation. density above 1 is a number of
// intervals; otherwise it is the step length (ground units). A density of 0
// or less gives no points.
void spline_init(const Pnt* P0, const Pnt* P1, const Pnt* P2, const Pnt* P3, double density);

// Writes the next point of the span (easting, northing, elevation; the first
// is P1, P2 itself is never handed out): 1, or 0 when the span is exhausted.
// The elevation is unset when P1's or P2's is.
int spline_getNextXY(double* easting, double* northing, double* elevation);
