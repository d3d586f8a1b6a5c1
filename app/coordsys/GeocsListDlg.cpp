/*
 * Two dialogs work together here: an editor for the short list of systems and a picker that
 * supplies it with predefined ones. In the editor, m_systems holds the list, m_current the index
 * of the chosen system and m_items the tree rows in the same order. Commands change the collection
 * and then call Refresh, which rebuilds the rows and the button states from it. In the picker,
 * group, system and find controls all end in TakeSystem, which turns the visible choice into the
 * key that PickPredefined reads after the dialog closes.
 */
#include "app/coordsys/GeocsListDlg.h"

#include <algorithm>

#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsDetailsDlg.h"
#include "app/coordsys/SystemPickLists.h"
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 15474, IDS_HEADING = 15475, IDS_USER = 15476, IDS_PREDEFINED = 15477;
constexpr UINT IDS_NOT_REMOVED = 15478, IDS_PICK_TITLE = 15479;
constexpr UINT IDS_NO_COPY_TITLE = 15552, IDS_NO_COPY = 15553;
constexpr UINT kKeypadMode = 256;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The dictionary service is reached through the application's G2 object. Null comes back when
// either of them is absent, so callers test the result before use.
CGPSPosition* Service()
{
    CKestrovaApp* app = App();
    G2* gnss = app ? app->GetG2() : nullptr;
    return gnss ? gnss->GetGPSPosition() : nullptr;
}

struct Command {
    int id;
    const wchar_t* caption;
};
// An entry's position is also its index in m_buttons. OnInitDialog walks both with a fixed bound
// of six, so a further command needs the table, the array and that bound changed together.
constexpr Command kCommands[6] = {
    {CGeocsListDlg::IDC_ADD_PREDEFINED, L"Add Predefined"},   {CGeocsListDlg::IDC_NEW_USER, L"New User-Defined"},
    {CGeocsListDlg::IDC_EDIT_USER, L"Edit User-Defined"},     {CGeocsListDlg::IDC_DELETE_USER, L"Delete User-Defined"},
    {CGeocsListDlg::IDC_REMOVE, L"Remove From List"},         {CGeocsListDlg::IDC_COPY_PREDEFINED, L"Copy Predefined"},
};

}  // namespace

// --- The list editor ---

IMPLEMENT_DYNAMIC(CGeocsListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeocsListDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CGeocsListDlg::IDC_ADD_PREDEFINED, OnAddPredefined)
ON_BN_CLICKED(CGeocsListDlg::IDC_NEW_USER, OnNewUserDefined)
ON_BN_CLICKED(CGeocsListDlg::IDC_EDIT_USER, OnEditUserDefined)
ON_BN_CLICKED(CGeocsListDlg::IDC_DELETE_USER, OnDeleteUserDefined)
ON_BN_CLICKED(CGeocsListDlg::IDC_REMOVE, OnRemoveFromList)
ON_BN_CLICKED(CGeocsListDlg::IDC_COPY_PREDEFINED, OnCopyPredefined)
ON_NOTIFY(OT_NOTIFY_ITEMCLICKED, CGeocsListDlg::IDC_TREE, OnTreeNotify)
END_MESSAGE_MAP()

CGeocsListDlg::CGeocsListDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CGeocsListDlg::~CGeocsListDlg() = default;

// The current index is looked up after the keys are added, because keys left out shift the
// positions of those behind them.
void CGeocsListDlg::Load(const std::vector<CString>& keys, const CString& current)
{
    m_systems.AddNames(keys, nullptr);
    m_current = m_systems.Find(current);
}

// The two lists are treated differently: keys is emptied and refilled, while removed keeps what
// the caller already gathered. With removed holding A and the marks being A and B, it ends as A,
// B.
int CGeocsListDlg::GetResult(std::vector<CString>& keys, std::vector<CString>& removed) const
{
    keys.clear();
    for (int i = 0; i < m_systems.GetCount(); ++i)
        keys.push_back(m_systems.GetAt(i)->GetName());
    std::vector<CString> marked;
    m_systems.GetRemovedNames(marked);
    for (const CString& key : marked)
        if (std::find(removed.begin(), removed.end(), key) == removed.end())
            removed.push_back(key);
    return 1;
}

BOOL CGeocsListDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(1);
    SetHelpFile(L"Coordinate_System.htm");
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 6; ++i) {
        m_buttons[i].SubclassDlgItem(kCommands[i].id, this);
        m_buttons[i].Initialize(this, kCommands[i].id, 0, CString(), 0, 32, 1);
        m_buttons[i].SetWindowText(kCommands[i].caption);
    }
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    // The rectangle is provisional, as OnPaint moves the tree below the buttons. Without a tree
    // there is nothing to edit, so the dialog ends as cancelled.
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 56, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The focus is set by hand here, which is why the function returns FALSE at its end: TRUE
    // would let the dialog manager move it to the first control.
    m_tree.SetFocus();
    m_layoutPending = 1;
    Refresh();
    return FALSE;
}

