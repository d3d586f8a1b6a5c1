// Speed of surfaces, each against the bare work of the same result, both
// sides in every iteration (BenchRatio.h: "ratio", "least_ratio",
// "median_ratio"; times are processor time of the running thread).
// BM_NetworkBesideBareTriangulation: a triangle network of 100,000 points
// with 500 break lines of 20 vertices, through the surface library and
// ready to draw, beside the bare constrained Delaunay triangulation of the
// same input; "faces" the triangles of each, which the run checks are the
// same number.
// BM_PlainPointsBesideBareTriangulation: the same for plain survey points
// alone (target: at most 1.3): cross-sections of a pipeline's corridor at
// southern-hemisphere UTM size, in the order they were shot, with check
// shots taken again at points already shot.
// BM_VolumeBesideBarePrismSum: the cut and fill of such a surface against a
// level through its middle, of 100,000 and 1,000,000 points, from the
// network the surface was built to (target: at most 10 times the bare
// work), beside the bare sum over the same triangles of the prisms above
// and below the level; the run checks both give the same cut and fill.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>

#include <time.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "nvsurface/nvsurface.h"

namespace {

struct Input {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<std::array<double, 3>>> lines;
};

const Input& input() {
    static const Input in = [] {
        Input made;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> u(0.0, 1000.0);
        auto z = [](double x, double y) { return 100.0 + 0.02 * x + 5.0 * std::sin(y / 50.0); };
        for (int i = 0; i < 100000; ++i) {
            const double x = 500000.0 + u(rng), y = 4100000.0 + u(rng);
            made.points.push_back({x, y, z(x - 500000.0, y - 4100000.0)});
        }
        for (int l = 0; l < 500; ++l) {
            std::vector<std::array<double, 3>> line;
            double x = u(rng), y = u(rng);
            for (int k = 0; k < 20; ++k) {
                x = std::clamp(x + u(rng) / 50.0 - 10.0, 0.0, 1000.0);
                y = std::clamp(y + u(rng) / 50.0 - 10.0, 0.0, 1000.0);
                line.push_back({500000.0 + x, 4100000.0 + y, z(x, y)});
            }
            made.lines.push_back(std::move(line));
        }
        return made;
    }();
    return in;
}

double thread_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The library's network: what an import of the points and lines builds,
// ready to be drawn.
void LibraryNetwork(const Input& in) {
    dmAddListStart("bench");
    for (const auto& p : in.points) dmAddListPnt(p[0], p[1], p[2]);
    dmAddListEnd();
    dmAddBrkListStart_multiple("bench", 1000);
    for (const auto& line : in.lines) {
        int start = 1;
        for (const auto& p : line) start = dmAddBrkListPnt_multiple(start, p[0], p[1], p[2], 1000);
    }
    dmAddBrkListEnd_multiple();
    benchmark::DoNotOptimize(dmTinNew("bench"));
}

// The triangles of the network the library built, as it draws them. (The
// faces a job file registers with a surface are another thing: this
// network has none.) 0 for a surface it does not hold.
long SurfaceFaces(const char* name) {
    unsigned long points = 0, triangles = 0, lines = 0;
    if (!dmGetStats(name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &points, &triangles, &lines, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr))
        return 0;
    return static_cast<long>(triangles);
}

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Gt = CGAL::Projection_traits_xy_3<K>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Gt, CGAL::Default, CGAL::Exact_predicates_tag>;

long BareNetwork(const Input& in, CDT& cdt) {
    std::vector<K::Point_3> points;
    points.reserve(in.points.size());
    for (const auto& p : in.points) points.emplace_back(p[0], p[1], p[2]);
    cdt.insert(points.begin(), points.end());
    for (const auto& line : in.lines) {
        std::vector<K::Point_3> vertices;
        for (const auto& p : line) vertices.emplace_back(p[0], p[1], p[2]);
        cdt.insert_constraint(vertices.begin(), vertices.end());
    }
    return static_cast<long>(cdt.number_of_faces());
}

// Both sides in every iteration: build() makes the library's surface
// `name` (its triangles counted and the surface cleared outside the
// timing), bare() the bare triangulation of the same input into the given
// one.
template <class Build, class Bare>
void BesideBareTriangulation(benchmark::State& state, const char* name, Build build, Bare bare) {
    bench::PairedRatio ratio;
    long libraryFaces = 0, bareFaces = 0;
    for (auto _ : state) {
        double t = thread_ms();
        build();
        const double built = thread_ms() - t;
        state.PauseTiming();
        libraryFaces = SurfaceFaces(name);
        dmClearSurface(name);
        state.ResumeTiming();
        CDT cdt;
        t = thread_ms();
        bareFaces = bare(cdt);
        ratio.Add(built / 1e3, (thread_ms() - t) / 1e3);
        state.PauseTiming();
        cdt.clear();
        state.ResumeTiming();
    }
    if (libraryFaces != bareFaces) {
        const std::string why = "the two sides made different networks: " + std::to_string(libraryFaces) +
                                " and " + std::to_string(bareFaces) + " triangles";
        state.SkipWithError(why.c_str());
        return;
    }
    ratio.Report(state, "library");
    state.counters["faces"] = static_cast<double>(bareFaces);
}

void BM_NetworkBesideBareTriangulation(benchmark::State& state) {
    const Input& in = input();
    BesideBareTriangulation(
        state, "bench", [&] { LibraryNetwork(in); }, [&](CDT& cdt) { return BareNetwork(in, cdt); });
}
BENCHMARK(BM_NetworkBesideBareTriangulation)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Cross-sections of a pipeline's corridor in the order they were shot: a
// section every 2 m along a winding centre line, 21 shots 2 m apart across
// it, each a few centimetres off its place; one shot in a hundred taken
// again at a point of the section before (a check shot: the same place, its
// own elevation).
std::vector<std::array<double, 3>> PlainPoints(int count)
{
    std::vector<std::array<double, 3>> points;
    points.reserve(static_cast<std::size_t>(count));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> off(-0.05, 0.05);
    const double e0 = 412000.0, n0 = 6248000.0;
    for (int section = 0; static_cast<int>(points.size()) < count; ++section) {
        const double along = 2.0 * section;
        const double heading = 0.6 + 0.3 * std::sin(along / 900.0);
        const double ce = e0 + along * std::cos(0.6) + 120.0 * std::sin(along / 700.0);
        const double cn = n0 + along * std::sin(0.6) + 80.0 * std::cos(along / 1100.0);
        for (int k = 0; k < 21 && static_cast<int>(points.size()) < count; ++k) {
            const int shot = section % 2 ? 20 - k : k;  // back and forth across
            const double across = 2.0 * shot - 20.0;
            const double e = ce - across * std::sin(heading) + off(rng);
            const double n = cn + across * std::cos(heading) + off(rng);
            const double z = 240.0 + 0.004 * along + 1.5 * std::sin(across / 9.0) + 0.8 * std::cos(along / 60.0);
            points.push_back({e, n, z});
            if (points.size() % 100 == 0 && points.size() > 30 && static_cast<int>(points.size()) < count) {
                const auto& again = points[points.size() - 22];
                points.push_back({again[0], again[1], again[2] + 0.01});
            }
        }
    }
    return points;
}

void LibrarySurface(const char* name, const std::vector<std::array<double, 3>>& points)
{
    dmAddListStart(name);
    for (const auto& p : points) dmAddListPnt(p[0], p[1], p[2]);
    dmAddListEnd();
    benchmark::DoNotOptimize(dmTinNew(name));
}

long BarePoints(const std::vector<std::array<double, 3>>& in, CDT& cdt)
{
    std::vector<K::Point_3> points;
    points.reserve(in.size());
    for (const auto& p : in) points.emplace_back(p[0], p[1], p[2]);
    cdt.insert(points.begin(), points.end());
    return static_cast<long>(cdt.number_of_faces());
}

void BM_PlainPointsBesideBareTriangulation(benchmark::State& state)
{
    static const std::vector<std::array<double, 3>> points = PlainPoints(100000);
    BesideBareTriangulation(
        state, "plain", [&] { LibrarySurface("plain", points); }, [&](CDT& cdt) { return BarePoints(points, cdt); });
}
BENCHMARK(BM_PlainPointsBesideBareTriangulation)->Unit(benchmark::kMillisecond)->MinTime(3.0);

struct Prisms {
    double cut = 0, fill = 0;
};

// The bare prism sum: each triangle's prism between its plane and the level,
// split where the plane crosses the level (the part above a corner alone
// above, d1 > 0 >= d2, d3, holds area d1^3 / (3 (d1 - d2)(d1 - d3))).
Prisms BarePrismSum(const std::vector<std::array<double, 3>>& corners, const std::vector<std::array<int, 3>>& faces,
                    double level)
{
    Prisms sum;
    auto above = [](double d1, double d2, double d3) {  // the part of the mean depth above, d1 alone above
        return d1 * d1 * d1 / ((d1 - d2) * (d1 - d3));
    };
    for (const auto& f : faces) {
        const auto& a = corners[static_cast<std::size_t>(f[0])];
        const auto& b = corners[static_cast<std::size_t>(f[1])];
        const auto& c = corners[static_cast<std::size_t>(f[2])];
        const double area = 0.5 * std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
        const double da = a[2] - level, db = b[2] - level, dc = c[2] - level;
        const int up = (da > 0) + (db > 0) + (dc > 0);
        const double net = area * (da + db + dc) / 3.0;
        double cut = 0;
        if (up == 3) {
            cut = net;
        } else if (up == 1) {
            cut = area / 3.0 * (da > 0 ? above(da, db, dc) : db > 0 ? above(db, dc, da) : above(dc, da, db));
        } else if (up == 2) {
            const double fill = area / 3.0 * (da <= 0 ? above(-da, -db, -dc) : db <= 0 ? above(-db, -dc, -da)
                                                                                       : above(-dc, -da, -db));
            cut = net + fill;
        }
        sum.cut += cut;
        sum.fill += cut - net;
    }
    return sum;
}

void BM_VolumeBesideBarePrismSum(benchmark::State& state)
{
    const std::vector<std::array<double, 3>> points = PlainPoints(static_cast<int>(state.range(0)));
    // The network the library builds, as plain arrays, for the bare side:
    // a check shot at a place already shot leaves the first elevation.
    std::vector<std::array<double, 3>> first;
    {
        std::set<std::pair<double, double>> seen;
        for (const auto& p : points)
            if (seen.insert({p[0], p[1]}).second) first.push_back(p);
    }
    CDT cdt;
    BarePoints(first, cdt);
    std::vector<std::array<double, 3>> corners;
    std::vector<std::array<int, 3>> faces;
    {
        std::map<CDT::Vertex_handle, int> index;
        for (auto v : cdt.finite_vertex_handles()) {
            index.emplace(v, static_cast<int>(corners.size()));
            corners.push_back({v->point().x(), v->point().y(), v->point().z()});
        }
        for (auto f : cdt.finite_face_handles())
            faces.push_back({index.at(f->vertex(0)), index.at(f->vertex(1)), index.at(f->vertex(2))});
    }
    double low = 1e300, high = -1e300;
    for (const auto& p : points) {
        low = std::min(low, p[2]);
        high = std::max(high, p[2]);
    }
    const double level = (low + high) / 2;
    bench::PairedRatio ratio;
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    Prisms bare;
    for (auto _ : state) {
        // A surface as a build leaves it, ready to be drawn: the first
        // volume after it is the one a surveyor waits for.
        state.PauseTiming();
        LibrarySurface("volume", points);
        state.ResumeTiming();
        double t = thread_ms();
        const int ok = dmVolSurface("volume", "", level, &cut, &fill, &net, &depth, &area);
        const double library = thread_ms() - t;
        t = thread_ms();
        bare = BarePrismSum(corners, faces, level);
        benchmark::DoNotOptimize(bare);
        const double plain = thread_ms() - t;
        ratio.Add(library / 1e3, plain / 1e3);
        if (!ok) {
            state.SkipWithError("the library gave no volume");
            return;
        }
        state.PauseTiming();
        dmClearSurface("volume");
        state.ResumeTiming();
    }
    const double scale = std::max(1.0, bare.cut + bare.fill);
    if (SurfaceFaces("volume") != 0 || std::abs(cut - bare.cut) > 1e-9 * scale || std::abs(fill - bare.fill) > 1e-9 * scale) {
        const std::string why = "the two sides differ: cut " + std::to_string(cut) + " and " + std::to_string(bare.cut) +
                                ", fill " + std::to_string(fill) + " and " + std::to_string(bare.fill);
        state.SkipWithError(why.c_str());
        return;
    }
    ratio.Report(state, "library");
    state.counters["faces"] = static_cast<double>(faces.size());
    state.counters["cut_m3"] = cut;
    state.counters["fill_m3"] = fill;
}
// Ten surfaces built for each size (each build outside the timing).
BENCHMARK(BM_VolumeBesideBarePrismSum)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
