// The observations of a multiple-backsight setup and the distance-weighted
// mean orientation correction computed from them.
#pragma once

#include <vector>

#include "compute/Pnt.h"
#include "compute/Shot.h"

class CMultiBacksight {
public:
    // The azimuth (degrees in [0, 360), clockwise from north) from the
    // first position to the second.
    static double Azimuth(double e1, double n1, double e2, double n2);
    // The mean orientation correction (azimuth minus circle reading,
    // degrees in [0, 360)) over the used points, each weighted by its plane
    // distance from the station; refills orientations and residuals and
    // gives the residuals' standard deviation (degrees). 1 when the used
    // residuals are not all zero, else 0.
    int ComputeMeanOrientation(double* mean, double* sigma);

    std::vector<Pnt> points;
    std::vector<Shot> shots;
    std::vector<double> orientations;  // degrees, [0, 360)
    std::vector<double> residuals;     // degrees, (-180, 180]: mean minus orientation
    std::vector<int> use;
    std::vector<int> primary;
    Pnt station;
};
