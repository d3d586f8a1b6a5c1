// The job's surfaces as the surface manager builds and shows them: what the
// surface library is handed from the project's points and figures, a
// LandXML definition whose own triangles are kept, the shell with its face
// colours, contours of a tilted plane, the statistics text, surface files
// loaded into their set, and the grid's drill-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/SurfacesKV.h"
#include "app/roads/SurfaceXmlLogic.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/LXPnts.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"
#include "TestMaterial.h"
#include "CancelTap.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

constexpr double kUnset = -99999999.0;

// The library's network of a surface: its points (easting, northing,
// elevation) and its edges as pairs of point indices, the lower first.
struct Network {
    std::vector<std::array<double, 3>> points;
    std::set<std::pair<int, int>> edges;
    int faces = 0;

    // The index of the point at (easting, northing); -1 when none.
    int At(double e, double n) const
    {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (std::fabs(points[i][0] - e) < 1e-9 && std::fabs(points[i][1] - n) < 1e-9)
                return static_cast<int>(i);
        return -1;
    }
    bool HasEdge(double e1, double n1, double e2, double n2) const
    {
        const int a = At(e1, n1), b = At(e2, n2);
        return a >= 0 && b >= 0 && edges.count({std::min(a, b), std::max(a, b)}) != 0;
    }
    std::set<std::pair<double, double>> Plan() const
    {
        std::set<std::pair<double, double>> out;
        for (const auto& p : points)
            out.insert({p[0], p[1]});
        return out;
    }
};

Network ReadNetwork(const char* name)
{
    Network net;
    if (dmTinNew(name) == 0)
        return net;
    int count = 0, length = 0;
    std::vector<double> points;
    std::vector<int> faces;
    dmGetPoints(&count, points, &length, faces);
    for (int i = 0; i < count; ++i)
        net.points.push_back({points[3 * i], points[3 * i + 1], points[3 * i + 2]});
    for (int f = 0; 4 * f + 3 < length; ++f) {
        const int c[3] = {faces[4 * f + 1], faces[4 * f + 2], faces[4 * f + 3]};
        for (int k = 0; k < 3; ++k)
            net.edges.insert({std::min(c[k], c[(k + 1) % 3]), std::max(c[k], c[(k + 1) % 3])});
        ++net.faces;
    }
    return net;
}

// A LandXML file with one surface: points (id, northing, easting,
// elevation) and triangles by point ids.
std::string SurfaceXml(const std::string& name, const std::vector<std::array<double, 4>>& points,
                       const std::vector<std::array<int, 3>>& faces)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<LandXML><Surfaces><Surface name=\"" + name +
                      "\"><Definition surfType=\"TIN\"><Pnts>";
    char buffer[160];
    for (const auto& p : points) {
        std::snprintf(buffer, sizeof buffer, "<P id=\"%d\">%.3f %.3f %.3f</P>", static_cast<int>(p[0]), p[1], p[2],
                      p[3]);
        xml += buffer;
    }
    xml += "</Pnts><Faces>";
    for (const auto& f : faces)
        xml += "<F>" + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "</F>";
    return xml + "</Faces></Definition></Surface></Surfaces></LandXML>\n";
}

struct Surfaces : ::testing::Test {
    ExchangeProject project;
    FeatureControl excluded, included;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        excluded.code = L"EXCL";
        excluded.slot4 = 1;
        included.code = L"GRND";
        included.slot4 = 0;
        dmSetContourInterval(1.0);
        dmSetMaxside(0.0);
        dmSetTinOrTgrid(0);
        project.app().SetSurfaceColours(1);
        project.app().SetSurfacePreserveTIN(1);
        project.app().SetMapColourScheme(2);
        // The job's surface sets hang under the model like the rest of the
        // job's geometry.
        SurfacesCollectionKV& sets = TheLXDoc().surfaces();
        // The job document outlives each test's program: its sets go.
        sets.DeleteAll();
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        if (sets.getNDCkey() == 0 || !db.IsValidKey(static_cast<nvgraphics::Key>(sets.getNDCkey()))) {
            const nvgraphics::Key model = CgPointsKV::DrawingModel().GetModelKey();
            ASSERT_TRUE(db.OpenSegmentByKey(model));
            sets.setNDCkey(static_cast<long>(db.OpenSegment("surfaces")));
            db.CloseSegment();
            db.CloseSegment();
        }
    }
    CgPointsKV* group() { return TheLXDoc().GetActivePoints(); }
    CgPointKV* stored(const wchar_t* name, double n, double e, double z)
    {
        EXPECT_EQ(project.store_point(name, n, e, z), 1) << CString(name).ToUtf8();
        return group() ? group()->FindPoint(name) : nullptr;
    }
    // A surface of the project's points in a set of its own.
    SurfaceKV* points_surface(const wchar_t* name)
    {
        SurfacesCollectionKV& sets = TheLXDoc().surfaces();
        auto* set = new SurfacesKV(&sets);
        set->setName(L"Project");
        sets.SetAt(L"Project", set);
        set->CreateNDCSegment(L"Project");
        auto* surface = new SurfaceKV(set);
        surface->setName(name);
        surface->setSourceType(kSurfaceFromPoints);
        surface->CreateNDCSegment(name);
        set->surfaces().SetAt(name, surface);
        return surface;
    }
    // A tilted plane z = E / 10 on a 3 x 3 grid of points 50 apart.
    SurfaceKV* plane()
    {
        int id = 1;
        for (double n : {0.0, 50.0, 100.0})
            for (double e : {0.0, 50.0, 100.0})
                stored(std::to_wstring(id++).c_str(), 1000.0 + n, 2000.0 + e, e / 10.0);
        return points_surface(L"Plane");
    }
    SurfaceKV* imported(const fs::path& file, const wchar_t* name)
    {
        LandXML reader;
        if (reader.Import(W(file), &TheLXDoc(), nullptr) != 1)
            return nullptr;
        ::Surfaces* set = nullptr;
        SurfaceKV* surface = nullptr;
        if (!TheLXDoc().surfaces().Lookup(L"LandXML Surfaces", set) || !set)
            return nullptr;
        static_cast<SurfacesKV*>(set)->surfaces().Lookup(name, surface);
        return surface;
    }
    const nvgraphics::Geometry* shell(SurfaceKV* surface)
    {
        return nvgraphics::GraphicsDatabase::Default().FindGeometry(static_cast<nvgraphics::Key>(surface->getTINKey()));
    }
};

