/*
 * Runs the dialog in which one prism target is made or changed. Init hands over the collection,
 * the target and the name rule before the dialog opens; OnInitDialog then makes a target of its
 * own if it got none, and shapes lists, labels and fields by the link type of the instrument.
 * Leaving a constant field parses its text and writes an accepted value straight into the target.
 * OnOK parses the constants again, names the target, sets type and kind, and hands a new target to
 * the collection. A refused field keeps the dialog open with the focus on it.
 */
#include "app/tsui/NewTargetDlg.h"

#include "app/mainframe/Prompt.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTitleEdit = 28856;
constexpr UINT kTitleNew = 28858;
constexpr UINT kMsgTitle = 28863;
constexpr UINT kMsgBadConstant = 28864;
constexpr UINT kMsgNotAdded = 28860;
constexpr UINT kFieldStored = 15799;
constexpr UINT kFieldConstant = 15798;
constexpr UINT kFieldGeneric = 28853;
constexpr UINT kFieldAbsolute = 15797;
constexpr UINT kKeypadMode = 256;
constexpr int kMaxName = 16;
// A value outside what any survey has (the name, the range, the text).
constexpr UINT kOutsideRange = 38190;
// The constants a prism or an instrument has, in millimetres.
constexpr double kMaxConstant = 999.9;

// One decimal with the unit right behind it is a form ParseConstant accepts, so a text written
// here can be read back: 17.5 becomes "17.5mm" and parses to 17.5 again.
CString Millimetres(double value)
{
    CString text;
    text.Format(L"%.1fmm", value);
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CNewTargetDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CNewTargetDlg, CXGDialog)
ON_EN_KILLFOCUS(CNewTargetDlg::IDC_CONSTANT, OnKillFocusConstant)
ON_EN_KILLFOCUS(CNewTargetDlg::IDC_ABSOLUTE, OnKillFocusAbsolute)
END_MESSAGE_MAP()

CNewTargetDlg::CNewTargetDlg(CWnd* pParent) : CXGDialog(OrientedTemplate(IDD, IDD_ALT), pParent) {}

// A target made by OnInitDialog belongs to m_ownTarget and goes with the dialog, so a pointer from
// GetTarget to it must not be kept longer. An edited target stays the caller's.
CNewTargetDlg::~CNewTargetDlg() = default;

// Must run before the dialog opens: OnInitDialog takes a null target as the request for a new one.
void CNewTargetDlg::Init(CTargetCollection* collection, CTarget* target, int nameEditable)
{
    m_pCollection = collection;
    m_pTarget = target;
    m_nameEditable = nameEditable;
}

// Asks the driver afresh on each call. Without a driver the result is 0, which the dialog handles
// like an instrument with no targets of its own: no second constant, and the kind free to choose.
int CNewTargetDlg::LinkType()
{
    const T2* driver = CTarget::GetDriver();
    return driver ? driver->GetOnboardLinkType() : 0;
}

int CNewTargetDlg::ParseConstant(const CString& text, double* value)
{
    // Millimetres, read whole: a number, "mm" only at its end and right
    // after it; "mm" alone, a lone sign or "1,5" is no constant of 0.
    CString number = text;
    // Lower case first, so that "MM" and "Mm" pass as the unit too.
    number.MakeLower();
    const bool unit = number.GetLength() >= 2 && number.Right(2) == L"mm";
    if (unit)
        number = number.Left(number.GetLength() - 2);
    // Looked for after the unit is cut off, so "12 mm" is refused for the blank left behind the
    // 12, while "12mm" goes on as "12".
    if (number.FindOneOf(L" \t") >= 0)
        return 0;
    if (number.IsEmpty()) {
        if (unit)
            return 0;
        if (value)
            *value = 0.0;
        return 1;
    }
    // Exponents are switched off, so "1e2" does not pass as 100.
    kv::number::Form form;
    form.exponent = false;
    double read = 0.0;
    if (!CSurveyUtility::ParseNumber(number, &read, form))
        return 0;
    // Written on success only, so a refused text leaves the caller's variable as it was; a null
    // pointer just tests the text.
    if (value)
        *value = read;
    return 1;
}

// Both ends count as inside. A NaN fails both comparisons and is therefore out of range.
bool CNewTargetDlg::ConstantInRange(double millimetres)
{
    return millimetres >= -kMaxConstant && millimetres <= kMaxConstant;
}

// The edits are bound twice, as controls for focus and selection and as strings for their text.
// The two lists are bound as controls only, so UpdateData neither reads nor changes their
// selection.
void CNewTargetDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Control(pDX, IDC_CONSTANT, m_editConstant);
    DDX_Control(pDX, IDC_ABSOLUTE, m_editAbsolute);
    DDX_Control(pDX, IDC_TYPE, m_comboType);
    DDX_Control(pDX, IDC_KIND, m_comboKind);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_CONSTANT, m_strConstant);
    DDX_Text(pDX, IDC_ABSOLUTE, m_strAbsolute);
}

