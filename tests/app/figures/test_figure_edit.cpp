// Figure geometry against closed forms, and the figure table through editing,
// a close and a reopen (and an outside dBASE reader).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../../nvtools/support/TempDir.h"
#include "../project/ProjectTestApp.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CString W(const std::string& s) { return CString::FromUtf8(s); }

// A figure built in memory (no table): nodes (easting, northing, height, type).
struct Node {
    // The members stand in the order easting, northing, height, so {3, 4, 13, 0, L"2"} is 3 east,
    // 4 north and 13 high. The Case tables below rely on this order.
    double e, n, z;
    int type;
    const wchar_t* id;
};

// Links the nodes by hand and sets num, first and count itself, since no CFigures object is
// involved. The figure belongs to no list, so the caller has to release it, which the tests do
// through FigureGuard. An empty list would leave first unset by this function.
FigInfo* build(std::initializer_list<Node> nodes, int closed = 0)
{
    FigInfo* f = CFigures::NewFigInfo();
    SegmentPnt* last = nullptr;
    std::int16_t number = 1;
    for (const Node& d : nodes) {
        Pnt p(d.e, d.n, d.z);
        // A node without an identifier is called "P". Several such nodes would share that name and
        // look like one repeated point to code that compares identifiers.
        p.SetIdTxt(d.id ? d.id : L"P");
        SegmentPnt* node = CFigures::NewNode(f, &p, d.type, last);
        node->num = number++;
        if (!last)
            f->first = node;
        last = node;
        ++f->count;
    }
    f->closed = closed;
    return f;
}

// Owns one figure and releases it at the end of the scope, also when a failed ASSERT leaves the
// test early. Keep one guard to a figure, because the destructor frees whatever pointer it holds.
struct FigureGuard {
    FigInfo* f;
    ~FigureGuard() { CFigures::FreeFigure(f); }
};