// Which project points are triangulated: the point's DTM attribute first,
// then (without one, or "determinebyfeature") its feature's exclusion flag;
// a point without an elevation never.
TEST_F(Surfaces, ProjectPointsAreFilteredByAttributeFeatureAndElevation)
{
    struct Case {
        const wchar_t* name;
        double n, e, z;
        int attribute;  // -1: none
        FeatureControl* feature;
        bool taken;
    };
    const std::vector<Case> cases = {
        {L"C1", 0, 0, 10, -1, nullptr, true},
        {L"C2", 0, 100, 11, -1, nullptr, true},
        {L"C3", 100, 0, 12, -1, nullptr, true},
        {L"C4", 100, 100, 13, -1, nullptr, true},
        {L"SPOT", 50, 50, 20, EnumDTMAttributeType::spot, &excluded, true},
        {L"NOATTR", 30, 60, 21, -1, &excluded, false},
        {L"FLAT", 60, 30, kUnset, -1, nullptr, false},
        {L"NEVER", 20, 20, 22, EnumDTMAttributeType::donotinclude, &included, false},
        {L"BYFEAT", 70, 70, 23, EnumDTMAttributeType::determinebyfeature, &excluded, false},
        {L"BYFEATIN", 80, 20, 24, EnumDTMAttributeType::determinebyfeature, &included, true},
        {L"BREAK", 20, 80, 25, EnumDTMAttributeType::spotandbreak, &excluded, true},
    };
    std::set<std::pair<double, double>> expected;
    for (const Case& c : cases) {
        CgPointKV* point = stored(c.name, c.n, c.e, c.z);
        ASSERT_NE(point, nullptr);
        if (c.attribute >= 0)
            point->setDTMAttribute(c.attribute);
        else
            point->resetValue_DTMAttribute();
        point->SetFeature(c.feature);
        if (c.taken)
            expected.insert({c.e, c.n});
    }
    SurfaceKV* surface = points_surface(L"Ground");
    EXPECT_EQ(surface->facesVisible() + surface->edgesVisible() + surface->linesVisible(), 0)
        << "a new surface shows nothing";
    EXPECT_EQ(surface->RefreshTin(0, nullptr), 1);
    EXPECT_FALSE(surface->getSurfaceLoaded()) << "nothing shown, nothing built";

    surface->setFacesVisible();
    ASSERT_EQ(surface->RefreshTin(0, nullptr), 1);
    EXPECT_TRUE(surface->getSurfaceLoaded());
    EXPECT_EQ(ReadNetwork(surface->getNameChar()).Plan(), expected);
    EXPECT_NE(surface->getTINKey(), 0);

    // Every display off: the library's surface and the shell go.
    surface->resetFacesVisible();
    ASSERT_EQ(surface->RefreshTin(0, nullptr), 1);
    EXPECT_FALSE(surface->getSurfaceLoaded());
    EXPECT_EQ(surface->getTINKey(), 0);
    EXPECT_EQ(dmTinNew(surface->getNameChar()), 0);
}

// The figures become break lines: a line across the square's short
// diagonal forces the long one; an excluded figure and a figure of points
// without elevations add none.
TEST_F(Surfaces, FiguresBecomeBreakLinesUnlessExcluded)
{
    // A rhombus whose plain triangulation joins B and D.
    const double a[2] = {0, 0}, b[2] = {-1, 10}, c[2] = {0, 20}, d[2] = {1, 10};  // northing, easting
    stored(L"A", a[0], a[1], 5);
    stored(L"B", b[0], b[1], 6);
    stored(L"C", c[0], c[1], 7);
    stored(L"D", d[0], d[1], 8);
    SurfaceKV* surface = points_surface(L"Broken");
    surface->setEdgesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    Network plain = ReadNetwork(surface->getNameChar());
    EXPECT_TRUE(plain.HasEdge(b[1], b[0], d[1], d[0]));
    EXPECT_FALSE(plain.HasEdge(a[1], a[0], c[1], c[0]));

    CFigures* figures = project.doc()->GetFigures();
    auto pnt = [](const wchar_t* id, const double* p, double z) {
        Pnt out;
        out.SetIdTxt(id);
        out.northing = p[0];
        out.easting = p[1];
        out.elevation = z;
        return out;
    };
    // An excluded figure along A-C changes nothing.
    Pnt pa = pnt(L"A", a, 5), pc = pnt(L"C", c, 7);
    FigInfo* skipped = figures->AddPoint(&pa, 2332, &excluded, nullptr, 0, 0);
    ASSERT_NE(skipped, nullptr);
    figures->AddPoint(&pc, 2332, &excluded, skipped, 0, 0);
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    EXPECT_FALSE(ReadNetwork(surface->getNameChar()).HasEdge(a[1], a[0], c[1], c[0]));

    // A figure without elevations would pull the surface down to 0.
    Pnt flatA = pnt(L"A", a, kUnset), flatC = pnt(L"C", c, kUnset);
    FigInfo* flat = figures->AddPoint(&flatA, 2332, &included, nullptr, 0, 0);
    figures->AddPoint(&flatC, 2332, &included, flat, 0, 0);
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    EXPECT_FALSE(ReadNetwork(surface->getNameChar()).HasEdge(a[1], a[0], c[1], c[0]));

    // The same line with its elevations is forced in.
    FigInfo* kept = figures->AddPoint(&pa, 2332, &included, nullptr, 0, 0);
    figures->AddPoint(&pc, 2332, &included, kept, 0, 0);
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    Network forced = ReadNetwork(surface->getNameChar());
    EXPECT_TRUE(forced.HasEdge(a[1], a[0], c[1], c[0]));
    EXPECT_FALSE(forced.HasEdge(b[1], b[0], d[1], d[0]));
}

// A surface of the project's points is never read older than its points
// and figures: whatever changed them, the next volume or elevation comes
// from a network built again first, with nobody asking for it; the map's
// picture follows once the program is idle.
TEST_F(Surfaces, NeverReadOlderThanItsPointsAndFigures)
{
    // The rhombus A (0, 0), B (-1, 10), C (0, 20), D (1, 10) (northing,
    // easting). Plain it is cut along B-D into ABD and BCD, with a break
    // line along A-C into ABC and ACD; every one of them covers 10 in plan.
    // Its volume above level 0 is the sum of 10 x the mean height of each
    // triangle; the elevation at (e 10, n 0) lies on the dividing line.
    double zA = 0, zB = 6, zC = 0, zD = 6;
    stored(L"A", 0, 0, zA);
    stored(L"B", -1, 10, zB);
    stored(L"C", 0, 20, zC);
    stored(L"D", 1, 10, zD);
    SurfaceKV* surface = points_surface(L"Pad");
    surface->setFacesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    const char* name = surface->getNameChar();
    CFigures* figures = project.doc()->GetFigures();
    FigInfo* breakLine = nullptr;
    bool broken = false, withD = true;
    auto expected = [&](double& cut, double& area, double& middle) {
        const auto mean = [](double a, double b, double c) { return (a + b + c) / 3.0; };
        if (!withD) {
            cut = 10.0 * mean(zA, zB, zC);
            area = 10.0;
            middle = zA + (zC - zA) / 2.0;
        } else if (broken) {
            cut = 10.0 * (mean(zA, zB, zC) + mean(zA, zC, zD));
            area = 20.0;
            middle = zA + (zC - zA) / 2.0;
        } else {
            cut = 10.0 * (mean(zA, zB, zD) + mean(zB, zC, zD));
            area = 20.0;
            middle = (zB + zD) / 2.0;
        }
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing changed", [] {}},
        {"D stored again higher", [&] { stored(L"D", 1, 10, zD = 9); }},
        {"a break line drawn from A to C",
         [&] {
             Pnt pa, pc;
             pa.SetIdTxt(L"A");
             pa.northing = 0, pa.easting = 0, pa.elevation = zA;
             pc.SetIdTxt(L"C");
             pc.northing = 0, pc.easting = 20, pc.elevation = zC;
             breakLine = figures->AddPoint(&pa, 2332, &included, nullptr, 0, 0);
             figures->AddPoint(&pc, 2332, &included, breakLine, 0, 0);
             broken = true;
         }},
        {"the break line deleted",
         [&] {
             figures->DeleteFigure(breakLine, 1);
             broken = false;
         }},
        {"D deleted",
         [&] {
             project.store()->DeletePoint(group()->FindPoint(L"D"), 0);
             withD = false;
         }},
        {"D read back in a batch",
         [&] {
             std::vector<std::unique_ptr<CgPointKV>> batch;
             batch.push_back(std::make_unique<CgPointKV>(group()));
             batch.back()->setName(L"D");
             batch.back()->setNorthing(1);
             batch.back()->setEasting(10);
             batch.back()->setElevation(zD = 3);
             group()->AddReadPoints(batch);
             withD = true;
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        double cut = 0, area = 0, middle = 0;
        expected(cut, area, middle);
        double r[5] = {};
        ASSERT_EQ(dmVolSurface(name, "", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]), 1);
        EXPECT_NEAR(r[0], cut, 1e-6);
        EXPECT_NEAR(r[1], 0.0, 1e-6);
        EXPECT_NEAR(r[4], area, 1e-6);
        double z = 0;
        ASSERT_EQ(dmGetZ(name, 10.0, 0.0, &z), 1);
        EXPECT_NEAR(z, middle, 1e-9);
    }

    // The picture: the shell drawn before the change stays until the
    // program is idle, then shows the new height.
    auto highest = [&] {
        double top = -1e9;
        if (const nvgraphics::Geometry* g = shell(surface))
            for (const auto& v : g->points)
                top = std::max(top, v.z + CgPointsKV::DrawingModel().GetOriginZ());
        return top;
    };
    project.session().idle();
    EXPECT_NEAR(highest(), 6.0, 1e-3);
    stored(L"B", -1, 10, 12);
    project.session().idle();
    EXPECT_NEAR(highest(), 12.0, 1e-3);

    // A rebuild that cannot be made leaves nothing to read: with every point
    // gone there is no volume, not the last one.
    for (const wchar_t* id : {L"A", L"B", L"C", L"D"})
        project.store()->DeletePoint(group()->FindPoint(id), 0);
    double r[5] = {};
    EXPECT_EQ(dmVolSurface(name, "", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]), 0);
}

