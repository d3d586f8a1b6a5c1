/*
 * Turns a linework figure picked on the map into the boundary held by the volume dialog, and leads
 * back to that dialog. Start names the bar to the main frame as the receiver of picks,
 * InputCallback copies the picked figure's points into the dialog, and OnReturn ends the pick mode
 * and shows the dialog again. The bar keeps no boundary of its own, and each pick replaces the one
 * before.
 */
#include "app/roads/SurfaceToolbar.h"

#include <algorithm>

#include "app/roads/RoadDialogAids.h"
#include "app/roads/SurfaceVolumeDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "framework/CDC.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT IDS_RETURN = 15078, IDS_NODE_TITLE = 15079, IDS_NODE_SKIPPED = 15080;
// Guards the walks along a figure's nodes against a damaged chain.
constexpr int kMaxNodes = 1 << 16;

CSurfaceVolumeDlg* VolumeDialog()
{
    CKestrovaApp* app = roads::app_object();
    return app ? app->GetSurfaceVolumeDlg() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSurfaceToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSurfaceToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(CSurfaceToolbar::IDC_ST_RETURN, OnReturn)
ON_UPDATE_COMMAND_UI(CSurfaceToolbar::IDC_ST_RETURN, OnUpdateReturn)
END_MESSAGE_MAP()

CSurfaceToolbar::CSurfaceToolbar() : Object(nullptr) {}

CSurfaceToolbar::~CSurfaceToolbar() = default;

void CSurfaceToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    if (!m_prompt.m_hWnd && GetDlgItem(IDC_ST_PROMPT))
        m_prompt.SubclassDlgItem(IDC_ST_PROMPT, this);
}

void CSurfaceToolbar::Start()
{
    // The button, font and escape command are set up once, when the window exists. The pick mode
    // below is asked for on each call, because OnReturn resets it.
    if (!m_initialised && m_hWnd) {
        CRect r(0, 0, 60, 30);
        if (m_btnReturn.AddButton(this, IDC_ST_RETURN, 0, r, 0, CString(), 0, 0, 1)) {
            m_btnReturn.SetWindowText(CLoadStr(IDS_RETURN));
            m_btnReturn.ShowWindow(SW_SHOW);
        }
        CKVBaseApp* app = KVGetApp();
        if (app && app->IsHD() && m_font.GetSafeHandle()) {
            if (m_btnReturn.m_hWnd)
                m_btnReturn.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
            if (CWnd* label = GetDlgItem(IDC_ST_PROMPT))
                label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
        }
        SetEscapeCmd(IDC_ST_RETURN);
        SetInitialized(1);
        m_initialised = 1;
    }
    if (m_hWnd)
        UpdateData(FALSE);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetPickMode(3, this);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSurfaceToolbar::InputCallback(int code, void* data, LONG lParam, DWORD wParam)
{
    // For code 2382 data has to point to a SegmentPnt, as it is cast below without a type test.
    if (code != 2382 || !data) {
        Object::InputCallback(code, data, lParam, wParam);
        return;
    }
    CSurfaceVolumeDlg* volume = VolumeDialog();
    if (!volume)
        return;
    // The old boundary goes before the walk, so a figure without line or spline nodes leaves an
    // empty one.
    volume->ClearBoundary();
    auto* node = static_cast<SegmentPnt*>(data);
    // A figure picked anywhere gives the same boundary: from its first node.
    for (int left = kMaxNodes; node->prev && left > 0; --left)
        node = node->prev;
    // The count starts afresh for the walk forward, so up to 65536 nodes are read whatever the
    // walk back used.
    int left = kMaxNodes;
    for (const SegmentPnt* n = node; n && left > 0; n = n->next, --left) {
        if (n->type == SegmentPnt::kLine || n->type == SegmentPnt::kSpline) {
            volume->AddBoundaryVertex(n->pnt);
            continue;
        }
        // Each node of another type brings one message and is left out, so its neighbours become
        // adjacent vertices: line, other, line gives two.
        CPrompt prompt{CString(CLoadStr(IDS_NODE_TITLE)), 4};
        prompt.ShowMessage(CString(CLoadStr(IDS_NODE_SKIPPED)));
    }
    volume->DrawBoundary(0);
}

void CSurfaceToolbar::OnReturn()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (frame) {
        frame->ResetPickMode();
        frame->ToggleSurfaceMode(0);
    }
    if (CSurfaceVolumeDlg* volume = VolumeDialog()) {
        volume->ShowModeless(1);
        // The refresh ends in the dialog's UpdateControls, which draws or hides the new boundary
        // by its check box.
        volume->RefreshSurfaceLists();
    }
}

void CSurfaceToolbar::OnUpdateReturn(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(TRUE);
}

void CSurfaceToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // With sx(n) equal to n and a client 400 wide, the label runs from 10 to 327 and the button
    // from 338 to 399. A wider bar keeps these places.
    const int right = client.left + std::min(client.Width(), roads::sx(400));
    const int top = roads::sy(1), height = std::max(client.Height() - roads::sy(2), 1);
    if (CWnd* label = GetDlgItem(IDC_ST_PROMPT))
        label->MoveWindow(client.left + roads::sx(10), top, std::max(right - roads::sx(73) - roads::sx(10), 1),
                          height, TRUE);
    if (m_btnReturn.m_hWnd)
        m_btnReturn.MoveWindow(right - roads::sx(62), top, roads::sx(61), height, TRUE);
    SetLayoutPending(0);
}

void CSurfaceToolbar::OnPaint()
{
    CPaintDC dc(this);
    // A paint while the bar is hidden leaves the flag set, so the layout is made up for later.
    if (GetLayoutPending() && IsWindowVisible())
        Layout();
}
