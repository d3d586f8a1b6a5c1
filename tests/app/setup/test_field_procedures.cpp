// The setup manager's procedures on an oriented station against the fake
// robotic instrument: turning to the backsight (the turn sent, the mode
// reached), starting multiple sets from the current setup, and moving the
// instrument when the reconnection is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../core/ExchangeProject.h"
#include "ScanAppTest.h"
#include "app/mapview/NDCView.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MapToolbar.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/DlgBacksightMethod.h"
#include "app/tsui/FieldCheckDlgs.h"
#include "app/tsui/MultiSetDlg.h"
#include "app/tsui/OrientateSetupDlg.h"
#include "model/CgPoint.h"
#include "app/tsui/T2DialogBar.h"

using kv::ui::test::WindowDriver;

namespace {

struct FieldProcedures : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(T2::FindModel(CScanDriver::kScanModelCode)) << "the driver's model table has no robotic model";
        ASSERT_TRUE(project.opened);
        a().SetInstType(2);
        ASSERT_TRUE(t2().SelectModel(CScanDriver::kScanModelCode, 1));
        PortSettings port = t2().GetPortSettings(0);
        port.m_port = scanner.ComPort();
        t2().SetPortSettings(port, 0);
        t2().SetLinkEnvironment(&links);
        kvtest::UseReplyTimes(t2(), scanner);
        ASSERT_NE(t2().Connect(nullptr), 0) << t2().GetConnectError().ToUtf8();
        auto* frame = dynamic_cast<CMainFrame*>(a().m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        bar = frame->GetT2DialogBar();
        ASSERT_NE(bar, nullptr);
        for (int call : {9027, 9029, 9037, 9013, 18005, 18006, 18007, 9030, 9028})
            scanner.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        ASSERT_EQ(project.store_point(L"1", 2000.0, 1000.0, 50.0), 1);
        ASSERT_EQ(project.store_point(L"2", 2100.0, 1100.0, 51.0), 1);
        scanner.ClearRequests();
    }
    void TearDown() override
    {
        if (project.opened)
            t2().Disconnect(0);
    }
    CKestrovaApp& a() { return project.app(); }
    T2& t2() { return *a().GetT2(); }
    kv::ui::test::Session& session() { return project.session(); }
    CString Hud() { return a().GetNDCView() ? a().GetNDCView()->GetHudMessage() : CString(); }
    CSetupManager* setup() { return a().GetSetupManager(); }
    // Every turn request sent, in radians, is to the horizontal and
    // vertical angle given; at least one was sent.
    void ExpectTurnedTo(double hzRad, double vRad)
    {
        bool turned = false;
        for (const std::string& r : scanner.Requests()) {
            if (r.rfind("%R1Q,9027,9027:", 0) != 0)
                continue;
            double hz = 0, v = 0;
            ASSERT_EQ(std::sscanf(r.c_str() + 15, "%lf,%lf", &hz, &v), 2) << r;
            EXPECT_NEAR(hz, hzRad, 1e-6);
            EXPECT_NEAR(v, vRad, 1e-6);
            turned = true;
        }
        EXPECT_TRUE(turned) << "no turn was sent";
    }
    void Orient()
    {
        COrientate& o = *setup()->GetOrientate();
        o.Clear();
        o.SetStationPointId(L"1");
        o.SetBacksightPointId(L"2");
        o.instrumentHeight = 1.5;
        o.backsightShot.hz = 30.0;
        o.backsightShot.zenith = 89.5;
        o.backsightShot.slopeDist = 141.42;
        o.backsightShot.targetHt = 1.5;
        o.stationSet = o.heightSet = o.backsightObserved = 1;
        ASSERT_EQ(t2().IsStationOriented(), 1);
    }
    long Count(const std::string& prefix)
    {
        const std::vector<std::string> sent = scanner.Requests();
        return std::count_if(sent.begin(), sent.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    kvtest::TesselInstrument scanner;  // before the project: the port outlives the link
    kvtest::QuickLinkEnvironment links;
    kvtest::ExchangeProject project;
    CT2DialogBar* bar = nullptr;
};

TEST_F(FieldProcedures, TurningWithoutAnOrientedStationOnlyTells)
{
    setup()->GetOrientate()->Clear();
    const int before = bar->GetCurrentMode();
    bool told = false;
    session().on<CPrompt>([&](WindowDriver& d) {
        told = d.text(IDC_PROMPT_MESSAGE).Find(L"not oriented") != -1;
        d.click(IDCANCEL);
    });
    EXPECT_EQ(setup()->TurnToBacksight(), 0);
    EXPECT_TRUE(told);
    EXPECT_EQ(bar->GetCurrentMode(), before);
    EXPECT_EQ(Count("%R1Q,9027,"), 0);
}

TEST_F(FieldProcedures, TurningToTheBacksightSendsTheTurnAndEntersModeTwentyTwo)
{
    Orient();
    int asked = 0;
    session().on<CPrompt>([&](WindowDriver& d) {
        ++asked;
        d.click(IDOK);
    });
    setup()->TurnToBacksight();
    EXPECT_EQ(asked, 1);
    // The backsight reading in radians: 30 degrees and 89.5 degrees.
    ExpectTurnedTo(30.0 * M_PI / 180.0, 89.5 * M_PI / 180.0);
    // Turned, then the lock-only search and the settings put back.
    EXPECT_GT(Count("%R1Q,9037,") + Count("%R1Q,9029,") + Count("%R1Q,9013,"), 0);
    EXPECT_EQ(bar->GetCurrentMode(), 22);
    EXPECT_FALSE(Hud().IsEmpty());
    // Measuring in mode 22 hands the observation to the check; closing it
    // brings the bar back to its default mode.
    session().on<CDlgCheckBs>([](WindowDriver& d) { d.click(IDOK); });
    Shot check = setup()->GetOrientate()->backsightShot;
    setup()->CheckBacksight(&check);
    EXPECT_NE(bar->GetCurrentMode(), 22);
    EXPECT_TRUE(Hud().IsEmpty());
}

TEST_F(FieldProcedures, MultipleSetsOnTheCurrentSetupOpenTheListNotTheSetup)
{
    Orient();
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
    int listShown = 0;
    session().on<CMultiSetListDlg>([&](WindowDriver& d) {
        ++listShown;
        d.click(IDCANCEL);
    });
    setup()->RunMultiSet(0);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    EXPECT_EQ(listShown, 1);
    CMultiSetListDlg* list = setup()->GetMultiSetListDialog();
    ASSERT_NE(list->GetBacksight(), nullptr);
    EXPECT_EQ(list->GetBacksight()->name, CString(L"2"));
    ASSERT_EQ(list->GetBacksight()->readings.size(), 1u);
    EXPECT_EQ(list->GetBacksight()->readings[0].reading.hz, 30.0);
    EXPECT_EQ(setup()->GetMultiSetOrientation()->backsightShot.hz, 30.0);
}

TEST_F(FieldProcedures, ARefusedReconnectionEndsWithoutASetup)
{
    Orient();
    // The instrument is gone once the surveyor has moved it: a port with
    // no device picked for the profile.
    PortSettings port = t2().GetPortSettings(0);
    port.SetPort(9);
    t2().SetPortSettings(port, 0);
    int retryAsked = 0;
    int confirmations = 0;
    auto answer = [&](WindowDriver& d) {
        if (d.text(IDC_PROMPT_MESSAGE).Find(L"does not answer") != -1) {
            ++retryAsked;
            d.click(IDCANCEL);
            return;
        }
        ++confirmations;
        d.click(IDOK);
    };
    for (int i = 0; i < 3; ++i)
        session().on<CPrompt>(answer);
    Pnt next(1050.0, 2050.0, 50.5);
    next.SetIdTxt(L"2");
    setup()->MoveInstrument(2, &next);
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(retryAsked, 1);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
}

TEST_F(FieldProcedures, MovingTheInstrumentReconnectsAndSetsUpWithTheOldStationAsBacksight)
{
    Orient();
    // Mode 24 from the bar: confirmed, the bar measures the new station.
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
    bar->OnMeasurementMode(24);
    EXPECT_EQ(bar->GetCurrentMode(), 24);
    EXPECT_FALSE(Hud().IsEmpty());
    // Its option menu's second item leaves the mode.
    bar->RunOptionItem(24, 1);
    EXPECT_NE(bar->GetCurrentMode(), 24);
    EXPECT_TRUE(Hud().IsEmpty());

    // The new station stored: three confirmations around one reconnection,
    // then the setup on the new station backsighting the old one.
    int confirmations = 0;
    for (int i = 0; i < 3; ++i)
        session().on<CPrompt>([&](WindowDriver& d) {
            ++confirmations;
            d.click(IDOK);
        });
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    Pnt next(1100.0, 2100.0, 51.0);
    next.SetIdTxt(L"2");
    setup()->MoveInstrument(2, &next);
    EXPECT_EQ(confirmations, 3);
    EXPECT_EQ(t2().IsConnected(), 1);
    COrientateSetupDlg* dialog = setup()->GetSetupDialog();
    ASSERT_NE(dialog, nullptr);
    SetupSummary summary;
    dialog->GetSummary(summary);
    ASSERT_NE(summary.setupOrientation.stationPoint, nullptr);
    ASSERT_NE(summary.setupOrientation.backsightPoint, nullptr);
    EXPECT_EQ(summary.setupOrientation.stationPoint->getName(), CString(L"2"));
    EXPECT_EQ(summary.setupOrientation.backsightPoint->getName(), CString(L"1"));
    setup()->RunBacksightSetup(3);
    session().pump();
}

TEST_F(FieldProcedures, ObservingFromTheListTurnsToTheFaceWithFewerReadings)
{
    Orient();
    CMultiSetListDlg* list = setup()->GetMultiSetListDialog();
    list->StartSeries(L"2");
    list->NewPoint(L"100");
    list->AddObservation(L"100", [] {
        Shot s;
        s.hz = 40.0;
        s.zenith = 85.0;
        s.slopeDist = 30.0;
        s.targetHt = 1.5;
        return s;
    }());
    list->SetCurrentPoint(list->FindPoint(L"100"));
    session().on<CMultiSetListDlg>([](WindowDriver& d) {
        d.click(CMultiSetListDlg::IDC_TURN_TO);
        d.click(IDOK);
    });
    ASSERT_EQ(list->DoModal(), IDOK);
    // One face-left reading: the instrument goes to face right.
    ExpectTurnedTo(220.0 * M_PI / 180.0, 275.0 * M_PI / 180.0);
}

TEST_F(FieldProcedures, TheStationIsRefusedAsCheckPointAndACancelledBenchmarkPickKeepsThePoint)
{
    Orient();
    CgPoint* station = project.store()->FindPoint(L"1");
    CgPoint* backsight = project.store()->FindPoint(L"2");
    bool refused = false;
    session().on<CPrompt>([&](WindowDriver& d) {
        refused = true;
        d.click(IDCANCEL);
    });
    setup()->OnCheckPointPicked(2382, station);
    EXPECT_TRUE(refused);
    EXPECT_EQ(setup()->IsCheckPointPicked(), nullptr);
    setup()->OnCheckPointPicked(2382, backsight);
    ASSERT_NE(setup()->IsCheckPointPicked(), nullptr);
    EXPECT_EQ(setup()->IsCheckPointPicked()->GetIdTxt(), CString(L"2"));
    EXPECT_EQ(bar->GetCurrentMode(), 23);
    setup()->ClearCheckPoint();
    EXPECT_EQ(setup()->IsCheckPointPicked(), nullptr);

    // The benchmark: a picked point comes into the dialog; a cancelled pick
    // after it leaves that point.
    setup()->StartBenchmark();
    EXPECT_EQ(bar->GetCurrentMode(), 21);
    CString shownPoint;
    session().on<CDlgShootBm>([&](WindowDriver& d) {
        shownPoint = d.text(CDlgShootBm::IDC_POINT);
        d.click(IDCANCEL);
    });
    setup()->OnBenchmarkPicked(2382, backsight);
    EXPECT_EQ(shownPoint, CString(L"2"));
    session().on<CDlgShootBm>([&](WindowDriver& d) {
        shownPoint = d.text(CDlgShootBm::IDC_POINT);
        d.click(IDCANCEL);
    });
    setup()->OnBenchmarkPicked(0, nullptr);
    EXPECT_EQ(shownPoint, CString(L"2"));
    EXPECT_EQ(setup()->GetWorkPoint()->GetIdTxt(), CString(L"2"));
}

TEST_F(FieldProcedures, MultipleSetsOnANewSetupHandOverFromTheSetupDialog)
{
    Orient();
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });  // not the current setup
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    setup()->RunMultiSet(0);
    COrientateSetupDlg* dialog = setup()->GetSetupDialog();
    ASSERT_NE(dialog, nullptr);
    int listShown = 0;
    session().on<CMultiSetListDlg>([&](WindowDriver& d) {
        ++listShown;
        d.click(IDCANCEL);
    });
    dialog->OnOK();
    session().pump();
    EXPECT_EQ(listShown, 1);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    const COrientate* frozen = setup()->GetMultiSetOrientation();
    ASSERT_NE(frozen->stationPoint, nullptr);
    EXPECT_EQ(frozen->stationPoint->getName(), CString(L"1"));
    CMultiSetListDlg* list = setup()->GetMultiSetListDialog();
    ASSERT_NE(list->GetBacksight(), nullptr);
    EXPECT_EQ(list->GetBacksight()->name, CString(L"2"));
    EXPECT_TRUE(list->GetBacksight()->readings.empty());
}

}  // namespace

