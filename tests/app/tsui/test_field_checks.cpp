// Work from an oriented station: multiple-set readings held on one face and
// one side of north with their means and spreads, the benchmark height
// transfer, the backsight check and the check shot against independently
// computed cases, and a picture of each dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/FieldCheckDlgs.h"
#include "app/tsui/MultiSetDlg.h"
#include "draw/Canvas.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// Stands for a value that was not observed. The tests compare with it by EXPECT_EQ, so it has to
// be the very same double that the dialogs leave in a field without a value; a rounded or nearby
// number would fail.
constexpr double kUnset = -99999999.0;
constexpr double kRad = M_PI / 180.0;

// Without a slope the shot holds angles only, which the tests use to see that no distance or
// height is made up from it. Fields of Shot not named here keep the defaults Shot gives them.
Shot MakeShot(double hz, double zenith, double slope = kUnset, double ht = 0.0)
{
    Shot s;
    s.hz = hz;
    s.zenith = zenith;
    s.slopeDist = slope;
    s.targetHt = ht;
    return s;
}

// The observation from (e, n, z) with HI to (e, n, z) with HT on a circle
// oriented to grid north.
Shot Observe(double e1, double n1, double z1, double hi, double e2, double n2, double z2, double ht)
{
    // The line runs from the instrument's axis to the target, not between the ground marks, so
    // both heights enter the vertical part. Station Z 50 with HI 1.55 to Z 51 with HT 1.5 gives
    // 52.5 - 51.55 = 0.95 up over h = 100. Nothing is added for curvature or refraction.
    const double h = std::hypot(e2 - e1, n2 - n1);
    const double v = z2 + ht - (z1 + hi);
    // With the easting difference as first argument atan2 counts clockwise from north. It returns
    // -180 to 180, so western directions come out negative and are lifted by a full turn: due west
    // gives -90, held as 270.
    double az = std::atan2(e2 - e1, n2 - n1) / kRad;
    if (az < 0)
        az += 360.0;
    // As h is never negative, atan2(h, v) stays within 0 to 180, a face left zenith angle: below
    // 90 when the target stands above the instrument's axis, above 90 when it is lower.
    return MakeShot(az, std::atan2(h, v) / kRad, std::hypot(h, v), ht);
}

// ---------------------------------------------------------------------------
// Multiple sets: pure arithmetic on the records.

TEST(MultiSetReadings, FacesAreHeldReducedToFaceLeft)
{
    // A face right reading is held as hz turned by 180 within the circle and 360 minus the zenith
    // angle: 190 / 275 becomes 10 / 85, and 350 / 265 becomes 170 / 95. Face left readings are
    // held as they came.
    struct Case {
        double hz, zenith;
        int face;
        double heldHz, heldZenith;
    } cases[] = {
        {45.0, 89.0, 0, 45.0, 89.0},
        {190.0, 275.0, 1, 10.0, 85.0},
        {10.0, 180.0, 1, 190.0, 180.0},  // exactly 180 counts as face right
        {0.0, 179.9999, 0, 0.0, 179.9999},
        {350.0, 265.0, 1, 170.0, 95.0},
    };
    for (const Case& c : cases) {
        // A new list for each row, because a later reading of the same point is held relative to
        // the first one and would no longer show the plain reduction.
        CMultiSetListDlg list;
        list.NewPoint(L"P");
        ASSERT_TRUE(list.AddObservation(L"P", MakeShot(c.hz, c.zenith, 50.0, 1.5)));
        const structMultiSetListRec& rec = *list.FindPoint(L"P");
        ASSERT_EQ(rec.readings.size(), 1u);
        EXPECT_EQ(rec.readings[0].face, c.face) << c.hz << " " << c.zenith;
        EXPECT_NEAR(rec.readings[0].reading.hz, c.heldHz, 1e-12);
        EXPECT_NEAR(rec.readings[0].reading.zenith, c.heldZenith, 1e-12);
        // The counts are indexed by the face itself, 0 for left and 1 for right, so 1 - face is
        // the opposite one. GetTurnReading chooses the next face by comparing these two.
        EXPECT_EQ(rec.faceCount[c.face], 1);
        EXPECT_EQ(rec.faceCount[1 - c.face], 0);
        EXPECT_EQ(rec.readings[0].reading.slopeDist, 50.0);
        EXPECT_EQ(rec.readings[0].reading.targetHt, 1.5);
        // Written back as the instrument read it.
        const Shot observed = CMultiSetObsDlg::ToObservedFace(rec.readings[0]);
        // The way back undoes the reduction by the face kept with the reading: 10 / 85 with face 1
        // gives 190 / 275 again. The raw log depends on this, since it shows readings as observed
        // while the means need them reduced.
        EXPECT_NEAR(observed.hz, c.hz, 1e-12);
        EXPECT_NEAR(observed.zenith, c.zenith, 1e-12);
    }
}

