// Traverse closure: closing records, misclosures and ratios, and the
// compass, angular and vertical adjustments against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../nvtools/support/TestApp.h"
#include "app/setup/TravCloseDlg.h"
#include "app/setup/TravDefineDlg.h"
#include "compute/StatusRecords.h"
#include "ui/CLoadStr.h"

namespace {

Pnt P(int key, const wchar_t* id, double e, double n, double z)
{
    Pnt p(e, n, z);
    p.key = key;
    p.SetIdTxt(id);
    return p;
}

class TravClose : public WithTestApp {
protected:
    void SetUp() override { app.state = &status; }

    // Backsight B, start S (1000, 1000), then north 100, east 200, south
    // 150 and east 50 to T4 (500 in all); T4 is observed 0.03 east and
    // 0.04 south of where it is known, and its foresight R is the closing
    // reference.
    void FourLegs(int closingMode, bool directionCheck)
    {
        TravStat& t = status.trav;
        defn.ResetTraverse(&status);
        defn.ClearRecords();
        const Pnt b = P(1, L"B", 1000.0, 900.0, 50.0);
        const Pnt s = P(2, L"S", 1000.0, 1000.0, 50.0);
        defn.AddRecord(b, nullptr, kTravBacksight);
        defn.AddRecord(s, nullptr, kTravStart);
        defn.AddRecord(P(3, L"T1", 1000.0, 1100.0, 51.0), nullptr, kTravStation);
        defn.AddRecord(P(4, L"T2", 1200.0, 1100.0, 52.0), nullptr, kTravStation);
        defn.AddRecord(P(5, L"T3", 1200.0, 950.0, 53.0), nullptr, kTravStation);
        const Pnt t4 = P(6, L"T4", 1250.0, 950.0, 54.0);
        defn.AddRecord(t4, nullptr, kTravStation);
        t.pnt1 = s;
        t.pnt2 = b;
        t.pnt4 = t4;
        t.pnt5 = P(7, L"R", 1250.0, 1050.0, 54.0);
        t.pnt6 = directionCheck ? P(8, L"K4", 1249.97, 950.04, 54.1) : Pnt();
        t.pnt7 = P(9, L"KR", 1249.97, 1050.04, 54.1);
        t.closureKind = closingMode;
        t.closingAzimuth = 0.0;
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (int i = 0; i < defn.GetRecordCount(); ++i)
            kinds.push_back(defn.GetRecord(i)->type);
        return kinds;
    }

