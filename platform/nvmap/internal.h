// What the library's files share behind its C interface: the lock of its
// process-wide state, the last error text, and the conversion set up for
// one system over the projection library.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "nvmap/nvmap.h"

struct PJconsts;
struct pj_ctx;

namespace nvmap::detail {

std::recursive_mutex& Mutex();
using Guard = std::lock_guard<std::recursive_mutex>;

void Fail(const std::string& text);

// Counts the releases of located systems (bumped under the library's lock):
// a system pointer had while the count stood is alive as long as it stands.
// Read without the lock by located systems, which keep their own route
// and only ask whether their definition may have changed.
std::atomic<unsigned long>& SystemGeneration();
const std::string& LastError();

// Key comparison of the dictionaries: the first 24 bytes, letter case ignored.
bool SameKey(const char* a, const char* b);
// A fixed text field up to its zero.
std::string FieldText(const char* field, std::size_t width);
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

// The projection table entry of a projection key, or null.
const cs_Prjtab_* FindProjection(const char* key);

// The grid file of a built-in datum that shifts by grid; null otherwise.
const char* BuiltinDatumGrid(const char* datumKey);

}  // namespace nvmap::detail

// A system's conversion from WGS84 geographic coordinates (longitude,
// latitude in degrees, height) to its own coordinates, in both directions.
struct cs_Setup_ {
    PJconsts* toSystem = nullptr;    // null when the system is WGS84 geographic itself
    std::string toSystemText;        // toSystem's definition, to make it again in another context
    // The same from the system's own geographic coordinates (degrees) on
    // its datum: no datum shift. Empty for geographic systems.
    std::string projectionText;
    // The datum's steps with its ellipsoid: two systems of one datum text
    // are converted by their projections alone.
    std::string datumText;
    // The EPSG code of the registry's system this is, whose conversions
    // the projection library chooses point by point; 0 for a system of
    // the surveyor's own definition, converted by its own datum shift.
    int registryCode = 0;
    PJconsts* projection = nullptr;  // the bare projection on the system's ellipsoid (radians in, metres out); null for geographic systems
    bool geographic = false;
    double metresPerUnit = 1.0;
    double xyMin[2] = {0.0, 0.0};    // explicit useful range in X, Y; unused when both corners are 0
    double xyMax[2] = {0.0, 0.0};
    bool southOriented = false;
    bool counted = false;  // finished, and counted among the live set-ups
};

namespace nvmap::detail {
// Sets up the conversion of a located system (registryCode as in
// cs_Setup_); null after Fail() with the reason (a missing grid is named).
cs_Setup_* CreateSetup(const cs_Csprm_& prm, int registryCode = 0);
void DestroySetup(cs_Setup_* setup);
// The projection context every set-up is made in (network off).
pj_ctx* Context();
// A new context set up as that one is, for a caller that converts on its
// own; null when none can be made.
pj_ctx* NewContext();
// Releases the projection context when no set-up uses it any more; the
// next set-up makes a new one.
void ReleaseContextWhenUnused();
// The unit table's name of a unit that many metres long, or null.
const char* UnitNameOfMetres(double metres);
// Drops the geocentric set-up (the dictionaries changed).
void ReleaseGeocentric();
}  // namespace nvmap::detail
