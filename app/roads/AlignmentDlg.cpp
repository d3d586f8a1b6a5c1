/*
 * Shows the job's roads as a two-level list of groups and alignments, and lets the user select,
 * create, delete and open them. SetAlignments hands over the collection and FillList turns it into
 * rows, whose item data are plain Object pointers that the click handlers cast back to tell a
 * group from an alignment. The selection in m_selected feeds the buttons, the highlight on the
 * map, the preview and the commands. Editing hides this dialog and passes the road to the
 * StkManager. Because rows and selection are bare pointers, a road has to be dropped from both
 * when it is deleted, which is why OnDelete works in a fixed order.
 */
#include "app/roads/AlignmentDlg.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/staking/StkManager.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/DisabledImage.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::sy;

constexpr UINT IDS_TITLE = 20129, IDS_CLOSE = 26296;
constexpr UINT IDS_NEW = 20131, IDS_EDIT = 20133, IDS_DELETE = 20135, IDS_MAP = 20139;
constexpr UINT IDS_DEFAULT_NAME = 20121, IDS_NEW_TITLE = 20122, IDS_NEW_MESSAGE = 20123;
constexpr UINT IDS_DUPLICATE_TITLE = 20127, IDS_DUPLICATE = 20128;
constexpr UINT IDS_DELETE_TITLE = 20144, IDS_DELETE_ASK = 20145;
constexpr UINT IDS_NO_GROUP = 20148;
constexpr int kNewImage = 3094;
constexpr int kEditImage = 3093;
constexpr int kEditDisabledImage = 3202;
constexpr int kDeleteImage = 3095;
constexpr int kDeleteDisabledImage = 3201;
constexpr int kMapImage = 2712;
constexpr int kMapDisabledImage = 3199;
constexpr COLORREF kGroupBackground = RGB(234, 234, 234);

// The string resource must hold a single placeholder for a wide string: value goes through a
// variable argument list, where nothing checks its type.
CString Format1(UINT id, const CString& value)
{
    CString text;
    text.Format(CString(CLoadStr(id)), value.GetString());
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CAlignmentDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAlignmentDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CAlignmentDlg::IDC_AL_NEW, OnNew)
ON_BN_CLICKED(CAlignmentDlg::IDC_AL_EDIT, OnEdit)
ON_BN_CLICKED(CAlignmentDlg::IDC_AL_DELETE, OnDelete)
ON_BN_CLICKED(CAlignmentDlg::IDC_AL_MAP, OnMap)
ON_BN_CLICKED(IDCANCEL, OnCancelButton)
ON_NOTIFY(NM_CLICK, CAlignmentDlg::IDC_AL_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, CAlignmentDlg::IDC_AL_LIST, OnListDblClick)
END_MESSAGE_MAP()

CAlignmentDlg::CAlignmentDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CAlignmentDlg::~CAlignmentDlg() = default;

void CAlignmentDlg::LoadImages() { roads::LoadRoadImages(m_images); }

// The list is not filled here. SetAlignments does that, and it needs the grid's window, since
// FillList returns at once without one.
BOOL CAlignmentDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(2);
    SetHelpFile(L"roads.htm");
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    // The standard cancel button is kept and only relabelled, so its click still arrives as
    // IDCANCEL and runs OnCancelButton.
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->SetWindowText(CLoadStr(IDS_CLOSE));
    struct {
        CBtn& button;
        int id;
        UINT caption;
        int image;
        int disabledImage;
    } buttons[] = {{m_btnNew, IDC_AL_NEW, IDS_NEW, kNewImage, 0},
                   {m_btnEdit, IDC_AL_EDIT, IDS_EDIT, kEditImage, kEditDisabledImage},
                   {m_btnDelete, IDC_AL_DELETE, IDS_DELETE, kDeleteImage, kDeleteDisabledImage},
                   {m_btnMap, IDC_AL_MAP, IDS_MAP, kMapImage, kMapDisabledImage}};
    for (auto& b : buttons) {
        // A control that cannot be subclassed is passed over and its member stays without a
        // window, hence the m_hWnd tests wherever the buttons are used later.
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, b.image, CString(), 0, 32, 1);
            kv::nvui::SetDisabledImage(b.button, b.disabledImage, 32);
            b.button.SetWindowText(CLoadStr(b.caption));
        }
    }
    // Attached before DrawSelected, which shows the selected road in this control.
    m_preview.SubclassDlgItem(IDC_AL_PREVIEW, this);
    LoadImages();
    DrawSelected(0);
    // The controls are placed by the first OnPaint, which finds this flag set.
    m_bLayoutDirty = 1;
    Invalidate();
    if (m_btnNew.m_hWnd)
        m_btnNew.SetFocus();
    return TRUE;
}

