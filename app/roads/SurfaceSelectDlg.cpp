#include "app/roads/SurfaceSelectDlg.h"

#include "app/project/LXDocKV.h"
#include "model/Surfaces.h"
#include "framework/CDC.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_SURFACE_SELECT_TITLE = 20365;
}

IMPLEMENT_DYNAMIC(CSurfaceSelectDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSurfaceSelectDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSurfaceSelectDlg::CSurfaceSelectDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CSurfaceSelectDlg::~CSurfaceSelectDlg() = default;

BOOL CSurfaceSelectDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_SURFACE_SELECT_TITLE)));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    if (!m_list.SubclassDlgItem(IDC_SURFACE_LIST, this))
        return TRUE;
    OwnedStringMap<Surfaces>& sets = TheLXDoc().SurfaceGroups();
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        sets.GetNextAssoc(pos, key, set);
        if (set)
            m_list.AddString(key);
    }
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(0);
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
    m_list.MoveWindow(r.left + 4, r.top + 4, r.Width() - 8, own.Height(), TRUE);
    m_bLayoutDirty = 0;
}

void CSurfaceSelectDlg::OnOK()
{
    const int index = m_list.m_hWnd ? m_list.GetCurSel() : -1;
    // Without a surface there is nothing to stake against.
    if (index < 0)
        return;
    m_list.GetLBText(index, m_chosen);
    CXGDialog::OnOK();
}
