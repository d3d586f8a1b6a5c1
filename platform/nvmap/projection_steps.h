// The projection-library steps of one projection, as the projection table
// builds them from a definition record.
#pragma once

#include <string>

#include "nvmap/nvmap.h"

namespace nvmap::detail {

struct ProjectionSteps {
    std::string projection;  // the projection operation without its ellipsoid; empty when the parameters cannot be used
    std::string after;       // an operation on the projected coordinates, or empty
    bool sphere = false;     // the projection works on a sphere of the equatorial radius
    bool southOriented = false;
    double originLatitude = 0.0;  // a northing origin the set-up measures (degrees); 0 none
    double originLongitude = 0.0;
};

bool IsGeographicProjection(const cs_Prjtab_& entry);
ProjectionSteps BuildProjection(const cs_Prjtab_& entry, const cs_Csdef_& def);
// Shortest text that reads back as the same double, whatever the locale.
std::string Num(double value);

}  // namespace nvmap::detail
