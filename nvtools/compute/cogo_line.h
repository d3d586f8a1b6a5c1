// Points along and beside the line between two points, and the distance along
// and offset of a point from such a line. Distances and offsets are ground
// distances; offsets are positive to the right of the direction p1 -> p2.
#pragma once

#include "compute/Pnt.h"

// Sets out's easting and northing (and its elevation to p1's when that is set)
// at distance d along and offset o beside the line p1 -> p2.
void stacalc_lineXYZ(double d, double o, const Pnt* p1, const Pnt* p2, Pnt* out);
// Distance along (from p1) and offset of p from the line p1 -> p2; either
// output may be null.
void stacalc_lineDistOff(const Pnt* p1, const Pnt* p2, const Pnt* p, double* d, double* o);
