// A segment seen through its camera: conversions between the coordinate
// spaces, selection by point and by area, drawing order and textured faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"

using nvgraphics::GraphicsDatabase;
using nvgraphics::Key;
using nvgraphics::Point3;
using nvgraphics::Projection;

namespace {

// A scene 200 x 100 model units seen on a window of 400 x 200 pixels, its
// middle at (1000, 500).
struct Viewed : ::testing::Test {
    Viewed()
    {
        scene = db.OpenSegment("/scene");
        db.SetCameraByVolume(Projection::Orthographic, 900, 1100, 450, 550);
        db.CloseSegment();
    }
    GraphicsDatabase db;
    Key scene = 0;
    static constexpr int kW = 400, kH = 200;
};

}  // namespace

TEST_F(Viewed, PointsConvertBetweenTheSpacesAndBack)
{
    const struct {
        const char* from;
        Point3 in;
        const char* to;
        Point3 out;
    } cases[] = {
        {"world", {1000, 500, 0}, "local window", {0, 0, 0}},
        {"world", {1100, 550, 0}, "local window", {1, 1, 0}},
        {"world", {900, 450, 0}, "local pixels", {0, 200, 0}},
        {"local pixels", {400, 0, 0}, "world", {1100, 550, 0}},
        {"local pixels", {100, 150, 0}, "world", {950, 475, 0}},
        {"Local Window", {-0.5, 0.5, 0}, "world", {950, 525, 0}},
        {"local window", {0.5, -0.5, 0}, "local pixels", {300, 150, 0}},
    };
    for (const auto& c : cases) {
        Point3 out;
        ASSERT_TRUE(db.ConvertCoordinates(scene, kW, kH, c.from, c.in, c.to, out)) << c.from << " " << c.to;
        EXPECT_NEAR(out.x, c.out.x, 1e-3) << c.from << " " << c.to;
        EXPECT_NEAR(out.y, c.out.y, 1e-3) << c.from << " " << c.to;
    }
    // Every pixel of a row comes back as itself through the world.
    for (int x = 0; x <= kW; x += 37) {
        Point3 world, pixel;
        ASSERT_TRUE(db.ConvertCoordinates(scene, kW, kH, "local pixels", {float(x), 17, 0}, "world", world));
        ASSERT_TRUE(db.ConvertCoordinates(scene, kW, kH, "world", world, "local pixels", pixel));
        EXPECT_NEAR(pixel.x, x, 1e-3);
        EXPECT_NEAR(pixel.y, 17, 1e-3);
    }
    // A moved and scaled subsegment: its object coordinates go through its
    // modelling matrix.
    const Key moved = db.OpenSegment("/scene/moved");
    db.ScaleObject(2, 2, 1);
    db.TranslateObject(1000, 500, 0);
    db.CloseSegment();
    Point3 out;
    ASSERT_TRUE(db.ConvertCoordinates(moved, kW, kH, "object", {25, -10, 0}, "world", out));
    EXPECT_NEAR(out.x, 1050, 1e-3);
    EXPECT_NEAR(out.y, 480, 1e-3);
    ASSERT_TRUE(db.ConvertCoordinates(moved, kW, kH, "local pixels", {300, 50, 0}, "object", out));
    EXPECT_NEAR(out.x, 25, 1e-3);
    EXPECT_NEAR(out.y, 12.5, 1e-3);
    // Unknown spaces, bad keys and segments without a camera fail.
    EXPECT_FALSE(db.ConvertCoordinates(scene, kW, kH, "screen", {0, 0, 0}, "world", out));
    EXPECT_FALSE(db.ConvertCoordinates(-99999, kW, kH, "world", {0, 0, 0}, "world", out));
    EXPECT_FALSE(db.ConvertCoordinates(db.OpenSegment("/other"), kW, kH, "world", {0, 0, 0}, "local window", out));
    db.CloseSegment();
    // Behind a perspective camera there is no window point.
    const Key eye = db.OpenSegment("/eye");
    nvgraphics::Camera c;
    c.position = {0, 0, 10};
    c.projection = Projection::Perspective;
    db.SetCamera(c);
    db.CloseSegment();
    EXPECT_FALSE(db.ConvertCoordinates(eye, kW, kH, "world", {0, 0, 20}, "local window", out));
    EXPECT_TRUE(db.ConvertCoordinates(eye, kW, kH, "world", {0, 0, -10}, "local window", out));
}