    TscStat status;
    CTravDefineDlg defn;
};

TEST_F(TravClose, ClosingRecordsAreStableOverTwoComputations)
{
    FourLegs(4, true);
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    const std::vector<int> expected = {0, 1, 2, 2, 2, 3, 4};
    EXPECT_EQ(Kinds(), expected);
    dlg.ComputeClosure();
    EXPECT_EQ(Kinds(), expected);
    EXPECT_EQ(status.trav.legCount, 4);
    EXPECT_NEAR(status.trav.totalDist, 500.0, 1e-9);

    // Without a direction check the foresight closes the list as kind 3.
    FourLegs(4, false);
    CTravCloseDlg open(&defn, &status);
    open.Init();
    EXPECT_EQ(open.HasAngularCheck(), 0);
    EXPECT_EQ(Kinds(), (std::vector<int>{0, 1, 2, 2, 2, 2, 3}));
    open.ComputeClosure();
    EXPECT_EQ(Kinds(), (std::vector<int>{0, 1, 2, 2, 2, 2, 3}));
    EXPECT_EQ(status.trav.legCount, 5);
}

TEST_F(TravClose, LinearMisclosureAndDirection)
{
    FourLegs(4, true);
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_NEAR(dlg.m_linearMisclosure, 0.05, 1e-9);
    EXPECT_NEAR(dlg.m_misclosureAzimuth, 143.130102354, 1e-6);
    EXPECT_NEAR(dlg.m_northDifference, -0.04, 1e-9);
    EXPECT_NEAR(dlg.m_eastDifference, 0.03, 1e-9);
    EXPECT_NEAR(dlg.m_verticalMisclosure, 0.1, 1e-9);
    EXPECT_EQ(dlg.GetText(CTravCloseDlg::kHorizontalRatio), CString(L"1:10000"));
    EXPECT_EQ(dlg.GetText(CTravCloseDlg::kVerticalRatio), CString(L"1:5000"));
    EXPECT_EQ(dlg.GetText(CTravCloseDlg::kLegs), CString(L"4"));
}

TEST_F(TravClose, RatiosAndSmallAngularMisclosure)
{
    // One straight leg of 1234.5 east, closing 0.05 off, the closing
    // direction read 0.5" off the known one.
    TravStat& t = status.trav;
    defn.ResetTraverse(&status);
    defn.AddRecord(P(2, L"S", 0.0, 0.0, 10.0), nullptr, kTravStart);
    defn.AddRecord(P(3, L"E", 1234.5, 0.0, 10.0), nullptr, kTravStation);
    t.pnt4 = P(3, L"E", 1234.5, 0.0, 10.0);
    t.pnt5 = P(4, L"F", 1234.5, 100.0, 10.0);
    t.pnt6 = P(5, L"KE", 1234.47, 0.04, 10.0);
    t.pnt7 = P(6, L"KF", 1234.47, 100.04, 10.0);
    t.closureKind = 4;
    t.closingAzimuth = 0.5 / 3600.0;
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_NEAR(t.totalDist, 1234.5, 1e-9);
    EXPECT_EQ(dlg.m_angularMisclosure, 0.0);
    EXPECT_EQ(dlg.GetText(CTravCloseDlg::kHorizontalRatio), CString(L"1:24690"));
    EXPECT_EQ(dlg.GetText(CTravCloseDlg::kVerticalRatio), CString(CLoadStr(CTravCloseDlg::kNoMisclosure)));

    t.closingAzimuth = 2.0 / 3600.0;
    dlg.ComputeClosure();
    EXPECT_NEAR(dlg.m_angularMisclosure, -2.0 / 3600.0, 1e-12);
}

TEST_F(TravClose, CompassAdjustmentByHand)
{
    FourLegs(4, true);
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    const std::vector<Pnt> pts = dlg.CompassAdjustment();
    ASSERT_EQ(pts.size(), 4u);
    // Corrections dE -0.03, dN +0.04 shared by 100, 300 and 450 of 500.
    const double expect[4][2] = {{1000.0 - 0.006, 1100.0 + 0.008},
                                 {1200.0 - 0.018, 1100.0 + 0.024},
                                 {1200.0 - 0.027, 950.0 + 0.036},
                                 {1249.97, 950.04}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pts[i].easting, expect[i][0], 1e-9);
        EXPECT_NEAR(pts[i].northing, expect[i][1], 1e-9);
        EXPECT_DOUBLE_EQ(pts[i].elevation, 51.0 + i);
    }
    // The records themselves are left alone.
    EXPECT_DOUBLE_EQ(defn.GetRecord(2)->pnt.easting, 1000.0);
}

TEST_F(TravClose, VerticalAdjustmentByHand)
{
    FourLegs(4, true);
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    const std::vector<Pnt> pts = dlg.VerticalAdjustment();
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[0].elevation, 51.0 + 0.02, 1e-9);
    EXPECT_NEAR(pts[1].elevation, 52.0 + 0.06, 1e-9);
    EXPECT_NEAR(pts[2].elevation, 53.0 + 0.09, 1e-9);
    EXPECT_NEAR(pts[3].elevation, 54.1, 1e-9);
    EXPECT_NEAR(defn.GetRecord(5)->pnt.elevation, 54.1, 1e-9);
}

