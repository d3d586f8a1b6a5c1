// Speed of building a surface: a triangle network of 100,000 points with
// 500 break lines of 20 vertices, through the surface library and ready to
// draw, beside the bare constrained Delaunay triangulation of the same
// input, both in each iteration. Counters, processor time of the running
// thread in milliseconds: "library_ms", "bare_ms" and "ratio" (library over
// bare), the library's own cost; "faces" the triangles of each, which the
// run checks are the same number.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>

#include <time.h>

#include <random>
#include <string>
#include <vector>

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
// network has none.)
long LibraryFaces() {
    unsigned long points = 0, triangles = 0, lines = 0;
    if (!dmGetStats("bench", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &points, &triangles, &lines, nullptr,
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

void BM_NetworkBesideBareTriangulation(benchmark::State& state) {
    const Input& in = input();
    double library = 0, bare = 0;
    long libraryFaces = 0, bareFaces = 0;
    for (auto _ : state) {
        double t = thread_ms();
        LibraryNetwork(in);
        library += thread_ms() - t;
        state.PauseTiming();
        libraryFaces = LibraryFaces();
        dmClearSurface("bench");
        state.ResumeTiming();

        CDT cdt;
        t = thread_ms();
        bareFaces = BareNetwork(in, cdt);
        bare += thread_ms() - t;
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
    const double n = static_cast<double>(state.iterations());
    state.counters["library_ms"] = library / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = bare > 0 ? library / bare : 0.0;
    state.counters["faces"] = static_cast<double>(bareFaces);
}
BENCHMARK(BM_NetworkBesideBareTriangulation)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
