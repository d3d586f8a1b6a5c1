// The topographic bars over the map: the linework command the first bar
// chooses for a code or figure, the switches of the second and the drawing
// start of the third; and the small choosers the map and the point lists
// use (popup menu, smart menu).
#include <vector>

#include "ProjectFrame.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MenuPopup.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SmartMenu.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mainframe/TopoToolbar2.h"
#include "app/mainframe/TopoToolbar3.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/points/EdFcfDoc.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/FeatureControl.h"
#include "kits/CGridCtrl.h"
#include "model/Object.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

struct TopoBarTest : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        bar1 = frame()->GetTopoToolbar1();
        ASSERT_NE(bar1, nullptr);
        // The measuring mode's bars as the idle program shows them.
        frame()->SetUIMode(3);
        frame()->SetCmdMenu();
        session().idle();
    }

    CTopoToolbar1* bar1 = nullptr;
};

// What the object told of grid clicks.
struct ClickRecorder : Object {
    ClickRecorder() : Object(nullptr) {}
    int OnGridClick(CGridCtrl*, int row, int col) override
    {
        clicks.push_back({row, col});
        return 1;
    }
    std::vector<std::pair<int, int>> clicks;
};

}  // namespace

TEST_F(TopoBarTest, CodeOrFigureChoosesTheLineworkCommand)
{
    CEdFcfDoc* codes = app().GetFeatureCodeDoc();
    ASSERT_NE(codes, nullptr);
    FeatureControl* fence = codes->AddCode(L"FENCE");
    FeatureControl* kerb = codes->AddCode(L"KERB");
    FeatureControl* tree = codes->AddCode(L"TREE");
    ASSERT_TRUE(fence && kerb && tree);
    fence->c.lineFlag = L'y';
    fence->c.spline = 0;
    kerb->c.lineFlag = L'Y';
    kerb->c.spline = 1;
    tree->c.lineFlag = L'n';

    ASSERT_EQ(project.store_point(L"1", 5000, 2000, 10), 1);
    CFigures* figures = app().GetFigures();
    ASSERT_NE(figures, nullptr);
    Pnt first;
    project.store()->ReadPoint(&first, L"1");
    FigInfo* figure = figures->AddPoint(&first, 2332, fence, nullptr, 0, 0);
    ASSERT_NE(figure, nullptr);

    const struct {
        bool active;
        const wchar_t* code;
        int current;
        int expected;
    } cases[] = {
        {false, L"FENCE", 2334, 2332}, {false, L"KERB", 0, 2333}, {false, L"TREE", 2332, 0},
        {false, L"", 2333, 0},         {true, L"TREE", 0, 2332},  {true, L"TREE", 2333, 2333},
        {true, L"KERB", 2334, 2334},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " code " << CString(c.code).ToUtf8()
                                        << " command " << c.current);
        // A command of 0 also ends the active figure: the command first.
        app().SetLineCommand(c.current);
        figures->SetActiveFigure(c.active ? figure->num : 0);
        bar1->SetCurrentDescription(c.code);
        bar1->ApplyCodeLineCommand();
        EXPECT_EQ(app().GetLineCommand(), c.expected);
        EXPECT_EQ(figures->GetActiveFigure() != nullptr, c.active);
        // The figure button says what the next point continues.
        const CString label = bar1->GetFigureLabel();
        if (c.active)
            EXPECT_EQ(label, CFigures::GetFigureLabel(figure));
        else if (c.expected)
            EXPECT_EQ(label, CString(CLoadStr(24405)));
        else
            EXPECT_EQ(label, CString(CLoadStr(24394)));
    }
    app().SetLineCommand(0);
}

