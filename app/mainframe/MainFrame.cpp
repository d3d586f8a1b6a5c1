#include "app/mainframe/MainFrame.h"

#include "app/core/KestrovaApp.h"

IMPLEMENT_DYNCREATE(CMainFrame, CKVBaseMainFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CKVBaseMainFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CKVBaseMainFrame::OnCreate(lpcs) == -1)
        return -1;
    // The application lays out for the screen the frame really has.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp())) {
        CRect r;
        GetWindowRect(&r);
        app->SetScreenSize(r.Width(), r.Height());
    }
    return 0;
}
