// The DXF export: byte-exact reference drawings, the drawing read back by
// the program's own reader and by an independent library.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "../points/Readers.h"
#include "app/figures/Figures.h"
#include "app/mapview/NDCDxf.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "compute/FeatureControl.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/FigureDB.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they are on disk, which a byte-exact comparison needs. A file
// that can't be opened gives an empty string, so a missing reference shows up as a failed
// comparison in ExpectReference.
std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path Reference(const char* name) { return fs::path(KV_TEST_DATA_DIR) / "mapview" / "dxfwrite" / name; }

// Each test fills the fixture's lists and then points `sources` at those it wants exported. What a
// test does not hand over stays out of the drawing, even if the list has entries.
struct DxfWrite : ::testing::Test {
    DxfWrite()
    {
        // Process id and test name together give each running test its own directory, so tests run
        // in parallel don't overwrite each other's out.dxf.
        dir = fs::temp_directory_path() / ("kv_dxfwrite_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Entry 0 is the list's entry for points without a code.
        FeatureControl* none = codes.AddCode(L"");
        none->c.layer = L"";
        none->b.markerColour = 3;
        none->c.lineColour = 4;
        FeatureControl* fence = codes.AddCode(L"FENCE");
        fence->c.layer = L"FENCES";
        fence->b.markerColour = 1;
        fence->c.lineColour = 2;
        sources.codes = &codes;
    }
    ~DxfWrite() override
    {
        // The overload taking an error_code reports failure without throwing. A destructor is
        // noexcept by default, so an exception from here would end the whole test run.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A coordinate may be UNSET_VALUE, which stands for a missing one. The values are all set
    // before the point goes into the list.
    CgPointKV* AddPoint(const wchar_t* name, const wchar_t* code, double e, double n, double z,
                        const wchar_t* note = L"")
    {
        auto* p = new CgPointKV(&points);
        p->setName(name);
        p->setCode(code);
        p->setEasting(e);
        p->setNorthing(n);
        p->setElevation(z);
        p->setNote(note);
        points.AddReadPoint(p);
        return p;
    }
    // A figure of the code from (e, n, z, node type) nodes.
    void AddFigure(const wchar_t* code, std::initializer_list<std::tuple<double, double, double, int>> nodes)
    {
        FigInfo* figure = CFigures::NewFigInfo();
        // A null code leaves the figure without a feature control; otherwise it shares the entry
        // held by `codes`.
        figure->fc = code ? codes.FindCode(code) : nullptr;
        SegmentPnt* previous = nullptr;
        for (const auto& [e, n, z, type] : nodes) {
            Pnt p(e, n, z);
            // Each node is linked to the one made before it; the first call passes null. The
            // returned node becomes the predecessor for the next pass.
            previous = CFigures::NewNode(figure, &p, type, previous);
            if (!figure->first)
                figure->first = previous;
        }
        figures.InsertFigure(figure, 0);
    }
    std::string Write(const NDCDxf::Options& options)
    {
        NDCDxf writer(nullptr);
        const fs::path file = dir / "out.dxf";
        // EXPECT is needed here because the ASSERT macros return without a value and can't be used
        // in a function that returns a string. After a failure the caller still gets whatever the
        // file holds.
        EXPECT_EQ(writer.Write(CString(file.wstring().c_str()), options, sources), 1);
        // A finished write must leave just the drawing, with no temporary file beside it.
        EXPECT_FALSE(fs::exists(dir / "out.dxf.tmp"));
        return Slurp(file);
    }
    // Against the reference; REGENERATE=1 in the environment writes it.
    void ExpectReference(const std::string& written, const char* name)
    {
        // The variable read is KV_REGENERATE_REFERENCES, and its presence is enough: set to 0 or
        // to nothing it still rewrites the reference. Nothing is compared in that mode, so the
        // references need looking over before they are kept.
        if (std::getenv("KV_REGENERATE_REFERENCES")) {
            std::ofstream(Reference(name), std::ios::binary) << written;
            return;
        }
        EXPECT_EQ(written, Slurp(Reference(name))) << name;
    }

    fs::path dir;
    // Declared before `figures`, so it is destroyed after them: figures hold pointers to feature
    // controls that belong to this list.
    CEdFcfDoc codes;
    CgPointsKV points{nullptr};
    CFigures figures;
    NDCDxf::Sources sources;
};

}  // namespace

TEST_F(DxfWrite, NothingChosenGivesTheFrameOfADrawing)
{
    // With default options the writer still gives a complete drawing: header, a layer table with
    // DEFAULT alone and an empty entities section. The text ends at EOF without a line break,
    // which the comparison also fixes.
    const std::string text = Write(NDCDxf::Options{});
    EXPECT_EQ(text,
              " 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n0.2\n 0\nENDSEC\n"
              " 0\nSECTION\n 2\nTABLES\n 0\nTABLE\n 2\nLAYER\n"
              " 0\nLAYER\n 2\nDEFAULT\n 70\n0\n 62\n7\n 6\nCONTINUOUS\n"
              " 0\nENDTAB\n 0\nENDSEC\n"
              " 0\nSECTION\n 2\nENTITIES\n 0\nENDSEC\n 0\nEOF");
}

TEST_F(DxfWrite, PointsWithTheirLabels)
{
    AddPoint(L"1", L"FENCE", 1000.0, 2000.0, 12.3456, L"Corner post");
    AddPoint(L"2", L"", 1010.5, 2003.25, UNSET_VALUE);  // no elevation: at 0, no label
    AddPoint(L"3", L"UNKNOWN", 1020.0, UNSET_VALUE, 5);  // no plan position: left out
    sources.points = &points;
    NDCDxf::Options options;
    options.points = 1;
    options.id = options.description = options.elevation = options.note = 1;
    options.textHeight = L"0.5";
    const std::string text = Write(options);
    ExpectReference(text, "points_labels.dxf");
    // Labels at E + h / 4, falling by 1.25 h: N, N - 0.625, N - 1.25, N - 1.875
    // (the identifier's x group code is written without its blank).
    for (const char* label : {"\n10\n1000.125000\n 20\n2000.000000\n", "\n 10\n1000.125000\n 20\n1999.375000\n",
                              "\n 10\n1000.125000\n 20\n1998.750000\n", "\n 10\n1000.125000\n 20\n1998.125000\n"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    // The elevation label is rounded to three decimals, 12.3456 to 12.346.
    EXPECT_NE(text.find(" 1\n12.346\n"), std::string::npos);
    EXPECT_EQ(text.find("-99999999"), std::string::npos);
    // No other point has the easting 1020, so finding it nowhere shows that the third point was
    // skipped.
    EXPECT_EQ(text.find("1020.000000"), std::string::npos);
}

TEST_F(DxfWrite, FiguresAsPolylines)
{
    AddFigure(L"FENCE", {{0, 0, 1, SegmentPnt::kLine}});  // one node: nothing
    AddFigure(L"FENCE", {{0, 0, 1, SegmentPnt::kLine}, {10, 0, 2, SegmentPnt::kLine}});
    // A quarter circle of radius 10 about (100, 0): 90 vertices one degree
    // apart, then its end node as a line vertex of its own.
    AddFigure(nullptr, {{110, 0, 0, SegmentPnt::kLine},
                        {100, 0, 0, SegmentPnt::kArc1},
                        {100, 10, 0, SegmentPnt::kLine}});
    sources.figures = &figures;
    NDCDxf::Options options;
    options.lines = 1;
    const std::string text = Write(options);
    ExpectReference(text, "figures.dxf");

    std::size_t polylines = 0, vertices = 0;
    // Moving on by one character after a hit keeps find from returning the same place again.
    for (std::size_t at = 0; (at = text.find(" 0\nPOLYLINE\n", at)) != std::string::npos; ++at)
        ++polylines;
    for (std::size_t at = 0; (at = text.find(" 0\nVERTEX\n", at)) != std::string::npos; ++at)
        ++vertices;
    EXPECT_EQ(polylines, 2u);
    // Two vertices for the straight figure, 90 for the arc at 0 to 89 degrees, and one for its end
    // node at 90 degrees. The single-node figure adds neither a polyline nor a vertex.
    EXPECT_EQ(vertices, 2u + 90u + 1u);
}

TEST_F(DxfWrite, ArcVerticesAreOneDegreeApart)
{
    // The middle node is the centre of the arc, not a point on it. From (110, 0) about (100, 0) to
    // (100, 10) the radius is 10 and the arc turns 90 degrees, from east to north.
    AddFigure(nullptr, {{110, 0, 0, SegmentPnt::kLine},
                        {100, 0, 0, SegmentPnt::kArc1},
                        {100, 10, 0, SegmentPnt::kLine}});
    sources.figures = &figures;
    NDCDxf::Options options;
    options.lines = 1;
    std::istringstream in(Write(options));
    std::vector<std::pair<double, double>> xy;
    std::string code, value;
    bool inVertex = false;
    // A DXF file alternates a group code line with a value line, so reading two lines at a time
    // stays in step. The codes are compared with their leading blank, as the writer puts them.
    while (std::getline(in, code) && std::getline(in, value)) {
        // A group code 0 begins the next entity, so this both enters and leaves a vertex.
        // Coordinates outside a VERTEX are ignored, and within one the x must come before the y
        // that completes the pair.
        if (code == " 0")
            inVertex = value == "VERTEX";
        else if (inVertex && code == " 10")
            xy.push_back({std::stod(value), 0});
        else if (inVertex && code == " 20")
            xy.back().second = std::stod(value);
    }
    // Guards front(), back() and the index arithmetic below, which need vertices to work on.
    ASSERT_GE(xy.size(), 3u);
    EXPECT_NEAR(xy.front().first, 110, 1e-6);
    EXPECT_NEAR(xy.front().second, 0, 1e-6);
    // The last vertex is left out because it comes from the end node and is checked by itself
    // below.
    for (std::size_t i = 1; i + 1 < xy.size(); ++i) {
        // Chord of one degree at radius 10.
        const double chord = std::hypot(xy[i].first - xy[i - 1].first, xy[i].second - xy[i - 1].second);
        // A chord is 2 r sin(half the angle), here 20 * sin(0.5 degrees), about 0.17453.
        EXPECT_NEAR(chord, 2 * 10 * std::sin(0.5 * M_PI / 180), 1e-5) << i;
        EXPECT_NEAR(std::hypot(xy[i].first - 100, xy[i].second), 10, 1e-5) << i;
    }
    EXPECT_NEAR(xy.back().first, 100, 1e-6);
    EXPECT_NEAR(xy.back().second, 10, 1e-6);
}

TEST_F(DxfWrite, LayerTableTakesTheLabelLayersAndTheUsedCodes)
{
    // The list is empty on purpose: the label layers have to come from the chosen options, not
    // from points that carry labels.
    sources.points = &points;
    AutomapCollectionKV automap;
    FeatureControl* spaced = codes.AddCode(L"EDGE");
    spaced->c.layer = L"ROAD EDGE";
    FeatureControl* dotted = codes.AddCode(L"TREE");
    dotted->c.layer = L"V.TREES";
    FeatureControl* unused = codes.AddCode(L"WALL");
    unused->c.layer = L"WALLS";
    for (FeatureControl* fc : {codes.FindCode(L"FENCE"), spaced, dotted, unused}) {
        automap.Add(fc, fc->code);
        // WALL keeps 0 and counts as not in use, so its layer must be missing from the table
        // although the code is in the collection.
        fc->slot2 = fc == unused ? 0 : 1;  // in use once its style was made
    }
    sources.automap = &automap;
    NDCDxf::Options options;
    options.points = options.id = options.elevation = options.note = options.description = 1;
    options.contours = 1;
    const std::string text = Write(options);
    std::string layers;
    std::istringstream in(text);
    std::string code, value, previous;
    while (std::getline(in, code) && std::getline(in, value)) {
        // A name counts when the last group code 0 was LAYER. The table's own name is also LAYER,
        // but it follows TABLE and is passed over.
        if (code == " 2" && previous == "LAYER")
            layers += value + ",";
        if (code == " 0")
            previous = value;
    }
    // ROAD EDGE and V.TREES are in use yet not listed: a layer name with a blank or a dot gets no
    // entry in the table. WALLS is missing because it is unused.
    EXPECT_EQ(layers, "DEFAULT,PNT_ID,PNT_ELEV,PNT_NOTE,PNT_DESC,FENCES,CONTOUR,");
    // The 1 was set by hand with no style behind it, so it is taken back before the collection and
    // the code list are destroyed.
    for (FeatureControl* fc : {codes.FindCode(L"FENCE"), spaced, dotted, unused})
        fc->slot2 = 0;
}

// The label height goes into the header and every label as a number other
// programs can read; a layer left without a name keeps its default.
TEST_F(DxfWrite, HeightsAndLayerNamesTheDrawingCanHold)
{
    AddPoint(L"1", L"", 1000.0, 2000.0, 5.0);
    sources.points = &points;
    // The leading number is kept, and blanks around it or a unit after it are dropped. Text
    // without a number, zero and negative heights fall back to 0.2.
    const struct {
        const wchar_t* typed;
        const char* written;
    } cases[] = {
        {L"0.5", "0.5"}, {L" 0.25 ", "0.25"}, {L"0.5m", "0.5"}, {L"1.2 ft", "1.2"},
        {L"abc", "0.2"}, {L"-1", "0.2"},      {L"0", "0.2"},     {L"", "0.2"},
    };
    for (const auto& c : cases) {
        NDCDxf::Options options;
        options.points = options.id = 1;
        options.idLayer = L" ";
        options.textHeight = c.typed;
        const std::string text = Write(options);
        EXPECT_NE(text.find(std::string("$PDSIZE\n 40\n") + c.written + "\n"), std::string::npos) << text;
        // The blank before the number marks the height of a label; in the header the same value
        // stands without one, so the two searches can't match the same place.
        EXPECT_NE(text.find(std::string("\n 40\n ") + c.written + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(" 0\nLAYER\n 2\nPNT_ID\n"), std::string::npos) << text;
        EXPECT_NE(text.find(" 1\n1\n 8\nPNT_ID\n"), std::string::npos) << text;
    }
}

TEST_F(DxfWrite, AFileThatCannotBeMadeLeavesNothing)
{
    // The fixture's Write expects success, so the writer is called directly here.
    NDCDxf writer(nullptr);
    const fs::path file = dir / "missing" / "out.dxf";
    EXPECT_EQ(writer.Write(CString(file.wstring().c_str()), NDCDxf::Options{}, sources), 0);
    EXPECT_FALSE(fs::exists(file));
    // The writer must not create the parent directory on its own.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(DxfWrite, AnIndependentLibraryReadsTheDrawingAndFindsNoErrors)
{
    if (!kvtest::has_python_module("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed (scripts/install-deps.sh)";
    AddPoint(L"1", L"FENCE", 1000.0, 2000.0, 12.3456, L"Corner post");
    AddPoint(L"2", L"", 1010.5, 2003.25, 4.0);
    AddFigure(L"FENCE", {{0, 0, 1, SegmentPnt::kLine}, {10, 0, 2, SegmentPnt::kLine}});
    sources.points = &points;
    sources.figures = &figures;
    NDCDxf::Options options;
    options.points = options.lines = 1;
    options.id = options.description = options.elevation = options.note = 1;
    Write(options);
    // The script prints one line per entity, which the checks below look for. Points show four
    // decimals, so the full 12.3456 is seen there while the label reads 12.346.
    const char* script =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "auditor = doc.audit()\n"
        "print('errors', len(auditor.errors))\n"
        "msp = doc.modelspace()\n"
        "for e in msp:\n"
        "    t = e.dxftype()\n"
        "    if t == 'POINT':\n"
        "        print(t, e.dxf.layer, '%.4f %.4f %.4f' % tuple(e.dxf.location))\n"
        "    elif t == 'TEXT':\n"
        "        print(t, e.dxf.layer, e.dxf.text)\n"
        "    elif t == 'POLYLINE':\n"
        "        print(t, e.dxf.layer, len(list(e.vertices)), e.is_3d_polyline)\n";
    const std::string out = kvtest::python("ezdxf", script, kvtest::quoted((dir / "out.dxf").string()));
    EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("POINT FENCES 1000.0000 2000.0000 12.3456\n"), std::string::npos) << out;
    // The second point has no code and the entry for such points has an empty layer name, so it
    // lands on DEFAULT.
    EXPECT_NE(out.find("POINT DEFAULT 1010.5000 2003.2500 4.0000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TEXT PNT_ID 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TEXT PNT_DESC FENCE\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TEXT PNT_ELEV 12.346\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TEXT PNT_NOTE Corner post\n"), std::string::npos) << out;
    // Two vertices, read as a 3D polyline: the nodes have different elevations, 1 and 2.
    EXPECT_NE(out.find("POLYLINE FENCES 2 True\n"), std::string::npos) << out;
}
