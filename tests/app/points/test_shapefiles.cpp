// The shapefile export read back by independent readers (pyshp, dbfread,
// projinfo and shapelib's shpdump): file lengths, record counts and types,
// boxes that hold every vertex, Z values, index offsets, the tables and
// coordinate system beside them, the project's own tables left alone and
// the closing message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "../core/ExchangeProject.h"
#include "Readers.h"
#include "app/figures/Figures.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/points/FeatureDB.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

const fs::path kFixture = fs::path(KV_TEST_DATA_DIR) / "points" / "trees.fea";

std::uint32_t big32(const std::string& b, size_t at)
{
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) | static_cast<unsigned char>(b[at + 3]);
}

std::int32_t little32(const std::string& b, size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

double dbl(const std::string& b, size_t at)
{
    double v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// What pyshp makes of a layer: its type and boxes, then each shape's type,
// vertex count, its box holding every vertex, and its Z values; the table's
// rows beside it.
const char* kReadLayer = R"(import sys, shapefile
r = shapefile.Reader(sys.argv[1])
print("type", r.shapeType, "shapes", len(r), "records", len(r.records()))
print("bbox", " ".join("%.3f" % v for v in r.bbox), "z", " ".join("%.3f" % v for v in r.zbox))
for s in r.shapes():
    pts = s.points
    line = "shape %d n %d" % (s.shapeType, len(pts))
    if pts:
        b = getattr(s, "bbox", None) or [pts[0][0], pts[0][1], pts[0][0], pts[0][1]]
        inside = all(b[0] - 1e-9 <= x <= b[2] + 1e-9 and b[1] - 1e-9 <= y <= b[3] + 1e-9 for x, y in pts)
        inside = inside and all(r.bbox[0] - 1e-9 <= x <= r.bbox[2] + 1e-9 and r.bbox[1] - 1e-9 <= y <= r.bbox[3] + 1e-9 for x, y in pts)
        line += " inside %d z %s" % (inside, " ".join("%.3f" % z for z in s.z[:3]))
    print(line)
for rec in r.records():
    print("row", rec[0])
)";

struct Shapefiles : ::testing::Test {
    ExchangeProject project;
    CString closing;

    void SetUp() override { ASSERT_TRUE(project.opened); }
    // Runs the export to file (in the data folder) on the definitions
    // (none: a temporary set), keeping its closing message.
    void run(CFeatureDB* definitions = nullptr, const fs::path& file = fs::path())
    {
        project.session().on<CPrompt>([this](WindowDriver& p) {
            closing = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        const CString target = W(file.empty() ? project.data / "Site.shp" : file);
        if (definitions) {
            definitions->ExportShapefiles(target);
        } else {
            CFeatureDB none;
            none.ExportShapefiles(target);
        }
    }
    // The closing message: each layer not written says why (a project
    // without figures those of its figures without being told); a project
    // without a coordinate system is told its layers have no ".prj".
    CString message(const wchar_t* written, const wchar_t* skipped, bool system = false,
                    std::vector<CString> reasons = {})
    {
        CString text;
        text.Format(CLoadStr(21899), written, skipped);
        if (CString(skipped).Find(L"Figures") >= 0)
            reasons.push_back(L"Figures: " + CString(CLoadStr(29494)));
        for (const CString& reason : reasons)
            text += L"\r\n" + reason;
        if (!system && CString(written) != CLoadStr(21934))
            text += L"\r\n" + CString(CLoadStr(21900));
        return text;
    }
    // The layer of that base name in the data folder, or in folder.
    std::string layer(const char* base, const fs::path& folder = fs::path())
    {
        return kvtest::python("shapefile", kReadLayer,
                              kvtest::quoted(((folder.empty() ? project.data : folder) / base).string()));
    }
    FigInfo* add(FigInfo* figure, const wchar_t* name, int command)
    {
        Pnt p;
        project.store()->ReadPoint(&p, name);
        return project.app().GetFigures()->AddPoint(&p, command, nullptr, figure, 0, 0);
    }
};

}  // namespace

TEST_F(Shapefiles, ThreePointsMakeThePointLayerAlone)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10), 1);
    ASSERT_EQ(project.store_point(L"2", 5010, 1020, 11), 1);
    ASSERT_EQ(project.store_point(L"3", 4990, 990, 9), 1);
    run();
    EXPECT_EQ(closing, message(L"CgPoints", L"Figures"));
    const std::string shp = read_bytes(project.data / "Site.shp");
    const std::string shx = read_bytes(project.data / "Site.shx");
    ASSERT_EQ(shp.size(), 2u * 116);
    ASSERT_EQ(shx.size(), 2u * 62);
    EXPECT_EQ(big32(shp, 0), 9994u);
    EXPECT_EQ(big32(shp, 24), 116u);
    EXPECT_EQ(big32(shx, 24), 62u);
    EXPECT_EQ(little32(shp, 28), 1000);
    EXPECT_EQ(little32(shp, 32), 11);
    // X is the easting; the box and the Z range hold every point.
    EXPECT_DOUBLE_EQ(dbl(shp, 36), 990.0);
    EXPECT_DOUBLE_EQ(dbl(shp, 44), 4990.0);
    EXPECT_DOUBLE_EQ(dbl(shp, 52), 1020.0);
    EXPECT_DOUBLE_EQ(dbl(shp, 60), 5010.0);
    EXPECT_DOUBLE_EQ(dbl(shp, 68), 9.0);
    EXPECT_DOUBLE_EQ(dbl(shp, 76), 11.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(big32(shx, 100 + 8 * i), 50u + 22u * i);
        EXPECT_EQ(big32(shx, 104 + 8 * i), 18u);
        EXPECT_EQ(big32(shp, 100 + 44 * i), static_cast<std::uint32_t>(i + 1));
    }
    EXPECT_FALSE(fs::exists(project.data / "Site_PolyLine.dbf"));
    EXPECT_FALSE(fs::exists(project.dir / "Site_PolyLine.dbf"));
    if (!kvtest::has_python_module("shapefile"))
        GTEST_SKIP() << "python3-pyshp is not installed";
    EXPECT_EQ(layer("Site"), "type 11 shapes 3 records 3\n"
                             "bbox 990.000 4990.000 1020.000 5010.000 z 9.000 11.000\n"
                             "shape 11 n 1 inside 1 z 10.000\nshape 11 n 1 inside 1 z 11.000\n"
                             "shape 11 n 1 inside 1 z 9.000\n"
                             "row 1\nrow 2\nrow 3\n");
}

