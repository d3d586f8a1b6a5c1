// Contours against hand-computed levels, through the program's sink and
// through the formats of the DXF writer.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

// Checks what dmContour draws on shapes whose contours can be worked out by hand. In mode 0 the
// lines reach a sink, which the fixture's helper copies into Line records to be measured; in mode
// 1 they go to a temporary file through formats defined beforehand, and the text is compared
// whole. The sink is a library-wide setting, so the fixture removes it after each test.
struct Line {
    double level;
    std::vector<P> points;
};

class Contour : public Library {
protected:
    void TearDown() override {
        // The last sink set may refer to locals of a function that has returned, so it goes first.
        dmSetContourSink({});
        Library::TearDown();
    }
    std::vector<Line> contours(const char* name, double oe = 0, double on = 0, double oz = 0, int* ok = nullptr) {
        std::vector<Line> lines;
        // The sink refers to this call's own vector, so it is good only until the return; set
        // another before the next mode 0 dmContour.
        dmSetContourSink([&](double level, const double* xyz, int count) {
            Line line{level, {}};
            // count is in vertices, not doubles: vertex 1 is xyz[3] to xyz[5].
            for (int i = 0; i < count; ++i) line.points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
            lines.push_back(line);
        });
        const int got = dmContour(name, 0, oe, on, oz, 0);
        if (ok) *ok = got;
        return lines;
    }
};

bool closed(const Line& l) {
    // A ring repeats its first vertex exactly as its last. The size test keeps out a single point,
    // which would equal itself.
    return l.points.size() > 2 && l.points.front().x == l.points.back().x && l.points.front().y == l.points.back().y;
}

