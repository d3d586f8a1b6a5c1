// The built-in systems, datums and ellipsoids of the dictionaries.
#pragma once

#include <vector>

#include "nvmap/nvmap.h"

namespace nvmap {

constexpr short kProjectionGeographic = 1;
constexpr short kProjectionTransverseMercator = 3;

struct BuiltinSystem {
    cs_Csdef_ def;
    short projectionCode;
};

const std::vector<cs_Eldef_>& BuiltinEllipsoids();
const std::vector<cs_Dtdef_>& BuiltinDatums();
const std::vector<BuiltinSystem>& BuiltinSystems();

}  // namespace nvmap
