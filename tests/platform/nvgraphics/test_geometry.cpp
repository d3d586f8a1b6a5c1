#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

    ASSERT_TRUE(db.ComputeCircumcuboid(scene, lo, hi));
    EXPECT_FLOAT_EQ(lo.x, -5);
    EXPECT_FLOAT_EQ(lo.y, -2);
    EXPECT_FLOAT_EQ(lo.z, 0);
    EXPECT_FLOAT_EQ(hi.x, 4);
    EXPECT_FLOAT_EQ(hi.y, 10);
    EXPECT_FLOAT_EQ(hi.z, 8);
    ASSERT_EQ(db.GeometryOf(child).size(), 1u);
    EXPECT_EQ(db.GeometryOf(child)[0].kind, nvgraphics::GeometryKind::Polyline);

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
