// The field book: header lines by unit, point lines, and the linework walk
// of each figure's nodes.
#include <gtest/gtest.h>


#include <array>
#include <functional>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "app/points/DlgImportXYZ.h"
#include "app/points/FieldBookExport.h"
#include "app/points/FeatureDB.h"
#include "compute/FeatureControl.h"
#include "SessionEndMidway.h"
#include "kits/CProgressWnd.h"
#include "compute/Pnt.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

using kvtest::read_bytes;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

std::string Captured(const std::function<void(FILE*)>& write)
{
    FILE* file = std::tmpfile();
    write(file);
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// A figure of nodes of the given types on points named 1, 2, 3, ...
struct Figure {
    Figure(const wchar_t* code, int number, std::vector<int> types)
    {
        fc.code = code;
        info.fc = &fc;
        info.num = static_cast<std::int16_t>(number);
        SegmentPnt* previous = nullptr;
        for (size_t i = 0; i < types.size(); ++i) {
            auto node = std::make_unique<SegmentPnt>();
            node->type = static_cast<std::int16_t>(types[i]);
            node->pnt.SetIdTxt(CString(std::to_wstring(i + 1).c_str()));
            node->prev = previous;
            if (previous)
                previous->next = node.get();
            else
                info.first = node.get();
            previous = node.get();
            nodes.push_back(std::move(node));
        }
    }
    FeatureControl fc;
    FigInfo info;
    std::vector<std::unique_ptr<SegmentPnt>> nodes;
};

}  // namespace

