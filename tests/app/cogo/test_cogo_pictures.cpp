// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R CogoPicture (in build/test), then look at
// every one.
//
// The COGO tool bars in the main window and the area dialog, painted through
// the window surfaces the screen shows, each with values in its fields.
#include <functional>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "app/cogo/AreaCalcDlg.h"
#include "app/cogo/AreaToolbar.h"
#include "app/cogo/BaselineToolbar.h"
#include "app/cogo/CalculatorDlg.h"
#include "app/cogo/DrawToolbar.h"
#include "app/cogo/LinePartitionToolbar.h"
#include "app/cogo/OffsetToolbar.h"
#include "app/cogo/PointTool.h"
#include "ui/ResourceMisses.h"
#include "app/cogo/TriangleDlg.h"
#include "app/figures/Figures.h"
#include "app/cogo/InverseToolbar.h"
#include "app/cogo/InvertTool.h"
#include "app/cogo/OffsetX.h"
#include "app/cogo/TravIntersect.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/rawdata/SvPnts.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace {

// One picture to check. The name serves three ends: it is the suffix of the test's name, the stem
// of the reference file under pictures/, and the text printed in failures. It must therefore be
// unique in the table and hold only letters, digits and underscores, as GoogleTest demands of
// parameter names.
struct Case {
    const char* name;
    int width, height;
    // Shows the tool; returns the window to capture (null: the main window).
    std::function<HWND(CMainFrame&, kvtest::ExchangeProject&)> show;
};

// The tools look these points up by name, so they must be stored before a case's show function
// runs. They form a right angle at 2: point 2 lies 100 east of 1, and point 3 lies 100 north of 2.
void StorePoints(kvtest::ExchangeProject& p)
{
    p.store_point(L"1", 5000.0, 2000.0, 10.0);
    p.store_point(L"2", 5000.0, 2100.0, 12.0);
    p.store_point(L"3", 5100.0, 2100.0, 11.0);
}

HWND Traverse(CMainFrame& f, kvtest::ExchangeProject&)
{
    CTravIntersect* bar = f.ShowTravIntersect(1);
    bar->SetMode(CTravIntersect::ModeDirDist);
    bar->SetPointText(1, L"1");
    bar->SetPointText(2, L"2");
    bar->SetValueText(1, L"45");
    bar->SetValueText(2, L"80");
    return nullptr;
}

HWND Inverse(CMainFrame& f, kvtest::ExchangeProject& p)
{
    CInverseToolbar* bar = f.ActivateInverseTool(1, p.store()->FindPoint(L"1"), nullptr, 0);
    bar->SetFieldText(1, L"3");
    return nullptr;
}

// Only the start point is given; switching the element type is what sets this picture apart from
// the plain inverse bar.
HWND InverseArc(CMainFrame& f, kvtest::ExchangeProject& p)
{
    CInverseToolbar* bar = f.ActivateInverseTool(1, p.store()->FindPoint(L"1"), nullptr, 0);
    bar->SetElementType(CInverseToolbar::TypeArcThrough);
    return nullptr;
}

HWND Area(CMainFrame& f, kvtest::ExchangeProject&)
{
    f.ToggleAreaMode(1);
    return nullptr;
}

HWND Baseline(CMainFrame& f, kvtest::ExchangeProject&)
{
    f.ShowBaselineToolbar(1);
    // The bar is reached through the frame's current worker toolbar. If that is of another type
    // the cast gives null, the fields stay unfilled, and the comparison with the reference has to
    // show it.
    if (auto* bar = dynamic_cast<CBaselineToolbar*>(f.GetWorkerToolbar())) {
        bar->SetPointText(1, L"1");
        bar->SetPointText(2, L"3");
        bar->SetStationText(L"10");
        bar->SetOffsetText(L"5");
    }
    return nullptr;
}

HWND OffsetX(CMainFrame& f, kvtest::ExchangeProject&)
{
    f.ShowOffsetIntersection(1);
    if (auto* bar = dynamic_cast<COffsetX*>(f.GetWorkerToolbar())) {
        bar->SetPointText(1, L"1");
        bar->SetDirectionText(1, L"45");
        bar->SetOffsetText(1, L"2");
    }
    return nullptr;
}

