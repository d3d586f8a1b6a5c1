/*
 * Keeps the list of points to stake, orders it and starts the staking of the selected one. The
 * points belong to the document's staking list; the grid shows them below a header row and carries
 * a pointer to each as item data, so the commands change the list and then the grid. The sort
 * choice lives in the StkManager and is applied again at each Open. Picking on the map hides the
 * dialog, and a static callback brings it back through g_instance.
 */
#include "app/staking/StakeListDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "kits/GridImageStrip.h"
#include "draw/Png.h"
#include "kits/GridDefs.h"
#include "model/EnumTypes.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT IDS_TITLE = 24758, IDS_PICK = 24767, IDS_REMOVE = 24769, IDS_CLEAR_TITLE = 24770,
               IDS_CLEAR = 24771, IDS_NOT_ADDED = 24775;
constexpr UINT IDS_RESTAKE_TITLE = 15501, IDS_RESTAKE = 15500;
constexpr UINT IDS_NO_TS_TITLE = 24887, IDS_NO_TS = 24888, IDS_NO_SETUP_TITLE = 25989, IDS_NO_SETUP = 25990;
constexpr UINT kHeaders[4] = {24772, 15076, 24773, 24774};
constexpr int kImages = 430, kLegacyImages = 3173;

// The map tool calls back a static function that gets no dialog pointer, so the dialog constructed
// last is kept here.
CStakeListDlg* g_instance = nullptr;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
StkManager* Stk() { return App() ? App()->GetStkManager() : nullptr; }
CString Res(UINT id) { return CString(CLoadStr(id)); }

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

StakingListKV& List() { return TheLXDoc().stakingList(); }

}  // namespace

IMPLEMENT_DYNAMIC(CStakeListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CStakeListDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_ADD, OnAdd)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_REMOVE, OnRemove)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_CLEAR, OnClearAll)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_UP, OnMoveUp)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_DOWN, OnMoveDown)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_BY_PATH, OnSortByPath)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_BY_ID, OnSortById)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_MAP, OnMapSelect)
ON_BN_CLICKED(CStakeListDlg::IDC_SLD_STAKE, OnStake)
ON_NOTIFY(NM_CLICK, CStakeListDlg::IDC_SLD_GRID, OnGridClick)
END_MESSAGE_MAP()

CStakeListDlg::CStakeListDlg(CWnd* parent) : CXGDialog(IDD, parent) { g_instance = this; }