// A LandXML surface whose triangles the library would not choose keeps
// them with "SurfacePreserveTIN"; without it the library's own are used.
// Its points are read again from the job's LandXML file when they were
// dropped, and dropped again after the build.
TEST_F(Surfaces, LandXMLDefinitionKeepsItsTrianglesWhenAsked)
{
    // Rhombus: the definition joins 1 and 3, the plain triangulation 2-4.
    const fs::path file = project.dir / "rhombus.xml";
    kvtest::write_bytes(file, SurfaceXml("Rhombus", {{{1, 0, 0, 100}, {2, -1, 10, 101}, {3, 0, 20, 102},
                                                      {4, 1, 10, 103}}},
                                         {{{1, 2, 3}, {1, 3, 4}}}));
    SurfaceKV* surface = imported(file, L"Rhombus");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getSourceType(), kSurfaceFromLandXML);
    surface->setFacesVisible();

    project.app().SetSurfacePreserveTIN(0);
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    Network own = ReadNetwork(surface->getNameChar());
    EXPECT_EQ(own.points.size(), 4u);
    EXPECT_TRUE(own.HasEdge(10, -1, 10, 1));
    EXPECT_FALSE(own.HasEdge(0, 0, 20, 0));

    project.app().SetSurfacePreserveTIN(1);
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    Network kept = ReadNetwork(surface->getNameChar());
    EXPECT_TRUE(kept.HasEdge(0, 0, 20, 0));
    EXPECT_FALSE(kept.HasEdge(10, -1, 10, 1));
    EXPECT_EQ(kept.faces, 2);

    // Points dropped: read again from the job's LandXML file.
    surface->CacheUnload();
    ASSERT_FALSE(surface->getDefinition()->isLoadedCache());
    TheLXDoc().SetLandXMLFile(W(file));
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    EXPECT_TRUE(ReadNetwork(surface->getNameChar()).HasEdge(0, 0, 20, 0));
    EXPECT_FALSE(surface->getDefinition()->isLoadedCache()) << "the points are not kept";

    // No file to read them from: the build fails and nothing is redrawn.
    TheLXDoc().SetLandXMLFile(CString());
    EXPECT_EQ(surface->RefreshTin(1, nullptr), 0);

    // The LandXML surface is written back; one of the project's points is not.
    const fs::path out = project.dir / "written.xml";
    {
        FStream stream(W(out).GetString());
        surface->toXml(stream);
        points_surface(L"Mine")->toXml(stream);
    }
    const std::string written = kvtest::read_bytes(out);
    EXPECT_NE(written.find("<Surface name=\"Rhombus\""), std::string::npos);
    EXPECT_EQ(written.find("Mine"), std::string::npos);
}

// A sheared grid of cells whose definition uses every cell's long
// diagonal: one missing edge a cell. More than 1000 are only added when the
// user agrees, unless the build runs under the wait cursor.
TEST_F(Surfaces, ManyMissingEdgesAreAddedOnlyWhenAgreed)
{
    auto grid = [&](const char* name, int columns, int rows) {
        std::vector<std::array<double, 4>> points;
        std::vector<std::array<int, 3>> faces;
        auto id = [&](int c, int r) { return 1 + r * (columns + 1) + c; };
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                points.push_back({double(id(c, r)), 10.0 * r, 10.0 * c + 4.0 * r, 50.0 + 0.01 * c});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // The long diagonal of a cell sheared to the right runs from
                // its lower left to its upper right corner.
                faces.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1)});
                faces.push_back({id(c, r), id(c + 1, r + 1), id(c, r + 1)});
            }
        const fs::path file = project.dir / (std::string(name) + ".xml");
        kvtest::write_bytes(file, SurfaceXml(name, points, faces));
        SurfaceKV* surface = imported(file, CString::FromUtf8(name).GetString());
        if (surface)
            surface->setEdgesVisible();
        return surface;
    };
    auto longDiagonals = [](SurfaceKV* surface, int columns, int rows) {
        const Network net = ReadNetwork(surface->getNameChar());
        int found = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                found += net.HasEdge(10.0 * c + 4.0 * r, 10.0 * r, 10.0 * (c + 1) + 4.0 * (r + 1), 10.0 * (r + 1));
        return found;
    };

    SurfaceKV* thousand = grid("Thousand", 125, 8);
    ASSERT_NE(thousand, nullptr);
    ASSERT_EQ(thousand->RefreshTin(1, nullptr), 1);
    EXPECT_EQ(longDiagonals(thousand, 125, 8), 1000) << "1000 are added without a question";

    SurfaceKV* more = grid("More", 143, 7);
    ASSERT_NE(more, nullptr);
    CString asked;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        asked = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    ASSERT_EQ(more->RefreshTin(1, nullptr), 1);
    EXPECT_FALSE(asked.IsEmpty());
    EXPECT_EQ(longDiagonals(more, 143, 7), 0) << "refused: the library's own triangles";

    project.app().DoWaitCursor(1);
    ASSERT_EQ(more->RefreshTin(1, nullptr), 1);
    project.app().DoWaitCursor(-1);
    EXPECT_EQ(longDiagonals(more, 143, 7), 1001) << "under the wait cursor nobody is asked";
}

