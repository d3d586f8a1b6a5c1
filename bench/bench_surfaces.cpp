// The surface of the project's points shown on the map ("Shaded faces" on
// the Point Database surface), at 100,000 and 1,000,000 points: a dense
// site at southern-hemisphere UTM size, each point a random step off its
// grid place.
// - BM_ShadedFacesOverBareFill: the surface's display (its shell made from
//   the library's network and coloured face by face by elevation band) and
//   the map's redraw it causes, through the map view into an image of the
//   controller's 800 x 600 screen, against the bare fill of the same
//   triangles in as many colours with Cairo (each triangle in the window
//   its own path, filled in its colour and outlined a pixel wide as the
//   map draws a face, from the same model coordinates through the same
//   window mapping; the map draws a face of two pixels or less as its
//   pixels instead); "display_s" and "redraw_s" the program's two parts;
//   with the whole site in the window and five times closer;
// - BM_SurfaceShownOverBare: the whole of what the tick starts, the
//   network built from the project's points first, against the same bare
//   fill after a bare Delaunay triangulation of the same points (CGAL,
//   inserted in spatial order, as the library does).
// Counters (BenchRatio.h): processor time of the running thread, "ratio"
// and its least and median; run with both sizes so that the growth shows.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchProject.h"
#include "BenchRatio.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Ground {
    double e, n, z;
};

std::vector<Ground> Site(int count)
{
    std::vector<Ground> out;
    out.reserve(static_cast<std::size_t>(count));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> off(-0.4, 0.4);
    for (int i = 0; i < count; ++i) {
        const double e = 455000.0 + (i % side) + off(rng), n = 7120000.0 + (i / side) + off(rng);
        out.push_back({e, n, 300.0 + 8.0 * std::sin((e - 455000.0) / 70.0) + 0.01 * (n - 7120000.0)});
    }
    return out;
}

// The window mapping of the view's camera (the whole site in the window),
// model units to pixels.
struct Mapping {
    double scale, cx, cy;
};

// The map as the program has it: the job's points in their group, the
// Point Database surface in its set, the map view drawing into an image.
struct Scene {
    bench::BenchApp app;
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    NDCView view{&db, L"?project", L"msw", nullptr, nullptr, nullptr};
    kv::draw::OwnedImage image{kWidth, kHeight};
    std::shared_ptr<kv::draw::Canvas> canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    CgPointsKV* group = nullptr;
    SurfaceKV* surface = nullptr;
    std::vector<Ground> ground;
    Mapping mapping{};
    double whole = 1;                 // model units across the window at the whole site
    std::array<double, 2> centre{};  // the site's middle, model units

    explicit Scene(int count) : ground(Site(count))
    {
        view.Init();
        view.SetSurfaceSize(CSize(kWidth, kHeight));
        dc.SetTarget({canvas, {0, 0}, std::nullopt});
        LXDocKV& job = TheLXDoc();
        group = new CgPointsKV(&job);
        group->setName(L"Job");
        std::vector<std::unique_ptr<CgPointKV>> points;
        points.reserve(ground.size());
        for (std::size_t i = 0; i < ground.size(); ++i) {
            auto p = std::make_unique<CgPointKV>(group);
            p->setName(CString::FromUtf8(std::to_string(i + 1)));
            p->setEasting(ground[i].e);
            p->setNorthing(ground[i].n);
            p->setElevation(ground[i].z);
            points.push_back(std::move(p));
        }
        group->AddReadPoints(points);
        job.SetActivePoints(group);
        SurfacesCollectionKV& sets = job.surfaces();
        if (sets.getNDCkey() == 0) {
            db.OpenSegmentByKey(CgPointsKV::DrawingModel().GetModelKey());
            sets.setNDCkey(static_cast<long>(db.OpenSegment("surfaces")));
            db.CloseSegment();
            db.CloseSegment();
        }
        auto* set = new SurfacesKV(&sets);
        set->setName(L"User Surfaces");
        sets.SetAt(L"User Surfaces", set);
        set->CreateNDCSegment(L"User Surfaces");
        surface = new SurfaceKV(set);
        surface->setName(L"Point Database");
        surface->setSourceType(kSurfaceFromPoints);
        surface->CreateNDCSegment(L"Point Database");
        set->surfaces().SetAt(L"Point Database", surface);
        surface->setFacesVisible();
        // The whole site in the window, as the map fits a job's extent.
        NDCModel& model = CgPointsKV::DrawingModel();
        double lo[3] = {455000.0, 7120000.0, 0}, hi[3] = {lo[0], lo[1], 0};
        for (const Ground& g : ground) {
            hi[0] = std::max(hi[0], g.e);
            hi[1] = std::max(hi[1], g.n);
        }
        model.ShiftToModel(lo);
        model.ShiftToModel(hi);
        const double cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
        whole = std::max(hi[0] - lo[0], (hi[1] - lo[1]) * kWidth / kHeight) * 1.05;
        centre = {cx, cy};
        Zoom(1);
    }
    // The window on the middle of the site, `zoom` times closer than the
    // whole of it.
    void Zoom(int zoom)
    {
        const double across = whole / std::max(zoom, 1);
        view.SetCamera(centre[0], centre[1], 100, centre[0], centre[1], 0, across, across * kHeight / kWidth);
        mapping = {kWidth / across, centre[0], centre[1]};
    }
    ~Scene()
    {
        TheLXDoc().surfaces().DeleteAll();
        TheLXDoc().SetActivePoints(nullptr);
        delete group;
    }
    bool Show() { return surface->RefreshTin(1, nullptr) == 1 && surface->getTINKey() != 0; }
    bool Redisplay()
    {
        surface->BuildDisplay();
        return surface->getTINKey() != 0;
    }
    void Redraw()
    {
        view.RenderTo(dc, CSize(kWidth, kHeight));
        canvas->flush();
        benchmark::DoNotOptimize(image.view().at(400, 300));
    }
    const nvgraphics::Geometry* Shell() const
    {
        return db.FindGeometry(static_cast<nvgraphics::Key>(surface->getTINKey()));
    }
};

