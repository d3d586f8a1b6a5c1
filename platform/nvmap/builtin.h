// The built-in systems, datums, ellipsoids and groups of the dictionaries.
#pragma once

#include <vector>

#include "nvmap/nvmap.h"

namespace nvmap {

constexpr short kProjectionGeographic = 1;
constexpr short kProjectionTransverseMercator = 3;

struct BuiltinSystem {
    cs_Csdef_ def;
    short projectionCode;
    // The EPSG code of the registry's system this one is: conversions take
    // the projection library's choice of operation for it, as for the
    // catalogue's systems.
    int registryCode;
};

struct BuiltinGroup {
    const char* name;
    const char* description;
};

// A built-in datum that shifts to WGS84 by a grid of the projection data.
struct BuiltinDatumGridFile {
    const char* datum;
    const char* grid;
};

const std::vector<cs_Eldef_>& BuiltinEllipsoids();
const std::vector<cs_Dtdef_>& BuiltinDatums();
const std::vector<BuiltinSystem>& BuiltinSystems();
const std::vector<BuiltinGroup>& BuiltinGroups();
const std::vector<BuiltinDatumGridFile>& BuiltinDatumGrids();

}  // namespace nvmap
