/*
 * Lets the surveyor pick a coordinate system and a geoid model and puts the choice into the
 * running application. Init copies the candidates and the present choice into members, the
 * handlers change those members, and Refresh brings controls, key and geoid back in line. After OK
 * a caller can read the choice with GetSelection or have ApplySelection store it, which also
 * deletes removed systems, writes the project's records and restarts the conversion. The stored
 * default and the display orientation reach the application while the dialog is still open.
 */
#include "app/coordsys/GeoSelectDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsDetailsDlg.h"
#include "app/coordsys/GeocsListDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

enum : int {
    IDC_GEOID = 1278,
    IDC_SYSTEM = 2787,
    IDC_DESCRIPTION = 1346,
    IDC_EXTRA = 2624,
    IDC_DETAILS = 1151,
    IDC_EDIT_LIST = 1163,
};

constexpr UINT kTitle = 27222;
constexpr UINT kSetDefault = 27223;
constexpr UINT kDefaultStored = 27228;
constexpr UINT kNoSystemTitle = 15480;
constexpr UINT kNoSystem = 15481;
constexpr UINT kTurnDisplay = 27224;
constexpr UINT kNormalDisplay = 27225;
constexpr UINT kUnitsDiffer = 37120;
constexpr UINT kNewProjectUnitsDiffer = 37121;
// The two entries of the geoid list that mean "no geoid model".
constexpr UINT kNoGeoid[] = {19029, 27030};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// A fixed-width text field of a dictionary record, which need not end in a
// zero byte.
template <size_t N>
CString RecordText(const char (&field)[N])
{
    return CString(field, static_cast<int>(strnlen(field, N)));
}

// The system's descriptive texts and its dictionary group; empty when the
// dictionaries cannot set the key up.
void DescribeSystem(const CString& key, CString& description, CString& group)
{
    description.Empty();
    group.Empty();
    if (key.IsEmpty())
        return;
    CGeoCoordSys sys;
    sys.SetName(key);
    const cs_Csprm_* prm = sys.GetSystemParameters(key);
    if (!prm)
        return;
    description = sys.GetSummaryText();
    group = RecordText(prm->csdef.group);
}

// The transverse Mercator with reversed axes ("SOTM"): its grid reads
// upside down unless the display is turned by 180 degrees.
bool IsSouthOriented(const CString& key)
{
    if (key.IsEmpty())
        return false;
    CGeoCoordSys sys;
    const cs_Csprm_* prm = sys.GetSystemParameters(key);
    return prm && RecordText(prm->csdef.prj_knm).CompareNoCase(L"SOTM") == 0;
}

// The geoid model files of the mapping folder, pattern by pattern in their
// order, each pattern's files by name.
std::vector<CString> GeoidModels() { return GeoidModelFiles(CGeoCoordSys::DefaultFolder()); }

// The dictionaries' name of the unit a project length unit code counts
// in; empty for one they do not name.
const char* ProjectUnitName(int unit)
{
    const double metres = CSurveyUtility::LengthToMetres(unit);
    // Compares sizes, not codes. The tolerance has to be tight: the foot (0.3048 m) and the US
    // survey foot (about 0.3048006 m) differ by some 6e-7, and a loose one would confuse them.
    for (const char* name : {"METER", "FOOT", "USSFOOT"})
        if (std::fabs(CS_unitlu(cs_UTYP_LEN, name) - metres) <= 1e-12)
            return name;
    return "";
}

CString ComboText(const CComboBox& combo, int index)
{
    // A combo box without a selection reports -1, which comes out as an empty text.
    CString text;
    if (index >= 0)
        combo.GetLBText(index, text);
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGeoSelectDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeoSelectDlg, CXGDialog)
ON_CBN_SELCHANGE(IDC_SYSTEM, OnSystemChanged)
ON_CBN_SELCHANGE(IDC_GEOID, OnGeoidChanged)
ON_BN_CLICKED(IDC_EXTRA, OnSetDefault)
ON_BN_CLICKED(IDC_DETAILS, OnDetails)
ON_BN_CLICKED(IDC_EDIT_LIST, OnEditList)
END_MESSAGE_MAP()

