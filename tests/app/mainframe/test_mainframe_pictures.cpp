// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R MainFramePicture (in build/test), then look at
// every one.
//
// The main window with a project open, painted through the window surfaces
// the screen shows: the bars of the measuring mode, the view control bar's
// second page and the map tool bar, on the landscape and portrait screens.
#include <functional>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mainframe/TemplateOpenToolbar.h"
#include "app/rawdata/SvPnts.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace {

struct Case {
    const char* name;
    int width, height;
    std::function<void(CMainFrame&)> show;
};

void Measuring(CMainFrame&) {}

void SecondPage(CMainFrame& frame) { frame.GetViewControlDlg()->SendMessage(WM_COMMAND, ID_VIEW_PAGE); }

void MapToolbar(CMainFrame& frame)
{
    const Pnt point(2000.0, 5000.0, 10.0);
    frame.ShowMapToolbar(1, &point);
}

void NoAnswer(int, CgPointKV*) {}

// The select-point bar over a stored point, its coordinates and code shown.
void SelectPoint(CMainFrame& frame)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSvPnts* store = app && app->GetDocument() ? app->GetDocument()->GetPointStore() : nullptr;
    if (store) {
        Pnt p(2000.0, 5000.0, 10.0);
        p.SetIdTxt(L"P1");
        p.SetDesc(L"FENCE");
        store->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0);
    }
    frame.ActivateSelectPointTool(1, L"Backsight point", L"P1", &NoAnswer, 1, nullptr);
}

void TemplateSave(CMainFrame& frame) { frame.ShowTemplateSaveToolbar(1); }

// Opened on the file the test offers and placed on a stored point.
void TemplateOpen(CMainFrame& frame)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSvPnts* store = app && app->GetDocument() ? app->GetDocument()->GetPointStore() : nullptr;
    if (store) {
        Pnt p(2000.0, 5000.0, 10.0);
        p.SetIdTxt(L"T1");
        store->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0);
    }
    frame.ShowTemplateOpenToolbar(1);
    if (auto* bar = dynamic_cast<CTemplateOpenToolbar*>(frame.GetWorkerToolbar()))
        if (CWnd* target = bar->GetDlgItem(2952))
            target->SetWindowText(L"T1");
}

void SelectLine(CMainFrame& frame) { frame.ShowSelectLineToolbar(1, nullptr, 0); }

// By points, with a line from a stored point.
void SelectLineByPoints(CMainFrame& frame)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSvPnts* store = app && app->GetDocument() ? app->GetDocument()->GetPointStore() : nullptr;
    if (store) {
        Pnt p(2000.0, 5000.0, 10.0);
        p.SetIdTxt(L"P1");
        store->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0);
    }
    frame.ShowSelectLineToolbar(1, nullptr, 0);
    CSelectLineToolbar* bar = frame.GetSelectLineToolbar();
    if (auto* kinds = dynamic_cast<CComboBox*>(bar->GetDlgItem(1246))) {
        kinds->SetCurSel(2);
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(1246, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kinds->m_hWnd));
    }
    if (CWnd* first = bar->GetDlgItem(2939))
        first->SetWindowText(L"P1");
}

const Case kCases[] = {
    {"main_window_landscape", 640, 480, Measuring},
    {"main_window_portrait", 480, 640, Measuring},
    {"view_control_second_page", 640, 480, SecondPage},
    {"map_toolbar", 640, 480, MapToolbar},
    {"select_point_toolbar", 640, 480, SelectPoint},
    {"select_point_toolbar_portrait", 480, 640, SelectPoint},
    {"select_line_toolbar", 640, 480, SelectLine},
    {"select_line_toolbar_points", 640, 480, SelectLineByPoints},
    {"template_save_toolbar", 640, 480, TemplateSave},
    {"template_open_toolbar", 640, 480, TemplateOpen},
};

// Everything paints anew.
void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MainFramePicture : public ::testing::TestWithParam<Case> {};

TEST_P(MainFramePicture, LooksRight)
{
    const Case& c = GetParam();
    kvtest::ExchangeProject project("Site", std::string(), c.width, c.height);
    ASSERT_TRUE(project.opened);
    CKestrovaApp& app = project.app();
    app.OnProjectOpened(nullptr);
    // A total station chosen but not answering: the instrument bar offers to
    // choose or reconnect it.
    app.SetInstType(2);
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->GetT2DialogBar()->OnInstrumentChanged();
    if (std::string(c.name) == "template_open_toolbar") {
        kvtest::write_bytes(project.dir / "Pad.tpl",
                            "Points_Start\n  Point,R,0,0,0,\n  Point,E,0,10,0,\n  Point,N,10,0,0,\nPoints_End\n\n"
                            "Figures_Start\n  Figure_Start\n    Node,N,Tangent\n    Node,R,Tangent\n"
                            "    Node,E,Tangent\n  Figure_End\nFigures_End\n");
        project.session().on<CFileBrowseKV>([](kv::ui::test::WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"Pad.tpl");
            b.click(IDOK);
        });
    }
    c.show(*frame);
    frame->SetCmdMenu();
    // The map draws as it does once the program is idle.
    app.SetRedraw(1);
    // The screen's surfaces from here on: everything paints anew into them.
    kv::screen::WindowSurfaces surfaces;
    frame->OnIdleUpdateCmdUI();
    InvalidateAll(frame->m_hWnd);
    project.session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(frame->m_hWnd);
    ASSERT_FALSE(picture.view().empty()) << c.name << " painted nothing";
    EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/" + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Bars, MainFramePicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
