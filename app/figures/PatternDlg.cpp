/*
 * Edits a point pattern in a grid, with a preview beside it, and loads and saves it through the
 * pattern file functions. m_pattern holds the accepted values, while m_refused holds the cells
 * whose text could not be read. Grid row n shows the offset at index n - 1, and the row after the
 * last offset takes a new one. After a change to the pattern the grid and the preview are brought
 * up to date from these two stores, and m_bModified decides whether closing asks first. Filling
 * the grid only marks the layout as outdated; the next paint does the placing.
 */
#include "app/figures/PatternDlg.h"

#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/ScrollBarStyle.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 15043, IDS_OPEN = 15044, IDS_SAVE = 15045, IDS_ASK_CLOSE = 15046;
constexpr UINT IDS_SAVE_TITLE = 20945, IDS_OPEN_TITLE = 20946;
// "The pattern file could not be written: "
constexpr UINT IDS_NOT_WRITTEN = 15049;
// A cell's entry refused, and one still there when the pattern is used.
constexpr UINT IDS_CELL_REFUSED = 38180, IDS_CELL_STILL_REFUSED = 38181;
constexpr double kMargin = 0.05;
// The axes run a little past the outermost offset: with a half extent of 10 they end at 10.5 on
// either side.
constexpr double kAxisReach = 1.05;

// The result is null when the running application is of another class, so the helpers below each
// have a fallback: unscaled sizes, no utility, an empty folder.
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

CSurveyUtility* utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

CString project_folder()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetProjectPath() : CString();
}

}  // namespace

IMPLEMENT_DYNCREATE(CPatternDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CPatternDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_XG_EXTRA, OnSave)
ON_BN_CLICKED(CPatternDlg::IDC_PD_DELETE, OnDeleteRow)
ON_NOTIFY(GVN_ENDLABELEDIT, CPatternDlg::IDC_PD_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CPatternDlg::CPatternDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CPatternDlg::~CPatternDlg() = default;

void CPatternDlg::LoadPattern(const CString& path)
{
    m_strPath = path;
    pattern::ReadPatternFile(m_strPath, m_pattern);
    // Refused entries are keyed by grid row, so they mean nothing for the newly read offsets and
    // must go before FillGrid, which would write them into the new rows.
    m_refused.clear();
    FillGrid();
    DrawPreview();
}

BOOL CPatternDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"Point_Patterns.htm");
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(IDS_OPEN)));
    SetExtraButton(CString(CLoadStr(IDS_SAVE)));
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    if (m_grid.m_hWnd) {
        m_grid.DeleteAllItems();
        m_grid.SetColumnCount(2);
        m_grid.SetFixedColumnCount(0);
        // Row 0 is the fixed header; offsets start at row 1, which is why the handlers turn away
        // rows below 1.
        m_grid.SetRowCount(1);
        m_grid.SetFixedRowCount(1);
        m_grid.SetItemText(0, 0, L"X");
        m_grid.SetItemText(0, 1, L"Y");
        m_grid.SetEditable(TRUE);
        m_grid.SetListMode(TRUE);
        ShowScrollBarStyle(m_grid.m_hWnd, 1, 1);
    }
    if (GetDlgItem(IDC_PD_PREVIEW))
        m_preview.SubclassDlgItem(IDC_PD_PREVIEW, this);
    if (m_btnDelete.SubclassDlgItem(IDC_PD_DELETE, this)) {
        CString caption;
        // The caption is taken from the dialog's own control before Initialize, and then serves
        // both that call and the window text.
        m_btnDelete.GetWindowText(caption);
        m_btnDelete.Initialize(this, IDC_PD_DELETE, 0, caption, 0, 0, 1);
        m_btnDelete.SetWindowText(caption);
    }
    FillGrid();
    DrawPreview();
    return TRUE;
}

CString CPatternDlg::FormatValue(double value, int given) const
{
    // The flag decides, not the number: a given 0.0 is formatted like any other value. Without the
    // survey utility the text falls back to three decimals in the internal unit.
    CString text;
    // A value never typed shows as an empty cell, not as a zero.
    if (!given)
        return text;
    if (CSurveyUtility* u = utility())
        return u->FormatDistance(text, value, {});
    text.Format(L"%.3f", value);
    return text;
}

