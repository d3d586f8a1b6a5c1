// Site localisation: the nine parameters applied to a point, the control
// pairs as the raw data replays them, the fit in plan and height, and the
// scale from a GNSS position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "CoordsysResources.h"
#include "UserSystems.h"
#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/LTParamDlg.h"
#include "ui/CLoadStr.h"

using namespace kvtest;

namespace {

// The dialog over a point store of its own.
class Localisation : public CLTParamDlg {
public:
    std::map<CString, Pnt> points;
    void Store(const char* name, double e, double n, double z)
    {
        Pnt p(e, n, z);
        p.SetIdTxt(CString::FromUtf8(name));
        points[CString::FromUtf8(name)] = p;
    }

protected:
    bool FindControlPoint(const CString& name, Pnt& point) const override
    {
        const auto it = points.find(name);
        if (it == points.end())
            return false;
        point = it->second;
        return true;
    }
};

struct Pair {
    const char* name;
    double e, n, z;  // observed grid position
    int use;
};

// Control points are the observed ones turned clockwise by degrees about
// (1000, 2000), scaled and shifted, raised by a plane.
void build(Localisation& dlg, const std::vector<Pair>& pairs, double degrees, double scale, double dz, double slopeE,
           double slopeN)
{
    const double a = -degrees * 0.017453292519943334;
    for (const Pair& p : pairs) {
        const double x = p.e - 1000.0;
        const double y = p.n - 2000.0;
        dlg.Store(p.name, scale * (std::cos(a) * x - std::sin(a) * y) + 5000.0,
                  scale * (std::sin(a) * x + std::cos(a) * y) + 7000.0, p.z + dz + slopeE * x + slopeN * y);
        dlg.SetPairReference(CString::FromUtf8(p.name), p.n, p.e, p.z);
        dlg.SetPairUse(CString::FromUtf8(p.name), p.use);
    }
}

const std::vector<Pair> kSquare = {{"A", 900, 1900, 10, 4}, {"B", 1100, 1900, 12, 4}, {"C", 1100, 2100, 11, 4},
                                   {"D", 900, 2100, 13, 4}};

}  // namespace

TEST(LocalisationTransform, IdentityRotationAndWhereTheResultsGo)
{
    Localisation dlg;
    dlg.ResetParameters();
    EXPECT_EQ(dlg.HasParameters(), 0);
    double e = 10, n = 20, z = 30;
    dlg.TransformPoint(&e, &n, &z);
    EXPECT_EQ(e, 10);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(z, 30);

    dlg.GetParameters()->rotation = 90.0;
    EXPECT_EQ(dlg.HasParameters(), 1);
    e = 0, n = 1, z = UNSET_VALUE;
    double oe = 0, on = 0, oz = 0;
    dlg.TransformPoint(&e, &n, &z, &oe, &on, &oz);
    EXPECT_NEAR(oe, 1.0, 1e-12);  // azimuth 0 becomes azimuth 90
    EXPECT_NEAR(on, 0.0, 1e-12);
    EXPECT_EQ(oz, UNSET_VALUE);
    EXPECT_EQ(e, 0.0);  // all three outputs given: inputs kept
    dlg.TransformPoint(&e, &n, &z, &oe, nullptr, &oz);
    EXPECT_NEAR(e, 1.0, 1e-12);  // an output missing: inputs overwritten
}

