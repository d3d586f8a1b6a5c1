// The automap library list.
#include "app/points/DlgAutomapList.h"

#include <algorithm>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgAutomapAttr.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CgPointsKV.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "compute/FeatureControl.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NO_CODE = 22087;
constexpr UINT IDS_NO_DESCRIPTION = 22088;
constexpr UINT IDS_TITLE = 29140;
constexpr UINT IDS_NO_FILE = 29141;
constexpr UINT IDS_COLUMNS[CDlgAutomapList::kColumns] = {29142, 29143, 29144};
constexpr UINT IDS_ADD_PROMPT = 29145;
constexpr UINT IDS_CODE_EXISTS = 29146;
constexpr UINT IDS_CANNOT_ADD = 29147;
constexpr UINT IDS_DELETE = 29148;
constexpr UINT IDS_NEW_CODE_QUESTION = 29149;
constexpr UINT IDS_NEW_CODE_TITLE = 29150;
constexpr UINT IDS_CHOOSE_CODE = 29152;
constexpr int kColumnWidths[CDlgAutomapList::kColumns] = {50, 50, 40};
constexpr int kMaxNewCode = 49;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CEdFcfDoc* FeatureCodes()
{
    CKestrovaApp* app = App();
    return app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
}

int sx(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

CString Formatted(UINT id, const CString& code)
{
    CString text;
    text.Format(CLoadStr(id), code.GetString());
    return text;
}

void Tell(const CString& message)
{
    CPrompt prompt(CXGDialog::GetAppTitle(), 4);
    prompt.ShowMessage(message);
}

}  // namespace

int CDlgAutomapList::s_usedOnly = 0;

IMPLEMENT_DYNAMIC(CDlgAutomapList, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgAutomapList, CXGDialog)
ON_WM_PAINT()
ON_EN_CHANGE(CDlgAutomapList::IDC_AL_SEARCH, OnSearchChange)
ON_EN_SETFOCUS(CDlgAutomapList::IDC_AL_SEARCH, OnSearchSetFocus)
ON_EN_KILLFOCUS(CDlgAutomapList::IDC_AL_SEARCH, OnSearchKillFocus)
ON_NOTIFY(NM_CLICK, CDlgAutomapList::IDC_AL_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CDlgAutomapList::IDC_AL_GRID, OnGridDblClick)
ON_BN_CLICKED(CDlgAutomapList::IDC_AL_USED, OnFilter)
ON_BN_CLICKED(CDlgAutomapList::IDC_AL_ADD, OnAdd)
ON_BN_CLICKED(CDlgAutomapList::IDC_AL_EDIT, OnEdit)
ON_BN_CLICKED(CDlgAutomapList::IDC_AL_DELETE, OnDelete)
END_MESSAGE_MAP()

CDlgAutomapList::CDlgAutomapList(CWnd* parent) : CXGDialog(IDD, parent) {}

CDlgAutomapList::~CDlgAutomapList() = default;

int CDlgAutomapList::Pick(CString& text)
{
    const bool none = text.IsEmpty() || text == CLoadStr(IDS_NO_CODE) || text == CLoadStr(IDS_NO_DESCRIPTION);
    m_strSelected = none ? CString() : text;
    m_bPreset = none ? 0 : 1;
    const INT_PTR result = DoModal();
    return result == IDOK ? 1 : static_cast<int>(result);
}

void CDlgAutomapList::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AL_SEARCH, m_search);
    DDX_Control(pDX, IDC_AL_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_AL_EDIT, m_btnEdit);
    DDX_Control(pDX, IDC_AL_DELETE, m_btnDelete);
    DDX_Check(pDX, IDC_AL_USED, m_bUsedOnly);
}

