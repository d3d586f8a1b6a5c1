// Every row reads its owner's value when the dialog opens and nothing is
// written before OK; OK first checks the rows that can be wrong, so a refused
// entry leaves every owner as it was.
#include "app/mainframe/SettingsDlg.h"
#include "app/mainframe/SettingsDlgRows.h"

#include <algorithm>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/CDC.h"
#include "model/Surface.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

using namespace settingsdlg;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Titles, categories and messages.
constexpr UINT IDS_TITLE = 28871;
constexpr UINT IDS_NOTICE_RESTART = 28958;
constexpr UINT IDS_BAD_RANGE = 28971;
constexpr UINT IDS_BAD_SCALE = 29004;
constexpr UINT IDS_LANGUAGE_TITLE = 28961;
constexpr UINT IDS_LANGUAGE_BUILT_IN = 28960;
constexpr UINT IDS_LANGUAGE_LIBRARY = 28962;
constexpr UINT IDS_LANGUAGE_BROWSE = 28194;

// Distances of the staking rows are read in the job's display unit.
constexpr int kJobUnit = 0;

CString Text(UINT id) { return CString(CLoadStr(id)); }

// Cuts after the last separator of either kind. For "C:\langs\res1.dll" the cut is at index 8 and
// "res1.dll" remains. Without a separator both searches give -1 and the whole text is returned.
CString FileNameOf(const CString& path)
{
    int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return cut < 0 ? path : path.Mid(cut + 1);
}

// Stores a check row into an int flag; 1 when the value changed.
int StoreCheck(COptionTreeItemCheckBox* row, int& target)
{
    // A null row means the row was not built for the page shown, so the flag keeps its value and
    // no change is reported.
    if (!row)
        return 0;
    const int value = row->GetCheck() ? 1 : 0;
    // Both sides are brought to 0 or 1 before the comparison. A flag holding 5 with its box ticked
    // counts as unchanged, although it is stored as 1 afterwards.
    const int changed = (value != (target ? 1 : 0)) ? 1 : 0;
    target = value;
    return changed;
}

// Stores a list row's chosen value; a list without a choice leaves the
// target alone. 1 when the value changed.
int StoreList(COptionTreeItemComboBox* row, int& target)
{
    if (!row || row->GetCurSel() < 0)
        return 0;
    const int value = static_cast<int>(row->GetSelectedData());
    const int changed = value != target ? 1 : 0;
    target = value;
    return changed;
}

// The distance typed in the job's display unit; false with the reason.
bool EvalDistance(const CString& text, double& value, CString& error)
{
    // Writes value only on success. The reason can stay empty on failure, for instance when the
    // result is not finite, so the caller needs a text of its own for that case.
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    if (!util)
        return false;
    error.Empty();
    const double v = util->EvalDistanceInput(text, kJobUnit, kJobUnit, 0, &error, 0, 1);
    if (!error.IsEmpty() || !CSurveyUtility::IsFiniteNumber(v))
        return false;
    value = v;
    return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSettingsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSettingsDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(64431, CSettingsDlg::IDC_TREE, OnItemChanged)
ON_NOTIFY(64425, CSettingsDlg::IDC_TREE, OnItemClicked)
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CWnd* parent) : CXGDialog(IDD, parent), m_pTree(new COptionTree()) {}

CSettingsDlg::~CSettingsDlg()
{
    // The tree's window goes with the dialog's; its items go with it.
    m_rows.clear();
    delete m_pTree;
}

// The page must be set before DoModal, because OnInitDialog runs inside that call and the builders
// decide by m_nPage which categories exist.
INT_PTR CSettingsDlg::DoModalPage(int page)
{
    m_nPage = page;
    return DoModal();
}

// Gives null for a label that was not built on this page. The reading methods rely on this to
// leave the settings of other pages untouched.
COptionTreeItem* CSettingsDlg::GetRow(UINT label) const
{
    const auto it = m_rows.find(label);
    return it == m_rows.end() ? nullptr : it->second;
}

// List, Check and Edit also give null when the label belongs to another kind of row, so callers
// need only one test for both cases.
COptionTreeItemComboBox* CSettingsDlg::List(UINT label) const
{
    return dynamic_cast<COptionTreeItemComboBox*>(GetRow(label));
}
COptionTreeItemCheckBox* CSettingsDlg::Check(UINT label) const
{
    return dynamic_cast<COptionTreeItemCheckBox*>(GetRow(label));
}
COptionTreeItemEdit* CSettingsDlg::Edit(UINT label) const { return dynamic_cast<COptionTreeItemEdit*>(GetRow(label)); }

