/*
 * Shows the figures held by CFigures in a grid and passes the button commands on to that store.
 * FillList keeps a figure's pointer in the item data of its row, and GetSelectedFigure reads it
 * back for the finish, close, delete and OK handlers. After a command the grid is rebuilt from the
 * store, so no row outlives a deleted figure. The dialog owns no figures; its pointers are
 * borrowed from the store's list.
 */
#include "app/figures/FigureListDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/figures/LineCmdBar.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgNewFig.h"
#include "app/points/EdFcfDoc.h"
#include "compute/FeatureControl.h"
#include "compute/StatusRecords.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

namespace {

constexpr UINT IDS_TITLE = 22184;
constexpr UINT IDS_NEW = 22185, IDS_CLOSE = 22186, IDS_OPEN_ONLY = 22187, IDS_FINISH = 22188, IDS_DELETE = 22189;
// Indexed by grid column, so the order must follow the cells that FillList writes and there must
// be kColumns entries.
constexpr UINT IDS_HEADERS[] = {22190, 22191, 22192, 22193, 22194};
constexpr UINT IDS_YES = 22195, IDS_NO = 22196, IDS_NO_CODE = 22088;

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

int scale_x(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int scale_y(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

CFigures* figure_store()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetFigures() : nullptr;
}

// The name is added only when it differs from the code text: code "EP" with name "EP" reads "EP",
// with name "North" it reads "EP North". A code entry with an empty code shows its description.
CString label_text(const FigInfo* f)
{
    CString text = !f->fc ? CString(CLoadStr(IDS_NO_CODE)) : (f->fc->code.IsEmpty() ? f->fc->description : f->fc->code);
    if (f->name != text)
        text += L" " + f->name;
    return text;
}

// Line command 0 stops further points from joining the figure; when another figure is the active
// one, its command is left running.
void end_line_command_if_active(const FigInfo* f)
{
    CFigures* store = figure_store();
    if (store && f && store->GetActiveFigure() == f) {
        if (CKestrovaApp* app = app_object())
            app->SetLineCommand(0);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CFigureListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CFigureListDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CFigureListDlg::IDC_FL_NEW, OnNewFigure)
ON_BN_CLICKED(CFigureListDlg::IDC_FL_FINISH, OnFinish)
ON_BN_CLICKED(CFigureListDlg::IDC_FL_CLOSE, OnCloseFigure)
ON_BN_CLICKED(CFigureListDlg::IDC_FL_OPEN_ONLY, OnOpenOnly)
ON_BN_CLICKED(CFigureListDlg::IDC_FL_DELETE, OnDeleteFigure)
END_MESSAGE_MAP()

CFigureListDlg::CFigureListDlg(CWnd* parent) : CXGDialog(IDD_FIGURE_LIST, parent) {}

CFigureListDlg::~CFigureListDlg() = default;

BOOL CFigureListDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    SetHelpFile(L"Figure_List.htm");
    CXGDialog::OnInitDialog();
    // The button members are held by reference, so the loop sets up the members themselves. A
    // control that cannot be subclassed is skipped.
    struct {
        CBtn& button;
        int id;
        UINT caption;
        int check;
    } buttons[] = {{m_btnNew, IDC_FL_NEW, IDS_NEW, 0},
                   {m_btnFinish, IDC_FL_FINISH, IDS_FINISH, 0},
                   {m_btnClose, IDC_FL_CLOSE, IDS_CLOSE, 0},
                   {m_btnOpenOnly, IDC_FL_OPEN_ONLY, IDS_OPEN_ONLY, 1},
                   {m_btnDelete, IDC_FL_DELETE, IDS_DELETE, 0}};
    for (auto& b : buttons) {
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), b.check, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
        }
    }
    // The check is the inverse of m_showAll: 0 lists the open figures, so the box is then ticked.
    if (m_btnOpenOnly.m_hWnd)
        m_btnOpenOnly.SetCheck(m_showAll == 0 ? 1 : 0);
    FillList(1);
    Layout();
    return TRUE;
}

