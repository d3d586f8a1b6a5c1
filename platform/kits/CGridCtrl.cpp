// Everything the grid does costs in proportion to what shows: painting,
// hit-testing and scrolling work from the first shown row by arithmetic (all
// data rows share one height), the selection is a rectangle, and stored
// cells are made only when something is set on them.
#include "kits/CGridCtrl.h"
#include "kits/GridImageStrip.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <limits>
#include <cwchar>

#include "framework/CDC.h"
#include "framework/commctrl.h"
#include "framework/control_bars.h"
#include "framework/winctrl.h"
#include "kits/CInPlaceEdit.h"

namespace {
constexpr UINT kEditorId = 1002;
constexpr UINT kChooserId = 1003;
// A registered message number can't clash with the window's other messages. CloseDrop has it
// posted to the grid, and the message map routes it to OnRetireChooser.
const UINT g_retireChooser = RegisterWindowMessage(L"GridRetireChooser");
constexpr int kDragSlop = 8;    // pixels a press may move and still be a tap
constexpr int kBox = 20;        // check box side, pixels
constexpr int kSortMarkRoom = 18;  // pixels a heading gives its sort mark
constexpr UINT kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// Runs during static initialisation, so the window class is known before a grid window is made.
// RegisterWindowClass may be called again later, since it first looks for the class.
const bool g_registered = CGridCtrl::RegisterWindowClass();

// Where the grid's bars go: a vertical one when the data rows do not all
// show whole below the fixed rows, a horizontal one when the columns are
// wider than the view.
kv::ui::ctl::BarsLayout grid_layout(const CGridCtrl& g) {
    using kv::ui::ctl::BarRule;
    // Both sums cover fixed and data parts alike: the fixed rows take their height from the view
    // before data rows are counted, while the fixed columns simply add to the total width.
    int fixedHeight = 0, width = 0;
    for (int r = 0; r < g.GetFixedRowCount(); ++r) fixedHeight += g.GetRowHeight(r);
    for (int c = 0; c < g.GetColumnCount(); ++c) width += g.GetColumnWidth(c);
    const int dataRows = g.GetRowCount() - g.GetFixedRowCount();
    const int rowHeight = std::max(1, g.GetDefCellHeight());
    return kv::ui::ctl::lay_out_bars(g.m_hWnd, BarRule::WhenNeeded, BarRule::WhenNeeded, 0,
                                     [&](const RECT& view, bool vertical) {
                                         // Counts whole data rows. With a view 300 high, 24 of
                                         // fixed rows and rows of 24, (300 - 24) / 24 = 11 fit, so
                                         // 12 data rows need a bar and 11 do not. The floor of 1
                                         // keeps a single row from asking for a bar in a very low
                                         // view.
                                         if (vertical)
                                             return dataRows > std::max(1, static_cast<int>(view.bottom - view.top -
                                                                                            fixedHeight) / rowHeight);
                                         return width > view.right - view.left;
                                     });
}
}  // namespace

// ---------------------------------------------------------------------------
int CGridImageList::Add(const kv::draw::Image& image) {
    // The pixels are copied, so the caller may release its picture afterwards. A negative size
    // becomes an empty picture that still takes an index, which keeps the returned numbers
    // consecutive.
    kv::draw::OwnedImage copy(std::max(0, image.width), std::max(0, image.height));
    for (int y = 0; y < image.height; ++y) std::copy_n(image.row(y), image.width, copy.view().row(y));
    m_images.push_back(std::move(copy));
    return GetImageCount() - 1;
}

int AddImageStrip(CGridImageList& list, const kv::draw::Image& strip, int most) {
    // The pieces are squares as high as the strip. A strip of 70 × 16 gives four pieces, since a
    // fifth would end at 80; the 6 columns left over are ignored.
    const int side = strip.height;
    if (side <= 0) return 0;
    int added = 0;
    for (; added < most && (added + 1) * side <= strip.width; ++added) {
        // The piece is a view into the strip's own pixels: its start moves right by added * side,
        // and the fields left as copied let row() still step over whole strip rows. Add then makes
        // the real copy.
        kv::draw::Image piece = strip;
        piece.data = piece.row(0) + added * side;
        piece.width = side;
        list.Add(piece);
    }
    return added;
}

BOOL CGridImageList::Draw(CDC* pDC, int nImage, POINT pt) const {
    // The index may come straight from a cell, where -1 stands for no image, so an index outside
    // the list is refused quietly instead of being looked up.
    if (!pDC || nImage < 0 || nImage >= GetImageCount()) return FALSE;
    const CRect r(pt.x, pt.y, pt.x + m_cx, pt.y + m_cy);
    return pDC->DrawPicture(m_images[static_cast<size_t>(nImage)].view(), &r);
}

