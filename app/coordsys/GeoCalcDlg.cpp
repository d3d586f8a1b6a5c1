/*
 * Converts a point between two coordinate systems, each with its own geoid, and lets the user
 * choose that pair of systems. The calculator keeps the numbers in m_value1 and m_value2; the edit
 * fields hold only formatted text, which Refresh writes from the numbers and ReadField turns back
 * into numbers. A conversion button first reads the pending entries, then Convert hands metres and
 * degrees to the conversion service and stores the result in the target side's own units. The
 * choice of systems works on copies of the four names, which the calculator takes over only on OK.
 * After a change of names LoadSystems has to run before Refresh, because formatting and conversion
 * both depend on the flags and units it caches.
 */
#include "app/coordsys/GeoCalcDlg.h"

#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsDetailsDlg.h"
#include "app/coordsys/SystemPickLists.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 22364, IDS_SYSTEMS = 22365, IDS_TO_SECOND = 22366, IDS_TO_FIRST = 22367;
constexpr UINT IDS_SELECT_TITLE = 22368, IDS_LATITUDE = 22371, IDS_LONGITUDE = 22372;
constexpr UINT IDS_INFO_TIP = 22373, IDS_FACTORS = 15034;
constexpr UINT IDS_CLOSE = 26296;
constexpr int kInfoImage = 3052;
constexpr UINT kKeypadMode = 256;

// Null when the running application is not a CKestrovaApp, so callers test the result before using
// it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The GNSS manager's conversion service, which holds the calculator's geoids.
CGPSPosition* ConversionService()
{
    // A missing application or GNSS manager ends as a null service, so callers have a single
    // pointer to test.
    CKestrovaApp* app = App();
    G2* gnss = app ? app->GetG2() : nullptr;
    return gnss ? gnss->GetGPSPosition() : nullptr;
}

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

// An exact comparison: UNSET_VALUE is a marker that is assigned, never computed. A value must be
// tested before any arithmetic, since a scaled marker would pass for a real number.
bool IsSet(double v) { return v != UNSET_VALUE; }

// The unit's name as it is typed after a number.
CString UnitSuffix(int unit)
{
    // Only the two foot units are told apart; metre and any other code give "m".
    switch (unit) {
    case UNIT_FOOT: return L"ft";
    case UNIT_US_FOOT: return L"usft";
    default: return L"m";
    }
}

// The entry fields: first, second and height of each side.
constexpr int kFields[6] = {CGeoCalcDlg::IDC_FIRST1, CGeoCalcDlg::IDC_SECOND1, CGeoCalcDlg::IDC_HEIGHT1,
                            CGeoCalcDlg::IDC_FIRST2, CGeoCalcDlg::IDC_SECOND2, CGeoCalcDlg::IDC_HEIGHT2};


CComboBox* Combo(CWnd* dialog, int id) { return dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)); }

// Gives an empty string when the combo is missing or has no selection, so a caller that stores the
// result clears its name in that case.
CString SelectedText(CWnd* dialog, int id)
{
    CString text;
    CComboBox* combo = Combo(dialog, id);
    if (combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), text);
    return text;
}

// The number attached to the selected entry, or -1 when the combo is missing or nothing is
// selected.
int SelectedData(CWnd* dialog, int id)
{
    CComboBox* combo = Combo(dialog, id);
    if (!combo || combo->GetCurSel() < 0)
        return -1;
    return static_cast<int>(combo->GetItemData(combo->GetCurSel()));
}

}  // namespace

// --- The calculator ---

IMPLEMENT_DYNAMIC(CGeoCalcDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeoCalcDlg, CXGDialog)
ON_BN_CLICKED(CGeoCalcDlg::IDC_TO_SECOND, OnToSecond)
ON_BN_CLICKED(CGeoCalcDlg::IDC_TO_FIRST, OnToFirst)
ON_BN_CLICKED(CGeoCalcDlg::IDC_INFO1, OnInfo1)
ON_BN_CLICKED(CGeoCalcDlg::IDC_INFO2, OnInfo2)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeoCalcDlg::IDC_FIRST1, CGeoCalcDlg::IDC_FIRST1, OnKillFocusField)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeoCalcDlg::IDC_SECOND1, CGeoCalcDlg::IDC_SECOND1, OnKillFocusField)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeoCalcDlg::IDC_HEIGHT1, CGeoCalcDlg::IDC_HEIGHT1, OnKillFocusField)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeoCalcDlg::IDC_FIRST2, CGeoCalcDlg::IDC_FIRST2, OnKillFocusField)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeoCalcDlg::IDC_SECOND2, CGeoCalcDlg::IDC_SECOND2, OnKillFocusField)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeoCalcDlg::IDC_HEIGHT2, CGeoCalcDlg::IDC_HEIGHT2, OnKillFocusField)
END_MESSAGE_MAP()