// The map tool bar turns the oriented robot to the position tapped: the
// direction from the station, put on the circle by the backsight, and the
// zenith from the instrument to the target height over the position.
TEST_F(FieldProcedures, MapToolBarTurnsTheRobotToTheTappedPosition)
{
    auto* frame = dynamic_cast<CMainFrame*>(a().m_pMainWnd);
    CMapToolbar* mapBar = frame->GetMapToolbar();
    ASSERT_NE(mapBar, nullptr);
    Pnt position;
    position.InitPnt();
    position.SetCoords(1100.0, 2000.0, 60.0);  // 100 east of the station, 10 above it
    frame->ShowMapToolbar(1, &position);
    session().idle();
    WindowDriver d = session().window(mapBar);
    EXPECT_FALSE(d.is_enabled(IDC_MAPTB_TURN)) << "not oriented yet";

    Orient();
    COrientate& o = *setup()->GetOrientate();
    o.backsightAzimuth = 45.0;  // station 1 to backsight 2
    for (int kind : {1, 2, 4})
        t2().SetTargetHeight(1.5, kind);
    scanner.ClearRequests();
    session().idle();
    ASSERT_TRUE(d.is_enabled(IDC_MAPTB_TURN));
    d.click(IDC_MAPTB_TURN);
    // Azimuth 90 less 45 plus the backsight reading of 30; 10 up over 100.
    ExpectTurnedTo(75.0 * M_PI / 180.0, M_PI / 2.0 - std::atan(0.1));
    frame->ShowMapToolbar(0, nullptr);
    session().idle();
}

