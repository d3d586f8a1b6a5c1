// Plane intersections of lines and circles from two base points, for the COGO
// tools, curve construction and staking. Azimuths are degrees clockwise from
// grid north; distances the caller gives are ground distances (multiplied by
// the job's scale factor before they are laid off on the coordinates).
#pragma once

#include "compute/Pnt.h"

// Intersection of kind `type` from base points A and B:
//   1  val1 azimuth through A, val2 azimuth through B        -> P1, result 1
//   2  val1 azimuth through A, val2 distance (radius) from B  -> P1, P2, result 2
//   3  val1 distance from A,   val2 distance from B           -> P1, P2, result 2
//   4  val1 distance from A,   val2 azimuth through B         -> P1, P2, result 2
//   5  val1 radius around A; the tangent points seen from B  -> P1, P2, result 2
// 0 when there is no solution (P1 and P2 then hold unset coordinates). Only the
// coordinates and description of P1 and P2 are written (type 1 with coincident
// base points makes P1 a full copy of A). P2 may be null for type 1.
int intersect(const Pnt* A, const Pnt* B, int type, Pnt* P1, Pnt* P2, double val1, double val2);

// Intersection of the line through A along azA (degrees) shifted offA to its
// right with the line through B along azB shifted offB to its right (ground
// distances; an unset offset counts as 0). 1 with the point in `result`
// (which keeps a description it already had), 0 when there is none.
int intersect_offx(Pnt* result, const Pnt* A, double azA, double offA, const Pnt* B, double azB,
                   double offB);
