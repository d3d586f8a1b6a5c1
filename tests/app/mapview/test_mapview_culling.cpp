// The map draws only what its window can show: what it draws must be the
// pixels of drawing everything. Markers and a long line are drawn zoomed in
// (most of them off the window) and compared pixel for pixel with the same
// markers and the whole line drawn straight onto a device context, also
// after points are added, moved and deleted.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "app/mapview/MapColours.h"
#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

constexpr int kWidth = 240, kHeight = 180;
// Model units a pixel is 1 / kZoom; the window's middle is at (kCx, kCy).
constexpr double kZoom = 4.0, kCx = 130.0, kCy = -40.0;

struct Culling : ::testing::Test {
    Culling() : view(&db, L"?project", L"msw", nullptr, nullptr, nullptr)
    {
        view.Init();
        view.SetSurfaceSize(CSize(kWidth, kHeight));
        view.SetCamera(static_cast<float>(kCx), static_cast<float>(kCy), 100, static_cast<float>(kCx),
                       static_cast<float>(kCy), 0, static_cast<float>(kWidth / kZoom),
                       static_cast<float>(kHeight / kZoom));
    }
    void TearDown() override { kv::draw::release_font_caches(); }

    template <class Paint>
    static kv::draw::OwnedImage Picture(Paint paint, int width = kWidth, int height = kHeight)
    {
        kv::draw::OwnedImage image(width, height);
        auto canvas = kv::draw::make_cairo_canvas(image.view());
        CDC dc;
        dc.SetTarget({canvas, {0, 0}, std::nullopt});
        paint(dc);
        canvas->flush();
        return image;
    }
    kv::draw::OwnedImage Map()
    {
        return Picture([&](CDC& dc) { view.RenderTo(dc, CSize(kWidth, kHeight)); });
    }
    // The window pixel of a model point, as a plan camera puts it.
    static CPoint Pixel(const nvgraphics::Point3& q)
    {
        return CPoint(static_cast<int>(std::lround(kWidth / 2.0 + (q.x - kCx) * kZoom)),
                      static_cast<int>(std::lround(kHeight / 2.0 - (q.y - kCy) * kZoom)));
    }
    // Everything drawn straight: the background, every marker as the 3 x 3
    // square of a "." in blue, the whole line in red through every vertex
    // (a vertex on the pixel of the one before left out, as the map does).
    kv::draw::OwnedImage Straight(const std::map<nvgraphics::Key, nvgraphics::Point3>& markers,
                                  const std::vector<nvgraphics::Point3>& line)
    {
        return Picture([&](CDC& dc) {
            dc.FillSolidRect(0, 0, kWidth, kHeight, MapColour(255));
            std::vector<CPoint> pixels;
            for (const auto& q : line) {
                const CPoint p = Pixel(q);
                if (pixels.empty() || pixels.back() != p)
                    pixels.push_back(p);
            }
            CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
            CPen* old = dc.SelectObject(&pen);
            if (pixels.size() >= 2)
                dc.Polyline(pixels.data(), static_cast<int>(pixels.size()));
            dc.SelectObject(old);
            for (const auto& [key, q] : markers) {
                const CPoint p = Pixel(q);
                dc.FillSolidRect(p.x - 1, p.y - 1, 3, 3, RGB(0, 0, 255));
            }
        });
    }
    static int Differing(const kv::draw::OwnedImage& a, const kv::draw::OwnedImage& b)
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += (a.view().at(x, y) & 0xFFFFFF) != (b.view().at(x, y) & 0xFFFFFF);
        return n;
    }
    nvgraphics::GraphicsDatabase db;
    NDCView view;
};

}  // namespace

