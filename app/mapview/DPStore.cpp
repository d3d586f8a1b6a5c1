/*
 * Keeps exact doubles beside a graphics database that holds floats: an insert narrows the
 * coordinates for the graphics and files the originals in a hash table under the returned key.
 * Inserts, look-ups and deletions go through Listened, which picks the current database and, when
 * it has changed, moves the removal listener and empties the table. Entries leave through that
 * listener or are removed ahead of a flush or deletion. The bindings and the table are
 * process-wide and unlocked, so calls must stay on one thread.
 */
#include "app/mapview/DPStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"

namespace {

constexpr int kBuckets = 1000;

// Null means no explicit binding, and DPDatabase then chooses.
nvgraphics::GraphicsDatabase* g_bound = nullptr;
// The database the listener is attached to. It can lag behind DPDatabase's answer, for instance
// after the map view gets another model, until the next Listened call. g_listener has a meaning
// only while this is set.
nvgraphics::GraphicsDatabase* g_listened = nullptr;
int g_listener = 0;

void DropAll(DPTable& table)
{
    // head is a reference to the bucket slot, so each slot ends up null and the table can be used
    // again.
    for (DPEntry*& head : table.buckets) {
        while (head) {
            DPEntry* next = head->next;
            DPFreeEntry(head);
            head = next;
        }
    }
}

// Follows removals in the database the store works on; a switch to another
// database drops what was kept for the old one.
nvgraphics::GraphicsDatabase* Listened()
{
    nvgraphics::GraphicsDatabase* db = DPDatabase();
    if (db == g_listened)
        return db;
    if (g_listened)
        g_listened->RemoveRemovalListener(g_listener);
    // A key means something only within its own database; kept entries could otherwise answer for
    // unrelated items of the new one.
    DropAll(DPTheTable());
    g_listened = db;
    // The lambda keeps its own db, so that it can tell below whether the globals still refer to
    // the database that is calling.
    g_listener = db->AddRemovalListener([db](nvgraphics::Key key) {
        if (key != nvgraphics::kNoKey) {
            DPRemove(DPTheTable(), key);
            return;
        }
        // The database is going away.
        DropAll(DPTheTable());
        // Forgetting the pointer keeps the next Listened call from removing a listener on a
        // database that no longer exists.
        if (g_listened == db)
            g_listened = nullptr;
        if (g_bound == db)
            g_bound = nullptr;
    });
    return db;
}

// Runs insert with `segment` open: "." (or nothing) is the open segment,
// any other path is opened around the call.
template <class Insert>
nvgraphics::Key InSegment(nvgraphics::GraphicsDatabase& db, const char* segment, Insert insert)
{
    const std::string path = segment ? segment : ".";
    if (path == "." || path.empty())
        return insert();
    // When the segment cannot be opened, insert does not run and there is nothing to close.
    if (db.OpenSegment(path) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = insert();
    // Closed before returning, so the caller finds the same segment open as before.
    db.CloseSegment();
    return key;
}

// Finds the key without opening anything; "." and an empty path follow the same rule as in
// InSegment.
nvgraphics::Key SegmentKey(nvgraphics::GraphicsDatabase& db, const char* segment)
{
    const std::string path = segment ? segment : ".";
    if (path == "." || path.empty())
        return db.OpenKey();
    return db.KeyByPath(path);
}

float Narrow(double v) { return static_cast<float>(v); }

// A null point becomes a default Point3 in the graphics.
nvgraphics::Point3 NarrowPoint(const double* p)
{
    return p ? nvgraphics::Point3{Narrow(p[0]), Narrow(p[1]), Narrow(p[2])} : nvgraphics::Point3{};
}

// Removes the entries of everything in a segment and below it. Removal
// through the database drops them as well; this covers the store's own
// order of work when a segment is emptied item by item.
void Purge(nvgraphics::GraphicsDatabase& db, nvgraphics::Key segment)
{
    // An explicit stack replaces recursion, so deep segment trees cost no call depth. Only table
    // entries go here; it must run while the items still exist, because the searches find nothing
    // once they are deleted.
    std::vector<nvgraphics::Key> pending{segment};
    while (!pending.empty()) {
        const nvgraphics::Key key = pending.back();
        pending.pop_back();
        for (nvgraphics::Key child : db.SearchSubsegments(key, "*"))
            pending.push_back(child);
        for (const nvgraphics::FoundItem& item : db.SearchContents(key, "geometry"))
            DPRemove(DPTheTable(), DPOriginalKey(item.key));
    }
}

}  // namespace

nvgraphics::GraphicsDatabase* DPDatabase()
{
    if (g_bound)
        return g_bound;
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()))
        if (NDCView* view = app->GetNDCView(); view && view->GetModel())
            return view->GetModel();
    return &nvgraphics::GraphicsDatabase::Default();
}

