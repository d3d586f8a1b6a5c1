// The inverse tool bar: straight and arc legs against closed forms, angles
// turned along a chain, the area of a closed chain, the two scale passes,
// the history that grows once per changed leg, and the value a waiting
// entry field takes back.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../mainframe/ProjectFrame.h"
#include "app/cogo/InverseToolbar.h"
#include "app/core/SurveyUtility.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "model/CgPoint.h"

using kvtest::ExchangeProject;

namespace {

struct Inverse : ::testing::Test {
    ExchangeProject project;

    void SetUp() override { ASSERT_TRUE(project.opened); }
    CSurveyUtility& util() { return *project.app().GetSurveyUtility(); }
    // (name, easting, northing, elevation)
    void Point(const wchar_t* name, double e, double n, double z = UNSET_VALUE)
    {
        ASSERT_EQ(project.store_point(name, n, e, z), 1);
    }
    CString D(double v)
    {
        CString out;
        util().FormatDistance(out, v, CSurveyUtility::DistanceOptions{});
        return out;
    }
    CString Dir(double v)
    {
        CString out;
        util().FormatAngle(out, v, 1, 0, 0, -1);
        return out;
    }
    CString Ang(double v)
    {
        CString out;
        util().FormatAngle(out, v, 0, 0, 0, -1);
        return out;
    }
    int HistoryCount()
    {
        const std::string h = kvtest::read_bytes(project.dir / "CogoCalcs.txt");
        int n = 0;
        for (size_t at = h.find("INVERSE"); at != std::string::npos; at = h.find("INVERSE", at + 1))
            ++n;
        return n;
    }
    static bool Has(const CString& report, const CString& line) { return report.Find(line) != -1; }
};

}  // namespace

TEST_F(Inverse, StraightLegsAlongAChain)
{
    Point(L"A", 0, 0, 100);
    Point(L"B", 30, 40, 110);
    Point(L"C", 30, 140, 105);
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"A"));
    bar.SetFieldText(1, L"B");
    const double az = std::atan2(30.0, 40.0) * 180.0 / std::numbers::pi;
    CString r = bar.GetReport();
    EXPECT_TRUE(Has(r, L"Direction: " + Dir(az))) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"Horiz. dist: " + D(50.0))) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"Slope dist: " + D(std::sqrt(2600.0)))) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"Grade: 20.000%")) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"dN: " + D(40.0))) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"dE: " + D(30.0))) << r.ToUtf8();
    // The first leg turns from a previous direction of 180: its own direction.
    EXPECT_TRUE(Has(r, L"Angle turned: " + Ang(az))) << r.ToUtf8();
    // Continuous: B is the next leg's start.
    EXPECT_EQ(bar.GetFieldText(0), L"B");
    EXPECT_EQ(bar.GetFieldText(1), L"");

    bar.SetFieldText(1, L"C");
    r = bar.GetReport();
    // From the back direction to A (az + 180) clockwise round to north.
    EXPECT_TRUE(Has(r, L"Angle turned: " + Ang(180.0 - az))) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"Total dist: " + D(150.0))) << r.ToUtf8();
    EXPECT_TRUE(Has(r, L"Grade: -5.000%")) << r.ToUtf8();
    EXPECT_EQ(bar.GetChainLength(), 3);

    // The waiting field gets the last straight leg.
    CString text;
    double value = 0.0;
    ASSERT_EQ(bar.GetSecondResult(text, value), 1);
    EXPECT_NEAR(value, 100.0, 1e-9);
    ASSERT_EQ(bar.GetFirstResult(text, value), 1);
    EXPECT_NEAR(value, 0.0, 1e-9);
}

