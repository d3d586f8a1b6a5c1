#include "app/setup/ResectionToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CResectionToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CResectionToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CResectionToolbar::CResectionToolbar() = default;

CResectionToolbar::~CResectionToolbar() = default;

void CResectionToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CResectionToolbar::StartResection()
{
    BeginTool();
    m_running = 1;
}

void CResectionToolbar::EndResection(int)
{
    m_running = 0;
}

void CResectionToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowResectionToolbar(0);
}