CStakeListDlg::~CStakeListDlg()
{
    // A newer dialog may have taken the place already, and then its pointer must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

BOOL CStakeListDlg::OnInitDialog()
{
    SetTitle(Res(IDS_TITLE));
    SetButtonLayout(2);
    SetGrid(&PointGrid);
    SetHelpFile(L"staking_list.htm");
    CXGDialog::OnInitDialog();
    // The table holds references, so the loop works on the member buttons themselves.
    struct {
        CBtn& button;
        int id;
        UINT tooltip;
        int image;
        int check;
    } buttons[] = {
        {AddButton, IDC_SLD_ADD, 24761, 0, 0},       {MapSelectButton, IDC_SLD_MAP, 24763, 0, 0},
        {RemoveButton, IDC_SLD_REMOVE, 24762, 0, 0}, {ClearButton, IDC_SLD_CLEAR, 24760, 0, 0},
        {UpButton, IDC_SLD_UP, 24764, 0, 0},         {DownButton, IDC_SLD_DOWN, 24765, 0, 0},
        {StakeButton, IDC_SLD_STAKE, 24766, 637, 0}, {SortByIdCheck, IDC_SLD_BY_ID, 24776, 0, 1},
        {SortByPathCheck, IDC_SLD_BY_PATH, 24777, 0, 1},
    };
    for (auto& b : buttons) {
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        CString caption;
        // The caption is read before Initialize and set again at the end, so that the button keeps
        // the text of the dialog template.
        b.button.GetWindowText(caption);
        b.button.Initialize(this, b.id, b.image, Res(b.tooltip), b.check, 32, 1);
        if (b.image)
            b.button.SetIcon(b.image, CSize(32, 32));
        b.button.SetWindowText(caption);
    }
    // The controls get their places at the first paint.
    m_bLayoutDirty = 1;
    // Fills the grid without an owner; a later Open with an owner and a point builds it again.
    Open(nullptr, nullptr);
    return TRUE;
}

BOOL CStakeListDlg::DestroyWindow()
{
    for (CBtn* b : {&AddButton, &RemoveButton, &MapSelectButton, &ClearButton})
        b->Clear();
    return CXGDialog::DestroyWindow();
}

void CStakeListDlg::LoadStatusImages()
{
    CKVBaseApp* app = KVGetApp();
    const int size = sx(16);
    // A new list replaces the old one on each call, so the images do not pile up when the grid is
    // set up again. If the resource does not load, the list stays empty.
    StatusImages = CGridImageList(size, size);
    kv::draw::PngPicture strip;
    const int id = app && app->IsHD_UseLegacyBitmap() ? kLegacyImages : kImages;
    if (kv::nvui::LoadResourceImage(id, strip))
        AddImageStrip(StatusImages, strip.pixels());
}

// ---------------------------------------------------------------- grid

void CStakeListDlg::SetupGrid()
{
    if (!PointGrid.m_hWnd)
        return;
    // The grid is emptied before it is filled, because Open can run many times on the same window.
    // Row 0 is the header, so the points start at row 1.
    PointGrid.DeleteNonFixedRows();
    PointGrid.SetFixedRowCount(1);
    PointGrid.SetFixedColumnCount(0);
    PointGrid.SetColumnCount(4);
    PointGrid.SetEditable(FALSE);
    PointGrid.SetHeaderSort(FALSE);
    PointGrid.SetListMode(TRUE);
    LoadStatusImages();
    PointGrid.SetImageList(&StatusImages);
    for (int c = 0; c < 4; ++c)
        PointGrid.SetItemText(0, c, Res(kHeaders[c]));
    List().FillGrid(&PointGrid);
    // The order column is the sort key only.
    PointGrid.SetColumnWidth(3, 0);
    EnableButtons();
}

// Several cells of one row count as a single selection. No selection, a selection over several
// rows, or the header row gives -1, and the callers need only test for a row of at least 1.
int CStakeListDlg::SingleSelectedRow() const
{
    const CCellRange range = PointGrid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow())
        return -1;
    const int row = range.GetMinRow();
    return row >= 1 && row < PointGrid.GetRowCount() ? row : -1;
}

void CStakeListDlg::EnableButtons()
{
    if (!PointGrid.m_hWnd)
        return;
    // The count includes the header. With three points there are 4 rows: row 1 cannot move up, and
    // row 3, being rows - 1, cannot move down.
    const int rows = PointGrid.GetRowCount();
    const int selected = SingleSelectedRow();
    const auto enable = [](CBtn& b, bool on) {
        if (b.m_hWnd)
            b.EnableWindow(on ? TRUE : FALSE);
    };
    enable(ClearButton, rows > 1);
    enable(RemoveButton, PointGrid.GetSelectedCount() > 0);
    enable(UpButton, selected >= 2);
    enable(DownButton, selected >= 1 && selected < rows - 1);
    bool stakeable = selected >= 1;
    if (stakeable) {
        CKestrovaApp* app = App();
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        const Pnt* station = setup ? setup->GetOrientate()->GetStationPnt() : nullptr;
        // The point the instrument stands on cannot be staked from there. It is recognised by its
        // name in column 0.
        if (station && PointGrid.GetItemText(selected, 0) == station->GetIdTxt())
            stakeable = false;
    }
    enable(StakeButton, stakeable);
}

void CStakeListDlg::UpdateControls()
{
    EnableButtons();
    StkManager* stk = Stk();
    if (SortByIdCheck.m_hWnd)
        SortByIdCheck.SetCheck(stk && stk->m_sortStakeListById == 1 ? 1 : 0);
    if (SortByPathCheck.m_hWnd)
        SortByPathCheck.SetCheck(stk && stk->m_sortStakeListByPath == 1 ? 1 : 0);
}

int CStakeListDlg::ValidateControls() { return UpdateData(TRUE) ? 1 : 0; }

