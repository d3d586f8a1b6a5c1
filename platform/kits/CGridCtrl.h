// A grid of text cells with fixed header rows and columns, selection, in-place
// editing, check and combo cells, images and sort marks; in virtual mode the
// cells come from a callback, asked only for what is on screen.
#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/CString.h"
#include "draw/Image.h"
#include "framework/CWnd.h"
#include "framework/commonctrls.h"
#include "framework/controls.h"
#include "kits/CDropChooser.h"
#include "kits/GridDefs.h"

#define GRIDCTRL_CLASSNAME L"MFCGridCtrl"

// A cell's row and column.
struct CCellID {
    int row = -1;
    int col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};

// A rectangle of cells, ends included; empty when the first row or column is
// greater than the last.
class CCellRange {
public:
    CCellRange(int minRow = 0, int minCol = 0, int maxRow = -1, int maxCol = -1)
        : m_nMinRow(minRow), m_nMinCol(minCol), m_nMaxRow(maxRow), m_nMaxCol(maxCol) {}
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    bool IsValid() const { return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMinRow <= m_nMaxRow && m_nMinCol <= m_nMaxCol; }
    bool InRange(int row, int col) const {
        return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    int Count() const { return IsValid() ? (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1) : 0; }
    bool operator==(const CCellRange& o) const {
        return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow && m_nMaxCol == o.m_nMaxCol;
    }

private:
    int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

// Images of one size drawn in cells, by index.
class CGridImageList {
public:
    // cx, cy: the size images are drawn at, pixels.
    CGridImageList(int cx = 16, int cy = 16) : m_cx(cx), m_cy(cy) {}
    // Pixels with premultiplied alpha (kv::draw::PngPicture); returns the index.
    int Add(const kv::draw::Image& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return CSize(m_cx, m_cy); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt) const;

private:
    int m_cx, m_cy;
    std::vector<kv::draw::OwnedImage> m_images;
};

class CGridCtrl;

// A stored cell (not in virtual mode).
class CGridCell {
public:
    virtual ~CGridCell() = default;
    CString m_strText;
    int m_nImage = -1;
    UINT m_nState = 0;
    UINT m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    COLORREF m_crBkClr = CLR_DEFAULT;
    COLORREF m_crFgClr = CLR_DEFAULT;
    COLORREF m_crBottomClr = CLR_DEFAULT;  // a line under the cell
    LPARAM m_lParam = 0;
    UINT m_nMargin = 0;
    int m_nEditExMode = 0;  // the program's entry mode; 0 the plain editor

    void SetBottomClr(COLORREF cr) { m_crBottomClr = cr; }
    COLORREF GetBottomClr() const { return m_crBottomClr; }
    virtual bool IsCheck() const { return false; }
    virtual bool IsCombo() const { return false; }
};

class CGridCellCheck : public CGridCell {
public:
    bool IsCheck() const override { return true; }
    BOOL SetCheck(BOOL bChecked = TRUE);
    BOOL GetCheck() const { return m_bChecked; }

private:
    BOOL m_bChecked = FALSE;
};

class CGridCellCombo : public CGridCell {
public:
    bool IsCombo() const override { return true; }
    void SetOptions(const std::vector<CString>& options) { m_options = options; }
    const std::vector<CString>& GetOptions() const { return m_options; }
    // CBS_DROPDOWNLIST or CBS_DROPDOWN; the grid offers the list either way.
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    DWORD GetStyle() const { return m_dwStyle; }

private:
    std::vector<CString> m_options;
    DWORD m_dwStyle = 0;
};

// Virtual mode's source of cells: fills pDispInfo->item for its row and
// column; returns TRUE.
typedef BOOL (*GRIDCALLBACK)(GV_DISPINFO* pDispInfo, LPARAM lParam);
// Row order of SortItems: negative, 0 or positive as the first cell sorts
// before, with or after the second; lParamSort is the caller's.
typedef int (*PFNLVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

enum class GridCellKind { Plain, Check, Combo };

class CGridCtrl : public CWnd {
    DECLARE_DYNAMIC(CGridCtrl)
public:
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    // Registers "MFCGridCtrl" (done when the library loads), so dialog
    // templates may name it.
    static BOOL RegisterWindowClass();
    // rect in pixels of the parent's client area.
    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

    // Size. Shrinking drops the rows and columns beyond; growing adds empty ones.
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    // Inserts a row before nRow (-1: at the end); returns its index, -1 on failure.
    int InsertRow(LPCTSTR strHeading, int nRow = -1);
    BOOL DeleteRow(int nRow);
    BOOL DeleteNonFixedRows();
    BOOL DeleteAllItems();

    // Geometry, pixels. Data rows share one height; fixed rows one of theirs.
    BOOL SetRowHeight(int nRow, int nHeight);
    int GetRowHeight(int nRow) const;
    void SetRowHeights(int nHeight);
    BOOL SetColumnWidth(int nCol, int nWidth);
    int GetColumnWidth(int nCol) const;
    void SetDefCellHeight(int nHeight) { SetRowHeights(nHeight); }
    int GetDefCellHeight() const { return m_nRowHeight; }
    // Widths from the texts of the stored cells (virtual mode: the visible rows).
    void AutoSizeColumns();
    void AutoSize() { AutoSizeColumns(); }
    // The last column takes the room left over.
    void ExpandLastColumn();
    void SetGridLines(int nWhichLines = GVL_BOTH);
    int GetGridLines() const { return m_nGridLines; }

    // Modes.
    void SetVirtualMode(BOOL bVirtual);
    BOOL GetVirtualMode() const { return m_bVirtualMode; }
    void SetCallbackFunc(GRIDCALLBACK pCallback, LPARAM lParam);
    void SetListMode(BOOL bEnableListMode = TRUE) { m_bListMode = bEnableListMode; }
    BOOL GetListMode() const { return m_bListMode; }
    void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetSingleRowSelection(BOOL bSing = TRUE) { m_bSingleRowSelection = bSing; }
    BOOL GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void EnableSelection(BOOL bEnable = TRUE) { m_bEnableSelection = bEnable; }
    void SetHeaderSort(BOOL bSortOnClick = TRUE) { m_bSortOnClick = bSortOnClick; }
    BOOL GetHeaderSort() const { return m_bSortOnClick; }
    void SetRowColors(COLORREF crEven, COLORREF crOdd);
    // The images cells show by index: the framework's image list or the
    // grid's own; setting one clears the other. Not owned.
    void SetImageList(CImageList* pList) {
        m_pFrameworkImages = pList;
        m_pImageList = nullptr;
        Refresh();
    }
    void SetImageList(CGridImageList* pList) {
        m_pImageList = pList;
        m_pFrameworkImages = nullptr;
        Refresh();
    }
    CGridImageList* GetGridImageList() const { return m_pImageList; }
    CImageList* GetImageList() const { return m_pFrameworkImages; }

    // Cells. In virtual mode the setters do nothing (the callback owns the
    // contents) and the getters ask the callback.
    BOOL SetItem(const GV_ITEM* pItem);
    BOOL GetItem(GV_ITEM* pItem) const;
    BOOL SetItemText(int nRow, int nCol, LPCTSTR str);
    // printf-style (%s wide).
    BOOL SetItemTextFmt(int nRow, int nCol, LPCTSTR szFmt, ...);
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    BOOL SetItemImage(int nRow, int nCol, int iImage);
    int GetItemImage(int nRow, int nCol) const;
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
    UINT GetItemFormat(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    // on: read-only with background cr; off: editable with the default background.
    BOOL SetCellReadOnly(int nRow, int nCol, BOOL bReadOnly, COLORREF cr = CLR_DEFAULT);
    // The cell is edited with the program's entry editor in entry mode nMode.
    BOOL SetItemEditEx(int nRow, int nCol, int nMode, BOOL bOn = TRUE);
    // Makes the cell a check, combo or plain cell (keeping its text); null
    // in virtual mode or outside the grid.
    CGridCell* SetCellType(int nRow, int nCol, GridCellKind kind);
    CGridCell* GetCell(int nRow, int nCol) const;
    BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsCellFixed(int nRow, int nCol) const { return nRow < m_nFixedRows || nCol < m_nFixedCols; }
    BOOL IsValid(int nRow, int nCol) const { return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols; }

    // Selection and focus. The selection is the selected range, the rows
    // selected whole (SelectRows) and the cells selected one by one
    // (SetItemState); its range spans all of them.
    CCellRange GetSelectedCellRange() const;
    // An invalid range clears it.
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE);
    void SetSelectedRange(const CCellRange& range, BOOL bForceRepaint = FALSE);
    void ResetSelectedRange();
    // Adds these rows, every column from firstColumn on, to the selection
    // (rows outside the grid are passed over): what a search found, however
    // far apart and however many. Rows added before keep their columns.
    void SelectRows(const std::vector<int>& rows, int firstColumn);
    // The selected cells.
    int GetSelectedCount() const;
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    void SetFocusCell(int nRow, int nCol);
    BOOL IsCellSelected(int nRow, int nCol) const;

    // Scrolling: the first data row and column shown after the fixed ones.
    void EnsureVisible(int nRow, int nCol);
    BOOL IsCellVisible(int nRow, int nCol) const;
    int GetTopRow() const { return m_nTopRow; }
    void SetTopRow(int nRow);
    // Rows wholly or partly shown below the fixed rows.
    int GetVisibleDataRows() const;
    int GetLeftColumn() const { return m_nLeftCol; }
    // The client area less the scroll bars the grid shows when its rows or
    // columns do not fit, client pixels.
    CRect GetViewRect() const;
    // Client pixels of a cell; FALSE when it is scrolled out of view.
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect) const;
    CCellID GetCellFromPt(CPoint point) const;

    // Sorting. The sort marks show on the fixed row's cell of the column.
    static int CALLBACK pfnCellTextCompare(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    static int CALLBACK pfnCellNumericCompare(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    void SetCompareFunction(PFNLVCOMPARE pfnCompare) { m_pfnCompare = pfnCompare; }
    // Sorts the data rows by the column (stored cells only); a stable sort.
    BOOL SortItems(int nCol, BOOL bAscending, LPARAM data = 0);
    void SetSortColumn(int nCol) { m_nSortColumn = nCol; }
    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortAscending(BOOL bAscending) { m_bAscending = bAscending; }
    BOOL GetSortAscending() const { return m_bAscending; }

    // Editing: starts the editor on an editable cell (nChar: 1 a tap, else
    // the key that started it).
    BOOL EditCell(int nRow, int nCol, UINT nChar = 1);
    BOOL IsEditing() const { return m_hEditor != nullptr; }
    // The open combo cell (invalid when none), and the rectangle of a line of
    // its list in the grid's client pixels (the list is a window of its own
    // that may lie outside the grid; the line is scrolled into view first).
    CCellID GetDroppedCell() const;
    CRect GetDropLineRect(int nLine) const;
    // Opens a combo cell's list, as a tap on the cell does.
    BOOL OpenDrop(int nRow, int nCol);
    // The check box's place in a check cell, client pixels.
    CRect GetCheckRect(int nRow, int nCol) const;

    void RedrawCell(int nRow, int nCol);
    void Refresh();
    void SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars = FALSE);

    // How many times the callback was asked since the last reset; lets tests
    // see that only what shows is asked for.
    long long CallbackCount() const { return m_nCallbacks; }
    void ResetCallbackCount() { m_nCallbacks = 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnRetireChooser(WPARAM, LPARAM);

    void Tap(CPoint point);
    // Closes the open list; the line chosen in it, if any, is taken.
    void CloseDrop();
    // Closes it taking nothing.
    void CancelDrop();
    void ClickHeader(int nCol);
    void SendGridNotify(UINT code, int nRow, int nCol);
    void SendDispNotify(UINT code, int nRow, int nCol, const CString& text, LPARAM lParam);
    // Fills item (row and column set) from the stored cell or the callback.
    void FetchItem(GV_ITEM& item) const;
    CGridCell* StoredCell(int nRow, int nCol) const;
    int DataAreaHeight() const;
    int FixedHeight() const;
    int FixedWidth() const;
    void ClampScroll();
    // The first data column that still shows every column to the right.
    int LastLeftColumn(int viewWidth) const;
    // Lays the bars out and gives them the rows and columns shown.
    void SyncBars();
    void OnScroll(bool vertical, WPARAM wParam);
    void EndEditor();

    int m_nRows = 0, m_nCols = 0, m_nFixedRows = 0, m_nFixedCols = 0;
    std::vector<std::vector<std::unique_ptr<CGridCell>>> m_cells;  // [row][col], empty in virtual mode
    std::vector<int> m_colWidths;
    int m_nRowHeight = 30;
    int m_nFixedRowHeight = 30;
    int m_nGridLines = GVL_BOTH;
    BOOL m_bVirtualMode = FALSE;
    GRIDCALLBACK m_pfnCallback = nullptr;
    LPARAM m_lParamCallback = 0;
    BOOL m_bListMode = FALSE;
    BOOL m_bEditable = TRUE;
    BOOL m_bSingleRowSelection = FALSE;
    BOOL m_bEnableSelection = TRUE;
    BOOL m_bSortOnClick = FALSE;
    BOOL m_bRowColors = FALSE;
    COLORREF m_crEven = RGB(255, 255, 255), m_crOdd = RGB(255, 255, 255);
    CGridImageList* m_pImageList = nullptr;
    CImageList* m_pFrameworkImages = nullptr;
    // Draws image nImage with its top-left at pt; its size, (0, 0) when none.
    CSize ImageSize() const;
    void DrawImage(CDC& dc, int nImage, CPoint pt) const;
    PFNLVCOMPARE m_pfnCompare = nullptr;
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
    BOOL m_bAllowDraw = TRUE;

    CCellRange m_SelRange;
    std::set<std::pair<int, int>> m_extraSelected;  // cells selected one by one through SetItemState
    std::vector<int> m_selectedRows;                  // rows selected whole through SelectRows, ascending
    int m_selectedRowsFrom = 0;                       // their first selected column
    CCellID m_idCurrentCell;
    CCellID m_idSelAnchor;
    // The open combo cell's list: a drop-down list over the cell, which
    // places its list on the screen where there is room for it.
    CCellID m_idDropped;
    CDropChooser m_drop;
    CCellID m_idEditing;
    HWND m_hEditor = nullptr;
    int m_nTopRow = 0;   // first data row shown
    int m_nLeftCol = 0;  // first data column shown
    CPoint m_ptDown{-1, -1};
    int m_nTopAtDown = 0;
    int m_nLeftAtDown = 0;
    bool m_bDown = false;
    bool m_bDragging = false;
    mutable long long m_nCallbacks = 0;

    DECLARE_MESSAGE_MAP()
};
