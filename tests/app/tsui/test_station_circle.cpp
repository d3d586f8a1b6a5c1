// Applying a setup on a robot on the fake instrument: the circle is set only
// while the instrument still points at the backsight, a face-two backsight
// is kept as face one, and the orientation drawn on the map.
#include <gtest/gtest.h>

#include <cmath>

#include "InstDialogFixture.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/DlgMultiBacksight.h"
#include "app/tsui/OrientateResultDlg.h"
#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Most tests here fill the setup manager's working summary through Prepare, then call the manager
// or a dialog and look at what reached the fake instrument, the map or the screen.
// ApplyOrientation is the step that carries the working summary into the orientation in force,
// which GetOrientate returns, so the two are separate states and both need resetting. Handlers for
// prompts and modal dialogs are queued before the call that opens them, since that call does not
// return until the dialog is closed. A count of zero pending handlers afterwards proves that the
// expected dialog really appeared.
struct StationCircle : kvtest::InstDialogTest {
    void SetUp() override
    {
        kvtest::InstDialogTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built program.
        if (HasFatalFailure())
            return;
        fake.Answer(2113, "%R1P,0,2113:0");
        station.setName(L"S1");
        station.setEasting(1000.0);
        station.setNorthing(2000.0);
        station.setElevation(50.0);
        backsight.setName(L"B1");
        // 100 m east and 100 m north of the station: azimuth 45 degrees and 141.42 m away, which
        // the azimuth and slope distance in Prepare match.
        backsight.setEasting(1100.0);
        backsight.setNorthing(2100.0);
        backsight.setElevation(52.0);
        setup()->GetOrientate()->Clear();
    }
    void TearDown() override
    {
        // Both orientations may hold plain pointers to this fixture's points, which are destroyed
        // before the base part of the fixture. They are emptied here so that nothing keeps a
        // pointer to a dead point.
        setup()->GetOrientate()->Clear();
        setup()->GetWorkSummary()->setupOrientation.Clear();
        kvtest::InstDialogTest::TearDown();
    }
    CSetupManager* setup() { return app.run.app->GetSetupManager(); }
    // The working summary on S1 with backsight B1 at azimuth 45, observed at
    // circle reading hz.
    void Prepare(int circleMode, double hz, double zenith = 90.0)
    {
        SetupSummary& s = *setup()->GetWorkSummary();
        // The reference is to the manager's own summary, so this assignment wipes whatever an
        // earlier case left before the new values go in.
        s = SetupSummary();
        s.circleMode = circleMode;
        COrientate& o = s.setupOrientation;
        o.stationPoint = &station;
        o.backsightPoint = &backsight;
        o.backsightAzimuth = 45.0;
        o.backsightShot.hz = hz;
        o.backsightShot.zenith = zenith;
        o.backsightShot.slopeDist = 141.4;
        o.backsightShot.targetHt = 0.0;
        o.instrumentHeight = 1.55;
        o.stationSet = o.heightSet = o.backsightObserved = 1;
    }

    CgPoint station;
    CgPoint backsight;
};

TEST_F(StationCircle, TheCircleIsSetOnlyWhileTheInstrumentStillPointsAtTheBacksight)
{
    // The limit is bracketed closely: 0.0199 degrees (71.64") still sets the circle, 0.02 degrees
    // (72") does not, and the direction of the turn makes no difference.
    struct Case {
        double turnedBy;  // degrees since the backsight was observed
        bool sets;
    } cases[] = {{0.0199, true}, {-0.0199, true}, {0.02, false}, {-0.05, false}, {0.05, false}};
    for (const Case& c : cases) {
        // Without this, a setup applied by an earlier case could still be in force when a refused
        // case expects no station.
        setup()->GetOrientate()->Clear();
        Prepare(0, 10.0);
        AnswerAngles(10.0 + c.turnedBy, 90.0);
        fake.ClearRequests();
        CString said;
        // A handler is queued only where a refusal is expected; the accepted cases must run
        // through without a prompt.
        if (!c.sets)
            session().on<CPrompt>([&said](WindowDriver& d) {
                said = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
                d.click(IDCANCEL);
            });
        EXPECT_EQ(setup()->ApplyOrientation(), c.sets ? 1 : 0) << c.turnedBy;
        EXPECT_EQ(session().pending_handlers(), 0u);
        const COrientate* o = setup()->GetOrientate();
        if (c.sets) {
            const auto calls = Calls(2113);
            ASSERT_EQ(calls.size(), 1u) << c.turnedBy;
            char expected[64];
            // Mode 0 sets the circle to the backsight azimuth, sent in radians: 45 degrees gives
            // 0.785398. The comparison below is on the start of the request only, so whatever
            // follows the six decimals does not matter.
            std::snprintf(expected, sizeof expected, "%%R1Q,2113,2113:%f", 45.0 * kvtest::kRadPerDeg);
            EXPECT_EQ(calls[0].rfind(expected, 0), 0u) << calls[0];
            EXPECT_EQ(o->stationPoint, &station);
            // The stored backsight reading follows the circle, from the observed 10 to 45 degrees;
            // left at 10 it would no longer agree with the instrument.
            EXPECT_NEAR(o->backsightShot.hz, 45.0, 1e-12);
            EXPECT_EQ(o->IsReady(1), 1);
            EXPECT_NEAR(t2().GetTargetHeight(4), 1.55, 1e-9);
        } else {
            // The check comes before the command: a refused setup leaves the circle untouched and
            // puts no orientation in force.
            EXPECT_TRUE(Calls(2113).empty()) << c.turnedBy;
            EXPECT_EQ(said, CString(CLoadStr(25956))) << c.turnedBy;
            EXPECT_EQ(o->stationPoint, nullptr);
        }
    }
}

