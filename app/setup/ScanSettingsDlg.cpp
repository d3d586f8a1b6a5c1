/*
 * Runs the scan settings step: a dialog whose tab control owns four page windows, for scan type,
 * resolution, distance limits and video, which edit one shared CScanParameters record. A page
 * fills its controls in LoadFromParameters and writes back in SaveToParameters. Changing tabs
 * saves the page being left and then loads the one entered. Next, on the Cancel button, calls
 * Validate on the pages in order, stops at the first that returns 0 and brings that page to the
 * front.
 */
#include "app/setup/ScanSettingsDlg.h"

#include <cmath>
#include <cwchar>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "framework/commctrl.h"
#include "framework/controls.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943334;
constexpr double kRadiansToDegrees = 57.295779513082195;
// Marks a missing value. The test with == in SaveToParameters holds because AngleFromSpacing
// returns this very constant.
constexpr double kUnset = -99999999.0;
// These must equal the starting limits in CScanParameters exactly, as the distance page recognises
// an unset limit by == and shows it as an empty field.
constexpr double kNoMinimum = 3.4028234663852886e+38;
constexpr double kNoMaximum = -3.4028234663852886e+38;
constexpr UINT kKeypadMode = 256;

constexpr int IDC_TAB = 2158;
constexpr int IDC_LIST1 = 2779;
constexpr int IDC_LIST2 = 2802;
constexpr int IDC_CHECK1 = 1401;
constexpr int IDC_CHECK2 = 1417;
// Control numbers repeat from page to page, since lookups go through the page's own window: 1151
// is the measure button on the resolution page and the video check box on the video page.
constexpr int IDC_BUTTON = 1151;
constexpr int IDC_SLIDER = 3354;

CSurveyUtility* Util()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

CString Angle(double degrees)
{
    CString out;
    if (CSurveyUtility* u = Util())
        u->FormatAngle(out, degrees, 0, 0, 0, -1);
    else
        out.Format(L"%.4f", degrees);
    return out;
}

CString Distance(double value)
{
    CString out;
    if (CSurveyUtility* u = Util())
        u->FormatDistance(out, value, CSurveyUtility::DistanceOptions());
    else
        out.Format(L"%.3f", value);
    return out;
}

// false with the reason when the text is no distance.
bool EvalDistance(const CString& text, double* value, CString* error)
{
    CString why;
    CSurveyUtility* u = Util();
    double v = 0.0;
    if (u)
        v = u->EvalDistanceInput(text, 0, 0, 0, &why, 0, 1);
    else
        kv::entry::ReadNumberText(text, &v, {}, &why);
    // An empty text may pass the evaluator without a reason, so it is tested by itself; the error
    // can then be empty on a false result, and TakeEntry fills it in. The value is written on
    // success alone.
    if (!why.IsEmpty() || text.IsEmpty() || !std::isfinite(v)) {
        if (error)
            *error = why;
        return false;
    }
    *value = v;
    return true;
}

bool EvalAngle(const CString& text, double* degrees, CString* error = nullptr)
{
    CString why;
    CSurveyUtility* u = Util();
    double v = 0.0;
    if (u)
        v = u->EvalDirectionInput(text, 0, 0, 0, &why, 0, 1, 1);
    else
        kv::entry::ReadNumberText(text, &v, {}, &why);
    if (!why.IsEmpty() || text.IsEmpty() || !std::isfinite(v)) {
        if (error)
            *error = why;
        return false;
    }
    *degrees = v;
    return true;
}

// The distance or angle typed in field id of page; a text that does not
// read is refused in its field through the shared entry refusal, never
// dropped for the value before: false then.
bool TakeEntry(CWnd* page, int id, const CString& text, double* value, bool angle)
{
    CString why;
    if (angle ? EvalAngle(text, value, &why) : EvalDistance(text, value, &why))
        return true;
    if (why.IsEmpty())
        why = kv::entry::NumberRefusalText(text, kv::number::Refusal::Empty);
    kv::entry::Refuse(page->GetDlgItem(id), CString(CLoadStr(15715)), why);
    return false;
}