void CPatternDlg::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    // Shrinking to the header first drops the old rows, so a shorter pattern leaves none of them
    // behind. Three offsets end up as five rows: the header, rows 1 to 3 and the empty row 4.
    m_grid.SetRowCount(1);
    int row = 1;
    for (POSITION pos = m_pattern.GetHeadPosition(); pos; ++row) {
        const Pattern* p = m_pattern.GetNext(pos);
        m_grid.SetRowCount(row + 1);
        m_grid.SetItemText(row, 0, FormatValue(p->x, p->hasX));
        m_grid.SetItemText(row, 1, FormatValue(p->y, p->hasY));
    }
    // The empty row a new offset is typed into.
    m_grid.SetRowCount(row + 1);
    // A refused entry stays in its cell as typed, for the surveyor to
    // correct.
    for (const auto& [cell, refused] : m_refused)
        if (cell.first < m_grid.GetRowCount())
            m_grid.SetItemText(cell.first, cell.second, refused.text);
    // The controls are not moved here. The flag makes the next OnPaint run Layout, and Invalidate
    // asks for that paint.
    m_bLayoutDirty = 1;
    if (m_hWnd)
        Invalidate();
    m_grid.Refresh();
}

// Takes one typed cell into the pattern, with three outcomes: blank text marks the value as not
// given, unreadable text is stored in m_refused and reported, and a readable value replaces the
// old one. It works without a grid window too, as each grid call is guarded.
void CPatternDlg::EditCell(int row, int col, const CString& text)
{
    if (row < 1 || col < 0 || col > 1)
        return;
    const int count = static_cast<int>(m_pattern.GetCount());
    // With three offsets the empty row is row 4, so typing there appends a fourth offset, which
    // At(3) then finds. Row 5 has no offset and is ignored.
    if (row == count + 1)
        m_pattern.Append(0.0, 0.0, 0);
    Pattern* p = m_pattern.At(row - 1);
    if (!p)
        return;
    // Read before the values change, so that further down the edit that completes the offset can
    // be told from a later correction of it.
    const int wasComplete = p->IsComplete();
    CSurveyUtility* u = utility();
    CString trimmed = text;
    trimmed.Trim();
    CString error;
    // The evaluator is called only for text that is not blank. Success is judged by error staying
    // empty, as 0.0 is a valid offset and cannot serve as a failure mark.
    const double value = u && !trimmed.IsEmpty() ? u->EvalDistanceInput(text, 0, 0, 0, &error, 1, 1) : 0.0;
    if (trimmed.IsEmpty() || !error.IsEmpty() || !u) {
        // Nothing is taken from a cell that does not read: it keeps what was
        // typed, and the offset stays as it was until it is corrected.
        if (trimmed.IsEmpty()) {
            // An emptied cell is no longer refused. Only the flag is cleared, which is enough to
            // keep the offset out of the preview and the saved file.
            m_refused.erase({row, col});
            (col == 0 ? p->hasX : p->hasY) = 0;
            m_bModified = 1;
        } else {
            m_refused[{row, col}] = {text, error};
            if (m_grid.m_hWnd)
                m_grid.SetItemText(row, col, text);
            CString told;
            told.Format(CLoadStr(IDS_CELL_REFUSED), row, col == 0 ? L"X" : L"Y", text.GetString(), error.GetString());
            CPrompt prompt(GetAppTitle(), 4);
            prompt.ShowMessage(told);
        }
        if (m_grid.m_hWnd)
            m_grid.Refresh();
        DrawPreview();
        return;
    }
    // A value that reads settles the cell, so an earlier refusal is dropped; left in the map it
    // would block saving and overwrite the cell at the next FillGrid.
    m_refused.erase({row, col});
    if (col == 0) {
        p->x = value;
        p->hasX = 1;
    } else {
        p->y = value;
        p->hasY = 1;
    }
    if (m_grid.m_hWnd)
        m_grid.SetItemText(row, col, FormatValue(value, 1));
    m_bModified = 1;
    // A new empty row is added only when the last row has just become complete. If row 4 of 5 grid
    // rows is completed, the count becomes 6, the focus goes to the Y cell of row 4 and the new
    // row 5 is scrolled into view.
    if (!wasComplete && p->IsComplete() && m_grid.m_hWnd && row == m_grid.GetRowCount() - 1) {
        const int added = m_grid.GetRowCount();
        m_grid.SetRowCount(added + 1);
        m_grid.SetFocusCell(added - 1, 1);
        m_grid.EnsureVisible(added, 0);
    }
    if (m_grid.m_hWnd)
        m_grid.Refresh();
    DrawPreview();
}

