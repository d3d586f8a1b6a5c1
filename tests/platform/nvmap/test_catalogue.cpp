// The catalogue of the EPSG registry: its keys and groups, every listed
// projected system's projection against the projection library's own
// conversion of the registry definition, state-plane zones in US survey
// feet and international feet against cs2cs, and the datum shifts the
// records hold against the registry operation they name.
#include <gtest/gtest.h>
#include <proj.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "NvmapOracle.h"
#include "nvmap/builtin.h"
#include "nvmap/catalogue.h"
#include "nvmap/internal.h"
#include "nvmap/nvmap.h"

namespace {

using nvtest::error_text;
using nvtest::fmt;

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The projection library's own conversion between two registry systems,
// in the order x then y of each (longitude first, easting first).
struct Registry {
    Registry()
    {
        ctx = proj_context_create();
        proj_context_set_enable_network(ctx, 0);
        proj_log_level(ctx, PJ_LOG_NONE);
    }
    ~Registry() { proj_context_destroy(ctx); }
    PJ* between(const std::string& from, const std::string& to) const
    {
        PJ* raw = proj_create_crs_to_crs(ctx, from.c_str(), to.c_str(), nullptr);
        if (!raw)
            return nullptr;
        PJ* norm = proj_normalize_for_visualization(ctx, raw);
        proj_destroy(raw);
        return norm;
    }
    // A geographic system's prime meridian and angle unit, in degrees.
    bool geographic_units(const std::string& crs, double& primeMeridian, double& unit) const
    {
        PJ* geo = proj_create(ctx, crs.c_str());
        PJ* pm = geo ? proj_get_prime_meridian(ctx, geo) : nullptr;
        PJ* cs = geo ? proj_crs_get_coordinate_system(ctx, geo) : nullptr;
        double longitude = 0.0, factor = 0.0, axis = 0.0;
        const bool ok = pm && cs && proj_prime_meridian_get_parameters(ctx, pm, &longitude, &factor, nullptr) &&
                        proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, nullptr, &axis, nullptr, nullptr, nullptr);
        primeMeridian = longitude * factor * 57.29577951308232;
        unit = axis * 57.29577951308232;
        proj_destroy(cs);
        proj_destroy(pm);
        proj_destroy(geo);
        return ok;
    }
    // True when the projected system's first axis runs north or south
    // (after the normalisation, which leaves some of those first).
    bool northing_first(const std::string& crs) const
    {
        PJ* p = proj_create(ctx, crs.c_str());
        PJ* cs = p ? proj_crs_get_coordinate_system(ctx, p) : nullptr;
        const char* d0 = nullptr;
        const char* d1 = nullptr;
        const bool ok =
            cs && proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, &d0, nullptr, nullptr, nullptr, nullptr) &&
            proj_cs_get_axis_info(ctx, cs, 1, nullptr, nullptr, &d1, nullptr, nullptr, nullptr, nullptr);
        const std::string a = ok && d0 ? d0 : "", b = ok && d1 ? d1 : "";
        proj_destroy(cs);
        proj_destroy(p);
        return a == "south" && b == "west";
    }
    PJ_CONTEXT* ctx = nullptr;
};

}  // namespace

