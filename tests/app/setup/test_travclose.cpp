// Traverse closure: closing records, misclosures and ratios, and the
// compass, angular and vertical adjustments against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

    // Only the start, no traverse shot from it: no leg to share an angle
    // with, and the start stays.
    defn.ClearRecords();
    defn.AddRecord(s, nullptr, kTravStart);
    t.pnt4 = s;
    t.pnt5 = Pnt();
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

namespace {

// A traverse at the size of real grid coordinates (northings of 1 to 17
// million, in metres or US survey feet), built from its legs and worked in
// the test by plain long double trigonometry, apart from the program's own
// arithmetic.
struct Leg {
    double azimuth;  // degrees
    double distance;
};

constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct Worked {
    std::vector<Pnt> stations;  // the start, then each station reached
    Pnt foresight;
};

// The stations from the start along the legs, each leg's azimuth turned by
// turn(j) degrees (j from 1), and the closing sight from the last station
// along closingAzimuth (or its own azimuth turned by turn(legs + 1)).
Worked RunLegs(const Pnt& start, const std::vector<Leg>& legs, const Leg& sight,
           const std::function<long double(int)>& turn, double closingAzimuth = UNSET_VALUE)
{
    Worked w;
    long double e = start.easting, n = start.northing;
    w.stations.push_back(start);
    int key = 100;
    for (size_t j = 0; j < legs.size(); ++j) {
        const long double a = (legs[j].azimuth + turn(static_cast<int>(j) + 1)) * kPi / 180.0L;
        e += legs[j].distance * std::sin(a);
        n += legs[j].distance * std::cos(a);
        Pnt p(static_cast<double>(e), static_cast<double>(n), 100.0 + static_cast<double>(j));
        p.key = ++key;
        CString id;
        id.Format(L"T%d", static_cast<int>(j) + 1);
        p.SetIdTxt(id);
        w.stations.push_back(p);
    }
    const long double a = (closingAzimuth != UNSET_VALUE ? static_cast<long double>(closingAzimuth)
                                                         : sight.azimuth + turn(static_cast<int>(legs.size()) + 1)) *
                          kPi / 180.0L;
    w.foresight = Pnt(static_cast<double>(e + sight.distance * std::sin(a)),
                      static_cast<double>(n + sight.distance * std::cos(a)), 90.0);
    w.foresight.key = 99;
    w.foresight.SetIdTxt(L"F");
    return w;
}

long double Azimuth(const Pnt& from, const Pnt& to)
{
    long double a = std::atan2(static_cast<long double>(to.easting) - from.easting,
                               static_cast<long double>(to.northing) - from.northing) *
                    180.0L / kPi;
    return a < 0 ? a + 360.0L : a;
}

}  // namespace