void Show(CWnd* page, int id, bool show)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd* page, int id, bool on)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

CComboBox* Combo(CWnd* page, int id) { return dynamic_cast<CComboBox*>(page->GetDlgItem(id)); }

}  // namespace

// --- CScanSetPage ---------------------------------------------------------

CScanSetPage::CScanSetPage(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nTemplate(nIDTemplate), m_pParentWnd2(pParent)
{
}

BOOL CScanSetPage::Create(CWnd* pParent, CScanParameters* record)
{
    // The record must be set before the window is created, because creation runs OnInitDialog, and
    // that already loads from it.
    m_pRecord = record;
    m_pParentWnd2 = pParent;
    return CDialog::Create(m_nTemplate, pParent);
}

int CScanSetPage::OnSetActive()
{
    LoadFromParameters();
    return 1;
}

int CScanSetPage::OnKillActive() { return SaveToParameters(); }

int CScanSetPage::Validate(int*, CString*, CString*) { return OnKillActive(); }

int CScanSetPage::SaveToParameters() { return UpdateData(TRUE) ? 1 : 0; }

void CScanSetPage::LoadFromParameters() { UpdateData(FALSE); }

// Reloading after a save shows the value in its standard form and refreshes fields that depend on
// it. After a refusal there is no reload, so the typed text is not overwritten here.
void CScanSetPage::OnEditDone()
{
    if (SaveToParameters())
        LoadFromParameters();
}

BOOL CScanSetPage::PreTranslateMessage(MSG* pMsg)
{
    // Enter moves on to the next field instead of ending the wizard step.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        pMsg->wParam = VK_TAB;
    return CDialog::PreTranslateMessage(pMsg);
}

// --- Type page ------------------------------------------------------------

BOOL CScanSetPage_Type::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CComboBox* list = Combo(this, IDC_LIST1)) {
        const struct {
            UINT text;
            int type;
        } types[] = {{15736, CScanParameters::kRectangle},
                     {15737, CScanParameters::kPolygon},
                     {15964, CScanParameters::kFullDome},
                     {16120, CScanParameters::kPartialDome}};
        // The type is kept as item data because the list order differs from the enum: polygon has
        // index 1 but the value 2. The index AddString returns is used, as a sorted list may
        // insert elsewhere.
        for (const auto& t : types) {
            const int at = list->AddString(CLoadStr(t.text));
            list->SetItemData(at, static_cast<DWORD_PTR>(t.type));
        }
    }
    if (CComboBox* list = Combo(this, IDC_LIST2))
        for (UINT text : {15738u, 15739u, 15740u})
            list->AddString(CLoadStr(text));
    LoadFromParameters();
    return TRUE;
}

void CScanSetPage_Type::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_CHECK1, m_storeSNR);
    DDX_Check(pDX, IDC_CHECK2, m_artifactFilter);
}

void CScanSetPage_Type::LoadFromParameters()
{
    if (!m_pRecord || !GetSafeHwnd())
        return;
    if (CComboBox* list = Combo(this, IDC_LIST1)) {
        // The item of the record's type, else the nearest one.
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < list->GetCount(); ++i) {
            // The window type, value 3, has no item of its own. Its distances in the order added
            // are 3, 1, 2 and 1; the strict comparison keeps the first 1, so polygon is shown.
            const int d = std::abs(static_cast<int>(list->GetItemData(i)) - m_pRecord->GetAreaType());
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        list->SetCurSel(best);
    }
    if (CComboBox* list = Combo(this, IDC_LIST2)) {
        // The list index is the rate itself. Rate 3 has no item among the three, so the first one
        // is shown for it.
        const int rate = m_pRecord->GetScanRate();
        list->SetCurSel(rate >= 0 && rate < list->GetCount() ? rate : 0);
    }
    m_storeSNR = m_pRecord->GetStoreSNR();
    m_artifactFilter = m_pRecord->GetArtifactFilter();
    UpdateData(FALSE);
}

