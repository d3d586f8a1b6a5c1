/*
 * Runs three dialogs on the current setup: a repeated backsight against the setup's own, a shot or
 * given point against a known point, and a station elevation worked back from a benchmark. Each
 * computes its read-outs into member strings that the data exchange copies to the controls, so
 * computing comes before UpdateData(FALSE). The first two log those same strings as notes. The
 * benchmark dialog writes to the station point and the point store instead, once the user has
 * confirmed. Unknown quantities are carried as UNSET_VALUE up to the formatting, where they become
 * empty text or a placeholder.
 */
#include "app/tsui/FieldCheckDlgs.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "compute/tscalc.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {
// Marks a quantity that is not known. It is an ordinary number to the compiler, so values that may
// hold it are tested with defined() before they are used in arithmetic.
constexpr double kUnset = UNSET_VALUE;
constexpr UINT IDS_PRODUCT = 25959;

// Null both when no application object exists and when it is of another class, so the helpers
// below test it before going on to a service.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
CSurveyUtility* Util()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}
CTDSRaw* Raw()
{
    CKestrovaApp* app = App();
    return app ? app->GetRawFile() : nullptr;
}
CSetupManager* Manager()
{
    CKestrovaApp* app = App();
    return app ? app->GetSetupManager() : nullptr;
}
// Without a raw file the note is dropped silently, and the dialogs carry on as usual.
void Note(const CString& text)
{
    if (CTDSRaw* raw = Raw())
        raw->WriteNote(text);
}

// An unset angle gives empty text, so a read-out built with a prefix, such as "V ", then shows the
// prefix alone. Without the survey utility the angle is written as plain degrees with four
// decimals.
CString Angle(double degrees)
{
    CString out;
    if (!defined(degrees))
        return out;
    if (CSurveyUtility* util = Util())
        util->FormatAngle(out, degrees, 0, 0, 0, -1);
    else
        out.Format(L"%.4f", degrees);
    return out;
}

// Gives empty text for an unset value, not the placeholder; callers that want the placeholder must
// choose it themselves. The job's formatting needs the survey utility, and three plain decimals
// stand in when there is none.
CString Length(double value)
{
    CString out;
    if (!defined(value))
        return out;
    if (CSurveyUtility* util = Util())
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.3f", value);
    return out;
}

// Fills with blanks on the right so that values line up in the log. A label of 8 characters at
// width 13 gets 5 blanks, and one longer than the width is left whole, not cut.
CString Padded(const CString& text, int width)
{
    CString out = text;
    while (out.GetLength() < width)
        out += L" ";
    return out;
}

// Reduces a shot to coordinates through the application's driver. Callers treat 0 as failure, and
// it is also the result when there is no driver; in that case the output point is not touched, so
// it must not be read before the result is tested.
int Reduce(const Shot& shot, Pnt* out)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 ? t2->ComputeShotCoordinates(shot.hz, shot.zenith, shot.slopeDist, shot.targetHt, out, 0, nullptr) : 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Backsight check

namespace {
constexpr UINT IDS_CBS_TITLE = 21154;
constexpr UINT IDS_CBS_RESET_DONE = 21155;
constexpr UINT IDS_CBS_OBS_HZ = 21156;
constexpr UINT IDS_CBS_OBS_V = 21157;
constexpr UINT IDS_CBS_OBS_SD = 21158;
constexpr UINT IDS_CBS_OBS_HT = 21159;
constexpr UINT IDS_NA = 21160;
constexpr UINT IDS_CBS_STATUS = 21163;
constexpr UINT IDS_CBS_STATUS_RESET = 21164;
// WriteNotes adds 0 to 8 to this id, so the nine texts must stay consecutive and in the same order
// as its values array.
constexpr UINT IDS_CBS_NOTE_FIRST = 21165;  // 21165 .. 21173
}  // namespace

IMPLEMENT_DYNAMIC(CDlgCheckBs, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgCheckBs, CXGDialog)
ON_BN_CLICKED(CDlgCheckBs::IDC_RESET, OnResetBacksight)
END_MESSAGE_MAP()

