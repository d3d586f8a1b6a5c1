// The surface library's registry of named surfaces: a surface read from the
// job file or built from the job's points is held under its library name
// with the points and faces the program hands it, until it is cleared.
//
// A surface is known by its name with every "." and every blank removed;
// the library removes them itself too, so "North Pad 2.5" and "NorthPad25"
// name the same surface. An empty library name is refused. Calls may come
// from any thread.
#pragma once

// How a surface came to the library.
enum dmSurfaceKind {
    dmSurfaceNone = 0,  // no surface of that name
    dmSurfaceXML = 1,   // read from the job file
    dmSurfaceUser = 2,  // built from the job's points
};

// Holds a new, empty surface read from the job file under name (wide text).
// A surface already held under that name is replaced. 1 done, 0 refused.
int dmAddXMLSurface(const wchar_t* name);
// As dmAddXMLSurface, for the surface the program builds from the job's
// points.
int dmAddUserSurface(const wchar_t* name);
// Drops the surface of that name (8-bit text in the ANSI code page) with its
// points and faces. 1 when one was held, 0 otherwise.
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

// Settings the library builds and contours its surfaces with: contour
// interval, lowest elevation taken, grid cell size and longest triangle
// side (job units; 0.0 for the cell size and side means no limit), and
// whether a grid (1) or a triangle network (0) is built. Values are kept
// as given; what is not a finite number is refused and the old value kept.
double dmGetContourInterval();
void dmSetContourInterval(double interval);
double dmGetMinZ();
void dmSetMinZ(double elevation);
double dmGetGridSize();
void dmSetGridSize(double size);
double dmGetMaxside();
void dmSetMaxside(double side);
// mode 0 triangle network, 1 grid (any other value is taken as 1); the
// mode held before.
int dmSetTinOrTgrid(int mode);
int dmGetTinOrTgrid();
