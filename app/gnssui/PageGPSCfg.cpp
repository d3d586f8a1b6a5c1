/*
 * Runs the edit cycle the profile pages share. OnInitDialog draws the page once through Refresh;
 * after that OnCommand turns a left field, a changed box or a clicked check box into Commit(id)
 * followed by a new Refresh. The Read helpers bring typed text into the profile and refuse what
 * does not read, while the Set helpers write values back and skip a field that holds a refused
 * entry. m_refreshing keeps notifications raised by a redraw from starting another one inside it.
 */
#include "app/gnssui/PageGPSCfg.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfg, CXGDialog)

namespace {

// Null when the running application is not a CKestrovaApp or has no survey utility; the distance
// helpers then work in plain metres.
CSurveyUtility* Units()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

// A null config means the manager's own. That can be null as well, which OnInitDialog checks
// before anything reads the profile.
CPageGPSCfg::CPageGPSCfg(UINT idd, UINT titleId, const wchar_t* helpPage, int layout, CGPSConfig* config,
                         CWnd* parent)
    : CXGDialog(idd, parent),
      m_pConfig(config ? config : CGPSConfig::GetManagerConfig()),
      m_titleId(titleId),
      m_helpPage(helpPage),
      m_layout(layout)
{
}

CPageGPSCfg::~CPageGPSCfg() = default;

BOOL CPageGPSCfg::OnInitDialog()
{
    SetTitle(CLoadStr(m_titleId));
    SetButtonLayout(m_layout);
    SetHelpFile(m_helpPage);
    CXGDialog::OnInitDialog();
    // Profile() dereferences m_pConfig unchecked, so the page closes as cancelled before the first
    // Refresh can reach it.
    if (!m_pConfig) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Filling the controls can send notifications back through OnCommand; with the flag set they
    // are still committed but do not start a nested Refresh.
    m_refreshing = 1;
    Refresh();
    m_refreshing = 0;
    return TRUE;
}

BOOL CPageGPSCfg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const bool edit = code == EN_KILLFOCUS;
    // Buttons count as a choice only when they are automatic check boxes. lParam is the control's
    // window and is zero for menu commands, so it is tested before the style is read from it.
    const bool choice = code == CBN_SELCHANGE ||
                        (code == BN_CLICKED && id != IDOK && id != IDCANCEL && id != IDC_XG_EXTRA && lParam &&
                         (::GetWindowLong(reinterpret_cast<HWND>(lParam), GWL_STYLE) & BS_TYPEMASK) ==
                             BS_AUTOCHECKBOX);
    if ((edit || choice) && m_pConfig && id > 0) {
        Commit(id);
        // A box that holds one item reports it while the page is being
        // filled; the fill in progress draws the rest.
        if (!m_refreshing) {
            m_refreshing = 1;
            Refresh();
            m_refreshing = 0;
        }
    }
    // The base class sees every command, committed or not, so message map handlers and OK or
    // Cancel still run, and they run after the commit.
    return CXGDialog::OnCommand(wParam, lParam);
}

CString CPageGPSCfg::Text(int id) const
{
    CString text;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(text);
    return text;
}

namespace {
// The text without the unit sign the page shows after a value.
CString WithoutUnit(const CString& text, const wchar_t* unit)
{
    // Works on a copy and takes off one trailing unit with the blanks before it: "12 s" with unit
    // "s" becomes "12". A null or empty unit only trims.
    CString t = text;
    t.Trim();
    const int n = unit ? static_cast<int>(wcslen(unit)) : 0;
    if (n > 0 && t.GetLength() >= n && t.Right(n) == unit) {
        t = t.Left(t.GetLength() - n);
        t.TrimRight();
    }
    return t;
}

CString Title() { return CString(CLoadStr(29218)); }
}  // namespace

bool CPageGPSCfg::ReadShownNumber(const CString& text, const wchar_t* unit, double* value,
                                  const kv::entry::NumberRules& rules, CString* message)
{
    return kv::entry::ReadNumberText(WithoutUnit(text, unit), value, rules, message);
}

