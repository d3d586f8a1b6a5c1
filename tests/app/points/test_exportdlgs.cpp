// The DXF export dialog and writer, the ASCII export dialog's format list,
// the shapefile export, and the results viewer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "Readers.h"
#include "app/figures/Figures.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutFormatDlg.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/AsciiOutSpecDlg.h"
#include "app/points/DlgExportDXF.h"
#include "app/points/DlgResults.h"
#include "app/points/EdFcfDoc.h"
#include "app/points/FeatureDB.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;
using kvtest::write_bytes;
namespace fs = std::filesystem;

namespace {

struct ExportDialogs : ::testing::Test {
    ExchangeProject project;
    void SetUp() override { ASSERT_TRUE(project.opened); }
    // Adds a figure through the given points (stored beforehand).
    void figure(std::initializer_list<const wchar_t*> names)
    {
        FigInfo* fig = nullptr;
        for (const wchar_t* name : names) {
            Pnt p;
            project.store()->ReadPoint(&p, name);
            fig = project.app().GetFigures()->AddPoint(&p, 2332, nullptr, fig, 0, 0);
        }
    }
};

}  // namespace

TEST_F(ExportDialogs, DxfLabelControlsFollowTheirChecks)
{
    using D = CDlgExportDXF;
    project.session().on<CDlgExportDXF>([this](WindowDriver& d) {
        // Defaults: points on, no labels.
        EXPECT_TRUE(d.is_checked(D::IDC_DX_POINTS));
        EXPECT_EQ(d.text(D::IDC_DX_ID_LAYER), L"PNT_ID");
        EXPECT_TRUE(d.is_enabled(D::IDC_DX_DESC));
        EXPECT_FALSE(d.is_enabled(D::IDC_DX_DESC_LAYER));
        EXPECT_FALSE(d.is_enabled(D::IDC_DX_TEXT_HEIGHT));
        d.click(D::IDC_DX_DESC);
        EXPECT_TRUE(d.is_enabled(D::IDC_DX_DESC_LAYER));
        EXPECT_TRUE(d.is_enabled(D::IDC_DX_TEXT_HEIGHT));
        EXPECT_TRUE(d.is_enabled(D::IDC_DX_TEXT_HEIGHT_LABEL));
        EXPECT_FALSE(d.is_enabled(D::IDC_DX_ID_LAYER));
        d.click(D::IDC_DX_DESC);
        EXPECT_FALSE(d.is_enabled(D::IDC_DX_TEXT_HEIGHT));
        d.click(D::IDC_DX_ID);
        d.click(D::IDC_DX_POINTS);
        for (int id : {D::IDC_DX_ID, D::IDC_DX_DESC, D::IDC_DX_NOTE, D::IDC_DX_ELEV, D::IDC_DX_ID_LAYER,
                       D::IDC_DX_DESC_LAYER, D::IDC_DX_NOTE_LAYER, D::IDC_DX_ELEV_LAYER, D::IDC_DX_TEXT_HEIGHT,
                       D::IDC_DX_TEXT_HEIGHT_LABEL})
            EXPECT_FALSE(d.is_enabled(id)) << id;
        EXPECT_TRUE(d.is_enabled(D::IDC_DX_LINES));
        EXPECT_TRUE(d.is_enabled(D::IDC_DX_CONTOURS));
        // The file is proposed under the project's name, ready to save;
        // cancelling the file question keeps the dialog and the options.
        project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
            EXPECT_EQ(b.text(IDC_FB_NAME), CString::FromUtf8(project.dir.filename().string() + ".dxf"));
            EXPECT_TRUE(b.is_enabled(IDOK));
            b.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    project.app().ExportDXF();
    DXFExportSettings kept;
    project.app().GetDXFExportSettings(kept);
    EXPECT_EQ(kept.points, 1);
    EXPECT_EQ(kept.id, 0);
}

TEST_F(ExportDialogs, DxfExportWritesTheDrawingAndKeepsTheOptions)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"EP"), 1);
    ASSERT_EQ(project.store_point(L"2", 5010, 1000, 11, L"EP"), 1);
    figure({L"1", L"2"});
    using D = CDlgExportDXF;
    CString shown;
    project.session().on<CDlgExportDXF>([&](WindowDriver& d) {
        d.click(D::IDC_DX_DESC);
        d.type(D::IDC_DX_DESC_LAYER, L"CODES");
        // A height that does not read whole is refused in its field, and
        // nothing is written: "0,25" is no 0 drawn as 0.2; nor is one no
        // drawing can show or hold (1e-7, 5000).
        for (const wchar_t* typed : {L"0,25", L"0.5m", L"0", L"abc", L"1e-7", L"0.0009", L"5000"})
            kvtest::ExpectRefusedEveryWay(project.session(), d, D::IDC_DX_TEXT_HEIGHT, typed, D::IDC_DX_DESC_LAYER,
                                          IDOK, [&] { EXPECT_FALSE(std::filesystem::exists(project.dir / "plan.dxf")); });
        d.type(D::IDC_DX_TEXT_HEIGHT, L"0.5");
        project.session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.type(IDC_FB_NAME, L"plan");
            b.click(IDOK);
        });
        project.session().on<CPrompt>([&](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ExportDXF();
    EXPECT_NE(shown.Find(L"plan.dxf"), -1);
    const std::string dxf = read_bytes(project.dir / "plan.dxf");
    EXPECT_EQ(dxf.rfind(" 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n0.5\n", 0), 0u) << dxf;
    // No code list: the points and the figure lie on the default layer.
    EXPECT_NE(dxf.find(" 0\nPOINT\n 8\nDEFAULT\n 10\n1000.000000\n 20\n5000.000000\n 30\n10.000000\n"),
              std::string::npos)
        << dxf;
    EXPECT_NE(dxf.find(" 0\nTEXT\n 1\nEP\n 8\nCODES\n 10\n1000.125000\n 20\n5000.000000\n 30\n10.000000\n 40\n 0.5\n"),
              std::string::npos)
        << dxf;
    EXPECT_NE(dxf.find(" 0\nPOLYLINE\n 8\nDEFAULT\n"), std::string::npos);
    EXPECT_NE(dxf.find(" 0\nLAYER\n 2\nCODES\n"), std::string::npos);
    EXPECT_EQ(dxf.find("PNT_ID"), std::string::npos);
    EXPECT_TRUE(dxf.ends_with(" 0\nENDSEC\n 0\nEOF"));
    DXFExportSettings o;
    project.app().GetDXFExportSettings(o);
    EXPECT_EQ(o.desc, 1);
    EXPECT_EQ(o.descLayer, L"CODES");
    EXPECT_DOUBLE_EQ(o.textHeight, 0.5);
    EXPECT_NE(project.folder.ini_text().find("DXFExportDescLayer=CODES"), std::string::npos)
        << project.folder.ini_text();
}

// The export as the surveyor runs it, read back by an independent library:
// layers and colours from the feature codes, the label layers, the linework
// and the contours of a shown surface, each declared in the layer table.
TEST_F(ExportDialogs, DxfDrawingReadByAnIndependentReader)
{
    if (!kvtest::has_python_module("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // Codes: EP on layer EDGES (point colour 3, line colour 5), TREE on
    // layer VEG; columns 12, 14 and 22 of the code list.
    auto code = [](const char* name, const char* layer, const char* line, const char* point) {
        std::string row = name;
        for (int c = 1; c <= 22; ++c)
            row += std::string(",") + (c == 12 ? layer : c == 14 ? line : c == 22 ? point : "");
        return row + "\n";
    };
    write_bytes(project.dir / "Site_automap.csv",
                "header\n" + code("EP", "EDGES", "5", "3") + code("TREE", "VEG", "2", "1"));
    CEdFcfDoc* codes = project.app().GetFeatureCodeDoc();
    ASSERT_NE(codes, nullptr);
    ASSERT_EQ(codes->Load(W(project.dir / "Site_automap.csv")), 1);
    // A tilted plane z = E / 10 over 100 x 100: contours at every metre
    // (the surface library's interval is the program's, put back after).
    struct KeepInterval {
        double interval = dmGetContourInterval();
        ~KeepInterval() { dmSetContourInterval(interval); }
    } keep;
    dmSetContourInterval(1.0);
    int id = 1;
    for (double n : {5000.0, 5050.0, 5100.0})
        for (double e : {1000.0, 1050.0, 1100.0})
            ASSERT_EQ(project.store_point(std::to_wstring(id++).c_str(), n, e, (e - 1000.0) / 10.0,
                                          e == 1000.0 ? L"EP" : L"", n == 5000.0 && e == 1000.0 ? L"kerb" : L""),
                      1);
    SurfacesCollectionKV& sets = TheLXDoc().surfaces();
    auto* set = new SurfacesKV(&sets);
    set->setName(L"Project");
    sets.SetAt(L"Project", set);
    set->CreateNDCSegment(L"Project");
    auto* surface = new SurfaceKV(set);
    surface->setName(L"Ground");
    surface->setSourceType(kSurfaceFromPoints);
    surface->CreateNDCSegment(L"Ground");
    set->surfaces().SetAt(L"Ground", surface);
    surface->setLinesVisible();
    ASSERT_EQ(surface->RefreshTin(1, nullptr), 1);
    // Linework along the EP points.
    FigInfo* fig = nullptr;
    for (const wchar_t* name : {L"1", L"4", L"7"}) {
        Pnt p;
        project.store()->ReadPoint(&p, name);
        fig = project.app().GetFigures()->AddPoint(&p, 2332, codes->FindCode(L"EP"), fig, 0, 0);
    }

    using D = CDlgExportDXF;
    auto exportAs = [&](const wchar_t* name, bool contours) {
        project.session().on<CDlgExportDXF>([&](WindowDriver& d) {
            // The options of the last export come back: set, not toggled.
            for (const auto& [check, on] : {std::pair{D::IDC_DX_ID, true}, {D::IDC_DX_NOTE, true},
                                            {D::IDC_DX_CONTOURS, contours}})
                if (d.is_checked(check) != on)
                    d.click(check);
            d.type(D::IDC_DX_NOTE_LAYER, L"NOTES");
            project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
                b.type(IDC_FB_NAME, name);
                b.click(IDOK);
            });
            project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
            d.click(IDOK);
        });
        project.app().ExportDXF();
    };
    exportAs(L"plan", true);
    const char* script = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print('errors', len(doc.audit().errors))
print('layers', ' '.join(sorted(l.dxf.name for l in doc.layers if l.dxf.name not in ('0', 'Defpoints'))))
levels = set()
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'POINT':
        print(t, e.dxf.layer, e.dxf.color, '%.1f %.1f %.1f' % tuple(e.dxf.location))
    elif t == 'TEXT' and e.dxf.text in ('1', 'kerb'):
        print(t, e.dxf.layer, e.dxf.text, e.dxf.height)
    elif t == 'POLYLINE' and e.dxf.layer == 'CONTOUR':
        v = [tuple(x.dxf.location) for x in e.vertices]
        assert all(abs(p[2] - v[0][2]) < 1e-6 and abs(p[0] - 1000 - 10 * p[2]) < 1e-3 for p in v), v
        levels.add(round(v[0][2], 3))
    elif t == 'POLYLINE':
        v = [tuple(x.dxf.location) for x in e.vertices]
        print(t, e.dxf.layer, e.dxf.color, len(v), '%.1f %.1f' % v[0][:2], '%.1f %.1f' % v[-1][:2])
print('contours', sorted(levels))
)";
    const fs::path plan = project.dir / "plan.dxf";
    const std::string read = kvtest::python("ezdxf", script, kvtest::quoted(plan.string()));
    EXPECT_NE(read.find("errors 0\n"), std::string::npos) << read;
    // The code list's layers in use, the label layers and the contours.
    EXPECT_NE(read.find("layers CONTOUR DEFAULT EDGES NOTES PNT_ID VEG\n"), std::string::npos) << read;
    EXPECT_NE(read.find("POINT EDGES 3 1000.0 5000.0 0.0\n"), std::string::npos) << read;
    EXPECT_NE(read.find("TEXT PNT_ID 1 0.2\n"), std::string::npos) << read;
    EXPECT_NE(read.find("TEXT NOTES kerb 0.2\n"), std::string::npos) << read;
    EXPECT_NE(read.find("POINT DEFAULT 0 1050.0 5000.0 5.0\n"), std::string::npos) << read;
    EXPECT_NE(read.find("POLYLINE EDGES 5 3 1000.0 5000.0 1000.0 5100.0\n"), std::string::npos) << read;
    EXPECT_NE(read.find("contours [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0]\n"), std::string::npos) << read;

    // Contours left out: no contour layer and no contour lines.
    exportAs(L"nocontours", false);
    const std::string without = read_bytes(project.dir / "nocontours.dxf");
    ASSERT_FALSE(without.empty());
    EXPECT_EQ(without.find("CONTOUR"), std::string::npos);
}