TEST(LocalisationPairs, ReplayedRecordsBuildOnePairPerName)
{
    Localisation dlg;
    dlg.SetPairReference(L"P1", 1.0, 2.0, 3.0);
    ASSERT_EQ(dlg.GetPairs().size(), 1u);
    EXPECT_EQ(dlg.GetPairs().front()->useMode, 4);
    dlg.SetPairUse(L"P1", 2);
    ASSERT_EQ(dlg.GetPairs().size(), 1u);
    EXPECT_EQ(dlg.GetPairs().front()->useMode, 2);
    dlg.SetPairUse(L"P2", 3);
    EXPECT_EQ(dlg.GetPairs().back()->valid, 0);
    // A second pair of the same name receives the same values.
    dlg.GetPairs().push_back(std::make_unique<CtrlPnt>());
    dlg.GetPairs().back()->controlPoint.SetIdTxt(L"P1");
    dlg.SetPairReference(L"P1", 4.0, 5.0, 6.0);
    dlg.SetPairUse(L"P1", 1);
    int seen = 0;
    for (const auto& p : dlg.GetPairs())
        if (p->controlPoint.GetIdTxt() == L"P1") {
            ++seen;
            EXPECT_EQ(p->refEast, 5.0);
            EXPECT_EQ(p->useMode, 1);
        }
    EXPECT_EQ(seen, 2);
    dlg.ResetParameters();
    EXPECT_TRUE(dlg.GetPairs().empty());
}

TEST(LocalisationFit, RigidAndSimilarityRecoverTheRotationAndScale)
{
    const struct {
        double degrees;
        double scale;
        int method;
        double stored;
    } cases[] = {{10.0, 1.0, 1, 10.0}, {-10.0, 1.0, 1, 350.0}, {10.0, 1.00025, 0, 10.0}};
    for (const auto& c : cases) {
        Localisation dlg;
        dlg.ResetParameters();
        build(dlg, kSquare, c.degrees, c.scale, 0.0, 0.0, 0.0);
        ASSERT_EQ(dlg.ComputeParameters(c.method, 1), 1);
        const CalibStat& p = *dlg.GetParameters();
        EXPECT_NEAR(p.rotation, c.stored, 1e-9);
        EXPECT_NEAR(p.scale, c.scale, 1e-12);
        EXPECT_EQ(p.originE, 1000.0);
        EXPECT_EQ(p.originN, 2000.0);
        EXPECT_EQ(dlg.GetChanged(), 1);
        dlg.UpdateResiduals();
        for (const auto& pair : dlg.GetPairs()) {
            EXPECT_EQ(pair->valid, 1);
            EXPECT_NEAR(pair->residualHorizontal, 0.0, 1e-6);
        }
    }
}

namespace {

// A site at grid coordinates of real size: observed positions about a point
// of the grid, their control points the known transformation of them.
struct Site {
    const char* what;
    double e0, n0;  // grid (metres or feet)
    double scaleOfOffsets;  // 1 for metres, 1 / 0.3048 for feet
};

const Site kSites[] = {
    {"UTM metres", 500000.0, 6200000.0, 1.0},
    {"state plane feet", 6500000.0, 2100000.0, 1.0 / 0.3048},
};

// Offsets (metres) of five pairs about the site: spread over some hundreds
// of metres, none at the centroid.
const double kOffsets[][2] = {{-250.0, -180.0}, {310.0, -90.0}, {200.0, 260.0}, {-150.0, 300.0}, {20.0, -25.0}};

// The known transformation: turned clockwise by degrees and scaled about
// (e0 + 17, n0 - 23), then put at local (5000, 10000).
struct Known {
    double degrees, scale, e0, n0;
    void Apply(double e, double n, double& E, double& N) const
    {
        const double a = -degrees * std::numbers::pi / 180.0;
        const double x = e - (e0 + 17.0), y = n - (n0 - 23.0);
        E = scale * (std::cos(a) * x - std::sin(a) * y) + 5000.0;
        N = scale * (std::sin(a) * x + std::cos(a) * y) + 10000.0;
    }
};

}  // namespace

