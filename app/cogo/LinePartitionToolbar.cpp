#include "app/cogo/LinePartitionToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CLinePartitionToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CLinePartitionToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CLinePartitionToolbar::CLinePartitionToolbar() = default;

CLinePartitionToolbar::~CLinePartitionToolbar() = default;

void CLinePartitionToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLinePartitionToolbar::StartPartition(SegmentPnt* line)
{
    BeginTool();
    m_line = line;
}

void CLinePartitionToolbar::EndPartition(int)
{
    m_line = nullptr;
}

void CLinePartitionToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowLinePartitionToolbar(0, nullptr);
}
