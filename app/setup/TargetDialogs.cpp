/*
 * Runs three modal dialogs that choose survey targets, edit the target library and set default
 * heights, with the results going to the driver and the settings store. The manager edits a
 * private copy of the library; its OK copies that back, hands the choice to the driver and saves.
 * The list dialog works directly on whatever library it is given, which is the manager's copy when
 * opened from there, while the defaults dialog writes straight to the driver. Heights are held in
 * metres and pass through shared helpers that format them and refuse unreadable text. In the
 * manager, handlers read and check the controls before changing state, then redraw from the
 * members.
 */
#include "app/setup/TargetDialogs.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "app/tsui/NewTargetDlg.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kMetres = UNIT_METRE;
constexpr UINT kKeypadMode = 256;
constexpr int kImageSize = 32;
constexpr UINT kInstTypeManual = 3;

// Null when the running application object is of another class, so callers test the result before
// using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Null without the application; the height helpers then fall back to plain metres.
CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

T2* Driver() { return CTarget::GetDriver(); }

// Which make's targets and labels the dialogs show, taken from the driver's link type. Without a
// driver it is 0, the group that gets the general help pages and labels.
int MakeGroup()
{
    const T2* driver = Driver();
    return driver ? driver->GetOnboardLinkType() : 0;
}

// Metres in the job's distance unit and precision.
CString Height(double metres)
{
    // With no utility the height is shown as bare metres with three decimals, so 1.5 becomes
    // 1.500.
    CString out;
    CSurveyUtility::DistanceOptions options;
    options.fromUnit = kMetres;
    if (CSurveyUtility* u = Utility())
        u->FormatDistance(out, metres, options);
    else
        out.Format(L"%.3f", metres);
    return out;
}

// A typed height into metres; false with the reason.
bool EvalHeight(const CString& text, double* metres, CString* error)
{
    // The evaluator reports failure through the reason text, not through its return value. An
    // empty reason with a finite number is therefore what counts as success, and *metres is left
    // untouched otherwise.
    CString why;
    CSurveyUtility* u = Utility();
    double v = 0.0;
    if (u)
        v = u->EvalDistanceInput(text, 0, kMetres, 0, &why, 0, 1);
    else
        kv::entry::ReadNumberText(text, &v, {}, &why);
    // A result that is infinite or not a number is refused too; when no reason came with it, a
    // question mark stands in so that the caller still has something to show.
    if (!why.IsEmpty() || !std::isfinite(v)) {
        if (error)
            *error = why.IsEmpty() ? CString(L"?") : why;
        return false;
    }
    *metres = v;
    return true;
}

// The height typed in `field` into metres; a text that does not read is
// refused in its field (the shared entry refusal), under `title`.
bool ReadHeightField(CWnd& field, UINT title, double* metres)
{
    CString text;
    field.GetWindowText(text);
    CString error;
    if (EvalHeight(text, metres, &error))
        return true;
    // Blank input gets the shared wording for an empty entry in place of the evaluator's own
    // reason. Trim changes text itself, so the wording is built from the empty string.
    if (text.Trim().IsEmpty())
        error = kv::entry::NumberRefusalText(text, kv::number::Refusal::Empty);
    kv::entry::Refuse(&field, CString(CLoadStr(title)), error);
    return false;
}

// The value is already in millimetres and is printed with one decimal whatever the job's distance
// unit: 34.4 gives 34.4mm.
CString Millimetres(double value)
{
    CString text;
    text.Format(L"%.1fmm", value);
    return text;
}

void Message(UINT title, const CString& text)
{
    CPrompt prompt{CString(CLoadStr(title))};
    prompt.ShowMessage(text);
}

// The application's settings store, saved to the program folder.
void SaveApplicationStore()
{
    // Does nothing when there is no application or no settings store, and reports nothing to the
    // caller.
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->SaveAs(CSettingsXML::DefaultPath());
}

// The driver's own collection comes first and the settings store's is the fallback; null when
// neither exists. The caller gets the live collection, not a copy, so writing to it changes the
// application's targets.
CTargetCollection* ApplicationLibrary()
{
    T2* driver = Driver();
    if (driver && driver->GetTargets())
        return driver->GetTargets();
    CKestrovaApp* app = App();
    CSettingsXML* store = app ? app->GetSettingsXML() : nullptr;
    return store ? store->GetTargets() : nullptr;
}

void SetupButton(CWnd* parent, CBtn& button, int id, UINT caption, UINT tip)
{
    // Attaches the control the first time and skips that step when the button already has a
    // window. A dialog template without this id leaves the button unattached, which is why the
    // layout code tests m_hWnd before moving it.
    if (!button.m_hWnd && !button.SubclassDlgItem(id, parent))
        return;
    button.Initialize(parent, id, 0, CString(CLoadStr(tip)), 0, kImageSize, 1);
    button.SetWindowText(CLoadStr(caption));
}

// Scales a vertical measure for the screen's resolution; without the application or its scaler the
// pixels are returned as given.
int Scaled(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleY(pixels) : pixels;
}

}  // namespace

// --- Target list ---