TEST_F(TopoBarTest, LineButtonsToggleTheCommandAndAFigureIsTakenUpWithItsCode)
{
    CEdFcfDoc* codes = app().GetFeatureCodeDoc();
    FeatureControl* fence = codes->AddCode(L"FENCE");
    fence->c.lineFlag = L'y';
    ASSERT_EQ(project.store_point(L"1", 5000, 2000, 10), 1);
    Pnt first;
    project.store()->ReadPoint(&first, L"1");
    CFigures* figures = app().GetFigures();
    FigInfo* figure = figures->AddPoint(&first, 2332, fence, nullptr, 0, 0);
    ASSERT_NE(figure, nullptr);

    WindowDriver bar(session(), bar1->m_hWnd);
    bar.click(IDC_TOPO_SPLINE);
    EXPECT_EQ(app().GetLineCommand(), 2333);
    EXPECT_TRUE(bar.is_checked(IDC_TOPO_SPLINE));
    bar.click(IDC_TOPO_SPLINE);
    EXPECT_EQ(app().GetLineCommand(), 0);
    EXPECT_FALSE(bar.is_checked(IDC_TOPO_SPLINE));

    // The figure chosen elsewhere goes on under its own code.
    bar1->SetCurrentDescription(L"TREE");
    SegmentPnt* node = bar1->ResumeFigure(figures->GetLastNode(figure));
    EXPECT_EQ(node, figures->GetLastNode(figure));
    EXPECT_EQ(figures->GetActiveFigure(), figure);
    CString description;
    bar1->GetCurrentDescription(&description);
    EXPECT_EQ(description, L"FENCE");
    EXPECT_EQ(app().GetLineCommand(), 2332);
    EXPECT_TRUE(bar.is_checked(IDC_TOPO_LINE));
    app().SetLineCommand(0);
}

TEST_F(TopoBarTest, TheNextIdentifierTypedIsTheSetupManagersAndSkipsOnesInUse)
{
    ASSERT_EQ(project.store_point(L"100", 5000, 2000, 10), 1);
    WindowDriver bar(session(), bar1->m_hWnd);
    bar.type(IDC_TOPO_POINT_ID, L"100");
    frame()->SetFocus();
    session().pump();
    EXPECT_NE(app().GetSetupManager()->GetNextPointId(), L"100");
    EXPECT_EQ(bar1->GetNextPointId(), app().GetSetupManager()->GetNextPointId());
    EXPECT_EQ(bar.text(IDC_TOPO_POINT_ID), bar1->GetNextPointId());
}

// The field shows the identifier the next point gets whoever moved it on: a
// keyed-in point stored through the store point dialog advances it without
// asking the bar, and the bar shows the new one at once, not the name just
// used.
TEST_F(TopoBarTest, TheNextIdentifierShownIsTheOneTheNextPointGets)
{
    WindowDriver bar(session(), bar1->m_hWnd);
    CSetupManager* setup = app().GetSetupManager();
    EXPECT_EQ(bar.text(IDC_TOPO_POINT_ID), setup->GetNextPointId()) << "a new project's first identifier";
    ASSERT_EQ(project.store_point(L"1", 5000, 2000, 10), 1);
    setup->SetNextPointId(L"2");  // as the store point dialog does, without the bar
    session().idle();
    EXPECT_EQ(bar.text(IDC_TOPO_POINT_ID), L"2");
    EXPECT_EQ(bar1->GetNextPointId(), L"2");
    // Not while the surveyor types a new one into it.
    bar.type(IDC_TOPO_POINT_ID, L"50");
    setup->SetNextPointId(L"3");
    session().idle();
    EXPECT_EQ(bar.text(IDC_TOPO_POINT_ID), L"50");
}

TEST_F(TopoBarTest, SecondBarShowsTheFramesSwitchesAndGoesBack)
{
    frame()->ShowTopoToolbar2(1);
    session().idle();
    auto* bar2 = static_cast<CTopoToolbar2*>(frame()->GetBar(CMainFrame::BarTopo2));
    ASSERT_NE(bar2, nullptr);
    WindowDriver bar(session(), bar2->m_hWnd);
    // The frame's flags start at 1.
    EXPECT_TRUE(bar.is_checked(IDC_TOPO2_INSTRUMENT_BAR));
    EXPECT_TRUE(bar.is_checked(IDC_TOPO2_VIEW_CONTROL));
    bar.click(IDC_TOPO2_VIEW_CONTROL);
    EXPECT_EQ(frame()->GetTopo2ViewControl(), 0);
    EXPECT_FALSE(frame()->GetViewControlDlg()->IsVisible());

    // Shown again, the switch reads as the frame's flag.
    bar.click(IDC_TOPO2_BACK);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    frame()->ShowTopoToolbar2(1);
    session().idle();
    EXPECT_FALSE(bar.is_checked(IDC_TOPO2_VIEW_CONTROL));
    frame()->SetTopo2ViewControl(1);
    frame()->ShowTopoToolbar2(0);
}