HWND Invert(CMainFrame& f, kvtest::ExchangeProject&)
{
    f.ShowInvertTool(1);
    return nullptr;
}

// Page 0 keeps the page on which the area was computed, page 1 goes on to the subdivision. The
// dialog's own window is returned, so the dialog is captured instead of the main window. It is
// modeless and still open on return; the test hides it.
HWND AreaDialog(CMainFrame&, kvtest::ExchangeProject& p, int page)
{
    CAreaCalcDlg* dlg = p.app().GetAreaCalcDlg();
    dlg->ShowModeless(1);
    for (const wchar_t* n : {L"1", L"2", L"3"}) {
        Pnt pnt;
        p.store()->FindPoint(n)->getPnt(&pnt);
        dlg->AddPoints(pnt, nullptr, nullptr, 0);
    }
    dlg->ComputeArea(0);
    if (page == 1) {
        // SendMessage returns only once the dialog has handled the click, so the page has been
        // switched before the target is set.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IDC_AC_PAGE_SUBDIVIDE, BN_CLICKED), 0);
        // The triangle 1-2-3 encloses 100 x 100 / 2 = 5000, so the target of 2500 is half of it.
        dlg->SetTarget(2500.0, 13);
    }
    return dlg->m_hWnd;
}

// Builds the closed triangle 1-2-3-1: three sides, with point 1 added a second time to end where
// it began. Points 1 to 3 must be stored already, since the lookups are used unchecked.
FigInfo* Square(kvtest::ExchangeProject& p)
{
    CFigures* figures = p.app().GetFigures();
    FigInfo* figure = nullptr;
    for (const wchar_t* n : {L"1", L"2", L"3", L"1"}) {
        Pnt pnt;
        p.store()->FindPoint(n)->getPnt(&pnt);
        // The figure returned by one call goes into the next, starting from null, so that the four
        // points end up in one figure.
        figure = figures->AddPoint(&pnt, 2332, nullptr, figure, 0, 0);
    }
    return figure;
}

// Serves all the offset pictures. The offset of 5 is entered in every mode, while the side is set
// for a figure only and the station for a point only.
HWND Offset(CMainFrame& f, kvtest::ExchangeProject& p, int mode)
{
    FigInfo* figure = Square(p);
    p.app().GetFigures()->MakeActive(figure);
    f.ShowOffsetToolbar(1, nullptr, 0, nullptr, 1);
    COffsetToolbar* bar = f.GetOffsetToolbar();
    bar->SetObject(figure, nullptr);
    bar->SetMode(mode);
    if (mode == COffsetToolbar::ModeFigure)
        bar->SetSide(2);
    bar->SetOffsetText(L"5");
    if (mode == COffsetToolbar::ModePoint)
        bar->SetStationText(L"40");
    return nullptr;
}

HWND Draw(CMainFrame& f, kvtest::ExchangeProject& p, int mode)
{
    Pnt start;
    p.store()->FindPoint(L"1")->getPnt(&start);
    f.ShowDrawToolbar(1, &start, nullptr);
    if (auto* bar = dynamic_cast<CDrawToolbar*>(f.GetWorkerToolbar())) {
        // The mode is chosen first, then all three values are written whatever the mode is, so
        // line, arc and join share this one function.
        bar->SetMode(mode);
        bar->SetValueText(CDrawToolbar::IDC_DR_DIRECTION, L"45");
        bar->SetValueText(CDrawToolbar::IDC_DR_DISTANCE, L"25");
        bar->SetValueText(CDrawToolbar::IDC_DR_RADIUS, L"30");
    }
    return nullptr;
}

HWND Partition(CMainFrame& f, kvtest::ExchangeProject& p)
{
    FigInfo* figure = Square(p);
    f.ShowLinePartitionToolbar(1, figure->first);
    if (auto* bar = dynamic_cast<CLinePartitionToolbar*>(f.GetWorkerToolbar()))
        bar->SetValueText(L"4", 1);
    return nullptr;
}

