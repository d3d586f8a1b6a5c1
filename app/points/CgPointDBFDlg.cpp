/*
 * Shows the active point group in a grid, either to browse it and act on the selected rows or to
 * pick one point. SetMode attaches the group to the grid, picks the visible buttons and lays out
 * the window; the button handlers then work on the grid's selection, mostly through the group. One
 * table describes the command buttons and shares its index with m_buttons. A large table may still
 * be filling by timer, so attaching or sorting is followed by KeepFilling. Run modally the dialog
 * ends with OK or cancel; otherwise it is just hidden.
 */
#include "app/points/CgPointDBFDlg.h"

#include <algorithm>

#include "app/cogo/CoordAveragerDlg.h"
#include "app/cogo/FindDlg.h"
#include "app/coordsys/PageRotTrans.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 29160;
constexpr UINT IDS_SELECT = 29161;
constexpr UINT IDS_DELETE_QUESTION = 29173;
constexpr UINT IDS_LOCALISE_QUESTION = 29174;
constexpr int kImageNext = 2653;
constexpr int kMarkerImage = 594;
// Command 2589 brings the menu the browser was opened from back.
constexpr UINT kShowMenuAgain = 2589;
// The timer that reads the rest of a large table into the grid, a slice a
// tick, with the screen's own work between the slices.
constexpr UINT_PTR kFillTimer = 1;
constexpr UINT kFillMs = 1;

// The command buttons: control, page (-1: every page), column of the bottom
// row, caption and the shorter caption of the portrait layout (0: the same),
// and the least span of the selection that enables it (kExactlyOne: one).
constexpr int kExactlyOne = -1;
// The page is an index into m_pageShow unless it is -1, and span is compared with SelectionSpan: 0
// leaves a button enabled with nothing selected, 2 asks for at least two rows.
struct ButtonSpec {
    int id;
    int page;
    int column;
    UINT caption;
    UINT shortCaption;
    int span;
};
// Row i describes m_buttons[i]. Columns repeat between pages because one page shows at a time, but
// within a page, and against the button shown on every page, they must differ. Column 5 is left to
// the cancel button.
constexpr ButtonSpec kButtons[CCgPointDBFDlg::kButtonCount] = {
    {CCgPointDBFDlg::IDC_DBF_SHOW, 1, 4, 29171, 0, 0},
    {CCgPointDBFDlg::IDC_DBF_EDIT, 0, 1, 29162, 0, kExactlyOne},
    {CCgPointDBFDlg::IDC_DBF_DELETE, 0, 2, 29163, 0, 1},
    {CCgPointDBFDlg::IDC_DBF_ROTATE, 1, 1, 29166, 0, 1},
    {CCgPointDBFDlg::IDC_DBF_LOCALISE, 1, 2, 29167, 29168, 1},
    {CCgPointDBFDlg::IDC_DBF_NEXT, -1, 0, 0, 0, 0},
    {CCgPointDBFDlg::IDC_DBF_FIND, 0, 4, 29165, 0, 0},
    {CCgPointDBFDlg::IDC_DBF_SUMMARY, 1, 3, 29169, 29170, 0},
    {CCgPointDBFDlg::IDC_DBF_KEYIN, 0, 3, 29164, 0, 0},
    {CCgPointDBFDlg::IDC_DBF_AVERAGE, 2, 1, 29172, 0, 2},
};

// Null when the running application is of another class; the helpers below and the handlers test
// for it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

const CHiDpi* Dpi()
{
    CKestrovaApp* app = App();
    return app ? app->GetHiDpi() : nullptr;
}
// Without an application the value is returned unscaled.
int sx(int v) { return Dpi() ? Dpi()->ScaleX(v) : v; }
int sy(int v) { return Dpi() ? Dpi()->ScaleY(v) : v; }

CMainFrame* Frame()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// Without an application the layout counts as landscape.
bool Portrait()
{
    CKestrovaApp* app = App();
    return app && !app->IsLandscape();
}

}  // namespace

