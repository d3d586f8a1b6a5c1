#include "app/mainframe/TemplateSaveToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CTemplateSaveToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CTemplateSaveToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CTemplateSaveToolbar::CTemplateSaveToolbar() = default;

CTemplateSaveToolbar::~CTemplateSaveToolbar() = default;

void CTemplateSaveToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTemplateSaveToolbar::Start()
{
    BeginTool();
    m_running = 1;
}

void CTemplateSaveToolbar::End(int)
{
    m_running = 0;
}

void CTemplateSaveToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowTemplateSaveToolbar(0);
}