// The tree is placed once, at the first paint after m_layoutPending is set. Its top comes from the
// measured bottom edge of the copy button, its bottom from the height of the button bar.
void CGeocsListDlg::OnPaint()
{
    CXGDialog::OnPaint();
    if (m_layoutPending && m_tree.GetSafeHwnd()) {
        CRect client, last;
        GetClientRect(&client);
        if (CWnd* w = GetDlgItem(IDC_COPY_PREDEFINED)) {
            w->GetWindowRect(&last);
            ScreenToClient(&last);
        }
        CKestrovaApp* app = App();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        const int top = last.bottom + (dpi ? dpi->ScaleY(6) : 6);
        const int bottom = client.bottom - GetButtonBarHeight() - (dpi ? dpi->ScaleY(4) : 4);
        const int x = client.left + (dpi ? dpi->ScaleX(4) : 4);
        // The left margin is taken off twice to leave the same gap on the right: with client.left
        // 0, x 4 and a width of 240, the tree is 232 wide. The height is held at zero or more for
        // a very low window.
        m_tree.MoveWindow(x, top, client.Width() - 2 * (x - client.left), std::max(0, bottom - top));
        m_layoutPending = 0;
    }
}

// Rebuilds the whole tree from the collection, one read-only row for each system under a heading.
// It also works before the window exists, when just the index and the buttons are brought up to
// date.
void CGeocsListDlg::Refresh()
{
    // After a removal the index may point past the end. With three systems and the last one (index
    // 2) removed, it becomes 1; an emptied list gives -1, meaning no current system.
    if (m_current >= m_systems.GetCount())
        m_current = m_systems.GetCount() - 1;
    // The row pointers are dropped before the tree deletes its items, so that none is left
    // pointing at a deleted row.
    m_items.clear();
    if (!m_tree.GetSafeHwnd()) {
        UpdateButtons();
        return;
    }
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    auto* heading = new COptionTreeItem;
    heading->SetLabelText(CString(CLoadStr(IDS_HEADING)));
    m_tree.InsertItem(heading);
    COptionTreeItem* current = nullptr;
    for (int i = 0; i < m_systems.GetCount(); ++i) {
        CGeoCoordSys* system = m_systems.GetAt(i);
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(system->GetName());
        m_tree.InsertItem(item, heading);
        item->CreateEditItem(0);
        item->SetWindowText(CString(CLoadStr(system->IsUserDefined() == 1 ? IDS_USER : IDS_PREDEFINED)));
        item->ReadOnly(TRUE);
        // Rows are appended in collection order, so a row's position in m_items is the index of
        // its system. OnTreeNotify and Remove rely on this to get from a clicked or focused row to
        // the system.
        m_items.push_back(item);
        if (i == m_current)
            current = item;
    }
    m_tree.ExpandAllItems();
    m_tree.ShowWindow(SW_SHOW);
    m_tree.UpdateTree();
    if (current) {
        m_tree.SetFocusedItem(current);
        m_tree.EnsureVisible(current);
    }
    UpdateButtons();
    UpdateData(FALSE);
}

// A current index of -1 counts as no system and disables all three buttons handled here. The add,
// new and copy buttons are left alone, since they don't need a current system.
void CGeocsListDlg::UpdateButtons()
{
    CGeoCoordSys* system = m_current >= 0 ? m_systems.GetAt(m_current) : nullptr;
    const BOOL user = system && system->IsUserDefined() == 1;
    if (!GetSafeHwnd())
        return;
    if (CWnd* w = GetDlgItem(IDC_EDIT_USER))
        w->EnableWindow(user);
    if (CWnd* w = GetDlgItem(IDC_DELETE_USER))
        w->EnableWindow(user);
    if (CWnd* w = GetDlgItem(IDC_REMOVE))
        w->EnableWindow(system != nullptr);
}

void CGeocsListDlg::OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!nm || !nm->otiItem)
        return;
    // The heading is not in m_items, so a click on it gives -1 and clears the current system.
    const auto it = std::find(m_items.begin(), m_items.end(), nm->otiItem);
    m_current = it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    UpdateButtons();
}

// Runs the picker and adds the chosen key to the list, making it current. Returns 0 when the
// picker was cancelled. Redrawing is left to the caller.
int CGeocsListDlg::PickPredefined()
{
    std::vector<CString> removed;
    m_systems.GetRemovedNames(removed);
    CGeoPredefDlg picker(this);
    // The picker keeps just the pointer, so the vector has to live until DoModal returns. Keys
    // marked for deletion are withheld so that they can't be picked again.
    picker.SetExcludedKeys(&removed);
    if (picker.DoModal() != IDOK)
        return 0;
    const CString key = picker.GetSelectedKey();
    if (!key.IsEmpty() && m_systems.Add(key))
        m_current = m_systems.Find(key);
    return 1;
}