// The colour-map entries the program resolves face colours through, as
// Cairo colours (the palette's index to an RGB triple).
struct BareFill {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    BareFill()
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
    }
    ~BareFill()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    BareFill(const BareFill&) = delete;
    BareFill& operator=(const BareFill&) = delete;
    // Each face filled on its own in its colour; the colour is chosen as
    // the program chooses it (a band of nine hues), so both sides do the
    // same number of source changes.
    long Fill(const std::vector<nvgraphics::Point3>& points, const std::vector<int>& faces,
              const std::vector<int>& colours, const Mapping& m)
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        long filled = 0;
        auto x = [&](const nvgraphics::Point3& p) { return std::lround(kWidth / 2.0 + (p.x - m.cx) * m.scale); };
        auto y = [&](const nvgraphics::Point3& p) { return std::lround(kHeight / 2.0 - (p.y - m.cy) * m.scale); };
        for (std::size_t i = 0, f = 0; i + 3 < faces.size(); i += 4, ++f) {
            const nvgraphics::Point3 &a = points[static_cast<std::size_t>(faces[i + 1])],
                                     &b = points[static_cast<std::size_t>(faces[i + 2])],
                                     &c = points[static_cast<std::size_t>(faces[i + 3])];
            const int colour = f < colours.size() ? colours[f] : 0;
            // Wholly off the window: nothing to draw.
            const long left = std::min({x(a), x(b), x(c)}), right = std::max({x(a), x(b), x(c)});
            const long top = std::min({y(a), y(b), y(c)}), bottom = std::max({y(a), y(b), y(c)});
            if (right < -1 || bottom < -1 || left > kWidth || top > kHeight)
                continue;
            // Filled, then outlined one pixel wide on pixel centres, as the
            // map draws a face.
            auto trace = [&] {
                cairo_move_to(cr, static_cast<double>(x(a)) + 0.5, static_cast<double>(y(a)) + 0.5);
                cairo_line_to(cr, static_cast<double>(x(b)) + 0.5, static_cast<double>(y(b)) + 0.5);
                cairo_line_to(cr, static_cast<double>(x(c)) + 0.5, static_cast<double>(y(c)) + 0.5);
                cairo_close_path(cr);
            };
            trace();
            cairo_set_source_rgb(cr, (colour & 0xF) / 15.0, ((colour >> 4) & 0xF) / 15.0, 0.5);
            cairo_fill(cr);
            trace();
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_stroke(cr);
            ++filled;
        }
        cairo_surface_flush(surface);
        return filled;
    }
};

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Gt = CGAL::Projection_traits_xy_3<K>;
using DT = CGAL::Delaunay_triangulation_2<Gt>;

