// The points and neighbour rings handed back for the job file's own
// triangles: walked pair by pair they give exactly the network's triangles.
#include <algorithm>
#include <map>
#include <random>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

class Rings : public Library {};

struct Handed {
    std::vector<P> points;
    std::vector<unsigned long> ringList, ringEnds;
};

Handed handBack(int capacity, bool* ok = nullptr, int* count = nullptr) {
    Handed h;
    std::vector<double> x(static_cast<std::size_t>(capacity), -7), y(x), z(x);
    std::vector<unsigned long> ends(static_cast<std::size_t>(capacity), 77);
    int n = -1;
    const bool got = dmGetPointsCurrentSurface(capacity, &n, x.data(), y.data(), z.data(), h.ringList, ends.data());
    if (ok) *ok = got;
    if (count) *count = n;
    if (!got) return h;
    for (int i = 0; i < n; ++i) h.points.push_back({x[i], y[i], z[i]});
    h.ringEnds.assign(ends.begin(), ends.begin() + n);
    return h;
}

using Triangle = std::array<int, 3>;
Triangle sorted(int a, int b, int c) {
    Triangle t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// The walk of the job-file edge builder: each two consecutive neighbours
// b, c of vertex j make the triangle j, b, c. A pair that holds j itself
// joins two fans and makes no triangle.
std::multiset<Triangle> walk(const Handed& h, const std::vector<int>& place) {
    std::multiset<Triangle> out;
    for (std::size_t j = 0; j < h.ringEnds.size(); ++j) {
        const unsigned long start = j == 0 ? 0 : h.ringEnds[j - 1];
        for (unsigned long k = start; k + 1 < h.ringEnds[j]; ++k) {
            const auto b = static_cast<int>(h.ringList[k]), c = static_cast<int>(h.ringList[k + 1]);
            if (b == static_cast<int>(j) || c == static_cast<int>(j)) continue;
            out.insert(sorted(place[j], place[static_cast<std::size_t>(b)], place[static_cast<std::size_t>(c)]));
        }
    }
    return out;
}

// The network's triangles by the index of their corners' first point.
std::multiset<Triangle> trianglesOf(const Mesh& m, const std::vector<P>& points) {
    std::map<std::pair<double, double>, int> at;
    for (std::size_t i = 0; i < points.size(); ++i) at.emplace(std::make_pair(points[i].x, points[i].y), static_cast<int>(i));
    std::multiset<Triangle> out;
    for (const auto& f : m.faces) {
        auto idx = [&](int k) { return at.at({m.points[k].x, m.points[k].y}); };
        // Each triangle shows up once from each of its three corners.
        const Triangle t = sorted(idx(f[0]), idx(f[1]), idx(f[2]));
        for (int i = 0; i < 3; ++i) out.insert(t);
    }
    return out;
}

// Each point's first twin: the index the walk names it by.
std::vector<int> firstAtPlace(const std::vector<P>& points) {
    std::map<std::pair<double, double>, int> at;
    std::vector<int> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        out.push_back(at.emplace(std::make_pair(points[i].x, points[i].y), static_cast<int>(i)).first->second);
    return out;
}

}  // namespace

