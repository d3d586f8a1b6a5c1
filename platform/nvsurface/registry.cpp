// The surfaces held, the job file's hand-over, and building networks from
// point lists and break lines.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "core/codepage.h"
#include "core/files.h"
#include "nvsurface/nvsurface.h"
#include "nvsurface/store.h"
#include "nvsurface/settings.h"

namespace nvsurface {

namespace {

// A grid finer than this is refused rather than filling the memory.
constexpr std::size_t kMaxGridNodes = 16'000'000;

enum class Take { yes, noGround, belowMinZ };

// A point without an elevation is no ground at all; one below the lowest
// elevation taken is ground the setting leaves out, which is counted.
Take take(double e, double n, double z) {
    if (!std::isfinite(e) || !std::isfinite(n) || !std::isfinite(z) || z <= dmUnsetElevation) return Take::noGround;
    return z >= dmGetMinZ() ? Take::yes : Take::belowMinZ;
}

bool taken(double e, double n, double z) { return take(e, n, z) == Take::yes; }

// Counts a point the lowest elevation leaves out; true when the point is taken.
bool takeCounted(Surface& s, double e, double n, double z) {
    const Take t = take(e, n, z);
    if (t == Take::belowMinZ) ++s.belowMinZ;
    return t == Take::yes;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// On the triangle or its sides, in coordinates local to its first corner
// so that grid coordinates of millions keep their digits.
bool onTriangle(const std::array<XYZ, 3>& t, double x, double y) {
    const double ox = t[0].x, oy = t[0].y;
    const double bx = t[1].x - ox, by = t[1].y - oy, cx = t[2].x - ox, cy = t[2].y - oy;
    const double px = x - ox, py = y - oy;
    const double area = cross(bx, by, cx, cy);
    if (area == 0 || !std::isfinite(area)) return false;
    const double s = area > 0 ? 1.0 : -1.0;
    const double w1 = s * cross(bx, by, px, py);
    const double w2 = s * cross(cx - bx, cy - by, px - bx, py - by);
    const double w3 = s * cross(-cx, -cy, px - cx, py - cy);
    return w1 >= 0 && w2 >= 0 && w3 >= 0;
}

// Inside the closed polygon by the even-odd rule.
bool insidePolygon(const std::vector<XY>& polygon, double x, double y) {
    if (polygon.size() < 3) return false;
    const double ox = polygon[0].x, oy = polygon[0].y;
    const double px = x - ox, py = y - oy;
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const double xi = polygon[i].x - ox, yi = polygon[i].y - oy;
        const double xj = polygon[j].x - ox, yj = polygon[j].y - oy;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// The faces' outline: the sides only one face has; and, at a wall, the
// sides whose faces give their ends other elevations, so that no triangle
// reaches across the wall from one face to the other.
void applyFaceOutline(Surface& s) {
    if (!s.tin || !s.domain.bounded) return;
    using End = std::pair<double, double>;
    struct Side {
        int count = 0;
        bool differ = false;
        std::array<XYZ, 2> ends;
    };
    std::map<std::pair<End, End>, Side> sides;
    for (const auto& f : s.domain.faces)
        for (int k = 0; k < 3; ++k) {
            XYZ a = f[static_cast<std::size_t>(k)], b = f[static_cast<std::size_t>((k + 1) % 3)];
            End ea{a.x, a.y}, eb{b.x, b.y};
            if (eb < ea) {
                std::swap(ea, eb);
                std::swap(a, b);
            }
            Side& side = sides[{ea, eb}];
            if (side.count > 0 && (side.ends[0].z != a.z || side.ends[1].z != b.z)) side.differ = true;
            side.count += 1;
            side.ends = {a, b};
        }
    for (const auto& [key, side] : sides)
        if (side.count == 1 || side.differ) s.tin->addBreakLine({side.ends[0], side.ends[1]});
    s.netStale = true;
}

// The ground a boundary's new vertices are placed on: the network as it
// is before the boundary cuts it.
void applyBoundary(Surface& s, const Domain::Boundary& boundary) {
    if (!s.tin) return;
    Network ground = s.tin->network(0, [&s](const XYZ& a, const XYZ& b, const XYZ& c) {
        if (!s.domain.bounded) return true;
        return s.domain.contains((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, false);
    });
    ground.index();
    s.tin->addOutline(boundary.polygon, [&ground](double x, double y, double& z) { return ground.zAt(x, y, z); });
    s.netStale = true;
}

Surface* current() {
    State& st = state();
    return st.current.empty() ? nullptr : find(st.current);
}

// A break line of one vertex is no line.
void endPendingLine(State& st) {
    Surface* s = current();
    if (s && st.pendingLine.size() >= 2) {
        if (s->tin) s->tin->addBreakLine(st.pendingLine);
        s->breakLines.push_back(st.pendingLine);
        s->netStale = true;
    }
    st.pendingLine.clear();
}

void closeOpenSets(State& st) {
    st.listOpen = false;
    st.breakOpen = false;
    st.pendingLine.clear();
}

int add(const wchar_t* name, dmSurfaceKind kind) {
    const std::wstring key = libraryName(name);
    if (key.empty()) return 0;
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    if (key == st.current) closeOpenSets(st);
    Surface fresh;
    fresh.kind = kind;
    st.surfaces[key] = std::move(fresh);
    return 1;
}

}  // namespace

void Domain::index() {
    std::vector<Box> boxes(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto& f = faces[i];
        boxes[i] = {std::min({f[0].x, f[1].x, f[2].x}), std::min({f[0].y, f[1].y, f[2].y}),
                    std::max({f[0].x, f[1].x, f[2].x}), std::max({f[0].y, f[1].y, f[2].y})};
    }
    faceIndex.build(boxes);
}

bool Domain::contains(double x, double y, bool withBoundaries) const {
    if (bounded) {
        bool on = false;
        faceIndex.visit(Box{x, y, x, y}, [&](int i) {
            if (!on && onTriangle(faces[static_cast<std::size_t>(i)], x, y)) on = true;
        });
        if (!on) return false;
    }
    if (!withBoundaries) return true;
    bool anyOuter = false, inOuter = false, inVoid = false, inIsland = false;
    for (const Boundary& b : boundaries) {
        const bool in = insidePolygon(b.polygon, x, y);
        if (b.kind == dmBoundaryOuter) {
            anyOuter = true;
            inOuter = inOuter || in;
        } else if (b.kind == dmBoundaryVoid) {
            inVoid = inVoid || in;
        } else {
            inIsland = inIsland || in;
        }
    }
    if (anyOuter && !inOuter) return false;
    return !inVoid || inIsland;
}

void applyDomain(Surface& s) {
    applyFaceOutline(s);
    for (const Domain::Boundary& b : s.domain.boundaries) applyBoundary(s, b);
}

State& state() {
    // Never destroyed: the program's own static objects (the job's
    // surfaces) clear themselves from the library as they go at exit,
    // which may be after this file's statics are gone.
    static State& s = *new State;
    return s;
}

std::wstring libraryName(const wchar_t* name) {
    std::wstring out;
    if (!name) return out;
    for (const wchar_t* p = name; *p; ++p)
        if (*p != L'.' && *p != L' ') out += *p;
    return out;
}

std::wstring libraryName(const char* ansiName) {
    if (!ansiName) return {};
    const std::wstring wide = kv::ansi_to_wstring(ansiName);
    return libraryName(wide.c_str());
}

std::string filePath(const char* ansiPath) {
    if (!ansiPath) return {};
    const std::wstring wide = kv::ansi_to_wstring(ansiPath);
    return kv::resolve_path(wide.c_str());
}

Surface* find(const std::wstring& key) {
    auto& held = state().surfaces;
    auto it = held.find(key);
    return it == held.end() ? nullptr : &it->second;
}

namespace {

// The hook has a lock of its own: it runs while the library's is free.
std::mutex& hookLock() {
    static std::mutex& m = *new std::mutex;
    return m;
}

dmBeforeReadHook& hook() {
    static dmBeforeReadHook& h = *new dmBeforeReadHook;
    return h;
}

}  // namespace

void beforeRead(const char* name) {
    if (!name || !*name) return;
    dmBeforeReadHook call;
    {
        std::lock_guard<std::mutex> guard(hookLock());
        call = hook();
    }
    if (call) call(name);
}

void triangulate(Surface& s) {
    if (!s.tin) {
        s.tin = std::make_unique<Tin>();
        s.tin->build(s.list);
        for (const auto& line : s.breakLines) s.tin->addBreakLine(line);
        applyDomain(s);
    }
    s.netStale = true;
}

namespace {

// Where the file's faces have two corners at one plan position with
// different elevations (a wall), or a point the faces do not use met
// another at its place, the triangulation has one vertex for both: each
// triangle takes there the elevation of the face it lies on next to that
// corner, as a vertex of its own, so that the top of a wall and its foot
// are both ground and no other point's elevation stands for a face's.
// Only the vertices at those places are looked up.
void takeFaceElevations(Network& net, const Domain& d, const Places& at) {
    std::map<std::pair<int, double>, int> split;  // (vertex, elevation) -> vertex
    for (auto& face : net.faces) {
        const std::array<XYZ, 3> corners = {net.vertices[static_cast<std::size_t>(face[0])],
                                            net.vertices[static_cast<std::size_t>(face[1])],
                                            net.vertices[static_cast<std::size_t>(face[2])]};
        const double cx = (corners[0].x + corners[1].x + corners[2].x) / 3,
                     cy = (corners[0].y + corners[1].y + corners[2].y) / 3;
        for (std::size_t k = 0; k < 3; ++k) {
            const XYZ& v = corners[k];
            if (at.count(placeOf(v.x, v.y)) == 0) continue;
            // Just inside the triangle from its corner: the face found there
            // is the one this corner of the triangle lies on.
            const double px = v.x + 1e-6 * (cx - v.x), py = v.y + 1e-6 * (cy - v.y);
            double z = v.z;
            bool found = false;
            d.faceIndex.visit(Box{px, py, px, py}, [&](int i) {
                const auto& f = d.faces[static_cast<std::size_t>(i)];
                if (found || !onTriangle(f, px, py)) return;
                for (const XYZ& corner : f)
                    if (corner.x == v.x && corner.y == v.y) {
                        z = corner.z;
                        found = true;
                    }
            });
            if (!found || z == v.z) continue;
            const auto [it, added] = split.try_emplace({face[k], z}, static_cast<int>(net.vertices.size()));
            if (added) net.vertices.push_back({v.x, v.y, z});
            face[k] = it->second;
        }
    }
    if (split.empty()) return;
    // A vertex whose every triangle took a face's elevation is used no more
    // (a point the faces do not use): the network holds only its ground.
    std::vector<int> kept(net.vertices.size(), -1);
    for (const auto& face : net.faces)
        for (int k : face) kept[static_cast<std::size_t>(k)] = 0;
    std::vector<XYZ> used;
    used.reserve(net.vertices.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] == 0) {
            kept[i] = static_cast<int>(used.size());
            used.push_back(net.vertices[i]);
        }
    if (used.size() == net.vertices.size()) return;
    for (auto& face : net.faces)
        for (int& k : face) k = kept[static_cast<std::size_t>(k)];
    net.vertices = std::move(used);
}

}  // namespace

const Network& network(Surface& s) {
    if (!s.netStale || !s.tin) return s.net;
    s.maxSide = dmGetMaxside();
    s.grid = dmGetTinOrTgrid();
    Network tin = !s.domain.any() ? s.tin->network(s.maxSide)
                                  : s.tin->network(s.maxSide, [&s](const XYZ& a, const XYZ& b, const XYZ& c) {
                                        // The outline is made of edges, so a triangle lies wholly
                                        // inside or outside it: its centre tells which.
                                        return s.domain.contains((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3);
                                    });
    if (s.domain.bounded) {
        Places at = s.domain.walls;
        for (const auto& [point, first] : s.tin->merged())
            at.insert(placeOf(s.list[static_cast<std::size_t>(first)].x, s.list[static_cast<std::size_t>(first)].y));
        if (!at.empty()) takeFaceElevations(tin, s.domain, at);
    }
    if (s.grid) {
        tin.index();
        if (!resampleToGrid(tin, dmGetGridSize(), kMaxGridNodes, s.net)) s.net = Network{};
    } else {
        s.net = std::move(tin);
    }
    s.netStale = false;
    s.indexed = false;
    return s.net;
}

const Network& indexedNetwork(Surface& s) {
    network(s);
    if (!s.indexed) {
        s.net.index();
        s.indexed = true;
    }
    return s.net;
}

}  // namespace nvsurface

using namespace nvsurface;

void dmSetBeforeRead(dmBeforeReadHook h) {
    std::lock_guard<std::mutex> guard(hookLock());
    hook() = std::move(h);
}

int dmAddXMLSurface(const wchar_t* name) { return add(name, dmSurfaceXML); }

int dmAddUserSurface(const wchar_t* name) { return add(name, dmSurfaceUser); }

int dmClearSurface(const char* name) {
    const std::wstring key = libraryName(name);
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    if (key == st.current) {
        closeOpenSets(st);
        st.current.clear();
    }
    return st.surfaces.erase(key) > 0 ? 1 : 0;
}

int dmGetSurfaceKind(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    return s ? s->kind : dmSurfaceNone;
}

int dmGetSurfaceCount() {
    std::lock_guard<std::mutex> guard(state().lock);
    return static_cast<int>(state().surfaces.size());
}

namespace {

// A point with the same id replaces the one held, in its place.
int putPoint(Surface& s, int id, double northing, double easting, double elevation) {
    if (!std::isfinite(northing) || !std::isfinite(easting) || !std::isfinite(elevation)) return 0;
    const RegisteredPoint point{id, northing, easting, elevation};
    const auto [it, added] = s.pointIndex.try_emplace(id, s.points.size());
    if (added)
        s.points.push_back(point);
    else
        s.points[it->second] = point;
    return 1;
}

}  // namespace

int dmAddSurfacePoint(const wchar_t* name, int id, double northing, double easting, double elevation) {
    if (!std::isfinite(northing) || !std::isfinite(easting) || !std::isfinite(elevation)) return 0;
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    return s ? putPoint(*s, id, northing, easting, elevation) : 0;
}

int dmAddSurfacePoints(const wchar_t* name, const dmSurfacePoint* points, int count) {
    if (!points || count <= 0) return 0;
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    if (!s) return 0;
    const std::size_t n = static_cast<std::size_t>(count);
    // Sized once for a first batch; later ones grow as single calls would.
    if (s->points.empty()) {
        s->points.reserve(n);
        s->pointIndex.reserve(n);
    }
    int taken = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const dmSurfacePoint& p = points[i];
        taken += putPoint(*s, p.id, p.northing, p.easting, p.elevation);
    }
    return taken;
}

int dmAddSurfaceFace(const wchar_t* name, int p1, int p2, int p3) {
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    if (!s) return 0;
    s->faces.push_back({p1, p2, p3});
    return 1;
}

int dmAddSurfaceFaces(const wchar_t* name, const int* corners, int count) {
    if (!corners || count <= 0) return 0;
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    if (!s) return 0;
    const std::size_t n = static_cast<std::size_t>(count);
    if (s->faces.empty()) s->faces.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        s->faces.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});
    return count;
}

