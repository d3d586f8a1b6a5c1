#include "app/mapview/3DCtrlBar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(C3DCtrlBar, CXGToolbar)

BEGIN_MESSAGE_MAP(C3DCtrlBar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

C3DCtrlBar::C3DCtrlBar() = default;

C3DCtrlBar::~C3DCtrlBar() = default;

void C3DCtrlBar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void C3DCtrlBar::Activate()
{
    BeginTool();
}

void C3DCtrlBar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->Show3DCtrlBar(0);
}
