// Inherited looks: colours, styles, selectability, options and the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "nvgraphics/GraphicsDatabase.h"

using nvgraphics::ColourPart;
using nvgraphics::GraphicsDatabase;
using nvgraphics::Key;
using nvgraphics::OptionGroup;
using nvgraphics::Part;

// The segments nest as scene, points, below, and points uses the style. A value is looked for in
// the segment itself, then in its parent and the parent's style, then further up.
TEST(Looks, NearestSettingWinsAndAStyleCountsAsItsUsersOwn)
{
    GraphicsDatabase db;
    const Key style = db.OpenSegment("?style library/fcode/nocode");
    ASSERT_TRUE(db.SetMarkerSymbol("."));
    ASSERT_TRUE(db.SetColourByIndex("markers,lines,edges", 255));
    ASSERT_TRUE(db.SetMarkerSize(0.5));
    db.CloseSegment();

    const Key scene = db.OpenSegment("/scene");
    ASSERT_TRUE(db.SetColour("ambient=white, lines=red"));
    ASSERT_TRUE(db.SetLinePattern("- -"));
    const Key styled = db.OpenSegment("points");
    ASSERT_EQ(db.StyleSegment("?style library/fcode/nocode"), style);
    ASSERT_TRUE(db.SetLineWeight(3));
    const Key below = db.OpenSegment("below");
    ASSERT_TRUE(db.SetColourByIndex("markers", 7));
    db.CloseSegment();
    db.CloseSegment();
    db.CloseSegment();

    const auto r = db.EffectiveAttributes(below);
    ASSERT_TRUE(r);
    // The style also sets markers to 255, but it belongs to the parent, so the segment's own 7 is
    // nearer.
    EXPECT_EQ(r->ColourOf(ColourPart::Markers).index, 7);   // own
    EXPECT_EQ(r->ColourOf(ColourPart::Lines).index, 255);   // the parent's style beats the grandparent
    // Neither below, points nor the style sets ambient, so the scene's white comes through.
    EXPECT_EQ(r->ColourOf(ColourPart::Ambient).rgb, (nvgraphics::Rgb{1, 1, 1}));
    EXPECT_EQ(r->markerSymbol, ".");
    EXPECT_DOUBLE_EQ(r->markerSize, 0.5);
    EXPECT_EQ(r->linePattern, "- -");
    EXPECT_DOUBLE_EQ(r->lineWeight, 3);
    // The style acts from its user downwards: the scene above it keeps its own red lines.
    EXPECT_EQ(db.EffectiveAttributes(scene)->ColourOf(ColourPart::Lines).rgb, (nvgraphics::Rgb{1, 0, 0}));
    (void)styled;
}

