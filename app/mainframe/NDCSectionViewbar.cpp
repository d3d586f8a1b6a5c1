/*
 * Attaches the graphics control to the bar on activation and leaves its sizing to the next paint,
 * where it fills the client area less one pixel on each side.
 */
#include "app/mainframe/NDCSectionViewbar.h"

#include "framework/CDC.h"

IMPLEMENT_DYNAMIC(CNDCSectionViewbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CNDCSectionViewbar, CXGToolbar)
ON_WM_PAINT()
END_MESSAGE_MAP()

CNDCSectionViewbar::CNDCSectionViewbar() = default;

CNDCSectionViewbar::~CNDCSectionViewbar() = default;

nvgraphics::Key CNDCSectionViewbar::Activate()
{
    if (!m_control.m_hWnd && m_hWnd)
        m_control.SubclassDlgItem(IDC_SECTION_VIEW, this);
    SetInitialized(1);
    m_relayout = 1;
    if (m_hWnd)
        Invalidate(FALSE);
    return m_control.GetSegmentKey();
}

void CNDCSectionViewbar::OnPaint()
{
    CPaintDC dc(this);
    // While the control has no window the flags stay set, so a later paint still places it.
    if (!(m_relayout || GetLayoutPending()) || !GetInitialized() || !m_control.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(1, 1);
    m_control.MoveWindow(&client);
    m_relayout = 0;
    SetLayoutPending(0);
}
