// Map redraw at 10k, 100k and 1M points: as many markers and one polyline of
// as many vertices drawn through NDCView into an image surface, paired in
// each iteration with the same picture drawn with plain Cairo calls, and
// one wheel notch (a zoom about a pixel and the redraw it causes).
// The reference draws what the map draws, pixel for pixel (checked before
// the timing: a run whose two pictures differ stops with the count): each
// marker a 3 x 3 square on its rounded pixel, once a pixel (a marker on a
// pixel already taken draws the same pixels again), the line through the
// rounded pixels of its vertices, a vertex on the pixel of the one before
// left out, on pixel centres.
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
#include <cstdint>
#include <string>
#include <utility>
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

// The same picture with Cairo alone.
struct Bare {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    std::vector<std::uint32_t> taken = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight, 0);
    std::uint32_t generation = 0;
    ~Bare()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Draw(const std::vector<nvgraphics::Point3>& points, COLORREF background, COLORREF ink)
    {
        auto colour = [this](COLORREF c) {
            cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        };
        colour(background);
        cairo_paint(cr);
        colour(ink);
        ++generation;
        auto pixel = [](const nvgraphics::Point3& q) {
            return std::pair<long, long>{std::lround(kWidth / 2.0 + q.x), std::lround(kHeight / 2.0 - q.y)};
        };
        for (const auto& q : points) {
            const auto [x, y] = pixel(q);
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                continue;
            std::uint32_t& stamp = taken[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
            if (stamp == generation)
                continue;
            stamp = generation;
            cairo_rectangle(cr, static_cast<double>(x - 1), static_cast<double>(y - 1), 3, 3);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        auto [px, py] = pixel(points.front());
        cairo_move_to(cr, px + 0.5, py + 0.5);
        for (const auto& q : points) {
            const auto [x, y] = pixel(q);
            if (x == px && y == py)
                continue;
            px = x;
            py = y;
            cairo_line_to(cr, x + 0.5, y + 0.5);
        }
        cairo_stroke(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
};

// Pixels in which the two pictures differ.
long DifferingPixels(const kv::draw::OwnedImage& map, cairo_surface_t* bare)
{
    const auto view = map.view();
    const unsigned char* data = cairo_image_surface_get_data(bare);
    const int stride = cairo_image_surface_get_stride(bare);
    long differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t b = row[x];
            const COLORREF c = kv::draw::colorref_of(view.at(x, y));
            if (RGB((b >> 16) & 0xff, (b >> 8) & 0xff, b & 0xff) != c)
                ++differ;
        }
    }
    return differ;
}

void BM_MapRedraw(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    Bare bare;
    // The map's colours, as its first redraw shows them: the background in
    // a corner, the ink at the middle marker's pixel.
    scene.Redraw();
    const COLORREF background = kv::draw::colorref_of(scene.image.view().at(0, 0));
    const COLORREF ink = kv::draw::colorref_of(scene.image.view().at(kWidth / 2, kHeight / 2));
    bare.Draw(scene.points, background, ink);
    if (const long differ = DifferingPixels(scene.image, bare.surface); differ != 0) {
        const std::string why = "the reference draws another picture: " + std::to_string(differ) + " pixels differ";
        state.SkipWithError(why.c_str());
        return;
    }
    double map = 0, plain = 0, zoom = 0, zoomedIn = 0;
    for (auto _ : state) {
        double t = thread_ms();
        scene.Redraw();
        map += thread_ms() - t;

        t = thread_ms();
        bare.Draw(scene.points, background, ink);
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