TEST(FigureGeometry, LengthsOfLinesAndArcs)
{
    // Closed forms: the 3-4-5 line with a 3 rise; quarter and three-quarter
    // circles of radius 10 about a centre; a half circle through a point.
    struct Case {
        const char* what;
        std::initializer_list<Node> nodes;
        double horizontal, slope;
    };
    // A quarter of the circumference of a radius 10 circle, about 15.708. The long way round the
    // same centre is three times that, about 47.124.
    const double quarter = 10 * kPi / 2;
    // Each nodes member refers to an array that lives as long as cases does, because the table is
    // initialised as an aggregate. A Case returned from a function or kept in a container would
    // refer to an array that is gone.
    const Case cases[] = {
        {"line", {{0, 0, 10, 0, L"1"}, {3, 4, 13, 0, L"2"}}, 5.0, std::sqrt(34.0)},
        {"spline chord", {{0, 0, 10, 6, L"1"}, {3, 4, 13, 6, L"2"}}, 5.0, std::sqrt(34.0)},
        {"short arc", {{10, 0, 0, 0, L"1"}, {0, 0, 0, 1, L"C"}, {0, 10, 0, 0, L"2"}}, quarter, quarter},
        {"long arc", {{10, 0, 0, 0, L"1"}, {0, 0, 0, 2, L"C"}, {0, 10, 0, 0, L"2"}}, 3 * quarter, 3 * quarter},
        {"three-point half circle", {{-10, 0, 0, 0, L"1"}, {0, 10, 0, 3, L"M"}, {10, 0, 0, 0, L"2"}}, 10 * kPi,
         10 * kPi},
        {"one height unset", {{0, 0, UNSET_VALUE, 0, L"1"}, {3, 4, 13, 0, L"2"}}, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        FigureGuard g{build(c.nodes)};
        // The last argument 1 asks for the horizontal length and 0 for the slope length. The line
        // from height 10 to 13 gives 5 and sqrt(9 + 16 + 9), about 5.831. With one height unset
        // there is no rise to count, so both are 5.
        EXPECT_NEAR(CFigures::GetSegmentLength(g.f->first, 1), c.horizontal, 1e-9) << c.what;
        EXPECT_NEAR(CFigures::GetSegmentLength(g.f->first, 0), c.slope, 1e-9) << c.what;
        // Each of these figures is a single segment, even where an arc takes three nodes. The
        // figure length must therefore equal the segment length. Measuring the short arc node by
        // node through its centre would give 20 instead of 15.708.
        EXPECT_NEAR(CFigures::GetFigureLength(g.f, 1), c.horizontal, 1e-9) << c.what;
    }
}

TEST(FigureGeometry, DegenerateArcsAreRefusedAndMeasureAsTheirChord)
{
    struct Case {
        const char* what;
        std::initializer_list<Node> nodes;
        double chord;
    };
    const Case cases[] = {
        {"three points in a line", {{0, 0, 0, 0, L"1"}, {5, 0, 0, 3, L"M"}, {10, 0, 0, 0, L"2"}}, 10.0},
        {"zero radius", {{0, 0, 0, 0, L"1"}, {0, 0, 0, 1, L"C"}, {0, 0, 0, 0, L"2"}}, 0.0},
        {"start on the centre", {{0, 0, 0, 0, L"1"}, {0, 0, 0, 1, L"C"}, {10, 0, 0, 0, L"2"}}, 10.0},
        {"start and end coincide", {{10, 0, 0, 0, L"1"}, {0, 0, 0, 2, L"C"}, {10, 0, 0, 0, L"2"}}, 0.0},
        {"coincident arc points", {{3, 3, 0, 0, L"1"}, {3, 3, 0, 3, L"M"}, {3, 3, 0, 0, L"2"}}, 0.0},
        // An arc whose end was never measured is drawn to its middle node.
        {"incomplete arc", {{0, 0, 0, 0, L"1"}, {6, 8, 0, 3, L"M"}}, 10.0},
    };
    for (const Case& c : cases) {
        FigureGuard g{build(c.nodes)};
        // The setup reports 0 when no arc can be made of the nodes. The length has to stay usable
        // all the same and falls back to the straight distance, for instance sqrt(36 + 64) = 10
        // for the incomplete arc.
        EXPECT_EQ(CFigures::InitSegmentCalc(g.f->first), 0) << c.what;
        const double length = CFigures::GetSegmentLength(g.f->first, 1);
        EXPECT_TRUE(std::isfinite(length)) << c.what;
        EXPECT_NEAR(length, c.chord, 1e-9) << c.what;
        Pnt out;
        // A station needs the arc itself, so the chord is no substitute here and the call answers
        // 0, although a length was available just before.
        EXPECT_EQ(CFigures::PointAtStationOffset(g.f->first, 1.0, 0.0, &out), 0) << c.what;
        CString report;
        CFigures::GetSegmentReport(report, g.f->first);
        // Find answers -1 when the text does not occur, so this holds as long as no undefined
        // number was printed into the report.
        EXPECT_EQ(report.Find(L"nan"), -1) << c.what;
    }
    FigureGuard collinear{build({{0, 0, 0, 0, L"1"}, {5, 0, 0, 3, L"M"}, {10, 0, 0, 0, L"2"}})};
    Pnt centre;
    // The odd value is a marker: a refused call must leave the caller's point as it was, and 123
    // still being there afterwards shows it.
    centre.easting = 123.0;
    EXPECT_EQ(CFigures::GetArcCentre(collinear.f->first, &centre), 0);
    EXPECT_EQ(centre.easting, 123.0);
}

TEST(FigureGeometry, ArcCentreRadiusAndSense)
{
    // All three nodes lie 10 away from (0, 100), which gives the centre and the radius. The
    // heights 3, 6 and 9 give 6 both as the middle node's height and as the mean, so this case
    // does not tell the two rules apart.
    FigureGuard g{build({{-10, 100, 3, 0, L"1"}, {0, 110, 6, 3, L"M"}, {10, 100, 9, 0, L"2"}})};
    Pnt centre;
    ASSERT_EQ(CFigures::GetArcCentre(g.f->first, &centre), 1);
    EXPECT_NEAR(centre.easting, 0.0, 1e-9);
    EXPECT_NEAR(centre.northing, 100.0, 1e-9);
    EXPECT_NEAR(centre.elevation, 6.0, 1e-12);
    double radius = 0;
    ASSERT_EQ(CFigures::GetArcRadius(g.f->first, &radius), 1);
    EXPECT_NEAR(radius, 10.0, 1e-9);

    const Pnt start(10, 0, 0), origin(0, 0, 0), north(0, 10, 0), west(-10, 0, 0);
    // Clockwise from east to north sweeps 270 degrees; counter-clockwise 90.
    EXPECT_EQ(CFigures::CheckArcDirection(&start, &origin, &north, 0), 1);
    // The last argument picks the turning sense, 0 clockwise and 1 counter-clockwise, and the
    // answer is 1 when that turn is the long way round: 270 degrees gives 1, 90 degrees gives 0.
    EXPECT_EQ(CFigures::CheckArcDirection(&start, &origin, &north, 1), 0);
    // A half turn answers with the sense asked for.
    EXPECT_EQ(CFigures::CheckArcDirection(&start, &origin, &west, 0), 0);
    // At 180 degrees neither way is longer, so the answer cannot come from comparing the sweeps.
    // It repeats the argument, 0 for 0 and 1 for 1.
    EXPECT_EQ(CFigures::CheckArcDirection(&start, &origin, &west, 1), 1);

    // East to north the short way turns counter-clockwise, the long way not.
    EXPECT_EQ(CFigures::IsArcCounterClockwise(&start, &origin, &north, 0), 1);
    // This is the reverse question: the last argument now says short (0) or long (1) and the
    // answer is the turning sense. The two functions have to agree, or an arc would change sides
    // when converted there and back.
    EXPECT_EQ(CFigures::IsArcCounterClockwise(&start, &origin, &north, 1), 0);
}

TEST(FigureGeometry, StationsAlongAFigure)
{
    // Ten east and then ten north, so the corner is at station 10 and the end at 20. Station 15
    // lies 5 up the second leg at (10, 5). Travel there is northward, so an offset of 2 to the
    // right moves it east to (12, 5).
    FigureGuard g{build({{0, 0, 0, 0, L"1"}, {10, 0, 0, 0, L"2"}, {10, 10, 0, 0, L"3"}})};
    struct Case {
        double station, offset, e, n;
    };
    // Offsets are to the right of the direction of travel.
    const Case cases[] = {{5, 0, 5, 0}, {15, 0, 10, 5}, {15, 2, 12, 5}, {25, 0, 10, 15}, {-3, 0, -3, 0}};
    // Stations outside the figure are not refused here. They run on along the nearest end segment:
    // 25 is 5 past the end at (10, 15), and -3 is 3 before the start at (-3, 0).
    for (const Case& c : cases) {
        Pnt out;
        ASSERT_EQ(CFigures::PointAtFigureStation(g.f, c.station, c.offset, &out), 1) << c.station;
        EXPECT_NEAR(out.easting, c.e, 1e-9) << c.station;
        EXPECT_NEAR(out.northing, c.n, 1e-9) << c.station;
    }
    // By distance only what lies on the figure (0 .. 20) gives a point; the ends are on it.
    struct DistanceCase {
        double distance, offset;
        int ok;
        double e, n;
    };
    const DistanceCase byDistance[] = {
        {0, 0, 1, 0, 0}, {15, 2, 1, 12, 5}, {20, 0, 1, 10, 10}, {-0.01, 0, 0, 0, 0}, {20.01, 0, 0, 0, 0}};
    for (const DistanceCase& c : byDistance) {
        // The point starts at (-1, -1), which is no expected result, so an unchanged easting shows
        // that a refused distance wrote nothing to it.
        Pnt out(-1, -1, 0);
        ASSERT_EQ(CFigures::PointAtDistanceOffset(g.f, c.distance, c.offset, &out), c.ok) << c.distance;
        if (c.ok) {
            EXPECT_NEAR(out.easting, c.e, 1e-9) << c.distance;
            EXPECT_NEAR(out.northing, c.n, 1e-9) << c.distance;
        } else {
            EXPECT_EQ(out.easting, -1) << c.distance;
        }
    }
    // The result pointer is null as well, so the missing figure has to be noticed before anything
    // is written.
    EXPECT_EQ(CFigures::PointAtDistanceOffset(nullptr, 1, 0, nullptr), 0);

    double station = 0, offset = 0;
    Pnt foot;
    ASSERT_EQ(CFigures::StationOffsetToFigure(g.f->first, Pnt(4, -2, 0), &station, &offset, &foot), 1);
    EXPECT_NEAR(station, 4.0, 1e-9);
    // The sign is dropped on purpose of the comparison: the point (4, -2) lies 2 from its foot (4,
    // 0), and this test pins the distance but not the side.
    EXPECT_NEAR(std::fabs(offset), 2.0, 1e-9);
    EXPECT_NEAR(foot.northing, 0.0, 1e-9);
    // The direction at a node is that of the segment arriving there, and none arrives at the first
    // node. At the second node the answer is 90, the eastward leg measured clockwise from north,
    // not 0 for the northward leg that leaves it.
    EXPECT_EQ(CFigures::GetDirectionAtNode(g.f->first), UNSET_VALUE);
    EXPECT_NEAR(CFigures::GetDirectionAtNode(g.f->first->next), 90.0, 1e-9);
}

TEST(FigureGeometry, AreasOfClosedFigures)
{
    FigureGuard open{build({{0, 0, 0, 0, L"1"}, {10, 0, 0, 0, L"2"}, {10, 10, 0, 0, L"3"}})};
    // Both start at -1, a value no area or perimeter can have, so the check after the refused open
    // figure shows that the area was left alone.
    double area = -1, perimeter = -1;
    EXPECT_EQ(CFigures::GetFigureArea(open.f, &area, &perimeter), 0);
    EXPECT_EQ(area, -1);

    // A closed figure has its closed flag set and also repeats its first vertex as the last node.
    // The square therefore has five nodes, and the fourth side is an ordinary segment to the
    // fifth.
    FigureGuard square{build(
        {{0, 0, 0, 0, L"1"}, {10, 0, 0, 0, L"2"}, {10, 10, 0, 0, L"3"}, {0, 10, 0, 0, L"4"}, {0, 0, 0, 0, L"1"}}, 1)};
    ASSERT_EQ(CFigures::GetFigureArea(square.f, &area, &perimeter), 1);
    EXPECT_NEAR(area, 100.0, 1e-9);
    EXPECT_NEAR(perimeter, 40.0, 1e-9);

    // Sectors of radius 10 about the origin, the short and the long way
    // from east to north, and a 20 x 10 rectangle capped by a half circle
    // through its apex.
    const double r = 10;
    struct Case {
        const char* what;
        std::initializer_list<Node> nodes;
        double area, perimeter;
    };
    // An arc must add its curved part to the area of the straight outline. The quarter sector has
    // area 78.54 and perimeter 20 + 15.708. The capped rectangle has 200 + 157.08, and its
    // perimeter is 40 + 31.416, where the line under the cap is not counted because it is no side
    // of the figure.
    const Case cases[] = {
        {"quarter sector",
         {{0, 0, 0, 0, L"O"}, {10, 0, 0, 0, L"1"}, {0, 0, 0, 1, L"C"}, {0, 10, 0, 0, L"2"}, {0, 0, 0, 0, L"O"}},
         kPi * r * r / 4, 2 * r + kPi * r / 2},
        {"three-quarter sector",
         {{0, 0, 0, 0, L"O"}, {10, 0, 0, 0, L"1"}, {0, 0, 0, 2, L"C"}, {0, 10, 0, 0, L"2"}, {0, 0, 0, 0, L"O"}},
         3 * kPi * r * r / 4, 2 * r + 3 * kPi * r / 2},
        {"capped rectangle",
         {{0, 0, 0, 0, L"1"},
          {20, 0, 0, 0, L"2"},
          {20, 10, 0, 0, L"3"},
          {10, 20, 0, 3, L"M"},
          {0, 10, 0, 0, L"4"},
          {0, 0, 0, 0, L"1"}},
         20 * 10 + kPi * r * r / 2, 20 + 10 + 10 + kPi * r},
    };
    for (const Case& c : cases) {
        FigureGuard f{build(c.nodes, 1)};
        ASSERT_EQ(CFigures::GetFigureArea(f.f, &area, &perimeter), 1) << c.what;
        EXPECT_NEAR(area, c.area, 1e-9) << c.what;
        EXPECT_NEAR(perimeter, c.perimeter, 1e-9) << c.what;
    }
}

// Gives each test an open, empty dBASE point table with eight points in a directory of its own.
// Tests open a CFigures on the store, edit, let it go out of scope and open another one to see
// what reached the table.
class FigureStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        app.points = &store;
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
        group->LoadAllPoints();
        // Point i lies at northing 10i and easting 5 times the remainder of i by 3, so point 4 is
        // at northing 40, easting 5. Neighbouring points are far more than a millimetre apart,
        // which matters because AddPoint refuses arc nodes that are too close.
        for (int i = 1; i <= 8; ++i)
            Store(CString(std::to_wstring(i).c_str()), 10.0 * i, 5.0 * (i % 3));
    }
    // A failed ASSERT leaves just this helper and not its caller. When that happens during SetUp,
    // the framework still skips the test body.
    void Store(const wchar_t* name, double n, double e)
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = 1.0;
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    }
    // Hands back a copy, so a test may rename or move it without touching the store. The result of
    // ReadPoint is not checked, so ask for stored names.
    Pnt Stored(const wchar_t* name)
    {
        Pnt p;
        store.ReadPoint(&p, name);
        return p;
    }
    // The null figure in the first call makes AddPoint start a new one, and each later call passes
    // on the figure it got back. Command 2332 makes line nodes and 2333 spline nodes. An empty
    // list gives null.
    FigInfo* Line(CFigures& figures, std::initializer_list<const wchar_t*> ids, int command = 2332)
    {
        FigInfo* f = nullptr;
        for (const wchar_t* id : ids) {
            Pnt p = Stored(id);
            f = figures.AddPoint(&p, command, nullptr, f, 0, 0);
        }
        return f;
    }
    // Every figure as text: number, sequence, kind, status, name, and the
    // nodes' number:type:identifier.
    static std::string Dump(const CFigures& figures)
    {
        // Coordinates are not part of the text, so equal dumps prove the same structure and names,
        // not the same positions. Figures appear in list order, which means that a reopened table
        // must also restore that order.
        std::ostringstream out;
        for (const FigInfo* f = figures.GetFirstFigure(); f; f = f->next) {
            out << f->num << '/' << f->grp << '/' << f->type << '/' << f->status << '/' << f->name.ToUtf8() << ':';
            for (const SegmentPnt* n = f->first; n; n = n->next)
                out << ' ' << n->num << ':' << n->type << ':' << n->pnt.GetIdTxt().ToUtf8();
            out << '\n';
        }
        return out.str();
    }

    // Declared first and so destroyed last: the store and the application object are gone before
    // the directory that holds their table.
    TempDir dir;
    ProjectTestApp app;
    CSvPnts store;
};