// Selects the row with the name of the given point. With no point, an empty name or a name not in
// the list it falls back to row 1, and an empty grid is left without a selection.
void CStakeListDlg::SelectPoint(const Pnt* point)
{
    int row = 1;
    if (point && !point->GetIdTxt().IsEmpty()) {
        for (int r = 1; r < PointGrid.GetRowCount(); ++r) {
            auto* p = reinterpret_cast<CgPointKV*>(PointGrid.GetItemData(r, 0));
            if (p && p->getName() == point->GetIdTxt()) {
                row = r;
                break;
            }
        }
    }
    if (row < PointGrid.GetRowCount()) {
        PointGrid.SetSelectedRange(row, 0, row, 3, TRUE);
        PointGrid.SetFocusCell(row, 0);
        PointGrid.EnsureVisible(row, 0);
    }
}

// Shows the list in the stored order and selects the given point. It must run after the grid has
// its window, since SetupGrid does nothing without one.
void CStakeListDlg::Open(CXGDialog* owner, const Pnt* point)
{
    OwnerWindow = owner;
    SetupGrid();
    if (AddButton.m_hWnd)
        AddButton.SetFocus();
    StkManager* stk = Stk();
    // The path order is tested first and would win if both flags were set. The path starts from
    // row 1 here, while the button starts it from the selected row.
    if (stk && stk->m_sortStakeListByPath == 1) {
        if (PointGrid.GetRowCount() > 1) {
            List().OrderByNearest(&PointGrid, 1);
            PointGrid.SetColumnWidth(3, 0);
            SelectPoint(point);
        }
    } else if (stk && stk->m_sortStakeListById == 1) {
        List().RenumberByName(&PointGrid);
        PointGrid.SetColumnWidth(3, 0);
        SelectPoint(point);
    } else {
        SelectPoint(point);
    }
    UpdateControls();
}

// ---------------------------------------------------------------- commands

void CStakeListDlg::OnGridClick(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    EnableButtons();
}

void CStakeListDlg::OnAdd()
{
    List().AddFromFindDialog(&PointGrid);
    PointGrid.SetColumnWidth(3, 0);
    PointGrid.Invalidate();
    EnableButtons();
}

void CStakeListDlg::OnRemove()
{
    const CCellRange range = PointGrid.GetSelectedCellRange();
    if (!range.IsValid())
        return;
    CPrompt ask(GetTitle(), 4);
    // Only an answer of 1 goes on.
    if (ask.AskYesNo(Res(IDS_REMOVE), 1) != 1)
        return;
    for (int r = range.GetMaxRow(); r >= range.GetMinRow(); --r) {
        // The range is the rectangle around the selection and may take in rows that are not
        // selected, so each row is tested. The header is left out.
        if (r < 1 || !PointGrid.IsCellSelected(r, 0))
            continue;
        if (auto* p = reinterpret_cast<CgPointKV*>(PointGrid.GetItemData(r, 0)))
            List().RemovePoint(p);
    }
    // The grid is refilled only after the loop, so that row numbers and item data stay put while
    // points are removed.
    List().FillGrid(&PointGrid);
    PointGrid.SetColumnWidth(3, 0);
    PointGrid.Invalidate();
    EnableButtons();
}

void CStakeListDlg::OnClearAll()
{
    // Only the header is left, so there is nothing to ask about.
    if (PointGrid.GetRowCount() <= 1)
        return;
    CPrompt ask(Res(IDS_CLEAR_TITLE), 4);
    if (ask.AskYesNo(Res(IDS_CLEAR), 0) != 1)
        return;
    List().ClearAll();
    List().FillGrid(&PointGrid);
    PointGrid.SetColumnWidth(3, 0);
    EnableButtons();
}

void CStakeListDlg::OnMoveUp()
{
    const int row = SingleSelectedRow();
    if (row >= 2) {
        List().MoveRow(&PointGrid, row, 1);
        if (StkManager* stk = Stk()) {
            // A move by hand ends both sort orders; with a flag left on, the next Open would sort
            // the list again and undo the move.
            stk->m_sortStakeListById = 0;
            stk->m_sortStakeListByPath = 0;
        }
        PointGrid.Invalidate();
    }
    UpdateControls();
}

void CStakeListDlg::OnMoveDown()
{
    const int row = SingleSelectedRow();
    // The last row is GetRowCount() - 1, because the header is counted, and it has nowhere to go.
    if (row >= 1 && row < PointGrid.GetRowCount() - 1) {
        List().MoveRow(&PointGrid, row, 0);
        if (StkManager* stk = Stk()) {
            stk->m_sortStakeListById = 0;
            stk->m_sortStakeListByPath = 0;
        }
        PointGrid.Invalidate();
    }
    UpdateControls();
}