CGeoCalcDlg::CGeoCalcDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CGeoCalcDlg::~CGeoCalcDlg() = default;

CGPSPosition* CGeoCalcDlg::Service() const { return ConversionService(); }

// Stores the numbers as given, without conversion: grid coordinates are expected in the side's own
// unit, geographic ones in degrees, the height in the job's unit. Any side other than 1 means the
// second.
void CGeoCalcDlg::SetValues(int side, double first, double second, double height)
{
    double* v = side == 1 ? m_value1 : m_value2;
    v[0] = first;
    v[1] = second;
    v[2] = height;
    Refresh();
}

// Null pointers are skipped, so a caller can ask for just the parts it needs. A part never entered
// comes back as UNSET_VALUE.
void CGeoCalcDlg::GetValues(int side, double* first, double* second, double* height) const
{
    const double* v = side == 1 ? m_value1 : m_value2;
    if (first)
        *first = v[0];
    if (second)
        *second = v[1];
    if (height)
        *height = v[2];
}

void CGeoCalcDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    for (int i = 0; i < 6; ++i) {
        // Indexes 0 to 2 belong to the first side and 3 to 5 to the second, so field 4 exchanges
        // m_text2[1]. The order has to stay that of kFields.
        DDX_Control(pDX, kFields[i], m_edit[i]);
        kv::entry::DDX_Entry(pDX, kFields[i], i < 3 ? m_text1[i] : m_text2[i - 3]);
    }
    // Control ids of the captions, in the same order as kFields, because Refresh fills m_label as
    // three captions for each side.
    const int labels[6] = {2791, 2792, 3004, 2793, 2795, 3005};
    for (int i = 0; i < 6; ++i)
        DDX_Text(pDX, labels[i], m_label[i]);
    DDX_Text(pDX, IDC_SYSTEM1, m_systemText1);
    DDX_Text(pDX, IDC_SYSTEM2, m_systemText2);
}

// Caches what the keys imply: whether a side is geographic and, if not, its linear unit. It also
// gives the service the geoid pair. Without a service both sides count as grid systems in metres.
void CGeoCalcDlg::LoadSystems()
{
    CGPSPosition* service = Service();
    m_geographic1 = service ? service->IsGeographicKey(m_system1) : 0;
    m_geographic2 = service ? service->IsGeographicKey(m_system2) : 0;
    // A geographic side gets the metre only to fill the member; Convert and Refresh do not use the
    // grid unit of such a side for its coordinates.
    m_gridUnit1 = service && !m_geographic1 ? service->GetLinearUnit(m_system1) : UNIT_METRE;
    m_gridUnit2 = service && !m_geographic2 ? service->GetLinearUnit(m_system2) : UNIT_METRE;
    if (service)
        service->SetCalculatorGeoids(m_geoid1, m_geoid2);
}

