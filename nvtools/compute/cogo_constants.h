// Rounded constants of the computation library; used as given so results match
// those the field software has always produced (do not swap in full precision).
#pragma once

// Degrees to radians.
inline constexpr double COGO_DEG2RAD = 0.01745329251994;
// Pi and two pi.
inline constexpr double COGO_PI = 3.1415926535898;
inline constexpr double COGO_TWO_PI = 6.2831853071796;
// Radius times degree of curve, arc definition (job units times degrees).
inline constexpr double COGO_RADIUS_X_DEGCURVE = 5729.578;
