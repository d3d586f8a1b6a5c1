// Area of figures of points, arcs by centre and through a point, and the
// subdivision of an area by a hinge line and by a parallel line. Expected
// values are closed forms and shoelace sums worked in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "app/cogo/AreaCalcDlg.h"
#include "app/cogo/AreaToolbar.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"
#include "model/CgPoint.h"
#include "ui/SegmentPnt.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

Pnt P(double e, double n, const wchar_t* id = L"")
{
    Pnt p;
    p.InitPnt();
    p.SetCoords(e, n, 10.0);
    p.SetIdTxt(id);
    return p;
}

// Plain shoelace area of a polygon given as (E, N) pairs.
double Shoelace(const std::vector<std::pair<double, double>>& v)
{
    double twice = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % v.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return std::fabs(twice) / 2.0;
}

struct Area : ::testing::Test {
    ExchangeProject project;
    CString notice;

    void SetUp() override { ASSERT_TRUE(project.opened); }
    // The next notice is read and closed.
    void ExpectNotice()
    {
        notice.Empty();
        project.session().on<CPrompt>([this](WindowDriver& d) {
            notice = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
    }
    void StoreAs(const wchar_t* id)
    {
        project.session().on<CDlgEditPnts>([id](WindowDriver& e) {
            e.type(CDlgEditPnts::IDC_EP_ID, id);
            e.click(IDOK);
        });
    }
    void Figure(CAreaCalcDlg& dlg, const std::vector<std::pair<double, double>>& v)
    {
        int i = 1;
        for (const auto& [e, n] : v) {
            CString id;
            id.Format(L"%d", i++);
            dlg.AddPoints(P(e, n, id), nullptr, nullptr, structAreaRec::Vertex);
        }
    }
};

}  // namespace

TEST_F(Area, SquareOfOneHectare)
{
    CAreaCalcDlg dlg;
    Figure(dlg, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    dlg.ComputeArea(0);
    ASSERT_EQ(dlg.IsAreaValid(), 1);
    EXPECT_NEAR(dlg.GetArea(), 10000.0, 1e-9);
    EXPECT_NEAR(dlg.GetPerimeter(), 400.0, 1e-9);
    EXPECT_NE(dlg.GetAreaText1().Find(L"10000.000"), -1) << dlg.GetAreaText1().ToUtf8();
    EXPECT_NE(dlg.GetAreaText2().Find(L"1.000ha"), -1) << dlg.GetAreaText2().ToUtf8();
    EXPECT_NEAR(dlg.ComputeArea(1), 10000.0, 1e-9);
}

TEST_F(Area, ArcsByCentreAndThroughAPoint)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        Pnt a, arc, b;
        int type;
        double area, perimeter;
    } cases[] = {
        // Quarter circle of radius 100 about the origin less the triangle under its chord.
        {"short arc", P(100, 0), P(0, 0), P(0, 100), 1, pi * 1e4 / 4 - 5000, pi * 100 / 2 + 100 * std::sqrt(2.0)},
        // Three quarters of the circle and the triangle.
        {"long arc", P(100, 0), P(0, 0), P(0, 100), 2, 3 * pi * 1e4 / 4 + 5000,
         3 * pi * 100 / 2 + 100 * std::sqrt(2.0)},
        // Half disc of radius 50 over the diameter.
        {"three points", P(0, 0), P(50, 50), P(100, 0), 3, pi * 2500 / 2, pi * 50 + 100},
    };
    for (const Case& c : cases) {
        CAreaCalcDlg dlg;
        dlg.AddPoints(c.a, &c.b, &c.arc, c.type);
        ASSERT_EQ(dlg.GetPointCount(), 3) << c.name;
        dlg.ComputeArea(0);
        EXPECT_NEAR(dlg.GetArea(), c.area, 1e-6) << c.name;
        EXPECT_NEAR(dlg.GetPerimeter(), c.perimeter, 1e-6) << c.name;
        // Taking out the arc's end takes its arc record too.
        dlg.RemoveLastPoint();
        EXPECT_EQ(dlg.GetPointCount(), 1) << c.name;
    }
}