IMPLEMENT_DYNAMIC(CTargetListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTargetListDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CTargetListDlg::IDC_NEW, OnNew)
ON_BN_CLICKED(CTargetListDlg::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CTargetListDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CTargetListDlg::IDC_COPY, OnCopy)
ON_NOTIFY(NM_CLICK, CTargetListDlg::IDC_GRID, OnGridClick)
END_MESSAGE_MAP()

CTargetListDlg::CTargetListDlg(CWnd* pParent) : CXGDialog(OrientedTemplate(IDD, IDD_ALT), pParent) {}

CTargetListDlg::~CTargetListDlg() = default;

// Must run before DoModal, since OnInitDialog takes the help page, the column count and the rows
// from these values. The library is used in place and has to outlive the dialog.
void CTargetListDlg::Init(CTargetCollection* library, int selected, int makeGroup)
{
    m_pLibrary = library;
    m_nSelected = selected;
    m_makeGroup = makeGroup;
}

BOOL CTargetListDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(28850)));
    SetHelpFile(m_makeGroup == 1                         ? L"screen_target_list_Davro.htm"
                : m_makeGroup == 2 || m_makeGroup == 3 ? L"screen_target_list_Tarvel.htm"
                                                       : L"screen_target_list.htm");
    SetButtonLayout(5);
    SetOkButton(CString(CLoadStr(26296)));
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    // Attaches the grid here if the base initialisation has not done so already; subclassing a
    // window twice would fail.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);

    // Group 1 has a fifth column for the prism constant offset. FillGrid makes the same choice, so
    // the two must change together.
    const int columns = m_makeGroup == 1 ? 5 : 4;
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetColumnCount(columns);
    // One row more than the library holds, for the header in row 0.
    m_grid.SetRowCount((m_pLibrary ? m_pLibrary->GetCount() : 0) + 1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetItemText(0, 0, CLoadStr(22339));
    m_grid.SetItemText(0, 1, CLoadStr(23207));
    m_grid.SetItemText(0, 2, CLoadStr(28854));
    m_grid.SetItemText(0, 3, CLoadStr(m_makeGroup == 1 ? 15799 : m_makeGroup == 2 || m_makeGroup == 3 ? 15798 : 28853));
    if (columns == 5)
        m_grid.SetItemText(0, 4, CLoadStr(15797));
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);

    SetupButton(this, m_btnNew, IDC_NEW, 28858, 24001);
    SetupButton(this, m_btnEdit, IDC_EDIT, 28856, 19005);
    SetupButton(this, m_btnDelete, IDC_DELETE, 28861, 20789);
    SetupButton(this, m_btnCopy, IDC_COPY, 28859, 28855);
    if (m_bFirstLayout)
        LayoutControls();
    RefreshGrid();
    return TRUE;
}

void CTargetListDlg::OnPaint()
{
    if (m_bLayoutDirty && m_hWnd && m_bFirstLayout)
        LayoutControls();
    CXGDialog::OnPaint();
}

// Gives the grid the upper three quarters of the area and puts the four buttons in a row near its
// bottom edge. The dirty flag is cleared here so that the next paint does not lay out again.
void CTargetListDlg::LayoutControls()
{
    CRect rect;
    GetClientRect(&rect);
    LayoutFrame(rect);
    m_bLayoutDirty = 0;
    if (m_grid.m_hWnd)
        m_grid.MoveWindow(rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() * 3 / 4);
    CBtn* buttons[] = {&m_btnNew, &m_btnEdit, &m_btnDelete, &m_btnCopy};
    const int width = rect.Width() / 4;
    const int top = rect.bottom - Scaled(28);
    for (int i = 0; i < 4; ++i) {
        const int x = rect.left + i * width;
        // The last button takes what the integer division leaves over: a width of 243 gives 60,
        // 60, 60 and 63.
        const int w = i < 3 ? width : rect.right - x;
        if (buttons[i]->m_hWnd)
            buttons[i]->MoveWindow(x, top, w, Scaled(25));
    }
}

// Lists the targets of the current make group and restores the selection. Because others are
// skipped, a row number says nothing about the library index; that index is kept as item data in
// column 0, where OnGridClick reads it back.
void CTargetListDlg::FillGrid()
{
    const int count = m_pLibrary ? m_pLibrary->GetCount() : 0;
    int row = 0;
    int selectedRow = -1;
    const int columns = m_makeGroup == 1 ? 5 : 4;
    // Sized for the whole library first, as the number of matching targets is not yet known, and
    // cut down after the loop. With 5 targets of which 3 match, the grid goes from 6 rows to 4.
    m_grid.SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const CTarget* t = m_pLibrary->GetAt(i);
        if (!t->BelongsToMake(m_makeGroup))
            continue;
        ++row;
        m_grid.SetItemText(row, 0, t->m_name);
        m_grid.SetItemData(row, 0, static_cast<LPARAM>(i));
        m_grid.SetItemText(row, 1, CTarget::GetTypeName(t->m_type));
        m_grid.SetItemText(row, 2, CTarget::GetPrismKindName(t->m_icon));
        m_grid.SetItemText(row, 3, Millimetres(t->m_prismConstant));
        if (columns == 5)
            m_grid.SetItemText(row, 4, Millimetres(t->GetPrismConstantOffset()));
        if (i == m_nSelected)
            selectedRow = row;
    }
    m_grid.SetRowCount(row + 1);
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    // A selected target that the make filter hides leaves selectedRow at -1. The grid then shows
    // no selection, although m_nSelected keeps its value.
    if (selectedRow > 0) {
        m_grid.SetSelectedRange(selectedRow, 0, selectedRow, columns - 1, TRUE);
        m_grid.EnsureVisible(selectedRow, 0);
    } else {
        m_grid.ResetSelectedRange();
    }
}