BOOL CGeoCalcDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(1);
    SetOkButton(CString(CLoadStr(IDS_SYSTEMS)));
    SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    SetHelpFile(L"coordinate_calculator.htm");
    CXGDialog::OnInitDialog();
    CGPSPosition* service = Service();
    // Without the service or its dictionary folder nothing can be converted, so the dialog ends
    // here, before the buttons are attached and before any geoid is loaded.
    if (!service || service->SetDictionaryFolder(GetAppTitle()) != 1) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // The button object has to be attached to its control before its text is set, as SetWindowText
    // needs a window handle.
    m_btnToSecond.SubclassDlgItem(IDC_TO_SECOND, this);
    m_btnToSecond.Initialize(this, IDC_TO_SECOND, 0, CString(), 0, 32, 1);
    m_btnToSecond.SetWindowText(CString(CLoadStr(IDS_TO_SECOND)));
    m_btnToFirst.SubclassDlgItem(IDC_TO_FIRST, this);
    m_btnToFirst.Initialize(this, IDC_TO_FIRST, 0, CString(), 0, 32, 1);
    m_btnToFirst.SetWindowText(CString(CLoadStr(IDS_TO_FIRST)));
    m_btnInfo1.SubclassDlgItem(IDC_INFO1, this);
    m_btnInfo1.Initialize(this, IDC_INFO1, kInfoImage, CString(CLoadStr(IDS_INFO_TIP)), 0, 16, 1);
    m_btnInfo2.SubclassDlgItem(IDC_INFO2, this);
    m_btnInfo2.Initialize(this, IDC_INFO2, kInfoImage, CString(CLoadStr(IDS_INFO_TIP)), 0, 16, 1);
    for (CEditEx& e : m_edit)
        e.Init(kKeypadMode, this);
    // The pair last chosen may have been chosen in another project: unless
    // it holds the open project's own system, the project's system is
    // proposed in its place and shown to be confirmed before anything is
    // converted (a pair of another country's systems, confirmed by habit,
    // converts the project's points to nonsense without a word).
    bool confirm = false;
    // The stored names are only copied into members here. They are written back by SelectSystems
    // after OK, so a proposed pair that is cancelled leaves the settings as they were.
    if (CKestrovaApp* app = App()) {
        m_system1 = app->GetGeoCalcHorz1();
        m_system2 = app->GetGeoCalcHorz2();
        m_geoid1 = app->GetGeoCalcVert1();
        m_geoid2 = app->GetGeoCalcVert2();
        CString project;
        app->GetCoordSysName(project);
        // Never chosen (no geoid either): WGS84 latitude and longitude
        // beside the project's own system, not a system of no one's choice.
        if (m_geoid1.IsEmpty() && m_geoid2.IsEmpty()) {
            m_system1 = L"LL84";
            if (!project.IsEmpty())
                m_system2 = project;
        }
        // Case is ignored in the comparison. With LL84 and A stored and project B open, neither
        // name matches: LL84 stays first, B replaces A, and the pair is put up for confirmation.
        // With B on either side nothing is asked on this account.
        confirm = !project.IsEmpty() && m_system1.CompareNoCase(project) != 0 &&
                  m_system2.CompareNoCase(project) != 0;
        if (confirm) {
            // Latitude and longitude stay on the first side when they were
            // there; the second side is the project's system with its geoid.
            if (m_system1.IsEmpty() || !service->IsGeographicKey(m_system1))
                m_system1 = L"LL84";
            m_system2 = project;
            if (!app->GetGeoidName().IsEmpty())
                m_geoid2 = app->GetGeoidName();
        }
    }
    // The flags and the geoids must be in place before the first Refresh, and before the choice of
    // systems can open over the calculator.
    LoadSystems();
    Refresh();
    // The choice opens only when the pair needs confirming or a name is missing, since && skips
    // SelectSystems otherwise. A first use always gets here, its geoids being empty. Cancelling
    // the choice closes the calculator too, because it would have no usable pair.
    if ((confirm || m_system1.IsEmpty() || m_system2.IsEmpty() || m_geoid1.IsEmpty() || m_geoid2.IsEmpty()) &&
        SelectSystems() != 1) {
        // LoadSystems has already given the service the geoids, and this exit does not pass
        // through OnCancel, so they are released here.
        if (service)
            service->ReleaseCalculatorGeoids();
        EndDialog(IDCANCEL);
        return FALSE;
    }
    return TRUE;
}

