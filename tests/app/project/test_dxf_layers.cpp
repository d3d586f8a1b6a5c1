// DXF background layers: a drawing written by an independent DXF library
// (ezdxf) read into the job's layers and compared with that library's own
// reading of the same file; hostile files; picks on a layer turned into a
// point and into figures; the figure stored as points and linework; the
// background grid's switch, the text switch and the unloading of layers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../points/Readers.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCDxf.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "kits/CGridCtrl.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/SegmentPnt.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

// Writes the drawing with ezdxf, then prints ezdxf's reading of it: one
// line per layer and entity, numbers with all their digits.
const char* kWriteAndRead = R"(import sys, ezdxf
from ezdxf.math import ConstructionArc
doc = ezdxf.new("R2010")
doc.layers.add("BOUNDARY", color=1)
doc.layers.add("TREES", color=3)
doc.layers.add("B\u00e4ume", color=2)
doc.layers.add("HIDDEN", color=5).off()
msp = doc.modelspace()
msp.add_point((5012.123456789, 7020.987654321, 101.25), dxfattribs={"layer": "TREES"})
msp.add_point((5030.5, 7005.25, 99.75), dxfattribs={"layer": "TREES"})
msp.add_text("Oak", dxfattribs={"layer": "TREES", "insert": (5031, 7006, 100)})
msp.add_point((5040, 7040, 100), dxfattribs={"layer": "B\u00e4ume"})
lw = msp.add_lwpolyline([(5000, 7000), (5010.5, 7001.25), (5020, 7010), (5015.125, 7020.5), (5001, 7019)],
                        dxfattribs={"layer": "BOUNDARY"})
lw.dxf.elevation = 98.5
msp.add_polyline3d([(5100, 7100, 90), (5110, 7105, 91.5), (5120, 7100, 93)], dxfattribs={"layer": "BOUNDARY"})
msp.add_arc((5050, 7050, 97), 12.5, 30, 120, dxfattribs={"layer": "BOUNDARY"})
msp.add_line((5200, 7200, 0), (5210, 7210, 0), dxfattribs={"layer": "HIDDEN"})
doc.saveas(sys.argv[1])

r = ezdxf.readfile(sys.argv[1])
for layer in r.layers:
    print("layer", layer.dxf.name, abs(layer.dxf.color), int(layer.is_on()))
def p(v):
    return " ".join(repr(float(c)) for c in v)
for e in r.modelspace():
    t = e.dxftype()
    L = e.dxf.layer
    if t == "POINT":
        print("point", L, p(e.dxf.location))
    elif t == "LWPOLYLINE":
        z = e.dxf.elevation
        print("poly", L, " ".join(p((x, y, z)) for x, y in e.vertices()))
    elif t == "POLYLINE":
        print("poly", L, " ".join(p(v.dxf.location) for v in e.vertices))
    elif t == "ARC":
        a = ConstructionArc(e.dxf.center, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
        s, m, f = a.vertices(a.angles(3))
        print("arc", L, p((s.x, s.y, e.dxf.center.z)), p((m.x, m.y, e.dxf.center.z)), p((f.x, f.y, e.dxf.center.z)))
    elif t == "LINE":
        print("poly", L, p(e.dxf.start), p(e.dxf.end))
)";

// Holds one printed entity. The coordinates lie flat in x, y, z order, so a point has 3 values, an
// arc 9 (start, middle and end point) and the five-corner polyline 15.
struct Item {
    std::string kind, layer;
    std::vector<double> values;
};

// Splits ezdxf's print into entities, which are returned, and the layer table, which goes into
// `layers` as colour and on/off flag by name. Entities keep the order in which they were printed;
// the reading test depends on it to pair the second "point TREES" line with the second marker of
// that layer. Words are split at white space, so a layer name in the script must not contain a
// blank, or its tail would be read in place of the first number.
std::vector<Item> Parse(const std::string& text, std::map<std::string, std::pair<int, int>>& layers)
{
    std::vector<Item> items;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Item item;
        words >> item.kind >> item.layer;
        // A table line such as "layer HIDDEN 5 0" becomes {5, 0} under "HIDDEN". It has to leave
        // the loop here, or the layer would also be counted as an entity.
        if (item.kind == "layer") {
            int colour = 0, on = 0;
            words >> colour >> on;
            layers[item.layer] = {colour, on};
            continue;
        }
        // Reads until the line runs out, so one loop serves points, arcs and polylines of any
        // length. The script prints each number with repr, whose digits give back the same double,
        // so nothing is lost on the way through text.
        for (double v; words >> v;)
            item.values.push_back(v);
        // A blank line leaves the kind empty and adds nothing.
        if (!item.kind.empty())
            items.push_back(item);
    }
    return items;
}