TEST_F(Culling, ZoomedInTheMapDrawsThePixelsOfDrawingEverything)
{
    // A spiral line of many vertices round the window and far past it, and
    // markers strewn over a field 16 times the window's: the line is drawn
    // first, the markers over it.
    std::vector<nvgraphics::Point3> line;
    for (int i = 0; i < 20000; ++i) {
        const double t = i * 0.01, r = 0.02 * i;
        line.push_back({static_cast<float>(kCx + r * std::cos(t)), static_cast<float>(kCy + r * std::sin(t)), 0});
    }
    ASSERT_NE(db.OpenSegment("?project/model/line"), nvgraphics::kNoKey);
    db.SetColour("lines=red");
    ASSERT_NE(db.InsertPolyline(line), nvgraphics::kNoKey);
    db.CloseSegment();

    std::map<nvgraphics::Key, nvgraphics::Point3> markers;
    std::mt19937 random(3);
    // Whole model units and halves: pixels four to a unit never round at a
    // half.
    std::uniform_int_distribution<int> east(-120, 360), north(-250, 150);
    const nvgraphics::Key points = db.OpenSegment("?project/model/points");
    ASSERT_NE(points, nvgraphics::kNoKey);
    db.SetMarkerSymbol(".");
    db.SetColour("markers=blue");
    auto add = [&](float x, float y) {
        const nvgraphics::Key key = db.InsertMarker(x, y, 0);
        ASSERT_NE(key, nvgraphics::kNoKey);
        markers[key] = {x, y, 0};
    };
    for (int i = 0; i < 6000; ++i)
        add(static_cast<float>(east(random)), static_cast<float>(north(random)) + 0.5f);
    db.CloseSegment();

    const kv::draw::OwnedImage first = Map();
    EXPECT_EQ(Differing(first, Straight(markers, line)), 0) << "drawn";

    // Points come, move (the marker goes and comes back where the point now
    // lies) and go, in the window and off it.
    db.OpenSegmentByKey(points);
    add(kCx, kCy);
    add(kCx + 1000, kCy);
    for (int i = 0; i < 40; ++i) {
        auto it = std::next(markers.begin(), 37 * i % static_cast<int>(markers.size()));
        const nvgraphics::Point3 was = it->second;
        ASSERT_TRUE(db.DeleteByKey(it->first));
        markers.erase(it);
        if (i % 2 == 0)
            add(std::fmod(std::fabs(was.x) + 7.0f, 60.0f) + 100.0f, was.y);
    }
    db.CloseSegment();
    const kv::draw::OwnedImage second = Map();
    EXPECT_EQ(Differing(second, Straight(markers, line)), 0) << "after points came, moved and went";
    EXPECT_GT(Differing(first, second), 0) << "the changes show";
}

// A segment with a camera of its own drawn into a control (a profile's
// graph) larger than the view's window: all of it that the control shows is
// drawn, markers and line alike.
TEST_F(Culling, ASegmentDrawnIntoALargerControlIsDrawnWhole)
{
    constexpr int kControlWidth = 400, kControlHeight = 300;
    view.SetSurfaceSize(CSize(60, 40));
    const nvgraphics::Key profile = db.OpenSegment("/profile");
    ASSERT_NE(profile, nvgraphics::kNoKey);
    // One model unit a pixel, the model's (0, 0) at the control's bottom left.
    db.SetCameraByVolume(nvgraphics::Projection::Orthographic, 0, kControlWidth, 0, kControlHeight);
    db.SetColour("lines=red, markers=blue");
    db.SetMarkerSymbol(".");
    std::vector<nvgraphics::Point3> line;
    for (int i = 0; i <= 390; i += 3)
        line.push_back({static_cast<float>(5 + i), static_cast<float>(150 + 120 * std::sin(i * 0.05)), 0});
    ASSERT_NE(db.InsertPolyline(line), nvgraphics::kNoKey);
    std::vector<CPoint> marks;
    for (int i = 0; i < 100; ++i) {
        const int x = 10 + 3 * i, y = 20 + (i * 37) % 260;
        ASSERT_NE(db.InsertMarker(static_cast<float>(x), static_cast<float>(y), 0), nvgraphics::kNoKey);
        marks.push_back(CPoint(x, kControlHeight - y));
    }
    db.CloseSegment();

    const COLORREF background = RGB(200, 200, 200);
    auto picture = [&](auto paint) { return Picture(paint, kControlWidth, kControlHeight); };
    const kv::draw::OwnedImage drawn = picture([&](CDC& dc) {
        view.RenderSegment(dc, CSize(kControlWidth, kControlHeight), profile, background);
    });
    const kv::draw::OwnedImage straight = picture([&](CDC& dc) {
        dc.FillSolidRect(0, 0, kControlWidth, kControlHeight, background);
        std::vector<CPoint> pixels;
        for (const auto& q : line) {
            const CPoint p(static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(kControlHeight - q.y)));
            if (pixels.empty() || pixels.back() != p)
                pixels.push_back(p);
        }
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        dc.Polyline(pixels.data(), static_cast<int>(pixels.size()));
        dc.SelectObject(old);
        for (const CPoint& p : marks)
            dc.FillSolidRect(p.x - 1, p.y - 1, 3, 3, RGB(0, 0, 255));
    });
    int differing = 0;
    for (int y = 0; y < kControlHeight; ++y)
        for (int x = 0; x < kControlWidth; ++x)
            differing += (drawn.view().at(x, y) & 0xFFFFFF) != (straight.view().at(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}