CDlgCheckBs::CDlgCheckBs(CWnd* pParent) : CXGDialog(IDD, pParent) {}
CDlgCheckBs::~CDlgCheckBs() = default;

void CDlgCheckBs::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HZ_DIFF, m_strHzDiff);
    DDX_Text(pDX, IDC_HZ_CHECK, m_strHzCheck);
    DDX_Text(pDX, IDC_HZ_SETUP, m_strHzSetup);
    DDX_Text(pDX, IDC_DIST_COMPUTED, m_strDistComputed);
    DDX_Text(pDX, IDC_DIST_DIFF, m_strDistDiff);
    DDX_Text(pDX, IDC_DIST_MEASURED, m_strDistMeasured);
    DDX_Text(pDX, IDC_ELEV_DIFF, m_strElevDiff);
    DDX_Text(pDX, IDC_V_SETUP, m_strVSetup);
    DDX_Text(pDX, IDC_V_CHECK, m_strVCheck);
    DDX_Text(pDX, IDC_V_DIFF, m_strVDiff);
}

// Reduces both sights and subtracts, so a check at 101.25 against a setup sight at 101.20 gives
// 0.05. Because 0 also stands for missing data, a caller that must tell the two apart has to test
// the inputs itself.
double CDlgCheckBs::ComputeHeightDifference(const Shot& setup, const Shot& check)
{
    Pnt checkPoint, setupPoint;
    if (!defined(check.slopeDist) || !defined(setup.slopeDist) || !defined(check.zenith) || !defined(setup.zenith))
        return 0.0;
    if (!Reduce(check, &checkPoint))
        return 0.0;
    if (!Reduce(setup, &setupPoint))
        return 0.0;
    if (!defined(checkPoint.elevation) || !defined(setupPoint.elevation))
        return 0.0;
    // The sign is that of the elevations: a vertical angle a little lower
    // with a longer distance can still put the target higher.
    return checkPoint.elevation - setupPoint.elevation;
}

void CDlgCheckBs::ComputeValues()
{
    CSetupManager* setup = Manager();
    if (!m_checkShot || !setup)
        return;
    COrientate& o = *setup->GetOrientate();
    const Shot& s = o.backsightShot;
    const Shot& c = *m_checkShot;
    const CString na = Text(IDS_NA);
    const bool hasSlope = defined(c.slopeDist);
    // This text goes only to the notes; no control shows it. Distance and target height are joined
    // on only when a distance was measured, so a sight with angles alone logs no empty lengths.
    m_strObservation = Text(IDS_CBS_OBS_HZ) + Angle(c.hz) + Text(IDS_CBS_OBS_V) + Angle(c.zenith);
    if (hasSlope)
        m_strObservation += Text(IDS_CBS_OBS_SD) + Length(c.slopeDist) + Text(IDS_CBS_OBS_HT) + Length(c.targetHt);
    m_strVDiff = L"V " + Angle(difazm(s.zenith, c.zenith));
    m_strVSetup = L"V " + Angle(s.zenith);
    m_strVCheck = L"V " + Angle(c.zenith);
    m_strHzSetup = L"Hz " + Angle(s.hz);
    m_strHzCheck = L"Hz " + Angle(c.hz);
    m_strHzDiff = L"Hz " + Angle(difazm(s.hz, c.hz));
    const Pnt* station = o.GetStationPnt();
    const Pnt* backsight = o.GetBacksightPnt();
    const bool hasBacksight = station && backsight;
    // Ground with ground, as the page says: the inverse taken off the grid,
    // the check sight reduced as every measured shot is.
    const JobFrame frame = JobFrame::Current();
    // The unset value never reaches the page: both later uses of the computed distance test
    // hasBacksight first.
    const double computed = hasBacksight ? frame.GroundFromGrid(dist(station, backsight, 0)) : kUnset;
    m_strDistComputed = hasBacksight ? Length(computed) : na;
    double measured = kUnset;
    if (hasSlope && defined(c.zenith)) {
        frame.Reduce(c.zenith, c.slopeDist, &measured, nullptr);
        // A zenith reading above 180 degrees, as on the instrument's second face, has a negative
        // sine, so a slope of 100 at 270 degrees works out as -100. Only the size can be compared
        // with the inverse.
        measured = std::fabs(measured);
    }
    m_strDistMeasured = hasSlope ? Length(measured) : na;
    m_strElevDiff = !defined(c.zenith) || !hasSlope ? na : Length(ComputeHeightDifference(s, c));
    m_strDistDiff = hasSlope && hasBacksight ? Length(computed - measured) : na;
}

