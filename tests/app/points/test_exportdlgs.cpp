// The DXF export dialog and writer, the ASCII export dialog's format list,
// the shapefile export, and the results viewer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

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
#include "app/points/FeatureDB.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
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
        d.type(D::IDC_DX_TEXT_HEIGHT, L"0.5m");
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
    EXPECT_NE(dxf.find("  0\r\nPOINT\r\n  8\r\nPOINTS\r\n 10\r\n1000.000000\r\n 20\r\n5000.000000\r\n 30\r\n10.000000"),
              std::string::npos)
        << dxf;
    EXPECT_NE(dxf.find("TEXT\r\n  8\r\nCODES\r\n"), std::string::npos);
    EXPECT_NE(dxf.find(" 40\r\n0.500000\r\n  1\r\nEP\r\n"), std::string::npos);
    EXPECT_NE(dxf.find("POLYLINE"), std::string::npos);
    EXPECT_EQ(dxf.find("PNT_ID"), std::string::npos);
    EXPECT_NE(dxf.rfind("  0\r\nEOF\r\n"), std::string::npos);
    DXFExportSettings o;
    project.app().GetDXFExportSettings(o);
    EXPECT_EQ(o.desc, 1);
    EXPECT_EQ(o.descLayer, L"CODES");
    EXPECT_DOUBLE_EQ(o.textHeight, 0.5);
    EXPECT_NE(project.folder.ini_text().find("DXFExportDescLayer=CODES"), std::string::npos)
        << project.folder.ini_text();
}

TEST_F(ExportDialogs, DxfDrawingReadByAnIndependentReader)
{
    if (!kvtest::has_python_module("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"EP", L"kerb"), 1);
    ASSERT_EQ(project.store_point(L"2", 5010, 1000, 11, L"EP"), 1);
    ASSERT_EQ(project.store_point(L"3", 5000, 1010, 12), 1);
    // A line, then an arc by centre from 2 about 1 to 3: 90 degrees.
    FigInfo* fig = nullptr;
    for (const auto& [name, command] : {std::pair{L"3", 2332}, {L"2", 2332}, {L"1", 2336}, {L"3", 2332}}) {
        Pnt p;
        project.store()->ReadPoint(&p, name);
        fig = project.app().GetFigures()->AddPoint(&p, command, nullptr, fig, 0, 0);
    }
    const fs::path path = project.dir / "plan.dxf";
    ASSERT_EQ(CDlgExportDXF::WriteDxf(W(path), 1, 1, 1, L"IDS", 1, L"ELEV", 0, L"", 1, L"NOTES", L"0.25", 1,
                                      project.store(), project.app().GetFigures()),
              1);
    const std::string read = kvtest::python("ezdxf", R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == "POINT":
        print(t, e.dxf.layer, "%.1f %.1f %.1f" % tuple(e.dxf.location))
    elif t == "TEXT":
        print(t, e.dxf.layer, e.dxf.text, e.dxf.height)
    elif t == "POLYLINE":
        v = [tuple(x.dxf.location) for x in e.vertices]
        print(t, e.dxf.layer, len(v), "%.1f %.1f" % v[0][:2], "%.1f %.1f" % v[-1][:2])
)",
                                            kvtest::quoted(path.string()));
    EXPECT_EQ(read, "POINT POINTS 1000.0 5000.0 10.0\n"
                    "TEXT IDS 1 0.25\nTEXT NOTES kerb 0.25\nTEXT ELEV 10.000 0.25\n"
                    "POINT POINTS 1000.0 5010.0 11.0\n"
                    "TEXT IDS 2 0.25\nTEXT ELEV 11.000 0.25\n"
                    "POINT POINTS 1010.0 5000.0 12.0\n"
                    "TEXT IDS 3 0.25\nTEXT ELEV 12.000 0.25\n"
                    "POLYLINE LINES 17 1010.0 5000.0 1010.0 5000.0\n");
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
    // The proposed name is taken as it stands.
    project.session().on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDOK); });
    // The project has no attribute definitions: a temporary set exports.
    project.app().ExportShapefile();
    CString closing;
    closing.Format(CLoadStr(21899), L"CgPoints, Figures", CLoadStr(21934).GetString());
    EXPECT_EQ(shown, closing + L"\r\n" + CLoadStr(21900));
    const std::string shp = read_bytes(project.data / "Site.shp");
    const std::string shx = read_bytes(project.data / "Site.shx");
    ASSERT_EQ(shp.size(), 100u + 2 * (8 + 36));
    ASSERT_EQ(shx.size(), 100u + 2 * 8);
    EXPECT_EQ(static_cast<unsigned char>(shp[3]), 0x0A);  // 9994 big-endian
    EXPECT_EQ(shp[32], 11);
    EXPECT_EQ((static_cast<unsigned char>(shp[26]) << 8) | static_cast<unsigned char>(shp[27]), 94);
    double x = 0;
    std::memcpy(&x, shp.data() + 100 + 8 + 4, 8);
    EXPECT_DOUBLE_EQ(x, 1000.0);
    const std::string lines = read_bytes(project.data / "Site_PolyLine.shp");
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[32], 13);
    const std::string table = read_bytes(project.data / "Site_PolyLine.dbf");
    EXPECT_EQ(table[4], 1);  // one figure
    EXPECT_NE(table.find("NAME"), std::string::npos);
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
