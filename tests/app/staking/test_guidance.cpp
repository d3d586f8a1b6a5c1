// Staking guidance against closed forms: the move along and across every
// reference direction, the fall-back of unresolved references, the map
// rotation threshold, cut/fill with missing elevations, station and offset
// on straight and circular alignments and the crossings of line mode, the
// readout pages with their tolerance colours, and the rod following the
// positions the map draws.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "../project/AlignmentFixture.h"
#include "StakingFixture.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "model/PntList2D.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "compute/Pnt.h"
#include "compute/slopestk.h"
#include "model/Surface.h"
#include "nvsurface/nvsurface.h"

using kvtest::Res;

namespace {

constexpr double kTol = 1e-6;

struct Guidance : kvtest::StakingTest {};

// Total station on STN (E 1000, N 5000).
struct PointCase {
    const char* what;
    int refMode;
    double rodE, rodN, designE, designN;
    double along, offset;  // expected, worked by hand
};

TEST_F(Guidance, AlongAndOffsetInEveryReferenceMode)
{
    ASSERT_EQ(project.store_point(L"REF", 4900.0, 1100.0, 0.0), 1);  // due east of the rod below
    ASSERT_EQ(project.store_point(L"L1", 4800.0, 900.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"L2", 4800.0, 1100.0, 0.0), 1);  // a line running east along N 4800
    stk->SetRefPnt(L"REF");
    stk->SetRefLine1(L"L1");
    stk->SetRefLine2(L"L2");
    const PointCase cases[] = {
        {"north: design NE of rod", 0, 1000, 4900, 1003, 4904, 4, 3},
        {"north: design SW of rod", 0, 1000, 4900, 997, 4896, -4, -3},
        {"north: rod exactly on the design", 0, 1000, 4900, 1000, 4900, 0, 0},
        {"north labelled ahead: as north", 8, 1000, 4900, 1003, 4904, 4, 3},
        // Rod 100 south of the station: towards the instrument is north.
        {"to instrument: 10 towards it", 1, 1000, 4900, 1000, 4910, 10, 0},
        {"to instrument: 5 east is right", 1, 1000, 4900, 1005, 4900, 0, 5},
        // From the instrument the rod lies south: east is to the left.
        {"from instrument: 10 beyond the rod", 2, 1000, 4900, 1000, 4890, 10, 0},
        {"from instrument: between station and rod", 2, 1000, 4900, 1000, 4950, -50, 0},
        {"from instrument: 5 east is left", 2, 1000, 4900, 1005, 4900, 0, -5},
        // REF lies due east of the rod: south is to the right.
        {"to reference point: 7 towards it, 2 south", 4, 1000, 4900, 1007, 4898, 7, 2},
        // Line L1-L2 runs east along N 4800: south of it is right.
        {"reference line: ahead 6 and 3 to the right", 7, 1000, 4900, 1006, 4797, 6, 103},
    };
    // The moves are walked on the ground in every reference: in a scaled job
    // each is the grid one over the scale factor, as the distance to go is.
    for (const double k : {1.0, 0.9996, 1.000037}) {
        app().GetSurveyUtility()->SetScaleFactor(0, k);
        for (const PointCase& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(k);
            stk->m_refModeTS = c.refMode;
            StakeAt(c.designE, c.designN, 50.0);
            Rod(c.rodE, c.rodN, 51.0);
            EXPECT_EQ(stk->GetRefMode(), c.refMode);
            EXPECT_NEAR(bar->AlongToGo, c.along / k, kTol);
            EXPECT_NEAR(bar->OffsetToGo, c.offset / k, kTol);
            EXPECT_NEAR(bar->DistanceToGo, std::hypot(c.designE - c.rodE, c.designN - c.rodN) / k, kTol);
            EXPECT_NEAR(bar->CutFill, 1.0, kTol);
        }
    }
    app().GetSurveyUtility()->SetScaleFactor(0, 1.0);
}

TEST_F(Guidance, ReferenceAzimuthAcrossNorthAndTheNegativeNorthing)
{
    struct Case {
        double rodE, rodN, azimuth;
    } cases[] = {
        {1000, 4900, 0.0},                  // station due north
        {1000, 5100, 180.0},                // due south
        {1010, 4900, 360.0 - 5.710593137},  // just west of north: wraps to 354.29
        {990, 4900, 5.710593137},           // just east of north
    };
    stk->m_refModeTS = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        StakeAt(1000, 4950, 0);
        Rod(c.rodE, c.rodN, 0);
        EXPECT_NEAR(std::fmod(bar->GetReferenceAzimuth() + 360.0, 360.0), std::fmod(c.azimuth, 360.0), 1e-6);
    }
    // Mode 0 with a rod south of the grid origin still looks north.
    stk->m_refModeTS = 0;
    StakeAt(0, -100, 0);
    Rod(0, -110, 0);
    EXPECT_GT(bar->DirectionRefPoint.northing, bar->RodPoint.northing);
    EXPECT_NEAR(bar->AlongToGo, 10.0, kTol);
}

