// What the library hands back of a surface: its mesh and colours, its
// points and neighbour rings, elevations and statistics.
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "nvsurface/nvsurface.h"
#include "nvsurface/store.h"

using namespace nvsurface;

namespace {

// Looks the surface up by key on each call instead of keeping a pointer, so a surface dropped in
// the meantime comes back as null. It takes no lock itself: the caller must already hold the
// state's lock and keep it while using the result.
Surface* currentSurface() {
    const State& st = state();
    return st.current.empty() ? nullptr : find(st.current);
}

// Hue bands of the colour index palette, from low (blue) to high (red).
constexpr int kBands[] = {170, 150, 130, 110, 90, 70, 50, 30, 10};

}  // namespace

// The hook has to run before the lock is taken, because it may call back into the library and a
// std::mutex can't be locked twice by one thread. An unknown name returns 0 and leaves the former
// surface current.
int dmTinNew(const char* name) {
    beforeRead(name);
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    const std::wstring key = libraryName(name);
    Surface* s = find(key);
    if (!s) return 0;
    // An open list or break-line set belongs to the surface that was current, so switching closes
    // it and drops the pending line; otherwise later points would go to the wrong surface.
    // Selecting the same surface again leaves them open.
    if (key != st.current) {
        st.listOpen = st.breakOpen = false;
        st.pendingLine.clear();
    }
    // Set before the network is tested: a surface without triangles still becomes current although
    // the call returns 0.
    st.current = key;
    return network(*s).empty() ? 0 : 1;
}

void dmGetPoints(int* pointCount, std::vector<double>& points, int* faceListLength, std::vector<int>& faceList) {
    std::lock_guard<std::mutex> guard(state().lock);
    points.clear();
    faceList.clear();
    if (Surface* s = currentSurface()) {
        const Network& net = network(*s);
        points.reserve(net.vertices.size() * 3);
        for (const XYZ& v : net.vertices) points.insert(points.end(), {v.x, v.y, v.z});
        faceList.reserve(net.faces.size() * 4);
        // Four integers a face, the leading 3 being its corner count, so two faces give a length
        // of 8. The indices count from 0 in the order the points were written.
        for (const auto& f : net.faces) faceList.insert(faceList.end(), {3, f[0], f[1], f[2]});
    }
    if (pointCount) *pointCount = static_cast<int>(points.size() / 3);
    if (faceListLength) *faceListLength = static_cast<int>(faceList.size());
}

void dmGetFaceColorList(int* count, std::vector<int>& colours) {
    std::lock_guard<std::mutex> guard(state().lock);
    colours.clear();
    if (Surface* s = currentSurface(); s && !network(*s).empty()) {
        const Network& net = network(*s);
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const XYZ& v : net.vertices) {
            low = std::min(low, v.z);
            high = std::max(high, v.z);
        }
        const int bands = static_cast<int>(std::size(kBands));
        colours.reserve(net.faces.size());
        for (const auto& f : net.faces) {
            const double mean = (net.vertices[static_cast<std::size_t>(f[0])].z + net.vertices[static_cast<std::size_t>(f[1])].z +
                                 net.vertices[static_cast<std::size_t>(f[2])].z) / 3.0;
            // With low 100, high 110 and a face mean of 104, 0.4 * 9 = 3.6 gives band 3, colour
            // 110. A face lying wholly at the highest elevation computes band 9, which the clamp
            // below brings back to 8. A level surface would divide by zero, so it takes band 0.
            const int band = high > low ? static_cast<int>((mean - low) / (high - low) * bands) : 0;
            colours.push_back(kBands[std::clamp(band, 0, bands - 1)]);
        }
    }
    if (count) *count = static_cast<int>(colours.size());
}

// Can be called twice: first with capacity 0 to learn the count, then with arrays of that size.
// The coordinate arrays are written only once everything is known to fit.
bool dmGetPointsCurrentSurface(int capacity, int* count, double* x, double* y, double* z,
                               std::vector<unsigned long>& ringList, unsigned long* ringEnds) {
    std::lock_guard<std::mutex> guard(state().lock);
    ringList.clear();
    if (count) *count = 0;
    Surface* s = currentSurface();
    if (!s || !s->tin) return false;
    network(*s);  // settles the longest side the network keeps
    std::vector<XYZ> points;
    std::vector<unsigned long> ends;
    s->tin->rings(s->list, s->maxSide, points, ringList, ends);
    if (count) *count = static_cast<int>(points.size());
    if (ringList.empty() || capacity < 0 || points.size() > static_cast<std::size_t>(capacity) || !x || !y || !z ||
        !ringEnds) {
        // The rings were already filled in, so they are emptied again lest the caller get rings
        // without their points.
        ringList.clear();
        return false;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        z[i] = points[i].z;
        // Ends are running totals: rings of 4 and 3 entries give 4 and 7, so the second point's
        // ring is entries 4 to 6.
        ringEnds[i] = ends[i];
    }
    return true;
}

