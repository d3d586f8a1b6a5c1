// Station setup on a known point with the manual total station: the checks
// against the stored points computed round trip, the reciprocal shot of a
// traverse leg, and the sequence from measurement mode 18 through the
// method, setup and result dialogs to the raw-data log, with one backsight
// and with several; a picture of every dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../../support/RefusedEntry.h"
#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "../core/FakePort.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "app/staking/StkPntDlg.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DlgBacksightMethod.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/DlgMultiBacksight.h"
#include "app/tsui/OrientateResultDlg.h"
#include "app/tsui/OrientateSetupDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/tscalc.h"
#include "draw/Canvas.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// Marks a value that was not measured or could not be computed. The tests feed it in as a slope
// distance or an elevation and expect the same number back from checks that had nothing to work
// with.
constexpr double kUnset = -99999999.0;
constexpr double kRad = M_PI / 180.0;

// The observation from a station (e, n, z, HI) to a point (e, n, z) with
// target height ht, read on a circle turned so that reading = azimuth - offset.
Shot Observe(double e1, double n1, double z1, double hi, double e2, double n2, double z2, double ht, double offset)
{
    // h is the horizontal distance from the coordinates and v the rise from the instrument's axis
    // to the target, so both heights count: 52 + 1.70 - (50 + 1.55) = 2.15 for the first shot
    // below.
    const double h = std::hypot(e2 - e1, n2 - n1);
    const double v = z2 + ht - (z1 + hi);
    // Easting goes first into atan2, which gives an azimuth clockwise from north: 100 east and 100
    // north is 45 degrees. West of north comes out negative and is turned into 0 to 360 below.
    double az = std::atan2(e2 - e1, n2 - n1) / kRad;
    if (az < 0)
        az += 360.0;
    Shot s;
    // The 720 keeps the argument of fmod positive, since fmod keeps the sign of its argument. With
    // azimuth 45 and offset 123.4567 the reading is 641.5433 - 360 = 281.5433.
    s.hz = std::fmod(az - offset + 720.0, 360.0);
    // With h over v the angle counts from the vertical: 90 is level, less is uphill, and a
    // negative v gives more than 90. For h 141.4214 and v 2.15 it is about 89.129.
    s.zenith = std::atan2(h, v) / kRad;
    s.slopeDist = std::hypot(h, v);
    s.targetHt = ht;
    return s;
}