TEST_F(Shapefiles, RowsWhosePointsAreGoneKeepTheirPlaceAndValues)
{
    if (!kvtest::has_python_module("shapefile"))
        GTEST_SKIP() << "python3-pyshp is not installed";
    for (const wchar_t* name : {L"1", L"2", L"3", L"4"})
        ASSERT_EQ(project.store_point(name, 100, 200, 5), 1);
    Pnt noElevation;
    noElevation.SetIdTxt(L"5");
    noElevation.northing = 101;
    noElevation.easting = 201;
    ASSERT_EQ(project.store()->StorePoint(&noElevation, 1, 0, 6, 0, 0, 0, 0, 0, 0), 1);
    CFeatureDB db;
    ASSERT_EQ(db.LoadDefinitions(W(kFixture)), 1);
    for (const wchar_t* name : {L"2", L"3"}) {
        db.ResetPointState();
        (*db.GetFeature(0).attributes)[0].text.value = name;
        db.SetCurrentFeature(0);
        db.StorePointAttributes(name);
    }
    ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(L"3"), 0), 1);
    run(&db);
    // The line feature has no layer; the area-less Pole has no table.
    const CString lines = L": " + CString(CLoadStr(29490)), none = L": " + CString(CLoadStr(29496));
    EXPECT_EQ(closing, message(L"Tree, CgPoints", L"Pole, Hydrant, Kerb line, Figures", false,
                               {L"Pole" + none, L"Hydrant" + none, L"Kerb line" + lines}))
        << closing.ToUtf8();
    const std::string points = layer("Site");
    // The layer's own table holds the live points only, row for row with
    // the shapes.
    EXPECT_NE(points.find("type 11 shapes 4 records 4\n"), std::string::npos) << points;
    EXPECT_NE(points.find("shape 11 n 1 inside 1 z 5.000\nshape 11 n 1 inside 1 z 5.000\n"
                          "shape 11 n 1 inside 1 z 5.000\nshape 11 n 1 inside 1 z -99999999.000\n"
                          "row 1\nrow 2\nrow 4\nrow 5\n"),
              std::string::npos)
        << points;
    // The feature's row of the deleted point stays, with a null shape.
    EXPECT_EQ(layer("Site_TREES"), "type 11 shapes 2 records 2\n"
                              "bbox 200.000 100.000 200.000 100.000 z 5.000 5.000\n"
                              "shape 11 n 1 inside 1 z 5.000\nshape 0 n 0\n"
                              "row 2\nrow 3\n");
    EXPECT_FALSE(fs::exists(project.data / "Site_KERBS.shp"));
    EXPECT_FALSE(fs::exists(project.dir / "TREES.shp"));
}

