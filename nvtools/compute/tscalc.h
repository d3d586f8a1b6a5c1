// Reduction of total-station observations: horizontal and vertical distance
// from zenith and slope and back, coordinates of an observed point, and the
// observation that would sight a known point. Angles are decimal degrees;
// distances and heights are in the job's linear unit.
#pragma once

#include "compute/Pnt.h"
#include "compute/Shot.h"

// Vertical distance (positive above the horizontal) and horizontal distance
// of a zenith angle (degrees) and slope distance; both 0 for a slope below
// 0.0001. Either output may be null.
void tscalc_VHfromZS(double* vertDist, double* horizDist, double zenith, double slopeDist);
// Horizontal distance of an observation; 0 for a null observation.
double hdist(const Shot* shot);
// Vertical distance of an observation (instrument axis to target); 0 for a
// null observation.
double vdist(const Shot* shot);
// Slope distance and zenith angle (degrees) of a horizontal and vertical
// distance; slope 0 and zenith 90 for a horizontal distance below 0.001.
// Either output may be null.
void tscalc_zenithAndSlopeFromHV(double* slopeDist, double* zenith, double horizDist,
                                 double vertDist);
// Coordinates of the point an observation sights from an occupied point.
// bsAzimuth: azimuth (degrees) from the backsight point to the occupied point;
// bsReading: circle reading (degrees) on the backsight; instHt: instrument
// height. The elevation is unset when the occupied point has none. 1 when
// written, 0 (nothing written) for a null argument.
int calc_pt(const Shot* shot, double bsAzimuth, double bsReading, const Pnt* occupied,
            double instHt, Pnt* out);
// The observation that sights target from occupied when the direction of
// azimuth refAzimuth reads refReading (degrees); instHt and targetHt are the
// instrument and target heights. Zenith 90 and the plan distance as slope when
// either point lacks an elevation. Without an orientation (refReading or
// refAzimuth unset) hz is unset; without a plan position at either end every
// value is. Nothing is written for a null argument.
void shotcalc_shotToPnt(Shot* out, double refReading, double refAzimuth, const Pnt* occupied,
                        double instHt, double targetHt, const Pnt* target);
// Copies src into dst; nothing when either is null.
void tscalc_corrShot(Shot* dst, const Shot* src);