TEST_F(Inverse, ScaleFactorGivesTwoPassesAndReversedReferenceTurnsDirections)
{
    Point(L"A", 0, 0);
    Point(L"B", 30, 40);
    util().SetScaleFactor(0, 0.9996);
    util().SetDirection(0, 1);
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"A"));
    bar.SetFieldText(1, L"B");
    const CString r = bar.GetReport();
    const int grid = r.Find(L"(grid)");
    ASSERT_NE(grid, -1) << r.ToUtf8();
    const int ground = r.Find(L"Horiz. dist: " + D(50.0 / 0.9996));
    const int plain = r.Find(L"Horiz. dist: " + D(50.0));
    EXPECT_NE(ground, -1) << r.ToUtf8();
    EXPECT_LT(ground, grid);
    EXPECT_GT(plain, grid);
    // No elevations: no slope, vertical or grade lines.
    EXPECT_EQ(r.Find(L"Slope"), -1);
    EXPECT_EQ(r.Find(L"Grade"), -1);
    const double az = std::atan2(30.0, 40.0) * 180.0 / std::numbers::pi;
    CString text;
    double value = 0.0;
    ASSERT_EQ(bar.GetFirstResult(text, value), 1);
    EXPECT_NEAR(value, az + 180.0, 1e-9);
    ASSERT_EQ(bar.GetSecondResult(text, value), 1);
    EXPECT_NEAR(value, 50.0 / 0.9996, 1e-9);
}

TEST_F(Inverse, AClosedChainReportsTheShoelaceArea)
{
    Point(L"1", 0, 0);
    Point(L"2", 0, 100);
    Point(L"3", 100, 120);
    Point(L"4", 110, -10);
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"1"));
    for (const wchar_t* to : {L"2", L"3", L"4"}) {
        bar.SetFieldText(1, to);
        EXPECT_EQ(bar.GetReport().Find(L"Area:"), -1);
    }
    bar.SetFieldText(1, L"1");
    const CString r = bar.GetReport();
    // Shoelace of (0,0) (0,100) (100,120) (110,-10).
    const double twice = (0 * 100 - 0 * 0) + (0 * 120 - 100 * 100) + (100 * -10 - 110 * 120) + (110 * 0 - 0 * -10);
    const double area = std::fabs(twice) / 2.0;
    CString areaText;
    util().FormatArea(areaText, area, 13, 13);
    EXPECT_TRUE(Has(r, areaText)) << r.ToUtf8() << areaText.ToUtf8();
    const double perimeter = 100.0 + std::hypot(100.0, 20.0) + std::hypot(10.0, 130.0) + std::hypot(110.0, 10.0);
    EXPECT_TRUE(Has(r, L"Perimeter: " + D(perimeter))) << r.ToUtf8();
    // Only the first pass carries the area.
    EXPECT_EQ(r.Find(L"Area:", r.Find(L"(grid)")), -1);
}

