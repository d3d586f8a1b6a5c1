// The definition editor's parameter lists and write-back: what a new system
// shows, values read in radians, every supported projection read back from
// the field it was written to, the datum and ellipsoid values, the check of
// a definition, and a user system made of them converting as cs2cs does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "../../platform/nvmap/NvmapOracle.h"
#include "CoordsysResources.h"
#include "UserSystems.h"
#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/GeoCoordSys.h"
#include "ui/CLoadStr.h"

using namespace kvtest;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

struct List {
    std::vector<int> ids, kinds;
    std::vector<CString> labels;
    std::vector<double> values;
    double value(int id) const
    {
        for (size_t i = 0; i < ids.size() && i < values.size(); ++i)
            if (ids[i] == id)
                return values[i];
        return NAN;
    }
};

// A user definition of key in the dictionaries of d, made as the editor
// makes it: defaults, then the edited values.
CGeoCoordSys* Define(CGeoCoordSys& sys, const DictionaryFolder& d, const char* key)
{
    sys.SetDictionaryFolder(d.folder);
    CString error;
    int field = 0;
    if (!sys.NewUserDefinition(CString::FromUtf8(key), L"Test grid", &error, &field))
        return nullptr;
    sys.SetEllipsoidParameters({204, 205, 206}, {6378137.0, 6356752.314245179, 1.0 / 298.257223563});
    return &sys;
}

}  // namespace

TEST(ParameterLists, ANewSystemShowsLabelsIdsAndKindsWithoutValues)
{
    List l;
    ASSERT_EQ(CGeoCoordSys::BuildProjectionParameterList(nullptr, 3, l.ids, l.labels, l.values, l.kinds), 1);
    EXPECT_EQ(l.ids, (std::vector<int>{20, 21, 22, 29, 30}));
    EXPECT_EQ(l.kinds, (std::vector<int>{3, 4, 2, 1, 1}));
    const UINT labels[] = {15412, 15413, 15428, 15414, 15415};
    ASSERT_EQ(l.labels.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(l.labels[i], CString(CLoadStr(labels[i])));
    EXPECT_TRUE(l.values.empty());
    // An unknown code: nothing, and still 1; datum techniques with and
    // without a list.
    List none;
    EXPECT_EQ(CGeoCoordSys::BuildProjectionParameterList(nullptr, 9999, none.ids, none.labels, none.values, none.kinds), 1);
    EXPECT_TRUE(none.ids.empty());
    EXPECT_EQ(CGeoCoordSys::BuildDatumParameterList(nullptr, 0, none.ids, none.labels, none.values, none.kinds), 1);
    EXPECT_EQ(CGeoCoordSys::BuildDatumParameterList(nullptr, 16, none.ids, none.labels, none.values, none.kinds), 0);
    EXPECT_TRUE(none.ids.empty());
    List seven;
    EXPECT_EQ(CGeoCoordSys::BuildDatumParameterList(nullptr, 9, seven.ids, seven.labels, seven.values, seven.kinds), 1);
    EXPECT_EQ(seven.ids, (std::vector<int>{106, 107, 108, 112, 109, 110, 111}));
    EXPECT_EQ(seven.kinds, (std::vector<int>{1, 1, 1, 2, 7, 7, 7}));

    std::vector<int> codes;
    std::vector<CString> names;
    CGeoCoordSys::GetProjectionChoices(codes, names);
    EXPECT_EQ(codes.size(), 19u);
    EXPECT_EQ(names.size(), 19u);
    for (int code : codes)
        EXPECT_EQ(CGeoCoordSys::IsSupportedProjection(code), 1) << code;
    codes.clear();
    names.clear();
    CGeoCoordSys::GetDatumTechniqueChoices(codes, names);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 29, 3, 9, 12, 13, 11}));
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0], CString(L"None"));
}

