// Windows the surveyor reaches from the program's own menus and bars, each
// opened the way a surveyor opens it and used for what it is there for.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "ProjectFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/MapToolbar.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/mapview/NDCView.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/roads/AlignEditor.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/CurveEditor.h"
#include "app/setup/ReferenceLineDlg.h"
#include "app/setup/TravDefineDlg.h"
#include "app/tsui/OccupyRoomDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "app/staking/StkManager.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

using kvtest::tap_item;

namespace {

struct ReachedWindows : kvtest::ProjectFrameTest {
    // From the topo bar's menu button: the main menu, the sub-menu of the
    // first caption and its item of the second.
    // then: handlers of what the item opens, in the order it opens them.
    void choose(UINT subMenu, UINT item, const std::function<void()>& then = {})
    {
        session().on<CMenu1Dlg>([this, subMenu](WindowDriver& d) { tap_item(session(), d, subMenu); });
        session().on<CMenu1Dlg>([this, item](WindowDriver& d) { tap_item(session(), d, item); });
        if (then)
            then();
        frame()->GetTopoToolbar1()->OnMenu();
        session().pump();
    }
    // The point store dialog, shown next: stores under the name.
    void expect_store(const wchar_t* name)
    {
        session().on<CDlgEditPnts>([name](WindowDriver& s) {
            s.type(CDlgEditPnts::IDC_EP_ID, name);
            s.click(IDOK);
        });
    }
};

}  // namespace