// Rebuilds texts, captions and system names from the stored numbers, never the other way round.
// Typed text that ReadField has not yet taken over is therefore replaced, apart from a refused
// entry.
void CGeoCalcDlg::Refresh()
{
    CSurveyUtility* u = Utility();
    for (int side = 1; side <= 2; ++side) {
        const double* v = side == 1 ? m_value1 : m_value2;
        CString* text = side == 1 ? m_text1 : m_text2;
        CString* label = side == 1 ? m_label : m_label + 3;
        // Emptied first, so that without the survey utility the fields are blank rather than
        // showing the previous point.
        for (int i = 0; i < 3; ++i) {
            text[i].Empty();
            label[i].Empty();
        }
        if (!u)
            continue;
        if (side == 1 ? m_geographic1 : m_geographic2) {
            // Always hemisphere, degrees, minutes and seconds: a geographic
            // position is read against published values in that form.
            u->FormatAngle(text[0], v[0], 0, UNIT_DEG_DECIMAL, UNIT_LATITUDE, -1);
            u->FormatAngle(text[1], v[1], 0, UNIT_DEG_DECIMAL, UNIT_LONGITUDE, -1);
            u->FormatDistance(text[2], v[2], CSurveyUtility::DistanceOptions());
            label[0] = CLoadStr(IDS_LATITUDE);
            label[1] = CLoadStr(IDS_LONGITUDE);
            u->GetUnitName(label[2], 2, 1, 0, -1);
        } else {
            // A system's coordinates in its own unit, named beside them: a
            // published value in US survey feet is typed and read as such
            // in a metre job.
            const int unit = GridUnit(side);
            // FormatCoordField takes a field number and no value, so the utility has to be given
            // this side's numbers first, and again for the other side.
            u->SetCoordValues(v[0], v[1], v[2]);
            for (int field = 0; field < 3; ++field) {
                // The first two fields use the system's unit; the height passes 0, which stands
                // for the job's unit. A US survey foot system in a metre job thus shows its
                // coordinates in usft and its height in metres.
                u->FormatCoordField(text[field], field, field < 2 ? unit : 0, field < 2 ? unit : 0, -1);
                u->GetUnitName(label[field], field, 1, 0, -1);
                if (field < 2)
                    label[field] += L" (" + UnitSuffix(unit) + L")";
            }
        }
    }
    // Remembers the text as written, so that ReadField can tell an untouched field from an edited
    // one.
    for (int i = 0; i < 6; ++i)
        m_written[i] = i < 3 ? m_text1[i] : m_text2[i - 3];
    // The geoid follows the system in brackets, as in "LL84  (NAME)"; without a geoid the system
    // stands alone.
    m_systemText1 = m_system1 + (m_geoid1.IsEmpty() ? CString() : L"  (" + m_geoid1 + L")");
    m_systemText2 = m_system2 + (m_geoid2.IsEmpty() ? CString() : L"  (" + m_geoid2 + L")");
    // SetValues may be called before the dialog has a window. The members are then filled all the
    // same, and only the transfer to the controls is left out.
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        for (CEditEx& e : m_edit)
            e.Init(kKeypadMode, this);
    }
}

// Takes one edited field over into the stored numbers. False means just one thing, a refused
// entry; an unknown id, a missing control or an unchanged text returns true because nothing stands
// in the way of a conversion.
bool CGeoCalcDlg::ReadField(int id)
{
    CSurveyUtility* u = Utility();
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    int index = 0;
    while (index < 6 && kFields[index] != id)
        ++index;
    if (!u || !field || index == 6)
        return true;
    CString text;
    field->GetWindowText(text);
    // The text shows a rounded form of the number. Reading it back unedited would replace a
    // converted coordinate by its rounded value, and converting to and fro would drift.
    if (text == m_written[index])
        return true;
    // For example, index 4 is the second side (4 is not below 3) and part 1 (4 % 3), its second
    // coordinate.
    const int side = index < 3 ? 1 : 2, i = index % 3;
    const bool geographic = side == 1 ? m_geographic1 : m_geographic2;
    double* v = side == 1 ? m_value1 : m_value2;
    text.Trim();
    // A field that has been emptied stores UNSET_VALUE, which later keeps Convert from running if
    // it is a coordinate, or marks the height as not given.
    double value = UNSET_VALUE;
    if (!text.IsEmpty()) {
        // Only the two coordinates of a geographic system are angles; its height is read as a
        // distance like that of a grid system.
        if (geographic && i < 2) {
            CString error;
            value = u->EvalDirectionInput(text, i == 0 ? UNIT_LATITUDE : UNIT_LONGITUDE, UNIT_DEG_DECIMAL, 0, &error,
                                          0, 0, 1);
            // Returning here leaves the stored number at its last accepted value.
            if (!error.IsEmpty()) {
                kv::entry::Refuse(field, GetTitle(), error);
                return false;
            }
        } else if (const int unit = i < 2 ? GridUnit(side) : 0;
                   !kv::entry::ReadDistance(*u, field, GetTitle(), &value, unit, unit)) {
            return false;
        }
    }
    // The coordinates go in as copies, so that setting the height cannot alter v[0] or v[1].
    if (i == 2) {
        double n = v[0], e = v[1];
        u->SetCoordField3(value, nullptr, &n, &e, &v[2]);
    } else if (geographic) {
        v[i] = value;
    } else if (i == 0) {
        // The utility receives both coordinates and decides which one the entry belongs to.
        // Storing to v[i] directly would bypass the field order that FormatCoordField uses for
        // display.
        u->SetCoordField1(value, nullptr, &v[0], &v[1]);
    } else {
        u->SetCoordField2(value, nullptr, &v[0], &v[1]);
    }
    return true;
}