BOOL CGridCellCheck::SetCheck(BOOL bChecked) {
    // The former state is handed back, and a nonzero argument is stored as TRUE, so two checked
    // states compare equal.
    const BOOL old = m_bChecked;
    m_bChecked = bChecked ? TRUE : FALSE;
    return old;
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_REGISTERED_MESSAGE(g_retireChooser, OnRetireChooser)
END_MESSAGE_MAP()

BOOL CGridCtrl::RegisterWindowClass() {
    // Registering a class name twice fails, so an existing class counts as success.
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, GRIDCTRL_CLASSNAME, &wc)) return TRUE;
    // Without CS_DBLCLKS the system sends no WM_LBUTTONDBLCLK, and OnLButtonDblClk would not run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = GRIDCTRL_CLASSNAME;
    return RegisterClass(&wc) != 0;
}

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) {
    (void)g_registered;
    // With the columns set first, SetRowCount makes its rows at full width. The fixed counts come
    // last, because a fixed count larger than the grid would enlarge it.
    SetColumnCount(nCols);
    SetRowCount(nRows);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl() {
    // The window must go while the object is still a complete CGridCtrl, so that OnDestroy is
    // reached through this class's message map.
    if (m_hWnd) DestroyWindow();
    // A retire message still waiting in the queue won't reach a destroyed window, so lists closed
    // earlier are freed here.
    m_drop.Retire();
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
    RegisterWindowClass();
    return CWnd::Create(GRIDCTRL_CLASSNAME, L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

void CGridCtrl::OnDestroy() {
    // With the handle cleared first, OnNotify no longer recognises a report the editor may send
    // while it is destroyed with its parent, so unfinished text is not written to a cell.
    m_hEditor = nullptr;
    CancelDrop();
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// Size.
BOOL CGridCtrl::SetRowCount(int nRows) {
    if (nRows < 0) return FALSE;
    // The cell being edited may be about to vanish, so the edit and an open drop list are dropped
    // before the counts change.
    EndEditor();
    m_nRows = nRows;
    // Virtual mode stores no cells, so there only the count changes and a huge row number costs no
    // memory.
    if (!m_bVirtualMode) {
        m_cells.resize(static_cast<size_t>(nRows));
        for (auto& row : m_cells) row.resize(static_cast<size_t>(m_nCols));
    }
    m_nFixedRows = std::min(m_nFixedRows, nRows);
    // m_selectedRows is sorted, so its last entry is the greatest row. A selection that reaches
    // past the new end is cleared whole, not cut: going from 10 rows to 5 clears rows 3 to 6 but
    // keeps rows 0 to 4.
    if ((m_SelRange.IsValid() && m_SelRange.GetMaxRow() >= nRows) || (!m_selectedRows.empty() && m_selectedRows.back() >= nRows))
        ResetSelectedRange();
    if (m_idCurrentCell.row >= nRows) m_idCurrentCell = CCellID();
    if (m_idDropped.row >= nRows) CancelDrop();
    ClampScroll();
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols) {
    if (nCols < 0) return FALSE;
    EndEditor();
    m_nCols = nCols;
    // New columns start 80 pixels wide; columns that remain keep their width. Code that loops up
    // to m_nCols indexes this vector directly, so its size must follow the count.
    m_colWidths.resize(static_cast<size_t>(nCols), 80);
    if (!m_bVirtualMode)
        for (auto& row : m_cells) row.resize(static_cast<size_t>(nCols));
    m_nFixedCols = std::min(m_nFixedCols, nCols);
    if (m_SelRange.IsValid() && m_SelRange.GetMaxCol() >= nCols) ResetSelectedRange();
    if (m_idCurrentCell.col >= nCols) m_idCurrentCell = CCellID();
    // std::clamp needs an upper bound no lower than the lower one. The inner max grants that even
    // when there are no data columns.
    m_nLeftCol = std::clamp(m_nLeftCol, m_nFixedCols, std::max(m_nFixedCols, nCols - 1));
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows) {
    if (nFixedRows < 0) return FALSE;
    // Fixed rows are part of m_nRows, so the grid grows first when it has too few: asking an empty
    // grid for 1 fixed row gives it one row.
    if (nFixedRows > m_nRows) SetRowCount(nFixedRows);
    m_nFixedRows = nFixedRows;
    ClampScroll();
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols) {
    if (nFixedCols < 0) return FALSE;
    if (nFixedCols > m_nCols) SetColumnCount(nFixedCols);
    m_nFixedCols = nFixedCols;
    // m_nLeftCol is the first data column shown and must not fall among the fixed ones, which are
    // placed separately.
    m_nLeftCol = std::max(m_nLeftCol, nFixedCols);
    Refresh();
    return TRUE;
}

int CGridCtrl::InsertRow(LPCTSTR strHeading, int nRow) {
    // A position outside the grid, such as -1, appends the row. The caller learns the real index
    // from the return value.
    if (nRow < 0 || nRow > m_nRows) nRow = m_nRows;
    EndEditor();
    if (!m_bVirtualMode) {
        m_cells.insert(m_cells.begin() + nRow, std::vector<std::unique_ptr<CGridCell>>(static_cast<size_t>(m_nCols)));
    }
    // The count goes up before the heading is set, so that the new row is already inside the grid
    // when SetItemText looks for its cell. In virtual mode no cell is stored, and the heading has
    // no effect.
    ++m_nRows;
    if (strHeading && m_nCols > 0) SetItemText(nRow, 0, strHeading);
    // Selected rows at or below the new one would shift, so the selection is cleared rather than
    // moved. With rows 2 to 4 selected, inserting at 5 keeps the selection and inserting at 4
    // clears it.
    if ((m_SelRange.IsValid() && nRow <= m_SelRange.GetMaxRow()) || (!m_selectedRows.empty() && nRow <= m_selectedRows.back()))
        ResetSelectedRange();
    Refresh();
    return nRow;
}

BOOL CGridCtrl::DeleteRow(int nRow) {
    if (nRow < 0 || nRow >= m_nRows) return FALSE;
    EndEditor();
    if (!m_bVirtualMode) m_cells.erase(m_cells.begin() + nRow);
    --m_nRows;
    // Deleting a fixed row shrinks the heading part; otherwise the first data row would slide up
    // and become fixed.
    if (nRow < m_nFixedRows) --m_nFixedRows;
    if ((m_SelRange.IsValid() && nRow <= m_SelRange.GetMaxRow()) || (!m_selectedRows.empty() && nRow <= m_selectedRows.back()))
        ResetSelectedRange();
    if (m_idCurrentCell.row >= m_nRows) m_idCurrentCell = CCellID();
    CancelDrop();
    ClampScroll();
    Refresh();
    return TRUE;
}

// Cutting the count to the fixed rows drops the data cells, while the headings and the column
// widths stay.
BOOL CGridCtrl::DeleteNonFixedRows() { return SetRowCount(m_nFixedRows); }

BOOL CGridCtrl::DeleteAllItems() {
    EndEditor();
    m_cells.clear();
    m_colWidths.clear();
    // Widths, cells and counts go to zero together, before the calls below use them, because loops
    // over the counts index the vectors without a check of their own.
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_nTopRow = m_nLeftCol = 0;
    m_idCurrentCell = CCellID();
    CancelDrop();
    ResetSelectedRange();
    Refresh();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Geometry.
BOOL CGridCtrl::SetRowHeight(int nRow, int nHeight) {
    // nRow only tells which kind of row is meant: the height applies to the fixed rows together or
    // to the data rows together. Zero is refused because scrolling and hit-testing divide by these
    // heights.
    if (nRow < 0 || nRow >= m_nRows || nHeight <= 0) return FALSE;
    (nRow < m_nFixedRows ? m_nFixedRowHeight : m_nRowHeight) = nHeight;
    ClampScroll();
    Refresh();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const {
    if (nRow < 0 || nRow >= m_nRows) return -1;
    return nRow < m_nFixedRows ? m_nFixedRowHeight : m_nRowHeight;
}

void CGridCtrl::SetRowHeights(int nHeight) {
    if (nHeight <= 0) return;
    m_nRowHeight = m_nFixedRowHeight = nHeight;
    ClampScroll();
    Refresh();
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int nWidth) {
    // A width of 0 is allowed and hides the column: no point falls into it in GetCellFromPt, and
    // AutoSizeColumns passes over it.
    if (nCol < 0 || nCol >= m_nCols || nWidth < 0) return FALSE;
    m_colWidths[static_cast<size_t>(nCol)] = nWidth;
    Refresh();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int nCol) const {
    return nCol >= 0 && nCol < m_nCols ? m_colWidths[static_cast<size_t>(nCol)] : -1;
}

void CGridCtrl::AutoSizeColumns() {
    if (!m_hWnd) return;
    CClientDC dc(this);
    // Measuring a virtual cell means asking for its contents, so only the rows on show are
    // measured there. A stored grid is measured to its last row.
    const int last = m_bVirtualMode ? std::min(m_nRows, m_nTopRow + GetVisibleDataRows()) : m_nRows;
    for (int c = 0; c < m_nCols; ++c) {
        // A column hidden at width 0 (a sort key) stays hidden.
        if (m_colWidths[static_cast<size_t>(c)] == 0) continue;
        int w = 20;
        auto measure = [&](int r) {
            GV_ITEM item;
            item.row = r;
            item.col = c;
            FetchItem(item);
            // A text of 50 pixels without a margin gives 62; an image 16 wide brings that to 82,
            // and a sort mark to 100. Columns don't get narrower than 20.
            int cw = dc.GetTextExtent(item.strText).cx + 12 + static_cast<int>(item.nMargin) * 2;
            if (item.iImage >= 0 && ImageSize().cx > 0) cw += ImageSize().cx + 4;
            // Room for the sort mark beside the heading it marks.
            if (item.nState & (GVIS_SORTASC | GVIS_SORTDESC)) cw += kSortMarkRoom;
            w = std::max(w, cw);
        };
        for (int r = 0; r < m_nFixedRows; ++r) measure(r);
        for (int r = m_bVirtualMode ? m_nTopRow : m_nFixedRows; r < last; ++r) measure(r);
        m_colWidths[static_cast<size_t>(c)] = w;
    }
    Refresh();
}

void CGridCtrl::ExpandLastColumn() {
    if (!m_hWnd || m_nCols == 0) return;
    // The view beside a vertical bar, which shows whenever the rows do not
    // fit: the stretched column then needs no horizontal bar.
    CRect rc = GetViewRect();
    int used = 0;
    for (int c = 0; c + 1 < m_nCols; ++c) used += m_colWidths[static_cast<size_t>(c)];
    int& last = m_colWidths.back();
    // The last column is only ever widened. In a view of 400, other columns of 250 stretch a last
    // one of 80 to 150; if the others take 350, it stays at 80.
    last = std::max(last, rc.Width() - used);
    Refresh();
}

void CGridCtrl::SetGridLines(int nWhichLines) {
    m_nGridLines = nWhichLines;
    Refresh();
}

void CGridCtrl::SetRowColors(COLORREF crEven, COLORREF crOdd) {
    // Even and odd are counted from row 0 of the whole grid, so with one fixed row the first data
    // row gets the odd colour.
    m_bRowColors = TRUE;
    m_crEven = crEven;
    m_crOdd = crOdd;
    Refresh();
}

int CGridCtrl::FixedHeight() const { return m_nFixedRows * m_nFixedRowHeight; }

int CGridCtrl::FixedWidth() const {
    int w = 0;
    for (int c = 0; c < m_nFixedCols; ++c) w += m_colWidths[static_cast<size_t>(c)];
    return w;
}

CRect CGridCtrl::GetViewRect() const {
    if (!m_hWnd) return CRect(0, 0, 0, 0);
    // The client area without the bars needed at present. It is worked out afresh on each call and
    // sums the column widths, so a loop over many cells pays for it each time.
    return CRect(grid_layout(*this).view);
}

int CGridCtrl::DataAreaHeight() const {
    if (!m_hWnd) return 0;
    return std::max(0, GetViewRect().Height() - FixedHeight());
}

int CGridCtrl::GetVisibleDataRows() const {
    // Rounds up to include a row that shows partly: 250 pixels with rows of 24 give (250 + 23) /
    // 24 = 11, ten whole rows and a piece of the next. The minimum stops at the last row of the
    // grid.
    const int n = (DataAreaHeight() + m_nRowHeight - 1) / m_nRowHeight;
    return std::max(0, std::min(n, m_nRows - m_nTopRow));
}

void CGridCtrl::ClampScroll() {
    // Rounded down here, unlike in GetVisibleDataRows, so that the last row can be scrolled fully
    // into view. With 100 rows, 1 of them fixed, and room for 10, the top row may go up to 90.
    // Without a window one row is assumed.
    const int whole = m_hWnd ? std::max(1, DataAreaHeight() / m_nRowHeight) : 1;
    const int maxTop = std::max(m_nFixedRows, m_nRows - whole);
    m_nTopRow = std::clamp(m_nTopRow, m_nFixedRows, maxTop);
    const int maxLeft = m_hWnd ? LastLeftColumn(GetViewRect().Width()) : m_nCols - 1;
    m_nLeftCol = std::clamp(m_nLeftCol, m_nFixedCols, std::max(m_nFixedCols, maxLeft));
    SyncBars();
}

int CGridCtrl::LastLeftColumn(int viewWidth) const {
    // Walks back from the last column while the columns still fit beside the fixed ones. With a
    // view of 250, one fixed column of 50 and data columns of 100, 100, 80 and 90, it takes 90 and
    // 80, stops since 270 exceeds the room of 200, and returns column 3.
    const int room = viewWidth - FixedWidth();
    int left = m_nCols, used = 0;
    while (left - 1 >= m_nFixedCols && used + m_colWidths[static_cast<size_t>(left - 1)] <= room)
        used += m_colWidths[static_cast<size_t>(--left)];
    // A last column wider than the view still gets a place of its own.
    return std::max(m_nFixedCols, std::min(left, m_nCols - 1));
}

void CGridCtrl::SyncBars() {
    if (!m_hWnd) return;
    const kv::ui::ctl::BarsLayout l = grid_layout(*this);
    const int dataRows = std::max(0, m_nRows - m_nFixedRows);
    const int whole = std::max(1, static_cast<int>(l.view.bottom - l.view.top - FixedHeight()) / m_nRowHeight);
    const int columns = std::max(0, m_nCols - m_nFixedCols);
    // From here on columns are counted from the first data column, because the bars know nothing
    // of the fixed ones.
    const int lastLeft = LastLeftColumn(static_cast<int>(l.view.right - l.view.left)) - m_nFixedCols;
    const kv::ui::ctl::ScrollExtent v{dataRows, std::min(whole, dataRows), m_nTopRow - m_nFixedRows};
    // Columns differ in width, so the page isn't measured but chosen to make the total less the
    // page equal the last left column. With 4 data columns and a last left column of 2, the page
    // is 2 and the positions run from 0 to 2.
    const kv::ui::ctl::ScrollExtent h{columns, columns - std::max(0, lastLeft), m_nLeftCol - m_nFixedCols};
    kv::ui::ctl::set_bars(m_hWnd, l, v, h);
}

void CGridCtrl::OnScroll(bool vertical, WPARAM wParam) {
    if (vertical) {
        const int dataRows = std::max(0, m_nRows - m_nFixedRows);
        const int whole = std::max(1, DataAreaHeight() / m_nRowHeight);
        // These extents must match those SyncBars gives the bars, or a request from a bar would
        // land on another row. The answer counts from the first data row, hence the added
        // m_nFixedRows.
        const kv::ui::ctl::ScrollExtent e{dataRows, std::min(whole, dataRows), m_nTopRow - m_nFixedRows};
        m_nTopRow = m_nFixedRows + kv::ui::ctl::scroll_request(m_hWnd, WM_VSCROLL, e, wParam, 1);
    } else {
        const int columns = std::max(0, m_nCols - m_nFixedCols);
        const int lastLeft = LastLeftColumn(GetViewRect().Width()) - m_nFixedCols;
        const kv::ui::ctl::ScrollExtent e{columns, columns - std::max(0, lastLeft), m_nLeftCol - m_nFixedCols};
        m_nLeftCol = m_nFixedCols + kv::ui::ctl::scroll_request(m_hWnd, WM_HSCROLL, e, wParam, 1);
    }
    Refresh();
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The bars take their taps and the wheel first.
    if (m_hWnd && kv::ui::ctl::bars_mouse(m_hWnd, message, wParam, lParam)) return 0;
    switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL:
        // An open editor or drop list would stay where its cell was.
        if (m_hEditor || m_idDropped.IsValid()) {
            // Moving the focus lets the open editor commit its text, as in OnLButtonDown.
            // EndEditor on its own would throw the text away.
            if (m_hEditor) SetFocus();
            EndEditor();
        }
        CancelDrop();
        OnScroll(message == WM_VSCROLL, wParam);
        return 0;
    case WM_NCDESTROY:
        // This is the last message a window receives, so what the bars keep for this handle is
        // dropped now, before the base class handles the message.
        kv::ui::ctl::forget_bars(m_hWnd);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CGridCtrl::SetTopRow(int nRow) {
    // A value out of range is accepted and clamped: row 0 in a grid with one fixed row ends up as
    // row 1.
    m_nTopRow = nRow;
    ClampScroll();
    Refresh();
}

void CGridCtrl::OnSize(UINT, int, int) {
    // A taller or wider view lowers the furthest scroll position, so the old one may have to move
    // back to avoid blank room at the end.
    ClampScroll();
    Refresh();
}

BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect) const {
    if (!pRect || !IsValid(nRow, nCol) || !m_hWnd) return FALSE;
    const CRect rc = GetViewRect();
    int top;
    if (nRow < m_nFixedRows) {
        top = nRow * m_nFixedRowHeight;
    } else {
        if (nRow < m_nTopRow) return FALSE;
        // Computed in 64 bits, as a virtual grid can hold enough rows to overflow an int:
        // 100,000,000 rows of 24 pixels make 2,400,000,000. Once the value is known to lie above
        // the view's bottom, it fits an int again.
        const long long t = FixedHeight() + static_cast<long long>(nRow - m_nTopRow) * m_nRowHeight;
        if (t >= rc.bottom) return FALSE;
        top = static_cast<int>(t);
    }
    int left = 0;
    if (nCol < m_nFixedCols) {
        for (int c = 0; c < nCol; ++c) left += m_colWidths[static_cast<size_t>(c)];
    } else {
        // Columns scrolled out to the left have no rectangle, and neither has one that starts at
        // or beyond the right edge. A column that shows partly gets its full rectangle, which can
        // reach past the view.
        if (nCol < m_nLeftCol) return FALSE;
        left = FixedWidth();
        for (int c = m_nLeftCol; c < nCol; ++c) left += m_colWidths[static_cast<size_t>(c)];
        if (left >= rc.right) return FALSE;
    }
    *pRect = CRect(left, top, left + m_colWidths[static_cast<size_t>(nCol)],
                   top + (nRow < m_nFixedRows ? m_nFixedRowHeight : m_nRowHeight));
    return TRUE;
}

BOOL CGridCtrl::IsCellVisible(int nRow, int nCol) const {
    CRect r;
    // A cell that shows only in part counts as visible too. EnsureVisible is stricter and brings
    // the whole cell in where there is room.
    return GetCellRect(nRow, nCol, &r);
}

CCellID CGridCtrl::GetCellFromPt(CPoint point) const {
    if (point.x < 0 || point.y < 0) return CCellID();
    int row;
    if (point.y < FixedHeight()) {
        row = point.y / m_nFixedRowHeight;
    } else {
        // Reverses the arithmetic of GetCellRect. With a fixed row of 24, rows of 24 and top row
        // 10, y = 60 gives 10 + 36 / 24 = row 11.
        const long long r = m_nTopRow + static_cast<long long>(point.y - FixedHeight()) / m_nRowHeight;
        if (r >= m_nRows) return CCellID();
        row = static_cast<int>(r);
    }
    // x is the right edge of the columns passed so far. It runs on from the fixed columns to the
    // first one shown, because scrolled-out columns take no room. A point right of the last column
    // leaves col at -1.
    int x = 0, col = -1;
    for (int c = 0; c < m_nFixedCols && col < 0; ++c) {
        x += m_colWidths[static_cast<size_t>(c)];
        if (point.x < x) col = c;
    }
    for (int c = m_nLeftCol; c < m_nCols && col < 0; ++c) {
        x += m_colWidths[static_cast<size_t>(c)];
        if (point.x < x) col = c;
    }
    if (row >= m_nRows || col < 0) return CCellID();
    return CCellID(row, col);
}

void CGridCtrl::EnsureVisible(int nRow, int nCol) {
    if (!IsValid(nRow, nCol)) return;
    if (nRow >= m_nFixedRows) {
        // Only whole rows count, so the row isn't left half hidden. With room for 10 rows and top
        // row 5, asking for row 20 makes 11 the top, showing rows 11 to 20. Fixed rows need no
        // scrolling.
        const int whole = std::max(1, DataAreaHeight() / m_nRowHeight);
        if (nRow < m_nTopRow) m_nTopRow = nRow;
        else if (nRow >= m_nTopRow + whole) m_nTopRow = nRow - whole + 1;
    }
    if (nCol >= m_nFixedCols && m_hWnd) {
        const CRect rc = GetViewRect();
        if (nCol < m_nLeftCol) m_nLeftCol = nCol;
        // Move right until the column's right edge shows (or it is the first shown).
        while (m_nLeftCol < nCol) {
            int right = FixedWidth();
            for (int c = m_nLeftCol; c <= nCol; ++c) right += m_colWidths[static_cast<size_t>(c)];
            if (right <= rc.right) break;
            ++m_nLeftCol;
        }
    }
    ClampScroll();
    Refresh();
}

// ---------------------------------------------------------------------------
// Cells.
void CGridCtrl::SetVirtualMode(BOOL bVirtual) {
    EndEditor();
    m_bVirtualMode = bVirtual;
    // Stored cells are lost when the mode is set, in either direction and even if it was set
    // already. Leaving virtual mode starts with empty slots.
    m_cells.clear();
    if (!bVirtual) {
        m_cells.resize(static_cast<size_t>(m_nRows));
        for (auto& row : m_cells) row.resize(static_cast<size_t>(m_nCols));
    }
    Refresh();
}

void CGridCtrl::SetCallbackFunc(GRIDCALLBACK pCallback, LPARAM lParam) {
    m_pfnCallback = pCallback;
    m_lParamCallback = lParam;
}

CGridCell* CGridCtrl::StoredCell(int nRow, int nCol) const {
    // Returns null for a cell nothing was set on, without making one. Painting and other readers
    // use this, so looking at a large grid does not fill it with cell objects.
    if (m_bVirtualMode || !IsValid(nRow, nCol)) return nullptr;
    return m_cells[static_cast<size_t>(nRow)][static_cast<size_t>(nCol)].get();
}

CGridCell* CGridCtrl::GetCell(int nRow, int nCol) const {
    if (m_bVirtualMode || !IsValid(nRow, nCol)) return nullptr;
    // Though the method is const, it makes the missing cell on first request. The setters build on
    // this. In virtual mode there is no slot to fill, so they get null and report FALSE.
    auto& slot = const_cast<std::unique_ptr<CGridCell>&>(m_cells[static_cast<size_t>(nRow)][static_cast<size_t>(nCol)]);
    if (!slot) slot = std::make_unique<CGridCell>();
    return slot.get();
}

CGridCell* CGridCtrl::SetCellType(int nRow, int nCol, GridCellKind kind) {
    CGridCell* old = GetCell(nRow, nCol);
    if (!old) return nullptr;
    std::unique_ptr<CGridCell> cell;
    switch (kind) {
    case GridCellKind::Check:
        cell = std::make_unique<CGridCellCheck>();
        break;
    case GridCellKind::Combo:
        cell = std::make_unique<CGridCellCombo>();
        break;
    default:
        cell = std::make_unique<CGridCell>();
        break;
    }
    // Only what all cell kinds share is carried over. A check mark or a combo's options are not,
    // so set those after the type.
    cell->m_strText = old->m_strText;
    cell->m_nImage = old->m_nImage;
    cell->m_nState = old->m_nState;
    cell->m_nFormat = old->m_nFormat;
    cell->m_crBkClr = old->m_crBkClr;
    cell->m_crFgClr = old->m_crFgClr;
    cell->m_crBottomClr = old->m_crBottomClr;
    cell->m_lParam = old->m_lParam;
    cell->m_nMargin = old->m_nMargin;
    cell->m_nEditExMode = old->m_nEditExMode;
    // An open list belongs to the cell object about to be replaced, so it closes without storing a
    // choice.
    if (m_idDropped == CCellID(nRow, nCol)) CancelDrop();
    auto& slot = m_cells[static_cast<size_t>(nRow)][static_cast<size_t>(nCol)];
    // This destroys the old cell object. Pointers to it from earlier GetCell calls must not be
    // used afterwards.
    slot = std::move(cell);
    RedrawCell(nRow, nCol);
    return slot.get();
}

void CGridCtrl::FetchItem(GV_ITEM& item) const {
    const int r = item.row, c = item.col;
    // The one path by which cells are read, for painting as well as for the getters. Each field
    // except row and col gets a default first, so a virtual callback need only fill in what
    // differs.
    item.mask = GVIF_ALL;
    item.nState = 0;
    item.nFormat = kDefaultFormat;
    item.iImage = -1;
    item.crBkClr = item.crFgClr = CLR_DEFAULT;
    item.lParam = 0;
    item.nMargin = 0;
    item.strText.Empty();
    if (r < m_nFixedRows) item.nState |= GVIS_FIXED | GVIS_FIXEDROW;
    if (c < m_nFixedCols) item.nState |= GVIS_FIXED | GVIS_FIXEDCOL;
    // Selection and focus are worked out from the grid's own records here and not read from the
    // cell, so they hold in both modes.
    if (IsCellSelected(r, c)) item.nState |= GVIS_SELECTED;
    if (m_idCurrentCell == CCellID(r, c)) item.nState |= GVIS_FOCUSED;
    if (m_bVirtualMode) {
        GV_DISPINFO di;
        di.hdr.hwndFrom = m_hWnd;
        di.hdr.idFrom = m_hWnd ? static_cast<UINT_PTR>(GetDlgCtrlID()) : 0;
        di.hdr.code = GVN_GETDISPINFO;
        di.item = item;
        ++m_nCallbacks;
        // A callback is preferred to the parent. Either one answers by writing into di before the
        // call returns, as SendMessage waits for the handler.
        if (m_pfnCallback) {
            m_pfnCallback(&di, m_lParamCallback);
        } else if (CWnd* parent = m_hWnd ? GetParent() : nullptr) {
            parent->SendMessage(WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
        }
        // The callback answers for its cell only.
        di.item.row = r;
        di.item.col = c;
        item = di.item;
        return;
    }
    // The cell's flags are added to those worked out above, while the other fields replace the
    // defaults. A cell nothing was set on keeps the defaults.
    if (const CGridCell* cell = StoredCell(r, c)) {
        item.strText = cell->m_strText;
        item.iImage = cell->m_nImage;
        item.nState |= cell->m_nState;
        item.nFormat = cell->m_nFormat;
        item.crBkClr = cell->m_crBkClr;
        item.crFgClr = cell->m_crFgClr;
        item.lParam = cell->m_lParam;
        item.nMargin = cell->m_nMargin;
    }
    // The mark goes into the first fixed row only. Virtual cells have returned above, so there the
    // callback sets the sort flags itself if a mark is wanted.
    if (r == 0 && c == m_nSortColumn && m_nFixedRows > 0)
        item.nState |= m_bAscending ? GVIS_SORTASC : GVIS_SORTDESC;
}

BOOL CGridCtrl::SetItem(const GV_ITEM* pItem) {
    if (!pItem) return FALSE;
    CGridCell* cell = GetCell(pItem->row, pItem->col);
    if (!cell) return FALSE;
    if (pItem->mask & GVIF_TEXT) cell->m_strText = pItem->strText;
    if (pItem->mask & GVIF_IMAGE) cell->m_nImage = pItem->iImage;
    // The state can't simply be copied into the cell like the other fields, because the selected
    // bit is kept by the grid; SetItemState splits the two.
    if (pItem->mask & GVIF_STATE) SetItemState(pItem->row, pItem->col, pItem->nState);
    if (pItem->mask & GVIF_FORMAT) cell->m_nFormat = pItem->nFormat;
    if (pItem->mask & GVIF_BKCLR) cell->m_crBkClr = pItem->crBkClr;
    if (pItem->mask & GVIF_FGCLR) cell->m_crFgClr = pItem->crFgClr;
    if (pItem->mask & GVIF_PARAM) cell->m_lParam = pItem->lParam;
    if (pItem->mask & GVIF_MARGIN) cell->m_nMargin = pItem->nMargin;
    RedrawCell(pItem->row, pItem->col);
    return TRUE;
}

BOOL CGridCtrl::GetItem(GV_ITEM* pItem) const {
    // row and col are read from the caller's item. Its mask is not consulted: the other fields are
    // filled in and the mask is overwritten to say so.
    if (!pItem || !IsValid(pItem->row, pItem->col)) return FALSE;
    FetchItem(*pItem);
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR str) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    cell->m_strText = str ? str : L"";
    RedrawCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemTextFmt(int nRow, int nCol, LPCTSTR szFmt, ...) {
    if (!szFmt) return FALSE;
    CString text;
    va_list args;
    va_start(args, szFmt);
    text.FormatV(szFmt, args);
    va_end(args);
    return SetItemText(nRow, nCol, text);
}

CString CGridCtrl::GetItemText(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol)) return CString();
    GV_ITEM item;
    item.row = nRow;
    item.col = nCol;
    // In virtual mode each of these getters asks for the whole item again, so code that needs
    // several fields of one cell does better with a single GetItem.
    FetchItem(item);
    return item.strText;
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    // No redraw here, since the grid doesn't draw this value.
    cell->m_lParam = lParam;
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol)) return 0;
    GV_ITEM item;
    item.row = nRow;
    item.col = nCol;
    FetchItem(item);
    return item.lParam;
}

BOOL CGridCtrl::SetItemImage(int nRow, int nCol, int iImage) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    cell->m_nImage = iImage;
    RedrawCell(nRow, nCol);
    return TRUE;
}

int CGridCtrl::GetItemImage(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol)) return -1;
    GV_ITEM item;
    item.row = nRow;
    item.col = nCol;
    FetchItem(item);
    return item.iImage;
}

BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state) {
    // The given state replaces the stored one, so a flag such as GVIS_READONLY is lost unless
    // passed again. Leaving out the selected bit removes only a mark made here; a cell inside the
    // selected range or a marked row stays selected.
    if (!IsValid(nRow, nCol)) return FALSE;
    // The selected bit is kept by the grid, so it works in virtual mode too.
    if (state & GVIS_SELECTED) m_extraSelected.insert({nRow, nCol});
    else m_extraSelected.erase({nRow, nCol});
    // FetchItem works out both of these bits itself. Stored in the cell, they would stay on after
    // the selection or focus had moved.
    if (CGridCell* cell = GetCell(nRow, nCol)) cell->m_nState = state & ~(GVIS_SELECTED | GVIS_FOCUSED);
    RedrawCell(nRow, nCol);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol)) return 0;
    GV_ITEM item;
    item.row = nRow;
    item.col = nCol;
    FetchItem(item);
    // The answer includes flags that are worked out, such as GVIS_FIXED and GVIS_FOCUSED, besides
    // those stored in the cell.
    return item.nState;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    cell->m_nFormat = nFormat;
    RedrawCell(nRow, nCol);
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol)) return 0;
    GV_ITEM item;
    item.row = nRow;
    item.col = nCol;
    FetchItem(item);
    return item.nFormat;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    cell->m_crBkClr = cr;
    RedrawCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    cell->m_crFgClr = cr;
    RedrawCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetCellReadOnly(int nRow, int nCol, BOOL bReadOnly, COLORREF cr) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    if (bReadOnly) {
        cell->m_nState |= GVIS_READONLY;
        cell->m_crBkClr = cr;
    } else {
        cell->m_nState &= ~GVIS_READONLY;
        // Unlocking goes back to the default colour, not to one set before the cell was locked.
        cell->m_crBkClr = CLR_DEFAULT;
    }
    RedrawCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemEditEx(int nRow, int nCol, int nMode, BOOL bOn) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell) return FALSE;
    // A nonzero mode makes EditCell ask the editor factory, if there is one, instead of opening
    // the plain editor.
    cell->m_nEditExMode = bOn ? nMode : 0;
    return TRUE;
}

BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const {
    if (!m_bEditable || !IsValid(nRow, nCol) || IsCellFixed(nRow, nCol)) return FALSE;
    // Going through GetItemState lets the callback lock single cells in virtual mode.
    return (GetItemState(nRow, nCol) & GVIS_READONLY) ? FALSE : TRUE;
}

// ---------------------------------------------------------------------------
// Selection.
BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const {
    // A cell is selected if one of three records covers it: the rectangle, the marked rows from
    // m_selectedRowsFrom on, or the single cells. The binary search relies on SelectRows keeping
    // the rows sorted.
    if (m_SelRange.InRange(nRow, nCol)) return TRUE;
    if (nCol >= m_selectedRowsFrom && nCol < m_nCols && std::binary_search(m_selectedRows.begin(), m_selectedRows.end(), nRow))
        return TRUE;
    return !m_extraSelected.empty() && m_extraSelected.count({nRow, nCol}) != 0;
}

CCellRange CGridCtrl::GetSelectedCellRange() const {
    if (m_selectedRows.empty() && m_extraSelected.empty()) return m_SelRange;
    // The result is the smallest rectangle around the whole selection, so it can hold unselected
    // cells: marked rows 2 and 9 alone give rows 2 to 9. Use IsCellSelected to test a cell.
    CCellRange span = m_SelRange;
    auto take = [&span](int r0, int c0, int r1, int c1) {
        span = span.IsValid() ? CCellRange(std::min(span.GetMinRow(), r0), std::min(span.GetMinCol(), c0),
                                           std::max(span.GetMaxRow(), r1), std::max(span.GetMaxCol(), c1))
                              : CCellRange(r0, c0, r1, c1);
    };
    if (!m_selectedRows.empty() && m_nCols > m_selectedRowsFrom)
        take(m_selectedRows.front(), m_selectedRowsFrom, m_selectedRows.back(), m_nCols - 1);
    for (const auto& [row, col] : m_extraSelected) take(row, col, row, col);
    return span;
}