int CScanSetPage_Type::SaveToParameters()
{
    if (!m_pRecord || !GetSafeHwnd() || !UpdateData(TRUE))
        return 0;
    if (CComboBox* list = Combo(this, IDC_LIST1); list && list->GetCurSel() >= 0)
        m_pRecord->SetAreaType(static_cast<int>(list->GetItemData(list->GetCurSel())));
    if (CComboBox* list = Combo(this, IDC_LIST2); list && list->GetCurSel() >= 0)
        m_pRecord->SetScanRate(list->GetCurSel());
    m_pRecord->SetStoreSNR(m_storeSNR);
    m_pRecord->SetArtifactFilter(m_artifactFilter);
    return 1;
}

// Reached through Next and not through a tab change, so corners survive while the user tries out
// other types. A rectangle keeps them when there are two or fewer.
int CScanSetPage_Type::Validate(int*, CString*, CString*)
{
    if (!SaveToParameters())
        return 0;
    // Corners left over from a polygon make no rectangle.
    if (m_pRecord->GetAreaType() == CScanParameters::kRectangle && m_pRecord->GetPointCount() > 2)
        m_pRecord->ClearPoints();
    return 1;
}

// --- Resolution page ------------------------------------------------------

const int CScanSetPage_Res::kIds[CScanSetPage_Res::kFields] = {772, 746, 1235, 744, 747};

// At distance 20, an angle of 0.1 degrees spans 20 * sin(0.1 degrees), about 0.0349.
double CScanSetPage_Res::SpacingFromAngle(double distance, double degrees)
{
    return distance * std::sin(degrees * kDegreesToRadians);
}

// Inverse of SpacingFromAngle: 0.05 at distance 50 gives asin(0.001), about 0.0573 degrees. A
// spacing of 25 at distance 20 has a ratio of 1.25, which asin cannot take, so kUnset comes back.
// The negated test also turns away a distance that is not a number.
double CScanSetPage_Res::AngleFromSpacing(double distance, double spacing)
{
    if (!(std::fabs(distance) > 0.0) || std::fabs(spacing / distance) > 1.0)
        return kUnset;
    return std::asin(spacing / distance) * kRadiansToDegrees;
}

BOOL CScanSetPage_Res::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CComboBox* list = Combo(this, IDC_LIST1)) {
        list->AddString(CLoadStr(15713));
        list->AddString(CLoadStr(15714));
    }
    for (int i = 0; i < kFields; ++i) {
        m_edits[i].SubclassDlgItem(kIds[i], this);
        m_edits[i].SetMode(kKeypadMode);
    }
    if (CWnd* button = GetDlgItem(IDC_BUTTON))
        button->SetWindowText(CLoadStr(15772));
    LoadFromParameters();
    return TRUE;
}

void CScanSetPage_Res::DoDataExchange(CDataExchange* pDX)
{
    for (int i = 0; i < kFields; ++i)
        kv::entry::DDX_Entry(pDX, kIds[i], m_texts[i]);
}