// The buttons are cleared while their windows still exist; the base class call then destroys them.
BOOL CAlignmentDlg::DestroyWindow()
{
    m_btnNew.Clear();
    m_btnEdit.Clear();
    m_btnDelete.Clear();
    m_btnMap.Clear();
    return CXGDialog::DestroyWindow();
}

// The selection starts empty and FillList may set it again when there is just one road. The group
// passed as current is likewise replaced when the collection holds a single group. roadFile is
// only stored here, for OpenRoadSettings to pass on.
void CAlignmentDlg::SetAlignments(AlignmentsCollectionKV* groups, Alignments* current, const CString& roadFile)
{
    // Only a different collection counts as not yet shown. Handing over the same one again keeps a
    // group collapsed if the user had collapsed it.
    if (groups != m_groups)
        m_listShown = 0;
    m_groups = groups;
    m_currentGroup = current;
    m_selected = nullptr;
    m_roadFile = roadFile;
    FillList();
    UpdateButtons();
    // The road chosen without a tap (the only one) is shown as a tapped one.
    DrawSelected(m_selected ? 0 : 1);
}

// Null stands for every road. For a single road only the selection is dropped, and only when it is
// that road; its row goes when OnDelete refills the list.
void CAlignmentDlg::ForgetAlignment(const AlignmentKV* alignment)
{
    if (!alignment || alignment == m_selected) {
        // The highlight is a separate drawing on the map and would stay there after the road had
        // gone.
        if (m_selected)
            DrawSelected(1);
        m_selected = nullptr;
    }
    // Every road of the job goes, and with them their groups and the list's
    // rows pointing at them.
    if (!alignment && m_groups)
        ForgetGroups();
}

// With m_groups null, FillList does nothing and UpdateButtons disables New, Edit and Delete until
// SetAlignments brings a collection again.
void CAlignmentDlg::ForgetGroups()
{
    m_selected = nullptr;
    m_groups = nullptr;
    m_currentGroup = nullptr;
    m_listShown = 0;
    if (m_grid.m_hWnd)
        m_grid.DeleteAllItems();
    UpdateButtons();
}

void CAlignmentDlg::FillList()
{
    if (!m_grid.m_hWnd || !m_groups)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(1);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetImageList(&m_images);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetHeaderSort(FALSE);

    if (m_groups->IsEmpty()) {
        // A job without roads gets one named after the project.
        CString name;
        if (CKestrovaApp* app = app_object()) {
            if (CKestrovaDoc* doc = app->GetDocument())
                doc->GetProjectName(name);
        }
        // Reached with an empty name when there is no document or the project has no name.
        if (name.IsEmpty())
            name = L"Road";
        auto* group = new Alignments(m_groups);
        group->setName(name);
        group->CreateNDCSegment(name.GetString());
        m_groups->SetAt(name, group);
        m_groups->setCache();
        m_currentGroup = group;
    }
    // Counted after the insertion above, so a group just created is treated as the only one.
    const int groupCount = static_cast<int>(m_groups->GetCount());
    int selectedRow = -1;
    int row = 0;
    for (POSITION pos = m_groups->GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        m_groups->GetNextAssoc(pos, key, group);
        if (!group)
            continue;
        // The only group is opened the first time the list is shown. m_listShown then keeps later
        // refills from reopening it after the user has collapsed it.
        if (m_listShown == 0 && groupCount == 1)
            group->expanded = 1;
        m_listShown = 1;
        // A single group needs no tap to become the target of OnNew. With several, it is the one
        // passed to SetAlignments or last tapped.
        if (groupCount == 1)
            m_currentGroup = group;
        m_grid.SetRowCount(row + 1);
        m_grid.SetItemText(row, 0, key);
        m_grid.SetItemBkColour(row, 0, kGroupBackground);
        m_grid.SetItemImage(row, 0, group->expanded ? kImageExpanded : kImageCollapsed);
        // The cast to Object* matters: ClickRow and DoubleClickRow read the number back as an
        // Object* and use dynamic_cast on it, so the address stored must be that of the Object
        // part.
        m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(group)));
        ++row;
        // A collapsed group adds just its own row. For example, one open group with two roads
        // gives rows 0, 1 and 2; collapsed, it gives row 0 alone.
        if (!group->expanded)
            continue;
        AlignmentCollectionKV& list = group->alignment();
        for (POSITION ap = list.GetStartPosition(); ap;) {
            CString name;
            AlignmentKV* alignment = nullptr;
            list.GetNextAssoc(ap, name, alignment);
            if (!alignment)
                continue;
            // The job's only road is selected without a tap, provided its group is open, since a
            // collapsed group never gets this far.
            if (groupCount == 1 && list.GetCount() == 1)
                m_selected = alignment;
            m_grid.SetRowCount(row + 1);
            m_grid.SetItemText(row, 0, name);
            m_grid.SetItemImage(row, 0, kImageAlignment);
            m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(alignment)));
            if (alignment == m_selected)
                selectedRow = row;
            ++row;
        }
    }
    // The selection is matched by pointer and so survives a refill. While its group is collapsed
    // it stays selected for the buttons, but no row is marked.
    if (selectedRow >= 0)
        m_grid.SetSelectedRange(selectedRow, 0, selectedRow, 0);
    m_bLayoutDirty = 1;
    Layout();
    m_grid.Refresh();
}

