// The systems every installation knows without any dictionary file: WGS84
// and NAD83 latitude and longitude, UTM on WGS84 (every zone, both
// hemispheres) and on NAD83 (the North American zones), and one national
// system for each datum grid the projection data installs.
#include <cstdio>
#include <cstring>

#include "nvmap/builtin.h"
#include "nvmap/catalogue.h"
#include "nvmap/internal.h"

namespace nvmap {
namespace {

cs_Eldef_ ellipsoid(const char* key, const char* name, double equatorial, double polar)
{
    cs_Eldef_ e{};
    SetField(e.key_nm, key);
    SetField(e.name, name);
    SetField(e.source, "Built-in");
    e.e_rad = equatorial;
    e.p_rad = polar;
    e.flat = 1.0 - polar / equatorial;
    return e;
}

// For ellipsoids defined by their inverse flattening. The polar radius is worked out first, so
// 6378388 with 297 gives about 6356911.946, and ellipsoid() then fills the record as for the
// others.
cs_Eldef_ ellipsoid_rf(const char* key, const char* name, double equatorial, double inverseFlattening)
{
    return ellipsoid(key, name, equatorial, equatorial * (1.0 - 1.0 / inverseFlattening));
}

// The shift values stay zero. A datum with kDatumGridFile carries no file name here;
// BuiltinDatumGrid finds it by datum key in the grids table, so such a datum needs a row there.
cs_Dtdef_ datum(const char* key, const char* ellipsoidKey, const char* name, short technique = kDatumNone)
{
    cs_Dtdef_ d{};
    SetField(d.key_nm, key);
    SetField(d.ell_knm, ellipsoidKey);
    SetField(d.name, name);
    SetField(d.source, "Built-in");
    d.to84_via = technique;
    return d;
}

// Starts a record with neutral values that callers overwrite: scale 1, origin and offsets 0, and
// the whole world as its range. In the range arrays index 0 is longitude and index 1 latitude.
cs_Csdef_ system(const char* key, const char* datumKey, const char* ellipsoidKey, const char* projection,
                 const char* group, const char* description)
{
    cs_Csdef_ c{};
    SetField(c.key_nm, key);
    SetField(c.dat_knm, datumKey);
    SetField(c.elp_knm, ellipsoidKey);
    SetField(c.prj_knm, projection);
    SetField(c.group, group);
    SetField(c.desc_nm, description);
    SetField(c.source, "Built-in");
    // The projection key settles the unit, so a geographic system must be given "LL" exactly to
    // count in degrees.
    SetField(c.unit, std::strcmp(projection, "LL") == 0 ? "DEGREE" : "METER");
    c.scl_red = 1.0;
    c.ll_min[0] = -180.0;
    c.ll_min[1] = -90.0;
    c.ll_max[0] = 180.0;
    c.ll_max[1] = 90.0;
    c.quad = 1;
    return c;
}

// Universal Transverse Mercator: the zone's central meridian, scale 0.9996,
// 500 000 m false easting and, south of the equator, 10 000 000 m false
// northing; useful from 80 degrees south to 84 north.
cs_Csdef_ utm(const char* key, const char* datumKey, const char* ellipsoidKey, int zone, bool south,
              const char* description)
{
    cs_Csdef_ c = system(key, datumKey, ellipsoidKey, "TM", "UTM", description);
    // Zone 1 is centred on -177 and zone 32 on -183 + 192 = 9, so zone 32 ranges from 6 to 12
    // degrees east.
    c.org_lng = -183.0 + 6.0 * zone;
    c.org_lat = 0.0;
    // Transverse Mercator records carry the central meridian as first parameter as well as origin;
    // the Gauss-Krueger record below does the same.
    c.prj_prm[0] = c.org_lng;
    c.scl_red = 0.9996;
    c.x_off = 500000.0;
    c.y_off = south ? 10000000.0 : 0.0;
    c.ll_min[0] = c.org_lng - 3.0;
    c.ll_max[0] = c.org_lng + 3.0;
    c.ll_min[1] = south ? -80.0 : 0.0;
    c.ll_max[1] = south ? 0.0 : 84.0;
    return c;
}

// Replaces the world range set by system(). Longitude comes before latitude, and the south-west
// corner before the north-east one.
void range(cs_Csdef_& c, double lngMin, double latMin, double lngMax, double latMax)
{
    c.ll_min[0] = lngMin;
    c.ll_min[1] = latMin;
    c.ll_max[0] = lngMax;
    c.ll_max[1] = latMax;
}

struct Tables {
    std::vector<cs_Eldef_> ellipsoids;
    std::vector<cs_Dtdef_> datums;
    std::vector<BuiltinSystem> systems;
    std::vector<BuiltinGroup> groups;
    std::vector<BuiltinDatumGridFile> grids;
};

// Rows refer to one another by key text: systems name datums and ellipsoids, datums name
// ellipsoids, and grids name datums. A new row must therefore repeat the existing keys exactly.
Tables make_tables()
{
    Tables t;
    t.ellipsoids = {
        ellipsoid("GRS1980", "Geodetic Reference System of 1980", 6378137.0, 6356752.314140347),
        ellipsoid("WGS84", "World Geodetic System of 1984", 6378137.0, 6356752.314245179),
        ellipsoid("CLRK66", "Clarke 1866", 6378206.4, 6356583.8),
        ellipsoid_rf("BESSEL", "Bessel 1841", 6377397.155, 299.1528128),
        ellipsoid("CLRK-IGN", "Clarke 1880 (IGN)", 6378249.2, 6356515.0),
        ellipsoid_rf("INTNL", "International 1924", 6378388.0, 297.0),
    };
    t.datums = {
        datum("NAD83", "GRS1980", "North American Datum of 1983"),
        datum("WGS84", "WGS84", "World Geodetic System of 1984"),
        datum("DHDN", "BESSEL", "Deutsches Hauptdreiecksnetz", kDatumGridFile),
        datum("CH1903", "BESSEL", "Swiss datum of 1903", kDatumGridFile),
        datum("NTF", "CLRK-IGN", "Nouvelle Triangulation Francaise", kDatumGridFile),
        datum("NZGD49", "INTNL", "New Zealand Geodetic Datum 1949", kDatumGridFile),
    };
    // NAD27 is left to the catalogue: the projection data holds none of its
    // continental grids, and the registry's own choice of operation falls
    // back on the shifts it has, as for every other NAD27 zone.
    t.grids = {
        {"DHDN", "BETA2007.gsb"},
        {"CH1903", "CHENYX06_etrs.gsb"},
        {"NTF", "ntf_r93.gsb"},
        {"NZGD49", "nzgd2kgrid0005.gsb"},
    };
    t.groups = {
        {"LL", "Latitude and longitude"},
        {"UTM", "Universal Transverse Mercator"},
        {"NATIONAL", "National grids"},
        {"UDS", "User-defined systems"},
    };
    t.systems = {
        {system("LL84", "WGS84", "WGS84", "LL", "LL", "Latitude and longitude, WGS84"), kProjectionGeographic,
         4326},
        {system("LL83", "NAD83", "GRS1980", "LL", "LL", "Latitude and longitude, NAD83"), kProjectionGeographic,
         4269},
    };
    char key[24];
    char description[64];
    for (int zone = 1; zone <= 23; ++zone) {
        std::snprintf(key, sizeof key, "UTM83-%d", zone);
        std::snprintf(description, sizeof description, "UTM zone %d north, NAD83", zone);
        cs_Csdef_ c = utm(key, "NAD83", "GRS1980", zone, false, description);
        // The registry numbers these zones in sequence, so zone 10 becomes 26910. The WGS84 loop
        // does likewise: zone 32 is 32632 in the north and 32732 in the south.
        t.systems.push_back({c, kProjectionTransverseMercator, 26900 + zone});
    }
    for (int south = 0; south <= 1; ++south)
        for (int zone = 1; zone <= 60; ++zone) {
            std::snprintf(key, sizeof key, "UTM84-%d%c", zone, south ? 'S' : 'N');
            std::snprintf(description, sizeof description, "UTM zone %d %s, WGS84", zone, south ? "south" : "north");
            t.systems.push_back({utm(key, "WGS84", "WGS84", zone, south != 0, description),
                                 kProjectionTransverseMercator, (south ? 32700 : 32600) + zone});
        }

    cs_Csdef_ gk = system("DHDN.GK3", "DHDN", "BESSEL", "TM", "NATIONAL", "Gauss-Krueger zone 3, DHDN");
    // Zone 3 has its meridian at 3 x 3 = 9 degrees, and its false easting puts the zone number in
    // front of the usual 500 000 m.
    gk.prj_prm[0] = gk.org_lng = 9.0;
    gk.scl_red = 1.0;
    gk.x_off = 3500000.0;
    range(gk, 5.87, 47.27, 13.84, 55.09);
    t.systems.push_back({gk, kProjectionTransverseMercator, 31467});

    cs_Csdef_ lv03 = system("CH1903.LV03", "CH1903", "BESSEL", "SWISS", "NATIONAL", "Swiss grid LV03, CH1903");
    // The origin in decimal degrees: 46d57'08.66" north and 7d26'22.5" east.
    lv03.org_lat = 46.95240555555556;
    lv03.org_lng = 7.439583333333333;
    lv03.scl_red = 1.0;
    lv03.x_off = 600000.0;
    lv03.y_off = 200000.0;
    range(lv03, 5.96, 45.82, 10.49, 47.81);
    t.systems.push_back({lv03, 35, 21781});

    // Lambert zone II extended: its origin is on the Paris meridian,
    // 2d20'14.025" east of Greenwich, and 52 grads north.
    cs_Csdef_ ntf = system("NTF.LAMB2E", "NTF", "CLRK-IGN", "LM1SP", "NATIONAL", "Lambert II extended, NTF");
    // 52 grads are 52 x 0.9 = 46.8 degrees, and 2 + 20/60 + 14.025/3600 gives the longitude,
    // already counted from Greenwich.
    ntf.org_lat = 46.8;
    ntf.org_lng = 2.337229166666667;
    ntf.scl_red = 0.99987742;
    ntf.x_off = 600000.0;
    ntf.y_off = 2200000.0;
    range(ntf, -4.87, 41.31, 8.23, 51.14);
    t.systems.push_back({ntf, 36, 27572});

    cs_Csdef_ nzmg = system("NZGD49.NZMG", "NZGD49", "INTNL", "NZEALAND", "NATIONAL", "New Zealand Map Grid, NZGD49");
    // The scale is not set for this grid and stays at the 1.0 from system().
    nzmg.org_lat = -41.0;
    nzmg.org_lng = 173.0;
    nzmg.x_off = 2510000.0;
    nzmg.y_off = 6023150.0;
    range(nzmg, 166.37, -47.33, 178.63, -34.1);
    t.systems.push_back({nzmg, 26, 27200});
    return t;
}

const Tables& tables()
{
    // Built at first use and kept until the program ends, so the references handed out below stay
    // valid. The language runs this initialisation once, even when several threads arrive
    // together.
    static const Tables t = make_tables();
    return t;
}

}  // namespace

const std::vector<cs_Eldef_>& BuiltinEllipsoids() { return tables().ellipsoids; }
const std::vector<cs_Dtdef_>& BuiltinDatums() { return tables().datums; }
const std::vector<BuiltinSystem>& BuiltinSystems() { return tables().systems; }
const std::vector<BuiltinGroup>& BuiltinGroups() { return tables().groups; }
const std::vector<BuiltinDatumGridFile>& BuiltinDatumGrids() { return tables().grids; }

const char* detail::BuiltinDatumGrid(const char* datumKey)
{
    // Built-in rows win over the catalogue, which knows a datum's grid once a system using it has
    // been translated with its datum.
    for (const BuiltinDatumGridFile& g : BuiltinDatumGrids())
        if (detail::SameKey(g.datum, datumKey))
            return g.grid;
    return catalogue::DatumGrid(datumKey);
}

}  // namespace nvmap
