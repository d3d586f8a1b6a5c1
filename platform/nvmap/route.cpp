// Routes between systems. Between two registry systems the projection
// library lists the candidate operations for the pair and picks one for
// each point by where it lies, as cs2cs does: a pair of one datum gets a
// conversion with no shift, and the same route serves both directions.
// Both systems are taken in three dimensions, so that a geocentric shift
// carries the ellipsoidal height as it carries the position.
#include "nvmap/route.h"

#include <proj.h>
#include <proj_experimental.h>

#include <cmath>
#include <string>
#include <utility>

namespace nvmap::detail {
namespace {

bool finite3(const PJ_COORD& c) { return std::isfinite(c.v[0]) && std::isfinite(c.v[1]) && std::isfinite(c.v[2]); }

std::string context_reason(PJ_CONTEXT* ctx)
{
    const char* s = proj_context_errno_string(ctx, proj_context_errno(ctx));
    return s && *s ? s : "unknown reason";
}

// The registry's system in three dimensions (a height axis added to a
// two-dimensional one); null when the database does not hold it.
PJ* registry_system(PJ_CONTEXT* ctx, int code)
{
    const std::string text = std::to_string(code);
    PJ* crs = proj_create_from_database(ctx, "EPSG", text.c_str(), PJ_CATEGORY_CRS, 0, nullptr);
    if (!crs)
        return nullptr;
    PJ* three = proj_crs_promote_to_3D(ctx, nullptr, crs);
    if (!three)
        return crs;
    proj_destroy(crs);
    return three;
}

// Whether the system's first two axes run south and west: the projection
// library's normalisation leaves them so, where the records count westing
// first.
bool south_west(PJ_CONTEXT* ctx, PJ* crs)
{
    PJ* cs = proj_crs_get_coordinate_system(ctx, crs);
    const char* first = nullptr;
    const char* second = nullptr;
    const bool read = cs && proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, &first, nullptr, nullptr, nullptr,
                                                  nullptr) &&
                      proj_cs_get_axis_info(ctx, cs, 1, nullptr, nullptr, &second, nullptr, nullptr, nullptr, nullptr);
    if (cs)
        proj_destroy(cs);
    return read && first && second && std::string(first) == "south" && std::string(second) == "west";
}

// The projection library's operations between two registry systems, in
// longitude-first and easting-first order (westing first where the axes
// run west and south); swapFrom and swapTo tell where the first two values
// must change places to get there.
PJ* registry_operation(PJ_CONTEXT* ctx, int from, int to, bool& swapFrom, bool& swapTo, std::string& why)
{
    PJ* a = registry_system(ctx, from);
    PJ* b = registry_system(ctx, to);
    swapFrom = a && south_west(ctx, a);
    swapTo = b && south_west(ctx, b);
    PJ* op = a && b ? proj_create_crs_to_crs_from_pj(ctx, a, b, nullptr, nullptr) : nullptr;
    PJ* normal = op ? proj_normalize_for_visualization(ctx, op) : nullptr;
    if (!normal)
        why = !a || !b ? "EPSG " + std::to_string(!a ? from : to) + " is not in the projection database"
                       : context_reason(ctx);
    if (op)
        proj_destroy(op);
    if (a)
        proj_destroy(a);
    if (b)
        proj_destroy(b);
    return normal;
}

}  // namespace

std::string End::Identity() const
{
    if (registry)
        return "EPSG:" + std::to_string(registry);
    return "records|" + toSystem + "|" + projection + "|" + datum;
}

End EndOf(const cs_Csprm_* system)
{
    End e;
    if (!system || !system->setup) {
        e.registry = kWgs84Geographic;
        e.name = "LL84";
        return e;
    }
    const cs_Setup_& s = *system->setup;
    e.registry = s.registryCode;
    if (!e.registry) {
        e.toSystem = s.toSystemText;
        e.projection = s.projectionText;
        e.datum = s.datumText;
    }
    e.name = FieldText(system->csdef.key_nm);
    return e;
}

Route::~Route()
{
    for (const StepOf& s : m_steps)
        proj_destroy(s.pj);
}

bool Route::Add(PJconsts* pj, PJ_DIRECTION direction, bool farEnd, const char* what, std::string& why,
                bool swapIn, bool swapOut)
{
    if (!pj) {
        if (why.empty())
            why = std::string("the ") + what + " cannot be set up";
        return false;
    }
    m_steps.push_back({pj, direction, farEnd, swapIn, swapOut});
    return true;
}

bool Route::AddRegistry(PJ_CONTEXT* ctx, int from, int to, bool farEnd, std::string& why)
{
    bool swapFrom = false;
    bool swapTo = false;
    PJ* op = registry_operation(ctx, from, to, swapFrom, swapTo, why);
    return Add(op, PJ_FWD, farEnd, "operation", why, swapFrom, swapTo);
}

bool Route::Build(PJ_CONTEXT* ctx, const End& from, const End& to, std::string& why)
{
    if (!ctx) {
        why = "no projection context";
        return false;
    }
    auto pipeline = [&](const std::string& text) {
        PJ* pj = proj_create(ctx, text.c_str());
        if (!pj)
            why = context_reason(ctx);
        return pj;
    };
    if (from.registry && to.registry) {
        if (from.registry == to.registry)
            return true;
        return AddRegistry(ctx, from.registry, to.registry, true, why);
    }
    if (!from.registry && !to.registry && from.datum == to.datum) {
        // One datum: its shift would only be undone again.
        if (!from.projection.empty() && !Add(pipeline(from.projection), PJ_INV, false, "projection", why))
            return false;
        return to.projection.empty() || Add(pipeline(to.projection), PJ_FWD, true, "projection", why);
    }
    // A system of the surveyor's own definition meets the other through
    // WGS84, by the datum shift that definition names.
    if (from.registry) {
        if (from.registry != kWgs84Geographic && !AddRegistry(ctx, from.registry, kWgs84Geographic, false, why))
            return false;
    } else if (!from.toSystem.empty() && !Add(pipeline(from.toSystem), PJ_INV, false, "conversion", why)) {
        return false;
    }
    if (to.registry)
        return to.registry == kWgs84Geographic || AddRegistry(ctx, kWgs84Geographic, to.registry, true, why);
    return to.toSystem.empty() || Add(pipeline(to.toSystem), PJ_FWD, true, "conversion", why);
}

bool Route::Run(PJ_COORD& c, bool back, std::size_t& failed) const
{
    const std::size_t n = m_steps.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = back ? n - 1 - i : i;
        const StepOf& s = m_steps[at];
        const PJ_DIRECTION direction = back ? (s.direction == PJ_FWD ? PJ_INV : PJ_FWD) : s.direction;
        const bool forward = direction == PJ_FWD;
        if (forward ? s.swapIn : s.swapOut)
            std::swap(c.v[0], c.v[1]);
        c = proj_trans(s.pj, direction, c);
        if (forward ? s.swapOut : s.swapIn)
            std::swap(c.v[0], c.v[1]);
        if (!finite3(c)) [[unlikely]] {
            failed = at;
            return false;
        }
    }
    return true;
}

}  // namespace nvmap::detail
