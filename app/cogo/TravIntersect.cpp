#include "app/cogo/TravIntersect.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CTravIntersect, CXGToolbar)

BEGIN_MESSAGE_MAP(CTravIntersect, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CTravIntersect::CTravIntersect() = default;

CTravIntersect::~CTravIntersect() = default;

void CTravIntersect::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTravIntersect::Start()
{
    BeginTool();
}

void CTravIntersect::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowTravIntersect(0);
}
