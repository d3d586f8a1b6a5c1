/*
 * Presents the backsight check of a new setup and lets the surveyor accept it, observe again, or
 * choose how the horizontal circle is set. Everything shown is derived from m_summary by
 * ShowSummary, which also marks residuals that reach the instrument's tolerances. The handlers
 * write the surveyor's choices back into m_summary, and a change of circle mode runs ShowSummary
 * again.
 */
#include "app/tsui/OrientateResultDlg.h"

#include <cmath>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/tscalc.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TITLE = 28719;
constexpr UINT IDS_ACCEPT = 28720;
constexpr UINT IDS_AGAIN = 28721;
constexpr UINT IDS_CIRCLE_AZIMUTH = 28722;
constexpr UINT IDS_CIRCLE_ZERO = 28723;
constexpr UINT IDS_CIRCLE_UNCHANGED = 28724;
constexpr UINT IDS_HZ = 28725;
constexpr UINT IDS_ZENITH = 28726;
constexpr UINT IDS_SLOPE = 28727;
constexpr UINT IDS_HORIZONTAL = 28728;
constexpr UINT IDS_HI = 28729;
constexpr UINT IDS_HT = 28730;
constexpr double kArcSecondsPerRadian = 206264.7501689312;
constexpr double kUnset = SetupSummary::kUnset;
// These two are the indices passed to T2::GetLimitValue, not the tolerances themselves; the
// remarks give the unit of the value that comes back.
constexpr int kToleranceVertAngle = 5;  // arc-seconds
constexpr int kToleranceDistance = 6;   // metres

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }

CString Angle(double degrees, int direction)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr)
        util->FormatAngle(out, degrees, direction, 0, 0, -1);
    else
        out.Format(L"%.6f", degrees);
    return out;
}

// An unset length gives an empty text, so its caption stands without a number. The exact
// comparison works because the marker is assigned, never calculated.
CString Length(double value)
{
    if (value == kUnset)
        return CString();
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr)
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.3f", value);
    return out;
}
}  // namespace

IMPLEMENT_DYNAMIC(COrientateResultDlg, CXGDialog)

BEGIN_MESSAGE_MAP(COrientateResultDlg, CXGDialog)
ON_CBN_SELCHANGE(COrientateResultDlg::IDC_CIRCLE_MODE, OnAzimuthModeChanged)
ON_BN_CLICKED(COrientateResultDlg::IDC_RECIPROCAL, OnReciprocalChanged)
ON_COMMAND(COrientateResultDlg::IDC_REDO, OnRedo)
END_MESSAGE_MAP()

COrientateResultDlg::COrientateResultDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

COrientateResultDlg::~COrientateResultDlg() = default;

// The two residual fields are bound twice, as controls so that Flag can colour them and as texts
// for their values.
void COrientateResultDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ELEV_RESIDUAL, m_elevationLabel);
    DDX_Control(pDX, IDC_DIST_RESIDUAL, m_distanceLabel);
    DDX_Control(pDX, IDC_CIRCLE_MODE, m_circleMode);
    DDX_Text(pDX, IDC_SUMMARY, m_strSummary);
    DDX_Text(pDX, IDC_CIRCLE_VALUE, m_strCircleValue);
    DDX_Text(pDX, IDC_DIST_RESIDUAL, m_strDistResidual);
    DDX_Text(pDX, IDC_ELEV_RESIDUAL, m_strElevResidual);
    DDX_Text(pDX, IDC_INVERSE, m_strInverse);
    DDX_Text(pDX, IDC_MEASURED_ELEV, m_strMeasuredElev);
    DDX_Check(pDX, IDC_RECIPROCAL, m_reciprocal);
}

BOOL COrientateResultDlg::OnInitDialog()
{
    SetTitle(Text(IDS_TITLE));
    SetHelpFile(L"Backsight_Summary.htm");
    SetButtonLayout(3);
    SetOkButton(Text(IDS_ACCEPT));
    SetExtraButton(Text(IDS_AGAIN));
    CXGDialog::OnInitDialog();
    m_circleMode.ResetContent();
    const UINT choices[] = {IDS_CIRCLE_AZIMUTH, IDS_CIRCLE_ZERO, IDS_CIRCLE_UNCHANGED};
    // Each entry carries its circle mode as item data, 0 azimuth, 1 zero and 2 unchanged, so the
    // rest of the code does not depend on list positions.
    for (int i = 0; i < 3; ++i)
        m_circleMode.SetItemData(m_circleMode.AddString(Text(choices[i])), static_cast<DWORD_PTR>(i));
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    // An instrument whose circle cannot be set, or none at all, forces mode 2. This must precede
    // ShowSummary, which selects the list entry and the circle value from the mode.
    if (!t2 || !t2->CanSetHorizontalAngle()) {
        m_summary.circleMode = 2;
        m_circleMode.EnableWindow(FALSE);
    }
    ShowSummary();
    return TRUE;
}

// Nothing takes the mark off again. Repeated calls of ShowSummary test the same residuals, since a
// change of circle mode does not alter them.
void COrientateResultDlg::Flag(CStaticEx& label, int& flagged)
{
    flagged = 1;
    label.SetBold(1);
    label.SetTextColor(RGB(255, 0, 0));
    label.Invalidate();
}

