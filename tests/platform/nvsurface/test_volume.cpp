// Volumes against closed forms: prisms under planes, two planes over
// squares that overlap in part, and the same inside boundaries.
#include <cmath>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

class Volume : public Library {};

struct Result {
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
};

// Whole-surface volume; ok is the library's result.
Result whole(const char* a, const char* b, double elevation, int* ok = nullptr) {
    Result r;
    const int got = dmVolSurface(a, b, elevation, &r.cut, &r.fill, &r.net, &r.depth, &r.area);
    if (ok) *ok = got;
    return r;
}

// Volume inside a boundary given as (easting, northing) corners.
Result inside(const char* a, const char* b, double elevation, const std::vector<std::pair<double, double>>& corners,
              int* ok = nullptr) {
    Result r;
    EXPECT_EQ(dmVolAreaStart(a, b, elevation), 1);
    dmVolAreaResetVertexList();
    for (const auto& [e, n] : corners) dmVolAreaAddVertex(n, e, 0.0);
    const int got = dmVolAreaEnd(&r.cut, &r.fill, &r.net, &r.depth, &r.area);
    if (ok) *ok = got;
    return r;
}

void expectResult(const Result& got, double cut, double fill, double area) {
    const double tolerance = 1e-6 * std::max(1.0, std::abs(cut) + std::abs(fill));
    EXPECT_NEAR(got.cut, cut, tolerance);
    EXPECT_NEAR(got.fill, fill, tolerance);
    EXPECT_NEAR(got.net, cut - fill, tolerance);
    EXPECT_NEAR(got.area, area, 1e-6 * area);
    EXPECT_NEAR(got.depth, (cut - fill) / area, 1e-9 * std::max(1.0, std::abs(cut - fill) / area));
}

}  // namespace

TEST_F(Volume, PrismsUnderPlanesAgainstAnElevation) {
    // Each surface is a plane over the 100 x 100 square, offset far from the
    // origin as a real job's coordinates are.
    const double e0 = 500000.0, n0 = 4100000.0;
    const struct {
        const char* name;
        std::function<double(double, double)> z;
        double elevation, cut, fill;
    } cases[] = {
        {"flat", [](double, double) { return 10.0; }, 8.0, 20000.0, 0.0},
        {"slope", [](double x, double) { return 10.0 + 0.1 * x; }, 12.0, 32000.0, 2000.0},
        {"below", [](double, double y) { return 1.0 + 0.02 * y; }, 5.0, 0.0, 30000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto points = lattice(0, 0, 100, 100, 9, 7, c.z);
        for (P& p : points) p = {p.x + e0, p.y + n0, p.z};
        ASSERT_EQ(buildFrom(c.name, points), 1);
        int ok = 0;
        const Result r = whole(c.name, "", c.elevation, &ok);
        ASSERT_EQ(ok, 1);
        expectResult(r, c.cut, c.fill, 10000.0);
    }
}

TEST_F(Volume, TwoPlanesCountOnlyWhereBothSurfacesLie) {
    // 10 over [0,100]^2 against 6 + 0.05x over [50,150] x [0,100]: over the
    // shared [50,100] the first is above up to x = 80 and below after it.
    ASSERT_EQ(buildFrom("ground", lattice(0, 0, 100, 100, 11, 11, [](double, double) { return 10.0; })), 1);
    ASSERT_EQ(buildFrom("design", lattice(50, 0, 150, 100, 6, 4, [](double x, double) { return 6.0 + 0.05 * x; })), 1);
    int ok = 0;
    expectResult(whole("ground", "design", 0.0, &ok), 2250.0, 1000.0, 5000.0);
    EXPECT_EQ(ok, 1);
    // Seen from the other surface, cut and fill change places.
    expectResult(whole("design", "ground", 0.0, &ok), 1000.0, 2250.0, 5000.0);

    // Inside the triangle (50,0) (100,0) (100,100), where the height of the
    // region grows as 2 (x - 50).
    expectResult(inside("ground", "design", 0.0, {{50, 0}, {100, 0}, {100, 100}}, &ok), 450.0, 2600.0 / 3.0, 2500.0);
    EXPECT_EQ(ok, 1);
}

TEST_F(Volume, InsideBoundariesAgainstAnElevation) {
    ASSERT_EQ(buildFrom("slope", lattice(0, 0, 100, 100, 6, 9, [](double x, double) { return 10.0 + 0.1 * x; })), 1);
    int ok = 0;
    // z - 12 = 0.1x - 2 over the triangle (0,0) (100,0) (0,100), clockwise
    // and with the first corner repeated at its end as a closed figure.
    expectResult(inside("slope", nullptr, 12.0, {{0, 0}, {0, 100}, {100, 0}, {0, 0}}, &ok), 25600.0 / 3.0,
                 5600.0 / 3.0, 5000.0);
    EXPECT_EQ(ok, 1);

    ASSERT_EQ(buildFrom("flat", lattice(0, 0, 100, 100, 5, 5, [](double, double) { return 10.0; })), 1);
    // An L: the square less its upper right quarter; it reaches past the
    // surface, which only counts where it lies.
    expectResult(inside("flat", "", 8.0, {{0, 0}, {120, 0}, {120, 50}, {50, 50}, {50, 100}, {0, 100}}, &ok), 15000.0,
                 0.0, 7500.0);
    EXPECT_EQ(ok, 1);
    // A figure eight crossing itself at (50, 50): both loops are inside.
    expectResult(inside("flat", "", 8.0, {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, &ok), 10000.0, 0.0, 5000.0);
}

TEST_F(Volume, NothingToComputeIsAFailureWithResultsUntouched) {
    ASSERT_EQ(buildFrom("flat", lattice(0, 0, 100, 100, 3, 3, [](double, double) { return 10.0; })), 1);
    ASSERT_EQ(buildFrom("away", lattice(500, 500, 600, 600, 3, 3, [](double, double) { return 1.0; })), 1);
    double r[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(dmVolSurface("none", "", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]), 0);
    EXPECT_EQ(dmVolSurface("flat", "none", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]), 0);
    EXPECT_EQ(dmVolSurface("flat", "away", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]), 0);
    EXPECT_EQ(dmVolSurface("flat", "", NAN, &r[0], &r[1], &r[2], &r[3], &r[4]), 0);
    for (double v : r) EXPECT_EQ(v, -1);

    const std::vector<std::vector<std::pair<double, double>>> boundaries = {
        {},                                  // no corner
        {{0, 0}, {10, 0}},                   // two corners
        {{0, 0}, {10, 0}, {10, 0}, {0, 0}},  // two corners, repeated
        {{0, 0}, {10, 10}, {20, 20}},        // no area
        {{300, 300}, {400, 300}, {400, 400}},  // off the surface
    };
    for (const auto& b : boundaries) {
        int ok = 1;
        inside("flat", "", 8.0, b, &ok);
        EXPECT_EQ(ok, 0) << b.size() << " corners";
    }
    EXPECT_EQ(dmVolAreaStart("", "", 0.0), 0);
    EXPECT_EQ(dmVolAreaEnd(&r[0], &r[1], &r[2], &r[3], &r[4]), 0);
}