HWND PointBar(CMainFrame& f, kvtest::ExchangeProject& p)
{
    f.ShowPointTool(1, p.store()->FindPoint(L"2"));
    return nullptr;
}

HWND Triangle(CMainFrame&, kvtest::ExchangeProject& p)
{
    CTriangleDlg* dlg = p.app().GetTriangleDlg();
    dlg->ShowModeless(1);
    // Lets the messages raised by opening the dialog run before the driver starts to choose and
    // type.
    p.session().pump();
    auto d = p.session().window(dlg);
    d.choose(CTriangleDlg::IDC_TRI_CASE, L"Two sides, opposite angle (SSA)");
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
    d.type(CTriangleDlg::IDC_TRI_FIELD2, L"4");
    // With the angle opposite the side of 3, 4 x sin 30 = 2 is less than 3 and 3 is less than 4,
    // so two different triangles fit these values.
    d.type(CTriangleDlg::IDC_TRI_FIELD3, L"30");
    // Repeats the value already there, which changes no input but makes the first field the last
    // one edited.
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
    return dlg->m_hWnd;
}

// Show functions that need a mode or page are wrapped in lambdas that fix it, because the table's
// signature has no room for it. A tool listed in both orientations needs two names, as each has
// its own reference.
const Case kCases[] = {
    {"cogo_traverse_bar", 640, 480, Traverse},
    {"cogo_traverse_bar_portrait", 480, 640, Traverse},
    {"cogo_inverse_bar", 640, 480, Inverse},
    {"cogo_inverse_bar_arc", 480, 640, InverseArc},
    {"cogo_area_bar", 640, 480, Area},
    {"cogo_baseline_bar", 640, 480, Baseline},
    {"cogo_offset_intersection_bar", 640, 480, OffsetX},
    {"cogo_invert_bar", 480, 640, Invert},
    {"cogo_area_dialog", 480, 640, [](CMainFrame& f, kvtest::ExchangeProject& p) { return AreaDialog(f, p, 0); }},
    {"cogo_offset_bar", 480, 640, [](CMainFrame& f, kvtest::ExchangeProject& p) { return Offset(f, p, 0); }},
    {"cogo_offset_bar_figure", 640, 480, [](CMainFrame& f, kvtest::ExchangeProject& p) { return Offset(f, p, 2); }},
    {"cogo_offset_bar_point", 480, 640, [](CMainFrame& f, kvtest::ExchangeProject& p) { return Offset(f, p, 1); }},
    {"cogo_draw_bar_line", 480, 640, [](CMainFrame& f, kvtest::ExchangeProject& p) { return Draw(f, p, 0); }},
    {"cogo_draw_bar_arc", 640, 480, [](CMainFrame& f, kvtest::ExchangeProject& p) { return Draw(f, p, 1); }},
    {"cogo_draw_bar_join", 480, 640, [](CMainFrame& f, kvtest::ExchangeProject& p) { return Draw(f, p, 4); }},
    {"cogo_partition_bar", 480, 640, Partition},
    {"cogo_point_bar", 480, 640, PointBar},
    {"cogo_point_bar_landscape", 640, 480, PointBar},
    {"cogo_triangle_dialog", 480, 640, Triangle},
    {"cogo_triangle_dialog_landscape", 640, 480, Triangle},
    {"cogo_area_dialog_subdivide", 640, 480,
     [](CMainFrame& f, kvtest::ExchangeProject& p) { return AreaDialog(f, p, 1); }},
};

// Marks a window and all its descendants for repainting with their background erased, without
// relying on the parent's invalidation to reach the children. The handle must not be null: Windows
// takes that as a request to repaint every window.
void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Case. Without it
// a parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CogoPicture : public ::testing::TestWithParam<Case> {};