TEST(FieldBook, LineworkOfAFigure)
{
    const struct {
        const char* what;
        const wchar_t* code;
        int number;
        std::vector<int> types;
        std::string lines;
    } cases[] = {
        {"lines", L"EP", 3, {0, 0, 0}, "BEG EP3\nPT 1\nPT 2\nPT 2\nPT 3\nEND EP3\n"},
        {"number 0", L"EP", 0, {0, 0}, "BEG EP\nPT 1\nPT 2\nEND EP\n"},
        {"no code", L"", 7, {0, 0}, "BEG 7\nPT 1\nPT 2\nEND 7\n"},
        {"spline", L"CL", 1, {0, 6, 6, 6}, "BEG CL1\nMCS\nPT 1\nPT 2\nPT 3\nPT 4\nMCE\nEND CL1\n"},
        {"three-point arc", L"BC", 2, {0, 3, 0}, "BEG BC2\nC3\nPT 1\nPT 2\nPT 3\nEND BC2\n"},
        {"spline then line", L"X", 1, {0, 6, 0}, "BEG X1\nMCS\nPT 1\nPT 2\nPT 3\nMCE\nEND X1\n"},
        {"arc by centre", L"A", 1, {0, 1, 0}, "BEG A1\nPT 1\nPT 2\nPT 3\nEND A1\n"},
        {"one node", L"P", 1, {0}, "BEG P1\nEND P1\n"},
        // The spline command from the first point makes every node a spline
        // node: the curve still opens at the first and closes at the last.
        {"spline from its first node", L"S", 1, {6, 6, 6}, "BEG S1\nMCS\nPT 1\nPT 2\nPT 3\nMCE\nEND S1\n"},
        {"spline node first, then lines", L"S", 2, {6, 0, 0}, "BEG S2\nPT 1\nPT 2\nPT 2\nPT 3\nEND S2\n"},
        // The segment after an arc by its centre starts at the arc's end.
        {"arc by centre, then a line", L"A", 2, {0, 2, 0, 0}, "BEG A2\nPT 1\nPT 2\nPT 3\nPT 3\nPT 4\nEND A2\n"},
        {"line, spline, line", L"X", 2, {0, 0, 6, 6, 0, 0},
         "BEG X2\nPT 1\nPT 2\nMCS\nPT 2\nPT 3\nPT 4\nPT 5\nMCE\nPT 5\nPT 6\nEND X2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure figure(c.code, c.number, c.types);
        EXPECT_EQ(Captured([&](FILE* f) { CFieldBookExport::WriteFieldBookFigure(f, &figure.info); }), c.lines);
    }
    FigInfo empty;
    EXPECT_EQ(Captured([&](FILE* f) { CFieldBookExport::WriteFieldBookFigure(f, &empty); }), "");
}

TEST(FieldBook, PointLines)
{
    Pnt p;
    p.key = 4;
    p.SetIdTxt(L"12");
    p.northing = 5000;
    p.easting = 1000;
    p.elevation = 100;
    p.SetDesc(L"EP");
    EXPECT_EQ(Captured([&](FILE* f) { CFieldBookExport::WriteFieldBookPoint(f, p); }),
              "NE SS 12 5000.000000 1000.000000 100.000000 \"EP\"\n");
    p.SetNote(L"at kerb");
    p.elevation = UNSET_VALUE;
    EXPECT_EQ(Captured([&](FILE* f) { CFieldBookExport::WriteFieldBookPoint(f, p); }),
              "NE SS 12 5000.000000 1000.000000 -99999999.000000 \"EP at kerb\"\n");
    p.easting = UNSET_VALUE;
    EXPECT_EQ(Captured([&](FILE* f) { CFieldBookExport::WriteFieldBookPoint(f, p); }), "");
    p.easting = 1;
    p.key = 0;
    EXPECT_EQ(Captured([&](FILE* f) { CFieldBookExport::WriteFieldBookPoint(f, p); }), "");
}

TEST(FieldBook, HeaderByUnitAndReplacementOnlyWhenWritten)
{
    char tmpl[] = "/tmp/kvfbkXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const fs::path file = dir / "job.fbk";
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    const struct {
        int unit;
        const char* line;
    } cases[] = {{0, "UNIT FOOT DMS\n"}, {1, "UNIT USFOOT DMS\n"}, {2, "UNIT METER DMS\n"}, {-1, ""}};
    for (const auto& c : cases) {
        CFieldBookExport writer;
        ASSERT_EQ(writer.Write(W(file), L"Site", c.unit, 0.9996, nullptr, nullptr, when), 1);
        EXPECT_EQ(read_bytes(file), std::string("JOB Site ! DT03-07-2026 TM09:05:03\n") + c.line +
                                        "SCALE FACTOR 0.999600\nEDM OFFSET 0.0000\nHORIZ ANGLE RIGHT\n"
                                        "VERT ANGLE ZENITH\n");
    }
    // A folder that is not there: nothing written, 0.
    CFieldBookExport writer;
    EXPECT_EQ(writer.Write(W(dir / "none" / "x.fbk"), L"Site", 2, 1.0, nullptr, nullptr, when), 0);
    fs::remove_all(dir);
}

namespace {

void place(Figure& figure, std::initializer_list<std::array<double, 3>> at)  // N, E, Z per node
{
    size_t i = 0;
    for (const auto& p : at) {
        Pnt& pnt = figure.nodes[i++]->pnt;
        pnt.northing = p[0];
        pnt.easting = p[1];
        pnt.elevation = p[2];
    }
}

}  // namespace

TEST(FigureLine, ThreePointArcsAreFollowedInSixDegreeSteps)
{
    // A half circle of radius 10 about the origin, from east through north
    // to west, then a straight line on.
    Figure figure(L"BC", 1, {0, 3, 0, 0});
    place(figure, {{0, 10, 100}, {10, 0, 0}, {0, -10, 130}, {-20, -10, 130}});
    CFeatureDB arcs;
    const std::vector<Pnt> line = arcs.FigureVertices(&figure.info);
    ASSERT_EQ(line.size(), 1u + 29u + 1u + 1u);
    for (size_t i = 0; i <= 30; ++i) {
        EXPECT_NEAR(std::hypot(line[i].easting, line[i].northing), 10.0, 1e-9) << i;
        EXPECT_NEAR(line[i].elevation, 100.0 + i, 1e-9) << i;
    }
    EXPECT_NEAR(line[15].northing, 10.0, 1e-9);  // through the middle point
    EXPECT_DOUBLE_EQ(line[30].easting, -10.0);
    EXPECT_DOUBLE_EQ(line[31].northing, -20.0);

    // Three points on a line are no arc: the middle one is a vertex.
    Figure straight(L"BC", 2, {0, 3, 0});
    place(straight, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
    const std::vector<Pnt> three = arcs.FigureVertices(&straight.info);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_DOUBLE_EQ(three[1].easting, 1.0);
    // So is an arc node at either end of its figure.
    Figure ends(L"BC", 3, {1, 0, 2});
    place(ends, {{0, 0, 0}, {5, 5, 1}, {9, 9, 2}});
    EXPECT_EQ(arcs.FigureVertices(&ends.info).size(), 3u);
    EXPECT_EQ(arcs.CountArcChords(ends.nodes[0].get(), CFeatureDB::kArcStep), 0);
}

TEST(FigureLine, ArcsByCentreInSixDegreeChords)
{
    CFeatureDB arcs;
    const struct {
        const char* what;
        int type;                          // 1 the short way, 2 the long way round
        std::array<double, 3> start, centre, end;  // N, E, Z
        int chords;
        std::vector<double> azimuths;     // of the first interior vertices
        double firstZ;
    } cases[] = {
        // Clockwise from north to east about the origin.
        {"90 degrees", 1, {10, 0, 100}, {0, 0, 0}, {0, 10, 109}, 15, {6, 12, 18}, 100.6},
        {"3 degrees", 1, {10, 0, 5}, {0, 0, 0}, {9.986295347545738, 0.5233595624294383, 5}, 1, {}, 0},
        // Counter-clockwise from azimuth 10 to azimuth 300.
        {"70 degrees back", 1,
         {10 * std::cos(10 * M_PI / 180), 10 * std::sin(10 * M_PI / 180), 0},
         {0, 0, 0},
         {10 * std::cos(300 * M_PI / 180), 10 * std::sin(300 * M_PI / 180), 70},
         12, {4, 358, 352}, 6},
        // The long way round: 270 degrees.
        {"270 degrees", 2, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, 45, {354}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure figure(L"EP", 1, {0, c.type, 0});
        place(figure, {c.start, c.centre, c.end});
        const SegmentPnt* arc = figure.nodes[1].get();
        ASSERT_EQ(arcs.CountArcChords(arc, CFeatureDB::kArcStep), c.chords);
        for (size_t j = 0; j < c.azimuths.size(); ++j) {
            double e = 0, n = 0, z = 0;
            arcs.GetArcVertex(arc, static_cast<int>(j), CFeatureDB::kArcStep, &e, &n, &z);
            EXPECT_NEAR(std::hypot(e, n), 10.0, 1e-9) << j;
            double azimuth = std::atan2(e, n) * 180 / M_PI;
            if (azimuth < 0)
                azimuth += 360;
            EXPECT_NEAR(azimuth, c.azimuths[j], 1e-9) << j;
            if (j == 0) {
                EXPECT_NEAR(z, c.firstZ, 1e-9);
            }
        }
        // A vertex past the last interior one is left alone.
        double e = -1, n = -1, z = -1;
        arcs.GetArcVertex(arc, c.chords - 1, CFeatureDB::kArcStep, &e, &n, &z);
        EXPECT_EQ(e, -1);
        // start + interior vertices + end; the centre is no vertex.
        EXPECT_EQ(arcs.FigureVertices(&figure.info).size(), static_cast<size_t>(c.chords + 1));
    }
}

namespace {

// A progress window that acts once the bar has moved while the points are
// written (the file begun, not finished).
class WatchedProgress : public CProgressWnd {
public:
    explicit WatchedProgress(std::function<void()> act) : m_act(std::move(act)) { Create(nullptr, L"Field book", FALSE, TRUE); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT && !m_acted && GetPos() > 0 && GetPos() < 100) {
            m_acted = true;
            m_act();
        }
        return CProgressWnd::WindowProc(message, wParam, lParam);
    }
    bool acted() const { return m_acted; }

private:
    std::function<void()> m_act;
    bool m_acted = false;
};

}  // namespace

// The end of the session asked for while the points are written (SIGTERM)
// stops the export where it stands, as its Cancel does: the field book
// written before stays, nothing half-written is left beside it, and the end
// comes once the export has put its file away (in a process of its own,
// which the end finishes).
TEST(FieldBook, TheSessionsEndInTheMiddleStopsTheExportAndLeavesTheLastOne)
{
    kvtest::ExchangeProject project;
    ASSERT_TRUE(project.opened);
    std::string grid;
    for (int i = 1; i <= 3000; ++i)
        grid += std::to_string(i) + "," + std::to_string(5000 + i) + ".125,1000.5,10.25,TOPO\n";
    kvtest::write_bytes(project.dir / "grid.csv", grid);
    CDlgImportXYZ import;
    import.m_strPath = W(project.dir / "grid.csv");
    import.m_nFormat = 3;
    ASSERT_EQ(import.ImportFile(), 3000);
    const fs::path out = project.dir / "site.fbk";
    const std::string last = "the last field book\n";
    kvtest::write_bytes(out, last);
    auto untouched = [&] { return read_bytes(out) == last && !fs::exists(project.dir / "site.fbk.tmp"); };
    std::tm when{};

    // Cancel first: -1, and the file as it was.
    {
        WatchedProgress progress([&] {});
        progress.m_bCancelled = TRUE;
        CFieldBookExport writer;
        EXPECT_EQ(writer.Write(W(out), L"Site", 2, 1.0, project.store(), nullptr, when, &progress), -1);
    }
    EXPECT_TRUE(untouched());

    kvtest::ExpectSessionEndWaitsForTheWork(
        [&](const std::function<void()>& endNow) {
            WatchedProgress progress(endNow);
            CFieldBookExport writer;
            int code = 0;
            if (writer.Write(W(out), L"Site", 2, 1.0, project.store(), nullptr, when, &progress) != -1)
                code = 14;
            if (!progress.acted())
                code = 15;
            return code;
        },
        untouched);
}
