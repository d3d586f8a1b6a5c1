// The map view's scene set-up, look-ups and camera operations against the
// graphics tree.
#include <gtest/gtest.h>

#include <cmath>

#include "app/mapview/MapColours.h"
#include "app/mapview/NDCView.h"
#include "compute/Pnt.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

struct Scene : ::testing::Test {
    Scene() : view(&db, L"?project", L"msw", nullptr, nullptr, nullptr) { view.Init(); }
    nvgraphics::Camera SceneCamera() { return *db.OwnAttributes(view.GetSceneKey())->camera; }
    nvgraphics::GraphicsDatabase db;
    NDCView view;
};

}  // namespace

TEST_F(Scene, InitBuildsTheSegmentsWithTheirLooks)
{
    EXPECT_EQ(db.KeyByPath("?project/workarea"), view.GetWorkareaKey());
    EXPECT_EQ(db.KeyByPath("?project/workarea/orientation"), view.GetOrientationKey());
    EXPECT_EQ(db.KeyByPath("?project/workarea/target"), view.GetTargetKey());
    EXPECT_EQ(db.KeyByPath("?project/hud"), view.GetHudKey());
    EXPECT_EQ(db.KeyByPath("?include library/section"), view.GetSectionKey());

    // The scene: a plan camera 1000 above the origin.
    const nvgraphics::Camera scene = SceneCamera();
    EXPECT_EQ(scene.projection, nvgraphics::Projection::Orthographic);
    EXPECT_EQ(scene.position, (std::array<double, 3>{0, 0, 1000}));
    EXPECT_EQ(scene.target, (std::array<double, 3>{0, 0, 0}));

    // The heads-up display: window coordinates -1..1, left-handed, the HUD font.
    const auto hud = db.EffectiveAttributes(view.GetHudKey());
    ASSERT_TRUE(hud && hud->camera);
    EXPECT_EQ(hud->camera->projection, nvgraphics::Projection::Stretched);
    EXPECT_DOUBLE_EQ(hud->camera->width, 2.0);
    EXPECT_EQ(hud->handedness, "left");
    EXPECT_FALSE(hud->selectability.Shows(nvgraphics::Part::Markers));

    // The colour map on the root, from the map's colour table.
    const auto root = db.EffectiveAttributes(db.RootKey());
    ASSERT_EQ(root->colourMap.size(), 256u);
    EXPECT_EQ(root->colourMap[5], (nvgraphics::Rgb{0, 0, 1}));
    EXPECT_EQ(MapColour(249), RGB(33, 16, 16));
    EXPECT_EQ(MapColour(253), RGB(181, 178, 181));
    EXPECT_EQ(MapColour(1), RGB(255, 0, 0));
    EXPECT_STREQ(MapColourName(3), "green");

    // The view segment's options.
    const auto driver = db.EffectiveAttributes(db.KeyByPath("/driver/msw/window0"));
    EXPECT_EQ(driver->Option(nvgraphics::OptionGroup::Heuristics, "related selection limit"), "5");
    EXPECT_EQ(driver->Option(nvgraphics::OptionGroup::Driver, "selection proximity"), "0.15");
    EXPECT_EQ(driver->Option(nvgraphics::OptionGroup::Rendering, "hsra"), "software z buffer");
}

TEST_F(Scene, JobObjectsAreFoundFromTheirKeys)
{
    int owner = 0;
    ASSERT_NE(db.OpenSegment("?project/model/points"), nvgraphics::kNoKey);
    db.SetUserData(0, reinterpret_cast<std::intptr_t>(&owner));
    const nvgraphics::Key line = db.InsertPolyline({{0, 0, 0}, {1, 1, 0}});
    const nvgraphics::Key seg = db.OpenKey();
    db.CloseSegment();
    ASSERT_NE(db.OpenSegment("?project/model/loose"), nvgraphics::kNoKey);
    const nvgraphics::Key loose = db.InsertMarker(0, 0, 0);
    db.CloseSegment();
    EXPECT_EQ(view.FindObjectByKey(line), &owner);
    EXPECT_EQ(view.FindObjectByKey(seg), &owner);
    EXPECT_EQ(view.FindObjectByKey(loose), nullptr);
    EXPECT_EQ(view.FindObjectByKey(123456), nullptr);
}

