/*
 * Offers six one-touch tools and passes each press on to the main frame, the menu application or
 * the first bar; it keeps no state of the tools. InitBar attaches the buttons once, and OnPaint
 * places them when the base class's layout flag is up. Most handlers are a single call, but OnDraw
 * first makes sure that an empty project gets a point to draw from.
 */
#include "app/mainframe/TopoToolbar3.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoScaling.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_FIRST_POINT_TITLE = 15099;
constexpr UINT IDS_FIRST_POINT_QUESTION = 15100;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// Control and image of each button, in member order.
constexpr struct {
    // Row i belongs to m_buttons[i]. InitBar and OnPaint both count to the size of m_buttons and
    // index this table with it, so the two must keep the same length and order; the order is also
    // the one on screen, from left to right.
    int id, image;
} kButtons[] = {{IDC_TOPO3_MENU, 2922},       {IDC_TOPO3_DRAW, 2941},   {IDC_TOPO3_STAKING, 2915},
                {IDC_TOPO3_INVERSE, 2923},    {IDC_TOPO3_OFFSET, 2927}, {IDC_TOPO3_PATTERN, 2942}};
}  // namespace

IMPLEMENT_DYNCREATE(CTopoToolbar3, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar3, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_TOPO3_MENU, OnMenu)
ON_COMMAND(IDC_TOPO3_DRAW, OnDraw)
ON_COMMAND(IDC_TOPO3_STAKING, OnStaking)
ON_COMMAND(IDC_TOPO3_INVERSE, OnInverse)
ON_COMMAND(IDC_TOPO3_OFFSET, OnOffset)
ON_COMMAND(IDC_TOPO3_PATTERN, OnPattern)
ON_UPDATE_COMMAND_UI(IDC_TOPO3_MENU, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO3_DRAW, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO3_STAKING, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO3_INVERSE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO3_OFFSET, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO3_PATTERN, OnUpdateEnabled)
END_MESSAGE_MAP()

CTopoToolbar3::CTopoToolbar3() = default;
CTopoToolbar3::~CTopoToolbar3() = default;

void CTopoToolbar3::ApplyScaling() { ScaleTopoBarHeight(this); }

void CTopoToolbar3::InitBar()
{
    // The first button's window tells whether the set-up has been done, so later calls only set
    // the initialized flag again.
    if (m_hWnd && !m_buttons[0].m_hWnd) {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            CBtn& button = m_buttons[i];
            if (!button.SubclassDlgItem(kButtons[i].id, this))
                continue;
            CString caption;
            button.GetWindowText(caption);
            button.Initialize(this, kButtons[i].id, kButtons[i].image, CString(), 0, 32, 1);
            button.SetWindowText(caption);
            button.SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
        }
    }
    SetInitialized(1);
}

void CTopoToolbar3::OnMenu()
{
    // The first bar's handler is used so that the main menu opens in one way from each page.
    if (CMainFrame* frame = Frame())
        if (CTopoToolbar1* bar = frame->GetTopoToolbar1())
            bar->OnMenu();
}

void CTopoToolbar3::OnDraw()
{
    CKestrovaApp* app = App();
    CMainFrame* frame = Frame();
    if (!app || !frame)
        return;
    CKestrovaDoc* doc = app->GetDocument();
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    // Only a store that exists and is empty leads to the question. Without a project or store the
    // draw bar is opened directly, as it is when there are points already.
    if (!store || store->GetPointCount() > 0) {
        frame->ShowDrawToolbar(1, nullptr, nullptr);
        return;
    }
    // Drawing needs a point to start from.
    CPrompt prompt{CString(CLoadStr(IDS_FIRST_POINT_TITLE)), 4};
    if (prompt.AskYesNo(CString(CLoadStr(IDS_FIRST_POINT_QUESTION)), 1) != 1)
        return;
    CDlgEditPnts dialog(nullptr);
    // Starts the editor at 0, 0, 0 so that the user has defined coordinates to accept or change.
    // Declining the question or leaving the editor with a result other than 1 ends the command
    // without opening the draw bar.
    Pnt point;
    point.InitPnt();
    point.SetCoords(0.0, 0.0, 0.0);
    if (dialog.EditPoint(&point, EDITPNT_ROLE_ENTERED, nullptr, nullptr, CString()) != 1)
        return;
    if (NDCView* view = app->GetNDCView())
        view->UpdateDisplay(0);
    // The point is a local variable, so the pointer is valid only until this method returns;
    // whatever has to outlast the call must be copied from it.
    frame->ShowDrawToolbar(1, &point, nullptr);
}

void CTopoToolbar3::OnStaking()
{
    if (CKestrovaApp* app = App())
        app->GetMenuApp()->ShowStakingToolMenu();
}

void CTopoToolbar3::OnInverse()
{
    if (CMainFrame* frame = Frame())
        frame->ActivateInverseTool(1, nullptr, nullptr, 0);
}

void CTopoToolbar3::OnOffset()
{
    if (CMainFrame* frame = Frame())
        frame->ShowOffsetToolbar(1, nullptr, 1, nullptr, 1);
}

void CTopoToolbar3::OnPattern()
{
    if (CMainFrame* frame = Frame())
        frame->ShowPatternToolbar(1, CString());
}

void CTopoToolbar3::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTopoToolbar3::OnPaint()
{
    CPaintDC dc(this);
    // Tested after the paint context exists, because its construction is what validates the
    // window. The flag is then lowered before the closing Invalidate, so the paint that follows
    // does not lay out again.
    if (!GetLayoutPending() || !GetInitialized() || !m_hWnd)
        return;
    SetLayoutPending(0);
    CKVBaseApp* base = KVGetApp();
    CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
    auto sx = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    auto sy = [dpi](int v) { return dpi ? dpi->ScaleY(v) : v; };
    CRect client;
    GetClientRect(&client);
    const int w = std::min(static_cast<int>(client.Width()), sx(400));
    const int width = std::max(w / 6 - sx(1), 0);
    const int height = std::max(static_cast<int>(client.Height()) - sy(1), 0);
    int x = sx(1);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CWnd* c = GetDlgItem(kButtons[i].id);
        const bool last = i + 1 == m_buttons.size();
        // The last button takes what is left up to one pixel before the window's edge, including
        // the rest of the division by six. Unscaled at 400 wide, five buttons are 65 wide from x =
        // 1 and the sixth runs from 331 with 68. In a 480 wide window the first five keep 65
        // because w stops at 400, and the sixth grows to 148.
        const int cx = last ? std::max(static_cast<int>(client.right) - sx(1) - x, 0) : width;
        if (c)
            c->SetWindowPos(nullptr, x, 0, cx, height, SWP_NOZORDER);
        x += width + sx(1);
    }
    Invalidate(FALSE);
}