TEST_F(Area, PickedCoursesJoinWithoutRepeatingAVertex)
{
    CAreaCalcDlg dlg;
    const Pnt a = P(0, 0, L"A"), b = P(100, 0, L"B"), c = P(100, 100, L"C"), d = P(0, 100, L"D");
    dlg.AddPoints(a, &b, nullptr, 0);
    // Picked from C to B: it ends on the last vertex, so it is turned round.
    dlg.AddPoints(c, &b, nullptr, 0);
    // Picked from C to D: it starts on the last vertex.
    dlg.AddPoints(c, &d, nullptr, 0);
    ASSERT_EQ(dlg.GetPointCount(), 4);
    const wchar_t* order[] = {L"A", L"B", L"C", L"D"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg.GetRecord(i).point.GetIdTxt(), order[i]);
    dlg.ComputeArea(0);
    EXPECT_NEAR(dlg.GetArea(), 10000.0, 1e-9);

    dlg.ReverseLastCourse();
    EXPECT_EQ(dlg.GetRecord(2).point.GetIdTxt(), L"D");
    EXPECT_EQ(dlg.GetRecord(3).point.GetIdTxt(), L"C");
}

TEST_F(Area, FewerThanTwoPointsHaveNoArea)
{
    CAreaCalcDlg dlg;
    dlg.ComputeArea(0);
    EXPECT_EQ(dlg.IsAreaValid(), 0);
    EXPECT_FALSE(dlg.GetAreaText1().IsEmpty());
    EXPECT_TRUE(dlg.GetAreaText2().IsEmpty());
    // Two vertices: no area, twice their distance around.
    Figure(dlg, {{0, 0}, {30, 40}});
    dlg.ComputeArea(0);
    EXPECT_EQ(dlg.IsAreaValid(), 1);
    EXPECT_NEAR(dlg.GetArea(), 0.0, 1e-9);
    EXPECT_NEAR(dlg.GetPerimeter(), 100.0, 1e-9);
}

TEST_F(Area, HingeCutsOffTheTarget)
{
    const std::vector<std::pair<double, double>> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Case {
        int hinge;
        double target;
        double e, n;            // the new point
        double hingeE, hingeN;  // the fixed end
        std::vector<std::pair<double, double>> cutOff;
        int added;  // 1: the line adds that triangle to the square
    } cases[] = {
        // The last vertex slides from (100,100) west along the top side.
        {CAreaCalcDlg::HingeAtFirst, 7500, 50, 100, 0, 0, {{0, 0}, {50, 100}, {0, 100}}, 0},
        // The first vertex slides from (100,0) west along the bottom side.
        {CAreaCalcDlg::HingeAtLast, 6000, 80, 0, 0, 100, {{0, 0}, {80, 0}, {0, 100}}, 0},
        // Beyond the course's end, on its extension.
        {CAreaCalcDlg::HingeAtFirst, 12500, -50, 100, 0, 0, {{0, 100}, {-50, 100}, {0, 0}}, 1},
    };
    for (const Case& c : cases) {
        CAreaCalcDlg dlg;
        Figure(dlg, square);
        dlg.ComputeArea(0);
        dlg.SetMethod(CAreaCalcDlg::MethodHinge);
        dlg.SetHinge(c.hinge);
        dlg.SetTarget(c.target, 13);
        ExpectNotice();
        dlg.OnCompute();
        ASSERT_EQ(dlg.IsResultHeld(), 1) << c.target;
        EXPECT_EQ(notice, L"The hinge line is computed.");
        EXPECT_NEAR(dlg.GetFirstResult().easting, c.e, 0.001) << c.target;
        EXPECT_NEAR(dlg.GetFirstResult().northing, c.n, 0.001) << c.target;
        EXPECT_EQ(dlg.GetFirstResult().GetIdTxt(), L"");
        EXPECT_DOUBLE_EQ(dlg.GetSecondResult().easting, c.hingeE);
        EXPECT_DOUBLE_EQ(dlg.GetSecondResult().northing, c.hingeN);
        // The figure is left as it was.
        EXPECT_NEAR(dlg.ComputeArea(1), 10000.0, 1e-9);
        // What the line cuts off, by the shoelace of its corners.
        const double cut = Shoelace(c.cutOff);
        EXPECT_NEAR(c.added ? 10000.0 + cut : 10000.0 - cut, c.target, 0.05) << c.target;
    }
}