// Averaging 359.9999 and 0.0001 as they stand would give 180, the opposite direction. The second
// reading is therefore moved by a full turn towards the first, and a held direction may lie below
// 0 or above 360.
TEST(MultiSetReadings, DirectionsNearNorthStayOnTheSideOfTheFirst)
{
    // The rows bound the distance at which a reading is moved: 200 degrees apart stays as read,
    // while 355.5 apart (4.0 and 359.5) is moved to -0.5. A limit of half a circle would break the
    // third row.
    struct Case {
        double first, second, held;
    } cases[] = {
        {359.9999, 0.0001, 360.0001},
        {0.0001, 359.9999, -0.0001},
        {100.0, 300.0, 300.0},  // 200 apart: not a wrap
        {2.0, 358.5, -1.5},
        {4.0, 359.5, -0.5},
    };
    for (const Case& c : cases) {
        CMultiSetListDlg list;
        list.NewPoint(L"P");
        list.AddObservation(L"P", MakeShot(c.first, 90.0));
        list.AddObservation(L"P", MakeShot(c.second, 90.0));
        const double held = list.FindPoint(L"P")->readings[1].reading.hz;
        EXPECT_NEAR(held, c.held, 1e-9) << c.first << " " << c.second;
    }
}

// The spread divides by the number of readings, not by one less. In the first row both directions
// lie 0.0001 from the mean, which gives 0.0001; dividing by n - 1 would give about 0.00014 and
// fail.
TEST(MultiSetReadings, MeansAndPopulationSpreads)
{
    // Means and spreads worked by hand: population standard deviation.
    struct Case {
        // In the second row the face right reading reduces to 0.0001 and is held as 360.0001, so
        // the mean is 360.0, reported as 0. In the third the directions lie -0.0003, +0.0003 and 0
        // from their mean: squares of 0.00000018 in sum, over three readings.
        std::vector<Shot> shots;
        double meanHz, meanZenith, meanSlope, sigmaHz, sigmaZenith, sigmaSlope;
    } cases[] = {
        {{MakeShot(10.0001, 90.0, 100.000), MakeShot(9.9999, 90.0, 100.002)}, 10.0, 90.0, 100.001, 0.0001, 0.0,
         0.001},
        // Across north, face left then face right: 359.9999 | 180.0001/270 -> 0.0001 held 360.0001.
        {{MakeShot(359.9999, 89.0), MakeShot(180.0001, 271.0)}, 0.0, 89.0, kUnset, 0.0001, 0.0, kUnset},
        {{MakeShot(45.0, 88.0, 10.0), MakeShot(45.0006, 88.0003, 10.003), MakeShot(45.0003, 87.9997, 10.006)},
         45.0003, 88.0, 10.003, std::sqrt(0.00000018 / 3.0), std::sqrt(0.00000018 / 3.0), std::sqrt(0.000018 / 3.0)},
    };
    for (const Case& c : cases) {
        CMultiSetListDlg list;
        list.NewPoint(L"P");
        for (const Shot& s : c.shots)
            list.AddObservation(L"P", s);
        // Taken as a reference that can be written to, because ComputeStatistics puts the means
        // and spreads into the record itself and returns nothing that is used here.
        structMultiSetListRec& rec = *list.FindPoint(L"P");
        CMultiSetObsDlg::ComputeStatistics(rec);
        EXPECT_NEAR(rec.mean.hz, c.meanHz, 1e-9);
        EXPECT_NEAR(rec.mean.zenith, c.meanZenith, 1e-9);
        EXPECT_NEAR(rec.sigma.hz, c.sigmaHz, 1e-9);
        EXPECT_NEAR(rec.sigma.zenith, c.sigmaZenith, 1e-9);
        // Shots without a distance must leave both slope values exactly unset. A near comparison
        // could hide that the unset number had been averaged like a length.
        if (c.meanSlope == kUnset) {
            EXPECT_EQ(rec.mean.slopeDist, kUnset);
            EXPECT_EQ(rec.sigma.slopeDist, kUnset);
        } else {
            EXPECT_NEAR(rec.mean.slopeDist, c.meanSlope, 1e-9);
            EXPECT_NEAR(rec.sigma.slopeDist, c.sigmaSlope, 1e-9);
        }
    }
}

TEST(MultiSetReadings, UnusedReadingsLeaveTheMeansUnset)
{
    CMultiSetListDlg list;
    list.NewPoint(L"P");
    list.AddObservation(L"P", MakeShot(10.0, 90.0, 20.0, 1.2));
    list.AddObservation(L"P", MakeShot(190.0, 270.0, 20.0, 1.7));
    structMultiSetListRec& rec = *list.FindPoint(L"P");
    // Clearing the flag alone changes no mean; ComputeStatistics has to run again afterwards. The
    // reading left in use is the face right one, 190 / 270, held as 10 / 90, so the mean direction
    // stays at 10.
    rec.readings[0].used = 0;
    CMultiSetObsDlg::ComputeStatistics(rec);
    EXPECT_NEAR(rec.mean.hz, 10.0, 1e-12);
    EXPECT_EQ(rec.mean.targetHt, 1.7);  // the last used reading's target height
    rec.readings[1].used = 0;
    CMultiSetObsDlg::ComputeStatistics(rec);
    // With no reading in use the former means must not stay behind, because a caller could not
    // tell them from current ones.
    EXPECT_EQ(rec.mean.hz, kUnset);
    EXPECT_EQ(rec.mean.zenith, kUnset);
    EXPECT_EQ(rec.mean.slopeDist, kUnset);
    EXPECT_FALSE(list.AddObservation(L"p", MakeShot(1.0, 90.0)));  // names compare with case
    // A name is held once in the list: asking for it again gives null and not the existing record,
    // which FindPoint returns.
    EXPECT_EQ(list.NewPoint(L"P"), nullptr);
}

