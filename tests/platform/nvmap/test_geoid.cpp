// Geoid models: NGS ".bin" and NRCan ".byn" grids written here by their
// published layouts, read back against the closed form of a plane (which
// bilinear interpolation reproduces exactly) and against the projection
// library's vertical grid shift on the same values written as GTX; and
// hostile files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "NvmapFolder.h"
#include "NvmapOracle.h"
#include "nvmap/nvmap.h"

namespace fs = std::filesystem;

namespace {

using nvtest::Folder;

class Writer {
public:
    explicit Writer(bool little) : m_little(little) {}
    void raw(std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = m_little ? 8 * i : 8 * (width - 1 - i);
            bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }
    void i16(int v) { raw(static_cast<std::uint16_t>(v), 2); }
    void i32(std::int32_t v) { raw(static_cast<std::uint32_t>(v), 4); }
    void f32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        raw(u, 4);
    }
    void f64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        raw(u, 8);
    }
    void save(const std::string& path) const { std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size()); }
    std::string bytes;

private:
    bool m_little;
};

struct GridSpec {
    double south, west, dlat, dlon;  // degrees; west east-positive
    int rows, cols;
    std::function<double(double, double)> value;  // of (longitude, latitude)
};

// NGS layout: rows from the south, west longitude 0..360.
void write_ngs(const std::string& path, const GridSpec& g, bool little)
{
    Writer w(little);
    w.f64(g.south);
    w.f64(g.west < 0 ? g.west + 360.0 : g.west);
    w.f64(g.dlat);
    w.f64(g.dlon);
    w.i32(g.rows);
    w.i32(g.cols);
    w.i32(1);
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            w.f32(static_cast<float>(g.value(g.west + c * g.dlon, g.south + r * g.dlat)));
    w.save(path);
}

// NRCan layout: arc-second limits, rows from the north, integers / factor.
void write_byn(const std::string& path, const GridSpec& g, bool little, int width, double factor)
{
    Writer w(little);
    const auto arcsec = [](double deg) { return static_cast<std::int32_t>(std::lround(deg * 3600.0)); };
    w.i32(arcsec(g.south));
    w.i32(arcsec(g.south + (g.rows - 1) * g.dlat));
    w.i32(arcsec(g.west));
    w.i32(arcsec(g.west + (g.cols - 1) * g.dlon));
    w.i16(static_cast<int>(std::lround(g.dlat * 3600.0)));
    w.i16(static_cast<int>(std::lround(g.dlon * 3600.0)));
    w.i16(0);  // not global
    w.i16(1);  // geoid heights
    w.f64(factor);
    w.i16(width);
    for (int i = 0; i < 5; ++i)
        w.i16(0);
    w.i16(little ? 1 : 0);
    w.i16(0);  // limits not scaled
    while (w.bytes.size() < 80)
        w.bytes.push_back('\0');
    for (int r = g.rows - 1; r >= 0; --r)
        for (int c = 0; c < g.cols; ++c) {
            const double v = g.value(g.west + c * g.dlon, g.south + r * g.dlat);
            const auto raw = static_cast<std::int32_t>(std::lround(v * factor));
            if (width == 2)
                w.i16(raw);
            else
                w.i32(raw);
        }
    w.save(path);
}

// GTX: big-endian lower-left latitude, longitude, spacings, rows, columns,
// then 32-bit reals from the south.
void write_gtx(const std::string& path, const GridSpec& g)
{
    Writer w(false);
    w.f64(g.south);
    w.f64(g.west < 0 ? g.west + 360.0 : g.west);
    w.f64(g.dlat);
    w.f64(g.dlon);
    w.i32(g.rows);
    w.i32(g.cols);
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            w.f32(static_cast<float>(g.value(g.west + c * g.dlon, g.south + r * g.dlat)));
    w.save(path);
}

double separation(unsigned long h, double lon, double lat, int* status = nullptr)
{
    const double ll[3] = {lon, lat, 0.0};
    double n = -999.0;
    const int s = CScalcGeoidHeight(h, &n, ll);
    if (status)
        *status = s;
    return n;
}

// The EGM96 grid installed with the projection data, or "" when it is not.
std::string installed_egm96()
{
    std::string grid;
    for (const std::string& folder : nvmap::GridFolders())
        if (fs::exists(folder + "/egm96_15.gtx"))
            grid = folder + "/egm96_15.gtx";
    return grid;
}