// Opens a project with points 1 and 2 and offers the steps the tests are built from. Handlers for
// modal dialogs are queued before the call that opens them; the setup dialogs that stay open are
// driven directly through session().window(). Expected values come from Observe, independently of
// the code under test.
class StationSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_unique<kvtest::ExchangeProject>();
        ASSERT_TRUE(project->opened);
        ASSERT_NE(frame(), nullptr);
        // A static call, so the values are held outside any one dialog and could carry over from
        // an earlier test if they were not reset.
        CDlgManualShot::SetLastValues(0.0, 0.0, 0.0);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
        // store_point takes northing before easting, while Observe takes easting first. Point 2
        // lies 100 north and 100 east of point 1, hence the azimuth 45 and the distance 141.4214
        // that run through the tests.
        ASSERT_EQ(project->store_point(L"1", 2000.0, 1000.0, 50.0), 1);
        ASSERT_EQ(project->store_point(L"2", 2100.0, 1100.0, 52.0), 1);
    }
    // The test framework runs this even when SetUp stopped early, hence the check for a project.
    // The instrument is reached through the project's application, so it has to be disconnected
    // before the project is dropped.
    void TearDown() override
    {
        if (project)
            app().GetT2()->Disconnect(0);
        surfaces.reset();
        project.reset();
        kv::draw::release_font_caches();
    }
    CKestrovaApp& app() { return project->app(); }
    kv::ui::test::Session& session() { return project->session(); }
    // The cast gives null when the main window is missing or of another class; SetUp asserts on
    // that, so the tests can use the frame unchecked.
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(app().m_pMainWnd); }
    CT2DialogBar* bar() { return frame()->GetT2DialogBar(); }
    CSetupManager* setup() { return app().GetSetupManager(); }
    T2& t2() { return *app().GetT2(); }
    // Looks the name up in the store at each call and gives null for a name that is not there.
    // Many tests compare the returned pointers, so they check for the very same stored point and
    // not merely an equal one.
    CgPoint* Point(const wchar_t* name) { return project->store()->FindPoint(name); }
    // Reads the log from disk at each call; a string taken earlier does not show records written
    // since.
    std::string Raw() { return kvtest::read_bytes(project->dir / "Site.raw"); }

    // Puts the fake port in place before connecting, so the connection runs over it. A failed
    // ASSERT in here leaves this helper but not the test that called it, which then goes on
    // unconnected with the failure recorded.
    void Connect()
    {
        app().SetInstType(3);
        ASSERT_TRUE(t2().SelectModel(kvtest::kModelManual, 1));
        kvtest::use_fake_port(app(), port);
        ASSERT_EQ(t2().Connect(nullptr), 1);
        // As the instrument dialog does after connecting: the bar's buttons
        // and start mode for the connected instrument.
        bar()->OnInstrumentChanged();
        session().pump();
    }
    // Waiting messages are handled first so that pending painting is in the picture. The name
    // serves both as the reference file's name and as the message when nothing could be captured.
    void Look(WindowDriver& d, const char* name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // Degrees as the job's angle unit is typed: D.MMSSssss.
    static CString Dms(double degrees)
    {
        // Counts whole ten-thousandths of a second and rounds once, before splitting, so seconds
        // cannot come out as 60. 45.5125 degrees is 1638450000 of them: 45 degrees, 30 minutes and
        // 450000 left, typed as 45.30450000. Negative angles are not catered for; Observe yields
        // none.
        const long long tenths = std::llround(degrees * 3600.0 * 10000.0);
        const long long d = tenths / 36000000, m = tenths / 600000 % 60, s = tenths % 600000;
        CString text;
        text.Format(L"%lld.%02lld%06lld", d, m, s);
        return text;
    }
    // The next typed observation.
    void Type(const Shot& s)
    {
        // The handler runs later, when a measurement opens the dialog, so the shot is captured by
        // value. It types no target height, which is why shots meant for this path are mostly
        // computed with 0.0.
        session().on<CDlgManualShot>([s](WindowDriver& d) {
            CString hz = Dms(s.hz), zenith = Dms(s.zenith), slope;
            slope.Format(L"%.4f", s.slopeDist);
            d.type(CDlgManualShot::IDC_HZ, hz);
            d.type(CDlgManualShot::IDC_ZENITH, zenith);
            // The slope entry can be disabled, as for angles without distance, and is then left
            // alone.
            if (d.is_enabled(CDlgManualShot::IDC_SLOPE))
                d.type(CDlgManualShot::IDC_SLOPE, slope);
            d.click(IDOK);
        });
    }
    // A summary on station 1 with backsight 2, HI 1.55 and the observation.
    SetupSummary Summary(const Shot& obs)
    {
        // Fills the record directly, without an azimuth: whatever azimuth a test reads afterwards
        // was computed by the code under test.
        SetupSummary s;
        s.setupOrientation.stationPoint = Point(L"1");
        s.setupOrientation.backsightPoint = Point(L"2");
        s.setupOrientation.instrumentHeight = 1.55;
        s.setupOrientation.backsightShot = obs;
        // Setting the points and the height is not enough; IsReady also goes by these flags.
        s.setupOrientation.stationSet = s.setupOrientation.heightSet = s.setupOrientation.backsightObserved = 1;
        return s;
    }

    std::unique_ptr<kvtest::ExchangeProject> project;
    // A plain member, so the port is still there while TearDown disconnects the instrument and
    // drops the project.
    kvtest::FakePort port;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

TEST_F(StationSetup, ChecksAgreeWithTheStoredPointsRoundTrip)
{
    const Shot exact = Observe(1000, 2000, 50, 1.55, 1100, 2100, 52, 1.70, 123.4567);
    {
        SetupSummary s = Summary(exact);
        // Summary sets no azimuth, so the 45 degrees checked next were worked out from the two
        // points by IsReady(1) itself.
        ASSERT_EQ(s.setupOrientation.IsReady(1), 1);
        EXPECT_NEAR(s.setupOrientation.backsightAzimuth, 45.0, 1e-9);
        setup()->ComputeCheckValues(&s);
        EXPECT_NEAR(s.computedDistance, 141.4214, 1e-4);
        EXPECT_NEAR(s.distanceDifference, 0.0, 1e-6);
        // Station 50 plus instrument height 1.55 plus the rise 2.15 less the target height 1.70
        // gives back the stored 52.
        EXPECT_NEAR(s.measuredElevation, 52.0, 1e-6);
        EXPECT_NEAR(s.elevationDifference, 0.0, 1e-6);
        EXPECT_EQ(s.backsightIsPreviousStation, 0);
    }
    {
        // A slope distance 10 mm long: the horizontal part of it.
        Shot longer = exact;
        longer.slopeDist += 0.010;
        SetupSummary s = Summary(longer);
        setup()->ComputeCheckValues(&s);
        // At a zenith angle near 89.129 the horizontal part is about 0.0099988. It differs from
        // the full 0.010 by some 1.2e-6, just more than the tolerance, so a check that compared
        // slope distances would fail here.
        EXPECT_NEAR(s.distanceDifference, 0.010 * std::sin(exact.zenith * kRad), 1e-6);
    }
    {
        // Angles only: the same height from the coordinate distance.
        Shot angles = exact;
        angles.slopeDist = kUnset;
        SetupSummary s = Summary(angles);
        setup()->ComputeCheckValues(&s);
        // The distance in the summary comes from the observation, so without a slope distance it
        // stays unset and so does its difference.
        EXPECT_EQ(s.computedDistance, kUnset);
        EXPECT_EQ(s.distanceDifference, kUnset);
        EXPECT_NEAR(s.elevationDifference, 0.0, 1e-6);
        // The zenith angle and the coordinate distance still give the rise 2.15, and 2.15 + 1.55 -
        // 1.70 is the height difference of 2.0.
        EXPECT_NEAR(s.measuredHeightDifference, 2.0, 1e-6);
    }
    {
        // A backsight without elevation gives no height check at all.
        ASSERT_EQ(project->store_point(L"3", 2100.0, 1100.0, kUnset), 1);
        // Point 3 lies exactly where point 2 does, so the same shot fits it in plan and the
        // distance check still comes to zero.
        SetupSummary s = Summary(exact);
        s.setupOrientation.backsightPoint = Point(L"3");
        setup()->ComputeCheckValues(&s);
        EXPECT_NEAR(s.distanceDifference, 0.0, 1e-6);
        EXPECT_EQ(s.elevationDifference, kUnset);
    }
    // Copies are independent records sharing the points.
    SetupSummary a = Summary(exact);
    SetupSummary b = a;
    b.computedDistance = 5.0;
    // The value of a was never computed, so it must still be the unset default after b was
    // changed. The point pointers are copied as they are and go on naming the same stored points.
    EXPECT_EQ(a.computedDistance, kUnset);
    EXPECT_EQ(b.setupOrientation.stationPoint, a.setupOrientation.stationPoint);
}

TEST_F(StationSetup, ReciprocalShotIsTheObservationOfThePreviousStation)
{
    // Traverse A (1) -> B: at B, sighting A, the reciprocal shot must be the
    // observation A made of B, whichever way the leg slopes.
    for (double zB : {52.0, 47.0}) {
        // The second pass stores B again under the same name and moves it from 52 to 47. The leg
        // then runs downhill: 47 + 1.80 - 51.50 is -2.70, against +2.30 in the first pass.
        ASSERT_EQ(project->store_point(L"B", 2100.0, 1100.0, zB), 1);
        // Four different heights, so that mixing up two of them changes the result.
        const double hiA = 1.50, htB = 1.80, hiB = 1.60, htA = 1.70;
        const Shot ab = Observe(1000, 2000, 50, hiA, 1100, 2100, zB, htB, 10.0);
        // The manager's record of the last traverse shot: pnt4 is the station it was made from,
        // pnt5 the point it was made to, shot2 the shot and work1 the instrument height.
        // ComputeCheckValues compares these with the new station and backsight to recognise the
        // leg.
        TravStat& trav = setup()->GetStatus()->trav;
        trav.pnt4.SetIdTxt(L"1");
        trav.pnt5.SetIdTxt(L"B");
        trav.shot2 = ab;
        trav.work1 = hiA;
        SetupSummary s;
        s.setupOrientation.stationPoint = Point(L"B");
        s.setupOrientation.backsightPoint = Point(L"1");
        s.setupOrientation.instrumentHeight = hiB;
        // The circle at B is turned by 77 and the one at A was turned by 10. The reciprocal
        // reading must be in A's circle, 45 - 10 = 35, and not follow B's own reading of 225 - 77
        // = 148.
        s.setupOrientation.backsightShot = Observe(1100, 2100, zB, hiB, 1000, 2000, 50, htA, 77.0);
        setup()->ComputeCheckValues(&s);
        EXPECT_EQ(s.backsightIsPreviousStation, 1);
        EXPECT_NEAR(s.reciprocalShot.hz, ab.hz, 1e-6);
        EXPECT_NEAR(s.reciprocalShot.zenith, ab.zenith, 1e-6) << zB;
        EXPECT_NEAR(s.reciprocalShot.slopeDist, ab.slopeDist, 1e-6);
        EXPECT_NEAR(s.reciprocalShot.targetHt, htB, 1e-12);
        // The downhill leg is the telling one: a plain arctangent of 141.42 over -2.70 would give
        // about -88.9 where the zenith angle is 91.1.
        EXPECT_GT(s.reciprocalShot.zenith, 0.0);
        EXPECT_LT(s.reciprocalShot.zenith, 180.0);
    }
    // Clears the recorded leg, so that a later setup on the manager does not take point 1 for the
    // previous station.
    setup()->GetStatus()->trav.InitTravStat();
}

TEST_F(StationSetup, OneBacksightFromModeEighteenAppliesAndWritesTheSetup)
{
    Connect();
    // The mode the bar must go back to once the setup is accepted, checked near the end.
    setup()->SetDefaultMeasureMode(2);
    const Shot bs = Observe(1000, 2000, 50, 1.55, 1100, 2100, 52, 0.0, 123.4567);
    session().on<CDlgBacksightMethod>([this](WindowDriver& d) {
        EXPECT_TRUE(d.is_checked(CDlgBacksightMethod::IDC_SINGLE));
        EXPECT_FALSE(d.is_visible(CDlgBacksightMethod::IDC_MULTI_DISTANCE));
        Look(d, "tsui_backsight_method");
        d.click(IDOK);
    });
    bar()->OnMeasurementMode(18);
    // This dialog is modeless: the mode change has returned while it is still open, so it is
    // fetched from the manager and not handled in advance.
    COrientateSetupDlg* dlg = setup()->GetSetupDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_hWnd && dlg->IsWindowVisible());
    {
        WindowDriver d = session().window(dlg);
        d.type(COrientateSetupDlg::IDC_STATION, L"1");
        d.type(COrientateSetupDlg::IDC_BACKSIGHT, L"2");
        // Height entries take a sum; 1.5+0.05 has to arrive as 1.55 in the summary.
        d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.5+0.05");
        // Typing the station once more moves on from the height entry, so that its sum is taken in
        // before the distance is checked and the picture made.
        d.type(COrientateSetupDlg::IDC_STATION, L"1");
        EXPECT_NE(d.text(COrientateSetupDlg::IDC_DISTANCE).Find(L"141.42"), -1)
            << d.text(COrientateSetupDlg::IDC_DISTANCE).ToUtf8();
        Look(d, "tsui_station_setup");
        d.click(IDOK);
    }
    // OK closes the dialog but applies nothing yet. The bar stays in mode 18 waiting for the
    // backsight, and the height stands in the work summary until the result is accepted.
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    EXPECT_NEAR(setup()->GetWorkSummary()->setupOrientation.instrumentHeight, 1.55, 1e-9);

    Type(bs);
    // Queued after the typed shot because the result dialog follows the shot dialog within the
    // same OnMeasure. No traverse leg was recorded here, so the reciprocal choice must be
    // disabled.
    session().on<COrientateResultDlg>([this](WindowDriver& d) {
        EXPECT_NE(d.text(COrientateResultDlg::IDC_INVERSE).Find(L"141.42"), -1);
        EXPECT_FALSE(d.is_enabled(COrientateResultDlg::IDC_RECIPROCAL));
        Look(d, "tsui_backsight_result");
        d.click(IDOK);
    });
    bar()->OnMeasure();
    // None left means that both expected dialogs really came up; without this a skipped dialog
    // would go unnoticed.
    EXPECT_EQ(session().pending_handlers(), 0u);

    // The orientation in force, as opposed to the work summary: it is filled when the result is
    // accepted.
    COrientate* o = setup()->GetOrientate();
    EXPECT_EQ(o->stationPoint, Point(L"1"));
    EXPECT_EQ(o->backsightPoint, Point(L"2"));
    EXPECT_EQ(o->IsReady(1), 1);
    EXPECT_NEAR(o->backsightAzimuth, 45.0, 1e-9);
    EXPECT_NEAR(o->instrumentHeight, 1.55, 1e-9);
    EXPECT_EQ(t2().IsStationOriented(), 1);
    EXPECT_EQ(bar()->GetCurrentMode(), 2);

    const std::string raw = Raw();
    const auto note = raw.find("--Station setup\n");
    // This search and those after it begin at the note, so records written to the log earlier
    // cannot stand in for the ones of this setup.
    const auto ls = raw.find("LS,HI", note);
    const auto oc = raw.find("OC,OP1,", note);
    const auto bk = raw.find("BK,OP1,BP2,", note);
    const auto br = raw.find("BR,OP1,BP2,", note);
    const auto checks = raw.find("--Backsight to a known point", note);
    const auto inverse = raw.find("--Ground inverse distance ", note);
    ASSERT_NE(note, std::string::npos) << raw;
    EXPECT_TRUE(note < ls && ls < oc && oc < bk && bk < br && br < checks && checks < inverse) << raw;
    EXPECT_NE(raw.find("--Elevation residual "), std::string::npos) << raw;
}

