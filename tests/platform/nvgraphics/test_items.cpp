// Geometry items: keys, kinds, ink lines, searches and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"

using nvgraphics::FoundItem;
using nvgraphics::GraphicsDatabase;
using nvgraphics::Key;
using nvgraphics::kNoKey;
using nvgraphics::Point3;

TEST(Items, EveryInsertHasItsOwnKeyAndType)
{
    GraphicsDatabase db;
    const Key seg = db.OpenSegment("/scene");
    // Three bytes for each of 2 x 2 pixels, 12 in all, which is the size the rgb image below must
    // have.
    const std::vector<std::uint8_t> rgb(2 * 2 * 3, 128);
    struct Case {
        Key key;
        const char* type;
    };
    // A braced list is evaluated from left to right, so the items are inserted in the order
    // written. The checks after the loop pick cases by position (0 marker, 1 polyline, 2 text), so
    // a new case belongs at the end.
    const Case cases[] = {
        {db.InsertMarker(1, 2, 3), "marker"},
        {db.InsertPolyline({{0, 0, 0}, {1, 1, 0}}), "polyline"},
        {db.InsertText(0, 0, 0, "P100"), "text"},
        {db.InsertImage(0, 0, 0, "rgb", 2, 2, rgb), "image"},
        {db.InsertCircle({0, 0, 0}, {1, 1, 0}, {2, 0, 0}), "circle"},
        {db.InsertCircularArc({0, 0, 0}, {1, 1, 0}, {2, 0, 0}), "circular arc"},
        {db.InsertShell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {3, 0, 1, 2}), "shell"},
        {db.InsertMesh(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), "mesh"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.key, kNoKey) << c.type;
        // Keys of geometry items are negative, which the loop checks for every kind of insert.
        EXPECT_LT(c.key, 0);
        EXPECT_NE(c.key, seg);
        EXPECT_EQ(db.KeyType(c.key), c.type);
        EXPECT_EQ(db.OwnerOf(c.key), seg);
    }
    EXPECT_EQ(db.KeyType(seg), "segment");
    EXPECT_EQ(db.KeyType(12345), "");
    EXPECT_EQ(db.PolylineCount(cases[1].key), 2);
    // A marker has a point of its own but is no polyline, so its count is 0 and not 1.
    EXPECT_EQ(db.PolylineCount(cases[0].key), 0);
    EXPECT_EQ(db.FindGeometry(cases[2].key)->text(), "P100");
}

TEST(Items, ShapesWhoseCountsDoNotFitAreRefused)
{
    GraphicsDatabase db;
    db.OpenSegment("/s");
    // A 2 x 2 rgb image needs 12 bytes; 11 is one short.
    EXPECT_EQ(db.InsertImage(0, 0, 0, "rgb", 2, 2, std::vector<std::uint8_t>(11)), kNoKey);
    // Three bytes would fit a single rgb pixel, so it is the format name that is refused.
    EXPECT_EQ(db.InsertImage(0, 0, 0, "jpeg", 1, 1, std::vector<std::uint8_t>(3)), kNoKey);
    // The face list is a corner count followed by that many point numbers. Here the count fits,
    // but corner 5 lies beyond points 0 to 2.
    EXPECT_EQ(db.InsertShell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {3, 0, 1, 5}), kNoKey);
    // The count promises four corners and only three follow.
    EXPECT_EQ(db.InsertShell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {4, 0, 1, 2}), kNoKey);
    // A 2 by 3 mesh needs six points and gets four.
    EXPECT_EQ(db.InsertMesh(2, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), kNoKey);
    EXPECT_TRUE(db.GeometryOf(db.OpenKey()).empty());
}

