#include "app/tsui/DlgManualShot.h"

#include <cmath>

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
    DDX_Text(pDX, IDC_HZ, m_strHz);
    DDV_MaxChars(pDX, m_strHz, kMaxText);
    DDX_Text(pDX, IDC_ZENITH, m_strZenith);
    DDV_MaxChars(pDX, m_strZenith, kMaxText);
    DDX_Text(pDX, IDC_SLOPE, m_strSlope);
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

void CDlgManualShot::OnKillFocusHz()
{
    ReadFields();
    if (CSurveyUtility* utility = Utility())
        m_hz = utility->EvalDirectionInput(m_strHz, 0, 0, 1, nullptr, 1, 1, 1);
    RefreshTexts();
}

void CDlgManualShot::OnKillFocusZenith()
{
    ReadFields();
    if (CSurveyUtility* utility = Utility())
        m_zenith = utility->EvalDirectionInput(m_strZenith, 0, 0, 1, nullptr, 1, 1, 1);
    RefreshTexts();
}

void CDlgManualShot::OnKillFocusSlope()
{
    ReadFields();
    if (CSurveyUtility* utility = Utility(); utility && m_entryMode == 1)
        m_slope = utility->EvalDistanceInput(m_strSlope, 0, 0, 1, nullptr, 1, 1);
    RefreshTexts();
}

void CDlgManualShot::OnOK()
{
    // The values are those taken as each field was left.
    Last() = {m_hz, m_zenith, m_slope};
    CXGDialog::OnOK();
}
