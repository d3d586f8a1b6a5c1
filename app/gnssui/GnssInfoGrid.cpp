/*
 * Turns lists of InfoRow into rows of a grid control and keeps their values current. SetupInfoGrid
 * clears the grid, AddInfoRows then appends the labels, and SetInfoValue writes column 1 later. A
 * row number is the only link between a value and its label, so labels and values must come in the
 * same order.
 */
#include "app/gnssui/GnssInfoGrid.h"

#include "app/gnssui/GnssUiSupport.h"

namespace gnssui {

void SetupInfoGrid(CGridCtrl& grid)
{
    grid.SetVirtualMode(FALSE);
    grid.DeleteAllItems();
    grid.SetRowCount(0);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(0);
    grid.SetGridLines(GVL_BOTH);
    grid.SetListMode(FALSE);
    grid.EnableSelection(FALSE);
    grid.SetEditable(FALSE);
}

CString InfoLabel(const InfoRow& row) { return row.labelId ? CLoadText(row.labelId) : row.label; }

void AddInfoRows(CGridCtrl& grid, const std::vector<InfoRow>& rows)
{
    for (const InfoRow& r : rows) {
        const int n = grid.InsertRow(InfoLabel(r));
        if (n < 0)
            continue;
        grid.SetCellReadOnly(n, 0, TRUE);
        grid.SetCellReadOnly(n, 1, TRUE);
        grid.SetItemFormat(n, 0, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        grid.SetItemFormat(n, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (r.title) {
            const COLORREF fixed = ::GetSysColor(COLOR_BTNFACE);
            grid.SetItemBkColour(n, 0, fixed);
            grid.SetItemBkColour(n, 1, fixed);
        }
    }
}

void SetInfoValue(CGridCtrl& grid, int row, const CString& text, int red, int lineBelow, int substitute)
{
    if (row < 0 || row >= grid.GetRowCount())
        return;
    const CString shown = text.IsEmpty() && substitute ? CLoadText(26745) : text;
    // The comparison comes after the substitution, so a value that stays empty is not written and
    // redrawn on each refresh.
    if (grid.GetItemText(row, 1) == shown)
        return;
    grid.SetItemText(row, 1, shown);
    grid.SetCellReadOnly(row, 1, TRUE);
    grid.SetItemFormat(row, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    grid.SetItemFgColour(row, 1, red ? RGB(255, 0, 0) : CLR_DEFAULT);
    if (lineBelow)
        for (int c = 0; c < 2; ++c)
            if (CGridCell* cell = grid.GetCell(row, c))
                cell->SetBottomClr(RGB(0, 0, 0));
    grid.RedrawCell(row, 0);
    grid.RedrawCell(row, 1);
}

void PlaceInfoGrid(CGridCtrl& grid, const CRect& free, int inset)
{
    // A call made before the grid has its window does nothing.
    if (!grid.m_hWnd)
        return;
    // The inset is taken off both sides: 200 pixels with an inset of 5 leave 190. The last column
    // is stretched afterwards because it fills the new width.
    grid.MoveWindow(free.left + inset, free.top + inset, free.Width() - 2 * inset, free.Height() - 2 * inset);
    grid.ExpandLastColumn();
}

}  // namespace gnssui