BOOL CDlgCheckBs::OnInitDialog()
{
    SetTitle(Text(IDS_CBS_TITLE));
    SetButtonLayout(5);
    SetOkButton(Text(2629));
    SetHelpFile(L"check_backsight.htm");
    CXGDialog::OnInitDialog();
    // The strings may still be empty while the base class sets up the page, so they are computed
    // here and then sent to the controls by a further exchange.
    ComputeValues();
    UpdateData(FALSE);
    return TRUE;
}

// Makes the check sight the setup's backsight observation, once per dialog: m_backsightReset
// blocks a second run. The read-outs are deliberately not computed again, because the check would
// then be compared with itself and the notes would lose the differences from the former backsight.
void CDlgCheckBs::OnResetBacksight()
{
    CSetupManager* setup = Manager();
    if (!m_checkShot || !setup || m_backsightReset)
        return;
    COrientate& o = *setup->GetOrientate();
    // The observation is copied by value, so the setup does not depend on the check shot's
    // lifetime. Both changes come before WriteCurrentSetup, which is called to log the setup as it
    // now stands.
    o.backsightShot = *m_checkShot;
    o.backsightObserved = 1;
    if (CTDSRaw* raw = Raw())
        raw->WriteCurrentSetup();
    // The reset also works without a window; only the button's new text and its disabling need
    // one.
    if (m_hWnd) {
        SetDlgItemText(IDC_RESET, Text(IDS_CBS_RESET_DONE));
        if (CWnd* button = GetDlgItem(IDC_RESET))
            button->EnableWindow(FALSE);
    }
    // Set before the notes are written, since WriteNotes reads it to add the reset text to the
    // status line.
    m_backsightReset = 1;
    WriteNotes();
}

// Logs the strings as ComputeValues left them, so that method must have run first. The vertical
// read-outs and the elevation difference are not among the notes, though the check's zenith is
// part of the observation text.
void CDlgCheckBs::WriteNotes()
{
    CString status = Text(IDS_CBS_STATUS);
    if (m_backsightReset)
        status += Text(IDS_CBS_STATUS_RESET);
    // Position in this array picks the lead text: entry 3, the setup's horizontal reading, follows
    // text 21165 + 3 = 21168. The first entry is empty because its text stands alone. A value
    // added here needs its text at the matching id and a new loop limit.
    const CString values[] = {CString(), m_strObservation, status, m_strHzSetup, m_strHzCheck,
                              m_strHzDiff, m_strDistComputed, m_strDistMeasured, m_strDistDiff};
    for (UINT i = 0; i < 9; ++i)
        Note(Text(IDS_CBS_NOTE_FIRST + i) + values[i]);
    m_notesWritten = 1;
}

