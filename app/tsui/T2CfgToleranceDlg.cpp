/*
 * Shows three limits read from the driver and writes each one back on its own when its field loses
 * focus, so there is no common save step. Both angle fields go through TakeSeconds, told apart by
 * control id and limit kind, while the distance uses the tsui helpers for its text and its
 * reading.
 */
#include "app/tsui/T2CfgToleranceDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {
// The same kind number serves GetLimitValue and SetLimitValue, which ties a field to one limit in
// both directions.
constexpr int kLimitHz = 4, kLimitV = 5, kLimitDistance = 6;
}

IMPLEMENT_DYNAMIC(CT2CfgToleranceDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2CfgToleranceDlg, CXGDialog)
ON_EN_KILLFOCUS(CT2CfgToleranceDlg::IDC_HZ, OnKillFocusHorzAngle)
ON_EN_KILLFOCUS(CT2CfgToleranceDlg::IDC_V, OnKillFocusVertAngle)
ON_EN_KILLFOCUS(CT2CfgToleranceDlg::IDC_DISTANCE, OnKillFocusDistance)
END_MESSAGE_MAP()

CT2CfgToleranceDlg::CT2CfgToleranceDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

void CT2CfgToleranceDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HZ, m_editHz);
    DDX_Control(pDX, IDC_V, m_editV);
    DDX_Control(pDX, IDC_DISTANCE, m_editDistance);
    kv::entry::DDX_Entry(pDX, IDC_HZ, m_strHz);
    kv::entry::DDX_Entry(pDX, IDC_V, m_strV);
    kv::entry::DDX_Entry(pDX, IDC_DISTANCE, m_strDistance);
}

BOOL CT2CfgToleranceDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25626)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"measurement_tolerance.htm");
    CXGDialog::OnInitDialog();
    // A driver given through SetDriver before the dialog opens takes precedence. If there is still
    // none, the fields stay empty and nothing is stored.
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    for (CEditEx* edit : {&m_editHz, &m_editV, &m_editDistance})
        edit->Init(256, this);
    if (m_pT2) {
        // Rounded to a tenth for display: 7.46 appears as 7.5.
        m_strHz.Format(L"%.1f", m_pT2->GetLimitValue(kLimitHz));
        m_strV.Format(L"%.1f", m_pT2->GetLimitValue(kLimitV));
        m_strDistance = tsui::DistanceText(m_pT2->GetLimitValue(kLimitDistance));
    }
    // The strings were filled after the base class initialised, so this exchange brings them into
    // the fields.
    UpdateData(FALSE);
    return TRUE;
}

void CT2CfgToleranceDlg::TakeSeconds(int id, int kind)
{
    UpdateData(TRUE);
    // Seconds of arc, read whole: "7,5" is no 7" and "5x" no 5"; a limit
    // that does not read is refused in its field and the one before stays.
    double seconds = 0.0;
    kv::entry::NumberRules rules;
    // Without exponents, "1e2" is refused, not taken as 100.
    rules.form.exponent = false;
    rules.required = true;
    if (m_pT2 && kv::entry::ReadNumber(GetDlgItem(id), CString(CLoadStr(25626)), &seconds, rules))
        m_pT2->SetLimitValue(seconds, kind);
}

void CT2CfgToleranceDlg::OnKillFocusHorzAngle() { TakeSeconds(IDC_HZ, kLimitHz); }

void CT2CfgToleranceDlg::OnKillFocusVertAngle() { TakeSeconds(IDC_V, kLimitV); }

void CT2CfgToleranceDlg::OnKillFocusDistance()
{
    UpdateData(TRUE);
    // A distance that does not read is refused in its field; the limit stays.
    double value = 0.0;
    // With no driver the test stops before the field is read, so no refusal appears.
    if (m_pT2 && tsui::ReadDistanceField(*this, IDC_DISTANCE, &value))
        m_pT2->SetLimitValue(value, kLimitDistance);
}