// Gives each test its own exchange project, while the layers are reached through the job document,
// which is shared between tests. That is why SetUp empties the collection: otherwise counts such
// as GetCount() would include the layers of the test before.
struct DxfLayers : ::testing::Test {
    ExchangeProject project;
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
        // project without checking it again.
        ASSERT_TRUE(project.opened);
        // The job document outlives each test's program; its layers go.
        layers().CacheUnload();
    }
    DXFCollectionKV& layers() { return TheLXDoc().DXFLayers(); }
    NDCModel& model() { return CgPointsKV::DrawingModel(); }
    nvgraphics::GraphicsDatabase& db() { return *DPDatabase(); }
    // Returns null for a name that is not held, so that tests can also use it to prove that a
    // layer was not made.
    DXFObjectKV* layer(const wchar_t* name)
    {
        DXFObjectKV* found = nullptr;
        return layers().Lookup(name, found) ? found : nullptr;
    }
    // The drawing written and read by ezdxf; empty when ezdxf is missing.
    std::string drawing(const fs::path& file)
    {
        // The empty string doubles as the signal for NEED_EZDXF, so a test must check it before it
        // parses the text or reads the file, which does not exist in that case.
        if (!kvtest::has_python_module("ezdxf"))
            return std::string();
        // The quoted path arrives in the script as sys.argv[1], where the drawing is saved and
        // then read back.
        return kvtest::python("ezdxf", kWriteAndRead, kvtest::quoted(file.string()));
    }
    // Keys of the layer's items of that kind, in drawing order.
    std::vector<nvgraphics::Key> keys(const wchar_t* name, nvgraphics::GeometryKind kind)
    {
        // An unknown layer gives an empty list, the same as a layer without such geometry. Tests
        // that index the result therefore check its size or the layer first.
        std::vector<nvgraphics::Key> out;
        DXFObjectKV* l = layer(name);
        if (!l)
            return out;
        // Filtering by kind makes an index count within that kind only. On BOUNDARY the polylines
        // are 0 and 1 and the arc is 0 of its own list, although all three share one segment.
        for (const nvgraphics::Geometry& g : db().GeometryOf(static_cast<nvgraphics::Key>(l->getNDCkey())))
            if (g.kind == kind)
                out.push_back(g.key);
        return out;
    }
    // Sets the view's last picked key directly, in place of a mouse click. The layer's IsPicked
    // and BuildFigureFromPick calls take no key, so this has to come before them.
    void pick(nvgraphics::Key key) { project.app().GetNDCView()->SetLastPickedKey(key); }
    // Counts the points of the job's active group, which is where a stored figure's points are
    // expected to arrive.
    int point_count() { return static_cast<int>(TheLXDoc().GetActivePoints()->GetPointCollection().GetCount()); }
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on with an empty reading.
#define NEED_EZDXF(text)                                                  \
    if ((text).empty())                                                   \
    GTEST_SKIP() << "python3-ezdxf is not installed (scripts/install-deps.sh)"