bool CGeoCalcDlg::ReadEntries()
{
    // The entry still being typed (a conversion tapped from the field) is
    // read as leaving the field reads it; one refused and still there stops
    // the conversion.
    return kv::entry::ReadPendingEntries(this, kFields, [this](int id) { return ReadField(id); });
}

// The result of ReadField is not needed: after a refusal Refresh formats the old number and
// m_written takes that text. The refused text still in the field differs from it, so the next read
// examines it again.
void CGeoCalcDlg::OnKillFocusField(UINT id)
{
    UpdateData(TRUE);
    ReadField(static_cast<int>(id));
    Refresh();
}

// The service works in metres and degrees; the calculator holds grid values
// in each system's unit and heights in the job's (unit 0).
namespace {
// Unit 0 means the job's length unit, so 100 in a job set to feet gives 30.48. An unset value
// passes through untouched and can still be recognised afterwards.
double ToMetres(double v, int unit = 0)
{
    CSurveyUtility* u = Utility();
    return u && IsSet(v) ? u->ConvertLength(v, unit ? unit : u->GetLengthUnit(0), UNIT_METRE) : v;
}
double FromMetres(double v, int unit = 0)
{
    CSurveyUtility* u = Utility();
    return u && IsSet(v) ? u->ConvertLength(v, UNIT_METRE, unit) : v;
}
}  // namespace

// Direction 1 converts the first side to the second, any other value the reverse. Returns 0 when
// there was nothing to convert or no service, otherwise the result of Transform, of which the
// callers report 4.
int CGeoCalcDlg::Convert(int direction)
{
    const double* source = direction == 1 ? m_value1 : m_value2;
    // Both source coordinates are required; the height is not.
    if (!IsSet(source[0]) || !IsSet(source[1]))
        return 0;
    CGPSPosition* service = Service();
    if (!service)
        return 0;
    // Metre copies for the service. The source side's own numbers are never written back, so
    // repeated conversions do not wear them down.
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = m_value1[i];
        b[i] = m_value2[i];
    }
    if (!m_geographic1) {
        a[0] = ToMetres(a[0], m_gridUnit1);
        a[1] = ToMetres(a[1], m_gridUnit1);
    }
    if (!m_geographic2) {
        b[0] = ToMetres(b[0], m_gridUnit2);
        b[1] = ToMetres(b[1], m_gridUnit2);
    }
    // Heights are lengths on geographic sides too, so they are converted outside the two tests
    // above.
    a[2] = ToMetres(a[2]);
    b[2] = ToMetres(b[2]);
    // An unset source height converts as 0 and stays unset on the other side.
    double* sourceHeight = direction == 1 ? &a[2] : &b[2];
    // Noted before the 0 is put in, because afterwards a missing height could not be told from a
    // real height of 0.
    const bool heightSet = IsSet(*sourceHeight);
    if (!heightSet)
        *sourceHeight = 0.0;
    const int result =
        service->Transform(m_system1, &a[0], &a[1], &a[2], m_system2, &b[0], &b[1], &b[2], direction);
    double* target = direction == 1 ? m_value2 : m_value1;
    const double* converted = direction == 1 ? b : a;
    const bool targetGeographic = direction == 1 ? m_geographic2 : m_geographic1;
    const int targetUnit = direction == 1 ? m_gridUnit2 : m_gridUnit1;
    // Degrees are stored as they come. Grid metres go back to the target's unit: 30.48 m becomes
    // 100 for a system in feet.
    target[0] = targetGeographic ? converted[0] : FromMetres(converted[0], targetUnit);
    target[1] = targetGeographic ? converted[1] : FromMetres(converted[1], targetUnit);
    target[2] = heightSet ? FromMetres(converted[2]) : UNSET_VALUE;
    Refresh();
    return result;
}

void CGeoCalcDlg::OnToSecond()
{
    if (!ReadEntries())
        return;
    UpdateData(TRUE);
    // Service() needs no test here, since Convert returns 0 when there is no service and 4 can
    // only come from Transform.
    if (Convert(1) == 4) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(Service()->GetErrorText());
    }
}