// A surface written by other software: every edge of its triangles is in
// the library's network after a build that keeps them.
TEST_F(Surfaces, ForeignLandXMLSurfaceKeepsEveryEdge)
{
    const fs::path sample =
        kvtest::Material("landxml/samples/Y10_Highest_Comb_rev2_Highest_combination_of_surface.mm.xml");
    KV_SKIP_WITHOUT_MATERIAL(sample);
    // The sample's break lines and features are told as not read: its
    // faces are the surface.
    CString told;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        told = d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE);
        d.click(IDCANCEL);
    });
    LandXML reader;
    ASSERT_EQ(reader.Import(W(sample), &TheLXDoc(), nullptr), 1);
    EXPECT_GE(told.Find(L"the element Breaklines in SourceData"), 0) << told.ToUtf8();
    ::Surfaces* set = nullptr;
    ASSERT_TRUE(TheLXDoc().surfaces().Lookup(L"LandXML Surfaces", set));
    ASSERT_GT(static_cast<SurfacesKV*>(set)->surfaces().GetCount(), 0);
    POSITION pos = static_cast<SurfacesKV*>(set)->surfaces().GetStartPosition();
    CString name;
    SurfaceKV* surface = nullptr;
    static_cast<SurfacesKV*>(set)->surfaces().GetNextAssoc(pos, name, surface);
    ASSERT_NE(surface, nullptr);
    Definition* definition = surface->getDefinition();
    ASSERT_NE(definition, nullptr);

    surface->setEdgesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    const Network net = ReadNetwork(surface->getNameChar());
    ASSERT_GT(net.faces, 0);

    // Every face edge of the definition, by the points' coordinates.
    std::map<int, std::pair<double, double>> at;
    LXPnts* pnts = definition->getPnts();
    ASSERT_NE(pnts, nullptr);
    int id = 0;
    double n = 0, e = 0, z = 0;
    for (int more = pnts->PListStart(); more && pnts->GetNextP(id, n, e, z);)
        at[id] = {e, n};
    POSITION fpos = definition->Faces().GetStartPosition();
    CString facesName;
    ::Faces* faces = nullptr;
    definition->Faces().GetNextAssoc(fpos, facesName, faces);
    ASSERT_NE(faces, nullptr);
    int checked = 0, missing = 0;
    int p[3] = {};
    for (int more = faces->FListStart(); more && faces->GetNextFList(&p[0], &p[1], &p[2], nullptr);) {
        for (int k = 0; k < 3; ++k) {
            const auto& s = at[p[k]];
            const auto& t = at[p[(k + 1) % 3]];
            ++checked;
            if (!net.HasEdge(s.first, s.second, t.first, t.second))
                ++missing;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(missing, 0);
}

// Faces coloured by the library's colour per face, with the colours that
// would vanish on a white background drawn in the foreground colour;
// edges alone take the colours when faces are off.
TEST_F(Surfaces, ShellFacesCarryTheLibraryColours)
{
    SurfaceKV* surface = plane();
    surface->setFacesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    const nvgraphics::Geometry* g = shell(surface);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->kind, nvgraphics::GeometryKind::Shell);
    EXPECT_EQ(g->points.size(), 9u);
    int count = 0;
    std::vector<int> colours;
    ASSERT_NE(dmTinNew(surface->getNameChar()), 0);
    dmGetFaceColorList(&count, colours);
    ASSERT_EQ(count, 8);
    ASSERT_EQ(g->faceColours().size(), 8u);
    for (int f = 0; f < count; ++f) {
        const int c = colours[static_cast<std::size_t>(f)];
        EXPECT_EQ(g->faceColours()[static_cast<std::size_t>(f)], c == 7 || c == 255 ? 0 : c) << f;
    }
    EXPECT_TRUE(g->edgeColours().empty()) << "faces shown: the edges keep their colour";
    // Model coordinates: the shell lies relative to the drawing origin.
    NDCModel& model = CgPointsKV::DrawingModel();
    for (const auto& v : g->points)
        EXPECT_NEAR(v.z + model.GetOriginZ(), (v.x + model.GetOriginX() - 2000.0) / 10.0, 1e-3);

    // Dark background: only the background's own colour (0) is replaced.
    project.app().SetMapColourScheme(1);
    surface->resetFacesVisible();
    surface->setEdgesVisible();
    ASSERT_EQ(surface->RefreshTin(0, nullptr), 1);
    g = shell(surface);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->faceColours().size(), 8u);
    for (int f = 0; f < count; ++f) {
        const int c = colours[static_cast<std::size_t>(f)];
        EXPECT_EQ(g->faceColours()[static_cast<std::size_t>(f)], c == 0 ? 255 : c) << f;
    }
    EXPECT_FALSE(g->edgeColours().empty());

    // Colours off: one colour for the whole shell.
    project.app().SetSurfaceColours(0);
    ASSERT_EQ(surface->RefreshTin(0, nullptr), 1);
    ASSERT_NE(shell(surface), nullptr);
    EXPECT_TRUE(shell(surface)->faceColours().empty());
}

// The shaded faces of many points come under a progress window: a tap on
// its Cancel leaves nothing of them on the map and the surface not built
// (nothing begins it again by itself); shown again without a tap, every
// face comes with its band's colour.
TEST_F(Surfaces, ShadedFacesOfManyPointsStopAtCancelAndLeaveNothingDrawn)
{
    // 120 x 120 points 2 m apart on a slope, read into the group at once.
    std::vector<std::unique_ptr<CgPointKV>> points;
    for (int i = 0; i < 120 * 120; ++i) {
        auto p = std::make_unique<CgPointKV>(group());
        p->setName(CString::FromUtf8("G" + std::to_string(i)));
        p->setNorthing(5000.0 + 2.0 * (i / 120) + 0.1 * (i % 7));
        p->setEasting(2000.0 + 2.0 * (i % 120) + 0.1 * (i % 5));
        p->setElevation(100.0 + 0.05 * (i % 120) + 0.02 * (i / 120));
        points.push_back(std::move(p));
    }
    group()->AddReadPoints(points);
    SurfaceKV* surface = points_surface(L"Slope");
    surface->setLinesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    ASSERT_TRUE(surface->getSurfaceLoaded());
    surface->setFacesVisible();
    {
        kvtest::CancelTap tap(CLoadStr(28117));
        EXPECT_EQ(surface->RefreshTin(0, nullptr), 0);
        EXPECT_NE(tap.window(), nullptr) << "the progress window showed the faces under way";
        EXPECT_FALSE(::IsWindow(tap.window())) << "and went with them";
    }
    EXPECT_EQ(surface->getTINKey(), 0);
    EXPECT_EQ(surface->getContourKey(), 0);
    EXPECT_FALSE(surface->getSurfaceLoaded());
    EXPECT_EQ(surface->MakeCurrent(nullptr, 1), 1) << "nothing to do for a surface not built";
    EXPECT_EQ(surface->getTINKey(), 0);

    ASSERT_EQ(surface->RefreshTin(0, nullptr), 1);
    const nvgraphics::Geometry* g = shell(surface);
    ASSERT_NE(g, nullptr);
    const std::size_t faces = g->faces().size() / 4;
    EXPECT_GT(faces, 28000u);
    ASSERT_EQ(g->faceColours().size(), faces);
    EXPECT_TRUE(std::none_of(g->faceColours().begin(), g->faceColours().end(), [](int c) { return c < 0; }));
    // Low faces in the first band's hue, high ones in the last's.
    EXPECT_NE(std::set<int>(g->faceColours().begin(), g->faceColours().end()).size(), 1u);
}

