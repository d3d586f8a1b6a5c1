// Azimuths, horizontal distances, traverse and angle normalisation, and the
// degrees-minutes-seconds, distance and station texts of the field software.
// Angles are decimal degrees; azimuths are clockwise from grid north in
// [0, 360); distances are in the job's linear unit.
#pragma once

#include "core/CString.h"
#include "compute/Pnt.h"

// The job's scale factor (grid distance over ground distance); 1 when the
// job gives none that is a factor.
double cogo_jobScale();
// Azimuth (degrees) from one point to another; 0.0 for a null or coincident point.
double azm(const Pnt* from, const Pnt* to);
// Horizontal distance; mode 1 turns the grid distance into a ground distance
// (divides by the job's scale factor). 0.0 for a null point.
double dist(const Pnt* p1, const Pnt* p2, int mode);
// The opposite azimuth (degrees); an unset azimuth stays unset.
double rvrs_azm(const double* azimuth);
// Radians to degrees.
double r2d(const double* radians);
// The angle (degrees) brought into [0, 360); an unset angle stays unset.
double normang(double angle);
// b - a (degrees) brought into (-180, 180]; unset when either is unset.
double difazm(double a, double b);
// Turning angle (degrees, in (-180, 180)) at p2 from the direction to p1 to
// the direction to p3; unset when p2 coincides with p1 or p3.
double shrtang(const Pnt* p1, const Pnt* p2, const Pnt* p3);
// 1 when the points coincide in plan (ground distance below 0.00005), 0 when
// not or when either is null, -1 / -2 when the first / second lacks a defined
// easting or northing.
int cogoCalc_samePnts(const Pnt* p1, const Pnt* p2);

// Sets to's easting and northing (and elevation, when from's is set) at
// distance along azimuth (degrees) from from; mode 1 treats the distance as a
// ground distance (multiplied by the job's scale factor). 0 for a null point.
int dcalc_trav(const Pnt* from, double azimuth, double distance, Pnt* to, int mode);
// dcalc_trav with a ground distance; with either value missing, to is reset
// but keeps its key.
void trav(const Pnt* from, const double* azimuth, const double* distance, Pnt* to);

// Packed text D.MMSSs of an angle (degrees) with places decimals of seconds;
// empty for an unset angle. Nothing is written when out is null.
void d2dms(double degrees, int places, CString* out);
// Decimal degrees of a packed text D.MMSSs, or of a separated text when it
// holds a degree sign; unset for an empty text.
double dms2d(const wchar_t* text);
// Decimal degrees of degrees, minutes and seconds separated by any of
// degree sign, blank, ^, ', " and -; unset for an empty text.
double str2d(const wchar_t* text);
// Decimal degrees of a packed angle held as a number (12.3015 = 12°30'15").
double ddms2d(double packed);

// Distance text with places + 2 decimals (one more in metres) and its unit
// mark; empty for an unset value. Nothing is written when out is null.
void dcalc_d2display(CString* out, int places, double value);
// Station text: hundreds, "+", units, "." and hundredths (1234.567 gives
// 12+34.57); empty for an unset station. Nothing is written when out is null.
void d2sta(double station, CString* out);
