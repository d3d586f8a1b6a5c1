// Map redraw at 10k, 100k and 1M points: as many markers and one polyline of
// as many vertices drawn through NDCView into an image surface, paired in
// each iteration with the same primitives drawn with plain Cairo calls, and
// one wheel notch (a zoom about a pixel and the redraw it causes).
// Counters, processor time of the running thread in milliseconds:
// "map_ms" and "bare_ms" per redraw and "ratio" = map over bare (target at
// 100k: at most 1.5); "zoom_ms" per wheel notch (target at 1M: under 1000);
// "zoomed_in_ms" a redraw zoomed in 16 times, where about a 256th of the
// points are in the window: the redraw grows with the points shown, not
// with the points the project holds.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <cmath>
#include <vector>

#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

double thread_ms()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

std::vector<nvgraphics::Point3> Points(int count)
{
    std::vector<nvgraphics::Point3> p;
    p.reserve(static_cast<std::size_t>(count));
    // A spiral over the window, so the markers spread and the line crosses
    // the whole picture; its turns are as far apart at every size.
    for (int i = 0; i < count; ++i) {
        const double t = i * 0.002 * 100000.0 / count;
        const double r = 280.0 * i / count;
        p.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)), 0});
    }
    return p;
}

struct Scene {
    nvgraphics::GraphicsDatabase db;
    NDCView view{&db, L"?project", L"msw", nullptr, nullptr, nullptr};
    std::vector<nvgraphics::Point3> points;
    kv::draw::OwnedImage image{kWidth, kHeight};
    std::shared_ptr<kv::draw::Canvas> canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    explicit Scene(int count) : points(Points(count))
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
        Reset();
        dc.SetTarget({canvas, {0, 0}, std::nullopt});
    }
    void Reset() { view.SetCamera(0, 0, 100, 0, 0, 0, kWidth, kHeight); }
    void Redraw()
    {
        view.RenderTo(dc, CSize(kWidth, kHeight));
        canvas->flush();
        benchmark::DoNotOptimize(image.view().at(400, 300));
    }
};

// The same primitives with Cairo alone: the background, each marker as a
// 3 x 3 square, the polyline as one path.
struct Bare {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    ~Bare()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Draw(const std::vector<nvgraphics::Point3>& points)
    {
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
};

void BM_MapRedraw(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    Bare bare;
    double map = 0, plain = 0, zoom = 0, zoomedIn = 0;
    for (auto _ : state) {
        double t = thread_ms();
        scene.Redraw();
        map += thread_ms() - t;

        t = thread_ms();
        bare.Draw(scene.points);
        plain += thread_ms() - t;

        // One wheel notch about a point of the window, and back.
        t = thread_ms();
        scene.view.ZoomStepAbout(1, CPoint(500, 250));
        scene.Redraw();
        zoom += thread_ms() - t;
        scene.Reset();

        scene.view.SetCamera(0, 0, 100, 0, 0, 0, kWidth / 16.0f, kHeight / 16.0f);
        t = thread_ms();
        scene.Redraw();
        zoomedIn += thread_ms() - t;
        scene.Reset();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["map_ms"] = map / n;
    state.counters["bare_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? map / plain : 0.0;
    state.counters["zoom_ms"] = zoom / n;
    state.counters["zoomed_in_ms"] = zoomedIn / n;
}
BENCHMARK(BM_MapRedraw)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