TEST_F(ExportDialogs, AsciiFormatsAreMadeEditedAndDeletedInTheExportDialog)
{
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    using S = CAsciiOutSpecDlg;
    project.session().on<CAsciiOutSpecDlg>([&](WindowDriver& d) {
        // Built-ins can be neither edited nor deleted.
        d.choose(S::IDC_AO_FORMAT, formats.GetAt(0)->GetName());
        EXPECT_FALSE(d.is_enabled(S::IDC_AO_EDIT));
        EXPECT_FALSE(d.is_enabled(S::IDC_AO_DELETE));
        // A new name equal to a built-in one in other letters is refused.
        project.session().on<CAsciiOutFormatDlg>([&](WindowDriver& f) {
            f.type(CAsciiOutFormatDlg::IDC_AOF_NAME, formats.GetAt(0)->GetName().MakeUpper());
            project.session().on<CPrompt>([](WindowDriver& p) {
                EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CLoadStr(16293));
                p.click(IDCANCEL);
            });
            f.click(IDOK);
            EXPECT_TRUE(f.exists());
            f.type(CAsciiOutFormatDlg::IDC_AOF_NAME, L"Mine");
            f.click(IDOK);
        });
        d.click(S::IDC_AO_NEW);
        EXPECT_EQ(d.selected_text(S::IDC_AO_FORMAT), L"Mine");
        EXPECT_TRUE(d.is_enabled(S::IDC_AO_EDIT));
        d.click(S::IDC_AO_DELETE);
        EXPECT_EQ(d.selected_text(S::IDC_AO_FORMAT), formats.GetAt(0)->GetName());
        d.click(IDOK);
    });
    CAsciiOutSpecDlg dialog;
    dialog.LoadFromSpec(&spec, &formats);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(formats.GetCount(), 2);
    CString error;
    EXPECT_EQ(dialog.StoreToSpec(&spec, &error), 1) << error.ToUtf8();
    EXPECT_EQ(spec.GetOutputFormat(), formats.GetAt(0)->GetName());
}

