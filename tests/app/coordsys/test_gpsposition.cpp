// The conversion service: result codes, the two no-geoid entries and a
// geoid model, the calculator's conversion between two systems, factors,
// the local frame against GeographicLib, the pick lists and the lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../platform/nvmap/NvmapOracle.h"
#include "CoordsysResources.h"
#include "UserSystems.h"
#include "app/coordsys/GPSPosition.h"
#include "core/sync.h"
#include "ui/CLoadStr.h"

using namespace kvtest;

namespace {

// A pick list that keeps what the service puts in it.
struct Items : CPickList {
    void ResetContent() override
    {
        texts.clear();
        data.clear();
        selected = -2;
    }
    int AddString(const CString& text) override
    {
        texts.push_back(text);
        data.push_back(0);
        return static_cast<int>(texts.size()) - 1;
    }
    void SetItemData(int index, DWORD_PTR value) override { data.at(static_cast<size_t>(index)) = value; }
    void SetCurSel(int index) override { selected = index; }
    std::vector<CString> texts;
    std::vector<DWORD_PTR> data;
    int selected = -2;
};

const CString kEllipsoidal = L"Ellipsoidal";
const CString kLibraryHeight = L"None";

// An NGS grid over southern California of a constant separation.
void write_geoid(const std::string& path, float separation)
{
    std::ofstream f(path, std::ios::binary);
    const double header[4] = {32.0, 240.0, 0.5, 0.5};
    f.write(reinterpret_cast<const char*>(header), sizeof header);
    const std::int32_t sizes[3] = {9, 9, 1};
    f.write(reinterpret_cast<const char*>(sizes), sizeof sizes);
    for (int i = 0; i < 81; ++i)
        f.write(reinterpret_cast<const char*>(&separation), 4);
}

// The EGM96 grid installed with the projection data, or "".
std::string Egm96()
{
    for (const std::string& folder : nvmap::GridFolders())
        if (std::filesystem::exists(folder + "/egm96_15.gtx"))
            return folder + "/egm96_15.gtx";
    return {};
}

std::string Fmt(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.10f", v);
    return b;
}

struct Service : ::testing::Test {
    Service()
    {
        gps.SetMappingFolder(d.folder);
        CGeoCoordSys().SetDictionaryFolder(d.folder);
    }
    DictionaryFolder d;
    CGPSPosition gps;
    CString error;
};

}  // namespace

TEST_F(Service, ResultsInsideOutsideAndForUserSystems)
{
    double n = 0, e = 0, h = 0;
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -117.0, 100.0, &n, &e, &h), 4);  // no system yet
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", kEllipsoidal, error), 1) << error.ToUtf8();
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -117.0, 100.0, &n, &e, &h), 1);
    EXPECT_NEAR(e, 500000.0, 1e-6);
    EXPECT_DOUBLE_EQ(h, 100.0);  // ellipsoidal heights pass through
    // Outside the zone: valid values, result 2; and back.
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -110.0, 5.0, &n, &e, &h), 2);
    EXPECT_GT(e, 1000000.0);
    double lat = 0, lon = 0, height = 0;
    EXPECT_EQ(gps.GridToGeodetic(n, e, h, &lat, &lon, &height), 2);
    EXPECT_NEAR(lon, -110.0, 1e-9);
    EXPECT_NEAR(height, 5.0, 1e-9);
    // Null outputs are allowed anywhere.
    EXPECT_EQ(gps.GridToGeodetic(n, e, 0.0, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -117.0, 0.0, nullptr, &e, nullptr), 1);

    // A user system has no useful range to leave.
    ASSERT_EQ(file_user_system(d.folder, "SITE:A"), 1);
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"SITE:A", kEllipsoidal, error), 1);
    EXPECT_EQ(gps.GeodeticToGrid(34.0, 170.0, 0.0, &n, &e, &h), 1);
}