BOOL CNewTargetDlg::OnInitDialog()
{
    // Has to be settled before the next step, after which m_pTarget is never null and no longer
    // tells a new target from an edited one.
    m_editing = m_pTarget ? 1 : 0;
    if (!m_pTarget) {
        m_ownTarget = std::make_unique<CTarget>();
        m_pTarget = m_ownTarget.get();
    }
    const int link = LinkType();
    const bool onboard = link >= 1 && link <= 4;
    const wchar_t* suffix = link == 1 ? L"-Davro" : onboard ? L"-Tarvel" : L"";
    SetTitle(CString(CLoadStr(m_editing ? kTitleEdit : kTitleNew)));
    SetHelpFile(CString(m_editing ? L"Screen-EditTarget" : L"Screen-TM-NewTarget") + suffix + L".htm");
    SetButtonLayout(1);
    SetOkButton(CString(CLoadStr(24601)));
    SetCancelButton(CString(CLoadStr(24735)));
    CXGDialog::OnInitDialog();

    // The name is locked only for an edited target; a new one can be named whatever nameEditable
    // says.
    if (m_editing && m_nameEditable == 0)
        m_editName.EnableWindow(FALSE);

    // The order here is the order on screen. The kind number travels as item data, so selecting
    // and reading go by kind and not by position.
    for (int kind : {1, 0, 3, 9, 5, 2, 4})
        m_comboKind.AddItem(CTarget::GetPrismKindName(kind), static_cast<UINT>(kind));
    m_comboKind.SelectData(CTarget::kKindUserDefined);
    if (onboard)
        m_comboKind.EnableWindow(FALSE);

    // The types on offer depend on the instrument and the target. Link 2 gives types 0 and 2, link
    // 4 gives all three, and link 0 gives 0 and 1, plus 2 when the target's manufacturer is 1 to
    // 4.
    m_comboType.AddItem(CTarget::GetTypeName(0), 0);
    if (!(link >= 1 && link <= 3))
        m_comboType.AddItem(CTarget::GetTypeName(1), 1);
    if (onboard || (m_pTarget->m_manufacturer >= 1 && m_pTarget->m_manufacturer <= 4))
        m_comboType.AddItem(CTarget::GetTypeName(2), 2);
    if (m_comboType.HasData(m_pTarget->m_type))
        m_comboType.SelectData(m_pTarget->m_type);
    else
        m_comboType.SetCurSel(-1);

    // The second constant exists for link 1 alone. Elsewhere its field is hidden, RefreshConstants
    // does not fill it and OnOK does not read it.
    const bool absolute = link == 1;
    if (CWnd* label = GetDlgItem(IDC_ABSOLUTE_LABEL))
        label->ShowWindow(absolute ? SW_SHOW : SW_HIDE);
    m_editAbsolute.ShowWindow(absolute ? SW_SHOW : SW_HIDE);
    if (absolute) {
        SetDlgItemText(IDC_ABSOLUTE_LABEL, CString(CLoadStr(15805)));
        SetDlgItemText(IDC_CONSTANT_LABEL, CString(CLoadStr(15806)));
    } else if (onboard) {
        SetDlgItemText(IDC_CONSTANT_LABEL, CString(CLoadStr(15807)));
    }

    if (m_editing) {
        m_strName = m_pTarget->m_name;
        // A type or kind the lists do not offer is left unselected, so that
        // OK keeps it instead of turning it into the first item's.
        for (CComboEx* combo : {&m_comboType, &m_comboKind}) {
            // The address of the control tells which list this is; the target keeps its prism kind
            // in m_icon.
            const int value = combo == &m_comboType ? m_pTarget->m_type : m_pTarget->m_icon;
            if (combo->HasData(value))
                combo->SelectData(value);
            else
                combo->SetCurSel(-1);
        }
    }
    m_editName.SetMode(kKeypadMode);
    m_editConstant.SetMode(kKeypadMode);
    m_editAbsolute.SetMode(kKeypadMode);
    // Writes all bound strings to the screen, the name among them, so m_strName must be set by
    // now; the name can be selected only once its text is there.
    RefreshConstants();
    m_editName.SetFocus();
    if (m_nameEditable == 1)
        m_editName.SetSel(0, -1);
    // FALSE tells the dialog manager that the focus was set here, so it does not move it to the
    // first control.
    return FALSE;
}

// Rewrites only a text whose last parse was accepted. A refused entry such as "1,5" stays as
// typed, to be corrected, even when the other field is refreshed.
void CNewTargetDlg::RefreshConstants()
{
    if (m_constantValid == 1)
        m_strConstant = Millimetres(m_pTarget->m_prismConstant);
    if (LinkType() == 1 && m_offsetConstantValid == 1)
        m_strAbsolute = Millimetres(m_pTarget->GetPrismConstantOffset());
    UpdateData(FALSE);
}