// The closing direction off by 1 minute over four legs: the stations swing
// about the start so that the last leg's azimuth takes three quarters of it.
TEST_F(TravClose, AngularAdjustmentTurnsTheLegs)
{
    FourLegs(4, true);
    status.trav.pnt6 = P(8, L"K4", 1250.0, 950.0, 54.0);
    status.trav.closingAzimuth = 1.0 / 60.0;  // observed azimuth T4 -> R is 0
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_NEAR(dlg.m_angularMisclosure, -1.0 / 60.0, 1e-12);
    const std::vector<Pnt> pts = dlg.AngularAdjustment();
    ASSERT_EQ(pts.size(), 5u);
    // n = 7 records: each leg turns by a further +1'/5.
    const double d = 1.0 / 60.0 / 5.0 * 3.14159265358979323846 / 180.0;
    const double e1 = 1000.0 + 100.0 * std::sin(d), n1 = 1000.0 + 100.0 * std::cos(d);
    EXPECT_NEAR(pts[0].easting, e1, 1e-9);
    EXPECT_NEAR(pts[0].northing, n1, 1e-9);
    const double e2 = e1 + 200.0 * std::sin(3.14159265358979323846 / 2 + 2 * d);
    const double n2 = n1 + 200.0 * std::cos(3.14159265358979323846 / 2 + 2 * d);
    EXPECT_NEAR(pts[1].easting, e2, 1e-9);
    EXPECT_NEAR(pts[1].northing, n2, 1e-9);
    EXPECT_DOUBLE_EQ(pts[1].elevation, 52.0);
    // The closing observation is laid off along the known direction.
    EXPECT_NEAR(pts[4].easting - pts[3].easting, 100.0 * std::sin(1.0 / 60.0 * 3.14159265358979323846 / 180.0),
                1e-9);
}

TEST_F(TravClose, ZeroDivisorsAreRefused)
{
    // A traverse of zero length.
    TravStat& t = status.trav;
    defn.ResetTraverse(&status);
    const Pnt s = P(2, L"S", 10.0, 10.0, 1.0);
    defn.AddRecord(s, nullptr, kTravStart);
    defn.AddRecord(P(3, L"S2", 10.0, 10.0, 1.0), nullptr, kTravStation);
    t.pnt4 = P(3, L"S2", 10.0, 10.0, 1.0);
    t.pnt5 = P(4, L"F", 10.0, 20.0, 1.0);
    t.pnt6 = P(5, L"K", 10.01, 10.0, 1.2);
    t.pnt7 = P(6, L"KF", 10.0, 20.0, 1.0);
    t.closureKind = 4;
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_TRUE(dlg.CompassAdjustment().empty());
    EXPECT_EQ(dlg.GetErrorId(), CTravCloseDlg::kNoLength);
    EXPECT_TRUE(dlg.VerticalAdjustment().empty());
    EXPECT_EQ(dlg.GetErrorId(), CTravCloseDlg::kNoLength);

    // Only the start: no leg to share an angle with, and the start stays.
    defn.ClearRecords();
    defn.AddRecord(s, nullptr, kTravStart);
    t.pnt4 = s;
    dlg.ComputeClosure();
    EXPECT_EQ(Kinds(), (std::vector<int>{1}));
    EXPECT_TRUE(dlg.AngularAdjustment().empty());
    EXPECT_EQ(dlg.GetErrorId(), CTravCloseDlg::kTooFewRecords);
}

TEST_F(TravClose, VerticalAdjustmentNeedsBothElevations)
{
    FourLegs(4, true);
    status.trav.pnt6.elevation = UNSET_VALUE;
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_TRUE(dlg.VerticalAdjustment().empty());
    EXPECT_EQ(dlg.GetErrorId(), CTravCloseDlg::kNoElevation);
    // The plan adjustment still goes.
    EXPECT_EQ(dlg.CompassAdjustment().size(), 4u);
}

TEST_F(TravClose, WithoutClosingPoint)
{
    FourLegs(4, true);
    status.trav.pnt6 = Pnt();
    status.trav.pnt7 = Pnt();
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_EQ(dlg.HasClosingPoint(), 0);
    EXPECT_EQ(dlg.GetText(CTravCloseDlg::kLinear), CString(CLoadStr(CTravCloseDlg::kNoClosingPoint)));
    EXPECT_TRUE(dlg.GetText(CTravCloseDlg::kComponents).IsEmpty());
    EXPECT_TRUE(dlg.CompassAdjustment().empty());
}

} // namespace