TEST_F(Rings, WalkedRingsGiveExactlyTheNetworksTriangles) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<P> points;
    for (int i = 0; i < 200; ++i) points.push_back({u(rng), u(rng), u(rng)});
    // Twins: the same place twice, once with another elevation, and a
    // point given three times.
    points.push_back(points[3]);
    points.push_back({points[10].x, points[10].y, points[10].z + 5});
    points.push_back(points[3]);
    ASSERT_EQ(buildFrom("s", points), 1);
    ASSERT_TRUE(dmCallTri());

    bool ok = false;
    int count = 0;
    const Handed h = handBack(static_cast<int>(points.size()), &ok, &count);
    ASSERT_TRUE(ok);
    ASSERT_EQ(count, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(h.points[i].x, points[i].x);
        EXPECT_EQ(h.points[i].y, points[i].y);
        EXPECT_EQ(h.points[i].z, points[i].z) << "point " << i << " exactly as handed in";
    }
    const auto first = firstAtPlace(points);
    const Mesh m = meshOf("s");
    // The twins' rings walk the same triangles again: count them apart.
    Handed originals = h;
    originals.ringEnds.resize(200);
    EXPECT_EQ(walk(originals, first), trianglesOf(m, points));
    for (std::size_t twin : {200u, 201u, 202u}) {
        const std::size_t of = static_cast<std::size_t>(first[twin]);
        const auto ring = [&](std::size_t j) {
            return std::vector<unsigned long>(h.ringList.begin() + (j ? h.ringEnds[j - 1] : 0),
                                              h.ringList.begin() + h.ringEnds[j]);
        };
        EXPECT_EQ(ring(twin), ring(of)) << twin;
    }
    // The first given keeps its elevation at the shared place.
    double z = 0;
    ASSERT_EQ(dmGetZ("s", points[10].x, points[10].y, &z), 1);
    EXPECT_NEAR(z, points[10].z, 1e-9);
    // An interior ring closes on its first neighbour.
    int closedRings = 0;
    for (std::size_t j = 0; j < 200; ++j) {
        const unsigned long start = j ? h.ringEnds[j - 1] : 0;
        if (h.ringEnds[j] - start > 3 && h.ringList[start] == h.ringList[h.ringEnds[j] - 1]) ++closedRings;
    }
    EXPECT_GT(closedRings, 150);
}

TEST_F(Rings, PrunedFansAreKeptApart) {
    // A bow tie: the middle point's triangles to the left and to the right
    // stay, the long ones above and below go.
    const std::vector<P> points = {{0, 0, 1}, {-10, -3, 2}, {-10, 3, 3}, {10, 3, 4}, {10, -3, 5}};
    dmSetMaxside(11.0);
    ASSERT_EQ(buildFrom("tie", points), 1);
    bool ok = false;
    const Handed h = handBack(5, &ok);
    ASSERT_TRUE(ok);
    const Mesh m = meshOf("tie");
    ASSERT_EQ(m.faces.size(), 2u);
    const std::vector<int> self = {0, 1, 2, 3, 4};
    EXPECT_EQ(walk(h, self), trianglesOf(m, points));
    // The middle point's ring holds both fans with itself between them.
    const std::vector<unsigned long> middle(h.ringList.begin(), h.ringList.begin() + h.ringEnds[0]);
    EXPECT_EQ(std::count(middle.begin(), middle.end(), 0ul), 1);
    EXPECT_EQ(middle.size(), 5u);
}

TEST_F(Rings, ArraysTooSmallAreLeftUntouched) {
    ASSERT_EQ(buildFrom("s", lattice(0, 0, 10, 10, 3, 3, [](double, double) { return 1.0; })), 1);
    ASSERT_EQ(addBreakLines("s", {{{1, 1, 1}, {9, 2, 1}}}), 1);  // two vertices of its own
    bool ok = true;
    int count = 0;
    handBack(9, &ok, &count);
    EXPECT_FALSE(ok);
    EXPECT_EQ(count, 11);
    // What does not fit is never written: the canaries stay.
    std::vector<double> x(10, -7), y(10, -7), z(10, -7);
    std::vector<unsigned long> ends(10, 77), ring;
    EXPECT_FALSE(dmGetPointsCurrentSurface(9, &count, x.data(), y.data(), z.data(), ring, ends.data()));
    EXPECT_EQ(x[9], -7);
    EXPECT_EQ(ends[0], 77ul);
    EXPECT_TRUE(ring.empty());
    const Handed h = handBack(11, &ok, &count);
    EXPECT_TRUE(ok);
    EXPECT_EQ(h.points[9].x, 1);
    EXPECT_EQ(h.points[10].x, 9);
    // No current surface, or no triangle: nothing to hand back.
    dmClearSurface("s");
    handBack(20, &ok, &count);
    EXPECT_FALSE(ok);
}
