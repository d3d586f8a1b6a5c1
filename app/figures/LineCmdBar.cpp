#include "app/figures/LineCmdBar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CLineCmdBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CLineCmdBar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CLineCmdBar::CLineCmdBar() = default;

CLineCmdBar::~CLineCmdBar() = default;

void CLineCmdBar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLineCmdBar::Start(SegmentPnt* line)
{
    if (!line)
        return;
    BeginTool();
    m_line = line;
}

void CLineCmdBar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowLineCmdBar(0, nullptr);
}