// Takes its expected values from ezdxf's reading of the saved file, not from constants, so both
// programs are judged on the same bytes. Entities are paired by kind, layer and position in the
// drawing.
TEST_F(DxfLayers, ReadsWhatAnIndependentLibraryReads)
{
    const fs::path file = project.dir / "site.dxf";
    const std::string reading = drawing(file);
    NEED_EZDXF(reading);
    std::map<std::string, std::pair<int, int>> table;
    const std::vector<Item> items = Parse(reading, table);
    // Seven items are three points, three "poly" lines (the flat polyline, the 3D polyline and the
    // line on HIDDEN) and one arc. The text "Oak" is not printed by the script, so it is missing
    // from this count.
    ASSERT_EQ(items.size(), 7u) << reading;

    // ReadFile answers 1 for a drawing it accepted; the reader's own reason is printed if it did
    // not.
    ASSERT_EQ(layers().Reader().ReadFile(W(file)), 1) << layers().Reader().GetLastError().ToUtf8();
    // Every layer of the table, each with its file, shown unless turned off.
    EXPECT_EQ(static_cast<std::size_t>(layers().GetCount()), table.size());
    for (const auto& [name, look] : table) {
        DXFObjectKV* l = layer(CString::FromUtf8(name).GetString());
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->getFile(), W(file));
        // The on flag comes from ezdxf: HIDDEN was switched off in the script and must arrive
        // invisible, though its line is still read and compared below.
        EXPECT_EQ(l->isVisible(), look.second) << name;
        EXPECT_TRUE(l->isLoadedNDC() && l->isLoadedCache() && l->textVisible() && !l->facesVisible());
    }

    // Each entity's exact coordinates, kept beside the drawing's floats.
    const double ox = model().GetOriginX(), oy = model().GetOriginY(), oz = model().GetOriginZ();
    // Counts the items already compared for each kind and layer. The first "point on TREES" takes
    // markers[0] and the second markers[1], which holds only while both readers list entities in
    // drawing order.
    std::map<std::string, int> used;
    for (const Item& item : items) {
        const std::wstring name = CString::FromUtf8(item.layer).GetString();
        const std::string where = item.kind + " on " + item.layer;
        if (item.kind == "point") {
            const auto markers = keys(name.c_str(), nvgraphics::GeometryKind::Marker);
            const int k = used[where]++;
            ASSERT_LT(k, static_cast<int>(markers.size())) << where;
            double x = 0, y = 0, z = 0;
            // Asks for the position in doubles. A float near 10 already steps by about 1e-6, so
            // the 1e-9 tolerance below could not be met from single-precision coordinates.
            DPShowMarker(markers[static_cast<std::size_t>(k)], &x, &y, &z);
            // Drawing coordinates are relative to the model's origin, so the origin is added back
            // before the comparison with the file's values.
            EXPECT_NEAR(x + ox, item.values[0], 1e-9) << where;
            EXPECT_NEAR(y + oy, item.values[1], 1e-9) << where;
            EXPECT_NEAR(z + oz, item.values[2], 1e-9) << where;
        } else if (item.kind == "poly") {
            const auto lines = keys(name.c_str(), nvgraphics::GeometryKind::Polyline);
            const int k = used[where]++;
            ASSERT_LT(k, static_cast<int>(lines.size())) << where;
            int count = 0;
            // The first call passes no buffer and only fetches the number of corners. The buffer
            // is then sized to three doubles per corner, 15 for the five-corner polyline, before
            // the second call fills it.
            DPShowPolyline(lines[static_cast<std::size_t>(k)], &count, nullptr);
            ASSERT_EQ(3 * static_cast<std::size_t>(count), item.values.size()) << where;
            std::vector<double> points(item.values.size());
            DPShowPolyline(lines[static_cast<std::size_t>(k)], &count, points.data());
            // The remainder of the index by 3 selects the offset: 0 adds the x origin, 1 the y
            // origin and 2 the z origin. For index 4, the y of the second corner, it is 1.
            for (std::size_t i = 0; i < points.size(); ++i)
                EXPECT_NEAR(points[i] + (i % 3 == 0 ? ox : i % 3 == 1 ? oy : oz), item.values[i], 1e-9) << where << i;
        } else if (item.kind == "arc") {
            const auto arcs = keys(name.c_str(), nvgraphics::GeometryKind::CircularArc);
            ASSERT_EQ(arcs.size(), 1u);
            // Three points in a row: start at 0, middle at 3, end at 6, the same layout as the
            // script's arc line. An ARC in the file has only centre, radius and angles, so these
            // points are computed, and the tolerance is wider than for coordinates read directly.
            double p[9] = {};
            DPShowCircularArc(arcs[0], &p[0], &p[3], &p[6]);
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(p[i] + (i % 3 == 0 ? ox : i % 3 == 1 ? oy : oz), item.values[static_cast<std::size_t>(i)],
                            1e-7)
                    << "arc value " << i;
        }
    }
    // The text is checked by number alone, because the script prints no line to compare it with.
    EXPECT_EQ(keys(L"TREES", nvgraphics::GeometryKind::Text).size(), 1u);
    // The seven printed entities and the text make eight.
    EXPECT_EQ(layers().Reader().GetEntityCount(), 8);
    EXPECT_NE(layer(L"B\u00e4ume"), nullptr) << "a name of a release-2007 drawing is UTF-8";
}