int dmGetSurfacePointCount(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    return s ? static_cast<int>(s->points.size()) : -1;
}

int dmGetSurfaceFaceCount(const wchar_t* name) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    return s ? static_cast<int>(s->faces.size()) : -1;
}

int dmGetSurfacePoint(const wchar_t* name, int index, int* id, double* northing, double* easting,
                      double* elevation) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    if (!s || index < 0 || static_cast<std::size_t>(index) >= s->points.size()) return 0;
    const RegisteredPoint& p = s->points[static_cast<std::size_t>(index)];
    if (id) *id = p.id;
    if (northing) *northing = p.northing;
    if (easting) *easting = p.easting;
    if (elevation) *elevation = p.elevation;
    return 1;
}

int dmGetSurfaceFace(const wchar_t* name, int index, int* p1, int* p2, int* p3) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    if (!s || index < 0 || static_cast<std::size_t>(index) >= s->faces.size()) return 0;
    const auto& f = s->faces[static_cast<std::size_t>(index)];
    if (p1) *p1 = f[0];
    if (p2) *p2 = f[1];
    if (p3) *p3 = f[2];
    return 1;
}

int dmFindSurfacePoint(const wchar_t* name, int id, double* northing, double* easting, double* elevation) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    if (!s) return 0;
    auto it = s->pointIndex.find(id);
    if (it == s->pointIndex.end()) return 0;
    const RegisteredPoint& p = s->points[it->second];
    if (northing) *northing = p.northing;
    if (easting) *easting = p.easting;
    if (elevation) *elevation = p.elevation;
    return 1;
}