TEST(NvmapCatalogue, NamesMakeReadableKeys)
{
    constexpr const char* kCalifornia = "United States (USA) - California - counties Kern; Los Angeles.";
    const struct {
        const char* name;
        bool geographic;
        const char* area;
        const char* key;
    } cases[] = {
        {"NAD83 / California zone 5 (ftUS)", false, kCalifornia, "NAD83.CA-5-ftUS"},
        {"NAD83 / California zone 5", false, kCalifornia, "NAD83.CA-5"},
        {"NAD83(2011) / Texas North Central", false, "United States (USA) - Texas - counties of Archer.",
         "NAD83-2011.TX-NC"},
        {"NAD83 / Arizona Central (ft)", false, "United States (USA) - Arizona - counties Coconino.", "NAD83.AZ-C-ft"},
        {"NAD27 / West Virginia North", false, "United States (USA) - West Virginia - counties of Barbour.",
         "NAD27.WV-N"},
        {"NAD83 / UTM zone 11N", false, "North America - 120W to 114W", "UTM83-11"},
        {"NAD27 / UTM zone 11N", false, "North America - 120W to 114W", "UTM27-11"},
        {"WGS 84 / UTM zone 33S", false, "World - S hemisphere - 12E to 18E", "UTM84-33S"},
        {"ETRS89 / UTM zone 32N", false, "Europe - 6E to 12E", "ETRS89.UTM32N"},
        {"NTF (Paris) / Lambert zone II", false, "France - mainland", "NTF-Paris.LambertII"},
        {"Pulkovo 1942 / 3-degree Gauss-Kruger zone 7", false, "Russia - 19.5E to 22.5E", "Pulkovo1942.3GK7"},
        {"OSGB36 / British National Grid", false, "UK - Britain", "OSGB36.BritishNationalGrid"},
        {"WGS 84", true, "World", "LL84"},
        {"NAD83", true, "North America", "LL83"},
        {"GDA2020", true, "Australia", "LL-GDA2020"},
        {"Macedonia State Coordinate System", false, "North Macedonia", ""},
    };
    for (const auto& c : cases) {
        std::string key = nvmap::catalogue::KeyOfName(c.name, c.geographic, c.area);
        // A key over 23 characters is none.
        if (std::strlen(c.key) > 23)
            EXPECT_EQ(key, "") << c.name;
        else
            EXPECT_EQ(key, c.key) << c.name;
    }
}

TEST(NvmapCatalogue, EveryKeyIsUniqueAndFindsItsSystem)
{
    nvmap::detail::Guard g(nvmap::detail::Mutex());
    ASSERT_TRUE(nvmap::catalogue::Load()) << error_text();
    const auto& entries = nvmap::catalogue::Entries();
    ASSERT_GT(entries.size(), 4000u);
    std::set<std::string> keys;
    int projected = 0;
    for (const nvmap::catalogue::Entry& e : entries) {
        const std::string key(e.key);
        ASSERT_FALSE(key.empty());
        EXPECT_LE(key.size(), 23u);
        EXPECT_EQ(key.find(':'), std::string::npos) << key;
        EXPECT_TRUE(keys.insert(upper(key)).second) << key;
        EXPECT_EQ(nvmap::catalogue::Find(e.key), &e) << key;
        EXPECT_EQ(nvmap::catalogue::Find(("EPSG-" + std::to_string(e.code)).c_str()), &e) << key;
        EXPECT_LE(e.description.size(), 63u);
        projected += e.geographic ? 0 : 1;
    }
    EXPECT_GT(projected, 4000);
    // Every state's zones have a group of their own.
    std::set<std::string> groups;
    for (const nvmap::catalogue::Group& group : nvmap::catalogue::Groups()) {
        EXPECT_LE(group.name.size(), 23u);
        EXPECT_LE(group.description.size(), 63u);
        EXPECT_TRUE(groups.insert(group.name).second) << group.name;
    }
    for (const char* state : {"US-CA", "US-TX", "US-NY", "US-AK", "US-HI", "US-WI", "US-FL", "US-WY"})
        EXPECT_TRUE(groups.count(state)) << state;
    // Most names make a readable key.
    int readable = 0;
    for (const nvmap::catalogue::Entry& e : entries)
        readable += std::strncmp(e.key, "EPSG-", 5) != 0 ? 1 : 0;
    EXPECT_GT(readable, static_cast<int>(entries.size()) * 3 / 4);
}

