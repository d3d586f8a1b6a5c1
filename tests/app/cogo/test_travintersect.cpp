// The traverse and intersection tool bar: every mode against closed forms
// worked here, failures that must store nothing, the choice between two
// solutions, the reports and what a store leaves in the logs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../core/ExchangeProject.h"
#include "app/cogo/CogoCommon.h"
#include "app/cogo/TravIntersect.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/NDCView.h"
#include "ui/CBtn.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

constexpr double kTol = 1e-6;

struct TravIntersect : ::testing::Test {
    ExchangeProject project;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // Points as (name, northing, easting, elevation).
        ASSERT_EQ(project.store_point(L"1", 0.0, 0.0, 50.0), 1);
        ASSERT_EQ(project.store_point(L"2", 0.0, 100.0, 60.0), 1);
        ASSERT_EQ(project.store_point(L"3", 100.0, 0.0, 70.0), 1);
    }
    CSurveyUtility& util() { return *project.app().GetSurveyUtility(); }
    void Inputs(CTravIntersect& bar, int mode, const wchar_t* p1, const wchar_t* p2, const wchar_t* v1,
                const wchar_t* v2)
    {
        bar.SetMode(mode);
        bar.SetPointText(1, p1);
        if (p2)
            bar.SetPointText(2, p2);
        bar.SetValueText(1, v1);
        bar.SetValueText(2, v2);
    }
};

}  // namespace

TEST_F(TravIntersect, TraverseAndAngleDistance)
{
    const double r3 = std::sqrt(3.0);
    struct Case {
        const char* name;
        int mode;
        const wchar_t *p1, *p2, *v1, *v2;
        int reference;  // 0 azimuths, 1 azimuths turned by 180
        double scale;
        double e, n;
    } cases[] = {
        {"traverse", CTravIntersect::ModeTraverse, L"1", nullptr, L"30", L"100", 0, 1.0, 50.0, 50.0 * r3},
        {"traverse scaled", CTravIntersect::ModeTraverse, L"1", nullptr, L"30", L"100", 0, 0.9996, 49.98,
         49.98 * r3},
        // The typed direction is from south: 210 of it is 30 from north.
        {"traverse reversed", CTravIntersect::ModeTraverse, L"1", nullptr, L"210", L"100", 0 + 1, 1.0, 50.0,
         50.0 * r3},
        // Backsight due north from 1; 90 right of it is due east.
        {"angle", CTravIntersect::ModeAngleDist, L"1", L"3", L"90", L"50", 0, 1.0, 50.0, 0.0},
        // An angle is an angle whatever the direction reference.
        {"angle reversed", CTravIntersect::ModeAngleDist, L"1", L"3", L"90", L"50", 1, 1.0, 50.0, 0.0},
        {"angle scaled", CTravIntersect::ModeAngleDist, L"1", L"2", L"270", L"50", 0, 0.9996, 0.0, 49.98},
    };
    for (const Case& c : cases) {
        util().SetDirection(0, c.reference);
        util().SetScaleFactor(0, c.scale);
        CTravIntersect bar;
        Inputs(bar, c.mode, c.p1, c.p2, c.v1, c.v2);
        ASSERT_EQ(bar.IsComputed(), 1) << c.name;
        EXPECT_EQ(bar.HasTwoSolutions(), 0) << c.name;
        EXPECT_NEAR(bar.GetNewPoint().easting, c.e, kTol) << c.name;
        EXPECT_NEAR(bar.GetNewPoint().northing, c.n, kTol) << c.name;
        EXPECT_NEAR(bar.GetNewPoint().elevation, 50.0, kTol) << c.name;
        EXPECT_FALSE(bar.GetReportText().IsEmpty()) << c.name;
    }
}