int dmLoadDm(const char* folder) {
    {
        State& st = state();
        std::lock_guard<std::mutex> guard(st.lock);
        st.surfaces.clear();
        st.current.clear();
        closeOpenSets(st);
        st.volumeStarted = false;
        st.boundary.clear();
        // The contour file is the caller's, who may have closed it since:
        // a reset never writes to it again.
        st.contourFile = nullptr;
        st.contourHead.clear();
        st.contourEnd.clear();
        st.contourVertex.clear();
    }
    resetSettings();
    std::error_code ec;
    const std::string path = filePath(folder);
    return !path.empty() && std::filesystem::is_directory(path, ec) ? 1 : 0;
}

void dmClearManager() {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    std::erase_if(st.surfaces, [](const auto& entry) { return entry.second.kind != dmSurfaceFile; });
    st.current.clear();
    closeOpenSets(st);
}

int dmAddListStart(const char* name) {
    const std::wstring key = libraryName(name);
    if (key.empty()) return 0;
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    closeOpenSets(st);
    Surface& s = st.surfaces[key];
    if (s.kind == dmSurfaceNone || s.kind == dmSurfaceFile) s.kind = dmSurfaceList;
    s.list.clear();
    s.breakLines.clear();
    s.domain = Domain{};
    s.belowMinZ = 0;
    s.tin.reset();
    s.net = Network{};
    s.netStale = false;
    s.indexed = false;
    st.current = key;
    st.listOpen = true;
    return 1;
}