// Stake Points on a station not set up offers the setup; once the setup is
// accepted the stake-out goes on with the point it was asked for, and a
// setup cancelled leaves staking alone.
// An instrument height that does not read is refused where it was typed,
// whether the field is left by a tap on another field or by Enter: told, the
// text and the focus stay (the dialog writing its fields leaves it), OK goes
// no further, and the corrected height is the one set.
TEST_F(StationSetup, AnInstrumentHeightThatDoesNotReadIsRefusedAndKept)
{
    Connect();
    setup()->SetDefaultMeasureMode(2);
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasurementMode(18);
    COrientateSetupDlg* dlg = setup()->GetSetupDialog();
    ASSERT_NE(dlg, nullptr);
    WindowDriver d = session().window(dlg);
    d.type(COrientateSetupDlg::IDC_STATION, L"1");
    d.type(COrientateSetupDlg::IDC_BACKSIGHT, L"2");
    // A valid height goes in first, so that a later refusal has a good value it could wrongly fall
    // back on.
    d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.55");
    d.type(COrientateSetupDlg::IDC_STATION, L"1");
    for (const bool byTap : {true, false}) {
        SCOPED_TRACE(byTap ? "a tap on the station" : "Enter");
        // Counted anew in each pass: one message for leaving the field and a second for OK.
        int told = 0;
        auto tell = [&](const kv::msgbox::Request&) {
            ++told;
            return IDOK;
        };
        // The text starts with a readable number, so a reader that stopped at the x would quietly
        // take 1.5.
        d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.5x");
        session().on_message_box(tell);
        if (byTap)
            d.click(COrientateSetupDlg::IDC_STATION);
        else
            d.press(VK_RETURN);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(d.focus_id(), COrientateSetupDlg::IDC_HEIGHT);
        EXPECT_EQ(d.text(COrientateSetupDlg::IDC_HEIGHT).ToUtf8(), "1.5x");
        // The first answer was used up by leaving the field; OK must bring up a message of its own
        // and needs another.
        session().on_message_box(tell);
        d.click(IDOK);
        EXPECT_EQ(told, 2) << "OK goes no further";
        ASSERT_EQ(setup()->GetSetupDialog(), dlg);
        EXPECT_EQ(d.text(COrientateSetupDlg::IDC_HEIGHT).ToUtf8(), "1.5x");
    }
    d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.62");
    // Pressed straight from the height entry, so OK itself has to read the corrected text. Getting
    // 1.62 also shows that the earlier 1.55 was not kept.
    d.click(IDOK);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    EXPECT_NEAR(setup()->GetWorkSummary()->setupOrientation.instrumentHeight, 1.62, 1e-9);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(StationSetup, StakingOfferedASetupAndGoesOnOnceItIsAccepted)
{
    Connect();
    ASSERT_EQ(project->store_point(L"3", 2050.0, 1040.0, 50.5), 1);
    StkManager* stk = app().GetStkManager();
    stk->m_showPointLayoutDlg = 1;
    // Queues the answers for one offered setup in the order the dialogs come: the prompt that
    // offers it, then the backsight method. It has to be called before each StakePoints.
    const auto offer = [this] {
        session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
        session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    };
    // Hands back the window driver, so the caller decides whether the filled dialog ends with OK
    // or Cancel.
    const auto fillSetup = [this] {
        WindowDriver d = session().window(setup()->GetSetupDialog());
        d.type(COrientateSetupDlg::IDC_STATION, L"1");
        d.type(COrientateSetupDlg::IDC_BACKSIGHT, L"2");
        d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.55");
        return d;
    };
    Pnt three;
    Point(L"3")->getPnt(three);

    // Cancelled: no stake-out, nothing waits for a later setup.
    offer();
    // Returns 0 because no staking starts within this call; the setup dialog is left open and the
    // call is over.
    EXPECT_EQ(stk->StakePoints(&three, 0), 0);
    ASSERT_NE(setup()->GetSetupDialog(), nullptr);
    fillSetup().click(IDCANCEL);
    // Passes whether the staking dialog was never made, has no window or is just hidden; what
    // counts is that it is not on the screen.
    EXPECT_FALSE(stk->GetPointDlg() && stk->GetPointDlg()->m_hWnd && stk->GetPointDlg()->IsWindowVisible());

    // Accepted: the stake points dialog opens on point 3.
    offer();
    EXPECT_EQ(stk->StakePoints(&three, 0), 0);
    fillSetup().click(IDOK);
    // With no circle offset the reading equals the azimuth, 45 degrees.
    Type(Observe(1000, 2000, 50, 1.55, 1100, 2100, 52, 0.0, 0.0));
    session().on<COrientateResultDlg>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    // Handles what accepting the result left in the message queue before looking for the staking
    // dialog.
    session().pump();
    EXPECT_EQ(t2().IsStationOriented(), 1);
    CStkPntDlg* points = stk->GetPointDlg();
    ASSERT_NE(points, nullptr);
    ASSERT_TRUE(points->m_hWnd && points->IsWindowVisible());
    EXPECT_EQ(session().window(points).text(CStkPntDlg::IDC_SP_ID), CString(L"3"));
    // The staking dialog is modeless and would otherwise still be showing when the test ends.
    points->ShowWindow(SW_HIDE);
}

TEST_F(StationSetup, ObserveAgainThenCancelKeepsThePreviousOrientation)
{
    Connect();
    COrientate* o = setup()->GetOrientate();
    // Starts without an orientation, so the null station pointer further down proves that neither
    // Redo nor Cancel applied anything.
    o->Clear();
    const Shot bs = Observe(1000, 2000, 50, 1.55, 1100, 2100, 52, 0.0, 0.0);
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    // The points are passed in and fill the dialog, so OK is enough without typing.
    setup()->RunBacksightSetup(0, nullptr, nullptr, Point(L"1"), Point(L"2"));
    ASSERT_NE(setup()->GetSetupDialog(), nullptr);
    session().pump();
    session().window(setup()->GetSetupDialog()).click(IDOK);
    EXPECT_EQ(bar()->GetCurrentMode(), 18);

    // Again: the backsight is announced anew.
    Type(bs);
    // Redo turns the shot down but not the setup: the mode stays 18 and a second shot can be taken
    // without going through the setup dialog again.
    session().on<COrientateResultDlg>([](WindowDriver& d) { d.click(COrientateResultDlg::IDC_REDO); });
    bar()->OnMeasure();
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    EXPECT_EQ(o->stationPoint, nullptr);

    Type(bs);
    session().on<COrientateResultDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(o->stationPoint, nullptr);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    EXPECT_EQ(t2().IsStationOriented(), 0);

    // Choosing another mode while the backsight is awaited abandons it.
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    setup()->RunBacksightSetup(0, nullptr, nullptr, Point(L"1"), Point(L"2"));
    session().pump();
    session().window(setup()->GetSetupDialog()).click(IDOK);
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    // No shot has been taken for this setup, so changing the mode must drop it without applying
    // it.
    bar()->OnMeasurementMode(2);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    EXPECT_EQ(t2().IsStationOriented(), 0);
}

TEST_F(StationSetup, SetupDialogRefusesTheSamePointTwiceAndAMissingStation)
{
    Connect();
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    setup()->GetOrientate()->Clear();
    setup()->RunBacksightSetup(0);
    ASSERT_NE(setup()->GetSetupDialog(), nullptr);
    session().pump();
    WindowDriver d = session().window(setup()->GetSetupDialog());
    CString said;
    // Keeps the message and declines. The same lambda is queued twice, and said then holds the
    // text of the latest prompt.
    auto answer = [&said](WindowDriver& p) {
        said = dynamic_cast<CPrompt*>(p.wnd())->GetMessage();
        p.click(IDCANCEL);
    };
    session().on<CPrompt>(answer);
    d.click(IDOK);  // neither point: they count as the same
    EXPECT_NE(said.Find(L"different"), -1) << said.ToUtf8();
    // With a backsight given the two points no longer count as the same, so the next OK gets as
    // far as the missing station. The test thus fixes the order of the two checks as well.
    d.type(COrientateSetupDlg::IDC_BACKSIGHT, L"2");
    d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.5");
    session().on<CPrompt>(answer);
    d.click(IDOK);
    EXPECT_NE(said.Find(L"station"), -1) << said.ToUtf8();
    ASSERT_TRUE(d.exists());
    d.click(IDCANCEL);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
}

// Opening the setup again while one is in force shows that setup: its
// station, its backsight and the instrument height it was applied with, not
// an empty height or the backsight target's height, in the job's unit as
// typed (metres and feet); also after the link was dropped and connected
// again.
TEST_F(StationSetup, OpeningTheSetupAgainShowsTheSetupInForce)
{
    CSurveyUtility& units = *app().GetSurveyUtility();
    const int unit = units.GetLengthUnit(0);
    // Puts the length unit back on leaving the test, also when an ASSERT returns in the middle of
    // a pass.
    struct Restore {
        CSurveyUtility& units;
        int unit;
        ~Restore() { units.SetLengthUnit(0, unit); }
    } restore{units, unit};
    const struct {
        int unit;             // the job's length unit
        double metresPerUnit;
        // 2 m divided by 0.3048 is 6.5617 ft, shown as 6.562.
        const wchar_t* targetHeight;  // the 2 m backsight target in it
    } jobs[] = {{1, 1.0, L"2.000"}, {2, 0.3048, L"6.562"}};
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.unit);
        Connect();
        units.SetLengthUnit(0, job.unit);
        setup()->GetOrientate()->Clear();
        t2().SetTargetHeight(2.0, 2);
        session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
        bar()->OnMeasurementMode(18);
        ASSERT_NE(setup()->GetSetupDialog(), nullptr);
        {
            WindowDriver d = session().window(setup()->GetSetupDialog());
            d.type(COrientateSetupDlg::IDC_STATION, L"1");
            d.type(COrientateSetupDlg::IDC_BACKSIGHT, L"2");
            d.type(COrientateSetupDlg::IDC_HEIGHT, L"5+0.085");
            d.type(COrientateSetupDlg::IDC_STATION, L"1");
            d.click(IDOK);
        }
        // All lengths here are in the job's unit, so in the feet job the 2 m target becomes 6.562
        // and the instrument height stays the typed 5.085.
        Type(Observe(1000, 2000, 50, 5.085, 1100, 2100, 52, 2.0 / job.metresPerUnit, 10.0));
        session().on<COrientateResultDlg>([](WindowDriver& d) { d.click(IDOK); });
        bar()->OnMeasure();
        ASSERT_EQ(t2().IsStationOriented(), 1);
        // In the feet job 5.085 must reach the instrument as 1.549908 m; in the metres job it
        // passes unchanged.
        EXPECT_NEAR(t2().GetTargetHeight(4), 5.085 * job.metresPerUnit, 1e-9) << "the instrument works in metres";

        // The first look follows the setup, the second follows a cancelled look, and the third
        // comes after the link was dropped and connected again.
        for (int again = 0; again < 3; ++again) {
            if (again == 2) {
                // The link dropped and connected again keeps the setup.
                t2().Disconnect(0);
                session().pump();
                Connect();
                ASSERT_EQ(t2().IsStationOriented(), 1);
            }
            session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
            bar()->OnMeasurementMode(18);
            ASSERT_NE(setup()->GetSetupDialog(), nullptr) << again;
            session().pump();
            WindowDriver d = session().window(setup()->GetSetupDialog());
            EXPECT_EQ(d.text(COrientateSetupDlg::IDC_STATION), L"1") << again;
            EXPECT_EQ(d.text(COrientateSetupDlg::IDC_BACKSIGHT), L"2") << again;
            EXPECT_TRUE(d.is_checked(COrientateSetupDlg::IDC_BY_POINT)) << again;
            EXPECT_NE(d.text(COrientateSetupDlg::IDC_HEIGHT).Find(L"5.085"), -1)
                << again << " " << d.text(COrientateSetupDlg::IDC_HEIGHT).ToUtf8();
            // The target height has its own field. Checking both fields shows that neither value
            // has slipped into the other's place.
            EXPECT_NE(d.text(COrientateSetupDlg::IDC_TARGET_HEIGHT).Find(job.targetHeight), -1)
                << again << " " << d.text(COrientateSetupDlg::IDC_TARGET_HEIGHT).ToUtf8();
            EXPECT_NE(d.text(COrientateSetupDlg::IDC_DISTANCE).Find(L"141.42"), -1) << again;
            d.click(IDCANCEL);
        }
        EXPECT_EQ(t2().IsStationOriented(), 1) << "looking at the setup does not undo it";
        EXPECT_EQ(session().pending_handlers(), 0u);
        // The next job connects afresh at the top of the loop, so the link is dropped here.
        t2().Disconnect(0);
        session().pump();
    }
}