COptionTreeItem* CSettingsDlg::AddCategory(UINT label)
{
    // The tree holds the items and m_rows keeps plain pointers to them, so the map must never
    // outlive the items. The label's resource number is also the key: each label can be used once,
    // as a second use would replace the first entry.
    COptionTreeItem* item = m_pTree->InsertItem(new COptionTreeItem());
    item->SetLabelText(Text(label));
    item->Expand(TRUE);
    m_rows[label] = item;
    return item;
}

COptionTreeItemComboBox* CSettingsDlg::AddList(COptionTreeItem* category, UINT label, Choices choices, int value)
{
    auto* row = static_cast<COptionTreeItemComboBox*>(m_pTree->InsertItem(new COptionTreeItemComboBox(), category));
    row->SetLabelText(Text(label));
    row->CreateComboItem();
    // Each choice pairs the resource number of its text with the value to store. The entries have
    // to be in the list before SelectByData can find the current value among them.
    for (const auto& [text, data] : choices)
        row->AddString(Text(text), static_cast<DWORD_PTR>(data));
    row->SelectByData(static_cast<DWORD_PTR>(value));
    m_rows[label] = row;
    return row;
}

COptionTreeItemCheckBox* CSettingsDlg::AddCheck(COptionTreeItem* category, UINT label, int value)
{
    auto* row = static_cast<COptionTreeItemCheckBox*>(m_pTree->InsertItem(new COptionTreeItemCheckBox(), category));
    row->SetLabelText(Text(label));
    row->CreateCheckBoxItem();
    // Any value other than zero shows as ticked, and the reading side stores it back as 1.
    row->SetCheck(value ? TRUE : FALSE);
    m_rows[label] = row;
    return row;
}

COptionTreeItemEdit* CSettingsDlg::AddEdit(COptionTreeItem* category, UINT label, const CString& text, DWORD options)
{
    auto* row = static_cast<COptionTreeItemEdit*>(m_pTree->InsertItem(new COptionTreeItemEdit(), category));
    row->SetLabelText(Text(label));
    row->CreateEditItem(options);
    row->SetWindowText(text);
    m_rows[label] = row;
    return row;
}

// Makes a row that only shows text. Its value lives elsewhere: the language row, for example,
// displays m_strLanguageFile.
COptionTreeItemStatic* CSettingsDlg::AddText(COptionTreeItem* category, UINT label, const CString& text)
{
    auto* row = static_cast<COptionTreeItemStatic*>(m_pTree->InsertItem(new COptionTreeItemStatic(), category));
    row->SetLabelText(Text(label));
    row->CreateStaticItem();
    row->SetStaticText(text);
    m_rows[label] = row;
    return row;
}

// ---- opening

