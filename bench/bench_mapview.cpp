// Map redraw at 10k, 100k and 1M points: as many markers and one polyline of
// as many vertices drawn through NDCView into an image surface, paired in
// each iteration with the same picture drawn bare, and
// one wheel notch (a zoom about a pixel and the redraw it causes).
// The reference draws what the map draws, pixel for pixel (checked before
// the timing: a run whose two pictures differ stops with the count), the
// fastest bare way: each marker a 3 x 3 square on its rounded pixel,
// written straight into the picture's memory; the line through the rounded
// pixels of its vertices, a vertex on the pixel of the one before left out,
// on pixel centres, stroked by Cairo in one path.
// Counters, processor time of the running thread in milliseconds:
// "map_ms" and "bare_ms" per redraw, "ratio" = map over bare, with its least
// and median (BenchRatio.h; target at 100k: at most 1.5); "zoom_ms" per wheel notch (target at 1M: under 1000);
// "zoomed_in_ms" a redraw zoomed in 16 times, where about a 256th of the
// points are in the window: the redraw grows with the points shown, not
// with the points the project holds.
// BM_DenseSiteNotchDrawing: a site of a million points a metre or so apart
// (a square kilometre, as a dense topographic survey gives), drawn as the
// map draws itself: through a window's device context whose target is the
// main window's surface, clipped to the map's place in it (the handheld's
// 640 x 480 screen); the map's drawing alone (bench_open's
// BM_DenseSiteNotch takes the same notches through the program's window). From the whole site in the window, 18 wheel
// notches in and 18 out about a pixel off the middle, each notch its zoom
// and the redraw it causes. Before the timing the redraw at one pixel a
// metre is checked against the same picture drawn bare with Cairo, pixel
// for pixel. Counters, processor time of the running thread in
// milliseconds a notch: "notch_max_ms" the slowest of the 36 (target: at
// most 500), "notch_median_ms" their median, "notch_min_ms" the quickest.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BenchRatio.h"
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

