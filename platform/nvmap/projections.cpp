// The projection table: each projection key the dictionaries may name, its
// code and the projection-library operation that carries it out. A new
// projection is one builder and one table line.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "nvmap/internal.h"
#include "nvmap/projection_steps.h"

namespace nvmap::detail {

std::string Num(double value)
{
    char buffer[40];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

namespace {

std::string kv(const char* name, double value) { return std::string(" +") + name + "=" + Num(value); }

// False easting and northing go to the projection itself.
std::string offsets(const cs_Csdef_& d) { return kv("x_0", d.x_off) + kv("y_0", d.y_off); }

ProjectionSteps plain(std::string op)
{
    ProjectionSteps s;
    s.projection = std::move(op);
    return s;
}

// The grid turned so that its Y axis points at azimuth (degrees clockwise
// from north) at the origin; false easting and northing are added after.
ProjectionSteps turned(std::string op, const cs_Csdef_& d, double azimuth)
{
    ProjectionSteps s;
    s.projection = std::move(op);
    const double a = azimuth * 0.017453292519943295;
    const double c = std::cos(a);
    const double n = std::sin(a);
    s.after = "+proj=affine" + kv("xoff", d.x_off) + kv("yoff", d.y_off) + kv("s11", c) + kv("s12", -n) +
              kv("s21", n) + kv("s22", c);
    return s;
}

ProjectionSteps geographic(const cs_Csdef_&) { return {}; }

ProjectionSteps transverse_mercator(const cs_Csdef_& d)
{
    return plain("+proj=tmerc" + kv("lon_0", d.prj_prm[0]) + kv("lat_0", d.org_lat) + kv("k_0", d.scl_red) +
                 offsets(d));
}

// South oriented: the axes point west and south from the false origin.
ProjectionSteps sotm(const cs_Csdef_& d)
{
    ProjectionSteps s;
    s.projection = "+proj=tmerc" + kv("lon_0", d.prj_prm[0]) + kv("lat_0", d.org_lat) + kv("k_0", d.scl_red) +
                   " +x_0=0 +y_0=0";
    s.after = "+proj=affine" + kv("xoff", d.x_off) + kv("yoff", d.y_off) + " +s11=-1 +s22=-1";
    s.southOriented = true;
    return s;
}

ProjectionSteps albers(const cs_Csdef_& d)
{
    return plain("+proj=aea" + kv("lat_1", d.prj_prm[0]) + kv("lat_2", d.prj_prm[1]) + kv("lon_0", d.org_lng) +
                 kv("lat_0", d.org_lat) + offsets(d));
}

// Mercator and Miller have their origin on the equator; another origin
// latitude moves the northings, which the set-up measures.
ProjectionSteps mercator(const cs_Csdef_& d)
{
    ProjectionSteps s = plain("+proj=merc" + kv("lon_0", d.prj_prm[0]) + kv("lat_ts", d.prj_prm[1]) + offsets(d));
    s.originLatitude = d.org_lat;
    s.originLongitude = d.prj_prm[0];
    return s;
}

ProjectionSteps mercator_k(const cs_Csdef_& d)
{
    return plain("+proj=merc" + kv("lon_0", d.prj_prm[0]) + kv("k_0", d.scl_red) + offsets(d));
}

ProjectionSteps azimuthal_equidistant(const cs_Csdef_& d)
{
    return turned("+proj=aeqd" + kv("lon_0", d.org_lng) + kv("lat_0", d.org_lat), d, d.prj_prm[0]);
}

ProjectionSteps azimuthal_equal_area(const cs_Csdef_& d)
{
    return turned("+proj=laea" + kv("lon_0", d.org_lng) + kv("lat_0", d.org_lat), d, d.prj_prm[0]);
}

ProjectionSteps miller(const cs_Csdef_& d)
{
    ProjectionSteps s = plain("+proj=mill" + kv("lon_0", d.prj_prm[0]) + offsets(d));
    s.sphere = true;
    s.originLatitude = d.org_lat;
    s.originLongitude = d.prj_prm[0];
    return s;
}

ProjectionSteps sinusoidal(const cs_Csdef_& d) { return plain("+proj=sinu" + kv("lon_0", d.org_lng) + offsets(d)); }

ProjectionSteps equidistant_cylindrical(const cs_Csdef_& d)
{
    return plain("+proj=eqc" + kv("lon_0", d.org_lng) + kv("lat_ts", d.prj_prm[0]) + kv("lat_0", d.org_lat) +
                 offsets(d));
}

ProjectionSteps cassini(const cs_Csdef_& d)
{
    return plain("+proj=cass" + kv("lon_0", d.prj_prm[0]) + kv("lat_0", d.org_lat) + offsets(d));
}

ProjectionSteps robinson(const cs_Csdef_& d)
{
    ProjectionSteps s = plain("+proj=robin" + kv("lon_0", d.org_lng) + offsets(d));
    s.sphere = true;
    return s;
}

ProjectionSteps bonne(const cs_Csdef_& d)
{
    return plain("+proj=bonne" + kv("lon_0", d.org_lng) + kv("lat_1", d.org_lat) + offsets(d));
}

ProjectionSteps polar_stereographic(const cs_Csdef_& d)
{
    return plain("+proj=stere" + kv("lon_0", d.org_lng) + kv("lat_0", d.org_lat) + kv("k_0", d.scl_red) +
                 offsets(d));
}

// Polar stereographic by its standard parallel (parameter 1); the origin
// latitude names the pole.
ProjectionSteps polar_stereographic_parallel(const cs_Csdef_& d)
{
    if (std::fabs(std::fabs(d.org_lat) - 90.0) > 1e-9)
        return {};
    return plain("+proj=stere" + kv("lat_0", d.org_lat) + kv("lat_ts", d.prj_prm[0]) + kv("lon_0", d.org_lng) +
                 offsets(d));
}

ProjectionSteps polyconic(const cs_Csdef_& d)
{
    return plain("+proj=poly" + kv("lat_0", d.org_lat) + kv("lon_0", d.org_lng) + offsets(d));
}

ProjectionSteps oblique_stereographic(const cs_Csdef_& d)
{
    return plain("+proj=sterea" + kv("lon_0", d.org_lng) + kv("lat_0", d.org_lat) + kv("k_0", d.scl_red) +
                 offsets(d));
}

ProjectionSteps lambert_1sp(const cs_Csdef_& d)
{
    return plain("+proj=lcc" + kv("lat_1", d.org_lat) + kv("lat_0", d.org_lat) + kv("lon_0", d.org_lng) +
                 kv("k_0", d.scl_red) + offsets(d));
}

ProjectionSteps lambert_2sp(const cs_Csdef_& d)
{
    return plain("+proj=lcc" + kv("lat_1", d.prj_prm[0]) + kv("lat_2", d.prj_prm[1]) + kv("lon_0", d.org_lng) +
                 kv("lat_0", d.org_lat) + offsets(d));
}

// Zone in parameter 1, hemisphere (1 north, -1 south) in parameter 2; the
// zone's own scale and false origin apply.
ProjectionSteps utm(const cs_Csdef_& d)
{
    const double zone = d.prj_prm[0];
    if (!(zone >= 1.0 && zone <= 60.0) || zone != std::floor(zone))
        return {};
    return plain("+proj=utm +zone=" + Num(zone) + (d.prj_prm[1] < 0.0 ? " +south" : ""));
}

// Parameter 1 is the latitude of the cone axis' pole; the pseudo standard
// parallel (parameter 3) is the one the projection library fixes, 78.5.
ProjectionSteps krovak(const cs_Csdef_& d)
{
    if (d.prj_prm[2] != 0.0 && std::fabs(d.prj_prm[2] - 78.5) > 1e-9)
        return {};
    return plain("+proj=krovak" + kv("lat_0", d.org_lat) + kv("lon_0", d.org_lng) + kv("alpha", 90.0 - d.prj_prm[0]) +
                 kv("k", d.scl_red) + offsets(d));
}

// Central point (parameters 1 and 2) and the azimuth of the central line
// (parameter 3); coordinates count from the central point.
// Krovak with its axes running west and south: the north-oriented grid
// turned half round.
ProjectionSteps krovak_south_west(const cs_Csdef_& d)
{
    cs_Csdef_ centred = d;
    centred.x_off = 0.0;
    centred.y_off = 0.0;
    ProjectionSteps s = krovak(centred);
    if (s.projection.empty())
        return s;
    s.after = "+proj=affine" + kv("xoff", d.x_off) + kv("yoff", d.y_off) + " +s11=-1 +s22=-1";
    s.southOriented = true;
    return s;
}

ProjectionSteps oblique_mercator(const cs_Csdef_& d)
{
    return plain("+proj=omerc" + kv("lonc", d.prj_prm[0]) + kv("lat_0", d.prj_prm[1]) + kv("alpha", d.prj_prm[2]) +
                 kv("k_0", d.scl_red) + offsets(d));
}

// Hotine oblique Mercator: the projection centre (parameters 1 and 2), the
// azimuth of the initial line (3) and the angle from the rectified to the
// skew grid (4); the false origin at the natural origin (variant A) or at
// the projection centre (variant B). A central line running east-west is
// the Swiss oblique cylindrical projection.
ProjectionSteps hotine(const cs_Csdef_& d, bool naturalOrigin)
{
    const double alpha = d.prj_prm[2];
    const double gamma = d.prj_prm[3];
    if (!naturalOrigin && std::fabs(alpha - 90.0) < 1e-9 && std::fabs(gamma - 90.0) < 1e-9)
        return plain("+proj=somerc" + kv("lat_0", d.prj_prm[1]) + kv("lon_0", d.prj_prm[0]) + kv("k_0", d.scl_red) +
                     offsets(d));
    return plain(std::string("+proj=omerc") + (naturalOrigin ? " +no_uoff" : "") + kv("lat_0", d.prj_prm[1]) +
                 kv("lonc", d.prj_prm[0]) + kv("alpha", alpha) + kv("gamma", gamma) + kv("k_0", d.scl_red) +
                 offsets(d));
}

ProjectionSteps hotine_a(const cs_Csdef_& d) { return hotine(d, true); }
ProjectionSteps hotine_b(const cs_Csdef_& d) { return hotine(d, false); }

ProjectionSteps swiss(const cs_Csdef_& d)
{
    return plain("+proj=somerc" + kv("lat_0", d.org_lat) + kv("lon_0", d.org_lng) + kv("k_0", d.scl_red) +
                 offsets(d));
}

ProjectionSteps new_zealand(const cs_Csdef_& d)
{
    return plain("+proj=nzmg" + kv("lat_0", d.org_lat) + kv("lon_0", d.org_lng) + offsets(d));
}

}  // namespace
}  // namespace nvmap::detail

struct cs_PrjBuild_ {
    nvmap::detail::ProjectionSteps (*build)(const cs_Csdef_&);
    bool geographic;
};

namespace {
using namespace nvmap::detail;
constexpr cs_PrjBuild_ kGeographic{geographic, true};
constexpr cs_PrjBuild_ kTm{transverse_mercator, false};
constexpr cs_PrjBuild_ kSotm{sotm, false};
constexpr cs_PrjBuild_ kAlbers{albers, false};
constexpr cs_PrjBuild_ kMercator{mercator, false};
constexpr cs_PrjBuild_ kMercatorK{mercator_k, false};
constexpr cs_PrjBuild_ kAzmed{azimuthal_equidistant, false};
constexpr cs_PrjBuild_ kAzmea{azimuthal_equal_area, false};
constexpr cs_PrjBuild_ kMiller{miller, false};
constexpr cs_PrjBuild_ kSinus{sinusoidal, false};
constexpr cs_PrjBuild_ kEdcyl{equidistant_cylindrical, false};
constexpr cs_PrjBuild_ kCassini{cassini, false};
constexpr cs_PrjBuild_ kRobinson{robinson, false};
constexpr cs_PrjBuild_ kBonne{bonne, false};
constexpr cs_PrjBuild_ kPstro{polar_stereographic, false};
constexpr cs_PrjBuild_ kOstro{oblique_stereographic, false};
constexpr cs_PrjBuild_ kLm1{lambert_1sp, false};
constexpr cs_PrjBuild_ kLm2{lambert_2sp, false};
constexpr cs_PrjBuild_ kUtm{utm, false};
constexpr cs_PrjBuild_ kKrovak{krovak, false};
constexpr cs_PrjBuild_ kOblqm{oblique_mercator, false};
constexpr cs_PrjBuild_ kSwiss{swiss, false};
constexpr cs_PrjBuild_ kNzmg{new_zealand, false};
constexpr cs_PrjBuild_ kPstroSl{polar_stereographic_parallel, false};
constexpr cs_PrjBuild_ kPolyconic{polyconic, false};
constexpr cs_PrjBuild_ kHotineA{hotine_a, false};
constexpr cs_PrjBuild_ kHotineB{hotine_b, false};
constexpr cs_PrjBuild_ kKrovakSw{krovak_south_west, false};
}  // namespace

const cs_Prjtab_ cs_Prjtab[] = {
    {"LL", &kGeographic, 1, "Latitude and longitude"},
    {"TM", &kTm, 3, "Transverse Mercator"},
    {"AE", &kAlbers, 4, "Albers equal-area conic"},
    {"MRCAT", &kMercator, 6, "Mercator"},
    {"AZMED", &kAzmed, 7, "Azimuthal equidistant"},
    {"AZMEA", &kAzmea, 11, "Lambert azimuthal equal-area"},
    {"MILLER", &kMiller, 13, "Miller cylindrical"},
    {"SINUS", &kSinus, 17, "Sinusoidal"},
    {"EDCYL", &kEdcyl, 20, "Equidistant cylindrical"},
    {"CSINI", &kCassini, 22, "Cassini"},
    {"ROBINSON", &kRobinson, 23, "Robinson"},
    {"BONNE", &kBonne, 24, "Bonne"},
    {"NZEALAND", &kNzmg, 26, "New Zealand Map Grid"},
    {"PSTRO", &kPstro, 33, "Polar stereographic"},
    {"OSTRO", &kOstro, 34, "Oblique stereographic"},
    {"SWISS", &kSwiss, 35, "Swiss oblique cylindrical"},
    {"LM1SP", &kLm1, 36, "Lambert conformal conic, one standard parallel"},
    {"LM", &kLm2, 37, "Lambert conformal conic, two standard parallels"},
    {"SOTM", &kSotm, 43, "Transverse Mercator, south oriented"},
    {"UTM", &kUtm, 44, "Universal Transverse Mercator"},
    {"KROVAK", &kKrovak, 47, "Krovak"},
    {"MRCATK", &kMercatorK, 49, "Mercator with scale reduction"},
    {"OBLQM", &kOblqm, 1285, "Oblique Mercator, central point and azimuth"},
    {"PSTROSL", &kPstroSl, 56, "Polar stereographic, standard parallel"},
    {"PLYCN", &kPolyconic, 8, "American polyconic"},
    {"HOMA", &kHotineA, 1286, "Hotine oblique Mercator, natural origin"},
    {"HOMB", &kHotineB, 1287, "Hotine oblique Mercator, projection centre"},
    {"KROVAKSW", &kKrovakSw, 51, "Krovak, axes west and south"},
    {"", nullptr, 0, ""},
};

namespace nvmap::detail {

const cs_Prjtab_* FindProjection(const char* key)
{
    for (const cs_Prjtab_* p = cs_Prjtab; p->setup; ++p)
        if (SameKey(p->key_nm, key))
            return p;
    return nullptr;
}

bool IsGeographicProjection(const cs_Prjtab_& entry) { return entry.setup->geographic; }

ProjectionSteps BuildProjection(const cs_Prjtab_& entry, const cs_Csdef_& def) { return entry.setup->build(def); }

}  // namespace nvmap::detail
