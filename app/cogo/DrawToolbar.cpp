#include "app/cogo/DrawToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CDrawToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CDrawToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CDrawToolbar::CDrawToolbar() = default;

CDrawToolbar::~CDrawToolbar() = default;

void CDrawToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDrawToolbar::StartDraw(const Pnt*, Object*)
{
    BeginTool();
    m_drawing = 1;
}

void CDrawToolbar::EndDraw(int)
{
    m_drawing = 0;
}

void CDrawToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowDrawToolbar(0, nullptr, nullptr);
}
