// One control pair of a site localisation: a known control point and the
// grid position observed on it, with how the pair is used and its residuals.
#pragma once

#include "compute/Pnt.h"

class CtrlPnt {
public:
    CtrlPnt() = default;

    Pnt controlPoint;  // name and local easting, northing, elevation
    // Observed grid position of the point, job length units; unset until
    // observed.
    double refNorth = UNSET_VALUE;
    double refEast = UNSET_VALUE;
    double refElevation = UNSET_VALUE;
    // Plan distance and elevation difference of the transformed observation
    // from the control point, job length units.
    double residualHorizontal = UNSET_VALUE;
    double residualVertical = UNSET_VALUE;
    // 0 not set, 1 neither, 2 vertical only, 3 horizontal only, 4 both.
    int useMode = 0;
    // 1 when the control point was found and all three observed values set.
    int valid = 0;
};