TEST(MultiSetReadings, TurnGoesToTheFaceWithFewerReadings)
{
    CMultiSetListDlg list;
    list.NewPoint(L"P");
    list.AddObservation(L"P", MakeShot(30.0, 80.0));
    list.AddObservation(L"P", MakeShot(30.0002, 80.0));
    double hz = 0, zenith = 0;
    // The expected 210 is exact to 1e-12 although the second reading was 30.0002. The turn thus
    // starts from the first reading, not from the mean of 30.0001: 30 + 180 = 210, and 360 - 80 =
    // 280.
    ASSERT_TRUE(CMultiSetListDlg::GetTurnReading(*list.FindPoint(L"P"), hz, zenith));
    EXPECT_NEAR(hz, 210.0, 1e-12);  // two face left, none right: face right
    EXPECT_NEAR(zenith, 280.0, 1e-12);
    list.AddObservation(L"P", MakeShot(210.0, 280.0));
    list.AddObservation(L"P", MakeShot(210.0, 280.0));
    ASSERT_TRUE(CMultiSetListDlg::GetTurnReading(*list.FindPoint(L"P"), hz, zenith));
    EXPECT_NEAR(hz, 30.0, 1e-12);  // equal counts: face left
    EXPECT_NEAR(zenith, 80.0, 1e-12);
    structMultiSetListRec& rec = *list.FindPoint(L"P");
    // Only the flags are cleared, the face counts still stand at two and two. That there is
    // nothing to turn to must therefore follow from the readings in use and not from the counts.
    for (auto& r : rec.readings)
        r.used = 0;
    EXPECT_FALSE(CMultiSetListDlg::GetTurnReading(rec, hz, zenith));
}

// ---------------------------------------------------------------------------
// Benchmark: the height transfer without the application.

TEST(Benchmark, StationElevationFromTheBenchmark)
{
    // Station Z 102.200, HI 1.600, benchmark 100.000 at 80 m with HT 1.500:
    // the synthetic observation gives the station back.
    const Shot round = Observe(0, 0, 102.200, 1.600, 0, 80.0, 100.000, 1.500);
    // The station is the benchmark plus HT minus HI minus the vertical distance, slope times the
    // cosine of the zenith angle. The last row gives 100.000 + 1.500 - 1.600 + 2.300 = 102.200.
    // Curvature over the 80 m of the first row would come to about 0.0005, so the tolerance of
    // 1e-6 holds only for the plain reduction.
    struct Case {
        Shot shot;
        double bm, ht, hi, expected;
    } cases[] = {
        {round, 100.000, 1.500, 1.600, 102.200},
        {MakeShot(0.0, 90.0, 50.0), 100.000, 1.500, 1.600, 99.900},  // level sight
        // VD -2.300 at a 45 degree downward sight.
        {MakeShot(0.0, 135.0, 2.300 * std::sqrt(2.0)), 100.000, 1.500, 1.600, 102.200},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CDlgShootBm::ComputeStationElevation(c.bm, c.ht, c.hi, c.shot), c.expected, 1e-6);
    // No slope distance: no elevation at all.
    EXPECT_EQ(CDlgShootBm::ComputeStationElevation(100.0, 1.5, 1.6, MakeShot(0.0, 90.0)), kUnset);
}

// ---------------------------------------------------------------------------
// With the application: an oriented station on point 1.

class FieldChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_unique<kvtest::ExchangeProject>();
        ASSERT_TRUE(project->opened);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
        // store_point takes the northing before the easting: point 1 is N 2000, E 1000. The
        // constructor of Pnt used in the cases below takes the easting first, so the same pair of
        // numbers means another place there.
        ASSERT_EQ(project->store_point(L"1", 2000.0, 1000.0, 50.0), 1);
        ASSERT_EQ(project->store_point(L"2", 2100.0, 1000.0, 51.0), 1);
        ASSERT_EQ(project->store_point(L"K", 2000.0, 1000.0, 100.0), 1);
    }
    void TearDown() override
    {
        // The surfaces go before the project whose windows they capture, which is also the order
        // in which the members would be destroyed. After a SetUp that stopped early the pointers
        // are still null, and reset does nothing on them.
        surfaces.reset();
        project.reset();
        kv::draw::release_font_caches();
    }
    CKestrovaApp& app() { return project->app(); }
    kv::ui::test::Session& session() { return project->session(); }
    CSetupManager* setup() { return app().GetSetupManager(); }
    CgPoint* Point(const wchar_t* name) { return project->store()->FindPoint(name); }
    // Reads the complete log from disk at each call. Cases that ask what one step wrote take the
    // size before it and look only at the text from there on.
    std::string Raw() { return kvtest::read_bytes(project->dir / "Site.raw"); }
    // Station 1 (E 1000, N 2000, Z 50), backsight 2 due north, HI 1.55.
    void Orient(const Shot& backsight)
    {
        // This is the application's own setup, which the dialogs read, not a copy. It is cleared
        // first because a case may orient twice, and nothing of the first orientation should
        // remain in the second.
        COrientate& o = *setup()->GetOrientate();
        o.Clear();
        o.stationPoint = Point(L"1");
        o.backsightPoint = Point(L"2");
        o.instrumentHeight = 1.55;
        o.backsightShot = backsight;
        // The points and values alone do not make a station: the three flags state that it was set
        // up, its height given and its backsight observed, and IsReady is asked to confirm the
        // whole.
        o.stationSet = o.heightSet = o.backsightObserved = 1;
        ASSERT_EQ(o.IsReady(1), 1);
        // Kind 4 is the instrument's height, which T2 is given separately from the setup. Both get
        // 1.55, so a reduction finds the same height whichever it reads.
        app().GetT2()->SetTargetHeight(1.55, 4);
    }
    void Look(WindowDriver& d, const char* name)
    {
        // The messages still waiting are handled first, so the picture shows the dialog after its
        // painting. The ASSERT below leaves only this helper; the case that called it goes on and
        // still closes its dialog.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    std::unique_ptr<kvtest::ExchangeProject> project;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

TEST_F(FieldChecks, BacksightCheckDifferencesAndTheSignOfTheElevation)
{
    const Shot bs = Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5);
    Orient(bs);
    // The check sights 0.0008 degrees lower and reaches 0.004 lower: the
    // target is reported lower, whatever the angles say.
    Shot lower = bs;
    lower.zenith = bs.zenith + 0.0008;
    // Heights are compared by vertical distance, slope times the cosine of the zenith angle, and
    // the setup's is taken from the check's. A larger zenith angle at the same slope gives a
    // smaller cosine, hence a negative difference.
    const double vdSetup = bs.slopeDist * std::cos(bs.zenith * kRad);
    const double vdCheck = lower.slopeDist * std::cos(lower.zenith * kRad);
    EXPECT_NEAR(CDlgCheckBs::ComputeHeightDifference(bs, lower), vdCheck - vdSetup, 1e-9);
    EXPECT_LT(CDlgCheckBs::ComputeHeightDifference(bs, lower), 0.0);
    // A higher target with a longer distance at a lower angle: positive.
    Shot farther = bs;
    // The angle alone would call this target lower. Over one and a half times the distance the
    // line rises about 1.42 instead of 0.95, so the target is some 0.47 higher, and the sign has
    // to follow the distance too.
    farther.zenith = bs.zenith + 0.002;
    farther.slopeDist = bs.slopeDist * 1.5;
    EXPECT_GT(CDlgCheckBs::ComputeHeightDifference(bs, farther), 0.0);

    Shot wrapped = bs;
    // ComputeValues measures the check shot against the backsight held in the setup, so the setup
    // is oriented anew with a circle reading just west of north before the dialog computes.
    Orient(MakeShot(359.999, bs.zenith, bs.slopeDist, 1.5));
    wrapped.hz = 0.001;
    CDlgCheckBs dialog;
    dialog.SetCheckShot(&wrapped);
    dialog.ComputeValues();
    // 359.999 to 0.001 is +0.002 degrees, not -359.998.
    CString plusTwo;
    // The expected text comes from the job's own formatter, so the comparison does not depend on
    // how the angle unit is written, only on the value of +0.002.
    app().GetSurveyUtility()->FormatAngle(plusTwo, 0.002, 0, 0, 0, -1);
    EXPECT_EQ(dialog.m_strHzDiff, L"Hz " + plusTwo);

    // Angles only: the distances and the elevation are not available.
    Shot angles = bs;
    angles.slopeDist = kUnset;
    CDlgCheckBs anglesOnly;
    anglesOnly.SetCheckShot(&angles);
    anglesOnly.ComputeValues();
    EXPECT_EQ(anglesOnly.m_strDistMeasured, CString(L"N/A"));
    EXPECT_EQ(anglesOnly.m_strDistDiff, CString(L"N/A"));
    EXPECT_EQ(anglesOnly.m_strElevDiff, CString(L"N/A"));
    EXPECT_EQ(anglesOnly.m_strObservation.Find(L"SD"), -1);
}

TEST_F(FieldChecks, BacksightResetThenOkWritesTheSetupOnceBeforeTheNotes)
{
    const Shot bs = Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5);
    Orient(bs);
    Shot check = bs;
    check.hz = bs.hz + 0.0005;
    // The steps are registered before DoModal, which returns only once the dialog is closed. They
    // run inside that call, while the dialog is open.
    session().on<CDlgCheckBs>([this](WindowDriver& d) {
        Look(d, "tsui_check_backsight");
        d.click(CDlgCheckBs::IDC_RESET);
        // After a reset the setup already holds the check reading, 0.0005 degrees from the old
        // one. The button is disabled so that the same reading cannot be written to the setup
        // twice.
        EXPECT_FALSE(d.is_enabled(CDlgCheckBs::IDC_RESET));
        d.click(IDOK);
    });
    CDlgCheckBs dialog;
    dialog.SetCheckShot(&check);
    dialog.DoModal();
    EXPECT_NEAR(setup()->GetOrientate()->backsightShot.hz, check.hz, 1e-12);
    const std::string raw = Raw();
    const size_t setupAt = raw.find("BK,");
    const size_t noteAt = raw.find("Backsight check");
    ASSERT_NE(setupAt, std::string::npos);
    ASSERT_NE(noteAt, std::string::npos);
    EXPECT_LT(setupAt, noteAt);
    EXPECT_EQ(raw.find("Backsight check", noteAt + 1), std::string::npos);  // once
    EXPECT_NE(raw.find("backsight reset"), std::string::npos);
}

