// The double-precision store: exact coordinates kept beside float graphics,
// keyed by item, and dropped whenever the item leaves the graphics.
#include <gtest/gtest.h>

#include <limits>

#include "app/mapview/DPStore.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

// Runs each test against its own database with /layers/dxf left open, so "." in the tests means
// that segment until a test closes it.
struct DoublePrecision : ::testing::Test {
    DoublePrecision()
    {
        // The store is pointed at the database before anything is inserted, since the DPInsert
        // calls take no database argument.
        DPSetDatabase(&db);
        layer = db.OpenSegment("/layers/dxf");
    }
    // The body runs before the members are destroyed, so the store lets go of db while it is still
    // alive.
    ~DoublePrecision() override { DPSetDatabase(nullptr); }
    nvgraphics::GraphicsDatabase db;
    nvgraphics::Key layer = nvgraphics::kNoKey;
};

}  // namespace

TEST(DPTableKeys, BucketsTakeTheAbsoluteKeyAndASecondAddReplaces)
{
    DPTable table(1000);
    // With 1000 buckets, 1234 leaves 234, and -1234 lands in the same bucket through its absolute
    // value.
    EXPECT_EQ(table.BucketOf(1234), 234);
    EXPECT_EQ(table.BucketOf(-1234), 234);
    // The smallest signed key has no positive counterpart, so simply negating it would overflow;
    // the bucket index must still not be negative.
    EXPECT_GE(table.BucketOf(std::numeric_limits<nvgraphics::Key>::min()), 0);
    const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    ASSERT_TRUE(DPAdd(table, 1234, a, 3));
    // Both keys share bucket 234, so this entry can only stay apart from the first if the signed
    // key itself is compared.
    ASSERT_TRUE(DPAdd(table, -1234, b, 3));
    // A key given to a new item answers with the new item's coordinates.
    const double c[3] = {7, 8, 9};
    ASSERT_TRUE(DPAdd(table, 1234, c, 3));
    // Three adds leave two entries: the third took the place of the first, not of its neighbour in
    // the bucket.
    EXPECT_EQ(DPEntryCount(table), 2u);
    ASSERT_NE(DPLookup(table, 1234), nullptr);
    EXPECT_EQ(DPLookup(table, 1234)->arrays[0], (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(DPLookup(table, -1234)->arrays[0], (std::vector<double>{4, 5, 6}));
    DPRemove(table, 1234);
    EXPECT_EQ(DPLookup(table, 1234), nullptr);
    EXPECT_NE(DPLookup(table, -1234), nullptr);
}

TEST_F(DoublePrecision, KeepsTheDoublesTheFloatsLose)
{
    // Near 4 100 000 neighbouring floats lie 0.25 apart, so the northing 4100000.456 becomes
    // 4100000.5 as a float.
    const double line[6] = {500000.123, 4100000.456, 12.3456, 500010.987, 4100020.654, 13.0};
    const nvgraphics::Key polyline = DPInsertPolyline(".", 2, line);
    ASSERT_NE(polyline, nvgraphics::kNoKey);
    EXPECT_EQ(db.KeyType(polyline), "polyline");
    double back[6] = {};
    int count = 0;
    DPShowPolyline(polyline, &count, back);
    EXPECT_EQ(count, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], line[i]) << i;
    // The graphics hold floats: millimetres are gone at 4 000 km.
    EXPECT_NE(static_cast<double>(db.FindGeometry(polyline)->points[0].y), line[1]);
    // Cleared so that the 2 must come from the second call, where a null array asks for the count
    // alone.
    count = 0;
    DPShowPolyline(polyline, &count, nullptr);
    EXPECT_EQ(count, 2);

    const nvgraphics::Key marker = DPInsertMarker(".", 1.000000001, 2.000000002, 3.000000003);
    double x = 0, y = 0, z = 0;
    // Each output pointer is optional: y is not passed and keeps its 0.
    DPShowMarker(marker, &x, nullptr, &z);
    EXPECT_EQ(x, 1.000000001);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 3.000000003);
    // For a key without an entry the output is left untouched, so callers must set a starting
    // value themselves.
    double ux = -1;
    DPShowMarker(-999999, &ux, nullptr, nullptr);
    EXPECT_EQ(ux, -1);

    const double s[3] = {0, 0, 0}, m[3] = {1.0000001, 1, 0}, e[3] = {2, 0, 0};
    const nvgraphics::Key arc = DPInsertArc(".", s, m, nullptr);
    EXPECT_EQ(db.KeyType(arc), "circular arc");
    double os[3] = {9, 9, 9}, om[3] = {9, 9, 9}, oe[3] = {9, 9, 9};
    DPShowArc(arc, os, om, oe);
    EXPECT_EQ(om[0], 1.0000001);
    EXPECT_EQ(oe[0], 9);  // no end point was kept
    (void)e;
}