// Every rotation of a full turn, scales near 1 and both methods, at grid
// coordinates of real size in metres and in feet: the fit recovers the known
// transformation (rotation clockwise in [0, 360), a positive scale), every
// pair's residual is nothing, and a point near the centroid and one some
// kilometres away are carried as the known transformation carries them.
TEST(LocalisationFit, AnyRotationAndScaleAtGridCoordinatesOfRealSize)
{
    const double degrees[] = {0.0,   0.0004, 10.0,  45.0,  79.5,  89.99, 90.0,  90.01,  106.0, 135.0,
                              179.9, 180.0,  180.1, 213.7, 254.0, 270.0, 275.3, 300.25, 359.9, 359.9999};
    const double scales[] = {1.0, 0.9996, 1.0004};
    int cases = 0;
    for (const Site& site : kSites)
        for (double turn : degrees)
            for (double scale : scales)
                for (int method : {0, 1}) {
                    SCOPED_TRACE(std::string(site.what) + " turn " + std::to_string(turn) + " scale " +
                                 std::to_string(scale) + (method == 0 ? " similarity" : " rigid"));
                    const Known known{turn, scale, site.e0, site.n0};
                    Localisation dlg;
                    dlg.ResetParameters();
                    double sumE = 0.0, sumN = 0.0, sumCE = 0.0, sumCN = 0.0;
                    int i = 0;
                    for (const auto& o : kOffsets) {
                        const double e = site.e0 + o[0] * site.scaleOfOffsets;
                        const double n = site.n0 + o[1] * site.scaleOfOffsets;
                        double E = 0.0, N = 0.0;
                        known.Apply(e, n, E, N);
                        const std::string name = "P" + std::to_string(++i);
                        dlg.Store(name.c_str(), E, N, 100.0);
                        dlg.SetPairReference(CString::FromUtf8(name), n, e, 100.0);
                        sumE += e, sumN += n, sumCE += E, sumCN += N;
                    }
                    ASSERT_EQ(dlg.ComputeParameters(method, 1), 1) << CString(dlg.GetFitError()).ToUtf8();
                    const CalibStat& p = *dlg.GetParameters();
                    EXPECT_DOUBLE_EQ(p.originE, sumE / 5.0);
                    EXPECT_DOUBLE_EQ(p.originN, sumN / 5.0);
                    EXPECT_GE(p.rotation, 0.0);
                    EXPECT_LT(p.rotation, 360.0);
                    double dr = std::fabs(p.rotation - turn);
                    dr = std::min(dr, 360.0 - dr);
                    EXPECT_LT(dr, 1e-8);
                    // The centroid goes where the control centroid is, for
                    // either method.
                    EXPECT_NEAR(p.transE, sumCE / 5.0, 1e-7);
                    EXPECT_NEAR(p.transN, sumCN / 5.0, 1e-7);
                    if (method == 1) {
                        EXPECT_EQ(p.scale, 1.0);
                        if (scale != 1.0)
                            continue;  // a scaled site has residuals under a rigid fit
                    } else {
                        EXPECT_NEAR(p.scale, scale, 1e-10);
                    }
                    dlg.UpdateResiduals();
                    for (const auto& pair : dlg.GetPairs()) {
                        EXPECT_EQ(pair->valid, 1);
                        EXPECT_LT(pair->residualHorizontal, 1e-6);
                    }
                    for (const double far : {3.0, 5000.0}) {
                        double e = site.e0 + far, n = site.n0 - 0.7 * far, z = 50.0, E = 0.0, N = 0.0;
                        known.Apply(e, n, E, N);
                        dlg.TransformPoint(&e, &n, &z);
                        EXPECT_NEAR(e, E, 1e-6) << far;
                        EXPECT_NEAR(n, N, 1e-6) << far;
                    }
                    ++cases;
                }
    EXPECT_EQ(cases, 2 * 20 * 3 + 2 * 20);
}