TEST_F(FieldChecks, CheckShotDifferencesKnownMinusMeasured)
{
    Orient(Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5));
    // Easting first here: E 2000, N 1000. Less the measured E 2000.020, N 999.990 this leaves dE
    // -0.020 and dN +0.010, and the horizontal distance is the root of 0.0001 + 0.0004, about
    // 0.0224, shown as 0.022.
    Pnt known(2000.000, 1000.000, 100.000);
    known.SetIdTxt(L"K");
    Pnt measured(2000.020, 999.990, 100.005);
    // Known minus measured: dN +0.010, dE -0.020, dZ -0.005, 0.022 apart,
    // shown in the job's coordinate order.
    struct Order {
        int order;
        const wchar_t* first;
        const wchar_t* second;
    } orders[] = {{1, L"0.010m", L"-0.020m"}, {2, L"-0.020m", L"0.010m"}};
    CSurveyUtility* util = app().GetSurveyUtility();
    for (const Order& o : orders) {
        // The order is a setting of the job, so it must be in place before Prepare, which forms
        // the texts. Order 1 shows the northing first and order 2 the easting; the height stays
        // third in both.
        util->SetCoordinateOrder(o.order);
        CDlgCheckShot dialog;
        dialog.Prepare(&known, nullptr, &measured);
        EXPECT_EQ(dialog.m_strDiff[0], CString(o.first)) << o.order;
        EXPECT_EQ(dialog.m_strDiff[1], CString(o.second)) << o.order;
        EXPECT_EQ(dialog.m_strDiff[2], CString(L"-0.005m"));
        EXPECT_EQ(dialog.m_strHDist, CString(L"0.022m"));
    }
    util->SetCoordinateOrder(1);

    // A failed reduction (no distance): N/A, never a hundred million.
    Shot noDistance = MakeShot(10.0, 90.0);
    CDlgCheckShot failed;
    // Here Prepare gets the shot and no measured point, so it must reduce the shot itself, which
    // needs a distance. In the calls above the point was given ready and there was no shot.
    failed.Prepare(&known, &noDistance, nullptr);
    EXPECT_EQ(failed.HasMeasurement(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(failed.m_strDiff[i], CString(L"N/A"));
    failed.WriteNotes();
    // The unset value is -99999999, so a run of nines in the log would show that it had been
    // treated as a coordinate. The difference notes are left out altogether.
    EXPECT_EQ(Raw().find("99999"), std::string::npos);
    EXPECT_EQ(Raw().find("Difference "), std::string::npos);

    // The GNSS form writes every note but the observation.
    const size_t before = Raw().size();
    CDlgCheckShot gnss;
    gnss.Prepare(&known, nullptr, &measured);
    gnss.WriteNotes();
    const std::string raw = Raw().substr(before);
    EXPECT_NE(raw.find("Horizontal distance: "), std::string::npos) << raw;
    EXPECT_EQ(raw.find("Observation: "), std::string::npos);
}

TEST_F(FieldChecks, CheckShotReducesTheObservationAndPaints)
{
    Orient(Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5));
    Pnt known(2000.000, 1000.000, 100.000);
    known.SetIdTxt(L"K");
    // Observed from station 1 to (E 1050, N 2000, Z 52): 50 m east.
    Shot shot = Observe(1000, 2000, 50, 1.55, 1050, 2000, 52, 1.5);
    session().on<CDlgCheckShot>([this](WindowDriver& d) {
        Look(d, "tsui_check_shot");
        d.click(IDCANCEL);
    });
    CDlgCheckShot dialog;
    // DoCheck reduces the shot from the oriented station and then shows the dialog. The measured
    // point can still be read after Cancel. The backsight lies due north and reads 0, so the
    // circle reading of 90 is also the azimuth, 50 m east of E 1000.
    EXPECT_NE(dialog.DoCheck(&known, &shot, nullptr), IDOK);
    EXPECT_NEAR(dialog.GetMeasuredPoint().easting, 1050.0, 1e-6);
    EXPECT_NEAR(dialog.GetMeasuredPoint().northing, 2000.0, 1e-6);
    EXPECT_NEAR(dialog.GetMeasuredPoint().elevation, 52.0, 1e-6);
    // Cancel writes the notes as well, the observation among them.
    EXPECT_NE(Raw().find("Observation: "), std::string::npos);
}

TEST_F(FieldChecks, BenchmarkDialogWritesTheStationElevation)
{
    Orient(Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5));
    Shot shot = Observe(0, 0, 102.200, 1.600, 0, 80.0, 100.000, 1.500);
    // The dialog gets the address of this height, as it does of the shot and the benchmark point.
    // They must outlive the dialog, and what is entered in its fields comes back through them.
    double hi = 1.600;
    Pnt benchmark;
    CDlgShootBm dialog;
    dialog.SetBenchmarkPoint(&benchmark);
    dialog.SetObservation(&shot);
    dialog.SetInstrumentHeight(&hi);
    dialog.SetBenchmarkElevation(100.0);
    // Computes without a window being shown, so the values, CanAccept and Apply can be tested
    // directly. Apply then moves the stored station point from 50 to 102.200 and logs it.
    dialog.UpdateValues();
    EXPECT_NEAR(dialog.GetStationElevation(), 102.200, 1e-6);
    EXPECT_EQ(dialog.CanAccept(), 1);
    dialog.Apply();
    EXPECT_NEAR(Point(L"1")->getElevation(), 102.200, 1e-6);
    const std::string raw = Raw();
    EXPECT_NE(raw.find("RE,"), std::string::npos);
    EXPECT_NE(raw.find("SP,"), std::string::npos);

    // Without a slope distance the results are blank and OK is refused.
    Shot angles = MakeShot(0.0, 91.0);
    CDlgShootBm blank;
    blank.SetBenchmarkPoint(&benchmark);
    blank.SetObservation(&angles);
    blank.SetInstrumentHeight(&hi);
    blank.SetBenchmarkElevation(100.0);
    blank.UpdateValues();
    EXPECT_EQ(blank.CanAccept(), 0);
    EXPECT_TRUE(blank.m_strElevComputed.IsEmpty());

    session().on<CDlgShootBm>([this](WindowDriver& d) {
        Look(d, "tsui_benchmark");
        d.click(IDCANCEL);
    });
    CDlgShootBm shown;
    shown.SetBenchmarkPoint(&benchmark);
    shown.SetObservation(&shot);
    shown.SetInstrumentHeight(&hi);
    shown.SetBenchmarkElevation(100.0);
    shown.DoModal();
}