TEST_P(CogoPicture, LooksRight)
{
    const Case& c = GetParam();
    kvtest::ExchangeProject project("Site", std::string(), c.width, c.height);
    ASSERT_TRUE(project.opened);
    CKestrovaApp& app = project.app();
    app.OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    StorePoints(project);
    // The record of misses outlives a project, so it is emptied before the tool opens; whatever is
    // found later was asked for by this case.
    kv::nvui::ClearResourceMisses();
    HWND target = c.show(*frame, project);
    frame->SetCmdMenu();
    app.SetRedraw(1);
    kv::screen::WindowSurfaces surfaces;
    frame->OnIdleUpdateCmdUI();
    InvalidateAll(frame->m_hWnd);
    // The walk from the frame follows child windows only, so the dialog is marked on its own.
    if (target)
        InvalidateAll(target);
    // Invalidating only marks the windows; the painting happens while the messages are pumped, and
    // so must come before the capture.
    project.session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(target ? target : frame->m_hWnd);
    ASSERT_FALSE(picture.view().empty()) << c.name << " painted nothing";
    // An expectation, not an assertion: after a mismatch the missing images are still reported and
    // the dialogs still hidden.
    EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/" + c.name + ".png"));
    // A picture the library lacks would leave its button blank.
    const std::set<int> missing = kv::nvui::MissingImages();
    // The set is ordered, so the number reported is the lowest one missing.
    EXPECT_TRUE(missing.empty()) << c.name << " asked for " << missing.size() << " missing images, the first "
                                 << (missing.empty() ? 0 : *missing.begin());
    kv::nvui::ClearResourceMisses();
    if (target) {
        app.GetAreaCalcDlg()->HideModeless();
        app.GetTriangleDlg()->HideModeless();
    }
}

// The calculator runs modally: its picture is taken while it is open, with
// a few values on the stack and the shift page shown.
TEST(CalculatorPicture, LooksRight)
{
    // Portrait, landscape and the controller's 800 x 600 (whose layout is
    // centred, the keypad with it).
    for (int size = 0; size <= 2; ++size)
        for (int shift = 0; shift <= (size == 2 ? 0 : 1); ++shift) {
            // Sizes 0 and 1 are taken with and without shift, size 2 without only, which makes
            // five pictures.
            const int width = size == 0 ? 480 : size == 1 ? 640 : 800;
            const int height = size == 0 ? 640 : size == 1 ? 480 : 600;
            kvtest::ExchangeProject project("Site", std::string(), width, height);
            ASSERT_TRUE(project.opened);
            kv::screen::WindowSurfaces surfaces;
            int looked = 0;
            const std::string name = std::string("cogo_calculator") +
                                     (size == 1 ? "_landscape" : size == 2 ? "_800x600" : "") + (shift ? "_shift" : "");
            // Registered before the calculator opens, because the call below does not return until
            // Done is clicked in here. That also keeps the captured references valid.
            project.session().on<CCalculatorDlg>([&](kv::ui::test::WindowDriver& d) {
                auto* dlg = dynamic_cast<CCalculatorDlg*>(d.wnd());
                dlg->RunKey(CCalculatorDlg::KeyClear);
                // The enumerators are cast to int because a braced list in a range-for needs a
                // single element type.
                for (int key : {2, 6, int(CCalculatorDlg::KeyEnter), 33, 3, int(CCalculatorDlg::KeyPoint), 6})
                    dlg->RunKey(key);
                if (shift)
                    d.click(IDC_CALC_SHIFT);
                // The first pump settles the key presses and the shift click, the second paints
                // the whole dialog after it has been invalidated.
                project.session().pump();
                InvalidateAll(d.hwnd());
                project.session().pump();
                const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
                ASSERT_FALSE(picture.view().empty());
                EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                                      std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
                // Reached only when something was painted, since a failed assertion leaves the
                // lambda early. The count of 1 expected below thus also fails when the dialog
                // never opened.
                ++looked;
                d.click(IDC_CALC_DONE);
            });
            project.app().Calculator(CString(), 1);
            EXPECT_EQ(looked, 1) << name;
        }
}

// The generator puts the case's name in place of an index, giving for instance
// Tools/CogoPicture.LooksRight/cogo_area_bar, which can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Tools, CogoPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// An environment is torn down once, after the last test of the program, so the font caches last
// across all the cases.
struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it must not be deleted here; the variable exists only to make the call happen.
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