TEST(Items, InkExtendsOneLineUntilSomethingElseIsInserted)
{
    GraphicsDatabase db;
    const Key seg = db.OpenSegment("/s");
    const Key a = db.InsertInk(0, 0, 0);
    EXPECT_EQ(db.InsertInk(1, 0, 0), a);
    EXPECT_EQ(db.InsertInk(2, 0, 0), a);
    EXPECT_EQ(db.PolylineCount(a), 3);
    // Any other insert into the segment ends the line being drawn, so the next ink point starts a
    // new one under a new key. RestartInk below does the same without inserting anything.
    db.InsertMarker(5, 5, 5);
    const Key b = db.InsertInk(3, 0, 0);
    EXPECT_NE(b, a);
    ASSERT_TRUE(db.RestartInk());
    const Key c = db.InsertInk(4, 0, 0);
    EXPECT_NE(c, b);
    // Each segment has its own ink line.
    db.OpenSegment("other");
    const Key d = db.InsertInk(0, 0, 0);
    db.CloseSegment();
    // Drawing in the subsegment did not end this segment's line: the point is added to c, although
    // another ink line was begun in between.
    EXPECT_EQ(db.InsertInk(5, 0, 0), c);
    EXPECT_NE(d, c);
    // The four are the line a, the marker, and the lines b and c. The line d belongs to the
    // subsegment and is not counted.
    EXPECT_EQ(db.GeometryOf(seg).size(), 4u);
}

TEST(Items, SearchesFilterByKindAndNamePattern)
{
    GraphicsDatabase db;
    const Key seg = db.OpenSegment("/s");
    const Key m = db.InsertMarker(0, 0, 0);
    const Key l = db.InsertPolyline({{0, 0, 0}, {1, 0, 0}});
    const Key roads = db.OpenSegment("Roads");
    db.CloseSegment();
    const Key rails = db.OpenSegment("rails");
    db.CloseSegment();
    const Key anon = db.OpenSegment("");
    db.CloseSegment();
    EXPECT_EQ(db.SearchContents(seg, "everything"),
              (std::vector<FoundItem>{{m, "marker"}, {l, "polyline"}, {roads, "segment"}, {rails, "segment"},
                                      {anon, "segment"}}));
    EXPECT_EQ(db.SearchContents(seg, "markers"), (std::vector<FoundItem>{{m, "marker"}}));
    EXPECT_EQ(db.SearchContents(seg, "geometry").size(), 2u);
    // An unknown kind gives an empty list, just as a search without hits would; LastError is what
    // tells the two apart.
    EXPECT_TRUE(db.SearchContents(seg, "teapots").empty());
    EXPECT_EQ(db.LastError().code, nvgraphics::ErrorCode::BadOptions);
    // Matching ignores case, since the lower-case pattern finds Roads as well as rails, and the
    // hits come in the order the segments were made.
    EXPECT_EQ(db.SearchSubsegments(seg, "r*"), (std::vector<Key>{roads, rails}));
    EXPECT_EQ(db.SearchSubsegments(seg, "?ails"), (std::vector<Key>{rails}));
    EXPECT_EQ(db.SearchSubsegments(seg, "*").size(), 3u);
}

TEST(Items, RemovalsAreHeardHoweverTheyHappen)
{
    // Declared before the database, and so destroyed after it, because the listener writes here
    // while the database is being destroyed.
    std::vector<Key> heard;
    auto db = std::make_unique<GraphicsDatabase>();
    db->AddRemovalListener([&](Key k) { heard.push_back(k); });
    const Key seg = db->OpenSegment("/s");
    const Key a = db->InsertMarker(0, 0, 0);
    const Key b = db->InsertMarker(1, 0, 0);
    const Key child = db->OpenSegment("c");
    const Key c = db->InsertMarker(2, 0, 0);
    db->CloseSegment();
    db->CloseSegment();

    ASSERT_TRUE(db->DeleteByKey(a));
    EXPECT_EQ(heard, (std::vector<Key>{a}));
    EXPECT_EQ(db->KeyType(a), "");
    EXPECT_FALSE(db->DeleteByKey(a));
    heard.clear();
    // Flushing geometry takes just the segment's own items: the marker c inside the child is not
    // reported, and the child stays valid.
    ASSERT_TRUE(db->FlushContents(seg, "geometry"));
    EXPECT_EQ(heard, (std::vector<Key>{b}));
    EXPECT_TRUE(db->IsValidKey(child));
    heard.clear();
    ASSERT_TRUE(db->FlushContents(seg, "everything"));
    // Contents are reported before the segment that held them, so a listener hears of c before
    // child.
    EXPECT_EQ(heard, (std::vector<Key>{c, child}));
    heard.clear();
    db.reset();
    // Destroying the database is heard as well, and kNoKey comes last, after any real keys. The
    // check for an empty list must stop the test first, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), kNoKey);
}

