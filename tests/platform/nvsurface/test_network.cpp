// Building networks: constrained Delaunay with break lines, elevations on
// them, the points the list refuses, pruning, grids, points added later,
// statistics and colours, and the manager's clearing.
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

class Network : public Library {};

// Elevations linear in x and y are reproduced exactly by any triangle laid through them, so tests
// can compare against this formula without knowing how the network was triangulated. For example,
// plane(50, 0) is 12.5 + 1.55 = 14.05.
double plane(double x, double y) { return 12.5 + 0.031 * x - 0.017 * y; }

// The seed fixes the points, so a failing run can be repeated. Coordinates run from 0 up to size.
std::vector<P> scattered(int count, unsigned seed, double size = 100.0) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, size);
    std::vector<P> out;
    for (int i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng);
        out.push_back({x, y, plane(x, y)});
    }
    return out;
}

// Whether d lies strictly inside the circle through a, b, c (counter-
// clockwise), with a tolerance for four points on one circle.
bool inCircle(const P& a, const P& b, const P& c, const P& d) {
    // Moving d to the origin first keeps the products small, so large coordinates cost less
    // precision.
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y, cdx = c.x - d.x, cdy = c.y - d.y;
    // Positive when d is inside, provided a, b, c run counter-clockwise; clockwise corners flip
    // the sign. With a = (1,0), b = (0,1), c = (-1,0), the centre d = (0,0) gives 1 - 0 + 1 = 2,
    // while d = (0,-1) on the circle gives 4 - 8 + 4 = 0 and counts as outside.
    const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    return det > 1e-6;
}

}  // namespace

TEST_F(Network, BreakLinesAreEdgesAndEveryOtherEdgeIsDelaunay) {
    ASSERT_EQ(buildFrom("ground", scattered(400, 7)), 1);
    // Two break lines that cut across the Delaunay edges.
    const std::vector<std::vector<P>> lines = {
        {{5, 5, 1}, {95, 20, 2}, {90, 90, 3}},
        {{10, 60, 4}, {40, 95, 5}},
    };
    ASSERT_EQ(addBreakLines("ground", lines), 1);
    const Mesh m = meshOf("ground");
    ASSERT_FALSE(m.faces.empty());
    const auto edges = edgesOf(m);
    std::set<PlaceEdge> constrained;
    for (const auto& line : lines)
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            // A piece stays one single edge because the two break lines do not cross; a crossing
            // or a point on the line would split it into shorter edges and this lookup would miss.
            constrained.insert(placeEdge(line[i], line[i + 1]));
            EXPECT_TRUE(edges.count(placeEdge(line[i], line[i + 1]))) << "break line piece " << i;
        }
    // Every edge but a break line's has an empty circle: the vertex across
    // it lies outside the circle of the face on this side.
    std::map<PlaceEdge, std::vector<std::pair<std::array<int, 3>, int>>> sides;
    for (const auto& f : m.faces)
        for (int i = 0; i < 3; ++i)
            sides[placeEdge(m.points[f[i]], m.points[f[(i + 1) % 3]])].push_back({f, f[(i + 2) % 3]});
    int interior = 0;
    for (const auto& [edge, faces] : sides) {
        // Rim edges have one face and so no vertex across. Break line edges are forced in and need
        // not have an empty circle.
        if (faces.size() != 2 || constrained.count(edge)) continue;
        ++interior;
        const auto& f = faces[0].first;
        // Testing one side is enough: the far vertex lies in this face's circle exactly when this
        // face's own far corner lies in the other's.
        EXPECT_FALSE(inCircle(m.points[f[0]], m.points[f[1]], m.points[f[2]], m.points[faces[1].second]));
    }
    // Keeps the loop from passing by checking next to nothing. With 405 vertices, h of them on the
    // hull, a triangulation has 3 * 405 - 3 - 2h = 1212 - 2h interior edges, three of which are
    // break line pieces.
    EXPECT_GT(interior, 1000);
}