TEST_F(Area, ParallelLineCutsOffTheTarget)
{
    struct Case {
        std::vector<std::pair<double, double>> figure;
        double direction, target;
        double headE, headN, tailE, tailN;
        double cutOff;  // shoelace of the part the line leaves out
    } cases[] = {
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0.0, 2500, 75, 0, 75, 100, 7500},
        // A trapezoid whose right side leans; the line runs north-south.
        {{{0, 0}, {200, 0}, {150, 100}, {0, 100}}, 180.0, 5000, 125, 0, 125, 100, 12500},
    };
    for (const Case& c : cases) {
        CAreaCalcDlg dlg;
        Figure(dlg, c.figure);
        dlg.ComputeArea(0);
        dlg.SetMethod(CAreaCalcDlg::MethodParallel);
        dlg.SetDirection(c.direction);
        dlg.SetTarget(c.target, 13);
        ExpectNotice();
        dlg.OnCompute();
        ASSERT_EQ(dlg.IsResultHeld(), 1) << c.target;
        EXPECT_EQ(notice, L"The parallel line is computed.");
        EXPECT_NEAR(dlg.GetFirstResult().easting, c.headE, 0.001);
        EXPECT_NEAR(dlg.GetFirstResult().northing, c.headN, 0.001);
        EXPECT_NEAR(dlg.GetSecondResult().easting, c.tailE, 0.001);
        EXPECT_NEAR(dlg.GetSecondResult().northing, c.tailN, 0.001);
        const double cut = Shoelace({{0, 0}, {dlg.GetFirstResult().easting, 0},
                                     {dlg.GetSecondResult().easting, 100}, {0, 100}});
        EXPECT_NEAR(cut, c.cutOff, 0.05);
    }
}