void CDlgCheckBs::OnOK()
{
    // A reset has already logged its notes, and closing the page must not log them a second time.
    if (!m_notesWritten)
        WriteNotes();
    CXGDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Check shot

namespace {
constexpr UINT IDS_CS_TITLE = 21196;
constexpr UINT IDS_CS_OK = 21197;
constexpr UINT IDS_CS_DELTA = 21202;
constexpr UINT IDS_CS_OBS_HZ = 21206;
constexpr UINT IDS_CS_OBS_V = 21207;
constexpr UINT IDS_CS_OBS_SD = 21208;
constexpr UINT IDS_CS_OBS_HT = 21209;
constexpr UINT IDS_CS_NOTE_TITLE = 21210;
constexpr UINT IDS_CS_NOTE_POINT = 21211;
constexpr UINT IDS_CS_NOTE_DIFF = 21212;
constexpr UINT IDS_CS_NOTE_HDIST = 21215;
constexpr UINT IDS_CS_NOTE_OBS = 21216;
constexpr UINT IDS_CS_NOTE_MEAS = 21217;
}  // namespace

IMPLEMENT_DYNAMIC(CDlgCheckShot, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgCheckShot, CXGDialog)
END_MESSAGE_MAP()

CDlgCheckShot::CDlgCheckShot(CWnd* pParent) : CXGDialog(IDD, pParent) {}
CDlgCheckShot::~CDlgCheckShot() = default;

void CDlgCheckShot::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // One index ties together the four controls of a coordinate row. The ids are listed because
    // they do not run on: 1850, between the second and third difference, is the horizontal
    // distance.
    const int diffs[] = {IDC_DIFF1, IDC_DIFF2, IDC_DIFF3};
    const int meas[] = {IDC_MEAS1, IDC_MEAS2, IDC_MEAS3};
    const int diffLabels[] = {IDC_DIFF_LABEL1, IDC_DIFF_LABEL2, IDC_DIFF_LABEL3};
    const int coordLabels[] = {IDC_COORD_LABEL1, IDC_COORD_LABEL2, IDC_COORD_LABEL3};
    for (int i = 0; i < 3; ++i) {
        DDX_Text(pDX, diffs[i], m_strDiff[i]);
        DDX_Text(pDX, meas[i], m_strMeas[i]);
        DDX_Text(pDX, diffLabels[i], m_strDiffLabel[i]);
        DDX_Text(pDX, coordLabels[i], m_strCoordLabel[i]);
    }
    DDX_Text(pDX, IDC_HDIST, m_strHDist);
    DDX_Text(pDX, IDC_KNOWN_DESC, m_strKnownDesc);
    DDX_Text(pDX, IDC_KNOWN_ID, m_strKnownId);
}

// Keeps the pointers without copying what they point to, so the objects must outlive the modal
// run. The comparison itself is made when the dialog initialises.
INT_PTR CDlgCheckShot::DoCheck(Pnt* known, Shot* observation, Pnt* measured)
{
    m_known = known;
    m_observation = observation;
    m_givenPoint = measured;
    return DoModal();
}

void CDlgCheckShot::Prepare(Pnt* known, Shot* observation, Pnt* measured)
{
    m_known = known;
    m_observation = observation;
    m_givenPoint = measured;
    ComputeValues();
}

// Elevation is not required: a position without a height can still be compared in plan, and only
// the elevation difference then shows the placeholder.
int CDlgCheckShot::HasMeasurement() const
{
    return defined(m_measuredPoint.northing) && defined(m_measuredPoint.easting) ? 1 : 0;
}

CString CDlgCheckShot::FormatObservation() const
{
    if (!m_observation)
        return CString();
    const Shot& o = *m_observation;
    return Text(IDS_CS_OBS_HZ) + Angle(o.hz) + Text(IDS_CS_OBS_V) + Angle(o.zenith) + Text(IDS_CS_OBS_SD) +
           Length(o.slopeDist) + Text(IDS_CS_OBS_HT) + Length(o.targetHt);
}