TEST_F(Guidance, UnresolvedReferencesFallBackToNorthForGood)
{
    // A reference point that names no stored point.
    stk->m_refModeTS = 4;
    stk->SetRefPnt(L"NOPE");
    StakeAt(1003, 4904, 0);
    Rod(1000, 4900, 0);
    EXPECT_EQ(stk->m_refModeTS, 0);
    EXPECT_NEAR(bar->AlongToGo, 4.0, kTol);
    EXPECT_NEAR(bar->OffsetToGo, 3.0, kTol);
    EXPECT_EQ(bar->GetReferenceCaption(), 24725u);
    // A reference line with one end missing.
    stk->m_refModeTS = 7;
    stk->SetRefLine1(L"STN");
    stk->SetRefLine2(L"NOPE");
    Rod(1000, 4900, 0);
    EXPECT_EQ(stk->m_refModeTS, 0);
    // Towards the instrument without a station point.
    app().GetSetupManager()->GetOrientate()->stationPoint = nullptr;
    stk->m_refModeTS = 1;
    Rod(1000, 4900, 0);
    EXPECT_EQ(stk->m_refModeTS, 0);
    EXPECT_NEAR(bar->AlongToGo, 4.0, kTol);
}

TEST_F(Guidance, ReferenceModeFollowsTheInstrument)
{
    stk->m_refModeTS = 2;
    stk->m_refModeGS = 4;
    const struct {
        UINT type;
        int mode;
    } cases[] = {{2, 2}, {3, 2}, {4, 4}, {16, 4}, {32, 4}, {1, 0}, {64, 0}};
    for (const auto& c : cases) {
        app().SetInstType(c.type);
        EXPECT_EQ(stk->GetRefMode(), c.mode) << c.type;
        stk->SetRefMode(8);
        EXPECT_EQ(stk->GetRefMode(), c.mode == 0 ? 0 : 8) << c.type;
        stk->SetRefMode(c.mode);
    }
    EXPECT_EQ(stk->m_refModeTS, 2);
    EXPECT_EQ(stk->m_refModeGS, 4);
}