TEST(Looks, ColoursByNameWithTheirShades)
{
    // Case and repeated spaces do not matter. Dark halves each channel, so blue (0, 0, 1) becomes
    // (0, 0, 0.5), and light goes halfway to white, so red (1, 0, 0) becomes (1, 0.5, 0.5). A
    // shade needs a known colour after it, set apart by a space.
    const struct {
        const char* name;
        std::optional<nvgraphics::Rgb> rgb;
    } cases[] = {
        {"blue", nvgraphics::Rgb{0, 0, 1}},
        {"Dark  Blue", nvgraphics::Rgb{0, 0, 0.5f}},
        {"light red", nvgraphics::Rgb{1, 0.5f, 0.5f}},
        {"dark", std::nullopt},
        {"dark mauve", std::nullopt},
        {"darkblue", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nvgraphics::ColourByName(c.name), c.rgb) << c.name;
    GraphicsDatabase db;
    const Key s = db.OpenSegment("/s");
    ASSERT_TRUE(db.SetColour("markers=blue,lines=dark blue"));
    EXPECT_EQ(db.EffectiveAttributes(s)->ColourOf(ColourPart::Lines).rgb, (nvgraphics::Rgb{0, 0, 0.5f}));
}

TEST(Looks, BadTextIsRefusedAndChangesNothing)
{
    GraphicsDatabase db;
    const Key s = db.OpenSegment("/s");
    EXPECT_FALSE(db.SetColour("lines=mauve"));
    EXPECT_FALSE(db.SetColourByIndex("teapots", 3));
    EXPECT_FALSE(db.SetLinePattern("~~~"));
    EXPECT_FALSE(db.SetTextAlignment("<^x"));
    EXPECT_FALSE(db.SetCallback("draw dc teapot = x"));
    EXPECT_FALSE(db.SetHandedness("up"));
    EXPECT_FALSE(db.SetLineWeight(-1));
    // One look after all the refusals is enough: had any of them stored part of its text, the
    // segment would have attributes of its own.
    EXPECT_TRUE(db.OwnAttributes(s)->IsEmpty());
#ifndef NDEBUG
    EXPECT_FALSE(db.SetRenderingOptions("shiny teapots"));
#endif
}

TEST(Looks, OptionTextReadsFlagsValuesAndParentheses)
{
    GraphicsDatabase db;
    const Key view = db.OpenSegment("/driver/msw/window0");
    // A comma inside parentheses does not end an option, so the size stays one value with its
    // parentheses. A leading "no" stores off under the name that follows, and a bare name stores
    // on.
    ASSERT_TRUE(db.SetDriverOptions("physical size = (12.5, 7.8), no double-buffering, debug=80, disable input"));
    ASSERT_TRUE(db.SetHeuristics("related selection limit=5, no backplane culls"));
    ASSERT_TRUE(db.SetTextFont("name = tahoma, size=12px, transforms=off"));
    ASSERT_TRUE(db.SetSelectability("everything=off,geometry=on"));
    // The child sets nothing itself, so every value read below has been inherited.
    db.OpenSegment("child");
    const auto r = db.EffectiveAttributes(db.OpenKey());
    EXPECT_EQ(r->Option(OptionGroup::Driver, "physical size"), "(12.5, 7.8)");
    EXPECT_EQ(r->Option(OptionGroup::Driver, "double-buffering"), "off");
    EXPECT_EQ(r->Option(OptionGroup::Driver, "disable input"), "on");
    EXPECT_EQ(r->Option(OptionGroup::Heuristics, "related selection limit"), "5");
    EXPECT_EQ(r->Option(OptionGroup::TextFont, "size"), "12px");
    // Markers are part of geometry, which was switched on again after everything=off; lights are
    // not, and stay off.
    EXPECT_TRUE(r->selectability.Shows(Part::Markers));
    EXPECT_FALSE(r->selectability.Shows(Part::Lights));
    (void)view;
}

TEST(Looks, ModellingMatricesMultiplyDownThePath)
{
    GraphicsDatabase db;
    db.OpenSegment("/a");
    ASSERT_TRUE(db.TranslateObject(100, 0, 0));
    db.OpenSegment("b");
    ASSERT_TRUE(db.ScaleObject(2, 2, 2));
    // The child's scaling comes first, then the parent's shift: (1, 1, 1) becomes (2, 2, 2), then
    // (102, 2, 2). The other way round x would be 202.
    const auto p = db.EffectiveAttributes(db.OpenKey())->modelling.Apply(1, 1, 1);
    EXPECT_DOUBLE_EQ(p[0], 102);
    EXPECT_DOUBLE_EQ(p[1], 2);
    ASSERT_TRUE(db.RotateObject(0, 0, 90));
    // Turned by 90 degrees and doubled, (1, 0, 0) becomes (0, 2, 0), and the shift makes it (100,
    // 2, 0). The comparison has a tolerance because the cosine of 90 degrees is not exactly zero
    // in floating point.
    const auto q = db.EffectiveAttributes(db.OpenKey())->modelling.Apply(1, 0, 0);
    EXPECT_NEAR(q[0], 100, 1e-12);
    EXPECT_NEAR(q[1], 2, 1e-12);
}

TEST(Looks, CameraOperationsKeepTheTargetAndField)
{
    GraphicsDatabase db;
    const Key scene = db.OpenSegment("/scene");
    ASSERT_TRUE(db.SetCameraByVolume(nvgraphics::Projection::Stretched, -1, 1, -1, 1));
    auto c = *db.EffectiveAttributes(scene)->camera;
    EXPECT_DOUBLE_EQ(c.width, 2);
    EXPECT_EQ(c.projection, nvgraphics::Projection::Stretched);
    ASSERT_TRUE(db.ZoomCamera(2));
    ASSERT_TRUE(db.OrbitCamera(90, 0));
    // The earlier c is a copy and does not follow the camera, so it is read again after each
    // change. Zooming by 2 halves the width from 2 to 1.
    c = *db.EffectiveAttributes(scene)->camera;
    EXPECT_DOUBLE_EQ(c.width, 1);
    EXPECT_NEAR(c.target[0], 0, 1e-12);
    // Orbiting about the up (y) axis from +z by 90 degrees to the right.
    EXPECT_NEAR(std::hypot(c.position[0], c.position[2]), 5, 1e-9);
    EXPECT_NEAR(c.position[2], 0, 1e-9);
    ASSERT_TRUE(db.RollCamera(90));
    c = *db.EffectiveAttributes(scene)->camera;
    // Rolling turns the up direction about the line of sight, so a quarter turn leaves nothing of
    // it along y.
    EXPECT_NEAR(std::fabs(c.up[1]), 0, 1e-9);
    EXPECT_FALSE(db.ZoomCamera(0));
    db.OpenSegment("child");
    // The child has no camera of its own; cameraSegment names the segment the inherited one was
    // set on.
    EXPECT_EQ(db.EffectiveAttributes(db.OpenKey())->cameraSegment, scene);
}