int CGridCtrl::GetSelectedCount() const {
    if (m_selectedRows.empty() && m_extraSelected.empty()) return m_SelRange.Count();
    // Overlaps count once. A range of rows 2 to 3 and columns 1 to 2 has 4 cells; marking row 3
    // from column 1 in a grid of 5 columns adds 4 and takes off the 2 shared, giving 6. The sum is
    // 64 bits wide because many rows times columns can pass an int.
    long long count = m_SelRange.Count();
    const int columns = std::max(0, m_nCols - m_selectedRowsFrom);
    for (int row : m_selectedRows) {
        count += columns;
        // Cells of the range counted once.
        if (m_SelRange.IsValid() && row >= m_SelRange.GetMinRow() && row <= m_SelRange.GetMaxRow())
            count -= std::max(0, std::min(m_SelRange.GetMaxCol(), m_nCols - 1) -
                                     std::max(m_SelRange.GetMinCol(), m_selectedRowsFrom) + 1);
    }
    // A single cell adds to the count only if neither the rectangle nor a marked row has counted
    // it already.
    for (const auto& [row, col] : m_extraSelected)
        if (!m_SelRange.InRange(row, col) &&
            !(col >= m_selectedRowsFrom && std::binary_search(m_selectedRows.begin(), m_selectedRows.end(), row)))
            ++count;
    return static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max()));
}

void CGridCtrl::SelectRows(const std::vector<int>& rows, int firstColumn) {
    // The first column is taken only while no rows are marked; later calls add rows but keep the
    // column of the first, since one value serves them all.
    if (m_selectedRows.empty()) m_selectedRowsFrom = std::max(0, firstColumn);
    std::vector<int> taken;
    taken.reserve(rows.size());
    for (int row : rows)
        if (row >= m_nFixedRows && row < m_nRows) taken.push_back(row);
    // std::set_union needs both inputs sorted, and its sorted result is what the binary searches
    // and the front and back lookups rely on. Marked rows {2, 5} and new rows {5, 7} give {2, 5,
    // 7}.
    std::sort(taken.begin(), taken.end());
    std::vector<int> merged;
    merged.reserve(m_selectedRows.size() + taken.size());
    std::set_union(m_selectedRows.begin(), m_selectedRows.end(), taken.begin(), taken.end(), std::back_inserter(merged));
    m_selectedRows.swap(merged);
    if (m_hWnd) Invalidate(FALSE);
}

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint) {
    SetSelectedRange(CCellRange(nMinRow, nMinCol, nMaxRow, nMaxCol), bForceRepaint);
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, BOOL bForceRepaint) {
    // A range that reaches outside the grid is not cut to fit: it leaves nothing selected. In a
    // grid of 10 rows, a last row of 10 is already too far.
    const bool valid = range.IsValid() && range.GetMaxRow() < m_nRows && range.GetMaxCol() < m_nCols;
    m_SelRange = valid ? range : CCellRange();
    // A new range replaces the whole selection, marked rows and single cells included. No
    // notification goes out from here; Tap and OnKeyDown send it themselves.
    m_extraSelected.clear();
    m_selectedRows.clear();
    if (m_hWnd) {
        Invalidate(FALSE);
        if (bForceRepaint) UpdateWindow();
    }
}

void CGridCtrl::ResetSelectedRange() {
    m_SelRange = CCellRange();
    m_extraSelected.clear();
    m_selectedRows.clear();
    if (m_hWnd) Invalidate(FALSE);
}