TEST_F(Viewed, SelectionFindsSelectableShownGeometryNearestFirst)
{
    db.OpenSegment("/scene/points");
    const Key near = db.InsertMarker(1001, 500, 0);
    const Key nearer = db.InsertMarker(1000.5f, 500, 0);
    const Key far = db.InsertMarker(1060, 520, 0);
    db.CloseSegment();
    db.OpenSegment("/scene/hidden");
    db.SetVisibility("markers=off");
    db.InsertMarker(1000, 500, 0);
    db.CloseSegment();
    db.OpenSegment("/scene/locked");
    db.SetSelectability("markers=off");
    db.InsertMarker(1000, 500, 0);
    db.CloseSegment();
    // A heads-up display has a camera of its own: not part of the scene's
    // picking.
    db.OpenSegment("/scene/hud");
    db.SetCameraByVolume(Projection::Stretched, -1, 1, -1, 1);
    db.InsertMarker(0, 0, 0);
    db.CloseSegment();
    db.OpenSegment("/scene/line");
    const Key line = db.InsertPolyline({{990, 490, 0}, {1010, 510, 0}});
    db.CloseSegment();

    auto found = db.ComputeSelectionByPoint(scene, kW, kH, 0, 0, 0.05);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].item, line);  // the line runs through the point
    EXPECT_EQ(found[1].item, nearer);
    EXPECT_EQ(found[2].item, near);
    // 1 world unit is 2 pixels; distances count half the shorter side (100
    // pixels) as 1.
    EXPECT_NEAR(found[2].distance, 0.02, 1e-6);
    EXPECT_EQ(found[2].segment, db.KeyByPath("/scene/points"));
    // The heuristic limits the related selections beyond the first.
    db.OpenSegmentByKey(scene);
    db.SetHeuristics("related selection limit=1");
    db.CloseSegment();
    EXPECT_EQ(db.ComputeSelectionByPoint(scene, kW, kH, 0, 0, 0.05).size(), 2u);

    // By area: only what lies wholly inside.
    found = db.ComputeSelectionByArea(scene, kW, kH, 0.7, -0.1, 0.5, -0.1);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].item, near);
    EXPECT_EQ(found[2].item, far);
    EXPECT_EQ(db.ComputeSelectionByArea(scene, kW, kH, -0.05, 0.05, -0.05, 0.05).size(), 2u);
    EXPECT_TRUE(db.ComputeSelectionByArea(scene, kW, kH, -0.9, -0.8, 0.8, 0.9).empty());
}

// On a window twice as wide as high a pick reaches as many pixels across as
// up and down: 14 pixels in any direction are within 15, 16 are not.
TEST_F(Viewed, APickReachesAsFarAcrossAsUpOnAWideWindow)
{
    db.OpenSegment("/scene/points");
    // 2 pixels a world unit on both axes; the window's centre is (1000, 500).
    const Key right = db.InsertMarker(1007, 500, 0), up = db.InsertMarker(1000, 507, 0);
    const Key diagonal = db.InsertMarker(1004.9f, 495.1f, 0);
    db.InsertMarker(1008, 500, 0);
    db.InsertMarker(1000, 492, 0);
    db.InsertMarker(994.3f, 505.7f, 0);
    db.CloseSegment();
    const double aperture = 15.0 / (std::min(kW, kH) / 2.0);
    const auto found = db.ComputeSelectionByPoint(scene, kW, kH, 0, 0, aperture);
    std::vector<Key> keys;
    for (const auto& f : found)
        keys.push_back(f.item);
    EXPECT_EQ(keys, (std::vector<Key>{diagonal, right, up}));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NEAR(found[1].distance * std::min(kW, kH) / 2.0, 14.0, 1e-4) << "pixels";
    EXPECT_NEAR(found[2].distance * std::min(kW, kH) / 2.0, 14.0, 1e-4) << "pixels";
}