int dmGetZ(const char* name, double easting, double northing, double* elevation) {
    beforeRead(name);
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    if (!s || !std::isfinite(easting) || !std::isfinite(northing)) return 0;
    double z = 0;
    // The look-up goes into a local and needs the face index, hence indexedNetwork rather than
    // network. A null elevation turns the call into a plain test of whether the position is on the
    // surface.
    if (!indexedNetwork(*s).zAt(easting, northing, z)) return 0;
    if (elevation) *elevation = z;
    return 1;
}

int dmGetStats(const char* name, double* minE, double* minN, double* minZ, double* maxE, double* maxN,
               double* maxZ, unsigned long* points, unsigned long* triangles, unsigned long* breakLines,
               float* minSlope, float* maxSlope, float* planArea, float* surfaceArea, float* volumeAboveLowest,
               float* volumeBelowHighest, char* text, int textSize, unsigned int* mode) {
    beforeRead(name);
    std::lock_guard<std::mutex> guard(state().lock);
    Surface* s = find(libraryName(name));
    // Returning here keeps the outputs untouched and guarantees at least one face below, so the
    // flattest slope can't stay infinite.
    if (!s || network(*s).empty()) return 0;
    const Network& net = network(*s);
    constexpr double inf = std::numeric_limits<double>::infinity();
    XYZ lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const XYZ& v : net.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    double flattest = inf, steepest = 0, plan = 0, slope = 0, above = 0, below = 0;
    for (const auto& f : net.faces) {
        const XYZ& a = net.vertices[static_cast<std::size_t>(f[0])];
        const XYZ& b = net.vertices[static_cast<std::size_t>(f[1])];
        const XYZ& c = net.vertices[static_cast<std::size_t>(f[2])];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        // The cross product of two sides: its length is twice the sloping area, its vertical part
        // twice the plan area. Plan sides of 3 and 4 at a right angle give nz = 12, area 6.
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double area = std::abs(nz) / 2;
        plan += area;
        slope += std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
        // atan2 copes with a vertical triangle (nz = 0, 90 degrees) without dividing, and the
        // absolute value keeps the angle within 0 to 90 whichever way the corners run.
        const double angle = std::atan2(std::hypot(nx, ny), std::abs(nz)) * 180.0 / std::numbers::pi;
        flattest = std::min(flattest, angle);
        steepest = std::max(steepest, angle);
        const double mean = (a.z + b.z + c.z) / 3;
        // Plan area times mean height is exact for a plane triangle: area 6 with corners 0, 3 and
        // 6 above the lowest gives 18. The two volumes together make the plan area times the full
        // height range.
        above += area * (mean - lo.z);
        below += area * (hi.z - mean);
    }
    if (minE) *minE = lo.x;
    if (minN) *minN = lo.y;
    if (minZ) *minZ = lo.z;
    if (maxE) *maxE = hi.x;
    if (maxN) *maxN = hi.y;
    if (maxZ) *maxZ = hi.z;
    // Counts the network's vertices, whereas the text below counts the points in the list; merged
    // points or a grid make the two differ.
    if (points) *points = static_cast<unsigned long>(net.vertices.size());
    if (triangles) *triangles = static_cast<unsigned long>(net.faces.size());
    if (breakLines) *breakLines = static_cast<unsigned long>(s->breakLines.size());
    if (minSlope) *minSlope = static_cast<float>(flattest);
    if (maxSlope) *maxSlope = static_cast<float>(steepest);
    if (planArea) *planArea = static_cast<float>(plan);
    if (surfaceArea) *surfaceArea = static_cast<float>(slope);
    if (volumeAboveLowest) *volumeAboveLowest = static_cast<float>(above);
    if (volumeBelowHighest) *volumeBelowHighest = static_cast<float>(below);
    if (mode) *mode = static_cast<unsigned int>(s->grid);
    if (text && textSize > 0) {
        if (s->kind == dmSurfaceFile)
            std::snprintf(text, static_cast<std::size_t>(textSize), "Read from a surface file");
        else if (s->grid)
            std::snprintf(text, static_cast<std::size_t>(textSize), "Grid resampled from %zu points", s->list.size());
        else
            std::snprintf(text, static_cast<std::size_t>(textSize), "Triangulated from %zu points", s->list.size());
    }
    return 1;
}