TEST_F(Guidance, MapTurnsOnlyBeyondFiveDegreesMeasuredAcrossNorth)
{
    stk->m_refModeTS = 0;  // reference azimuth 0
    StakeAt(1003, 4904, 0);
    Rod(1000, 4900, 0);
    EXPECT_EQ(bar->MapRotation, 0.0);  // the first active refresh always turns
    const struct {
        double before, after;
    } cases[] = {{5.0, 5.0}, {5.0001, 0.0}, {355.0, 355.0}, {354.9999, 0.0}, {358.0, 358.0}, {-5.0, -5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        bar->MapRotation = c.before;
        Rod(1000, 4900, 0);
        EXPECT_EQ(bar->MapRotation, c.after);
    }
}

TEST_F(Guidance, TurnAngleTakesTheShortWay)
{
    const struct {
        double design, live;
        int refMode;
        double turn;
    } cases[] = {
        {10.0, 350.0, 0, 20.0}, {10.0, 350.0, 1, -20.0}, {350.0, 10.0, 0, -20.0}, {180.0, 0.0, 0, 180.0},
        {0.0, 180.0, 0, -180.0}, {90.0, 90.0, 2, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CStakeBar::TurnAngle(c.design, c.live, c.refMode), c.turn, 1e-12) << c.design << " " << c.live;
    EXPECT_EQ(CStakeBar::TurnAngle(UNSET_VALUE, 10.0, 0), UNSET_VALUE);
    EXPECT_EQ(CStakeBar::TurnAngle(10.0, UNSET_VALUE, 0), UNSET_VALUE);
}

TEST_F(Guidance, CutFillNeedsEveryElevation)
{
    stk->m_refModeTS = 0;
    // Design without elevation: no number made from the unset value.
    StakeAt(1003, 4904, UNSET_VALUE);
    Rod(1000, 4900, 12.0);
    EXPECT_EQ(bar->CutFill, UNSET_VALUE);
    EXPECT_NEAR(bar->DistanceToGo, 5.0, kTol);
    // Rod without elevation.
    StakeAt(1003, 4904, 10.0);
    Rod(1000, 4900, UNSET_VALUE);
    EXPECT_EQ(bar->CutFill, UNSET_VALUE);
    // Both: rod minus design, positive is cut.
    Rod(1000, 4900, 9.25);
    EXPECT_NEAR(bar->CutFill, -0.75, kTol);
    // Elevation staking.
    bar->StakeElevation(20.0);
    bar->StakingActive = 1;
    Rod(1000, 4900, 21.5);
    EXPECT_NEAR(bar->CutFill, 1.5, kTol);
    EXPECT_EQ(bar->DistanceToGo, UNSET_VALUE);
    // A station point without elevation gives no cut/fill on a total station.
    CgPointKV station;
    station.setName(L"S2");
    station.setNorthing(5000.0);
    station.setEasting(1000.0);
    app().GetSetupManager()->GetOrientate()->stationPoint = &station;
    StakeAt(1003, 4904, 10.0);
    Rod(1000, 4900, 11.0);
    EXPECT_EQ(bar->CutFill, UNSET_VALUE);
    // A GNSS receiver does not stand on a station.
    app().SetInstType(4);
    Rod(1000, 4900, 11.0);
    EXPECT_NEAR(bar->CutFill, 1.0, kTol);
    app().GetSetupManager()->GetOrientate()->stationPoint = nullptr;
}

TEST_F(Guidance, NoGuidanceBeforeTheStartOrWithoutARod)
{
    stk->m_refModeTS = 0;
    StakeAt(1003, 4904, 10.0);
    bar->StakingActive = 0;
    Rod(1000, 4900, 11.0);
    EXPECT_EQ(bar->AlongToGo, UNSET_VALUE);
    EXPECT_EQ(bar->CutFill, UNSET_VALUE);
    bar->StakingActive = 1;
    Rod(UNSET_VALUE, 4900, 11.0);
    EXPECT_EQ(bar->AlongToGo, UNSET_VALUE);
    EXPECT_EQ(bar->OffsetToGo, UNSET_VALUE);
    EXPECT_EQ(bar->CutFill, UNSET_VALUE);
}

// A shot measured at once after the stake-out began (before its start is
// over) comes only once: its guidance is given when the start ends, not
// dropped without a word.
TEST_F(Guidance, ARodMeasuredWhileTheStakeStartsIsGuidedToWhenTheStartEnds)
{
    stk->m_refModeTS = 0;
    Pnt design(1003, 4904, 10.0);
    design.SetIdTxt(L"D1");
    bar->StakePoint(design);
    ASSERT_EQ(bar->StakingActive, 0);
    ASSERT_NE(bar->GuidanceTimer, 0u);
    // The instrument bar hands the shot over, then its position follows.
    Shot shot;
    shot.hz = 45.0;
    shot.zenith = 90.0;
    shot.slopeDist = 141.4;
    bar->SetLivePosition(shot);
    Rod(1000, 4900, 11.0);
    EXPECT_EQ(bar->DistanceToGo, UNSET_VALUE);
    bar->SendMessage(WM_TIMER, bar->GuidanceTimer, 0);
    EXPECT_EQ(bar->StakingActive, 1);
    EXPECT_NEAR(bar->DistanceToGo, 5.0, kTol);
    EXPECT_NEAR(bar->CutFill, 1.0, kTol);

    // A start with no shot in it gives nothing when it ends, not even a
    // tracked position that came meanwhile (the next one will come), nor a
    // shot handed over before the stake began.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "a shot from before the stake" : "a tracked position");
        if (before)
            bar->SetLivePosition(shot);
        bar->StakePoint(design);
        Rod(1000, 4900, 11.0);
        bar->SendMessage(WM_TIMER, bar->GuidanceTimer, 0);
        EXPECT_EQ(bar->StakingActive, 1);
        EXPECT_EQ(bar->DistanceToGo, UNSET_VALUE);
    }
}

// ---------------------------------------------------------------- alignments

struct StationCase {
    const char* what;
    double rodE, rodN, station, offset;
};

TEST_F(Guidance, StationAndOffsetOnAStraightAlignment)
{
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));  // due north
    a.alignment.setLength(100.0);
    stk->m_refModeTS = 6;
    const StationCase cases[] = {
        {"right", 1003, 1040, 40, 3}, {"left", 997, 1040, -0 + 40, -3}, {"on the line", 1000, 1060, 60, 0},
        {"before the start", 1002, 990, -10, 2}, {"beyond the end", 998, 1120, 120, -2},
    };
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.what);
        bar->StakeAlignment(&a.alignment, 0.0, 1, 0);
        bar->StakingActive = 1;
        Rod(c.rodE, c.rodN, 0.0);
        EXPECT_EQ(bar->CrossingCount, 0);
        EXPECT_NEAR(bar->AlongToGo, c.station, kTol);
        EXPECT_NEAR(bar->OffsetToGo, c.offset, kTol);
        EXPECT_NEAR(bar->DistanceToGo, std::fabs(c.offset), kTol);
        EXPECT_NEAR(bar->AlignmentPoint.easting, 1000.0, kTol);
        EXPECT_NEAR(bar->AlignmentPoint.northing, 1000.0 + c.station, kTol);
        // The reference runs along the tangent: north.
        EXPECT_NEAR(std::remainder(bar->GetReferenceAzimuth(), 360.0), 0.0, 1e-6);
    }
    bar->StakingActive = 0;
}

