// Every file the project writes carries what it holds: a project rebuilt
// from its raw-data log gives the point table back to the double, notes
// included; and four linework figures (a straight chain, a three-point arc
// of 25 m radius, a smooth curve begun with the spline command at its first
// point, a closed parcel) at grid coordinates of N -1.16 M m come back from
// the field book, DXF, the shapefile and LandXML with every node, each
// curve starting at its first point. The files are read by readers of
// their own (ezdxf, pyshp, xmllint with the published schema, Python's XML
// parser); a missing reader skips its case, by name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestMaterial.h"
#include "../core/ExchangeProject.h"
#include "Readers.h"
#include "app/figures/Figures.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCDxf.h"
#include "app/points/EdFcfDoc.h"
#include "app/points/FeatureDB.h"
#include "app/points/FieldBookExport.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/FeatureControl.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::quoted;
using kvtest::read_bytes;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

constexpr double kUnset = -99999999.0;
// The grid the figures lie on: a negative northing of a national grid.
constexpr double kN0 = -1160653.063244, kE0 = -742151.258731;
// The arc's centre and radius.
constexpr double kNc = kN0 + 100.0, kEc = kE0 + 100.0, kRadius = 25.0;

struct Keyed {
    const wchar_t* name;
    double n, e, z;
    const wchar_t* desc;
    const wchar_t* note;
};

// Points of the four figures, named by figure: L a chain, A an arc from
// north of its centre clockwise to east of it, S a smooth curve, P a parcel.
const Keyed kFigurePoints[] = {
    {L"L1", kN0, kE0, 241.0871, L"FENCE", L""},
    {L"L2", kN0 + 10.0, kE0 + 0.5, 241.5, L"FENCE", L""},
    {L"L3", kN0 + 20.25, kE0 - 3.125, kUnset, L"FENCE", L""},
    {L"A1", kNc + kRadius, kEc, 240.0, L"KERB", L""},
    {L"A2", kNc + kRadius * std::sqrt(0.5), kEc + kRadius * std::sqrt(0.5), 240.25, L"KERB", L""},
    {L"A3", kNc, kEc + kRadius, 240.5, L"KERB", L""},
    {L"S1", kN0 + 200.0, kE0, 239.0, L"CL", L""},
    {L"S2", kN0 + 210.0, kE0 + 6.0, 239.1, L"CL", L""},
    {L"S3", kN0 + 220.0, kE0 + 4.0, 239.2, L"CL", L""},
    {L"S4", kN0 + 230.0, kE0 + 11.0, 239.3, L"CL", L""},
    {L"P1", kN0 - 50.0, kE0 - 50.0, 238.0, L"LOT", L""},
    {L"P2", kN0 - 50.0, kE0 - 20.0, 238.0, L"LOT", L""},
    {L"P3", kN0 - 80.0, kE0 - 20.0, 238.0, L"LOT", L""},
    {L"P4", kN0 - 80.0, kE0 - 50.0, 238.0, L"LOT", L""},
};

constexpr int kCommandLine = 2332, kCommandSpline = 2333, kCommandArcPoint = 2334;

struct WholeFiles : ::testing::Test {
    ExchangeProject project;
    CString closing;

    void SetUp() override { ASSERT_TRUE(project.opened); }