IMPLEMENT_DYNAMIC(CCgPointDBFDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCgPointDBFDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CCgPointDBFDlg::IDC_DBF_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CCgPointDBFDlg::IDC_DBF_GRID, OnGridDblClick)
ON_NOTIFY(GVN_SELCHANGED, CCgPointDBFDlg::IDC_DBF_GRID, OnGridSelChanged)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_EDIT, OnEdit)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_DELETE, OnDelete)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_KEYIN, OnKeyIn)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_FIND, OnFind)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_ROTATE, OnRotate)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_LOCALISE, OnLocalise)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_SUMMARY, OnSummary)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_SHOW, OnShowOnMap)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_AVERAGE, OnAverage)
ON_BN_CLICKED(CCgPointDBFDlg::IDC_DBF_NEXT, OnNextPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CCgPointDBFDlg::CCgPointDBFDlg(CWnd* parent) : CXGDialog(IDD_CGPOINT_DBF, parent) {}

CCgPointDBFDlg::~CCgPointDBFDlg() = default;

// The earlier choice is cleared first, so a cancelled run leaves m_chosen null. While m_modal is
// set, OnOK and CloseBrowser end the dialog instead of hiding it.
INT_PTR CCgPointDBFDlg::RunModal(int mode)
{
    m_modal = 1;
    m_mode = mode == ModeSelect ? ModeSelect : ModeBrowse;
    m_chosen = nullptr;
    const INT_PTR result = DoModal();
    m_modal = 0;
    return result;
}

CgPointsKV* CCgPointDBFDlg::Group() const { return TheLXDoc().GetActivePoints(); }

void CCgPointDBFDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // Taking the ids from the table binds m_buttons[i] to the control of row i, which the other
    // loops rely on.
    for (int i = 0; i < kButtonCount; ++i)
        DDX_Control(pDX, kButtons[i].id, m_buttons[static_cast<size_t>(i)]);
}

BOOL CCgPointDBFDlg::OnInitDialog()
{
    SetButtonLayout(1);
    SetHelpFile(L"coordinate_database.htm");
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    const bool portrait = Portrait();
    for (int i = 0; i < kButtonCount; ++i) {
        CBtn& b = m_buttons[static_cast<size_t>(i)];
        const ButtonSpec& spec = kButtons[i];
        // This button carries an image and no caption, so it skips the caption step; its caption
        // id is 0.
        if (spec.id == IDC_DBF_NEXT) {
            b.Initialize(this, spec.id, kImageNext, CString(), 0, 16, 1);
            b.SetWindowText(CString());
            continue;
        }
        b.Initialize(this, spec.id, 0, CString(), 0, 0, 1);
        // The short caption needs both portrait and an entry of its own. The localise button shows
        // 29168 in portrait and 29167 in landscape; the delete button has 0 there and keeps 29163
        // in both.
        b.SetWindowText(CString(CLoadStr(portrait && spec.shortCaption ? spec.shortCaption : spec.caption)));
    }
    m_bLayoutDirty = 1;
    // Comes after the buttons are set up, since it shows, enables and places them; it also
    // attaches the points to the grid.
    SetMode(m_mode);
    return TRUE;
}

void CCgPointDBFDlg::SetMode(int mode)
{
    m_mode = mode == ModeSelect ? ModeSelect : ModeBrowse;
    // Before the window exists only the mode is remembered; OnInitDialog calls again with it and
    // the rest is done then.
    if (!GetSafeHwnd())
        return;
    const CString select = CLoadStr(IDS_SELECT);
    if (m_mode == ModeBrowse) {
        SetOkButton(select);
        SetCancelButton(CString());
    } else {
        SetOkButton(select);
        SetCancelButton(GetDefaultText2());
    }
    UpdateButtons();
    if (CBtn* ok = GetOkButton())
        ok->ShowWindow(m_mode == ModeSelect ? SW_SHOW : SW_HIDE);
    // In browse mode this shows the buttons of every page; ShowPage(0) further down hides those of
    // the other pages again.
    for (CBtn& b : m_buttons)
        if (b.GetSafeHwnd())
            b.ShowWindow(m_mode == ModeBrowse ? SW_SHOW : SW_HIDE);
    m_bLayoutDirty = 1;
    if (CgPointsKV* group = Group())
        group->AttachGrid(&m_grid, 0);
    KeepFilling();
    m_grid.SetHeaderSort(FALSE);
    m_grid.ResetSelectedRange();
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    if (m_mode == ModeBrowse)
        ShowPage(0);
    UpdateButtonStates();
    PlaceControls();
    Invalidate();
}

