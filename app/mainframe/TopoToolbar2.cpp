#include "app/mainframe/TopoToolbar2.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CTopoToolbar2, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar2, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CTopoToolbar2::CTopoToolbar2() = default;

CTopoToolbar2::~CTopoToolbar2() = default;

void CTopoToolbar2::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTopoToolbar2::Start()
{
    BeginTool();
}

void CTopoToolbar2::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowTopoToolbar2(0);
}