TEST_F(Service, ConversionsHoldWhenTheLibraryReleasesItsSystems)
{
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", kEllipsoidal, error), 1) << error.ToUtf8();
    double n = 0, e = 0, h = 0;
    ASSERT_EQ(gps.GeodeticToGrid(34.2, -116.4, 50.0, &n, &e, &h), 1);
    // The service keeps the system it located; released under it (the
    // selection dialog empties the cache), it is located again.
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            nvmap::ClearSystemCache();
        else
            CS_recvr();
        double n2 = 0, e2 = 0, h2 = 0;
        ASSERT_EQ(gps.GeodeticToGrid(34.2, -116.4, 50.0, &n2, &e2, &h2), 1) << gps.GetErrorText().ToUtf8();
        EXPECT_EQ(n2, n);
        EXPECT_EQ(e2, e);
        EXPECT_EQ(h2, h);
        if (round == 0)
            nvmap::ClearSystemCache();
        double lat = 0, lon = 0, height = 0;
        ASSERT_EQ(gps.GridToGeodetic(n, e, h, &lat, &lon, &height), 1) << gps.GetErrorText().ToUtf8();
        EXPECT_NEAR(lat, 34.2, 1e-9);
        EXPECT_NEAR(lon, -116.4, 1e-9);
    }
}

TEST_F(Service, KeysTheDictionariesLackAreKeptAsTheyWereAndReported)
{
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", kEllipsoidal, error), 1);
    for (const CString& key : {CString(L"NO-SUCH"), CString(L"UTM27-99")}) {
        error.Empty();
        EXPECT_EQ(gps.SetCoordSysAndGeoid(key, kEllipsoidal, error), 0);
        EXPECT_EQ(error, CString(CLoadStr(35598)) + key);
        EXPECT_EQ(gps.GetCoordSysKey(), L"UTM84-11N");
    }
    // An empty geoid: the key is taken, the result is 0.
    EXPECT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-12N", CString(), error), 0);
    EXPECT_EQ(gps.GetCoordSysKey(), L"UTM84-12N");
    EXPECT_EQ(gps.SetCoordSysAndGeoid(CString(), kEllipsoidal, error), 0);
}

TEST_F(Service, GeoidModelEntriesAndAModelThatWentMissing)
{
    write_geoid(d.file("flat.bin"), -33.5f);
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"flat.bin", error), 1) << error.ToUtf8();
    double n = 0, e = 0, h = 0;
    ASSERT_EQ(gps.GeodeticToGrid(34.0, -117.0, 100.0, &n, &e, &h), 1);
    EXPECT_NEAR(h, 133.5, 1e-5);  // orthometric: h - N
    double lat = 0, lon = 0, height = 0;
    ASSERT_EQ(gps.GridToGeodetic(n, e, h, &lat, &lon, &height), 1);
    EXPECT_NEAR(height, 100.0, 1e-5);
    // Outside the model there is no separation.
    EXPECT_EQ(gps.GeodeticToGrid(40.0, -117.0, 100.0, &n, &e, &h), 4);
    EXPECT_EQ(gps.GetErrorText(), CString(CLoadStr(27037)));

    // The model is gone: choosing it again fails by name, and the old name
    // stays with no model open.
    std::filesystem::remove(d.file("flat.bin"));
    EXPECT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"flat.bin", error), 0);
    EXPECT_EQ(error, CString(CLoadStr(35603)) + L"flat.bin" + CString(CLoadStr(35601)));
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -117.0, 100.0, &n, &e, &h), 4);
    EXPECT_EQ(gps.GetErrorText(), CString(CLoadStr(27037)));
    EXPECT_EQ(gps.GridToGeodetic(n, e, 7.0, &lat, &lon, &height), 1);
    EXPECT_DOUBLE_EQ(height, 7.0);  // N = 0
    // The last failure's text outlives the success.
    EXPECT_EQ(gps.GetErrorText(), CString(CLoadStr(27037)));

    std::ofstream(d.file("junk.bin")) << "not a model";
    EXPECT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"junk.bin", error), 0);
    EXPECT_EQ(error, L"junk.bin" + CString(CLoadStr(35600)));
}

