#include "app/cogo/InverseToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CInverseToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CInverseToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CInverseToolbar::CInverseToolbar() = default;

CInverseToolbar::~CInverseToolbar() = default;

void CInverseToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CInverseToolbar::StartInverse(CgPoint* from)
{
    BeginTool();
    m_from = from;
    SetResults(CString(), 0.0, CString(), 0.0);
}

void CInverseToolbar::SetResults(const CString& firstText, double first, const CString& secondText, double second)
{
    m_firstText = firstText;
    m_first = first;
    m_secondText = secondText;
    m_second = second;
}

void CInverseToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateInverseTool(0, nullptr, nullptr, 0);
}
