#include "app/mainframe/SelectPointToolbar.h"

#include "app/mainframe/MainFrame.h"
#include "app/project/CgPointKV.h"

IMPLEMENT_DYNAMIC(CSelectPointToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSelectPointToolbar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CSelectPointToolbar::CSelectPointToolbar() : Object(nullptr) {}

CSelectPointToolbar::~CSelectPointToolbar() = default;

void CSelectPointToolbar::Start(const CString& title, const CString& text, SelectPointCallback callback, int option)
{
    m_title = title;
    m_chosenText = text;
    m_callback = callback;
    m_option = option;
    m_chosen = nullptr;
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSelectPointToolbar::InputCallback(int code, void* data, LONG, DWORD kind)
{
    if (code != kMapPickCode || kind != kMapPickObject || !data)
        return;
    // The map's picks are elements of the job document.
    if (auto* point = dynamic_cast<CgPointKV*>(static_cast<Object*>(data)))
        SetChoice(point, point->getName());
}

void CSelectPointToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
}
