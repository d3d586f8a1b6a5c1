// The circular arc through three points (start PC, a point on the curve POC,
// end PT), solved once and then queried. One solution is kept at a time, as
// copies of the points, until the next solve; user-interface thread only.
#pragma once

#include "compute/Pnt.h"

// Finds the centre of the arc PC -> POC -> PT (the circle of diameter PC-POC
// when PT lies on PC). 1 with the centre written (it takes PC's elevation), 0
// for coinciding or collinear points (centre unset; with showMsg non-zero an
// error box tells why).
int tsc3ptc_calc3PntCurve(int showMsg, const Pnt* PC, const Pnt* POC, const Pnt* PT, Pnt* centre);

// For the last solution: radius and arc length from PC through POC to PT
// (ground units), direction (1 turning right, -1 left) and long flag (1 when
// the arc is longer than a half circle). Any output may be null. 0 with
// nothing written when there is no solution or POC lies on the chord.
int c3ptc_getCurveInfo(double* radius, double* arcLength, int* direction, int* isLong);