void CNewTargetDlg::OnKillFocusConstant()
{
    if (!UpdateData(TRUE))
        return;
    double value = 0.0;
    // A constant outside what a prism has is refused at OK, never taken.
    m_constantValid = ParseConstant(m_strConstant, &value) && ConstantInRange(value);
    // The accepted value goes into the target and comes back in the standard form, so "5" turns
    // into "5.0mm" on leaving the field.
    if (m_constantValid) {
        m_pTarget->m_prismConstant = value;
        RefreshConstants();
    }
}

void CNewTargetDlg::OnKillFocusAbsolute()
{
    if (!UpdateData(TRUE))
        return;
    double value = 0.0;
    m_offsetConstantValid = ParseConstant(m_strAbsolute, &value) && ConstantInRange(value);
    if (m_offsetConstantValid) {
        m_pTarget->SetPrismConstantOffset(value);
        RefreshConstants();
    }
}

void CNewTargetDlg::RejectField(CEditEx& edit, UINT what)
{
    CString text;
    text.Format(CLoadStr(kMsgBadConstant), static_cast<const wchar_t*>(CString(CLoadStr(what))));
    CPrompt prompt{CString(CLoadStr(kMsgTitle))};
    prompt.ShowMessage(text);
    // With the whole text selected, the next key typed replaces the refused entry.
    edit.SetSel(0, -1);
    edit.SetFocus();
}

// Works on a copy of the typed text, because Trim changes the string it is called on.
void CNewTargetDlg::RejectOutOfRange(CEditEx& edit, UINT what, const CString& typed)
{
    CString text;
    text.Format(CLoadStr(kOutsideRange), CString(CLoadStr(what)).GetString(), L"-999.9 mm", L"999.9 mm",
                CString(typed).Trim().GetString());
    CPrompt prompt{CString(CLoadStr(kMsgTitle))};
    prompt.ShowMessage(text);
    edit.SetSel(0, -1);
    edit.SetFocus();
}

void CNewTargetDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const int link = LinkType();
    const bool onboard = link >= 1 && link <= 4;
    double value = 0.0;
    // The same field carries a different label for each link group, so the message names it by the
    // matching word.
    const UINT constantWord = link == 1 ? kFieldStored : onboard ? kFieldConstant : kFieldGeneric;
    if (!ParseConstant(m_strConstant, &value)) {
        RejectField(m_editConstant, constantWord);
        return;
    }
    if (!ConstantInRange(value)) {
        RejectOutOfRange(m_editConstant, constantWord, m_strConstant);
        return;
    }
    m_pTarget->m_prismConstant = value;
    if (link == 1) {
        if (!ParseConstant(m_strAbsolute, &value)) {
            RejectField(m_editAbsolute, kFieldAbsolute);
            return;
        }
        if (!ConstantInRange(value)) {
            RejectOutOfRange(m_editAbsolute, kFieldAbsolute, m_strAbsolute);
            return;
        }
        m_pTarget->SetPrismConstantOffset(value);
    }

    // An edited target with a locked name skips the search for repeats, as its name is already a
    // listed one.
    const int checkDuplicates = !m_editing || m_nameEditable == 1 ? 1 : 0;
    CString error;
    if (!m_pTarget->SetName(m_strName, &error, checkDuplicates, checkDuplicates, kMaxName)) {
        CPrompt prompt{CString(CLoadStr(kMsgTitle))};
        prompt.ShowMessage(error);
        m_editName.SetFocus();
        return;
    }
    // The application's library is the one the name check reads; a dialog
    // on another collection looks at that one too.
    if (checkDuplicates && m_pCollection) {
        // Compares the name as SetName left it in the target, and exactly: "Prism" and "PRISM"
        // count as two names.
        for (int i = 0; i < m_pCollection->GetCount(); ++i) {
            if (m_pCollection->GetAt(i)->m_name.Compare(m_pTarget->m_name) == 0) {
                error.Format(CLoadStr(28857), static_cast<const wchar_t*>(m_pTarget->m_name));
                CPrompt prompt{CString(CLoadStr(kMsgTitle))};
                prompt.ShowMessage(error);
                m_editName.SetFocus();
                return;
            }
        }
    }
    m_pTarget->SetType(m_comboType.GetSelData());
    // With an onboard link the kind list is disabled, so its selection is passed over and the kind
    // becomes the user-defined one.
    if (!onboard)
        m_pTarget->SetPrismKind(m_comboKind.GetSelData());
    else if (m_pTarget->m_icon != CTarget::kKindUserDefined)
        m_pTarget->m_icon = CTarget::kKindUserDefined;

    // A missing collection or a refused add is reported, and the dialog closes with OK all the
    // same.
    if (!m_editing) {
        if (!m_pCollection || !m_pCollection->Add(m_pTarget)) {
            CPrompt prompt{CString(CLoadStr(kTitleNew))};
            prompt.ShowMessage(CString(CLoadStr(kMsgNotAdded)));
        }
    }
    CXGDialog::OnOK();
}