void DPSetDatabase(nvgraphics::GraphicsDatabase* database)
{
    g_bound = database;
    // Called at once, so entries of the previous database go now and not at the next insert.
    Listened();
}

// bucketCount is declared before buckets and so is set first, which lets it size the vector. A
// count of zero or less becomes 1, which keeps the modulo in BucketOf from dividing by zero.
DPTable::DPTable(int count) : bucketCount(count > 0 ? count : 1), buckets(static_cast<std::size_t>(bucketCount)) {}

DPTable::~DPTable() { DropAll(*this); }

int DPTable::BucketOf(nvgraphics::Key key) const
{
    // Through 64 bits, so the most negative key has an absolute value too.
    return static_cast<int>(std::llabs(static_cast<long long>(key)) % bucketCount);
}

DPTable& DPTheTable()
{
    // Never freed: entries may be looked up until the process ends.
    static DPTable* table = DPNewTable(kBuckets);
    return *table;
}

DPTable* DPNewTable(int bucketCount) { return new DPTable(bucketCount); }

void DPFreeEntry(DPEntry* entry) { delete entry; }

DPEntry* DPLookup(DPTable& table, nvgraphics::Key key)
{
    for (DPEntry* e = table.buckets[static_cast<std::size_t>(table.BucketOf(key))]; e; e = e->next)
        if (e->key == key)
            return e;
    return nullptr;
}

void DPRemove(DPTable& table, nvgraphics::Key key)
{
    // link is the address of the pointer that leads to the current entry, whether bucket head or
    // next field, so removing the first entry needs no special case. After a removal it already
    // leads to the successor and is not advanced. An unknown key changes nothing.
    DPEntry** link = &table.buckets[static_cast<std::size_t>(table.BucketOf(key))];
    while (*link) {
        DPEntry* e = *link;
        if (e->key == key) {
            *link = e->next;
            DPFreeEntry(e);
        } else {
            link = &e->next;
        }
    }
}

bool DPAdd(DPTable& table, nvgraphics::Key key, const double* a1, int n1, const double* a2, int n2, const double* a3,
           int n3)
{
    const double* arrays[3] = {a1, a2, a3};
    const int counts[3] = {n1, n2, n3};
    // Tracks the size of the allocation being tried, for the report in the catch block; a polyline
    // of 3 points sets it to 9 doubles, or 72 bytes.
    std::size_t bytes = sizeof(DPEntry);
    DPEntry* entry = nullptr;
    try {
        // The unique_ptr owns the entry until all arrays are copied. If a copy fails, the entry is
        // freed and the table stays as it was.
        auto fresh = std::make_unique<DPEntry>();
        fresh->key = key;
        for (int i = 0; i < 3; ++i) {
            if (arrays[i] && counts[i] > 0) {
                bytes = static_cast<std::size_t>(counts[i]) * sizeof(double);
                fresh->arrays[i].assign(arrays[i], arrays[i] + counts[i]);
            }
        }
        entry = fresh.release();
    } catch (const std::bad_alloc&) {
        DPReportNoMemory(bytes);
        return false;
    }
    // An entry of the same key is replaced: the key now belongs to this item.
    DPEntry** link = &table.buckets[static_cast<std::size_t>(table.BucketOf(key))];
    // A match is swapped in at the same place in the chain. Without one, link ends on the null at
    // the tail and the entry is appended there.
    for (; *link; link = &(*link)->next) {
        if ((*link)->key == key) {
            entry->next = (*link)->next;
            DPFreeEntry(*link);
            *link = entry;
            return true;
        }
    }
    *link = entry;
    return true;
}

