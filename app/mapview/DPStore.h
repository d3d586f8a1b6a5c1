// The double-precision store: geometry whose exact coordinates must come back
// (DXF layers the surveyor picks points, lines and arcs from) goes into the
// graphics as floats and, keyed by the item's graphics key, as doubles here.
//
// The store listens to its graphics database: whatever removes an item (these
// functions, a flush of the whole model, a Reset) drops the item's entry, so a
// look-up never answers with the coordinates of an item that is gone.
//
// User-interface thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"

// The database the store works on: the one set by DPSetDatabase, else the
// map view's, else the process-wide default.
nvgraphics::GraphicsDatabase* DPDatabase();
// Binds the store to a database (null: back to the default choice); the
// entries kept for the previous one are dropped.
void DPSetDatabase(nvgraphics::GraphicsDatabase* database);

// segment: a path the graphics layer accepts; "." is the open segment.
// Each returns the new item's key, 0 when nothing was inserted.
nvgraphics::Key DPInsertPolyline(const char* segment, int count, const double* points);
nvgraphics::Key DPInsertInk(const char* segment, double x, double y, double z);
nvgraphics::Key DPInsertMarker(const char* segment, double x, double y, double z);
// Arc through three points (x, y, z each); a null point keeps no doubles.
nvgraphics::Key DPInsertArc(const char* segment, const double* start, const double* middle, const double* end);

// count: the polyline's point count from the graphics; points (3 x count
// doubles) receives the kept coordinates when the key has an entry.
void DPShowPolyline(nvgraphics::Key key, int* count, double* points);
// Outputs untouched when the key has no entry; null outputs are skipped.
void DPShowMarker(nvgraphics::Key key, double* x, double* y, double* z);
void DPShowArc(nvgraphics::Key key, double* start, double* middle, double* end);
inline void DPShowCircularArc(nvgraphics::Key key, double* start, double* middle, double* end)
{
    DPShowArc(key, start, middle, end);
}

bool DPFlushContents(const char* segment, const char* filter);
bool DPDeleteByKey(nvgraphics::Key key);
bool DPDeleteSegment(const char* segment);
// The graphics layer's own key of an item; this layer never renumbers, so
// every key is its own.
nvgraphics::Key DPOriginalKey(nvgraphics::Key key);
void DPReportNoMemory(std::size_t bytes);

// ---- The key table.
struct DPEntry {
    nvgraphics::Key key = nvgraphics::kNoKey;
    DPEntry* next = nullptr;
    std::vector<double> arrays[3];
};

struct DPTable {
    explicit DPTable(int bucketCount);
    ~DPTable();
    DPTable(const DPTable&) = delete;
    DPTable& operator=(const DPTable&) = delete;

    int BucketOf(nvgraphics::Key key) const;
    int bucketCount;
    std::vector<DPEntry*> buckets;
};

// The process-wide table (1000 buckets), made on first use.
DPTable& DPTheTable();
DPTable* DPNewTable(int bucketCount);
// Keeps copies of the arrays under key, replacing an entry the key had.
// False (and reported) when the memory cannot be had.
bool DPAdd(DPTable& table, nvgraphics::Key key, const double* a1, int n1, const double* a2 = nullptr, int n2 = 0,
           const double* a3 = nullptr, int n3 = 0);
DPEntry* DPLookup(DPTable& table, nvgraphics::Key key);
void DPRemove(DPTable& table, nvgraphics::Key key);
void DPFreeEntry(DPEntry* entry);
// Entries in the table (for tests and tracing).
std::size_t DPEntryCount(const DPTable& table);