void CCgPointDBFDlg::ShowPage(int page)
{
    // Wraps in both directions. Page kPageCount gives 0; page -1 leaves the remainder -1 in C++,
    // and adding kPageCount turns that into the last page.
    m_page = ((page % kPageCount) + kPageCount) % kPageCount;
    for (int p = 0; p < kPageCount; ++p)
        m_pageShow[static_cast<size_t>(p)] = p == m_page ? SW_SHOW : SW_HIDE;
    // In select mode the command buttons stay hidden, so only the page number and its show flags
    // are updated.
    if (m_mode != ModeBrowse)
        return;
    for (int i = 0; i < kButtonCount; ++i) {
        CBtn& b = m_buttons[static_cast<size_t>(i)];
        if (!b.GetSafeHwnd())
            continue;
        const int page = kButtons[i].page;
        // The test for a negative page has to come before the look-up, because -1 is no index into
        // m_pageShow.
        b.ShowWindow(page < 0 ? SW_SHOW : m_pageShow[static_cast<size_t>(page)]);
    }
}

int CCgPointDBFDlg::SelectionSpan() const
{
    if (!m_grid.GetSafeHwnd() || m_grid.GetSelectedCount() == 0)
        return 0;
    const CCellRange range = m_grid.GetSelectedCellRange();
    // Row 0 is the header, so a range that starts there counts as no selection.
    if (!range.IsValid() || range.GetMinRow() < 1)
        return 0;
    // The height of the range, not the number of selected rows: rows 4 to 6 give 3 even if row 5
    // is not selected. SelectedNames tests each row for that reason.
    return range.GetMaxRow() - range.GetMinRow() + 1;
}

void CCgPointDBFDlg::UpdateButtonStates()
{
    const int n = SelectionSpan();
    for (int i = 0; i < kButtonCount; ++i) {
        CBtn& b = m_buttons[static_cast<size_t>(i)];
        if (!b.GetSafeHwnd())
            continue;
        const int span = kButtons[i].span;
        // With one row selected edit and delete are both enabled; with three, delete stays enabled
        // and edit does not, as it needs exactly one. With none, only the buttons of span 0
        // remain.
        b.EnableWindow(span == kExactlyOne ? n == 1 : n >= span);
    }
    if (CBtn* ok = GetOkButton())
        if (ok->GetSafeHwnd())
            ok->EnableWindow(m_mode == ModeSelect ? n == 1 : TRUE);
}

// Six columns with one pixel between them: an area 480 wide gives 480 / 6 - 1 = 79. Wide windows
// stop at the scaled 100.
int CCgPointDBFDlg::ButtonWidth(int areaWidth) { return std::min(areaWidth / 6 - 1, sx(100)); }

void CCgPointDBFDlg::PlaceControls()
{
    if (!m_grid.GetSafeHwnd())
        return;
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    if (m_mode == ModeBrowse) {
        const int w = ButtonWidth(area.Width());
        const int h = sy(32);
        const int y = area.bottom - 1;
        for (int i = 0; i < kButtonCount; ++i) {
            CBtn& b = m_buttons[static_cast<size_t>(i)];
            if (b.GetSafeHwnd())
                b.MoveWindow(area.left + 1 + kButtons[i].column * (w + 1), y, w, h);
        }
        if (CBtn* cancel = GetCancelButton()) {
            // The cancel button begins at column 5 and takes the rest of the row. With area.left 0
            // and w 79, x is 1 + 5 * 80 = 401; the max below keeps the width from going negative
            // in a narrow area.
            const int x = area.left + 1 + 5 * (w + 1);
            cancel->MoveWindow(x, y, std::max(0, area.right - 1 - x), h);
        }
    }
    m_grid.MoveWindow(area.left + 1, area.top + 1, std::max(0, area.Width() - 2), std::max(0, area.Height() - 2));
    m_bLayoutDirty = 0;
}

void CCgPointDBFDlg::OnPaint()
{
    // A layout marked dirty is redone before the base class paints; PlaceControls clears the flag,
    // so later paints skip this.
    if (m_bLayoutDirty && m_grid.GetSafeHwnd())
        PlaceControls();
    CXGDialog::OnPaint();
}