// The bare triangulation of the points and its triangles as a face list,
// with the corners in model units as the shell holds them.
long BareNetwork(const std::vector<Ground>& ground, NDCModel& model, std::vector<nvgraphics::Point3>& points,
                 std::vector<int>& faces)
{
    std::vector<K::Point_3> in;
    in.reserve(ground.size());
    for (const Ground& g : ground)
        in.emplace_back(g.e, g.n, g.z);
    DT dt;
    dt.insert(in.begin(), in.end());
    points.clear();
    faces.clear();
    std::unordered_map<DT::Vertex_handle, int> index;
    index.reserve(dt.number_of_vertices());
    for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
        double p[3] = {v->point().x(), v->point().y(), v->point().z()};
        model.ShiftToModel(p);
        index.emplace(v, static_cast<int>(points.size()));
        points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    faces.reserve(dt.number_of_faces() * 4);
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        faces.insert(faces.end(), {3, index[f->vertex(0)], index[f->vertex(1)], index[f->vertex(2)]});
    return static_cast<long>(dt.number_of_faces());
}

std::unique_ptr<Scene>& TheScene(int count)
{
    static std::unique_ptr<Scene> scene;
    if (count > 0 && (!scene || static_cast<int>(scene->ground.size()) != count)) {
        scene.reset();
        scene = std::make_unique<Scene>(count);
    }
    return scene;
}

void BM_ShadedFacesOverBareFill(benchmark::State& state)
{
    Scene& scene = *TheScene(static_cast<int>(state.range(0)));
    scene.Zoom(static_cast<int>(state.range(1)));
    struct Whole {
        Scene& scene;
        ~Whole() { scene.Zoom(1); }
    } whole{scene};
    if (!scene.Show()) {
        state.SkipWithError("the surface was not built");
        return;
    }
    scene.Redraw();
    BareFill bare;
    bench::PairedRatio ratio;
    double display = 0, redraw = 0;  // seconds
    for (auto _ : state) {
        const nvgraphics::Geometry* shell = scene.Shell();
        if (!shell) {
            state.SkipWithError("no shell");
            break;
        }
        const std::vector<nvgraphics::Point3> points = shell->points;
        const std::vector<int> faces = shell->faces(), colours = shell->faceColours();
        const double t0 = bench::thread_seconds();
        const long filled = bare.Fill(points, faces, colours, scene.mapping);
        const double t1 = bench::thread_seconds();
        const bool shown = scene.Redisplay();
        const double shownAt = bench::thread_seconds();
        scene.Redraw();
        const double t2 = bench::thread_seconds();
        if (!shown || filled == 0) {
            state.SkipWithError("a side drew nothing");
            break;
        }
        ratio.Add(t2 - t1, t1 - t0);
        display += shownAt - t1;
        redraw += t2 - shownAt;
        state.counters["faces"] = static_cast<double>(filled);
    }
    ratio.Report(state, "shown", bench::Unit::s);
    if (state.iterations() > 0) {
        // The display made from the network, and the map's redraw of it.
        state.counters["display_s"] = display / static_cast<double>(state.iterations());
        state.counters["redraw_s"] = redraw / static_cast<double>(state.iterations());
    }
}
// Arguments: the points, and how many times closer than the whole site the
// window is (faces of a pixel or less at a million points, then of three).
BENCHMARK(BM_ShadedFacesOverBareFill)
    ->ArgNames({"points", "zoom"})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 5})
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

void BM_SurfaceShownOverBare(benchmark::State& state)
{
    Scene& scene = *TheScene(static_cast<int>(state.range(0)));
    BareFill bare;
    bench::PairedRatio ratio;
    std::vector<nvgraphics::Point3> points;
    std::vector<int> faces;
    for (auto _ : state) {
        const double t0 = bench::thread_seconds();
        const long triangles = BareNetwork(scene.ground, CgPointsKV::DrawingModel(), points, faces);
        const nvgraphics::Geometry* before = scene.Shell();
        const std::vector<int> colours = before ? before->faceColours() : std::vector<int>();
        const long filled = bare.Fill(points, faces, colours, scene.mapping);
        const double t1 = bench::thread_seconds();
        SurfaceKV::PointsChanged();
        const bool shown = scene.Show();
        scene.Redraw();
        const double t2 = bench::thread_seconds();
        if (!shown || filled != triangles) {
            state.SkipWithError("a side did not draw the surface");
            break;
        }
        ratio.Add(t2 - t1, t1 - t0);
    }
    ratio.Report(state, "shown", bench::Unit::s);
}
BENCHMARK(BM_SurfaceShownOverBare)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The scene goes before the job document and the graphics it lives in.
    TheScene(0).reset();
    benchmark::Shutdown();
    return 0;
}