TEST_F(StationCircle, CircleToZeroAndLeftAlone)
{
    // Mode 1 makes the backsight direction read zero, whatever its azimuth, which is still 45
    // here.
    Prepare(1, 10.0);
    AnswerAngles(10.0, 90.0);
    fake.ClearRequests();
    ASSERT_EQ(setup()->ApplyOrientation(), 1);
    ASSERT_EQ(Calls(2113).size(), 1u);
    EXPECT_EQ(Calls(2113)[0].rfind("%R1Q,2113,2113:0.000000", 0), 0u) << Calls(2113)[0];
    EXPECT_NEAR(setup()->GetOrientate()->backsightShot.hz, 0.0, 1e-12);

    // Left alone: even a turned instrument is not asked anything, and a
    // face-two backsight is kept as face one.
    setup()->GetOrientate()->Clear();
    // A zenith angle of 270 is face two. Turned to face one, the circle reading is 190 - 180 = 10
    // and the zenith angle 360 - 270 = 90.
    Prepare(2, 190.0, 270.0);
    AnswerAngles(123.0, 90.0);
    fake.ClearRequests();
    ASSERT_EQ(setup()->ApplyOrientation(), 1);
    EXPECT_TRUE(Calls(2113).empty());
    EXPECT_TRUE(Calls(2107).empty());
    EXPECT_NEAR(setup()->GetOrientate()->backsightShot.hz, 10.0, 1e-9);
    EXPECT_NEAR(setup()->GetOrientate()->backsightShot.zenith, 90.0, 1e-9);
}

TEST_F(StationCircle, OrientationDrawnOnceAndOnlyWhileConnected)
{
    NDCView* view = app.map;
    ASSERT_NE(view, nullptr);
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    const nvgraphics::Key key = view->GetOrientationKey();
    ASSERT_NE(key, nvgraphics::kNoKey);
    Prepare(2, 10.0);
    COrientate* o = &setup()->GetWorkSummary()->setupOrientation;
    // Drawn twice on purpose: the second drawing must replace the first under the same key, or the
    // counts would be four images and two lines.
    setup()->DrawOrientation(o);
    setup()->DrawOrientation(o);
    EXPECT_EQ(db->SearchContents(key, "images").size(), 2u);
    EXPECT_EQ(db->SearchContents(key, "polylines").size(), 1u);

    // By direction only, the station alone in the map: a 20 m ray.
    o->backsightPoint = nullptr;
    o->backsightAzimuth = 30.0;
    setup()->DrawOrientation(o);
    const auto lines = db->SearchContents(key, "polylines");
    ASSERT_EQ(lines.size(), 1u);
    const nvgraphics::Geometry* ray = db->FindGeometry(lines[0].key);
    ASSERT_NE(ray, nullptr);
    ASSERT_EQ(ray->points.size(), 2u);
    // East is the first argument of atan2, so the angle runs clockwise from north as an azimuth
    // does: 30 degrees over 20 m is 10 m east and 17.32 m north.
    const double de = ray->points[1].x - ray->points[0].x, dn = ray->points[1].y - ray->points[0].y;
    EXPECT_NEAR(std::hypot(de, dn), 20.0, 1e-3);
    EXPECT_NEAR(std::atan2(de, dn) / kvtest::kRadPerDeg, 30.0, 1e-3);

    // The drawing call after the disconnect must also remove the ray drawn before it, not merely
    // add nothing.
    t2().Disconnect(1);
    setup()->DrawOrientation(o);
    EXPECT_TRUE(db->SearchContents(key, "everything").empty());
}