void CPatternDlg::OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The message map binds this handler to GVN_ENDLABELEDIT of the grid alone, which is what the
    // cast to GV_DISPINFO relies on.
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(pNMHDR);
    if (!info)
        return;
    EditCell(info->item.row, info->item.col, info->item.strText);
}

void CPatternDlg::OnDeleteRow()
{
    if (!m_grid.m_hWnd || m_grid.GetSelectedCount() <= 0)
        return;
    // Only the topmost row of a selection is deleted. The header fails the row test, and the empty
    // last row has no offset, so RemoveAtIndex returns 0 and nothing changes.
    const int row = m_grid.GetSelectedCellRange().GetMinRow();
    if (row < 1 || !m_pattern.RemoveAtIndex(row - 1))
        return;
    // The refused entries below the row move up with their rows.
    std::map<std::pair<int, int>, Refused> moved;
    // If row 3 is deleted, an entry at row 4 moves to row 3 and one at row 2 stays. The deleted
    // row's own entries are dropped, so no two entries end up under the same key.
    for (const auto& [cell, refused] : m_refused)
        if (cell.first != row)
            moved[{cell.first > row ? cell.first - 1 : cell.first, cell.second}] = refused;
    m_refused = std::move(moved);
    m_grid.ResetSelectedRange();
    // Must come after m_refused is renumbered, since FillGrid writes the refused texts back by
    // row.
    FillGrid();
    DrawPreview();
    m_bModified = 1;
}

// The base OnOK is not called, so the dialog stays open after a file has been chosen. When the
// file chooser is cancelled, the pattern, the path and the modified mark are kept and only the
// display is renewed.
void CPatternDlg::OnOK()
{
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_OPEN_TITLE)));
    browse.SetFlags(FB_OPEN);
    browse.SetFolder(project_folder());
    browse.SetFilter(pattern::kFilePattern, pattern::kFileFilter);
    if (browse.DoModal() == 1) {
        m_strPath = browse.GetPathName();
        pattern::ReadPatternFile(m_strPath, m_pattern);
        m_refused.clear();
        m_bModified = 0;
    }
    FillGrid();
    DrawPreview();
}

bool CPatternDlg::TellRefusedCell()
{
    if (m_refused.empty())
        return false;
    // The map is ordered by row and then column, so its first entry is the topmost refused cell,
    // with X before Y in the same row.
    const auto& [cell, refused] = *m_refused.begin();
    CString told;
    told.Format(CLoadStr(IDS_CELL_STILL_REFUSED), cell.first, cell.second == 0 ? L"X" : L"Y",
                refused.text.GetString(), refused.reason.GetString());
    CPrompt prompt(GetAppTitle(), 4);
    prompt.ShowMessage(told);
    if (m_grid.m_hWnd) {
        m_grid.SetFocusCell(cell.first, cell.second);
        m_grid.EnsureVisible(cell.first, cell.second);
    }
    return true;
}

void CPatternDlg::OnSave()
{
    // A pattern with an entry that does not read is not written: the file
    // would hold the offset without the value typed.
    if (TellRefusedCell())
        return;
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_SAVE_TITLE)));
    browse.SetFlags(FB_SAVE | FB_ASK_OVERWRITE);
    browse.SetFolder(project_folder());
    browse.SetFilter(pattern::kFilePattern, pattern::kFileFilter);
    if (browse.DoModal() != 1)
        return;
    // The path changes once a name is chosen, even if the write then fails, and the message below
    // shows it.
    m_strPath = browse.GetPathName();
    // A file that cannot be written is said so, and the pattern stays
    // marked as changed: closing still asks before the edits are lost.
    if (!pattern::WritePatternFile(m_strPath, m_pattern)) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(CString(CLoadStr(IDS_NOT_WRITTEN)) + m_strPath);
        return;
    }
    m_bModified = 0;
}

void CPatternDlg::OnCancel()
{
    if (m_bModified == 1) {
        CPrompt prompt(GetAppTitle());
        if (prompt.AskYesNo(CString(CLoadStr(IDS_ASK_CLOSE)), 0) != 1)
            return;
    }
    // A modeless dialog is only hidden, so its object and window remain and can be shown again.
    if (IsModal())
        CXGDialog::OnCancel();
    else
        HideModeless();
}

