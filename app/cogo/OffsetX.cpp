#include "app/cogo/OffsetX.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(COffsetX, CXGToolbar)

BEGIN_MESSAGE_MAP(COffsetX, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

COffsetX::COffsetX() = default;

COffsetX::~COffsetX() = default;

void COffsetX::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void COffsetX::Start()
{
    BeginTool();
}

void COffsetX::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowOffsetIntersection(0);
}