TEST_F(Scene, ModelSwitchesSetTheModelSegment)
{
    view.SetMarkersSelectable(0);
    view.SetLinesSelectable(1);
    const auto model = db.OwnAttributes(view.GetModelKey());
    EXPECT_EQ(model->selectability.Get(nvgraphics::Part::Markers), false);
    EXPECT_EQ(model->selectability.Get(nvgraphics::Part::Lines), true);
    view.ShowModelColours(0, 1);
    EXPECT_EQ(view.GetModelColours(), 0);
    auto locked = db.EffectiveAttributes(view.GetModelKey());
    EXPECT_EQ(locked->ColourOf(nvgraphics::ColourPart::Lines).index, 249);  // no application: scheme not 2
    EXPECT_EQ(locked->Option(nvgraphics::OptionGroup::Rendering, "attribute lock"), "color");
    view.ShowModelColours(1, 0);
    EXPECT_EQ(view.GetModelColours(), 1);
    EXPECT_FALSE(db.OwnAttributes(view.GetModelKey())->colours[static_cast<std::size_t>(nvgraphics::ColourPart::Lines)]);
    EXPECT_EQ(db.EffectiveAttributes(view.GetModelKey())->Option(nvgraphics::OptionGroup::Rendering, "attribute lock"),
              "off");
}

TEST_F(Scene, CreateDriverWindowNeedsAWindow)
{
    EXPECT_EQ(view.CreateDriverWindow(nullptr), nvgraphics::kNoKey);
}

TEST_F(Scene, ViewExtentsGrowByTheAbsoluteExtent)
{
    struct Case {
        double xmin, xmax, ymin, ymax, margin;
        int stretched;
        double width, height, tx, ty;
        nvgraphics::Projection projection;
    };
    const Case cases[] = {
        {0, 100, 0, 50, 0.1, 0, 120, 60, 50, 25, nvgraphics::Projection::Orthographic},
        // Minimum above maximum: the box still grows.
        {100, 0, 50, 0, 0.1, 1, 120, 60, 50, 25, nvgraphics::Projection::Stretched},
    };
    for (const Case& c : cases) {
        view.SetViewExtents(c.xmin, c.xmax, c.ymin, c.ymax, 0, c.margin, c.stretched);
        const nvgraphics::Camera cam = SceneCamera();
        EXPECT_NEAR(cam.width, c.width, 1e-9);
        EXPECT_NEAR(cam.height, c.height, 1e-9);
        EXPECT_NEAR(cam.target[0], c.tx, 1e-9);
        EXPECT_NEAR(cam.target[1], c.ty, 1e-9);
        EXPECT_EQ(cam.projection, c.projection);
        EXPECT_NEAR(view.Camera().width, c.width, 1e-4);
    }
}

TEST_F(Scene, StepsPanZoomAndCentre)
{
    view.SetCamera(10, 20, 130, 10, 20, 30, 100, 50);
    view.PanSteps(1, -2);
    // A tenth of the field a step; the target drops to 0, the height above it stays.
    nvgraphics::Camera cam = SceneCamera();
    EXPECT_NEAR(cam.target[0], 0, 1e-4);
    EXPECT_NEAR(cam.target[1], 30, 1e-4);
    EXPECT_NEAR(cam.target[2], 0, 1e-9);
    EXPECT_NEAR(cam.position[2], 100, 1e-4);
    view.ZoomStep(0);
    EXPECT_NEAR(SceneCamera().width, 100 * 1.25, 1e-3);
    view.ZoomStep(1);
    EXPECT_NEAR(SceneCamera().width, 100, 1e-3);

    // No model: the point is already in model coordinates.
    view.CenterOnPoint(Pnt(5, 6, 7), 0);
    cam = SceneCamera();
    EXPECT_NEAR(cam.target[0], 5, 1e-6);
    EXPECT_NEAR(cam.position[2], 7 + 5 * cam.width, 1e-3);
    float field[2], target[3];
    view.GetFieldAndTarget(&field[0], &field[1], target);
    EXPECT_FLOAT_EQ(target[1], 6);
}

