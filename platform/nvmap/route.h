// The way a point goes from one system to another: the projection library's
// own choice of operation between two registry systems, the projections
// alone between two systems of one datum definition, or a system's own
// datum shift to WGS84 where the surveyor defined it.
#pragma once

#include <proj.h>

#include <cstddef>
#include <string>
#include <vector>

#include "nvmap/internal.h"

namespace nvmap::detail {

constexpr int kWgs84Geographic = 4326;

// One end of a conversion, as its set-up describes it.
struct End {
    int registry = 0;        // EPSG code; 0: the system's own records below
    std::string toSystem;    // from WGS84 degrees to the system; empty: WGS84 degrees are its own
    std::string projection;  // from the datum's degrees to the system; empty: geographic
    std::string datum;       // the datum's steps and ellipsoid
    std::string name;        // the key, for failure texts; no part of what the end is
    // Equal for two ends that convert alike.
    std::string Identity() const;
};
// The end of a located system; null: "LL84", WGS84 geographic.
End EndOf(const cs_Csprm_* system);

class Route {
public:
    Route() = default;
    ~Route();
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    // Sets up the way from one end to the other in ctx (network off): false
    // with the reason when the projection library cannot.
    bool Build(PJ_CONTEXT* ctx, const End& from, const End& to, std::string& why);
    // Converts c (longitude and latitude in degrees, or x and y in the
    // system's unit; height in metres) along the route, or back along it:
    // false when a step gives no finite result, failed then the step's
    // index.
    bool Run(PJ_COORD& c, bool back, std::size_t& failed) const;
    // Whether the step belongs to the far end of the route (its to end).
    bool AtFarEnd(std::size_t step) const { return m_steps[step].farEnd; }
    PJconsts* Step(std::size_t step) const { return m_steps[step].pj; }

private:
    struct StepOf {
        PJconsts* pj;
        PJ_DIRECTION direction;
        bool farEnd;
        bool swapIn;   // the first two values change places before the step (taken forwards)
        bool swapOut;  // and after it
    };
    bool Add(PJconsts* pj, PJ_DIRECTION direction, bool farEnd, const char* what, std::string& why,
             bool swapIn = false, bool swapOut = false);
    // The projection library's operations from one registry system to another.
    bool AddRegistry(PJ_CONTEXT* ctx, int from, int to, bool farEnd, std::string& why);
    std::vector<StepOf> m_steps;
};

}  // namespace nvmap::detail
