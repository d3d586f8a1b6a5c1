/*
 * Shows and changes the distance meter settings held by the instrument driver: guide light,
 * time-out and limits. A handler reads the controls, passes an accepted value to the driver at
 * once and calls FillControls, which reads the settings back, so the dialog shows what the driver
 * took rather than what was typed. Changes therefore do not wait for the dialog to be closed with
 * OK.
 */
#include "app/tsui/T2CfgEDMDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT kStdDevModel = 0x80001;
}

IMPLEMENT_DYNAMIC(CT2CfgEDMDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2CfgEDMDlg, CXGDialog)
ON_CBN_SELCHANGE(CT2CfgEDMDlg::IDC_GUIDE, OnGuideChanged)
ON_BN_CLICKED(CT2CfgEDMDlg::IDC_DEFAULT_TIMEOUT, OnDefaultClicked)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_TIMEOUT, OnKillFocusTimeout)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_MIN, OnKillFocusMin)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_MAX, OnKillFocusMax)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_STDDEV, OnKillFocusStdDev)
ON_EN_KILLFOCUS(1673, OnKillFocusOther)
ON_EN_KILLFOCUS(1675, OnKillFocusOther)
ON_EN_KILLFOCUS(1680, OnKillFocusOther)
END_MESSAGE_MAP()

CT2CfgEDMDlg::CT2CfgEDMDlg(CWnd* pParent) : CXGDialog(OrientedTemplate(IDD, IDD_ALT), pParent) {}

void CT2CfgEDMDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GUIDE, m_comboGuide);
    DDX_Control(pDX, IDC_TIMEOUT, m_editTimeout);
    DDX_Control(pDX, IDC_MIN, m_editMin);
    DDX_Control(pDX, IDC_MAX, m_editMax);
    DDX_Control(pDX, IDC_STDDEV, m_editStdDev);
    kv::entry::DDX_Entry(pDX, IDC_TIMEOUT, m_strTimeout);
    DDX_Check(pDX, IDC_DEFAULT_TIMEOUT, m_nDefault);
    kv::entry::DDX_Entry(pDX, IDC_MIN, m_strMin);
    kv::entry::DDX_Entry(pDX, IDC_MAX, m_strMax);
    kv::entry::DDX_Entry(pDX, IDC_STDDEV, m_strStdDev);
}

BOOL CT2CfgEDMDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25471)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"edm_settings.htm");
    CXGDialog::OnInitDialog();
    for (CEditEx* edit : {&m_editMin, &m_editMax, &m_editStdDev, &m_editTimeout})
        edit->Init(256, this);
    // A driver assigned before the dialog opens is kept; otherwise the application's own is used.
    // FillControls and the handlers cope with there being none.
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    FillControls();
    return TRUE;
}