TEST_F(TopoBarTest, ThirdBarDrawsFromAFirstPointWhenTheProjectHasNone)
{
    auto* bar3 = static_cast<CTopoToolbar3*>(frame()->GetBar(CMainFrame::BarTopo3));
    ASSERT_NE(bar3, nullptr);
    ASSERT_EQ(project.store()->GetPointCount(), 0);
    // No: nothing starts.
    session().on<CPrompt>([](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(15100)));
        d.click(IDCANCEL);
    });
    bar3->SendMessage(WM_COMMAND, IDC_TOPO3_DRAW, 0);
    EXPECT_NE(frame()->GetUIMode(), 16);

    // With a point the drawing starts at once.
    ASSERT_EQ(project.store_point(L"1", 5000, 2000, 10), 1);
    bar3->SendMessage(WM_COMMAND, IDC_TOPO3_DRAW, 0);
    EXPECT_EQ(frame()->GetUIMode(), 16);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST(MenuPopupPlace, KeptInsideTheWindowNearItsEdges)
{
    const CRect window(0, 100, 480, 600);
    const struct {
        int x, y;
        CPoint expected;
    } cases[] = {
        {10, 300, CPoint(10, 300)},   // inside: where asked
        {10, 590, CPoint(10, 550)},   // near the bottom: lower edge on the bottom
        {10, 110, CPoint(10, 150)},   // near the top: upper edge on the top
        {450, 300, CPoint(380, 300)}, // near the right: right edge on the right
        {-1, -1, CPoint(190, 350)},   // centred
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMenuPopup::Place(c.x, c.y, 100, 100, window), c.expected) << c.x << "," << c.y;
}

TEST_F(TopoBarTest, PopupShowsTitleAndCheckMarkAndGivesTheChoice)
{
    CMenuPopup popup;
    ASSERT_TRUE(popup.Build({L"Objects", L"Point 12", L"Line 3"}, 1, 0));
    // The title, a separator, then the choices; the first one checked.
    CMenu& items = popup.GetMenu();
    ASSERT_EQ(items.GetMenuItemCount(), 4u);
    CString text;
    items.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(L"Objects"));
    EXPECT_EQ(items.GetMenuItemID(1), 0u);
    EXPECT_NE(items.GetMenuState(ID_POPUP_FIRST, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(items.GetMenuState(ID_POPUP_FIRST + 1, MF_BYCOMMAND) & MF_CHECKED, 0u);
    items.GetMenuString(ID_POPUP_FIRST + 1, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString(L"Line 3"));
    size_t shown = 0;
    session().on_menu([&](WindowDriver& m) {
        shown = m.menu_texts().size();
        m.choose_command(ID_POPUP_FIRST + 1);
    });
    EXPECT_EQ(popup.Track(-1, -1, nullptr), 1);
    EXPECT_EQ(shown, 3u);

    // Dismissed: no choice.
    CMenuPopup other;
    ASSERT_TRUE(other.Build({L"A", L"B"}, 0, -1));
    session().on_menu([](WindowDriver& m) { m.dismiss_menu(); });
    EXPECT_EQ(other.Track(20, 200, nullptr), -1);
}

TEST_F(TopoBarTest, SmartMenuHandsGridClicksToItsOwnerAndSelectsTheInitialRow)
{
    CGridCtrl grid;
    grid.SetColumnCount(2);
    grid.SetRowCount(4);
    grid.SetFixedRowCount(1);
    grid.SetItemText(0, 0, L"Point");
    grid.SetItemText(0, 1, L"Code");
    for (int r = 1; r < 4; ++r) {
        grid.SetItemText(r, 0, CString(std::to_wstring(r).c_str()));
        grid.SetItemText(r, 1, L"FENCE");
    }
    ClickRecorder owner;
    CSmartMenu menu;
    menu.SetGrid(&owner, &grid, L"Choose a point", 7);
    menu.m_initialRow = 2;
    session().on<CSmartMenu>([&](WindowDriver& d) {
        EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 2);
        // A digit is the dialog's, not the grid's.
        d.press('5');
        CRect cell = d.rect(IDC_SMART_MENU_GRID);
        d.tap(cell.left + 10, cell.top + grid.GetRowHeight(0) + grid.GetRowHeight(1) / 2);
        d.click(IDOK);
    });
    EXPECT_EQ(menu.Run(), IDOK);
    ASSERT_EQ(owner.clicks.size(), 1u);
    EXPECT_EQ(owner.clicks[0].first, 1);
    EXPECT_EQ(menu.GetValue(), 7);

    // Without an initial row nothing is selected; Cancel gives 2.
    CSmartMenu none;
    none.SetGrid(nullptr, &grid, L"Choose", 0);
    grid.SetSelectedRange(-1, -1, -1, -1);
    session().on<CSmartMenu>([&](WindowDriver& d) {
        EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());
        d.click(IDCANCEL);
    });
    EXPECT_EQ(none.Run(), IDCANCEL);
}
