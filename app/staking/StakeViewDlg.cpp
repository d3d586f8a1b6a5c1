#include "app/staking/StakeViewDlg.h"

#include "app/mainframe/MainFrame.h"
#include "framework/CDC.h"

namespace {
const UINT WM_STAKEVIEW_UPDATE = RegisterWindowMessage(L"StakeViewDlgUpdate_Message");
}  // namespace

BEGIN_MESSAGE_MAP(CStakeViewDlg, CWnd)
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(WM_STAKEVIEW_UPDATE, OnRepaintRequest)
END_MESSAGE_MAP()

CStakeViewDlg::CStakeViewDlg() = default;

CStakeViewDlg::~CStakeViewDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

int CStakeViewDlg::Prepare(const CString& text)
{
    m_text = text;
    if (!m_hWnd) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame || !frame->m_hWnd)
            return 0;
        // It covers the map, which the frame lays out between its bars.
        const CRect area = frame->GetViewArea();
        if (!CreateEx(0, L"STATIC", L"", WS_CHILD, area, frame, 0))
            return 0;
    }
    Invalidate(FALSE);
    return 1;
}

void CStakeViewDlg::Update(const StakeViewValues& values)
{
    m_values = values;
    if (m_hWnd)
        Invalidate(FALSE);
}

LRESULT CStakeViewDlg::OnRepaintRequest(WPARAM, LPARAM)
{
    ++m_repaintRequests;
    Invalidate(FALSE);
    return 0;
}

void CStakeViewDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(m_text, &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
}
