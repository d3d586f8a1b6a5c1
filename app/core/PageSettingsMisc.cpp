#include "app/core/PageSettingsMisc.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

enum : int {
    IDC_ANGLE_PREC = 2805,
    IDC_ANGLE_UNIT = 2803,
    IDC_ANGLE_FAMILY = 2779,
    IDC_LENGTH_PREC = 2804,
    IDC_LENGTH_UNIT = 2802,
    IDC_LENGTH_FAMILY = 897,
    IDC_DIRECTION = 893,
    IDC_SCALE = 3038,
    IDC_CORRECTION = 1402,
    IDC_EXTRA = 2624,
};

constexpr UINT kTitle = 23588;
constexpr UINT kSaveDefaultCaption = 23599;
constexpr UINT kDefaultsTitle = 23597;
constexpr UINT kDefaultsSaved = 23598;
constexpr UINT kScaleTitle = 15428;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* AppUnits()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

void Reset(CComboEx& combo)
{
    if (combo.m_hWnd)
        combo.ResetContent();
}

}  // namespace

IMPLEMENT_DYNAMIC(CPageSettingsMisc, CXGDialog)

BEGIN_MESSAGE_MAP(CPageSettingsMisc, CXGDialog)
ON_BN_CLICKED(IDC_EXTRA, OnSaveAsDefault)
ON_CBN_SELCHANGE(IDC_DIRECTION, OnDirection)
ON_CBN_SELCHANGE(IDC_LENGTH_FAMILY, OnLengthFamily)
ON_CBN_SELCHANGE(IDC_ANGLE_FAMILY, OnAngleFamily)
ON_CBN_SELCHANGE(IDC_LENGTH_UNIT, OnLengthUnit)
ON_CBN_SELCHANGE(IDC_LENGTH_PREC, OnLengthPrec)
ON_CBN_SELCHANGE(IDC_ANGLE_UNIT, OnAngleUnit)
ON_CBN_SELCHANGE(IDC_ANGLE_PREC, OnAnglePrec)
ON_EN_KILLFOCUS(IDC_SCALE, OnScaleKillFocus)
ON_BN_CLICKED(IDC_CORRECTION, OnCorrection)
END_MESSAGE_MAP()

CPageSettingsMisc::CPageSettingsMisc(CWnd* parent)
    : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
}

CPageSettingsMisc::~CPageSettingsMisc() = default;

void CPageSettingsMisc::Init(int mode, int loadDefaults, CSurveyUtility* units)
{
    m_mode = mode;
    const CSurveyUtility* app = AppUnits();
    if (units && loadDefaults) {
        if (!app)
            return;
        m_lengthUnit = app->GetLengthUnit(1);
        m_lengthPrec = app->GetLengthPrec(1);
        m_angleUnit = app->GetAngleUnit(1);
        m_anglePrec = app->GetAnglePrec(1);
        m_direction = app->GetDirection(1);
        m_correction = app->GetCorrection(1);
        m_scaleFactor = app->GetScaleFactor(1);
        ApplyTo(units);
        return;
    }
    const CSurveyUtility* from = units ? units : app;
    if (!from)
        return;
    m_lengthUnit = from->GetLengthUnit(0);
    m_lengthPrec = from->GetLengthPrec(0);
    m_angleUnit = from->GetAngleUnit(0);
    m_anglePrec = from->GetAnglePrec(0);
    m_direction = from->GetDirection(0);
    m_correction = from->GetCorrection(0);
    m_scaleFactor = from->GetScaleFactor(0);
}

void CPageSettingsMisc::ApplyTo(CSurveyUtility* units)
{
    if (!units)
        return;
    units->SetLengthUnit(0, m_lengthUnit);
    units->SetLengthPrec(0, m_lengthPrec);
    units->SetAngleUnit(0, m_angleUnit);
    units->SetAnglePrec(0, m_anglePrec);
    units->SetDirection(0, m_direction);
    units->SetCorrection(0, m_correction);
    units->SetScaleFactor(0, m_scaleFactor);
}

void CPageSettingsMisc::Apply()
{
    ApplyTo(AppUnits());
    if (m_mode != 0)
        return;
    if (CKestrovaApp* app = App())
        if (CTDSRaw* raw = app->GetRawFile())
            raw->WriteModeRecord(m_direction, m_lengthUnit, m_angleUnit, m_scaleFactor, m_correction);
}

