// Speed of building a surface: a triangle network of 100,000 points with
// 500 break lines of 20 vertices, through the surface library and ready to
// draw, beside the bare constrained Delaunay triangulation of the same
// input. The ratio of the two is the library's own cost.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>

#include <random>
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

void BM_LibraryNetwork(benchmark::State& state) {
    const Input& in = input();
    for (auto _ : state) {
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
        state.PauseTiming();
        dmClearSurface("bench");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryNetwork)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareConstrainedDelaunay(benchmark::State& state) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Gt = CGAL::Projection_traits_xy_3<K>;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<Gt, CGAL::Default, CGAL::Exact_predicates_tag>;
    const Input& in = input();
    for (auto _ : state) {
        CDT cdt;
        std::vector<K::Point_3> points;
        points.reserve(in.points.size());
        for (const auto& p : in.points) points.emplace_back(p[0], p[1], p[2]);
        cdt.insert(points.begin(), points.end());
        for (const auto& line : in.lines) {
            std::vector<K::Point_3> vertices;
            for (const auto& p : line) vertices.emplace_back(p[0], p[1], p[2]);
            cdt.insert_constraint(vertices.begin(), vertices.end());
        }
        benchmark::DoNotOptimize(cdt.number_of_faces());
        state.PauseTiming();
        cdt.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareConstrainedDelaunay)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