// Contours of the plane z = E / 10 at every metre: straight lines at
// E = 10 z, in the "contours" subsegment, relative to the drawing origin.
TEST_F(Surfaces, ContoursOfATiltedPlane)
{
    SurfaceKV* surface = plane();
    surface->setLinesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    ASSERT_NE(surface->getContourKey(), 0);
    EXPECT_EQ(surface->getTINKey(), 0) << "no faces or edges asked for";
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    const auto contours = static_cast<nvgraphics::Key>(surface->getContourKey());
    EXPECT_EQ(db.NameOf(contours), "contours");
    EXPECT_EQ(db.OwnerOf(contours), static_cast<nvgraphics::Key>(surface->getNDCkey()));
    NDCModel& model = CgPointsKV::DrawingModel();
    std::set<long> levels;
    for (const nvgraphics::Geometry& line : db.GeometryOf(contours)) {
        ASSERT_EQ(line.kind, nvgraphics::GeometryKind::Polyline);
        const double level = line.points.front().z + model.GetOriginZ();
        levels.insert(std::lround(level));
        for (const auto& v : line.points) {
            EXPECT_NEAR(v.z + model.GetOriginZ(), level, 1e-3);
            EXPECT_NEAR(v.x + model.GetOriginX() - 2000.0, 10.0 * level, 1e-2);
        }
    }
    EXPECT_EQ(levels, (std::set<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Lines off: the contours go with the library's surface.
    surface->resetLinesVisible();
    ASSERT_EQ(surface->RefreshTin(0, nullptr), 1);
    EXPECT_EQ(surface->getContourKey(), 0);
    EXPECT_FALSE(db.IsValidKey(contours));
}

TEST_F(Surfaces, StatisticsAndHeadsUpText)
{
    SurfaceKV* surface = plane();
    CString text;
    surface->GetStatisticsText(text);
    EXPECT_TRUE(text.IsEmpty()) << "not built";
    surface->setFacesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    surface->GetStatisticsText(text);
    std::vector<std::string> lines;
    std::string all = text.ToUtf8();
    for (std::size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(all.substr(start, end - start));
    ASSERT_EQ(lines.size(), 18u) << all;
    EXPECT_EQ(lines[0], "Surface: Plane");
    EXPECT_EQ(lines[8], "Points: 9");
    EXPECT_EQ(lines[9], "Triangles: 8");
    EXPECT_NE(lines[3].find("0.0"), std::string::npos) << lines[3];  // lowest elevation
    EXPECT_NE(lines[7].find("10.0"), std::string::npos) << lines[7];  // highest elevation
    // How the surface is modelled, in words.
    EXPECT_EQ(lines[17], "Model: Triangle network");

    CString hud;
    surface->getHUDInfo(hud);
    EXPECT_EQ(hud, CString(L"Surface: Plane"));
}

// A surface file becomes a set named by the file, holding its surfaces
// (never one named "DOT"); an unreadable file leaves no new set behind and
// never removes a set that was there.
TEST_F(Surfaces, SurfaceFilesLoadIntoTheirSet)
{
    SurfaceKV* source = plane();
    source->setFacesVisible();
    ASSERT_EQ(source->RefreshTin(1, nullptr), 1);
    const fs::path good = project.dir / "ground.dmb";
    ASSERT_EQ(dmWriteDMBfile(source->getNameChar(), good.string().c_str(), "Ground"), 1);
    fs::create_directories(project.dir / "dot");
    const fs::path dot = project.dir / "dot" / "dot.dmb";
    ASSERT_EQ(dmWriteDMBfile(source->getNameChar(), dot.string().c_str(), "DOT"), 1);

    SurfacesCollectionKV& sets = TheLXDoc().surfaces();
    SurfacesKV* set = sets.LoadSurfaceFile(W(good));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getName(), CString(L"ground.dmb"));
    ::Surfaces* held = nullptr;
    ASSERT_TRUE(sets.Lookup(L"ground.dmb", held));
    EXPECT_EQ(held, set);
    ASSERT_EQ(set->surfaces().GetCount(), 1);
    SurfaceKV* ground = nullptr;
    ASSERT_TRUE(set->surfaces().Lookup(L"Ground", ground));
    EXPECT_EQ(ground->getSourceType(), kSurfaceFromFile);
    EXPECT_TRUE(ground->isVisible());
    EXPECT_NE(ground->getNDCkey(), 0);
    ground->setFacesVisible();
    ASSERT_EQ(ground->RefreshTin(0, nullptr), 1);
    EXPECT_EQ(ReadNetwork("Ground").faces, 8);
    // Turned off, a surface file's surface stays in the library.
    ground->resetFacesVisible();
    ASSERT_EQ(ground->RefreshTin(0, nullptr), 1);
    EXPECT_NE(dmTinNew("Ground"), 0);

    SurfacesKV* dotSet = sets.LoadSurfaceFile(W(dot));
    ASSERT_NE(dotSet, nullptr);
    EXPECT_EQ(dotSet->surfaces().GetCount(), 0);

    // Unreadable: a new set is removed again; the one of that name stays.
    kvtest::write_bytes(project.dir / "bad.dmb", "not a surface file");
    EXPECT_EQ(sets.LoadSurfaceFile(W(project.dir / "bad.dmb")), nullptr);
    EXPECT_FALSE(sets.Lookup(L"bad.dmb", held));
    fs::create_directories(project.dir / "other");
    kvtest::write_bytes(project.dir / "other" / "ground.dmb", "damaged");
    EXPECT_EQ(sets.LoadSurfaceFile(W(project.dir / "other" / "ground.dmb")), nullptr);
    ASSERT_TRUE(sets.Lookup(L"ground.dmb", held));
    EXPECT_EQ(held, set);
    EXPECT_EQ(set->surfaces().GetCount(), 1);

    // Loaded again: the same surface object, still of the file.
    EXPECT_EQ(sets.LoadSurfaceFile(W(good)), set);
    SurfaceKV* again = nullptr;
    ASSERT_TRUE(set->surfaces().Lookup(L"Ground", again));
    EXPECT_EQ(again, ground);
    EXPECT_NE(dmTinNew("Ground"), 0);

    // Nothing of a surface file is written into the job file, not even an
    // empty set, which the schema would refuse.
    const fs::path out = project.dir / "sets.xml";
    {
        FStream stream(W(out).GetString());
        set->toXml(stream);
    }
    const std::string written = kvtest::read_bytes(out);
    EXPECT_EQ(written.find("<Surfaces"), std::string::npos);
    EXPECT_EQ(written.find("<Surface "), std::string::npos);
}

// The grid passes clicks on to the object chosen first; the choice is
// forgotten when that object is deleted.
TEST_F(Surfaces, GridDrillDownForgetsADeletedTarget)
{
    SurfaceKV* surface = points_surface(L"Drill");
    CGridCtrl grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    grid.SetItemData(1, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(surface)));
    SurfacesCollectionKV& sets = TheLXDoc().surfaces();
    EXPECT_EQ(sets.OnGridClick(&grid, 2, 0), 0);
    EXPECT_EQ(SurfacesCollectionKV::GetDrillTarget(), nullptr);
    EXPECT_EQ(sets.OnGridClick(&grid, 1, 0), 1);
    EXPECT_EQ(SurfacesCollectionKV::GetDrillTarget(), surface);
    // Passed on: the surface itself does nothing with a click.
    EXPECT_EQ(sets.OnGridClick(&grid, 2, 0), surface->OnGridClick(&grid, 2, 0));

    ::Surfaces* set = nullptr;
    ASSERT_TRUE(sets.Lookup(L"Project", set));
    static_cast<SurfacesKV*>(set)->surfaces().RemoveKey(L"Drill");
    delete surface;
    EXPECT_EQ(SurfacesCollectionKV::GetDrillTarget(), nullptr);
    EXPECT_EQ(sets.OnGridClick(&grid, 2, 0), 0);
}

// The edge finder on its own: a face the library lacks gives its three
// edges, a shared edge is reported once, and points that do not match the
// library's leave nothing to add.
TEST(SurfaceXmlLogic, MissingEdgesOfFaces)
{
    Definition definition(nullptr);
    auto* faces = new ::Faces;
    definition.Faces().SetAt(L"F", faces);
    auto face = [&](int a, int b, int c) {
        auto* f = new F;
        f->Add(a);
        f->Add(b);
        f->Add(c);
        faces->Flist().AddTail(f);
    };
    face(1, 2, 3);
    face(1, 3, 4);
    const double x[4] = {0, 10, 20, 10}, y[4] = {0, -1, 0, 1}, z[4] = {1, 2, 3, 4};

    // The library's network of the four points as rings: 2-4 joined.
    CSurfaceXmlLogic logic;
    for (int i = 0; i < 4; ++i)
        logic.AddPoint(i + 1, x[i], y[i], z[i]);
    ASSERT_EQ(logic.MatchLibraryPoints(4, x, y, z), 1);
    // Rings (vertex indices 0..3): 0: 1 3; 1: 2 3 0; 2: 3 1; 3: 0 1 2.
    const std::vector<unsigned long> ring = {1, 3, 2, 3, 0, 3, 1, 0, 1, 2};
    const unsigned long ends[4] = {2, 5, 7, 10};
    ASSERT_EQ(logic.AddTriangulationEdges(4, ring, ends, nullptr), 1);
    ASSERT_EQ(logic.CollectMissingEdges(&definition, nullptr), 1) << "only 1-3 is missing, once";
    EXPECT_EQ(logic.GetMissingEdge(0)->first->id, 1);
    EXPECT_EQ(logic.GetMissingEdge(0)->second->id, 3);

    // A library without that face's triangles: the face's three edges.
    CSurfaceXmlLogic bare;
    for (int i = 0; i < 4; ++i)
        bare.AddPoint(i + 1, x[i], y[i], z[i]);
    ASSERT_EQ(bare.MatchLibraryPoints(4, x, y, z), 1);
    EXPECT_EQ(bare.CollectMissingEdges(&definition, nullptr), 5);

    // The library kept fewer points than the definition has.
    CSurfaceXmlLogic fewer;
    for (int i = 0; i < 4; ++i)
        fewer.AddPoint(i + 1, x[i], y[i], z[i]);
    EXPECT_EQ(fewer.MatchLibraryPoints(3, x, y, z), 0);

    // A duplicate point matches when the library keeps both.
    CSurfaceXmlLogic twice;
    twice.AddPoint(7, 5, 5, 5);
    twice.AddPoint(8, 5, 5, 5);
    const double dx[2] = {5, 5}, dy[2] = {5, 5}, dz[2] = {5, 5};
    EXPECT_EQ(twice.MatchLibraryPoints(2, dx, dy, dz), 1);
    EXPECT_NE(twice.PointById(7), nullptr);
    EXPECT_NE(twice.PointById(8), nullptr);
}

// A surface read from a LandXML file is held but not built: switching a
// display on builds its network, so elevations and volumes come from it.
TEST_F(Surfaces, ALandXMLSurfaceIsBuiltWhenFirstShown)
{
    const fs::path file = project.dir / "plane.xml";
    kvtest::write_bytes(file, SurfaceXml("Plane", {{{1, 1000, 2000, 100}, {2, 1000, 2100, 110}, {3, 980, 2050, 105},
                                                    {4, 1020, 2050, 105}}},
                                         {{{1, 3, 4}, {2, 4, 3}}}));
    SurfaceKV* plane = imported(file, L"Plane");
    ASSERT_NE(plane, nullptr);
    EXPECT_FALSE(plane->getSurfaceLoaded());
    plane->setFacesVisible();
    ASSERT_EQ(plane->RefreshTin(0, nullptr), 1);
    EXPECT_TRUE(plane->getSurfaceLoaded());
    // On the plane z = 100 + (E - 2000) / 10.
    double z = 0;
    ASSERT_EQ(dmGetZ(plane->getNameChar(), 2030, 1005, &z), 1);
    EXPECT_NEAR(z, 103.0, 1e-9);
}


// A site of 20 m cells over 280 x 200 m at UTM size, on the plane
// z = 100 + 0.01 x + 0.02 y, less a 60 x 40 m courtyard and a 40 x 100 m
// notch cut in from its south-east corner: 124 cells, 49,600 m2. Its
// points (15 x 11, numbered row by row) cover the holes too; how the holes
// are left out is the case's.
constexpr double kSiteE = 612000.0, kSiteN = 5431000.0;
double SitePlane(double x, double y) { return 100.0 + 0.01 * x + 0.02 * y; }
bool InCourtyard(int i, int j) { return i >= 5 && i < 8 && j >= 4 && j < 6; }
bool InNotch(int i, int j) { return i >= 12 && j < 5; }

enum class Hole { missing, invisible, voidBoundary };

std::string SiteXml(const std::string& name, Hole hole)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<LandXML><Surfaces><Surface name=\"" + name + "\">";
    char buffer[200];
    if (hole == Hole::voidBoundary) {
        // Northing first, as LandXML lists plan points.
        xml += "<SourceData><Boundaries>";
        for (const auto& r : {std::array<double, 4>{100, 80, 160, 120}, std::array<double, 4>{240, 0, 280, 100}}) {
            std::snprintf(buffer, sizeof buffer,
                          "<Boundary bndType=\"void\" edgeTrim=\"true\"><PntList2D>%.3f %.3f %.3f %.3f %.3f %.3f "
                          "%.3f %.3f</PntList2D></Boundary>",
                          kSiteN + r[1], kSiteE + r[0], kSiteN + r[1], kSiteE + r[2], kSiteN + r[3], kSiteE + r[2],
                          kSiteN + r[3], kSiteE + r[0]);
            xml += buffer;
        }
        xml += "</Boundaries></SourceData>";
    }
    xml += "<Definition surfType=\"TIN\"><Pnts>";
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 14; ++i) {
            std::snprintf(buffer, sizeof buffer, "<P id=\"%d\">%.3f %.3f %.4f</P>", j * 15 + i + 1, kSiteN + 20.0 * j,
                          kSiteE + 20.0 * i, SitePlane(20.0 * i, 20.0 * j));
            xml += buffer;
        }
    xml += "</Pnts><Faces>";
    auto id = [](int i, int j) { return std::to_string(j * 15 + i + 1); };
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 14; ++i) {
            const bool out = InCourtyard(i, j) || InNotch(i, j);
            if (out && hole == Hole::missing)
                continue;
            const std::string tag = out && hole == Hole::invisible ? "<F i=\"1\">" : "<F>";
            xml += tag + id(i, j) + " " + id(i + 1, j) + " " + id(i + 1, j + 1) + "</F>";
            xml += tag + id(i, j) + " " + id(i + 1, j + 1) + " " + id(i, j + 1) + "</F>";
        }
    return xml + "</Faces></Definition></Surface></Surfaces></LandXML>\n";
}

