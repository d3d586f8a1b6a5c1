#include "app/figures/ParcelTool.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CParcelTool, CXGToolbar)

BEGIN_MESSAGE_MAP(CParcelTool, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CParcelTool::CParcelTool() = default;

CParcelTool::~CParcelTool() = default;

void CParcelTool::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CParcelTool::StartParcel(Parcel* parcel)
{
    BeginTool();
    m_parcel = parcel;
}

void CParcelTool::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowParcelTool(0, nullptr);
}
