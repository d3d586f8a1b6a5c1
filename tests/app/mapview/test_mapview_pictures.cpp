// Small scenes of the map drawn headless into an image and compared with
// reference pictures; pixel and model positions round-trip.
#include <gtest/gtest.h>

#include "../../support/PictureReference.h"
#include "app/mapview/MapColours.h"
#include "app/mapview/NDCOpCamera.h"
#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

constexpr int kWidth = 240, kHeight = 180;

struct MapPicture : ::testing::Test {
    MapPicture() : view(&db, L"?project", L"msw", nullptr, nullptr, nullptr)
    {
        view.Init();
        // One model unit a pixel, the origin in the middle.
        view.SetSurfaceSize(CSize(kWidth, kHeight));
        view.SetCamera(0, 0, 100, 0, 0, 0, kWidth, kHeight);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    kv::draw::OwnedImage Render()
    {
        kv::draw::OwnedImage image(kWidth, kHeight);
        auto canvas = kv::draw::make_cairo_canvas(image.view());
        CDC dc;
        dc.SetTarget({canvas, {0, 0}, std::nullopt});
        view.RenderTo(dc, CSize(kWidth, kHeight));
        canvas->flush();
        return image;
    }
    std::string Reference(const char* name) { return std::string(KV_TEST_DATA_DIR) + "/mapview/" + name + ".png"; }
    nvgraphics::GraphicsDatabase db;
    NDCView view;
};

}  // namespace

TEST_F(MapPicture, MarkerSymbolsLinesAndArrows)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    const char* symbols[] = {"+", "x", "*", "o", "[]", "(*)", "[*]", "."};
    for (int i = 0; i < 8; ++i) {
        db.OpenSegment("");
        db.SetMarkerSymbol(symbols[i]);
        db.SetMarkerSize(2);
        db.SetColourByIndex("markers", 1 + i % 6);
        db.InsertMarker(-100.0f + 28.0f * static_cast<float>(i), 70, 0);
        db.CloseSegment();
    }
    struct Line {
        const char* pattern;
        double weight;
        int colour;
    };
    const Line lines[] = {{"---", 1, 5}, {"- -", 1, 1}, {"....", 2, 3}, {"-.", 3, 6}, {"---", 4, 250}};
    for (int i = 0; i < 5; ++i) {
        db.OpenSegment("");
        db.SetLinePattern(lines[i].pattern);
        db.SetLineWeight(lines[i].weight);
        db.SetColourByIndex("lines", lines[i].colour);
        const float y = 45.0f - 16.0f * static_cast<float>(i);
        db.InsertPolyline({{-110, y, 0}, {-10, y, 0}});
        db.CloseSegment();
    }
    const char* arrows[] = {"arrow_line", "arrow_ccw", "arrow_cw"};
    for (int i = 0; i < 3; ++i) {
        db.OpenSegment("");
        db.SetCallback(std::string("draw dc polyline = ") + arrows[i]);
        db.SetColourByIndex("lines", 5);
        const float y = 45.0f - 25.0f * static_cast<float>(i);
        db.InsertPolyline({{10, y, 0}, {50, y - 10, 0}, {90, y, 0}});
        db.CloseSegment();
    }
    db.OpenSegment("");
    db.SetColourByIndex("lines", 1);
    db.InsertCircularArc({10, -60, 0}, {40, -30, 0}, {70, -60, 0});
    db.InsertCircle({80, -60, 0}, {95, -45, 0}, {110, -60, 0});
    db.CloseSegment();
    db.CloseSegment();
    EXPECT_TRUE(kvtest::matches_reference(Render().view(), Reference("markers_lines")));
}

TEST_F(MapPicture, TextAlignmentsHudMeshAndImage)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    const char* alignments[] = {"<^", "**", ">v"};
    for (int i = 0; i < 3; ++i) {
        db.OpenSegment("");
        db.SetTextAlignment(alignments[i]);
        db.SetColourByIndex("markers,text", 5);
        const float y = 10.0f - 30.0f * static_cast<float>(i);
        db.InsertMarker(-40, y, 0);
        db.InsertText(-40, y, 0, alignments[i]);
        db.CloseSegment();
    }
    db.OpenSegment("quad");
    db.SetColourByIndex("faces", 3);
    db.SetColourByIndex("edges", 0);
    db.InsertMesh(3, 3, {{20, -60, 0}, {60, -60, 0}, {100, -60, 0}, {20, -20, 0}, {60, -20, 0}, {100, -20, 0},
                         {20, 20, 0}, {60, 20, 0}, {100, 20, 0}});
    db.CloseSegment();
    // A 16-pixel picture of 4-pixel checks.
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool dark = (x / 4 + y / 4) % 2;
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(dark ? 200 : 255), 0,
                                   static_cast<std::uint8_t>(dark ? 0 : 255)});
        }
    db.InsertImage(60, 45, 0, "rgb", 16, 16, rgb);
    db.CloseSegment();
    view.SetHudMessage(L"Pick the first point\nthen the second", 0);
    view.SetStandardView(2);
    view.SetCamera(0, 0, 100, 0, 0, 0, kWidth, kHeight);
    view.ComputeScaleBar();
    EXPECT_TRUE(kvtest::matches_reference(Render().view(), Reference("text_hud_mesh")));
}