// A fit that cannot be made is refused with its own reason and leaves the
// parameters in force as they were.
TEST(LocalisationFit, FitsThatCannotBeMadeAreRefusedWithTheirReason)
{
    struct Case {
        const char* what;
        std::vector<std::array<double, 4>> pairs;  // observed e, n; control E, N
        bool stored;  // the control points are in the project
        UINT reason;
    };
    const Case cases[] = {
        {"observed positions coincide", {{500000, 6200000, 10, 10}, {500000.0004, 6200000, 20, 20}}, true, 23039},
        {"control points coincide", {{500000, 6200000, 10, 10}, {500100, 6200050, 10.0003, 10}}, true, 23041},
        {"east and north exchanged",
         {{500000, 6200000, 6200000, 500000}, {500100, 6200000, 6200000, 500100},
          {500100, 6200100, 6200100, 500100}, {500000, 6200100, 6200100, 500000}},
         true,
         23042},
        {"no control point in the project", {{500000, 6200000, 10, 10}, {500100, 6200050, 90, 60}}, false, 23043},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Localisation dlg;
        dlg.ResetParameters();
        dlg.GetParameters()->rotation = 12.0;
        dlg.GetParameters()->transE = 3.0;
        int i = 0;
        for (const auto& p : c.pairs) {
            const std::string name = "P" + std::to_string(++i);
            if (c.stored)
                dlg.Store(name.c_str(), p[2], p[3], 0.0);
            dlg.SetPairReference(CString::FromUtf8(name), p[1], p[0], 0.0);
        }
        for (int method : {0, 1}) {
            EXPECT_EQ(dlg.ComputeParameters(method, 0), 0);
            EXPECT_EQ(dlg.GetFitError(), CString(CLoadStr(c.reason)));
            EXPECT_EQ(dlg.GetParameters()->rotation, 12.0);
            EXPECT_EQ(dlg.GetParameters()->transE, 3.0);
            EXPECT_EQ(dlg.GetChanged(), 0);
        }
    }
}

