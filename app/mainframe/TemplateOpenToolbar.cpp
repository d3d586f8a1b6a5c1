#include "app/mainframe/TemplateOpenToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CTemplateOpenToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CTemplateOpenToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CTemplateOpenToolbar::CTemplateOpenToolbar() = default;

CTemplateOpenToolbar::~CTemplateOpenToolbar() = default;

void CTemplateOpenToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTemplateOpenToolbar::Start()
{
    BeginTool();
    m_running = 1;
}

void CTemplateOpenToolbar::End(int)
{
    m_running = 0;
}

void CTemplateOpenToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowTemplateOpenToolbar(0);
}
