// Shared pieces of the surface library's tests: a clean library per test,
// surfaces made from functions, and the mesh read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

#include "nvsurface/nvsurface.h"

namespace surfacetest {

// Every test starts from an empty library with the default settings.
class Library : public ::testing::Test {
protected:
    void SetUp() override { dmLoadDm(""); }
    void TearDown() override { dmLoadDm(""); }
};

struct P {
    double x, y, z;  // easting, northing, elevation
};

// Points on a regular nx by ny lattice over [x0, x1] x [y0, y1], z = f(x, y).
inline std::vector<P> lattice(double x0, double y0, double x1, double y1, int nx, int ny,
                              const std::function<double(double, double)>& f) {
    std::vector<P> out;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = x0 + (x1 - x0) * i / (nx - 1), y = y0 + (y1 - y0) * j / (ny - 1);
            out.push_back({x, y, f(x, y)});
        }
    return out;
}

// Hands the points to the library as the surface's list; the list's result.
inline int buildFrom(const char* name, const std::vector<P>& points) {
    EXPECT_EQ(dmAddListStart(name), 1);
    for (const P& p : points) dmAddListPnt(p.x, p.y, p.z);
    return dmAddListEnd();
}

// Break lines, each a list of vertices.
inline int addBreakLines(const char* name, const std::vector<std::vector<P>>& lines) {
    if (dmAddBrkListStart_multiple(name, 1000) != 1) return 0;
    for (const auto& line : lines) {
        int start = 1;
        for (const P& p : line) start = dmAddBrkListPnt_multiple(start, p.x, p.y, p.z, 1000);
    }
    return dmAddBrkListEnd_multiple();
}

struct Mesh {
    std::vector<P> points;
    std::vector<std::array<int, 3>> faces;
};

inline Mesh meshOf(const char* name) {
    Mesh m;
    if (!dmTinNew(name)) return m;
    int count = 0, length = 0;
    std::vector<double> points;
    std::vector<int> list;
    dmGetPoints(&count, points, &length, list);
    EXPECT_EQ(static_cast<std::size_t>(count) * 3, points.size());
    EXPECT_EQ(static_cast<std::size_t>(length), list.size());
    for (int i = 0; i < count; ++i) m.points.push_back({points[3 * i], points[3 * i + 1], points[3 * i + 2]});
    for (std::size_t k = 0; k + 3 < list.size(); k += 4) {
        EXPECT_EQ(list[k], 3);
        m.faces.push_back({list[k + 1], list[k + 2], list[k + 3]});
    }
    return m;
}

// An undirected edge by its end coordinates, to compare meshes by place.
using PlaceEdge = std::pair<std::pair<double, double>, std::pair<double, double>>;
inline PlaceEdge placeEdge(const P& a, const P& b) {
    auto u = std::make_pair(a.x, a.y), v = std::make_pair(b.x, b.y);
    return u < v ? PlaceEdge{u, v} : PlaceEdge{v, u};
}

inline std::set<PlaceEdge> edgesOf(const Mesh& m) {
    std::set<PlaceEdge> out;
    for (const auto& f : m.faces)
        for (int i = 0; i < 3; ++i)
            out.insert(placeEdge(m.points[static_cast<std::size_t>(f[static_cast<std::size_t>(i)])],
                                 m.points[static_cast<std::size_t>(f[static_cast<std::size_t>((i + 1) % 3)])]));
    return out;
}

}  // namespace surfacetest