TEST_F(Guidance, StationAndOffsetOnACircularAlignment)
{
    // Radius 100 to the right from E 1000 N 1000 heading north: the centre
    // lies at E 1100 N 1000; a point at angle t and radius r from it is at
    // station 100 t, offset 100 - r (right, towards the centre).
    fixture::Built a(500.0);
    const double R = 100.0;
    a.AddCurve(Pnt(1000, 1000, 0), 0.0, R, R * kvtest::kPi / 2, EnumClockwise::cw);
    a.alignment.setLength(R * kvtest::kPi / 2);
    stk->m_refModeTS = 6;
    for (double t : {0.1, 0.5, 1.2}) {
        for (double r : {95.0, 100.0, 108.0}) {
            SCOPED_TRACE(testing::Message() << "t " << t << " r " << r);
            bar->StakeAlignment(&a.alignment, 0.0, 1, 0);
            bar->StakingActive = 1;
            Rod(1100.0 - r * std::cos(t), 1000.0 + r * std::sin(t), 0.0);
            EXPECT_NEAR(bar->AlongToGo, 500.0 + R * t, 1e-6);
            EXPECT_NEAR(bar->OffsetToGo, R - r, 1e-6);
        }
    }
    bar->StakingActive = 0;
}

TEST_F(Guidance, LineModeCrossings)
{
    // A line at azimuth 60 from E 1000 N 1000: E = 1000 + t sin 60,
    // N = 1000 + t cos 60. From the rod at E 1030 N 1010 the north-south
    // line meets it at t = 30 / sin 60 (N 1017.3205, 7.3205 away) and the
    // east-west line at t = 20 (E 1017.3205, 12.6795 away).
    fixture::Built a(0.0);
    const double s60 = std::sin(kvtest::kPi / 3), c60 = 0.5;
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000 + 200 * s60, 1000 + 200 * c60, 0));
    a.alignment.setLength(200.0);
    const double alongLine = 1000.0 + 30.0 / s60 * c60 - 1010.0;  // 7.3205
    const double across = 30.0 - 20.0 * s60;                          // 12.6795
    stk->m_refModeTS = 0;
    const struct {
        int lineMode, count;
        double dist, crossE, crossN;
    } cases[] = {
        {0, 1, alongLine, 1030.0, 1010.0 + alongLine},
        {1, 1, alongLine, 1030.0, 1010.0 + alongLine},
        {2, 0, across, 1030.0 - across, 1010.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineMode);
        stk->m_lineMode = c.lineMode;
        bar->StakeAlignment(&a.alignment, 0.0, 1, 0);
        bar->StakingActive = 1;
        Rod(1030.0, 1010.0, 0.0);
        EXPECT_EQ(bar->CrossingCount, c.count);
        EXPECT_NEAR(bar->NearCrossingDist, c.dist, 1e-6);
        EXPECT_NEAR(bar->NearCrossing.easting, c.crossE, 1e-6);
        EXPECT_NEAR(bar->NearCrossing.northing, c.crossN, 1e-6);
        // The rod's own station and offset stay the perpendicular ones.
        const double station = 30.0 * s60 + 10.0 * c60, offset = 30.0 * c60 - 10.0 * s60;
        EXPECT_NEAR(bar->AlongToGo, station, 1e-6);
        EXPECT_NEAR(bar->OffsetToGo, offset, 1e-6);
    }
    bar->StakingActive = 0;
}

TEST_F(Guidance, TwoCrossingsKeepTheNearerOne)
{
    // Half circle of radius 100 to the right from E 1000 N 1000 heading
    // north (centre E 1100 N 1000). The east-west line N 1050 meets it at
    // E 1100 -/+ 86.6025; from the rod at E 1120 the east one is nearer.
    fixture::Built a(0.0);
    a.AddCurve(Pnt(1000, 1000, 0), 0.0, 100.0, 100.0 * kvtest::kPi, EnumClockwise::cw);
    a.alignment.setLength(100.0 * kvtest::kPi);
    ASSERT_EQ(project.store_point(L"EAST", 1050.0, 2000.0, 0.0), 1);
    stk->m_refModeTS = 4;
    stk->SetRefPnt(L"EAST");
    bar->StakeAlignment(&a.alignment, 0.0, 1, 0);
    bar->StakingActive = 1;
    Rod(1120.0, 1050.0, 0.0);
    const double h = std::sqrt(100.0 * 100.0 - 50.0 * 50.0);
    ASSERT_EQ(bar->CrossingCount, 2);
    EXPECT_NEAR(bar->NearCrossing.easting, 1100.0 + h, 1e-6);
    EXPECT_NEAR(bar->NearCrossingDist, h - 20.0, 1e-6);
    EXPECT_NEAR(bar->FarCrossing.easting, 1100.0 - h, 1e-6);
    EXPECT_NEAR(bar->FarCrossingDist, h + 20.0, 1e-6);
    bar->StakingActive = 0;
}

// ---------------------------------------------------------------- readout