TEST_F(Area, TargetsGivenInHectaresAreConverted)
{
    CAreaCalcDlg dlg;
    Figure(dlg, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    dlg.ComputeArea(0);
    dlg.SetMethod(CAreaCalcDlg::MethodParallel);
    dlg.SetTarget(0.25, 14);
    ExpectNotice();
    dlg.OnCompute();
    ASSERT_EQ(dlg.IsResultHeld(), 1);
    EXPECT_NEAR(dlg.GetFirstResult().easting, 75.0, 0.001);
}

TEST_F(Area, SearchesWithoutASolutionEndWithTheNotice)
{
    // Two vertices: the area never changes, so no trial is ever worse.
    {
        CAreaCalcDlg dlg;
        Figure(dlg, {{0, 0}, {30, 40}});
        dlg.ComputeArea(0);
        dlg.SetTarget(100, 13);
        ExpectNotice();
        dlg.OnCompute();
        EXPECT_EQ(dlg.IsResultHeld(), 0);
        EXPECT_EQ(notice, L"No hinge line cuts off that area.");
    }
    // The area at station 0 already exceeds the target and grows.
    {
        CAreaCalcDlg dlg;
        Figure(dlg, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        dlg.ComputeArea(0);
        dlg.SetTarget(2500, 13);
        ExpectNotice();
        dlg.OnCompute();
        EXPECT_EQ(dlg.IsResultHeld(), 0);
        EXPECT_EQ(notice, L"No hinge line cuts off that area.");
        EXPECT_EQ(dlg.OnStoreFirstPoint(), 0);
    }
    // A direction across which no line of the figure runs parallel with
    // the target: east-west lines through a square cut its left side.
    {
        CAreaCalcDlg dlg;
        Figure(dlg, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        dlg.ComputeArea(0);
        dlg.SetMethod(CAreaCalcDlg::MethodParallel);
        dlg.SetDirection(90.0);
        dlg.SetTarget(2500, 13);
        ExpectNotice();
        dlg.OnCompute();
        EXPECT_EQ(dlg.IsResultHeld(), 0);
        EXPECT_EQ(notice, L"No parallel line cuts off that area.");
    }
}

TEST_F(Area, StoringTheHingePointLogsItAndACancelWritesNothing)
{
    project.app().GetRawFile()->SetEnciphered(0);
    CAreaCalcDlg dlg;
    Figure(dlg, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    dlg.ComputeArea(0);
    dlg.SetTarget(7500, 13);
    ExpectNotice();
    dlg.OnCompute();
    ASSERT_EQ(dlg.IsResultHeld(), 1);

    const std::string before = kvtest::read_bytes(project.dir / "Site.raw");
    project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
    EXPECT_EQ(dlg.OnStoreFirstPoint(), 0);
    EXPECT_EQ(kvtest::read_bytes(project.dir / "Site.raw"), before);

    project.session().on<CDlgEditPnts>([](WindowDriver& e) {
        e.type(CDlgEditPnts::IDC_EP_ID, L"H1");
        e.click(IDOK);
    });
    EXPECT_EQ(dlg.OnStoreFirstPoint(), 1);
    const std::string added = kvtest::read_bytes(project.dir / "Site.raw").substr(before.size());
    EXPECT_NE(added.find("SP,PNH1"), std::string::npos) << added;
    CgPoint* stored = project.store()->FindPoint(L"H1");
    ASSERT_NE(stored, nullptr);
}

TEST_F(Area, TheToolBarBuildsArcsFromAPendingPoint)
{
    // (name, northing, easting, elevation)
    ASSERT_EQ(project.store_point(L"A", 0, 100, 0), 1);
    ASSERT_EQ(project.store_point(L"O", 0, 0, 0), 1);
    ASSERT_EQ(project.store_point(L"B", 100, 0, 0), 1);
    CAreaCalcDlg dlg;
    CAreaToolbar bar;
    bar.SetDialog(&dlg);
    auto pick = [&](const wchar_t* name) {
        bar.InputCallback(2382, static_cast<Object*>(project.store()->FindPoint(name)), 0, 0);
    };
    pick(L"A");
    bar.SetMode(CAreaToolbar::ModeCentreArc);
    pick(L"O");
    // The centre waits for its arc's end; no other arc may start meanwhile.
    EXPECT_EQ(bar.IsPending(), 1);
    EXPECT_EQ(bar.GetMode(), CAreaToolbar::ModeVertex);
    EXPECT_EQ(dlg.GetPointCount(), 1);
    bar.SetMode(CAreaToolbar::ModePointArc);
    EXPECT_EQ(bar.GetMode(), CAreaToolbar::ModeVertex);
    pick(L"B");
    EXPECT_EQ(bar.IsPending(), 0);
    ASSERT_EQ(dlg.GetPointCount(), 3);
    EXPECT_EQ(dlg.GetRecord(1).type, structAreaRec::CentreShort);
    EXPECT_EQ(dlg.GetRecord(2).type, structAreaRec::Vertex);
    dlg.ComputeArea(0);
    EXPECT_NEAR(dlg.GetArea(), std::numbers::pi * 1e4 / 4 - 5000, 1e-6);

    // A typed name that is no stored point only empties the field.
    bar.AddTypedPoint(L"nothing");
    EXPECT_EQ(dlg.GetPointCount(), 3);
    bar.AddTypedPoint(L"O");
    EXPECT_EQ(dlg.GetPointCount(), 4);
    bar.OnRemoveLast();
    EXPECT_EQ(dlg.GetPointCount(), 3);
}

TEST_F(Area, PickedFigureCoursesJoinTheFigure)
{
    // A figure 1 -> 2 (line) -> centre -> 3 (arc) as its nodes link them.
    SegmentPnt n1, n2, c, n3;
    n1.pnt = P(0, 0, L"1");
    n2.pnt = P(100, 0, L"2");
    c.pnt = P(50, 50, L"C");
    c.type = SegmentPnt::kArc1;
    n3.pnt = P(100, 100, L"3");
    n1.next = &n2;
    n2.prev = &n1;
    n2.next = &c;
    c.prev = &n2;
    c.next = &n3;
    n3.prev = &c;
    CAreaCalcDlg dlg;
    CAreaToolbar bar;
    bar.SetDialog(&dlg);
    bar.OnTogglePage();
    ASSERT_EQ(bar.GetPage(), CAreaToolbar::PageCourses);
    bar.InputCallback(2382, &n1, 0, 0);
    bar.InputCallback(2382, &n2, 0, 0);
    // 1, 2, centre, 3: the shared vertex 2 is not repeated.
    ASSERT_EQ(dlg.GetPointCount(), 4);
    EXPECT_EQ(dlg.GetRecord(1).point.GetIdTxt(), L"2");
    EXPECT_EQ(dlg.GetRecord(2).type, structAreaRec::CentreShort);
    EXPECT_EQ(dlg.GetRecord(3).point.GetIdTxt(), L"3");
    // The last node has no course after it.
    bar.InputCallback(2382, &n3, 0, 0);
    EXPECT_EQ(dlg.GetPointCount(), 4);
    dlg.ComputeArea(0);
    // Triangle 1-2-3 and the segment of the quarter arc (radius squared
    // 5000) east of the chord 2-3.
    EXPECT_NEAR(dlg.GetArea(), 5000.0 + 0.5 * 5000.0 * (std::numbers::pi / 2.0 - 1.0), 1e-6);
}

TEST_F(Area, TheDialogSubdividesAsTheSurveyorWorksIt)
{
    CAreaCalcDlg* dlg = project.app().GetAreaCalcDlg();
    ASSERT_NE(dlg, nullptr);
    dlg->ShowModeless(1);
    project.session().pump();
    Figure(*dlg, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    dlg->ComputeArea(0);
    WindowDriver d = project.session().window(dlg);
    EXPECT_NE(d.text(CAreaCalcDlg::IDC_AC_AREA2).Find(L"1.000ha"), -1);
    EXPECT_FALSE(d.is_enabled(CAreaCalcDlg::IDC_AC_STORE));

    d.click(CAreaCalcDlg::IDC_AC_PAGE_SUBDIVIDE);
    project.session().pump();
    EXPECT_TRUE(d.is_visible(CAreaCalcDlg::IDC_AC_TARGET));
    EXPECT_FALSE(d.is_visible(CAreaCalcDlg::IDC_AC_AREA1));
    EXPECT_TRUE(d.is_visible(CAreaCalcDlg::IDC_AC_HINGE));
    EXPECT_FALSE(d.is_visible(CAreaCalcDlg::IDC_AC_DIRECTION));
    d.choose(CAreaCalcDlg::IDC_AC_UNIT, L"Square metres");
    d.type(CAreaCalcDlg::IDC_AC_TARGET, L"7500");
    d.click(CAreaCalcDlg::IDC_AC_PARALLEL_METHOD);
    d.click(CAreaCalcDlg::IDC_AC_HINGE_METHOD);
    // Leaving the field shows the number with six decimals.
    EXPECT_EQ(d.text(CAreaCalcDlg::IDC_AC_TARGET), L"7500.000000");
    ExpectNotice();
    d.click(CAreaCalcDlg::IDC_AC_COMPUTE);
    project.session().pump();
    EXPECT_EQ(notice, L"The hinge line is computed.");
    ASSERT_EQ(dlg->IsResultHeld(), 1);
    EXPECT_NEAR(dlg->GetFirstResult().easting, 50.0, 0.001);
    EXPECT_TRUE(d.is_enabled(CAreaCalcDlg::IDC_AC_STORE));

    StoreAs(L"S1");
    d.click(CAreaCalcDlg::IDC_AC_STORE);
    project.session().pump();
    ASSERT_NE(project.store()->FindPoint(L"S1"), nullptr);
    dlg->HideModeless();
}

// A target area or a direction that does not read whole is refused in its
// field however it is left ("2,500" is no 2 m², and no direction is no 0°),
// and Compute and Store then compute and store nothing.
TEST_F(Area, SubdivisionEntriesThatDoNotReadStopComputeAndStore)
{
    CAreaCalcDlg* dlg = project.app().GetAreaCalcDlg();
    ASSERT_NE(dlg, nullptr);
    dlg->ShowModeless(1);
    project.session().pump();
    Figure(*dlg, {{5427500, 1750000}, {5427600, 1750000}, {5427600, 1750100}, {5427500, 1750100}});
    dlg->ComputeArea(0);
    WindowDriver d = project.session().window(dlg);
    d.click(CAreaCalcDlg::IDC_AC_PAGE_SUBDIVIDE);
    project.session().pump();
    d.choose(CAreaCalcDlg::IDC_AC_UNIT, L"Square metres");
    d.type(CAreaCalcDlg::IDC_AC_TARGET, L"2500");
    d.click(CAreaCalcDlg::IDC_AC_PARALLEL_METHOD);
    ASSERT_TRUE(d.is_visible(CAreaCalcDlg::IDC_AC_DIRECTION));
    const int stored = project.store()->GetPointCount();
    const auto nothingComputed = [&] {
        EXPECT_EQ(dlg->IsResultHeld(), 0);
        EXPECT_EQ(project.store()->GetPointCount(), stored);
    };
    for (const wchar_t* typed : {L"2,500", L"2500m", L"abc", L"0", L"-5", L"1e3"})
        kvtest::ExpectRefusedEveryWay(project.session(), d, CAreaCalcDlg::IDC_AC_TARGET, typed,
                                      CAreaCalcDlg::IDC_AC_DIRECTION, CAreaCalcDlg::IDC_AC_COMPUTE, nothingComputed);
    d.type(CAreaCalcDlg::IDC_AC_TARGET, L"2500");
    for (const wchar_t* typed : {L"abc", L"45,5", L"4x5", L"90.6000"})
        kvtest::ExpectRefusedEveryWay(project.session(), d, CAreaCalcDlg::IDC_AC_DIRECTION, typed,
                                      CAreaCalcDlg::IDC_AC_TARGET, CAreaCalcDlg::IDC_AC_COMPUTE, nothingComputed);
    // Corrected, the subdivision is computed.
    d.type(CAreaCalcDlg::IDC_AC_DIRECTION, L"0");
    ExpectNotice();
    d.click(CAreaCalcDlg::IDC_AC_COMPUTE);
    project.session().pump();
    ASSERT_EQ(dlg->IsResultHeld(), 1) << notice.ToUtf8();
    EXPECT_EQ(notice, L"The parallel line is computed.");
    dlg->HideModeless();
}
