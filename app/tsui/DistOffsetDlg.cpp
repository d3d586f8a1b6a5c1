/*
 * Asks for the offsets of a point from the measured one in distance, sideways and in height. While
 * the dialog is open the three offset members hold sizes, and the direction is kept apart in the
 * sign flags and the side the user stands on. Leaving a field reads its text into the member, and
 * Refresh writes members and flags back to the controls. OnOK reads all fields once more, turns
 * the sizes into signed offsets in the same members, and hands the chosen side to the driver.
 */
#include "app/tsui/DistOffsetDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/tsui/InstDialogSupport.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 20962;
constexpr UINT IDS_OK = 20963;
constexpr UINT IDS_LR_RIGHT = 20967, IDS_LR_LEFT = 20968;
constexpr UINT IDS_HD_FURTHER = 20969, IDS_HD_NEARER = 20970;
constexpr UINT IDS_VD_UP = 20971, IDS_VD_DOWN = 20972;
constexpr UINT kKeypadMode = 256;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

} // namespace

IMPLEMENT_DYNAMIC(CDistOffsetDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CDistOffsetDlg, CXGDialog)
ON_EN_KILLFOCUS(CDistOffsetDlg::IDC_HD, OnKillFocusHd)
ON_EN_KILLFOCUS(CDistOffsetDlg::IDC_LR, OnKillFocusLr)
ON_EN_KILLFOCUS(CDistOffsetDlg::IDC_VD, OnKillFocusVd)
ON_BN_CLICKED(CDistOffsetDlg::IDC_HD_SIGN, OnToggleHdSign)
ON_BN_CLICKED(CDistOffsetDlg::IDC_LR_SIGN, OnToggleLrSign)
ON_BN_CLICKED(CDistOffsetDlg::IDC_VD_SIGN, OnToggleVdSign)
ON_BN_CLICKED(CDistOffsetDlg::IDC_AT_INSTRUMENT, OnUserAtInstrument)
ON_BN_CLICKED(CDistOffsetDlg::IDC_AT_TARGET, OnUserAtTarget)
END_MESSAGE_MAP()

CDistOffsetDlg::CDistOffsetDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

void CDistOffsetDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HD, m_editHd);
    DDX_Control(pDX, IDC_LR, m_editLr);
    DDX_Control(pDX, IDC_VD, m_editVd);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_HD, m_strHd);
    kv::entry::DDX_Entry(pDX, IDC_LR, m_strLr);
    kv::entry::DDX_Entry(pDX, IDC_VD, m_strVd);
}

BOOL CDistOffsetDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetOkButton(CString(CLoadStr(IDS_OK)));
    SetHelpFile(L"measurement_mode_distance_offset.htm");
    CXGDialog::OnInitDialog();
    CKestrovaApp* app = App();
    // The side starts from the driver's current setting; without a driver the member's value
    // stands.
    if (T2* t2 = app ? app->GetT2() : nullptr)
        m_userAtInstrument = t2->GetUserAtInstrument() ? 1 : 0;
    // The offsets belong to one point; the signs carry on to the next.
    m_hdOffset = m_lrOffset = m_vdOffset = 0.0;
    // The edit controls are attached through DoDataExchange, so they are set up after the base
    // class has initialised the dialog.
    m_editHd.SetMode(kKeypadMode);
    m_editLr.SetMode(kKeypadMode);
    m_editVd.SetMode(kKeypadMode);
    Refresh();
    m_editHd.SetFocus();
    m_editHd.SetSel(0, -1);
    // FALSE because the focus was set here; TRUE would let the dialog manager move it to its
    // default control.
    return FALSE;
}

void CDistOffsetDlg::Refresh()
{
    if (CKestrovaApp* app = App()) {
        CSurveyUtility* util = app->GetSurveyUtility();
        util->FormatDistance(m_strHd, m_hdOffset, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strLr, m_lrOffset, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strVd, m_vdOffset, CSurveyUtility::DistanceOptions());
    }
    CheckDlgButton(IDC_AT_INSTRUMENT, m_userAtInstrument ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AT_TARGET, m_userAtInstrument ? BST_UNCHECKED : BST_CHECKED);
    // A flag of 1 means right, further and up; 0 means left, nearer and down.
    SetDlgItemText(IDC_LR_SIGN, CString(CLoadStr(m_lrSign ? IDS_LR_RIGHT : IDS_LR_LEFT)));
    SetDlgItemText(IDC_HD_SIGN, CString(CLoadStr(m_hdSign ? IDS_HD_FURTHER : IDS_HD_NEARER)));
    SetDlgItemText(IDC_VD_SIGN, CString(CLoadStr(m_vdSign ? IDS_VD_UP : IDS_VD_DOWN)));
    UpdateData(FALSE);
}

bool CDistOffsetDlg::Evaluate(int id, double* value)
{
    // What does not read is refused in its field: no shot is offset by a
    // value the surveyor did not give. Only the sign buttons and the side
    // give a direction.
    return tsui::ReadOffsetSize(*this, id, value);
}

// The result of Evaluate is not needed here: a refused entry stays visible in its field through
// DDX_Entry, while Refresh formats the others again. The other two fields work the same way.
void CDistOffsetDlg::OnKillFocusHd()
{
    UpdateData(TRUE);
    Evaluate(IDC_HD, &m_hdOffset);
    Refresh();
}

void CDistOffsetDlg::OnKillFocusLr()
{
    UpdateData(TRUE);
    Evaluate(IDC_LR, &m_lrOffset);
    Refresh();
}

void CDistOffsetDlg::OnKillFocusVd()
{
    UpdateData(TRUE);
    Evaluate(IDC_VD, &m_vdOffset);
    Refresh();
}

// Only the flag changes; the size keeps its value until OnOK joins the two.
void CDistOffsetDlg::OnToggleHdSign()
{
    m_hdSign = m_hdSign ? 0 : 1;
    Refresh();
}

void CDistOffsetDlg::OnToggleLrSign()
{
    m_lrSign = m_lrSign ? 0 : 1;
    Refresh();
}

void CDistOffsetDlg::OnToggleVdSign()
{
    m_vdSign = m_vdSign ? 0 : 1;
    Refresh();
}

// The choice stays in the dialog until OnOK, so cancelling leaves the driver's setting alone.
void CDistOffsetDlg::OnUserAtInstrument()
{
    m_userAtInstrument = 1;
    Refresh();
}

void CDistOffsetDlg::OnUserAtTarget()
{
    m_userAtInstrument = 0;
    Refresh();
}

void CDistOffsetDlg::OnOK()
{
    // A value typed but not yet left counts as well.
    UpdateData(TRUE);
    // The first refused field ends the attempt with the dialog still open. No sign has been
    // applied by then, so a second OK starts from plain sizes again.
    if (!Evaluate(IDC_HD, &m_hdOffset) || !Evaluate(IDC_LR, &m_lrOffset) || !Evaluate(IDC_VD, &m_vdOffset))
        return;
    // Overwrites the sizes with signed values, so it must run once, after the last check that can
    // return. The side is passed along because it also bears on the directions.
    mmgeo::SignDistanceOffsets(&m_hdOffset, &m_lrOffset, &m_vdOffset, m_hdSign, m_lrSign, m_vdSign,
                               m_userAtInstrument);
    if (CKestrovaApp* app = App()) {
        // Given to the driver before the settings are saved; the next opening of the dialog reads
        // the side back from there.
        if (T2* t2 = app->GetT2())
            t2->SetUserAtInstrument(m_userAtInstrument);
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}
