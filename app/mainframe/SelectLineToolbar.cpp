#include "app/mainframe/SelectLineToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CSelectLineToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSelectLineToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CSelectLineToolbar::CSelectLineToolbar() = default;

CSelectLineToolbar::~CSelectLineToolbar() = default;

void CSelectLineToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSelectLineToolbar::Start(int option)
{
    BeginTool();
    m_option = option;
    m_selected = nullptr;
}

void CSelectLineToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowSelectLineToolbar(0, nullptr, 0);
}