// Rebuilds the rows from the library and then sets the buttons from the resulting selection, so
// every change to the library or to m_nSelected ends with a call to this.
void CTargetListDlg::RefreshGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteNonFixedRows();
    FillGrid();
    bool disableAll = false;
    if (!m_pLibrary || m_pLibrary->GetCount() == 0 || m_pLibrary->GetAt(0)->m_name.IsEmpty()) {
        // An unnamed target (left by a damaged file) is dropped here.
        if (m_pLibrary && m_pLibrary->GetCount() > 0)
            m_pLibrary->RemoveAt(0);
        disableAll = true;
    }
    const bool selected = m_grid.GetSelectedCount() > 0;
    const CTarget* target = selected && m_pLibrary ? m_pLibrary->GetAt(m_nSelected) : nullptr;
    // Built-in targets can be neither edited nor deleted, but they can be copied, which is how a
    // surveyor gets an editable variant of one.
    const BOOL editable = !disableAll && target && !target->IsBuiltIn() ? TRUE : FALSE;
    m_btnEdit.EnableWindow(editable);
    m_btnDelete.EnableWindow(editable);
    m_btnCopy.EnableWindow(!disableAll && selected ? TRUE : FALSE);
    m_grid.Invalidate();
}

void CTargetListDlg::OnGridClick(NMHDR*, LRESULT* pResult)
{
    // The clicked row's library index has to be fetched before RefreshGrid, which deletes the rows
    // and their item data. Clicks on the header row leave the selection as it was.
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (range.IsValid() && range.GetMinRow() >= m_grid.GetFixedRowCount())
        m_nSelected = static_cast<int>(m_grid.GetItemData(range.GetMinRow(), 0));
    RefreshGrid();
    if (pResult)
        *pResult = 0;
}

// Tests the grid's selection as well as the index, because m_nSelected still holds a number when
// no row is selected.
const CTarget* CTargetListDlg::SelectedTarget() const
{
    if (!m_pLibrary || !m_grid.m_hWnd || m_grid.GetSelectedCount() == 0)
        return nullptr;
    return m_pLibrary->GetAt(m_nSelected);
}

void CTargetListDlg::OnNew()
{
    CNewTargetDlg dlg(this);
    dlg.Init(m_pLibrary, nullptr, 0);
    // Relies on the dialog having appended the accepted target, so the new one is the last entry.
    // After Cancel the previous selection stays.
    if (dlg.DoModal() == IDOK && m_pLibrary)
        m_nSelected = m_pLibrary->GetCount() - 1;
    RefreshGrid();
}

void CTargetListDlg::OnEdit()
{
    const CTarget* selected = SelectedTarget();
    if (!selected)
        return;
    // The dialog gets a copy, so Cancel leaves the library entry as it was; on OK the result
    // replaces the entry at the same index, which keeps the positions of the other targets.
    CTarget copy = *selected;
    CNewTargetDlg dlg(this);
    dlg.Init(m_pLibrary, &copy, 0);
    if (dlg.DoModal() == IDOK && !m_pLibrary->SetAt(m_nSelected, *dlg.GetTarget()))
        Message(28856, CString(CLoadStr(28862)));
    RefreshGrid();
}

void CTargetListDlg::OnCopy()
{
    const CTarget* selected = SelectedTarget();
    if (!selected)
        return;
    CTarget copy = *selected;
    // For groups 1 to 4 the copy is marked as user defined, whatever prism kind its source had.
    if (m_makeGroup >= 1 && m_makeGroup <= 4)
        copy.m_icon = CTarget::kKindUserDefined;
    CNewTargetDlg dlg(this);
    // The dialog adds nothing for a target handed in: the copy is added here.
    dlg.Init(m_pLibrary, &copy, 1);
    if (dlg.DoModal() == IDOK) {
        // The dialog edits this local object through the pointer given to Init, so the name
        // checked below is the one typed there.
        copy.m_manufacturer = 0;
        bool taken = false;
        // Names must be unique, and Compare is case sensitive: "Prism A" and "prism a" count as
        // different. A name already present is reported and nothing is added.
        for (int i = 0; i < m_pLibrary->GetCount() && !taken; ++i)
            taken = m_pLibrary->GetAt(i)->m_name.Compare(copy.m_name) == 0;
        if (taken) {
            CString text;
            text.Format(CLoadStr(28857), static_cast<const wchar_t*>(copy.m_name));
            Message(28858, text);
        } else {
            if (!m_pLibrary->Add(&copy))
                Message(28859, CString(CLoadStr(28860)));
            m_nSelected = m_pLibrary->GetCount() - 1;
        }
    }
    RefreshGrid();
}