// The curve calculator of the calculations menu: a start point typed by its
// name, a curve of radius 100 turning right through a quarter circle from
// due north; the end and centre points stored as job points; an unknown
// name told; closing returns to the menu.
TEST_F(ReachedWindows, CurveCalculatorFromTheCalculationsMenuStoresItsPoints)
{
    ASSERT_EQ(project.store_point(L"100", 1000.0, 2000.0, 50.0), 1);
    choose(20342, 20866);
    CAlignSettings* settings = app().GetStkManager()->GetAlignSettings();
    ASSERT_NE(settings, nullptr);
    CCurveEditor& calculator = settings->GetAlignEditor()->CurveEditor();
    ASSERT_TRUE(::IsWindowVisible(calculator.m_hWnd));
    WindowDriver d = session().window(&calculator);
    EXPECT_EQ(d.text(IDOK), CString(CLoadStr(20867)));
    EXPECT_EQ(d.text(IDC_XG_EXTRA), CString(CLoadStr(20869)));
    EXPECT_TRUE(d.is_visible(IDC_XG_EXTRA));

    using L = CurveCalcLogic;
    d.choose(CCurveEditor::IDC_CE_METHOD, CString(CLoadStr(20853)));  // radius, length, start direction
    CGridCtrl& grid = calculator.GetGrid();
    kv::kits::test::edit_cell(session(), grid, L::RowStartPoint, 1, L"100");
    EXPECT_EQ(grid.GetItemText(L::RowStartPoint, 1), CString(L"100"));
    kv::kits::test::edit_cell(session(), grid, L::RowRotation, 1, CString(CLoadStr(20906)));
    // The radius last: until it is given the curve is still being entered
    // and nothing is told.
    kv::kits::test::edit_cell(session(), grid, L::RowStartDirection, 1, L"0");
    CString length;
    length.Format(L"%.10f", 100.0 * std::numbers::pi / 2.0);
    kv::kits::test::edit_cell(session(), grid, L::RowLength, 1, length);
    kv::kits::test::edit_cell(session(), grid, L::RowRadius, 1, L"100");

    // Clockwise from due north about a centre 100 to the east: the end lies
    // 100 north and 100 east of the start.
    expect_store(L"END");
    d.click(IDOK);
    EXPECT_TRUE(::IsWindowVisible(calculator.m_hWnd)) << "the calculator stays open";
    const CgPointKV* end = project.store()->FindPoint(L"END");
    ASSERT_NE(end, nullptr);
    EXPECT_NEAR(end->getNorthing(), 1100.0, 1e-6);
    EXPECT_NEAR(end->getEasting(), 2100.0, 1e-6);
    EXPECT_NEAR(calculator.Logic().Value(L::RowCentreNorthing), 1000.0, 1e-6);
    expect_store(L"CEN");
    d.click(IDC_XG_EXTRA);
    const CgPointKV* centre = project.store()->FindPoint(L"CEN");
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR(centre->getNorthing(), 1000.0, 1e-6);
    EXPECT_NEAR(centre->getEasting(), 2100.0, 1e-6);

    // A name the job does not hold: told, and the name cleared.
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    kv::kits::test::edit_cell(session(), grid, L::RowStartPoint, 1, L"NOPE");
    EXPECT_EQ(told, CString(CLoadStr(20907)) + L"NOPE" + CString(CLoadStr(20908)));
    EXPECT_TRUE(grid.GetItemText(L::RowStartPoint, 1).IsEmpty());
    // A typed coordinate is no longer the named point's.
    kv::kits::test::edit_cell(session(), grid, L::RowStartPoint, 1, L"100");
    kv::kits::test::edit_cell(session(), grid, L::RowStartNorthing, 1, L"1001");
    EXPECT_TRUE(grid.GetItemText(L::RowStartPoint, 1).IsEmpty());

    // A point picked on the map for the end: its northing and easting, in
    // their own rows (a half circle about the same centre).
    ASSERT_EQ(project.store_point(L"E2", 1000.0, 2200.0, 0.0), 1);
    kv::kits::test::edit_cell(session(), grid, L::RowStartPoint, 1, L"100");
    d.choose(CCurveEditor::IDC_CE_METHOD, CString(CLoadStr(20862)));  // centre point, end point
    kv::kits::test::click_cell(session(), grid, L::RowEndPoint, 0);
    EXPECT_FALSE(::IsWindowVisible(calculator.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), 9);
    CCurveEditor::OnMapPick(2382, project.store()->FindPoint(L"E2"));
    EXPECT_TRUE(::IsWindowVisible(calculator.m_hWnd));
    EXPECT_EQ(grid.GetItemText(L::RowEndPoint, 1), CString(L"E2"));
    EXPECT_NEAR(calculator.Logic().Value(L::RowEndNorthing), 1000.0, 1e-9);
    EXPECT_NEAR(calculator.Logic().Value(L::RowEndEasting), 2200.0, 1e-9);

    // Close: the main menu comes back.
    int menuShown = 0;
    session().on<CMenu1Dlg>([&](WindowDriver& m) {
        ++menuShown;
        m.click(IDOK);
    });
    d.click(IDCANCEL);
    session().pump();
    EXPECT_FALSE(::IsWindowVisible(calculator.m_hWnd));
    EXPECT_EQ(menuShown, 1);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// The traverse definition of the survey menu: closing it brings the main
// menu back; asking for the closing station on the map leaves the menus and
// the definition comes back with the picked point.
TEST_F(ReachedWindows, TraverseDefinitionFromTheSurveyMenu)
{
    int opened = 0, menuShown = 0;
    choose(20352, 25915, [&] {
        session().on<CTravDefineDlg>([&](WindowDriver& t) {
            ++opened;
            t.click(IDCANCEL);
        });
        session().on<CMenu1Dlg>([&](WindowDriver& m) {
            ++menuShown;
            m.click(IDOK);
        });
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(menuShown, 1);
    EXPECT_EQ(session().pending_handlers(), 0u);

    ASSERT_EQ(project.store_point(L"CS", 500.0, 600.0, 10.0), 1);
    choose(20352, 25915, [&] {
        session().on<CTravDefineDlg>([](WindowDriver& t) { t.click(CTravDefineDlg::IDC_PICK_STATION); });
    });
    EXPECT_EQ(session().pending_handlers(), 0u) << "no menu while the map is picking";
    CString station;
    session().on<CTravDefineDlg>([&](WindowDriver& t) {
        station = t.text(CTravDefineDlg::IDC_CLOSING_STATION);
        t.click(IDCANCEL);
    });
    CSelectPointToolbar* select = frame()->GetSelectPointToolbar();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 9);
    select->SetAcceptAtOnce(1);
    select->InputCallback(2382, static_cast<Object*>(project.store()->FindPoint(L"CS")), 0, 0);
    session().pump();
    EXPECT_FALSE(station.IsEmpty());
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// The two set-ups of their own geometry are measurement modes: the mode menu
// of the main menu offers them.
TEST_F(ReachedWindows, OccupyRoomAndReferenceLineFromTheModeMenu)
{
    CT2DialogBar* bar = frame()->GetT2DialogBar();
    ASSERT_NE(bar, nullptr);
    const int before = bar->GetCurrentMode();
    int opened = 0;
    choose(20340, 28325, [&] {
        session().on<COccupyRoomDlg>([&](WindowDriver& o) {
            ++opened;
            o.click(IDCANCEL);
        });
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bar->GetCurrentMode(), before) << "a cancelled set-up keeps the mode";

    choose(20340, 28428);
    EXPECT_EQ(bar->GetCurrentMode(), 28);
    ASSERT_NE(bar->GetReferenceLineDialog(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(bar->GetReferenceLineDialog()->m_hWnd));
    bar->GetReferenceLineDialog()->ShowWindow(SW_HIDE);
    bar->RestoreMeasurementMode();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// With position picks on in the map settings, a tap on the map while
// surveying opens the map tool bar on the place tapped; with measuring on
// the next tap adds its step to the running distance; the position is
// stored as a new point; closing returns to surveying.
TEST_F(ReachedWindows, MapToolBarFromATapOnTheMap)
{
    NDCView* map = app().GetNDCView();
    ASSERT_NE(map, nullptr);
    CView* view = frame()->GetMapView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(frame()->GetUIMode(), 3);
    app().m_positionPick = 1;
    auto tap = [&](double e, double n) {
        CPoint p;
        ASSERT_TRUE(map->ProjectToWindow({static_cast<float>(e), static_cast<float>(n), 0}, p));
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        session().idle();
    };
    CMapToolbar* bar = frame()->GetMapToolbar();
    ASSERT_NE(bar, nullptr);
    tap(0.0, 0.0);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(frame()->GetUIMode(), 19);
    const Pnt first = bar->GetCurrent();
    EXPECT_NEAR(first.easting, frame()->GetMapPosition().easting, 1e-9);
    WindowDriver d = session().window(bar);
    EXPECT_FALSE(d.text(IDC_MAPTB_POSITION).IsEmpty());
    EXPECT_FALSE(d.is_enabled(IDC_MAPTB_TURN)) << "no instrument to turn";

    d.click(IDC_MAPTB_MEASURE);
    CPoint p0, p1;
    ASSERT_TRUE(map->ProjectToWindow({static_cast<float>(first.easting), static_cast<float>(first.northing), 0}, p0));
    // A step of a third of the view's width to the east.
    CRect client;
    view->GetClientRect(&client);
    p1 = CPoint(p0.x + client.Width() / 3, p0.y);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p1.x, p1.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p1.x, p1.y));
    session().idle();
    const Pnt second = bar->GetCurrent();
    EXPECT_NE(second.easting, first.easting);
    EXPECT_NEAR(bar->GetRunningDistance(), std::hypot(second.easting - first.easting, second.northing - first.northing),
                1e-9);
    EXPECT_FALSE(d.text(IDC_MAPTB_DISTANCE).IsEmpty());

    expect_store(L"MAP1");
    d.click(IDC_MAPTB_STORE);
    const CgPointKV* stored = project.store()->FindPoint(L"MAP1");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getEasting(), second.easting, 1e-6);
    EXPECT_NEAR(stored->getNorthing(), second.northing, 1e-6);

    d.click(IDC_BAR_CLOSE);
    session().idle();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(frame()->GetUIMode(), 3);
    app().m_positionPick = 0;
    EXPECT_EQ(session().pending_handlers(), 0u);
}
