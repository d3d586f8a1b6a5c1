// The surface library: the job's surfaces by name, built into triangle
// networks (or grids resampled from them) from point lists and break lines,
// and asked for elevations, contours, volumes, statistics and surface files.
//
// A surface is known by its name with every "." and every blank removed;
// the library removes them itself too, so "North Pad 2.5" and "NorthPad25"
// name the same surface. An empty library name is refused. Calls may come
// from any thread; each call is complete before the next starts.
//
// Coordinates are job units. The point and break-line calls take easting
// first; the boundary of a volume takes northing first, as its callers hand
// it over.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The elevation of a point that has none (the system's unset value).
constexpr double dmUnsetElevation = -99999999.0;

// How a surface came to the library.
enum dmSurfaceKind {
    dmSurfaceNone = 0,  // no surface of that name
    dmSurfaceXML = 1,   // read from the job file
    dmSurfaceUser = 2,  // built from the job's points
    dmSurfaceList = 3,  // opened by a point list without being registered first
    dmSurfaceFile = 4,  // read from a surface file
};

// ---- The registry of the job file's surfaces.

// Holds a new, empty surface read from the job file under name (wide text).
// A surface already held under that name is replaced. 1 done, 0 refused.
int dmAddXMLSurface(const wchar_t* name);
// As dmAddXMLSurface, for the surface the program builds from the job's
// points.
int dmAddUserSurface(const wchar_t* name);
// Drops the surface of that name (8-bit text in the ANSI code page) with its
// points, faces, point list, break lines and network. 1 when one was held,
// 0 otherwise.
int dmClearSurface(const char* name);

// The kind of surface held under name, dmSurfaceNone when none.
int dmGetSurfaceKind(const wchar_t* name);
// The number of surfaces held.
int dmGetSurfaceCount();

// Hands the surface a point (id; northing, easting, elevation in job
// units). A point with the same id replaces the one held. 1 done, 0 when
// there is no such surface or a coordinate is not a finite number.
int dmAddSurfacePoint(const wchar_t* name, int id, double northing, double easting, double elevation);
// Hands the surface a triangular face by the ids of its three corners.
// 1 done, 0 when there is no such surface.
int dmAddSurfaceFace(const wchar_t* name, int p1, int p2, int p3);

// A point as dmAddSurfacePoints takes it (job units).
struct dmSurfacePoint {
    int id;
    double northing;
    double easting;
    double elevation;
};
// Hands the surface count points, or count faces as three corner ids each
// (corners holds 3 * count), with one look-up of the name: the same as that
// many dmAddSurfacePoint or dmAddSurfaceFace calls in order. The number
// taken; 0 when there is no such surface or nothing is handed.
int dmAddSurfacePoints(const wchar_t* name, const dmSurfacePoint* points, int count);
int dmAddSurfaceFaces(const wchar_t* name, const int* corners, int count);

// Counts of what the surface holds; -1 when there is no such surface.
int dmGetSurfacePointCount(const wchar_t* name);
int dmGetSurfaceFaceCount(const wchar_t* name);
// The index-th point (in the order first handed) or face. 1 found, 0 when
// there is no such surface or index is out of range (outputs untouched).
int dmGetSurfacePoint(const wchar_t* name, int index, int* id, double* northing, double* easting,
                      double* elevation);
int dmGetSurfaceFace(const wchar_t* name, int index, int* p1, int* p2, int* p3);
// The point of that id. 1 found, 0 otherwise (outputs untouched).
int dmFindSurfacePoint(const wchar_t* name, int id, double* northing, double* easting, double* elevation);

// ---- Settings the library builds and contours its surfaces with.
// The lowest elevation taken is dmUnsetElevation until set: a point without
// an elevation is never taken, whatever the setting, and by default every
// point that has one is (a pit at -137.5 ft or a site at -272 ft is ground
// like any other).
// Contour interval, lowest elevation taken, grid cell size and longest
// triangle side (job units; 0.0 for the side means no limit), and whether a
// grid (1) or a triangle network (0) is built. A new value applies to the
// surfaces built after it. Refused, with the old value kept: what is not a
// finite number, a contour interval of 0 or less, a negative grid size or
// side, and a grid size of 0 while in grid mode.
double dmGetContourInterval();
void dmSetContourInterval(double interval);
double dmGetMinZ();
void dmSetMinZ(double elevation);
double dmGetGridSize();
void dmSetGridSize(double size);
double dmGetMaxside();
void dmSetMaxside(double side);
// mode 0 triangle network, 1 grid (any other value is taken as 1); the mode
// held before. Grid mode is refused while the grid size is not above 0.
int dmSetTinOrTgrid(int mode);
int dmGetTinOrTgrid();

