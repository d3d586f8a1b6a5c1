/*
 * Shows the angles and distances of ShownShot and prepares the instrument for the turn to the
 * design point. The caller fills ShownShot and PointId before the dialog opens and finds the
 * choice to turn in TurnFlag. The extra button sets the circle so that the design direction reads
 * zero, which also shifts the stored backsight reading and writes the setup to the raw file. OK
 * releases lock and tracking before it closes, except for one radio setup.
 */
#include "app/staking/StakeInfoDlg.h"

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "compute/tscalc.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 24821, IDS_OK = 24822, IDS_THIRD = 24823, IDS_CANCEL = 24824;
constexpr UINT IDS_ASK_CIRCLE = 24825, IDS_CIRCLE_REFUSED = 24826;
// The radio handle that keeps its lock through a turn.
constexpr UINT kModelKeepsLock = 0x20001;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Res(UINT id) { return CString(CLoadStr(id)); }

}  // namespace

IMPLEMENT_DYNAMIC(CStakeInfoDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CStakeInfoDlg, CXGDialog)
ON_COMMAND(CStakeInfoDlg::IDC_THIRD, OnSetCircle)
END_MESSAGE_MAP()

CStakeInfoDlg::CStakeInfoDlg(CWnd* parent) : CXGDialog(IDD, parent) { ShownShot.InitShot(); }

CStakeInfoDlg::~CStakeInfoDlg() = default;

void CStakeInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SI_HA, HaText);
    DDX_Text(pDX, IDC_SI_VA, VaText);
    DDX_Text(pDX, IDC_SI_HD, HdText);
    DDX_Text(pDX, IDC_SI_SD, SdText);
    DDX_Check(pDX, IDC_SI_TURN, TurnFlag);
}

BOOL CStakeInfoDlg::OnInitDialog()
{
    SetTitle(Res(IDS_TITLE) + PointId);
    SetButtonLayout(3);
    SetOkButton(Res(IDS_OK));
    SetExtraButton(Res(IDS_THIRD));
    SetCancelButton(Res(IDS_CANCEL));
    CXGDialog::OnInitDialog();
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2 || !t2->HasPositioning()) {
        // Without positioning the instrument cannot turn by itself, so the choice is cleared as
        // well as disabled and the caller does not read a leftover 1.
        TurnFlag = 0;
        if (CWnd* turn = GetDlgItem(IDC_SI_TURN))
            turn->EnableWindow(FALSE);
    }
    // Type 3 sets its circle by the surveyor's hand.
    if ((!t2 || !t2->CanSetHorizontalAngle()) && (!app || app->GetInstType() != 3))
        if (CBtn* third = GetExtraButton(); third && third->m_hWnd)
            third->EnableWindow(FALSE);
    // The values are read at arm's length: bold and a little taller.
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    wcscpy(lf.lfFaceName, L"Tahoma");
    const int extra = app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(3) : 3;
    // A negative height asks for a character height, so taking the extra off makes the text
    // larger: -13 becomes -16 at normal scale.
    lf.lfHeight -= extra;
    // The dialog object can be opened again, and the old font must go before a new one is created
    // in the same member. The font is a member because the controls use it without owning it.
    m_bold.DeleteObject();
    m_bold.CreateFontIndirect(&lf);
    // Relies on the label and value ids being consecutive, 1201 to 1208; the turn check box at
    // 1209 keeps its normal font.
    for (int id = IDC_SI_HA_LABEL; id <= IDC_SI_SD; ++id)
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.GetSafeHandle()), FALSE);
    UpdateDisplay();
    return TRUE;
}

void CStakeInfoDlg::UpdateDisplay()
{
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    HaText.Empty();
    VaText.Empty();
    SdText.Empty();
    HdText.Empty();
    if (su) {
        su->FormatAngle(HaText, ShownShot.hz, 0, 0, 0, -1);
        su->FormatAngle(VaText, ShownShot.zenith, 0, 0, 0, -1);
        su->FormatDistance(SdText, ShownShot.slopeDist, CSurveyUtility::DistanceOptions());
        // The horizontal distance needs both the slope distance and the zenith angle; if either is
        // undefined, its text stays empty.
        if (defined(ShownShot.slopeDist) && defined(ShownShot.zenith))
            su->FormatDistance(HdText, JobFrame::Current().GroundHorizontal(ShownShot),
                              CSurveyUtility::DistanceOptions());
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void CStakeInfoDlg::OnOK()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->HasTrackingCommand()) {
        CRadio* radio = t2->GetRadio();
        // Both conditions must hold, the model code and the connection; the same model on another
        // connection loses its lock.
        const bool keepLock =
            t2->GetModelCode() == kModelKeepsLock && radio && radio->GetEffectiveConnection(t2->GetModelCode()) == 3;
        if (!keepLock) {
            t2->SetLock(0, nullptr);
            t2->SetTrackingMode(0, 0, nullptr);
        }
    }
    CXGDialog::OnOK();
}

int CStakeInfoDlg::MeasureAngles(Shot* out)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    // The circle check reads the instrument as a measurement does: only
    // the setup's instrument.
    return t2 && t2->VerifyInstrument(nullptr) && t2->MeasureAngles(out, nullptr) ? 1 : 0;
}

int CStakeInfoDlg::SetHorizontalCircle(double degrees)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 && t2->SetCircle(degrees, nullptr) ? 1 : 0;
}

// Works in a fixed order: measure, set the circle, then correct the setup. Both failures return 0,
// and m_circleRefused tells a refusal by the instrument from angles that could not be measured.
int CStakeInfoDlg::SetCircleToDesign()
{
    m_circleRefused = 0;
    CKestrovaApp* app = App();
    if (!app || !defined(ShownShot.hz))
        return 0;
    Shot measured;
    measured.InitShot();
    if (!MeasureAngles(&measured) || !defined(measured.hz))
        return 0;
    // The circle is set where the instrument points now, not at the design. With 100 measured and
    // a design of 30, the present direction is set to 70, so the design direction reads 0.
    const double reading = normang(measured.hz - ShownShot.hz);
    if (!SetHorizontalCircle(reading)) {
        // The circle still reads as before: the design angle stays the
        // one to turn to, and neither the setup nor the log changes.
        m_circleRefused = 1;
        return 0;
    }
    if (CSetupManager* setup = app->GetSetupManager()) {
        COrientate* o = setup->GetOrientate();
        // The backsight reading shifts by the same amount as the circle, or the orientation would
        // be wrong for later shots. In the example the shift is 70 - 100, normalised to 330, and a
        // backsight of 50 becomes 20.
        o->backsightShot.hz = normang(o->backsightShot.hz + normang(reading - measured.hz));
        o->changed = 1;
        const Pnt* station = o->GetStationPnt();
        // Written after the correction, so that the record carries the new backsight reading.
        if (CTDSRaw* raw = app->GetRawFile(); raw && station)
            raw->WriteSetup(station, o->GetBacksightPnt(), o->backsightAzimuth, o->backsightShot, 0);
    }
    // The design direction now reads zero. Pressing the button again therefore asks for the
    // reading the circle already has.
    ShownShot.hz = 0.0;
    UpdateDisplay();
    return 1;
}

void CStakeInfoDlg::OnSetCircle()
{
    CPrompt ask(GetAppTitle(), 4);
    if (ask.AskYesNo(Res(IDS_ASK_CIRCLE), 1) != 1)
        return;
    SetCircleToDesign();
    if (m_circleRefused) {
        CPrompt say(GetAppTitle(), 4);
        say.ShowMessage(Res(IDS_CIRCLE_REFUSED));
    }
}