TEST_F(TravIntersect, Intersections)
{
    const double s2 = std::sqrt(2.0);
    // Direction 45 from (0,0) meets the circle of radius r about (100,0) at
    // t = (100 sqrt2 +- sqrt(20000 - 4 (10000 - r^2))) / 2 along the ray.
    auto along = [&](double r, double sign, double k) {
        const double R = r * k;
        return (100.0 * s2 + sign * std::sqrt(20000.0 - 4.0 * (10000.0 - R * R))) / 2.0 / s2;
    };
    auto cx = [](double k) { return (3600.0 * k * k - 6400.0 * k * k + 10000.0) / 200.0; };
    auto cy = [&](double k) { return std::sqrt(3600.0 * k * k - cx(k) * cx(k)); };
    struct Case {
        const char* name;
        int mode;
        const wchar_t *v1, *v2;
        double scale;
        int computed;
        double e1, n1, e2, n2;
    } cases[] = {
        {"dir-dist", CTravIntersect::ModeDirDist, L"45", L"80", 1.0, 1, along(80, 1, 1), along(80, 1, 1),
         along(80, -1, 1), along(80, -1, 1)},
        {"dir-dist scaled", CTravIntersect::ModeDirDist, L"45", L"80", 0.9996, 1, along(80, 1, 0.9996),
         along(80, 1, 0.9996), along(80, -1, 0.9996), along(80, -1, 0.9996)},
        {"dir-dist missing the circle", CTravIntersect::ModeDirDist, L"45", L"60", 1.0, 0, 0, 0, 0, 0},
        // Radii 60 and 80 over a base of 100: a 3-4-5 triangle; solution 1
        // lies right of 1 -> 2 (south of it).
        {"dist-dist", CTravIntersect::ModeDistDist, L"60", L"80", 1.0, 1, 36.0, -48.0, 36.0, 48.0},
        // The radii are laid off scaled on the unscaled base.
        {"dist-dist scaled", CTravIntersect::ModeDistDist, L"60", L"80", 0.9996, 1, cx(0.9996), -cy(0.9996),
         cx(0.9996), cy(0.9996)},
        {"circles apart", CTravIntersect::ModeDistDist, L"30", L"40", 1.0, 0, 0, 0, 0, 0},
        {"circle inside circle", CTravIntersect::ModeDistDist, L"10", L"200", 1.0, 0, 0, 0, 0, 0},
        {"zero radius", CTravIntersect::ModeDistDist, L"0", L"80", 1.0, 0, 0, 0, 0, 0},
        {"dir-dir", CTravIntersect::ModeDirDir, L"45", L"315", 1.0, 1, 50.0, 50.0, 0, 0},
        // The lines meet behind both points.
        {"dir-dir behind", CTravIntersect::ModeDirDir, L"225", L"135", 1.0, 1, 50.0, 50.0, 0, 0},
        {"dir-dir parallel", CTravIntersect::ModeDirDir, L"45", L"45", 1.0, 0, 0, 0, 0, 0},
        {"dir-dir opposite", CTravIntersect::ModeDirDir, L"45", L"225", 1.0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        util().SetScaleFactor(0, c.scale);
        CTravIntersect bar;
        Inputs(bar, c.mode, L"1", L"2", c.v1, c.v2);
        ASSERT_EQ(bar.IsComputed(), c.computed) << c.name;
        if (!c.computed) {
            EXPECT_TRUE(bar.GetReportText().IsEmpty()) << c.name;
            EXPECT_EQ(bar.OnStore(), 0) << c.name;
            continue;
        }
        if (c.mode == CTravIntersect::ModeDirDir) {
            EXPECT_NEAR(bar.GetNewPoint().easting, c.e1, kTol) << c.name;
            EXPECT_NEAR(bar.GetNewPoint().northing, c.n1, kTol) << c.name;
            continue;
        }
        ASSERT_EQ(bar.HasTwoSolutions(), 1) << c.name;
        EXPECT_NEAR(bar.GetSolution(1).easting, c.e1, kTol) << c.name;
        EXPECT_NEAR(bar.GetSolution(1).northing, c.n1, kTol) << c.name;
        EXPECT_NEAR(bar.GetSolution(2).easting, c.e2, kTol) << c.name;
        EXPECT_NEAR(bar.GetSolution(2).northing, c.n2, kTol) << c.name;
        EXPECT_NEAR(bar.GetSolution(2).elevation, 50.0, kTol) << c.name;
    }
}

TEST_F(TravIntersect, TangentGivesTwoEqualSolutions)
{
    CTravIntersect bar;
    bar.SetMode(CTravIntersect::ModeDirDist);
    bar.SetPointText(1, L"1");
    bar.SetPointText(2, L"2");
    bar.SetValueText(1, L"45");
    // The ray from 1 passes 100 sin 45 from point 2.
    bar.SetToolValue(2, 50.0 * std::sqrt(2.0));
    ASSERT_EQ(bar.IsComputed(), 1);
    EXPECT_NEAR(bar.GetSolution(1).easting, 50.0, 1e-4);
    EXPECT_NEAR(bar.GetSolution(1).northing, 50.0, 1e-4);
    EXPECT_NEAR(bar.GetSolution(2).easting, 50.0, 1e-4);
    EXPECT_NEAR(bar.GetSolution(2).northing, 50.0, 1e-4);
}

TEST_F(TravIntersect, MissingInputsComputeNothingAndAModeChangeEmptiesTheFields)
{
    CTravIntersect bar;
    bar.SetMode(CTravIntersect::ModeDirDir);
    bar.SetPointText(1, L"1");
    bar.SetValueText(1, L"45");
    bar.SetValueText(2, L"315");
    EXPECT_EQ(bar.IsComputed(), 0);
    project.session().on_message_box(IDOK, L"99");
    bar.SetPointText(2, L"99");  // no such point: told, and kept for correction
    EXPECT_EQ(bar.IsComputed(), 0);
    EXPECT_EQ(bar.GetPointText(2), L"99");
    bar.SetPointText(2, L"2");
    EXPECT_EQ(bar.IsComputed(), 1);
    // Letters in a direction give no direction of 0: the entry is refused,
    // kept as typed, and nothing is computed until it is corrected.
    project.session().on_message_box(IDOK, L"45x");
    bar.SetValueText(1, L"45x");
    EXPECT_EQ(bar.IsComputed(), 0);
    EXPECT_EQ(bar.GetValueText(1), L"45x");
    bar.SetValueText(1, L"45");
    EXPECT_EQ(bar.IsComputed(), 1);
    bar.SetMode(CTravIntersect::ModeDistDist);
    EXPECT_EQ(bar.IsComputed(), 0);
    EXPECT_EQ(bar.GetPointText(1), L"");
    EXPECT_EQ(bar.GetPointText(2), L"");
}

TEST_F(TravIntersect, TheReportListsBothSolutionsAndTheHistoryOnlyTheChosenOne)
{
    project.app().GetRawFile()->SetEnciphered(0);
    CTravIntersect bar;
    Inputs(bar, CTravIntersect::ModeDistDist, L"1", L"2", L"60", L"80");
    ASSERT_EQ(bar.HasTwoSolutions(), 1);
    const CString report = bar.GetReportText();
    EXPECT_NE(report.Find(L"Solution 2:"), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(L"-48.000"), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(L"48.000"), -1) << report.ToUtf8();

    // Cancelling the point edit dialog writes nothing anywhere.
    const std::string before = kvtest::read_bytes(project.dir / "Site.raw");
    project.session().on<CPrompt>([](WindowDriver& d) {
        // Two solutions to choose from, captioned so and without the
        // pictures of a yes and a no.
        auto* prompt = dynamic_cast<CPrompt*>(d.wnd());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(d.text(IDOK), L"Sol. 1");
        EXPECT_EQ(d.text(IDCANCEL), L"Sol. 2");
        EXPECT_EQ(prompt->GetOkButton()->GetIcon(), 0);
        EXPECT_EQ(prompt->GetCancelButton()->GetIcon(), 0);
        d.click(IDOK);
    });
    project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
    EXPECT_EQ(bar.OnStore(), 0);
    EXPECT_EQ(kvtest::read_bytes(project.dir / "Site.raw"), before);
    EXPECT_EQ(bar.IsComputed(), 1);

    // The prompt's Cancel button takes solution 2, north of the base.
    project.session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    project.session().on<CDlgEditPnts>([](WindowDriver& e) {
        e.type(CDlgEditPnts::IDC_EP_ID, L"20");
        e.click(IDOK);
    });
    ASSERT_EQ(bar.OnStore(), 1);
    CgPoint* stored = project.store()->FindPoint(L"20");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getNorthing(), 48.0, kTol);
    EXPECT_NEAR(stored->getEasting(), 36.0, kTol);

    const std::string added = kvtest::read_bytes(project.dir / "Site.raw").substr(before.size());
    EXPECT_NE(added.find("SP,PN20"), std::string::npos) << added;
    const std::string history = kvtest::read_bytes(project.dir / "CogoCalcs.txt");
    EXPECT_NE(history.find("DISTANCE - DISTANCE"), std::string::npos) << history;
    EXPECT_NE(history.find("Stored point: 20"), std::string::npos) << history;
    EXPECT_EQ(history.find("Solution 2:"), std::string::npos) << history;
    EXPECT_EQ(history.find("-48.000"), std::string::npos) << history;
    // The known points stay for the next intersection; the values go.
    EXPECT_EQ(bar.GetPointText(1), L"1");
    EXPECT_EQ(bar.GetPointText(2), L"2");
    EXPECT_EQ(bar.IsComputed(), 0);
}