TEST(NvmapCatalogue, PartKeysStayBuiltInAndCatalogueKeysCannotBeFiled)
{
    cs_Csprm_* utm = CS_csloc("UTM83-11");
    ASSERT_NE(utm, nullptr) << error_text();
    EXPECT_STREQ(utm->csdef.source, "Built-in");
    CS_free(utm);
    EXPECT_EQ(CS_csIsValid("LL84"), 1);
    // The same system of the registry answers to its code.
    cs_Csprm_* byCode = CS_csloc("EPSG-26911");
    ASSERT_NE(byCode, nullptr) << error_text();
    double a[3] = {-117.2, 34.1, 0.0};
    double b[3] = {-117.2, 34.1, 0.0};
    ASSERT_EQ(CS_cnvrt("LL84", "UTM83-11", a), 0);
    ASSERT_EQ(CS_cnvrt("LL84", "EPSG-26911", b), 0) << error_text();
    EXPECT_NEAR(a[0], b[0], 1e-6);
    EXPECT_NEAR(a[1], b[1], 1e-6);
    CS_free(byCode);

    cs_Csdef_* zone = CS_csdef("NAD83.CA-5-ftUS");
    ASSERT_NE(zone, nullptr) << error_text();
    EXPECT_STREQ(zone->unit, "USSFOOT");
    EXPECT_STREQ(zone->group, "US-CA");
    EXPECT_STREQ(zone->desc_nm, "NAD83 / California zone 5 (ftUS)");
    EXPECT_NEAR(zone->ll_min[1], 32.7, 0.2);
    EXPECT_NEAR(zone->ll_max[1], 35.8, 0.2);
    EXPECT_EQ(CS_csupd(zone, 0), -1);
    EXPECT_NE(error_text().find("cannot be replaced"), std::string::npos) << error_text();
    CS_free(zone);
}

// The systems a surveyor of most US states works in, in US survey feet
// and international feet, on transverse Mercator and Lambert zones, both
// ways against cs2cs from NAD83 latitude and longitude (the projection
// alone: NAD83 is WGS84 to the library).
TEST(NvmapCatalogue, StatePlaneZonesInFeetAgreeWithCs2cs)
{
    KV_NEED_TOOL("cs2cs");
    const struct {
        const char* key;
        int code;
        const char* unit;
        double lat, lon;
    } cases[] = {
        {"NAD83.ID-E-ftUS", 2241, "USSFOOT", 43.49, -112.03},  // transverse Mercator, US survey feet
        {"NAD83.CA-5-ftUS", 2229, "USSFOOT", 34.05, -118.25},  // Lambert, US survey feet
        {"NAD83.AZ-C-ft", 2223, "FOOT", 33.45, -112.07},       // transverse Mercator, international feet
        {"NAD83.OR-N-ft", 2269, "FOOT", 45.52, -122.68},       // Lambert, international feet
        {"NAD83.CA-5", 26945, "METER", 34.05, -118.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const double metres = CS_unitlu(cs_UTYP_LEN, c.unit);
        const std::string epsg = "EPSG:" + std::to_string(c.code);
        const auto o = nvtest::run_tool("cs2cs -f %.6f EPSG:4269 " + epsg, fmt(c.lat) + " " + fmt(c.lon));
        ASSERT_GE(o.size(), 2u);
        double xyz[3] = {c.lon, c.lat, 0.0};
        ASSERT_EQ(CS_cnvrt("LL83", c.key, xyz), 0) << error_text();
        EXPECT_NEAR(xyz[0], o[0], 0.001 / metres);
        EXPECT_NEAR(xyz[1], o[1], 0.001 / metres);
        const double east = o[0] - 3210.5, north = o[1] + 4321.25;
        const auto back = nvtest::run_tool("cs2cs -f %.10f " + epsg + " EPSG:4269", fmt(east) + " " + fmt(north));
        ASSERT_GE(back.size(), 2u);
        double grid[3] = {east, north, 0.0};
        ASSERT_EQ(CS_cnvrt(c.key, "LL83", grid), 0) << error_text();
        EXPECT_NEAR(grid[1], back[0], 1e-8);  // a millimetre is 1e-8 degrees and more
        EXPECT_NEAR(grid[0], back[1], 1e-8);
        cs_Csdef_* def = CS_csdef(c.key);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->unit, c.unit);
        CS_free(def);
    }
}

