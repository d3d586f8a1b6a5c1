#include "app/tsui/ManualDistanceDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 23080;
constexpr UINT IDS_WAITING_FOR_METER = 15038;
constexpr UINT kKeypadMode = 256;

const UINT WM_T2_MESSAGE = ::RegisterWindowMessage(L"T2_Message");

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
T2* Driver()
{
    CKestrovaApp* app = App();
    return app ? app->GetT2() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CManualDistanceDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CManualDistanceDlg, CXGDialog)
ON_BN_CLICKED(CManualDistanceDlg::IDC_HORIZONTAL, OnHorizontal)
ON_BN_CLICKED(CManualDistanceDlg::IDC_SLOPE, OnSlope)
ON_EN_KILLFOCUS(CManualDistanceDlg::IDC_DISTANCE, OnKillFocusDistance)
ON_REGISTERED_MESSAGE(WM_T2_MESSAGE, OnMeterReading)
END_MESSAGE_MAP()

CManualDistanceDlg::CManualDistanceDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CManualDistanceDlg::~CManualDistanceDlg()
{
    // The driver never keeps a window that is gone.
    StopWaiting();
}

void CManualDistanceDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISTANCE, m_editDistance);
    // A field holding a refused entry keeps it: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_DISTANCE, m_strDistance);
}

BOOL CManualDistanceDlg::OnInitDialog()
{
    SetTitle(m_titleText.IsEmpty() ? CString(CLoadStr(IDS_TITLE)) : m_titleText);
    SetHelpFile(L"measurement_mode_manual_distance.htm");
    CXGDialog::OnInitDialog();
    CKestrovaApp* app = App();
    T2* t2 = Driver();
    const UINT type = app ? app->GetInstType() : 0;
    if ((type == 2 || type == 256) && t2 && t2->IsRangefinder() && t2->IsConnected()) {
        t2->SetRanvexPost(this);
        m_waitingForMeter = 1;
    }
    if (CWnd* slope = GetDlgItem(IDC_SLOPE))
        slope->ShowWindow(m_offerSlopeDistance ? SW_SHOW : SW_HIDE);
    CheckDlgButton(IDC_SLOPE, m_distanceKind == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_HORIZONTAL, m_distanceKind == 1 ? BST_UNCHECKED : BST_CHECKED);
    if (m_waitingForMeter) {
        m_strDistance = CString(CLoadStr(IDS_WAITING_FOR_METER)) + t2->GetRanvexReading().text;
        UpdateData(FALSE);
    } else {
        m_editDistance.SetMode(kKeypadMode);
        ShowDistance();
    }
    m_editDistance.SetFocus();
    m_editDistance.SetSel(0, -1);
    return FALSE;
}

void CManualDistanceDlg::ShowDistance()
{
    if (CKestrovaApp* app = App())
        app->GetSurveyUtility()->FormatDistance(m_strDistance, m_distance, CSurveyUtility::DistanceOptions());
    UpdateData(FALSE);
}

void CManualDistanceDlg::StopWaiting()
{
    if (!m_waitingForMeter)
        return;
    m_waitingForMeter = 0;
    if (T2* t2 = Driver())
        t2->SetRanvexPost(nullptr);
}

void CManualDistanceDlg::OnSlope() { m_distanceKind = 1; }

void CManualDistanceDlg::OnHorizontal() { m_distanceKind = 0; }

void CManualDistanceDlg::OnKillFocusDistance()
{
    if (m_waitingForMeter)
        return;
    ReadDistance();
    ShowDistance();
}

bool CManualDistanceDlg::ReadDistance()
{
    CKestrovaApp* app = App();
    CWnd* field = m_hWnd ? GetDlgItem(IDC_DISTANCE) : nullptr;
    if (!app || !field)
        return true;
    // A distance that does not read is refused in its field: no shot is
    // taken with a distance the surveyor did not give.
    return kv::entry::ReadDistance(*app->GetSurveyUtility(), field, GetTitle(), &m_distance);
}

LRESULT CManualDistanceDlg::OnMeterReading(WPARAM wParam, LPARAM)
{
    if (wParam != 0 || !m_waitingForMeter)
        return 0;
    StopWaiting();
    T2* t2 = Driver();
    CKestrovaApp* app = App();
    if (t2 && app) {
        // The meter reads metres; the entry is in the job's unit.
        const double metres = t2->GetRanvexReading().distance;
        m_distance = app->GetSurveyUtility()->ConvertLength(metres, 1, 0);
    }
    ShowDistance();
    CXGDialog::OnOK();
    return 0;
}

void CManualDistanceDlg::OnOK()
{
    // The distance still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    if (!m_waitingForMeter &&
        !kv::entry::ReadPendingEntries(this, {IDC_DISTANCE}, [this](int) { return ReadDistance(); }))
        return;
    StopWaiting();
    CXGDialog::OnOK();
}

void CManualDistanceDlg::OnCancel()
{
    StopWaiting();
    CXGDialog::OnCancel();
}