TEST_F(ExportDialogs, FormatGridRowsChooseTheColumns)
{
    CAsciiOutFormatCollection formats;
    auto* format = new CAsciiOutFormat;
    project.session().on<CAsciiOutFormatDlg>([&](WindowDriver& d) {
        auto* grid = dynamic_cast<CGridCtrl*>(CWnd::FromHandle(d.item(CAsciiOutFormatDlg::IDC_AOF_GRID)));
        ASSERT_NE(grid, nullptr);
        d.type(CAsciiOutFormatDlg::IDC_AOF_NAME, L"Pts");
        ASSERT_EQ(grid->GetRowCount(), 1);
        kv::kits::test::choose_combo_cell(project.session(), *grid, 0, 1, CLoadStr(16001));
        ASSERT_EQ(grid->GetRowCount(), 2);
        kv::kits::test::choose_combo_cell(project.session(), *grid, 1, 1, CLoadStr(16002));
        EXPECT_EQ(grid->GetItemText(1, 1), CLoadStr(16002));
        // The empty choice in a row that is not the last leaves a blank column.
        kv::kits::test::choose_combo_cell(project.session(), *grid, 0, 1, CString());
        EXPECT_EQ(grid->GetRowCount(), 3);
        d.click(IDOK);
    });
    CAsciiOutFormatDlg dialog;
    dialog.Init(1, format, &formats);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.ApplyToFormat(format), 1);
    EXPECT_EQ(formats.FindByName(L"pts"), format);
    EXPECT_EQ(format->GetFields(), (std::vector<int>{0, 2}));
}

