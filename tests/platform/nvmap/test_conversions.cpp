// Conversions through the projection library checked against independent
// oracles: GeographicLib's transverse Mercator, conic and cartesian tools,
// the IOGP worked examples of the datum techniques, and cs2cs with the
// systems' EPSG codes for the conversions between systems and datums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "NvmapFolder.h"
#include "NvmapOracle.h"
#include "nvmap/nvmap.h"

namespace fs = std::filesystem;

namespace {

// Dictionaries of a folder of their own, the library's caches released
// after.
struct Dictionaries {
    Dictionaries()
    {
        folder.make_dictionaries();
        EXPECT_EQ(CS_altdr(folder.path.c_str()), 0);
    }
    ~Dictionaries() { CS_recvr(); }
    nvtest::Folder folder;
};

// A user system: its own ellipsoid and datum under its key.
struct UserSystem {
    UserSystem(const char* key, const char* projection, double a, double b)
    {
        nvmap::SetField(el.key_nm, key);
        el.e_rad = a;
        el.p_rad = b;
        nvmap::SetField(dt.key_nm, key);
        nvmap::SetField(dt.ell_knm, key);
        nvmap::SetField(cs.key_nm, key);
        nvmap::SetField(cs.dat_knm, key);
        nvmap::SetField(cs.elp_knm, key);
        nvmap::SetField(cs.prj_knm, projection);
        nvmap::SetField(cs.group, "UDS");
        nvmap::SetField(cs.unit, std::strcmp(projection, "LL") == 0 ? "DEGREE" : "METER");
        cs.scl_red = 1.0;
    }
    void file() const
    {
        ASSERT_NE(CS_elupd(&el, 0), -1);
        ASSERT_NE(CS_dtupd(&dt, 0), -1);
        ASSERT_NE(CS_csupd(&cs, 0), -1);
    }
    cs_Csdef_ cs{};
    cs_Dtdef_ dt{};
    cs_Eldef_ el{};
};

constexpr double kGrs80A = 6378137.0;
constexpr double kGrs80B = 6356752.314140347;

using nvtest::error_text;
using nvtest::fmt;

}  // namespace

TEST(NvmapTransverseMercator, GridConvergenceAndScaleMatchGeographicLib)
{
    KV_NEED_TOOL("TransverseMercatorProj");
    const struct {
        const char* key;
        double lat, lon, lon0, falseNorthing;
        const char* ellipsoid;  // GeographicLib's -e a 1/f
    } cases[] = {
        {"UTM84-11N", 34.5, -116.2, -117.0, 0.0, "6378137 1/298.257223563"},
        {"UTM84-11N", 60.25, -119.9, -117.0, 0.0, "6378137 1/298.257223563"},  // west of the meridian, far north
        {"UTM84-33S", -33.9, 18.4, 15.0, 10000000.0, "6378137 1/298.257223563"},
        {"UTM83-10", 47.6, -122.3, -123.0, 0.0, "6378137 1/298.257222101"},
        {"UTM83-12", 0.0, -111.0, -111.0, 0.0, "6378137 1/298.257222101"},  // on the meridian and the equator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto o = nvtest::run_tool(std::string("TransverseMercatorProj -p 9 -k 0.9996 -l ") + fmt(c.lon0) +
                                            " -e " + c.ellipsoid,
                                        fmt(c.lat) + " " + fmt(c.lon));
        ASSERT_EQ(o.size(), 4u);
        double xyz[3] = {c.lon, c.lat, 100.0};
        ASSERT_EQ(CS_cnvrt("LL84", c.key, xyz), 0) << error_text();
        EXPECT_NEAR(xyz[0], o[0] + 500000.0, 1e-4);
        EXPECT_NEAR(xyz[1], o[1] + c.falseNorthing, 1e-4);
        EXPECT_DOUBLE_EQ(xyz[2], 100.0);  // no datum shift: the height stays
        const double ll[2] = {c.lon, c.lat};
        EXPECT_NEAR(CS_cnvrg(c.key, ll), o[2], 1e-8);
        EXPECT_NEAR(CS_scale(c.key, ll), o[3], 1e-10);
        ASSERT_EQ(CS_cnvrt(c.key, "LL84", xyz), 0);
        EXPECT_NEAR(xyz[0], c.lon, 1e-10);
        EXPECT_NEAR(xyz[1], c.lat, 1e-10);
    }
}

TEST(NvmapTransverseMercator, SouthOrientedAxesRunWestAndSouth)
{
    KV_NEED_TOOL("TransverseMercatorProj");
    Dictionaries d;
    UserSystem lo("LO:29", "SOTM", 6378137.0, 6356752.314245179);
    lo.cs.prj_prm[0] = 29.0;
    lo.cs.x_off = 1000.0;
    lo.file();
    const auto o = nvtest::run_tool("TransverseMercatorProj -p 9 -k 1 -l 29", "-25.7 28.2");
    ASSERT_EQ(o.size(), 4u);
    double xyz[3] = {28.2, -25.7, 0.0};
    ASSERT_EQ(CS_cnvrt("LL84", "LO:29", xyz), 0) << error_text();
    EXPECT_NEAR(xyz[0], 1000.0 - o[0], 1e-4);
    EXPECT_NEAR(xyz[1], -o[1], 1e-4);
}