TEST_F(Inverse, ArcLegs)
{
    const double pi = std::numbers::pi;
    const double r2 = 100.0 / std::sqrt(2.0);
    Point(L"O", 0, 0);
    Point(L"P", 100, 0);
    Point(L"Q", 0, 100);
    Point(L"S", -r2, -r2);  // on the long way round from P to Q
    Point(L"M", r2, r2);    // on the short way
    Point(L"K", 50, 50);    // on the chord
    struct Case {
        const char* name;
        int type;
        const wchar_t* third;
        const wchar_t* side;
        double length, central;
    } cases[] = {
        {"left about the centre", CInverseToolbar::TypeArcLeft, L"O", L"Left", pi * 50.0, -90.0},
        {"right about the centre, the long way", CInverseToolbar::TypeArcRight, L"O", L"Right", pi * 150.0, 270.0},
        {"through a point on the long arc", CInverseToolbar::TypeArcThrough, L"S", L"Right", pi * 150.0, 270.0},
        {"through a point on the short arc", CInverseToolbar::TypeArcThrough, L"M", L"Left", pi * 50.0, -90.0},
    };
    for (const Case& c : cases) {
        CInverseToolbar bar;
        bar.Start(project.store()->FindPoint(L"P"));
        bar.SetElementType(c.type);
        bar.SetFieldText(2, c.third);
        bar.SetFieldText(1, L"Q");
        ASSERT_EQ(bar.GetChainLength(), 2) << c.name;
        const CString r = bar.GetReport();
        EXPECT_TRUE(Has(r, CString(L"Turning: ") + c.side)) << c.name << r.ToUtf8();
        EXPECT_TRUE(Has(r, L"Chord length: " + D(100.0 * std::sqrt(2.0)))) << c.name << r.ToUtf8();
        EXPECT_TRUE(Has(r, L"Radius: " + D(100.0))) << c.name << r.ToUtf8();
        EXPECT_TRUE(Has(r, L"Arc length: " + D(c.length))) << c.name << r.ToUtf8();
        EXPECT_TRUE(Has(r, L"Central angle: " + Ang(c.central))) << c.name << r.ToUtf8();
        EXPECT_TRUE(Has(r, L"Chord direction: " + Dir(315.0))) << c.name << r.ToUtf8();
        // The first leg turns from north.
        EXPECT_TRUE(Has(r, L"Angle turned: " + Ang(315.0))) << c.name << r.ToUtf8();
        // An arc leg hands nothing to a waiting field.
        CString text;
        double value = 0.0;
        EXPECT_EQ(bar.GetSecondResult(text, value), 0) << c.name;
    }
    // Three points on one line give no circle: said so, no numbers.
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"P"));
    bar.SetElementType(CInverseToolbar::TypeArcThrough);
    bar.SetFieldText(2, L"K");
    bar.SetFieldText(1, L"Q");
    const CString r = bar.GetReport();
    EXPECT_TRUE(Has(r, L"give no circle")) << r.ToUtf8();
    EXPECT_EQ(r.Find(L"Radius"), -1) << r.ToUtf8();
}

TEST_F(Inverse, AVerticalLegHasNoGrade)
{
    Point(L"A", 10, 10, 100);
    Point(L"B", 10, 10, 103);
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"A"));
    bar.SetFieldText(1, L"B");
    const CString r = bar.GetReport();
    EXPECT_TRUE(Has(r, L"Vert. dist: " + D(3.0))) << r.ToUtf8();
    EXPECT_EQ(r.Find(L"Grade"), -1) << r.ToUtf8();
    EXPECT_EQ(r.Find(L"inf"), -1) << r.ToUtf8();
    EXPECT_EQ(r.Find(L"nan"), -1) << r.ToUtf8();
}

TEST_F(Inverse, TheHistoryGrowsOncePerChangedLeg)
{
    Point(L"1", 0, 0);
    Point(L"2", 0, 100);
    Point(L"3", 100, 100);
    Point(L"4", 100, 0);
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"1"));
    EXPECT_EQ(HistoryCount(), 0);
    bar.SetFieldText(1, L"2");
    EXPECT_EQ(HistoryCount(), 1);
    bar.SetFieldText(1, L"3");
    EXPECT_EQ(HistoryCount(), 2);
    bar.SetFieldText(1, L"4");
    EXPECT_EQ(HistoryCount(), 3);
    // Leaving a field unchanged recomputes and appends nothing.
    bar.SetFieldText(1, L"");
    EXPECT_EQ(HistoryCount(), 3);

    // Radial: every leg from the first point, angles from north.
    bar.SetMode(CInverseToolbar::ModeRadial);
    bar.SetFieldText(0, L"1");
    bar.SetFieldText(1, L"3");
    EXPECT_EQ(bar.GetChainLength(), 2);
    EXPECT_EQ(bar.GetFieldText(0), L"1");
    EXPECT_TRUE(Has(bar.GetReport(), L"Angle turned: " + Ang(45.0))) << bar.GetReport().ToUtf8();
    EXPECT_TRUE(Has(bar.GetReport(), L"Total dist: " + D(100.0 * std::sqrt(2.0))));
    bar.SetFieldText(1, L"4");
    EXPECT_EQ(bar.GetChainLength(), 2);
    EXPECT_TRUE(Has(bar.GetReport(), L"Angle turned: " + Ang(90.0)));
    // A stored point in the third field with no end drops the shown leg.
    bar.SetFieldText(2, L"2");
    EXPECT_EQ(bar.GetChainLength(), 1);
}