TEST_F(Service, NoGeoidEntryTakesTheLibrarysDatumHeight)
{
    UserRecords r = user_records("SITE:H");
    r.dt.to84_via = 11;  // three-parameter shift of 120 m up at the equator's Greenwich point
    r.dt.delta_X = 0.0;
    r.dt.delta_Z = 120.0;
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    sys.SetDefinition(r.cs, r.dt, r.el);
    ASSERT_EQ(sys.SaveToDictionaries(nullptr), 1);
    double n = 0, e = 0, h1 = 0, h2 = 0;
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"SITE:H", kEllipsoidal, error), 1);
    ASSERT_EQ(gps.GeodeticToGrid(45.0, 0.5, 10.0, &n, &e, &h1), 1);
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"SITE:H", kLibraryHeight, error), 1);
    ASSERT_EQ(gps.GeodeticToGrid(45.0, 0.5, 10.0, &n, &e, &h2), 1);
    EXPECT_DOUBLE_EQ(h1, 10.0);
    // The datum sits 120 m higher along Z: heights on it are lower by
    // about 120 sin(45).
    EXPECT_NEAR(h2, 10.0 - 120.0 * std::sin(M_PI / 4), 0.5);
}

TEST_F(Service, CalculatorConvertsBothWaysWithItsGeoidsAndChecksTheTargetsRange)
{
    write_geoid(d.file("a.bin"), 10.0f);
    write_geoid(d.file("b.bin"), -20.0f);
    gps.SetCalculatorGeoids(L"a.bin", L"b.bin");
    double n1 = 34.0, e1 = -117.0, h1 = 50.0;  // system 1 geographic
    double n2 = 0, e2 = 0, h2 = 0;
    ASSERT_EQ(gps.Transform(L"LL84", &n1, &e1, &h1, L"UTM84-11N", &n2, &e2, &h2, 1), 1);
    EXPECT_NEAR(e2, 500000.0, 1e-6);
    EXPECT_NEAR(h2, 50.0 + 10.0 + 20.0, 1e-5);
    // Where a calculator geoid has no separation the heights fail, while
    // the plan conversion stays written.
    double m1 = 0, f1 = 0, k1 = 0;
    double m2 = 34.0, f2 = -105.0, k2 = 0.0;
    EXPECT_EQ(gps.Transform(L"UTM84-11N", &m1, &f1, &k1, L"LL84", &m2, &f2, &k2, 2), 4);
    EXPECT_EQ(gps.GetErrorText(), CString(CLoadStr(27037)));
    EXPECT_GT(f1, 1000000.0);
    // Direction 2 to 1 checks system 1's range: a point far east of zone 11
    // lies outside UTM84-11N when that is system 1.
    gps.ReleaseCalculatorGeoids();
    EXPECT_EQ(gps.Transform(L"UTM84-11N", &m1, &f1, &k1, L"LL84", &m2, &f2, &k2, 2), 2);
    EXPECT_DOUBLE_EQ(k1, 0.0);
    EXPECT_EQ(gps.Transform(L"UTM84-11N", &m1, &f1, &k1, L"NO-SUCH", &m2, &f2, &k2, 1), 4);
}

TEST_F(Service, FactorsAtAPointAndTheirFailures)
{
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", kEllipsoidal, error), 1);
    double n = 0, e = 0;
    ASSERT_EQ(gps.GeodeticToGrid(34.5, -116.2, 0.0, &n, &e, nullptr), 1);
    double gamma = 0, k = 0, inverse = 0;
    ASSERT_EQ(gps.GetConvergence(L"UTM84-11N", n, e, &gamma), 1);
    EXPECT_NEAR(gamma, 0.453145265, 1e-8);  // GeographicLib's value
    ASSERT_EQ(gps.GetScaleFactor(L"UTM84-11N", n, e, &k), 1);
    EXPECT_NEAR(k, 0.999666484, 1e-9);
    ASSERT_EQ(gps.GetInverseScaleFactor(34.5, -116.2, &inverse), 1);
    EXPECT_NEAR(inverse, 1.0 / k, 1e-9);
    EXPECT_EQ(gps.GetConvergence(L"NO-SUCH", n, e, &gamma), 4);

    // The elevation factor against the geocentric radius in closed form.
    const double a = 6378137.0, b = 6356752.314245179, phi = 34.5 * M_PI / 180;
    const double c = std::cos(phi), s = std::sin(phi);
    const double r = std::sqrt((std::pow(a * a * c, 2) + std::pow(b * b * s, 2)) / (std::pow(a * c, 2) + std::pow(b * s, 2)));
    double factor = 0;
    ASSERT_EQ(gps.GetElevationFactor(34.5, -116.2, 1000.0, &factor), 1);
    EXPECT_NEAR(factor, (r + 1000.0) / r, 1e-12);

    // No system: no scale to invert, and the factor is left alone.
    CGPSPosition fresh;
    inverse = 7.0;
    EXPECT_EQ(fresh.GetInverseScaleFactor(34.5, -116.2, &inverse), 4);
    EXPECT_EQ(inverse, 7.0);
    factor = 7.0;
    EXPECT_EQ(fresh.GetElevationFactor(95.0, 0.0, 0.0, &factor), 4);
    EXPECT_EQ(factor, 7.0);
}