void CGeoCalcDlg::OnToFirst()
{
    if (!ReadEntries())
        return;
    UpdateData(TRUE);
    if (Convert(0) == 4) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(Service()->GetErrorText());
    }
}

// The system's description, extended by scale factor and convergence when the side holds a point
// and the service can work out both.
CString CGeoCalcDlg::InformationText(int side)
{
    const CString key = side == 1 ? m_system1 : m_system2;
    const double* v = side == 1 ? m_value1 : m_value2;
    CGeoCoordSys system;
    system.SetName(key);
    CString text = system.GetDescriptionText();
    CGPSPosition* service = Service();
    double convergence = 0.0, factor = 0.0;
    const bool geographic = side == 1 ? m_geographic1 : m_geographic2;
    const int unit = GridUnit(side);
    // The service expects metres for grid coordinates; degrees go in unchanged.
    const double n = geographic ? v[0] : ToMetres(v[0], unit), e = geographic ? v[1] : ToMetres(v[1], unit);
    // The tests run from left to right, so the service is not asked about an unset point. If
    // either calculation fails, the plain description is returned instead of a half-filled text.
    if (service && IsSet(v[0]) && IsSet(v[1]) && service->GetConvergence(key, n, e, &convergence) == 1 &&
        service->GetScaleFactor(key, n, e, &factor) == 1) {
        CString angle;
        if (CSurveyUtility* u = Utility())
            u->FormatAngle(angle, convergence, 0, UNIT_DEG_DECIMAL, 0, -1);
        CString formatted;
        // The order of the arguments, description, factor, angle, must match the placeholders of
        // the string resource, in translations too. The factor is passed as a double.
        formatted.Format(CLoadStr(IDS_FACTORS), static_cast<const wchar_t*>(text), factor,
                         static_cast<const wchar_t*>(angle));
        text = formatted;
    }
    return text;
}

// With a point entered it shows text with the values at that point; without one it opens the
// details of the system's definition.
void CGeoCalcDlg::ShowInformation(int side)
{
    UpdateData(TRUE);
    const double* v = side == 1 ? m_value1 : m_value2;
    if (!IsSet(v[0]) || !IsSet(v[1])) {
        // No point: the system's definition, read only.
        CGeoCoordSys system;
        system.SetName(side == 1 ? m_system1 : m_system2);
        CGeocsDetailsDlg details(this);
        details.Load(&system, 1);
        details.DoModal();
        return;
    }
    CTextDlg viewer(this);
    viewer.ShowText(GetAppTitle(), InformationText(side), 0);
}

void CGeoCalcDlg::OnInfo1() { ShowInformation(1); }
void CGeoCalcDlg::OnInfo2() { ShowInformation(2); }

// Returns 1 after OK and 0 after Cancel, when names, numbers and settings all stay as they were.
int CGeoCalcDlg::SelectSystems()
{
    CGeoCalcSelectDlg select(this);
    select.SetNames(m_system1, m_geoid1, m_system2, m_geoid2);
    if (select.DoModal() != IDOK)
        return 0;
    // The names are taken over and saved before the calculator is updated, so the next opening
    // starts from this pair.
    select.GetNames(m_system1, m_geoid1, m_system2, m_geoid2);
    if (CKestrovaApp* app = App()) {
        app->SetGeoCalcHorz1(m_system1);
        app->SetGeoCalcHorz2(m_system2);
        app->SetGeoCalcVert1(m_geoid1);
        app->SetGeoCalcVert2(m_geoid2);
        app->SaveSettings();
    }
    LoadSystems();
    // The numbers belong to the former systems and would be misread in the new ones, so both sides
    // are cleared. This happens even when the same pair is confirmed again.
    for (int i = 0; i < 3; ++i)
        m_value1[i] = m_value2[i] = UNSET_VALUE;
    Refresh();
    return 1;
}

// OK opens the choice of systems; the calculator stays.
void CGeoCalcDlg::OnOK() { SelectSystems(); }

// The geoids were given to the service by LoadSystems and are released as the calculator closes.
// OnOK does not close it, so no release is needed there.
void CGeoCalcDlg::OnCancel()
{
    if (CGPSPosition* service = Service())
        service->ReleaseCalculatorGeoids();
    CXGDialog::OnCancel();
}

// --- The choice of systems ---