BOOL CScanSetPage_Res::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    for (int i = 0; i < kFields; ++i) {
        if (id != kIds[i])
            continue;
        // Writing the texts in LoadFromParameters raises EN_CHANGE too; m_loading keeps that from
        // counting as typing.
        if (code == EN_CHANGE && !m_loading) {
            m_changed[i] = 1;
        } else if (code == EN_KILLFOCUS) {
            // OnEditDone returns nothing, so a spacing with no angle is reported through
            // m_refused: cleared here, set inside SaveToParameters. The prompt comes after the
            // reload, which has put back the spacing that still holds.
            m_refused = 0;
            OnEditDone();
            if (m_refused) {
                CPrompt prompt(CString(CLoadStr(15715)), 4);
                prompt.ShowMessage(CString(CLoadStr(m_refused)));
                m_refused = 0;
            }
        }
        return TRUE;
    }
    if (id == IDC_LIST1 && code == CBN_SELCHANGE) {
        OnEditDone();
        return TRUE;
    }
    if (id == IDC_BUTTON && code == BN_CLICKED) {
        OnMeasureDistance();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The record holds angles and the reference distance, not spacings, so spacings are worked out at
// load time. With 0.1 degrees, a distance of 20 shows about 0.035; at 40 the same angle shows
// 0.070. Method 1 shows the angle fields, any other the distance and spacing fields.
void CScanSetPage_Res::LoadFromParameters()
{
    if (!m_pRecord || !GetSafeHwnd())
        return;
    m_loading = 1;
    if (CComboBox* list = Combo(this, IDC_LIST1))
        list->SetCurSel(m_method);
    const double ref = m_pRecord->GetReferenceDistance();
    if (m_method == 1) {
        m_texts[kResHz] = Angle(m_pRecord->GetResolutionHz());
        m_texts[kResV] = Angle(m_pRecord->GetResolutionV());
    } else {
        m_texts[kRef] = Distance(ref);
        m_texts[kSpacingHz] = Distance(SpacingFromAngle(ref, m_pRecord->GetResolutionHz()));
        m_texts[kSpacingV] = Distance(SpacingFromAngle(ref, m_pRecord->GetResolutionV()));
    }
    const bool byAngle = m_method == 1;
    for (int id : {821, 823, 744, 747})
        Show(this, id, byAngle);
    for (int id : {825, 3263, 3276, 772, 746, 1235, IDC_BUTTON})
        Show(this, id, !byAngle);
    UpdateData(FALSE);
    // Cleared after UpdateData has written the fields, so that from here on a flag means typing by
    // the user.
    m_changed.fill(0);
    m_loading = 0;
}

// Evaluates edited fields alone, because the shown text is rounded: reading back an untouched
// 0.035 at distance 20 would turn 0.1 degrees into about 0.1003. A text that does not evaluate
// ends with 0; fields taken before it stay in the record.
int CScanSetPage_Res::SaveToParameters()
{
    if (!m_pRecord || !GetSafeHwnd() || !UpdateData(TRUE))
        return 0;
    if (CComboBox* list = Combo(this, IDC_LIST1); list && list->GetCurSel() >= 0) {
        const int chosen = list->GetCurSel();
        if (chosen != m_method) {
            // The other method's fields are not on the screen: nothing of
            // them is taken.
            m_method = chosen;
            m_changed.fill(0);
            return 1;
        }
    }
    if (m_method == 1) {
        double v = 0.0;
        for (int field : {kResHz, kResV}) {
            if (!m_changed[field])
                continue;
            if (!TakeEntry(this, kIds[field], m_texts[field], &v, true))
                return 0;
            field == kResHz ? m_pRecord->SetResolutionHz(v) : m_pRecord->SetResolutionV(v);
        }
        return 1;
    }
    double v = 0.0;
    // The distance goes first, as the spacings below are converted with it; one typed together
    // with a new spacing must already count.
    if (m_changed[kRef]) {
        if (!TakeEntry(this, kIds[kRef], m_texts[kRef], &v, false))
            return 0;
        m_pRecord->SetReferenceDistance(v);
    }
    const double ref = m_pRecord->GetReferenceDistance();
    for (int field : {kSpacingHz, kSpacingV}) {
        if (!m_changed[field])
            continue;
        if (!TakeEntry(this, kIds[field], m_texts[field], &v, false))
            return 0;
        const double angle = AngleFromSpacing(ref, v);
        if (angle == kUnset) {
            // No angle spans a spacing as long as the distance: refused and
            // said so, the resolution stays.
            m_refused = field == kSpacingHz ? 15717 : 15718;
            m_refusedField = kIds[field];
        } else if (field == kSpacingHz) {
            m_pRecord->SetResolutionHz(angle);
        } else {
            m_pRecord->SetResolutionV(angle);
        }
    }
    // A spacing refused for its length also ends with 1, so OnCommand and Validate look at
    // m_refused as well. With both too long, the vertical one is reported.
    return 1;
}

// Saves first and then checks what the record holds. A 0 comes with focus and message filled in,
// or with an empty message when saving itself failed, as TakeEntry has then already told the user
// about a bad entry.
int CScanSetPage_Res::Validate(int* focus, CString* caption, CString* message)
{
    if (caption)
        *caption = CLoadStr(15715);
    m_refused = 0;
    if (!SaveToParameters())
        return 0;
    auto fail = [&](int id, UINT text) {
        if (focus)
            *focus = id;
        if (message)
            *message = CLoadStr(text);
        return 0;
    };
    if (m_refused)
        return fail(m_refusedField, m_refused);
    if (m_method == 1) {
        if (std::fabs(m_pRecord->GetResolutionHz()) < 0.0001)
            return fail(744, 15719);
        if (std::fabs(m_pRecord->GetResolutionV()) < 0.0001)
            return fail(747, 15720);
        return 1;
    }
    if (std::fabs(m_pRecord->GetReferenceDistance()) < 0.0001)
        return fail(772, 15716);
    // The record stores angles, so a zero spacing shows up as a zero resolution: 0 at distance 20
    // gives 0 degrees and is reported at the spacing field.
    if (std::fabs(m_pRecord->GetResolutionHz()) < 0.0001)
        return fail(746, 15717);
    if (std::fabs(m_pRecord->GetResolutionV()) < 0.0001)
        return fail(1235, 15718);
    return 1;
}

// Saves first, since the reload at the end would wipe typed entries. A result other than 1 leaves
// the stored distance. A new distance keeps the angles, so the reload shows different spacings for
// them.
void CScanSetPage_Res::OnMeasureDistance()
{
    if (!SaveToParameters())
        return;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    T2* t2 = app ? app->GetT2() : nullptr;
    double distance = kUnset;
    if (t2 && t2->GetScanDriver()->MeasureDistance(&distance) == 1)
        m_pRecord->SetReferenceDistance(Util() ? Util()->ConvertLength(distance, 1, 0) : distance);
    LoadFromParameters();
}

// --- Distance page --------------------------------------------------------

BOOL CScanSetPage_Dist::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editMin.SubclassDlgItem(744, this);
    m_editMax.SubclassDlgItem(747, this);
    m_editMin.SetMode(kKeypadMode);
    m_editMax.SetMode(kKeypadMode);
    LoadFromParameters();
    return TRUE;
}