// ---- Before a network is read.

// The program's look at a surface's sources before the surface is read: it
// is called with the name as the caller passed it (8-bit) at the start of
// dmTinNew, dmGetZ, dmGetStats, dmContour, dmVolSurface and dmVolAreaStart
// (once for each name given) and dmWriteDMBfile, before the library's lock
// is taken, so that it may build the surface again through the library's
// own calls. An empty function removes it; dmLoadDm and dmClearManager keep
// it.
using dmBeforeReadHook = std::function<void(const char* name)>;
void dmSetBeforeRead(dmBeforeReadHook hook);

// ---- Building.
// One surface is current: the one a point list or break-line set was last
// started on, or dmTinNew last made current. The calls without a name work
// on it.

// The library keeps no state between runs: loading starts with no surface
// and the default settings. 1 when folder (8-bit) names an existing folder,
// 0 otherwise (the library is emptied all the same).
int dmLoadDm(const char* folder);
// Drops every surface except those read from surface files, which the
// program cannot build again, and leaves no surface current.
void dmClearManager();

// Starts a new point list for the surface (made when not held), dropping
// its former list, break lines and network. 1 done, 0 for an empty name.
int dmAddListStart(const char* name);
// Adds a point to the open list. 0 when no list is open, a coordinate is
// not a finite number, the point has no elevation (dmUnsetElevation) or its
// elevation is below the lowest elevation taken; the last are counted.
int dmAddListPnt(double easting, double northing, double elevation);
// How many points with an elevation the surface's list (and the points
// added to it since) left out for lying below the lowest elevation taken;
// -1 when there is no such surface.
int dmGetPointsBelowMinZ(const char* name);
// A point of a surface's list that shares its plan position with another,
// so that the network has no vertex of its own for it: the surface there
// has the kept point's elevation. Points are counted as the list took them
// (the dmAddListPnt and dmAddPntToSurface calls that returned 1), from 0.
struct dmCoincidentPoint {
    int point;             // the point merged
    int kept;              // the point the surface keeps at that place
    double elevation;      // the merged point's (job units)
    double keptElevation;  // the kept point's (job units)
};
// The surface's merged points, in the order taken: without faces, every
// point after the first at a place; on faces, every point whose elevation
// another point there already gives or no face's corner gives there (a
// wall's top and foot both stand). The count; -1 when there is no such
// surface. A surface read from a surface file has none.
int dmGetCoincidentPoints(const char* name, std::vector<dmCoincidentPoint>& out);
// Closes the list and triangulates it: a constrained Delaunay triangulation
// in plan. The network made from it leaves out triangles with a side longer
// than the maximum side and is resampled to the grid in grid mode, with the
// settings held when it is first asked for. 1 when a list was open.
int dmAddListEnd();
// Makes the current surface's network now; true when it has a triangle.
bool dmCallTri();
// Adds one point to a surface held (easting, northing, elevation), into its
// network too when it has been built. 1 done, 0 when there is no such
// surface or the point is refused as by dmAddListPnt.
int dmAddPntToSurface(const char* name, double easting, double northing, double elevation);

// ---- Where a surface lies.

// Limits the surface to the faces given: afterwards its network holds only
// what lies on them, so no elevation, contour or volume comes from where
// its points triangulate outside them (a courtyard, a notch, the inside of
// a curved corridor). corners holds nine numbers a face: easting, northing
// and elevation of each of its three corners, placed as the surface's
// points were. The outline of the faces becomes edges of the network;
// inside it the points triangulate as they do (or as break lines force
// them). An empty list leaves the surface no network. A surface given no
// faces lies wherever its points triangulate. The faces, and the
// boundaries below, go with a new point list (dmAddListStart). 1 done, 0
// when there is no such surface or corners is not whole faces.
int dmSetSurfaceFaces(const char* name, const std::vector<double>& corners);