void CTargetListDlg::OnDelete()
{
    const CTarget* target = SelectedTarget();
    // Built-in targets are turned away here as well, independently of the disabled button.
    if (!target || target->IsBuiltIn())
        return;
    CString question;
    question.Format(CLoadStr(26569), static_cast<const wchar_t*>(target->m_name));
    CPrompt prompt{CString(CLoadStr(28861))};
    if (prompt.AskYesNo(question, 0) != 1)
        return;
    if (!m_pLibrary->RemoveAt(m_nSelected))
        Message(28861, CString(CLoadStr(28862)));
    // Moves the selection to the entry before the deleted one: after deleting index 3, index 2 is
    // selected. At index 0 it stays, and so points to what was the second target.
    if (m_nSelected > 0)
        --m_nSelected;
    RefreshGrid();
}

void CTargetListDlg::OnOK()
{
    UpdateData(TRUE);
    SaveApplicationStore();
    CXGDialog::OnOK();
}

// --- Default heights ---

IMPLEMENT_DYNAMIC(CTargetHeightDefaults, CXGDialog)

BEGIN_MESSAGE_MAP(CTargetHeightDefaults, CXGDialog)
ON_EN_KILLFOCUS(CTargetHeightDefaults::IDC_PRISM, OnKillFocusPrism)
ON_EN_KILLFOCUS(CTargetHeightDefaults::IDC_REFLECTORLESS, OnKillFocusReflectorless)
ON_EN_KILLFOCUS(CTargetHeightDefaults::IDC_TEMPORARY, OnKillFocusTemporary)
END_MESSAGE_MAP()

namespace {
// Indexed by kPrism, kReflectorless and kTemporary, the same order as m_edits, m_texts and
// m_values. Changing the order here alone would tie a field to another height.
constexpr int kHeightIds[3] = {CTargetHeightDefaults::IDC_PRISM, CTargetHeightDefaults::IDC_REFLECTORLESS,
                               CTargetHeightDefaults::IDC_TEMPORARY};
}  // namespace

CTargetHeightDefaults::CTargetHeightDefaults(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CTargetHeightDefaults::~CTargetHeightDefaults() = default;

void CTargetHeightDefaults::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    for (int i = 0; i < kFields; ++i) {
        DDX_Control(pDX, kHeightIds[i], m_edits[i]);
        kv::entry::DDX_Entry(pDX, kHeightIds[i], m_texts[i]);
    }
    DDX_Check(pDX, IDC_APPLY_OFFSET, m_applyOffset);
}

BOOL CTargetHeightDefaults::OnInitDialog()
{
    const int group = MakeGroup();
    // For groups 1 to 4 the offset check box is hidden and its value forced to 0, and OnOK writes
    // that 0 to the driver.
    const bool onboard = group >= 1 && group <= 4;
    SetTitle(CString(CLoadStr(15804)));
    SetHelpFile(onboard ? L"Screen-Default-Settings-DVK.htm" : L"Screen-Default-Settings.htm");
    CXGDialog::OnInitDialog();
    // Without a driver the heights keep their initial 0.0 and are still shown.
    if (const T2* driver = Driver()) {
        m_values[kPrism] = driver->GetHeightPrism();
        m_values[kReflectorless] = driver->GetHeightRL();
        m_values[kTemporary] = driver->GetHeightTemp();
        m_applyOffset = onboard ? 0 : driver->GetPrismOffsetApply();
    }
    if (onboard)
        if (CWnd* check = GetDlgItem(IDC_APPLY_OFFSET))
            check->ShowWindow(SW_HIDE);
    for (CEditEx& edit : m_edits)
        edit.SetMode(kKeypadMode);
    ShowValues();
    return TRUE;
}

// Fields whose last entry was refused keep the typed text, so the surveyor can correct it instead
// of seeing the old value return.
void CTargetHeightDefaults::ShowValues()
{
    for (int i = 0; i < kFields; ++i)
        if (m_valid[i] == 1)
            m_texts[i] = Height(m_values[i]);
    UpdateData(FALSE);
}

void CTargetHeightDefaults::KillFocus(int field)
{
    // Fetches the texts of all fields first, since ShowValues later writes all of them back;
    // otherwise a refused text in another field would be overwritten by an older string.
    if (!UpdateData(TRUE))
        return;
    double value = 0.0;
    if (!ReadHeightField(m_edits[field], 26563, &value)) {
        m_valid[field] = 0;
        return;
    }
    m_values[field] = value;
    m_valid[field] = 1;
    ShowValues();
}

void CTargetHeightDefaults::OnKillFocusPrism() { KillFocus(kPrism); }
void CTargetHeightDefaults::OnKillFocusReflectorless() { KillFocus(kReflectorless); }
void CTargetHeightDefaults::OnKillFocusTemporary() { KillFocus(kTemporary); }

