#include "app/cogo/InvertTool.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CInvertTool, CXGToolbar)

BEGIN_MESSAGE_MAP(CInvertTool, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CInvertTool::CInvertTool() = default;

CInvertTool::~CInvertTool() = default;

void CInvertTool::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CInvertTool::Start()
{
    BeginTool();
}

void CInvertTool::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowInvertTool(0);
}