BOOL CDlgAutomapList::OnInitDialog()
{
    m_pLibrary = &TheLXDoc().Automap();
    CString file = m_pLibrary->GetFilePath();
    file = file.Mid(file.ReverseFind(L'/') + 1);
    SetTitle(CString(CLoadStr(IDS_TITLE)) + (file.IsEmpty() ? CString(CLoadStr(IDS_NO_FILE)) : file));
    SetButtonLayout(1);
    SetHelpFile(L"automap_library.htm");
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    for (CBtn* b : {&m_btnAdd, &m_btnEdit, &m_btnDelete}) {
        CString caption;
        b->GetWindowText(caption);
        b->Initialize(this, b->GetDlgCtrlID(), 0, caption, 0, 0, 1);
    }
    m_bUsedOnly = s_usedOnly;
    m_bSearchLostFocus = 0;
    m_bAutoComplete = 1;
    FillList();
    m_nSearchRow = -1;
    m_search.SetLimitText(512);
    ++m_bSettingSearch;
    m_search.SetWindowText(m_strSelected);
    --m_bSettingSearch;
    if (m_bPreset)
        SearchAndSelect(m_strSelected);
    PlaceControls();
    m_grid.SetFocus();
    m_search.SetFocus();
    m_search.SetSel(0, -1);
    return FALSE;
}

void CDlgAutomapList::PlaceControls()
{
    if (!m_grid.m_hWnd)
        return;
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    CRect search;
    m_search.GetWindowRect(&search);
    ScreenToClient(&search);
    m_search.MoveWindow(search.left, search.top, area.right - sx(10) - search.left, search.Height());
    CRect check;
    CWnd* filter = GetDlgItem(IDC_AL_USED);
    if (filter) {
        filter->GetWindowRect(&check);
        ScreenToClient(&check);
        filter->MoveWindow(check.left, area.bottom - check.Height(), check.Width(), check.Height());
    }
    CRect buttons;
    m_btnAdd.GetWindowRect(&buttons);
    ScreenToClient(&buttons);
    const int top = buttons.bottom + 2;
    const int bottom = area.bottom - check.Height() - 2;
    m_grid.MoveWindow(area.left + 1, top, area.Width() - 2, std::max(0, bottom - top));
    m_bLayoutDirty = 0;
}

void CDlgAutomapList::OnPaint()
{
    if (m_bLayoutDirty)
        PlaceControls();
    CXGDialog::OnPaint();
}

void CDlgAutomapList::FillList()
{
    if (!m_grid.m_hWnd)
        return;
    std::vector<AutomapObjectKV*> rows;
    for (int i = 0; m_pLibrary && i < m_pLibrary->GetCount(); ++i) {
        AutomapObjectKV* entry = m_pLibrary->GetAt(i);
        FeatureControl* record = entry ? entry->getFeature() : nullptr;
        // In use: the point drawing has given the code its segment.
        if (record && (!m_bUsedOnly || record->slot5 != 0))
            rows.push_back(entry);
    }
    std::stable_sort(rows.begin(), rows.end(), [](AutomapObjectKV* a, AutomapObjectKV* b) {
        return a->getName().Compare(b->getName()) < 0;
    });
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(kColumns);
    m_grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetHeaderSort(FALSE);
    for (int c = 0; c < kColumns; ++c) {
        m_grid.SetItemText(0, c, CLoadStr(IDS_COLUMNS[c]));
        m_grid.SetColumnWidth(c, sx(kColumnWidths[c]));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const FeatureControl* record = rows[i]->getFeature();
        m_grid.SetItemText(row, kColumnCode, rows[i]->getName());
        m_grid.SetItemData(row, kColumnCode, reinterpret_cast<LPARAM>(rows[i]));
        m_grid.SetItemText(row, kColumnDesc, record->description);
        m_grid.SetItemText(row, kColumnLayer, record->c.layer);
    }
    m_grid.ExpandLastColumn();
    m_grid.Invalidate();
}