// Files that are not ASCII DXF, or damaged: refused with a reason.
TEST_F(DxfLayers, RefusesBinaryMissingAndDamagedFiles)
{
    // One refused file: its name, the bytes to write and a fragment that the error text must
    // contain. Empty bytes mean that the file is not written at all, which makes the missing-file
    // case.
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    // The binary case states its length of 24 because its bytes include zeros, at the first of
    // which a plain C string would end. In the damaged case "ten" stands where a numeric group
    // code belongs; counting from 1 it is the fifth line, which the message has to name.
    const std::vector<Case> cases = {
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\x00\x00", 24), "binary"},
        {"damaged.dxf", "0\nSECTION\n2\nENTITIES\nten\nPOINT\n", "line 5"},
        {"missing.dxf", std::string(), "could not be opened"},
    };
    for (const Case& c : cases) {
        const fs::path file = project.dir / c.file;
        if (!c.bytes.empty())
            kvtest::write_bytes(file, c.bytes);
        // Each file goes through the same shared reader, so the error read next must be that of
        // this call, not one left from the case before.
        EXPECT_EQ(layers().Reader().ReadFile(W(file)), 0) << c.file;
        EXPECT_NE(layers().Reader().GetLastError().ToUtf8().find(c.reason), std::string::npos)
            << c.file << ": " << layers().Reader().GetLastError().ToUtf8();
    }
    // A bad number skips its entity; the rest is drawn.
    const fs::path bad = project.dir / "bad.dxf";
    // The first POINT is complete. The second has "x" as the value of group 10, its x coordinate,
    // and is the one to be skipped.
    kvtest::write_bytes(bad, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1.5\n20\n2.5\n30\n3.5\n"
                             "0\nPOINT\n8\nA\n10\nx\n20\n1\n0\nENDSEC\n0\nEOF\n");
    // One bad entity does not fail the file: the result is still 1, and the loss shows only in the
    // skipped count.
    EXPECT_EQ(layers().Reader().ReadFile(W(bad)), 1);
    EXPECT_EQ(layers().Reader().GetEntityCount(), 1);
    EXPECT_EQ(layers().Reader().GetSkippedCount(), 1);
    ASSERT_NE(layer(L"A"), nullptr);
    EXPECT_EQ(keys(L"A", nvgraphics::GeometryKind::Marker).size(), 1u);

    // A file cut short before its end-of-file record is refused; the layers
    // of earlier files stay.
    const fs::path cut = project.dir / "cut.dxf";
    // The text stops inside the second POINT, at the "1" of its x coordinate. That would still
    // parse as a number, so it is the absent EOF record that has to give the file away.
    kvtest::write_bytes(cut, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nB\n10\n1.5\n20\n2.5\n30\n3.5\n"
                             "0\nPOINT\n8\nB\n10\n1");
    EXPECT_EQ(layers().Reader().ReadFile(W(cut)), 0);
    EXPECT_NE(layers().Reader().GetLastError().ToUtf8().find("end-of-file"), std::string::npos);
    // The first POINT on B was whole before the cut, yet the layer must not exist: a refused file
    // leaves no part of itself in the collection.
    EXPECT_EQ(layer(L"B"), nullptr);
    ASSERT_NE(layer(L"A"), nullptr);
    EXPECT_EQ(keys(L"A", nvgraphics::GeometryKind::Marker).size(), 1u);
}

