#include "app/tsui/ObservationToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CObservationToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CObservationToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CObservationToolbar::CObservationToolbar() = default;

CObservationToolbar::~CObservationToolbar() = default;

void CObservationToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CObservationToolbar::Activate()
{
    BeginTool();
}

void CObservationToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowObservationToolbar(0);
}