void CScanSetPage_Dist::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_CHECK1, m_filter);
    kv::entry::DDX_Entry(pDX, 744, m_min);
    kv::entry::DDX_Entry(pDX, 747, m_max);
}

BOOL CScanSetPage_Dist::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == 744 || id == 747) {
        if (code == EN_CHANGE && !m_loading)
            (id == 744 ? m_changedMin : m_changedMax) = 1;
        else if (code == EN_KILLFOCUS)
            OnEditDone();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CScanSetPage_Dist::LoadFromParameters()
{
    if (!m_pRecord || !GetSafeHwnd())
        return;
    m_loading = 1;
    m_filter = m_pRecord->GetDistanceFilter();
    m_min = m_pRecord->GetMinDistance() == kNoMinimum ? CString() : Distance(m_pRecord->GetMinDistance());
    m_max = m_pRecord->GetMaxDistance() == kNoMaximum ? CString() : Distance(m_pRecord->GetMaxDistance());
    UpdateData(FALSE);
    m_changedMin = m_changedMax = 0;
    m_loading = 0;
}

int CScanSetPage_Dist::SaveToParameters()
{
    if (!m_pRecord || !GetSafeHwnd() || !UpdateData(TRUE))
        return 0;
    m_pRecord->SetDistanceFilter(m_filter);
    double v = 0.0;
    // An empty field is no limit; one that does not read is refused.
    if (m_changedMin && !m_min.IsEmpty()) {
        if (!TakeEntry(this, 744, m_min, &v, false))
            return 0;
        m_pRecord->SetMinDistance(v);
    }
    if (m_changedMax && !m_max.IsEmpty()) {
        if (!TakeEntry(this, 747, m_max, &v, false))
            return 0;
        m_pRecord->SetMaxDistance(v);
    }
    return 1;
}

// With the filter on, both limits must read, and the minimum must reach 0.001 and lie more than
// 0.001 below the maximum: 5 to 6 passes, 5 to 5.0005 fails. With it off, gaps and any order are
// let through, and readable limits are still stored.
int CScanSetPage_Dist::Validate(int* focus, CString* caption, CString* message)
{
    if (caption)
        *caption = CLoadStr(15715);
    if (!SaveToParameters())
        return 0;
    double lo = 0.0;
    double hi = 0.0;
    const bool okMin = EvalDistance(m_min, &lo, nullptr);
    const bool okMax = EvalDistance(m_max, &hi, nullptr);
    auto fail = [&](int id, UINT text) {
        if (focus)
            *focus = id;
        if (message)
            *message = CLoadStr(text);
        return 0;
    };
    if (m_filter) {
        if (!okMin)
            return fail(744, 15721);
        if (!okMax)
            return fail(747, 15722);
        // Focus 0 names no field, as this concerns both; the dialog then sets no focus.
        if (!(lo < hi - 0.001))
            return fail(0, 15723);
        if (lo < 0.001)
            return fail(0, 15724);
        if (hi < 0.001)
            return fail(0, 15725);
    }
    if (okMin)
        m_pRecord->SetMinDistance(lo);
    if (okMax)
        m_pRecord->SetMaxDistance(hi);
    return 1;
}

// --- Video page -----------------------------------------------------------

BOOL CScanSetPage_Video::OnInitDialog()
{
    CDialog::OnInitDialog();
    ApplyLevelDefault();
    LoadFromParameters();
    return TRUE;
}

// The level follows the selection: 0 for the first entry, 10 for the second. It replaces whatever
// level the record held.
void CScanSetPage_Video::ApplyLevelDefault()
{
    if (m_pRecord)
        m_pRecord->SetVideoLevel(m_pRecord->GetVideoSelection() != 0 ? 10 : 0);
}

BOOL CScanSetPage_Video::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_BUTTON && code == BN_CLICKED) {
        OnEditDone();
        return TRUE;
    }
    if (id == IDC_LIST1 && code == CBN_SELCHANGE) {
        // The order matters: saving stores the new selection together with the old slider
        // position, the default then replaces that level, and the load moves the slider. With the
        // default set first, saving would overwrite it.
        SaveToParameters();
        ApplyLevelDefault();
        LoadFromParameters();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CScanSetPage_Video::LoadFromParameters()
{
    if (!m_pRecord || !GetSafeHwnd())
        return;
    m_selection = m_pRecord->GetVideoSelection();
    m_number = m_pRecord->GetVideoNumber();
    m_level = m_pRecord->GetVideoLevel();
    // For both domes this is 0, so the box shows unticked and the other controls are disabled,
    // whatever the stored setting.
    m_enabled = m_pRecord->IsVideoAvailable();
    if (CComboBox* list = Combo(this, IDC_LIST1)) {
        // Loading runs again on tab changes and edits; without emptying, the entries would pile
        // up.
        list->ResetContent();
        list->AddString(CLoadStr(16096));
        list->AddString(CLoadStr(16097));
        list->SetCurSel(m_selection == 1 ? 1 : 0);
    }
    if (CComboBox* list = Combo(this, IDC_LIST2)) {
        list->ResetContent();
        for (const wchar_t* n : {L"3", L"5", L"10"})
            list->AddString(n);
        // Reverse of the table in SaveToParameters: 5 picks index 1, 10 picks index 2, and
        // anything else index 0, which is 3.
        list->SetCurSel(m_number == 5 ? 1 : m_number == 10 ? 2 : 0);
    }
    if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER))) {
        slider->SetRange(0, 10);
        slider->SetPos(m_level);
    }
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_BUTTON)))
        check->SetCheck(m_enabled ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {821, IDC_LIST1, 823, IDC_LIST2, 825, IDC_SLIDER})
        Enable(this, id, m_enabled != 0);
}

