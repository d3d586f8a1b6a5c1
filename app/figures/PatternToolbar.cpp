#include "app/figures/PatternToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CPatternToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CPatternToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CPatternToolbar::CPatternToolbar() = default;

CPatternToolbar::~CPatternToolbar() = default;

void CPatternToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CPatternToolbar::StartPattern(const CString& name)
{
    BeginTool();
    m_name = name;
}

void CPatternToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPatternToolbar(0, CString());
}
