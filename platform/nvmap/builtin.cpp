// The systems every installation knows without any dictionary file.
#include <cstring>

#include "nvmap/builtin.h"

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

cs_Dtdef_ datum(const char* key, const char* ellipsoidKey, const char* name)
{
    cs_Dtdef_ d{};
    SetField(d.key_nm, key);
    SetField(d.ell_knm, ellipsoidKey);
    SetField(d.name, name);
    SetField(d.source, "Built-in");
    return d;
}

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
    SetField(c.unit, std::strcmp(projection, "LL") == 0 ? "DEGREE" : "METER");
    c.scl_red = 1.0;
    c.ll_min[0] = -180.0;
    c.ll_min[1] = -90.0;
    c.ll_max[0] = 180.0;
    c.ll_max[1] = 90.0;
    c.quad = 1;
    return c;
}

// Universal Transverse Mercator, northern hemisphere: zone's central
// meridian, scale 0.9996 and 500 000 m false easting.
cs_Csdef_ utm(const char* key, const char* datumKey, const char* ellipsoidKey, int zone, const char* description)
{
    cs_Csdef_ c = system(key, datumKey, ellipsoidKey, "TM", "UTM", description);
    c.org_lng = -183.0 + 6.0 * zone;
    c.org_lat = 0.0;
    c.prj_prm[0] = c.org_lng;
    c.scl_red = 0.9996;
    c.x_off = 500000.0;
    c.y_off = 0.0;
    c.ll_min[0] = c.org_lng - 3.0;
    c.ll_max[0] = c.org_lng + 3.0;
    c.ll_min[1] = 0.0;
    c.ll_max[1] = 84.0;
    return c;
}

struct Tables {
    std::vector<cs_Eldef_> ellipsoids;
    std::vector<cs_Dtdef_> datums;
    std::vector<BuiltinSystem> systems;
};

Tables make_tables()
{
    Tables t;
    t.ellipsoids = {
        ellipsoid("GRS1980", "Geodetic Reference System of 1980", 6378137.0, 6356752.314140347),
        ellipsoid("WGS84", "World Geodetic System of 1984", 6378137.0, 6356752.314245179),
        ellipsoid("CLRK66", "Clarke 1866", 6378206.4, 6356583.8),
    };
    t.datums = {
        datum("NAD83", "GRS1980", "North American Datum of 1983"),
        datum("WGS84", "WGS84", "World Geodetic System of 1984"),
        datum("NAD27", "CLRK66", "North American Datum of 1927"),
    };
    t.systems = {
        {system("LL84", "WGS84", "WGS84", "LL", "LL", "Latitude and longitude, WGS84"), kProjectionGeographic},
        {system("LL83", "NAD83", "GRS1980", "LL", "LL", "Latitude and longitude, NAD83"), kProjectionGeographic},
        {utm("UTM83-10", "NAD83", "GRS1980", 10, "UTM zone 10 north, NAD83"), kProjectionTransverseMercator},
        {utm("UTM83-11", "NAD83", "GRS1980", 11, "UTM zone 11 north, NAD83"), kProjectionTransverseMercator},
        {utm("UTM83-12", "NAD83", "GRS1980", 12, "UTM zone 12 north, NAD83"), kProjectionTransverseMercator},
        {utm("UTM84-11N", "WGS84", "WGS84", 11, "UTM zone 11 north, WGS84"), kProjectionTransverseMercator},
        {utm("UTM27-11", "NAD27", "CLRK66", 11, "UTM zone 11 north, NAD27"), kProjectionTransverseMercator},
    };
    return t;
}

const Tables& tables()
{
    static const Tables t = make_tables();
    return t;
}

}  // namespace

const std::vector<cs_Eldef_>& BuiltinEllipsoids() { return tables().ellipsoids; }
const std::vector<cs_Dtdef_>& BuiltinDatums() { return tables().datums; }
const std::vector<BuiltinSystem>& BuiltinSystems() { return tables().systems; }

}  // namespace nvmap