int dmAddListPnt(double easting, double northing, double elevation) {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Surface* s = current();
    if (!st.listOpen || !s || !takeCounted(*s, easting, northing, elevation)) return 0;
    s->list.push_back({easting, northing, elevation});
    return 1;
}

namespace nvsurface {
namespace {

// The points of the surface's list the network has no vertex of their own
// for. Without faces, a point that met an earlier one at its place in plan
// is merged into it. On faces, the network holds at a place every
// elevation the faces' corners give there (where the faces give none, the
// first point's): the first point of each of those elevations stands, and
// every other point there is merged, into the point of its elevation or,
// when the faces give its elevation nowhere, into the first that stands.
std::vector<dmCoincidentPoint> coincidentPoints(const Surface& s) {
    std::vector<dmCoincidentPoint> out;
    if (!s.tin || s.tin->merged().empty()) return out;
    std::map<int, std::vector<int>> groups;  // first point -> every point at its place, in order
    for (const auto& [point, first] : s.tin->merged()) {
        std::vector<int>& group = groups[first];
        if (group.empty()) group.push_back(first);
        group.push_back(point);
    }
    auto at = [&s](int i) -> const XYZ& { return s.list[static_cast<std::size_t>(i)]; };
    std::unordered_map<Place, std::vector<double>, PlaceHash> faceElevations;
    if (s.domain.bounded) {
        for (const auto& [first, group] : groups) faceElevations[placeOf(at(first).x, at(first).y)];
        for (const auto& f : s.domain.faces)
            for (const XYZ& corner : f)
                if (auto it = faceElevations.find(placeOf(corner.x, corner.y)); it != faceElevations.end())
                    it->second.push_back(corner.z);
    }
    for (const auto& [first, group] : groups) {
        std::vector<double> held = {at(first).z};
        if (auto it = faceElevations.find(placeOf(at(first).x, at(first).y));
            it != faceElevations.end() && !it->second.empty())
            held = it->second;
        std::map<double, int> stands;  // elevation -> the point that stands with it
        for (int i : group)
            if (std::find(held.begin(), held.end(), at(i).z) != held.end()) stands.try_emplace(at(i).z, i);
        int fallback = first;
        for (int i : group)
            if (const auto it = stands.find(at(i).z); it != stands.end()) {
                fallback = it->second;
                break;
            }
        for (int i : group) {
            const auto own = stands.find(at(i).z);
            if (own != stands.end() && own->second == i) continue;
            const int kept = own != stands.end() ? own->second : fallback;
            out.push_back({i, kept, at(i).z, at(kept).z});
        }
    }
    std::sort(out.begin(), out.end(), [](const dmCoincidentPoint& a, const dmCoincidentPoint& b) {
        return a.point < b.point;
    });
    return out;
}

}  // namespace
}  // namespace nvsurface

