#include "app/cogo/AreaToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CAreaToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CAreaToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CAreaToolbar::CAreaToolbar() = default;

CAreaToolbar::~CAreaToolbar() = default;

void CAreaToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CAreaToolbar::Start()
{
    BeginTool();
}

void CAreaToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ToggleAreaMode(0);
}
