// Area, perimeter and centroid easting of one closed figure built course by
// course from straight lines and circular arcs. One figure at a time (module
// state); user-interface thread only.
#pragma once

#include "compute/Pnt.h"

// Starts a figure at start, which is also where it closes.
void cogoArea_init(const Pnt* start);

// Adds the straight course to end: 1 when end coincides with the start point.
int cogoArea_addLine(const Pnt* end);

// Adds the arc about centre to end, the long arc (more than a half circle)
// when isLong is 1: 0 when the last point or end coincides with centre
// (nothing added), else as cogoArea_addLine.
int cogoArea_addArc(const Pnt* centre, const Pnt* end, int isLong);

// Adds the arc from the last point through onArc to end: 0 when no circle
// passes through the three points (nothing added), else as cogoArea_addLine.
int cogoArea_add3ptArc(const Pnt* onArc, const Pnt* end);

// Closes the figure with the straight course back to the start and reports
// the enclosed area (ground square units: plan area over the square of the
// job's scale factor), the perimeter (ground units), the easting of the
// centroid (unset for a figure without area) and 1 when the figure runs
// clockwise. Any output may be null. The module then starts a new figure at
// the same start point.
void area_closeArea(double* area, double* perimeter, double* centroidEasting, int* clockwise);
// area_closeArea without the clockwise flag.
void cogoArea_closeArea(double* area, double* perimeter, double* centroidEasting);