TEST_F(MapPicture, PixelsAndModelPointsRoundTrip)
{
    // Five pixels a model unit, away from the model's origin.
    view.SetSurfaceSize(CSize(kWidth, kHeight));
    view.SetCamera(500, 300, 100, 500, 300, 0, 48, 36);
    for (const CPoint pixel : {CPoint(0, 0), CPoint(120, 90), CPoint(239, 179), CPoint(17, 151)}) {
        CPoint again;
        ASSERT_TRUE(view.ProjectToWindow(view.WindowToModel(pixel), again));
        EXPECT_EQ(again, pixel);
    }
    const nvgraphics::Point3 corner = view.WindowToModel(CPoint(0, 0));
    EXPECT_NEAR(corner.x, 476, 1e-3);
    EXPECT_NEAR(corner.y, 318, 1e-3);
    for (const nvgraphics::Point3 q : {nvgraphics::Point3{500, 300, 0}, nvgraphics::Point3{510.3f, 291.7f, 0}}) {
        CPoint p;
        ASSERT_TRUE(view.ProjectToWindow(q, p));
        const nvgraphics::Point3 back = view.WindowToModel(p);
        EXPECT_NEAR(back.x, q.x, 0.1);  // within half a pixel
        EXPECT_NEAR(back.y, q.y, 0.1);
    }
}

// A shell's faces and edges in colours of their own (a surface's elevation
// bands) instead of the segment's.
TEST_F(MapPicture, ShellFacesAndEdgesInTheirOwnColours)
{
    ASSERT_NE(db.OpenSegment("?project/model/tin"), nvgraphics::kNoKey);
    db.SetColourByIndex("faces", 7);
    db.SetVisibility("faces=on,edges=on");
    const nvgraphics::Key shell =
        db.InsertShell({{-80, -60, 0}, {80, -60, 0}, {80, 60, 0}, {-80, 60, 0}}, {3, 0, 1, 2, 3, 0, 2, 3});
    ASSERT_NE(shell, nvgraphics::kNoKey);
    EXPECT_TRUE(db.SetShellFaceColour(shell, 0, 1));
    EXPECT_TRUE(db.SetShellFaceColour(shell, 1, 3));
    EXPECT_FALSE(db.SetShellFaceColour(shell, 2, 3)) << "no third face";
    EXPECT_FALSE(db.SetShellEdgeColour(shell, 0, 4, 3)) << "no fifth vertex";
    EXPECT_TRUE(db.SetShellEdgeColour(shell, 2, 0, 5));
    db.CloseSegment();
    auto image = Render();
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    auto at = [&](double x, double y) {
        CPoint p;
        EXPECT_TRUE(view.ProjectToWindow({static_cast<float>(x), static_cast<float>(y), 0}, p));
        return canvas->get_pixel(p.x, p.y);
    };
    // Inside each triangle, away from its edges.
    EXPECT_EQ(at(40, -30), MapColour(1));
    EXPECT_EQ(at(-40, 30), MapColour(3));
    // On the shared diagonal: the edge's own colour (blue), smoothed.
    ASSERT_EQ(MapColour(5), RGB(0, 0, 255));
    const COLORREF edge = at(0, 0);
    EXPECT_GT(GetBValue(edge), 200) << std::hex << edge;
    EXPECT_LT(GetRValue(edge) + GetGValue(edge), 60) << std::hex << edge;
}