// A picked marker becomes a point at its exact position; a polyline and an
// arc become the layer's figure, rebuilt at every pick.
TEST_F(DxfLayers, PicksBecomePointsAndFigures)
{
    const fs::path file = project.dir / "site.dxf";
    const std::string reading = drawing(file);
    NEED_EZDXF(reading);
    ASSERT_EQ(layers().Reader().ReadFile(W(file)), 1);
    DXFObjectKV* trees = layer(L"TREES");
    DXFObjectKV* boundary = layer(L"BOUNDARY");
    ASSERT_TRUE(trees && boundary);

    const auto markers = keys(L"TREES", nvgraphics::GeometryKind::Marker);
    ASSERT_EQ(markers.size(), 2u);
    // The caller owns the point that is returned, hence the unique_ptr. It is not stored in the
    // job by this call alone.
    std::unique_ptr<CgPointKV> point(trees->MakePointFromMarker(markers[0]));
    ASSERT_NE(point, nullptr);
    // The point takes the fixed name "DXF", and its layer's name becomes the description.
    EXPECT_EQ(point->getName(), CString(L"DXF"));
    EXPECT_EQ(point->getDesc(), CString(L"TREES"));
    EXPECT_NEAR(point->getEasting(), 5012.123456789, 1e-9);
    EXPECT_NEAR(point->getNorthing(), 7020.987654321, 1e-9);
    EXPECT_NEAR(point->getElevation(), 101.25, 1e-9);
    // Not a marker, or a marker whose exact position was never kept.
    const auto lines = keys(L"BOUNDARY", nvgraphics::GeometryKind::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(trees->MakePointFromMarker(lines[0]), nullptr);
    // Inserts a marker straight into the layer's segment, without the step that records the exact
    // position. The key is a real marker, but it must be refused all the same. The segment has to
    // be open for the insertion and closed again afterwards.
    ASSERT_TRUE(db().OpenSegmentByKey(static_cast<nvgraphics::Key>(trees->getNDCkey())));
    const nvgraphics::Key bare = db().InsertMarker(1, 2, 3);
    db().CloseSegment();
    EXPECT_EQ(trees->MakePointFromMarker(bare), nullptr);

    // A picked marker answers only to the marker question, and it yields no figure, since a single
    // position has no linework.
    pick(markers[1]);
    EXPECT_EQ(trees->IsPickedMarker(), 1);
    EXPECT_EQ(trees->IsPickedPolyline(), 0);
    EXPECT_EQ(trees->BuildFigureFromPick(), nullptr);

    pick(lines[0]);
    EXPECT_EQ(boundary->IsPickedPolyline(), 1);
    // The figure stays with the layer, so the test does not delete it; the later pick on the arc
    // gets this same object back.
    FigInfo* figure = boundary->BuildFigureFromPick();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->type, DXFObjectKV::kDxfFigure);
    EXPECT_EQ(figure->name, CString(L"BOUNDARY"));
    // The corners are repeated from the script. Their common height of 98.5 comes from the
    // polyline's elevation, as a flat polyline has no z of its own at each corner.
    const double corners[5][2] = {{5000, 7000}, {5010.5, 7001.25}, {5020, 7010}, {5015.125, 7020.5}, {5001, 7019}};
    int n = 0;
    // Walks the node list and checks its links both ways: only the first node may lack a
    // predecessor. The assertion inside stops a list that is too long before it reads past the
    // five corners; the count after the loop catches one that is too short.
    for (const SegmentPnt* node = figure->first; node; node = node->next, ++n) {
        ASSERT_LT(n, 5);
        EXPECT_EQ(node->type, SegmentPnt::kLine);
        EXPECT_EQ(node->fig, figure);
        EXPECT_EQ(node->prev == nullptr, n == 0);
        EXPECT_NEAR(node->pnt.easting, corners[n][0], 1e-9);
        EXPECT_NEAR(node->pnt.northing, corners[n][1], 1e-9);
        EXPECT_NEAR(node->pnt.elevation, 98.5, 1e-9);
    }
    EXPECT_EQ(n, 5);

    // Picked again on the arc: three nodes, the middle one through the arc.
    const auto arcs = keys(L"BOUNDARY", nvgraphics::GeometryKind::CircularArc);
    ASSERT_EQ(arcs.size(), 1u);
    pick(arcs[0]);
    EXPECT_EQ(boundary->IsPickedCircularArc(), 1);
    // The same FigInfo comes back with new contents, so whatever is read through `figure` from
    // here on describes the arc and no longer the polyline.
    ASSERT_EQ(boundary->BuildFigureFromPick(), figure);
    ASSERT_TRUE(figure->first && figure->first->next && figure->first->next->next);
    EXPECT_EQ(figure->first->type, SegmentPnt::kLine);
    // The arc is marked on its middle node alone; the nodes at both ends keep the line type.
    EXPECT_EQ(figure->first->next->type, SegmentPnt::kArc3Point);
    EXPECT_EQ(figure->first->next->next->type, SegmentPnt::kLine);
    EXPECT_EQ(figure->first->next->next->next, nullptr);
    // The expected values come from the arc's definition. The start lies at 30 degrees, easting
    // 5050 + 12.5 * cos 30 = 5060.825; the middle of 30 to 120 is 75 degrees, northing 7050 + 12.5
    // * sin 75 = 7062.074.
    const double rad = 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(figure->first->pnt.easting, 5050 + 12.5 * std::cos(30 * rad), 1e-9);
    EXPECT_NEAR(figure->first->next->pnt.northing, 7050 + 12.5 * std::sin(75 * rad), 1e-9);
}