void CPageSettingsMisc::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANGLE_PREC, m_anglePrecCombo);
    DDX_Control(pDX, IDC_ANGLE_UNIT, m_angleUnitCombo);
    DDX_Control(pDX, IDC_ANGLE_FAMILY, m_angleFamilyCombo);
    DDX_Control(pDX, IDC_LENGTH_PREC, m_lengthPrecCombo);
    DDX_Control(pDX, IDC_LENGTH_UNIT, m_lengthUnitCombo);
    DDX_Control(pDX, IDC_LENGTH_FAMILY, m_lengthFamilyCombo);
    DDX_Control(pDX, IDC_DIRECTION, m_directionCombo);
    DDX_Control(pDX, IDC_SCALE, m_scaleEdit);
    DDX_Check(pDX, IDC_CORRECTION, m_correction);
    kv::entry::DDX_Entry(pDX, IDC_SCALE, m_scaleText);
}

BOOL CPageSettingsMisc::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetButtonLayout(3);
    SetExtraButton(CLoadStr(kSaveDefaultCaption), -1, -1);
    SetHelpFile(L"units_scale.htm");
    CXGDialog::OnInitDialog();
    m_scaleEdit.Init(EDITEX_KEYPAD, nullptr);
    // An existing project's units change only within their family: its
    // stored values would otherwise be read in another system.
    if (m_mode == 0) {
        m_lengthFamilyCombo.EnableWindow(FALSE);
        m_angleFamilyCombo.EnableWindow(FALSE);
    }
    Refresh(1);
    return TRUE;
}

void CPageSettingsMisc::Refresh(int full)
{
    if (!m_hWnd)
        return;
    const int lengthGroup = CSurveyUtility::GetLengthUnitGroup(m_lengthUnit);
    if (full) {
        Reset(m_lengthFamilyCombo);
        m_lengthFamilyCombo.AddItem(CLoadStr(23593), 1);
        m_lengthFamilyCombo.AddItem(CLoadStr(23595), 2);
        m_lengthFamilyCombo.AddItem(CLoadStr(23596), 4);
        m_lengthFamilyCombo.SelectNearestData(lengthGroup, 1);
    }

    Reset(m_lengthUnitCombo);
    if (lengthGroup == 1) {
        m_lengthUnitCombo.EnableWindow(FALSE);
    } else if (lengthGroup == 2 || lengthGroup == 4) {
        m_lengthUnitCombo.EnableWindow(TRUE);
        m_lengthUnitCombo.AddItem(CLoadStr(23600), lengthGroup);
        m_lengthUnitCombo.AddItem(CLoadStr(23601), lengthGroup + 1);
    }
    m_lengthUnitCombo.SelectNearestData(m_lengthUnit, 1);

    Reset(m_lengthPrecCombo);
    if (m_lengthUnit == 3 || m_lengthUnit == 5) {
        m_lengthPrecCombo.EnableWindow(FALSE);
        m_lengthPrecCombo.AddItem(L"1/16", 16);
        m_lengthPrecCombo.SelectNearestData(16, 1);
    } else {
        m_lengthPrecCombo.EnableWindow(TRUE);
        for (int i = 0; i <= 6; ++i) {
            CString text;
            text.Format(L"%d", i);
            m_lengthPrecCombo.AddItem(text, i);
        }
        if (m_lengthPrec > 6)
            m_lengthPrec = CSurveyUtility().GetDefaultLengthPrec(m_lengthUnit);
        m_lengthPrecCombo.SelectNearestData(m_lengthPrec, 1);
    }

    const int angleGroup = CSurveyUtility::GetAngleUnitGroup(m_angleUnit);
    if (full) {
        Reset(m_angleFamilyCombo);
        m_angleFamilyCombo.AddItem(CLoadStr(23602), 8);
        m_angleFamilyCombo.AddItem(CLoadStr(23603), 12);
        m_angleFamilyCombo.AddItem(CLoadStr(23604), 11);
    }
    m_angleFamilyCombo.SelectNearestData(angleGroup, 1);

    Reset(m_angleUnitCombo);
    if (angleGroup == 8) {
        m_angleUnitCombo.EnableWindow(TRUE);
        m_angleUnitCombo.AddItem(L"DDD\u00b0MM'SS.s\"", 8);
        m_angleUnitCombo.AddItem(L"DDD\u00b0MM.m'", 7);
        m_angleUnitCombo.AddItem(L"DDD.d\u00b0", 6);
    } else if (angleGroup == 11 || angleGroup == 12) {
        m_angleUnitCombo.EnableWindow(FALSE);
    }
    m_angleUnitCombo.SelectNearestData(m_angleUnit, 1);

    Reset(m_anglePrecCombo);
    for (int i = 0; i <= 8; ++i) {
        CString text;
        text.Format(L"%d", i);
        m_anglePrecCombo.AddItem(text, i);
    }
    m_anglePrecCombo.SelectNearestData(m_anglePrec, 1);

    if (full) {
        Reset(m_directionCombo);
        m_directionCombo.AddItem(CLoadStr(23590), 0);
        m_directionCombo.AddItem(CLoadStr(23591), 1);
        m_directionCombo.AddItem(CLoadStr(23592), 2);
        m_directionCombo.SelectNearestData(m_direction, 1);
    }

    m_scaleText.Format(L"%.6f", m_scaleFactor);
    UpdateData(FALSE);
}