    CFigures& figures() { return *project.app().GetFigures(); }
    FeatureControl* code(const wchar_t* text)
    {
        CEdFcfDoc* codes = project.app().GetFeatureCodeDoc();
        FeatureControl* found = codes->FindCode(text);
        return found ? found : codes->AddCode(text);
    }
    FigInfo* add(FigInfo* figure, const wchar_t* name, int command, const wchar_t* codeText)
    {
        Pnt p;
        EXPECT_EQ(project.store()->ReadPoint(&p, name), 1) << CString(name).ToUtf8();
        return figures().AddPoint(&p, command, code(codeText), figure, 0, 0);
    }
    // The four figures, as the line commands make them.
    void makeFigures()
    {
        // The codes first: adding one may move the list's entries.
        for (const wchar_t* c : {L"FENCE", L"KERB", L"CL", L"LOT"})
            code(c);
        for (const Keyed& k : kFigurePoints)
            ASSERT_EQ(project.store_point(k.name, k.n, k.e, k.z, k.desc, k.note), 1) << CString(k.name).ToUtf8();
        add(add(add(nullptr, L"L1", kCommandLine, L"FENCE"), L"L2", kCommandLine, L"FENCE"), L"L3", kCommandLine,
            L"FENCE");
        add(add(add(nullptr, L"A1", kCommandLine, L"KERB"), L"A2", kCommandArcPoint, L"KERB"), L"A3", kCommandLine,
            L"KERB");
        FigInfo* s = add(nullptr, L"S1", kCommandSpline, L"CL");
        for (const wchar_t* name : {L"S2", L"S3", L"S4"})
            s = add(s, name, kCommandSpline, L"CL");
        FigInfo* p = add(nullptr, L"P1", kCommandLine, L"LOT");
        for (const wchar_t* name : {L"P2", L"P3", L"P4"})
            p = add(p, name, kCommandLine, L"LOT");
        figures().CloseFigure(p);
        ASSERT_EQ(s->first->type, SegmentPnt::kSpline);

    }
    // Every figure's node names, in order, by its code.
    std::map<std::string, std::vector<std::string>> nodes()
    {
        std::map<std::string, std::vector<std::string>> out;
        for (const FigInfo* f = figures().GetFirstFigure(); f; f = f->next)
            for (const SegmentPnt* n = f->first; n; n = n->next)
                out[f->fc->code.ToUtf8()].push_back(n->pnt.GetIdTxt().ToUtf8());
        return out;
    }
    const Keyed& keyed(const std::string& name)
    {
        for (const Keyed& k : kFigurePoints)
            if (CString(k.name).ToUtf8() == name)
                return k;
        ADD_FAILURE() << name;
        return kFigurePoints[0];
    }
};

// The vertices of each polyline a reader prints as "code n e" lines after a
// "line code" line, against the figures: the first vertex is the first
// node, every node is a vertex, in order, and the arc's and the smooth
// curve's vertices between their nodes lie on the arc and run beyond the
// chords.
void ExpectPolylines(WholeFiles& t, const std::string& printed)
{
    std::map<std::string, std::vector<std::pair<double, double>>> lines;
    std::istringstream in(printed);
    std::string current;
    for (std::string word; in >> word;) {
        if (word == "line") {
            in >> current;
            lines[current];
            continue;
        }
        double e = 0;
        in >> e;
        lines[current].emplace_back(std::strtod(word.c_str(), nullptr), e);
    }
    const auto figures = t.nodes();
    ASSERT_EQ(lines.size(), figures.size()) << printed;
    for (const auto& [code, names] : figures) {
        SCOPED_TRACE(code);
        const auto& v = lines[code];
        ASSERT_FALSE(v.empty()) << printed;
        const Keyed& first = t.keyed(names.front());
        EXPECT_NEAR(v.front().first, first.n, 1e-6);
        EXPECT_NEAR(v.front().second, first.e, 1e-6);
        const Keyed& last = t.keyed(names.back());
        EXPECT_NEAR(v.back().first, last.n, 1e-6);
        EXPECT_NEAR(v.back().second, last.e, 1e-6);
        size_t at = 0;
        for (const std::string& name : names) {
            // The arc's middle node lies on the arc, between two of the
            // file's chords of six degrees.
            if (name == "A2" && code == "KERB" && v.size() < 90)
                continue;
            const Keyed& k = t.keyed(name);
            while (at < v.size() && std::hypot(v[at].first - k.n, v[at].second - k.e) > 1e-6)
                ++at;
            EXPECT_LT(at, v.size()) << name << " is no vertex after the ones before it";
        }
        if (code == "KERB") {
            EXPECT_GT(v.size(), 3u);
            for (const auto& [n, e] : v)
                EXPECT_NEAR(std::hypot(n - kNc, e - kEc), kRadius, 1e-6);
        }
        if (code == "CL")
            EXPECT_GT(v.size(), names.size());
        if (code == "FENCE" || code == "LOT")
            EXPECT_EQ(v.size(), names.size());
    }
}

}  // namespace