TEST(NvmapConic, LambertAndAlbersMatchGeographicLib)
{
    KV_NEED_TOOL("ConicProj");
    Dictionaries d;
    UserSystem lcc("SITE:LCC", "LM", kGrs80A, kGrs80B);
    lcc.cs.prj_prm[0] = 33.0;
    lcc.cs.prj_prm[1] = 45.0;
    lcc.cs.org_lng = -96.0;
    lcc.cs.org_lat = 23.0;
    lcc.cs.x_off = 1000000.0;
    lcc.cs.y_off = 200000.0;
    lcc.file();
    UserSystem aea("SITE:AEA", "AE", kGrs80A, kGrs80B);
    aea.cs = lcc.cs;
    nvmap::SetField(aea.cs.key_nm, "SITE:AEA");
    nvmap::SetField(aea.cs.prj_knm, "AE");
    aea.file();
    const struct {
        const char* key;
        const char* option;
    } systems[] = {{"SITE:LCC", "-c"}, {"SITE:AEA", "-a"}};
    for (const auto& s : systems) {
        SCOPED_TRACE(s.key);
        const std::string tool = std::string("ConicProj -p 9 ") + s.option + " 33 45 -l -96 -e 6378137 1/298.257222101";
        // GeographicLib counts northings from its own origin latitude: the
        // difference to the system's origin is measured the same way.
        const auto origin = nvtest::run_tool(tool, "23 -96");
        for (const auto& p : {std::pair{40.0, -105.5}, std::pair{30.2, -81.0}, std::pair{48.9, -96.0}}) {
            const auto o = nvtest::run_tool(tool, fmt(p.first) + " " + fmt(p.second));
            ASSERT_EQ(o.size(), 4u);
            ASSERT_EQ(origin.size(), 4u);
            double xyz[3] = {p.second, p.first, 0.0};
            ASSERT_EQ(CS_cnvrt("LL84", s.key, xyz), 0) << error_text();
            EXPECT_NEAR(xyz[0], o[0] + 1000000.0, 1e-4);
            EXPECT_NEAR(xyz[1], o[1] - origin[1] + 200000.0, 1e-4);
            const double ll[2] = {p.second, p.first};
            EXPECT_NEAR(CS_cnvrg(s.key, ll), o[2], 1e-8);
            if (std::string(s.option) == "-c") {
                EXPECT_NEAR(CS_scale(s.key, ll), o[3], 1e-10);
            }
        }
    }
}

