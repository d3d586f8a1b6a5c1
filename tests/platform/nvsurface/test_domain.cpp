// Where a surface lies: on the faces it was given (a site with a courtyard
// and a notch, whose points triangulate over both), inside its outer
// boundaries and out of its voids, and which points the lowest elevation
// leaves out. Areas and volumes are prism arithmetic over the plane
// z = 100 + 0.01 x + 0.02 y, at grid coordinates of millions.
#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

constexpr double kE0 = 612000.0, kN0 = 5431000.0;  // metres, UTM size

double plane(double x, double y) { return 100.0 + 0.01 * x + 0.02 * y; }

// The volume above 90 of the plane over the rectangle: its area times the
// height at its centre, the plane being linear.
double prism(double x0, double y0, double x1, double y1) {
    return (x1 - x0) * (y1 - y0) * (plane((x0 + x1) / 2, (y0 + y1) / 2) - 90.0);
}

// 20 m cells over 280 x 200 m (56,000 m2) less a 60 x 40 courtyard and a
// 40 x 100 notch cut in from the south-east corner: 124 cells, 49,600 m2.
bool courtyard(int i, int j) { return i >= 5 && i < 8 && j >= 4 && j < 6; }
bool notch(int i, int j) { return i >= 12 && j < 5; }

struct Site {
    std::vector<P> points;      // every lattice point, those in the holes too
    std::vector<double> faces;  // nine numbers a face
    double area = 0, volume = 0;
};

Site site() {
    Site s;
    s.points = lattice(kE0, kN0, kE0 + 280, kN0 + 200, 15, 11,
                       [](double e, double n) { return plane(e - kE0, n - kN0); });
    auto corner = [&](double x, double y) {
        for (double v : {kE0 + x, kN0 + y, plane(x, y)}) s.faces.push_back(v);
    };
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 14; ++i) {
            if (courtyard(i, j) || notch(i, j)) continue;
            const double x = 20.0 * i, y = 20.0 * j;
            corner(x, y), corner(x + 20, y), corner(x + 20, y + 20);
            corner(x, y), corner(x + 20, y + 20), corner(x, y + 20);
            s.area += 400;
            s.volume += prism(x, y, x + 20, y + 20);
        }
    return s;
}

class Domain : public Library {};

// Only the faces: no elevation, volume, contour or triangle in the
// courtyard or the notch, though the points triangulate across both.
TEST_F(Domain, ASurfaceLiesOnlyOnItsFaces) {
    const Site s = site();
    ASSERT_DOUBLE_EQ(s.area, 49600.0);
    ASSERT_EQ(buildFrom("site", s.points), 1);
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    ASSERT_EQ(dmVolSurface("site", nullptr, 90.0, &cut, &fill, &net, &depth, &area), 1);
    EXPECT_NEAR(area, 56000.0, 1e-6) << "the points alone cover their hull";

    ASSERT_EQ(dmSetSurfaceFaces("site", s.faces), 1);
    ASSERT_EQ(dmVolSurface("site", nullptr, 90.0, &cut, &fill, &net, &depth, &area), 1);
    EXPECT_NEAR(area, s.area, 1e-6);
    EXPECT_NEAR(cut, s.volume, 1e-6 * s.volume);
    EXPECT_NEAR(fill, 0.0, 1e-6);

    struct Where {
        double x, y;
        bool ground;
    } table[] = {
        {130, 100, false},  // the courtyard's middle
        {100.5, 80.5, false},  // just inside its corner
        {99.5, 100, true},  // just outside its west side
        {130, 79.5, true},  // and its south side
        {260, 50, false},   // the notch
        {241, 99, false},   // just inside its corner
        {239, 50, true},    // beside it
        {260, 101, true},   // north of it
        {0, 0, true},       // the site's corner
        {280, 200, true},
    };
    for (const auto& w : table) {
        double z = -1;
        const int got = dmGetZ("site", kE0 + w.x, kN0 + w.y, &z);
        EXPECT_EQ(got, w.ground ? 1 : 0) << w.x << ", " << w.y;
        if (w.ground) EXPECT_NEAR(z, plane(w.x, w.y), 1e-6) << w.x << ", " << w.y;
    }

    // The triangles drawn are the faces', none in the holes.
    const Mesh mesh = meshOf("site");
    EXPECT_EQ(mesh.faces.size(), 248u);
    for (const auto& f : mesh.faces) {
        double x = 0, y = 0;
        for (int k : f) {
            x += (mesh.points[static_cast<std::size_t>(k)].x - kE0) / 3;
            y += (mesh.points[static_cast<std::size_t>(k)].y - kN0) / 3;
        }
        EXPECT_FALSE(courtyard(static_cast<int>(x / 20), static_cast<int>(y / 20)) ||
                     notch(static_cast<int>(x / 20), static_cast<int>(y / 20)))
            << x << ", " << y;
    }

    // No contour runs through the holes.
    int inHole = 0, vertices = 0;
    dmSetContourSink([&](double, const double* xyz, int count) {
        for (int i = 0; i < count; ++i) {
            // Handed less the origin, which is the site's corner.
            const double lx = xyz[3 * i], ly = xyz[3 * i + 1];
            ++vertices;
            if ((lx > 100 && lx < 160 && ly > 80 && ly < 120) || (lx > 240 && ly < 100)) ++inHole;
        }
    });
    EXPECT_EQ(dmContour("site", 0, kE0, kN0, 0, 0), 1);
    dmSetContourSink({});
    EXPECT_GT(vertices, 0);
    EXPECT_EQ(inHole, 0);
}