TEST(AsciiFormatGrid, ChoicesEditTheFieldList)
{
    const struct {
        std::vector<int> before;
        int row, type;
        std::vector<int> after;
    } cases[] = {
        {{1, 2, 3}, 1, 0, {1, 0, 3}},  // a blank column in the middle stays
        {{1, 2, 3}, 2, 0, {1, 2}},     // the empty choice on the last field removes it
        {{1, 2}, 2, 5, {1, 2, 5}},     // the extra row appends
        {{}, 0, 4, {4}},
    };
    for (const auto& c : cases) {
        std::vector<int> fields = c.before;
        CAsciiOutFormatDlg::ApplyChoice(fields, c.row, c.type);
        EXPECT_EQ(fields, c.after);
    }
}

TEST_F(ExportDialogs, ShapefilesOfPointsAndFigures)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"EP"), 1);
    ASSERT_EQ(project.store_point(L"2", 5010, 1020, 11, L"EP"), 1);
    figure({L"1", L"2"});
    CString shown;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        shown = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    // The proposed name is taken as it stands: the files go beside the
    // project's, under a name of their own.
    project.session().on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDOK); });
    // The project has no attribute definitions: a temporary set exports.
    project.app().ExportShapefile();
    CString closing;
    closing.Format(CLoadStr(21899), L"CgPoints, Figures", CLoadStr(21934).GetString());
    EXPECT_EQ(shown, closing + L"\r\n" + CLoadStr(21900));
    const std::string shp = read_bytes(project.dir / "Site_GIS.shp");
    const std::string shx = read_bytes(project.dir / "Site_GIS.shx");
    ASSERT_EQ(shp.size(), 100u + 2 * (8 + 36));
    ASSERT_EQ(shx.size(), 100u + 2 * 8);
    EXPECT_EQ(static_cast<unsigned char>(shp[3]), 0x0A);  // 9994 big-endian
    EXPECT_EQ(shp[32], 11);
    EXPECT_EQ((static_cast<unsigned char>(shp[26]) << 8) | static_cast<unsigned char>(shp[27]), 94);
    double x = 0;
    std::memcpy(&x, shp.data() + 100 + 8 + 4, 8);
    EXPECT_DOUBLE_EQ(x, 1000.0);
    const std::string lines = read_bytes(project.dir / "Site_GIS_PolyLine.shp");
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[32], 13);
    const std::string table = read_bytes(project.dir / "Site_GIS_PolyLine.dbf");
    EXPECT_EQ(table[4], 1);  // one figure
    EXPECT_NE(table.find("NAME"), std::string::npos);
    // Nothing lands among the projects.
    for (const auto& entry : fs::directory_iterator(project.data))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST(ResultsViewer, LongTextShowsItsEndAfterTheMarker)
{
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run(folder);
    // The start-up's quit request is not for the viewer.
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    const CString exact(std::wstring(CDlgResults::kMaxShown, L'a').c_str());
    EXPECT_EQ(CDlgResults::ShownText(exact), exact);
    EXPECT_EQ(CDlgResults::ShownText(L"b" + exact), CString(CLoadStr(21656)) + exact);
    EXPECT_TRUE(CDlgResults::ReadFileText(W(folder.root / "none.txt")).IsEmpty());
    EXPECT_FALSE(fs::exists(folder.root / "none.txt"));

    // Without a title the viewer names itself.
    write_bytes(folder.root / "r.txt", "line 1\r\nline 2\r\n");
    CString title, shown;
    run.session.on<CDlgResults>([&](WindowDriver& d) {
        title = d.wnd() ? dynamic_cast<CDlgResults*>(d.wnd())->GetTitle() : CString();
        shown = d.text(CDlgResults::IDC_RESULTS_TEXT);
        d.click(IDCANCEL);
    });
    CDlgResults viewer;
    viewer.SetFile(W(folder.root / "r.txt"));
    viewer.DoModal();
    EXPECT_EQ(title, CLoadStr(21654)) << title.ToUtf8();
    EXPECT_EQ(shown, L"line 1\r\nline 2\r\n");

    // A long history shows its end behind the marker.
    write_bytes(folder.root / "long.txt", std::string(70000, 'x') + std::string(64512, 'y'));
    run.session.on<CDlgResults>([&](WindowDriver& d) {
        shown = dynamic_cast<CDlgResults*>(d.wnd())->GetShownText();
        d.click(IDCANCEL);
    });
    CDlgResults longer;
    longer.SetFile(W(folder.root / "long.txt"));
    longer.DoModal();
    EXPECT_EQ(shown, CString(CLoadStr(21656)) + CString(std::wstring(64512, L'y').c_str()));
}