TEST_F(Service, LocalFrameMatchesCartConvert)
{
    KV_NEED_TOOL("CartConvert");
    for (const auto& p : {std::array<double, 3>{55.001, 4.002, 10.0}, std::array<double, 3>{-33.8, 151.3, -20.0}}) {
        const double lat0 = std::round(p[0]), lon0 = std::round(p[1]);
        char input[80];
        std::snprintf(input, sizeof input, "%.9f %.9f %.6f", p[0], p[1], p[2]);
        char command[80];
        std::snprintf(command, sizeof command, "CartConvert -p 9 -l %.1f %.1f 0", lat0, lon0);
        const auto o = nvtest::run_tool(command, input);
        ASSERT_EQ(o.size(), 3u);
        double east = 0, north = 0, up = 0;
        ASSERT_EQ(gps.GeodeticToLocal(lat0, lon0, p[0], p[1], p[2], &east, &north, &up), 1);
        EXPECT_NEAR(east, o[0], 2e-4);
        EXPECT_NEAR(north, o[1], 2e-4);
        EXPECT_NEAR(up, o[2], 2e-4);
        double lat = 0, lon = 0, h = 0;
        ASSERT_EQ(gps.LocalToGeodetic(lat0, lon0, east, north, up, &lat, &lon, &h), 1);
        EXPECT_NEAR(lat, p[0], 1e-10);
        EXPECT_NEAR(lon, p[1], 1e-10);
        EXPECT_NEAR(h, p[2], 1e-5);
    }
}

TEST_F(Service, PickListsOfGroupsSystemsAndGeoids)
{
    Items groups;
    gps.FillGroupList(groups, L"Universal Transverse Mercator", 1);
    ASSERT_FALSE(groups.texts.empty());
    EXPECT_EQ(std::count(groups.texts.begin(), groups.texts.end(), CString(L"Latitude and longitude")), 0);
    ASSERT_GE(groups.selected, 0);
    EXPECT_EQ(groups.texts[static_cast<size_t>(groups.selected)], L"Universal Transverse Mercator");
    const int utm = static_cast<int>(groups.data[static_cast<size_t>(groups.selected)]);
    CString description;
    gps.GetGroupDescription(utm, description);
    EXPECT_EQ(description, L"Universal Transverse Mercator");

    Items systems;
    const std::vector<CString> leaveOut = {L"utm83-10"};
    gps.FillSystemList(systems, utm, L"UTM84-33S", &leaveOut);
    EXPECT_EQ(std::count(systems.texts.begin(), systems.texts.end(), CString(L"UTM83-10")), 0);
    // NAD27 takes the shift the projection library falls back on.
    EXPECT_EQ(std::count(systems.texts.begin(), systems.texts.end(), CString(L"UTM27-11")), 1);
    ASSERT_GE(systems.selected, 0);
    EXPECT_EQ(systems.texts[static_cast<size_t>(systems.selected)], L"UTM84-33S");
    CString key;
    int reversed = -1;
    gps.GetGroupSystem(utm, static_cast<int>(systems.data[static_cast<size_t>(systems.selected)]), key, &reversed);
    EXPECT_EQ(key, L"UTM84-33S");
    EXPECT_EQ(reversed, 0);
    CString text;
    EXPECT_EQ(gps.GetKeyGroup(L"UTM84-33S", &text, 1), 1);
    EXPECT_EQ(text, L"UTM");
    EXPECT_EQ(gps.IsGeographicKey(L"LL84"), 1);
    EXPECT_EQ(gps.IsGeographicKey(L"UTM84-33S"), 0);
    EXPECT_EQ(gps.GetKeyGroup(L"NO-SUCH", &text, 1), 0);

    // Only what can be opened is offered: the library's own layouts by name,
    // the projection library's vertical grids (those installed with its
    // data after the mapping folder's), never other kinds.
    for (const char* name : {"b.bin", "a.byn", "x.geo", "osgm15.bos", "other.bos", "notes.txt", "junk.gtx"})
        std::ofstream(d.file(name)) << "x";
    Items geoids;
    gps.FillGeoidList(geoids, L"a.byn\r\n", 0);
    const std::vector<CString> expected = {L"None", L"Ellipsoidal", L"a.byn", L"b.bin"};
    ASSERT_GE(geoids.texts.size(), expected.size());
    EXPECT_EQ(std::vector<CString>(geoids.texts.begin(), geoids.texts.begin() + 4), expected);
    for (std::size_t i = expected.size(); i < geoids.texts.size(); ++i) {
        const CString& grid = geoids.texts[i];
        EXPECT_TRUE(grid.Right(4).CompareNoCase(L".gtx") == 0 || grid.Right(4).CompareNoCase(L".tif") == 0)
            << grid.ToUtf8();
        EXPECT_NE(grid, L"junk.gtx");
    }
    if (!Egm96().empty()) {
        EXPECT_EQ(std::count(geoids.texts.begin(), geoids.texts.end(), CString(L"egm96_15.gtx")), 1);
    }
    EXPECT_EQ(geoids.selected, 2);
    gps.FillGeoidList(geoids, L"Ellipsoidal", 1);
    EXPECT_EQ(geoids.texts.front(), L"Ellipsoidal");
    EXPECT_EQ(geoids.selected, 0);
}