void CGeocsListDlg::OnAddPredefined()
{
    PickPredefined();
    Refresh();
}

void CGeocsListDlg::OnNewUserDefined()
{
    CGeocsDetailsDlg details(this);
    details.Load(nullptr, 0);
    if (details.DoModal() != IDOK)
        return;
    // GetResult hands over ownership, and the list is given just the name, so the definition is
    // freed when this function ends.
    std::unique_ptr<CGeoCoordSys> result(details.GetResult());
    if (result && m_systems.Add(result->GetName()))
        m_current = m_systems.Find(result->GetName());
    // Recorded apart from the list change: a definition written to the dictionaries counts even if
    // its key was not added to the list.
    if (details.IsStored())
        m_userSystemsChanged = 1;
    Refresh();
}

void CGeocsListDlg::OnEditUserDefined()
{
    CGeoCoordSys* system = m_current >= 0 ? m_systems.GetAt(m_current) : nullptr;
    if (!system)
        return;
    CGeocsDetailsDlg details(this);
    details.Load(system, 0);
    if (details.DoModal() != IDOK)
        return;
    // On success the collection takes over the released definition. If it refuses the replacement,
    // the definition still belongs to this function and is deleted here.
    if (CGeoCoordSys* result = details.GetResult())
        if (!m_systems.ReplaceAt(m_current, result))
            delete result;
    Refresh();
}

// Shared by both removal commands: mark 1 also notes the key for later deletion, mark 0 just drops
// it from the list. The focused row decides which system is meant; m_current serves when no row
// has the focus.
void CGeocsListDlg::Remove(int mark)
{
    COptionTreeItem* focused = m_tree.GetSafeHwnd() ? m_tree.GetFocusedItem() : nullptr;
    int index = -1;
    if (focused) {
        const auto it = std::find(m_items.begin(), m_items.end(), focused);
        index = it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    } else {
        index = m_current;
    }
    // With the heading focused the index is -1, and the refusal is told to the user like any
    // other.
    if (!m_systems.RemoveAt(index, mark)) {
        CPrompt told(CString(CLoadStr(IDS_NOT_REMOVED)), 4);
        told.ShowMessage(CString(CLoadStr(IDS_NOT_REMOVED)));
    }
    Refresh();
}

void CGeocsListDlg::OnDeleteUserDefined() { Remove(1); }
void CGeocsListDlg::OnRemoveFromList() { Remove(0); }

// Copies in two steps: the picked system first joins the list, then the details dialog opens on it
// as a copy. On OK the user's version takes the place of the predefined one; after a cancel the
// predefined one stays listed.
void CGeocsListDlg::OnCopyPredefined()
{
    if (!PickPredefined())
        return;
    CGeoCoordSys* system = m_current >= 0 ? m_systems.GetAt(m_current) : nullptr;
    if (!system)
        return;
    // The details dialog is opened just for a datum technique and projection that are both
    // supported. Otherwise the user is told, and the list is redrawn because the pick has already
    // changed it.
    if (!CGeoCoordSys::IsSupportedDatumTechnique(system->GetDatumTechnique()) ||
        !CGeoCoordSys::IsSupportedProjection(system->GetProjectionCode())) {
        CPrompt told(CString(CLoadStr(IDS_NO_COPY_TITLE)), 4);
        told.ShowMessage(CString(CLoadStr(IDS_NO_COPY)));
        Refresh();
        return;
    }
    CGeocsDetailsDlg details(this);
    details.Load(system, 0);
    details.SetCopy(1);
    if (details.DoModal() == IDOK)
        if (CGeoCoordSys* result = details.GetResult())
            if (!m_systems.ReplaceAt(m_current, result))
                delete result;
    Refresh();
}

int CGeocsListDlg::ReadControls() { return UpdateData(TRUE) ? 1 : 0; }

// A failed data exchange keeps the dialog open.
void CGeocsListDlg::OnOK()
{
    if (ReadControls())
        CXGDialog::OnOK();
}

// --- The predefined picker ---

IMPLEMENT_DYNAMIC(CGeoPredefDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeoPredefDlg, CXGDialog)
ON_CBN_SELCHANGE(CGeoPredefDlg::IDC_GROUPS, OnGroupChanged)
ON_CBN_SELCHANGE(CGeoPredefDlg::IDC_SYSTEMS, OnSystemChanged)
ON_EN_CHANGE(CGeoPredefDlg::IDC_FIND, OnFindChanged)
END_MESSAGE_MAP()