TEST_F(Shapefiles, FiguresWithLinesAndArcs)
{
    ASSERT_EQ(project.store_point(L"1", 0, 0, 100), 1);
    ASSERT_EQ(project.store_point(L"2", 10, 0, 101), 1);
    // An arc by centre from north to east about the origin, 90 degrees.
    ASSERT_EQ(project.store_point(L"10", 10, 0, 100), 1);
    ASSERT_EQ(project.store_point(L"11", 0, 0, 0), 1);
    ASSERT_EQ(project.store_point(L"12", 0, 10, 109), 1);
    add(add(add(nullptr, L"10", 2332), L"11", 2336), L"12", 2332);
    add(add(nullptr, L"1", 2332), L"2", 2332);
    ASSERT_EQ(project.app().GetFigures()->GetFirstFigure()->first->next->type, 0);
    run();
    EXPECT_EQ(closing, message(L"CgPoints, Figures", CLoadStr(21934).GetString()));
    const std::string shp = read_bytes(project.data / "Site_PolyLine.shp");
    const std::string shx = read_bytes(project.data / "Site_PolyLine.shx");
    ASSERT_GE(shp.size(), 100u + 8 + 144);
    EXPECT_EQ(little32(shp, 32), 13);
    // Two vertices: (80 + 64) / 2 words; the arc: 1 + 14 + 1 vertices.
    EXPECT_EQ(big32(shp, 104), 72u);
    EXPECT_EQ(big32(shx, 100), 50u);
    EXPECT_EQ(big32(shx, 108), 50u + 4 + 72);
    EXPECT_EQ(big32(shx, 112), (80u + 32 * 16) / 2);
    EXPECT_EQ(big32(shp, 24), 50u + 4 + 72 + 4 + (80 + 32 * 16) / 2);
    if (!kvtest::has_python_module("shapefile"))
        GTEST_SKIP() << "python3-pyshp is not installed";
    // The centre (0, 0, 0) is no vertex but lies in the box, and so does
    // every interior vertex of the arc.
    EXPECT_EQ(layer("Site_PolyLine"), "type 13 shapes 2 records 2\n"
                                      "bbox 0.000 0.000 10.000 10.000 z 0.000 109.000\n"
                                      "shape 13 n 2 inside 1 z 100.000 101.000\n"
                                      "shape 13 n 16 inside 1 z 100.000 100.600 101.200\n"
                                      "row \nrow \n");
}

