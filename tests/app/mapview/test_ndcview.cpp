/*
 * Checks the map view against an in-memory graphics database, mostly with no window, so every
 * expected number can be worked out by hand. The usual path is to put geometry into a segment
 * under "?project/model", choose a standard view or set a camera, then read back the camera,
 * window pixels, labels or the geometry the view drew. View and database share their state: the
 * view draws its scale bar and target into segments that the tests look up by path. A segment must
 * be opened before geometry is inserted and closed afterwards.
 */
#include <gtest/gtest.h>

#include "app/mapview/NDCView.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

// A map view on a database of its own, without a window (aspect ratio 1).
struct MapFixture : ::testing::Test {
    MapFixture() : view(&db, L"?project", L"msw", nullptr, nullptr, nullptr) { view.Init(); }

    // A failed ASSERT returns from this helper only, so the calling test runs on; the failure is
    // still recorded.
    void AddMarkers(std::initializer_list<nvgraphics::Point3> points)
    {
        ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
        for (const auto& p : points)
            ASSERT_TRUE(db.InsertMarker(p.x, p.y, p.z));
        db.CloseSegment();
    }
    // Must stay declared before the view: members are built in this order and destroyed in
    // reverse, and the view is given this database's address.
    nvgraphics::GraphicsDatabase db;
    NDCView view;
};

using MapView = MapFixture;

}  // namespace

TEST_F(MapView, FitsTheSceneWithMarginsByItsSize)
{
    struct Case {
        nvgraphics::Point3 a, b;
        float width, height, cx, cy;
    };
    // 100 x 50: 5 % on each side, so 110 x 55, widened to the square window.
    // 2 x 1 (a tiny scene): margins of 25 times the extent, 102 x 51.
    const Case cases[] = {
        {{0, 0, 0}, {100, 50, 3}, 110.0f, 110.0f, 50.0f, 25.0f},
        {{10, 20, 0}, {12, 21, 0}, 102.0f, 102.0f, 11.0f, 20.5f},
    };
    for (const Case& c : cases) {
        db.Reset();
        // The fixture's view was initialised before the Reset, so each case starts a new view on
        // the emptied database.
        NDCView v(&db, L"?project", L"msw", nullptr, nullptr, nullptr);
        v.Init();
        ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
        db.InsertMarker(c.a.x, c.a.y, c.a.z);
        db.InsertMarker(c.b.x, c.b.y, c.b.z);
        db.CloseSegment();
        v.SetStandardView(2);
        const NDCCamera& cam = v.Camera();
        // Second case: the margins are 25 * 2 = 50 and 25 * 1 = 25 on each side, giving 2 + 100 =
        // 102 by 1 + 50 = 51; the height then grows to 102 for the square window. The centre stays
        // at (11, 20.5).
        EXPECT_NEAR(cam.width, c.width, 1e-3);
        EXPECT_NEAR(cam.height, c.height, 1e-3);
        EXPECT_NEAR(cam.target[0], c.cx, 1e-4);
        EXPECT_NEAR(cam.target[1], c.cy, 1e-4);
        // Plan: straight above the target, north up.
        EXPECT_FLOAT_EQ(cam.position[0], cam.target[0]);
        EXPECT_FLOAT_EQ(cam.position[1], cam.target[1]);
        EXPECT_GT(cam.position[2], cam.target[2]);
        EXPECT_FLOAT_EQ(cam.up[1], 1.0f);
        EXPECT_EQ(v.GetViewMode(), 2);
    }
}

TEST_F(MapView, EmptySceneAndFreeViewLeaveTheCamera)
{
    float before[8], after[8];
    // The eight values are position x, y, z, target x, y, z, width and height, so index 6 is the
    // width.
    view.GetCamera(&before[0], &before[1], &before[2], &before[3], &before[4], &before[5], &before[6], &before[7]);
    view.SetStandardView(2);
    view.GetCamera(&after[0], &after[1], &after[2], &after[3], &after[4], &after[5], &after[6], &after[7]);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(before[i], after[i]) << i;

    AddMarkers({{0, 0, 0}, {100, 100, 0}});
    // Mode 1 is recorded but fits nothing: the markers would give a width of 110, yet the old
    // width must remain.
    view.SetStandardView(1);
    EXPECT_EQ(view.GetViewMode(), 1);
    view.GetCamera(&after[0], &after[1], &after[2], &after[3], &after[4], &after[5], &after[6], &after[7]);
    EXPECT_FLOAT_EQ(after[6], before[6]);
}

