#include "app/figures/LineCmdBar.h"

#include "app/mainframe/MainFrame.h"
#include "ui/SegmentPnt.h"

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

void CLineCmdBar::SelectNode(SegmentPnt* node)
{
    if (!node || !node->next)
        return;
    BeginTool();
    m_line = node;
}

void CLineCmdBar::ForgetNode(const SegmentPnt* node)
{
    if (!node || node == m_line)
        m_line = nullptr;
}

void CLineCmdBar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowLineCmdBar(0, nullptr);
}