TEST_F(Network, CrossingBreakLinesMeetAtAVertexOfTheirMeanElevation) {
    ASSERT_EQ(buildFrom("pad", lattice(0, 0, 100, 100, 2, 2, [](double, double) { return 0.0; })), 1);
    ASSERT_EQ(addBreakLines("pad", {{{20, 50, 10}, {80, 50, 10}}, {{50, 20, 4}, {50, 80, 8}}}), 1);
    double z = 0;
    ASSERT_EQ(dmGetZ("pad", 50, 50, &z), 1);
    // The first line is level at 10; the second is halfway from 4 to 8 at the crossing, so 6. The
    // shared vertex gets 8.
    EXPECT_NEAR(z, (10.0 + 6.0) / 2, 1e-9);
    // Along the first line, between its start and the crossing.
    ASSERT_EQ(dmGetZ("pad", 30, 50, &z), 1);
    // The line now falls from 10 at x = 20 to 8 at x = 50. At x = 30 a third of that drop is
    // behind it, which gives 9.333 instead of the level 10 handed in.
    EXPECT_NEAR(z, 10.0 - 2.0 / 3.0, 1e-9);
}

TEST_F(Network, ElevationsOnAPlaneAreExactAndOnlyInsideTheNetwork) {
    // Offsets of the size of real map coordinates, so that precision lost on large numbers would
    // show against the 1e-9 tolerance.
    const double e0 = 652000.0, n0 = 5512000.0;
    auto points = scattered(300, 11);
    // The right side is complete before p is assigned, so plane still sees the unshifted x and y.
    for (P& p : points) p = {p.x + e0, p.y + n0, plane(p.x, p.y)};
    // The corners, so that the hull is the square.
    for (double x : {0.0, 100.0})
        for (double y : {0.0, 100.0}) points.push_back({x + e0, y + n0, plane(x, y)});
    ASSERT_EQ(buildFrom("ground", points), 1);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    for (int i = 0; i < 2000; ++i) {
        const double x = u(rng), y = u(rng);
        double z = 0;
        ASSERT_EQ(dmGetZ("ground", x + e0, y + n0, &z), 1) << x << " " << y;
        EXPECT_NEAR(z, plane(x, y), 1e-9);
    }
    // On a vertex and on the rim.
    double z = -1;
    EXPECT_EQ(dmGetZ("ground", points[0].x, points[0].y, &z), 1);
    EXPECT_NEAR(z, points[0].z, 1e-9);
    // A point on the hull edge between two corners counts as inside.
    EXPECT_EQ(dmGetZ("ground", e0 + 50, n0, &z), 1);
    EXPECT_NEAR(z, plane(50, 0), 1e-9);
    // Outside, and for no surface: 0 and the elevation untouched.
    z = -1;
    for (auto [x, y] : {std::pair{-0.001, 50.0}, {50.0, 100.001}, {150.0, 150.0}})
        EXPECT_EQ(dmGetZ("ground", x + e0, y + n0, &z), 0);
    EXPECT_EQ(dmGetZ("other", e0, n0, &z), 0);
    EXPECT_EQ(dmGetZ("ground", NAN, n0, &z), 0);
    // One check covers all five refused calls above, since z was last set to -1 before them.
    EXPECT_EQ(z, -1);
}

TEST_F(Network, TheListRefusesPointsBelowTheMinimumAndNonNumbers) {
    // The limit itself is still accepted: -100.0 is taken below while -100.5 is not.
    dmSetMinZ(-100.0);
    ASSERT_EQ(dmAddListStart("s"), 1);
    EXPECT_EQ(dmAddListPnt(0, 0, -99999999.0), 0);  // unset elevation
    EXPECT_EQ(dmAddListPnt(0, 0, -100.5), 0);
    EXPECT_EQ(dmAddListPnt(0, 0, NAN), 0);
    EXPECT_EQ(dmAddListPnt(INFINITY, 0, 1), 0);
    EXPECT_EQ(dmAddListPnt(0, 0, -100.0), 1);
    EXPECT_EQ(dmAddListPnt(10, 0, 1), 1);
    // Only the point the limit left out is counted: the others are no ground.
    EXPECT_EQ(dmGetPointsBelowMinZ("s"), 1);
    EXPECT_EQ(dmGetPointsBelowMinZ("missing"), -1);
    // Two points make no triangle.
    EXPECT_EQ(dmAddListEnd(), 1);
    EXPECT_EQ(dmTinNew("s"), 0);
    EXPECT_FALSE(dmCallTri());
    // Nothing open: refused.
    EXPECT_EQ(dmAddListPnt(5, 5, 5), 0);
    // The list was closed above, so a second end has nothing to close.
    EXPECT_EQ(dmAddListEnd(), 0);
    // Dots and blanks are dropped from names, which leaves nothing of this one.
    EXPECT_EQ(dmAddListStart(". ."), 0);
    // Break line points are accepted with no point list open; it is the start call that names a
    // surface and fails when that surface is unknown.
    EXPECT_EQ(dmAddBrkListPnt_multiple(0, 1, 1, 1, 1000), 1);
    EXPECT_EQ(dmAddBrkListStart_multiple("missing", 1000), 0);
}

