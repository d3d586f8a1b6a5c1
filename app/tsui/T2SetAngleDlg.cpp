/*
 * Turns the instrument on a button press, either by the two typed angles or by fixed amounts. The
 * typed angles live in m_hz and m_v, which the kill-focus handlers fill through ReadAngle and
 * Refresh writes back as text, with kUnset for a blank field. The turns by button go through Turn,
 * except the change of face, which must measure the present pointing first. A field that holds a
 * refused entry blocks the two turns that use typed angles, but not the fixed ones.
 */
#include "app/tsui/T2SetAngleDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/DDX.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kErrorModel = 0x20000001;

// Row i describes m_buttons[i]. The two rows with a tooltip come first and DestroyWindow clears
// just those two by index, so a new order here has to be carried over there.
constexpr struct {
    int id;
    UINT caption;  // 0: the template's
    UINT tooltip;  // 0: none
} kButtons[5] = {
    {CT2SetAngleDlg::IDC_TURN_TO, 0, 25651}, {CT2SetAngleDlg::IDC_TURN_BY, 0, 25652},
    {CT2SetAngleDlg::IDC_RIGHT, 25653, 0},   {CT2SetAngleDlg::IDC_LEFT, 25654, 0},
    {CT2SetAngleDlg::IDC_FACE, 0, 0},
};

}  // namespace

IMPLEMENT_DYNAMIC(CT2SetAngleDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2SetAngleDlg, CXGDialog)
ON_EN_KILLFOCUS(CT2SetAngleDlg::IDC_HZ, OnKillFocusHz)
ON_EN_KILLFOCUS(CT2SetAngleDlg::IDC_V, OnKillFocusV)
ON_BN_CLICKED(CT2SetAngleDlg::IDC_TURN_TO, OnTurnTo)
ON_BN_CLICKED(CT2SetAngleDlg::IDC_TURN_BY, OnTurnBy)
ON_BN_CLICKED(CT2SetAngleDlg::IDC_RIGHT, OnTurnRight)
ON_BN_CLICKED(CT2SetAngleDlg::IDC_LEFT, OnTurnLeft)
ON_BN_CLICKED(CT2SetAngleDlg::IDC_FACE, OnChangeFace)
END_MESSAGE_MAP()

CT2SetAngleDlg::CT2SetAngleDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

void CT2SetAngleDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HZ, m_editHz);
    DDX_Control(pDX, IDC_V, m_editV);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_HZ, m_strHz);
    kv::entry::DDX_Entry(pDX, IDC_V, m_strV);
}

BOOL CT2SetAngleDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25649)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"set_angle.htm");
    CXGDialog::OnInitDialog();
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    for (int i = 0; i < 5; ++i) {
        m_buttons[i].SubclassDlgItem(kButtons[i].id, this);
        m_buttons[i].Initialize(this, kButtons[i].id, 0,
                                kButtons[i].tooltip ? CString(CLoadStr(kButtons[i].tooltip)) : CString(), 0, 32, 1);
        if (kButtons[i].caption)
            m_buttons[i].SetWindowText(CString(CLoadStr(kButtons[i].caption)));
    }
    m_editHz.Init(256, this);
    m_editV.Init(256, this);
    // Without a connected driver that has positioning, fields and buttons are all disabled, so the
    // dialog opens but starts no turn.
    const BOOL usable = m_pT2 && m_pT2->IsConnected() && m_pT2->HasPositioning();
    for (CBtn& button : m_buttons)
        button.EnableWindow(usable);
    m_editHz.EnableWindow(usable);
    m_editV.EnableWindow(usable);
    Refresh();
    return TRUE;
}

BOOL CT2SetAngleDlg::DestroyWindow()
{
    for (int i = 0; i < 2; ++i)
        m_buttons[i].Clear();
    return CXGDialog::DestroyWindow();
}

void CT2SetAngleDlg::Refresh()
{
    // kUnset is assigned as a constant and not computed, so testing a double for equality is exact
    // here.
    m_strHz = m_hz == kUnset ? CString() : tsui::AngleText(m_hz, 0);
    m_strV = m_v == kUnset ? CString() : tsui::AngleText(m_v, 0);
    UpdateData(FALSE);
}