// A LandXML surface is its file's visible faces, however the file leaves
// the courtyard and the notch out (no faces there, faces flagged invisible,
// void boundaries over faces), with or without its own triangles kept: no
// elevation there, and the volume is the prisms over the visible faces.
TEST_F(Surfaces, ALandXMLSurfaceIsOnlyItsVisibleFaces)
{
    double area = 0, prisms = 0;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 14; ++i)
            if (!InCourtyard(i, j) && !InNotch(i, j)) {
                area += 400;
                prisms += 400 * (SitePlane(20.0 * i + 10, 20.0 * j + 10) - 90.0);
            }
    ASSERT_DOUBLE_EQ(area, 49600.0);
    const struct {
        const char* name;
        Hole hole;
    } cases[] = {{"Missing", Hole::missing}, {"Invisible", Hole::invisible}, {"Void", Hole::voidBoundary}};
    for (const auto& c : cases) {
        const fs::path file = project.dir / (std::string(c.name) + ".xml");
        kvtest::write_bytes(file, SiteXml(c.name, c.hole));
        SurfaceKV* surface = imported(file, W(c.name).GetString());
        ASSERT_NE(surface, nullptr) << c.name;
        surface->setFacesVisible();
        for (int preserve : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (preserve ? ", own triangles" : ", library's triangles"));
            project.app().SetSurfacePreserveTIN(preserve);
            ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
            const char* name = surface->getNameChar();
            double z = -1;
            for (auto [x, y] : {std::pair{130.0, 100.0}, {101.0, 81.0}, {260.0, 50.0}, {241.0, 99.0}})
                EXPECT_EQ(dmGetZ(name, kSiteE + x, kSiteN + y, &z), 0) << x << ", " << y;
            for (auto [x, y] : {std::pair{99.0, 100.0}, {130.0, 79.0}, {239.0, 50.0}, {50.0, 150.0}}) {
                ASSERT_EQ(dmGetZ(name, kSiteE + x, kSiteN + y, &z), 1) << x << ", " << y;
                EXPECT_NEAR(z, SitePlane(x, y), 1e-6) << x << ", " << y;
            }
            double cut = 0, fill = 0, net = 0, depth = 0, covered = 0;
            ASSERT_EQ(dmVolSurface(name, nullptr, 90.0, &cut, &fill, &net, &depth, &covered), 1);
            EXPECT_NEAR(covered, area, 1e-6 * area);
            EXPECT_NEAR(cut, prisms, 1e-6 * prisms);
            EXPECT_NEAR(fill, 0.0, 1e-6);
        }
    }
}