TEST_F(Viewed, BringingToTheFrontDrawsASegmentLast)
{
    const Key a = db.OpenSegment("/scene/a");
    db.CloseSegment();
    const Key b = db.OpenSegment("/scene/b");
    db.CloseSegment();
    const Key c = db.OpenSegment("/scene/c");
    db.CloseSegment();
    ASSERT_TRUE(db.BringToFront(a));
    EXPECT_EQ(db.Subsegments(scene), std::vector<Key>({b, c, a}));
    ASSERT_TRUE(db.BringToFront(a));
    EXPECT_EQ(db.Subsegments(scene), std::vector<Key>({b, c, a}));
    EXPECT_FALSE(db.BringToFront(db.RootKey()));
    EXPECT_FALSE(db.BringToFront(-99999));
}

TEST_F(Viewed, TexturedFacesNeedANamedTextureAndParametersForEveryVertex)
{
    const std::vector<std::uint8_t> checks(4 * 4 * 3, 200);
    EXPECT_FALSE(db.DefineTexture("checks", "rgb", 4, 4, std::vector<std::uint8_t>(10)));
    EXPECT_FALSE(db.DefineTexture("checks", "bgr", 4, 4, checks));
    EXPECT_FALSE(db.DefineTexture("", "rgb", 4, 4, checks));
    ASSERT_TRUE(db.DefineTexture("Checks", "rgb", 4, 4, checks));
    ASSERT_NE(db.FindTexture("checks"), nullptr);
    EXPECT_EQ(db.FindTexture("checks")->width, 4);

    const Key quad = db.OpenSegment("/scene/quad");
    EXPECT_FALSE(db.SetFaceTexture("bricks"));
    ASSERT_TRUE(db.SetFaceTexture("CHECKS"));
    const std::vector<Point3> corners{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_EQ(db.InsertShell(corners, {4, 0, 1, 2, 3}, {0, 1, 1, 1, 1, 0}), 0);  // six values for four corners
    const Key shell = db.InsertShell(corners, {4, 0, 1, 2, 3}, {0, 1, 1, 1, 1, 0, 0, 0});
    ASSERT_NE(shell, 0);
    EXPECT_EQ(db.FindGeometry(shell)->parameters().size(), 8u);
    const Key below = db.OpenSegment("below");
    db.CloseSegment();
    db.CloseSegment();
    EXPECT_EQ(db.EffectiveAttributes(below)->faceTexture, "checks");
    EXPECT_TRUE(db.FlushContents(quad, "attributes"));
    EXPECT_EQ(db.EffectiveAttributes(below)->faceTexture, "");
    db.Reset();
    EXPECT_EQ(db.FindTexture("checks"), nullptr);
}

TEST(Flush, GeometryKindsGoAloneAndAnInkLineEndsWithItsLine)
{
    // Declared first: the database tells its listener when it goes.
    std::vector<Key> removed;
    GraphicsDatabase db;
    const Key seg = db.OpenSegment("/hud");
    const Key text = db.InsertText(0, 0, 0, "prompt");
    const Key marker = db.InsertMarker(1, 1, 0);
    const Key ink = db.InsertInk(0, 0, 0);
    db.InsertInk(1, 0, 0);
    db.CloseSegment();
    db.AddRemovalListener([&](Key k) { removed.push_back(k); });
    ASSERT_TRUE(db.FlushContents(seg, "text, polylines"));
    EXPECT_EQ(removed, std::vector<Key>({text, ink}));
    ASSERT_EQ(db.GeometryOf(seg).size(), 1u);
    EXPECT_EQ(db.GeometryOf(seg)[0].key, marker);
    // The flushed line is not extended: the next ink starts a new one.
    db.OpenSegmentByKey(seg);
    EXPECT_NE(db.InsertInk(2, 2, 0), ink);
    db.CloseSegment();
    EXPECT_FALSE(db.FlushContents(seg, "text, sprites"));
    EXPECT_EQ(db.GeometryOf(seg).size(), 2u);
}