void CTargetHeightDefaults::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // All three fields are read again before the first driver call. If one is refused, the dialog
    // stays open and the driver keeps all its old heights.
    double values[kFields] = {};
    for (int i = 0; i < kFields; ++i)
        if (!ReadHeightField(m_edits[i], 26563, &values[i]))
            return;
    if (T2* driver = Driver()) {
        driver->SetHeightPrism(values[kPrism]);
        driver->SetHeightRL(values[kReflectorless]);
        driver->SetHeightTemp(values[kTemporary]);
        driver->SetPrismOffsetApply(m_applyOffset);
    }
    CXGDialog::OnOK();
}

// --- Target manager ---

IMPLEMENT_DYNAMIC(CTargetManager, CXGDialog)

BEGIN_MESSAGE_MAP(CTargetManager, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CTargetManager::IDC_BACKSIGHT, OnBacksight)
ON_BN_CLICKED(CTargetManager::IDC_FORESIGHT, OnForesight)
ON_BN_CLICKED(CTargetManager::IDC_DEFAULT_HEIGHT, OnDefaultHeight)
ON_BN_CLICKED(CTargetManager::IDC_DEFAULT_TEMP, OnDefaultTemp)
ON_BN_CLICKED(CTargetManager::IDC_LIST, OnList)
ON_BN_CLICKED(CTargetManager::IDC_HEIGHTS, OnHeights)
ON_BN_CLICKED(CTargetManager::IDC_USE_TEMP, OnUseTemp)
ON_CBN_SELCHANGE(CTargetManager::IDC_TARGETS, OnTargetChange)
ON_CBN_SELCHANGE(CTargetManager::IDC_EDM, OnEdmChange)
ON_EN_KILLFOCUS(CTargetManager::IDC_HEIGHT, OnKillFocusHeight)
ON_EN_KILLFOCUS(CTargetManager::IDC_TEMP_HEIGHT, OnKillFocusTempHeight)
END_MESSAGE_MAP()

CTargetManager::CTargetManager(CWnd* pParent, int backsightFirst)
    : CXGDialog(OrientedTemplate(IDD, IDD_ALT), pParent), m_working(std::make_unique<CTargetCollection>()), m_mode(backsightFirst == 1 ? 0 : 1)
{
}

CTargetManager::~CTargetManager() = default;

void CTargetManager::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TARGETS, m_comboTargets);
    DDX_Control(pDX, IDC_EDM, m_comboEdm);
    DDX_Control(pDX, IDC_HEIGHT, m_editHeight);
    DDX_Control(pDX, IDC_TEMP_HEIGHT, m_editTempHeight);
    kv::entry::DDX_Entry(pDX, IDC_HEIGHT, m_strHeight);
    kv::entry::DDX_Entry(pDX, IDC_TEMP_HEIGHT, m_strTempHeight);
}

// Fills the working copy, binds the controls, then picks up the current targets and the temporary
// height state. Edits to targets stay in that copy until OnOK, so Cancel drops them.
BOOL CTargetManager::OnInitDialog()
{
    T2* driver = Driver();
    if (const CTargetCollection* library = ApplicationLibrary())
        m_working->Assign(*library);
    // Slot 3 of the driver's target heights holds the temporary height; ApplyToDriver writes it
    // back to the same slot.
    m_tempHeight = driver ? driver->GetTargetHeight(3) : 0.0;
    m_makeGroup = MakeGroup();
    SetTitle(CString(CLoadStr(28849)));
    SetHelpFile(m_makeGroup == 1   ? L"screen_target_manager_Davro.htm"
                : m_makeGroup >= 2 && m_makeGroup <= 4 ? L"screen_target_manager_Tarvel.htm"
                                                       : L"screen_target_manager.htm");
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();

    SetupButton(this, m_btnBacksight, IDC_BACKSIGHT, 28851, 28851);
    SetupButton(this, m_btnForesight, IDC_FORESIGHT, 28852, 28852);
    SetupButton(this, m_btnDefaultHeight, IDC_DEFAULT_HEIGHT, 15801, 15801);
    SetupButton(this, m_btnDefaultTemp, IDC_DEFAULT_TEMP, 15803, 15803);
    SetupButton(this, m_btnList, IDC_LIST, 28850, 28850);
    SetupButton(this, m_btnHeights, IDC_HEIGHTS, 15804, 15804);
    SetupButton(this, m_btnUseTemp, IDC_USE_TEMP, 15859, 15860);
    m_editHeight.SetMode(kKeypadMode);
    m_editTempHeight.SetMode(kKeypadMode);
    m_comboTargets.SetFocus();
    ShowModeControls();

    // Runs before the indexes are read, so that any change it makes to the current targets is the
    // one the dialog shows.
    m_working->MatchCurrentTargetsToMake(m_makeGroup);
    m_foresight = m_working->GetCurrentIndex(CTargetCollection::kForesight);
    m_backsight = m_working->GetCurrentIndex(CTargetCollection::kBacksight);
    if (CTarget* f = m_working->GetAt(m_foresight))
        f->ValidateEdmMode();
    if (CTarget* b = m_working->GetAt(m_backsight))
        b->ValidateEdmMode();
    // Target type 3 means that the temporary height is in use. The state at opening is remembered
    // apart from the check button, because ApplyToDriver must know whether there is a type to
    // restore.
    if (driver && driver->GetTargetType() == 3)
        m_useTempHeight = m_tempWasInUse = 1;
    Refresh();
    m_comboTargets.SetFocus();
    // FALSE tells the framework that the focus has been set here and must not be moved to the
    // first control.
    return FALSE;
}