// Each place's separation from the model against cs2cs between WGS84's
// ellipsoidal heights and the registry's EGM96 heights.
void expect_registry_separations(unsigned long h, std::initializer_list<std::pair<double, double>> places)
{
    for (const auto& p : places) {
        char input[80];
        std::snprintf(input, sizeof input, "%.8f %.8f 0", p.first, p.second);
        const auto o = nvtest::run_tool("cs2cs -f %.6f EPSG:4979 EPSG:4326+5773", input);
        ASSERT_GE(o.size(), 3u);
        EXPECT_NEAR(separation(h, p.second, p.first), -o[2], 0.001) << input;
    }
}

const GridSpec kPlane{33.0, -120.0, 0.25, 0.5, 9, 11,
                      [](double lon, double lat) { return -30.0 + 0.4 * (lon + 120.0) - 0.6 * (lat - 33.0); }};

}  // namespace

TEST(NvmapGeoid, BothLayoutsInBothByteOrdersReproduceAPlane)
{
    Folder f;
    struct Model {
        std::string name;
        std::function<void(const std::string&)> write;
        double tolerance;
    };
    const Model models[] = {
        {"le.bin", [](const std::string& p) { write_ngs(p, kPlane, true); }, 1e-5},
        {"be.bin", [](const std::string& p) { write_ngs(p, kPlane, false); }, 1e-5},
        {"le4.byn", [](const std::string& p) { write_byn(p, kPlane, true, 4, 1000.0); }, 1e-3},
        {"be2.byn", [](const std::string& p) { write_byn(p, kPlane, false, 2, 1000.0); }, 1e-3},
    };
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        m.write(f.file(m.name));
        const unsigned long h = CSnewGeoidHeight(f.file(m.name).c_str());
        ASSERT_NE(h, 0u);
        for (const auto& p : {std::pair{-119.3, 33.1}, std::pair{-115.0, 35.0}, std::pair{-120.0, 33.0},
                              std::pair{-118.77, 34.93}}) {
            int status = -1;
            const double n = separation(h, p.first, p.second, &status);
            ASSERT_EQ(status, 0) << p.first << " " << p.second;
            EXPECT_NEAR(n, kPlane.value(p.first, p.second), m.tolerance);
        }
        // The model's edges: just outside is refused.
        int status = 0;
        separation(h, -120.01, 34.0, &status);
        EXPECT_EQ(status, -1);
        separation(h, -117.0, 35.01, &status);
        EXPECT_EQ(status, -1);
        CSdeleteGeoidHeight(h);
        separation(h, -117.0, 34.0, &status);
        EXPECT_EQ(status, -1);
    }
}

TEST(NvmapGeoid, InterpolationAgreesWithTheProjectionLibrarysVerticalShift)
{
    KV_NEED_TOOL("cct");
    Folder f;
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> value(-40.0, 40.0);
    std::vector<double> nodes(9 * 11);
    for (double& v : nodes)
        v = static_cast<float>(value(random));
    GridSpec g = kPlane;
    g.value = [&](double lon, double lat) {
        const int c = static_cast<int>(std::lround((lon - g.west) / g.dlon));
        const int r = static_cast<int>(std::lround((lat - g.south) / g.dlat));
        return nodes[static_cast<std::size_t>(r * g.cols + c)];
    };
    write_ngs(f.file("random.bin"), g, true);
    write_gtx(f.file("random.gtx"), g);
    const unsigned long h = CSnewGeoidHeight(f.file("random.bin").c_str());
    ASSERT_NE(h, 0u);
    std::uniform_real_distribution<double> lon(-119.9, -115.1);
    std::uniform_real_distribution<double> lat(33.05, 34.95);
    for (int i = 0; i < 12; ++i) {
        const double x = lon(random);
        const double y = lat(random);
        char input[80];
        std::snprintf(input, sizeof input, "%.10f %.10f 0", x, y);
        const auto o = nvtest::run_tool("cct -d 9 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                                        "+step +proj=vgridshift +multiplier=1 +grids=" +
                                            f.file("random.gtx"),
                                        input);
        ASSERT_GE(o.size(), 3u);
        EXPECT_NEAR(separation(h, x, y), o[2], 1e-5) << input;
    }
    CSdeleteGeoidHeight(h);
}