TEST_F(MapView, FrontViewLooksNorthWithZUp)
{
    AddMarkers({{0, 0, 0}, {100, 100, 10}});
    view.SetStandardView(4);
    const NDCCamera& cam = view.Camera();
    // North is +y, so a camera looking north stands at a smaller y than its target, with the same
    // x.
    EXPECT_LT(cam.position[1], cam.target[1]);
    EXPECT_FLOAT_EQ(cam.position[0], cam.target[0]);
    EXPECT_FLOAT_EQ(cam.up[2], 1.0f);
}

TEST_F(MapView, CameraRoundTripsAndGeometryProjectsIntoTheField)
{
    view.SetCamera(1, 2, 300, 1, 2, 0, 40, 20);
    float c[8];
    view.GetCamera(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    const float expected[8] = {1, 2, 300, 1, 2, 0, 40, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(c[i], expected[i]) << i;
    // Without a window the view is one pixel: the target is its centre.
    CPoint p;
    ASSERT_TRUE(view.ProjectToWindow({1, 2, 0}, p));
    // The centre of a one-pixel window lies at 0.5 and is expected as pixel 1, not 0.
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
}

TEST(MapViewFlags, MouseKeyFlagsBecomeEventFlags)
{
    struct Case {
        UINT in, out;
    };
    // Bits are translated one by one and combined: 0x0D is 0x01 + 0x04 + 0x08, which gives 0x10 +
    // 0x04 + 0x02 = 0x16. Values such as 0x02 and 0x10 occur on both sides with different
    // meanings, so a translated bit must not be translated again.
    const Case cases[] = {{0x01, 0x10}, {0x02, 0x40}, {0x10, 0x20}, {0x04, 0x04}, {0x08, 0x02}, {0x0D, 0x16}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NDCView::MapMouseFlags(c.in), c.out) << c.in;
}

TEST_F(MapView, TemporaryHudMessageFallsBackToThePersistentOne)
{
    // The second argument selects the slot: 0 is persistent, 1 temporary. An empty temporary text
    // uncovers the persistent one.
    view.SetHudMessage(L"Staking P7", 0);
    view.SetHudMessage(L"Pan: drag the map", 1);
    EXPECT_EQ(view.GetHudMessage(), L"Pan: drag the map");
    view.SetHudMessage(L"", 1);
    EXPECT_EQ(view.GetHudMessage(), L"Staking P7");
}

TEST_F(MapView, ScaleBarIsARoundLength)
{
    // Only the plan has a scale bar.
    view.SetCamera(0, 0, 100, 0, 0, 0, 1000, 1000);
    view.ComputeScaleBar();
    EXPECT_EQ(view.GetScaleLabel(), L"");
    // 1000 wide: 500 a window unit, 0.35 of it 175, in steps of 50: 200.
    view.SetStandardView(2);
    view.SetCamera(0, 0, 100, 0, 0, 0, 1000, 1000);
    view.ComputeScaleBar();
    EXPECT_DOUBLE_EQ(view.GetScaleLength(), 200.0);
    EXPECT_EQ(view.GetScaleLabel(), L"200");
    const auto bar = db.GeometryOf(db.KeyByPath("?project/hud/scalebar"));
    ASSERT_EQ(bar.size(), 1u);
    // The bar is anchored at its right end and grows to the left: 200 units at 500 a window unit
    // make 0.4.
    EXPECT_FLOAT_EQ(bar[0].points[0].x, 0.95f);
    EXPECT_FLOAT_EQ(bar[0].points[1].x, 0.95f - 0.4f);
    struct Case {
        double e, length;
        int decimals;
    };
    // No result is shorter than the length asked for, and a round one such as 1000 stays. The
    // decimals are those the result needs, not the input: 0.95 becomes 1 and needs none.
    const Case cases[] = {{0.37, 0.4, 1}, {0.95, 1, 0}, {3, 4, 0}, {37, 40, 0}, {370, 400, 0}, {1000, 1000, 0},
                          {0.042, 0.05, 2}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a count that was never written fails.
        int decimals = -1;
        EXPECT_NEAR(NDCView::ScaleBarLength(c.e, &decimals), c.length, 1e-12) << c.e;
        EXPECT_EQ(decimals, c.decimals) << c.e;
    }
}

TEST_F(MapView, TrackedTargetIsDrawnInItsSegmentAndCleared)
{
    const nvgraphics::Key target = db.KeyByPath("?project/workarea/target");
    ASSERT_NE(target, nvgraphics::kNoKey);
    view.DrawTarget(1, nullptr);
    EXPECT_TRUE(db.GeometryOf(target).empty());
    view.SetTrackedTarget(5, 6, 7);
    view.DrawTarget(1, nullptr);
    // Drawing again must replace the target, not add a second one.
    view.DrawTarget(1, nullptr);
    ASSERT_EQ(db.GeometryOf(target).size(), 1u);
    view.ResetTarget();
    EXPECT_TRUE(db.GeometryOf(target).empty());
    EXPECT_EQ(view.IsTargetShown(), 0);
}

TEST_F(MapView, PicksTheOwnerOfTheNearestGeometry)
{
    int first = 0, second = 0;
    ASSERT_NE(db.OpenSegment("?project/model/a"), nvgraphics::kNoKey);
    // The address serves as the owner's identity; PickObject hands it back as a pointer.
    db.SetUserData(0, reinterpret_cast<std::intptr_t>(&first));
    db.InsertMarker(0, 0, 0);
    db.CloseSegment();
    ASSERT_NE(db.OpenSegment("?project/model/b"), nvgraphics::kNoKey);
    db.SetUserData(0, reinterpret_cast<std::intptr_t>(&second));
    // The line is picked at (10, 0), midway between its ends, so the distance must be measured to
    // the line and not to its vertices.
    const nvgraphics::Key line = db.InsertPolyline({{10, -10, 0}, {10, 10, 0}});
    db.CloseSegment();
    // A 1-pixel window over 100 units: everything projects to pixel 0 or 1,
    // so pick against a camera that puts one unit on one pixel instead.
    view.SetCamera(0, 0, 100, 0, 0, 0, 1, 1);
    CPoint p;
    ASSERT_TRUE(view.ProjectToWindow({10, 0, 0}, p));
    EXPECT_EQ(view.PickObject(p, 0), &second);
    EXPECT_EQ(view.GetLastPickedKey(), line);
    ASSERT_TRUE(view.ProjectToWindow({0, 0, 0}, p));
    EXPECT_EQ(view.PickObject(p, 0), &first);
    EXPECT_EQ(view.PickObject(CPoint(500, 500), 3), nullptr);
    EXPECT_NE(view.GetLastPickedKey(), line) << "the marker was picked last";
    EXPECT_NE(view.GetLastPickedKey(), nvgraphics::kNoKey) << "a miss keeps the last pick";
}

TEST_F(MapView, TheViewAndTheGraphicsLayerAgreeOnWindowPositions)
{
    // 320 x 200 pixels has the same 1.6 aspect ratio as the 160 x 100 field, so neither side has
    // to be widened.
    view.SetSurfaceSize(CSize(320, 200));
    for (const int mode : {NDCView::ProjectionOrthographic, NDCView::ProjectionPerspective}) {
        view.SetCamera(30, -40, 250, 10, 5, 0, 160, 100);
        view.SetProjection(mode);
        // The first point is the target itself; the others lie off it at other heights, where the
        // two projections differ.
        for (const nvgraphics::Point3 q : {nvgraphics::Point3{10, 5, 0}, nvgraphics::Point3{-50, 40, 3},
                                           nvgraphics::Point3{75.5f, -20, -8}}) {
            CPoint mine;
            ASSERT_TRUE(view.ProjectToWindow(q, mine));
            nvgraphics::Point3 layer;
            ASSERT_TRUE(db.ConvertCoordinates(view.GetSceneKey(), 320, 200, "world", q, "local pixels", layer));
            // ProjectToWindow yields whole pixels and the layer fractions, so rounding alone may
            // put them half a pixel apart.
            EXPECT_NEAR(layer.x, mine.x, 0.5) << mode;
            EXPECT_NEAR(layer.y, mine.y, 0.5) << mode;
        }
    }
}
