/*
 * Runs the bar's second page, whose two switches mirror flags kept by the main frame. InitBar
 * copies the flags to the switches, and a press writes the switch's state back through the frame,
 * so the frame stays the owner. Positions are not computed in InitBar: it raises m_layoutPending
 * and invalidates, and the next OnPaint places the buttons once. ScaleTopoBarHeight, which
 * enlarges a bar on high-resolution screens, is also defined here for the third bar.
 */
#include "app/mainframe/TopoToolbar2.h"

#include <algorithm>

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/TopoScaling.h"
#include "app/mainframe/TopoToolbar1.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TIP_BACK = 24390;
constexpr UINT IDS_TIP_VIEW_CONTROL = 24391;
constexpr UINT IDS_TIP_INSTRUMENT_BAR = 24392;
constexpr UINT IDS_TIP_MENU = 24393;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
CHiDpi* Dpi()
{
    CKVBaseApp* app = KVGetApp();
    return app ? app->GetHiDpi() : nullptr;
}
}  // namespace

// Scales the height the window has at the moment, not a design height, so a second call on the
// same window enlarges it again. SWP_NOMOVE makes the zero position meaningless; the bar stays
// where it is.
void ScaleTopoBarHeight(CWnd* bar)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = Dpi();
    if (!bar || !bar->m_hWnd || !app || app->IsHD() != 1 || !dpi)
        return;
    CRect r;
    bar->GetWindowRect(&r);
    bar->SetWindowPos(nullptr, 0, 0, r.Width(), dpi->ScaleY2(static_cast<int>(r.Height())),
                      SWP_NOMOVE | SWP_NOZORDER);
}

IMPLEMENT_DYNCREATE(CTopoToolbar2, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar2, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_TOPO2_BACK, OnBack)
ON_COMMAND(IDC_TOPO2_MENU, OnMenu)
ON_COMMAND(IDC_TOPO2_VIEW_CONTROL, OnViewControl)
ON_COMMAND(IDC_TOPO2_INSTRUMENT_BAR, OnInstrumentBar)
ON_UPDATE_COMMAND_UI(IDC_TOPO2_BACK, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO2_MENU, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO2_VIEW_CONTROL, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO2_INSTRUMENT_BAR, OnUpdateEnabled)
END_MESSAGE_MAP()

CTopoToolbar2::CTopoToolbar2() = default;
CTopoToolbar2::~CTopoToolbar2() = default;

void CTopoToolbar2::ApplyScaling() { ScaleTopoBarHeight(this); }

void CTopoToolbar2::InitBar()
{
    if (!m_hWnd)
        return;
    if (!m_buttons[Menu].m_hWnd) {
        // Each row names its slot in m_buttons, so the order of the rows is free and need not
        // match the enum. The table is local because the tips are loaded as strings at run time.
        const struct {
            int index, id, image;
            CString tip;
            int toggle, size;
        } specs[] = {
            {Back, IDC_TOPO2_BACK, 724, CString(CLoadStr(IDS_TIP_BACK)), 0, 12},
            {ViewControl, IDC_TOPO2_VIEW_CONTROL, 0, CString(CLoadStr(IDS_TIP_VIEW_CONTROL)), 1, 16},
            {InstrumentBar, IDC_TOPO2_INSTRUMENT_BAR, 0, CString(CLoadStr(IDS_TIP_INSTRUMENT_BAR)), 1, 16},
            {Menu, IDC_TOPO2_MENU, 0, CString(L"Kestrova") + CString(CLoadStr(IDS_TIP_MENU)), 0, 32},
        };
        for (const auto& s : specs) {
            CBtn& button = m_buttons[static_cast<size_t>(s.index)];
            if (!button.SubclassDlgItem(s.id, this))
                continue;
            CString caption;
            button.GetWindowText(caption);
            button.Initialize(this, s.id, s.image, s.tip, s.toggle, s.size, 1);
            button.SetWindowText(caption);
        }
    }
    // Done on each call, not only at set-up, since the frame's flags may have changed while the
    // bar was hidden.
    if (CMainFrame* frame = Frame()) {
        if (m_buttons[InstrumentBar].m_hWnd)
            m_buttons[InstrumentBar].SetCheck(frame->GetTopo2InstrumentBar() ? BST_CHECKED : BST_UNCHECKED);
        if (m_buttons[ViewControl].m_hWnd)
            m_buttons[ViewControl].SetCheck(frame->GetTopo2ViewControl() ? BST_CHECKED : BST_UNCHECKED);
    }
    SetInitialized(1);
    m_layoutPending = 1;
    Invalidate(FALSE);
}

void CTopoToolbar2::OnBack()
{
    if (CMainFrame* frame = Frame())
        frame->ShowTopoToolbar2(0);
}

void CTopoToolbar2::OnMenu()
{
    if (CMainFrame* frame = Frame())
        if (CTopoToolbar1* bar = frame->GetTopoToolbar1())
            bar->OnMenu();
}

void CTopoToolbar2::OnViewControl()
{
    // Reads the state the button has when the command arrives and hands it on; the bar keeps no
    // copy of its own.
    if (CMainFrame* frame = Frame())
        frame->SetTopo2ViewControl(m_buttons[ViewControl].GetCheck() == BST_CHECKED ? 1 : 0);
}

void CTopoToolbar2::OnInstrumentBar()
{
    if (CMainFrame* frame = Frame())
        frame->SetTopo2InstrumentBar(m_buttons[InstrumentBar].GetCheck() == BST_CHECKED ? 1 : 0);
}

void CTopoToolbar2::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTopoToolbar2::OnPaint()
{
    CPaintDC dc(this);
    if (!m_layoutPending || !GetInitialized() || !m_hWnd)
        return;
    // Cleared before the closing Invalidate leads to another paint, which then returns early
    // instead of placing the buttons again.
    m_layoutPending = 0;
    CHiDpi* dpi = Dpi();
    auto sx = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    CRect client;
    GetClientRect(&client);
    const int w = std::min(static_cast<int>(client.Width()), sx(400));
    // Four equal columns, each with a one-pixel gap before it. Unscaled at 400 wide, width is 99
    // and the buttons start at 1, 101, 201 and 301, ending exactly at 400. At 390 the division
    // leaves two pixels unused on the right.
    const int width = w / 4 - sx(1);
    int x = sx(1);
    for (int id : {IDC_TOPO2_BACK, IDC_TOPO2_MENU, IDC_TOPO2_VIEW_CONTROL, IDC_TOPO2_INSTRUMENT_BAR}) {
        if (CWnd* c = GetDlgItem(id))
            c->SetWindowPos(nullptr, x, 0, std::max(width, 0), client.Height(), SWP_NOZORDER);
        x += width + sx(1);
    }
    Invalidate(FALSE);
}