// Boundaries cut where they run, not along the points' triangles: the
// points are a plain lattice and every boundary's corners lie between its
// points. Expected areas and volumes are sums of rectangles.
TEST_F(Domain, BoundariesCutTheSurfaceWhereTheyRun) {
    using Rect = std::array<double, 4>;  // x0, y0, x1, y1
    auto polygon = [](const Rect& r) {
        return std::vector<double>{kE0 + r[0], kN0 + r[1], kE0 + r[2], kN0 + r[1],
                                   kE0 + r[2], kN0 + r[3], kE0 + r[0], kN0 + r[3]};
    };
    auto areaOf = [](const Rect& r) { return (r[2] - r[0]) * (r[3] - r[1]); };
    const Rect all{0, 0, 280, 200}, outer{10, 10, 270, 190}, hole{105, 85, 155, 115}, island{120, 95, 140, 105};
    struct Case {
        const char* what;
        std::vector<std::pair<int, Rect>> boundaries;
        std::vector<std::pair<double, Rect>> pieces;  // +1 added, -1 taken away
        std::array<double, 2> outside;               // a place off the surface
    } cases[] = {
        {"void", {{dmBoundaryVoid, hole}}, {{1, all}, {-1, hole}}, {130, 100}},
        {"void with an island",
         {{dmBoundaryVoid, hole}, {dmBoundaryIsland, island}},
         {{1, all}, {-1, hole}, {1, island}},
         {110, 90}},
        {"outer", {{dmBoundaryOuter, outer}}, {{1, outer}}, {5, 100}},
        {"outer and void", {{dmBoundaryOuter, outer}, {dmBoundaryVoid, hole}}, {{1, outer}, {-1, hole}}, {265, 195}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dmLoadDm("");
        ASSERT_EQ(buildFrom("pad", lattice(kE0, kN0, kE0 + 280, kN0 + 200, 15, 11,
                                           [](double e, double n) { return plane(e - kE0, n - kN0); })),
                  1);
        for (const auto& [kind, r] : c.boundaries) ASSERT_EQ(dmAddSurfaceBoundary("pad", kind, polygon(r)), 1);
        double area = 0, volume = 0;
        for (const auto& [sign, r] : c.pieces) {
            area += sign * areaOf(r);
            volume += sign * prism(r[0], r[1], r[2], r[3]);
        }
        double cut = 0, fill = 0, net = 0, depth = 0, got = 0;
        ASSERT_EQ(dmVolSurface("pad", nullptr, 90.0, &cut, &fill, &net, &depth, &got), 1);
        EXPECT_NEAR(got, area, 1e-6 * area);
        EXPECT_NEAR(cut, volume, 1e-6 * volume);
        double z = 0;
        EXPECT_EQ(dmGetZ("pad", kE0 + c.outside[0], kN0 + c.outside[1], &z), 0);
        // On the surface its elevation is the plane's, the boundary's own
        // vertices included.
        ASSERT_EQ(dmGetZ("pad", kE0 + 200, kN0 + 150, &z), 1);
        EXPECT_NEAR(z, plane(200, 150), 1e-6);
        const Mesh mesh = meshOf("pad");
        for (const P& p : mesh.points) EXPECT_NEAR(p.z, plane(p.x - kE0, p.y - kN0), 1e-6);
    }
    // What is not a boundary is refused.
    const std::vector<double> two{kE0, kN0, kE0 + 1, kN0};
    EXPECT_EQ(dmAddSurfaceBoundary("pad", dmBoundaryVoid, two), 0);
    EXPECT_EQ(dmAddSurfaceBoundary("pad", 7, polygon(hole)), 0);
    EXPECT_EQ(dmAddSurfaceBoundary("missing", dmBoundaryVoid, polygon(hole)), 0);
    EXPECT_EQ(dmAddSurfaceBoundary("pad", dmBoundaryVoid, {kE0, kN0, NAN, kN0, kE0, kN0 + 1}), 0);
    EXPECT_EQ(dmSetSurfaceFaces("pad", {1, 2, 3}), 0);
}

// The faces and boundaries go with a new point list; an empty list of
// faces leaves no surface; a face with a corner the list would not take is
// no ground.
TEST_F(Domain, FacesGoWithTheListAndNeedTheirCorners) {
    const Site s = site();
    ASSERT_EQ(buildFrom("site", s.points), 1);
    ASSERT_EQ(dmSetSurfaceFaces("site", {}), 1);
    EXPECT_EQ(dmTinNew("site"), 0);
    ASSERT_EQ(buildFrom("site", s.points), 1);
    EXPECT_EQ(dmTinNew("site"), 1);
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    ASSERT_EQ(dmVolSurface("site", nullptr, 90.0, &cut, &fill, &net, &depth, &area), 1);
    EXPECT_NEAR(area, 56000.0, 1e-6);

    // With a limit the low corner of the site (100 m) is below, the faces
    // at it are no ground, and the points below are counted.
    dmSetMinZ(100.3);
    ASSERT_EQ(buildFrom("site", s.points), 1);
    ASSERT_EQ(dmSetSurfaceFaces("site", s.faces), 1);
    // Lattice points below 100.3 m: x = 0 and x = 20 at y = 0.
    EXPECT_EQ(dmGetPointsBelowMinZ("site"), 2);
    double z = 0;
    EXPECT_EQ(dmGetZ("site", kE0 + 5, kN0 + 5, &z), 0);
    EXPECT_EQ(dmGetZ("site", kE0 + 45, kN0 + 45, &z), 1);
}

}  // namespace