TEST(ParameterLists, DefinitionDegreesAreListedInRadians)
{
    DictionaryFolder d;
    UserRecords r = user_records("LM:45");
    std::strcpy(r.cs.prj_knm, "LM");
    r.cs.prj_prm[0] = 45.0;
    r.cs.prj_prm[1] = 47.0;
    r.cs.org_lng = -117.0;
    r.cs.org_lat = 44.0;
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    sys.SetDefinition(r.cs, r.dt, r.el);
    ASSERT_EQ(sys.SaveToDictionaries(nullptr), 1);
    CGeoCoordSys shown;
    shown.SetName(L"LM:45");
    List l;
    CGeoCoordSys::BuildProjectionParameterList(&shown, 37, l.ids, l.labels, l.values, l.kinds);
    ASSERT_EQ(l.values.size(), l.ids.size());
    EXPECT_EQ(l.value(23), 0.7853981633974483);
    EXPECT_DOUBLE_EQ(l.value(20), -117.0 * kRad);
    EXPECT_DOUBLE_EQ(l.value(29), 1000.0);
}

// Every projection a user may choose: each value written comes back from
// the list where it is shown, through the dictionaries.
TEST(ParameterLists, EveryProjectionReadsBackWhatItsWriteBackStored)
{
    DictionaryFolder d;
    const std::map<int, double> sample = {
        {20, -117.25 * kRad}, {21, 33.5 * kRad}, {22, 0.9996},       {23, 30.5 * kRad},  {24, 36.25 * kRad},
        {25, 20.0 * kRad},    {26, 59.75 * kRad}, {27, 42.5 * kRad}, {28, 78.5 * kRad},  {29, 500123.25},
        {30, 100456.5},       {39, 11.0},         {54, -1.0},
    };
    std::vector<int> codes;
    std::vector<CString> names;
    CGeoCoordSys::GetProjectionChoices(codes, names);
    for (int code : codes) {
        const std::string key = "RB:" + std::to_string(code);
        CGeoCoordSys sys;
        ASSERT_NE(Define(sys, d, key.c_str()), nullptr);
        std::vector<int> ids;
        std::vector<double> values;
        for (const auto& [id, v] : sample) {
            ids.push_back(id);
            values.push_back(v);
        }
        // Mercator has its origin on the equator.
        if (code == 6 || code == 13 || code == 49)
            values[1] = 0.0;
        ASSERT_EQ(sys.SetProjectionParameters(code, ids, values), 1) << code;
        if (code == 47)  // the projection library's Krovak holds on Bessel 1841 alone
            sys.SetEllipsoidParameters({204, 205, 206}, {6377397.155, 6356078.962818189, 1.0 / 299.1528128});
        CString error;
        ASSERT_EQ(sys.SaveToDictionaries(&error), 1) << code << " " << error.ToUtf8();
        CGeoCoordSys shown;
        shown.SetName(CString::FromUtf8(key));
        List l;
        CGeoCoordSys::BuildProjectionParameterList(&shown, code, l.ids, l.labels, l.values, l.kinds);
        ASSERT_EQ(l.values.size(), l.ids.size()) << code << ": the system did not set up";
        for (size_t i = 0; i < l.ids.size(); ++i) {
            const int id = l.ids[i];
            auto it = sample.find(id);
            if (it == sample.end())
                continue;
            double want = it->second;
            if (id == 21 && (code == 6 || code == 13 || code == 49))
                want = 0.0;
            if (code == 44 && (id == 29 || id == 30))
                want = id == 29 ? 500000.0 : 10000000.0;  // the zone's own false origin, south
            EXPECT_NEAR(l.values[i], want, 1e-12 * std::max(1.0, std::fabs(want))) << "code " << code << " id " << id;
        }
    }
}