TEST_F(Guidance, ReadoutPlaceholdersAndTheCutFillSlot)
{
    stk->m_refModeTS = 0;
    stk->SetTolerance(0.03, 1);
    StakeAt(1003, 4904, 10.0);
    CString l[3], v[3];
    int c[3];
    // No rod yet: placeholders and no store.
    bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
    EXPECT_EQ(v[0], Res(32107));
    EXPECT_EQ(v[1], Res(32108));
    EXPECT_EQ(v[2], Res(32109));
    EXPECT_EQ(bar->GuidanceValid, 0);
    const struct {
        double rodZ;
        UINT label;
        int colour;
    } cases[] = {{10.02, 24632, CStakeBar::kGreen}, {10.031, 24637, CStakeBar::kRed}, {9.969, 24652, CStakeBar::kRed},
                 {9.98, 24632, CStakeBar::kGreen}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rodZ);
        Rod(1000, 4900, k.rodZ);
        bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
        // Every cut/fill says it is from the design; on grade says which way.
        EXPECT_EQ(l[2], Res(k.label) + Res(15765));
        const double cut = k.rodZ - 10.0;
        if (k.label == 24632) {
            EXPECT_EQ(v[2], Res(cut > 0 ? 24637 : 24652) + L" 0.020m") << v[2].ToUtf8();
        }
        EXPECT_EQ(c[2], k.colour);
        EXPECT_EQ(bar->GuidanceValid, 1);
    }
    // North 4 and east 3, both outside the tolerance.
    EXPECT_EQ(l[0], Res(24681));
    EXPECT_EQ(l[1], Res(24691));
    EXPECT_EQ(c[0], CStakeBar::kRed);
    // Without a design elevation the slot shows nothing.
    StakeAt(1003, 4904, UNSET_VALUE);
    Rod(1000, 4900, 10.0);
    bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
    EXPECT_TRUE(l[2].IsEmpty());
    EXPECT_TRUE(v[2].IsEmpty());
    bar->FormatGuidance(32, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
    EXPECT_EQ(v[0], Res(24620));
    EXPECT_EQ(c[0], CStakeBar::kRed);
}

// The direction from the rod to the design point is one of the job's
// directions: a south azimuth in a south-azimuth job, a bearing in a bearing
// job. Rod to design: east 3, north 4, grid azimuth atan2(3, 4).
TEST_F(Guidance, DirectionToTheDesignIsShownAsTheJobShowsDirections)
{
    CSurveyUtility* u = app().GetSurveyUtility();
    const int before = u->GetDirection(0);
    const double north = std::atan2(3.0, 4.0) * 180.0 / kvtest::kPi;
    const struct {
        int reference;
        double shown;  // degrees as the job writes them
    } cases[] = {{0, north}, {1, north + 180.0}, {2, north}};
    stk->m_refModeTS = 0;
    StakeAt(1003, 4904, 10.0);
    Rod(1000, 4900, 10.0);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reference);
        u->SetDirection(0, k.reference);
        CString l[3], v[3];
        int c[3];
        bar->FormatGuidance(4, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
        CString want;
        u->FormatAngle(want, k.shown, 1, 0, 0, -1);
        EXPECT_EQ(l[0], Res(24658));
        EXPECT_EQ(v[0], want) << v[0].ToUtf8();
    }
    u->SetDirection(0, before);
}

TEST_F(Guidance, ReadoutLabelsFollowTheSigns)
{
    stk->SetTolerance(0.03, 1);
    const struct {
        int refMode;
        double designE, designN;
        UINT along, across;
    } cases[] = {
        {0, 1003, 4904, 24681, 24691}, {0, 997, 4896, 24668, 24683}, {8, 1003, 4904, 24622, 24686},
        {8, 997, 4896, 24705, 24688},  {1, 999, 4910, 24666, 24688}, {1, 1001, 4890, 24670, 24686},
        {2, 999, 4890, 24670, 24686},  {2, 1005, 4910, 24666, 24688},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.refMode << " " << k.designE << " " << k.designN);
        stk->m_refModeTS = k.refMode;
        StakeAt(k.designE, k.designN, 0);
        Rod(1000, 4900, 0);
        CString l[3], v[3];
        int c[3];
        bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
        EXPECT_EQ(l[0], Res(k.along));
        EXPECT_EQ(l[1], Res(k.across));
    }
}

TEST_F(Guidance, DisplayMaskWritesPagesInTheirOrder)
{
    stk->m_refModeTS = 0;
    StakeAt(1003, 4904, 10.0);
    Rod(1000, 4900, 10.0);
    bar->DisplayMask = 6;
    bar->ShowGuidance();
    ASSERT_EQ(bar->GetReadoutRowCount(), 2);
    EXPECT_EQ(bar->GetReadoutRow(0).labels[0], Res(24681));  // page 2
    EXPECT_EQ(bar->GetReadoutRow(1).labels[0], Res(24658));  // page 4
    EXPECT_EQ(bar->GetReadoutRow(1).labels[1], Res(24694));
    bar->DisplayMask = 7;
    bar->ShowGuidance();
    ASSERT_EQ(bar->GetReadoutRowCount(), 3);
    EXPECT_EQ(bar->GetReadoutRow(2).labels[0], Res(24611));  // page 1
    bar->DisplayMask = 0;
}

TEST_F(Guidance, SoundFollowsTheToleranceCircle)
{
    stk->m_refModeTS = 0;
    stk->SetTolerance(0.03, 1);
    StakeAt(1000, 4900, 0);
    Rod(1000.01, 4900.01, 0);
    EXPECT_EQ(CStakeBar::GetSoundState(), 0);
    EXPECT_EQ(bar->ReachedTolerance, 1);
    Rod(1000.5, 4900, 0);
    EXPECT_EQ(CStakeBar::GetSoundState(), 1);
}