// The temporary height belongs to the foresight, so its edit and buttons are hidden in backsight
// mode. Their values are kept while hidden.
void CTargetManager::ShowModeControls()
{
    const int show = m_mode == 1 ? SW_SHOW : SW_HIDE;
    for (int id : {static_cast<int>(IDC_TEMP_HEIGHT), static_cast<int>(IDC_USE_TEMP), static_cast<int>(IDC_DEFAULT_TEMP)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show);
    m_btnBacksight.SetCheck(m_mode == 0 ? BST_CHECKED : BST_UNCHECKED);
    m_btnForesight.SetCheck(m_mode == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CTargetManager::FillTargets()
{
    if (m_working->GetCount() == 0)
        return;
    m_comboTargets.ResetContent();
    m_comboEdm.ResetContent();
    // Each item carries its library index as data, since filtering by make means list positions
    // and library indexes can differ.
    for (int i = 0; i < m_working->GetCount(); ++i)
        if (m_working->GetAt(i)->BelongsToMake(m_makeGroup))
            m_comboTargets.AddItem(m_working->GetAt(i)->m_name, static_cast<UINT>(i));
    // A current target the list does not offer shows the first item; the
    // index stays until the surveyor picks one.
    if (m_comboTargets.HasData(ModeIndex()))
        m_comboTargets.SelectData(ModeIndex());
    else
        m_comboTargets.SetCurSel(0);
    m_btnBacksight.SetIcon(static_cast<int>(CTargetCollection::GetPrismKindIcon(
                               m_working->GetAt(m_backsight)->m_icon, 0)),
                           CSize(kImageSize, kImageSize));
    m_btnForesight.SetIcon(static_cast<int>(CTargetCollection::GetPrismKindIcon(
                               m_working->GetAt(m_foresight)->m_icon, 0)),
                           CSize(kImageSize, kImageSize));
}

// Follows the item shown in the combo box, so FillTargets has to run first. With nothing selected
// just the label is shown.
void CTargetManager::ShowPrismConstant()
{
    const UINT label = m_makeGroup == 1 ? 28847 : m_makeGroup >= 2 && m_makeGroup <= 4 ? 28867 : 28848;
    CString text = CString(CLoadStr(label));
    const int data = m_comboTargets.GetSelData();
    if (const CTarget* t = m_working->GetCount() && data >= 0 ? m_working->GetAt(data) : nullptr)
        text += Millimetres(t->m_prismConstant);
    SetDlgItemText(IDC_CONSTANT, text);
}

// Offers the driver's EDM modes that suit the target's type, with the driver's mode number as item
// data. The names are read up to the first empty one, which ends the list.
void CTargetManager::FillEdmModes(CTarget* target)
{
    m_comboEdm.ResetContent();
    const T2* driver = Driver();
    for (int i = 0; driver && i < T2ModelRow::kEdmModes && !driver->GetEdmModeName(i).IsEmpty(); ++i)
        if (!target || CTarget::EdmModeSuitsType(*driver, i, target->m_type))
            m_comboEdm.AddItem(driver->GetEdmModeName(i), static_cast<UINT>(i));
    m_comboEdm.EnableWindow(TRUE);
    // Without a driver or a suitable mode, a single placeholder is shown and the combo disabled,
    // so its data 0 cannot be picked as a mode.
    if (m_comboEdm.GetCount() == 0) {
        m_comboEdm.AddItem(CString(CLoadStr(25472)), 0);
        m_comboEdm.SetCurSel(0);
        m_comboEdm.EnableWindow(FALSE);
        return;
    }
    if (target) {
        target->ValidateEdmMode();
        if (m_comboEdm.HasData(target->m_edmMode)) {
            m_comboEdm.SelectData(target->m_edmMode);
            return;
        }
    }
    // The target's mode is not among those offered: the first item is displayed, but the target is
    // not given that mode here.
    m_comboEdm.SetCurSel(0);
}

// Redraws everything from the members. UpdateData(FALSE) at the end writes both height strings to
// their edits, so a caller that has not read the controls first could lose typed text.
void CTargetManager::Refresh()
{
    CTarget* target = ModeTarget();
    FillTargets();
    ShowPrismConstant();
    FillEdmModes(target);
    // A refused height keeps its typed text; a valid one is shown again in the job's unit and
    // precision.
    if (m_heightValid == 1)
        m_strHeight = target ? Height(target->m_height) : CString();
    if (m_tempHeightValid == 1)
        m_strTempHeight = Height(m_tempHeight);
    m_btnUseTemp.SetCheck(m_useTempHeight ? BST_CHECKED : BST_UNCHECKED);
    m_editTempHeight.EnableWindow(m_useTempHeight ? TRUE : FALSE);
    m_btnDefaultTemp.EnableWindow(m_useTempHeight ? TRUE : FALSE);
    UpdateData(FALSE);
}

int CTargetManager::ReadControls() { return UpdateData(TRUE) ? 1 : 0; }

// Checks both edits in either mode, even while the temporary one is hidden. The target's height is
// stored before the temporary one is read, so a return of 0 can still have updated the target.
int CTargetManager::ValidateHeights()
{
    double value = 0.0;
    if (!TakeHeight(m_editHeight, 26563, &value, &m_heightValid))
        return 0;
    if (CTarget* target = ModeTarget())
        target->m_height = value;
    if (!TakeHeight(m_editTempHeight, 26564, &m_tempHeight, &m_tempHeightValid))
        return 0;
    return 1;
}

// Mode 0 is the backsight, 1 the foresight. The heights are stored before m_mode changes, because
// ModeTarget follows m_mode and the typed height belongs to the side being left.
void CTargetManager::SwitchMode(int mode, int buttonId)
{
    if (!ReadControls())
        return;
    if (!ValidateHeights()) {
        // The clicked button is unchecked again, as m_mode keeps its value.
        if (CButton* b = dynamic_cast<CButton*>(GetDlgItem(buttonId)))
            b->SetCheck(BST_UNCHECKED);
        return;
    }
    m_mode = mode;
    m_comboTargets.SetFocus();
    ShowModeControls();
    Refresh();
}

void CTargetManager::OnBacksight() { SwitchMode(0, IDC_BACKSIGHT); }
void CTargetManager::OnForesight() { SwitchMode(1, IDC_FORESIGHT); }

void CTargetManager::OnDefaultHeight()
{
    if (!ReadControls())
        return;
    const T2* driver = Driver();
    // Any type other than a prism gets the reflectorless default height.
    if (CTarget* target = ModeTarget(); target && driver)
        target->m_height = target->m_type != CTarget::kPrism ? driver->GetHeightRL() : driver->GetHeightPrism();
    // Marks the field valid without checking its text, so that Refresh replaces even a refused
    // entry with the target's height.
    m_heightValid = 1;
    Refresh();
}

void CTargetManager::OnDefaultTemp()
{
    if (!ReadControls())
        return;
    if (const T2* driver = Driver())
        m_tempHeight = driver->GetHeightTemp();
    // As with the target height, a refused text is overwritten on the next refresh.
    m_tempHeightValid = 1;
    Refresh();
}

void CTargetManager::OnList()
{
    if (!ReadControls() || !ValidateHeights())
        return;
    CTargetListDlg dlg(this);
    // The list edits the working copy itself, so its changes are in effect here even after the
    // list is cancelled, and reach the application's library with this dialog's OK.
    dlg.Init(m_working.get(), ModeIndex(), m_makeGroup);
    dlg.DoModal();
    Refresh();
}

void CTargetManager::OnHeights()
{
    if (!ReadControls() || !ValidateHeights())
        return;
    // The defaults go to the driver when that dialog is accepted, independently of this one's OK.
    // Heights already set here stay until a default button is pressed.
    CTargetHeightDefaults dlg(this);
    dlg.DoModal();
    Refresh();
}

void CTargetManager::OnUseTemp()
{
    if (!ReadControls() || !ValidateHeights()) {
        // The click may already have changed the button's look, so it is set back to match the
        // member, which decides the state.
        m_btnUseTemp.SetCheck(m_useTempHeight ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    m_useTempHeight = m_useTempHeight ? 0 : 1;
    Refresh();
}

void CTargetManager::OnTargetChange()
{
    // The typed height is stored while ModeIndex still names the old target; reading it after the
    // switch would give it to the new one. On refusal the combo goes back to the old target.
    if (!ReadControls() || !ValidateHeights()) {
        m_comboTargets.SelectData(ModeIndex());
        return;
    }
    const int data = m_comboTargets.GetSelData();
    if (data >= 0)
        ModeIndex() = data;
    Refresh();
}

void CTargetManager::OnEdmChange()
{
    CTarget* target = ModeTarget();
    // A refused height also cancels the mode change, and the combo returns to the target's present
    // mode.
    if (!ReadControls() || !ValidateHeights()) {
        if (target)
            m_comboEdm.SelectData(target->m_edmMode);
        return;
    }
    if (target)
        target->SetEdmMode(m_comboEdm.GetSelData());
    Refresh();
}

void CTargetManager::OnKillFocusHeight()
{
    double value = 0.0;
    // Checks just the field being left, unlike ValidateHeights, so a refused temporary height does
    // not raise its message here.
    if (!ReadControls() || !TakeHeight(m_editHeight, 26563, &value, &m_heightValid))
        return;
    if (CTarget* target = ModeTarget())
        target->m_height = value;
    Refresh();
}

void CTargetManager::OnKillFocusTempHeight()
{
    if (ReadControls() && TakeHeight(m_editTempHeight, 26564, &m_tempHeight, &m_tempHeightValid))
        Refresh();
}

// The value behind metres survives a refused entry, so m_tempHeight keeps its last good number
// while the field shows the bad text.
bool CTargetManager::TakeHeight(CWnd& field, UINT title, double* metres, int* valid)
{
    // A refused entry is marked too, so that a refresh does not write over it.
    double value = 0.0;
    *valid = ReadHeightField(field, title, &value) ? 1 : 0;
    if (*valid)
        *metres = value;
    return *valid == 1;
}

void CTargetManager::ApplyToDriver()
{
    m_working->SetForesightIndex(m_foresight);
    m_working->SetBacksightIndex(m_backsight);
    T2* driver = Driver();
    // Without a driver just the current indexes of the working copy are set; the settings are not
    // saved either.
    if (!driver)
        return;
    driver->SetTargetHeight(m_tempHeight, 3);
    // Three cases: in use sets type 3; no longer in use but so at opening restores the earlier
    // type; otherwise the driver's type is left alone.
    if (m_useTempHeight)
        driver->SetTargetType(3);
    else if (m_tempWasInUse)
        driver->RestoreTargetType();
    // Targets hold the prism constant in millimetres and the driver takes metres: 34.4 becomes
    // 0.0344. Side 2 is the backsight, 1 the foresight.
    if (const CTarget* b = m_working->GetCurrentTarget(CTargetCollection::kBacksight))
        driver->SetPrismConstant(b->m_prismConstant * 0.001, 2);
    if (const CTarget* f = m_working->GetCurrentTarget(CTargetCollection::kForesight))
        driver->SetPrismConstant(f->m_prismConstant * 0.001, 1);
    if (CKestrovaApp* app = App())
        app->SaveSettings();
}

void CTargetManager::OnOK()
{
    if (!ReadControls())
        return;
    // With an empty library there is nothing to choose or store, so OK simply closes the dialog.
    if (m_working->GetCount() > 0) {
        if (!ValidateHeights())
            return;
        m_working->SetForesightIndex(m_foresight);
        m_working->SetBacksightIndex(m_backsight);
        // The indexes reach the profile before the driver's settings are
        // written, so that the file holds the targets just chosen.
        if (CTargetCollection* library = ApplicationLibrary()) {
            // The working copy replaces the application's library as a whole, including the
            // indexes set just above, which SaveCurrentIndexes then writes to the profile.
            library->Assign(*m_working);
            T2* driver = Driver();
            CKVBaseApp* app = KVGetApp();
            if (driver && driver->GetProfile())
                library->SaveCurrentIndexes(*driver->GetProfile(),
                                            app && app->GetInstType() == kInstTypeManual ? 1 : 0);
        }
        ApplyToDriver();
        SaveApplicationStore();
    }
    CXGDialog::OnOK();
}

void CTargetManager::OnPaint()
{
    // The base would put OK and Cancel back in its own places on a size
    // change; the manager shares their row with the list and heights.
    if ((m_layoutPending || m_bLayoutDirty) && m_hWnd)
        LayoutControls();
    CXGDialog::OnPaint();
}

// Places the two mode buttons side by side under the header and the four dialog buttons along the
// bottom. Both layout flags are cleared, so this runs again when the dialog is next marked dirty.
void CTargetManager::LayoutControls()
{
    m_layoutPending = 0;
    CRect client;
    GetClientRect(&client);
    CRect free = client;
    LayoutFrame(free);
    m_bLayoutDirty = 0;
    const int width = client.Width();
    const int top = GetHeaderHeight() + Scaled(2);
    const int half = (width - Scaled(4)) / 2;
    const int high = Scaled(40);
    if (m_btnBacksight.m_hWnd)
        m_btnBacksight.MoveWindow(Scaled(2), top, half, high);
    if (m_btnForesight.m_hWnd)
        m_btnForesight.MoveWindow(Scaled(2) + half, top, half, high);

    // OK, the list, the heights and Cancel share the bottom row: equal
    // quarters in the alternative layout, else a wider OK and Cancel.
    const int bar = GetButtonBarHeight();
    const int y = client.bottom - Scaled(1) - bar;
    CKVBaseApp* app = KVGetApp();
    const bool quarters = app && app->IsLandscape();
    const double shares[3] = {quarters ? 0.25 : 0.3, quarters ? 0.25 : 0.2, quarters ? 0.25 : 0.2};
    // The order here is the order on screen from left to right, and shares gives the widths of the
    // first three.
    CWnd* row[4] = {GetOkButton(), &m_btnList, &m_btnHeights, GetCancelButton()};
    int x = client.left + Scaled(1);
    for (int i = 0; i < 4; ++i) {
        // Cancel takes the rest of the row, which absorbs rounding. With a client width of 240, a
        // one-pixel gap and shares of 0.3, 0.2 and 0.2, the widths are 71, 47, 47 and 70.
        const int w = i < 3 ? static_cast<int>(width * shares[i]) - Scaled(1) : client.right - Scaled(1) - x;
        if (row[i] && row[i]->m_hWnd)
            row[i]->MoveWindow(x, y, w, bar);
        x += w + Scaled(1);
    }
}