TEST_F(StationCircle, MeasuringWithoutASetupIsRefusedOrOffered)
{
    CString said;
    session().on<CPrompt>([&said](WindowDriver& d) {
        said = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        d.click(IDCANCEL);
    });
    // With 1 the measurement is refused with a message; with 0, further down, a setup is offered
    // instead. Both return 0 while no station is set.
    EXPECT_EQ(setup()->EnsureStationSetup(1), 0);
    EXPECT_EQ(said, CString(CLoadStr(25991)));
    session().on<CPrompt>([&said](WindowDriver& d) {
        said = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        d.click(IDCANCEL);  // no: no setup now
    });
    EXPECT_EQ(setup()->EnsureStationSetup(0), 0);
    EXPECT_EQ(said, CString(CLoadStr(25990)));
    EXPECT_EQ(setup()->GetSetupDialog(), nullptr);

    // Mode 2 leaves the circle alone, so this setup can be applied without any angle reply
    // prepared.
    Prepare(2, 10.0);
    ASSERT_EQ(setup()->ApplyOrientation(), 1);
    EXPECT_EQ(setup()->EnsureStationSetup(1), 1);
    // Cleared first, so that the receiver passes by its instrument type and not by the setup just
    // applied.
    setup()->GetOrientate()->Clear();
    app.run.app->SetInstType(4);
    EXPECT_EQ(setup()->EnsureStationSetup(1), 1);  // a receiver needs no setup
    app.run.app->SetInstType(2);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(StationCircle, ResultFlagsResidualsBeyondToleranceEitherWay)
{
    t2().SetLimitValue(0.010, 6);  // metres
    t2().SetLimitValue(10.0, 5);   // arc-seconds
    // A distance equal to the limit is already flagged. The height difference is judged as an
    // angle over the sight: 0.001 m at 141.4 m is about 1.5", well within the 10" allowed.
    struct Case {
        double distance, elevation;
        int distanceFlagged, elevationFlagged;
    } cases[] = {
        {0.005, 0.001, 0, 0},
        {0.010, 0.001, 1, 0},
        {-0.012, 0.001, 1, 0},  // short as well as long
        {0.0, -0.01, 0, 1},     // 14.6" below
    };
    for (const Case& c : cases) {
        Prepare(0, 10.0);
        SetupSummary s = *setup()->GetWorkSummary();
        // The computed values come first and the case's differences are written over them; in the
        // other order the computation could replace them.
        setup()->ComputeCheckValues(&s);
        s.distanceDifference = c.distance;
        s.elevationDifference = c.elevation;
        COrientateResultDlg dlg;
        dlg.SetSummary(s);
        session().on<COrientateResultDlg>([&](WindowDriver& d) {
            auto* r = dynamic_cast<COrientateResultDlg*>(d.wnd());
            EXPECT_EQ(r->IsDistanceFlagged(), c.distanceFlagged) << c.distance;
            EXPECT_EQ(r->IsElevationFlagged(), c.elevationFlagged) << c.elevation;
            // The robot sets its circle; no traverse: no reciprocal choice.
            EXPECT_TRUE(d.is_enabled(COrientateResultDlg::IDC_CIRCLE_MODE));
            EXPECT_FALSE(d.is_enabled(COrientateResultDlg::IDC_RECIPROCAL));
            if (c.distance < 0.0)
                Look(d, "tsui_backsight_result_flagged");
            d.click(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(StationCircle, MultipleBacksightListKeepsOnePrimaryAndRefusesDuplicates)
{
    CDlgMultiBacksight dlg;
    dlg.ShowMode(1, 0);
    dlg.SetDisplayMode();
    session().pump();
    WindowDriver d = session().window(&dlg);
    EXPECT_FALSE(d.is_enabled(CDlgMultiBacksight::IDC_DELETE));
    for (const wchar_t* id : {L"A", L"B", L"C"}) {
        Pnt p(1.0, 2.0, 3.0);
        p.SetIdTxt(id);
        dlg.AddPoint(p);
    }
    // Held by reference, so the checks further down see the list as it changes.
    const CMultiBacksight& sets = dlg.GetSets();
    EXPECT_EQ(sets.primary, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(sets.use, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(d.is_enabled(CDlgMultiBacksight::IDC_DELETE));

    CString said;
    session().on<CPrompt>([&said](WindowDriver& p) {
        said = dynamic_cast<CPrompt*>(p.wnd())->GetMessage();
        p.click(IDCANCEL);
    });
    Pnt again(5.0, 5.0, 5.0);
    // Lower case, with other coordinates than B: the names alone decide, and case is ignored.
    again.SetIdTxt(L"b");
    dlg.AddPoint(again);
    EXPECT_NE(said.Find(L"already in the list"), -1) << said.ToUtf8();
    EXPECT_EQ(dlg.GetPointCount(), 3);

    // The primary deleted: the first remaining point takes over.
    dlg.ToggleRow(1);
    // Row 1 counts from zero and is B. Marking it primary takes the mark from A, so one primary
    // remains.
    EXPECT_EQ(sets.primary, (std::vector<int>{0, 1, 0}));
    // Grid rows include the heading, so grid row 2 is list entry 1, the primary B.
    dlg.GetGrid().SetSelectedRange(2, 0, 2, 3);
    d.click(CDlgMultiBacksight::IDC_DELETE);
    ASSERT_EQ(dlg.GetPointCount(), 2);
    EXPECT_EQ(dlg.GetPointId(0), CString(L"A"));
    EXPECT_EQ(dlg.GetPointId(1), CString(L"C"));
    EXPECT_EQ(sets.primary, (std::vector<int>{1, 0}));

    // Too few points, or no station: the list stays.
    session().on<CPrompt>([&said](WindowDriver& p) {
        said = dynamic_cast<CPrompt*>(p.wnd())->GetMessage();
        p.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_EQ(said, CString(CLoadStr(16000)));
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(dlg.GetDisplayMode(), 0);
    // The dialog is modeless and lives on the stack, so its window is closed here before the
    // object goes.
    dlg.DestroyWindow();
}

}  // namespace