namespace {

// A retaining wall: an upper terrace at 215.150 (points 0-3) and a lower
// one at 211.150 (4-7), ten metres square each; points 2 and 4, 3 and 5
// are the wall's top and foot at one plan position.
constexpr double kTop = 215.150, kFoot = 211.150;
std::vector<P> wallPoints() {
    return {
        {kE0, kN0, kTop},       {kE0, kN0 + 10, kTop},       {kE0 + 10, kN0, kTop},  {kE0 + 10, kN0 + 10, kTop},
        {kE0 + 10, kN0, kFoot}, {kE0 + 10, kN0 + 10, kFoot}, {kE0 + 20, kN0, kFoot}, {kE0 + 20, kN0 + 10, kFoot},
    };
}

// The faces through the points of those indices, three a face, as nine
// numbers a face.
std::vector<double> cornersOf(const std::vector<P>& points, std::initializer_list<int> ids) {
    std::vector<double> out;
    for (int id : ids) {
        const P& p = points[static_cast<std::size_t>(id)];
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

}  // namespace

// A retaining wall: an upper terrace at 215.150 and a lower one at 211.150,
// the wall's top and foot two points each at one plan position. The faces
// given are the surface: each terrace keeps its own elevation up to the
// wall, the volume is the two prisms', and a surface file keeps all eight
// points. A triangle-free wall face (vertical, of no plan area) adds
// nothing.
TEST_F(Domain, AWallKeepsItsTopAndItsFootWhereTheFacesPutThem) {
    const double top = kTop, foot = kFoot;
    const std::vector<P> points = wallPoints();
    auto corners = [&](std::initializer_list<int> ids) { return cornersOf(points, ids); };
    // The terraces' faces, and the same with the wall's two vertical faces.
    const std::vector<double> terraces = corners({0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5});
    std::vector<double> withWall = terraces;
    for (double v : corners({2, 4, 5, 2, 5, 3})) withWall.push_back(v);
    for (const std::vector<double>* faces : {&terraces, static_cast<const std::vector<double>*>(&withWall)}) {
        SCOPED_TRACE(faces == &terraces ? "terraces only" : "with the wall's faces");
        for (bool footFirst : {false, true}) {
            SCOPED_TRACE(footFirst ? "foot points given first" : "top points given first");
            std::vector<P> order = points;
            if (footFirst) std::swap_ranges(order.begin() + 2, order.begin() + 4, order.begin() + 4);
            ASSERT_EQ(buildFrom("wall", order), 1);
            ASSERT_EQ(dmSetSurfaceFaces("wall", *faces), 1);
            const struct {
                double x, y, z;
            } heights[] = {{5, 5, top}, {9.99, 5, top}, {10.01, 5, foot}, {15, 2, foot}, {19, 9, foot}};
            for (const auto& h : heights) {
                double z = 0;
                ASSERT_EQ(dmGetZ("wall", kE0 + h.x, kN0 + h.y, &z), 1) << h.x;
                EXPECT_NEAR(z, h.z, 1e-9) << h.x;
            }
            // Above 200: 100 m2 at 15.15 and 100 m2 at 11.15.
            double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
            ASSERT_EQ(dmVolSurface("wall", nullptr, 200.0, &cut, &fill, &net, &depth, &area), 1);
            EXPECT_NEAR(area, 200.0, 1e-9);
            EXPECT_NEAR(cut, 100 * (top - 200) + 100 * (foot - 200), 1e-6);
            // Written to a surface file and read back: every point, both
            // elevations at the wall.
            const std::string file = (std::filesystem::temp_directory_path() /
                                      ("nvsurface_wall_" + std::to_string(getpid()) + ".dmb"))
                                         .string();
            ASSERT_EQ(dmWriteDMBfile("wall", file.c_str(), "Walled"), 1);
            std::vector<std::string> names;
            ASSERT_EQ(dmReadDmb(file.c_str(), names), 1);
            const Mesh mesh = meshOf("Walled");
            EXPECT_EQ(mesh.points.size(), 8u);
            int atWall = 0;
            for (const auto& p : mesh.points) atWall += p.x == kE0 + 10;
            EXPECT_EQ(atWall, 4);
            double z = 0;
            ASSERT_EQ(dmGetZ("Walled", kE0 + 10.01, kN0 + 5, &z), 1);
            EXPECT_NEAR(z, foot, 1e-9);
            dmClearSurface("Walled");
            std::filesystem::remove(file);
        }
    }
}

// Points that share a plan position are said, with the point the surface
// keeps there: without faces every point after the first at a place; on
// faces only a point whose elevation another already gives there or no
// face gives there at all. The network's points and the merged ones add up
// to the points given, and a face never takes the elevation of a point it
// does not use.
TEST_F(Domain, PointsAtOnePlaceAreMergedAndSaidWithThePointKept) {
    // Point 8 repeats point 7 exactly.
    std::vector<P> points = wallPoints();
    points.push_back(points[7]);
    const double top = kTop;
    const std::vector<double> both = cornersOf(points, {0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5});
    const std::vector<double> lower = cornersOf(points, {4, 6, 7, 4, 7, 5});
    struct Merge {
        int point, kept;
    };
    const struct Case {
        const char* what;
        const std::vector<double>* faces;  // null: points alone
        std::vector<Merge> merged;
        std::size_t networkPoints;
        double atWallFoot;  // the elevation just on the lower side of the wall
    } cases[] = {
        {"points alone", nullptr, {{4, 2}, {5, 3}, {8, 7}}, 6, top - (top - kFoot) * 0.01 / 10},
        {"both terraces' faces", &both, {{8, 7}}, 8, kFoot},
        // The upper terrace's points at the wall are used by no face: the
        // foot stands there, and the lower terrace is level.
        {"the lower terrace's faces only", &lower, {{2, 4}, {3, 5}, {8, 7}}, 4, kFoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(buildFrom("wall", points), 1);
        if (c.faces) ASSERT_EQ(dmSetSurfaceFaces("wall", *c.faces), 1);
        std::vector<dmCoincidentPoint> merged;
        ASSERT_EQ(dmGetCoincidentPoints("wall", merged), static_cast<int>(c.merged.size()));
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const Merge& m = c.merged[i];
            EXPECT_EQ(merged[i].point, m.point) << i;
            EXPECT_EQ(merged[i].kept, m.kept) << i;
            EXPECT_EQ(merged[i].elevation, points[static_cast<std::size_t>(m.point)].z) << i;
            EXPECT_EQ(merged[i].keptElevation, points[static_cast<std::size_t>(m.kept)].z) << i;
        }
        const Mesh mesh = meshOf("wall");
        EXPECT_EQ(mesh.points.size(), c.networkPoints);
        if (!c.faces) EXPECT_EQ(mesh.points.size() + merged.size(), points.size());
        double z = 0;
        ASSERT_EQ(dmGetZ("wall", kE0 + 10.01, kN0 + 5, &z), 1);
        EXPECT_NEAR(z, c.atWallFoot, 1e-9);
    }
    // A point added afterwards at a place held is merged too, and the
    // surface keeps the first point's elevation there.
    ASSERT_EQ(buildFrom("wall", points), 1);
    ASSERT_EQ(dmAddPntToSurface("wall", kE0, kN0, 200.0), 1);
    std::vector<dmCoincidentPoint> merged;
    ASSERT_EQ(dmGetCoincidentPoints("wall", merged), 4);
    EXPECT_EQ(merged.back().point, 9);
    EXPECT_EQ(merged.back().kept, 0);
    double z = 0;
    ASSERT_EQ(dmGetZ("wall", kE0, kN0, &z), 1);
    EXPECT_EQ(z, top);
    EXPECT_EQ(dmGetCoincidentPoints("no such surface", merged), -1);
    EXPECT_TRUE(merged.empty());
}
