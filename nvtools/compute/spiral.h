// Clothoid transition spirals of horizontal alignments: one current spiral
// (set up from design values, from the five points of a spiral-arc-spiral or
// from one LandXML spiral element), then points at a distance and offset along
// it and the distance and offset of a point. One spiral at a time, shared by
// all callers; user-interface thread only. Distances and offsets are ground
// distances, offsets positive to the right of increasing distance; azimuths
// and angles are degrees.
#pragma once

#include "compute/Pnt.h"

// From the PI, the azimuth from the PI back towards the TS, the azimuth from
// the PI ahead towards the ST, the degree of curve D (arc definition, degrees
// per 100 units of arc) and the spiral length Ls. 1 set up, 0 refused.
int spiral_calcFromDesignPars(const Pnt* PI, double backAzimuth, double aheadAzimuth,
                              double degreeOfCurve, double spiralLength);

// From the five points of a symmetric spiral-arc-spiral. 1 set up, 0 refused.
int spiral_calcFromPnts(const Pnt* TS, const Pnt* SC, const Pnt* centre, const Pnt* CS,
                        const Pnt* ST);

// From one LandXML spiral element joining a tangent to an arc (start radius
// infinite: result 2), an arc to a tangent (end radius infinite: result 3)
// or two arcs that turn the same way (both radii finite: result 4, placed by
// its start, the direction from its start to its PI, its length and radii).
// PI is the intersection of the tangents at its two ends; radii and length in
// ground units. 0 refused (both radii infinite, a type other than clothoid,
// missing points, or geometry that gives no spiral).
int spiral_calcFromLxmlParams(const Pnt* start, const Pnt* PI, const Pnt* end, double length,
                              int startRadiusInfinite, double startRadius, int endRadiusInfinite,
                              double endRadius, int clockwise, int clothoid);

// 2 x spiral length + arc length; the parts into the outputs (either may be
// null). All unset when there is no spiral.
double spiral_getLengths(double* spiralLength, double* arcLength);

// The point at distance l from the spiral's start and offset o; fromStart
// non-zero measures on the entry spiral from the TS, zero on the exit spiral
// (whose start is the CS). With o = 0 the out point's elevation is left as it
// was. 1 done, 0 no spiral or no out point.
int spiral_pntAlong(int fromStart, double l, double o, Pnt* out);

// Distance (from the spiral's start, as spiral_pntAlong takes it) and offset
// of p. 1 found; 0 with the tangent line's values when p lies before the TS
// or beyond the ST; 0 with the outputs unset when there is no spiral or p has
// no plan coordinates; 0 with nothing written when the search does not settle.
int spiral_distAlongAndOff(int fromStart, const Pnt* p, double* l, double* o);

// The point at distance l from the start of a spiral set up from LandXML
// parameters and offset o. 1 done, 0 otherwise.
int spiral_xy(double l, double o, Pnt* out);