// Points keyed with every kind of text a surveyor types are stored and
// changed (a note set, changed, then cleared); the log read into an empty
// table gives back each point's name, coordinates, code and note exactly.
// Other readers of the log see the notes as note lines.
TEST_F(WholeFiles, ARebuildFromTheRawLogGivesBackThePointTableNotesIncluded)
{
    const Keyed points[] = {
        {L"1", kN0, kE0, 241.0871, L"\u0160\u00e1rka \u017elut\u00e1, plot", L"Gr\u00fc\u00dfe: 12 m \"alt\""},
        {L"2", 16500000.123456789, 2100000.0625, kUnset, L"MH 7 invert: 212.31", L""},
        {L"A-17", kN0 + 0.1, kE0 - 0.1, 0.0, L"Ref", L"12 m, north: M\u00fcller \"B\""},
        {L"X9", 5029420.3048006096, -0.00005, -12.5, L"", L"only a note"},
    };
    for (const Keyed& k : points)
        ASSERT_EQ(project.store_point(k.name, k.n, k.e, k.z, k.desc, k.note), 1) << CString(k.name).ToUtf8();
    // A note changed with nothing else; one set and then cleared.
    ASSERT_EQ(project.store_point(L"X9", 5029420.3048006096, -0.00005, -12.5, L"", L"changed note"), 1);
    ASSERT_EQ(project.store_point(L"C1", 1.0, 2.0, 3.0, L"CODE", L"to be cleared"), 1);
    ASSERT_EQ(project.store_point(L"C1", 1.0, 2.0, 3.0, L"CODE", L""), 1);

    struct Row {
        double n, e, z;
        CString code, note;
    };
    std::map<std::wstring, Row> before;
    for (const wchar_t* name : {L"1", L"2", L"A-17", L"X9", L"C1"}) {
        CgPointKV* p = project.store()->FindPoint(name);
        ASSERT_NE(p, nullptr);
        before[name] = {p->getNorthing(), p->getEasting(), p->getElevation(), p->getCode(), p->getNote()};
    }
    ASSERT_EQ(before[L"X9"].note, CString(L"changed note"));
    ASSERT_EQ(before[L"C1"].note, CString());
    ASSERT_EQ(project.store()->GetPointCount(), 5);

    const fs::path log = project.dir / "Site.raw";
    const std::string text = read_bytes(log);
    EXPECT_NE(text.find("--point_note,PNA-17,NT12 m, north: M\xfcller \"B\"\n"), std::string::npos) << text;
    // The log's store records, as a reader that knows only them sees them.
    const auto logged = kvtest::points_in_log(text);
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged.at("1").n, kN0);
    EXPECT_EQ(logged.at("2").n, 16500000.123456789);

    // A project whose table is lost: its log alone, opened. The program
    // offers the points back, saying that notes come with them.
    const fs::path again = project.data / "Again";
    fs::create_directories(again);
    kvtest::write_bytes(again / "Again.ini", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Again.raw\nRAWEncrypt=3\n");
    fs::copy_file(log, again / "Again.raw");
    CString offer;
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    project.session().on<CPrompt>([&offer](WindowDriver& p) {
        offer = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    ASSERT_NE(project.app().OpenDocumentFile(W(again)), nullptr);
    project.session().pump();
    CString asked;
    asked.Format(CLoadStr(37148), 5);
    EXPECT_EQ(offer.ToUtf8(), asked.ToUtf8());
    EXPECT_GE(asked.Find(L"note"), 0) << asked.ToUtf8();
    CSvPnts* rebuilt = project.store();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetPointCount(), 5);
    for (const auto& [name, row] : before) {
        SCOPED_TRACE(CString(name.c_str()).ToUtf8());
        CgPointKV* p = rebuilt->FindPoint(name.c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getNorthing(), row.n);
        EXPECT_EQ(p->getEasting(), row.e);
        EXPECT_EQ(p->getElevation(), row.z);
        EXPECT_EQ(p->getCode().ToUtf8(), row.code.ToUtf8());
        EXPECT_EQ(p->getNote().ToUtf8(), row.note.ToUtf8());
    }
}

TEST_F(WholeFiles, TheFieldBookWritesEveryNodeWithItsCurveMarks)
{
    ASSERT_NO_FATAL_FAILURE(makeFigures());
    const fs::path book = project.dir / "Site.fbk";
    ASSERT_EQ(ExportFieldBook(W(book), L"Site"), 1);
    const std::string text = read_bytes(book);
    // Each figure's lines between its BEG and END.
    std::map<std::string, std::string> figureLines;
    std::istringstream in(text);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("BEG ", 0) == 0) {
            current = line.substr(4);
            continue;
        }
        if (line.rfind("END ", 0) == 0) {
            EXPECT_EQ(line.substr(4), current);
            current.clear();
            continue;
        }
        if (!current.empty())
            figureLines[current] += line + "\n";
    }
    EXPECT_EQ(figureLines["FENCE1"], "PT L1\nPT L2\nPT L2\nPT L3\n");
    EXPECT_EQ(figureLines["KERB2"], "C3\nPT A1\nPT A2\nPT A3\n");
    EXPECT_EQ(figureLines["CL3"], "MCS\nPT S1\nPT S2\nPT S3\nPT S4\nMCE\n");
    EXPECT_EQ(figureLines["LOT4"], "PT P1\nPT P2\nPT P2\nPT P3\nPT P3\nPT P4\nPT P4\nPT P1\n");
    // Each point line to the micrometre, the texts in quotes.
    char line[200];
    std::snprintf(line, sizeof line, "NE SS L1 %.6f %.6f %.6f \"FENCE\"\n", kN0, kE0, 241.0871);
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