TEST(ParameterLists, ProjectionWriteBackCases)
{
    DictionaryFolder d;
    CGeoCoordSys sys;
    ASSERT_NE(Define(sys, d, "WB:1"), nullptr);
    ASSERT_EQ(sys.SetProjectionParameters(3, {20, 21, 22, 29, 30}, {-120.0 * kRad, 0.0, 0.9996, 500000.0, 0.0}), 1);
    const cs_Csdef_* cs = sys.GetCsdef();
    EXPECT_NEAR(cs->prj_prm[0], -120.0, 1e-12);
    EXPECT_EQ(cs->scl_red, 0.9996);
    EXPECT_EQ(cs->x_off, 500000.0);
    EXPECT_STREQ(cs->prj_knm, "TM");
    ASSERT_EQ(sys.SetProjectionParameters(44, {39, 54}, {11.0, -1.0}), 1);
    EXPECT_EQ(cs->prj_prm[0], 11.0);
    EXPECT_EQ(cs->prj_prm[1], -1.0);
    // Equidistant cylindrical has no false origin to write.
    ASSERT_EQ(sys.SetProjectionParameters(20, {29, 30}, {7.0, 8.0}), 1);
    EXPECT_EQ(cs->x_off, 500000.0);
    // Not for user definitions: refused with values, only the key without.
    EXPECT_EQ(sys.SetProjectionParameters(5, {20}, {1.0}), 0);
    EXPECT_EQ(sys.SetProjectionParameters(13, {}, {}), 1);
    EXPECT_STREQ(cs->prj_knm, "MILLER");
}

TEST(ParameterLists, DatumAndEllipsoidValues)
{
    DictionaryFolder d;
    CGeoCoordSys sys;
    ASSERT_NE(Define(sys, d, "DT:1"), nullptr);
    EXPECT_EQ(sys.SetDatumParameters(9, {106, 107, 108, 109, 110, 111, 112}, {1, 2, 3, 4, 5, 6, 7}), 1);
    const cs_Dtdef_* dt = sys.GetDtdef();
    EXPECT_EQ(dt->rot_Z, 6.0);
    EXPECT_EQ(dt->bwscale, 7.0);
    // Technique 13: shift and scale, never the rotation.
    EXPECT_EQ(sys.SetDatumParameters(13, {106, 109, 112}, {10.0, 20.0, 30.0}), 1);
    EXPECT_EQ(dt->delta_X, 10.0);
    EXPECT_EQ(dt->rot_X, 4.0);
    EXPECT_EQ(dt->bwscale, 30.0);
    // Technique 0 clears everything; a technique that takes no values
    // refuses any.
    EXPECT_EQ(sys.SetDatumParameters(0, {}, {}), 1);
    EXPECT_EQ(dt->delta_X, 0.0);
    EXPECT_EQ(dt->rot_Z, 0.0);
    EXPECT_EQ(dt->bwscale, 0.0);
    EXPECT_EQ(dt->extra[2], 0.0);
    EXPECT_EQ(sys.SetDatumParameters(16, {106}, {1.0}), 0);

    // The WGS 84 radii give the published inverse flattening.
    ASSERT_EQ(sys.SetEllipsoidParameters({204, 205, 206}, {6378137.0, 6356752.314245179, 0.0}), 1);
    ASSERT_EQ(sys.SetProjectionParameters(3, {20, 22}, {-117.0 * kRad, 0.9996}), 1);
    CString error;
    ASSERT_EQ(sys.SaveToDictionaries(&error), 1) << error.ToUtf8();
    CGeoCoordSys shown;
    shown.SetName(L"DT:1");
    List l;
    CGeoCoordSys::BuildEllipsoidParameterList(&shown, l.ids, l.labels, l.values, l.kinds);
    ASSERT_EQ(l.values.size(), 3u);
    EXPECT_EQ(l.kinds, (std::vector<int>{1, 1, 6}));
    CString inverse;
    inverse.Format(L"%.6f", 1.0 / l.values[2]);
    EXPECT_EQ(inverse, CString(L"298.257224"));
    // And as the library holds WGS 84 itself.
    CGeoCoordSys wgs;
    wgs.SetDictionaryFolder(d.folder);
    wgs.SetName(L"LL84");
    List w;
    CGeoCoordSys::BuildEllipsoidParameterList(&wgs, w.ids, w.labels, w.values, w.kinds);
    ASSERT_EQ(w.values.size(), 3u);
    inverse.Format(L"%.6f", 1.0 / w.values[2]);
    EXPECT_EQ(inverse, CString(L"298.257224"));
}