// A system counting in feet holds its false origin in feet: grid values
// in its unit both ways, and the grid factors at the place the grid point
// lies, against cs2cs on the same definition (false origin in metres, as
// the projection library takes it) and GeographicLib's projections.
TEST(NvmapUnits, FeetSystemsKeepTheirFalseOriginInTheirUnit)
{
    KV_NEED_TOOL("cs2cs");
    KV_NEED_TOOL("TransverseMercatorProj");
    KV_NEED_TOOL("ConicProj");
    Dictionaries d;
    const double usFoot = 1200.0 / 3937.0;
    const struct {
        const char* key;
        const char* projection;
        const char* unit;
        double metres;  // in one unit
        double lat0, lon0, k, lat1, lat2, falseEasting, falseNorthing;  // offsets in the unit
        const char* proj;      // the projection for cs2cs, without offsets and unit
        const char* unitProj;  // cs2cs's name of the unit
        const char* geographicLib;
        double lat, lon;
    } cases[] = {
        {"SITE:TMUSFT", "TM", "USSFOOT", usFoot, 31.0, -110.1666666666667, 0.9999, 0, 0, 700000.0, 0.0,
         "+proj=tmerc +lat_0=31 +lon_0=-110.1666666666667 +k=0.9999", "us-ft",
         "TransverseMercatorProj -p 9 -k 0.9999 -l -110.1666666666667", 33.45, -110.9},
        {"SITE:TMFT", "TM", "FOOT", 0.3048, 31.0, -111.9166666666667, 0.9999, 0, 0, 700000.0, 0.0,
         "+proj=tmerc +lat_0=31 +lon_0=-111.9166666666667 +k=0.9999", "ft",
         "TransverseMercatorProj -p 9 -k 0.9999 -l -111.9166666666667", 33.45, -112.07},
        {"SITE:LMUSFT", "LM", "USSFOOT", usFoot, 33.5, -118.0, 1.0, 34.0333333333333, 35.4666666666667,
         6561666.667, 1640416.667,
         "+proj=lcc +lat_0=33.5 +lon_0=-118 +lat_1=34.0333333333333 +lat_2=35.4666666666667", "us-ft",
         "ConicProj -p 9 -c 34.0333333333333 35.4666666666667 -l -118", 34.05, -118.25},
        {"SITE:LMFT", "LM", "FOOT", 0.3048, 43.6666666666667, -120.5, 1.0, 44.3333333333333, 46.0, 8202099.738,
         0.0, "+proj=lcc +lat_0=43.6666666666667 +lon_0=-120.5 +lat_1=44.3333333333333 +lat_2=46", "ft",
         "ConicProj -p 9 -c 44.3333333333333 46 -l -120.5", 45.52, -122.68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        UserSystem s(c.key, c.projection, kGrs80A, kGrs80B);
        nvmap::SetField(s.cs.unit, c.unit);
        if (std::string(c.projection) == "TM") {
            s.cs.prj_prm[0] = c.lon0;
            s.cs.org_lng = c.lon0;
        } else {
            s.cs.prj_prm[0] = c.lat1;
            s.cs.prj_prm[1] = c.lat2;
            s.cs.org_lng = c.lon0;
        }
        s.cs.org_lat = c.lat0;
        s.cs.scl_red = c.k;
        s.cs.x_off = c.falseEasting;
        s.cs.y_off = c.falseNorthing;
        s.file();
        const std::string target = std::string(c.proj) + " +x_0=" + fmt(c.falseEasting * c.metres) +
                                   " +y_0=" + fmt(c.falseNorthing * c.metres) + " +ellps=GRS80 +units=" + c.unitProj;
        const auto o = nvtest::run_tool("cs2cs -f %.6f +proj=longlat +ellps=GRS80 +to " + target,
                                        fmt(c.lon) + " " + fmt(c.lat));
        ASSERT_GE(o.size(), 2u);
        double xyz[3] = {c.lon, c.lat, 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", c.key, xyz), 0) << error_text();
        // A millimetre, in the system's unit.
        EXPECT_NEAR(xyz[0], o[0], 0.001 / c.metres);
        EXPECT_NEAR(xyz[1], o[1], 0.001 / c.metres);

        // A grid point back to where cs2cs puts it.
        const double east = o[0] + 1234.5;
        const double north = o[1] - 2345.5;
        const auto back = nvtest::run_tool("cs2cs -I -f %.10f +proj=longlat +ellps=GRS80 +to " + target,
                                           fmt(east) + " " + fmt(north));
        ASSERT_GE(back.size(), 2u);
        double grid[3] = {east, north, 0.0};
        ASSERT_EQ(CS_cnvrt(c.key, "LL84", grid), 0) << error_text();
        EXPECT_NEAR(grid[0], back[0], 1e-8);
        EXPECT_NEAR(grid[1], back[1], 1e-8);

        // Scale and convergence where that grid point lies.
        const auto f = nvtest::run_tool(std::string(c.geographicLib) + " -e 6378137 1/298.257222101",
                                        fmt(back[1]) + " " + fmt(back[0]));
        ASSERT_EQ(f.size(), 4u);
        const double ll[2] = {grid[0], grid[1]};
        EXPECT_NEAR(CS_cnvrg(c.key, ll), f[2], 1e-8);
        EXPECT_NEAR(CS_scale(c.key, ll), f[3], 1e-9);
        EXPECT_DOUBLE_EQ(CS_unitlu(cs_UTYP_LEN, c.unit), c.metres);
    }
    EXPECT_EQ(CS_unitlu(cs_UTYP_LEN, "FURLONG"), 0.0);
}

TEST(NvmapGeocentric, MatchesCartConvertBothWays)
{
    KV_NEED_TOOL("CartConvert");
    ASSERT_EQ(CS_geoctrSetUp("WGS84"), 0);
    for (const auto& p : {std::array<double, 3>{55.0, 4.0, 0.0}, std::array<double, 3>{-33.9, 151.2, 1520.5},
                          std::array<double, 3>{89.999, -179.0, -30.0}}) {
        const auto o = nvtest::run_tool("CartConvert -p 9", fmt(p[0]) + " " + fmt(p[1]) + " " + fmt(p[2]));
        ASSERT_EQ(o.size(), 3u);
        const double llh[3] = {p[1], p[0], p[2]};
        double xyz[3];
        ASSERT_EQ(CS_geoctrGetXyz(xyz, llh), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz[i], o[i], 1e-6);
        double back[3];
        ASSERT_EQ(CS_geoctrGetLlh(back, xyz), 0);
        EXPECT_NEAR(back[0], p[1], 1e-11);
        EXPECT_NEAR(back[1], p[0], 1e-11);
        EXPECT_NEAR(back[2], p[2], 1e-6);
    }
    EXPECT_EQ(CS_geoctrSetUp("NOSUCH"), -1);
}

// IOGP Guidance Note 7-2, the WGS 72 to WGS 84 examples of the position
// vector and coordinate frame Helmert methods: 55N 4E on WGS 72 comes out at
// X 3657660.78, Y 255778.43, Z 5201387.75 on WGS 84.
TEST(NvmapDatums, HelmertConventionsGiveTheIogpWorkedExample)
{
    Dictionaries d;
    const struct {
        const char* key;
        short technique;
        double rz;
    } cases[] = {{"WGS72:PV", nvmap::kDatumBursaWolf, 0.554}, {"WGS72:CF", nvmap::kDatumSevenParameter, -0.554}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        UserSystem s(c.key, "LL", 6378135.0, 6378135.0 * (1.0 - 1.0 / 298.26));
        s.dt.to84_via = c.technique;
        s.dt.delta_Z = 4.5;
        s.dt.rot_Z = c.rz;
        s.dt.bwscale = 0.219;
        s.file();
        double ll[3] = {4.0, 55.0, 0.0};
        ASSERT_EQ(CS_cnvrt(c.key, "LL84", ll), 0) << error_text();
        ASSERT_EQ(CS_geoctrSetUp("WGS84"), 0);
        double xyz[3];
        ASSERT_EQ(CS_geoctrGetXyz(xyz, ll), 0);
        EXPECT_NEAR(xyz[0], 3657660.78, 0.006);
        EXPECT_NEAR(xyz[1], 255778.43, 0.006);
        EXPECT_NEAR(xyz[2], 5201387.75, 0.006);
        // And back onto the datum.
        ASSERT_EQ(CS_cnvrt("LL84", c.key, ll), 0);
        EXPECT_NEAR(ll[0], 4.0, 1e-9);
        EXPECT_NEAR(ll[1], 55.0, 1e-9);
        EXPECT_NEAR(ll[2], 0.0, 1e-3);
    }
}

// Every technique's parameters against cs2cs running the same Helmert
// through its own EPSG method codes would only test the library against
// itself; the Molodensky case is checked against IOGP Guidance Note 7-2's
// example instead (WGS 84 to ED50, 53d48'33.82"N 2d07'46.38"E 73 m gives
// 53d48'36.565"N 2d07'51.477"E 28.02 m).
TEST(NvmapDatums, MolodenskyGivesTheIogpWorkedExample)
{
    Dictionaries d;
    UserSystem ed("ED50:MOLO", "LL", 6378388.0, 6378388.0 * (1.0 - 1.0 / 297.0));
    ed.dt.to84_via = nvmap::kDatumMolodensky;
    ed.dt.delta_X = -84.87;
    ed.dt.delta_Y = -96.49;
    ed.dt.delta_Z = -116.95;
    ed.file();
    double ll[3] = {2.0 + 7.0 / 60 + 46.38 / 3600, 53.0 + 48.0 / 60 + 33.82 / 3600, 73.0};
    ASSERT_EQ(CS_cnvrt("LL84", "ED50:MOLO", ll), 0) << error_text();
    EXPECT_NEAR(ll[1], 53.0 + 48.0 / 60 + 36.565 / 3600, 0.002 / 3600);
    EXPECT_NEAR(ll[0], 2.0 + 7.0 / 60 + 51.477 / 3600, 0.002 / 3600);
    EXPECT_NEAR(ll[2], 28.02, 0.05);
}

// The built-in national systems are their registry systems: they convert
// from WGS84 as cs2cs does with their EPSG codes (the projection library's
// own choice of datum operation, which for some of them is a Helmert shift
// rather than the national grid), and back to the same place.
TEST(NvmapDatums, NationalGridsAgreeWithTheirEpsgDefinitions)
{
    KV_NEED_TOOL("cs2cs");
    const struct {
        const char* key;
        const char* epsg;
        bool northingFirst;  // the registry's axis order
        double lat, lon;
    } cases[] = {
        {"DHDN.GK3", "EPSG:31467", true, 49.0, 8.5},
        {"NTF.LAMB2E", "EPSG:27572", false, 48.85, 2.35},
        {"NZGD49.NZMG", "EPSG:27200", false, -41.3, 174.8},
        {"CH1903.LV03", "EPSG:21781", false, 46.95, 7.44},
        // No grid of NAD27 is installed: the shift PROJ falls back on.
        {"UTM27-11", "EPSG:26711", false, 34.0, -117.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto o = nvtest::run_tool(std::string("cs2cs -f %.6f EPSG:4326 ") + c.epsg, fmt(c.lat) + " " + fmt(c.lon));
        ASSERT_GE(o.size(), 2u);
        const double east = c.northingFirst ? o[1] : o[0];
        const double north = c.northingFirst ? o[0] : o[1];
        double xyz[3] = {c.lon, c.lat, 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", c.key, xyz), 0) << error_text();
        EXPECT_NEAR(xyz[0], east, 0.001);
        EXPECT_NEAR(xyz[1], north, 0.001);
        ASSERT_EQ(CS_cnvrt(c.key, "LL84", xyz), 0);
        EXPECT_NEAR(xyz[0], c.lon, 1e-8);
        EXPECT_NEAR(xyz[1], c.lat, 1e-8);
    }
}

TEST(NvmapDatums, UnknownKeyFailsByItsName)
{
    double xyz[3] = {-117.0, 34.0, 0.0};
    EXPECT_EQ(CS_cnvrt("LL84", "NO-SUCH-KEY", xyz), -1);
    EXPECT_EQ(xyz[0], -117.0);
    EXPECT_NE(error_text().find("NO-SUCH-KEY"), std::string::npos);
}

TEST(NvmapRange, OutsideTheUsefulRangeIsReportedOnBothSides)
{
    cs_Csprm_* utm = CSbcclu("UTM84-11N");
    ASSERT_NE(utm, nullptr);
    const double inside[1][3] = {{-116.0, 34.0, 0.0}};
    const double outside[1][3] = {{-110.0, 34.0, 0.0}};
    EXPECT_EQ(CS_llchk(utm, 1, inside), 0);
    EXPECT_EQ(CS_llchk(utm, 1, outside), cs_CNVRT_RNG);
    double xy[1][3] = {{-110.0, 34.0, 0.0}};
    ASSERT_EQ(CS_cnvrt("LL84", "UTM84-11N", xy[0]), 0);
    EXPECT_EQ(CS_xychk(utm, 1, xy), cs_CNVRT_RNG);
    double xyIn[1][3] = {{-116.5, 34.0, 0.0}};
    ASSERT_EQ(CS_cnvrt("LL84", "UTM84-11N", xyIn[0]), 0);
    EXPECT_EQ(CS_xychk(utm, 1, xyIn), 0);
}

TEST(NvmapTables, EveryProjectionOfTheTableSetsUpAndRoundTrips)
{
    Dictionaries d;
    int count = 0;
    for (const cs_Prjtab_* p = cs_Prjtab; p->setup; ++p, ++count) {
        SCOPED_TRACE(p->key_nm);
        const std::string key = std::string("T:") + p->key_nm;
        const std::string prj = p->key_nm;
        // Krovak is defined on Bessel's ellipsoid only.
        const bool krovak = prj == "KROVAK" || prj == "KROVAKSW";
        UserSystem s(key.c_str(), p->key_nm, krovak ? 6377397.155 : kGrs80A,
                     krovak ? 6377397.155 * (1.0 - 1.0 / 299.1528128) : kGrs80B);
        s.cs.org_lat = 45.0;
        s.cs.org_lng = 10.0;
        s.cs.prj_prm[0] = 10.0;
        s.cs.prj_prm[1] = 44.0;
        s.cs.prj_prm[2] = 30.0;
        s.cs.x_off = 500000.0;
        s.cs.y_off = 100000.0;
        if (prj == "AE" || prj == "LM") {
            s.cs.prj_prm[0] = 43.0;
            s.cs.prj_prm[1] = 47.0;
        } else if (prj == "UTM") {
            s.cs.prj_prm[0] = 32.0;
            s.cs.prj_prm[1] = 1.0;
        } else if (prj == "PSTRO") {
            s.cs.org_lat = 90.0;
        } else if (prj == "PSTROSL") {
            s.cs.org_lat = 90.0;
            s.cs.prj_prm[0] = 70.0;
        } else if (prj == "HOMA" || prj == "HOMB") {
            s.cs.prj_prm[1] = 45.0;
            s.cs.prj_prm[3] = 31.0;
            s.cs.scl_red = 0.9999;
        } else if (prj == "KROVAK" || prj == "KROVAKSW") {
            s.cs.org_lat = 49.5;
            s.cs.org_lng = 24.8333333;
            s.cs.prj_prm[0] = 59.7118602;
            s.cs.prj_prm[2] = 78.5;
            s.cs.scl_red = 0.9999;
        } else if (prj == "NZEALAND") {
            s.cs.org_lat = -41.0;
            s.cs.org_lng = 173.0;
        } else if (prj == "OBLQM") {
            s.cs.prj_prm[1] = 45.0;
        }
        s.file();
        const double lat = prj == "NZEALAND"                 ? -41.2
                           : krovak                          ? 49.8
                           : prj == "PSTRO" || prj == "PSTROSL" ? 80.0
                                                             : 45.3;
        const double lng = prj == "NZEALAND" ? 173.4 : krovak ? 15.0 : 10.4;
        double xyz[3] = {lng, lat, 12.0};
        ASSERT_EQ(CS_cnvrt("LL84", key.c_str(), xyz), 0) << error_text();
        EXPECT_TRUE(std::isfinite(xyz[0]) && std::isfinite(xyz[1]));
        ASSERT_EQ(CS_cnvrt(key.c_str(), "LL84", xyz), 0) << error_text();
        EXPECT_NEAR(xyz[0], lng, 1e-8);
        EXPECT_NEAR(xyz[1], lat, 1e-8);
        int errors[12];
        EXPECT_EQ(CS_cschk(&s.cs, cs_CSCHK_REPORT, errors, 12), 0) << (errors[0]);
    }
    EXPECT_EQ(count, 28);
    for (const cs_DtTypeT_* t = cs_DtTypeT; t->code; ++t)
        EXPECT_GT(std::strlen(t->key_nm), 0u);
}

TEST(NvmapChecks, DefinitionProblemsHaveTheirCodesAndTexts)
{
    UserSystem s("BAD KEY", "UTM", kGrs80A, kGrs80B);
    s.cs.prj_prm[0] = 61.0;
    s.cs.prj_prm[1] = 0.0;
    s.cs.ll_min[1] = 10.0;
    s.cs.ll_max[1] = -10.0;
    int errors[12] = {};
    const int n = CS_cschk(&s.cs, cs_CSCHK_REPORT | cs_CSCHK_DATUM, errors, 12);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(errors[0], cs_CSQ_NAME);
    EXPECT_EQ(errors[1], cs_CSQ_DTKEY);
    EXPECT_EQ(errors[2], cs_CSQ_ZONE);
    EXPECT_EQ(errors[3], cs_CSQ_HEMIS);
    EXPECT_EQ(errors[4], cs_CSQ_MAXLAT);
    CS_erpt(cs_CSQ_ZONE);
    EXPECT_NE(error_text().find("zone"), std::string::npos);
    // Only as many codes as there is room for; the count is all of them.
    EXPECT_EQ(CS_cschk(&s.cs, cs_CSCHK_REPORT, errors, 1), 4);

    char good[24] = "  SITE:A1 ";
    EXPECT_EQ(CS_nampp(good), 0);
    EXPECT_STREQ(good, "SITE:A1");
    for (const char* bad : {"", "A B", "TWENTY-FOUR-CHARACTERS!", "ÄB"}) {
        char k[24] = {};
        std::strncpy(k, bad, 23);
        EXPECT_EQ(CS_nampp(k), -1) << bad;
    }
}

TEST(NvmapGroups, GroupsEnumerateWithCutTexts)
{
    char name[24];
    char description[64];
    int index = 0;
    bool user = false;
    for (; CS_csGrpEnum(index, name, sizeof name, description, sizeof description) == 1; ++index)
        user = user || std::strcmp(name, "UDS") == 0;
    EXPECT_TRUE(user);
    EXPECT_EQ(CS_csGrpEnum(index, name, sizeof name, description, sizeof description), 0);
    char shortName[3];
    ASSERT_EQ(CS_csGrpEnum(1, shortName, sizeof shortName, description, 5), 1);
    EXPECT_EQ(std::strlen(shortName), 2u);
    EXPECT_EQ(std::strlen(description), 4u);
    EXPECT_EQ(CS_csGrpEnum(-1, name, sizeof name, description, sizeof description), -1);
}

TEST(NvmapCache, ConversionsFollowTheCacheAndTheKeysSpelling)
{
    Dictionaries d;
    UserSystem site("SITE:TM", "TM", kGrs80A, kGrs80B);
    site.cs.prj_prm[0] = -117.0;
    site.cs.x_off = 500000.0;
    site.file();
    double first[3] = {-117.5, 34.0, 0.0};
    ASSERT_EQ(CS_cnvrt("LL84", "SITE:TM", first), 0) << error_text();
    // The key in another letter case is the same system.
    double other[3] = {-117.5, 34.0, 0.0};
    ASSERT_EQ(CS_cnvrt("LL84", "site:tm", other), 0) << error_text();
    EXPECT_EQ(other[0], first[0]);
    EXPECT_EQ(other[1], first[1]);
    // Redefined and the cache emptied, the next conversion takes the new
    // definition, not the one the last conversion used.
    site.cs.x_off = 600000.0;
    ASSERT_NE(CS_csupd(&site.cs, 0), -1);
    nvmap::ClearSystemCache();
    double moved[3] = {-117.5, 34.0, 0.0};
    ASSERT_EQ(CS_cnvrt("LL84", "SITE:TM", moved), 0) << error_text();
    EXPECT_NEAR(moved[0] - first[0], 100000.0, 1e-6);
    EXPECT_NEAR(moved[1], first[1], 1e-6);
    // After the library is released the key is looked up again; an unknown
    // one still fails.
    CS_recvr();
    double back[3] = {moved[0], moved[1], 0.0};
    ASSERT_EQ(CS_cnvrt("SITE:TM", "LL84", back), 0) << error_text();
    EXPECT_NEAR(back[0], -117.5, 1e-9);
    EXPECT_NEAR(back[1], 34.0, 1e-9);
    double none[3] = {-117.5, 34.0, 0.0};
    EXPECT_NE(CS_cnvrt("LL84", "NO:SUCH", none), 0);
}

TEST(NvmapCache, LocatedSystemsConvertAsTheirKeysAndAreLocatedAgainWhenReleased)
{
    Dictionaries d;
    UserSystem site("SITE:TM", "TM", kGrs80A, kGrs80B);
    site.cs.prj_prm[0] = -117.0;
    site.cs.x_off = 500000.0;
    site.file();
    nvmap::LocatedSystem located;
    ASSERT_TRUE(nvmap::LocateSystem("SITE:TM", located)) << error_text();
    double byKey[3] = {-117.5, 34.0, 12.0};
    ASSERT_EQ(CS_cnvrt("LL84", "SITE:TM", byKey), 0) << error_text();
    double direct[3] = {-117.5, 34.0, 12.0};
    ASSERT_EQ(nvmap::ConvertLocated(located, true, direct), 0) << error_text();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(direct[i], byKey[i]);
    ASSERT_EQ(nvmap::ConvertLocated(located, false, direct), 0) << error_text();
    EXPECT_NEAR(direct[0], -117.5, 1e-9);
    EXPECT_NEAR(direct[1], 34.0, 1e-9);

    // A point the projection refuses fails with the key's text, untouched.
    double far[3] = {63.0, 0.0, 0.0};
    double copy[3] = {far[0], far[1], far[2]};
    const int byKeyResult = CS_cnvrt("LL84", "SITE:TM", copy);
    const std::string byKeyText = error_text();
    if (byKeyResult != 0) {
        EXPECT_EQ(nvmap::ConvertLocated(located, true, far), -1);
        EXPECT_EQ(error_text(), byKeyText);
        EXPECT_EQ(far[0], 63.0);
    }

    // Released with the cache (redefined meanwhile): nothing is converted
    // through the old system; located again, the new definition counts.
    site.cs.x_off = 600000.0;
    ASSERT_NE(CS_csupd(&site.cs, 0), -1);
    nvmap::ClearSystemCache();
    double stale[3] = {-117.5, 34.0, 12.0};
    EXPECT_EQ(nvmap::ConvertLocated(located, true, stale), 1);
    EXPECT_EQ(stale[0], -117.5);
    ASSERT_TRUE(nvmap::LocateSystem("site:tm", located)) << error_text();
    ASSERT_EQ(nvmap::ConvertLocated(located, true, stale), 0) << error_text();
    EXPECT_NEAR(stale[0] - byKey[0], 100000.0, 1e-6);

    // The pivot needs no system; an unknown key is refused as by CS_cnvrt.
    nvmap::LocatedSystem pivot;
    ASSERT_TRUE(nvmap::LocateSystem("LL84", pivot));
    double same[3] = {-117.5, 34.0, 12.0};
    ASSERT_EQ(nvmap::ConvertLocated(pivot, true, same), 0);
    EXPECT_EQ(same[0], -117.5);
    EXPECT_EQ(same[1], 34.0);
    double none[3] = {-117.5, 34.0, 0.0};
    ASSERT_NE(CS_cnvrt("LL84", "NO:SUCH", none), 0);
    const std::string unknown = error_text();
    nvmap::LocatedSystem missing;
    EXPECT_FALSE(nvmap::LocateSystem("NO:SUCH", missing));
    EXPECT_EQ(error_text(), unknown);
    EXPECT_EQ(nvmap::ConvertLocated(missing, true, none), 1);
}

namespace {

// A system of the cs2cs comparison: its key here, its EPSG code there, and
// how cs2cs orders its axes.
struct Registered {
    const char* key;
    int code;
    bool geographic;
    bool yFirst;     // latitude or northing first in the registry's order
    double metres;   // in one unit of its grid (1 for geographic systems)
};

constexpr double kUsFoot = 1200.0 / 3937.0;
constexpr Registered kLl84{"LL84", 4326, true, true, 1.0};
constexpr Registered kLl83{"LL83", 4269, true, true, 1.0};
constexpr Registered kHarn{"EPSG-4152", 4152, true, true, 1.0};
constexpr Registered kHarnCa5{"EPSG-2874", 2874, false, false, kUsFoot};
constexpr Registered kHarnAzc{"EPSG-2868", 2868, false, false, 0.3048};
constexpr Registered kNsrs{"EPSG-4759", 4759, true, true, 1.0};
constexpr Registered kNsrsCa5{"EPSG-3498", 3498, false, false, kUsFoot};
constexpr Registered k2011{"EPSG-6318", 6318, true, true, 1.0};
constexpr Registered k2011Ca5{"EPSG-6424", 6424, false, false, kUsFoot};
constexpr Registered k2011Azc{"EPSG-6405", 6405, false, false, 0.3048};
constexpr Registered kNad83Ca5{"NAD83.CA-5-ftUS", 2229, false, false, kUsFoot};
constexpr Registered kUtm83{"UTM83-11", 26911, false, false, 1.0};
constexpr Registered kEtrs{"EPSG-4258", 4258, true, true, 1.0};
constexpr Registered kEtrsUtm30{"EPSG-25830", 25830, false, false, 1.0};
constexpr Registered kEtrsUtm32{"EPSG-25832", 25832, false, false, 1.0};
constexpr Registered kEtrsUtm33{"EPSG-25833", 25833, false, false, 1.0};
constexpr Registered kLaea{"EPSG-3035", 3035, false, true, 1.0};
constexpr Registered kBng{"EPSG-27700", 27700, false, false, 1.0};
constexpr Registered kJtsk{"EPSG-4156", 4156, true, true, 1.0};
constexpr Registered kKrovak{"EPSG-5514", 5514, false, false, 1.0};
// Southing first in the registry, westing first here.
constexpr Registered kKrovakSouthWest{"EPSG-5513", 5513, false, true, 1.0};
constexpr Registered kGda94{"EPSG-4283", 4283, true, true, 1.0};
constexpr Registered kMga94{"EPSG-28355", 28355, false, false, 1.0};
constexpr Registered kGda2020{"EPSG-7844", 7844, true, true, 1.0};
constexpr Registered kMga2020{"EPSG-7855", 7855, false, false, 1.0};

// cs2cs on the two systems' EPSG codes in three dimensions: the triple in
// the library's order (x first) both ways.
std::vector<double> cs2cs(const Registered& from, const Registered& to, const double xyz[3])
{
    const double a = from.yFirst ? xyz[1] : xyz[0];
    const double b = from.yFirst ? xyz[0] : xyz[1];
    auto o = nvtest::run_tool("cs2cs --3d -f %.10f EPSG:" + std::to_string(from.code) + " EPSG:" +
                                  std::to_string(to.code),
                              fmt(a) + " " + fmt(b) + " " + fmt(xyz[2]));
    if (o.size() == 3 && to.yFirst)
        std::swap(o[0], o[1]);
    return o;
}

// Metres between two triples of a system, in plan and in height.
double plan_metres(const Registered& system, const double a[3], const double b[3])
{
    if (!system.geographic)
        return std::hypot(a[0] - b[0], a[1] - b[1]) * system.metres;
    const double perDegree = 6378137.0 * 0.017453292519943295;
    return std::hypot((a[0] - b[0]) * perDegree * std::cos(a[1] * 0.017453292519943295), (a[1] - b[1]) * perDegree);
}

}  // namespace

// Conversions between systems of the registry agree with cs2cs on the same
// EPSG codes, to a millimetre in plan and in height, both ways: systems of
// NAD83 and its realisations (US survey feet and international feet), the
// ETRS89 national grids, S-JTSK, GDA94 and GDA2020. Within one datum no
// point is moved by a datum shift (its ellipsoidal height stays as it is);
// between datums the projection library's operation for the place is taken
// (S-JTSK's national ones in Prague and in Bratislava). From WGS84 a located
// system converts as its key does.
TEST(NvmapRoutes, SystemToSystemAgreesWithCs2csBothWays)
{
    KV_NEED_TOOL("cs2cs");
    const struct {
        const char* group;
        Registered from, to;
        double lat, lon;  // where the point lies
        bool sameDatum;
    } cases[] = {
        {"NAD83", kHarn, kHarnCa5, 34.05, -118.25, true},
        {"NAD83", kNsrs, kNsrsCa5, 34.05, -118.25, true},
        {"NAD83", k2011, k2011Ca5, 34.05, -118.25, true},
        {"NAD83", kLl83, kNad83Ca5, 34.05, -118.25, true},
        {"NAD83", kUtm83, kNad83Ca5, 34.05, -118.25, true},
        {"NAD83", kHarnCa5, kNad83Ca5, 34.05, -118.25, false},
        {"NAD83", kHarnAzc, k2011Azc, 33.45, -112.07, false},
        {"NAD83", kLl84, k2011Azc, 33.45, -112.07, false},
        {"NAD83", kUtm83, k2011Ca5, 34.05, -118.25, false},
        {"ETRS89", kEtrs, kEtrsUtm32, 48.14, 11.58, true},
        {"ETRS89", kEtrsUtm32, kLaea, 48.14, 11.58, true},
        {"ETRS89", kBng, kEtrsUtm30, 51.5, -0.12, false},
        {"ETRS89", kLl84, kEtrsUtm33, 52.52, 13.4, false},
        {"S-JTSK", kLl84, kKrovak, 50.08, 14.42, false},
        {"S-JTSK", kLl84, kKrovak, 48.15, 17.11, false},
        {"S-JTSK", kJtsk, kKrovak, 49.2, 16.6, true},
        {"S-JTSK", kKrovakSouthWest, kKrovak, 49.2, 16.6, true},
        {"S-JTSK", kLl84, kKrovakSouthWest, 49.2, 16.6, false},
        {"S-JTSK", kKrovak, kEtrsUtm33, 50.08, 14.42, false},
        {"GDA", kGda94, kMga94, -37.81, 144.96, true},
        {"GDA", kGda2020, kMga2020, -37.81, 144.96, true},
        {"GDA", kMga94, kMga2020, -37.81, 144.96, false},
        {"GDA", kGda2020, kMga94, -37.81, 144.96, false},
        {"GDA", kLl84, kMga2020, -37.81, 144.96, false},
    };
    std::map<std::string, double> worst;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from.key) + " to " + c.to.key + " at " + fmt(c.lat) + " " + fmt(c.lon));
        // The point in the first system: as given, or where cs2cs puts it.
        double start[3] = {c.lon, c.lat, 100.0};
        if (!c.from.geographic) {
            const auto o = cs2cs(kLl84, c.from, start);
            ASSERT_EQ(o.size(), 3u);
            for (int i = 0; i < 3; ++i)
                start[i] = o[i];
        }
        double& groupWorst = worst[c.group];
        // Each way: ours against cs2cs, and no height moved within a datum.
        const struct {
            const Registered& from;
            const Registered& to;
        } ways[] = {{c.from, c.to}, {c.to, c.from}};
        double point[3] = {start[0], start[1], start[2]};
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string("from ") + way.from.key);
            const auto theirs = cs2cs(way.from, way.to, point);
            ASSERT_EQ(theirs.size(), 3u);
            double ours[3] = {point[0], point[1], point[2]};
            ASSERT_EQ(CS_cnvrt(way.from.key, way.to.key, ours), 0) << error_text();
            const double plan = plan_metres(way.to, ours, theirs.data());
            const double height = std::fabs(ours[2] - theirs[2]);
            EXPECT_LE(plan, 0.001) << ours[0] << " " << ours[1] << " against " << theirs[0] << " " << theirs[1];
            EXPECT_LE(height, 0.001) << ours[2] << " against " << theirs[2];
            groupWorst = std::max({groupWorst, plan, height});
            if (c.sameDatum) {
                EXPECT_NEAR(ours[2], point[2], 1e-6);
            }
            if (std::string(way.from.key) == "LL84") {
                nvmap::LocatedSystem located;
                ASSERT_TRUE(nvmap::LocateSystem(way.to.key, located)) << error_text();
                double fix[3] = {point[0], point[1], point[2]};
                ASSERT_EQ(nvmap::ConvertLocated(located, true, fix), 0) << error_text();
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(fix[i], ours[i], 1e-9);
            }
            // The other way starts where cs2cs put the point.
            for (int i = 0; i < 3; ++i)
                point[i] = theirs[i];
        }
    }
    for (const auto& [group, metres] : worst) {
        RecordProperty("largest_difference_mm_" + group, std::to_string(metres * 1000.0));
        std::printf("largest difference from cs2cs, %s: %.6f mm\n", group.c_str(), metres * 1000.0);
    }
}