TEST_F(Scene, ZoomToPointsFramesThemInTheRotatedPlan)
{
    // Two points 100 apart east-west: the width is the distance plus the margin.
    view.ZoomToPoints(Pnt(0, 0, 0), Pnt(100, 0, 0), 0.2);
    const NDCCamera& c = view.Camera();
    EXPECT_NEAR(c.width, 120, 1e-3);
    EXPECT_NEAR(c.height, 120, 1e-3);  // square window: aspect 1
    EXPECT_NEAR(c.target[0], 50, 1e-4);
    // Closer than 0.01: centred on the first point.
    view.ZoomToPoints(Pnt(7, 8, 0), Pnt(7.001, 8, 0), 0.2);
    EXPECT_NEAR(view.Camera().target[0], 7, 1e-5);
    EXPECT_NEAR(view.Camera().width, 120, 1e-3);
}

TEST_F(Scene, VerticalGridStandsOnItsBaseLine)
{
    ASSERT_NE(db.OpenSegment("?project/vertgrid"), nvgraphics::kNoKey);
    const double a[3] = {0, 0, 10}, b[3] = {30, 40, 10};
    view.ShowVerticalGrid(a, a, 5);  // coinciding points: nothing
    EXPECT_TRUE(db.GeometryOf(db.OpenKey()).empty());
    view.ShowVerticalGrid(a, b, 5);
    db.CloseSegment();
    const nvgraphics::Geometry* grid = db.FindGeometry(view.GetVerticalGridKey());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->kind, nvgraphics::GeometryKind::Mesh);
    EXPECT_EQ(grid->points.size(), 121u);
    EXPECT_FLOAT_EQ(grid->points[1].x, 3);     // a tenth along the base
    EXPECT_FLOAT_EQ(grid->points[11].z, 10.5f);  // a tenth up
    // A vertical plane through the base line: horizontal normal.
    const float* plane = view.GetGridPlane();
    EXPECT_NEAR(plane[2], 0, 1e-6);
    EXPECT_NEAR(std::fabs(plane[0]), 0.8, 1e-6);
    EXPECT_NEAR(plane[0] * 30 + plane[1] * 40 + plane[2] * 10 + plane[3], 0, 1e-4);
}

TEST_F(Scene, ZoomToItemTakesAGeometryItemsOwnBox)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    db.InsertMarker(1000, 1000, 0);
    const nvgraphics::Key line = db.InsertPolyline({{0, 0, 0}, {30, 40, 0}});
    db.CloseSegment();
    view.SetStandardView(2);
    view.ZoomToItem(line);
    EXPECT_NEAR(view.Camera().target[0], 15, 1e-4);
    EXPECT_NEAR(view.Camera().width, 50, 1e-4);
}

// The wheel's zoom step about the pointer: the place under the pointer stays
// under it, the field changes by the step; a pointer off the map zooms about
// the middle.
TEST_F(Scene, AWheelStepKeepsThePlaceUnderThePointer)
{
    struct Case {
        CPoint pixel;
        int direction;
        double width;  // the field afterwards
    };
    const Case cases[] = {
        {CPoint(40, 30), 1, 100 / 1.25},   {CPoint(370, 280), 1, 100 / 1.25}, {CPoint(200, 150), -1, 100 * 1.25},
        {CPoint(10, 290), -1, 100 * 1.25}, {CPoint(399, 0), 1, 100 / 1.25},
    };
    view.SetSurfaceSize(CSize(400, 300));
    for (const Case& c : cases) {
        view.SetCamera(500, 200, 1000, 500, 200, 0, 100, 75);
        const nvgraphics::Point3 before = view.WindowToModel(c.pixel);
        view.ZoomStepAbout(c.direction, c.pixel);
        const nvgraphics::Point3 after = view.WindowToModel(c.pixel);
        EXPECT_NEAR(after.x, before.x, 1e-3) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(after.y, before.y, 1e-3) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(SceneCamera().width, c.width, 1e-3);
        EXPECT_NEAR(SceneCamera().position[2] - SceneCamera().target[2], 1000, 1e-3) << "the height stays";
    }
    // Off the map: about the middle, as the arrow keys zoom.
    for (const CPoint outside : {CPoint(-1, 10), CPoint(400, 10), CPoint(10, 300)}) {
        view.SetCamera(500, 200, 1000, 500, 200, 0, 100, 75);
        view.ZoomStepAbout(1, outside);
        EXPECT_NEAR(SceneCamera().target[0], 500, 1e-3);
        EXPECT_NEAR(SceneCamera().target[1], 200, 1e-3);
        EXPECT_NEAR(SceneCamera().width, 100 / 1.25, 1e-3);
    }
}