TEST(ParameterLists, CheckNamesEachProblemWithItsField)
{
    DictionaryFolder d;
    CGeoCoordSys sys;
    ASSERT_NE(Define(sys, d, "CK:1"), nullptr);
    std::vector<int> ids;
    std::vector<CString> messages;
    ASSERT_EQ(sys.SetProjectionParameters(3, {20, 22}, {-117.0 * kRad, 0.9996}), 1);
    EXPECT_EQ(sys.CheckDefinition(ids, messages), 1) << (messages.empty() ? std::string() : messages[0].ToUtf8());
    EXPECT_TRUE(ids.empty());
    ASSERT_EQ(sys.SetProjectionParameters(44, {39, 54}, {11.0, 0.0}), 1);
    EXPECT_EQ(sys.CheckDefinition(ids, messages), 0);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], 54);
    EXPECT_EQ(messages[0], CString(CLoadStr(15406)));
    ids.clear();
    messages.clear();
    ASSERT_EQ(sys.SetProjectionParameters(3, {}, {}), 1);
    ASSERT_EQ(sys.SetDatumParameters(3, {106}, {1.0e6}), 1);
    const_cast<cs_Dtdef_*>(sys.GetDtdef())->to84_via = 3;
    EXPECT_EQ(sys.CheckDefinition(ids, messages), 0);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 106);
    EXPECT_EQ(messages[0], CString(CLoadStr(15408)));
}

// A surveyor's own system: Lambert with two parallels on GRS 80 and a seven-
// parameter datum, made through the write-back, checked, stored, and a point
// converted as cs2cs converts it with the same definition.
TEST(ParameterLists, AUserLambertWithASevenParameterDatumConvertsAsCs2cs)
{
    KV_NEED_TOOL("cs2cs");
    DictionaryFolder d;
    CGeoCoordSys sys;
    ASSERT_NE(Define(sys, d, "SITE:LM7"), nullptr);
    ASSERT_EQ(sys.SetProjectionParameters(37, {23, 24, 20, 21, 29, 30},
                                          {33.0 * kRad, 45.0 * kRad, -96.0 * kRad, 23.0 * kRad, 100000.0, 200000.0}),
              1);
    const_cast<cs_Dtdef_*>(sys.GetDtdef())->to84_via = 9;
    ASSERT_EQ(sys.SetDatumParameters(9, {106, 107, 108, 109, 110, 111, 112}, {-87.0, -98.0, -121.0, 0.5, -0.3, 1.2, 2.5}),
              1);
    ASSERT_EQ(sys.SetEllipsoidParameters({204, 205, 206}, {6378137.0, 6356752.314140347, 1.0 / 298.257222101}), 1);
    std::vector<int> ids;
    std::vector<CString> messages;
    ASSERT_EQ(sys.CheckDefinition(ids, messages), 1) << (messages.empty() ? std::string() : messages[0].ToUtf8());
    CString error;
    ASSERT_EQ(sys.SaveToDictionaries(&error), 1) << error.ToUtf8();

    CGPSPosition gps;
    gps.SetMappingFolder(d.folder);
    double lat = 39.5, lon = -100.25, h = 300.0;
    double n = 0, e = 0, z = 0;
    ASSERT_NE(gps.Transform(L"LL84", &lat, &lon, &h, L"SITE:LM7", &n, &e, &z, 1), 4) << gps.GetErrorText().ToUtf8();
    // The datum's rotations are of the coordinate-frame convention; the
    // projection library's +towgs84 takes the position-vector one.
    const std::vector<double> want = nvtest::run_tool(
        "cs2cs -f %.6f +proj=longlat +datum=WGS84 +to +proj=lcc +lat_1=33 +lat_2=45 +lon_0=-96 +lat_0=23 "
        "+x_0=100000 +y_0=200000 +ellps=GRS80 +towgs84=-87,-98,-121,-0.5,0.3,-1.2,2.5 +units=m",
        "-100.25 39.5 300");
    ASSERT_EQ(want.size(), 3u);
    EXPECT_NEAR(e, want[0], 1e-3);
    EXPECT_NEAR(n, want[1], 1e-3);
}
