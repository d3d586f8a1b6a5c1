// The library's surfaces and the state its calls share, behind one lock.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "nvsurface/network.h"
#include "nvsurface/nvsurface.h"
#include "nvsurface/tin.h"

namespace nvsurface {

struct RegisteredPoint {
    int id;
    double northing;
    double easting;
    double elevation;
};

// A place in plan as a key: the same doubles, 0.0 and -0.0 one place.
struct Place {
    double x, y;
    bool operator==(const Place&) const = default;
};
struct PlaceHash {
    std::size_t operator()(const Place& p) const {
        return std::hash<double>()(p.x) * 0x9E3779B97F4A7C15ull ^ std::hash<double>()(p.y);
    }
};
inline Place placeOf(double x, double y) { return {x == 0 ? 0.0 : x, y == 0 ? 0.0 : y}; }
using Places = std::unordered_set<Place, PlaceHash>;

// Where a surface lies: on the faces it was given (when it was given any),
// inside its outer boundaries and out of its voids (islands in a void
// being ground again).
struct Domain {
    bool bounded = false;  // given faces: it lies on them only
    // Where two of the faces' corners stand at one plan position with
    // different elevations (a wall): each triangle takes there the corner's
    // elevation of the face it lies on, since the triangulation keeps one
    // vertex at a place.
    Places walls;
    std::vector<std::array<XYZ, 3>> faces;
    struct Boundary {
        int kind = dmBoundaryOuter;
        std::vector<XY> polygon;
    };
    std::vector<Boundary> boundaries;

    bool any() const { return bounded || !boundaries.empty(); }
    // Whether the position lies where the surface is (on its faces only,
    // without withBoundaries). The face index must have been made (index()).
    bool contains(double x, double y, bool withBoundaries = true) const;
    void index();
    BoxIndex faceIndex;
};

struct Surface {
    dmSurfaceKind kind = dmSurfaceNone;
    // What the job file handed over.
    std::vector<RegisteredPoint> points;
    std::unordered_map<int, std::size_t> pointIndex;  // id -> index in points
    std::vector<std::array<int, 3>> faces;
    // What the network is built from.
    std::vector<XYZ> list;
    std::vector<std::vector<XYZ>> breakLines;
    Domain domain;
    // Points its list left out for lying below the lowest elevation taken.
    int belowMinZ = 0;
    std::unique_ptr<Tin> tin;  // null until triangulated, and after the list changed
    // What elevations, contours, volumes and the display use: the triangle
    // network, or the grid resampled from it. Made from the triangulation
    // when first asked for after a change, as is its face index.
    Network net;
    bool netStale = false;
    bool indexed = false;
    int grid = 0;        // the mode the network was made in
    double maxSide = 0;  // the longest side it was made with
};

struct State {
    std::mutex lock;
    // Ordered by name so that listings are the same every run.
    std::map<std::wstring, Surface> surfaces;
    std::wstring current;   // the current surface's key
    bool listOpen = false;  // a point list is open on the current surface
    bool breakOpen = false;  // a break-line set is open on the current surface
    std::vector<XYZ> pendingLine;
    dmContourSink contourSink;
    std::FILE* contourFile = nullptr;
    std::string contourHead, contourEnd, contourVertex;
    // The volume inside a boundary, between its start and end.
    std::wstring volume1, volume2;
    double volumeElevation = 0;
    bool volumeStarted = false;
    std::vector<XY> boundary;
};

State& state();

// The key a surface is held under: its name less every "." and blank.
std::wstring libraryName(const wchar_t* name);
std::wstring libraryName(const char* ansiName);
Surface* find(const std::wstring& key);
// A path handed over as 8-bit text, as the file system names it (UTF-8).
std::string filePath(const char* ansiPath);

// Runs the program's hook (dmSetBeforeRead) for a name; nothing for a null
// or empty name. Never called with the library's lock held.
void beforeRead(const char* name);

// Triangulates the surface's list and lines afresh when the list changed,
// and marks the network to be made again.
void triangulate(Surface& s);
// Makes the outline of the surface's domain edges of its triangulation.
void applyDomain(Surface& s);
// The surface's network, made first when it is out of date.
const Network& network(Surface& s);
// The same with its face index, for the look-ups by position.
const Network& indexedNetwork(Surface& s);

// Volume between a's network and b's (or the elevation when b is null),
// inside the triangles of the boundary when given.
bool computeVolume(const Network& a, const Network* b, double elevation,
                   const std::vector<std::array<XY, 3>>* boundary, double result[5]);

}  // namespace nvsurface
