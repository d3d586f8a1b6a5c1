// Site localisation: the nine parameters applied to a point, the control
// pairs as the raw data replays them, the fit in plan and height, and the
// scale from a GNSS position.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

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