int CPageSettingsMisc::SelectedData(const CComboEx& combo, int fallback)
{
    const int index = combo.GetCurSel();
    if (index < 0)
        return fallback;
    return static_cast<int>(combo.GetItemData(index));
}

bool CPageSettingsMisc::ReadControls() { return UpdateData(TRUE) != FALSE; }

bool CPageSettingsMisc::TakeScaleText()
{
    // The factor scales every distance: it is read whole ("1,0002" is no
    // 1 and "1.0002x" no 1.0002), and a zero or negative one, which would
    // shrink every distance to nothing or turn it round, is refused too.
    kv::entry::NumberRules rules;
    rules.required = true;
    rules.positive = true;
    double factor = m_scaleFactor;
    CWnd* field = m_hWnd ? GetDlgItem(IDC_SCALE) : nullptr;
    const bool read = field ? kv::entry::ReadNumber(field, CString(CLoadStr(kScaleTitle)), &factor, rules)
                            : kv::entry::ReadNumberText(m_scaleText, &factor, rules);
    if (read)
        m_scaleFactor = factor;
    return read;
}

bool CPageSettingsMisc::ReadPendingScale()
{
    return kv::entry::ReadPendingEntries(this, {IDC_SCALE}, [this](int) { return TakeScaleText(); });
}

void CPageSettingsMisc::OnLengthFamily()
{
    if (!ReadControls())
        return;
    m_lengthUnit = SelectedData(m_lengthFamilyCombo, m_lengthUnit);
    m_lengthPrec = CSurveyUtility().GetDefaultLengthPrec(m_lengthUnit);
    Refresh(0);
}

void CPageSettingsMisc::OnLengthUnit()
{
    if (!ReadControls())
        return;
    m_lengthUnit = SelectedData(m_lengthUnitCombo, m_lengthUnit);
    m_lengthPrec = CSurveyUtility().GetDefaultLengthPrec(m_lengthUnit);
    Refresh(0);
}

void CPageSettingsMisc::OnLengthPrec()
{
    if (!ReadControls())
        return;
    m_lengthPrec = SelectedData(m_lengthPrecCombo, m_lengthPrec);
    Refresh(0);
}

void CPageSettingsMisc::OnAngleFamily()
{
    if (!ReadControls())
        return;
    m_angleUnit = SelectedData(m_angleFamilyCombo, m_angleUnit);
    m_anglePrec = CSurveyUtility().GetDefaultAnglePrec(m_angleUnit);
    Refresh(0);
}

void CPageSettingsMisc::OnAngleUnit()
{
    if (!ReadControls())
        return;
    m_angleUnit = SelectedData(m_angleUnitCombo, m_angleUnit);
    m_anglePrec = CSurveyUtility().GetDefaultAnglePrec(m_angleUnit);
    Refresh(0);
}

void CPageSettingsMisc::OnAnglePrec()
{
    if (!ReadControls())
        return;
    m_anglePrec = SelectedData(m_anglePrecCombo, m_anglePrec);
    Refresh(0);
}

void CPageSettingsMisc::OnDirection()
{
    if (!ReadControls())
        return;
    m_direction = SelectedData(m_directionCombo, m_direction);
    Refresh(0);
}

void CPageSettingsMisc::OnScaleKillFocus()
{
    if (!ReadControls() || !TakeScaleText())
        return;
    Refresh(0);
}

void CPageSettingsMisc::OnCorrection()
{
    if (!ReadControls())
        return;
    Refresh(0);
}

void CPageSettingsMisc::OnSaveAsDefault()
{
    if (!ReadControls())
        return;
    // A factor typed and saved at once, without leaving the field first,
    // counts too; one refused stops the saving.
    if (!ReadPendingScale())
        return;
    CKestrovaApp* app = App();
    if (CSurveyUtility* units = AppUnits()) {
        units->SetLengthUnit(1, m_lengthUnit);
        units->SetLengthPrec(1, m_lengthPrec);
        units->SetAngleUnit(1, m_angleUnit);
        units->SetAnglePrec(1, m_anglePrec);
        units->SetDirection(1, m_direction);
        units->SetCorrection(1, m_correction);
        units->SetScaleFactor(1, m_scaleFactor);
    }
    if (app)
        app->SaveSettings();
    {
        CPrompt prompt(CLoadStr(kDefaultsTitle), 4);
        prompt.SetHelpFile(L"save_as_default_settings.htm");
        prompt.ShowMessage(CLoadStr(kDefaultsSaved));
    }
    CXGDialog::OnOK();
    Refresh(0);
}

void CPageSettingsMisc::OnOK()
{
    if (!ReadControls() || !ReadPendingScale())
        return;
    CXGDialog::OnOK();
}