// A zoom window dragged over the map shows its box as the finger moves, the
// whole rectangle from where the finger went down to where it is, and no box
// once the finger is lifted.
TEST_F(MapPicture, TheZoomBoxIsDrawnWhileDragged)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    db.InsertPolyline({{-100, -80, 0}, {100, 80, 0}});
    db.CloseSegment();
    NDCOpCameraZoomBox op(&view);
    view.SetOperatorKind(2);
    auto send = [&](int type, CPoint p) {
        HEventInfo e(&view);
        e.SetPoint(type, p.x, p.y, type == HEventInfo::LButtonUp ? 0 : HEventInfo::FlagLButton);
        if (type == HEventInfo::LButtonDown)
            return op.OnLButtonDown(e);
        if (type == HEventInfo::MouseMove)
            return op.OnMouseMove(e);
        return op.OnLButtonUp(e);
    };
    const CPoint from(40, 30), to(190, 140);
    send(HEventInfo::LButtonDown, from);
    send(HEventInfo::MouseMove, CPoint(100, 90));
    send(HEventInfo::MouseMove, to);
    auto image = Render();
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    const COLORREF box = MapColour(2);
    const COLORREF background = canvas->get_pixel(120, 10);
    ASSERT_NE(box, background);
    // The box's colour within a pixel of each side, along most of it.
    auto nearBox = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas->get_pixel(x + dx, y + dy) == box)
                    return true;
        return false;
    };
    int onSides = 0, alongSides = 0;
    for (int x = from.x + 3; x <= to.x - 3; x += 4) {
        onSides += nearBox(x, from.y) + nearBox(x, to.y);
        alongSides += 2;
    }
    for (int y = from.y + 3; y <= to.y - 3; y += 4) {
        onSides += nearBox(from.x, y) + nearBox(to.x, y);
        alongSides += 2;
    }
    EXPECT_EQ(onSides, alongSides);
    // Inside and outside it the map as it was.
    EXPECT_EQ(canvas->get_pixel(70, 110), background);
    EXPECT_EQ(canvas->get_pixel(220, 165), background);
    EXPECT_FALSE(nearBox(10, 160)) << "nothing of the box beyond its corner";

    send(HEventInfo::LButtonUp, to);
    image = Render();
    canvas = kv::draw::make_cairo_canvas(image.view());
    int left = 0;
    for (int x = from.x + 3; x <= to.x - 3; x += 4)
        left += nearBox(x, from.y);
    EXPECT_EQ(left, 0) << "the box goes with the lifted finger";
}

// A dense project is drawn once a pixel and only where the window shows it,
// with the same picture: markers many to a pixel, markers far outside the
// window, a line between two markers on one pixel (the second is drawn over
// it), markers with a contrast ring (the last one drawn shows whole), a line
// of many vertices a pixel and an arrow whose last two vertices share one.
TEST_F(MapPicture, ADenseMapLooksAsEveryItemDrawn)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    db.OpenSegment("points");
    db.SetMarkerSymbol(".");
    db.SetColourByIndex("markers", 1);
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 40; ++j)
            db.InsertMarker(-110.0f + 0.25f * static_cast<float>(i) + 0.1f * static_cast<float>(j % 3),
                            20.0f + 0.3f * static_cast<float>(j), 0);
    for (int i = 0; i < 200; ++i) {
        db.InsertMarker(1e5f + static_cast<float>(i), 0, 0);
        db.InsertMarker(-60, -1e5f - static_cast<float>(i), 0);
    }
    db.InsertMarker(-119.5f, 0, 0);  // half outside the window
    db.CloseSegment();

    db.OpenSegment("mixed");
    db.SetMarkerSymbol("[*]");
    db.SetMarkerSize(2);
    db.SetColourByIndex("markers", 3);
    db.SetColourByIndex("lines", 5);
    db.SetLineWeight(3);
    db.InsertMarker(-20, 60, 0);
    db.InsertPolyline({{-40, 60, 0}, {0, 60, 0}});
    db.InsertMarker(-20.2f, 60.1f, 0);
    db.InsertMarker(-10, 60, 0);
    db.InsertMarker(-10, 60, 0);
    db.CloseSegment();

    db.OpenSegment("sketch");
    db.SetCallback("draw dc marker = sketch_marker_contrast");
    db.SetMarkerSize(2);
    db.SetColourByIndex("markers", 6);
    db.InsertMarker(-50, -40, 0);
    db.InsertMarker(-46, -40, 0);
    db.InsertMarker(-50, -40, 0);
    db.CloseSegment();

    db.OpenSegment("lines");
    db.SetColourByIndex("lines", 2);
    std::vector<nvgraphics::Point3> wiggle;
    for (int i = 0; i < 3000; ++i)
        wiggle.push_back({10.0f + 0.03f * static_cast<float>(i), -70.0f + 20.0f * static_cast<float>((i / 200) % 2) +
                                                                  0.01f * static_cast<float>(i % 200), 0});
    db.InsertPolyline(wiggle);
    db.CloseSegment();
    db.OpenSegment("arrow");
    db.SetCallback("draw dc polyline = arrow_line");
    db.SetColourByIndex("lines", 4);
    db.InsertPolyline({{60, 60, 0}, {90, 30, 0}, {90.2f, 30.1f, 0}});
    db.InsertPolyline({{60, 20, 0}, {100, 0, 0}});
    db.CloseSegment();
    db.CloseSegment();
    EXPECT_TRUE(kvtest::matches_reference(Render().view(), Reference("dense_map"), {}, {0, 0.0}));
}