TEST_F(FieldChecks, MultiSetDialogsPaintAndSummarise)
{
    CMultiSetListDlg list;
    // StartSeries enters the backsight as the first point of the list, so it takes observations
    // without a NewPoint. Every other point has to be entered before AddObservation accepts a
    // reading for it.
    list.StartSeries(L"2");
    list.AddObservation(L"2", MakeShot(0.0, 89.0, 100.0, 1.5));
    list.NewPoint(L"100");
    list.SetCurrentPoint(list.FindPoint(L"100"));
    list.AddObservation(L"100", MakeShot(45.0001, 88.0, 50.000, 1.5));
    list.AddObservation(L"100", MakeShot(224.9999, 272.0, 50.002, 1.5));
    session().on<CMultiSetListDlg>([this](WindowDriver& d) {
        Look(d, "tsui_multiset_list");
        d.click(IDOK);
    });
    // Handlers are matched by the class of the dialog, not by the order of registration: this one
    // is registered second, yet its dialog opens first.
    session().on<CMultiSetObsDlg>([this](WindowDriver& d) {
        Look(d, "tsui_multiset_readings");
        d.click(IDCANCEL);
    });
    CMultiSetObsDlg readings;
    readings.Init(list.FindPoint(L"100"), list.GetBacksight());
    readings.DoModal();
    EXPECT_NE(readings.GetSummaryText().Find(L"FS 100"), -1);
    EXPECT_NE(readings.GetSummaryText().Find(L"45"), -1);
    list.DoModal();
}

}  // namespace

namespace {

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a line end is taken too: its end becomes the size of the text, and
        // the next start lies beyond it, which ends the loop. A carriage return before the line
        // end is dropped, so both kinds of line ends give equal lines.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
        at = end + 1;
    }
    return out;
}

TEST_F(FieldChecks, MultiSetRecordsAreWrittenAsObservedInUseOnly)
{
    const Shot bs = MakeShot(0.0, 89.0, 100.0, 1.5);
    Orient(bs);
    *setup()->GetMultiSetOrientation() = *setup()->GetOrientate();
    CMultiSetListDlg list;
    list.StartSeries(L"2");
    list.AddObservation(L"2", bs);
    list.AddObservation(L"2", MakeShot(180.0002, 271.0002, 100.001, 1.5));  // face right across north
    list.NewPoint(L"100");
    list.AddObservation(L"100", MakeShot(45.0, 88.0, 50.0, 1.6));
    list.AddObservation(L"100", MakeShot(225.0004, 272.0, 50.002, 1.6));
    list.AddObservation(L"100", MakeShot(45.5, 88.0, 51.0, 1.6));
    structMultiSetListRec& fs = *list.FindPoint(L"100");
    fs.readings[2].used = 0;  // taken out of use: not written
    // Setting the flag by hand does not touch the count of face left readings, so it is lowered
    // along with it, from two to one, and the record stays consistent for the dialog.
    --fs.faceCount[0];
    CMultiSetObsDlg dialog;
    dialog.Init(&fs, list.GetBacksight());
    dialog.Refresh();
    // Only the first two readings count: 45.0 and 225.0004, held as 45.0004, give a mean of
    // 45.0002 and a spread of 0.0002. The unused 45.5 would have moved the mean by more than a
    // tenth of a degree.
    EXPECT_NEAR(fs.mean.hz, 45.0002, 1e-9);
    EXPECT_NEAR(fs.mean.zenith, 88.0, 1e-9);
    EXPECT_NEAR(fs.mean.slopeDist, 50.001, 1e-9);
    EXPECT_NEAR(fs.sigma.hz, 0.0002, 1e-9);
    Pnt stored(1050.0, 2050.0, 51.0);
    stored.SetIdTxt(L"100");
    const size_t before = Raw().size();
    dialog.WriteRawRecords(stored);
    const std::string raw = Raw().substr(before);
    // Angles in the log's D.MMSSs, with the decimals of a second they take:
    // 0.0002 degrees is 0.72", 0.0004 is 1.44".
    const std::vector<std::string> expected = {
        "RB,OP1,BP2,AR0.00000,ZE89.00000,SD100.0000,HR1.500,--",
        "RB,OP1,BP2,AR180.000072,ZE271.000072,SD100.0010,HR1.500,--",
        "RF,OP1,FP100,AR45.00000,ZE88.00000,SD50.0000,HR1.600,--",
        "RF,OP1,FP100,AR225.000144,ZE272.00000,SD50.0020,HR1.600,--",
    };
    // Backsight and foresight lines are gathered separately and joined, so the comparison fixes
    // the order within each kind but not between the two. Comparing whole lists also catches a
    // line too many, such as one for the unused reading.
    std::vector<std::string> written = LinesStarting(raw, "RB,");
    for (const std::string& line : LinesStarting(raw, "RF,"))
        written.push_back(line);
    EXPECT_EQ(written, expected) << raw;
    // The spreads note and the forced heights come first.
    EXPECT_NE(raw.find("--Std. dev."), std::string::npos);
    EXPECT_LT(raw.find("LS,"), raw.find("RB,"));
}