// Five points of a pyramid at US-foot grid size: a centre and the corners
// of a 200 ft square round it. Its triangles are the four round the centre,
// whatever the library chooses.
void StorePyramid(Surfaces& t, double centre, double rim)
{
    const double n = 5600000.0, e = 2100000.0;
    t.stored(L"C", n, e, centre);
    int id = 1;
    for (auto [dn, de] : {std::pair{-100.0, -100.0}, {-100.0, 100.0}, {100.0, 100.0}, {100.0, -100.0}})
        t.stored(std::to_wstring(id++).c_str(), n + dn, e + de, rim);
}

// A pit whose bottom is at -137.5 ft is ground like any other: its volume
// below the rim is the pyramid's, a third of base times depth. With a
// lowest elevation set above it, the point it leaves out is counted and
// told, and the statistics say so.
TEST_F(Surfaces, APitBelowMinusHundredIsGroundAndALimitIsTold)
{
    project.app().ResetSurfaceSettings();
    StorePyramid(*this, -137.5, -62.5);
    SurfaceKV* pit = points_surface(L"Pit");
    pit->setFacesVisible();
    ASSERT_EQ(pit->RefreshTin(1, nullptr), 1);
    double z = 0;
    ASSERT_EQ(dmGetZ(pit->getNameChar(), 2100000.0, 5600000.0, &z), 1);
    EXPECT_NEAR(z, -137.5, 1e-9);
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    ASSERT_EQ(dmVolSurface(pit->getNameChar(), nullptr, -62.5, &cut, &fill, &net, &depth, &area), 1);
    EXPECT_NEAR(area, 40000.0, 1e-6);
    EXPECT_NEAR(fill, 40000.0 * 75.0 / 3.0, 1e-3);
    EXPECT_NEAR(cut, 0.0, 1e-6);
    EXPECT_EQ(pit->PointsLeftOut(), 0);

    dmSetMinZ(-100.0);
    CString told;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        told = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    ASSERT_EQ(pit->RefreshTin(1, nullptr), 1);
    EXPECT_EQ(project.session().pending_handlers(), 0u) << "the point left out is told";
    EXPECT_NE(told.Find(L"1 point of the surface Pit"), -1) << told.ToUtf8();
    EXPECT_EQ(pit->PointsLeftOut(), 1);
    // The same count again is not told twice.
    ASSERT_EQ(pit->RefreshTin(1, nullptr), 1);
    CString stats;
    pit->GetStatisticsText(stats);
    EXPECT_NE(stats.Find(L"Left out below the lowest elevation: 1"), -1) << stats.ToUtf8();
    project.app().ResetSurfaceSettings();
}

// A site wholly at -272 ft gets its surface.
TEST_F(Surfaces, ASiteAtMinusTwoHundredSeventyTwoFeetIsBuilt)
{
    project.app().ResetSurfaceSettings();
    StorePyramid(*this, -272.0, -272.0);
    SurfaceKV* site = points_surface(L"Low site");
    site->setFacesVisible();
    ASSERT_EQ(site->RefreshTin(1, nullptr), 1);
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    ASSERT_EQ(dmVolSurface(site->getNameChar(), nullptr, -200.0, &cut, &fill, &net, &depth, &area), 1);
    EXPECT_NEAR(area, 40000.0, 1e-6);
    EXPECT_NEAR(fill, 40000.0 * 72.0, 1e-3);
}

// Two surfaces whose names differ only by a point are two surfaces: the
// second read takes a name of its own, the surveyor is told, and the volume
// between them is their 2.71 m apart over their common 100 x 200 m.
TEST_F(Surfaces, TwoNamesWithOneKeyStayTwoSurfaces)
{
    auto pad = [](const std::string& name, double z, int firstId) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer,
                      "<Surface name=\"%s\"><Definition surfType=\"TIN\"><Pnts><P id=\"%d\">5431000 612000 %.2f</P>"
                      "<P id=\"%d\">5431000 612200 %.2f</P><P id=\"%d\">5431100 612200 %.2f</P><P id=\"%d\">5431100 "
                      "612000 %.2f</P></Pnts><Faces><F>%d %d %d</F><F>%d %d %d</F></Faces></Definition></Surface>",
                      name.c_str(), firstId, z, firstId + 1, z, firstId + 2, z, firstId + 3, z, firstId, firstId + 1,
                      firstId + 2, firstId, firstId + 2, firstId + 3);
        return std::string(buffer);
    };
    const fs::path file = project.dir / "pads.xml";
    kvtest::write_bytes(file, "<?xml version=\"1.0\"?>\n<LandXML><Surfaces>" + pad("Pad 15", 100.0, 1) +
                                  pad("Pad 1.5", 102.71, 1) + "</Surfaces></LandXML>\n");
    CString told;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        told = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    SurfaceKV* first = imported(file, L"Pad 15");
    EXPECT_EQ(project.session().pending_handlers(), 0u) << "the new name is told";
    EXPECT_NE(told.Find(L"Pad 1.5 is now Pad 1.5 (2)"), -1) << told.ToUtf8();
    SurfaceKV* second = imported(file, L"Pad 1.5");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getName(), CString(L"Pad 1.5 (2)"));
    first->setFacesVisible();
    second->setFacesVisible();
    ASSERT_EQ(first->RefreshTin(1, nullptr), 1);
    ASSERT_EQ(second->RefreshTin(1, nullptr), 1);
    double z = 0;
    ASSERT_EQ(dmGetZ(first->getNameChar(), 612100, 5431050, &z), 1);
    EXPECT_NEAR(z, 100.0, 1e-9);
    ASSERT_EQ(dmGetZ(second->getNameChar(), 612100, 5431050, &z), 1);
    EXPECT_NEAR(z, 102.71, 1e-9);
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    ASSERT_EQ(dmVolSurface(second->getNameChar(), first->getNameChar(), 0, &cut, &fill, &net, &depth, &area), 1);
    EXPECT_NEAR(area, 20000.0, 1e-6);
    EXPECT_NEAR(cut, 20000.0 * 2.71, 1e-4);
    // Read again (as a build reads a dropped definition), it keeps its name.
    SurfaceKV* again = imported(file, L"Pad 1.5");
    EXPECT_EQ(again, second);
    EXPECT_EQ(second->getName(), CString(L"Pad 1.5 (2)"));
}

// Right after both are switched on, the volume between the project's points
// and a LandXML surface whose points were dropped computes; one that
// cannot says why.
TEST_F(Surfaces, AVolumeRightAfterSwitchingOnComputesOrSaysWhy)
{
    StorePyramid(*this, 90.0, 100.0);
    SurfaceKV* points = points_surface(L"Point Database");
    const fs::path file = project.dir / "design.xml";
    // A flat design at 95 m over the pyramid's square, at its grid size.
    kvtest::write_bytes(file, SurfaceXml("Design", {{{1, 5599900, 2099900, 95}, {2, 5599900, 2100100, 95},
                                                     {3, 5600100, 2100100, 95}, {4, 5600100, 2099900, 95}}},
                                         {{{1, 2, 3}, {1, 3, 4}}}));
    SurfaceKV* design = imported(file, L"Design");
    ASSERT_NE(design, nullptr);
    TheLXDoc().SetLandXMLFile(W(file));
    design->CacheUnload();
    for (SurfaceKV* s : {points, design}) {
        s->setLinesVisible();
        s->setEdgesVisible();
        s->setFacesVisible();
        ASSERT_EQ(s->RefreshTin(0, nullptr), 1);
    }
    double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
    ASSERT_EQ(dmVolSurface(points->getNameChar(), design->getNameChar(), 0, &cut, &fill, &net, &depth, &area), 1)
        << dmGetVolumeFailure();
    EXPECT_NEAR(area, 40000.0, 1e-6);
    // The pyramid rises 10 m from its centre to its rim, linearly in the
    // distance r (0 to 1) to the centre measured along the axes, over rings
    // of area 80,000 r dr: above 95 m beyond r = 1/2, below it inside.
    // cut = 80000 [10 r^3/3 - 5 r^2/2] from 1/2 to 1, fill likewise from 0.
    EXPECT_NEAR(cut, 250000.0 / 3.0, 1e-3);
    EXPECT_NEAR(fill, 50000.0 / 3.0, 1e-3);

    // A surface the library does not hold says so by name.
    points->resetLinesVisible();
    points->resetEdgesVisible();
    points->resetFacesVisible();
    ASSERT_EQ(points->RefreshTin(0, nullptr), 1);
    EXPECT_EQ(dmVolSurface(points->getNameChar(), nullptr, 0, &cut, &fill, &net, &depth, &area), 0);
    EXPECT_EQ(dmGetVolumeFailure(), dmVolNoSurface);
    EXPECT_EQ(dmVolFailedName(), std::string(points->getNameChar()));
}