CGeoSelectDlg::CGeoSelectDlg(CWnd* parent)
    : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
}

CGeoSelectDlg::~CGeoSelectDlg() = default;

void CGeoSelectDlg::Init(int mode, const CString& message, const std::vector<CString>* list, const CString& key,
                         const CString& geoid)
{
    // Mode 1 is the ordinary choice with a working Cancel. In mode 0 the message is shown first
    // and the Cancel button stores the default instead.
    m_mode = mode;
    m_message = message;
    m_offered.clear();
    // Null asks for the application's user list; a list that is given but empty is taken as it is.
    // The names are copied, so editing in the dialog leaves the source alone.
    if (!list) {
        if (CKestrovaApp* app = App())
            list = app->GetUserCoordSysList();
    }
    if (list)
        m_offered = *list;
    m_key = key;
    m_geoid = geoid;
}

int CGeoSelectDlg::GetSelection(std::vector<CString>* list, CString* key, CString* geoid) const
{
    // All three targets are required; if one is missing, none is written.
    if (!list || !key || !geoid)
        return 0;
    list->clear();
    for (const CString& k : m_offered)
        list->push_back(k);
    *key = m_key;
    *geoid = m_geoid;
    return 1;
}

int CGeoSelectDlg::ChooseForApplication(CWnd* parent)
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    CGeoSelectDlg dialog(parent);
    CString key;
    app->GetCoordSysName(key);
    dialog.Init(1, CString(), app->GetCoordSysList(), key, app->GetGeoidName());
    if (dialog.DoModal() != IDOK)
        return 0;
    dialog.ApplySelection();
    return 1;
}

void CGeoSelectDlg::ApplySelection()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    if (std::vector<CString>* list = app->GetUserCoordSysList()) {
        list->clear();
        for (const CString& k : m_offered)
            list->push_back(k);
    }
    for (const CString& key : m_removed) {
        // Errors are not shown: a system that cannot be deleted stays, and
        // the choice is applied all the same.
        CGeoCoordSys removed;
        removed.SetName(key);
        removed.DeleteFromDictionaries(nullptr);
    }
    app->SetCoordSysName(m_key);
    app->SetGeoidName(m_geoid);
    // These two records are how the project keeps its system: reading the
    // log back sets key and geoid again.
    if (CTDSRaw* raw = app->GetRawFile()) {
        // The dialog keeps just the key, so the group is looked up again. For a key that cannot be
        // set up it is empty, and the record is still written.
        CString description, group;
        DescribeSystem(m_key, description, group);
        raw->WriteCoordSystem(group, m_key);
        raw->WriteVerticalAdjustment(app->GetState(), m_geoid);
    }
    app->SaveSettings();
    // Comes after the deletions and before InitCoordSys, so that the conversion does not start
    // from a cached definition that no longer holds.
    CGeoCoordSys::ClearDefinitionCache();
    // The conversion service takes the new choice at once.
    if (G2* gnss = app->GetG2())
        gnss->GetGPSPosition()->InitCoordSys(0, 0);
    // Reads m_removed and the flag, so the two resets have to stay below it. They keep a second
    // call from deleting and backing up again.
    if (!m_removed.empty() || m_userSystemsChanged)
        app->BackupUserCoordSys();
    m_removed.clear();
    m_userSystemsChanged = 0;
}

void CGeoSelectDlg::OnDetails()
{
    if (m_key.IsEmpty())
        return;
    CGeoCoordSys system;
    system.SetName(m_key);
    CGeocsDetailsDlg details(this);
    details.Load(&system, 1);
    details.DoModal();
    // The result is this method's to free and is not used here; deleting a null pointer does
    // nothing.
    delete details.GetResult();
}

void CGeoSelectDlg::OnEditList()
{
    CGeocsListDlg editor(this);
    editor.Load(m_offered, m_key);
    if (editor.DoModal() != IDOK)
        return;
    if (editor.GetUserSystemsChanged())
        m_userSystemsChanged = 1;
    // Copied before GetResult overwrites m_offered, as it is what tells an added system from an
    // old one.
    const std::vector<CString> before = m_offered;
    editor.GetResult(m_offered, m_removed);
    // A system the surveyor just added is the one wanted.
    const CGeoCoordSys* current = editor.GetSystems().GetAt(editor.GetCurrent());
    // If the current system is not new, m_key stays, and Refresh empties it should that system
    // have been removed.
    if (current && std::none_of(before.begin(), before.end(),
                                [&](const CString& k) { return k.CompareNoCase(current->GetName()) == 0; }))
        m_key = current->GetName();
    Refresh();
}

void CGeoSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GEOID, m_geoidList);
    DDX_Control(pDX, IDC_SYSTEM, m_systemList);
    DDX_Text(pDX, IDC_DESCRIPTION, m_description);
}

BOOL CGeoSelectDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetHelpFile(L"Coordinate_System.htm");
    if (m_mode == 1) {
        SetButtonLayout(3);
        SetExtraButton(CLoadStr(kSetDefault), -1, -1);
    } else {
        // This mode has no plain Cancel: the button is relabelled here, and OnCancel acts to
        // match.
        SetButtonLayout(1);
        SetCancelButton(CLoadStr(kSetDefault), 0, -1);
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(m_message);
    }
    CXGDialog::OnInitDialog();
    m_btnDetails.SubclassDlgItem(IDC_DETAILS, this);
    m_btnDetails.Initialize(this, IDC_DETAILS, 0, CString(), 0, 32, 1);
    m_btnDetails.SetWindowText(L"Details");
    m_btnEditList.SubclassDlgItem(IDC_EDIT_LIST, this);
    m_btnEditList.Initialize(this, IDC_EDIT_LIST, 0, CString(), 0, 32, 1);
    m_btnEditList.SetWindowText(L"Edit List");
    // The defaults step in just when both are missing. If a key came without a geoid, the geoid
    // stays empty and Refresh picks the first entry of its list.
    if (m_key.IsEmpty() && m_geoid.IsEmpty()) {
        if (CKestrovaApp* app = App()) {
            m_key = app->GetDefaultCoordSysName();
            m_geoid = app->GetDatumVert();
        }
    }
    Refresh();
    return TRUE;
}

void CGeoSelectDlg::Refresh()
{
    // After Refresh m_key is either empty or spelled as in the list. A system that is no longer
    // offered is dropped here; nothing is then selected and Details is disabled.
    bool offered = false;
    for (const CString& k : m_offered)
        offered = offered || k.CompareNoCase(m_key) == 0;
    if (!offered)
        m_key.Empty();

    m_systemList.ResetContent();
    int selected = -1;
    for (const CString& k : m_offered) {
        const int index = m_systemList.AddString(k);
        if (selected < 0 && !m_key.IsEmpty() && k.CompareNoCase(m_key) == 0)
            selected = index;
    }
    m_systemList.SetCurSel(selected);
    m_key = ComboText(m_systemList, selected);
    if (m_btnDetails.GetSafeHwnd())
        m_btnDetails.EnableWindow(selected >= 0);
    CString group;
    DescribeSystem(m_key, m_description, group);

    // A line break left in a stored name would keep it from matching its entry below, and the
    // fallback would replace the model.
    m_geoid.Remove(L'\r');
    m_geoid.Remove(L'\n');
    m_geoidList.ResetContent();
    std::vector<CString> entries;
    // These go in ahead of the model files; the fallback to index 0 below counts on that.
    for (UINT id : kNoGeoid)
        entries.push_back(CString(CLoadStr(id)));
    for (const CString& model : GeoidModels())
        entries.push_back(model);
    int geoidIndex = -1;
    for (const CString& entry : entries) {
        const int index = m_geoidList.AddString(entry);
        if (geoidIndex < 0 && !m_geoid.IsEmpty() && entry.CompareNoCase(m_geoid) == 0)
            geoidIndex = index;
    }
    // A model that is not in the mapping folder cannot be used: the list
    // shows what will be used instead.
    if (m_geoid.IsEmpty() || geoidIndex < 0)
        geoidIndex = 0;
    // The file's own spelling, so that the model is found where letter
    // case counts.
    m_geoid = ComboText(m_geoidList, geoidIndex);
    m_geoidList.SetCurSel(geoidIndex);
    UpdateData(FALSE);
    // Asked last, when the lists and the description already show the system the question is
    // about.
    CheckOrientation();
}

