/*
 * Lets the user set an elevation to stake and passes it to the main frame's stake bar.
 * StakeElevation is the value that counts, and the field only shows it formatted: leaving the
 * field or pressing OK reads the text back, while picking a stored point replaces the value
 * directly. OK and Cancel both hide the dialog and show the return dialog, if one is set.
 */
#include "app/staking/StakeHgtDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 24827, IDS_OK = 24828, IDS_POINT = 24829;
constexpr UINT kEntryMode = 280;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Res(UINT id) { return CString(CLoadStr(id)); }

}  // namespace

IMPLEMENT_DYNAMIC(CStakeHgtDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CStakeHgtDlg, CXGDialog)
ON_EN_KILLFOCUS(CStakeHgtDlg::IDC_SH_ELEVATION, OnElevationKillFocus)
ON_BN_CLICKED(CStakeHgtDlg::IDC_SH_POINT, OnPointButton)
END_MESSAGE_MAP()

CStakeHgtDlg::CStakeHgtDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CStakeHgtDlg::~CStakeHgtDlg() = default;

void CStakeHgtDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // A field holding a refused entry keeps it: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_SH_ELEVATION, ElevationText);
}

BOOL CStakeHgtDlg::OnInitDialog()
{
    // While this is 0, neither a focus change nor UpdateDisplay touches controls that are not set
    // up yet.
    m_ready = 0;
    SetTitle(Res(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(Res(IDS_OK), 637);
    SetHelpFile(L"Stake_Elevation.htm");
    CXGDialog::OnInitDialog();
    if (m_elevation.SubclassDlgItem(IDC_SH_ELEVATION, this))
        m_elevation.Init(kEntryMode, this);
    if (m_point.SubclassDlgItem(IDC_SH_POINT, this)) {
        m_point.Initialize(this, IDC_SH_POINT, 0, Res(IDS_POINT), 0, 0, 1);
        m_point.SetWindowText(Res(IDS_POINT));
    }
    m_ready = 1;
    UpdateDisplay();
    return TRUE;
}

BOOL CStakeHgtDlg::DestroyWindow()
{
    // Cleared first, so that a field losing focus during the teardown is not read or rewritten.
    m_ready = 0;
    m_point.Clear();
    return CXGDialog::DestroyWindow();
}

void CStakeHgtDlg::UpdateDisplay()
{
    CKestrovaApp* app = App();
    ElevationText.Empty();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        su->FormatDistance(ElevationText, StakeElevation, CSurveyUtility::DistanceOptions());
    m_written = ElevationText;
    if (m_hWnd && m_ready)
        UpdateData(FALSE);
}

void CStakeHgtDlg::OnElevationKillFocus()
{
    if (!m_ready)
        return;
    // The display is rewritten whatever the result, because the data exchange leaves a refused
    // entry in its field.
    ReadElevation();
    UpdateDisplay();
}

bool CStakeHgtDlg::ReadElevation()
{
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    if (!su || !m_elevation.m_hWnd)
        return true;
    CString text;
    m_elevation.GetWindowText(text);
    // An untouched field is not parsed: if 12.3456 is shown as 12.35, reading it back would lose
    // the last digits.
    if (text == m_written)
        return true;
    // An elevation that does not read is refused in its field: nothing is
    // staked to a height the surveyor did not give.
    return kv::entry::ReadDistance(*su, &m_elevation, GetTitle(), &StakeElevation);
}

void CStakeHgtDlg::OnPointButton()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CgPoint* point = frame ? frame->DBFBrowseSelect() : nullptr;
    if (!point)
        return;
    StakeElevation = point->getElevation();
    UpdateDisplay();
}

void CStakeHgtDlg::ShowReturnDialog()
{
    if (ReturnDialog)
        ReturnDialog->ShowModeless(1);
}

void CStakeHgtDlg::OnOK()
{
    // The entry is read here too, since OK can come while the field still has the focus. A refusal
    // keeps the dialog open.
    if (m_ready && !ReadElevation())
        return;
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowStakeBar(1, StakeElevation, nullptr);
    ShowReturnDialog();
}

void CStakeHgtDlg::OnCancel()
{
    HideModeless();
    ShowReturnDialog();
}