// Notches out undo as many notches in: the field comes back to its width, and
// with the pointer held still the camera comes back to where it was, from a
// street of a few metres to a 20 km road. Each notch in divides the field by
// 1.25, so the narrowest field is worked out here from the start.
TEST_F(Scene, AsManyNotchesOutAsInGiveTheMapBack)
{
    struct Case {
        int notches;
        CPoint pixel;
        float width, height;  // metres, the window's shape
    };
    const Case cases[] = {
        {1, CPoint(200, 150), 100, 75},      {3, CPoint(40, 30), 100, 75},
        {12, CPoint(370, 280), 20000, 15000}, {12, CPoint(-5, 40), 20000, 15000},  // off the map: about the middle
        {30, CPoint(399, 0), 20000, 15000},   {8, CPoint(1, 299), 4, 3},
    };
    view.SetSurfaceSize(CSize(400, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.notches << " notches at " << c.pixel.x << "," << c.pixel.y);
        view.SetCamera(812.5f, -3406.25f, 1000, 812.5f, -3406.25f, 0, c.width, c.height);
        const nvgraphics::Camera start = SceneCamera();
        for (int i = 0; i < c.notches; ++i)
            view.ZoomStepAbout(1, c.pixel);
        EXPECT_NEAR(SceneCamera().width, c.width / std::pow(1.25, c.notches), 1e-5 * c.width);
        for (int i = 0; i < c.notches; ++i)
            view.ZoomStepAbout(-1, c.pixel);
        const nvgraphics::Camera end = SceneCamera();
        EXPECT_NEAR(end.width, start.width, 1e-5 * start.width);
        EXPECT_NEAR(end.height, start.height, 1e-5 * start.height);
        // The target comes back within a thousandth of a pixel.
        const double pixel = start.width / 400.0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(end.target[i], start.target[i], 1e-3 * pixel + 1e-4) << "axis " << i;
            EXPECT_NEAR(end.position[i], start.position[i], 1e-3 * pixel + 1e-4) << "axis " << i;
        }
    }
    // The arrow keys' and the tools' steps, and a preview's camera, zoom the
    // same way.
    view.SetCamera(0, 0, 1000, 0, 0, 0, 100, 75);
    for (int i = 0; i < 12; ++i)
        view.ZoomStep(1);
    for (int i = 0; i < 12; ++i)
        view.ZoomStep(-1);
    EXPECT_NEAR(SceneCamera().width, 100, 1e-3);
    ASSERT_NE(db.OpenSegment("?project/preview"), nvgraphics::kNoKey);
    const nvgraphics::Key preview = db.OpenKey();
    db.SetCamera(nvgraphics::Camera{{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 60, 45, nvgraphics::Projection::Orthographic});
    db.CloseSegment();
    view.ZoomStep(-1, preview);
    EXPECT_NEAR(db.OwnAttributes(preview)->camera->width, 60 * 1.25, 1e-9);
    for (int i = 0; i < 12; ++i)
        view.ZoomStep(1, preview);
    for (int i = 0; i < 11; ++i)
        view.ZoomStep(-1, preview);
    EXPECT_NEAR(db.OwnAttributes(preview)->camera->width, 60, 1e-9);
}