std::string readAll(std::FILE* f) {
    // Writing left the position at the end, and C requires a reposition between writing and
    // reading one stream.
    std::rewind(f);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

TEST_F(Contour, InclinedPlaneGivesStraightLinesAtTheLevels) {
    // z = 0.1 x over [0,100]^2, interval 2: x = 20, 40, 60, 80, each across
    // the whole surface from rim to rim; none at 0 and 10, where the level
    // only touches the surface's edge.
    ASSERT_EQ(buildFrom("plane", lattice(0, 0, 100, 100, 11, 6, [](double x, double) { return 0.1 * x; })), 1);
    int ok = 0;
    const auto lines = contours("plane", 0, 0, 0, &ok);
    EXPECT_EQ(ok, 1);
    std::map<double, double> lengthAt;
    for (const Line& l : lines) {
        ASSERT_FALSE(closed(l));
        for (const P& p : l.points) {
            EXPECT_NEAR(p.x, 10 * l.level, 1e-9);
            EXPECT_EQ(p.z, l.level);
        }
        // A level may come in several pieces, so their y extents are added. These levels run along
        // lattice columns, on edges shared by two triangles: a stretch drawn twice would give more
        // than 100, a gap less.
        lengthAt[l.level] += std::abs(l.points.back().y - l.points.front().y);
    }
    EXPECT_EQ(lengthAt, (std::map<double, double>{{2, 100}, {4, 100}, {6, 100}, {8, 100}}));
}

TEST_F(Contour, PyramidGivesNestedSquares) {
    dmSetContourInterval(2.0);
    ASSERT_EQ(buildFrom("pyramid", {{0, 0, 10}, {-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}), 1);
    const auto lines = contours("pyramid");
    ASSERT_EQ(lines.size(), 4u);
    std::map<double, double> halfSide;
    for (const Line& l : lines) {
        ASSERT_TRUE(closed(l)) << l.level;
        // One point on each of the four edges down from the apex, and the first again.
        EXPECT_EQ(l.points.size(), 5u);
        for (const P& p : l.points) {
            // The sides fall 10 over 10 across, so level 2 is 10 - 2 = 8 from the axis.
            EXPECT_NEAR(std::abs(p.x), 10 - l.level, 1e-12);
            EXPECT_NEAR(std::abs(p.y), 10 - l.level, 1e-12);
        }
        halfSide[l.level] = std::abs(l.points[0].x);
    }
    EXPECT_EQ(halfSide.size(), 4u);
    EXPECT_NEAR(halfSide[2], 8, 1e-12);
    EXPECT_NEAR(halfSide[8], 2, 1e-12);

    // The sink gets the drawing model's coordinates: less the origin.
    const auto shifted = contours("pyramid", 100, 200, 5);
    ASSERT_EQ(shifted.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Only the points are shifted: level 2 is still reported as 2 while its z becomes 2 - 5 =
        // -3. Matching by index also needs both calls to give the same order and starting
        // vertices.
        EXPECT_EQ(shifted[i].level, lines[i].level);
        EXPECT_DOUBLE_EQ(shifted[i].points[0].x, lines[i].points[0].x - 100);
        EXPECT_DOUBLE_EQ(shifted[i].points[0].y, lines[i].points[0].y - 200);
        EXPECT_DOUBLE_EQ(shifted[i].points[0].z, lines[i].points[0].z - 5);
    }
}

TEST_F(Contour, DxfFormatsWriteWorldCoordinates) {
    // One triangle rising from 0 to 3 along x: one line at level 2.
    ASSERT_EQ(buildFrom("tri", {{1000, 2000, 0}, {1003, 2000, 3}, {1000, 2003, 0}}), 1);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const char* head = " 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n%f\n 66\n1\n 70\n0\n";
    const char* end = " 0\nSEQEND\n 8\nCONTOUR\n";
    const char* vertex = " 0\nVERTEX\n 8\nCONTOUR\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n0\n";
    ASSERT_EQ(dmContourDefineDXF(file, head, end, vertex), 1);
    // The origin passed for the map does not move what is written.
    EXPECT_EQ(dmContour("tri", 0, 1000, 2000, 0, 1), 1);
    const std::string text = readAll(file);
    // Level 2 crosses the edge y = 2000 at x = 1002, and the sloping edge a third of the way from
    // (1003, 2000) to (1000, 2003), at (1002, 2001).
    const std::string a = " 0\nVERTEX\n 8\nCONTOUR\n 10\n1002.000000\n 20\n2000.000000\n 30\n2.000000\n 70\n0\n";
    const std::string b = " 0\nVERTEX\n 8\nCONTOUR\n 10\n1002.000000\n 20\n2001.000000\n 30\n2.000000\n 70\n0\n";
    const std::string start = " 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n2.000000\n 66\n1\n 70\n0\n";
    EXPECT_TRUE(text == start + a + b + end || text == start + b + a + end) << text;
    std::fclose(file);
}

TEST_F(Contour, RefusesWhatItCannotDrawOrWrite) {
    ASSERT_EQ(buildFrom("plane", lattice(0, 0, 100, 100, 3, 3, [](double x, double) { return 0.1 * x; })), 1);
    EXPECT_EQ(dmContour("none", 0, 0, 0, 0, 0), 0);
    // Mode 1 without a file to write to.
    EXPECT_EQ(dmContour("plane", 0, 0, 0, 0, 1), 0);
    std::FILE* file = std::tmpfile();
    // Each row is head, end and vertex, which must take exactly one, no and three %f; one wrong
    // format refuses the whole set.
    const char* bad[][3] = {
        {"%s", "", "%f%f%f"}, {"%f", "%f", "%f%f%f"}, {"%f", "", "%f%f"}, {"%f%n", "", "%f%f%f"}, {"%f", "", "%f%f%f%"},
    };
    for (const auto& b : bad) EXPECT_EQ(dmContourDefineDXF(file, b[0], b[1], b[2]), 0) << b[0] << "|" << b[1] << "|" << b[2];
    // A refused set leaves nothing behind, so mode 1 still has no file.
    EXPECT_EQ(dmContour("plane", 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(readAll(file), "");
    std::fclose(file);

    // A billion levels are refused at once rather than drawn for ever.
    dmSetContourInterval(1e-8);
    EXPECT_EQ(dmContour("plane", 0, 0, 0, 0, 0), 0);
}

TEST_F(Contour, TheSinkMayCallTheLibrary) {
    ASSERT_EQ(buildFrom("plane", lattice(0, 0, 100, 100, 3, 3, [](double x, double) { return 0.1 * x; })), 1);
    int asked = 0;
    dmSetContourSink([&](double, const double* xyz, int) {
        double z = 0;
        // With a zero origin the vertex can be looked up as it is. Each success adds 1, so 4 means
        // one line each for levels 2, 4, 6 and 8.
        asked += dmGetZ("plane", xyz[0], xyz[1], &z);
    });
    EXPECT_EQ(dmContour("plane", 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(asked, 4);
}