void CT2CfgEDMDlg::FillControls()
{
    if (!m_pT2)
        return;
    const bool guide = m_pT2->HasGuideLight() != 0;
    GetDlgItem(IDC_GUIDE_LABEL)->ShowWindow(guide ? SW_SHOW : SW_HIDE);
    m_comboGuide.ShowWindow(guide ? SW_SHOW : SW_HIDE);
    if (guide) {
        m_comboGuide.ResetContent();
        // Offered levels are found by setting them on the driver, which changes its current level.
        // The level must be read before the loop so that it can be put back afterwards.
        const int remembered = m_pT2->GetGuideLightLevel();
        const UINT names[] = {25473, 25474, 25475};
        // The level travels as item data because rows and levels can differ: if 2 is refused, rows
        // 0 and 1 carry levels 1 and 3, and SelectData still finds level 3.
        for (int level = 1; level <= 3; ++level)
            if (m_pT2->SetGuideLightLevel(level))
                m_comboGuide.AddItem(CString(CLoadStr(names[level - 1])), static_cast<UINT>(level));
        // A level the model lacks is not taken back: the last offered one stays.
        m_pT2->SetGuideLightLevel(remembered);
        m_comboGuide.SelectData(m_pT2->GetGuideLightLevel());
    }
    const int timeout = m_pT2->GetEdmTimeOut();
    // A negative time-out stands for the model's own value. That value is shown in a disabled
    // field with the box ticked, while a stored number is shown as editable.
    if (timeout < 0) {
        m_editTimeout.EnableWindow(FALSE);
        m_strTimeout.Format(L"%d", m_pT2->GetModelEdmTimeOut());
        m_nDefault = 1;
    } else {
        m_editTimeout.EnableWindow(TRUE);
        m_strTimeout.Format(L"%d", timeout);
        m_nDefault = 0;
    }
    m_strMin = tsui::DistanceText(m_pT2->GetLimitValue(1));
    m_strMax = tsui::DistanceText(m_pT2->GetLimitValue(2));
    // The third limit is read and shown for one model code; for others its field, label and unit
    // are hidden.
    const bool stdDev = m_pT2->GetModelCode() == kStdDevModel;
    if (stdDev) {
        m_strStdDev = tsui::DistanceText(m_pT2->GetLimitValue(3), -1);
        m_editStdDev.EnableWindow(TRUE);
    }
    for (int id : {IDC_STDDEV, IDC_STDDEV_LABEL, IDC_STDDEV_UNIT})
        GetDlgItem(id)->ShowWindow(stdDev ? SW_SHOW : SW_HIDE);
    UpdateData(FALSE);
}

void CT2CfgEDMDlg::OnGuideChanged()
{
    UpdateData(TRUE);
    // GetCurSel is negative with nothing selected, and then there is no item data to pass on.
    if (m_pT2 && m_comboGuide.GetCurSel() >= 0)
        m_pT2->SetGuideLightLevel(m_comboGuide.GetSelData());
    FillControls();
}

void CT2CfgEDMDlg::OnDefaultClicked()
{
    UpdateData(TRUE);
    if (m_pT2)
        m_pT2->SetEdmTimeOut(m_nDefault ? -1 : m_pT2->GetModelEdmTimeOut());
    FillControls();
}

void CT2CfgEDMDlg::OnKillFocusTimeout()
{
    UpdateData(TRUE);
    // Whole seconds, more than none: "1,5" is no 1 and "-3" no call for the
    // instrument's own time-out (that is the box beside it).
    kv::entry::NumberRules rules;
    rules.form.negative = false;
    rules.required = true;
    rules.positive = true;
    int seconds = 0;
    // The m_nDefault test keeps the number shown for the model's own time-out from being stored as
    // a fixed one when the field loses focus.
    if (m_pT2 && m_nDefault == 0 &&
        kv::entry::ReadWholeNumber(GetDlgItem(IDC_TIMEOUT), CString(CLoadStr(25471)), &seconds, rules))
        m_pT2->SetEdmTimeOut(seconds);
    FillControls();
}

// The callers exchange data first, then pass the field and its limit kind: 1 for the minimum, 2
// for the maximum, 3 for the standard deviation, matching the numbers FillControls reads. A field
// that does not read leaves the driver's limit unchanged.
void CT2CfgEDMDlg::Limit(int id, int kind)
{
    double value = 0.0;
    if (m_pT2 && tsui::ReadDistanceField(*this, id, &value))
        m_pT2->SetLimitValue(value, kind);
    // A refused field keeps its entry (the data exchange leaves it).
    FillControls();
}

void CT2CfgEDMDlg::OnKillFocusMin()
{
    UpdateData(TRUE);
    Limit(IDC_MIN, 1);
}

void CT2CfgEDMDlg::OnKillFocusMax()
{
    UpdateData(TRUE);
    Limit(IDC_MAX, 2);
}

void CT2CfgEDMDlg::OnKillFocusStdDev()
{
    UpdateData(TRUE);
    Limit(IDC_STDDEV, 3);
}

// Stores nothing; the three fields routed here just cause the controls to be refilled from the
// driver.
void CT2CfgEDMDlg::OnKillFocusOther() { FillControls(); }
