// Geoid models read by their published layouts and interpolated bilinearly
// between the four grid nodes around a point.
//
// NGS binary grid (".bin", the layout of the GEOID99 to GEOID18 models):
// four doubles (south latitude, west longitude 0..360 east, latitude and
// longitude spacing, degrees), three 32-bit integers (rows, columns, kind 1
// for 32-bit reals), then the values row by row from the south, west to
// east, metres. The file's byte order is told by the kind word.
//
// NRCan binary grid (".byn", the layout of HT2 and CGG2013): an 80-byte
// header of 32-bit south, north, west and east limits in arc seconds
// (times 1000 when the scale word at 46 is 1), 16-bit spacings in arc
// seconds at 16 and 18, the global flag at 20, the factor (double) at 24,
// the value width (2 or 4 bytes) at 32 and the byte order at 44 (0 big, 1
// little endian); then integers row by row from the north, west to east,
// each value divided by the factor giving metres.
//
// The projection library's vertical grids (GTX, and GeoTIFF grids of the
// geoid kind, as its data installs them: EGM96 among them) are read and
// interpolated by the library itself, through its vertical grid shift.
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nvmap/internal.h"

namespace {

using nvmap::detail::Fail;
using nvmap::detail::Guard;

// No geoid model of a handheld comes near this.
constexpr std::uintmax_t kMaxModelBytes = 512u * 1024u * 1024u;
constexpr std::size_t kMaxSide = 200000;

struct Grid {
    double south = 0.0;  // degrees of the first row
    double west = 0.0;   // degrees of the first column
    double dlat = 0.0;   // degrees between rows, northwards
    double dlon = 0.0;   // degrees between columns, eastwards
    std::size_t rows = 0;
    std::size_t cols = 0;
    bool global = false;  // the columns go round the earth
    std::vector<float> values;  // row by row from the south; NaN where the model has none
};

// A geoid model the projection library reads: its vertical shift in a
// context of its own.
struct LibraryGrid {
    LibraryGrid() = default;
    LibraryGrid(const LibraryGrid&) = delete;
    LibraryGrid& operator=(const LibraryGrid&) = delete;
    ~LibraryGrid()
    {
        if (shift)
            proj_destroy(shift);
        if (context)
            proj_context_destroy(context);
    }
    PJ_CONTEXT* context = nullptr;
    PJ* shift = nullptr;
};

struct Model {
    std::unique_ptr<Grid> grid;
    std::unique_ptr<LibraryGrid> library;
};

std::map<unsigned long, Model> g_models;
unsigned long g_nextHandle = 0;

class Bytes {
public:
    Bytes(const std::string& data, bool little) : m_data(data), m_little(little) {}
    bool has(std::size_t offset, std::size_t width) const { return offset <= m_data.size() && width <= m_data.size() - offset; }
    std::uint64_t raw(std::size_t offset, std::size_t width) const
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const auto b = static_cast<unsigned char>(m_data[offset + (m_little ? width - 1 - i : i)]);
            v = (v << 8) | b;
        }
        return v;
    }
    std::int16_t i16(std::size_t o) const { return static_cast<std::int16_t>(raw(o, 2)); }
    std::int32_t i32(std::size_t o) const { return static_cast<std::int32_t>(raw(o, 4)); }
    float f32(std::size_t o) const
    {
        const auto v = static_cast<std::uint32_t>(raw(o, 4));
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
    double f64(std::size_t o) const
    {
        const std::uint64_t v = raw(o, 8);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }

private:
    const std::string& m_data;
    bool m_little;
};

bool sane_sides(std::int64_t rows, std::int64_t cols)
{
    return rows >= 2 && cols >= 2 && rows <= static_cast<std::int64_t>(kMaxSide) &&
           cols <= static_cast<std::int64_t>(kMaxSide);
}

std::unique_ptr<Grid> read_ngs(const std::string& data)
{
    constexpr std::size_t kHeader = 44;
    if (data.size() < kHeader)
        return nullptr;
    for (bool little : {true, false}) {
        Bytes b(data, little);
        if (b.i32(40) != 1)
            continue;
        auto g = std::make_unique<Grid>();
        g->south = b.f64(0);
        g->west = b.f64(8);
        g->dlat = b.f64(16);
        g->dlon = b.f64(24);
        const std::int64_t rows = b.i32(32);
        const std::int64_t cols = b.i32(36);
        if (!sane_sides(rows, cols) || !(g->dlat > 0.0) || !(g->dlon > 0.0) || !std::isfinite(g->south) ||
            !std::isfinite(g->west) || std::fabs(g->south) > 90.0 || std::fabs(g->west) > 720.0)
            return nullptr;
        g->rows = static_cast<std::size_t>(rows);
        g->cols = static_cast<std::size_t>(cols);
        if (!b.has(kHeader, g->rows * g->cols * 4))
            return nullptr;
        g->global = g->dlon * static_cast<double>(g->cols) >= 360.0 - 1e-9;
        g->values.resize(g->rows * g->cols);
        for (std::size_t i = 0; i < g->values.size(); ++i) {
            const float v = b.f32(kHeader + 4 * i);
            // The models mark nodes without a value with large sentinels.
            g->values[i] = std::isfinite(v) && std::fabs(v) < 9000.0f ? v : NAN;
        }
        return g;
    }
    return nullptr;
}