IMPLEMENT_DYNAMIC(CGeoCalcSelectDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeoCalcSelectDlg, CXGDialog)
ON_CBN_SELCHANGE(CGeoCalcSelectDlg::IDC_GROUP1, OnGroup1)
ON_CBN_SELCHANGE(CGeoCalcSelectDlg::IDC_GROUP2, OnGroup2)
ON_CBN_SELCHANGE(CGeoCalcSelectDlg::IDC_SYSTEMS1, OnSystem1)
ON_CBN_SELCHANGE(CGeoCalcSelectDlg::IDC_SYSTEMS2, OnSystem2)
ON_CBN_SELCHANGE(CGeoCalcSelectDlg::IDC_GEOIDS1, OnGeoid1)
ON_CBN_SELCHANGE(CGeoCalcSelectDlg::IDC_GEOIDS2, OnGeoid2)
ON_EN_CHANGE(CGeoCalcSelectDlg::IDC_FIND1, OnFind1)
ON_EN_CHANGE(CGeoCalcSelectDlg::IDC_FIND2, OnFind2)
END_MESSAGE_MAP()

CGeoCalcSelectDlg::CGeoCalcSelectDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CGeoCalcSelectDlg::~CGeoCalcSelectDlg() = default;

// To be called before DoModal, because OnInitDialog builds the lists around these names.
void CGeoCalcSelectDlg::SetNames(const CString& system1, const CString& geoid1, const CString& system2,
                                 const CString& geoid2)
{
    m_system1 = system1;
    m_geoid1 = geoid1;
    m_system2 = system2;
    m_geoid2 = geoid2;
}

// Reads members, not controls, so it still works after DoModal has returned and the window is
// gone. The handlers keep the members in step with the lists.
void CGeoCalcSelectDlg::GetNames(CString& system1, CString& geoid1, CString& system2, CString& geoid2) const
{
    system1 = m_system1;
    geoid1 = m_geoid1;
    system2 = m_system2;
    geoid2 = m_geoid2;
}

void CGeoCalcSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIND1, m_find[0]);
    DDX_Control(pDX, IDC_FIND2, m_find[1]);
}

BOOL CGeoCalcSelectDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_SELECT_TITLE)));
    SetButtonLayout(1);
    SetHelpFile(L"Coordinate_Calculator.htm");
    CXGDialog::OnInitDialog();
    for (CEditEx& find : m_find) {
        find.Init(kKeypadMode, this);
        find.SetOnChange(1);
    }
    CGPSPosition* service = ConversionService();
    // Without the service the dialog still opens, with its lists unfilled and the names as they
    // were given.
    if (!service)
        return TRUE;
    // The pointers lead to the members themselves, so the loop below can store the selected geoid
    // for either side.
    const struct {
        int side, group, geoids;
        CString* system;
        CString* geoid;
    } sides[2] = {{1, IDC_GROUP1, IDC_GEOIDS1, &m_system1, &m_geoid1}, {2, IDC_GROUP2, IDC_GEOIDS2, &m_system2, &m_geoid2}};
    for (const auto& s : sides) {
        FillGroups(s.side);
        // With no system there is no group to go by, so the first is selected to give FillSystems
        // something to list.
        if (s.system->IsEmpty())
            CComboPickList(GetDlgItem(s.group)).SetCurSel(0);
        CComboPickList geoids(GetDlgItem(s.geoids));
        service->FillGeoidList(geoids, *s.geoid, 0);
        // A missing geoid is replaced by the first in the list. The name is then read back from
        // the selection, so the member always agrees with what is shown, and is empty if nothing
        // is selected.
        if (s.geoid->IsEmpty())
            geoids.SetCurSel(0);
        *s.geoid = SelectedText(this, s.geoids);
    }
    // Must follow the loop, as FillSystems takes its group from the selection made there.
    FillSystems(1);
    FillSystems(2);
    return TRUE;
}

// Lists the systems of the selected group, then derives the key from the selected entry's number.
// The key may therefore change when the group does, and the description is renewed to match.
void CGeoCalcSelectDlg::FillSystems(int side)
{
    CGPSPosition* service = ConversionService();
    if (!service)
        return;
    const int group = SelectedData(this, side == 1 ? IDC_GROUP1 : IDC_GROUP2);
    const int listId = side == 1 ? IDC_SYSTEMS1 : IDC_SYSTEMS2;
    CString& key = side == 1 ? m_system1 : m_system2;
    CComboPickList systems(GetDlgItem(listId));
    service->FillSystemList(systems, group, key, nullptr);
    service->GetGroupSystem(group, SelectedData(this, listId), key, nullptr);
    Describe(side);
}

