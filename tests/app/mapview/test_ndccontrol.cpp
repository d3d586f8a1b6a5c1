// The preview control inside a window of the running program: its camera
// set-ups, drag panning, and its picture.
#include <gtest/gtest.h>

#include "../core/ViewedApp.h"
#include "app/mapview/NDCControl.h"
#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "draw/Image.h"
#include "framework/controls.h"
#include "nvgraphics/GraphicsDatabase.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

constexpr int kWidth = 200, kHeight = 100;

struct Preview : ::testing::Test {
    Preview() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.frame, nullptr);
        CStatic plain;
        ASSERT_TRUE(plain.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), app.frame, 4711));
        ASSERT_TRUE(control.SubclassWindow(plain.Detach()));
    }
    void TearDown() override
    {
        control.DestroyWindow();
        kv::draw::release_font_caches();
    }
    nvgraphics::Camera Camera()
    {
        const auto own = db().OwnAttributes(control.GetSegmentKey());
        return own && own->camera ? *own->camera : nvgraphics::Camera{};
    }
    nvgraphics::GraphicsDatabase& db() { return nvgraphics::GraphicsDatabase::Default(); }
    LRESULT Mouse(UINT message, CPoint p)
    {
        return control.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    ProgramFolder folder;
    ViewedApp app;
    CNDCControl control;
};

}  // namespace

TEST_F(Preview, ExtentsCentreAndPhysicalSize)
{
    ASSERT_NE(control.GetSegmentKey(), nvgraphics::kNoKey);
    EXPECT_EQ(db().NameOf(db().ParentOf(control.GetSegmentKey())), "msw");
    control.SetViewExtents(0, 100, 0, 50, 0.05, 0);
    nvgraphics::Camera c = Camera();
    EXPECT_NEAR(c.width, 110, 1e-9);
    EXPECT_NEAR(c.height, 55, 1e-9);
    EXPECT_NEAR(c.target[0], 50, 1e-9);
    EXPECT_NEAR(c.target[1], 25, 1e-9);
    EXPECT_EQ(c.projection, nvgraphics::Projection::Orthographic);
    control.SetViewExtents(0, 100, 0, 50, 0.05, 1);
    EXPECT_EQ(Camera().projection, nvgraphics::Projection::Stretched);
    // The test screen is 480 x 640 pixels.
    const auto looks = db().EffectiveAttributes(control.GetSegmentKey());
    ASSERT_TRUE(looks.has_value());
    EXPECT_EQ(looks->Option(nvgraphics::OptionGroup::Driver, "physical size"), "(11.707317, 15.609756)");
    control.CenterOn(7, 8);
    c = Camera();
    EXPECT_DOUBLE_EQ(c.target[0], 7);
    EXPECT_DOUBLE_EQ(c.position[2], -5);
}

TEST_F(Preview, DragMovesThePictureWithTheStylus)
{
    control.SetViewExtents(0, 200, 0, 100, 0, 1);
    // Moving without a button down does nothing.
    Mouse(WM_MOUSEMOVE, CPoint(150, 50));
    EXPECT_NEAR(Camera().target[0], 100, 1e-9);
    // A quarter of the window to the right: the picture follows, the camera
    // goes a quarter of the field the other way, position and target
    // together.
    Mouse(WM_LBUTTONDOWN, CPoint(50, 50));
    EXPECT_EQ(control.IsDragging(), 1);
    EXPECT_NEAR(control.GetDragAnchor().easting, 50, 1e-6);
    Mouse(WM_MOUSEMOVE, CPoint(100, 50));
    Mouse(WM_LBUTTONUP, CPoint(100, 50));
    EXPECT_EQ(control.IsDragging(), 0);
    EXPECT_NEAR(Camera().target[0], 50, 1e-4);
    EXPECT_NEAR(Camera().position[0], 50, 1e-4);
    // Panning off: the anchor is still set, the camera stays.
    control.EnablePan(0);
    Mouse(WM_LBUTTONDOWN, CPoint(10, 10));
    Mouse(WM_MOUSEMOVE, CPoint(90, 90));
    Mouse(WM_LBUTTONUP, CPoint(90, 90));
    EXPECT_NEAR(Camera().target[0], 50, 1e-4);
    EXPECT_NEAR(control.GetDragAnchor().easting, -40, 1e-4);
}

TEST_F(Preview, PaintsItsSegmentThroughItsCamera)
{
    control.SetViewExtents(0, 200, 0, 100, 0, 1);
    ASSERT_TRUE(db().OpenSegmentByKey(control.GetSegmentKey()));
    db().SetColourByIndex("lines", 1);
    db().SetLineWeight(3);
    db().InsertPolyline({{0, 50, 0}, {200, 50, 0}});
    db().CloseSegment();
    kv::draw::OwnedImage image(kWidth, kHeight);
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    dc.SetTarget({canvas, {0, 0}, std::nullopt});
    app.map->RenderSegment(dc, CSize(kWidth, kHeight), control.GetSegmentKey(), RGB(200, 200, 200));
    canvas->flush();
    // The horizontal line across the middle; the corners show the background.
    EXPECT_NE(canvas->get_pixel(100, 50), RGB(200, 200, 200));
    EXPECT_EQ(canvas->get_pixel(5, 5), RGB(200, 200, 200));
    EXPECT_EQ(canvas->get_pixel(195, 95), RGB(200, 200, 200));
}