// A given point takes precedence over the observation, which is reduced only when no point was
// given. The known point's id and the labels are filled before the test for a measurement, so the
// page still names the point when there is nothing to compare.
void CDlgCheckShot::ComputeValues()
{
    CSurveyUtility* util = Util();
    if (m_givenPoint) {
        m_measuredPoint = *m_givenPoint;
    } else {
        m_measuredPoint.InitPnt();
        // Without a distance there is no position to reduce to.
        const Shot* o = m_observation;
        // A reduction that fails may have written part of the point, so it is initialised again.
        // HasMeasurement relies on this to report that there is no position.
        if (o && defined(o->hz) && defined(o->zenith) && defined(o->slopeDist) && !Reduce(*o, &m_measuredPoint))
            m_measuredPoint.InitPnt();
        m_strObservation = FormatObservation();
    }
    for (int i = 0; i < 3; ++i) {
        CString label;
        if (util)
            util->GetUnitName(label, i, 1, 1, -1);
        // The label comes from the utility by position, so row 0 names whichever coordinate the
        // job puts first. Without the utility the label is empty.
        m_strDiffLabel[i] = Text(IDS_CS_DELTA) + label;
        m_strCoordLabel[i] = label;
    }
    if (m_known) {
        m_strKnownId = m_known->GetIdTxt();
        m_strKnownDesc = m_known->GetDesc();
    }
    const CString na = Text(IDS_NA);
    // A failed reduction leaves nothing to compare: differences against the
    // unset value would read as a hundred million.
    if (!m_known || !HasMeasurement()) {
        for (int i = 0; i < 3; ++i)
            m_strDiff[i] = m_strMeas[i] = na;
        m_strHDist = na;
        return;
    }
    const Pnt& k = *m_known;
    const Pnt& m = m_measuredPoint;
    const bool bothZ = defined(k.elevation) && defined(m.elevation);
    const double dz = bothZ ? k.elevation - m.elevation : kUnset;
    if (util) {
        // The utility holds the three values, and FormatCoordField takes them out by row in the
        // job's order. Known minus measured means that 5000.00 against 4999.98 shows 0.02.
        util->SetCoordValues(k.northing - m.northing, k.easting - m.easting, dz);
        for (int i = 0; i < 3; ++i)
            util->FormatCoordField(m_strDiff[i], i, 0, 0, -1);
    } else {
        m_strDiff[0].Format(L"%.3f", k.northing - m.northing);
        m_strDiff[1].Format(L"%.3f", k.easting - m.easting);
        m_strDiff[2] = Length(dz);
    }
    // Without both elevations dz is the unset value, and whatever was formatted from it is
    // replaced here. This has to follow the formatting, or the loop would overwrite the
    // placeholder.
    if (!bothZ)
        m_strDiff[2] = na;
    // Horizontal only: differences of 0.03 and 0.04 give 0.05, whatever the heights are.
    m_strHDist = Length(std::hypot(m.northing - k.northing, m.easting - k.easting));
    if (util) {
        // This replaces the differences held in the shared utility, so they had to be formatted
        // before this point.
        util->SetCoordValuesFromPnt(m);
        for (int i = 0; i < 3; ++i)
            util->FormatCoordField(m_strMeas[i], i, 0, 0, -1);
    }
}

BOOL CDlgCheckShot::OnInitDialog()
{
    SetTitle(Text(IDS_CS_TITLE));
    SetButtonLayout(1);
    SetOkButton(Text(IDS_CS_OK));
    SetCancelButton(Text(26296));
    SetHelpFile(L"check_shot.htm");
    CXGDialog::OnInitDialog();
    ComputeValues();
    UpdateData(FALSE);
    return TRUE;
}

// Reuses the strings ComputeValues left, so the log agrees with the page. The heading and the
// point's id are written in every case, and the differences and measured coordinates only when
// there was something to compare.
void CDlgCheckShot::WriteNotes()
{
    CSurveyUtility* util = Util();
    const bool numbers = m_known && HasMeasurement();
    Note(Text(IDS_CS_NOTE_TITLE));
    Note(Text(IDS_CS_NOTE_POINT) + (m_known ? m_known->GetIdTxt() : CString()));
    CString labels[3];
    for (int i = 0; i < 3; ++i)
        if (util)
            util->GetUnitName(labels[i], i, 1, 1, -1);
    // Without a measured position only the heading notes are written, so
    // the log holds no invented differences.
    if (numbers) {
        for (int i = 0; i < 3; ++i)
            Note(Text(IDS_CS_NOTE_DIFF) + Padded(labels[i], 13) + m_strDiff[i]);
        Note(Text(IDS_CS_NOTE_HDIST) + m_strHDist);
    }
    if (m_observation)
        Note(Text(IDS_CS_NOTE_OBS) + m_strObservation);
    if (numbers)
        for (int i = 0; i < 3; ++i)
            Note(Text(IDS_CS_NOTE_MEAS) + Padded(labels[i], 11) + m_strMeas[i]);
}