TEST_F(Shapefiles, ShapelibReadsWhatWasWritten)
{
    if (!kvtest::has_program("shpdump"))
        GTEST_SKIP() << "shapelib's shpdump is not installed";
    ASSERT_EQ(project.store_point(L"1", 0, 0, 100), 1);
    ASSERT_EQ(project.store_point(L"2", 10, 5, 101), 1);
    add(add(nullptr, L"1", 2332), L"2", 2332);
    run();
    const std::string points = kvtest::shell("shpdump " + kvtest::quoted((project.data / "Site.shp").string()));
    EXPECT_NE(points.find("Shapefile Type: PointZ   # of Shapes: 2"), std::string::npos) << points;
    const std::string lines =
        kvtest::shell("shpdump " + kvtest::quoted((project.data / "Site_PolyLine.shp").string()));
    EXPECT_NE(lines.find("Shapefile Type: ArcZ   # of Shapes: 1"), std::string::npos) << lines;
    EXPECT_NE(lines.find("(ArcZ)  nVertices=2, nParts=1"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("(failed)"), std::string::npos) << lines;
}

// The command asks where and under what name, proposing the project's name
// in the data folder; the point layer's table is the export's own, the
// project's point table is neither written over nor handed out, and each
// layer carries the project's coordinate system as the registry defines it.
TEST_F(Shapefiles, TheCommandAsksAndWritesTheExportsOwnTables)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"TREE"), 1);
    ASSERT_EQ(project.store_point(L"2", 5010, 1020, 11, L"KERB"), 1);
    add(add(nullptr, L"1", 2332), L"2", 2332);
    project.app().SetCoordSysName(L"UTM83-11");
    const std::string table = read_bytes(project.dir / "Site.dbf");
    ASSERT_FALSE(table.empty());
    // Proposed in the project folder under a name the export takes; the
    // project's own name is refused there with the chooser left open, and
    // the next name goes through.
    bool asked = false;
    CString refusal;
    project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
        asked = true;
        EXPECT_EQ(b.text(IDC_FB_NAME), CString(L"Site_GIS.shp"));
        b.type(IDC_FB_NAME, L"Site");
        project.session().on<CPrompt>([&](WindowDriver& p) {
            refusal = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        b.click(IDOK);
        ASSERT_TRUE(b.exists());
        EXPECT_EQ(b.focus_id(), IDC_FB_NAME);
        project.session().on<CPrompt>([this](WindowDriver& p) {
            closing = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        b.type(IDC_FB_NAME, L"handover");
        b.click(IDOK);
    });
    project.app().ExportShapefile();
    EXPECT_TRUE(asked);
    CString expectedRefusal;
    expectedRefusal.Format(CLoadStr(21902), (project.folder_text() + L"Site.dbf").GetString());
    EXPECT_EQ(refusal.ToUtf8(), expectedRefusal.ToUtf8());
    EXPECT_EQ(closing, message(L"CgPoints, Figures", CLoadStr(21934).GetString(), true));
    EXPECT_EQ(read_bytes(project.dir / "Site.dbf"), table);
    for (const char* file : {"Site.shp", "Site.shx", "Site.prj", "Site_PolyLine.dbf"})
        EXPECT_FALSE(fs::exists(project.dir / file)) << file;
    // Nothing lands beside the projects.
    for (const char* file : {"handover.shp", "Site.shp", "Site_GIS.shp"})
        EXPECT_FALSE(fs::exists(project.data / file)) << file;
    for (const char* file : {"handover.prj", "handover_PolyLine.prj"}) {
        if (!kvtest::has_program("projinfo"))
            GTEST_SKIP() << "the projection library's projinfo is not installed";
        std::string expected = kvtest::shell("projinfo -q -o WKT1_ESRI --single-line EPSG:26911");
        while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
            expected.pop_back();
        EXPECT_EQ(read_bytes(project.dir / file), expected) << file;
    }
    if (!kvtest::has_python_module("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    const char* kRows = R"(import sys, dbfread
for row in dbfread.DBF(sys.argv[1]):
    print(row["NAME"], row["DESC"]))";
    EXPECT_EQ(kvtest::python("dbfread", kRows, kvtest::quoted((project.dir / "handover.dbf").string())),
              "1 TREE\n2 KERB\n");
    if (!kvtest::has_python_module("shapefile"))
        GTEST_SKIP() << "python3-pyshp is not installed";
    EXPECT_EQ(layer("handover", project.dir), "type 11 shapes 2 records 2\n"
                                 "bbox 1000.000 5000.000 1020.000 5010.000 z 10.000 11.000\n"
                                 "shape 11 n 1 inside 1 z 10.000\nshape 11 n 1 inside 1 z 11.000\n"
                                 "row 1\nrow 2\n");
}

// A project without a system, or with one the registry does not define,
// gets layers without a ".prj" and is told so; a ".prj" of an earlier
// export under that name does not survive as if it were the project's.
// A project folder named outside Windows-1252 takes its layers as any
// other: the tables are made under their UTF-8 paths. A layer that cannot
// be written says why, with the file and the system's word.
TEST_F(Shapefiles, LayersAreWrittenUnderAnyNameAndAFailureSaysWhy)
{
    ASSERT_EQ(project.store_point(L"NZ1", 5427500.125, 1748600.25, 12.5, L"KERB"), 1);
    const fs::path named = project.data / reinterpret_cast<const char*>(u8"P\u014Dneke NZTM");
    fs::create_directories(named);
    run(nullptr, named / "Site.shp");
    EXPECT_EQ(closing, message(L"CgPoints", L"Figures")) << closing.ToUtf8();
    EXPECT_TRUE(fs::exists(named / "Site.dbf"));
    if (kvtest::has_python_module("shapefile"))
        EXPECT_EQ(layer("Site", named), "type 11 shapes 1 records 1\n"
                                        "bbox 1748600.250 5427500.125 1748600.250 5427500.125 z 12.500 12.500\n"
                                        "shape 11 n 1 inside 1 z 12.500\nrow NZ1\n");

    // A folder standing where the table must go: the point layer is not
    // written, and the message names the file.
    const fs::path blocked = project.data / "blocked";
    fs::create_directories(blocked / "Site.dbf");
    run(nullptr, blocked / "Site.shp");
    EXPECT_NE(closing.Find(L"CgPoints: " + W(blocked / "Site.dbf")), -1) << closing.ToUtf8();
    EXPECT_FALSE(fs::exists(blocked / "Site.shp"));
}

TEST_F(Shapefiles, LayersWithoutASystemAreSaidToBe)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10), 1);
    project.app().SetCoordSysName(L"UTM83-11");
    run();
    ASSERT_TRUE(fs::exists(project.data / "Site.prj"));
    struct Case {
        const wchar_t* system;
        CString why;
    };
    CString undefined;
    undefined.Format(CLoadStr(21901), L"NOSUCH:LOCAL");
    for (const Case& c : {Case{L"", CString(CLoadStr(21900))}, Case{L"NOSUCH:LOCAL", undefined}}) {
        project.app().SetCoordSysName(c.system);
        run();
        EXPECT_EQ(closing, message(L"CgPoints", L"Figures", true) + L"\r\n" + c.why) << c.system;
        EXPECT_FALSE(fs::exists(project.data / "Site.prj")) << c.system;
        EXPECT_TRUE(fs::exists(project.data / "Site.shp")) << c.system;
    }
}