BOOL CSettingsDlg::OnInitDialog()
{
    SetTitle(Text(IDS_TITLE));
    SetHelpFile(L"Program_Settings.htm");
    CXGDialog::OnInitDialog();

    CKestrovaApp* app = App();
    // The units and the language file are copied into members before the builders run, since
    // BuildGeneral shows the language from its member. Later choices change these copies, not the
    // application.
    if (CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr) {
        m_nLengthUnit = util->GetLengthUnit(1);
        m_nAngleUnit = util->GetAngleUnit(1);
    }
    if (app)
        app->GetLanguageFile(m_strLanguageFile, 0);

    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(20, 20);
    // Without a tree there is nothing to edit, so the dialog ends as cancelled before a row is
    // built.
    if (!m_pTree->m_hWnd && !m_pTree->Create(WS_VISIBLE | WS_CHILD | WS_BORDER, rc, this, 0, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // Tree and map are emptied together. Deleting the items alone would leave m_rows with pointers
    // to freed rows.
    m_pTree->DeleteAllItems();
    m_rows.clear();
    m_surfaces.clear();

    BuildDisplay();
    BuildInterface();
    BuildPoints();
    BuildMapLabels();
    BuildDefaultUnits();
    BuildMeasuring();
    BuildGnssRaw();
    BuildStaking();
    BuildStationing();
    BuildGeneral();

    // Picks the category to scroll to for a page of its own. Other pages give 0, which skips the
    // lookup and leaves the tree at its start.
    const UINT pageCategory = m_nPage == PageStaking      ? CAT_STAKING
                              : m_nPage == PageStationing ? CAT_STATIONING
                              : m_nPage == PageMapLabels  ? CAT_LABELS
                                                          : 0;
    if (COptionTreeItem* category = pageCategory ? GetRow(pageCategory) : nullptr)
        m_pTree->EnsureVisible(category);
    m_pTree->UpdateTree();
    m_pTree->SetFocus();
    m_bInitialisedLayout = 1;
    m_bLayoutDirty = 1;
    // FALSE tells the dialog manager that the focus has been set here. With TRUE it would move the
    // focus to its own default control.
    return FALSE;
}

void CSettingsDlg::OnPaint()
{
    CPaintDC dc(this);
    // Layout runs at the first paint after OnInitDialog raised the flags, and both are cleared at
    // the end. Later paints only validate the window through the paint context.
    if (!m_bInitialisedLayout && !m_bLayoutDirty)
        return;
    CRect rc;
    GetClientRect(&rc);
    LayoutFrame(rc);
    if (m_pTree->m_hWnd) {
        CKestrovaApp* app = App();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        // Leaves a margin of 1 on the left, right and top and of 2 at the bottom, each scaled. At
        // a scale of 2 the tree starts 2 pixels in and is 4 narrower and 6 lower than the client
        // area.
        const int x1 = dpi ? dpi->ScaleX(1) : 1, y1 = dpi ? dpi->ScaleY(1) : 1;
        const int w2 = dpi ? dpi->ScaleX(2) : 2, h3 = dpi ? dpi->ScaleY(3) : 3;
        m_pTree->MoveWindow(rc.left + x1, rc.top + y1, rc.Width() - w2, rc.Height() - h3, TRUE);
    }
    m_bInitialisedLayout = 0;
    m_bLayoutDirty = 0;
}

COptionTreeItem* CSettingsDlg::BuildDisplay()
{
    // Returning before the category is made is what keeps these settings safe from other pages:
    // ReadDisplay looks for the category and stops when it is absent. The other builders and their
    // readers work as the same kind of pair.
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    COptionTreeItem* cat = AddCategory(CAT_DISPLAY);
    // The values after the colons in this and the following rows are shown when there is no
    // application to ask. They are not written anywhere, since reading back needs the application
    // too.
    AddList(cat, ROW_MAP_COLOUR, {{28881, 2}, {28882, 1}}, app ? app->m_mapColour : 2);
    // The angle is held as a floating value but the list compares whole numbers. Adding 0.5 before
    // the cut turns 179.9999 into 180, where a plain cast would give 179 and match neither choice.
    AddList(cat, ROW_ORIENTED, {{28884, 0}, {28885, 180}},
            app ? static_cast<int>(app->GetCoordinatesOriented() + 0.5) : 0);
    CString res;
    res.Format(L"%d", app ? app->m_viewRes : 10);
    AddEdit(cat, ROW_VIEW_RES, res, OT_EDIT_NUMERICAL);
    AddList(cat, ROW_LARGE_FONT, {{28888, 0}, {28889, 1}}, app ? app->m_largeFont : 0);
    AddCheck(cat, ROW_SCALE_BAR, app ? app->m_scaleBar : 1);
    AddCheck(cat, ROW_POSITION_PICK, app ? app->m_positionPick : 0);
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildInterface()
{
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    COptionTreeItem* cat = AddCategory(CAT_INTERFACE);
    AddList(cat, ROW_EXTENDED_EDIT, {{28897, 1}, {28898, 2}, {28899, 3}}, app ? app->m_extendedEditEnable : 3);
    AddCheck(cat, ROW_MENU_SHORTCUTS, app ? app->GetMenuApp()->GetMenuShortcuts() : 0);
    AddList(cat, ROW_INST_CONTROLS, {{28902, 1}, {28903, 0}}, app ? app->m_instControls : 1);
    AddCheck(cat, ROW_MAP_TOOLBAR, app ? app->m_mapToolbar : 0);
    // The two selection flags belong to the map view, not to the application, so ReadInterface
    // writes them back only while a view exists.
    NDCView* view = app ? app->GetNDCView() : nullptr;
    AddCheck(cat, ROW_MARKERS, view ? view->GetMarkersSelectable() : 1);
    AddCheck(cat, ROW_LINES, view ? view->GetLinesSelectable() : 1);
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildPoints()
{
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    COptionTreeItem* cat = AddCategory(CAT_POINTS);
    AddList(cat, ROW_COORD_ORDER, {{28966, 1}, {28967, 2}, {28968, 3}}, util ? util->GetCoordinateOrder() : 1);
    AddCheck(cat, ROW_ALPHA_IDS, app ? app->m_alphaNumericIds : 1);
    CString text;
    text.Format(L"%d", app ? app->m_pointIdMin : 1);
    AddEdit(cat, ROW_ID_MIN, text, OT_EDIT_NUMERICAL);
    text.Format(L"%d", app ? app->m_pointIdMax : 999999);
    AddEdit(cat, ROW_ID_MAX, text, OT_EDIT_NUMERICAL);
    AddCheck(cat, ROW_PREFIX_CODE, app ? app->m_prefixCode : 0);
    AddCheck(cat, ROW_PROMPT_DESC, app ? app->m_promptNewDesc : 1);
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    AddCheck(cat, ROW_TIME_STAMP, raw ? raw->GetTimeStamp() : 0);
    // Must follow the rows above, because it finds the check box and both limits through m_rows.
    // Called earlier it would find nothing to lock.
    UpdatePointRangeState();
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildMapLabels()
{
    // Built for the full dialog and for the label page alone, so ReadMapLabels has work to do in
    // both cases.
    if (m_nPage != PageAll && m_nPage != PageMapLabels)
        return nullptr;
    CKestrovaApp* app = App();
    COptionTreeItem* cat = AddCategory(CAT_LABELS);
    AddCheck(cat, ROW_LABEL_ID, app ? app->m_labelId : 1);
    AddCheck(cat, ROW_LABEL_DESC, app ? app->m_labelDesc : 0);
    AddCheck(cat, ROW_LABEL_ELEV, app ? app->m_labelElev : 0);
    AddCheck(cat, ROW_LABEL_LOD, app ? app->m_labelLOD : 1);
    CString size;
    size.Format(L"%d", app ? app->m_hudFontSize : 7);
    AddEdit(cat, ROW_HUD_FONT, size, OT_EDIT_NUMERICAL);
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildMeasuring()
{
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    COptionTreeItem* cat = AddCategory(CAT_MEASURING);
    AddList(cat, ROW_MEASURE_MODE, {{28912, 2}, {28913, 1}}, setup ? setup->GetDefaultMeasureMode() : 2);
    AddCheck(cat, ROW_QUICK_MEASURE, setup ? setup->m_quickMeasureMode : 0);
    AddCheck(cat, ROW_RECIPROCATE, setup ? setup->m_traverseReciprocate : 0);
    // This row is stored by ReadGeneral, not by ReadMeasuring. That works because both categories
    // are built under the same page condition.
    AddCheck(cat, ROW_LAST_SETUP, setup ? setup->m_showUseLastSetup : 1);
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildGnssRaw()
{
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    G2* g2 = app ? app->GetG2() : nullptr;
    COptionTreeItem* cat = AddCategory(CAT_GNSS);
    // The first row belongs to the raw file and the other four to another object. Either owner can
    // be absent on its own, so each has its own fallback here and its own test in ReadGnssRaw.
    AddCheck(cat, ROW_EP_RECORD, raw ? raw->GetEPRecord() : 1);
    AddCheck(cat, ROW_POZ_TAGGING, g2 ? g2->m_bOnPOZTagging : 0);
    AddCheck(cat, ROW_RAW_LOGGING, g2 ? g2->m_bPromptRawLogging : 1);
    AddCheck(cat, ROW_SKIP_MODEM, g2 ? g2->m_bSkipModemSetting : 1);
    AddCheck(cat, ROW_REF_SETUP, g2 ? g2->m_bShowGPSRefSetup : 1);
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildStationing()
{
    if (m_nPage != PageAll && m_nPage != PageStationing)
        return nullptr;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    COptionTreeItem* cat = AddCategory(CAT_STATIONING);
    // The choices are listed as 1, 0, 2. The stored number is the data of the entry, not its
    // position in the list, so reordering the entries does no harm but changing the numbers would.
    AddList(cat, ROW_STATION_FORMAT, {{28954, 1}, {28955, 0}, {28956, 2}}, util ? util->GetStationFormat() : 1);
    AddCheck(cat, ROW_TANGENTIAL, app ? app->GetStkManager()->m_forceTangential : 0);
    AddCheck(cat, ROW_DYNAMIC_HORZ, app ? app->GetStkManager()->m_dynamicHorizontal : 0);
    return cat;
}

COptionTreeItem* CSettingsDlg::BuildGeneral()
{
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    COptionTreeItem* cat = AddCategory(CAT_GENERAL);
    // An empty path stands for the built-in language. For a library only the file name is shown,
    // while the member keeps the full path that is stored on OK.
    AddText(cat, ROW_LANGUAGE,
            m_strLanguageFile.IsEmpty() ? Text(IDS_LANGUAGE_BUILT_IN) : FileNameOf(m_strLanguageFile));
    AddCheck(cat, ROW_TOOL_TIPS, app ? app->m_showToolTips : 1);
    AddCheck(cat, ROW_TRACE_LOG, app ? app->m_traceLog : 0);
    return cat;
}

// ---- reacting to the rows

void CSettingsDlg::UpdatePointRangeState()
{
    // The limits apply to numeric names only as far as this dialog goes: a ticked box makes both
    // read-only, an empty one opens them again. It runs while building and after each change of
    // the box.
    COptionTreeItemCheckBox* alpha = Check(ROW_ALPHA_IDS);
    const BOOL readOnly = alpha && alpha->GetCheck() ? TRUE : FALSE;
    for (UINT label : {ROW_ID_MIN, ROW_ID_MAX})
        if (COptionTreeItem* row = GetRow(label))
            row->ReadOnly(readOnly);
}

void CSettingsDlg::OnItemChanged(NMHDR* pNotifyStruct, LRESULT* plResult)
{
    if (plResult)
        *plResult = 0;
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNotifyStruct);
    COptionTreeItem* item = nm ? nm->otiItem : nullptr;
    // This test also protects the comparisons below. GetRow gives null for rows not on the page,
    // so a null item would match the first such row.
    if (!item)
        return;
    if (item == GetRow(ROW_ALPHA_IDS)) {
        UpdatePointRangeState();
        m_pTree->Invalidate(FALSE);
    } else if (item == GetRow(ROW_REF_MODE_TS) || item == GetRow(ROW_REF_MODE_GS)) {
        UpdateReferenceRowsState();
        m_pTree->Invalidate(FALSE);
    } else if (item == GetRow(ROW_LENGTH_FAMILY) || item == GetRow(ROW_LENGTH_UNIT)) {
        auto* list = static_cast<COptionTreeItemComboBox*>(item);
        // The family list and the unit list both feed the same member. A list without a choice
        // leaves the last unit in place, and the lists are filled again either way.
        if (list->GetCurSel() >= 0)
            m_nLengthUnit = static_cast<int>(list->GetSelectedData());
        FillUnitLists();
    } else if (item == GetRow(ROW_ANGLE_FAMILY) || item == GetRow(ROW_ANGLE_UNIT)) {
        auto* list = static_cast<COptionTreeItemComboBox*>(item);
        if (list->GetCurSel() >= 0)
            m_nAngleUnit = static_cast<int>(list->GetSelectedData());
        FillUnitLists();
    }
}

void CSettingsDlg::OnItemClicked(NMHDR* pNotifyStruct, LRESULT* plResult)
{
    if (plResult)
        *plResult = 0;
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNotifyStruct);
    // The item is tested for null before the comparison, because on a page without the language
    // row GetRow gives null as well and the two would be equal.
    if (nm && nm->otiItem && nm->otiItem == GetRow(ROW_LANGUAGE))
        ChooseLanguage();
}

void CSettingsDlg::ChooseLanguage()
{
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(Text(IDS_LANGUAGE_TITLE));
    menu.AddItem(IDS_LANGUAGE_BUILT_IN, 0, 0);
    menu.AddItem(IDS_LANGUAGE_LIBRARY, 0, 0);
    if (menu.ShowMenu(0) != 8)
        return;
    auto* row = dynamic_cast<COptionTreeItemStatic*>(GetRow(ROW_LANGUAGE));
    // The indexes follow the order of the AddItem calls above: 0 is the built-in language, 1 the
    // library. Adding an entry in front would shift both tests.
    if (menu.GetSelectedIndex() == 0) {
        // Only the dialog's copy changes here. ReadGeneral compares it with the application's
        // value on OK, so Cancel drops the choice.
        m_strLanguageFile.Empty();
        if (row)
            row->SetStaticText(Text(IDS_LANGUAGE_BUILT_IN));
        return;
    }
    if (menu.GetSelectedIndex() != 1)
        return;
    CFileBrowse browse;
    browse.SetTitle(Text(IDS_LANGUAGE_BROWSE));
    browse.SetFlags(258);
    CKestrovaApp* app = App();
    browse.SetFolder(app ? app->GetProgramPath() : CString());
    // The second text pairs a description with its pattern, separated by bars, and two bars close
    // the list.
    browse.SetFilter(L"res*.dll", L"Language Resource(res*.dll)|res*.dll||");
    if (browse.DoModal() != 1)
        return;
    m_strLanguageFile = browse.GetPathName();
    if (row)
        row->SetStaticText(FileNameOf(m_strLanguageFile));
}

// ---- OK and Cancel

COptionTreeItem* CSettingsDlg::FindInvalidRow(CString& message) const
{
    // Rows that are not on the page are null and skipped, so one check serves all pages. The first
    // bad row ends the search, and null means that everything can be stored.
    COptionTreeItemEdit* min = Edit(ROW_ID_MIN);
    COptionTreeItemEdit* max = Edit(ROW_ID_MAX);
    if (min && max) {
        int lo = 0, hi = 0;
        // The minimum has to be strictly smaller: 1 and 999999 pass, 500 and 500 are refused. The
        // fault is reported on the minimum row even when the maximum is the one that cannot be
        // read.
        const bool ok = min->GetEditInt(lo) && max->GetEditInt(hi) && lo < hi;
        if (!ok) {
            message = Text(IDS_BAD_RANGE);
            return min;
        }
    }
    // The test is written as not greater than 0 so that a NaN is refused too, since every
    // comparison with it is false. Infinity would pass that test and is caught by the check for a
    // finite number.
    if (COptionTreeItemEdit* scale = Edit(ROW_SCALE)) {
        double factor = 0.0;
        // A factor of 0 would divide every distance of a new project by zero.
        if (!scale->GetEditDouble(factor) || !(factor > 0.0) || !CSurveyUtility::IsFiniteNumber(factor)) {
            message = Text(IDS_BAD_SCALE);
            return scale;
        }
    }
    // The distance is evaluated only to see whether it can be read, and the value is dropped. When
    // no reason comes back, the row's label serves as the message, so the box is never empty
    // because of that.
    for (UINT label : {ROW_TOLERANCE, ROW_COMPASS}) {
        if (COptionTreeItemEdit* row = Edit(label)) {
            double value = 0.0;
            CString error;
            if (!EvalDistance(row->GetText(), value, error)) {
                message = error.IsEmpty() ? row->GetLabelText() : error;
                return row;
            }
        }
    }
    for (UINT label : {ROW_CUT_SLOPE, ROW_FILL_SLOPE, ROW_VIEW_RES, ROW_HUD_FONT}) {
        if (COptionTreeItemEdit* row = Edit(label)) {
            // The box names the row and says what is wrong with its text.
            double value = 0.0;
            // The rules ask for a text that is present and positive, so an empty entry is refused
            // along with zero and negative numbers. The message is put together as label, colon
            // and reason.
            kv::entry::NumberRules rules;
            rules.required = true;
            rules.positive = true;
            CString why;
            if (!kv::entry::ReadNumberText(row->GetText(), &value, rules, &why)) {
                message = row->GetLabelText() + L": " + why;
                return row;
            }
        }
    }
    return nullptr;
}

void CSettingsDlg::OnOK()
{
    CString message;
    // The check covers all rows before the first one is stored. The dialog stays open on a
    // refusal, with the bad row scrolled into view.
    if (COptionTreeItem* bad = FindInvalidRow(message)) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowMessage(message, CString(), nullptr, 594, 628);
        m_pTree->EnsureVisible(bad);
        m_pTree->SetFocus();
        return;
    }
    // Each reader returns 1 when a change needs the restart notice. The results are joined with |=
    // so that every reader runs; a chain with || would stop at the first 1 and leave the later
    // categories unsaved.
    int notice = 0;
    notice |= ReadDisplay();
    notice |= ReadInterface();
    notice |= ReadGeneral();
    notice |= ReadMeasuring();
    notice |= ReadGnssRaw();
    notice |= ReadPoints();
    notice |= ReadStaking();
    notice |= ReadStationing();
    notice |= ReadMapLabels();
    notice |= ReadDefaultUnits();

    CKestrovaApp* app = App();
    if (app) {
        // Saving has to wait until all readers have run, otherwise the settings of the later
        // categories would be left out of what is saved.
        app->SaveSettings();
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(0);
    }
    // One notice covers all changes that need it, however many there were, and it is shown while
    // the dialog is still open.
    if (notice) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(Text(IDS_NOTICE_RESTART), CString(), nullptr, 594, 628);
    }
    Close(1);
}

void CSettingsDlg::OnCancel() { Close(0); }

// The common end for OK and Cancel, so the main window is told in both cases. The base class
// closes the dialog first.
void CSettingsDlg::Close(int accepted)
{
    if (accepted)
        CXGDialog::OnOK();
    else
        CXGDialog::OnCancel();
    // The message is posted, not sent: it waits in the queue and is handled after this method has
    // returned, instead of running in the middle of closing.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
    // Only the staking page refreshes the stake bar, which is told whether the dialog was accepted
    // or cancelled.
    if (m_nPage == PageStaking) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (CStakeBar* bar = frame ? frame->GetStakeBar() : nullptr)
            bar->RefreshTarget(accepted);
    }
}

int CSettingsDlg::ReadDisplay()
{
    CKestrovaApp* app = App();
    // A missing category means the page was not built, so nothing is stored and no notice is asked
    // for. The other readers begin with the same test.
    if (!app || !GetRow(CAT_DISPLAY))
        return 0;
    int notice = StoreList(List(ROW_MAP_COLOUR), app->m_mapColour);
    if (COptionTreeItemComboBox* row = List(ROW_ORIENTED); row && row->GetCurSel() >= 0) {
        const double angle = static_cast<double>(row->GetSelectedData());
        // The setter is called only on a difference. A stored 179.9999 is shown as 180 by
        // BuildDisplay, so it counts as different here and becomes exactly 180.
        if (angle != app->GetCoordinatesOriented())
            app->SetCoordinatesOriented(angle);
    }
    if (COptionTreeItemEdit* row = Edit(ROW_VIEW_RES)) {
        int res = 0;
        if (row->GetEditInt(res) && res > 0) {
            // The limit is applied before the comparison. With 96 in use, an entry of 200 is cut
            // to 96 and asks for no notice, while with 10 in use it stores 96 and does.
            res = std::min(res, 96);  // as the settings file reader takes it
            notice |= res != app->m_viewRes ? 1 : 0;
            app->m_viewRes = res;
        }
    }
    // A new font size is shown at once by rebuilding the two tool bars, so unlike the map colour
    // it does not add to the notice. Without a change the bars are left alone.
    if (StoreList(List(ROW_LARGE_FONT), app->m_largeFont)) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr) {
            bar->CreateButtons();
            bar->Invalidate();
        }
        if (CTopoToolbar1* topo = frame ? frame->GetTopoToolbar1() : nullptr)
            topo->RelayoutNow();
    }
    StoreCheck(Check(ROW_POSITION_PICK), app->m_positionPick);
    // The view is updated only when the flag really changed. OnOK updates it again with another
    // argument after all readers have run.
    if (StoreCheck(Check(ROW_SCALE_BAR), app->m_scaleBar)) {
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(1);
    }
    return notice;
}

int CSettingsDlg::ReadInterface()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_INTERFACE))
        return 0;
    // None of the changes in this category asks for the notice, so the results of the store calls
    // are dropped and the method returns 0.
    StoreList(List(ROW_EXTENDED_EDIT), app->m_extendedEditEnable);
    if (COptionTreeItemCheckBox* row = Check(ROW_MENU_SHORTCUTS))
        app->GetMenuApp()->SetMenuShortcuts(row->GetCheck() ? 1 : 0);
    StoreList(List(ROW_INST_CONTROLS), app->m_instControls);
    StoreCheck(Check(ROW_MAP_TOOLBAR), app->m_mapToolbar);
    if (NDCView* view = app->GetNDCView()) {
        if (COptionTreeItemCheckBox* row = Check(ROW_MARKERS))
            view->SetMarkersSelectable(row->GetCheck() ? 1 : 0);
        if (COptionTreeItemCheckBox* row = Check(ROW_LINES))
            view->SetLinesSelectable(row->GetCheck() ? 1 : 0);
    }
    return 0;
}