void CCgPointDBFDlg::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    // A click on the header row sorts by that column; a click on a data row only leads to the
    // updates below.
    if (view && view->iRow == 0 && view->iColumn >= 0)
        if (CgPointsKV* group = Group())
            group->SortByColumn(&m_grid, 0, view->iColumn);
    KeepFilling();
    UpdateButtonStates();
}

// Starts the timer only while the table is still being built. Calling it again is harmless:
// SetTimer with the same id replaces the running timer instead of adding one.
void CCgPointDBFDlg::KeepFilling()
{
    CgPointsKV* group = Group();
    CCgPointDBKV* table = group && group->IsTableOpen() ? group->GetTable() : nullptr;
    if (GetSafeHwnd() && table && table->RelateBuilding())
        SetTimer(kFillTimer, kFillMs, nullptr);
}

void CCgPointDBFDlg::OnTimer(UINT_PTR id)
{
    if (id != kFillTimer) {
        CXGDialog::OnTimer(id);
        return;
    }
    CgPointsKV* group = Group();
    // The timer ends when FillGrid returns 0 or when there is no active group any more; until then
    // each tick adds to the grid.
    if (!group || !group->FillGrid(&m_grid))
        KillTimer(kFillTimer);
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnGridSelChanged(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    // Double clicks on the header or outside the rows are ignored.
    if (!view || view->iRow < 1)
        return;
    // Goes through OnOK like the button, so its test for a chosen point applies here as well.
    if (m_mode == ModeSelect)
        OnOK();
    else
        OnEdit();
}

// Reads the names from the table, not from the grid's cells, and so moves the table's position as
// it goes. The result is empty when no table is open or no data row is selected.
std::vector<CString> CCgPointDBFDlg::SelectedNames()
{
    std::vector<CString> names;
    CgPointsKV* group = Group();
    CCgPointDBKV* table = group && group->IsTableOpen() ? group->GetTable() : nullptr;
    const int span = SelectionSpan();
    if (!table || span == 0)
        return names;
    const int first = m_grid.GetSelectedCellRange().GetMinRow();
    // Of the range 4 to 6 with row 5 not selected, two names result. The first column after the
    // fixed ones stands for the whole row, and a row the table cannot go to is left out.
    for (int row = first; row < first + span; ++row)
        if (m_grid.IsCellSelected(row, m_grid.GetFixedColumnCount()) && table->RelateGoto(row))
            names.push_back(table->ReadName());
    return names;
}

void CCgPointDBFDlg::Reload()
{
    if (CgPointsKV* group = Group())
        group->AttachGrid(&m_grid, 0);
    KeepFilling();
    // The table may have changed, so the old row numbers could now mean other points; the
    // selection is dropped rather than kept.
    m_grid.ResetSelectedRange();
    m_grid.Refresh();
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnEdit()
{
    if (SelectionSpan() == 0)
        return;
    if (CgPointsKV* group = Group())
        group->EditSelected(&m_grid);
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnDelete()
{
    if (SelectionSpan() == 0)
        return;
    CPrompt ask(GetAppTitle(), 4);
    // Any answer but 1 leaves the points alone.
    if (ask.AskYesNo(CString(CLoadStr(IDS_DELETE_QUESTION)), 1) != 1)
        return;
    if (CgPointsKV* group = Group())
        group->DeleteSelected(&m_grid);
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnKeyIn()
{
    CDlgEditPnts editor;
    editor.KeyInPoints();
    if (IsModelessCreated())
        ShowModeless(1);
    Reload();
}

void CCgPointDBFDlg::OnFind()
{
    CKestrovaApp* app = App();
    CFindDlg* find = app ? app->GetFindDlg() : nullptr;
    if (!find)
        return;
    // The search works on this grid directly, which is why the grid is redrawn and the buttons
    // updated after the dialog closes.
    find->SetSearchTarget(1, &m_grid, 0);
    find->DoModal();
    m_grid.Refresh();
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnRotate()
{
    const std::vector<CString> names = SelectedNames();
    if (names.empty())
        return;
    CKestrovaApp* app = App();
    CPageRotTrans* page = app ? app->GetRotTransPage() : nullptr;
    // Tested before the browser is hidden, so that it does not vanish with no page to take its
    // place.
    if (!page)
        return;
    HideModeless();
    page->SetPointList(&names);
    page->ShowModeless(1);
}

void CCgPointDBFDlg::OnLocalise()
{
    const std::vector<CString> names = SelectedNames();
    if (names.empty())
        return;
    CPrompt ask(GetAppTitle(), 4);
    if (ask.AskYesNo(CString(CLoadStr(IDS_LOCALISE_QUESTION)), 1) != 1)
        return;
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    // Without an application, document or store nothing is localised, but the grid and the buttons
    // are still brought up to date.
    if (CSvPnts* store = doc ? doc->GetPointStore() : nullptr)
        store->LocaliseSelectedPoints(names);
    if (CgPointsKV* group = Group())
        group->FollowTable(&m_grid);
    UpdateButtonStates();
}

void CCgPointDBFDlg::OnSummary()
{
    CgPointsKV* group = Group();
    if (!group)
        return;
    const CString summary = group->PointSummary();
    CTextDlg viewer(this);
    viewer.ShowText(GetAppTitle(), summary, 0);
}

void CCgPointDBFDlg::OnShowOnMap()
{
    CMainFrame* frame = Frame();
    if (frame)
        frame->SetMapColors(1);
    // Older markers go first, so that those of an earlier call do not mix with this selection. The
    // button is enabled without a selection too; then no new markers are set and the map is simply
    // shown.
    NDCModel* model = NDCModel::Get();
    if (model)
        model->ClearMarkers(0);
    const std::vector<CString> names = SelectedNames();
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    Pnt last;
    for (const CString& name : names) {
        Pnt pnt;
        // A point that cannot be read gets no marker, and the loop goes on with the others.
        if (store && store->ReadPoint(&pnt, name) && model) {
            model->InsertImageMarker(pnt, kMarkerImage, 0, 1, CString(), 0);
            last = pnt;
        }
    }
    if (names.size() == 1)
        if (NDCView* view = app ? app->GetNDCView() : nullptr)
            view->CenterOnPoint(last, 0);
    if (frame)
        frame->SetMapColors(0);
    HideModeless();
    if (frame)
        frame->ShowMapViewBar(1, this);
}

void CCgPointDBFDlg::OnAverage()
{
    // Repeats the button's own condition, a span of at least two rows.
    if (SelectionSpan() < 2)
        return;
    CCoordAveragerDlg averager(this);
    // The selection is handed over before the dialog runs; the Reload afterwards clears it.
    averager.GetAverager().AddSelected(&m_grid);
    averager.DoModal();
    if (IsModelessCreated())
        ShowModeless(1);
    Reload();
}

void CCgPointDBFDlg::OnNextPage() { ShowPage(m_page + 1); }

void CCgPointDBFDlg::OnOK()
{
    if (CgPointsKV* group = Group())
        m_chosen = group->GetSelectedPoint(&m_grid);
    // In select mode OK does nothing until a point is chosen; in browse mode m_chosen may stay
    // null.
    if (m_mode == ModeSelect && !m_chosen)
        return;
    if (m_modal)
        CXGDialog::OnOK();
    else
        HideModeless();
}

void CCgPointDBFDlg::OnCancel() { CloseBrowser(1); }

// The markers are cleared in both cases, but only a modeless browser is hidden and may bring the
// menu back, and that only for notifyFrame 1. The modal path returns before it.
void CCgPointDBFDlg::CloseBrowser(int notifyFrame)
{
    if (NDCModel* model = NDCModel::Get())
        model->ClearMarkers(0);
    CMainFrame* frame = Frame();
    if (frame)
        frame->SetMapColors(1);
    if (m_modal) {
        CXGDialog::OnCancel();
        return;
    }
    HideModeless();
    // Posted, not sent, so the frame handles the command from its message queue and not inside
    // this call.
    if (notifyFrame == 1 && frame && frame->GetSafeHwnd())
        frame->PostMessage(WM_COMMAND, kShowMenuAgain, 0);
}

BOOL CCgPointDBFDlg::DestroyWindow()
{
    // The button objects are cleared while their windows still exist; the base call then destroys
    // the dialog with its controls.
    for (CBtn& b : m_buttons)
        b.Clear();
    return CXGDialog::DestroyWindow();
}