TEST_F(Service, ConversionsGiveUpWhenTheMutexIsHeld)
{
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", kEllipsoidal, error), 1);
    HANDLE taken = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::jthread holder([&] {
        HANDLE m = ::CreateMutex(nullptr, FALSE, L"ConvertMutex");
        ::WaitForSingleObject(m, INFINITE);
        ::SetEvent(taken);
        ::WaitForSingleObject(release, INFINITE);
        ::ReleaseMutex(m);
        ::CloseHandle(m);
    });
    ASSERT_EQ(::WaitForSingleObject(taken, 30000), WAIT_OBJECT_0);
    const CString before = gps.GetErrorText();
    double n = 0, e = 0, h = 0;
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -117.0, 0.0, &n, &e, &h), 4);
    EXPECT_EQ(gps.GetErrorText(), before);
    ::SetEvent(release);
    holder.join();
    EXPECT_EQ(gps.GeodeticToGrid(34.0, -117.0, 0.0, &n, &e, &h), 1);
    ::CloseHandle(taken);
    ::CloseHandle(release);
}

namespace {

// What a command writes, whole; empty when it cannot be run.
std::string ToolText(const std::string& command, const std::string& input)
{
    char name[] = "/tmp/kvfactorsXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    if (::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()) || ::write(fd, "\n", 1) != 1) {
        ::close(fd);
        std::remove(name);
        return {};
    }
    ::close(fd);
    std::string text;
    if (std::FILE* p = ::popen((command + " < " + name + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            text += buffer;
        ::pclose(p);
    }
    std::remove(name);
    return text;
}

// The number after label on proj -V's line of it; the bracketed decimal
// degrees of an angle.
double ProjVValue(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return NAN;
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at + label.size(), end - at - label.size());
    const std::size_t bracket = line.find('[');
    if (bracket != std::string::npos)
        line = line.substr(bracket + 1);
    return std::strtod(line.c_str(), nullptr);
}

}  // namespace