void CStakeListDlg::OnSortByPath()
{
    if (!ValidateControls())
        return;
    // The path begins at the selected point. Without a single selection it begins at row 1, and an
    // empty list gives -1 and is not ordered.
    int start = SingleSelectedRow();
    if (start < 1)
        start = PointGrid.GetRowCount() > 1 ? 1 : -1;
    if (start >= 1) {
        List().OrderByNearest(&PointGrid, start);
        PointGrid.SetColumnWidth(3, 0);
        SelectPoint(nullptr);
    }
    if (StkManager* stk = Stk()) {
        // The choice is stored even for an empty list, so that points added later are ordered at
        // the next Open. The two flags exclude each other.
        stk->m_sortStakeListByPath = 1;
        stk->m_sortStakeListById = 0;
    }
    UpdateControls();
}

void CStakeListDlg::OnSortById()
{
    if (!ValidateControls())
        return;
    // Renumbering can move the rows, so the selected point is copied first and found again by its
    // name. With no selection keep stays null and row 1 is selected.
    Pnt remembered;
    const Pnt* keep = nullptr;
    if (const int row = SingleSelectedRow(); row >= 1)
        if (auto* p = reinterpret_cast<CgPointKV*>(PointGrid.GetItemData(row, 0))) {
            p->getPnt(remembered);
            keep = &remembered;
        }
    List().RenumberByName(&PointGrid);
    PointGrid.SetColumnWidth(3, 0);
    SelectPoint(keep);
    if (StkManager* stk = Stk()) {
        stk->m_sortStakeListById = 1;
        stk->m_sortStakeListByPath = 0;
    }
    UpdateControls();
}

void CStakeListDlg::OnMapSelect()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    // The tool is started before the windows hide. Both windows leave the map free and come back
    // in MapPickCallback.
    frame->ActivateSelectPointTool(1, nullptr, Res(IDS_PICK).GetString(), &CStakeListDlg::MapPickCallback, 0,
                                   nullptr);
    HideModeless();
    if (OwnerWindow)
        OwnerWindow->HideModeless();
}

void CStakeListDlg::MapPickCallback(int code, CgPointKV* point)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // The tool is switched off before anything else, so it ends even when no dialog is left to
    // receive the point.
    if (frame)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    CStakeListDlg* self = g_instance;
    if (!self)
        return;
    // Without a point, or with another code, nothing is added, but the windows below are still
    // shown again.
    if (point && code == kMapPickCode) {
        Pnt p;
        point->getPnt(p);
        if (!List().AddPointById(&p, &self->PointGrid)) {
            CPrompt say(self->GetTitle(), 4);
            say.ShowMessage(Res(IDS_NOT_ADDED), CString(), nullptr, 594, 628);
        }
        self->PointGrid.SetColumnWidth(3, 0);
    }
    // The owner is shown first and the list after it, as the list is where the user continues.
    if (self->OwnerWindow)
        self->OwnerWindow->ShowModeless(1);
    self->ShowModeless(1);
    self->EnableButtons();
}