CGeoPredefDlg::CGeoPredefDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CGeoPredefDlg::~CGeoPredefDlg() = default;

void CGeoPredefDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIND, m_find);
}

BOOL CGeoPredefDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_PICK_TITLE)));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_find.Init(kKeypadMode, this);
    m_find.SetOnChange(1);
    CGPSPosition* service = Service();
    // Everything shown comes from the dictionaries, so the picker closes as cancelled when they
    // can't be set up.
    if (!service || service->SetDictionaryFolder(GetAppTitle()) != 1) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The picker opens at the system in use, or at the default one when none is named. Its group
    // is looked up from the key, so the group list starts at the matching entry.
    if (CKestrovaApp* app = App()) {
        app->GetCoordSysName(m_key);
        if (m_key.IsEmpty())
            m_key = app->GetDefaultCoordSysName();
    }
    service->GetKeyGroup(m_key, &m_group, 0);
    Refresh();
    return TRUE;
}

// Fills both combo boxes from m_group and m_key, groups first, because the system list depends on
// the group then selected. TakeSystem follows to bring the key and description in line with what
// is really selected.
void CGeoPredefDlg::Refresh()
{
    CGPSPosition* service = Service();
    if (!service)
        return;
    CComboPickList groups(GetDlgItem(IDC_GROUPS));
    service->FillGroupList(groups, m_group, 1);
    auto* groupCombo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GROUPS));
    auto* systemCombo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SYSTEMS));
    if (m_group.IsEmpty() && groupCombo)
        groupCombo->SetCurSel(-1);
    // The group number is the item data of the entry, not its position in the box; -1 stands for
    // no group chosen.
    const int group = groupCombo && groupCombo->GetCurSel() >= 0
                          ? static_cast<int>(groupCombo->GetItemData(groupCombo->GetCurSel()))
                          : -1;
    CComboPickList systems(GetDlgItem(IDC_SYSTEMS));
    service->FillSystemList(systems, group, m_key, m_excluded);
    // An empty key leaves nothing selected. A key that is set but not found in the list falls back
    // to the first entry, which is what OnGroupChanged counts on when it sets "-" as the key.
    if (systemCombo) {
        if (m_key.IsEmpty())
            systemCombo->SetCurSel(-1);
        else if (systemCombo->GetCurSel() < 0 && systemCombo->GetCount() > 0)
            systemCombo->SetCurSel(0);
    }
    TakeSystem();
}

// The text of the selected entry is itself the key. With no selection, key and description both
// become empty, so a description never outlives its system.
void CGeoPredefDlg::TakeSystem()
{
    auto* systemCombo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SYSTEMS));
    m_key.Empty();
    if (systemCombo && systemCombo->GetCurSel() >= 0)
        systemCombo->GetLBText(systemCombo->GetCurSel(), m_key);
    m_description.Empty();
    if (!m_key.IsEmpty()) {
        CGeoCoordSys system;
        system.SetName(m_key);
        m_description = system.GetSummaryText();
    }
    SetDlgItemText(IDC_DESCRIPTION, m_description);
}

void CGeoPredefDlg::OnFindChanged()
{
    // Emptying the field from OnGroupChanged sends a change notification at once. The counter is
    // above zero during that call, so the list is not refilled halfway through a group change.
    if (m_settingFind)
        return;
    CGPSPosition* service = Service();
    if (!service)
        return;
    CString text;
    m_find.GetWindowText(text);
    // A negative result means there was no search to show, and the chosen group is listed again.
    if (ListFoundSystems(*service, GetDlgItem(IDC_GROUPS), GetDlgItem(IDC_SYSTEMS), text, m_key, m_excluded, 1) < 0) {
        Refresh();
        return;
    }
    TakeSystem();
}

void CGeoPredefDlg::OnGroupChanged()
{
    CGPSPosition* service = Service();
    auto* groupCombo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GROUPS));
    if (!service || !groupCombo || groupCombo->GetCurSel() < 0)
        return;
    const int group = static_cast<int>(groupCombo->GetItemData(groupCombo->GetCurSel()));
    service->GetGroupDescription(group, m_group);
    // A group chosen lists the group: the find field is emptied.
    ++m_settingFind;
    m_find.SetWindowText(CString());
    --m_settingFind;
    // Not a key of any group: the new group's first system is taken.
    m_key = L"-";
    Refresh();
}

void CGeoPredefDlg::OnSystemChanged()
{
    // The list stays as it is (a group, or what was found); the description
    // and the group shown follow the choice.
    TakeSystem();
    if (CGPSPosition* service = Service())
        ShowSystemGroup(*service, GetDlgItem(IDC_GROUPS), m_key);
}