int dmGetCoincidentPoints(const char* name, std::vector<dmCoincidentPoint>& out) {
    out.clear();
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    if (!s) return -1;
    out = coincidentPoints(*s);
    return static_cast<int>(out.size());
}

int dmGetPointsBelowMinZ(const char* name) {
    std::lock_guard<std::mutex> guard(state().lock);
    const Surface* s = find(libraryName(name));
    return s ? s->belowMinZ : -1;
}

int dmSetSurfaceFaces(const char* name, const std::vector<double>& corners) {
    if (corners.size() % 9 != 0) return 0;
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    if (!s || s->kind == dmSurfaceFile) return 0;
    Domain& d = s->domain;
    d.bounded = true;
    d.faces.clear();
    for (std::size_t i = 0; i + 9 <= corners.size(); i += 9) {
        std::array<XYZ, 3> f;
        bool whole = true;
        for (std::size_t k = 0; k < 3; ++k) {
            f[k] = {corners[i + 3 * k], corners[i + 3 * k + 1], corners[i + 3 * k + 2]};
            // A face with a corner the list would not take is no ground.
            whole = whole && taken(f[k].x, f[k].y, f[k].z);
        }
        if (whole) d.faces.push_back(f);
    }
    std::unordered_map<Place, double, PlaceHash> heights;
    heights.reserve(d.faces.size() * 2);
    d.walls.clear();
    for (const auto& f : d.faces)
        for (const XYZ& corner : f) {
            const auto [it, added] = heights.try_emplace(placeOf(corner.x, corner.y), corner.z);
            if (!added && it->second != corner.z) d.walls.insert(it->first);
        }
    d.index();
    applyFaceOutline(*s);
    s->netStale = true;
    return 1;
}