// A boundary of a surface: an outer one keeps the surface inside it, a
// void keeps it out, an island inside a void is ground again.
enum dmBoundaryKind { dmBoundaryOuter = 0, dmBoundaryVoid = 1, dmBoundaryIsland = 2 };
// Adds the closed polygon (easting, northing pairs, at least three
// corners) as a boundary of that kind; its sides become edges of the
// network, and their new vertices lie on the surface. 1 done, 0 when there
// is no such surface, the kind is unknown, or the polygon has fewer than
// three corners or a number that is not finite.
int dmAddSurfaceBoundary(const char* name, int kind, const std::vector<double>& plan);

// Starts a set of break lines on the surface, which must be held. The count
// is accepted as callers pass it and not used. 1 done, 0 otherwise.
int dmAddBrkListStart_multiple(const char* name, int count);
// Adds a break-line vertex (easting, northing, elevation); start 1 begins a
// new break line. Returns the start flag for the next vertex: 0 when this
// vertex was taken, so the next continues the line, and 1 when it was not
// (no set open, not a finite number, below the minimum elevation), so the
// line is broken rather than bridged over the missing vertex.
int dmAddBrkListPnt_multiple(int start, double easting, double northing, double elevation, int count);
// Closes the set: every piece of every break line becomes an edge of the
// triangulation (crossing lines meet at a vertex of their own). 1 when a
// set was open.
int dmAddBrkListEnd_multiple();

// ---- Reading back.

// Makes the surface current; non-zero when it has a network.
int dmTinNew(const char* name);
// The current surface's network: pointCount points as easting, northing,
// elevation triples, and the faces as faceListLength integers, each face
// "3 i j k" with the corners counter-clockwise in plan. Empty when there is
// no current surface or network.
void dmGetPoints(int* pointCount, std::vector<double>& points, int* faceListLength, std::vector<int>& faceList);
// One colour index per face of dmGetPoints, in the same order: the hue band
// of the face's mean elevation between the surface's lowest and highest.
void dmGetFaceColorList(int* count, std::vector<int>& colours);

// The current surface's triangle network (never the grid) as its points
// and neighbour rings. x, y, z (easting, northing, elevation) and ringEnds
// hold capacity entries. The points are every point the list took, exactly
// as handed in and in that order, duplicates included; vertices made by
// break lines follow. The ring of point j runs from ringEnds[j - 1] (0 for
// j = 0) to just before ringEnds[j] in ringList; each two consecutive
// neighbours b, c make one triangle j, b, c of the network, and an interior
// ring repeats its first neighbour at its end. Where pruning split a
// point's triangles into separate fans, j itself stands between the fans.
// A duplicate has the ring of the point it repeats. false, with count the
// number of points needed, when they do not fit capacity or there is no
// current network.
bool dmGetPointsCurrentSurface(int capacity, int* count, double* x, double* y, double* z,
                               std::vector<unsigned long>& ringList, unsigned long* ringEnds);

// The elevation of the surface at (easting, northing). 1 with the elevation
// when the position lies on the network (its edge included), 0 otherwise
// (elevation untouched).
int dmGetZ(const char* name, double easting, double northing, double* elevation);

// Statistics of a surface's network. 0 when there is none (outputs
// untouched). Otherwise:
//  minE, minN, minZ, maxE, maxN, maxZ: the extent of its points (distances);
//  points, triangles, breakLines: counts;
//  minSlope, maxSlope: the flattest and steepest triangle's slope from the
//    horizontal (degrees);
//  planArea, surfaceArea: the area covered in plan and on the slopes;
//  volumeAboveLowest, volumeBelowHighest: the volume between the network
//    and its lowest elevation, and between its highest elevation and it;
//  text: a line naming how it was made (at most textSize - 1 bytes);
//  mode: 0 triangle network, 1 grid.
int dmGetStats(const char* name, double* minE, double* minN, double* minZ, double* maxE, double* maxN,
               double* maxZ, unsigned long* points, unsigned long* triangles, unsigned long* breakLines,
               float* minSlope, float* maxSlope, float* planArea, float* surfaceArea, float* volumeAboveLowest,
               float* volumeBelowHighest, char* text, int textSize, unsigned int* mode);

