#include "app/cogo/BaselineToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CBaselineToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CBaselineToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CBaselineToolbar::CBaselineToolbar() = default;

CBaselineToolbar::~CBaselineToolbar() = default;

void CBaselineToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBaselineToolbar::Start()
{
    BeginTool();
}

void CBaselineToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowBaselineToolbar(0);
}