int CSettingsDlg::ReadGeneral()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_GENERAL))
        return 0;
    int notice = 0;
    CString current;
    app->GetLanguageFile(current, 0);
    // Compared with the application's present value, not with what the user clicked: choosing a
    // library and then going back to the former language stores nothing and brings no notice.
    if (current != m_strLanguageFile) {
        app->SetLanguageFile(m_strLanguageFile);
        notice = 1;
    }
    StoreCheck(Check(ROW_TOOL_TIPS), app->m_showToolTips);
    StoreCheck(Check(ROW_TRACE_LOG), app->m_traceLog);
    // The row stands under the measuring category on screen but is stored here. Without a setup
    // manager it is passed over.
    if (CSetupManager* setup = app->GetSetupManager())
        StoreCheck(Check(ROW_LAST_SETUP), setup->m_showUseLastSetup);
    return notice;
}

int CSettingsDlg::ReadMeasuring()
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!setup || !GetRow(CAT_MEASURING))
        return 0;
    // A list without a choice is skipped, so the default mode is never set from an empty
    // selection.
    if (COptionTreeItemComboBox* row = List(ROW_MEASURE_MODE); row && row->GetCurSel() >= 0)
        setup->SetDefaultMeasureMode(static_cast<int>(row->GetSelectedData()));
    StoreCheck(Check(ROW_QUICK_MEASURE), setup->m_quickMeasureMode);
    StoreCheck(Check(ROW_RECIPROCATE), setup->m_traverseReciprocate);
    return 0;
}