void COrientateResultDlg::ShowSummary()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    COrientate& o = m_summary.setupOrientation;
    const Shot& obs = o.backsightShot;
    // A backsight observed by angles alone has no distance: the slope line is left out and the
    // distance rows keep their N/A.
    const bool hasDistance = obs.slopeDist != kUnset && obs.slopeDist > 0.0;

    m_strSummary = Text(IDS_HZ) + Angle(obs.hz, 0) + Text(IDS_ZENITH) + Angle(obs.zenith, 0) + L"\n";
    if (hasDistance)
        m_strSummary += Text(IDS_SLOPE) + Length(obs.slopeDist) + Text(IDS_HORIZONTAL) + Length(JobFrame::Current().GroundHorizontal(obs)) + L"\n";
    m_strSummary += Text(IDS_HI) + Length(o.instrumentHeight) + Text(IDS_HT) + Length(obs.targetHt);

    m_strInverse = m_strDistResidual = m_strMeasuredElev = m_strElevResidual = L"N/A";
    if (o.stationPoint && o.backsightPoint && hasDistance) {
        m_strInverse = Length(m_summary.computedDistance);
        m_strDistResidual = Length(m_summary.distanceDifference);
        // Out of tolerance either way; the tolerance is kept in metres.
        const double tolerance = t2 ? t2->GetLimitValue(kToleranceDistance) : 0.0;
        // The difference is in job units, so the limit is converted to match. In a job in feet,
        // 0.01 m becomes about 0.0328, and a difference of -0.04 is flagged. A limit of 0 switches
        // the test off.
        const double toleranceJob = util ? util->ConvertLength(tolerance, 1, 0) : tolerance;
        if (m_summary.distanceDifference != kUnset && tolerance > 0.0 &&
            std::fabs(m_summary.distanceDifference) >= toleranceJob)
            Flag(m_distanceLabel, m_distanceFlagged);
    }
    // Unlike the distance rows, these do not ask for a measured distance; an unset elevation
    // figure simply comes out empty.
    const bool elevations = o.stationPoint && o.backsightPoint && defined(o.stationPoint->getElevation()) &&
                            defined(o.backsightPoint->getElevation());
    if (elevations) {
        m_strMeasuredElev = Length(m_summary.measuredElevation);
        m_strElevResidual = Length(m_summary.elevationDifference);
        // The elevation difference is judged as the angle it subtends over the distance between
        // the two points: 0.01 over 100 is about 20.6 arc-seconds, flagged at a limit of 20.
        // Testing h first keeps coincident points from dividing by zero.
        const double h = o.stationPoint->Distance(o.backsightPoint, 0);
        const double tolerance = t2 ? t2->GetLimitValue(kToleranceVertAngle) : 0.0;
        if (m_summary.elevationDifference != kUnset && h > 0.0 && tolerance > 0.0 &&
            std::fabs(std::atan(m_summary.elevationDifference / h)) * kArcSecondsPerRadian >= tolerance)
            Flag(m_elevationLabel, m_elevationFlagged);
    }

    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    const bool reciprocalAllowed =
        setup && setup->m_traverseReciprocate == 1 && m_summary.backsightIsPreviousStation == 1;
    if (CWnd* box = GetDlgItem(IDC_RECIPROCAL))
        box->EnableWindow(reciprocalAllowed ? TRUE : FALSE);
    // The stored choice is cleared as well as the box disabled, so an earlier tick cannot stay in
    // force where reciprocals do not apply.
    if (!reciprocalAllowed)
        m_summary.applyReciprocal = 0;
    m_reciprocal = m_summary.applyReciprocal;

    for (int i = 0; i < m_circleMode.GetCount(); ++i)
        if (static_cast<int>(m_circleMode.GetItemData(i)) == m_summary.circleMode)
            m_circleMode.SetCurSel(i);
    // Mode 1 keeps the 0. With a backsight azimuth of 45 and a reading of 12.5, modes 0, 1 and 2
    // show 45, 0 and 12.5.
    double circle = 0.0;
    if (m_summary.circleMode == 0)
        circle = o.backsightAzimuth;
    else if (m_summary.circleMode == 2)
        circle = obs.hz;
    m_strCircleValue = Angle(circle, 1);
    // Comes last because it copies all the strings and the tick into the controls at once.
    UpdateData(FALSE);
}

void COrientateResultDlg::OnAzimuthModeChanged()
{
    const int index = m_circleMode.GetCurSel();
    if (index >= 0)
        m_summary.circleMode = static_cast<int>(m_circleMode.GetItemData(index));
    ShowSummary();
}

// The tick must reach m_summary at once, because ShowSummary sets the box from there and would
// undo a choice held only in m_reciprocal.
void COrientateResultDlg::OnReciprocalChanged()
{
    UpdateData(TRUE);
    m_summary.applyReciprocal = m_reciprocal;
}

void COrientateResultDlg::OnRedo() { EndDialog(kObserveAgain); }