// An entry a field cannot read (letters for a height, a name the project
// does not hold) is refused whichever way the field is left: told once, the
// text and the focus stay, and OK writes nothing while it is there.
TEST_F(FieldChecks, BenchmarkEntriesRefusedKeepTheirTextAndWriteNothing)
{
    Orient(Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5));
    Shot shot = Observe(0, 0, 102.200, 1.600, 0, 80.0, 100.000, 1.500);
    double hi = 1.600;
    Pnt benchmark;
    // Each row picks the source that makes its field usable, names another field to tap on, and
    // gives one text to be refused and one to be taken. In 1.6x the number in front must not be
    // read as 1.6 with the rest dropped.
    const struct {
        int source, field, other;
        const wchar_t *refused, *good;
    } fields[] = {
        {CDlgShootBm::IDC_TYPED, CDlgShootBm::IDC_BM_ELEV, CDlgShootBm::IDC_HI, L"abc", L"100.25"},
        {CDlgShootBm::IDC_TYPED, CDlgShootBm::IDC_HI, CDlgShootBm::IDC_HT, L"1.6x", L"1.65"},
        {CDlgShootBm::IDC_TYPED, CDlgShootBm::IDC_HT, CDlgShootBm::IDC_HI, L"abc", L"1.4"},
        {CDlgShootBm::IDC_STORED, CDlgShootBm::IDC_POINT, CDlgShootBm::IDC_HI, L"NOPE", L"2"},
    };
    const struct {
        const char* name;
        std::function<void(WindowDriver&, int other)> leave;
    } ways[] = {
        {"a tap on another field", [](WindowDriver& w, int other) { w.click(other); }},
        {"a tap on OK", [](WindowDriver& w, int) { w.click(IDOK); }},
        {"Tab", [](WindowDriver& w, int) { w.press(VK_TAB); }},
        {"Enter", [](WindowDriver& w, int) { w.press(VK_RETURN); }},
    };
    const size_t rawBefore = Raw().size();
    session().on<CDlgShootBm>([&](WindowDriver& d) {
        for (const auto& f : fields) {
            d.click(f.source);
            for (const auto& way : ways) {
                SCOPED_TRACE(std::string(way.name) + " from field " + std::to_string(f.field));
                // From a dialog that could write (OK enabled).
                d.type(f.field, f.good);
                d.press(VK_TAB);
                kvtest::ExpectRefused(session(), d, f.field, f.refused, [&] {
                    // OK reached with the entry refused would ask to write.
                    way.leave(d, f.other);
                });
            }
            // After all the refusals a good entry must pass without a further message, so a
            // refused text leaves nothing behind that would block the field.
            const size_t before = session().message_boxes().size();
            d.type(f.field, f.good);
            d.press(VK_TAB);
            EXPECT_EQ(session().message_boxes().size(), before) << f.field;
        }
        d.click(IDCANCEL);
    });
    CDlgShootBm dialog;
    dialog.SetBenchmarkPoint(&benchmark);
    dialog.SetObservation(&shot);
    dialog.SetInstrumentHeight(&hi);
    dialog.SetBenchmarkElevation(100.0);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The accepted entries reach the caller's variables when their field is left, so they stand
    // even though the dialog was cancelled. Only the log and the station's elevation wait for OK.
    EXPECT_DOUBLE_EQ(hi, 1.65);
    EXPECT_DOUBLE_EQ(shot.targetHt, 1.4);
    EXPECT_EQ(benchmark.GetIdTxt(), CString(L"2"));
    EXPECT_EQ(Raw().size(), rawBefore) << "nothing written";
    EXPECT_NEAR(Point(L"1")->getElevation(), 50.0, 1e-9);
}

TEST_F(FieldChecks, BenchmarkWritesHeightsOnlyWhenTheyChange)
{
    Orient(Observe(1000, 2000, 50, 1.55, 1000, 2100, 51, 1.5));
    CKestrovaApp& a = app();
    // Puts HI 1.600 and HT 1.500 into the log as the heights last written. The first dialog uses
    // the same pair and has no reason to repeat it. The size is taken after this, so this record
    // is not mistaken for one of the dialog's.
    a.GetRawFile()->WriteHeights(1.600, 1.500, 1);
    Shot shot = Observe(0, 0, 102.200, 1.600, 0, 80.0, 100.000, 1.500);
    double hi = 1.600;
    Pnt benchmark;
    CDlgShootBm same;
    same.SetBenchmarkPoint(&benchmark);
    same.SetObservation(&shot);
    same.SetInstrumentHeight(&hi);
    same.SetBenchmarkElevation(100.0);
    same.UpdateValues();
    size_t before = Raw().size();
    same.Apply();
    std::string raw = Raw().substr(before);
    EXPECT_EQ(raw.find("LS,"), std::string::npos) << raw;
    EXPECT_NE(raw.find("RE,OP1,FE100.000,"), std::string::npos) << raw;
    EXPECT_LT(raw.find("RE,"), raw.find("SP,"));

    // Only HI changes, by 0.050 upwards, so the station comes out that much lower: 100.000 + 1.500
    // - 1.650 + 2.300 = 102.150. The new height must also be logged, or the raw data would no
    // longer give this elevation.
    hi = 1.650;
    CDlgShootBm changed;
    changed.SetBenchmarkPoint(&benchmark);
    changed.SetObservation(&shot);
    changed.SetInstrumentHeight(&hi);
    changed.SetBenchmarkElevation(100.0);
    changed.UpdateValues();
    EXPECT_NEAR(changed.GetStationElevation(), 102.150, 1e-6);
    before = Raw().size();
    changed.Apply();
    raw = Raw().substr(before);
    EXPECT_NE(raw.find("LS,"), std::string::npos) << raw;
    EXPECT_NEAR(Point(L"1")->getElevation(), 102.150, 1e-6);
}

}  // namespace