// A backsight name the project does not hold stays in its entry with the
// focus on it; the surveyor is told and offered to key the point in. Declined,
// OK refuses to go on with it; accepted, the keyed point is stored and becomes
// the backsight.
TEST_F(StationSetup, ABacksightNotInTheProjectIsKeptAndCanBeKeyedIn)
{
    Connect();
    setup()->GetOrientate()->Clear();
    session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
    setup()->RunBacksightSetup(0, nullptr, nullptr, Point(L"1"), Point(L"2"));
    ASSERT_NE(setup()->GetSetupDialog(), nullptr);
    session().pump();
    WindowDriver d = session().window(setup()->GetSetupDialog());
    constexpr int entry = COrientateSetupDlg::IDC_BACKSIGHT;
    CString asked;
    session().on<CPrompt>([&asked](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    // Point 2 is already the backsight when the unknown name is typed, which makes it possible to
    // see whether the old point lingers behind the new text.
    d.type(entry, L"77");
    d.press(VK_TAB);
    EXPECT_NE(asked.Find(L"backsight"), -1) << asked.ToUtf8();
    EXPECT_NE(asked.Find(L"77"), -1) << asked.ToUtf8();
    EXPECT_EQ(d.text(entry), L"77") << "the typed name is not erased";
    EXPECT_EQ(d.focus_id(), entry);
    // The distance is emptied, not left at the 141.42 of point 2, because the typed name stands
    // for no point yet.
    EXPECT_EQ(d.text(COrientateSetupDlg::IDC_DISTANCE), L"");

    CString said;
    session().on<CPrompt>([&said](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    // OK asks once more about the unknown name, and declining again must leave the same dialog
    // open.
    d.click(IDOK);
    EXPECT_NE(said.Find(L"backsight"), -1) << said.ToUtf8();
    ASSERT_TRUE(d.exists()) << "OK does not go on with the backsight set before";
    EXPECT_EQ(setup()->GetSetupDialog()->m_hWnd, d.hwnd());

    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    // Runs after the prompt was accepted. The typed name is already in the point dialog, which
    // takes northing before easting; no elevation is given.
    session().on<CDlgEditPnts>([](WindowDriver& e) {
        EXPECT_EQ(e.text(CDlgEditPnts::IDC_EP_ID), L"77");
        e.type(CDlgEditPnts::IDC_EP_COORD0, L"2100");
        e.type(CDlgEditPnts::IDC_EP_COORD1, L"1100");
        e.click(IDOK);
    });
    // Typing the name afresh and leaving the entry brings the offer up again.
    d.type(entry, L"77");
    d.press(VK_TAB);
    EXPECT_EQ(session().pending_handlers(), 0u);
    ASSERT_NE(Point(L"77"), nullptr);
    EXPECT_EQ(d.text(entry), L"77");
    // Point 77 was keyed in at the position of point 2, so the distance is the same 141.42.
    EXPECT_NE(d.text(COrientateSetupDlg::IDC_DISTANCE).Find(L"141.42"), -1)
        << d.text(COrientateSetupDlg::IDC_DISTANCE).ToUtf8();
    EXPECT_NE(Raw().find("SP,PN77,"), std::string::npos) << Raw();
    d.click(IDOK);
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);
    EXPECT_EQ(setup()->GetWorkSummary()->setupOrientation.backsightPoint, Point(L"77"));
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    // Leaves mode 18, so that no backsight is awaited when the test ends.
    bar()->OnMeasurementMode(2);
}

TEST_F(StationSetup, SeveralBacksightsOrientByTheWeightedMean)
{
    Connect();
    // Point 3 lies 100 due south of the station, so its azimuth is 180; with the offset of 30 the
    // readings without error are 15 for point 2 and 150 for point 3.
    ASSERT_EQ(project->store_point(L"3", 1900.0, 1000.0, 49.0), 1);
    const double offset = 30.0;
    session().on<CDlgBacksightMethod>([](WindowDriver& d) {
        d.click(CDlgBacksightMethod::IDC_MULTI_ANGLES);
        d.click(IDOK);
    });
    setup()->RunBacksightSetup(0);
    CDlgMultiBacksight* multi = setup()->GetMultiBacksightDialog();
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(setup()->GetSetupDialog(), nullptr);
    for (const wchar_t* id : {L"2", L"3"}) {
        Pnt p;
        ASSERT_EQ(project->store()->ReadPoint(&p, id), 1);
        multi->AddPoint(p);
    }
    ASSERT_EQ(multi->GetPointCount(), 2);
    session().pump();
    WindowDriver d = session().window(multi);
    Look(d, "tsui_multi_backsight_list");
    // The instrument height reads whole, as the one-backsight setup reads
    // it: a unit with it is taken, a slip refused in its field with the
    // height in force kept, and nothing is measured from it.
    d.type(CDlgMultiBacksight::IDC_HEIGHT, L"4.9ft");
    d.press(VK_TAB);
    // The unit typed with the number wins over the job's own: 4.9 ft is held as 1.49352 m.
    EXPECT_NEAR(multi->GetInstrumentHeight(), 4.9 * 0.3048, 1e-12);
    d.type(CDlgMultiBacksight::IDC_STATION, L"1");
    const int mode = bar()->GetCurrentMode();
    // Each text must be refused as a whole, though several begin with a readable number. The last
    // one is well formed and simply too large. After each refusal the height must still be 1.49352
    // and the mode the one noted above.
    for (const wchar_t* typed : {L"1,55", L"4.9ft5", L"abc", L"1'55", L"5m5", L"100000000"})
        kvtest::ExpectRefusedEveryWay(session(), d, CDlgMultiBacksight::IDC_HEIGHT, typed,
                                      CDlgMultiBacksight::IDC_STATION, IDOK, [&] {
                                          EXPECT_NEAR(multi->GetInstrumentHeight(), 4.9 * 0.3048, 1e-12);
                                          EXPECT_EQ(bar()->GetCurrentMode(), mode);
                                      });
    d.type(CDlgMultiBacksight::IDC_HEIGHT, L"1.55");
    d.type(CDlgMultiBacksight::IDC_STATION, L"1");
    d.click(IDOK);
    EXPECT_EQ(bar()->GetCurrentMode(), 18);

    // Reading errors +0.002 at point 2 (141 m) and -0.001 at point 3 (100 m).
    Shot to2 = Observe(1000, 2000, 50, 1.55, 1100, 2100, 52, 0.0, offset);
    Shot to3 = Observe(1000, 2000, 50, 1.55, 1000, 1900, 49, 0.0, offset);
    to2.hz += 0.002;
    to3.hz -= 0.001;
    Type(to2);
    bar()->OnMeasure();
    // One of two points is observed, so the bar stays in mode 18 for the next; after the second
    // shot the dialog changes over to its results.
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    Type(to3);
    bar()->OnMeasure();
    ASSERT_EQ(multi->GetDisplayMode(), 1);
    const double d2 = std::hypot(100.0, 100.0), d3 = 100.0;
    // The offset is azimuth minus reading, so a reading 0.002 too large lowers it by 0.002.
    // Weighted by distance the mean is 30 + (-0.28284 + 0.1) / 241.4214 = 29.99924. An unweighted
    // mean would be 29.9995, well outside the tolerance.
    const double mean = offset + (-0.002 * d2 + 0.001 * d3) / (d2 + d3);
    EXPECT_NEAR(multi->GetMean(), mean, 1e-5);
    Look(d, "tsui_multi_backsight_result");

    // Point 3 observed again, now without error: only its shot is replaced.
    multi->GetGrid().SetSelectedRange(2, 0, 2, 6);
    // The selected row 2 belongs to point 3, the second one added. The bar goes back to mode 18
    // for a single shot and then returns to the results.
    d.click(CDlgMultiBacksight::IDC_REOBSERVE);
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    Type(Observe(1000, 2000, 50, 1.55, 1000, 1900, 49, 0.0, offset));
    bar()->OnMeasure();
    ASSERT_EQ(multi->GetDisplayMode(), 1);
    // Still two shots: the new one took the place of the old and was not added to it.
    ASSERT_EQ(multi->GetSets().shots.size(), 2u);
    // Point 3 now adds no error but keeps its weight, so the mean is 30 - 0.28284 / 241.4214 =
    // 29.99883.
    const double remeasured = offset + (-0.002 * d2) / (d2 + d3);
    EXPECT_NEAR(multi->GetMean(), remeasured, 1e-5);
    session().pump();

    // Accepting the list leads on to the same result dialog as a single backsight; the orientation
    // is applied from there.
    session().on<COrientateResultDlg>([](WindowDriver& r) { r.click(IDOK); });
    d.click(IDOK);
    EXPECT_EQ(session().pending_handlers(), 0u);
    COrientate* o = setup()->GetOrientate();
    EXPECT_EQ(o->stationPoint, Point(L"1"));
    // The first point added becomes the backsight. Its reading in the record is 45 - 29.99883 =
    // 15.00117, fitted to the mean, and not the 15.002 that was observed.
    EXPECT_EQ(o->backsightPoint, Point(L"2"));
    EXPECT_EQ(setup()->GetMultiBacksightDialog(), nullptr);
    // The oriented reading carries the mean correction: azimuth - reading.
    EXPECT_NEAR(45.0 - o->backsightShot.hz, remeasured, 1e-5);
    EXPECT_NEAR(o->instrumentHeight, 1.55, 1e-9);
}

TEST_F(StationSetup, OrientationRecordIsReadyOnlyWhenComplete)
{
    COrientate o;
    EXPECT_EQ(o.IsReady(0), 0);
    o.SetStationPointId(L"1");
    ASSERT_EQ(o.stationPoint, Point(L"1"));
    // A station point alone does not make the record ready; the station and height flags must be
    // set too.
    EXPECT_EQ(o.IsReady(0), 0);
    o.stationSet = o.heightSet = 1;
    // A direction only keeps the azimuth it was given.
    o.backsightAzimuth = 123.0;
    // IsReady(0) does without a backsight point and leaves the azimuth alone, whereas IsReady(1)
    // also wants the backsight and its observation.
    EXPECT_EQ(o.IsReady(0), 1);
    EXPECT_EQ(o.IsReady(1), 0);
    EXPECT_EQ(o.backsightAzimuth, 123.0);
    o.SetBacksightPointId(L"2");
    o.backsightObserved = 1;
    EXPECT_EQ(o.IsReady(1), 1);
    // Once a backsight point is known, the given 123 is replaced by the azimuth computed from the
    // coordinates.
    EXPECT_NEAR(o.backsightAzimuth, 45.0, 1e-9);
    // An unknown name clears the pointer; the record does not go on with point 2.
    o.SetBacksightPointId(L"no such point");
    EXPECT_EQ(o.backsightPoint, nullptr);

    // The record itself stays the same from here on. What the two questions answer depends on the
    // application's instrument type: with 2 the names are matched, with 4 both answers are 0.
    app().SetInstType(2);
    o.SetBacksightPointId(L"2");
    EXPECT_EQ(o.IsStationPoint(L"1"), 1);
    EXPECT_EQ(o.IsStationPoint(L"2"), 0);
    EXPECT_EQ(o.IsBacksightPoint(L"2"), 1);
    app().SetInstType(4);
    EXPECT_EQ(o.IsStationPoint(L"1"), 0);
    EXPECT_EQ(o.IsBacksightPoint(L"2"), 0);
    app().SetInstType(3);
}

TEST_F(StationSetup, ReciprocalAdjustmentAveragesTheLegAndHalvesTheElevationResidual)
{
    Connect();
    // A (1) was set up on 0 due north; its traverse shot to B made B 0.10
    // too high. At B, sighting A, the reciprocal shot averages both ways.
    ASSERT_EQ(project->store_point(L"0", 2100.0, 1000.0, 55.0), 1);
    // Stored 0.10 above the 52.0 that the shot back from B is computed with below; this is the
    // misfit the adjustment has to share out.
    ASSERT_EQ(project->store_point(L"B", 2100.0, 1100.0, 52.10), 1);
    const double hiA = 1.50, htB = 1.80, hiB = 1.60, htA = 1.70;
    TravStat& trav = setup()->GetStatus()->trav;
    trav.InitTravStat();
    trav.pnt3.SetIdTxt(L"0");
    trav.pnt4.SetIdTxt(L"1");
    trav.pnt5.SetIdTxt(L"B");
    trav.work1 = hiA;
    trav.work2 = 0.0;
    // The recorded leg fits the stored coordinates: shot1 goes to point 0, 100 due north, and
    // shot2 to B at its stored 52.10.
    trav.shot1 = Observe(1000, 2000, 50, hiA, 1000, 2100, 55, 0.0, 0.0);
    trav.shot2 = Observe(1000, 2000, 50, hiA, 1100, 2100, 52.10, htB, 0.0);

    // A reference to the manager's own summary, because ApplyOrientation takes no argument and
    // works from there. It is reset first, so nothing of an earlier setup stays in it.
    SetupSummary& s = *setup()->GetWorkSummary();
    s = SetupSummary();
    s.circleMode = 2;
    COrientate& o = s.setupOrientation;
    o.stationPoint = Point(L"B");
    o.backsightPoint = Point(L"1");
    o.instrumentHeight = hiB;
    o.backsightShot = Observe(1100, 2100, 52.0, hiB, 1000, 2000, 50, htA, 0.0);
    o.stationSet = o.heightSet = o.backsightObserved = 1;
    o.ComputeAzimuth();
    setup()->ComputeCheckValues(&s);
    ASSERT_EQ(s.backsightIsPreviousStation, 1);
    // The shot back measures A as 2.00 below B, which from the stored 52.10 gives 50.10 against
    // the known 50.
    EXPECT_NEAR(s.elevationDifference, 0.10, 1e-6);
    s.applyReciprocal = 1;
    ASSERT_EQ(setup()->ApplyOrientation(), 1);

    Pnt b;
    // Read again from the store, since a copy taken before the adjustment would not show the new
    // elevation.
    ASSERT_EQ(project->store()->ReadPoint(&b, L"B"), 1);
    // The way out gave a rise of 2.10 and the way back 2.00; their mean 2.05 puts B at 52.05. Both
    // shots agree in plan, so easting and northing stay where they were.
    EXPECT_NEAR(b.elevation, 52.05, 1e-4);
    EXPECT_NEAR(b.easting, 1100.0, 1e-4);
    EXPECT_NEAR(b.northing, 2100.0, 1e-4);
    const std::string raw = Raw();
    const auto note = raw.find("--Traverse leg adjusted");
    ASSERT_NE(note, std::string::npos) << raw;
    EXPECT_NE(raw.find("TR,OP1,FPB,", note), std::string::npos) << raw;
    // Half of the 0.10 remains: from 52.05 the shot back gives 50.05 for A. Searching from the
    // note makes sure it is the value logged after the adjustment.
    EXPECT_NE(raw.find("--Elevation residual 0.050", note), std::string::npos) << raw;
    trav.InitTravStat();
}

}  // namespace
