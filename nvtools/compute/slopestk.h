// Slope staking: the catch point where a design side slope running outward
// from a hinge point meets the ground, found from successive rod positions.
// One slope staking at a time (module state); user-interface thread only.
// Elevations and plan distances are in the job's linear unit (plan distances
// are ground distances); azimuths are degrees.
#pragma once

#include "compute/Pnt.h"

// Starts (or restarts with new values) slope staking. side: -1 left of the
// alignment, +1 right; hinge: hinge point (copied); sectionAzimuth: azimuth
// from the hinge outward; cutGradient, fillGradient: rise over run of the cut
// and fill slopes (positive). The last catch point is solved again as a rod
// position; the previous rod position is forgotten when the hinge moved by
// more than 0.1. Nothing happens for side 0 or a null hinge.
void slopestk_activate(int side, const Pnt* hinge, double sectionAzimuth, double cutGradient,
                       double fillGradient);
// Feeds a rod position; the ground is taken as the line through the previous
// and this position. 1 when a catch point is held (a rod within 0.25 m of the
// previous one recomputes nothing), 0 when none was found or not active.
int slopestk_pnt(const Pnt* rod);
// Writes the catch point's easting, northing and elevation to out (may be
// null); 1 when there is one, 0 when not active or there is none.
int slopestk_getCalcdCatchPnt(Pnt* out);
// 1 when the catch point lies on the cut slope, 0 on the fill slope.
int slopestk_getUsingCutSlope();
// Design slope elevation at the rod's distance from the hinge minus the rod's
// elevation; unset when not active, without a catch point, or for a null rod
// or one without easting or elevation.
double slopestk_getCutFillToSlope(const Pnt* rod);
// Ends slope staking: hinge, catch point and rod position cleared.
void slopestk_done();