TEST_F(WholeFiles, DxfPolylinesHoldEveryNodeFromTheFirst)
{
    if (!kvtest::has_python_module("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed (scripts/install-deps.sh)";
    ASSERT_NO_FATAL_FAILURE(makeFigures());
    NDCDxf::Sources sources;
    sources.points = TheLXDoc().GetActivePoints();
    sources.figures = &figures();
    sources.codes = project.app().GetFeatureCodeDoc();
    sources.splineResolution = project.app().GetViewRes();
    NDCDxf::Options options;
    options.lines = 1;
    NDCDxf writer(nullptr);
    const fs::path file = project.dir / "Site.dxf";
    ASSERT_EQ(writer.Write(W(file), options, sources), 1);
    // The layer of each polyline is its code's, or DEFAULT: the vertices'
    // own layer is the code's layer too, so the code is read from the
    // first vertex's layer when the code has one, else kept in order.
    const char* script =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "assert len(doc.audit().errors) == 0\n"
        "codes = iter(sys.argv[2:])\n"
        "for e in doc.modelspace().query('POLYLINE'):\n"
        "    print('line', next(codes))\n"
        "    for v in e.vertices:\n"
        "        print('%.9f %.9f' % (v.dxf.location[1], v.dxf.location[0]))\n";
    // The writer walks the figures in list order, as this does.
    std::string codes;
    for (const FigInfo* f = figures().GetFirstFigure(); f; f = f->next)
        codes += " " + f->fc->code.ToUtf8();
    const std::string out = kvtest::python("ezdxf", script, quoted(file.string()) + codes);
    ExpectPolylines(*this, out);
}

TEST_F(WholeFiles, ShapefilePolylinesHoldEveryNodeAndDensifyTheirCurves)
{
    if (!kvtest::has_python_module("shapefile"))
        GTEST_SKIP() << "python3-pyshp is not installed";
    ASSERT_NO_FATAL_FAILURE(makeFigures());
    project.session().on<CPrompt>([this](WindowDriver& p) {
        closing = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    CFeatureDB none;
    none.ExportShapefiles(W(project.data / "Site.shp"));
    const char* script =
        "import sys, shapefile\n"
        "r = shapefile.Reader(sys.argv[1])\n"
        "for s, rec in zip(r.shapes(), r.records()):\n"
        "    print('line', rec[0])\n"
        "    for x, y in s.points:\n"
        "        print('%.9f %.9f' % (y, x))\n";
    const std::string out =
        kvtest::python("shapefile", script, quoted((project.data / "Site_PolyLine").string()));
    ExpectPolylines(*this, out);
}

// The job file keeps each figure's chain of names (none ending in a blank)
// and adds its geometry as a plan feature: lines, the arc as a Curve of
// its radius turning clockwise, the smooth curve as an irregular line from
// its first node; the file is valid against the published schema.
TEST_F(WholeFiles, LandXmlPlanFeaturesCarryTheFiguresGeometry)
{
    ASSERT_NO_FATAL_FAILURE(makeFigures());
    const fs::path file = project.dir / "Whole.xml";
    ASSERT_EQ(TheLXDoc().ExportLandXML(W(file), 1, 1, 1, 0, 1, 1), 1);
    const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
    const char* script =
        "import sys, math, xml.etree.ElementTree as ET\n"
        "ns = {'x': 'http://www.landxml.org/schema/LandXML-1.2'}\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "for c in root.iter('{%s}Chain' % ns['x']):\n"
        "    print('chain', repr(c.get('name')), c.text)\n"
        "for f in root.iter('{%s}PlanFeature' % ns['x']):\n"
        "    print('feature', f.get('name'))\n"
        "    for g in f.find('x:CoordGeom', ns):\n"
        "        tag = g.tag.split('}')[1]\n"
        "        start = g.find('x:Start', ns)\n"
        "        end = g.find('x:End', ns)\n"
        "        line = '%s %s %s' % (tag, start.get('pntRef'), end.get('pntRef'))\n"
        "        if tag == 'Curve':\n"
        "            c = [float(v) for v in g.find('x:Center', ns).text.split()]\n"
        "            s = [float(v) for v in start.text.split()]\n"
        "            line += ' %s %.6f %.6f' % (g.get('rot'), float(g.get('radius')), math.hypot(s[0] - c[0], s[1] - c[1]))\n"
        "        if tag == 'IrregularLine':\n"
        "            v = [float(t) for t in g.find('x:PntList3D', ns).text.split()]\n"
        "            s = [float(t) for t in start.text.split()]\n"
        "            line += ' %d %d' % (len(v) // 3, abs(v[0] - s[0]) < 1e-6 and abs(v[1] - s[1]) < 1e-6)\n"
        "        print(line)\n";
    const std::string out = kvtest::python("xml.etree.ElementTree", script, quoted(file.string()));
    for (const char* expected :
         {"chain 'FENCE1' L1 L2 L3\n", "chain 'KERB1' A1 A2 A3\n", "chain 'CL1' S1 S2 S3 S4\n",
          "chain 'LOT1' P1 P2 P3 P4 P1\n", "feature FENCE1\nLine L1 L2\nLine L2 L3\n",
          "feature KERB1\nCurve A1 A3 cw 25.000000 25.000000\n", "feature CL1\nIrregularLine S1 S4 ",
          "feature LOT1\nLine P1 P2\nLine P2 P3\nLine P3 P4\nLine P4 P1\n"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << " in\n" << out;
    // The smooth curve: more points than nodes, the first its first node.
    const size_t curve = out.find("IrregularLine S1 S4 ");
    ASSERT_NE(curve, std::string::npos) << out;
    int count = 0, starts = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + curve + 20, "%d %d", &count, &starts), 2) << out;
    EXPECT_GT(count, 4);
    EXPECT_EQ(starts, 1);
    if (!kvtest::has_program("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    KV_SKIP_WITHOUT_MATERIAL(schema);
    const std::string valid =
        kvtest::shell("xmllint --noout --schema " + quoted(schema.string()) + " " + quoted(file.string()) + " 2>&1");
    EXPECT_NE(valid.find("validates"), std::string::npos) << valid;
}

// A project name wider than the 16 characters of the QVR33 job record: the
// record holds its first 16, in their columns, and the run tells the whole
// name with what the record holds.
TEST(WholeQvr33, AProjectNameTheJobRecordCannotHoldIsTold)
{
    ExchangeProject project("Baustelle Muellerstr 12");
    ASSERT_TRUE(project.opened);
    ASSERT_EQ(project.store_point(L"1", 5000.0, 1000.0, 10.0, L"CP"), 1);
    // The export command: the file chosen, where it went said, and the
    // name told.
    project.session().on<CFileBrowseKV>([](WindowDriver& b) {
        b.type(IDC_FB_NAME, L"Job.qvr");
        b.click(IDOK);
    });
    project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    CString told;
    project.session().on<CPrompt>([&told](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    project.app().ExportQVR33();
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    CString expected;
    expected.Format(CLoadStr(38192), L"Baustelle Muellerstr 12", L"Baustelle Muelle");
    EXPECT_EQ(told.ToUtf8(), expected.ToUtf8());
    const std::string text = read_bytes(project.dir / "Job.qvr");
    EXPECT_NE(text.find("10NMBaustelle Muelle021111"), std::string::npos) << text;
}