std::size_t DPEntryCount(const DPTable& table)
{
    std::size_t n = 0;
    for (const DPEntry* head : table.buckets)
        for (const DPEntry* e = head; e; e = e->next)
            ++n;
    return n;
}

void DPReportNoMemory(std::size_t bytes)
{
    char size[80];
    std::snprintf(size, sizeof size, "Requested memory size: %zu bytes.", bytes);
    nvgraphics::Error error;
    error.code = nvgraphics::ErrorCode::BadOptions;
    error.category = 2;
    error.specific = 6;
    error.severity = 3;
    error.messageLines = {"Memory allocation failed in double precision module. ", size};
    error.stackLines = {"double precision module."};
    error.message = error.messageLines[0] + error.messageLines[1];
    // Uses DPDatabase and not Listened, so reporting an error never moves the listener or empties
    // the table.
    DPDatabase()->ReportError(std::move(error));
}

nvgraphics::Key DPOriginalKey(nvgraphics::Key key) { return key; }

nvgraphics::Key DPInsertPolyline(const char* segment, int count, const double* points)
{
    if (count <= 0 || !points)
        return nvgraphics::kNoKey;
    nvgraphics::GraphicsDatabase& db = *Listened();
    std::vector<nvgraphics::Point3> narrow;
    narrow.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        narrow.push_back(NarrowPoint(points + 3 * i));
    const nvgraphics::Key key = InSegment(db, segment, [&] { return db.InsertPolyline(narrow); });
    // If the doubles cannot be kept, the item is taken out of the graphics again, so a returned
    // key has its exact coordinates.
    if (key != nvgraphics::kNoKey && !DPAdd(DPTheTable(), DPOriginalKey(key), points, 3 * count)) {
        db.DeleteByKey(key);
        return nvgraphics::kNoKey;
    }
    return key;
}

nvgraphics::Key DPInsertInk(const char* segment, double x, double y, double z)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    // The doubles kept are the caller's; the graphics get them narrowed.
    const nvgraphics::Key key =
        InSegment(db, segment, [&] { return db.InsertInk(Narrow(x), Narrow(y), Narrow(z)); });
    if (key == nvgraphics::kNoKey)
        return key;
    const nvgraphics::Key original = DPOriginalKey(key);
    const double p[3] = {x, y, z};
    // Ink grows point by point: when the database returns a key that already has an entry, the
    // point is appended. A second point under the same key makes 6 doubles.
    if (DPEntry* e = DPLookup(DPTheTable(), original)) {
        try {
            e->arrays[0].insert(e->arrays[0].end(), p, p + 3);
        } catch (const std::bad_alloc&) {
            DPReportNoMemory((e->arrays[0].size() + 3) * sizeof(double));
        }
        return key;
    }
    DPAdd(DPTheTable(), original, p, 3);
    return key;
}

nvgraphics::Key DPInsertMarker(const char* segment, double x, double y, double z)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    const nvgraphics::Key key =
        InSegment(db, segment, [&] { return db.InsertMarker(Narrow(x), Narrow(y), Narrow(z)); });
    const double p[3] = {x, y, z};
    if (key != nvgraphics::kNoKey && !DPAdd(DPTheTable(), DPOriginalKey(key), p, 3)) {
        db.DeleteByKey(key);
        return nvgraphics::kNoKey;
    }
    return key;
}