TEST_F(FigureStore, FiguresReadBackIdenticallyAndAnOutsideReaderAgrees)
{
    // Kept outside the inner scope, because the first CFigures must be destroyed before the second
    // opens the same table.
    std::string written;
    {
        CFigures figures;
        ASSERT_EQ(figures.Open(&store), 1);
        FigInfo* a = Line(figures, {L"1", L"2", L"3"});
        Pnt p4 = Stored(L"4");
        // Command 2334 gives a node of type 3, the middle of an arc. Points 3, 4 and 5 lie on one
        // line, so this arc has no centre. It is stored all the same, since the test is about
        // records and not about geometry.
        figures.AddPoint(&p4, 2334, nullptr, a, 0, 0);
        Pnt p5 = Stored(L"5");
        figures.AddPoint(&p5, 2332, nullptr, a, 0, 0);
        FigInfo* b = Line(figures, {L"6", L"7", L"8"}, 2333);
        // The call with 0 is what turns the status of the second figure to 1. The outside reader
        // finds that 1 in the record of each of its three nodes.
        figures.SetFigureOpen(b, 0);
        written = Dump(figures);
    }
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    EXPECT_EQ(Dump(figures), written);

    const std::string table = dir.file("Job1_figures.dbf");
    // Debian's interpreter carries the package even where another python3
    // comes first on the path.
    const std::string python = std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0
                                   ? "/usr/bin/python3"
                                   : "python3";
    if (std::system((python + " -c 'import dbfread' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    const std::string out = dir.file("records.txt");
    // Sorting by figure and node number makes the expected text independent of the order in which
    // records lie in the table.
    const std::string cmd = python + " -c \"import dbfread,sys\n"
                            "for r in dbfread.DBF(sys.argv[1]):\n"
                            "  print(int(r['FIG_NUM']), int(r['NODE_NUM']), int(r['NODE_TYPE']), r['NODE_ID'].strip(), "
                            "int(r['STATUS']))\" " +
                            table + " | sort -n -k1 -k2 > " + out;
    // The shell reports the status of sort, the last command of the pipe. If Python fails, it is
    // the comparison of the text below that notices.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The columns are figure, node, node type, identifier and status. "1 4 3 4 0" is node 4 of
    // figure 1, an arc's middle node on point 4, and "2 1 6 6 1" is the first spline node of
    // figure 2, on point 6.
    EXPECT_EQ(all, "1 1 0 1 0\n1 2 0 2 0\n1 3 0 3 0\n1 4 3 4 0\n1 5 0 5 0\n"
                   "2 1 6 6 1\n2 2 6 7 1\n2 3 6 8 1\n");
}

TEST_F(FigureStore, NextFigureNumberAndSequence)
{
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    EXPECT_EQ(figures.GetNextFigureNumber(0), 1);
    // A wanted number that is still free is granted as it is, even if it leaves a gap.
    EXPECT_EQ(figures.GetNextFigureNumber(7), 7);
    Line(figures, {L"1", L"2"});
    Line(figures, {L"3", L"4"});
    FigInfo* third = Line(figures, {L"5", L"6"});
    figures.DeleteFigure(third, 1);
    Line(figures, {L"7", L"8"});  // takes 3 again
    // Numbers 1, 2 and 4 are now taken and 3 is free. The change is made in memory, and the search
    // has to see it there.
    figures.FindFigure(3)->num = 4;
    struct Case {
        int start, expected;
    };
    // The search goes upward from the wanted number to the first free one: 1 passes 1 and 2 and
    // stops at 3, and 4 is taken and gives 5. For 0 and 40000 it begins at the bottom instead, so
    // both give 3.
    for (const Case& c : {Case{1, 3}, Case{0, 3}, Case{40000, 3}, Case{5, 5}, Case{4, 5}})
        EXPECT_EQ(figures.GetNextFigureNumber(c.start), c.expected) << c.start;
    EXPECT_EQ(figures.GetNextSequence(nullptr), 0);

    // Sequences count per feature-code entry.
    FeatureControl ep, other;
    ep.code = L"EP";
    other.code = L"EP";  // the same text, another entry
    // No figure uses this entry yet, so its sequence begins at 1. Without an entry the answer is
    // 0.
    EXPECT_EQ(figures.GetNextSequence(&ep), 1);
    figures.FindFigure(1)->fc = &ep;
    figures.FindFigure(1)->grp = 1;
    figures.FindFigure(2)->fc = &ep;
    figures.FindFigure(2)->grp = 3;
    // The next sequence is one above the highest in use, 3 + 1 = 4. The gap at 2 is not filled,
    // unlike gaps in figure numbers. The other entry still gets 1, because entries are compared by
    // address and not by code text.
    EXPECT_EQ(figures.GetNextSequence(&ep), 4);
    EXPECT_EQ(figures.GetNextSequence(&other), 1);
    // The entries are local and declared after figures, so they are destroyed first. Clearing the
    // pointers keeps the figures from referring to them after that.
    figures.FindFigure(1)->fc = nullptr;
    figures.FindFigure(2)->fc = nullptr;
}

TEST_F(FigureStore, AddPointRefusesAndTypesByCommand)
{
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    Pnt p1 = Stored(L"1"), p2 = Stored(L"2");
    Pnt near = p2;  // another name, 0.5 mm from 2
    near.SetIdTxt(L"2b");
    near.easting += 0.0005;
    Pnt same = p2;  // 2 again, under its own name
    struct Case {
        const char* what;
        int firstCommand;  // the figure so far: 1, then 2 added with 2332
        int command;
        const Pnt* point;
        int longArc;
        int added;  // 1 added, 0 refused
        int type;   // of the added node
    };
    const Pnt p3 = Stored(L"3");
    // Lines and splines are refused by a repeated name alone, which is why the spline to 2b is
    // accepted at 0.5 mm. Arc nodes are also refused by distance, because points that close
    // together cannot define an arc.
    const Case cases[] = {
        {"line after line", 2332, 2332, &p3, 0, 1, 0},
        {"line repeating the last name", 2332, 2332, &same, 0, 0, 0},
        {"spline repeating the last name", 2332, 2333, &same, 0, 0, 0},
        {"spline half a millimetre on", 2332, 2333, &near, 0, 1, 6},
        {"arc about a centre", 2332, 2336, &p3, 0, 1, 1},
        {"arc about a centre the long way", 2332, 2336, &p3, 1, 1, 2},
        {"arc through a point", 2332, 2334, &p3, 0, 1, 3},
        {"arc within a millimetre", 2332, 2334, &near, 0, 0, 0},
        {"arc on the same point by name", 2332, 2336, &same, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FigInfo* f = figures.AddPoint(&p1, c.firstCommand, nullptr, nullptr, 0, 0);
        ASSERT_EQ(figures.AddPoint(&p2, 2332, nullptr, f, 0, 0), f);
        // A refused point still returns the figure, so the return value does not tell whether a
        // node was added. The node count does: 3 when added, 2 when refused.
        ASSERT_EQ(figures.AddPoint(c.point, c.command, nullptr, f, 0, c.longArc), f) << c.what;
        EXPECT_EQ(figures.CountNodes(f), 2 + c.added) << c.what;
        if (c.added) {
            EXPECT_EQ(figures.GetLastNode(f)->type, c.type) << c.what;
            EXPECT_EQ(figures.GetLastNode(f)->num, 3) << c.what;
        }
        // Deleting the figure lets the next case start with a new one of two nodes.
        figures.DeleteFigure(f, 1);
    }
    // After an arc's middle node no second arc node follows.
    FigInfo* f = figures.AddPoint(&p1, 2332, nullptr, nullptr, 0, 0);
    figures.AddPoint(&p2, 2334, nullptr, f, 0, 0);
    // Point 2 is still waiting for the end of its arc, so point 3 is refused as another middle
    // node and the count stays at 2.
    EXPECT_EQ(figures.AddPoint(&p3, 2334, nullptr, f, 0, 0), f);
    EXPECT_EQ(figures.CountNodes(f), 2);
    // A figure started as a spline starts with a spline node.
    FigInfo* s = figures.AddPoint(&p3, 2333, nullptr, nullptr, 0, 0);
    EXPECT_EQ(s->first->type, SegmentPnt::kSpline);
    // Command 0 answers null in place of the figure, even though both the point and the figure are
    // valid.
    EXPECT_EQ(figures.AddPoint(&p3, 0, nullptr, s, 0, 0), nullptr);
}

TEST_F(FigureStore, ReverseRenumbersAndLeavesNoOldRecords)
{
    std::string dump;
    {
        CFigures figures;
        ASSERT_EQ(figures.Open(&store), 1);
        // Four other figures come first, so the one to be reversed gets number 5 and its reversed
        // form 6. Records left behind under 5 would come back as a figure of their own on
        // reopening.
        for (int i = 0; i < 4; ++i)
            Line(figures, {L"1", L"2"});
        FigInfo* five = Line(figures, {L"3", L"4", L"5"});
        ASSERT_EQ(five->num, 5);
        // A segment is named by its starting node. In 3-4-5 the segment 3 - 4 starts at 3, and in
        // 5-4-3 the same segment starts at 4, so the selection has to move to another node.
        SegmentPnt* selected = five->first;  // the segment 3 - 4
        SegmentPnt* now = figures.ReverseFigure(five, selected);
        EXPECT_EQ(five->num, 6);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->pnt.GetIdTxt(), CString(L"4"));  // the same segment, now 4 - 3
        dump = Dump(figures);
        EXPECT_NE(dump.find("6/0/0/0/: 1:0:5 2:0:4 3:0:3"), std::string::npos) << dump;
    }
    CFigures reopened;
    ASSERT_EQ(reopened.Open(&store), 1);
    EXPECT_EQ(Dump(reopened), dump);
    EXPECT_EQ(reopened.FindFigure(5), nullptr);
}

TEST_F(FigureStore, DeletingSegmentsSplitsAndDropsFigures)
{
    std::string dump;
    {
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    FigInfo* f = Line(figures, {L"1", L"2", L"3", L"4"});
    // Taking out the segment 2 - 3 leaves 1 - 2 in the old figure and 3 - 4 in a new one. The new
    // figure gets the next number, stands first in the list and has its nodes numbered from 1
    // again.
    figures.DeleteSegment(f->first->next);  // 2 - 3
    ASSERT_EQ(figures.GetFigureCount(), 2);
    FigInfo* second = figures.GetFirstFigure();
    EXPECT_EQ(second->num, 2);
    EXPECT_EQ(figures.CountNodes(f), 2);
    EXPECT_EQ(figures.CountNodes(second), 2);
    EXPECT_EQ(second->first->pnt.GetIdTxt(), CString(L"3"));
    EXPECT_EQ(second->first->num, 1);

    // The only segment of a two-node figure takes the figure with it.
    figures.DeleteSegment(second->first);
    EXPECT_EQ(figures.GetFigureCount(), 1);
    dump = Dump(figures);
    }
    CFigures reopened;
    ASSERT_EQ(reopened.Open(&store), 1);
    EXPECT_EQ(Dump(reopened), dump);
}

TEST_F(FigureStore, RemovedAndRenamedPointsAreFollowed)
{
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    FigInfo* lone = Line(figures, {L"5"});
    (void)lone;
    // The number is kept instead of the pointer, because the figure is expected to be freed when
    // point 5 goes.
    const int other = Line(figures, {L"5", L"6"})->num;
    FigInfo* middle = Line(figures, {L"1", L"2", L"3"});
    // The one-node figure goes, and later figures are still visited.
    figures.RemovePoint(L"5");
    EXPECT_EQ(figures.FindFigure(other), nullptr);
    // A point in the middle: the figure is cut on both sides of it.
    figures.RemovePoint(L"2");
    std::string dump = Dump(figures);
    // In the dump a colon stands before a node's type and its identifier, so ":2" would show a
    // node still on point 2.
    EXPECT_EQ(dump.find(":2"), std::string::npos) << dump;
    // Cutting 1-2-3 at point 2 leaves 1 and 3 alone. A single node makes no segment, so neither
    // remainder is kept.
    EXPECT_EQ(figures.GetFigureCount(), 0) << dump;
    (void)middle;

    // Closing: the closing node carries the first point, so a rename reaches
    // both ends.
    FigInfo* ring = Line(figures, {L"6", L"7", L"8"});
    figures.CloseFigure(ring);
    // Closing appends a fourth node on point 6. The figure is then closed in two ways, by its flag
    // and by equal identifiers at both ends.
    ASSERT_EQ(figures.CountNodes(ring), 4);
    EXPECT_EQ(ring->closed, 1);
    EXPECT_EQ(CFigures::IsClosedByIds(ring), 1);
    figures.RenamePoint(L"6", L"60", store.FindPoint(L"6"));
    EXPECT_EQ(ring->first->pnt.GetIdTxt(), CString(L"60"));
    EXPECT_EQ(figures.GetLastNode(ring)->pnt.GetIdTxt(), CString(L"60"));
}

TEST_F(FigureStore, SmoothingAndOpeningAreWritten)
{
    std::string dump;
    {
        CFigures figures;
        ASSERT_EQ(figures.Open(&store), 1);
        FigInfo* f = Line(figures, {L"1", L"2", L"3"});
        EXPECT_EQ(CFigures::HasSplineNodes(f), 0);
        figures.SmoothFigure(f);
        EXPECT_EQ(CFigures::HasSplineNodes(f), 1);
        figures.UnsmoothFigure(f);
        EXPECT_EQ(CFigures::HasSplineNodes(f), 0);
        // Smoothed again after the round trip, so that the table has to bring back spline nodes
        // together with the changed status. The dump shows both.
        figures.SmoothFigure(f);
        figures.SetFigureOpen(f, 0);
        dump = Dump(figures);
    }
    CFigures reopened;
    ASSERT_EQ(reopened.Open(&store), 1);
    EXPECT_EQ(Dump(reopened), dump);
}

}  // namespace