void CGeoSelectDlg::CheckOrientation()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    // An SOTM system with the display at 0 leads to an offer to turn it to 180; any other system
    // with the display at 180 leads to an offer to go back to 0.
    const double wanted = IsSouthOriented(m_key) ? 180.0 : 0.0;
    if (app->GetCoordinatesOriented() == wanted)
        return;
    CPrompt prompt(GetAppTitle(), 4);
    // A refusal changes nothing, so the question returns with the next Refresh as long as the two
    // values differ.
    if (prompt.AskYesNo(CLoadStr(wanted == 180.0 ? kTurnDisplay : kNormalDisplay), 1) != 1)
        return;
    // Takes effect at once and stays, even if the dialog is then cancelled.
    app->SetCoordinatesOriented(wanted);
    app->SaveSettings();
}

void CGeoSelectDlg::OnSystemChanged()
{
    // Read before Refresh, which empties the list and rebuilds it around m_key.
    m_key = ComboText(m_systemList, m_systemList.GetCurSel());
    Refresh();
}

void CGeoSelectDlg::OnGeoidChanged() { m_geoid = ComboText(m_geoidList, m_geoidList.GetCurSel()); }

void CGeoSelectDlg::OnSetDefault()
{
    if (CKestrovaApp* app = App()) {
        app->SetDatumHorz(m_key);
        app->SetDatumVert(m_geoid);
        app->SaveSettings();
    }
    CPrompt prompt(GetAppTitle(), 4);
    prompt.ShowMessage(CLoadStr(kDefaultStored));
}

void CGeoSelectDlg::TellUnitDifference()
{
    CGeoCoordSys sys;
    const cs_Csprm_* prm = sys.GetSystemParameters(m_key);
    const CKestrovaApp* app = App();
    // Units set for a new project take precedence over those of the running application.
    const CSurveyUtility* units = m_projectUnits ? m_projectUnits : app ? app->GetSurveyUtility() : nullptr;
    // LL is a latitude and longitude system in degrees, so comparing its unit with a length would
    // say nothing.
    if (!prm || !units || RecordText(prm->csdef.prj_knm).CompareNoCase(L"LL") == 0)
        return;
    const std::string system(prm->csdef.unit, strnlen(prm->csdef.unit, sizeof prm->csdef.unit));
    const double metres = CS_unitlu(cs_UTYP_LEN, system.c_str());
    const int projectUnit = units->GetLengthUnit(0);
    // A unit without a positive length gives no notice. A system in metres (1.0) with a project in
    // feet (0.3048) differs by 0.6952 and is reported.
    if (metres <= 0.0 || std::fabs(metres - CSurveyUtility::LengthToMetres(projectUnit)) <= 1e-12)
        return;
    const CString systemUnit(nvmap::UnitDescription(system.c_str()));
    const CString projectUnitName(nvmap::UnitDescription(ProjectUnitName(projectUnit)));
    CString text;
    // This text takes the system's unit a second time, so the arguments must match the
    // placeholders of the string that is loaded.
    if (m_projectUnits)
        text.Format(CLoadStr(kNewProjectUnitsDiffer), m_key.GetString(), systemUnit.GetString(),
                    projectUnitName.GetString(), systemUnit.GetString());
    else
        text.Format(CLoadStr(kUnitsDiffer), m_key.GetString(), systemUnit.GetString(), projectUnitName.GetString());
    CPrompt prompt(GetAppTitle(), 4);
    prompt.ShowMessage(text);
}

void CGeoSelectDlg::OnOK()
{
    if (!m_key.IsEmpty()) {
        // The notice just informs: the dialog closes with OK whatever it said.
        TellUnitDifference();
        CXGDialog::OnOK();
        return;
    }
    CPrompt prompt(CLoadStr(kNoSystemTitle), 4);
    prompt.ShowMessage(CLoadStr(kNoSystem));
}

void CGeoSelectDlg::OnCancel()
{
    // The button carries the default's label in this mode, so it stores the default and the dialog
    // stays open.
    if (m_mode == 0) {
        OnSetDefault();
        return;
    }
    CXGDialog::OnCancel();
}
