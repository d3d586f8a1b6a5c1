// Resection: the plan position of an instrument station from observations to
// known points. Angles are decimal degrees; distances are ground distances in
// the job's linear unit.
#pragma once

#include "compute/Pnt.h"
#include "compute/Shot.h"

// Station from complete observations (reading, zenith, slope, target height)
// to two known points A and B. Outputs (any may be null): azimuth A->B
// (degrees), known and computed distance A-B, and half the difference of the
// station elevations derived from A and from B (unset unless both have one).
// When station is given, its easting and northing are set from A (planChoice
// 1), from B (2) or the mean of both (otherwise), and its elevation from A
// (elevChoice 1), from B (2) or the mean of those available (otherwise); a
// choice naming a point without elevation falls back to the one available.
// 1 solved, 0 (nothing written) when a distance is below 0.001 or the angle
// at the station below 0.001 degrees.
int resect_twoPnt(Pnt* station, double* azimuthAB, double* knownDistAB, double* calcDistAB,
                  double* halfElevDiff, const Shot* obsA, const Shot* obsB, const Pnt* A,
                  const Pnt* B, int planChoice, int elevChoice);

// Three-point resection in plan from the circle readings to A, B and C.
// shots holds six observations: A, B, C on face 1, then C, B, A on face 2; a
// face-2 observation is used (meaned with face 1) when its zenith is above
// 180. Sets the station's easting and northing (and its elevation to that of
// the middle point, when it has one). 1 solved; 0 after an error box when
// two directions coincide, the station lies on the circle through A, B and C,
// or the geometry gives no station that reproduces the observed angles.
int cogoResect_3ptResect2d(const Shot* shots, const Pnt* A, const Pnt* B, const Pnt* C,
                           Pnt* station);