// Convergence and scale at a grid point belong to the point's position on
// the system's own datum (cs2cs to the datum's geographic system), not to
// its WGS84 position, which on the British, Swiss and Czech grids is 3 to 5
// seconds of arc away: checked against GeographicLib's transverse Mercator
// and the projection library's own factor report (proj -V).
TEST_F(Service, GridFactorsAreTakenAtThePositionOnTheSystemsDatum)
{
    KV_NEED_TOOL("cs2cs");
    KV_NEED_TOOL("proj");
    KV_NEED_TOOL("TransverseMercatorProj");
    const struct {
        const wchar_t* key;
        const char* crs;
        const char* datum;  // the system's geographic system
        double east, north;
        const char* oracle;  // GeographicLib (lat lon in) or proj -V (lon lat in)
        bool geographicLib;
    } cases[] = {
        {L"EPSG-27700", "EPSG:27700", "EPSG:4277", 651409.903, 313177.270,
         "TransverseMercatorProj -l -2 -k 0.9996012717 -e 6377563.396 1/299.3249646", true},
        {L"CH1903.LV03", "EPSG:21781", "EPSG:4149", 700000.0, 250000.0,
         "proj -V +proj=somerc +lat_0=46.9524055555556 +lon_0=7.43958333333333 +k_0=1 +x_0=600000 "
         "+y_0=200000 +ellps=bessel",
         false},
        {L"EPSG-5514", "EPSG:5514", "EPSG:4156", -700000.0, -1100000.0,
         "proj -V +proj=krovak +lat_0=49.5 +lon_0=24.8333333333333 +alpha=30.2881397527778 +k=0.9999 +x_0=0 "
         "+y_0=0 +ellps=bessel",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.key).ToUtf8());
        const auto ll = nvtest::run_tool(std::string("cs2cs -f %.12f ") + c.crs + " " + c.datum,
                                         Fmt(c.east) + " " + Fmt(c.north));
        ASSERT_GE(ll.size(), 2u);
        double gamma = NAN, k = NAN;
        if (c.geographicLib) {
            const auto o = nvtest::run_tool(c.oracle, Fmt(ll[0]) + " " + Fmt(ll[1]));
            ASSERT_EQ(o.size(), 4u);
            gamma = o[2];
            k = o[3];
        } else {
            const std::string text = ToolText(c.oracle, Fmt(ll[1]) + " " + Fmt(ll[0]));
            gamma = ProjVValue(text, "Convergence :");
            k = ProjVValue(text, "Parallel scale (k) :");
        }
        ASSERT_TRUE(std::isfinite(gamma) && std::isfinite(k));
        double ours = 0, scale = 0;
        ASSERT_EQ(gps.GetConvergence(c.key, c.north, c.east, &ours), 1) << gps.GetErrorText().ToUtf8();
        ASSERT_EQ(gps.GetScaleFactor(c.key, c.north, c.east, &scale), 1);
        EXPECT_NEAR(ours, gamma, 2e-8);  // proj -V writes eight decimals; a WGS84 position is 1e-3 away
        EXPECT_NEAR(scale, k, 2e-8);
    }
    // The inverse scale of the project's system from a WGS84 position: the
    // position goes onto the grid, the factor is the grid point's.
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"EPSG-27700", kEllipsoidal, error), 1) << error.ToUtf8();
    const auto wgs = nvtest::run_tool("cs2cs -f %.12f EPSG:27700 EPSG:4326", "651409.903 313177.270");
    ASSERT_GE(wgs.size(), 2u);
    double inverse = 0, scale = 0;
    ASSERT_EQ(gps.GetInverseScaleFactor(wgs[0], wgs[1], &inverse), 1);
    ASSERT_EQ(gps.GetScaleFactor(L"EPSG-27700", 313177.270, 651409.903, &scale), 1);
    EXPECT_NEAR(inverse, 1.0 / scale, 1e-9);
}