// ---- Contours at every multiple of the contour interval.

// Receives one contour line: its elevation and count points as easting,
// northing, elevation triples (closed lines repeat their first point).
using dmContourSink = std::function<void(double elevation, const double* points, int count)>;
// The receiver of mode 0 contours; an empty one drops them.
void dmSetContourSink(dmContourSink sink);
// The file and formats of mode 1 contours: a line's head (one %f, its
// elevation), its end (no conversion) and each vertex (three %f: easting,
// northing, elevation). Formats with other conversions are refused (0)
// and nothing is written with them. file is not owned; dmLoadDm forgets
// it (its caller may have closed it).
int dmContourDefineDXF(std::FILE* file, const char* head, const char* end, const char* vertex);
// Contours the surface. Mode 0 hands each line to the sink less the origin
// (originE, originN, originZ), in the drawing model's coordinates; mode 1
// writes world coordinates to the file with the defined formats, the
// numbers as "%f" in the C locale. reserved is accepted and not used.
// Levels lie strictly between the network's lowest and highest elevation.
// 1 done, 0 when there is no such network, nothing to write to, a write
// failed, or more than the library draws (100 000 levels, ten million
// pieces of line).
int dmContour(const char* name, int reserved, double originE, double originN, double originZ, int mode);

// ---- Volumes. Results: cut (where the first surface lies above the
// second or the elevation), fill (below), net (cut less fill), mean depth
// (net over the area) and the plan area covered. With a second surface only
// where both have a network. 0 when there is no such network or the area
// covered is empty.

// Why the last volume call of this thread failed (dmVolOk after one that
// did not), so that a failure can be told with its reason.
enum dmVolFailure {
    dmVolOk = 0,
    dmVolNoSurface = 1,     // no surface of that name is held (dmVolFailedName says which)
    dmVolNoNetwork = 2,     // the surface has no triangle
    dmVolNoOverlap = 3,     // the surfaces, or the surface and the boundary, share no area
    dmVolBadElevation = 4,  // the elevation is not a finite number
    dmVolBadBoundary = 5,   // fewer than three corners, or no start
};
int dmGetVolumeFailure();
// The name (as the library keys it, 8-bit) of the surface the last failure
// is about; empty when it is about none.
std::string dmVolFailedName();

// name2 empty or null: against the elevation.
int dmVolSurface(const char* name1, const char* name2, double elevation, double* cut, double* fill, double* net,
                 double* meanDepth, double* area);
// Volume inside a boundary: start, reset, one vertex per corner (northing,
// easting, elevation; at least three; the polygon closes itself; where it
// crosses itself the even-odd rule decides what is inside), end.
int dmVolAreaStart(const char* name1, const char* name2, double elevation);
void dmVolAreaResetVertexList();
void dmVolAreaAddVertex(double northing, double easting, double elevation);
int dmVolAreaEnd(double* cut, double* fill, double* net, double* meanDepth, double* area);

// ---- Surface files.

// Writes the surface's network to path (8-bit) as a surface file holding
// that one surface, named writeName (its own name when empty). The file is
// written beside path and renamed into place, so a failed write leaves any
// earlier file whole. 1 done, 0 otherwise.
int dmWriteDMBfile(const char* name, const char* path, const char* writeName);
// Reads a surface file: every surface in it is held as read from a file
// (replacing one of the same name) and names gets their names in file order.
// A file that is truncated, of another version, damaged or out of bounds is
// refused whole (0, nothing held, names empty).
int dmReadDmb(const char* path, std::vector<std::string>& names);
// The same, each surface held under the name holdAs gives for its name in
// the file (8-bit; an empty answer holds it under its own), so that one
// whose key another surface of the program has can be held apart from it.
// holdAs is called with the library's lock held and must not call the
// library. names gets the names held.
using dmHoldAs = std::function<std::string(const std::string& fileName)>;
int dmReadDmb(const char* path, std::vector<std::string>& names, const dmHoldAs& holdAs);