void CPatternDlg::PreviewExtents(const PatternList& pattern, double& u, double& v)
{
    u = 0.0;
    v = 0.0;
    for (POSITION pos = pattern.GetHeadPosition(); pos;) {
        const Pattern* p = pattern.GetNext(pos);
        if (!p->IsComplete())
            continue;
        // The extents are half widths around the origin, so signs do not matter: offsets (-10, 4)
        // and (3, -2) give u = 10 and v = 4.
        u = std::max(u, std::fabs(p->x));
        v = std::max(v, std::fabs(p->y));
    }
    // No complete offsets, or only offsets at the origin, would give a view of zero size; a unit
    // square is used instead.
    if (u == 0.0 && v == 0.0) {
        u = v = 1.0;
        return;
    }
    // A pattern along one axis is shown square.
    if (u == 0.0)
        u = v;
    if (v == 0.0)
        v = u;
}

void CPatternDlg::DrawPreview()
{
    // There is no segment to draw into while the key is kNoKey, so callers need not check whether
    // the preview is ready.
    const nvgraphics::Key key = m_preview.GetSegmentKey();
    if (key == nvgraphics::kNoKey)
        return;
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    // The old markers and axes are removed first, as the drawing below only inserts and would
    // otherwise pile up with each edit.
    db.FlushContents(key, "geometry, subsegments");
    if (!db.OpenSegmentByKey(key))
        return;
    db.SetVisibility("markers=on, lines=on");
    // Markers and axes get a subsegment each, so the colours set for one do not apply to the
    // other. Every segment opened is closed again before the view is set.
    if (db.OpenSegment("pattern")) {
        db.SetMarkerSymbol("(*)");
        db.SetMarkerSize(1.0);
        db.SetColour("markers=red");
        for (POSITION pos = m_pattern.GetHeadPosition(); pos;) {
            const Pattern* p = m_pattern.GetNext(pos);
            if (p->IsComplete())
                db.InsertMarker(static_cast<float>(p->x), static_cast<float>(p->y), 0.0f);
        }
        db.CloseSegment();
    }
    double u = 1.0, v = 1.0;
    PreviewExtents(m_pattern, u, v);
    if (db.OpenSegment("axis")) {
        db.SetLineWeight(1.0);
        db.SetLinePattern("----");
        db.SetColour("lines=blue");
        const float a = static_cast<float>(kAxisReach * u);
        const float b = static_cast<float>(kAxisReach * v);
        db.InsertPolyline({{-a, 0.0f, 0.0f}, {a, 0.0f, 0.0f}});
        db.InsertPolyline({{0.0f, -b, 0.0f}, {0.0f, b, 0.0f}});
        db.CloseSegment();
    }
    db.CloseSegment();
    m_preview.SetViewExtents(-u, u, -v, v, kMargin, 0);
    m_preview.Refresh();
}

void CPatternDlg::Layout()
{
    if (!m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // The delete button and the grid below it take the left half, the preview the right. The
    // std::max calls keep sizes at 1 or more when the window is very small.
    const int half = r.Width() / 2;
    const int buttonHeight = scale_y(20);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.MoveWindow(r.left + 1, r.top + 1, half, buttonHeight, TRUE);
    if (m_grid.m_hWnd) {
        const int top = r.top + 1 + buttonHeight + 1;
        m_grid.MoveWindow(r.left + 1, top, std::max(half - 1, 1), std::max(r.bottom - 1 - top, 1), TRUE);
        m_grid.SetColumnWidth(0, scale_x(10));
        m_grid.SetColumnWidth(1, scale_x(10));
        CRect inside;
        // The client area is measured after the grid has been moved, so the widths fit its new
        // size. An inner width of 101 gives columns of 50 and 51, the second taking the odd pixel.
        m_grid.GetClientRect(&inside);
        const int each = std::max(inside.Width() / 2, scale_x(10));
        m_grid.SetColumnWidth(0, each);
        m_grid.SetColumnWidth(1, std::max(inside.Width() - each, scale_x(10)));
        ShowScrollBarStyle(m_grid.m_hWnd, 1, 1);
        ShowScrollBarStyle(m_grid.m_hWnd, 0, 0);
    }
    if (m_preview.m_hWnd)
        m_preview.MoveWindow(r.left + half + 1, r.top + 1, std::max(r.Width() - half - 2, 1),
                             std::max(r.Height() - 2, 1), TRUE);
    m_bLayoutDirty = 0;
}

void CPatternDlg::OnPaint()
{
    // Layout runs before the base class paints, so the frame is drawn for the new positions; it
    // clears the flag and later paints skip it.
    if (m_bLayoutDirty)
        Layout();
    CXGDialog::OnPaint();
}