// Stored with "points only" no figure is started; otherwise the points and
// one new figure of the figure's code.
TEST_F(DxfLayers, StoreFigureAsPointsOrLinework)
{
    const fs::path file = project.dir / "site.dxf";
    const std::string reading = drawing(file);
    NEED_EZDXF(reading);
    ASSERT_EQ(layers().Reader().ReadFile(W(file)), 1);
    DXFObjectKV* boundary = layer(L"BOUNDARY");
    ASSERT_NE(boundary, nullptr);
    CFigures* figures = project.doc()->GetFigures();

    // Index 0 is the flat polyline with five corners, the first one drawn on BOUNDARY; the count
    // of five below depends on it.
    pick(keys(L"BOUNDARY", nvgraphics::GeometryKind::Polyline)[0]);
    FigInfo* line = boundary->BuildFigureFromPick();
    ASSERT_NE(line, nullptr);
    const int pointsBefore = point_count();
    const int figuresBefore = figures->GetFigureCount();
    CString asked;
    // The handler must be in place before StoreFigure, because the prompt opens and is answered
    // inside that call. It keeps the message so that the question can be checked afterwards.
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        asked = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDOK);  // yes: points only
    });
    EXPECT_EQ(layers().StoreFigure(line), 1);
    EXPECT_NE(asked.Find(L"points only"), -1);
    // One point for each of the five nodes, and the figure count stays as it was.
    EXPECT_EQ(point_count(), pointsBefore + 5);
    EXPECT_EQ(figures->GetFigureCount(), figuresBefore);

    pick(keys(L"BOUNDARY", nvgraphics::GeometryKind::CircularArc)[0]);
    FigInfo* arc = boundary->BuildFigureFromPick();
    ASSERT_NE(arc, nullptr);
    // Cancel answers no to "points only", but it does not abandon the storing: the call still
    // returns 1.
    project.session().on<CPrompt>([](kv::ui::test::WindowDriver& d) { d.click(IDCANCEL); });  // no
    EXPECT_EQ(layers().StoreFigure(arc), 1);
    // The eight are the five corners from before and the arc's three nodes. Points are stored in
    // either case; the answer decides only about the figure.
    EXPECT_EQ(point_count(), pointsBefore + 8);
    ASSERT_EQ(figures->GetFigureCount(), figuresBefore + 1);
    FigInfo* made = figures->GetFirstFigure();
    ASSERT_NE(made, nullptr);
    // The new figure carries the code of the picked one, and its middle node must still be an arc
    // node, or the curve would turn into two straight lines.
    EXPECT_EQ(made->fc, arc->fc);
    EXPECT_EQ(figures->CountNodes(made), 3);
    ASSERT_TRUE(made->first && made->first->next);
    EXPECT_EQ(made->first->next->type, SegmentPnt::kArc3Point);
    EXPECT_NEAR(made->first->next->pnt.easting, arc->first->next->pnt.easting, 1e-9);
}