void CGridCtrl::SetFocusCell(int nRow, int nCol) {
    // A position outside the grid clears the current cell. The view doesn't scroll and the
    // selection stays as it was.
    m_idCurrentCell = IsValid(nRow, nCol) ? CCellID(nRow, nCol) : CCellID();
    if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------------------
// Sorting.
int CALLBACK CGridCtrl::pfnCellTextCompare(LPARAM lParam1, LPARAM lParam2, LPARAM) {
    // The two values are cell pointers, not item data, and are null for cells nothing was set on.
    // A compare function supplied from outside must expect null as well.
    const auto* a = reinterpret_cast<const CGridCell*>(lParam1);
    const auto* b = reinterpret_cast<const CGridCell*>(lParam2);
    const wchar_t* ta = a ? static_cast<const wchar_t*>(a->m_strText) : L"";
    const wchar_t* tb = b ? static_cast<const wchar_t*>(b->m_strText) : L"";
    // Compares character codes, so upper and lower case differ and "10" sorts before "9"; numbers
    // need pfnCellNumericCompare.
    return std::wcscmp(ta, tb);
}

int CALLBACK CGridCtrl::pfnCellNumericCompare(LPARAM lParam1, LPARAM lParam2, LPARAM) {
    const auto* a = reinterpret_cast<const CGridCell*>(lParam1);
    const auto* b = reinterpret_cast<const CGridCell*>(lParam2);
    // Text that is not a number counts as 0, as the texts' leading numbers do.
    const double va = a ? std::wcstod(a->m_strText, nullptr) : 0.0;
    const double vb = b ? std::wcstod(b->m_strText, nullptr) : 0.0;
    return va < vb ? -1 : va > vb ? 1 : 0;
}

BOOL CGridCtrl::SortItems(int nCol, BOOL bAscending, LPARAM data) {
    if (nCol < 0 || nCol >= m_nCols) return FALSE;
    // Recorded before the virtual test, so FALSE in virtual mode still means that the column and
    // direction have changed.
    m_nSortColumn = nCol;
    m_bAscending = bAscending;
    if (m_bVirtualMode) {
        Refresh();
        return FALSE;  // the callback's owner orders virtual rows
    }
    EndEditor();
    PFNLVCOMPARE cmp = m_pfnCompare ? m_pfnCompare : pfnCellTextCompare;
    const size_t col = static_cast<size_t>(nCol);
    // Whole rows move, so texts, images and item data stay together. The sort is stable: sorting
    // by one column and then another keeps the first order among equals. Descending tests r > 0
    // rather than negating, since equal rows must compare as not less both ways.
    std::stable_sort(m_cells.begin() + m_nFixedRows, m_cells.end(), [&](const auto& ra, const auto& rb) {
        const int r = cmp(reinterpret_cast<LPARAM>(ra[col].get()), reinterpret_cast<LPARAM>(rb[col].get()), data);
        return bAscending ? r < 0 : r > 0;
    });
    // Selection and current cell are kept as row numbers, which now point at other contents.
    ResetSelectedRange();
    m_idCurrentCell = CCellID();
    Refresh();
    return TRUE;
}

void CGridCtrl::ClickHeader(int nCol) {
    // A second tap on the sorted column's heading turns the order round; a different column starts
    // ascending.
    const BOOL asc = nCol == m_nSortColumn ? !m_bAscending : TRUE;
    SortItems(nCol, asc);
    // SortItems returns early in virtual mode, before it clears the selection, so that is made up
    // for here.
    if (m_bVirtualMode) ResetSelectedRange();
}

// ---------------------------------------------------------------------------
// Notifications.
void CGridCtrl::SendGridNotify(UINT code, int nRow, int nCol) {
    CWnd* parent = GetParent();
    if (!parent) return;
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.iRow = nRow;
    nm.iColumn = nCol;
    // The parent handles this before the call returns and may change or even destroy the grid in
    // it. Callers must check the window and the cell again afterwards. nm lives on the stack, so
    // the parent must not keep its address.
    parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CGridCtrl::SendDispNotify(UINT code, int nRow, int nCol, const CString& text, LPARAM lParam) {
    CWnd* parent = GetParent();
    if (!parent) return;
    GV_DISPINFO di;
    di.hdr.hwndFrom = m_hWnd;
    di.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    di.hdr.code = code;
    // The mask tells the parent that just the text and lParam carry meaning besides the position;
    // for an ended edit lParam is the key that ended it.
    di.item.mask = GVIF_TEXT | GVIF_PARAM;
    di.item.row = nRow;
    di.item.col = nCol;
    di.item.strText = text;
    di.item.lParam = lParam;
    parent->SendMessage(WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
}

// ---------------------------------------------------------------------------
// Input.
UINT CGridCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void CGridCtrl::OnLButtonDown(UINT, CPoint point) {
    SetFocus();  // an open editor commits first
    m_bDown = true;
    m_bDragging = false;
    m_ptDown = point;
    // A drag is measured from the press, not from the last move, so rounding to whole rows doesn't
    // add up over many small moves.
    m_nTopAtDown = m_nTopRow;
    m_nLeftAtDown = m_nLeftCol;
    // Capture keeps the moves and the release coming when the finger leaves the window.
    SetCapture();
}

void CGridCtrl::OnMouseMove(UINT, CPoint point) {
    if (!m_bDown) return;
    // Exactly 8 pixels still counts as a tap. Once a drag has begun it stays one, even if the
    // finger returns to where it started.
    if (!m_bDragging && (std::abs(point.y - m_ptDown.y) > kDragSlop || std::abs(point.x - m_ptDown.x) > kDragSlop))
        m_bDragging = true;
    if (m_bDragging) {
        // The content follows the finger: a row for each row height moved,
        // a column for each column width moved past.
        const int rows = (m_ptDown.y - point.y) / m_nRowHeight;
        const int beforeTop = m_nTopRow, beforeLeft = m_nLeftCol;
        m_nTopRow = m_nTopAtDown + rows;
        // Column widths differ, so they are used up one by one. From left column 2 with widths of
        // 100 and 60, a drag of 130 to the left uses up the 100 and leaves 30, less than 60, so
        // column 3 comes first.
        int col = m_nLeftAtDown, dx = m_ptDown.x - point.x;
        while (dx > 0 && col + 1 < m_nCols && dx >= m_colWidths[static_cast<size_t>(col)])
            dx -= m_colWidths[static_cast<size_t>(col++)];
        while (dx < 0 && col - 1 >= m_nFixedCols && -dx >= m_colWidths[static_cast<size_t>(col - 1)])
            dx += m_colWidths[static_cast<size_t>(--col)];
        m_nLeftCol = col;
        // Clamped before the comparison, so dragging on against an end of the grid doesn't repaint
        // it.
        ClampScroll();
        if (m_nTopRow != beforeTop || m_nLeftCol != beforeLeft) Refresh();
    }
}

void CGridCtrl::OnLButtonUp(UINT, CPoint) {
    if (GetCapture() == this) ReleaseCapture();
    const bool tap = m_bDown && !m_bDragging;
    m_bDown = false;
    m_bDragging = false;
    // The press position is used, not the release position: a tap may drift a few pixels and end
    // over a neighbouring cell.
    if (tap) Tap(m_ptDown);
}

void CGridCtrl::OnLButtonDblClk(UINT, CPoint point) {
    const CCellID cell = GetCellFromPt(point);
    if (!cell.IsValid()) return;
    // The second press of a double click arrives as this message instead of a button-down, so
    // m_bDown stays false and its release isn't taken for another tap.
    SendGridNotify(NM_DBLCLK, cell.row, cell.col);
}

BOOL CGridCtrl::OpenDrop(int nRow, int nCol) {
    auto* combo = dynamic_cast<CGridCellCombo*>(StoredCell(nRow, nCol));
    if (!m_hWnd || !combo || !IsCellEditable(nRow, nCol) || combo->GetOptions().empty()) return FALSE;
    CancelDrop();
    // Scrolling comes before the rectangle is read, as the list is placed over the cell's final
    // position.
    EnsureVisible(nRow, nCol);
    CRect cell;
    if (!GetCellRect(nRow, nCol, &cell)) return FALSE;
    // The height given is the list's whole height: the list opens below the
    // cell where it fits on the screen, else above it, shortened to the room
    // there with a bar to reach every line.
    const auto& options = combo->GetOptions();
    const int lines = static_cast<int>(options.size());
    // Room for the lines is added below the cell: five options with rows of 24 reach 5 * 24 + 4 =
    // 124 pixels past its bottom.
    const CRect field(cell.left, cell.top, cell.right, cell.bottom + lines * m_nRowHeight + 4);
    const CString current = GetItemText(nRow, nCol);
    // Text that matches no option leaves -1, so the list opens with nothing picked; among equal
    // options the last one wins.
    int picked = -1;
    for (int i = 0; i < lines; ++i)
        if (options[static_cast<size_t>(i)] == current) picked = i;
    if (!m_drop.Make(*this, field, kChooserId, m_nRowHeight, options, picked)) return FALSE;
    // Recorded before Drop, because taking the focus may already close the list, and CloseDrop
    // reads this cell.
    m_idDropped = CCellID(nRow, nCol);
    return m_drop.Drop();
}

void CGridCtrl::CancelDrop() {
    // Forgetting the line first makes CloseDrop receive -1, so the list goes away without changing
    // the cell or telling the parent. With no list open this does nothing visible.
    m_drop.Cancel();
    CloseDrop();
}

void CGridCtrl::CloseDrop() {
    // Copied and cleared first, because Close shifts the focus, and messages from that may come
    // back into the grid.
    const CCellID dropped = m_idDropped;
    m_idDropped = CCellID();
    const std::optional<int> closed = m_drop.Close(*this, g_retireChooser);
    if (!closed || !m_hWnd) return;
    const int chosen = *closed;
    // The cell is looked up afresh and not remembered from OpenDrop, since it may have been
    // replaced while the list was open.
    const auto* combo = dynamic_cast<const CGridCellCombo*>(StoredCell(dropped.row, dropped.col));
    if (!combo || chosen < 0 || chosen >= static_cast<int>(combo->GetOptions().size())) return;
    // The text is copied before the parent is told, so it stays good if the parent changes the
    // options.
    const CString text = combo->GetOptions()[static_cast<size_t>(chosen)];
    if (text != GetItemText(dropped.row, dropped.col)) {
        SetItemText(dropped.row, dropped.col, text);
        if (CGridCell* c = StoredCell(dropped.row, dropped.col)) c->m_nState |= GVIS_MODIFIED;
    }
    // Sent even if the same line was chosen again; only the modified flag depends on a real
    // change.
    SendDispNotify(GVN_ENDLABELEDIT, dropped.row, dropped.col, text, 0);
}

LRESULT CGridCtrl::OnRetireChooser(WPARAM, LPARAM) {
    // The message was posted, so it is handled from the queue and not inside the list's own
    // notification, where freeing the list would pull the object from under its running code.
    m_drop.Retire();
    return 0;
}

BOOL CGridCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_drop.OnCommand(wParam, lParam, [this] { CloseDrop(); })) return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

CCellID CGridCtrl::GetDroppedCell() const {
    return m_drop.IsDropped() ? m_idDropped : CCellID();
}

CRect CGridCtrl::GetDropLineRect(int nLine) const {
    CRect r(0, 0, 0, 0);
    if (!GetDroppedCell().IsValid() || !m_drop.GetLineRect(nLine, &r)) return CRect(0, 0, 0, 0);
    // The list reports screen positions, while the grid's other rectangles are in its client area.
    ScreenToClient(&r);
    return r;
}

CRect CGridCtrl::GetCheckRect(int nRow, int nCol) const {
    CRect cell;
    if (!GetCellRect(nRow, nCol, &cell)) return CRect(0, 0, 0, 0);
    // OnPaint and Tap both use this rectangle, so the box drawn and the box hit agree. A cell at
    // 48 with a height of 24 puts it at 48 + (24 - 20) / 2 = 50.
    const int top = cell.top + (cell.Height() - kBox) / 2;
    return CRect(cell.left + 4, top, cell.left + 4 + kBox, top + kBox);
}

void CGridCtrl::Tap(CPoint point) {
    const CCellID cell = GetCellFromPt(point);
    if (!cell.IsValid()) return;
    // A tap on a heading may sort and is reported, but leaves the current cell and the selection
    // handling below alone.
    if (cell.row < m_nFixedRows) {
        if (m_bSortOnClick && cell.col >= m_nFixedCols) ClickHeader(cell.col);
        SendGridNotify(NM_CLICK, cell.row, cell.col);
        return;
    }
    const bool wasFocus = m_idCurrentCell == cell;
    m_idCurrentCell = cell;
    if (m_bEnableSelection) {
        // With Shift held the anchor stays and the range runs from it to the tapped cell: anchor
        // (2, 1) and a tap on (5, 3) give rows 2 to 5 and columns 1 to 3. Without it the tapped
        // cell becomes the new anchor.
        const bool extend = GetKeyState(VK_SHIFT) < 0 && !m_bSingleRowSelection && m_idSelAnchor.IsValid();
        if (!extend) m_idSelAnchor = cell;
        const int r0 = std::min(m_idSelAnchor.row, cell.row), r1 = std::max(m_idSelAnchor.row, cell.row);
        // In list mode, or on a fixed column, whole rows are taken across the data columns.
        CCellRange range = m_bListMode || cell.col < m_nFixedCols
                               ? CCellRange(r0, m_nFixedCols, r1, m_nCols - 1)
                               : CCellRange(r0, std::min(m_idSelAnchor.col, cell.col), r1,
                                            std::max(m_idSelAnchor.col, cell.col));
        // Tapping what is already the whole selection sends no GVN_SELCHANGED.
        if (!(range == m_SelRange) || !m_extraSelected.empty() || !m_selectedRows.empty()) {
            SetSelectedRange(range);
            SendGridNotify(GVN_SELCHANGED, cell.row, cell.col);
        }
    }
    Invalidate(FALSE);
    SendGridNotify(NM_CLICK, cell.row, cell.col);
    // The parent may have changed the grid meanwhile.
    if (!m_hWnd || !IsValid(cell.row, cell.col)) return;
    // Fetched after the notifications, because the parent may have replaced or removed the cell in
    // answering them.
    CGridCell* stored = StoredCell(cell.row, cell.col);
    if (stored && stored->IsCheck()) {
        if (GetCheckRect(cell.row, cell.col).PtInRect(point) && !(stored->m_nState & GVIS_READONLY) &&
            !IsCellFixed(cell.row, cell.col)) {
            auto* check = static_cast<CGridCellCheck*>(stored);
            // NM_CLICK has gone out already, so a parent that reads the box in that handler sees
            // the state before the toggle.
            check->SetCheck(!check->GetCheck());
            check->m_nState |= GVIS_MODIFIED;
            RedrawCell(cell.row, cell.col);
        }
        return;
    }
    if (stored && stored->IsCombo()) {
        OpenDrop(cell.row, cell.col);
        return;
    }
    // The first tap makes a cell current; only a further tap on it opens the editor.
    if (wasFocus) EditCell(cell.row, cell.col, 1);
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
    if (!m_idCurrentCell.IsValid()) {
        // With no current cell, the key acts from the first data cell, so Down goes to the second
        // data row.
        if (m_nRows > m_nFixedRows && m_nCols > 0) m_idCurrentCell = CCellID(m_nFixedRows, std::max(m_nFixedCols, 0));
        else return;
    }
    CCellID next = m_idCurrentCell;
    const int page = std::max(1, DataAreaHeight() / m_nRowHeight);
    switch (nChar) {
    case VK_UP:
        next.row = std::max(m_nFixedRows, next.row - 1);
        break;
    case VK_DOWN:
        next.row = std::min(m_nRows - 1, next.row + 1);
        break;
    case VK_LEFT:
        next.col = std::max(m_nFixedCols, next.col - 1);
        break;
    case VK_RIGHT:
        next.col = std::min(m_nCols - 1, next.col + 1);
        break;
    case VK_PRIOR:
        next.row = std::max(m_nFixedRows, next.row - page);
        break;
    case VK_NEXT:
        next.row = std::min(m_nRows - 1, next.row + page);
        break;
    case VK_HOME:
        next.row = m_nFixedRows;
        break;
    case VK_END:
        next.row = m_nRows - 1;
        break;
    case VK_RETURN:
    case VK_SPACE:
    case VK_F1 + 3: {  // F4
        // A list opens and a box is ticked from the keys too.
        CGridCell* stored = StoredCell(next.row, next.col);
        if (stored && stored->IsCombo()) {
            OpenDrop(next.row, next.col);
        } else if (stored && stored->IsCheck() && IsCellEditable(next.row, next.col)) {
            auto* check = static_cast<CGridCellCheck*>(stored);
            check->SetCheck(!check->GetCheck());
            check->m_nState |= GVIS_MODIFIED;
            RedrawCell(next.row, next.col);
        } else if (nChar == VK_RETURN) {
            // Return is a control character that OnChar would ignore, so the editor opens from
            // here. Space on a plain cell needs no branch, since it reaches EditCell through
            // OnChar.
            EditCell(next.row, next.col, VK_RETURN);
        }
        return;
    }
    default:
        return;
    }
    // At an edge the clamped position equals the current one, so no notification goes out.
    if (next == m_idCurrentCell || !IsValid(next.row, next.col)) return;
    m_idCurrentCell = next;
    // The anchor follows the keys, so a later tap with Shift extends from the cell reached here.
    m_idSelAnchor = next;
    if (m_bEnableSelection) {
        SetSelectedRange(m_bListMode ? CCellRange(next.row, m_nFixedCols, next.row, m_nCols - 1)
                                     : CCellRange(next.row, next.col, next.row, next.col));
        SendGridNotify(GVN_SELCHANGED, next.row, next.col);
    }
    EnsureVisible(next.row, next.col);
}

void CGridCtrl::OnChar(UINT nChar, UINT, UINT) {
    // Codes below 32 are control characters such as Return and Escape and don't start an edit. The
    // typed character is passed on so that the editor can use it.
    if (nChar >= 32 && m_idCurrentCell.IsValid()) EditCell(m_idCurrentCell.row, m_idCurrentCell.col, nChar);
}

// ---------------------------------------------------------------------------
// Editing.
BOOL CGridCtrl::EditCell(int nRow, int nCol, UINT nChar) {
    // An open editor blocks a second one; m_hEditor must be cleared before another edit can begin.
    if (!m_hWnd || !IsCellEditable(nRow, nCol) || m_hEditor) return FALSE;
    const CGridCell* stored = StoredCell(nRow, nCol);
    if (stored && (stored->IsCheck() || stored->IsCombo())) return FALSE;
    EnsureVisible(nRow, nCol);
    CRect rc;
    if (!GetCellRect(nRow, nCol, &rc)) return FALSE;
    // The parent may refuse the edit by answering below 0.
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = GVN_BEGINLABELEDIT;
    nm.iRow = nRow;
    nm.iColumn = nCol;
    if (CWnd* parent = GetParent())
        if (parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) < 0) return FALSE;
    // The parent may have destroyed the grid or removed the row while it answered.
    if (!m_hWnd || !IsValid(nRow, nCol)) return FALSE;
    const UINT format = GetItemFormat(nRow, nCol);
    // Gives the editor the cell's alignment, so the text doesn't jump when editing starts.
    const DWORD style = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : 0;
    const CString text = GetItemText(nRow, nCol);
    const int mode = stored ? stored->m_nEditExMode : 0;
    m_idEditing = CCellID(nRow, nCol);
    CWnd* editor = nullptr;
    const kv::kits::InPlaceEditFactory& factory = kv::kits::inplace_edit_factory();
    if (mode != 0 && factory) editor = factory(this, rc, style, kEditorId, nRow, nCol, text, nChar, mode);
    else editor = new CInPlaceEdit(this, rc, style, kEditorId, nRow, nCol, text, nChar);
    // The grid keeps the handle alone; OnNotify knows the editor by it and EndEditor destroys the
    // window through it.
    m_hEditor = editor ? editor->GetSafeHwnd() : nullptr;
    if (!m_hEditor) m_idEditing = CCellID();
    return m_hEditor != nullptr;
}

void CGridCtrl::EndEditor() {
    // A structural change drops the edit; the editor's report is ignored.
    m_idEditing = CCellID();
    // The editor may have gone on its own, so the handle is tested before it is used.
    if (m_hEditor && ::IsWindow(m_hEditor)) {
        const HWND h = m_hEditor;
        // Must come before DestroyWindow: a report sent during destruction then no longer matches
        // in OnNotify, and the dropped text isn't stored.
        m_hEditor = nullptr;
        ::DestroyWindow(h);
    }
    m_hEditor = nullptr;
    CancelDrop();
}

BOOL CGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only the report of the editor now open is taken; other notifications go to the base class.
    if (hdr && hdr->code == GVN_ENDLABELEDIT && m_hEditor && hdr->hwndFrom == m_hEditor) {
        const auto* di = reinterpret_cast<const GV_DISPINFO*>(lParam);
        const CCellID cell = m_idEditing;
        // Both are cleared before SetFocus and SetItemText run, so a second report from the same
        // editor is ignored and a new edit could start.
        m_idEditing = CCellID();
        m_hEditor = nullptr;
        const UINT exitKey = static_cast<UINT>(di->item.lParam);
        // The grid takes the focus back only if a key ended the edit; otherwise the focus has its
        // own destination and pulling it back would disturb that.
        if (exitKey != 0) SetFocus();
        // Escape drops the text, and the parent gets no GVN_ENDLABELEDIT from the grid.
        if (cell.IsValid() && IsValid(cell.row, cell.col) && exitKey != VK_ESCAPE) {
            const CString text = di->item.strText;
            // Virtual rows have no cell to write to, so the parent must store the text from the
            // notification below. That one is sent for unchanged text too.
            if (!m_bVirtualMode && text != GetItemText(cell.row, cell.col)) {
                SetItemText(cell.row, cell.col, text);
                if (CGridCell* c = StoredCell(cell.row, cell.col)) c->m_nState |= GVIS_MODIFIED;
            }
            SendDispNotify(GVN_ENDLABELEDIT, cell.row, cell.col, text, di->item.lParam);
        }
        if (m_hWnd) Invalidate(FALSE);
        if (pResult) *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// Painting.
void CGridCtrl::RedrawCell(int nRow, int nCol) {
    CRect r;
    // Nothing happens for a cell out of view or while drawing is off. SetRedraw makes up for the
    // latter by repainting the whole grid.
    if (m_bAllowDraw && GetCellRect(nRow, nCol, &r)) InvalidateRect(&r, FALSE);
}

void CGridCtrl::Refresh() {
    // Rows, columns or widths may have changed: what shows and the bars
    // follow.
    ClampScroll();
    if (m_hWnd && m_bAllowDraw) Invalidate(FALSE);
}

void CGridCtrl::SetRedraw(BOOL bAllowDraw, BOOL) {
    m_bAllowDraw = bAllowDraw;
    // Turning drawing back on repaints once for the changes made meanwhile, which makes bulk
    // filling cheap.
    if (bAllowDraw) Refresh();
}

// OnPaint fills the whole client area, so erasing first would only cause flicker.
BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

CSize CGridCtrl::ImageSize() const {
    // The grid's own image list goes before the framework's. A width of 0 tells painting and
    // measuring to leave no room for images.
    if (m_pImageList) return m_pImageList->GetImageSize();
    int cx = 0, cy = 0;
    if (m_pFrameworkImages && m_pFrameworkImages->GetSafeHandle() &&
        ImageList_GetIconSize(m_pFrameworkImages->GetSafeHandle(), &cx, &cy))
        return CSize(cx, cy);
    return CSize(0, 0);
}

void CGridCtrl::DrawImage(CDC& dc, int nImage, CPoint pt) const {
    if (m_pImageList) m_pImageList->Draw(&dc, nImage, pt);
    else if (m_pFrameworkImages) m_pFrameworkImages->Draw(&dc, nImage, pt, ILD_NORMAL);
}

void CGridCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT),
                   face = GetSysColor(COLOR_BTNFACE), line = GetSysColor(COLOR_BTNSHADOW),
                   hi = GetSysColor(COLOR_HIGHLIGHT), hiText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    dc.FillSolidRect(&rc, window);
    // While drawing is off a paint request still gets a plain background, but no cells that may be
    // half set up.
    if (!m_bAllowDraw) return;
    dc.SetBkMode(TRANSPARENT);
    CPen pen(PS_SOLID, 1, line);
    CPen* oldPen = dc.SelectObject(&pen);
    const int dataRows = GetVisibleDataRows();
    auto paint_cell = [&](int r, int c, const CRect& cr) {
        GV_ITEM item;
        item.row = r;
        item.col = c;
        FetchItem(item);
        // The grid is asked as well, because in virtual mode the callback can overwrite the state
        // with the fixed flag.
        const bool fixed = (item.nState & GVIS_FIXED) != 0 || IsCellFixed(r, c);
        const bool selected = !fixed && (item.nState & GVIS_SELECTED) != 0;
        // Later choices override earlier ones: the plain background, then the row colours, then
        // the cell's own colour, then the selection. Fixed cells keep the face colour whatever is
        // set on them.
        COLORREF bk = fixed ? face : window;
        if (!fixed && m_bRowColors) bk = (r % 2) ? m_crOdd : m_crEven;
        if (!fixed && item.crBkClr != CLR_DEFAULT) bk = item.crBkClr;
        if (selected) bk = hi;
        COLORREF fg = selected ? hiText : (item.crFgClr != CLR_DEFAULT ? item.crFgClr : text);
        dc.FillSolidRect(&cr, bk);
        // tr is the room left for the text. The check box, image, sort mark and combo arrow below
        // each cut their share off it.
        CRect tr = cr;
        tr.DeflateRect(4 + static_cast<int>(item.nMargin), 0);
        const CGridCell* stored = StoredCell(r, c);
        if (stored && stored->IsCheck()) {
            const CRect box = GetCheckRect(r, c);
            dc.FillSolidRect(&box, window);
            dc.Draw3dRect(&box, text, text);
            if (static_cast<const CGridCellCheck*>(stored)->GetCheck()) {
                CPen mark(PS_SOLID, 3, text);
                CPen* p = dc.SelectObject(&mark);
                dc.MoveTo(box.left + 4, box.top + kBox / 2);
                dc.LineTo(box.left + kBox / 2 - 1, box.bottom - 5);
                dc.LineTo(box.right - 4, box.top + 4);
                // The old pen goes back before mark is destroyed at the end of the block, since a
                // pen must not be deleted while selected.
                dc.SelectObject(p);
            }
            tr.left = box.right + 4;
        }
        if (item.iImage >= 0 && ImageSize().cx > 0) {
            const CSize is = ImageSize();
            DrawImage(dc, item.iImage, CPoint(tr.left, cr.top + (cr.Height() - is.cy) / 2));
            tr.left += is.cx + 4;
        }
        if ((item.nState & (GVIS_SORTASC | GVIS_SORTDESC)) && cr.Width() >= kSortMarkRoom) {
            // The sort mark: a triangle pointing up for ascending, inside its
            // own cell (a narrower one shows none rather than mark its
            // neighbour).
            const int ax = cr.right - 12, ay = cr.top + cr.Height() / 2;
            const bool up = (item.nState & GVIS_SORTASC) != 0;
            // The y of the base and the tip swap with the direction: ascending has its base at ay
            // + 3 and its tip at ay - 3.
            const POINT tri[3] = {{ax - 5, up ? ay + 3 : ay - 3}, {ax + 5, up ? ay + 3 : ay - 3}, {ax, up ? ay - 3 : ay + 3}};
            CBrush b(fg);
            CBrush* ob = dc.SelectObject(&b);
            dc.Polygon(tri, 3);
            dc.SelectObject(ob);
            tr.right -= kSortMarkRoom;
        }
        if (stored && stored->IsCombo() && !fixed && IsCellEditable(r, c)) {
            const int ax = cr.right - 10, ay = cr.top + cr.Height() / 2;
            const POINT tri[3] = {{ax - 5, ay - 2}, {ax + 5, ay - 2}, {ax, ay + 3}};
            CBrush b(fg);
            CBrush* ob = dc.SelectObject(&b);
            dc.Polygon(tri, 3);
            dc.SelectObject(ob);
            tr.right -= 16;
        }
        dc.SetTextColor(fg);
        // Cells hold one line, so word breaking is masked out even if the cell's format asks for
        // it.
        dc.DrawText(item.strText, &tr, (item.nFormat | DT_SINGLELINE | DT_NOPREFIX) & ~DT_WORDBREAK);
        if (m_nGridLines & GVL_HORZ) {
            dc.MoveTo(cr.left, cr.bottom - 1);
            dc.LineTo(cr.right, cr.bottom - 1);
        }
        if (m_nGridLines & GVL_VERT) {
            dc.MoveTo(cr.right - 1, cr.top);
            dc.LineTo(cr.right - 1, cr.bottom);
        }
        // Drawn after the grid lines, so the two-pixel stripe covers the horizontal one.
        if (stored && stored->m_crBottomClr != CLR_DEFAULT)
            dc.FillSolidRect(cr.left, cr.bottom - 2, cr.Width(), 2, stored->m_crBottomClr);
        if (!m_bListMode && m_idCurrentCell == CCellID(r, c) && GetFocus() == this) {
            CRect f = cr;
            f.DeflateRect(1, 1);
            dc.DrawFocusRect(&f);
        }
    };
    auto paint_row = [&](int r) {
        for (int c = 0; c < m_nFixedCols; ++c) {
            CRect cr;
            if (GetCellRect(r, c, &cr)) paint_cell(r, c, cr);
        }
        for (int c = m_nLeftCol; c < m_nCols; ++c) {
            CRect cr;
            // Columns run left to right, so the first without a rectangle starts beyond the right
            // edge and the rest can be skipped.
            if (!GetCellRect(r, c, &cr)) break;
            paint_cell(r, c, cr);
        }
    };
    for (int r = 0; r < m_nFixedRows; ++r) paint_row(r);
    for (int r = m_nTopRow; r < m_nTopRow + dataRows; ++r) paint_row(r);

    // Painted after the cells, because partly shown cells are drawn at full size and reach into
    // the bars' area.
    kv::ui::ctl::paint_bars(m_hWnd, dc);

    // The pen is a local object, so the former one must be selected again before it is destroyed.
    dc.SelectObject(oldPen);
}