AutomapObjectKV* CDlgAutomapList::RowEntry(int row) const
{
    if (row < 1 || row >= m_grid.GetRowCount())
        return nullptr;
    return reinterpret_cast<AutomapObjectKV*>(m_grid.GetItemData(row, kColumnCode));
}

int CDlgAutomapList::SelectedRow() const
{
    for (int row = 1; row < m_grid.GetRowCount(); ++row)
        if (m_grid.IsCellSelected(row, kColumnCode))
            return row;
    return -1;
}

void CDlgAutomapList::SearchAndSelect(const CString& text)
{
    const CString typed = text.Left(kMaxSearch);
    ++m_bSettingSearch;
    if (m_bAutoComplete && !typed.IsEmpty()) {
        for (int row = 1; row < m_grid.GetRowCount(); ++row) {
            const CString code = m_grid.GetItemText(row, kColumnCode);
            if (code.Left(typed.GetLength()) != typed)
                continue;
            m_grid.SetSelectedRange(row, 0, row, kColumns - 1, TRUE);
            m_grid.EnsureVisible(row, 0);
            m_nSearchRow = row;
            m_strSelected = code;
            if (m_search.m_hWnd) {
                m_search.SetWindowText(code);
                m_search.SetSel(typed.GetLength(), -1);
            }
            --m_bSettingSearch;
            return;
        }
    }
    m_strSelected = typed;
    if (m_search.m_hWnd) {
        m_search.SetWindowText(typed);
        m_search.SetSel(typed.GetLength(), typed.GetLength());
    }
    if (m_grid.m_hWnd) {
        m_grid.ResetSelectedRange();
        m_grid.Invalidate();
    }
    --m_bSettingSearch;
}

void CDlgAutomapList::OnSearchChange()
{
    if (m_bSettingSearch)
        return;
    CString text;
    m_search.GetWindowText(text);
    text.MakeUpper();
    SearchAndSelect(text);
}

void CDlgAutomapList::OnSearchSetFocus() { m_bSearchLostFocus = 0; }

void CDlgAutomapList::OnSearchKillFocus() { m_bSearchLostFocus = 1; }

BOOL CDlgAutomapList::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_BACK || pMsg->wParam == VK_DELETE)
            m_bAutoComplete = 0;
        else if (pMsg->wParam != VK_RETURN)
            m_bAutoComplete = 1;
    } else if (pMsg->message == WM_KEYUP && m_grid.m_hWnd && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) &&
               ::GetFocus() == m_grid.m_hWnd) {
        const int row = SelectedRow();
        if (row >= 1) {
            m_strSelected = m_grid.GetItemText(row, kColumnCode);
            ++m_bSettingSearch;
            m_search.SetWindowText(m_strSelected);
            --m_bSettingSearch;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CDlgAutomapList::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    m_bSearchLostFocus = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (!view || view->iRow < 1 || view->iRow >= m_grid.GetRowCount())
        return;
    m_strSelected = m_grid.GetItemText(view->iRow, kColumnCode);
    ++m_bSettingSearch;
    m_search.SetWindowText(m_strSelected);
    --m_bSettingSearch;
}

void CDlgAutomapList::OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    m_bSearchLostFocus = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (!view || view->iRow < 1 || view->iRow >= m_grid.GetRowCount())
        return;
    m_strSelected = m_grid.GetItemText(view->iRow, kColumnCode);
    OnOK();
}

void CDlgAutomapList::OnFilter()
{
    UpdateData(TRUE);
    s_usedOnly = m_bUsedOnly;
    FillList();
}

AutomapObjectKV* CDlgAutomapList::CreateEntry(const CString& code)
{
    AutomapObjectKV* entry = m_pLibrary ? m_pLibrary->FindOrAdd(code) : nullptr;
    if (!entry) {
        Tell(Formatted(IDS_CANNOT_ADD, code));
        return nullptr;
    }
    entry->CopyFromFeatureCode();
    return entry;
}