int CScanSetPage_Video::SaveToParameters()
{
    if (!m_pRecord || !GetSafeHwnd())
        return 0;
    if (CComboBox* list = Combo(this, IDC_LIST1); list && list->GetCurSel() >= 0)
        m_pRecord->SetVideoSelection(list->GetCurSel());
    if (CComboBox* list = Combo(this, IDC_LIST2); list && list->GetCurSel() >= 0) {
        static const int kNumbers[] = {3, 5, 10};
        m_pRecord->SetVideoNumber(kNumbers[list->GetCurSel() % 3]);
    }
    if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER)))
        m_pRecord->SetVideoLevel(slider->GetPos());
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_BUTTON)))
        m_pRecord->SetVideoEnabled(check->GetCheck() == BST_CHECKED ? 1 : 0);
    return 1;
}

// --- Tab control ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CScanSetTabCtrl, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

CScanSetTabCtrl::CScanSetTabCtrl() = default;

CScanSetTabCtrl::~CScanSetTabCtrl()
{
    for (CScanSetPage*& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

// Pages are children of the dialog and not of the tab control, which is why LayoutPages works in
// dialog coordinates. Earlier pages and tabs are removed first, so a second call does not double
// them. Pages start hidden until SelectPage shows one.
void CScanSetTabCtrl::CreatePages(CWnd* dialog, CScanParameters* record)
{
    for (CScanSetPage*& page : m_pages)
        delete page;
    m_pages = {new CScanSetPage_Type(dialog), new CScanSetPage_Res(dialog), new CScanSetPage_Dist(dialog),
               new CScanSetPage_Video(dialog)};
    DeleteAllItems();
    const CString captions[4] = {CString(CLoadStr(15709)), CString(CLoadStr(15710)), CString(CLoadStr(15711)),
                                 CString(L"Video")};
    for (int i = 0; i < 4; ++i) {
        InsertItem(i, captions[i]);
        m_pages[i]->Create(dialog, record);
        m_pages[i]->ShowWindow(SW_HIDE);
    }
}

CScanSetPage* CScanSetTabCtrl::GetPage(int index) const
{
    return index >= 0 && index < 4 ? m_pages[static_cast<size_t>(index)] : nullptr;
}

void CScanSetTabCtrl::LayoutPages()
{
    CWnd* dialog = GetParent();
    if (!dialog)
        return;
    CRect tab;
    GetWindowRect(&tab);
    dialog->ScreenToClient(&tab);
    CRect client;
    dialog->GetClientRect(&client);
    CHiDpi* dpi = KVGetApp() ? KVGetApp()->GetHiDpi() : nullptr;
    // Leaves room for the tab strip above and a margin below, scaled where there is a CHiDpi.
    // Unscaled, a tab top of 40 and a client bottom of 400 give top 72 and bottom 365, so a height
    // of 293; too small a dialog still gives height 1.
    const int top = tab.top + (dpi ? dpi->ScaleY(32) : 32);
    const int bottom = client.bottom - (dpi ? dpi->ScaleY(20) : 20) - 15;
    for (int i = 0; i < 4; ++i) {
        CScanSetPage* page = m_pages[static_cast<size_t>(i)];
        if (!page || !page->GetSafeHwnd())
            continue;
        page->MoveWindow(tab.left, top, tab.Width(), bottom > top ? bottom - top : 1);
        page->ShowWindow(i == m_current ? SW_SHOW : SW_HIDE);
    }
}

void CScanSetTabCtrl::SelectPage(int index)
{
    if (index < 0 || index >= 4)
        return;
    const int previous = m_current;
    // LayoutPages shows the page that m_current names, so it must change first. SetCurSel sends no
    // TCN_SELCHANGE, so OnSelChange does not call back into here.
    m_current = index;
    SetCurSel(index);
    LayoutPages();
    // The page being left saves before the new one loads; a type chosen on the first page is then
    // in the record when the video page asks IsVideoAvailable. Choosing the current page again
    // skips the save and reloads it.
    if (previous != index)
        if (CScanSetPage* old = GetPage(previous); old && old->GetSafeHwnd())
            old->OnKillActive();
    if (CScanSetPage* page = GetPage(index); page && page->GetSafeHwnd())
        page->OnSetActive();
}

void CScanSetTabCtrl::OnSelChange(NMHDR*, LRESULT* pResult)
{
    SelectPage(GetCurSel());
    if (pResult)
        *pResult = 0;
}

// --- Settings dialog ------------------------------------------------------

IMPLEMENT_DYNAMIC(CScanSettingsDlg, CXGDialog)

CScanSettingsDlg::CScanSettingsDlg(CWnd* pParent) : CXGDialog(3335, pParent) {}

CScanSettingsDlg::~CScanSettingsDlg() = default;

BOOL CScanSettingsDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15712)));
    SetHelpFile(L"screen-scan-settings.htm");
    SetOkButton(GetDefaultText2(), 595);
    SetCancelButton(L"Next", 2653);
    CXGDialog::OnInitDialog();
    // The page windows are made afresh on every showing, so each reads the
    // record as it is now.
    m_pTab = std::make_unique<CScanSetTabCtrl>();
    // If the tab control cannot be attached, m_pTab stays without a window, which OnCancel checks
    // for.
    if (m_pTab->SubclassDlgItem(IDC_TAB, this)) {
        m_pTab->CreatePages(this, m_pRecord);
        m_pTab->SelectPage(m_nTab);
    }
    UpdateData(FALSE);
    return TRUE;
}

