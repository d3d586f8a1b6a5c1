#include "app/mainframe/ViewControlDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "framework/CFrameWnd.h"

IMPLEMENT_DYNCREATE(CViewControlDlg, CXGToolbar)

BEGIN_MESSAGE_MAP(CViewControlDlg, CXGToolbar)
ON_COMMAND(ID_VIEW_FIT, OnFitView)
ON_COMMAND(ID_VIEW_ZOOM, OnZoomMode)
ON_COMMAND(ID_VIEW_ZOOM_WINDOW, OnZoomWindowMode)
ON_COMMAND(ID_VIEW_PAN, OnPanMode)
ON_COMMAND(ID_VIEW_PREVIOUS, OnPreviousView)
END_MESSAGE_MAP()

CViewControlDlg::CViewControlDlg() = default;

CViewControlDlg::~CViewControlDlg() = default;

BOOL CViewControlDlg::Create(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd() || GetSafeHwnd())
        return FALSE;
    return CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 1, 1), parent, 0);
}

CKestrovaView* CViewControlDlg::ProjectView()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* frame = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
    return frame ? dynamic_cast<CKestrovaView*>(frame->GetActiveView()) : nullptr;
}

void CViewControlDlg::ToggleMode(int mode)
{
    CKestrovaView* view = ProjectView();
    const bool leaving = m_navigationMode == mode;
    m_navigationMode = leaving ? NavNone : mode;
    if (!view)
        return;
    const int on = leaving ? 0 : 1;
    switch (mode) {
    case NavZoom:
        view->SetMagnifyMode(on);
        break;
    case NavZoomWindow:
        view->SetBoxMode(on);
        break;
    case NavPan:
        view->SetPanMode(on);
        break;
    default:
        break;
    }
    // Leaving a mode in 3D returns to orbiting rather than to picking.
    if (leaving && m_orbit == 1)
        view->SetOrbitMode(1);
}

void CViewControlDlg::OnZoomMode() { ToggleMode(NavZoom); }

void CViewControlDlg::OnZoomWindowMode() { ToggleMode(NavZoomWindow); }

void CViewControlDlg::OnPanMode() { ToggleMode(NavPan); }

void CViewControlDlg::OnPreviousView()
{
    if (CKestrovaView* view = ProjectView())
        view->SaveRestoreCamera(0);
}

void CViewControlDlg::OnFitView()
{
    if (CKestrovaView* view = ProjectView())
        view->FitToExtents();
    m_navigationMode = NavNone;
    m_orbit = 0;
}