void CDlgCheckShot::OnOK()
{
    WriteNotes();
    CXGDialog::OnOK();
}

// Cancelling logs the check just as OK does; only the dialog's result tells the two apart.
void CDlgCheckShot::OnCancel()
{
    WriteNotes();
    CXGDialog::OnCancel();
}

// ---------------------------------------------------------------------------
// Benchmark

namespace {
constexpr UINT IDS_BM_TITLE = 21678;
constexpr UINT IDS_BM_OK = 21679;
constexpr UINT IDS_BM_PICK_TIP = 21680;
constexpr UINT IDS_BM_CONFIRM = 21681;
}  // namespace

IMPLEMENT_DYNAMIC(CDlgShootBm, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgShootBm, CXGDialog)
ON_BN_CLICKED(CDlgShootBm::IDC_TYPED, OnTyped)
ON_BN_CLICKED(CDlgShootBm::IDC_STORED, OnStored)
ON_BN_CLICKED(CDlgShootBm::IDC_PICK, OnPick)
ON_EN_KILLFOCUS(CDlgShootBm::IDC_HI, OnKillFocusHi)
ON_EN_KILLFOCUS(CDlgShootBm::IDC_HT, OnKillFocusHt)
ON_EN_KILLFOCUS(CDlgShootBm::IDC_BM_ELEV, OnKillFocusElev)
ON_EN_KILLFOCUS(CDlgShootBm::IDC_POINT, OnKillFocusPoint)
END_MESSAGE_MAP()

CDlgShootBm::CDlgShootBm(CWnd* pParent) : CXGDialog(IDD, pParent) {}
CDlgShootBm::~CDlgShootBm() = default;

void CDlgShootBm::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POINT, m_editPoint);
    DDX_Control(pDX, IDC_BM_ELEV, m_editElev);
    DDX_Control(pDX, IDC_HT, m_editHt);
    DDX_Control(pDX, IDC_HI, m_editHi);
    DDX_Text(pDX, IDC_ELEV_DIFF, m_strElevDiff);
    DDX_Text(pDX, IDC_ELEV_COMPUTED, m_strElevComputed);
    DDX_Text(pDX, IDC_ELEV_CURRENT, m_strElevCurrent);
    kv::entry::DDX_Entry(pDX, IDC_HI, m_strHi);
    kv::entry::DDX_Entry(pDX, IDC_HT, m_strHt);
    kv::entry::DDX_Entry(pDX, IDC_POINT, m_strPoint);
    kv::entry::DDX_Entry(pDX, IDC_BM_ELEV, m_strBmElev);
}

double CDlgShootBm::ComputeStationElevation(double benchmark, double targetHeight, double instrumentHeight,
                                            const Shot& shot)
{
    if (!defined(shot.slopeDist) || !defined(shot.zenith) || !defined(benchmark) || !defined(targetHeight) ||
        !defined(instrumentHeight))
        return kUnset;
    return (targetHeight + benchmark) - JobFrame::Current().HeightDifference(shot) - instrumentHeight;
}