// Every listed projected system of the catalogue converts a point of its
// area as the projection library converts it from the system's own
// geographic system with the registry's definition, to a millimetre, and
// back.
TEST(NvmapCatalogue, EveryProjectedSystemAgreesWithTheRegistryDefinition)
{
    Registry registry;
    std::vector<nvmap::catalogue::Entry> entries;
    {
        nvmap::detail::Guard g(nvmap::detail::Mutex());
        ASSERT_TRUE(nvmap::catalogue::Load());
        entries = nvmap::catalogue::Entries();
    }
    std::map<std::string, int> failures;
    int checked = 0;
    for (const nvmap::catalogue::Entry& e : entries) {
        if (e.geographic || !e.rangeKnown)
            continue;
        cs_Csprm_ prm{};
        {
            nvmap::detail::Guard g(nvmap::detail::Mutex());
            if (!nvmap::catalogue::Translate(e, prm.csdef, prm.dtdef, prm.eldef, prm.prj_code, false)) {
                ADD_FAILURE() << e.key << " (EPSG " << e.code << "): " << error_text();
                continue;
            }
            prm.setup = nvmap::detail::CreateSetup(prm);
        }
        if (!prm.setup) {
            ADD_FAILURE() << e.key << " (EPSG " << e.code << ") cannot be set up: " << error_text();
            continue;
        }
        const std::string geodetic = "EPSG:" + std::string(prm.dtdef.key_nm).substr(5);
        PJ* theirs = registry.between(geodetic, "EPSG:" + std::to_string(e.code));
        double east = e.east < e.west ? e.east + 360.0 : e.east;
        double lon = (e.west + east) / 2.0;
        if (lon > 180.0)
            lon -= 360.0;
        const double lat = (e.south + e.north) / 2.0;
        if (!theirs) {
            ADD_FAILURE() << e.key << ": the projection library has no conversion";
            nvmap::detail::DestroySetup(prm.setup);
            continue;
        }
        double primeMeridian = 0.0, unit = 1.0;
        ASSERT_TRUE(registry.geographic_units(geodetic, primeMeridian, unit)) << geodetic;
        double theirLon = lon - primeMeridian;
        if (theirLon < -180.0)
            theirLon += 360.0;
        PJ_COORD want = proj_trans(theirs, PJ_FWD, proj_coord(theirLon / unit, lat / unit, 0.0, 0.0));
        if (registry.northing_first("EPSG:" + std::to_string(e.code)))
            std::swap(want.xy.x, want.xy.y);
        PJ_COORD got = proj_coord(lon, lat, 0.0, 0.0);
        if (prm.setup->toSystem)
            got = proj_trans(prm.setup->toSystem, PJ_FWD, got);
        const double metres = prm.setup->metresPerUnit;
        ++checked;
        if (!std::isfinite(want.xy.x)) {
            // The registry's own conversion refuses the area's middle.
        } else if (!(std::fabs(got.xy.x - want.xy.x) * metres < 0.001 &&
                     std::fabs(got.xy.y - want.xy.y) * metres < 0.001)) {
            ++failures[std::string(prm.csdef.prj_knm)];
            ADD_FAILURE() << e.key << " (EPSG " << e.code << ", " << prm.csdef.prj_knm << "): " << got.xy.x << " "
                          << got.xy.y << " against " << want.xy.x << " " << want.xy.y;
        } else {
            PJ_COORD back = proj_trans(prm.setup->toSystem, PJ_INV, got);
            // Back within a few millimetres: some inverses are series.
            EXPECT_NEAR(back.lp.lam, lon, 3e-8) << e.key;
            EXPECT_NEAR(back.lp.phi, lat, 3e-8) << e.key;
        }
        proj_destroy(theirs);
        nvmap::detail::DestroySetup(prm.setup);
    }
    EXPECT_GT(checked, 4000);
    for (const auto& f : failures)
        ADD_FAILURE() << f.first << ": " << f.second << " systems differ";
}

