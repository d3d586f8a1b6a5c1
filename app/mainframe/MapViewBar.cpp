/*
 * Binds the bar's single button, places it on paint and passes its command on to the main frame.
 * Activate stores the dialog and marks the layout stale, OnPaint places the button and clears that
 * mark, and OnClose leaves hiding the bar to the frame.
 */
#include "app/mainframe/MapViewBar.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {
constexpr int kImageCancel = 595;
constexpr UINT IDS_MAPVIEW_TIP = 23131;
constexpr UINT IDS_MAPVIEW_CAPTION = 23132;
constexpr int kImageSize = 32;
// Tool bars lay out in at most this many design pixels of their width.
constexpr int kMaxWidth = 400;

}  // namespace

IMPLEMENT_DYNAMIC(CMapViewBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CMapViewBar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_UPDATE_COMMAND_UI(IDC_BAR_CLOSE, OnUpdateClose)
END_MESSAGE_MAP()

CMapViewBar::CMapViewBar() = default;

CMapViewBar::~CMapViewBar() = default;

void CMapViewBar::Activate(CXGDialog* dialog)
{
    // Done once, and only when the window exists: an earlier call still keeps the dialog, and a
    // later Activate binds the button.
    if (!m_btnClose.m_hWnd && m_hWnd && m_btnClose.SubclassDlgItem(IDC_BAR_CLOSE, this)) {
        m_btnClose.Initialize(this, IDC_BAR_CLOSE, kImageCancel, CString(CLoadStr(IDS_MAPVIEW_TIP)), 0, kImageSize, 1);
        m_text = CLoadStr(IDS_MAPVIEW_CAPTION);
        m_btnClose.SetWindowText(m_text);
        SetEscapeCmd(IDC_BAR_CLOSE);
    }
    m_pDialog = dialog;
    m_relayout = 1;
    SetInitialized(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMapViewBar::OnPaint()
{
    CPaintDC dc(this);
    if (!(m_relayout || GetLayoutPending()) || !m_btnClose.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), AppScaleX(kMaxWidth));
    // On a client 480 wide at scale 1, width is 400 and the button takes 398 of it, starting one
    // pixel in.
    m_btnClose.MoveWindow(AppScaleX(1), AppScaleY(1), width - 2 * AppScaleX(1), client.Height() - 2 * AppScaleY(1));
    m_relayout = 0;
    SetLayoutPending(0);
}

void CMapViewBar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowMapViewBar(0, nullptr);
}

void CMapViewBar::OnUpdateClose(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