// The one place where the page's state is derived: it takes the source, benchmark, heights and
// observation, and sets the read-outs, the station elevation and m_canAccept. Each change of input
// must be followed by a call here, because Apply trusts the stored result.
void CDlgShootBm::UpdateValues()
{
    const bool typed = m_source == 1;
    // A point with key 0 counts as no benchmark, so an initialised but unfilled point cannot be
    // accepted.
    const bool stored = m_benchmarkPoint && m_benchmarkPoint->key != 0;
    // Only the shown name is cleared. The benchmark point itself is kept, so going back to the
    // stored source brings its name and elevation back.
    if (typed) {
        m_strPoint.Empty();
    } else {
        m_strPoint = m_benchmarkPoint ? m_benchmarkPoint->GetIdTxt() : CString();
        // Copied into the same member that a typed elevation uses, so one formula serves both
        // sources. Changing to the typed source afterwards starts from this elevation.
        if (stored)
            m_benchmarkElevation = m_benchmarkPoint->elevation;
    }
    m_strBmElev = typed || stored ? Length(m_benchmarkElevation) : CString();
    m_strHi = m_instrumentHeight ? Length(*m_instrumentHeight) : CString();
    m_strHt = m_observation ? Length(m_observation->targetHt) : CString();
    m_stationElevation = m_observation && m_instrumentHeight
                             ? ComputeStationElevation(m_benchmarkElevation, m_observation->targetHt,
                                                       *m_instrumentHeight, *m_observation)
                             : kUnset;
    CSetupManager* setup = Manager();
    const Pnt* station = setup ? setup->GetOrientate()->GetStationPnt() : nullptr;
    const double current = station ? station->elevation : kUnset;
    m_strElevComputed = Length(m_stationElevation);
    m_strElevCurrent = Length(current);
    m_strElevDiff = defined(m_stationElevation) && defined(current) ? Length(m_stationElevation - current) : CString();
    // Nothing to write without a computed elevation: a missing distance or
    // benchmark must never reach the station point.
    m_canAccept = (typed || stored) && defined(m_stationElevation) ? 1 : 0;
    // The three read-outs are blanked together, so the current elevation is not shown beside an
    // empty result.
    if (!m_canAccept)
        m_strElevComputed.Empty(), m_strElevCurrent.Empty(), m_strElevDiff.Empty();
    // Everything above works without a window; from here on the controls follow the source. Typed
    // opens the elevation field, stored opens the name field and the pick button.
    if (!m_hWnd)
        return;
    if (CWnd* w = GetDlgItem(IDC_PICK))
        w->EnableWindow(typed ? FALSE : TRUE);
    if (CWnd* w = GetDlgItem(IDC_POINT))
        w->EnableWindow(typed ? FALSE : TRUE);
    if (CWnd* w = GetDlgItem(IDC_BM_ELEV))
        w->EnableWindow(typed ? TRUE : FALSE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_canAccept ? TRUE : FALSE);
    UpdateData(FALSE);
}

BOOL CDlgShootBm::OnInitDialog()
{
    SetTitle(Text(IDS_BM_TITLE));
    SetOkButton(Text(IDS_BM_OK));
    SetHelpFile(L"measure_benchmark.htm");
    CXGDialog::OnInitDialog();
    // The edits are attached to their controls by the data exchange, which the base call above
    // runs, so they are set up only after it.
    m_editPoint.Init(256, this);
    m_editElev.Init(256, this);
    m_editHt.Init(256, this);
    m_editHi.Init(256, this);
    // A benchmark point that is already filled, for instance after a pick, selects the stored
    // source over whatever was set before. Otherwise the source stays as it was.
    if (m_benchmarkPoint && m_benchmarkPoint->key != 0)
        m_source = 0;
    CheckDlgButton(IDC_TYPED, m_source == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_STORED, m_source == 0 ? BST_CHECKED : BST_UNCHECKED);
    UpdateValues();
    return TRUE;
}

void CDlgShootBm::OnTyped()
{
    m_source = 1;
    UpdateValues();
}

void CDlgShootBm::OnStored()
{
    m_source = 0;
    UpdateValues();
}

// The dialog does not pick a point itself. It ends with 3, which differs from IDOK (1) and
// IDCANCEL (2), so the caller can tell the request apart; nothing is applied to the station.
void CDlgShootBm::OnPick()
{
    UpdateData(TRUE);
    EndDialog(static_cast<int>(kPick));
}