// The directions the report works out from the coordinates (to each
// solution from each known point) are shown as the typed ones: south
// azimuths in a job of south azimuths, bearings in a job of bearings.
TEST_F(TravIntersect, TheReportsWorkedOutDirectionsAreTheJobsDirections)
{
    auto azimuth = [](double de, double dn) {
        const double a = std::atan2(de, dn) * 180.0 / M_PI;
        return a < 0.0 ? a + 360.0 : a;
    };
    // Solutions (36, -48) and (36, 48) from 1 (0, 0) and 2 (100, 0).
    const double grid[] = {azimuth(36.0, -48.0), azimuth(-64.0, -48.0), azimuth(36.0, 48.0), azimuth(-64.0, 48.0)};
    const struct {
        const char* what;
        int reference;
        int unit;
    } cases[] = {
        {"north azimuths", 0, UNIT_DMS},
        {"south azimuths", 1, UNIT_DMS},
        {"south azimuths in gon", 1, UNIT_GON},
        {"bearings", 2, UNIT_DMS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        util().SetDirection(0, c.reference);
        util().SetAngleUnit(0, c.unit);
        CTravIntersect bar;
        Inputs(bar, CTravIntersect::ModeDistDist, L"1", L"2", L"60", L"80");
        ASSERT_EQ(bar.HasTwoSolutions(), 1);
        const CString report = bar.GetReportText();
        for (double g : grid) {
            const double shown = c.reference == 1 ? std::fmod(g + 180.0, 360.0) : g;
            CString want, other;
            util().FormatAngle(want, shown, 1, 0, 0, -1);
            EXPECT_NE(report.Find(want), -1) << want.ToUtf8() << "\n" << report.ToUtf8();
            // (Whole gon are too short a text to look for as absent.)
            if (c.reference == 1 && c.unit == UNIT_DMS) {
                util().FormatAngle(other, g, 1, 0, 0, -1);
                EXPECT_EQ(report.Find(other), -1) << "a north azimuth: " << other.ToUtf8();
            }
        }
    }
}

TEST_F(TravIntersect, StoredTraversePointsCarryOn)
{
    CTravIntersect bar;
    Inputs(bar, CTravIntersect::ModeAngleDist, L"1", L"3", L"90", L"50");
    project.session().on<CDlgEditPnts>([](WindowDriver& e) {
        e.type(CDlgEditPnts::IDC_EP_ID, L"30");
        e.click(IDOK);
    });
    ASSERT_EQ(bar.OnStore(), 1);
    // The next leg occupies 30 and backsights 1, due west: 90 right of
    // west is north.
    EXPECT_EQ(bar.GetPointText(1), L"30");
    EXPECT_EQ(bar.GetPointText(2), L"1");
    bar.SetValueText(1, L"90");
    bar.SetValueText(2, L"50");
    ASSERT_EQ(bar.IsComputed(), 1);
    EXPECT_NEAR(bar.GetNewPoint().easting, 50.0, kTol);
    EXPECT_NEAR(bar.GetNewPoint().northing, 50.0, kTol);
    const std::string history = kvtest::read_bytes(project.dir / "CogoCalcs.txt");
    EXPECT_NE(history.find("Stored point: 30"), std::string::npos) << history;
}

TEST_F(TravIntersect, TheBarComputesFromItsFields)
{
    project.app().OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    project.session().pump();
    frame->SetUIMode(3);
    frame->SetCmdMenu();
    CTravIntersect* bar = frame->ShowTravIntersect(1);
    ASSERT_NE(bar, nullptr);
    project.session().idle();
    WindowDriver d = project.session().window(bar);
    d.choose(CTravIntersect::IDC_TI_MODE, L"Direction - direction");
    EXPECT_EQ(bar->GetMode(), CTravIntersect::ModeDirDir);
    d.type(CTravIntersect::IDC_TI_POINT1, L"1");
    d.type(CTravIntersect::IDC_TI_VALUE1, L"45");
    d.type(CTravIntersect::IDC_TI_POINT2, L"2");
    d.type(CTravIntersect::IDC_TI_VALUE2, L"315");
    d.type(CTravIntersect::IDC_TI_POINT1, L"1");
    project.session().pump();
    ASSERT_EQ(bar->IsComputed(), 1);
    EXPECT_NEAR(bar->GetNewPoint().easting, 50.0, kTol);
    EXPECT_NEAR(bar->GetNewPoint().northing, 50.0, kTol);
    // What was typed comes back in the job's direction format once taken.
    EXPECT_EQ(d.text(CTravIntersect::IDC_TI_VALUE1), kv::cogo::Direction(45.0));
    EXPECT_EQ(d.text(CTravIntersect::IDC_TI_VALUE2), kv::cogo::Direction(315.0));
    EXPECT_NE(d.text(CTravIntersect::IDC_TI_VALUE1), CString(L"45"));
    // A point then its value; in mode 9 both points before the values.
    const auto next = [&](int id) { return bar->GetNextDlgTabItem(bar->GetDlgItem(id))->GetDlgCtrlID(); };
    EXPECT_EQ(next(CTravIntersect::IDC_TI_POINT1), CTravIntersect::IDC_TI_VALUE1);
    EXPECT_EQ(next(CTravIntersect::IDC_TI_VALUE1), CTravIntersect::IDC_TI_POINT2);
    EXPECT_EQ(next(CTravIntersect::IDC_TI_POINT2), CTravIntersect::IDC_TI_VALUE2);
    frame->OnIdleUpdateCmdUI();
    project.session().pump();
    EXPECT_TRUE(d.is_enabled(CTravIntersect::IDC_TI_STORE));
    bar->SetMode(CTravIntersect::ModeAngleDist);
    EXPECT_EQ(next(CTravIntersect::IDC_TI_POINT1), CTravIntersect::IDC_TI_POINT2);
    EXPECT_EQ(next(CTravIntersect::IDC_TI_POINT2), CTravIntersect::IDC_TI_VALUE1);
    EXPECT_EQ(next(CTravIntersect::IDC_TI_VALUE1), CTravIntersect::IDC_TI_VALUE2);
    d.type(CTravIntersect::IDC_TI_VALUE1, L"90");
    d.type(CTravIntersect::IDC_TI_POINT1, L"1");
    EXPECT_EQ(d.text(CTravIntersect::IDC_TI_VALUE1), kv::cogo::Angle(90.0));
    bar->SetMode(CTravIntersect::ModeDirDir);
    EXPECT_EQ(next(CTravIntersect::IDC_TI_POINT1), CTravIntersect::IDC_TI_VALUE1);
    d.click(CTravIntersect::IDC_TI_CLOSE);
    project.session().pump();
    EXPECT_NE(frame->GetUIMode(), 8);
}

// The bar opens with the focus in From, ready for the point's tap: the map
// hands its taps to the bar and says what to tap, in every mode the bar
// opens in and however often it is opened.
TEST_F(TravIntersect, TheBarOpensAskingForTheFromPoint)
{
    project.app().OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    project.session().pump();
    NDCView* view = project.app().GetNDCView();
    ASSERT_NE(view, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "opened again");
        frame->SetUIMode(3);
        frame->SetCmdMenu();
        view->SetHudMessage(CString(), 0);
        CTravIntersect* bar = frame->ShowTravIntersect(1);
        ASSERT_NE(bar, nullptr);
        project.session().idle();
        EXPECT_EQ(::GetFocus(), bar->GetDlgItem(CTravIntersect::IDC_TI_POINT1)->m_hWnd);
        EXPECT_EQ(frame->GetPickRequester(), static_cast<Object*>(bar));
        EXPECT_EQ(view->GetHudMessage(), CString(CLoadStr(22508))) << "Tap the occupied point";
        // A point tapped on the map lands in From.
        CgPoint* point = project.store()->FindPoint(L"2");
        ASSERT_NE(point, nullptr);
        bar->InputCallback(kMapPickCode, static_cast<Object*>(point), 0, 0);
        EXPECT_EQ(project.session().window(bar).text(CTravIntersect::IDC_TI_POINT1), CString(L"2"));
        project.session().window(bar).click(CTravIntersect::IDC_TI_CLOSE);
        project.session().pump();
    }
}

