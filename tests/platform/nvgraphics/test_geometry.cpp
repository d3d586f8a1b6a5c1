/*
 * Checks how a GraphicsDatabase stores geometry: the box around a segment and its subsegments,
 * refused inserts, the call log and the colours of shells. Inserts go into the segment that is
 * open, so each test opens one and uses the returned keys to ask what was stored. The tests of bad
 * inserts and of shells also look whether a refused call left anything behind. The shell test
 * builds one shape in two databases and compares them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"

using nvgraphics::GraphicsDatabase;
using nvgraphics::Point3;

TEST(Geometry, BoxCoversTheSubtreeAndFollowsDeletesAndFlushes)
{
    GraphicsDatabase db;
    Point3 lo{}, hi{};
    const auto scene = db.OpenSegment("/scene");
    EXPECT_FALSE(db.ComputeCircumcuboid(scene, lo, hi));  // nothing drawn yet
    ASSERT_TRUE(db.InsertMarker(1, 2, 3));
    const auto child = db.OpenSegment("child");
    ASSERT_TRUE(db.InsertPolyline({{-5, 10, 0}, {4, -2, 8}}));
    db.CloseSegment();
    db.CloseSegment();

    // The marker at (1, 2, 3) lies inside the polyline's extent, so all six values come from the
    // child: x -5 to 4, y -2 to 10, z 0 to 8.
    ASSERT_TRUE(db.ComputeCircumcuboid(scene, lo, hi));
    EXPECT_FLOAT_EQ(lo.x, -5);
    EXPECT_FLOAT_EQ(lo.y, -2);
    EXPECT_FLOAT_EQ(lo.z, 0);
    EXPECT_FLOAT_EQ(hi.x, 4);
    EXPECT_FLOAT_EQ(hi.y, 10);
    EXPECT_FLOAT_EQ(hi.z, 8);
    ASSERT_EQ(db.GeometryOf(child).size(), 1u);
    EXPECT_EQ(db.GeometryOf(child)[0].kind, nvgraphics::GeometryKind::Polyline);

    // With the child gone only the marker is left, so the box must shrink to that point: lo.x goes
    // from -5 to 1 and hi.z from 8 to 3.
    ASSERT_TRUE(db.DeleteByKey(child));
    ASSERT_TRUE(db.ComputeCircumcuboid(scene, lo, hi));
    EXPECT_FLOAT_EQ(lo.x, 1);
    EXPECT_FLOAT_EQ(hi.z, 3);

    ASSERT_TRUE(db.FlushGeometry(scene));
    EXPECT_FALSE(db.ComputeCircumcuboid(scene, lo, hi));
    EXPECT_TRUE(db.IsValidKey(scene));
}

TEST(Geometry, BadInsertsAreRefusedAndNothingIsStored)
{
    GraphicsDatabase db;
    EXPECT_FALSE(db.InsertMarker(0, 0, 0));  // nothing open
    EXPECT_EQ(db.LastError().code, nvgraphics::ErrorCode::NothingOpen);
    const auto key = db.OpenSegment("/s");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(db.InsertMarker(nan, 0, 0));
    // One good vertex does not save the line: a single infinite coordinate refuses the whole of
    // it.
    EXPECT_FALSE(db.InsertPolyline({{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}}));
    EXPECT_FALSE(db.InsertPolyline({}));
    EXPECT_TRUE(db.GeometryOf(key).empty());
    Point3 lo{}, hi{};
    EXPECT_FALSE(db.ComputeCircumcuboid(12345, lo, hi));  // not a segment
}

TEST(Geometry, MarkerInsertsAreLoggedLikeOtherGeometry)
{
    GraphicsDatabase db;
    const auto seg = db.OpenSegment("/points");
    db.EnableCallLog(true);
    const auto marker = db.InsertMarker(1, 2, 3);
    EXPECT_FALSE(db.InsertMarker(std::numeric_limits<float>::infinity(), 0, 0));
    ASSERT_EQ(db.CallLog().size(), 2u);
    // The refused insert is logged too, with the same kind, segment and index as the stored one;
    // only ok tells them apart. The logged key is the open segment's, not the marker's.
    for (const auto& call : db.CallLog()) {
        EXPECT_EQ(call.kind, nvgraphics::CallKind::InsertGeometry);
        EXPECT_EQ(call.key, seg);
        EXPECT_EQ(call.index, 1);
    }
    EXPECT_TRUE(db.CallLog()[0].ok);
    EXPECT_FALSE(db.CallLog()[1].ok);
    EXPECT_EQ(db.OwnerOf(marker), seg);
    ASSERT_EQ(db.GeometryOf(seg).size(), 1u);
    EXPECT_EQ(db.GeometryOf(seg)[0].key, marker);
    EXPECT_FLOAT_EQ(db.GeometryOf(seg)[0].points.at(0).z, 3.0f);
}

// A shell's faces and edges coloured all at once take the colours they take
// one by one: each face its own (-1 the segment's), an edge two faces share
// the later face's. A list of another length than the faces, an edge off
// the shell or a key that is no shell colours nothing.
TEST(Geometry, AShellColouredAtOnceIsColouredAsFaceByFace)
{
    // A strip of triangles over 2 x 6 points.
    std::vector<Point3> points;
    for (int i = 0; i < 6; ++i) {
        points.push_back({static_cast<float>(i), 0, 0});
        points.push_back({static_cast<float>(i), 1, 0});
    }
    std::vector<int> faces;
    std::vector<std::array<int, 3>> corners;
    // Column i holds points 2i (y = 0) and 2i + 1 (y = 1). Each square gives two triangles, for i
    // = 0 (0, 2, 1) and (1, 2, 3), so five squares make ten faces and the last corner is point 11.
    for (int i = 0; i + 1 < 6; ++i) {
        corners.push_back({2 * i, 2 * i + 2, 2 * i + 1});
        corners.push_back({2 * i + 1, 2 * i + 2, 2 * i + 3});
    }
    for (const auto& c : corners)
        faces.insert(faces.end(), {3, c[0], c[1], c[2]});
    const std::vector<int> colours = {5, -1, 7, 7, 0, 12, 3, -1, 9, 250};
    ASSERT_EQ(colours.size(), corners.size());

    GraphicsDatabase one, all;
    one.OpenSegment("/s");
    all.OpenSegment("/s");
    const auto a = one.InsertShell(points, faces), b = all.InsertShell(points, faces);
    std::vector<std::array<int, 3>> edges;
    for (std::size_t f = 0; f < colours.size(); ++f) {
        // Only negatives are skipped, as 0 is a colour. Faces go in ascending order so that the
        // later one wins a shared edge: 5-6 gets 0 from face 4, then 12 from face 5.
        if (colours[f] < 0)
            continue;
        ASSERT_TRUE(one.SetShellFaceColour(a, static_cast<int>(f), colours[f]));
        for (int k = 0; k < 3; ++k) {
            const int from = corners[f][static_cast<std::size_t>(k)], to = corners[f][static_cast<std::size_t>((k + 1) % 3)];
            ASSERT_TRUE(one.SetShellEdgeColour(a, from, to, colours[f]));
            edges.push_back({to, from, colours[f]});  // either order names the edge
        }
    }
    ASSERT_TRUE(all.SetShellFaceColours(b, colours));
    ASSERT_TRUE(all.SetShellEdgeColours(b, edges));
    const auto* g1 = one.FindGeometry(a);
    const auto* g2 = all.FindGeometry(b);
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->faceColours(), colours);
    EXPECT_EQ(g1->faceColours(), g2->faceColours());
    EXPECT_EQ(g1->edgeColours(), g2->edgeColours());
    // The diagonal 2-1 of the first square is the first face's and the
    // second's: the second is uncoloured, the first holds.
    EXPECT_EQ(g2->edgeColours().at({1, 2}), 5);
    // 3-2 is shared by faces 1 (uncoloured) and 2 (7).
    EXPECT_EQ(g2->edgeColours().at({2, 3}), 7);

    EXPECT_FALSE(all.SetShellFaceColours(b, {1, 2, 3})) << "three colours for ten faces";
    EXPECT_EQ(all.FindGeometry(b)->faceColours(), colours);
    // The first entry is valid by itself, but the bad second one refuses the whole list, so edge
    // 0-1 keeps its 5.
    EXPECT_FALSE(all.SetShellEdgeColours(b, {{0, 1, 4}, {0, 99, 4}})) << "a vertex off the shell";
    EXPECT_EQ(all.FindGeometry(b)->edgeColours().at({0, 1}), g1->edgeColours().at({0, 1}));
    const auto marker = all.InsertMarker(0, 0, 0);
    // An empty list matches a marker's lack of faces, so it is the kind of item that is refused
    // here, not the length.
    EXPECT_FALSE(all.SetShellFaceColours(marker, {}));
    EXPECT_FALSE(all.SetShellFaceColour(a, 10, 1)) << "no eleventh face";
}