int dmAddSurfaceBoundary(const char* name, int kind, const std::vector<double>& plan) {
    if (kind != dmBoundaryOuter && kind != dmBoundaryVoid && kind != dmBoundaryIsland) return 0;
    if (plan.size() % 2 != 0 || plan.size() < 6) return 0;
    Domain::Boundary boundary;
    boundary.kind = kind;
    for (std::size_t i = 0; i < plan.size(); i += 2) {
        if (!std::isfinite(plan[i]) || !std::isfinite(plan[i + 1])) return 0;
        // A repeated corner (the closing one too) adds no side.
        if (!boundary.polygon.empty() && boundary.polygon.back().x == plan[i] && boundary.polygon.back().y == plan[i + 1])
            continue;
        boundary.polygon.push_back({plan[i], plan[i + 1]});
    }
    while (boundary.polygon.size() > 1 && boundary.polygon.front().x == boundary.polygon.back().x &&
           boundary.polygon.front().y == boundary.polygon.back().y)
        boundary.polygon.pop_back();
    if (boundary.polygon.size() < 3) return 0;
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    if (!s || s->kind == dmSurfaceFile) return 0;
    s->domain.boundaries.push_back(boundary);
    applyBoundary(*s, s->domain.boundaries.back());
    s->netStale = true;
    return 1;
}

int dmAddListEnd() {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Surface* s = current();
    if (!st.listOpen || !s) return 0;
    st.listOpen = false;
    s->tin.reset();
    triangulate(*s);
    return 1;
}

bool dmCallTri() {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Surface* s = current();
    if (!s) return false;
    if (!s->tin && s->kind != dmSurfaceFile) triangulate(*s);
    return !network(*s).empty();
}

int dmAddPntToSurface(const char* name, double easting, double northing, double elevation) {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Surface* s = find(libraryName(name));
    // A surface read from a file has no list to add to: its network is all
    // there is of it.
    if (!s || s->kind == dmSurfaceFile || !takeCounted(*s, easting, northing, elevation)) return 0;
    const XYZ p{easting, northing, elevation};
    s->list.push_back(p);
    if (s->tin) {
        s->tin->addPoint(p);
        s->netStale = true;
    }
    return 1;
}

int dmAddBrkListStart_multiple(const char* name, int /*count*/) {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    const std::wstring key = libraryName(name);
    Surface* s = find(key);
    if (!s || s->kind == dmSurfaceFile) return 0;
    closeOpenSets(st);
    st.current = key;
    st.breakOpen = true;
    return 1;
}

int dmAddBrkListPnt_multiple(int start, double easting, double northing, double elevation, int /*count*/) {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    if (!st.breakOpen || !current()) return 1;
    if (!taken(easting, northing, elevation)) {
        endPendingLine(st);
        return 1;
    }
    if (start) endPendingLine(st);
    st.pendingLine.push_back({easting, northing, elevation});
    return 0;
}

int dmAddBrkListEnd_multiple() {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Surface* s = current();
    if (!st.breakOpen || !s) return 0;
    endPendingLine(st);
    st.breakOpen = false;
    triangulate(*s);
    return 1;
}