TEST_F(Guidance, ToleranceUnitsAndDefaults)
{
    stk->SetTolerance(0.05, 1);
    EXPECT_NEAR(stk->GetTolerance(1), 0.05, 1e-12);
    stk->SetCompassThreshold(2.5, 1);
    EXPECT_NEAR(stk->GetCompassThreshold(1), 2.5, 1e-12);
    stk->SetDefaults();
    EXPECT_NEAR(stk->GetTolerance(1), 0.03, 1e-12);
    EXPECT_EQ(stk->GetStakeType(), 0);
    EXPECT_EQ(stk->IsStakeType(6), 0);
    for (int t = 2; t <= 5; ++t) {
        stk->SetStakeType(t);
        EXPECT_EQ(stk->IsStakeType(6), 1);
        EXPECT_EQ(stk->IsStakeType(t), 1);
    }
    stk->SetStakeType(1);
    EXPECT_EQ(stk->IsStakeType(6), 0);
}

TEST(SectionView, ExtentsOfTheCrossSection)
{
    constexpr double kNoMin = 99999999.0, kNoMax = -99999999.0;
    const struct {
        const char* what;
        double minO, maxO, minZ, maxZ, rodO, rodZ, hinge;
        SectionExtents want;
    } cases[] = {
        {"no pairs", kNoMin, kNoMax, kNoMin, kNoMax, UNSET_VALUE, UNSET_VALUE, UNSET_VALUE, {-50, 50, -10, 20}},
        {"one elevation", -10, 10, 5, 5, UNSET_VALUE, UNSET_VALUE, UNSET_VALUE, {-10, 10, 4, 6}},
        {"rod right beyond the hinge", -10, 10, 0, 5, 20, 1, 12, {12, 20, 0, 5}},
        {"rod left beyond the hinge", -10, 10, 0, 5, -20, 8, -12, {-20, -12, 0, 8}},
        {"rod inside the hinge", -10, 10, 0, 5, 3, 2, 12, {-10, 10, 0, 5}},
        {"rod without elevation", -10, 10, 0, 5, 20, UNSET_VALUE, 12, {-10, 10, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SectionExtents e = CStakeBar::SectionViewExtents(c.minO, c.maxO, c.minZ, c.maxZ, c.rodO, c.rodZ, c.hinge);
        EXPECT_DOUBLE_EQ(e.minOffset, c.want.minOffset);
        EXPECT_DOUBLE_EQ(e.maxOffset, c.want.maxOffset);
        EXPECT_DOUBLE_EQ(e.minElevation, c.want.minElevation);
        EXPECT_DOUBLE_EQ(e.maxElevation, c.want.maxElevation);
    }
    double piece = 0;
    EXPECT_EQ(CStakeBar::GuideLinePieces(10.0, 10.0, &piece), 1);
    EXPECT_EQ(piece, 10.0);
    EXPECT_EQ(CStakeBar::GuideLinePieces(30.0, 10.0, &piece), 2);
    EXPECT_EQ(piece, 5.0);
}

}  // namespace

namespace {

TEST_F(Guidance, CutFillOnTheActiveSurface)
{
    // A plane rising 0.1 per unit northward: Z = 10 + 0.1 (N - 4800).
    Surface surface(nullptr);
    surface.setName(L"EGPLANE");
    ASSERT_EQ(dmAddListStart("EGPLANE"), 1);
    for (const auto& p : {std::array<double, 3>{900, 4800, 10}, {1100, 4800, 10}, {1100, 5000, 30}, {900, 5000, 30}})
        ASSERT_EQ(dmAddListPnt(p[0], p[1], p[2]), 1);
    ASSERT_EQ(dmAddListEnd(), 1);
    app().SetActiveSurface(&surface);
    bar->StakeSurface();
    bar->StakingActive = 1;
    Rod(1000, 4900, 21.5);
    EXPECT_NEAR(bar->DesignPoint.elevation, 20.0, 1e-9);
    EXPECT_NEAR(bar->CutFill, 1.5, 1e-9);
    Rod(1050, 4950, 23.0);
    EXPECT_NEAR(bar->CutFill, -2.0, 1e-9);
    // Off the surface: neither a design elevation nor a cut/fill.
    Rod(2000, 4900, 21.5);
    EXPECT_EQ(bar->DesignPoint.elevation, UNSET_VALUE);
    EXPECT_EQ(bar->CutFill, UNSET_VALUE);
    CString l[3], v[3];
    int c[3];
    bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
    // Said, not left blank.
    EXPECT_EQ(l[2], Res(24580) + Res(24629));
    EXPECT_EQ(v[2], Res(24620));
    EXPECT_EQ(c[2], CStakeBar::kRed);
    bar->StakingActive = 0;
    app().ClearActiveSurface();
    dmClearSurface("EGPLANE");
}

// Staking takes its cut/fill from a surface only when the surveyor chose it
// for staking: a surface active for the map alone leaves the design in
// force, and the readout names which one it is.
TEST_F(Guidance, CutFillIsFromASurfaceOnlyWhenChosenForStaking)
{
    // A level surface at 50.000 over the whole road; the road's design at
    // the stake (station 40, 2 right) is 51.304, the rod 0.050 above it.
    Surface surface(nullptr);
    surface.setName(L"EGLEVEL");
    ASSERT_EQ(dmAddListStart("EGLEVEL"), 1);
    for (const auto& p : {std::array<double, 3>{900, 900, 50}, {1100, 900, 50}, {1100, 1200, 50}, {900, 1200, 50}})
        ASSERT_EQ(dmAddListPnt(p[0], p[1], p[2]), 1);
    ASSERT_EQ(dmAddListEnd(), 1);
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    const double design = 51.304, rodZ = design + 0.050;
    stk->SetTolerance(0.03, 1);
    const struct {
        const char* what;
        int road;            // 1 road staking, 0 point staking
        int activeSurface;   // the surface is the active one (shown)
        int stakeToSurface;  // chosen in the staking settings
        int roadSurface;     // the road's own Surface box
        int fromSurface;     // expected
    } cases[] = {
        {"road, surface only shown", 1, 1, 0, 0, 0},
        {"road, staking settings' surface, road box off", 1, 1, 1, 0, 0},
        {"road, its Surface box", 1, 1, 0, 1, 1},
        {"point, surface only shown", 0, 1, 0, 0, 0},
        {"point, staking settings' surface", 0, 1, 1, 0, 1},
        {"point, no surface at all", 0, 0, 1, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        app().SetActiveSurface(k.activeSurface ? &surface : nullptr);
        stk->m_stakeToSurface = k.stakeToSurface;
        a.alignment.roadSurfaceFlag = k.roadSurface;
        a.alignment.roadSurface = k.roadSurface ? &surface : nullptr;
        // A road's target comes from alignment staking with the height of
        // its design source there: the surface's when its box is on.
        Pnt at(1002.0, 1040.0, k.road && k.roadSurface ? 50.0 : design);
        if (k.road) {
            bar->StakeStation(&a.alignment, &at, 0, 40.0, 2.0);
            bar->StakingActive = 1;
        } else {
            StakeAt(1002.0, 1040.0, design);
        }
        Rod(1002.0, 1040.0, rodZ);
        EXPECT_EQ(bar->CutFillFromSurface, k.fromSurface);
        const double want = k.fromSurface ? rodZ - 50.0 : rodZ - design;
        EXPECT_NEAR(bar->CutFill, want, 1e-9);
        CString l[3], v[3];
        int c[3];
        bar->FormatGuidance(2, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
        EXPECT_EQ(l[2], Res(24637) + Res(k.fromSurface ? 24629 : 15765)) << l[2].ToUtf8();
        EXPECT_EQ(v[2], CString(k.fromSurface ? L"1.354m" : L"0.050m")) << v[2].ToUtf8();
        bar->StakingActive = 0;
    }
    a.alignment.roadSurface = nullptr;
    a.alignment.roadSurfaceFlag = 0;
    stk->m_stakeToSurface = 0;
    app().ClearActiveSurface();
    dmClearSurface("EGLEVEL");
}

TEST_F(Guidance, CatchPointOnATwoToOneCutSlope)
{
    // Alignment due north along E 1000; hinge 5 right at N 1050, Z 100; cut
    // slope 2 run to 1 rise; level ground at Z 110. The slope reaches the
    // ground 2 x 10 = 20 beyond the hinge: E 1025, N 1050, Z 110.
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    stk->SetCutSlope(2.0);
    stk->SetFillSlope(2.0);
    stk->m_refModeTS = 0;
    bar->StakeAlignment(&a.alignment, 50.0, 0, 1);
    bar->SlopeStaking = 1;
    bar->SlopeRestart = 1;
    bar->HingeIndex = -1;
    bar->HingePoint.SetCoords(1005, 1050, 100);
    bar->StakingActive = 1;
    Rod(1015, 1050, 110);
    Rod(1030, 1050, 110);
    EXPECT_NEAR(bar->DesignPoint.easting, 1025.0, 1e-6);
    EXPECT_NEAR(bar->DesignPoint.northing, 1050.0, 1e-6);
    EXPECT_NEAR(bar->DesignPoint.elevation, 110.0, 1e-6);
    EXPECT_NEAR(bar->DistanceToGo, 5.0, 1e-6);
    // The rod 25 beyond the hinge: the slope stands at 112.5, 2.5 above it.
    EXPECT_NEAR(bar->CutFill, -2.5, 1e-6);
    bar->StakingActive = 0;
    slopestk_done();
}

TEST_F(Guidance, OffsetShownAsZeroTakesNoSide)
{
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    stk->m_refModeTS = 0;
    bar->StakeStation(&a.alignment, nullptr, 0, 40.0, 2.0);
    bar->StakingActive = 1;
    CString l[3], v[3];
    int c[3];
    const struct {
        double rodE;
        UINT prefix;  // 0: none
    } cases[] = {{1002.5, 24718}, {999.0, 24719}, {1000.0001, 0}, {999.9999, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rodE);
        Rod(k.rodE, 1040.0, 0);
        bar->FormatGuidance(8, l[0], l[1], l[2], v[0], v[1], v[2], c[0], c[1], c[2]);
        EXPECT_EQ(l[1], Res(24700));
        const CString prefix = k.prefix ? Res(k.prefix) : CString();
        EXPECT_EQ(v[1].Left(prefix.GetLength()), prefix);
        if (!k.prefix) {
            EXPECT_NE(v[1].Left(Res(24718).GetLength()), Res(24718));
            EXPECT_NE(v[1].Left(Res(24719).GetLength()), Res(24719));
        }
    }
    bar->StakingActive = 0;
}

}  // namespace

namespace {

TEST_F(Guidance, CrossSectionViewDrawsTheRodOnlyWhenItAndTheHingeProject)
{
    fixture::Built a(0.0);
    a.AddLine(Pnt(1000, 1000, 0), Pnt(1000, 1100, 0));
    a.alignment.setLength(100.0);
    CrossSectSurfKV section(nullptr);
    auto* pairs = new PntList2D(&section);
    for (double v : {-5.0, 99.0, 5.0, 101.0})
        pairs->getCollection().Add(v);
    section.getPntList2D().AddTail(pairs);
    a.alignment.activeSectionSurf = &section;
    NDCView* view = app().GetNDCView();
    ASSERT_NE(view, nullptr);
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    const nvgraphics::Key key = db->OpenSegment("?staking test section");
    db->CloseSegment();
    ASSERT_NE(key, nvgraphics::kNoKey);
    const auto has = [&](const char* name) { return !db->SearchSubsegments(key, name).empty(); };

    bar->StakeAlignment(&a.alignment, 50.0, 0, 1);
    bar->SectionView = static_cast<int>(key);
    bar->HingePoint.SetCoords(1005, 1050, 101);
    bar->RodPoint.SetCoords(1012, 1050, 104);
    bar->DrawCrossSection();
    EXPECT_TRUE(has("current"));
    EXPECT_TRUE(has("cl"));
    EXPECT_TRUE(has("cutfill"));
    EXPECT_TRUE(has("position"));
    // A rod without elevation: the section alone.
    bar->RodPoint.elevation = UNSET_VALUE;
    bar->DrawCrossSection();
    EXPECT_TRUE(has("cl"));
    EXPECT_FALSE(has("cutfill"));
    EXPECT_FALSE(has("position"));
    // A hinge without a position: no slope lines drawn from it.
    bar->RodPoint.elevation = 104;
    bar->HingePoint.InitPnt();
    bar->DrawCrossSection();
    EXPECT_FALSE(has("cutfill"));
    EXPECT_FALSE(has("position"));
    bar->SectionView = 0;
    a.alignment.activeSectionSurf = nullptr;
}

}  // namespace

namespace {

TEST_F(Guidance, LiveShotRefreshesAtTheStoredRod)
{
    stk->m_refModeTS = 0;
    StakeAt(1003, 4904, 10.0);
    Rod(1000, 4900, 10.5);
    bar->AlongToGo = UNSET_VALUE;
    Shot shot;
    shot.hz = 123.0;
    shot.zenith = 90.0;
    shot.slopeDist = 5.0;
    bar->SetLivePosition(shot);
    EXPECT_EQ(bar->LiveShot.hz, 123.0);
    EXPECT_NEAR(bar->AlongToGo, 4.0, kTol);
    EXPECT_NEAR(bar->CutFill, 0.5, kTol);
    // Before the start timer the shot is only kept.
    bar->StakingActive = 0;
    bar->AlongToGo = UNSET_VALUE;
    shot.hz = 124.0;
    bar->SetLivePosition(shot);
    EXPECT_EQ(bar->LiveShot.hz, 124.0);
    EXPECT_EQ(bar->AlongToGo, UNSET_VALUE);
}

}  // namespace

namespace {

TEST_F(Guidance, EveryTrackedPositionTheMapDrawsMovesTheRod)
{
    NDCView* view = app().GetNDCView();
    ASSERT_NE(view, nullptr);
    stk->m_refModeTS = 0;
    StakeAt(1003.0, 4904.0, 50.0);
    view->UpdateTrackedPosition(4900.0, 1000.0, 51.0, 0.0, 0.0);
    EXPECT_NEAR(bar->DistanceToGo, 5.0, kTol);
    EXPECT_NEAR(bar->CutFill, 1.0, kTol);
    view->UpdateTrackedPosition(4904.0, 1003.0, 49.0, 0.0, 0.0);
    EXPECT_NEAR(bar->RodPoint.northing, 4904.0, kTol);
    EXPECT_NEAR(bar->DistanceToGo, 0.0, kTol);
    EXPECT_NEAR(bar->CutFill, -1.0, kTol);
    view->ClearTargetArrow();
}

}  // namespace