TEST_F(Inverse, NoStraightLegLeavesTheWaitingFieldAlone)
{
    Point(L"A", 0, 0);
    CInverseToolbar bar;
    bar.Start(project.store()->FindPoint(L"A"));
    CString text;
    double value = 0.0;
    EXPECT_EQ(bar.GetFirstResult(text, value), 0);
    EXPECT_EQ(bar.GetSecondResult(text, value), 0);
}

namespace {
using InverseBar = kvtest::ProjectFrameTest;
}  // namespace

// A name that no point of the project has is refused in the field it was
// typed in: the surveyor is told which name, the text stays with the focus on
// it, and no leg is made from it; the stored name then goes through.
TEST_F(InverseBar, ANameThatIsNoPointIsRefusedAndKeptForCorrection)
{
    ASSERT_EQ(project.store_point(L"1", 1000.0, 500.0, 10.0), 1);
    ASSERT_EQ(project.store_point(L"2", 1030.0, 540.0, 10.0), 1);
    CInverseToolbar* bar = frame()->ActivateInverseTool(1, nullptr, nullptr, 0);
    ASSERT_NE(bar, nullptr);
    session().idle();
    kv::ui::test::WindowDriver d = session().window(bar);
    std::vector<std::wstring> told;
    session().on_message_box([&](const kv::msgbox::Request& r) {
        told.push_back(r.text);
        return IDOK;
    });
    d.type(CInverseToolbar::IDC_IN_FROM, L"999");
    const CRect to = d.rect(CInverseToolbar::IDC_IN_TO);
    d.tap(to.CenterPoint().x, to.CenterPoint().y);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(L"999"), std::wstring::npos);
    EXPECT_EQ(d.text(CInverseToolbar::IDC_IN_FROM), L"999");
    EXPECT_EQ(d.focus_id(), CInverseToolbar::IDC_IN_FROM);
    EXPECT_EQ(bar->GetChainLength(), 0);

    d.type(CInverseToolbar::IDC_IN_FROM, L"1");
    d.tap(to.CenterPoint().x, to.CenterPoint().y);
    d.type(CInverseToolbar::IDC_IN_TO, L"2");
    d.press(VK_RETURN);
    EXPECT_EQ(told.size(), 1u) << "stored names are taken without a word";
    EXPECT_EQ(bar->GetChainLength(), 2);
    EXPECT_NE(bar->GetReport().Find(L"50.000"), -1) << bar->GetReport().ToUtf8();
    frame()->ActivateInverseTool(0, nullptr, nullptr, 0);
}

namespace {

// The map's pixel of a stored point, as the map draws it.
CPoint MapPixel(const wchar_t* name)
{
    CPoint p(-1, -1);
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* map = app ? app->GetNDCView() : nullptr;
    NDCModel* model = NDCModel::Get();
    CSvPnts* store = app && app->GetDocument() ? app->GetDocument()->GetPointStore() : nullptr;
    CgPointKV* point = store ? store->FindPoint(name) : nullptr;
    if (!map || !model || !point)
        return p;
    map->Camera();
    map->ProjectToWindow({static_cast<float>(model->OffsetX(point->getEasting())),
                          static_cast<float>(model->OffsetY(point->getNorthing())),
                          static_cast<float>(model->OffsetZ(point->getElevation()))},
                         p);
    return p;
}

}  // namespace