TEST_F(Network, MaximumSideLeavesLongTrianglesOut) {
    // Two clusters 200 apart: without a limit triangles join them.
    auto points = lattice(0, 0, 20, 20, 5, 5, plane);
    for (const P& p : lattice(220, 0, 240, 20, 5, 5, plane)) points.push_back(p);
    ASSERT_EQ(buildFrom("two", points), 1);
    double z = 0;
    // This place lies in the empty gap between x = 20 and x = 220, so only a joining triangle can
    // give it an elevation.
    EXPECT_EQ(dmGetZ("two", 120, 10, &z), 1);
    // Cells are 5 by 5 with diagonals of about 7.1, well under the limit, while a joining side is
    // at least 200 long.
    dmSetMaxside(25.0);
    ASSERT_EQ(buildFrom("two", points), 1);
    EXPECT_EQ(dmGetZ("two", 120, 10, &z), 0);
    EXPECT_EQ(dmGetZ("two", 10, 10, &z), 1);
    // Two clusters of 4 by 4 cells with two triangles each make 64.
    EXPECT_EQ(meshOf("two").faces.size(), 2u * 2 * 4 * 4);
}

TEST_F(Network, GridModeResamplesTheNetwork) {
    // Cell size and mode are set ahead of the build, which is where the resampling takes place.
    dmSetGridSize(7.0);
    ASSERT_EQ(dmSetTinOrTgrid(1), 0);
    ASSERT_EQ(buildFrom("g", lattice(0, 0, 100, 100, 4, 4, plane)), 1);
    const Mesh m = meshOf("g");
    // Nodes at multiples of the cell size, 0 to 98 on each axis.
    EXPECT_EQ(m.points.size(), 15u * 15u);
    EXPECT_EQ(m.faces.size(), 2u * 14u * 14u);
    for (const P& p : m.points) {
        // Small multiples of 7 are exact in a double, so the remainder can be compared with
        // exactly 0.
        EXPECT_EQ(std::fmod(p.x, 7.0), 0.0);
        EXPECT_NEAR(p.z, plane(p.x, p.y), 1e-9);
    }
    double z = 0;
    ASSERT_EQ(dmGetZ("g", 50.5, 20.25, &z), 1);
    EXPECT_NEAR(z, plane(50.5, 20.25), 1e-9);
    // Inside the square of the points handed in, yet beyond the grid, whose last node is at 98
    // because 105 would lie outside.
    EXPECT_EQ(dmGetZ("g", 99.0, 50.0, &z), 0);  // past the last node
    unsigned int mode = 9;
    // Outputs not wanted may be null. The mode starts at 9, so the 1 checked below must have been
    // written by this call.
    ASSERT_EQ(dmGetStats("g", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &mode),
              1);
    EXPECT_EQ(mode, 1u);
}

TEST_F(Network, PointsAddedLaterJoinTheBuiltNetwork) {
    ASSERT_EQ(buildFrom("pdb", lattice(0, 0, 100, 100, 2, 2, [](double, double) { return 10.0; })), 1);
    double z = 0;
    ASSERT_EQ(dmGetZ("pdb", 50, 50, &z), 1);
    EXPECT_NEAR(z, 10.0, 1e-12);
    // The centre lies on the diagonal shared by the square's two triangles, so each is split in
    // two and four faces result.
    EXPECT_EQ(dmAddPntToSurface("pdb", 50, 50, 20), 1);
    // The new elevation is read with no rebuild asked for in between.
    ASSERT_EQ(dmGetZ("pdb", 50, 50, &z), 1);
    EXPECT_NEAR(z, 20.0, 1e-12);
    EXPECT_EQ(meshOf("pdb").faces.size(), 4u);
    // Refused like the list's points; unknown surfaces refused.
    EXPECT_EQ(dmAddPntToSurface("pdb", 60, 60, -99999999.0), 0);
    EXPECT_EQ(dmAddPntToSurface("none", 60, 60, 1), 0);
}