bool CPageGPSCfg::ReadShownWhole(const CString& text, const wchar_t* unit, int* value,
                                 const kv::entry::NumberRules& rules, CString* message)
{
    return kv::entry::ReadWholeText(WithoutUnit(text, unit), value, rules, message);
}

bool CPageGPSCfg::ReadNumber(int id, double* value, const kv::entry::NumberRules& rules, const wchar_t* unit)
{
    CString message;
    if (ReadShownNumber(Text(id), unit, value, rules, &message))
        return true;
    // The refusal marks the field itself, which is what SetText later looks for before it writes.
    kv::entry::Refuse(GetDlgItem(id), Title(), message);
    return false;
}

bool CPageGPSCfg::ReadWhole(int id, int* value, const kv::entry::NumberRules& rules, const wchar_t* unit)
{
    CString message;
    if (ReadShownWhole(Text(id), unit, value, rules, &message))
        return true;
    kv::entry::Refuse(GetDlgItem(id), Title(), message);
    return false;
}

bool CPageGPSCfg::ReadDistance(int id, double* metres)
{
    CString text = Text(id);
    // Trim changes text in place, so the blanks are gone for the evaluation below as well. An
    // empty field counts as success and leaves the metres as they were.
    if (text.Trim().IsEmpty())
        return true;
    CString message;
    if (DistanceValue(text, metres, &message))
        return true;
    kv::entry::Refuse(GetDlgItem(id), CString(CLoadStr(15594)), message);
    return false;
}

void CPageGPSCfg::FocusAll(int id)
{
    CWnd* w = GetDlgItem(id);
    if (!w)
        return;
    w->SetFocus();
    w->SendMessage(EM_SETSEL, 0, -1);
}

void CPageGPSCfg::SetText(int id, const CString& text)
{
    CWnd* w = GetDlgItem(id);
    if (!w)
        return;
    // A field holding a refused entry keeps it for the surveyor to correct.
    if (kv::entry::HoldsRefusedEntry(w))
        return;
    CString old;
    w->GetWindowText(old);
    // Writing the same text again would send a needless change notification and move the caret.
    if (old != text)
        w->SetWindowText(text);
}

void CPageGPSCfg::SetNumber(int id, const wchar_t* format, double value)
{
    CString text;
    text.Format(format, value);
    SetText(id, text);
}

bool CPageGPSCfg::DistanceValue(const CString& text, double* metres, CString* message)
{
    if (CSurveyUtility* units = Units()) {
        CString error;
        // The utility evaluates the entry and converts it to metres. An error text is the sign of
        // failure, and metres is assigned only after that check, so a refused entry leaves the old
        // value.
        const double value = units->EvalDistanceInput(text, 0, UNIT_METRE, 0, &error, 0, 1);
        if (!error.IsEmpty()) {
            if (message)
                *message = error;
            return false;
        }
        *metres = value;
        return true;
    }
    // Without the utility there is no job unit, so the number is taken as metres, matching the
    // metres DistanceText then shows.
    return kv::entry::ReadNumberText(text, metres, {}, message);
}

CString CPageGPSCfg::DistanceText(double metres)
{
    CString text;
    if (CSurveyUtility* units = Units()) {
        CSurveyUtility::DistanceOptions options;
        options.fromUnit = UNIT_METRE;
        units->FormatDistance(text, metres, options);
    } else {
        text.Format(L"%.3f", metres);
    }
    return text;
}

void CPageGPSCfg::SetDistance(int id, double metres) { SetText(id, DistanceText(metres)); }

void CPageGPSCfg::Show(int id, bool show)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPageGPSCfg::Enable(int id, bool enable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(enable ? TRUE : FALSE);
}

void CPageGPSCfg::Fill(CComboEx& combo, const std::vector<std::pair<CString, int>>& items, int value)
{
    // The box has no window until the data exchange has attached it.
    if (!combo.m_hWnd)
        return;
    combo.ResetContent();
    for (const auto& item : items)
        combo.AddItem(item.first, static_cast<UINT>(item.second));
    Select(combo, value);
}