// New depends only on there being a group, not on one being chosen; OnNew itself tells the user
// when none is.
void CAlignmentDlg::UpdateButtons()
{
    if (m_btnNew.m_hWnd)
        m_btnNew.EnableWindow(m_groups && !m_groups->IsEmpty());
    if (m_btnEdit.m_hWnd)
        m_btnEdit.EnableWindow(m_selected != nullptr);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(m_selected != nullptr);
}

// Redraws the highlight from scratch, so that one road at most is highlighted. With clearOnly set,
// it removes the old highlight and draws nothing, whatever m_selected holds.
void CAlignmentDlg::DrawSelected(int clearOnly)
{
    CKestrovaApp* app = app_object();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    // Opening the scene segment comes last in the test, so a return here leaves no segment open.
    if (!view || !db || !view->GetSceneKey() || !db->OpenSegmentByKey(view->GetSceneKey()))
        return;
    db->OpenSegment("workarea");
    const nvgraphics::Key segment = db->OpenSegment("alignment");
    db->FlushContents(segment, "everything");
    if (!clearOnly && m_selected) {
        db->SetColourByIndex("geometry", 5);
        db->SetLineWeight(2.0);
        m_selected->DrawGeometry();
    }
    // Three closes match the three segments opened: alignment, workarea and the scene. A return
    // added in between would leave the database with segments open.
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    // The list's own preview shows the road the map shows.
    if (!clearOnly && m_selected)
        roads::ShowRoadInPreview(m_preview, 0);
    view->UpdateDisplay(0);
}

// Null is ignored, so OnEdit can pass m_selected without testing it.
void CAlignmentDlg::OpenRoadSettings(AlignmentKV* alignment)
{
    if (!alignment)
        return;
    HideModeless();
    if (CKestrovaApp* app = app_object())
        app->GetStkManager()->ShowAlignSettings(alignment, m_roadFile);
}

// A tap on a road selects it and leaves the current group as it was. A tap on a group makes it
// current and opens or closes it, leaving the selection alone.
void CAlignmentDlg::ClickRow(int row)
{
    if (row < 0 || row >= m_grid.GetRowCount())
        return;
    auto* object = reinterpret_cast<Object*>(m_grid.GetItemData(row, 0));
    if (!object)
        return;
    if (auto* alignment = dynamic_cast<AlignmentKV*>(object)) {
        m_selected = alignment;
        m_grid.SetSelectedRange(row, 0, row, 0);
        m_grid.Refresh();
        DrawSelected(0);
    } else if (auto* group = dynamic_cast<Alignments*>(object)) {
        m_currentGroup = group;
        group->expanded = group->expanded ? 0 : 1;
        DrawSelected(0);
        // The rows are rebuilt here, so the row number passed in may no longer name the same entry
        // afterwards.
        FillList();
    }
    UpdateButtons();
}

void CAlignmentDlg::DoubleClickRow(int row)
{
    if (row < 0 || row >= m_grid.GetRowCount())
        return;
    // A group's row, or one without data, gives null from the cast and the double click does
    // nothing.
    if (auto* alignment = dynamic_cast<AlignmentKV*>(reinterpret_cast<Object*>(m_grid.GetItemData(row, 0)))) {
        m_selected = alignment;
        OpenRoadSettings(alignment);
    }
}

void CAlignmentDlg::OnListClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.col == 0)
        ClickRow(cell.row);
    if (result)
        *result = 0;
}

void CAlignmentDlg::OnListDblClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.col == 0)
        DoubleClickRow(cell.row);
    if (result)
        *result = 0;
}