TEST_F(Network, StatisticsAndFaceColours) {
    // Nine points 50 apart, rising from 10 at x = 0 to 20 at x = 100 and level along y, so each
    // face has the same slope.
    ASSERT_EQ(buildFrom("slope", lattice(0, 0, 100, 100, 3, 3, [](double x, double) { return 10.0 + 0.1 * x; })), 1);
    double minE, minN, minZ, maxE, maxN, maxZ;
    unsigned long points, triangles, lines;
    float flattest, steepest, plan, surface, above, below;
    char text[256] = "";
    unsigned int mode = 9;
    ASSERT_EQ(dmGetStats("slope", &minE, &minN, &minZ, &maxE, &maxN, &maxZ, &points, &triangles, &lines, &flattest,
                         &steepest, &plan, &surface, &above, &below, text, sizeof text, &mode),
              1);
    EXPECT_EQ(std::vector<double>({minE, minN, minZ, maxE, maxN, maxZ}), std::vector<double>({0, 0, 10, 100, 100, 20}));
    EXPECT_EQ(points, 9ul);
    EXPECT_EQ(triangles, 8ul);
    EXPECT_EQ(lines, 0ul);
    const float angle = static_cast<float>(std::atan(0.1) * 180 / std::numbers::pi);
    EXPECT_FLOAT_EQ(flattest, angle);
    EXPECT_FLOAT_EQ(steepest, angle);
    EXPECT_FLOAT_EQ(plan, 10000.0f);
    // A slope of 0.1 stretches the plan area by sqrt(1 + 0.1 * 0.1), to about 10049.9.
    EXPECT_FLOAT_EQ(surface, static_cast<float>(10000.0 * std::sqrt(1.01)));
    // The mean elevation of 15 is 5 above the lowest point and 5 below the highest, and 5 * 10000
    // gives 50000 for both volumes.
    EXPECT_FLOAT_EQ(above, 50000.0f);
    EXPECT_FLOAT_EQ(below, 50000.0f);
    EXPECT_EQ(mode, 0u);
    EXPECT_STREQ(text, "Triangulated from 9 points");
    EXPECT_EQ(dmGetStats("none", &minE, &minN, &minZ, &maxE, &maxN, &maxZ, &points, &triangles, &lines, &flattest,
                         &steepest, &plan, &surface, &above, &below, text, sizeof text, &mode),
              0);

    // One colour per face, low faces blue and high ones red.
    ASSERT_EQ(dmTinNew("slope"), 1);
    int count = 0;
    std::vector<int> colours;
    dmGetFaceColorList(&count, colours);
    const Mesh m = meshOf("slope");
    ASSERT_EQ(static_cast<std::size_t>(count), m.faces.size());
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const double meanX = (m.points[m.faces[i][0]].x + m.points[m.faces[i][1]].x + m.points[m.faces[i][2]].x) / 3;
        // Elevation depends on x alone, so the mean x ranks the faces by height. Corner columns 0,
        // 0, 50 average 16.7 and get 150; 0, 50, 50 average 33.3 and get 110; the right half gives
        // 66.7 with 50 and 83.3 with 30. Colours must come in the order of the faces.
        EXPECT_EQ(colours[i], meanX < 50 ? (meanX < 25 ? 150 : 110) : (meanX > 75 ? 30 : 50)) << meanX;
    }
}

TEST_F(Network, ClearingTheManagerKeepsOnlySurfacesReadFromFiles) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("nvsurface_manager_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "kept.dmb").string();
    ASSERT_EQ(buildFrom("made", lattice(0, 0, 10, 10, 2, 2, plane)), 1);
    // The name stored in the file differs from the surface's own, so reading it back adds a second
    // surface, "Kept", instead of replacing "made".
    ASSERT_EQ(dmWriteDMBfile("made", file.c_str(), "Kept"), 1);
    std::vector<std::string> names;
    ASSERT_EQ(dmReadDmb(file.c_str(), names), 1);
    ASSERT_EQ(dmAddUserSurface(L"Point Database"), 1);
    // "made", "Kept" and the user surface.
    EXPECT_EQ(dmGetSurfaceCount(), 3);
    dmClearManager();
    EXPECT_EQ(dmGetSurfaceCount(), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Kept"), dmSurfaceFile);
    EXPECT_EQ(dmTinNew("Kept"), 1);
    // Loading an existing folder succeeds and also drops the surface that clearing had kept; the
    // .dmb file in the folder is not picked up by it.
    EXPECT_EQ(dmLoadDm(folder.string().c_str()), 1);
    EXPECT_EQ(dmGetSurfaceCount(), 0);
    EXPECT_EQ(dmLoadDm((folder / "absent").string().c_str()), 0);
    std::filesystem::remove_all(folder);
}