TEST_F(DoublePrecision, InkGrowsOneEntryFromItsFirstPoint)
{
    // No key is passed between the calls; later ink points join the polyline begun by the first,
    // which is why all three return one key.
    const nvgraphics::Key a = DPInsertInk(".", 1.5, 2.5, 3.5);
    const nvgraphics::Key b = DPInsertInk(".", 4.5, 5.5, 6.5);
    const nvgraphics::Key c = DPInsertInk(".", 7.5, 8.5, 9.5);
    ASSERT_NE(a, nvgraphics::kNoKey);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    double back[9] = {};
    int count = 0;
    DPShowPolyline(a, &count, back);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(back[0], 1.5);
    // Points lie as x, y, z triples, so index 8 is the z of the third point.
    EXPECT_EQ(back[8], 9.5);
}

TEST_F(DoublePrecision, EveryRemovalDropsItsEntries)
{
    const double p[3] = {1, 2, 3};
    const nvgraphics::Key own = DPInsertMarker(".", 1, 2, 3);
    const nvgraphics::Key child = db.OpenSegment("child");
    const nvgraphics::Key inChild = DPInsertMarker(".", 4, 5, 6);
    const nvgraphics::Key deep = db.OpenSegment("deeper");
    const nvgraphics::Key inDeep = DPInsertPolyline(".", 1, p);
    // Two closes climb from "deeper" through "child" back to /layers/dxf, which the "." of the
    // flush below then names.
    db.CloseSegment();
    db.CloseSegment();
    ASSERT_EQ(DPEntryCount(DPTheTable()), 3u);

    // "geometry" takes the segment's own items only.
    ASSERT_TRUE(DPFlushContents(".", "geometry"));
    EXPECT_EQ(DPLookup(DPTheTable(), own), nullptr);
    EXPECT_NE(DPLookup(DPTheTable(), inChild), nullptr);

    // A segment deleted by key takes every entry at any depth below it.
    ASSERT_TRUE(DPDeleteByKey(child));
    // Two entries were left after the flush, one in child and one in deeper; both go.
    EXPECT_EQ(DPEntryCount(DPTheTable()), 0u);
    EXPECT_FALSE(db.IsValidKey(deep));
    (void)inDeep;

    // Removal outside the store (a flush of the whole model, a delete of
    // one item) drops entries too.
    const nvgraphics::Key again = DPInsertMarker(".", 7, 8, 9);
    const nvgraphics::Key kept = DPInsertMarker(".", 1, 1, 1);
    db.CloseSegment();
    // This calls the database directly, so the entry goes only if the store learns of deletions
    // made there.
    ASSERT_TRUE(db.DeleteByKey(again));
    EXPECT_EQ(DPLookup(DPTheTable(), again), nullptr);
    ASSERT_TRUE(db.FlushContents(db.KeyByPath("/layers"), "everything"));
    EXPECT_EQ(DPLookup(DPTheTable(), kept), nullptr);
    double x = -1;
    DPShowMarker(kept, &x, nullptr, nullptr);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(DPEntryCount(DPTheTable()), 0u);
}

TEST_F(DoublePrecision, DeletingANamedSegmentPurgesIt)
{
    // With the fixture's segment closed nothing is open, so the insert has to reach its segment by
    // the full path.
    db.CloseSegment();
    const double p[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_NE(DPInsertPolyline("/layers/dxf/roads", 2, p), nvgraphics::kNoKey);
    EXPECT_EQ(db.OpenKey(), nvgraphics::kNoKey);  // the stack is as it was
    ASSERT_TRUE(DPDeleteSegment("/layers/dxf/roads"));
    EXPECT_EQ(DPEntryCount(DPTheTable()), 0u);
    EXPECT_FALSE(DPDeleteSegment("/layers/none"));
}

TEST_F(DoublePrecision, ANewDatabaseStartsEmptyAndADestroyedOneLeavesNothing)
{
    DPInsertMarker(".", 1, 2, 3);
    {
        nvgraphics::GraphicsDatabase other;
        DPSetDatabase(&other);
        // The marker put into db does not count here: changing database empties the table.
        EXPECT_EQ(DPEntryCount(DPTheTable()), 0u);
        other.OpenSegment("/x");
        DPInsertMarker(".", 1, 2, 3);
        EXPECT_EQ(DPEntryCount(DPTheTable()), 1u);
    }
    // The other database went out of scope with its marker and segment still in place, so its
    // destruction alone must clear the entry.
    EXPECT_EQ(DPEntryCount(DPTheTable()), 0u);
    EXPECT_NE(DPDatabase(), nullptr);
}

TEST_F(DoublePrecision, NoMemoryIsReportedThroughTheErrorHandler)
{
    nvgraphics::Error seen;
    db.SetErrorHandler([&](const nvgraphics::Error& e) { seen = e; });
    // The report is called directly, so no allocation has to fail; the size passed returns in the
    // second message line.
    DPReportNoMemory(4096);
    EXPECT_EQ(seen.category, 2);
    EXPECT_EQ(seen.specific, 6);
    EXPECT_EQ(seen.severity, 3);
    // Asserted rather than expected, because the indexing below needs both lines to exist.
    ASSERT_EQ(seen.messageLines.size(), 2u);
    EXPECT_EQ(seen.messageLines[0], "Memory allocation failed in double precision module. ");
    EXPECT_EQ(seen.messageLines[1], "Requested memory size: 4096 bytes.");
    ASSERT_EQ(seen.stackLines.size(), 1u);
    EXPECT_EQ(seen.stackLines[0], "double precision module.");
}