int CSettingsDlg::ReadGnssRaw()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_GNSS))
        return 0;
    // The raw file and the object below are tested separately, so the rows of one are still stored
    // when the other is absent.
    if (CTDSRaw* raw = app->GetRawFile())
        if (COptionTreeItemCheckBox* row = Check(ROW_EP_RECORD))
            raw->SetEPRecord(row->GetCheck() ? 1 : 0);
    if (G2* g2 = app->GetG2()) {
        StoreCheck(Check(ROW_POZ_TAGGING), g2->m_bOnPOZTagging);
        StoreCheck(Check(ROW_RAW_LOGGING), g2->m_bPromptRawLogging);
        StoreCheck(Check(ROW_SKIP_MODEM), g2->m_bSkipModemSetting);
        StoreCheck(Check(ROW_REF_SETUP), g2->m_bShowGPSRefSetup);
    }
    return 0;
}

int CSettingsDlg::ReadPoints()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_POINTS))
        return 0;
    int notice = 0;
    if (CSurveyUtility* util = app->GetSurveyUtility()) {
        // Starts from the order in use, so a list without a choice writes the same value back.
        // With order 1 in use and 2 chosen, the local value becomes 2 and the notice is asked for.
        int order = util->GetCoordinateOrder();
        notice |= StoreList(List(ROW_COORD_ORDER), order);
        util->SetCoordinateOrder(order);
    }
    StoreCheck(Check(ROW_ALPHA_IDS), app->m_alphaNumericIds);
    // FindInvalidRow let only a range with the minimum below the maximum by.
    int lo = 0, hi = 0;
    // Both limits are stored together or not at all, so a new minimum can never end up beside an
    // old maximum.
    if (Edit(ROW_ID_MIN) && Edit(ROW_ID_MAX) && Edit(ROW_ID_MIN)->GetEditInt(lo) && Edit(ROW_ID_MAX)->GetEditInt(hi) &&
        lo < hi) {
        app->m_pointIdMin = lo;
        app->m_pointIdMax = hi;
    }
    StoreCheck(Check(ROW_PREFIX_CODE), app->m_prefixCode);
    StoreCheck(Check(ROW_PROMPT_DESC), app->m_promptNewDesc);
    if (CTDSRaw* raw = app->GetRawFile())
        if (COptionTreeItemCheckBox* row = Check(ROW_TIME_STAMP))
            raw->SetTimeStamp(row->GetCheck() ? 1 : 0);
    return notice;
}