// A project in a state-plane zone counting in US survey feet: the service
// hands out metres (its callers convert to the job's unit), the same
// coordinates cs2cs gives in feet, back again, and the grid factors at the
// grid point (not 1.05 away from it) against GeographicLib's Lambert.
TEST_F(Service, AZoneInFeetIsHandedOutInMetresWithItsFactorsWhereThePointIs)
{
    KV_NEED_TOOL("cs2cs");
    KV_NEED_TOOL("ConicProj");
    const CString key = L"NAD83.CA-5-ftUS";
    ASSERT_EQ(gps.SetCoordSysAndGeoid(key, kEllipsoidal, error), 1) << error.ToUtf8();
    const double usFoot = 1200.0 / 3937.0;
    const double lat = 34.0522, lon = -118.2437;
    const auto o = nvtest::run_tool("cs2cs -f %.6f EPSG:4269 EPSG:2229", Fmt(lat) + " " + Fmt(lon));
    ASSERT_GE(o.size(), 2u);
    double n = 0, e = 0, h = 0;
    ASSERT_EQ(gps.GeodeticToGrid(lat, lon, 85.0, &n, &e, &h), 1) << gps.GetErrorText().ToUtf8();
    EXPECT_NEAR(e, o[0] * usFoot, 0.001);
    EXPECT_NEAR(n, o[1] * usFoot, 0.001);
    EXPECT_DOUBLE_EQ(h, 85.0);
    double backLat = 0, backLon = 0, backHeight = 0;
    ASSERT_EQ(gps.GridToGeodetic(n, e, h, &backLat, &backLon, &backHeight), 1);
    EXPECT_NEAR(backLat, lat, 1e-9);
    EXPECT_NEAR(backLon, lon, 1e-9);

    const auto f = nvtest::run_tool("ConicProj -p 9 -c 34.0333333333333 35.4666666666667 -l -118 -e 6378137 "
                                    "1/298.257222101",
                                    Fmt(lat) + " " + Fmt(lon));
    ASSERT_EQ(f.size(), 4u);
    double k = 0, gamma = 0;
    ASSERT_EQ(gps.GetScaleFactor(key, n, e, &k), 1);
    ASSERT_EQ(gps.GetConvergence(key, n, e, &gamma), 1);
    EXPECT_NEAR(k, f[3], 1e-9);
    EXPECT_NEAR(gamma, f[2], 1e-8);

    // The calculator between the zone and latitude and longitude, in metres.
    double n1 = lat, e1 = lon, h1 = 10.0, n2 = 0, e2 = 0, h2 = 0;
    ASSERT_EQ(gps.Transform(L"LL83", &n1, &e1, &h1, key, &n2, &e2, &h2, 1), 1);
    EXPECT_NEAR(e2, e, 0.001);
    EXPECT_NEAR(n2, n, 0.001);
    double n3 = 0, e3 = 0, h3 = 0;
    ASSERT_EQ(gps.Transform(L"LL83", &n3, &e3, &h3, key, &n2, &e2, &h2, 2), 1);
    EXPECT_NEAR(n3, lat, 1e-9);
    EXPECT_NEAR(e3, lon, 1e-9);
}

// The EGM96 model installed with the projection data, chosen by its name
// though it is not in the mapping folder: orthometric heights as cs2cs
// gives them from the registry's EGM96 heights, and ellipsoidal heights
// back.
TEST_F(Service, TheProjectionDatasEgm96GivesTheHeightsCs2csGives)
{
    KV_NEED_TOOL("cs2cs");
    const std::string grid = Egm96();
    if (grid.empty())
        GTEST_SKIP() << "egm96_15.gtx is not installed with the projection data (proj-data)";
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"egm96_15.gtx", error), 1) << error.ToUtf8();
    for (const auto& p : {std::array<double, 3>{34.05, -118.25, 120.0}, std::array<double, 3>{36.58, -118.29, 4421.0},
                          std::array<double, 3>{32.71, -117.16, -30.0}}) {
        // WGS84 with its ellipsoidal height to WGS84 with EGM96 heights: the
        // registry's transformation over the same grid.
        const auto o = nvtest::run_tool("cs2cs -f %.6f EPSG:4979 EPSG:4326+5773",
                                        Fmt(p[0]) + " " + Fmt(p[1]) + " " + Fmt(p[2]));
        ASSERT_GE(o.size(), 3u);
        double n = 0, e = 0, h = 0;
        ASSERT_EQ(gps.GeodeticToGrid(p[0], p[1], p[2], &n, &e, &h), 1) << gps.GetErrorText().ToUtf8();
        EXPECT_NEAR(h, o[2], 0.001);
        double lat = 0, lon = 0, height = 0;
        ASSERT_EQ(gps.GridToGeodetic(n, e, h, &lat, &lon, &height), 1);
        EXPECT_NEAR(height, p[2], 0.001);
    }
}
