#include "nvsurface/nvsurface.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/codepage.h"

namespace {

struct SurfacePoint {
    int id;
    double northing;
    double easting;
    double elevation;
};

struct Surface {
    dmSurfaceKind kind = dmSurfaceNone;
    std::vector<SurfacePoint> points;
    std::unordered_map<int, std::size_t> pointIndex;  // id -> index in points
    std::vector<std::array<int, 3>> faces;
};

std::mutex g_lock;
// Ordered by name so that listings are the same every run.
std::map<std::wstring, Surface>& surfaces() {
    static std::map<std::wstring, Surface> held;
    return held;
}

std::wstring libraryName(const wchar_t* name) {
    std::wstring out;
    if (!name) return out;
    for (const wchar_t* p = name; *p; ++p)
        if (*p != L'.' && *p != L' ') out += *p;
    return out;
}

Surface* find(const wchar_t* name) {
    auto it = surfaces().find(libraryName(name));
    return it == surfaces().end() ? nullptr : &it->second;
}

int add(const wchar_t* name, dmSurfaceKind kind) {
    const std::wstring key = libraryName(name);
    if (key.empty()) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    Surface fresh;
    fresh.kind = kind;
    surfaces()[key] = std::move(fresh);
    return 1;
}

}  // namespace

int dmAddXMLSurface(const wchar_t* name) { return add(name, dmSurfaceXML); }

int dmAddUserSurface(const wchar_t* name) { return add(name, dmSurfaceUser); }

int dmClearSurface(const char* name) {
    if (!name) return 0;
    const std::wstring wide = kv::ansi_to_wstring(name);
    const std::wstring key = libraryName(wide.c_str());
    std::lock_guard<std::mutex> guard(g_lock);
    return surfaces().erase(key) > 0 ? 1 : 0;
}

int dmGetSurfaceKind(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    const Surface* s = find(name);
    return s ? s->kind : dmSurfaceNone;
}

int dmGetSurfaceCount() {
    std::lock_guard<std::mutex> guard(g_lock);
    return static_cast<int>(surfaces().size());
}

int dmAddSurfacePoint(const wchar_t* name, int id, double northing, double easting, double elevation) {
    if (!std::isfinite(northing) || !std::isfinite(easting) || !std::isfinite(elevation)) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    Surface* s = find(name);
    if (!s) return 0;
    const SurfacePoint point{id, northing, easting, elevation};
    auto it = s->pointIndex.find(id);
    if (it != s->pointIndex.end()) {
        s->points[it->second] = point;
    } else {
        s->pointIndex.emplace(id, s->points.size());
        s->points.push_back(point);
    }
    return 1;
}

int dmAddSurfaceFace(const wchar_t* name, int p1, int p2, int p3) {
    std::lock_guard<std::mutex> guard(g_lock);
    Surface* s = find(name);
    if (!s) return 0;
    s->faces.push_back({p1, p2, p3});
    return 1;
}

int dmGetSurfacePointCount(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    const Surface* s = find(name);
    return s ? static_cast<int>(s->points.size()) : -1;
}

int dmGetSurfaceFaceCount(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    const Surface* s = find(name);
    return s ? static_cast<int>(s->faces.size()) : -1;
}

int dmGetSurfacePoint(const wchar_t* name, int index, int* id, double* northing, double* easting,
                      double* elevation) {
    std::lock_guard<std::mutex> guard(g_lock);
    const Surface* s = find(name);
    if (!s || index < 0 || static_cast<std::size_t>(index) >= s->points.size()) return 0;
    const SurfacePoint& p = s->points[static_cast<std::size_t>(index)];
    if (id) *id = p.id;
    if (northing) *northing = p.northing;
    if (easting) *easting = p.easting;
    if (elevation) *elevation = p.elevation;
    return 1;
}

int dmGetSurfaceFace(const wchar_t* name, int index, int* p1, int* p2, int* p3) {
    std::lock_guard<std::mutex> guard(g_lock);
    const Surface* s = find(name);
    if (!s || index < 0 || static_cast<std::size_t>(index) >= s->faces.size()) return 0;
    const auto& f = s->faces[static_cast<std::size_t>(index)];
    if (p1) *p1 = f[0];
    if (p2) *p2 = f[1];
    if (p3) *p3 = f[2];
    return 1;
}

int dmFindSurfacePoint(const wchar_t* name, int id, double* northing, double* easting, double* elevation) {
    std::lock_guard<std::mutex> guard(g_lock);
    const Surface* s = find(name);
    if (!s) return 0;
    auto it = s->pointIndex.find(id);
    if (it == s->pointIndex.end()) return 0;
    const SurfacePoint& p = s->points[it->second];
    if (northing) *northing = p.northing;
    if (easting) *easting = p.easting;
    if (elevation) *elevation = p.elevation;
    return 1;
}
