// Station and offset <-> plan coordinates on one horizontal element at a time.
// The element (line, arc by centre, arc through three points or symmetric
// spiral-arc-spiral) is shared by all callers and holds copies of its points;
// user-interface thread only. Stations, lengths and offsets are ground
// distances, offsets positive to the right of increasing station. A spiral
// element sets up the spiral module too, replacing its current spiral.
#pragma once

#include "compute/Pnt.h"
#include "compute/cogo_line.h"

// Element types of stacalc_initWithPnts.
enum {
    STACALC_LINE = 0,
    STACALC_ARC = 1,           // P3 is the centre
    STACALC_ARC_3PNT = 2,      // P3 is a point on the arc
    STACALC_SPIRAL_ARC_SPIRAL = 3,
};

// P1 start (TS), P2 SC, P3 centre (or middle point for type 2), P4 CS, P5 end
// (ST); null where the type needs none. longArc: the arc by centre runs the
// long way round. 1 set up; 0 refused (a point the type needs is missing, an
// unknown type, or a spiral the spiral module refuses), and then there is no
// element until the next successful set-up.
int stacalc_initWithPnts(int type, int longArc, double startStation, const Pnt* P1, const Pnt* P2,
                         const Pnt* P3, const Pnt* P4, const Pnt* P5);
// Keeps the points before the element's start and after its end (null allowed).
void stacalc_initPrevNext(const Pnt* prev, const Pnt* next);

double stacalc_endStation();
double stacalc_getEndStation();
// Arc radius (ground units); unset for a three-point element that fell back to a line.
double stacalc_getRadius();
// 1 turning right, -1 left.
int stacalc_getDir();
// Length of the line, of the arc, or of the arc between the spirals.
double stacalc_getArclen();
// Length of one spiral of a spiral element, else 0.
double stacalc_getSpirallen();
// 2 x spiral length + arc length.
double stacalc_getTotallen();

// The point at station s and offset o: easting and northing, and the
// elevation interpolated along the element (unset when an end it comes from
// is unset). 0 when there is no element or no out point.
int stacalc_xy(double s, double o, Pnt* out);
// Station and offset of p (either output may be null). 0 when there is no
// element, p has no plan coordinates, or a spiral's inverse does not settle.
// Stations are not clamped to the element: callers compare with its start and
// end stations.
int stacalc_staoff(const Pnt* p, double* station, double* offset);