// The inclined plane at grid coordinates of real size, also without any
// horizontal pair (the origin then (0, 0)) and over a small spread in feet:
// every control elevation is reproduced and a point far off follows the
// plane.
TEST(LocalisationFit, AnInclinedPlaneAtGridCoordinatesOfRealSize)
{
    const struct {
        const char* what;
        double e0, n0, spread;
        int use;
    } cases[] = {
        {"metres, with the plan", 500000.0, 6200000.0, 300.0, 4},
        {"metres, heights only", 500000.0, 6200000.0, 300.0, 2},
        {"feet, heights only", 6500000.0, 21000000.0, 12.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double slopeE = 2e-4, slopeN = -3.5e-4, shift = 1.25;
        auto up = [&](double e, double n) { return shift + slopeE * (e - c.e0) + slopeN * (n - c.n0); };
        Localisation dlg;
        dlg.ResetParameters();
        const double at[][2] = {{-1.0, -0.8}, {0.9, -1.0}, {1.0, 0.7}, {-0.6, 1.0}, {0.1, 0.2}};
        int i = 0;
        for (const auto& a : at) {
            const double e = c.e0 + a[0] * c.spread, n = c.n0 + a[1] * c.spread, z = 40.0 + a[0];
            const std::string name = "H" + std::to_string(++i);
            dlg.Store(name.c_str(), 1000.0 + a[0], 2000.0 + a[1], z + up(e, n));
            dlg.SetPairReference(CString::FromUtf8(name), n, e, z);
            dlg.SetPairUse(CString::FromUtf8(name), c.use);
        }
        ASSERT_EQ(dlg.ComputeParameters(0, 0), 1);
        EXPECT_TRUE(dlg.GetFitNotice().IsEmpty());
        dlg.UpdateResiduals();
        for (const auto& pair : dlg.GetPairs())
            EXPECT_NEAR(pair->residualVertical, 0.0, 1e-6);
        for (const double far : {0.0, 2000.0}) {
            double e = c.e0 + far, n = c.n0 + far, z = 10.0, te = 0, tn = 0, tz = 0;
            dlg.TransformPoint(&e, &n, &z, &te, &tn, &tz);
            EXPECT_NEAR(tz, 10.0 + up(e, n), 1e-6) << far;
        }
    }
}

TEST(LocalisationFit, HeightsByPlaneOrMeanAndWhichPairsTakePart)
{
    Localisation dlg;
    build(dlg, kSquare, 0.0, 1.0, 2.5, 0.001, -0.002);
    ASSERT_EQ(dlg.ComputeParameters(1, 0), 1);
    dlg.UpdateResiduals();
    for (const auto& pair : dlg.GetPairs())
        EXPECT_NEAR(pair->residualVertical, 0.0, 1e-9);  // an exact plane
    EXPECT_NEAR(dlg.GetParameters()->vertSlopeA, 0.001, 1e-12);
    EXPECT_NEAR(dlg.GetParameters()->vertSlopeO, -0.002, 1e-12);

    // Two vertical pairs: the mean difference, no slopes. A horizontal-only
    // pair moves the origin; a vertical-only one does not; mode 1 and an
    // unknown control point take no part.
    Localisation two;
    build(two, {{"A", 900, 1900, 10, 2}, {"B", 1100, 1900, 12, 4}, {"C", 1300, 2300, 0, 3}, {"D", 0, 0, 0, 1}}, 0.0,
          1.0, 2.0, 0.001, 0.0);
    two.SetPairReference(L"NOT-STORED", 5, 5, 5);
    ASSERT_EQ(two.ComputeParameters(1, 0), 1);
    const CalibStat& p = *two.GetParameters();
    EXPECT_DOUBLE_EQ(p.originE, 1200.0);  // B and C only
    EXPECT_DOUBLE_EQ(p.originN, 2100.0);
    EXPECT_NEAR(p.vertShift, 2.0 + 0.001 * ((-100.0) + 100.0) / 2.0, 1e-12);
    EXPECT_EQ(p.vertSlopeA, 0.0);
    EXPECT_EQ(p.vertSlopeO, 0.0);
}

TEST(LocalisationFit, AControlPointWithoutElevationStaysOutOfTheHeights)
{
    Localisation dlg;
    build(dlg, kSquare, 0.0, 1.0, 1.0, 0.0, 0.0);
    dlg.points[L"D"].elevation = UNSET_VALUE;
    ASSERT_EQ(dlg.ComputeParameters(1, 1), 1);
    EXPECT_NEAR(dlg.GetParameters()->vertShift, 1.0, 1e-12);
    dlg.UpdateResiduals();
    EXPECT_EQ(dlg.GetPairs().back()->residualVertical, 0.0);
}

TEST(LocalisationFit, OnePairMapsExactlyAndCoincidentPairsKeepTheParameters)
{
    Localisation one;
    build(one, {{"A", 900, 1900, 10, 4}}, 30.0, 1.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(one.ComputeParameters(0, 1), 1);
    EXPECT_EQ(one.GetParameters()->rotation, 0.0);
    EXPECT_EQ(one.GetParameters()->scale, 1.0);
    one.UpdateResiduals();
    EXPECT_NEAR(one.GetPairs().front()->residualHorizontal, 0.0, 1e-9);

    Localisation same;
    same.ResetParameters();
    same.GetParameters()->rotation = 12.0;
    same.Store("A", 10, 10, 0);
    same.Store("B", 20, 20, 0);
    same.SetPairReference(L"A", 5, 5, 0);
    same.SetPairReference(L"B", 5, 5, 0);
    EXPECT_EQ(same.ComputeParameters(0, 1), 0);
    EXPECT_EQ(same.GetParameters()->rotation, 12.0);
    EXPECT_EQ(same.GetChanged(), 0);
}

TEST(LocalisationScale, FromAGnssPositionOrKeptWithAReason)
{
    DictionaryFolder d;
    CGPSPosition gps;
    gps.SetMappingFolder(d.folder);
    Localisation dlg;
    dlg.ResetParameters();
    dlg.GetParameters()->scale = 1.5;
    EXPECT_EQ(dlg.ScaleFromPosition(gps, 34.5, -116.2, 500.0), CString(CLoadStr(23032)));
    EXPECT_EQ(dlg.GetParameters()->scale, 1.5);

    CString error;
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1);
    double r = 0, k = 0;
    ASSERT_EQ(gps.GetElevationFactor(34.5, -116.2, 500.0, &r), 1);
    ASSERT_EQ(gps.GetInverseScaleFactor(34.5, -116.2, &k), 1);
    CString expected;
    expected.Format(CLoadStr(23035), r, k);
    EXPECT_EQ(dlg.ScaleFromPosition(gps, 34.5, -116.2, 500.0), expected);
    EXPECT_NEAR(dlg.GetParameters()->scale, r * k, 1e-15);
    EXPECT_NEAR(k, 1.0 / 0.999666484, 1e-8);
}