void CAlignmentDlg::OnNew()
{
    // With several roads and none chosen there is nowhere to put it.
    if (!m_currentGroup) {
        CPrompt prompt{CString(CLoadStr(IDS_TITLE))};
        prompt.ShowMessage(CString(CLoadStr(IDS_NO_GROUP)));
        return;
    }
    AlignmentCollectionKV& list = m_currentGroup->alignment();
    CString name;
    // The number offered is the count plus one, which may be taken: after the first of three roads
    // is deleted the count is 2 and 3 is offered again. The lookup below catches that.
    name.Format(CString(CLoadStr(IDS_DEFAULT_NAME)), static_cast<int>(list.GetCount()) + 1);
    const CString title = Format1(IDS_NEW_TITLE, m_currentGroup->getName());
    for (;;) {
        CPrompt ask(title);
        if (ask.AskText(CString(CLoadStr(IDS_NEW_MESSAGE)), name, 0) != 1)
            return;
        // The entry replaces the suggestion, so a name refused as a duplicate is offered again for
        // the user to change.
        name = ask.GetInputText();
        AlignmentKV* existing = nullptr;
        if (!list.Lookup(name, existing))
            break;
        CPrompt said{CString(CLoadStr(IDS_DUPLICATE_TITLE))};
        CString text;
        text.Format(L"%s%s.", CString(CLoadStr(IDS_DUPLICATE)).GetString(), name.GetString());
        said.ShowMessage(text);
    }
    auto* alignment = new AlignmentKV(m_currentGroup);
    alignment->InitNew(m_currentGroup, name);
    // Selected before the refill, so that FillList marks its row if its group is open.
    m_selected = alignment;
    FillList();
    UpdateButtons();
    OpenRoadSettings(alignment);
}

void CAlignmentDlg::OnEdit()
{
    OpenRoadSettings(m_selected);
}

void CAlignmentDlg::OnDelete()
{
    if (!m_selected)
        return;
    CPrompt ask{CString(CLoadStr(IDS_DELETE_TITLE))};
    if (ask.AskYesNo(Format1(IDS_DELETE_ASK, m_selected->getName()), 0) != 1)
        return;
    // Kept in a local, because m_selected is cleared well before the road is deleted.
    AlignmentKV* doomed = m_selected;
    DrawSelected(1);
    m_selected = nullptr;
    // Whoever still holds the alignment lets go before it is deleted.
    if (CKestrovaApp* app = app_object()) {
        StkManager* stk = app->GetStkManager();
        if (stk->GetSettingsAlignment() == doomed)
            stk->ShowAlignSettings(nullptr, CString());
    }
    RoadHolder::ForgetEverywhere(doomed);
    if (auto* group = dynamic_cast<Alignments*>(doomed->getParent())) {
        AlignmentCollectionKV& list = group->alignment();
        for (POSITION pos = list.GetStartPosition(); pos;) {
            CString key;
            AlignmentKV* a = nullptr;
            list.GetNextAssoc(pos, key, a);
            // Found by pointer, so the key removed is the one the road is really filed under. The
            // loop ends at once, as its position should not be used after the removal.
            if (a == doomed) {
                list.RemoveKey(key);
                break;
            }
        }
    }
    // Its drawing on the map goes with it.
    if (NDCModel* model = NDCModel::Get(); model && model->GetDatabase() && doomed->getNDCkey())
        model->GetDatabase()->DeleteByKey(static_cast<nvgraphics::Key>(doomed->getNDCkey()));
    delete doomed;
    if (CKestrovaApp* app = app_object(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
    // Has to follow the deletion: the old rows still carry the deleted road's pointer as item data
    // until they are rebuilt.
    FillList();
    UpdateButtons();
}

void CAlignmentDlg::OnMap()
{ roads::ShowMapFromPreview(*this, m_preview); }

// The dialog is hidden, not destroyed, so its list and selection remain. The command to the main
// frame is posted rather than sent, so it is handled after this handler has returned.
void CAlignmentDlg::OnCancelButton()
{
    DrawSelected(1);
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->RefitWindow();
        frame->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
    }
}

void CAlignmentDlg::Layout()
{
    if (!m_hWnd || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    const int bottom = r.bottom;
    LayoutFrame(r);
    // The closing button stands in the column of buttons: the row the frame
    // keeps for it at the bottom is the list's and the preview's.
    r.bottom = bottom - 1;
    // The list and the preview share the left two thirds, one above the other, and the buttons
    // take the rest. With a width of 300, third is 100, the list is 200 wide and the buttons start
    // 206 from the left edge.
    const int third = r.Width() / 3;
    const int half = r.Height() / 2;
    m_grid.MoveWindow(r.left, r.top, 2 * third, half, TRUE);
    if (m_preview.m_hWnd)
        m_preview.MoveWindow(r.left, r.top + half + 1, 2 * third, r.Height() - half - 1, TRUE);
    const int x = r.left + 2 * third + 6;
    const int w = third - sx(12);
    const int h = sy(32);
    int y = r.top;
    CWnd* column[] = {&m_btnEdit, &m_btnNew, &m_btnDelete, &m_btnMap, GetDlgItem(IDCANCEL)};
    for (CWnd* b : column) {
        if (b && b->m_hWnd)
            b->MoveWindow(x, y, w, h, TRUE);
        // Moves on even when a button is missing, so the others keep their places in the column.
        y += h + 1;
    }
    m_grid.SetColumnWidth(0, 2 * third - 4);
    m_bLayoutDirty = 0;
}

void CAlignmentDlg::OnPaint()
{
    // Needed although nothing is drawn with it: constructing it validates the window's update
    // region, without which Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