// The shift to WGS84 a catalogue system's datum record holds (what its
// details show, and what a copy into a user definition converts by) is the
// registry operation its key names, applied as the projection library
// applies it: a point of the grid reaches the same WGS84 position both
// ways, to a millimetre (three- and seven-parameter shifts, a prime
// meridian other than Greenwich's, a zone in US survey feet).
TEST(NvmapCatalogue, DatumShiftsAreTheRegistryOperationsTheyName)
{
    Registry registry;
    for (const char* key : {"ED50.UTM31N", "EPSG-27700", "NAD27.CA-V", "EPSG-30169", "EPSG-31467", "EPSG-27572",
                            "EPSG-28992", "EPSG-27200"}) {
        SCOPED_TRACE(key);
        cs_Csdef_* def = CS_csdef(key);
        ASSERT_NE(def, nullptr) << error_text();
        const std::string datum = def->dat_knm;
        const std::string source = def->source;
        const std::string code = source.substr(5, source.find(' ', 5) - 5);
        CS_free(def);
        // The datum's key: "EPSG-<geodetic system>.<operation>".
        const std::size_t dot = datum.find('.');
        ASSERT_NE(dot, std::string::npos) << datum;
        const std::string geodetic = datum.substr(5, dot - 5);
        const std::string operation = datum.substr(dot + 1);
        ASSERT_EQ(operation.find_first_not_of("0123456789"), std::string::npos) << datum;

        PJ* toGeodetic = registry.between("EPSG:" + code, "EPSG:" + geodetic);
        PJ* op = proj_create_from_database(registry.ctx, "EPSG", operation.c_str(), PJ_CATEGORY_COORDINATE_OPERATION,
                                           0, nullptr);
        ASSERT_NE(toGeodetic, nullptr);
        ASSERT_NE(op, nullptr);
        PJ* shift = proj_normalize_for_visualization(registry.ctx, op);
        ASSERT_NE(shift, nullptr);
        double primeMeridian = 0.0, unit = 1.0;
        ASSERT_TRUE(registry.geographic_units("EPSG:" + geodetic, primeMeridian, unit));

        // A grid point near the middle of the system's area.
        const nvmap::catalogue::Entry* e = nullptr;
        {
            nvmap::detail::Guard g(nvmap::detail::Mutex());
            e = nvmap::catalogue::Find(key);
        }
        ASSERT_NE(e, nullptr);
        double grid[3] = {(e->west + e->east) / 2.0, (e->south + e->north) / 2.0, 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", key, grid), 0) << error_text();
        cs_Csprm_* records = CS_csloc(key);
        ASSERT_TRUE(records && records->setup && records->setup->toSystem) << error_text();
        const PJ_COORD byRecords =
            proj_trans(records->setup->toSystem, PJ_INV, proj_coord(grid[0], grid[1], 0.0, 0.0));
        CS_free(records);
        const double ours[2] = {byRecords.lp.lam, byRecords.lp.phi};

        PJ_COORD c = proj_trans(toGeodetic, PJ_FWD, proj_coord(grid[0], grid[1], 0.0, 0.0));
        // The operation counts longitudes from the datum's own meridian.
        c = proj_trans(shift, PJ_FWD, c);
        EXPECT_NEAR(ours[0], c.lp.lam, 1e-8);
        EXPECT_NEAR(ours[1], c.lp.phi, 1e-8);
        proj_destroy(shift);
        proj_destroy(op);
        proj_destroy(toGeodetic);
    }
}

// What the pick lists offer converts as cs2cs does on this machine: every
// built-in system (which would shadow the catalogue's entry of its key) can
// be set up, so none fails for a grid that is not installed; one system of
// every eighth group, and the NAD27 zone a built-in definition once shadowed,
// converts a WGS84 point of its area as cs2cs does, to a millimetre. (Every
// catalogue system's set-up and projection is checked against the registry
// above; its datum shift is the projection library's own choice.)
TEST(NvmapCatalogue, EveryListedSystemSetsUpAndConvertsAsCs2csDoes)
{
    KV_NEED_TOOL("cs2cs");
    std::map<std::string, int> builtinCodes;
    for (const nvmap::BuiltinSystem& b : nvmap::BuiltinSystems())
        builtinCodes[upper(b.def.key_nm)] = b.registryCode;
    const std::vector<cs_Csgrplst_> listed = nvmap::ListSystems();
    ASSERT_GT(listed.size(), 4000u);
    std::set<std::string> groupsSampled;
    int sampled = 0, builtins = 0;
    bool nad27Seen = false;
    for (const cs_Csgrplst_& entry : listed) {
        const std::string key = entry.key_nm;
        const auto builtin = builtinCodes.find(upper(key));
        if (builtin != builtinCodes.end()) {
            ++builtins;
            if (CS_csIsValid(key.c_str()) != 1) {
                ADD_FAILURE() << key << " is offered but cannot be used: " << error_text();
                continue;
            }
        }
        const bool nad27 = key == "UTM27-11";
        nad27Seen = nad27Seen || nad27;
        // One system of every eighth group (of the built-in groups each): a
        // cs2cs run costs a process and the registry's look-up.
        const bool newGroup = groupsSampled.insert(entry.group).second;
        const bool builtinGroup = std::string(entry.group) == "LL" || std::string(entry.group) == "UTM" ||
                                  std::string(entry.group) == "NATIONAL";
        if (!nad27 && !(newGroup && (builtinGroup || groupsSampled.size() % 8 == 1)))
            continue;
        const int code = builtin != builtinCodes.end() ? builtin->second : nvmap::CatalogueCode(key.c_str());
        if (code == 0)
            continue;
        cs_Csdef_* def = CS_csdef(key.c_str());
        ASSERT_NE(def, nullptr) << key;
        const bool geographic = std::strcmp(def->prj_knm, "LL") == 0;
        double east = def->ll_max[0] < def->ll_min[0] ? def->ll_max[0] + 360.0 : def->ll_max[0];
        double lon = (def->ll_min[0] + east) / 2.0;
        if (lon > 180.0)
            lon -= 360.0;
        const double lat = (def->ll_min[1] + def->ll_max[1]) / 2.0;
        const double metres = geographic ? 1.0 : CS_unitlu(cs_UTYP_LEN, def->unit);
        CS_free(def);
        double ours[3] = {lon, lat, 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", key.c_str(), ours), 0) << key << ": " << error_text();
        const std::string target = "EPSG:" + std::to_string(code);
        const auto o = nvtest::run_tool("cs2cs -f %.9f EPSG:4326 " + target, fmt(lat) + " " + fmt(lon));
        ASSERT_GE(o.size(), 2u) << key;
        if (!std::isfinite(o[0]) || !std::isfinite(o[1]))
            continue;  // cs2cs refuses the area's middle itself
        ++sampled;
        // cs2cs writes the system's own axis order (latitude first, a
        // polar or south-west system's as the registry counts it); ours is
        // longitude or easting first where the registry's order is not.
        const double tolerance = geographic ? 1e-8 : 0.001 / metres;
        auto near = [&](double a, double b) {
            return std::fabs(ours[0] - a) <= tolerance && std::fabs(ours[1] - b) <= tolerance;
        };
        EXPECT_TRUE(near(o[0], o[1]) || near(o[1], o[0]))
            << key << " (" << target << "): " << fmt(ours[0]) << " " << fmt(ours[1]) << " against cs2cs's " << fmt(o[0])
            << " " << fmt(o[1]);
    }
    nvmap::ClearSystemCache();
    EXPECT_TRUE(nad27Seen);
    EXPECT_GT(builtins, 100);
    EXPECT_GT(sampled, 10);
}