// A shell of faces smaller than two pixels (a surface of a million points
// seen whole) covers its ground in its edges' colour and nothing beyond
// it; among larger faces the later face shows, whichever way each is drawn;
// hidden faces and edges draw nothing.
TEST_F(MapPicture, ADenseShellCoversItsGroundAndKeepsTheOrderOfItsFaces)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    db.OpenSegment("dense");
    db.SetColourByIndex("faces", 1);
    db.SetColourByIndex("edges", 5);
    db.SetVisibility("faces=on,edges=on");
    // Model x -60..-20, y -20..20, a point every half unit (half a pixel).
    std::vector<nvgraphics::Point3> points;
    std::vector<int> faces;
    constexpr int kSide = 81;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            points.push_back({-60.0f + 0.5f * static_cast<float>(i), -20.0f + 0.5f * static_cast<float>(j), 0});
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            const int a = j * kSide + i;
            faces.insert(faces.end(), {3, a, a + 1, a + kSide + 1, 3, a, a + kSide + 1, a + kSide});
        }
    ASSERT_NE(db.InsertShell(points, faces), nvgraphics::kNoKey);
    db.CloseSegment();

    // A one-pixel face under a large one, and the same again with the
    // one-pixel face drawn once more over both.
    const struct {
        const char* name;
        float x;
        bool smallOnTop;
    } stacks[] = {{"small first", 40, false}, {"small last", 80, true}};
    for (const auto& s : stacks) {
        db.OpenSegment(s.name);
        db.SetColourByIndex("edges", 5);
        db.SetVisibility("faces=on,edges=on");
        const std::vector<nvgraphics::Point3> corners = {
            {s.x, 0, 0}, {s.x + 0.4f, 0, 0}, {s.x, 0.4f, 0}, {s.x - 15, -15, 0}, {s.x + 15, -15, 0}, {s.x, 20, 0}};
        // The small face, the large one over it, and the small one again.
        std::vector<int> list = {3, 0, 1, 2, 3, 3, 4, 5};
        if (s.smallOnTop)
            list.insert(list.end(), {3, 0, 1, 2});
        const nvgraphics::Key shell = db.InsertShell(corners, list);
        ASSERT_NE(shell, nvgraphics::kNoKey);
        EXPECT_TRUE(db.SetShellFaceColour(shell, 1, 3));
        db.CloseSegment();
    }
    db.OpenSegment("hidden");
    db.SetColourByIndex("edges", 5);
    db.SetVisibility("faces=off,edges=off");
    ASSERT_NE(db.InsertShell({{-60, 40, 0}, {-59.5f, 40, 0}, {-60, 40.5f, 0}}, {3, 0, 1, 2}), nvgraphics::kNoKey);
    db.CloseSegment();
    db.CloseSegment();

    auto image = Render();
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    auto pixel = [&](float x, float y) {
        CPoint p;
        EXPECT_TRUE(view.ProjectToWindow({x, y, 0}, p));
        return p;
    };
    const COLORREF edge = MapColour(5);
    const COLORREF background = canvas->get_pixel(pixel(0, 60).x, pixel(0, 60).y);
    ASSERT_NE(edge, background);
    const CPoint low = pixel(-60, -20), high = pixel(-20, 20);
    int covered = 0, inside = 0, spilled = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool within = x >= low.x && x <= high.x && y >= high.y && y <= low.y;
            const bool beyond = x < low.x - 1 || x > high.x + 1 || y < high.y - 1 || y > low.y + 1;
            if (within) {
                ++inside;
                covered += canvas->get_pixel(x, y) == edge;
            } else if (beyond && x < pixel(0, 0).x && canvas->get_pixel(x, y) != background) {
                ++spilled;
            }
        }
    EXPECT_EQ(covered, inside) << "every pixel of the dense shell's ground in its edges' colour";
    EXPECT_EQ(spilled, 0) << "nothing drawn off its ground or of the hidden shell";
    const CPoint under = pixel(40, 0), over = pixel(80, 0);
    EXPECT_EQ(canvas->get_pixel(under.x, under.y), MapColour(3)) << "the large face drawn over the small one";
    EXPECT_EQ(canvas->get_pixel(over.x, over.y), edge) << "the small face drawn over the large one";
}
