// The surfaces held, the job file's hand-over, and building networks from
// point lists and break lines.
#include <cmath>
#include <filesystem>

#include "core/codepage.h"
#include "core/files.h"
#include "nvsurface/nvsurface.h"
#include "nvsurface/store.h"
#include "nvsurface/settings.h"

namespace nvsurface {

namespace {

// A grid finer than this is refused rather than filling the memory.
constexpr std::size_t kMaxGridNodes = 16'000'000;

bool taken(double e, double n, double z) {
    return std::isfinite(e) && std::isfinite(n) && std::isfinite(z) && z >= dmGetMinZ();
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
    }
    s.netStale = true;
}

const Network& network(Surface& s) {
    if (!s.netStale || !s.tin) return s.net;
    s.maxSide = dmGetMaxside();
    s.grid = dmGetTinOrTgrid();
    Network tin = s.tin->network(s.maxSide);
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
    if (!st.listOpen || !s || !taken(easting, northing, elevation)) return 0;
    s->list.push_back({easting, northing, elevation});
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
    if (!s || s->kind == dmSurfaceFile || !taken(easting, northing, elevation)) return 0;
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