// The same turn in the job's frame: the circle reading from the grid
// azimuth of the backsight (held as 225 in a job of south azimuths), and the
// zenith and distance whose reduction in the job (curvature and refraction
// 1.86 / 0.86 on R 6 370 000 m, the ground distance the grid one over the
// scale factor) reaches the position 800 m off, as staking aims.
TEST_F(FieldProcedures, MapToolBarTurnsInTheJobsFrame)
{
    auto* frame = dynamic_cast<CMainFrame*>(a().m_pMainWnd);
    CMapToolbar* mapBar = frame->GetMapToolbar();
    ASSERT_NE(mapBar, nullptr);
    const struct {
        const char* what;
        int reference;
        double scale;
        int curvature;
    } cases[] = {
        {"south azimuths, scale 0.9996, curvature", 1, 0.9996, 1},
        {"north azimuths, scale 1.000037, curvature", 0, 1.000037, 1},
        {"bearings, no curvature", 2, 1.0, 0},
    };
    CSurveyUtility* u = a().GetSurveyUtility();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        u->SetDirection(0, c.reference);
        u->SetScaleFactor(0, c.scale);
        u->SetCorrection(0, c.curvature);
        Pnt position;
        position.InitPnt();
        position.SetCoords(1000.0 + 640.0, 2000.0 - 480.0, 50.0 + 31.7);
        frame->ShowMapToolbar(1, &position);
        Orient();
        // The backsight point lies at grid 45 from the station; the
        // orientation holds that as the job shows it.
        COrientate& o = *setup()->GetOrientate();
        o.ComputeAzimuth();
        EXPECT_NEAR(o.backsightAzimuth, c.reference == 1 ? 225.0 : 45.0, 1e-9);
        for (int kind : {1, 2, 4})
            t2().SetTargetHeight(1.5, kind);
        scanner.ClearRequests();
        session().idle();
        WindowDriver d = session().window(mapBar);
        ASSERT_TRUE(d.is_enabled(IDC_MAPTB_TURN));
        d.click(IDC_MAPTB_TURN);

        const double azimuth = std::atan2(640.0, -480.0) * 180.0 / M_PI;
        const double reading = std::fmod(30.0 + azimuth - 45.0 + 720.0, 360.0);
        // Newton's method on the reduction for the zenith that reaches
        // h = 800 / k on the ground and 31.7 up.
        const double h = 800.0 / c.scale, v = 31.7, R = 6370000.0, f = c.curvature ? 1.0 / (2.0 * R) : 0.0;
        auto reduce = [&](double s, double z, double* rh, double* rv) {
            *rh = s * std::sin(z) - 1.86 * f * s * s * std::sin(z) * std::cos(z);
            *rv = s * std::cos(z) + 0.86 * f * s * s * std::sin(z) * std::sin(z);
        };
        double s = std::hypot(h, v), z = std::atan2(h, v);
        for (int i = 0; i < 30; ++i) {
            double h0, v0, hs, vs, hz, vz;
            reduce(s, z, &h0, &v0);
            reduce(s + 1e-4, z, &hs, &vs);
            reduce(s, z + 1e-8, &hz, &vz);
            const double a11 = (hs - h0) / 1e-4, a21 = (vs - v0) / 1e-4, a12 = (hz - h0) / 1e-8, a22 = (vz - v0) / 1e-8;
            const double det = a11 * a22 - a12 * a21, dh = h - h0, dv = v - v0;
            s += (dh * a22 - dv * a12) / det;
            z += (a11 * dv - a21 * dh) / det;
        }
        ExpectTurnedTo(reading * M_PI / 180.0, z);
        frame->ShowMapToolbar(0, nullptr);
        session().idle();
    }
    u->SetDirection(0, 0);
    u->SetScaleFactor(0, 1.0);
    u->SetCorrection(0, 0);
}