void CStakeListDlg::OnStake()
{
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!app || !stk || !frame)
        return;
    T2* t2 = app->GetT2();
    G2* g2 = app->GetG2();
    CSetupManager* setup = app->GetSetupManager();
    const bool tsConnected = t2 && t2->IsConnected();
    const bool station = setup && setup->GetOrientate()->GetStationPnt();
    // Either source of positions is enough: a connected total station with an occupied station, or
    // an active receiver, which needs no station.
    if ((tsConnected && station) || (g2 && g2->IsReceiverActive())) {
        const int row = SingleSelectedRow();
        if (row < 1)
            return;
        stk->m_useStakeList = 1;
        auto* point = reinterpret_cast<CgPointKV*>(PointGrid.GetItemData(row, 0));
        if (!point)
            return;
        // The point is copied out of the list here, and the stake call below works with the copy.
        Pnt p;
        point->getPnt(p);
        const int role = point->getPntSurv();
        // A point already staked is staked again only after the user agrees; otherwise the dialog
        // stays open.
        if (RoleIsStaked(role)) {
            CString question;
            question.Format(Res(IDS_RESTAKE), p.GetIdTxt().GetString());
            CPrompt ask(Res(IDS_RESTAKE_TITLE), 4);
            if (ask.AskYesNo(question, 1) != 1)
                return;
        }
        HideModeless();
        frame->ShowStakePoint(1, &p);
        return;
    }
    if (!tsConnected) {
        {
            // The inner block destroys the prompt before the instrument profile opens.
            CPrompt say(Res(IDS_NO_TS_TITLE), 4);
            say.ShowMessage(Res(IDS_NO_TS));
        }
        CInstProfDlg profile(frame);
        profile.DoModal();
        return;
    }
    CPrompt ask(Res(IDS_NO_SETUP_TITLE), 4);
    // Reached only with the total station connected but no station set up, so the setup is offered
    // here.
    if (ask.AskYesNo(Res(IDS_NO_SETUP), 1) == 1 && setup) {
        setup->EnsureStationSetup(1);
        HideModeless();
    }
}

void CStakeListDlg::OnCancel()
{
    HideModeless();
    if (OwnerWindow)
        OwnerWindow->ShowModeless(1);
    // Posted, so the main window handles it after this handler has returned.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}

// ---------------------------------------------------------------- layout

void CStakeListDlg::PlaceControls()
{
    // Lays out the grid, the row of check boxes and two rows of buttons from the bottom upwards.
    // At normal scale with an area from 0 to 200, the grid ends at 148, the checks run from 149 to
    // 165, the upper buttons from 166 to 198 and the lower ones from 199 to 231, below the area.
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    // B is the bottom of the area above the dialog's own button row, which
    // the lowest row of buttons covers.
    const int L = area.left, T = area.top, R = area.right, B = area.bottom;
    const int H = sy(32);
    // A quarter of the width less the gap. For a width of 240 this gives 59, and the columns start
    // at 1, 61, 121 and 181.
    const int w = (R - L) / 4 - sx(1);
    const int one = sx(1);
    if (PointGrid.m_hWnd) {
        PointGrid.MoveWindow(L + one, T + sy(1), R - L - 2 * one, B - T - sy(5) - sy(16) - H);
        PointGrid.SetColumnWidth(3, 0);
    }
    const int checkTop = B - sy(3) - sy(16) - H;
    if (SortByIdCheck.m_hWnd)
        SortByIdCheck.MoveWindow(L + one, checkTop, 2 * w + one, H / 2);
    if (SortByPathCheck.m_hWnd)
        SortByPathCheck.MoveWindow(L + one + one + 2 * w, checkTop, R - one - (L + 2 * one + 2 * w), H / 2);
    const int rowB = B + H / 2 - sy(3) - sy(16) + sy(1) + sy(1);
    const int rowA = rowB - H - sy(1);
    const int x[3] = {L + one, L + w + 2 * one, L + 2 * w + 3 * one};
    CBtn* rowBButtons[3] = {&MapSelectButton, &ClearButton, &DownButton};
    CBtn* rowAButtons[3] = {&AddButton, &RemoveButton, &UpButton};
    for (int i = 0; i < 3; ++i) {
        if (rowBButtons[i]->m_hWnd)
            rowBButtons[i]->MoveWindow(x[i], rowB, w, H);
        if (rowAButtons[i]->m_hWnd)
            rowAButtons[i]->MoveWindow(x[i], rowA, w, H);
    }
    // The last column takes whatever is left up to the right edge, here 58, so the rounding of the
    // division does not show as a gap.
    const int lastX = L + 3 * w + 4 * one;
    if (CBtn* cancel = GetCancelButton(); cancel && cancel->m_hWnd)
        cancel->MoveWindow(lastX, rowB, R - one - lastX, H);
    if (StakeButton.m_hWnd)
        StakeButton.MoveWindow(lastX, rowA, R - one - lastX, H);
    // From now on painting leaves the layout alone until the flag is set again.
    m_bLayoutDirty = 0;
}

void CStakeListDlg::OnPaint()
{
    // The controls are placed before the base class paints, so that it draws the dialog with the
    // new layout.
    if (m_bLayoutDirty)
        PlaceControls();
    CXGDialog::OnPaint();
}