// The bar's prompts say to tap the points: two points tapped on the map,
// each drawn in its code's style, make the leg between them.
TEST_F(InverseBar, PointsTappedOnTheMapMakeTheLeg)
{
    ASSERT_EQ(project.store_point(L"1", 1000.0, 500.0, 10.0, L"TREE"), 1);
    ASSERT_EQ(project.store_point(L"2", 1030.0, 540.0, 10.0, L"FENCE"), 1);
    auto* view = dynamic_cast<CKestrovaView*>(frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->FitToExtents();
    CInverseToolbar* bar = frame()->ActivateInverseTool(1, nullptr, nullptr, 0);
    ASSERT_NE(bar, nullptr);
    session().idle();
    kv::ui::test::WindowDriver d = session().window(bar);
    kv::ui::test::WindowDriver map = session().window(view);
    d.click(CInverseToolbar::IDC_IN_FROM);
    const CPoint first = MapPixel(L"1");
    map.tap(first.x, first.y);
    EXPECT_EQ(d.text(CInverseToolbar::IDC_IN_FROM), L"1");
    const CPoint second = MapPixel(L"2");
    map.tap(second.x, second.y);
    // The leg is made and the chain goes on from its end.
    EXPECT_EQ(bar->GetChainLength(), 2);
    EXPECT_EQ(d.text(CInverseToolbar::IDC_IN_FROM), L"2");
    EXPECT_EQ(d.text(CInverseToolbar::IDC_IN_TO), L"");
    // 30 north and 40 east: 50 apart.
    EXPECT_NE(bar->GetReport().Find(L"50.000"), -1) << bar->GetReport().ToUtf8();
    frame()->ActivateInverseTool(0, nullptr, nullptr, 0);
}

// A name that is no point, left by a tap on a button of another bar (the
// map's Pan): the button does its work and keeps it, the refusal comes once
// after the tap, and the name waits in its field; the next taps are taken as
// usual.
TEST_F(InverseBar, ARefusalOnTheWayToAButtonComesOnceAfterTheTap)
{
    ASSERT_EQ(project.store_point(L"1", 1000.0, 500.0, 10.0), 1);
    CInverseToolbar* bar = frame()->ActivateInverseTool(1, nullptr, nullptr, 0);
    ASSERT_NE(bar, nullptr);
    CViewControlDlg* viewBar = frame()->GetViewControlDlg();
    ASSERT_NE(viewBar, nullptr);
    session().idle();
    kv::ui::test::WindowDriver d = session().window(bar);
    kv::ui::test::WindowDriver buttons = session().window(viewBar);
    std::vector<int> modeWhenTold;
    session().on_message_box([&](const kv::msgbox::Request& r) {
        EXPECT_NE(r.text.find(L"999"), std::wstring::npos);
        modeWhenTold.push_back(viewBar->GetNavigationMode());
        return IDOK;
    });
    d.type(CInverseToolbar::IDC_IN_FROM, L"999");
    ASSERT_TRUE(buttons.is_visible(ID_VIEW_PAN));
    buttons.click(ID_VIEW_PAN);
    ASSERT_EQ(modeWhenTold.size(), 1u) << "told once";
    EXPECT_EQ(modeWhenTold[0], CViewControlDlg::NavPan) << "the tap's work came first";
    EXPECT_EQ(viewBar->GetNavigationMode(), CViewControlDlg::NavPan) << "the pan goes on";
    EXPECT_EQ(d.text(CInverseToolbar::IDC_IN_FROM), L"999");
    EXPECT_EQ(bar->GetChainLength(), 0);
    // Pan off again by the same button; the name corrected, and the next tap
    // on the bar's other field is taken.
    buttons.click(ID_VIEW_PAN);
    EXPECT_EQ(viewBar->GetNavigationMode(), CViewControlDlg::NavNone);
    d.type(CInverseToolbar::IDC_IN_FROM, L"1");
    d.click(CInverseToolbar::IDC_IN_TO);
    EXPECT_EQ(d.focus_id(), CInverseToolbar::IDC_IN_TO);
    EXPECT_EQ(modeWhenTold.size(), 1u);
    EXPECT_EQ(bar->GetChainLength(), 1) << "the corrected name starts the chain";
    frame()->ActivateInverseTool(0, nullptr, nullptr, 0);
}