BOOL CScanSettingsDlg::DestroyWindow()
{
    // The tab index is read before the window goes, so the next showing opens on the same page.
    if (m_pTab && m_pTab->GetCurrent() >= 0)
        m_nTab = m_pTab->GetCurrent();
    return CXGDialog::DestroyWindow();
}

// Hidden pages are validated too, so settings on a page the user did not open still count. Pages
// before a failing one have already saved. With no tab window there is nothing to check and the
// dialog just closes.
void CScanSettingsDlg::OnCancel()
{
    if (!UpdateData(TRUE))
        return;
    if (!m_pTab || !m_pTab->GetSafeHwnd()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_nTab = m_pTab->GetCurrent();
    for (int i = 0; i < m_pTab->GetPageCount(); ++i) {
        CScanSetPage* page = m_pTab->GetPage(i);
        if (!page || !page->GetSafeHwnd())
            continue;
        int focus = 0;
        CString caption;
        CString message;
        if (page->Validate(&focus, &caption, &message))
            continue;
        // An empty message means the page has nothing more to say, as after an entry refusal that
        // was already shown, so no second prompt appears.
        if (!message.IsEmpty()) {
            CPrompt prompt(caption.IsEmpty() ? GetTitle() : caption, 4);
            prompt.ShowMessage(message);
        }
        // The page must be visible before one of its fields can take the focus.
        m_pTab->SelectPage(i);
        m_nTab = i;
        if (CWnd* control = focus ? page->GetDlgItem(focus) : nullptr) {
            control->SetFocus();
            if (auto* edit = dynamic_cast<CEdit*>(control))
                edit->SetSel(0, -1);
        }
        return;
    }
    EndDialog(IDCANCEL);
}