BOOL CFigureListDlg::DestroyWindow()
{
    m_btnNew.Clear();
    return CXGDialog::DestroyWindow();
}

// Rebuilds the whole grid, so with selectActive the row selected afterwards is the active
// figure's, which need not be the one just changed.
void CFigureListDlg::FillList(int selectActive)
{
    if (!m_grid.m_hWnd)
        return;
    CFigures* store = figure_store();
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetSortColumn(0);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetItemText(0, c, CLoadStr(IDS_HEADERS[c]));
    // Row 0 holds the headers; rows is the index of the next row to fill, and the grid grows by
    // one for a listed figure.
    int rows = 1;
    // Bounded by the figure numbers a project can hold.
    for (FigInfo* f = store ? store->GetFirstFigure() : nullptr; f && rows <= CFigures::kMaxFigureNumber;
         f = f->next) {
        // Status 0 means open. A figure with status 1 is listed only when m_showAll is 1, and its
        // second column then reads as "no".
        if (m_showAll != 1 && f->status != 0)
            continue;
        m_grid.SetRowCount(rows + 1);
        CString text;
        text.Format(L"%d", static_cast<int>(f->grp));
        m_grid.SetItemText(rows, 0, text);
        m_grid.SetItemText(rows, 1, CLoadStr(f->status ? IDS_NO : IDS_YES));
        m_grid.SetItemText(rows, 2, label_text(f));
        text.Format(L"%4d", store->CountNodes(f));
        m_grid.SetItemText(rows, 3, text);
        m_grid.SetItemText(rows, 4, CLoadStr(f->closed ? IDS_YES : IDS_NO));
        // The sort below changes row numbers, so the pointer stored with the cells is what ties a
        // row to its figure.
        for (int c = 0; c < kColumns; ++c)
            m_grid.SetItemData(rows, c, reinterpret_cast<LPARAM>(f));
        ++rows;
    }
    // A text sort, as the list has always read: "10" before "9".
    m_grid.SortItems(0, TRUE);
    // Searched after the sort, when row numbers are final. An active figure left out by the
    // open-only filter matches no row.
    FigInfo* active = store ? store->GetActiveFigure() : nullptr;
    for (int r = 1; selectActive && active && r < m_grid.GetRowCount(); ++r) {
        if (reinterpret_cast<FigInfo*>(m_grid.GetItemData(r, 0)) == active) {
            m_grid.SetSelectedRange(r, 0, r, kColumns - 1);
            m_grid.EnsureVisible(r, 0);
            break;
        }
    }
    m_grid.AutoSizeColumns();
    const int pad = scale_x(24);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetColumnWidth(c, m_grid.GetColumnWidth(c) + pad);
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
}

FigInfo* CFigureListDlg::GetSelectedFigure() const
{
    if (!m_grid.m_hWnd || m_grid.GetSelectedCount() <= 0)
        return nullptr;
    const int row = m_grid.GetSelectedCellRange().GetMinRow();
    // Row 0 is the header and carries no figure.
    if (row < 1 || row >= m_grid.GetRowCount())
        return nullptr;
    return reinterpret_cast<FigInfo*>(m_grid.GetItemData(row, 0));
}

