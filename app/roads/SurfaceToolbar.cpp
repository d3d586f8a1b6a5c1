#include "app/roads/SurfaceToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CSurfaceToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSurfaceToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CSurfaceToolbar::CSurfaceToolbar() = default;

CSurfaceToolbar::~CSurfaceToolbar() = default;

void CSurfaceToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSurfaceToolbar::Start()
{
    BeginTool();
}

void CSurfaceToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ToggleSurfaceMode(0);
}