std::unique_ptr<Grid> read_byn(const std::string& data)
{
    constexpr std::size_t kHeader = 80;
    if (data.size() < kHeader)
        return nullptr;
    const bool little = Bytes(data, true).i16(44) == 1;
    Bytes b(data, little);
    const double scale = b.i16(46) == 1 ? 1000.0 : 1.0;
    const double south = b.i32(0) / scale;
    const double north = b.i32(4) / scale;
    const double west = b.i32(8) / scale;
    const double east = b.i32(12) / scale;
    const double dlat = b.i16(16);
    const double dlon = b.i16(18);
    const double factor = b.f64(24);
    const int width = b.i16(32);
    if (!(dlat > 0.0) || !(dlon > 0.0) || !(north > south) || !(east > west) || !std::isfinite(factor) ||
        factor == 0.0 || (width != 2 && width != 4))
        return nullptr;
    const double rowsD = (north - south) / dlat + 1.0;
    const double colsD = (east - west) / dlon + 1.0;
    if (std::fabs(rowsD - std::round(rowsD)) > 1e-6 || std::fabs(colsD - std::round(colsD)) > 1e-6)
        return nullptr;
    const auto rows = static_cast<std::int64_t>(std::round(rowsD));
    const auto cols = static_cast<std::int64_t>(std::round(colsD));
    if (!sane_sides(rows, cols))
        return nullptr;
    auto g = std::make_unique<Grid>();
    g->south = south / 3600.0;
    g->west = west / 3600.0;
    g->dlat = dlat / 3600.0;
    g->dlon = dlon / 3600.0;
    g->rows = static_cast<std::size_t>(rows);
    g->cols = static_cast<std::size_t>(cols);
    g->global = b.i16(20) == 1;
    if (std::fabs(g->south) > 90.0 || std::fabs(north / 3600.0) > 90.0 || !b.has(kHeader, g->rows * g->cols * width))
        return nullptr;
    g->values.resize(g->rows * g->cols);
    for (std::size_t r = 0; r < g->rows; ++r)
        for (std::size_t c = 0; c < g->cols; ++c) {
            // The file's first row is the northern one.
            const std::size_t at = kHeader + ((g->rows - 1 - r) * g->cols + c) * static_cast<std::size_t>(width);
            const std::int32_t raw = width == 2 ? b.i16(at) : b.i32(at);
            const double metres = raw / factor;
            const bool missing = (width == 2 && raw == 32767) || std::fabs(metres) >= 9999.0;
            g->values[r * g->cols + c] = missing ? NAN : static_cast<float>(metres);
        }
    return g;
}

bool has_extension(const std::string& path, const char* ext)
{
    const std::string e = std::filesystem::path(path).extension().string();
    return nvmap::detail::SameKey(e.c_str(), ext) && e.size() == std::strlen(ext);
}

bool library_format(const std::string& path)
{
    return has_extension(path, ".gtx") || has_extension(path, ".tif") || has_extension(path, ".tiff");
}

// The projection library's vertical shift over the grid file at path; null
// when it is no vertical grid the library reads.
std::unique_ptr<LibraryGrid> open_library_grid(const std::string& path)
{
    // A path with blanks is one value only in quotes; a quote in it cannot
    // be given at all.
    if (path.find('"') != std::string::npos)
        return nullptr;
    auto g = std::make_unique<LibraryGrid>();
    g->context = nvmap::detail::NewContext();
    if (!g->context)
        return nullptr;
    const std::string grids = path.find(' ') != std::string::npos ? "\"" + path + "\"" : path;
    g->shift = proj_create(g->context, ("+proj=vgridshift +multiplier=1 +grids=" + grids).c_str());
    if (!g->shift)
        return nullptr;
    return g;
}