void CFigureListDlg::Layout()
{
    if (!m_hWnd || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int h = scale_y(32);
    const int w = r.Width();
    int x = r.left + 1;
    const int y = r.top + 3;
    // Width 0 marks the last button, which takes what is left, rounding remainders included. With
    // r.left 0 and r.right 485 the widths are 120, 120, 80 and 80, the buttons start at 1, 122,
    // 243 and 324, and the last runs from 405 to 485.
    struct {
        CBtn& button;
        int width;
    } row[] = {{m_btnOpenOnly, (w - 5) / 4},
               {m_btnFinish, (w - 5) / 4},
               {m_btnNew, (w - 5) / 6},
               {m_btnClose, (w - 5) / 6},
               {m_btnDelete, 0}};
    for (auto& b : row) {
        const int width = b.width ? b.width : r.right - x;
        if (b.button.m_hWnd)
            b.button.MoveWindow(x, y, width, h, TRUE);
        // Advanced even for a button without a window, so the others keep their places.
        x += width + 1;
    }
    m_grid.MoveWindow(r.left + 1, r.top + h + 5, w - 2, r.bottom - 1 - (r.top + h + 5), TRUE);
    m_bLayoutDirty = 0;
}

void CFigureListDlg::OnPaint()
{
    // Layout clears the flag only after it has moved the controls; if it returns early for want of
    // a window, the next paint tries again.
    if (m_bLayoutDirty)
        Layout();
    CXGDialog::OnPaint();
}

void CFigureListDlg::OnNewFigure()
{
    CFigures* store = figure_store();
    CKestrovaApp* app = app_object();
    if (!store || !app)
        return;
    CDlgNewFig dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    TscStat* state = app->GetState();
    // The number is settled before the header is allocated, so running out of numbers leaves
    // nothing to free.
    const int number = store->GetNextFigureNumber(state ? state->figureId : 1);
    if (number == 0)
        return;
    FigInfo* f = CFigures::NewFigInfo();
    f->num = static_cast<std::int16_t>(number);
    CEdFcfDoc* codes = app->GetFeatureCodeDoc();
    f->fc = codes ? codes->GetCodeOrDefault(dialog.GetCode()) : nullptr;
    f->name = dialog.GetName();
    f->grp = static_cast<std::int16_t>(f->fc ? store->GetNextSequence(f->fc) : 0);
    // The list owns the figure from here on. It has no node yet and InsertFigure writes no record;
    // the table holds nodes, so the first one comes with the first point.
    store->InsertFigure(f, 1);
    store->MakeActive(f);
    FillList(1);
}

void CFigureListDlg::OnFinish()
{
    CFigures* store = figure_store();
    FigInfo* f = GetSelectedFigure();
    if (!store || !f)
        return;
    // Passing the status as the open argument makes this a toggle: an open figure has status 0 and
    // is finished, a finished one passes its non-zero status and is reopened.
    store->SetFigureOpen(f, f->status);
    FillList(1);
    end_line_command_if_active(f);
}

void CFigureListDlg::OnCloseFigure()
{
    CFigures* store = figure_store();
    FigInfo* f = GetSelectedFigure();
    if (!store || !f)
        return;
    store->CloseFigure(f);
    // Closing a figure also finishes it, hence open 0 after the closing step.
    store->SetFigureOpen(f, 0);
    end_line_command_if_active(f);
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
    FillList(1);
}

void CFigureListDlg::OnOpenOnly()
{
    m_showAll = m_btnOpenOnly.m_hWnd && m_btnOpenOnly.GetCheck() ? 0 : 1;
    FillList(1);
}

void CFigureListDlg::OnDeleteFigure()
{
    CFigures* store = figure_store();
    FigInfo* f = GetSelectedFigure();
    if (!store || !f)
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        // The bar holds a raw pointer to its node, so it must let go of a node of this figure
        // before the delete can free it.
        if (auto* bar = dynamic_cast<CLineCmdBar*>(frame->GetBar(CMainFrame::BarLineCmd))) {
            if (bar->GetSelectedNode() && bar->GetSelectedNode()->fig == f)
                bar->ForgetNode(bar->GetSelectedNode());
        }
    }
    store->ConfirmDeleteFigure(f);
    FillList(1);
}

void CFigureListDlg::OnOK()
{
    // Read while the grid still has its window; callers fetch the result through GetChosen after
    // DoModal has returned.
    m_chosen = GetSelectedFigure();
    CXGDialog::OnOK();
}