TEST(NvmapGeoid, HostileAndForeignFilesAreRefused)
{
    Folder f;
    write_ngs(f.file("good.bin"), kPlane, true);
    std::string good;
    {
        std::ifstream in(f.file("good.bin"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto save = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(f.file(name), std::ios::binary).write(bytes.data(), bytes.size());
        return f.file(name);
    };
    std::string wrongKind = good;
    wrongKind[40] = 2;
    std::string zeroSpacing = good;
    std::memset(&zeroSpacing[16], 0, 8);
    std::string hugeRows = good;
    hugeRows[35] = 0x7F;
    const std::string cases[] = {
        save("cut.bin", good.substr(0, good.size() - 1)),
        save("header.bin", good.substr(0, 20)),
        save("kind.bin", wrongKind),
        save("spacing.bin", zeroSpacing),
        save("rows.bin", hugeRows),
        save("empty.byn", std::string()),
        save("text.byn", std::string(200, 'x')),
        save("model.geo", good),  // a layout this library does not read
        f.file("missing.bin"),
        f.path,  // a folder
    };
    for (const std::string& path : cases)
        EXPECT_EQ(CSnewGeoidHeight(path.c_str()), 0u) << path;

    // A node without a value makes its cells give no separation.
    GridSpec holes = kPlane;
    holes.value = [](double lon, double lat) { return lon > -119.6 && lon < -119.4 && lat > 33.4 && lat < 33.6 ? -88888.0 : 1.0; };
    write_ngs(f.file("holes.bin"), holes, true);
    const unsigned long h = CSnewGeoidHeight(f.file("holes.bin").c_str());
    ASSERT_NE(h, 0u);
    int status = 0;
    separation(h, -119.45, 33.45, &status);
    EXPECT_EQ(status, -1);
    EXPECT_DOUBLE_EQ(separation(h, -117.0, 34.0, &status), 1.0);
    EXPECT_EQ(status, 0);
    CSdeleteGeoidHeight(h);
}

// The EGM96 grid installed with the projection data is a model the library
// opens (a foreign kind of file is none): its separations against cs2cs
// between WGS84's ellipsoidal heights and the registry's EGM96 heights.
TEST(NvmapGeoid, TheProjectionDatasEgm96GivesTheRegistrysSeparations)
{
    KV_NEED_TOOL("cs2cs");
    const std::string grid = installed_egm96();
    if (grid.empty())
        GTEST_SKIP() << "egm96_15.gtx is not installed with the projection data (proj-data)";
    EXPECT_TRUE(nvmap::IsGeoidModel(grid.c_str()));
    Folder f;
    std::ofstream(f.file("junk.gtx")) << "not a grid";
    std::ofstream(f.file("x.geo")) << "x";
    EXPECT_FALSE(nvmap::IsGeoidModel(f.file("junk.gtx").c_str()));
    EXPECT_FALSE(nvmap::IsGeoidModel(f.file("x.geo").c_str()));
    EXPECT_EQ(CSnewGeoidHeight(f.file("junk.gtx").c_str()), 0u);
    const unsigned long h = CSnewGeoidHeight(grid.c_str());
    ASSERT_NE(h, 0u);
    expect_registry_separations(
        h, {{51.48, -0.0015}, {-33.86, 151.21}, {27.99, 86.93}, {-89.9, 10.0}, {0.0, 179.99}});
    int status = 0;
    separation(h, 0.0, 91.0, &status);
    EXPECT_EQ(status, -1);
    CSdeleteGeoidHeight(h);
}

// A vertical grid in the projection library's GeoTIFF layout opens as a
// model too: EGM96 rewritten as GeoTIFF by GDAL gives the separations cs2cs
// gives from the registry's EGM96 heights, across the antimeridian and near
// a pole as well.
TEST(NvmapGeoid, AGeoTiffVerticalGridGivesTheSameSeparations)
{
    KV_NEED_TOOL("cs2cs");
    KV_NEED_TOOL("gdal_translate");
    const std::string grid = installed_egm96();
    if (grid.empty())
        GTEST_SKIP() << "egm96_15.gtx is not installed with the projection data (proj-data)";
    Folder f;
    // A blank in the folder's name must not split the grid's path.
    fs::create_directories(f.file("geoid models"));
    const std::string tiff = f.file("geoid models/egm96.tif");
    ASSERT_EQ(std::system(("gdal_translate -q -of GTiff '" + grid + "' '" + tiff + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(nvmap::IsGeoidModel(tiff.c_str()));
    const unsigned long h = CSnewGeoidHeight(tiff.c_str());
    ASSERT_NE(h, 0u);
    expect_registry_separations(
        h, {{40.75, -73.99}, {-41.29, 174.78}, {-17.0, 179.999}, {-17.0, -179.999}, {89.9, 45.0}});
    CSdeleteGeoidHeight(h);
}