bool interpolate(const Grid& g, double lng, double lat, double& out)
{
    const double y = (lat - g.south) / g.dlat;
    double x = std::fmod(lng - g.west, 360.0);
    if (x < 0.0)
        x += 360.0;
    x /= g.dlon;
    const double lastRow = static_cast<double>(g.rows - 1);
    const double lastCol = static_cast<double>(g.cols - 1);
    const double eps = 1e-9;
    if (!(y >= -eps && y <= lastRow + eps))
        return false;
    if (!g.global && !(x <= lastCol + eps))
        return false;
    const double yc = std::min(std::max(y, 0.0), lastRow);
    std::size_t r0 = static_cast<std::size_t>(std::floor(yc));
    if (r0 >= g.rows - 1)
        r0 = g.rows - 2;
    double xc = std::max(x, 0.0);
    std::size_t c0;
    std::size_t c1;
    double fx;
    if (g.global) {
        c0 = static_cast<std::size_t>(std::floor(xc)) % g.cols;
        c1 = (c0 + 1) % g.cols;
        fx = xc - std::floor(xc);
    } else {
        xc = std::min(xc, lastCol);
        c0 = static_cast<std::size_t>(std::floor(xc));
        if (c0 >= g.cols - 1)
            c0 = g.cols - 2;
        c1 = c0 + 1;
        fx = xc - static_cast<double>(c0);
    }
    const double fy = yc - static_cast<double>(r0);
    const double v00 = g.values[r0 * g.cols + c0];
    const double v01 = g.values[r0 * g.cols + c1];
    const double v10 = g.values[(r0 + 1) * g.cols + c0];
    const double v11 = g.values[(r0 + 1) * g.cols + c1];
    if (std::isnan(v00) || std::isnan(v01) || std::isnan(v10) || std::isnan(v11))
        return false;
    out = (1.0 - fy) * ((1.0 - fx) * v00 + fx * v01) + fy * ((1.0 - fx) * v10 + fx * v11);
    return true;
}

}  // namespace

unsigned long CSnewGeoidHeight(const char* path)
{
    if (!path || !*path) {
        Fail("No geoid model was named.");
        return 0;
    }
    std::error_code ec;
    const std::filesystem::path p(path);
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec || !std::filesystem::is_regular_file(p, ec) || size > kMaxModelBytes) {
        Fail(std::string("The geoid model ") + path + " cannot be read.");
        return 0;
    }
    // The projection library reads its own grids from the file.
    std::string data(library_format(path) ? 0 : static_cast<std::size_t>(size), '\0');
    if (!data.empty()) {
        std::ifstream in(p, std::ios::binary);
        if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) {
            Fail(std::string("The geoid model ") + path + " cannot be read.");
            return 0;
        }
    }
    Model model;
    if (has_extension(path, ".bin"))
        model.grid = read_ngs(data);
    else if (has_extension(path, ".byn"))
        model.grid = read_byn(data);
    else if (library_format(path))
        model.library = open_library_grid(p.string());
    if (!model.grid && !model.library) {
        Fail(std::string("The file ") + path + " is not a geoid model this program reads.");
        return 0;
    }
    Guard g(nvmap::detail::Mutex());
    if (++g_nextHandle == 0)
        ++g_nextHandle;
    g_models[g_nextHandle] = std::move(model);
    return g_nextHandle;
}

void CSdeleteGeoidHeight(unsigned long handle)
{
    Guard g(nvmap::detail::Mutex());
    g_models.erase(handle);
}

int CScalcGeoidHeight(unsigned long handle, double* separation, const double ll[3])
{
    Guard g(nvmap::detail::Mutex());
    const auto it = g_models.find(handle);
    if (it == g_models.end() || !separation || !ll) {
        Fail("No geoid model is open.");
        return -1;
    }
    double n = 0.0;
    bool found = std::isfinite(ll[0]) && std::isfinite(ll[1]) && std::fabs(ll[1]) <= 90.0;
    if (found && it->second.grid) {
        found = interpolate(*it->second.grid, ll[0], ll[1], n);
    } else if (found) {
        // The shift forward with the multiplier 1 adds the separation.
        constexpr double kRadian = 0.017453292519943295;
        PJ* shift = it->second.library->shift;
        const PJ_COORD c = proj_trans(shift, PJ_FWD, proj_coord(ll[0] * kRadian, ll[1] * kRadian, 0.0, 0.0));
        found = std::isfinite(c.xyz.z) && std::fabs(c.xyz.z) < 9000.0;
        if (found)
            n = c.xyz.z;
        else
            proj_errno_reset(shift);
    }
    if (!found) {
        Fail("The geoid model has no separation at this position.");
        return -1;
    }
    *separation = n;
    return 0;
}

std::vector<std::string> nvmap::GridFolders()
{
    std::vector<std::string> folders;
    const PJ_INFO info = proj_info();
    const std::string path = info.searchpath ? info.searchpath : "";
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t next = path.find(':', at);
        const std::string folder = path.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::error_code ec;
        if (!folder.empty() && std::filesystem::is_directory(folder, ec) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return folders;
}

bool nvmap::IsGeoidModel(const char* path)
{
    if (!path)
        return false;
    const std::string p = path;
    if (has_extension(p, ".bin") || has_extension(p, ".byn"))
        return true;
    if (!library_format(p))
        return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    const auto time = std::filesystem::last_write_time(p, ec);
    if (ec)
        return false;
    // Lists are filled often: a file is asked once while it stays the same.
    struct Seen {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        bool geoid;
    };
    static std::map<std::string, Seen> seen;
    Guard g(nvmap::detail::Mutex());
    if (const auto it = seen.find(p); it != seen.end() && it->second.size == size && it->second.time == time)
        return it->second.geoid;
    const bool geoid = open_library_grid(p) != nullptr;
    seen[p] = Seen{size, time, geoid};
    return geoid;
}