// The job's points as the program's point layer holds them: one marker each.
void InsertPoints(nvgraphics::GraphicsDatabase& db, const std::vector<nvgraphics::Point3>& points)
{
    db.OpenSegment("?project/model/points");
    db.SetMarkerSymbol(".");
    for (const auto& q : points)
        db.InsertMarker(q.x, q.y, q.z);
    db.CloseSegment();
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
        InsertPoints(db, points);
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
    explicit Bare(int width = kWidth, int height = kHeight) : width(width), height(height) {}
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    int width, height;  // pixels
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    ~Bare()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Draw(const std::vector<nvgraphics::Point3>& points, COLORREF background, COLORREF ink)
    {
        Draw(points, background, ink, {1.0, 0.0, 0.0}, true);
    }
    // Model units to pixels: pixels a unit, and the model point at the
    // window's middle.
    struct Mapping {
        double scale, cx, cy;
    };
    void Draw(const std::vector<nvgraphics::Point3>& points, COLORREF background, COLORREF ink, Mapping m,
              bool line)
    {
        auto colour = [this](COLORREF c) {
            cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        };
        colour(background);
        cairo_paint(cr);
        auto pixel = [this, m](const nvgraphics::Point3& q) {
            return std::pair<long, long>{std::lround(width / 2.0 + (q.x - m.cx) * m.scale),
                                         std::lround(height / 2.0 - (q.y - m.cy) * m.scale)};
        };
        // The markers written into the picture's memory: nine pixels each
        // (fewer at an edge: a marker just off the window shows its edge),
        // the fastest way to the same pixels that there is.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const long stride = cairo_image_surface_get_stride(surface);
        const std::uint32_t value = static_cast<std::uint32_t>(GetRValue(ink)) << 16 |
                                    static_cast<std::uint32_t>(GetGValue(ink)) << 8 | GetBValue(ink);
        for (const auto& q : points) {
            const auto [x, y] = pixel(q);
            if (x < -1 || y < -1 || x > width || y > height)
                continue;
            const long x0 = std::max(0L, x - 1), x1 = std::min<long>(width - 1, x + 1);
            for (long row = std::max(0L, y - 1); row <= std::min<long>(height - 1, y + 1); ++row) {
                auto* at = reinterpret_cast<std::uint32_t*>(data + row * stride);
                for (long col = x0; col <= x1; ++col)
                    at[col] = value;
            }
        }
        cairo_surface_mark_dirty(surface);
        colour(ink);
        if (!line) {
            cairo_surface_flush(surface);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            return;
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

// Pixels in which the two pictures differ; the map's picture from (left,
// top) of its image.
long DifferingPixels(const kv::draw::OwnedImage& map, cairo_surface_t* bare, int left = 0, int top = 0)
{
    const auto view = map.view();
    const unsigned char* data = cairo_image_surface_get_data(bare);
    const int stride = cairo_image_surface_get_stride(bare);
    long differ = 0;
    const int width = cairo_image_surface_get_width(bare), height = cairo_image_surface_get_height(bare);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t b = row[x];
            const COLORREF c = kv::draw::colorref_of(view.at(left + x, top + y));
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
    bench::PairedRatio ratio;
    double zoom = 0, zoomedIn = 0;
    for (auto _ : state) {
        double t = thread_ms();
        scene.Redraw();
        const double map = thread_ms() - t;

        t = thread_ms();
        bare.Draw(scene.points, background, ink);
        ratio.Add(map / 1e3, (thread_ms() - t) / 1e3);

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
    ratio.Report(state, "map");
    state.counters["zoom_ms"] = zoom / n;
    state.counters["zoomed_in_ms"] = zoomedIn / n;
}
BENCHMARK(BM_MapRedraw)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The main window of the handheld and the map's place in it, pixels: the
// map below the command bar, left of the instrument bar.
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr POINT kMapCorner{0, 96};
constexpr int kMapWidth = 536, kMapHeight = 288;

// A dense site: a point every metre or so over a square of side metres, each
// a random step off its grid place (the same on every run).
std::vector<nvgraphics::Point3> SitePoints(int side)
{
    std::vector<nvgraphics::Point3> p;
    p.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    std::uint32_t state = 12345;
    auto jitter = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.8;
    };
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const double x = col - side / 2.0 + jitter(), y = row - side / 2.0 + jitter();
            p.push_back({static_cast<float>(x), static_cast<float>(y), 0});
        }
    return p;
}

struct SiteScene {
    nvgraphics::GraphicsDatabase db;
    NDCView view{&db, L"?project", L"msw", nullptr, nullptr, nullptr};
    std::vector<nvgraphics::Point3> points;
    kv::draw::OwnedImage screen{kScreenWidth, kScreenHeight};
    std::shared_ptr<kv::draw::Canvas> canvas = kv::draw::make_cairo_canvas(screen.view());
    CDC dc;
    explicit SiteScene(int side) : points(SitePoints(side))
    {
        view.Init();
        InsertPoints(db, points);
        view.SetSurfaceSize(CSize(kMapWidth, kMapHeight));
        // As the window layer resolves a window's context: the top-level
        // window's surface, the window's corner in it, clipped to the window.
        dc.SetTarget({canvas,
                      kMapCorner,
                      kv::draw::Region(RECT{kMapCorner.x, kMapCorner.y, kMapCorner.x + kMapWidth, kMapCorner.y + kMapHeight})});
    }
    // metres a pixel, about the site's middle
    void Frame(double metresPerPixel)
    {
        const auto w = static_cast<float>(kMapWidth * metresPerPixel), h = static_cast<float>(kMapHeight * metresPerPixel);
        view.SetCamera(0, 0, 100, 0, 0, 0, w, h);
    }
    void Redraw()
    {
        view.RenderTo(dc, CSize(kMapWidth, kMapHeight));
        canvas->flush();
        benchmark::DoNotOptimize(screen.view().at(kMapCorner.x + kMapWidth / 2, kMapCorner.y + kMapHeight / 2));
    }
};

void BM_DenseSiteNotchDrawing(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    SiteScene scene(side);
    // One pixel a metre: the picture checked against Cairo alone.
    scene.Frame(1.0);
    scene.Redraw();
    const COLORREF background = kv::draw::colorref_of(scene.screen.view().at(kMapCorner.x, kMapCorner.y));
    COLORREF ink = background;
    for (int x = 0; x < kMapWidth && ink == background; ++x)
        ink = kv::draw::colorref_of(scene.screen.view().at(kMapCorner.x + x, kMapCorner.y + kMapHeight / 2));
    {
        Bare bare(kMapWidth, kMapHeight);
        bare.Draw(scene.points, background, ink, {1.0, 0.0, 0.0}, false);
        if (const long differ = DifferingPixels(scene.screen, bare.surface, kMapCorner.x, kMapCorner.y); differ != 0) {
            const std::string why =
                "the reference draws another picture: " + std::to_string(differ) + " pixels differ";
            state.SkipWithError(why.c_str());
            return;
        }
    }
    constexpr int kNotches = 18;
    const CPoint pointer(kMapWidth * 5 / 8, kMapHeight * 3 / 8);
    std::vector<double> notches;
    for (auto _ : state) {
        // The whole site in the window.
        scene.Frame(static_cast<double>(side) / kMapHeight);
        scene.Redraw();
        for (int direction : {1, -1})
            for (int i = 0; i < kNotches; ++i) {
                const double t = thread_ms();
                scene.view.ZoomStepAbout(direction, pointer);
                scene.Redraw();
                notches.push_back(thread_ms() - t);
            }
    }
    std::sort(notches.begin(), notches.end());
    state.counters["notch_max_ms"] = notches.back();
    state.counters["notch_median_ms"] = notches[notches.size() / 2];
    state.counters["notch_min_ms"] = notches.front();
}
BENCHMARK(BM_DenseSiteNotchDrawing)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
