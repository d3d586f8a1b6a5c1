#include "app/figures/FigureListDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "framework/CWinApp.h"
#include "framework/CDC.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

namespace {
constexpr UINT IDS_FIGURE_LIST_TITLE = 24406;
}

IMPLEMENT_DYNAMIC(CFigureListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CFigureListDlg, CXGDialog)
ON_WM_PAINT()
ON_LBN_DBLCLK(IDC_FIGURE_LIST, OnDoubleClick)
END_MESSAGE_MAP()

CFigureListDlg::CFigureListDlg(CWnd* parent) : CXGDialog(IDD_FIGURE_LIST, parent) {}

CFigureListDlg::~CFigureListDlg() = default;

BOOL CFigureListDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_FIGURE_LIST_TITLE)));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_FIGURE_LIST, this);
    m_figures.clear();
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CFigures* store = app ? app->GetFigures() : nullptr;
    // The list is bounded by the figure numbers a project can hold.
    for (FigInfo* f = store ? store->GetFirstFigure() : nullptr;
         f && m_figures.size() < static_cast<size_t>(CFigures::kMaxFigureNumber); f = f->next)
        if (m_showAll == 1 || f->status == 0)
            m_figures.push_back(f);
    for (FigInfo* f : m_figures)
        m_list.AddString(CFigures::GetFigureLabel(f));
    if (!m_figures.empty())
        m_list.SetCurSel(0);
    return TRUE;
}

void CFigureListDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_list.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_list.MoveWindow(r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4, TRUE);
    m_bLayoutDirty = 0;
}

void CFigureListDlg::OnDoubleClick() { OnOK(); }

void CFigureListDlg::OnOK()
{
    const int index = m_list.m_hWnd ? m_list.GetCurSel() : -1;
    m_chosen = index >= 0 && index < static_cast<int>(m_figures.size()) ? m_figures[static_cast<size_t>(index)] : nullptr;
    CXGDialog::OnOK();
}