// A surface file's surface whose key a LandXML surface has ("Pad2.5" and
// "Pad 2.5" are one name to the surface library) is held under a name of
// its own and told: each answers with its own network.
TEST_F(Surfaces, ASurfaceFilesNameWithAnotherSurfacesKeyIsRenamedAndTold)
{
    auto pad = [](const char* name, double z) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer,
                      "<Surface name=\"%s\"><Definition surfType=\"TIN\"><Pnts><P id=\"1\">5431000 612000 %.3f</P>"
                      "<P id=\"2\">5431000 612010 %.3f</P><P id=\"3\">5431010 612010 %.3f</P><P id=\"4\">5431010 "
                      "612000 %.3f</P></Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface>",
                      name, z, z, z, z);
        return std::string(buffer);
    };
    const fs::path file = project.dir / "pads.xml";
    kvtest::write_bytes(file, "<?xml version=\"1.0\"?>\n<LandXML><Surfaces>" + pad("Pad 2.5", 50.0) +
                                  pad("Source", 52.0) + "</Surfaces></LandXML>\n");
    SurfaceKV* design = imported(file, L"Pad 2.5");
    SurfaceKV* source = imported(file, L"Source");
    ASSERT_NE(design, nullptr);
    ASSERT_NE(source, nullptr);
    for (SurfaceKV* s : {design, source}) {
        s->setFacesVisible();
        ASSERT_EQ(s->RefreshTin(1, nullptr), 1);
    }
    const fs::path dmb = project.dir / "pad.dmb";
    ASSERT_EQ(dmWriteDMBfile(source->getNameChar(), dmb.string().c_str(), "Pad2.5"), 1);

    CString told;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        told = d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE);
        d.click(IDCANCEL);
    });
    SurfacesKV* set = TheLXDoc().surfaces().LoadSurfaceFile(W(dmb));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(told.Find(L"Pad2.5 is now Pad2.5 (2)"), -1) << told.ToUtf8();
    ASSERT_EQ(set->Renamed().size(), 1u);
    SurfaceKV* fromFile = nullptr;
    ASSERT_TRUE(set->surfaces().Lookup(L"Pad2.5 (2)", fromFile));
    // 10 m x 10 m at 50 and at 52: 5000 and 5200 cubic metres above 0.
    const struct {
        SurfaceKV* surface;
        double volume, depth;
    } cases[] = {{design, 5000.0, 50.0}, {fromFile, 5200.0, 52.0}};
    for (const auto& c : cases) {
        double cut = 0, fill = 0, net = 0, depth = 0, area = 0;
        ASSERT_EQ(dmVolSurface(c.surface->getNameChar(), nullptr, 0.0, &cut, &fill, &net, &depth, &area), 1)
            << c.surface->getName().ToUtf8();
        EXPECT_NEAR(area, 100.0, 1e-9);
        EXPECT_NEAR(cut, c.volume, 1e-6);
        EXPECT_NEAR(depth, c.depth, 1e-9);
    }
    // Read again, the file's surface replaces its own: no new name.
    told.Empty();
    ASSERT_EQ(TheLXDoc().surfaces().LoadSurfaceFile(W(dmb)), set);
    EXPECT_TRUE(set->Renamed().empty());
}

}  // namespace

namespace {

// A retaining wall shot as two points at each of its ends (top 215.150,
// foot 211.150, one plan position each), in the project or in a LandXML
// surface of points alone: the surface has one elevation at each place, and
// the surveyor is told which points were merged into which and the
// elevation kept, once; the statistics count them, and the network's
// points and the merged add up to the points handed over.
TEST_F(Surfaces, PointsAtOnePlanPositionAreToldWithTheElevationKept)
{
    const double n = 5431000.0, e = 612000.0, top = 215.150, foot = 211.150;
    // name, northing, easting, elevation: the top first at both ends.
    const struct {
        const wchar_t* name;
        int id;
        double n, e, z;
    } points[] = {
        {L"T1", 1, n, e + 10, top},        {L"T2", 2, n + 10, e + 10, top}, {L"U1", 3, n, e, top},
        {L"U2", 4, n + 10, e, top},        {L"t1", 5, n, e + 10, foot},     {L"t2", 6, n + 10, e + 10, foot},
        {L"L1", 7, n, e + 20, foot},       {L"L2", 8, n + 10, e + 20, foot},
    };
    const struct Case {
        const char* what;
        bool project;
        const wchar_t* told[2];  // the merged points' lines
    } cases[] = {
        {"project points", true, {L"t1 (211.150m) merged into T1, 215.150m kept", L"t2 (211.150m) merged into T2, 215.150m kept"}},
        {"LandXML points alone", false, {L"5 (211.150m) merged into 1, 215.150m kept", L"6 (211.150m) merged into 2, 215.150m kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceKV* surface = nullptr;
        if (c.project) {
            for (const auto& p : points)
                ASSERT_NE(stored(p.name, p.n, p.e, p.z), nullptr);
            surface = points_surface(L"Wall");
        } else {
            std::vector<std::array<double, 4>> pnts;
            for (const auto& p : points)
                pnts.push_back({static_cast<double>(p.id), p.n, p.e, p.z});
            const fs::path file = project.dir / "wall.xml";
            kvtest::write_bytes(file, SurfaceXml("Wall XML", pnts, {}));
            surface = imported(file, L"Wall XML");
        }
        ASSERT_NE(surface, nullptr);
        surface->setFacesVisible();
        CString told;
        project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
            told = d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE);
            d.click(IDCANCEL);
        });
        ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
        EXPECT_EQ(project.session().pending_handlers(), 0u) << "the merged points are told";
        EXPECT_NE(told.Find(surface->getName()), -1) << told.ToUtf8();
        for (const wchar_t* line : c.told)
            EXPECT_NE(told.Find(line), -1) << told.ToUtf8();
        ASSERT_EQ(surface->MergedPoints().size(), 2u);
        const Network net = ReadNetwork(surface->getNameChar());
        EXPECT_EQ(net.points.size() + surface->MergedPoints().size(), std::size(points));
        // The wall's top stands where the merged foot was.
        double z = 0;
        ASSERT_EQ(dmGetZ(surface->getNameChar(), e + 10, n + 5, &z), 1);
        EXPECT_NEAR(z, top, 1e-9);
        CString stats;
        surface->GetStatisticsText(stats);
        EXPECT_NE(stats.Find(L"Merged at another point's plan position: 2"), -1) << stats.ToUtf8();
        // Built again from the same points: not told twice.
        ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
        EXPECT_EQ(surface->MergedPoints().size(), 2u);
    }
}

}  // namespace