// The background grid switches a layer; the header, other columns and a
// layer not drawn change nothing; text of all layers on and off.
TEST_F(DxfLayers, GridSwitchTextSwitchAndUnload)
{
    // The layers are made by AddLayer alone, so this test needs no drawing and runs without ezdxf
    // as well.
    DXFObjectKV* a = layers().AddLayer(L"A", L"/x/a.dxf");
    DXFObjectKV* b = layers().AddLayer(L"B", L"/x/a.dxf");
    ASSERT_TRUE(a && b);
    // Masking first means that each bit of 0xE228 has to be set while the others are left open.
    EXPECT_EQ(a->loadAny() & 0xE228, 0xE228);
    EXPECT_EQ(a->facesVisible(), 0);
    CGridCtrl grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    // The layer is cast to Object* before it becomes an integer. The integer carries no type, so
    // whoever reads it back must cast to the same base class to get a valid pointer.
    grid.SetItemData(1, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(a)));
    grid.SetItemData(2, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(b)));
    // A result of 0 says that the click was not for the layers: row 0 is the header, and column 1
    // does not hold the switch.
    EXPECT_EQ(layers().OnGridClick(&grid, 0, 0), 0);
    EXPECT_EQ(layers().OnGridClick(&grid, 1, 1), 0);
    EXPECT_EQ(a->isVisible(), 1);
    // Each click on column 0 turns the layer over, and the cell's image follows it: 0 when hidden,
    // 1 when shown.
    EXPECT_EQ(layers().OnGridClick(&grid, 1, 0), 1);
    EXPECT_EQ(a->isVisible(), 0);
    EXPECT_EQ(grid.GetItemImage(1, 0), 0);
    EXPECT_EQ(layers().OnGridClick(&grid, 1, 0), 1);
    EXPECT_EQ(a->isVisible(), 1);
    EXPECT_EQ(grid.GetItemImage(1, 0), 1);
    // Cuts the layer's link to the drawing. The click still counts as handled and returns 1, but
    // the visibility and the image must stay as they are.
    b->resetNDC();
    EXPECT_EQ(layers().OnGridClick(&grid, 2, 0), 1);
    EXPECT_EQ(b->isVisible(), 1) << "not drawn: not switched";
    EXPECT_EQ(grid.GetItemImage(2, 0), 1);

    const auto segment = static_cast<nvgraphics::Key>(layers().getNDCkey());
    ASSERT_NE(segment, nvgraphics::kNoKey);
    // Only the value 1 shows text; both 2 and 0 hide it. The check compares with a filled
    // optional, so the setting must be made on the collection's own segment and may not merely be
    // absent.
    for (int value : {1, 2, 0}) {
        layers().SetTextVisible(value);
        const auto own = db().OwnVisibility(segment);
        ASSERT_TRUE(own.has_value());
        EXPECT_EQ(own->Get(nvgraphics::Part::Text), std::optional<bool>(value == 1)) << value;
    }

    // A layer of the same name replaces (and deletes) the one held.
    const auto oldSegment = static_cast<nvgraphics::Key>(a->getNDCkey());
    // The old segment's key is read beforehand because this call deletes the layer that knew it.
    // The key must be dead afterwards, and the count stays at 2: A was replaced and B is
    // untouched.
    DXFObjectKV* again = layers().AddLayer(L"A", L"/x/b.dxf");
    EXPECT_NE(again, a);
    EXPECT_FALSE(db().IsValidKey(oldSegment));
    EXPECT_EQ(layers().GetCount(), 2);

    // Unloading empties the collection and the drawing together: no layer is held, nothing is left
    // below the collection's segment, and it no longer reports itself as loaded.
    layers().CacheUnload();
    EXPECT_EQ(layers().GetCount(), 0);
    EXPECT_TRUE(db().Subsegments(segment).empty());
    EXPECT_EQ(layers().isLoadedNDC(), 0);
}

// The text names the layer only, not its file, and ends with a carriage return and line feed.
TEST_F(DxfLayers, HeadsUpText)
{
    DXFObjectKV* l = layers().AddLayer(L"Kerbs", L"/x/a.dxf");
    CString text;
    l->getHUDInfo(text);
    EXPECT_EQ(text, CString(L"DXF layer: Kerbs\r\n"));
}

}  // namespace