nvgraphics::Key DPInsertArc(const char* segment, const double* start, const double* middle, const double* end)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    const nvgraphics::Key key = InSegment(db, segment, [&] {
        return db.InsertCircularArc(NarrowPoint(start), NarrowPoint(middle), NarrowPoint(end));
    });
    // A null point is stored with a count of 0, leaving its array empty; DPShowArc then leaves the
    // matching output alone.
    if (key != nvgraphics::kNoKey &&
        !DPAdd(DPTheTable(), DPOriginalKey(key), start, start ? 3 : 0, middle, middle ? 3 : 0, end, end ? 3 : 0)) {
        db.DeleteByKey(key);
        return nvgraphics::kNoKey;
    }
    return key;
}

// The count comes from the graphics and the coordinates from the table. A caller can ask for the
// count first with null points, and must then provide room for all doubles kept under the key.
void DPShowPolyline(nvgraphics::Key key, int* count, double* points)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    const nvgraphics::Key original = DPOriginalKey(key);
    if (count)
        *count = db.PolylineCount(original);
    if (!points)
        return;
    if (const DPEntry* e = DPLookup(DPTheTable(), original))
        std::copy(e->arrays[0].begin(), e->arrays[0].end(), points);
}

void DPShowMarker(nvgraphics::Key key, double* x, double* y, double* z)
{
    // Called for its effect alone: if the database has changed, the old entries are dropped before
    // the look-up.
    Listened();
    const DPEntry* e = DPLookup(DPTheTable(), DPOriginalKey(key));
    if (!e || e->arrays[0].size() < 3)
        return;
    if (x)
        *x = e->arrays[0][0];
    if (y)
        *y = e->arrays[0][1];
    if (z)
        *z = e->arrays[0][2];
}

void DPShowArc(nvgraphics::Key key, double* start, double* middle, double* end)
{
    Listened();
    const DPEntry* e = DPLookup(DPTheTable(), DPOriginalKey(key));
    if (!e)
        return;
    double* out[3] = {start, middle, end};
    // Each point is handled by itself, so an arc stored without its middle still returns start and
    // end.
    for (int i = 0; i < 3; ++i)
        if (out[i] && e->arrays[i].size() >= 3)
            std::copy(e->arrays[i].begin(), e->arrays[i].begin() + 3, out[i]);
}

bool DPFlushContents(const char* segment, const char* filter)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    const nvgraphics::Key key = SegmentKey(db, segment);
    if (key == nvgraphics::kNoKey)
        return false;
    const std::string what = filter ? filter : "";
    // The flush filter's "subsegments" is the search filter's "segments".
    std::string search;
    // Builds the search filter item by item: "subsegments,attributes,geometry" becomes
    // "segments,geometry". Attributes are left out, as they have no entries in the table.
    for (std::string_view rest = what; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        std::string item(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.find("attributes") != std::string::npos)
            continue;
        if (item.find("subsegments") != std::string::npos)
            item = "segments";
        search += (search.empty() ? "" : ",") + item;
    }
    // An empty filter or one with attributes alone leaves the table untouched, but the flush below
    // still runs.
    if (!search.empty()) {
        for (const nvgraphics::FoundItem& item : db.SearchContents(key, search)) {
            if (item.type == "segment")
                Purge(db, item.key);
            else
                DPRemove(DPTheTable(), DPOriginalKey(item.key));
        }
    }
    // The flush comes after the table work, because the searches need the items in place. It gets
    // the filter as the caller gave it.
    return db.FlushContents(key, what);
}

bool DPDeleteByKey(nvgraphics::Key key)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    const nvgraphics::Key original = DPOriginalKey(key);
    // A segment key has no coordinates of its own; the entries of the items below it are dropped
    // instead.
    if (db.KeyType(original) == "segment")
        Purge(db, original);
    else
        DPRemove(DPTheTable(), original);
    return db.DeleteByKey(original);
}

bool DPDeleteSegment(const char* segment)
{
    nvgraphics::GraphicsDatabase& db = *Listened();
    const nvgraphics::Key key = SegmentKey(db, segment);
    if (key == nvgraphics::kNoKey)
        return false;
    // The entries go first, while the segment can still be searched.
    Purge(db, key);
    return db.DeleteByKey(key);
}
