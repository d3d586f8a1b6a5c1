#include "app/tsui/DlgManualShot.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 21483;
constexpr UINT kKeypadMode = 256;
constexpr double kUnset = -99999999.0;

// One remembered entry for the whole program run.
struct LastEntry {
    double hz = 0.0, zenith = 0.0, slope = 0.0;
};
LastEntry& Last()
{
    static LastEntry last;
    return last;
}

CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgManualShot, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgManualShot, CXGDialog)
ON_EN_KILLFOCUS(CDlgManualShot::IDC_HZ, OnKillFocusHz)
ON_EN_KILLFOCUS(CDlgManualShot::IDC_ZENITH, OnKillFocusZenith)
ON_EN_KILLFOCUS(CDlgManualShot::IDC_SLOPE, OnKillFocusSlope)
END_MESSAGE_MAP()

CDlgManualShot::CDlgManualShot(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CDlgManualShot::~CDlgManualShot() = default;

int CDlgManualShot::SetLastValues(double hz, double zenith, double slope)
{
    if (hz == kUnset || zenith == kUnset || slope == kUnset)
        return 0;
    Last() = {hz, zenith, slope};
    return 1;
}

void CDlgManualShot::GetLastValues(double* hz, double* zenith, double* slope)
{
    if (hz)
        *hz = Last().hz;
    if (zenith)
        *zenith = Last().zenith;
    if (slope)
        *slope = Last().slope;
}

void CDlgManualShot::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HZ, m_editHz);
    DDX_Control(pDX, IDC_ZENITH, m_editZenith);
    DDX_Control(pDX, IDC_SLOPE, m_editSlope);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_HZ, m_strHz);
    DDV_MaxChars(pDX, m_strHz, kMaxText);
    kv::entry::DDX_Entry(pDX, IDC_ZENITH, m_strZenith);
    DDV_MaxChars(pDX, m_strZenith, kMaxText);
    kv::entry::DDX_Entry(pDX, IDC_SLOPE, m_strSlope);
    DDV_MaxChars(pDX, m_strSlope, kMaxText);
}

BOOL CDlgManualShot::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"measurement_mode_manual_entry.htm");
    CXGDialog::OnInitDialog();
    m_hz = Last().hz;
    m_zenith = Last().zenith;
    m_slope = m_entryMode == 2 ? kUnset : Last().slope;
    if (m_zenith == kUnset || std::fabs(m_zenith) < 0.000001)
        m_zenith = 90.0;
    m_editSlope.EnableWindow(m_entryMode == 1);
    for (CEditEx* edit : {&m_editHz, &m_editZenith, &m_editSlope})
        edit->SetMode(kKeypadMode);
    RefreshTexts();
    m_editHz.SetFocus();
    m_editHz.SetSel(0, -1);
    return FALSE;
}

void CDlgManualShot::RefreshTexts()
{
    if (CSurveyUtility* utility = Utility()) {
        utility->FormatAngle(m_strHz, m_hz, 0, 0, 0, -1);
        utility->FormatAngle(m_strZenith, m_zenith, 0, 0, 0, -1);
        if (m_entryMode == 1)
            utility->FormatDistance(m_strSlope, m_slope, CSurveyUtility::DistanceOptions());
        else
            m_strSlope.Empty();
    }
    UpdateData(FALSE);
}

void CDlgManualShot::ReadFields() { UpdateData(TRUE); }

bool CDlgManualShot::ReadField(int id)
{
    CSurveyUtility* utility = Utility();
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    if (!utility || !field)
        return true;
    // What does not read is refused in its field: an observation is never
    // stored with a value the surveyor did not give.
    if (id == IDC_SLOPE)
        return m_entryMode != 1 || kv::entry::ReadDistance(*utility, field, GetTitle(), &m_slope);
    return kv::entry::ReadDirection(*utility, field, GetTitle(), id == IDC_HZ ? &m_hz : &m_zenith, 0, 1);
}

void CDlgManualShot::OnKillFocusHz()
{
    ReadFields();
    ReadField(IDC_HZ);
    RefreshTexts();
}

void CDlgManualShot::OnKillFocusZenith()
{
    ReadFields();
    ReadField(IDC_ZENITH);
    RefreshTexts();
}

void CDlgManualShot::OnKillFocusSlope()
{
    ReadFields();
    ReadField(IDC_SLOPE);
    RefreshTexts();
}

void CDlgManualShot::OnOK()
{
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    if (!kv::entry::ReadPendingEntries(this, {IDC_HZ, IDC_ZENITH, IDC_SLOPE}, [this](int id) { return ReadField(id); }))
        return;
    // The values are those taken as each field was left.
    Last() = {m_hz, m_zenith, m_slope};
    CXGDialog::OnOK();
}