namespace {

TEST_F(FieldChecks, TheRoboticModelSearchesLockOnlyWhileTheListTurns)
{
    T2* t2 = app().GetT2();
    ASSERT_EQ(t2->SelectModel(0x20001, 0), 1);
    CSearchSettings settings;
    t2->GetSearchSettings(&settings);
    settings.searchMode = 1024;
    t2->SetSearchSettings(settings);
    int notices = 0;
    // Counts the notices and closes each. The handler serves one prompt, which is why it is
    // registered again before the restore; a second switch or restore must raise none.
    auto notice = [&](WindowDriver& d) {
        ++notices;
        d.click(IDCANCEL);
    };
    CMultiSetListDlg list;
    session().on<CPrompt>(notice);
    list.SwitchSearchMode();
    // The settings are read afresh from T2 after each step, because the local copy does not follow
    // what the list changes there.
    t2->GetSearchSettings(&settings);
    EXPECT_EQ(settings.searchMode, 32);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(list.IsSearchModeSwitched(), 1);
    // A second switch finds mode 32 and keeps the settings saved first.
    list.SwitchSearchMode();
    EXPECT_EQ(notices, 1);
    session().on<CPrompt>(notice);
    list.RestoreSearchMode();
    t2->GetSearchSettings(&settings);
    EXPECT_EQ(settings.searchMode, 1024);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(list.IsSearchModeSwitched(), 0);
    list.RestoreSearchMode();  // nothing left to restore
    EXPECT_EQ(notices, 2);

    // Another search mode of the model is left alone.
    settings.searchMode = 32;
    t2->SetSearchSettings(settings);
    // With mode 32 already chosen there is nothing to change, so nothing is marked for restoring
    // and a later restore will not overwrite the user's choice.
    list.SwitchSearchMode();
    EXPECT_EQ(list.IsSearchModeSwitched(), 0);
    EXPECT_EQ(notices, 2);
}

TEST_F(FieldChecks, AForesightIsStoredFromItsMeanThroughTheReadings)
{
    const Shot bs = MakeShot(0.0, 90.0, 100.0, 1.5);
    Orient(bs);
    *setup()->GetMultiSetOrientation() = *setup()->GetOrientate();
    // The list belongs to the setup manager and not to the case, so the dialogs opened below work
    // on the same records that are checked afterwards.
    CMultiSetListDlg& list = *setup()->GetMultiSetListDialog();
    list.StartSeries(L"2");
    list.AddObservation(L"2", bs);
    list.AddObservation(L"2", MakeShot(180.0, 270.0, 100.0, 1.5));
    list.NewPoint(L"100");
    // Due east, 50 m level: face left and face right.
    list.AddObservation(L"100", MakeShot(90.0001, 90.0, 50.000, 1.55));
    // Reduced to face left this is 89.9999 / 90, so with the reading before it the mean is due
    // east, level and 50.001 long. HI and HT are both 1.55, and the stored point falls at E
    // 1050.001, N 2000.
    list.AddObservation(L"100", MakeShot(269.9999, 270.0, 50.002, 1.55));
    structMultiSetListRec& fs = *list.FindPoint(L"100");
    CMultiSetObsDlg readings;
    readings.Init(&fs, list.GetBacksight());
    session().on<CMultiSetObsDlg>([](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(IDOK));
        d.click(IDOK);
    });
    // OK in the readings opens the point editor on top of them, so its handler must be waiting
    // before DoModal is called. It also sees that the point's name is already filled in.
    session().on<CDlgEditPnts>([](WindowDriver& d) {
        EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_ID), CString(L"100"));
        d.click(IDOK);
    });
    // The readings end with IDCANCEL even though the point was stored, so the result of DoModal
    // does not tell whether it was. The record does: stored is set, and observable is cleared so
    // that it takes no further readings.
    EXPECT_EQ(readings.DoModal(), IDCANCEL);
    EXPECT_EQ(fs.stored, 1);
    EXPECT_EQ(fs.observable, 0);
    EXPECT_EQ(fs.name, CString(L"100"));
    // The setup manager must not keep a pointer to the readings dialog once it has closed; the
    // object here is a local of the case.
    EXPECT_EQ(setup()->GetMultiSetObservationDialog(), nullptr);
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"100"), 1);
    EXPECT_NEAR(p.easting, 1050.001, 1e-6);
    EXPECT_NEAR(p.northing, 2000.0, 1e-6);
    // The readings go to the log before the stored shot itself.
    const std::string raw = Raw();
    const size_t rf = raw.find("RF,OP1,FP100,");
    const size_t ss = raw.find("SS,OP1,FP100,");
    ASSERT_NE(rf, std::string::npos) << raw;
    ASSERT_NE(ss, std::string::npos) << raw;
    EXPECT_LT(rf, ss);
    // The stored point is no longer offered; the list shows its picture.
    session().on<CMultiSetListDlg>([this](WindowDriver& d) {
        Look(d, "tsui_multiset_list_stored");
        d.click(IDCANCEL);
    });
    list.DoModal();
}

}  // namespace