int CSettingsDlg::ReadStationing()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_STATIONING))
        return 0;
    if (CSurveyUtility* util = app->GetSurveyUtility()) {
        // Works like the coordinate order in ReadPoints, except that the result of StoreList is
        // dropped: a new station format needs no restart notice.
        int format = util->GetStationFormat();
        StoreList(List(ROW_STATION_FORMAT), format);
        util->SetStationFormat(format);
    }
    StoreCheck(Check(ROW_TANGENTIAL), app->GetStkManager()->m_forceTangential);
    StoreCheck(Check(ROW_DYNAMIC_HORZ), app->GetStkManager()->m_dynamicHorizontal);
    return 0;
}

int CSettingsDlg::ReadMapLabels()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_LABELS))
        return 0;
    // The four flags only change in the application here; the map shows them through the view
    // update that OnOK makes after all readers.
    StoreCheck(Check(ROW_LABEL_ID), app->m_labelId);
    StoreCheck(Check(ROW_LABEL_DESC), app->m_labelDesc);
    StoreCheck(Check(ROW_LABEL_ELEV), app->m_labelElev);
    StoreCheck(Check(ROW_LABEL_LOD), app->m_labelLOD);
    if (COptionTreeItemEdit* row = Edit(ROW_HUD_FONT)) {
        // The size goes through the setter, not straight into the member. A text that gives no
        // whole number above 0 leaves the present size in use.
        int size = 0;
        if (row->GetEditInt(size) && size > 0)
            app->SetHudFontSize(size);
    }
    return 0;
}