// A job's markers go one by one when its points are dropped, from either
// end or from the middle; whatever is left keeps its place in the drawing
// order and is still found by key, also after a flush of some kinds.
TEST(Items, MarkersRemovedInAnyOrderLeaveTheRestFoundAndInOrder)
{
    GraphicsDatabase db;
    const Key seg = db.OpenSegment("/points");
    std::vector<Key> keys;
    // Items 9, 19 and so on to 59 are texts, which makes 54 markers and 6 texts mixed in one
    // drawing order.
    for (int i = 0; i < 60; ++i)
        keys.push_back(i % 10 == 9 ? db.InsertText(float(i), 0, 0, "t") : db.InsertMarker(float(i), 0, 0));
    db.CloseSegment();

    std::vector<Key> gone;
    for (int i = 0; i < 5; ++i) gone.push_back(keys[static_cast<std::size_t>(i)]);        // first to last
    for (int i = 59; i > 54; --i) gone.push_back(keys[static_cast<std::size_t>(i)]);      // last to first
    for (int i : {30, 17, 42, 31}) gone.push_back(keys[static_cast<std::size_t>(i)]);     // the middle
    for (Key k : gone) ASSERT_TRUE(db.DeleteByKey(k)) << k;
    // Item 59 was already deleted above, so this takes the five remaining texts from between the
    // markers. Of 60 items, 14 were deleted by key and 5 go here, which leaves 41.
    ASSERT_TRUE(db.FlushContents(seg, "text"));

    std::vector<Key> expected;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (i % 10 != 9 && std::find(gone.begin(), gone.end(), keys[i]) == gone.end()) expected.push_back(keys[i]);
    std::vector<Key> left;
    for (const auto& g : db.GeometryOf(seg)) left.push_back(g.key);
    EXPECT_EQ(left, expected);
    for (Key k : expected) {
        // Finding an item is not enough: if the removals had shifted the items but not the way
        // keys lead to them, the lookup could return a neighbour, so the key of the result is
        // compared too.
        const auto* g = db.FindGeometry(k);
        ASSERT_NE(g, nullptr) << k;
        EXPECT_EQ(g->key, k);
    }
    for (Key k : gone) {
        EXPECT_EQ(db.FindGeometry(k), nullptr) << k;
        EXPECT_FALSE(db.DeleteByKey(k)) << k;
    }
}