void CT2SetAngleDlg::ReadAngle(CEditEx& edit, double* value)
{
    CString text;
    edit.GetWindowText(text);
    // A blank field differs from a typed 0: kUnset lets each turn choose its own default for it.
    if (text.Trim().IsEmpty()) {
        *value = kUnset;
        return;
    }
    // An angle that does not read is refused in its field: the instrument is
    // never turned to an angle the surveyor did not give.
    if (CSurveyUtility* u = tsui::Utility())
        kv::entry::ReadDirection(*u, &edit, GetTitle(), value, 0, 1);
}

bool CT2SetAngleDlg::HoldsRefusedAngle() const
{
    return kv::entry::HoldsRefusedEntry(&m_editHz) || kv::entry::HoldsRefusedEntry(&m_editV);
}

void CT2SetAngleDlg::OnKillFocusHz()
{
    ReadAngle(m_editHz, &m_hz);
    Refresh();
}

void CT2SetAngleDlg::OnKillFocusV()
{
    ReadAngle(m_editV, &m_v);
    Refresh();
}

// The progress window is taken down whether or not the turn succeeds. Without a driver the result
// is 0, the same as a failed turn.
int CT2SetAngleDlg::Turn(UINT title, bool to, double hz, double v)
{
    if (!m_pT2)
        return 0;
    CProgressWnd* progress = m_pT2->ShowProgress(0, 4, CString(CLoadStr(title)), CString());
    int status = 0;
    const int turned = to ? m_pT2->TurnTo(hz, v, 1, progress, &status) : m_pT2->TurnBy(hz, v, 1, progress, &status);
    m_pT2->HideProgress();
    return turned;
}

void CT2SetAngleDlg::ReportFailedTurn()
{
    // Just one model code gets a message here; for others, or when the driver has no text for the
    // status, a failed turn is passed over silently.
    if (!m_pT2 || m_pT2->GetModelCode() != kErrorModel)
        return;
    int code = 0;
    const int status = m_pT2->GetLastError(&code);
    CString text;
    int symbol = 10;
    if (!m_pT2->GetStatusText(status, nullptr, code, &text, &symbol) || text.IsEmpty())
        return;
    CPrompt prompt{CString(CLoadStr(15641))};
    prompt.ShowMessage(text);
}

void CT2SetAngleDlg::OnTurnTo()
{
    // Moving the focus makes a field still being edited send EN_KILLFOCUS at once, so its handler
    // has stored the angle, or refused it, before the check and the turn below.
    GetDlgItem(IDC_TURN_TO)->SetFocus();
    if (HoldsRefusedAngle())
        return;
    // A blank direction counts as 0 and a blank vertical angle as 90, which is level: with only 45
    // typed as direction, the turn goes to 45 and 90.
    if (!Turn(15792, true, m_hz == kUnset ? 0.0 : m_hz, m_v == kUnset ? 90.0 : m_v))
        ReportFailedTurn();
}

void CT2SetAngleDlg::OnTurnBy()
{
    GetDlgItem(IDC_TURN_BY)->SetFocus();
    if (HoldsRefusedAngle())
        return;
    // For a difference, blank means no movement on that axis, hence 0 for the vertical angle
    // instead of 90.
    if (!Turn(15793, false, m_hz == kUnset ? 0.0 : m_hz, m_v == kUnset ? 0.0 : m_v))
        ReportFailedTurn();
}

void CT2SetAngleDlg::OnTurnRight() { Turn(15795, false, 90.0, 0.0); }

void CT2SetAngleDlg::OnTurnLeft() { Turn(15794, false, -90.0, 0.0); }

void CT2SetAngleDlg::OnChangeFace()
{
    if (!m_pT2)
        return;
    CProgressWnd* progress = m_pT2->ShowProgress(0, 4, CString(CLoadStr(15796)), CString());
    Shot shot;
    // The target on the other face is computed from the present pointing: at 30 and 80 it is 30 +
    // 180 = 210 and 360 - 80 = 280. If the measurement fails, no turn is made.
    if (m_pT2->Measure(&shot, 2, progress, nullptr) == 1)
        m_pT2->TurnTo(shot.hz + 180.0, 360.0 - shot.zenith, 1, progress, nullptr);
    m_pT2->HideProgress();
}
