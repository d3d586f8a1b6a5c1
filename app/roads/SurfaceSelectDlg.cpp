/*
 * Lets the surveyor pick one surface from a combo box and makes it the active surface on OK, or
 * opens the surface manager from the extra button. CSurfaceMgrDlg fills the list, and OnOK reads
 * the chosen Surface pointer from the entry's item data. While the manager is open it holds a
 * pointer to this dialog's list, which the destructor takes back.
 */
#include "app/roads/SurfaceSelectDlg.h"

#include "app/roads/RoadDialogAids.h"
#include "app/roads/SurfaceMgrDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "framework/CDC.h"
#include "model/Surface.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TITLE = 28781, IDS_OK = 28782, IDS_MANAGER = 28783, IDS_NONE = 28784;
}

IMPLEMENT_DYNAMIC(CSurfaceSelectDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSurfaceSelectDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_XG_EXTRA, OnManager)
END_MESSAGE_MAP()

CSurfaceSelectDlg::CSurfaceSelectDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CSurfaceSelectDlg::~CSurfaceSelectDlg()
{
    // The manager may outlive the list it was to refill.
    CKestrovaApp* app = roads::app_object();
    // Only this dialog's own list is withdrawn; another one set as pending since then stays.
    if (CSurfaceMgrDlg* manager = app ? app->GetSurfaceMgrDlg() : nullptr)
        if (manager->GetPendingCombo() == &m_list)
            manager->SetPendingCombo(nullptr);
}

void CSurfaceSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // The exchange runs on every UpdateData, so the list is subclassed only while it has no
    // window.
    if (!m_list.m_hWnd)
        m_list.SubclassDlgItem(IDC_SURFACE_LIST, this);
}

BOOL CSurfaceSelectDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(IDS_OK)));
    SetExtraButton(CString(CLoadStr(IDS_MANAGER)));
    CXGDialog::OnInitDialog();
    // The exchange attaches m_list to its control, so it has to come before the fill.
    UpdateData(FALSE);
    CSurfaceMgrDlg::FillSurfaceCombo(&m_list);
    return TRUE;
}

void CSurfaceSelectDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_list.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    CRect own;
    m_list.GetWindowRect(&own);
    // The width follows the client area, with sx(4) left free on either side, while the height
    // stays the control's own.
    m_list.MoveWindow(r.left + roads::sx(4), r.top + roads::sy(8), r.Width() - roads::sx(8), own.Height(), TRUE);
    m_bLayoutDirty = 0;
}

void CSurfaceSelectDlg::OnOK()
{
    const int index = m_list.m_hWnd ? m_list.GetCurSel() : -1;
    auto* surface = index >= 0 ? reinterpret_cast<Surface*>(m_list.GetItemData(index)) : nullptr;
    if (!surface) {
        CPrompt prompt{GetAppTitle(), 4};
        prompt.ShowMessage(CString(CLoadStr(IDS_NONE)));
        return;
    }
    if (CKestrovaApp* app = roads::app_object())
        app->SetActiveSurface(surface);
    CXGDialog::OnOK();
}

void CSurfaceSelectDlg::OnManager()
{
    CKestrovaApp* app = roads::app_object();
    CSurfaceMgrDlg* manager = app ? app->GetSurfaceMgrDlg() : nullptr;
    if (!manager)
        return;
    manager->SetPendingCombo(&m_list);
    // Made anew, so that it stands above this dialog.
    if (manager->GetSafeHwnd())
        manager->CloseModeless();
    manager->ResetTreeFilled();
    manager->ShowModeless(1);
    manager->RefreshSurfaceList();
}