// An empty key clears the description, so the text of an earlier system does not linger.
void CGeoCalcSelectDlg::Describe(int side)
{
    const CString key = side == 1 ? m_system1 : m_system2;
    CString text;
    if (!key.IsEmpty()) {
        CGeoCoordSys system;
        system.SetName(key);
        text = system.GetDescriptionText();
    }
    SetDlgItemText(side == 1 ? IDC_DESCRIPTION1 : IDC_DESCRIPTION2, text);
}

void CGeoCalcSelectDlg::OnGroup1()
{
    // A group chosen lists the group: the find field is emptied.
    ++m_settingFind;
    // Setting the text raises EN_CHANGE at once, which leads to FindSystems. The counter stands at
    // 1 during the call, so FindSystems returns immediately; otherwise it would refill the lists
    // before FillSystems uses the group just chosen.
    m_find[0].SetWindowText(CString());
    --m_settingFind;
    FillSystems(1);
}

void CGeoCalcSelectDlg::OnGroup2()
{
    // The counter is shared by both sides, and it must be back at 0 before the user types again,
    // or searching would stay off.
    ++m_settingFind;
    m_find[1].SetWindowText(CString());
    --m_settingFind;
    FillSystems(2);
}

// Works out the group from the side's current system and fills the group list with it, so the key
// must be up to date before the call.
void CGeoCalcSelectDlg::FillGroups(int side)
{
    CGPSPosition* service = ConversionService();
    if (!service)
        return;
    CString& group = side == 1 ? m_group1 : m_group2;
    service->GetKeyGroup(side == 1 ? m_system1 : m_system2, &group, 0);
    CComboPickList groups(GetDlgItem(side == 1 ? IDC_GROUP1 : IDC_GROUP2));
    service->FillGroupList(groups, group, 0);
}

void CGeoCalcSelectDlg::FindSystems(int side)
{
    if (m_settingFind)
        return;
    CGPSPosition* service = ConversionService();
    if (!service)
        return;
    CString text;
    m_find[side - 1].GetWindowText(text);
    CString& key = side == 1 ? m_system1 : m_system2;
    const int systemsId = side == 1 ? IDC_SYSTEMS1 : IDC_SYSTEMS2;
    // A negative result means the search has not supplied the list. The group of the current key
    // and that group's systems are then shown again, with the key still unchanged.
    if (ListFoundSystems(*service, GetDlgItem(side == 1 ? IDC_GROUP1 : IDC_GROUP2), GetDlgItem(systemsId), text, key,
                         nullptr, 0) < 0) {
        FillGroups(side);
        FillSystems(side);
        return;
    }
    // The key follows the entry selected among those found. If none is selected it becomes empty,
    // and Describe clears the description.
    key = SelectedText(this, systemsId);
    Describe(side);
}

void CGeoCalcSelectDlg::OnFind1() { FindSystems(1); }
void CGeoCalcSelectDlg::OnFind2() { FindSystems(2); }

void CGeoCalcSelectDlg::OnSystem1()
{
    // The entry's text serves as the key here, not its number as in FillSystems: found systems can
    // come from several groups, and the number is looked up within one group.
    m_system1 = SelectedText(this, IDC_SYSTEMS1);
    Describe(1);
    // A system chosen among those found shows its own group.
    if (CGPSPosition* service = ConversionService())
        ShowSystemGroup(*service, GetDlgItem(IDC_GROUP1), m_system1);
}

void CGeoCalcSelectDlg::OnSystem2()
{
    m_system2 = SelectedText(this, IDC_SYSTEMS2);
    Describe(2);
    if (CGPSPosition* service = ConversionService())
        ShowSystemGroup(*service, GetDlgItem(IDC_GROUP2), m_system2);
}

// Only the name is noted; the service gets the geoid from LoadSystems once the choice is
// confirmed.
void CGeoCalcSelectDlg::OnGeoid1() { m_geoid1 = SelectedText(this, IDC_GEOIDS1); }
void CGeoCalcSelectDlg::OnGeoid2() { m_geoid2 = SelectedText(this, IDC_GEOIDS2); }
