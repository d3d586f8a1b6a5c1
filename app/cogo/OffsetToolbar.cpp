#include "app/cogo/OffsetToolbar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(COffsetToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(COffsetToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

COffsetToolbar::COffsetToolbar() = default;

COffsetToolbar::~COffsetToolbar() = default;

void COffsetToolbar::BeginTool()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void COffsetToolbar::StartOffset(Object* object, CgPoint* point)
{
    BeginTool();
    m_object = object;
    m_point = point;
}

void COffsetToolbar::EndOffset(int)
{
    m_object = nullptr;
    m_point = nullptr;
}

void COffsetToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowOffsetToolbar(0, nullptr, 0, nullptr, 1);
}