// Traverses of 1 to 6 legs, with and without a backsight point, in metres
// and in US survey feet: the closure and both plane adjustments against the
// test's own arithmetic. The angular misclosure is shared by every angle
// observed (one at each station a leg or the closing sight leaves from), so
// the adjusted traverse closes on the known direction whatever the start
// had for a backsight.
TEST_F(TravClose, TraversesAtGridSizeCloseAndAdjustAsWorkedByHand)
{
    const struct {
        const char* name;
        double n0, e0;
        std::vector<Leg> legs;
        Leg sight;
        bool backsightPoint;
        double misclosure;  // observed minus known closing azimuth, degrees
        double dN, dE;      // known end station minus the one reached
    } cases[] = {
        {"UTM south, metres", 7654321.123, 512345.678, {{12.5, 412.318}, {97.25, 288.04}, {171.0, 530.9}},
         {263.3, 150.0}, true, 20.0 / 3600.0, -0.021, 0.034},
        {"no backsight point", 7654321.123, 512345.678, {{12.5, 412.318}, {97.25, 288.04}, {171.0, 530.9}},
         {263.3, 150.0}, false, 20.0 / 3600.0, -0.021, 0.034},
        {"state plane, US feet", 1734567.891, 6123456.789,
         {{301.1, 1200.55}, {355.9, 980.2}, {45.0, 1500.0}, {88.8, 1111.1}, {170.2, 760.3}, {240.6, 905.9}},
         {10.0, 500.0}, true, -35.0 / 3600.0, 0.12, -0.08},
        {"17 million feet, one leg", 16987654.321, 2345678.901, {{233.3, 2480.77}}, {310.0, 400.0}, false,
         8.0 / 3600.0, 0.05, 0.02},
        {"1 million, two legs", 1000123.456, 300000.5, {{90.0, 1000.0}, {180.0, 250.0}}, {0.0, 80.0}, true,
         -1.0 / 60.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TravStat& t = status.trav;
        defn.ResetTraverse(&status);
        defn.ClearRecords();
        Pnt start(c.e0, c.n0, 100.0);
        start.key = 2;
        start.SetIdTxt(L"S");
        const Worked observed = RunLegs(start, c.legs, c.sight, [](int) { return 0.0L; });
        if (c.backsightPoint) {
            Pnt b(c.e0 - 300.0, c.n0 - 400.0, 100.0);
            b.key = 1;
            b.SetIdTxt(L"B");
            defn.AddRecord(b, nullptr, kTravBacksight);
        }
        defn.AddRecord(start, nullptr, kTravStart);
        for (size_t i = 1; i < observed.stations.size(); ++i)
            defn.AddRecord(observed.stations[i], nullptr, kTravStation);
        const Pnt& reached = observed.stations.back();
        t.pnt4 = reached;
        t.pnt5 = observed.foresight;
        Pnt known(reached.easting + c.dE, reached.northing + c.dN, reached.elevation);
        known.key = 500;
        known.SetIdTxt(L"K");
        t.pnt6 = known;
        t.pnt7 = Pnt();
        t.closureKind = 4;
        const long double observedClosing = Azimuth(reached, observed.foresight);
        long double knownClosing = observedClosing - c.misclosure;
        if (knownClosing < 0)
            knownClosing += 360.0L;
        t.closingAzimuth = static_cast<double>(knownClosing);

        CTravCloseDlg dlg(&defn, &status);
        dlg.Init();
        long double length = 0;
        for (const Leg& l : c.legs)
            length += l.distance;
        EXPECT_EQ(t.legCount, static_cast<int>(c.legs.size()));
        EXPECT_NEAR(t.totalDist, static_cast<double>(length), 1e-6);
        EXPECT_NEAR(dlg.m_linearMisclosure, std::hypot(c.dN, c.dE), 1e-6);
        EXPECT_NEAR(dlg.m_angularMisclosure, c.misclosure, 1e-9);
        EXPECT_EQ(dlg.CountObservedAngles(), static_cast<int>(c.legs.size()) + 1);

        // Angular: leg j turns by -j m / k, k the angles observed; the
        // closing sight runs along the known direction.
        const int k = static_cast<int>(c.legs.size()) + 1;
        const Worked turned = RunLegs(
            start, c.legs, c.sight, [&](int j) { return -static_cast<long double>(c.misclosure) * j / k; },
            static_cast<double>(knownClosing));
        const std::vector<Pnt> angular = dlg.AngularAdjustment();
        ASSERT_EQ(angular.size(), c.legs.size() + 1);
        for (size_t i = 0; i < c.legs.size(); ++i) {
            EXPECT_NEAR(angular[i].easting, turned.stations[i + 1].easting, 1e-6) << i;
            EXPECT_NEAR(angular[i].northing, turned.stations[i + 1].northing, 1e-6) << i;
        }
        EXPECT_NEAR(angular.back().easting, turned.foresight.easting, 1e-6);
        EXPECT_NEAR(angular.back().northing, turned.foresight.northing, 1e-6);
        // The adjusted traverse closes on the known direction.
        const Pnt& lastAdjusted = angular[angular.size() - 2];
        EXPECT_NEAR(static_cast<double>(Azimuth(lastAdjusted, angular.back())), static_cast<double>(knownClosing),
                    1e-8);

        // Compass: each station moves by the misclosure in proportion to the
        // length run to it; the last lands on the known station.
        const std::vector<Pnt> compass = dlg.CompassAdjustment();
        ASSERT_EQ(compass.size(), c.legs.size());
        long double run = 0;
        for (size_t i = 0; i + 1 < c.legs.size(); ++i) {
            run += c.legs[i].distance;
            EXPECT_NEAR(compass[i].easting, observed.stations[i + 1].easting + c.dE * run / length, 1e-6) << i;
            EXPECT_NEAR(compass[i].northing, observed.stations[i + 1].northing + c.dN * run / length, 1e-6) << i;
        }
        EXPECT_DOUBLE_EQ(compass.back().easting, known.easting);
        EXPECT_DOUBLE_EQ(compass.back().northing, known.northing);
    }
}

// A traverse shot from the start straight onto the closing point is a
// traverse of one leg: its length, its ratio and both length adjustments.
TEST_F(TravClose, AShotFromTheStartOntoTheClosingPointIsOneLeg)
{
    TravStat& t = status.trav;
    for (bool observeMode : {false, true}) {
        SCOPED_TRACE(observeMode ? "closed by observing the closing point" : "no direction check");
        defn.ResetTraverse(&status);
        defn.ClearRecords();
        const Pnt s = P(2, L"S", 2345678.901, 16987654.321, 120.0);
        defn.AddRecord(P(1, L"B", 2345678.901, 16987000.0, 120.0), nullptr, kTravBacksight);
        defn.AddRecord(s, nullptr, kTravStart);
        // 600 east and 800 north: 1000 long, 0.06 east and 0.08 south of
        // the known point.
        t.pnt4 = s;
        t.pnt5 = P(7, L"C", 2345678.901 + 600.0, 16987654.321 + 800.0, 121.0);
        t.pnt7 = P(9, L"KC", 2345678.901 + 599.94, 16987654.321 + 800.08, 121.1);
        t.pnt6 = observeMode ? P(2, L"S", 2345678.901, 16987654.321, 120.0) : Pnt();
        t.closureKind = observeMode ? 5 : 4;
        t.closingAzimuth = observeMode ? static_cast<double>(Azimuth(s, t.pnt7)) : UNSET_VALUE;
        CTravCloseDlg dlg(&defn, &status);
        dlg.Init();
        EXPECT_EQ(Kinds(), (std::vector<int>{0, 1, observeMode ? 5 : 3}));
        dlg.ComputeClosure();
        EXPECT_EQ(Kinds(), (std::vector<int>{0, 1, observeMode ? 5 : 3}));
        EXPECT_EQ(t.legCount, 1);
        EXPECT_EQ(dlg.GetText(CTravCloseDlg::kLegs), CString(L"1"));
        EXPECT_NEAR(t.totalDist, 1000.0, 1e-6);
        EXPECT_NEAR(dlg.m_linearMisclosure, 0.1, 1e-6);
        EXPECT_EQ(dlg.GetText(CTravCloseDlg::kHorizontalRatio), CString(L"1:10000"));
        const std::vector<Pnt> compass = dlg.CompassAdjustment();
        ASSERT_EQ(compass.size(), 1u);
        EXPECT_NEAR(compass[0].easting, t.pnt7.easting, 1e-9);
        EXPECT_NEAR(compass[0].northing, t.pnt7.northing, 1e-9);
        const std::vector<Pnt> vertical = dlg.VerticalAdjustment();
        ASSERT_EQ(vertical.size(), 1u);
        EXPECT_NEAR(vertical[0].elevation, 121.1, 1e-9);
        if (observeMode) {
            EXPECT_EQ(dlg.CountObservedAngles(), 1);
            const std::vector<Pnt> angular = dlg.AngularAdjustment();
            ASSERT_EQ(angular.size(), 1u);
            EXPECT_NEAR(static_cast<double>(Azimuth(s, angular[0])), t.closingAzimuth, 1e-8);
        }
    }
}

// A closing direction half a turn off (a north azimuth typed in a south-
// azimuth job) is a misclosure far beyond the limit the adjustment takes
// without asking.
TEST_F(TravClose, HalfATurnOffIsBeyondTheAngularLimit)
{
    FourLegs(4, true);
    status.trav.pnt6 = P(8, L"K4", 1250.0, 950.0, 54.0);
    status.trav.closingAzimuth = 180.0 - 6.0 / 3600.0;  // observed T4 -> R is 0
    CTravCloseDlg dlg(&defn, &status);
    dlg.Init();
    EXPECT_NEAR(std::fabs(dlg.m_angularMisclosure), 180.0 - 6.0 / 3600.0, 1e-9);
    EXPECT_GT(std::fabs(dlg.m_angularMisclosure), dlg.GetAngularLimit());
    EXPECT_NEAR(dlg.GetAngularLimit(), 5.0 / 60.0, 1e-15);
    status.trav.closingAzimuth = 4.0 / 60.0;
    dlg.ComputeClosure();
    EXPECT_LT(std::fabs(dlg.m_angularMisclosure), dlg.GetAngularLimit());
}