// Names that differ only by case are two points, and a description of
// several words is one text: the drawing read by an independent library has
// every point at its own place, its name and its whole description beside
// it, however the table spells them.
TEST_F(ExportDialogs, DxfKeepsNamesThatDifferByCaseAndWholeDescriptions)
{
    if (!kvtest::has_python_module("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed";
    std::string expected;
    for (const auto& p : kvtest::kCasedPoints) {
        ASSERT_EQ(project.store_point(p.name, p.n, p.e, p.z, p.desc), 1) << CString(p.name).ToUtf8();
        char line[200];
        std::snprintf(line, sizeof line, "POINT %.3f %.3f %.3f\nTEXT NAMES %s\nTEXT DESCS %s\n", p.e, p.n, p.z,
                      CString(p.name).ToUtf8().c_str(), CString(p.desc).ToUtf8().c_str());
        expected += line;
    }
    using D = CDlgExportDXF;
    project.session().on<CDlgExportDXF>([&](WindowDriver& d) {
        for (const auto& [check, on] : {std::pair{D::IDC_DX_ID, true}, {D::IDC_DX_DESC, true}})
            if (d.is_checked(check) != on)
                d.click(check);
        d.type(D::IDC_DX_ID_LAYER, L"NAMES");
        d.type(D::IDC_DX_DESC_LAYER, L"DESCS");
        project.session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.type(IDC_FB_NAME, L"cased");
            b.click(IDOK);
        });
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(IDOK);
    });
    project.app().ExportDXF();
    // Each point followed by its labels, each within a metre of it (the
    // points lie ten apart).
    const char* script = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print('errors', len(doc.audit().errors))
at = None
for e in doc.modelspace():
    if e.dxftype() == 'POINT':
        at = e.dxf.location
        print('POINT %.3f %.3f %.3f' % tuple(at))
    elif e.dxftype() == 'TEXT':
        near = at is not None and abs(e.dxf.insert[0] - at[0]) < 1 and abs(e.dxf.insert[1] - at[1]) < 1
        print('TEXT', e.dxf.layer, e.dxf.text + ('' if near else ' away'))
)";
    const std::string read =
        kvtest::python("ezdxf", script, kvtest::quoted((project.dir / "cased.dxf").string()));
    EXPECT_EQ(read, "errors 0\n" + expected);
}
