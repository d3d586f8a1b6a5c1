#include "app/cogo/PointTool.h"

#include "app/mainframe/MainFrame.h"
#include "model/CgPoint.h"

IMPLEMENT_DYNAMIC(CPointTool, CXGToolbar)

BEGIN_MESSAGE_MAP(CPointTool, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CPointTool::CPointTool() : Object(nullptr) {}

CPointTool::~CPointTool() = default;

void CPointTool::SetPoint(CgPoint* point)
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    m_point = point;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CPointTool::InputCallback(int code, void* data, LONG, DWORD kind)
{
    if (code != kMapPickCode || kind != kMapPickObject || !data)
        return;
    // The map's picks are elements of the job document.
    if (auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data)))
        SetPoint(point);
}

void CPointTool::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->ClearCurrentPoint();
        frame->ShowPointTool(0, nullptr);
    }
}
