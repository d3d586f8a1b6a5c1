// Grid convergence and scale factor at a point of a system's grid.
#pragma once

// At a point of the grid of the system of key (x, y in the system's unit),
// taken at the point's position on the system's own datum, which is where
// the projection's factors belong (not its WGS84 position, seconds of arc
// away on older datums): convergence in degrees (grid north clockwise from
// true north), scale as a factor. 0 done, -1 when they cannot be had.
int CS_gridFactors(const char* key, const double xy[2], double* convergence, double* scale);
