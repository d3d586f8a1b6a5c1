// Each system's conversion is one explicit projection-library pipeline made
// from its records: WGS84 geographic degrees in, the system's coordinates
// out. The datum part inverts the datum's conversion to WGS84 (Helmert and
// Molodensky variants, or a grid of the projection data); the projection
// part is the table's operation on the system's own ellipsoid.
#include <proj.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "nvmap/internal.h"
#include "nvmap/projection_steps.h"

namespace nvmap::detail {
namespace {

// Turns a system's records into projection-library objects and keeps the context they live in.
// CreateSetup checks the projection, ellipsoid and unit, has datum_steps write the datum part and
// BuildProjection the projection part, and joins them into a pipeline text that create hands to
// the library. It also leaves the datum and projection texts in the set-up, which lets a route
// between two systems of one datum go without the shift. Set-ups share one lazily made context,
// and a count of the finished ones decides when it may be released. The unit table serves both the
// pipelines and the public unit lookups.
PJ_CONTEXT* g_context = nullptr;
// Counts only set-ups that CreateSetup finished; DestroySetup relies on the counted flag to take
// off no more than was added.
int g_liveSetups = 0;

}  // namespace

// Makes a separate context that the caller owns, or returns null when the library cannot create
// one.
PJ_CONTEXT* NewContext()
{
    PJ_CONTEXT* ctx = proj_context_create();
    if (ctx) {
        // Grids come from the installed projection data only: a missing
        // one fails by name instead of a silent download or a ballpark.
        proj_context_set_enable_network(ctx, 0);
        proj_log_level(ctx, PJ_LOG_NONE);
    }
    return ctx;
}

// The shared context, made on first use. A failed creation is not remembered, so the next call
// tries again.
PJ_CONTEXT* Context()
{
    if (!g_context)
        g_context = NewContext();
    return g_context;
}

namespace {

PJ_CONTEXT* context() { return Context(); }

// The linear units a system may count in, with their length in metres
// (the EPSG registry's factors). The projection library is handed its own
// name of a unit where it has one, else the factor.
struct Unit {
    const char* name;
    // Null where the library has no name for the unit; unit_out then writes the factor.
    const char* proj;
    double metres;
    const char* description;
};

constexpr Unit kUnits[] = {
    {"METER", "m", 1.0, "metre"},
    {"FOOT", "ft", 0.3048, "international foot"},
    {"USSFOOT", "us-ft", 1200.0 / 3937.0, "US survey foot"},
    {"KILOMETER", "km", 1000.0, "kilometre"},
    {"CLARKEFOOT", nullptr, 0.3047972654, "Clarke's foot"},
    {"CLARKEYARD", nullptr, 0.9143917962, "Clarke's yard"},
    {"CLARKELINK", nullptr, 0.201166195164, "Clarke's link"},
    {"SEARSFOOT", nullptr, 0.3047994715386762, "British foot (Sears 1922)"},
    {"SEARSYARD", nullptr, 0.9143984146160287, "British yard (Sears 1922)"},
    {"SEARSCHAIN", nullptr, 20.116765121552632, "British chain (Sears 1922)"},
    {"SEARSCHAINTRUNC", nullptr, 20.116756, "British chain (Sears 1922 truncated)"},
    {"GOLDCOASTFOOT", nullptr, 0.3047997101815088, "Gold Coast foot"},
    {"INDIANYARD", nullptr, 0.9143985307444408, "Indian yard"},
    {"INDIANYARD37", nullptr, 0.91439523, "Indian yard (1937)"},
    {"GERMANMETER", nullptr, 1.0000135965, "German legal metre"},
    {"CHAIN", "ch", 20.1168, "chain"},
    {"LINK", "link", 0.201168, "link"},
};

// The lengths must agree as well as the key, so a name with anything added to it does not match.
const Unit* find_unit(const std::string& name)
{
    for (const Unit& u : kUnits)
        if (SameKey(u.name, name.c_str()) && name.size() == std::strlen(u.name))
            return &u;
    return nullptr;
}

// The foot gives "ft" and Clarke's foot "0.3047972654"; unitconvert accepts either form.
std::string unit_out(const Unit& u) { return u.proj ? std::string(u.proj) : Num(u.metres); }

std::string kv(const char* name, double value) { return std::string(" +") + name + "=" + Num(value); }

// Equal radii are written as a sphere with +R. The sphere flag forces this for projections that
// are to be computed on a sphere, using the equatorial radius.
std::string ellipsoid_of(const cs_Eldef_& e, bool sphere)
{
    if (sphere || e.e_rad == e.p_rad)
        return kv("R", e.e_rad);
    return kv("a", e.e_rad) + kv("b", e.p_rad);
}

constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 1.0 / 298.257223563;

// The record's parameters lead from the datum to WGS84, while the pipeline runs the other way,
// hence +inv. Shifts are in metres, rotations in arc-seconds and scale in parts per million, as
// the library's helmert operation takes them.
std::string helmert(const cs_Dtdef_& d, bool rotations, bool scale, const char* convention)
{
    std::string s = "+inv +proj=helmert" + kv("x", d.delta_X) + kv("y", d.delta_Y) + kv("z", d.delta_Z);
    if (rotations)
        s += kv("rx", d.rot_X) + kv("ry", d.rot_Y) + kv("rz", d.rot_Z);
    if (scale)
        s += kv("s", d.bwscale);
    // The library demands a convention as soon as rotations are given, because the two conventions
    // differ in the rotations' sign.
    if (rotations)
        s += std::string(" +convention=") + convention;
    return s;
}

// Steps from WGS84 geographic radians to the datum's geographic radians;
// false when the technique is unknown or its grid has no name.
bool datum_steps(const cs_Dtdef_& d, const cs_Eldef_& e, std::string& steps)
{
    const std::string ellipsoid = ellipsoid_of(e, false);
    // Helmert steps work on geocentric coordinates: in turns WGS84 positions into them and out
    // turns the shifted ones back into positions on the datum's own ellipsoid.
    const std::string in = " +step +proj=cart +ellps=WGS84";
    const std::string out = " +step +inv +proj=cart" + ellipsoid;
    switch (d.to84_via) {
    case kDatumNone:
        // No steps are added, so the system's degrees are taken to be WGS84 degrees as they stand.
        return true;
    case kDatumMolodensky: {
        // Flattening from the radii, f = 1 - b/a. The da and df below are WGS84 minus local,
        // matching the direction from datum to WGS84 that +inv then reverses.
        const double f = e.e_rad > 0.0 ? 1.0 - e.p_rad / e.e_rad : 0.0;
        steps += " +step +inv +proj=molodensky" + ellipsoid + kv("dx", d.delta_X) + kv("dy", d.delta_Y) +
                 kv("dz", d.delta_Z) + kv("da", kWgs84A - e.e_rad) + kv("df", kWgs84F - f);
        return true;
    }
    case kDatumThreeParameter:
        steps += in + " +step " + helmert(d, false, false, "") + out;
        return true;
    case kDatumFourParameter:
        steps += in + " +step " + helmert(d, false, true, "") + out;
        return true;
    case kDatumSixParameter:
        steps += in + " +step " + helmert(d, true, false, "coordinate_frame") + out;
        return true;
    case kDatumSevenParameter:
        steps += in + " +step " + helmert(d, true, true, "coordinate_frame") + out;
        return true;
    // The same seven parameters as the case above, but with the rotations read in the opposite
    // sense.
    case kDatumBursaWolf:
        steps += in + " +step " + helmert(d, true, true, "position_vector") + out;
        return true;
    case kDatumMolodenskyBadekas:
        // Rotation and scale apply about the pivot point held in extra, not about the earth's
        // centre.
        steps += in + " +step +inv +proj=molobadekas" + kv("x", d.delta_X) + kv("y", d.delta_Y) + kv("z", d.delta_Z) +
                 kv("rx", d.rot_X) + kv("ry", d.rot_Y) + kv("rz", d.rot_Z) + kv("s", d.bwscale) +
                 kv("px", d.extra[0]) + kv("py", d.extra[1]) + kv("pz", d.extra[2]) +
                 " +convention=coordinate_frame" + out;
        return true;
    case kDatumGridFile: {
        const char* grid = BuiltinDatumGrid(d.key_nm);
        if (!grid)
            return false;
        // The grid shifts longitude and latitude directly, so no geocentric steps are put around
        // it.
        steps += std::string(" +step +inv +proj=hgridshift +grids=") + grid;
        return true;
    }
    default:
        return false;
    }
}

// Creates an operation in the shared context; on failure it returns null and puts the library's
// reason in why. The caller owns the result.
PJ* create(const std::string& text, std::string& why)
{
    PJ_CONTEXT* ctx = context();
    PJ* pj = proj_create(ctx, text.c_str());
    if (!pj) {
        const char* s = proj_context_errno_string(ctx, proj_context_errno(ctx));
        why = s ? s : "unknown reason";
    }
    return pj;
}

std::string system_name(const cs_Csprm_& prm) { return FieldText(prm.csdef.key_nm); }

}  // namespace

// Returns a set-up that the caller must pass to DestroySetup, or null after Fail has been given
// the reason. The context and the live count change here, so the order of the steps below matters.
cs_Setup_* CreateSetup(const cs_Csprm_& prm, int registryCode)
{
    const std::string key = system_name(prm);
    const cs_Prjtab_* entry = FindProjection(prm.csdef.prj_knm);
    if (!entry) {
        Fail("The projection " + FieldText(prm.csdef.prj_knm) + " of " + key + " is not known.");
        return nullptr;
    }
    const cs_Eldef_& e = prm.eldef;
    // The negated comparisons also reject NaN, which would pass a plain test for <= 0. Equal radii
    // are allowed and mean a sphere.
    if (!(e.e_rad > 0.0) || !(e.p_rad > 0.0) || !std::isfinite(e.e_rad) || !std::isfinite(e.p_rad) ||
        e.p_rad > e.e_rad) {
        Fail("The ellipsoid " + FieldText(e.key_nm) + " of " + key + " has no usable radii.");
        return nullptr;
    }
    auto setup = std::make_unique<cs_Setup_>();
    setup->registryCode = registryCode;
    setup->geographic = IsGeographicProjection(*entry);
    const std::string unitName = FieldText(prm.csdef.unit);
    const Unit* unit = nullptr;
    if (!setup->geographic) {
        // A projected system without a unit counts in metres.
        unit = find_unit(unitName.empty() ? "METER" : unitName);
        if (!unit) {
            Fail("The unit " + unitName + " of " + key + " is not known.");
            return nullptr;
        }
        setup->metresPerUnit = unit->metres;
    } else if (!unitName.empty() && !SameKey(unitName.c_str(), "DEGREE")) {
        Fail("The geographic system " + key + " must count in degrees, not " + unitName + ".");
        return nullptr;
    }

    // The projection library's inverse Krovak holds only on Bessel's
    // ellipsoid; elsewhere it would hand back positions 100 m off.
    if (SameKey(entry->key_nm, "KROVAK") && std::fabs(e.e_rad - 6377397.155) > 0.001) {
        Fail("The Krovak projection of " + key + " needs the Bessel 1841 ellipsoid.");
        return nullptr;
    }

    std::string datum;
    if (!datum_steps(prm.dtdef, e, datum)) {
        Fail("The datum " + FieldText(prm.dtdef.key_nm) + " of " + key + " uses a technique this library lacks.");
        return nullptr;
    }

    std::string projection;
    std::string after;
    ProjectionSteps steps;
    if (!setup->geographic) {
        // The record holds the false origin in the system's own unit; the
        // projection library works in metres and the unit is converted
        // after it.
        cs_Csdef_ inMetres = prm.csdef;
        // With FOOT, a false easting of 1000 becomes 304.8 m here, and the unit step at the end of
        // the pipeline turns it into 1000 again.
        inMetres.x_off *= setup->metresPerUnit;
        inMetres.y_off *= setup->metresPerUnit;
        steps = BuildProjection(*entry, inMetres);
        // A builder reports parameters it cannot use by an empty projection.
        if (steps.projection.empty()) {
            Fail("The parameters of " + key + " do not make a usable " + entry->descr + " projection.");
            return nullptr;
        }
        // Only the projection may use the sphere; the datum steps keep the true ellipsoid.
        projection = steps.projection + ellipsoid_of(e, steps.sphere);
        after = steps.after;
        setup->southOriented = steps.southOriented;
        std::string why;
        // This object is the bare projection, radians in and metres out, without the after steps
        // or the unit conversion.
        setup->projection = create(projection, why);
        if (!setup->projection) {
            Fail("The projection of " + key + " cannot be set up: " + why + ".");
            return nullptr;
        }
        if (steps.originLatitude != 0.0) {
            // The northing of the origin latitude becomes the false origin.
            PJ_COORD c = proj_coord(steps.originLongitude * 0.017453292519943295,
                                    steps.originLatitude * 0.017453292519943295, 0.0, 0.0);
            c = proj_trans(setup->projection, PJ_FWD, c);
            if (!std::isfinite(c.xy.y)) {
                // DestroySetup frees the projection object as well, so ownership leaves the
                // unique_ptr first. The set-up is not yet counted, and the live count stays as it
                // is.
                DestroySetup(setup.release());
                Fail("The origin latitude of " + key + " cannot be projected.");
                return nullptr;
            }
            // The projected northing already includes y_off, so only the remainder is taken away.
            // If y_off is 1000 and the origin projects to 6000, yoff is -5000 and the origin comes
            // out at 1000. This runs before the unit step, so all of it is in metres.
            after = "+proj=affine" + kv("yoff", -(c.xy.y - inMetres.y_off));
        }
    }

    // The ellipsoid is part of the text because routes compare it to tell whether two systems
    // share a datum; without it, two systems with no shift but different ellipsoids would look
    // alike.
    setup->datumText = datum + ellipsoid_of(e, false);
    if (!setup->geographic) {
        // The way from the datum's own degrees to the system: the full pipeline below without its
        // datum steps. Only the text is kept here; a route creates the operation when it needs it.
        std::string text = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + projection;
        if (!after.empty())
            text += " +step " + after;
        if (unit && unit->metres != 1.0)
            text += " +step +proj=unitconvert +xy_in=m +xy_out=" + unit_out(*unit);
        setup->projectionText = text;
    }
    if (setup->geographic && datum.empty()) {
        setup->toSystem = nullptr;  // WGS84 degrees are the system's own
    } else {
        // The steps must run in this order: degrees to radians, datum, projection, after steps in
        // metres, then the unit. A geographic system ends by going back to degrees instead.
        std::string text = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad" + datum;
        if (setup->geographic)
            text += " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
        else
            text += " +step " + projection;
        if (!after.empty())
            text += " +step " + after;
        if (unit && unit->metres != 1.0)
            text += " +step +proj=unitconvert +xy_in=m +xy_out=" + unit_out(*unit);
        std::string why;
        setup->toSystem = create(text, why);
        setup->toSystemText = text;
        if (!setup->toSystem) {
            DestroySetup(setup.release());
            // For a grid datum the failure is reported by the grid's name, which tells the user
            // what to install.
            const char* grid = prm.dtdef.to84_via == kDatumGridFile ? BuiltinDatumGrid(prm.dtdef.key_nm) : nullptr;
            if (grid)
                Fail("The grid file " + std::string(grid) + " of the datum " + FieldText(prm.dtdef.key_nm) +
                     " is not installed; " + key + " cannot be used.");
            else
                Fail("The system " + key + " cannot be set up: " + why + ".");
            return nullptr;
        }
    }
    // Counted only now that nothing more can fail, so abandoned set-ups do not hold the context.
    ++g_liveSetups;
    setup->counted = true;
    const cs_Csdef_& c = prm.csdef;
    setup->xyMin[0] = c.xy_min[0];
    setup->xyMin[1] = c.xy_min[1];
    setup->xyMax[0] = c.xy_max[0];
    setup->xyMax[1] = c.xy_max[1];
    return setup.release();
}

// Accepts null and also half-built set-ups, whose operations may still be null. The operations
// must go before the context they were created in.
void DestroySetup(cs_Setup_* setup)
{
    if (!setup)
        return;
    if (setup->counted)
        --g_liveSetups;
    if (setup->toSystem)
        proj_destroy(setup->toSystem);
    if (setup->projection)
        proj_destroy(setup->projection);
    delete setup;
}

void ReleaseContextWhenUnused()
{
    // A context with live set-ups stays theirs (they are destroyed in it).
    if (g_context && g_liveSetups == 0) {
        proj_context_destroy(g_context);
        g_context = nullptr;
    }
}

}  // namespace nvmap::detail

namespace nvmap::detail {

// The tolerance is relative, one part in 10^12: it absorbs rounding yet keeps the foot (0.3048)
// apart from the US survey foot (about 0.3048006). Zero, negative or unlisted lengths give null.
const char* UnitNameOfMetres(double metres)
{
    for (const Unit& u : kUnits)
        if (std::fabs(u.metres - metres) <= 1e-12 * metres)
            return u.name;
    return nullptr;
}

}  // namespace nvmap::detail

// Length of a unit in metres; 0.0 stands for a null or unknown name and for any type other than
// length.
double CS_unitlu(short type, const char* name)
{
    if (type != cs_UTYP_LEN || !name)
        return 0.0;
    const auto* u = nvmap::detail::find_unit(name);
    return u ? u->metres : 0.0;
}

const char* nvmap::UnitDescription(const char* name)
{
    // Degrees are not in the table of linear units, so they are answered before the lookup. A null
    // or unknown name gives an empty text, not null.
    if (name && nvmap::detail::SameKey(name, "DEGREE") && std::strlen(name) == 6)
        return "degree";
    const auto* u = name ? nvmap::detail::find_unit(name) : nullptr;
    return u ? u->description : "";
}