// Also returns true when there is nothing to read or nowhere to put it, so false means only that
// an entry was refused and the caller should not go on.
bool CDlgShootBm::ReadField(int id)
{
    CSurveyUtility* util = Util();
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    if (!util || !field)
        return true;
    CString text;
    field->GetWindowText(text);
    if (id == IDC_POINT) {
        if (!m_benchmarkPoint)
            return true;
        text.Trim();
        CKestrovaApp* app = App();
        CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
        CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
        if (text.IsEmpty()) {
            // Clearing the name clears the benchmark as well. The point no longer counts as
            // stored, so the zero elevation set here cannot be accepted from that source; it is
            // merely the starting value if the user changes to typing.
            m_benchmarkPoint->InitPnt();
            m_benchmarkElevation = 0.0;
        } else if (CgPoint* found = store ? store->FindPoint(text) : nullptr) {
            // Fills the caller's own point object, so the caller sees which benchmark was chosen
            // by name.
            found->getPnt(m_benchmarkPoint);
        } else {
            // The name stays in the field, refused; no benchmark until it
            // names a point of the project.
            m_benchmarkPoint->InitPnt();
            kv::entry::RefuseMissingPoint(field, text);
            return false;
        }
        return true;
    }
    // Instrument and target height are written through the caller's pointers, so they change as
    // soon as the field is read, not on OK. The benchmark elevation belongs to the dialog.
    double* value = id == IDC_HI ? m_instrumentHeight
                    : id == IDC_HT ? (m_observation ? &m_observation->targetHt : nullptr)
                                   : &m_benchmarkElevation;
    // The text written for the value held stands for it, with all its
    // decimals; an empty field leaves it as it was.
    if (!value || text == Length(*value))
        return true;
    return kv::entry::ReadDistance(*util, field, GetTitle(), value);
}

// The result of ReadField is not needed here: a refused name has already cleared the benchmark,
// and UpdateValues must run in either case to withdraw or grant acceptance.
void CDlgShootBm::FieldLeft(int id)
{
    UpdateData(TRUE);
    ReadField(id);
    // A refused field keeps its entry (the data exchange leaves it).
    UpdateValues();
}

void CDlgShootBm::OnKillFocusHi() { FieldLeft(IDC_HI); }
void CDlgShootBm::OnKillFocusHt() { FieldLeft(IDC_HT); }
void CDlgShootBm::OnKillFocusElev() { FieldLeft(IDC_BM_ELEV); }
void CDlgShootBm::OnKillFocusPoint() { FieldLeft(IDC_POINT); }

// Relies on m_canAccept and m_stationElevation from the last UpdateValues, and does nothing when
// no result may be accepted. The setup's station point is changed first, and the project's store
// after it.
void CDlgShootBm::Apply()
{
    CSetupManager* setup = Manager();
    if (!setup || !m_observation || !m_canAccept)
        return;
    COrientate& o = *setup->GetOrientate();
    if (!o.stationPoint)
        return;
    o.stationPoint->setElevation(m_stationElevation);
    // Read back after the change, so that the copy handed to the store carries the new elevation.
    const Pnt* read = o.GetStationPnt();
    Pnt station = read ? *read : Pnt();
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (!store)
        return;
    // The measurement that gave the elevation goes with the point's record.
    const CSvPnts::LogAs log(store, [this](const Pnt& stored) {
        // Apply has already tested m_observation, so it is used here without another test. The
        // heights are logged ahead of the elevation they produced, and the point's own record
        // comes last.
        if (CTDSRaw* raw = Raw()) {
            raw->WriteHeights(m_instrumentHeight ? *m_instrumentHeight : 0.0, m_observation->targetHt, 0);
            raw->WriteRemoteElevation(stored, *m_observation, m_benchmarkElevation);
            raw->WriteStorePoint(stored);
        }
    });
    // The log object is a named local so that it is still alive during this call; a temporary
    // would be gone before the point was stored.
    store->StorePoint(&station, 1, 1, 0, 0, 0, 0, 0, 0, 0);
}

void CDlgShootBm::OnOK()
{
    UpdateData(TRUE);
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    if (!kv::entry::ReadPendingEntries(this, {IDC_POINT, IDC_BM_ELEV, IDC_HT, IDC_HI},
                                       [this](int id) { return ReadField(id); }))
        return;
    // The entries just read may have changed the result, so acceptance is worked out again and not
    // taken from the button's earlier state.
    UpdateValues();
    if (!m_canAccept)
        return;
    // Only the answer 1 goes on. With any other answer the page stays open and neither the station
    // nor the log has been changed.
    if (CPrompt(Text(IDS_PRODUCT)).AskYesNo(Text(IDS_BM_CONFIRM), 0) != 1)
        return;
    Apply();
    EndDialog(IDOK);
}