// A name that would reach one of the project's own tables is refused before
// anything is written.
TEST_F(Shapefiles, TheProjectsOwnTablesAreNeverWrittenOver)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10), 1);
    CFeatureDB db;
    ASSERT_EQ(db.LoadDefinitions(W(kFixture)), 1);
    db.ResetPointState();
    (*db.GetFeature(0).attributes)[0].text.value = L"1";
    db.SetCurrentFeature(0);
    db.StorePointAttributes(L"1");
    struct Case {
        fs::path file;
        fs::path table;
    };
    for (const Case& c : {Case{project.dir / "Site.shp", project.dir / "Site.dbf"},
                          Case{project.dir / "TREES.SHP", project.dir / "TREES.dbf"}}) {
        const std::string before = read_bytes(c.table);
        ASSERT_FALSE(before.empty()) << c.table;
        run(&db, c.file);
        CString refused;
        refused.Format(CLoadStr(21902), W(c.table).GetString());
        EXPECT_EQ(closing, refused) << c.file;
        EXPECT_EQ(read_bytes(c.table), before) << c.table;
        EXPECT_FALSE(fs::exists(fs::path(c.file).replace_extension(".shp"))) << c.file;
        EXPECT_FALSE(fs::exists(fs::path(c.file).replace_extension(".shx"))) << c.file;
    }
}

// Names that differ only by case are two rows and two shapes, and a
// description of several words is one field: the point layer read by
// independent readers pairs each row with its own point.
TEST_F(Shapefiles, NamesThatDifferByCaseAndWholeDescriptionsGoRowForRow)
{
    if (!kvtest::has_python_module("shapefile") || !kvtest::has_python_module("dbfread"))
        GTEST_SKIP() << "python3-pyshp or python3-dbfread is not installed";
    std::string expected;
    for (const auto& p : kvtest::kCasedPoints) {
        ASSERT_EQ(project.store_point(p.name, p.n, p.e, p.z, p.desc), 1) << CString(p.name).ToUtf8();
        char line[200];
        std::snprintf(line, sizeof line, "%s|%s|%.3f %.3f %.3f\n", CString(p.name).ToUtf8().c_str(),
                      CString(p.desc).ToUtf8().c_str(), p.e, p.n, p.z);
        expected += line;
    }
    run();
    // The table by one reader, the shapes by another, paired by position.
    const char* script = R"(import sys, shapefile, dbfread
rows = list(dbfread.DBF(sys.argv[1] + '.dbf'))
shapes = shapefile.Reader(sys.argv[1]).shapes()
assert len(rows) == len(shapes), (len(rows), len(shapes))
for row, s in zip(rows, shapes):
    x, y = s.points[0]
    print('%s|%s|%.3f %.3f %.3f' % (row['NAME'], row['DESC'], x, y, s.z[0]))
)";
    EXPECT_EQ(kvtest::python("shapefile", script, kvtest::quoted((project.data / "Site").string())), expected);
    // The table is written under a name of its own and put in place whole.
    EXPECT_FALSE(fs::exists(project.data / "Site.part.dbf"));
}