// A From point the project does not hold is told once: tapping the map's
// buttons again with the same name standing in From brings no second box.
TEST_F(TravIntersect, AMissingFromPointIsToldOnceAcrossTheMapButtons)
{
    project.app().OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    project.session().pump();
    frame->SetUIMode(3);
    frame->SetCmdMenu();
    CTravIntersect* bar = frame->ShowTravIntersect(1);
    ASSERT_NE(bar, nullptr);
    project.session().idle();
    ASSERT_NE(frame->GetViewControlDlg(), nullptr);
    WindowDriver d = project.session().window(bar);
    WindowDriver map = project.session().window(frame->GetViewControlDlg());
    d.type(CTravIntersect::IDC_TI_POINT1, L"X9");
    int told = 0;
    project.session().on_message_box([&](const kv::msgbox::Request&) {
        ++told;
        return IDOK;
    });
    map.click(ID_VIEW_FIT);
    project.session().pump();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(d.text(CTravIntersect::IDC_TI_POINT1), CString(L"X9")) << "the name stays to be corrected";
    // Back in From and out again by the next map button: nothing new to tell.
    bar->GetDlgItem(CTravIntersect::IDC_TI_POINT1)->SetFocus();
    map.click(ID_VIEW_FIT);
    project.session().pump();
    EXPECT_EQ(told, 1);
    // Another name is told again.
    d.type(CTravIntersect::IDC_TI_POINT1, L"X10");
    project.session().on_message_box([&](const kv::msgbox::Request&) {
        ++told;
        return IDOK;
    });
    map.click(ID_VIEW_FIT);
    project.session().pump();
    EXPECT_EQ(told, 2);
}

