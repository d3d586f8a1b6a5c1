/*
 * Runs a modal chooser around a grid that stays the caller's property. SetGrid has to come before
 * Run, because OnInitDialog already sizes the columns and selects the opening row; the grid itself
 * is placed later, during painting. Clicks are passed on to the owner object while the dialog is
 * open. Owner and grid are kept as plain pointers, so both must outlive the run.
 */
#include "app/mainframe/SmartMenu.h"

#include <algorithm>

#include "framework/CDC.h"
#include "kits/CGridCtrl.h"
#include "model/Object.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"

namespace {
// The application sound of a choice.
constexpr int kChoiceSound = 6;
// The dialog's own controls that a digit key focuses: 2505 + digit.
constexpr int kDigitControlBase = 2505;

// Without an application or its scaler the value passes through unscaled.
int sx(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}
int sy(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}
void PlayChoiceSound()
{
    if (CKVBaseApp* app = KVGetApp())
        app->playSound(kChoiceSound);
}
}  // namespace

IMPLEMENT_DYNCREATE(CSmartMenu, CXGDialog)

BEGIN_MESSAGE_MAP(CSmartMenu, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, IDC_SMART_MENU_GRID, OnGridClick)
END_MESSAGE_MAP()

CSmartMenu::CSmartMenu() : CXGDialog(IDD_SMART_MENU, nullptr) {}

CSmartMenu::~CSmartMenu() = default;

void CSmartMenu::SetGrid(Object* owner, CGridCtrl* grid, const CString& title, int value)
{
    m_owner = owner;
    m_grid = grid;
    m_gridForm = grid ? 1 : 0;
    m_value = value;
    SetTitle(title);
    CXGDialog::SetGrid(grid);
}

// Every result other than IDOK, a dialog that failed to open included, is reported as IDCANCEL.
int CSmartMenu::Run() { return DoModal() == IDOK ? IDOK : IDCANCEL; }

BOOL CSmartMenu::OnInitDialog()
{
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    if (m_grid && m_grid->m_hWnd) {
        if (m_fitColumns == 1)
            FitColumns();
        if (m_initialRow >= 0 && m_initialRow < m_grid->GetRowCount() && m_grid->GetColumnCount() > 0) {
            m_grid->SetSelectedRange(m_initialRow, 0, m_initialRow, m_grid->GetColumnCount() - 1, TRUE);
            m_grid->EnsureVisible(m_initialRow, 0);
        }
    }
    // The dialog takes the focus itself, which is why FALSE is returned: TRUE would let the
    // framework move the focus to the first control.
    SetFocus();
    SetForegroundWindow();
    return FALSE;
}

void CSmartMenu::FitColumns()
{
    CClientDC dc(m_grid);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        int widest = 0;
        for (int row = 0; row < m_grid->GetRowCount(); ++row)
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(m_grid->GetItemText(row, col)).cx));
        // A text 100 pixels wide gives a column of 124 at scale 1; a column without text still
        // gets the 24.
        m_grid->SetColumnWidth(col, widest + sx(24));
    }
    m_grid->Refresh();
}

void CSmartMenu::OnPaint()
{
    // Constructed before the early return because it validates the window; without it Windows
    // would go on sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid || !m_grid->m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // Leaves a margin of 1 at the sides and 2 above and below: an unscaled client area of 400 x
    // 300 gives a grid of 398 x 296. The last column is expanded after this, since it needs the
    // final width.
    m_grid->MoveWindow(r.left + sx(1), r.top + sy(2), r.Width() - sx(2), r.Height() - sy(4), TRUE);
    if (m_widenColumns == 1)
        m_grid->ExpandLastColumn();
    // Cleared only once the layout is done, so a paint that comes before the grid has a window
    // leaves the work to a later one.
    m_bLayoutDirty = 0;
}

void CSmartMenu::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!m_owner || !m_grid)
        return;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (!view)
        return;
    PlayChoiceSound();
    m_owner->OnGridClick(m_grid, view->iRow, view->iColumn);
}

BOOL CSmartMenu::PreTranslateMessage(MSG* pMsg)
{
    // Key '3' focuses control 2508. The digit is swallowed even when no such control exists, so it
    // never reaches the grid or an edit field as input.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam >= '0' && pMsg->wParam <= '9') {
        PlayChoiceSound();
        if (CWnd* target = GetDlgItem(kDigitControlBase + static_cast<int>(pMsg->wParam - '0')))
            target->SetFocus();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}
