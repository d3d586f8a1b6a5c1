// Map redraw of 100k points: 100,000 markers and one 100,000-vertex polyline
// drawn through NDCView into an image surface, against the same primitives
// drawn with plain Cairo calls in the same run. Target: the map's redraw
// takes at most 1.5 times the bare drawing.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kWidth = 800, kHeight = 600;

std::vector<nvgraphics::Point3> Points()
{
    std::vector<nvgraphics::Point3> p;
    p.reserve(kPoints);
    // A spiral over the window, so the markers spread and the line crosses
    // the whole picture.
    for (int i = 0; i < kPoints; ++i) {
        const double t = i * 0.002;
        const double r = 280.0 * i / kPoints;
        p.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)), 0});
    }
    return p;
}

struct Scene {
    nvgraphics::GraphicsDatabase db;
    NDCView view{&db, L"?project", L"msw", nullptr, nullptr, nullptr};
    std::vector<nvgraphics::Point3> points = Points();
    Scene()
    {
        view.Init();
        db.OpenSegment("?project/model/points");
        db.SetMarkerSymbol(".");
        for (const auto& q : points)
            db.InsertMarker(q.x, q.y, q.z);
        db.CloseSegment();
        db.OpenSegment("?project/model/line");
        db.InsertPolyline(points);
        db.CloseSegment();
        view.SetSurfaceSize(CSize(kWidth, kHeight));
        view.SetCamera(0, 0, 100, 0, 0, 0, kWidth, kHeight);
    }
};

void BM_MapRedraw(benchmark::State& state)
{
    Scene scene;
    kv::draw::OwnedImage image(kWidth, kHeight);
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    dc.SetTarget({canvas, {0, 0}, std::nullopt});
    for (auto _ : state) {
        scene.view.RenderTo(dc, CSize(kWidth, kHeight));
        canvas->flush();
        benchmark::DoNotOptimize(image.view().at(400, 300));
    }
}
BENCHMARK(BM_MapRedraw)->Unit(benchmark::kMillisecond);

// The same primitives with Cairo alone: the background, each marker as a
// 3 x 3 square, the polyline as one path.
void BM_BareCairo(benchmark::State& state)
{
    const std::vector<nvgraphics::Point3> points = Points();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const auto& q : points)
            cairo_rectangle(cr, kWidth / 2.0 + q.x - 1, kHeight / 2.0 - q.y - 1, 3, 3);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, kWidth / 2.0 + points[0].x, kHeight / 2.0 - points[0].y);
        for (const auto& q : points)
            cairo_line_to(cr, kWidth / 2.0 + q.x, kHeight / 2.0 - q.y);
        cairo_stroke(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BareCairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