// Marker records are made only when something first looks at geometry: the
// first look, whichever call it is, finds what an at-once insert would have
// left, in the same order and under the same keys.
TEST(Items, MarkersAreTheSameWhicheverCallFirstLooksAtThem)
{
    // The listener holds a pointer to this object, so a Scene must stay where it was built and not
    // be copied or moved. The member heard stands before db so that it outlives it and can still
    // take what the database reports while being destroyed.
    struct Scene {
        std::vector<Key> heard;
        GraphicsDatabase db;
        Key top = kNoKey, child = kNoKey;
        std::vector<Key> marks;  // top, top, child, top
        Key line = kNoKey;
        Scene()
        {
            db.AddRemovalListener([this](Key k) { heard.push_back(k); });
            top = db.OpenSegment("/points");
            marks.push_back(db.InsertMarker(1, 2, 3));
            marks.push_back(db.InsertMarker(-4, 5, 6));
            child = db.OpenSegment("group");
            marks.push_back(db.InsertMarker(7, -8, 9));
            db.CloseSegment();
            marks.push_back(db.InsertMarker(10, 11, -12));
            db.CloseSegment();
        }
        std::vector<Key> Keys(Key segment) const
        {
            std::vector<Key> keys;
            for (const auto& g : db.GeometryOf(segment)) keys.push_back(g.key);
            return keys;
        }
    };
    using Check = void (*)(Scene&);
    const std::pair<const char*, Check> firstLooks[] = {
        {"contents", [](Scene& s) {
             // The child's marker was inserted between the second and the last of the top
             // segment's, yet each segment lists only its own, in order.
             EXPECT_EQ(s.Keys(s.top), (std::vector<Key>{s.marks[0], s.marks[1], s.marks[3]}));
             EXPECT_EQ(s.Keys(s.child), (std::vector<Key>{s.marks[2]}));
             const auto g = s.db.GeometryOf(s.top);
             EXPECT_EQ(g[1].kind, nvgraphics::GeometryKind::Marker);
             EXPECT_EQ(g[1].points.size(), 1u);
             EXPECT_EQ(g[1].points[0].x, -4.0f);
         }},
        {"by key", [](Scene& s) {
             EXPECT_EQ(s.db.KeyType(s.marks[2]), "marker");
             EXPECT_EQ(s.db.OwnerOf(s.marks[2]), s.child);
             ASSERT_NE(s.db.FindGeometry(s.marks[3]), nullptr);
             EXPECT_EQ(s.db.FindGeometry(s.marks[3])->points[0].z, -12.0f);
         }},
        {"box", [](Scene& s) {
             Point3 lo, hi;
             // The box takes in the child's marker too. Over all four, x starts at -4, y ends at
             // 11 and z starts at -12.
             ASSERT_TRUE(s.db.ComputeCircumcuboid(s.top, lo, hi));
             EXPECT_EQ(lo.x, -4.0f);
             EXPECT_EQ(hi.y, 11.0f);
             EXPECT_EQ(lo.z, -12.0f);
         }},
        {"search", [](Scene& s) {
             // Three and not four: a search of contents does not go down into the subsegment.
             EXPECT_EQ(s.db.SearchContents(s.top, "markers").size(), 3u);
         }},
        {"later insert keeps the order", [](Scene& s) {
             // The constructor closed every segment, so the top one is opened again by key. The
             // line must come after the markers inserted earlier, even if their records are made
             // only now.
             ASSERT_TRUE(s.db.OpenSegmentByKey(s.top));
             s.line = s.db.InsertPolyline({{0, 0, 0}, {1, 1, 1}});
             s.db.CloseSegment();
             EXPECT_EQ(s.Keys(s.top), (std::vector<Key>{s.marks[0], s.marks[1], s.marks[3], s.line}));
         }},
        {"delete one", [](Scene& s) {
             ASSERT_TRUE(s.db.DeleteByKey(s.marks[1]));
             // Exactly one key is heard, so making the other records reports no removals.
             EXPECT_EQ(s.heard, (std::vector<Key>{s.marks[1]}));
             EXPECT_EQ(s.Keys(s.top), (std::vector<Key>{s.marks[0], s.marks[3]}));
         }},
        {"delete the segment", [](Scene& s) {
             ASSERT_TRUE(s.db.DeleteByKey(s.top));
             // Only presence is checked, for a marker of the child and one of the segment itself;
             // the order of the reports is left open.
             EXPECT_NE(std::find(s.heard.begin(), s.heard.end(), s.marks[2]), s.heard.end());
             EXPECT_NE(std::find(s.heard.begin(), s.heard.end(), s.marks[0]), s.heard.end());
             EXPECT_EQ(s.db.KeyType(s.marks[0]), "");
             EXPECT_EQ(s.db.OwnerOf(s.marks[2]), kNoKey);
         }},
        {"flush", [](Scene& s) {
             ASSERT_TRUE(s.db.FlushContents(s.top, "markers"));
             EXPECT_EQ(s.heard, (std::vector<Key>{s.marks[0], s.marks[1], s.marks[3]}));
             EXPECT_EQ(s.Keys(s.child), (std::vector<Key>{s.marks[2]}));
         }},
        {"reset", [](Scene& s) {
             s.db.Reset();
             for (Key k : s.marks)
                 EXPECT_NE(std::find(s.heard.begin(), s.heard.end(), k), s.heard.end()) << k;
             EXPECT_EQ(s.db.KeyType(s.marks[0]), "");
         }},
    };
    for (const auto& [name, check] : firstLooks) {
        SCOPED_TRACE(name);
        // Each check gets a new scene, because a look at the geometry by one check would leave
        // nothing to be first for the next. A failed ASSERT inside a check returns from that
        // lambda only, so the remaining checks still run.
        Scene scene;
        check(scene);
    }
}