// Tab, Enter and a tap on the next field read a field alike: each leg typed
// and left one of these ways is computed, the typed distance "1+005" read as
// the one sum it is and shown back in the job's format.
TEST_F(TravIntersect, TabEnterAndATapReadAFieldAlike)
{
    project.app().OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    project.session().pump();
    frame->SetUIMode(3);
    frame->SetCmdMenu();
    CTravIntersect* bar = frame->ShowTravIntersect(1);
    ASSERT_NE(bar, nullptr);
    project.session().idle();
    WindowDriver d = project.session().window(bar);
    enum class Leave { Tab, Enter, Tap };
    for (Leave leave : {Leave::Tab, Leave::Enter, Leave::Tap}) {
        SCOPED_TRACE(static_cast<int>(leave));
        bar->SetMode(CTravIntersect::ModeTraverse);
        project.session().pump();
        auto leaveField = [&](int next) {
            switch (leave) {
            case Leave::Tab: d.press(VK_TAB); break;
            case Leave::Enter: d.press(VK_RETURN); break;
            case Leave::Tap: d.click(next); break;
            }
            project.session().pump();
        };
        d.type(CTravIntersect::IDC_TI_POINT1, L"1");
        leaveField(CTravIntersect::IDC_TI_VALUE1);
        EXPECT_EQ(d.focus_id(), CTravIntersect::IDC_TI_VALUE1);
        d.type(L"90");
        leaveField(CTravIntersect::IDC_TI_VALUE2);
        EXPECT_EQ(d.focus_id(), CTravIntersect::IDC_TI_VALUE2);
        d.type(L"1+005");
        leaveField(CTravIntersect::IDC_TI_POINT1);
        ASSERT_EQ(bar->IsComputed(), 1);
        EXPECT_NEAR(bar->GetNewPoint().northing, 0.0, kTol);
        EXPECT_NEAR(bar->GetNewPoint().easting, 6.0, kTol);
        EXPECT_EQ(d.text(CTravIntersect::IDC_TI_VALUE2), kv::cogo::Distance(6.0));
    }
    d.click(CTravIntersect::IDC_TI_CLOSE);
    project.session().pump();
}