// Two systems of the surveyor's own on one datum definition (a seven-
// parameter shift to WGS84) are converted by their projections alone: the
// grid is GeographicLib's transverse Mercator of the geographic position,
// and the height does not move.
TEST(NvmapRoutes, OneUserDatumNeedsNoShift)
{
    KV_NEED_TOOL("TransverseMercatorProj");
    Dictionaries d;
    UserSystem ll("HELM:LL", "LL", 6377397.155, 6377397.155 * (1.0 - 1.0 / 299.1528128));
    UserSystem tm("HELM:TM", "TM", ll.el.e_rad, ll.el.p_rad);
    for (UserSystem* s : {&ll, &tm}) {
        s->dt.to84_via = nvmap::kDatumSevenParameter;
        s->dt.delta_X = 570.8;
        s->dt.delta_Y = 85.7;
        s->dt.delta_Z = 462.8;
        s->dt.rot_X = 4.998;
        s->dt.rot_Y = 1.587;
        s->dt.rot_Z = 5.261;
        s->dt.bwscale = 3.56;
    }
    tm.cs.prj_prm[0] = tm.cs.org_lng = 15.0;
    tm.cs.scl_red = 0.9999;
    tm.cs.x_off = 500000.0;
    ll.file();
    tm.file();
    const auto o = nvtest::run_tool("TransverseMercatorProj -p 9 -k 0.9999 -l 15 -e 6377397.155 1/299.1528128",
                                    "50.08 14.42");
    ASSERT_EQ(o.size(), 4u);
    double xyz[3] = {14.42, 50.08, 300.0};
    ASSERT_EQ(CS_cnvrt("HELM:LL", "HELM:TM", xyz), 0) << error_text();
    EXPECT_NEAR(xyz[0], o[0] + 500000.0, 0.001);
    EXPECT_NEAR(xyz[1], o[1], 0.001);
    EXPECT_DOUBLE_EQ(xyz[2], 300.0);
    ASSERT_EQ(CS_cnvrt("HELM:TM", "HELM:LL", xyz), 0) << error_text();
    EXPECT_NEAR(xyz[0], 14.42, 1e-9);
    EXPECT_NEAR(xyz[1], 50.08, 1e-9);
    EXPECT_DOUBLE_EQ(xyz[2], 300.0);
    // Through WGS84 the shift counts: the height changes by metres.
    double wgs[3] = {14.42, 50.08, 300.0};
    ASSERT_EQ(CS_cnvrt("HELM:LL", "LL84", wgs), 0) << error_text();
    EXPECT_GT(std::fabs(wgs[2] - 300.0), 1.0);
}
