/*
 * Edits three linked settings of the active driver: a mode, a reference make and a value in
 * metres. They are read into members when the dialog opens, changed there by the combo and edit
 * handlers, and handed back to the driver together on OK. UpdateControls is the one place that
 * shows the members, and it hides the fields the current choices make meaningless.
 */
#include "app/gnssui/GPSDlgGlonassBias.h"

#include <cwchar>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/core/EntryRefusal.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfg.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CGPSDlgGlonassBias, CXGDialog)

namespace {

constexpr UINT kKeypadMode = 256;

CString Text(UINT id) { return CString(CLoadStr(id)); }

// Selects by item data, not by position. The selection is cleared first, so a code that is not in
// the list leaves the box blank instead of showing a wrong choice.
void Select(CComboBox& box, int data)
{
    box.SetCurSel(-1);
    for (int i = 0; i < box.GetCount(); ++i)
        if (static_cast<int>(box.GetItemData(i)) == data) {
            box.SetCurSel(i);
            return;
        }
}

}  // namespace

BEGIN_MESSAGE_MAP(CGPSDlgGlonassBias, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgGlonassBias::IDC_MODE, OnModeChange)
ON_CBN_SELCHANGE(CGPSDlgGlonassBias::IDC_REFERENCE, OnReferenceChange)
ON_EN_KILLFOCUS(CGPSDlgGlonassBias::IDC_VALUE, OnValueKillFocus)
END_MESSAGE_MAP()

CGPSDlgGlonassBias::CGPSDlgGlonassBias(CWnd* parent) : CXGDialog(IDD, parent) {}

void CGPSDlgGlonassBias::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_modeChoice);
    DDX_Control(pDX, IDC_REFERENCE, m_referenceChoice);
    DDX_Control(pDX, IDC_VALUE, m_valueEdit);
    kv::entry::DDX_Entry(pDX, IDC_VALUE, m_valueText);
}

G2Base* CGPSDlgGlonassBias::Driver()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetDriver() : nullptr;
}

bool CGPSDlgGlonassBias::ParseValue(const CString& text, double* value, CString* why)
{
    kv::entry::NumberRules rules;
    // An empty field is refused too, not read as zero.
    rules.required = true;
    return CPageGPSCfg::ReadShownNumber(text, L"m", value, rules, why);
}

BOOL CGPSDlgGlonassBias::OnInitDialog()
{
    SetTitle(Text(26508));
    SetButtonLayout(5);
    CXGDialog::OnInitDialog();
    G2Base* driver = Driver();
    // The controls are filled only after the driver has answered with 1; otherwise the user gets a
    // message and the dialog closes before showing made-up defaults.
    if (!driver || driver->GetGlonassBias(m_mode, m_reference, m_value) != 1) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Text(26509));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_modeChoice.ResetContent();
    // The display order differs from the codes (On is 1, Auto 2, Off 0), so each line carries its
    // code as item data.
    const std::pair<const wchar_t*, int> modes[] = {{L"On", 1}, {L"Auto", 2}, {L"Off", 0}};
    for (const auto& [text, data] : modes)
        m_modeChoice.SetItemData(m_modeChoice.AddString(text), static_cast<DWORD_PTR>(data));
    Select(m_modeChoice, m_mode);
    m_referenceChoice.ResetContent();
    const wchar_t* const makes[] = {L"Unknown", L"Manual", L"HelTra", L"Novatel", L"Trimble", L"Javad", L"Velmor",
                                    L"Davro"};
    // Here the position is the code: inserting a name in the middle would shift the meaning of the
    // ones after it.
    for (int i = 0; i < 8; ++i)
        m_referenceChoice.SetItemData(m_referenceChoice.AddString(makes[i]), static_cast<DWORD_PTR>(i));
    Select(m_referenceChoice, m_reference);
    m_valueEdit.SetMode(kKeypadMode);
    UpdateControls();
    return TRUE;
}

void CGPSDlgGlonassBias::UpdateControls()
{
    // The text is rebuilt from the member, so 0.02 shows as 0.0200 and any unread text in the
    // field is replaced.
    m_valueText.Format(L"%.4f", m_value);
    UpdateData(FALSE);
    const bool reference = m_mode != 0;
    // The value counts only for a nonzero mode with reference 1, the line "Manual".
    const bool value = reference && m_reference == 1;
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(IDC_MODE_LABEL, true);
    show(IDC_MODE, true);
    show(IDC_REFERENCE_LABEL, reference);
    show(IDC_REFERENCE, reference);
    show(IDC_VALUE_LABEL, value);
    show(IDC_VALUE, value);
}

void CGPSDlgGlonassBias::OnModeChange()
{
    const int sel = m_modeChoice.GetCurSel();
    // GetCurSel gives -1 without a selection; the mode then stays as it was.
    if (sel >= 0)
        m_mode = static_cast<int>(m_modeChoice.GetItemData(sel));
    UpdateControls();
}

void CGPSDlgGlonassBias::OnReferenceChange()
{
    const int sel = m_referenceChoice.GetCurSel();
    if (sel >= 0)
        m_reference = static_cast<int>(m_referenceChoice.GetItemData(sel));
    UpdateControls();
}

bool CGPSDlgGlonassBias::TakeValue()
{
    UpdateData(TRUE);
    CString why;
    if (!ParseValue(m_valueText, &m_value, &why)) {
        kv::entry::Refuse(GetDlgItem(IDC_VALUE), Text(26508), why);
        return false;
    }
    return true;
}

void CGPSDlgGlonassBias::OnValueKillFocus()
{
    // A value that does not read stays in its field, refused; the bias
    // keeps the value before.
    if (TakeValue())
        UpdateControls();
}

void CGPSDlgGlonassBias::OnOK()
{
    // The value field may still hold text that has not been taken over; if it is refused, the
    // dialog stays open and nothing reaches the driver.
    if (!kv::entry::ReadPendingEntries(this, {IDC_VALUE}, [this](int) { return TakeValue(); }))
        return;
    G2Base* driver = Driver();
    if (!driver || driver->SetGlonassBias(m_mode, m_reference, m_value) == 0) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Text(26510));
    }
    CXGDialog::OnOK();
}