void CDlgAutomapList::OnAdd()
{
    CPrompt ask(GetAppTitle(), 4);
    if (ask.AskText(CLoadStr(IDS_ADD_PROMPT), CString(), kMaxNewCode) != 1)
        return;
    CString code = ask.GetInputText();
    CEdFcfDoc* codes = FeatureCodes();
    // The table answers an empty code with its no-code entry: that one
    // exists too.
    if (codes && codes->FindCode(code)) {
        Tell(Formatted(IDS_CODE_EXISTS, code));
        return;
    }
    code.MakeUpper();
    // The code and its attributes are one change: the list is written once
    // for it, and a list that cannot be saved is told once.
    m_pLibrary->BeginChange();
    AutomapObjectKV* entry = CreateEntry(code);
    if (!entry) {
        m_pLibrary->EndChange();
        return;
    }
    CDlgAutomapAttr attributes(this);
    if (attributes.EditEntry(entry) != 1) {
        // The feature-code table keeps the record made for the code.
        m_pLibrary->Remove(entry);
        m_pLibrary->EndChange();
        return;
    }
    m_pLibrary->WriteFile();
    m_pLibrary->EndChange();
    RelinkPoints();
    FillList();
    m_bAutoComplete = 1;
    SearchAndSelect(code);
}

AutomapObjectKV* CDlgAutomapList::ChosenEntry() const
{
    AutomapObjectKV* entry = RowEntry(SelectedRow());
    if (!entry)
        Tell(CString(CLoadStr(IDS_CHOOSE_CODE)));
    return entry;
}

void CDlgAutomapList::OnEdit()
{
    AutomapObjectKV* entry = ChosenEntry();
    if (!entry)
        return;
    CDlgAutomapAttr attributes(this);
    attributes.EditEntry(entry);
    RelinkPoints();
    FillList();
    m_bAutoComplete = 1;
    SearchAndSelect(m_strSelected);
}

void CDlgAutomapList::RelinkPoints()
{
    if (CgPointsKV* points = TheLXDoc().GetActivePoints())
        points->RefreshAll();
}

void CDlgAutomapList::OnDelete()
{
    AutomapObjectKV* entry = ChosenEntry();
    if (!entry || !m_pLibrary)
        return;
    CPrompt ask(GetAppTitle(), 4);
    if (ask.AskYesNo(Formatted(IDS_DELETE, entry->getName()), 1) != 1)
        return;
    m_pLibrary->Remove(entry);
    m_pLibrary->WriteFile();
    RelinkPoints();
    FillList();
}

void CDlgAutomapList::ConfirmNewCode()
{
    m_search.GetWindowText(m_strSelected);
    CEdFcfDoc* codes = FeatureCodes();
    CKestrovaApp* app = App();
    if (m_strSelected.IsEmpty() || !codes || codes->FindCode(m_strSelected) || !app || !app->m_promptNewDesc)
        return;
    CPrompt ask(CLoadStr(IDS_NEW_CODE_TITLE), 4);
    if (ask.AskYesNo(m_strSelected + CLoadStr(IDS_NEW_CODE_QUESTION), 1) != 1)
        return;
    const CString code = m_strSelected;
    if (!CreateEntry(code))
        return;
    m_pLibrary->WriteFile();
    FillList();
    SearchAndSelect(code);
}

void CDlgAutomapList::OnOK()
{
    if (m_bSearchLostFocus)
        ConfirmNewCode();
    if (CKestrovaApp* app = App())
        app->SetCurrentDescription(m_strSelected);
    CXGDialog::OnOK();
}

void CDlgAutomapList::OnCancel()
{
    m_bSearchLostFocus = 0;
    CXGDialog::OnCancel();
}

BOOL CDlgAutomapList::DestroyWindow()
{
    for (CBtn* b : {&m_btnAdd, &m_btnEdit, &m_btnDelete})
        b->Clear();
    return CXGDialog::DestroyWindow();
}
