/*
 * Measures how far a traverse misses its known closing point and spreads that miss over its
 * records. ComputeClosure brings the definition's record list into closing form, sums the legs
 * into the shared traverse status and fills the misclosures and texts that everything else reads.
 * The three adjustments depend on those results, so Init and then ComputeClosure must have run on
 * the current list first. Each adjustment returns points or sets a refusal; RunAdjustment turns
 * the points into raw-data records, has the log processed again and computes the closure anew. The
 * dialog handlers then only refresh buttons and fields.
 */
#include "app/setup/TravCloseDlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/TravDefineDlg.h"
#include "compute/StatusRecords.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

// Below 0.75 arc-seconds an angular misclosure is noise of the display.
constexpr double kAngularZero = 0.000208333;

// Null when there is no application or it is of another type, so callers test the result before
// using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

CString Distance(double value)
{
    CString out;
    if (CKestrovaApp* app = App(); app && app->GetSurveyUtility())
        return app->GetSurveyUtility()->FormatDistance(out, value, {});
    // Without a survey utility the value is shown plainly with three decimals and no job
    // formatting.
    out.Format(L"%.3f", value);
    return out;
}

// direction 1: a grid azimuth (degrees), shown in the job's direction
// reference (a south azimuth half a turn on, a bearing by its quadrant).
CString Angle(double degrees, int direction)
{
    CString out;
    if (CKestrovaApp* app = App(); app && app->GetSurveyUtility()) {
        const CSurveyUtility& u = *app->GetSurveyUtility();
        return u.FormatAngle(out, direction == 1 ? u.ToDisplayDirection(degrees) : degrees, direction, 0, 0, -1);
    }
    // The fallback ignores direction: an azimuth is then shown as the grid azimuth it is, not in
    // the job's reference.
    CString packed;
    d2dms(degrees, 1, &packed);
    return packed;
}

// The relative precision as 1:n. A length of 1200 with a misclosure of -0.05 gives 1:24000; the
// sign is dropped because vertical misclosures can be negative. An exact zero would divide by
// zero, so it gets a text of its own.
CString Ratio(double length, double misclosure)
{
    CString out;
    if (misclosure == 0.0)
        return CLoadStr(CTravCloseDlg::kNoMisclosure);
    out.Format(L"1:%.0f", length / std::fabs(misclosure));
    return out;
}

// Kinds whose record ends a measured leg. kTravClose4 is left out: that closing sight gives a
// direction only, so it adds no length and no later record is measured from it.
bool IsLeg(int type) { return type == kTravStation || type == kTravLast || type == kTravClose5; }

} // namespace

// Indexed by Text, so both orders must change together. The vertical ratio comes before the
// horizontal one: 911 shows kVerticalRatio and 909 kHorizontalRatio.
const int CTravCloseDlg::kControlIds[kTextCount] = {1715, 872, 2022, 864, 854, 911, 909, 1825};

IMPLEMENT_DYNAMIC(CTravCloseDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTravCloseDlg, CXGDialog)
ON_BN_CLICKED(CTravCloseDlg::IDC_COMPASS, OnCompass)
ON_BN_CLICKED(CTravCloseDlg::IDC_ANGULAR, OnAngular)
ON_BN_CLICKED(CTravCloseDlg::IDC_VERTICAL, OnVertical)
END_MESSAGE_MAP()

CTravCloseDlg::~CTravCloseDlg() = default;

CTravCloseDlg::CTravCloseDlg(CTravDefineDlg* definition, TscStat* status, CWnd* pParent)
    : CXGDialog(IDD, pParent), m_records(definition), m_status(status)
{
    // The application's state stands in for a missing status. It can be null too, and the methods
    // here test m_status for that reason.
    if (!m_status) {
        CKVBaseApp* app = KVGetApp();
        m_status = app ? app->GetState() : nullptr;
    }
}

void CTravCloseDlg::Init()
{
    // Both flags start set and are only cleared below. They must be settled before ComputeClosure,
    // which chooses the compared points and the closing records by them. RunAdjustment does not
    // come back here, so the flags hold for the life of the dialog.
    m_hasClosingPoint = 1;
    m_hasAngularCheck = 1;
    if (m_status) {
        const TravStat& trav = m_status->trav;
        // Either point is enough to close on; only when both are absent is there no closure.
        if (trav.pnt7.key == 0 && trav.pnt6.key == 0)
            m_hasClosingPoint = 0;
        // Without a closing azimuth (none typed) there is nothing to check
        // the angles against.
        if (trav.pnt6.key == 0 || trav.closingAzimuth == UNSET_VALUE)
            m_hasAngularCheck = 0;
    } else {
        m_hasClosingPoint = 0;
        m_hasAngularCheck = 0;
    }
    ComputeClosure();
}

void CTravCloseDlg::ComputeClosure()
{
    // Emptied before the early return, so that no text of an earlier closure survives when there
    // is nothing to compute.
    for (CString& text : m_texts)
        text.Empty();
    if (!m_status || !m_records)
        return;
    TravStat& trav = m_status->trav;
    // These point into the status itself, not to copies, so they follow later changes of its
    // points. Closing on the station compares pnt4 with pnt6; closure kind 5, or a traverse
    // without an angular check, compares the sighted point pnt5 with pnt7.
    m_knownPoint = &trav.pnt6;
    m_computedPoint = &trav.pnt4;
    if (!m_hasAngularCheck || trav.closureKind == 5) {
        m_knownPoint = &trav.pnt7;
        m_computedPoint = &trav.pnt5;
    }

    // The closing records are made anew each time from the traverse as
    // observed, so a second computation gives the same list. Only closing
    // kinds are taken off: a list that has no leg yet keeps its start.
    CTravDefineDlg& list = *m_records;
    // Looks the count up at each call, so after a removal it yields the new last record. The list
    // must not be empty, since GetRecord returns null for index -1.
    auto last = [&list]() { return list.GetRecord(list.GetRecordCount() - 1); };
    // Relies on the closing kinds being numbered from kTravLast upwards. A list of start, A, B as
    // kTravLast and a closing sight goes back to start, A, B as kTravStation.
    if (list.GetRecordCount() > 1 && last()->type >= kTravLast) {
        list.RemoveLastRecord();
        // The last station goes back to a station; the start stays the start.
        if (last()->type == kTravLast)
            last()->type = kTravStation;
    }
    // A traverse shot straight from the start onto the closing point is a
    // traverse of one leg: its closing sight leaves from the start.
    const bool fromStart = list.GetRecordCount() > 0 && last()->type == kTravStart && trav.pnt5.key != 0 &&
                           trav.pnt5.key != last()->pnt.key;
    // A list holding only a backsight matches neither case and gets no closing record.
    if (list.GetRecordCount() > 0 && (last()->type == kTravStation || fromStart)) {
        if (m_hasAngularCheck) {
            if (!fromStart)
                last()->type = kTravLast;
            // With start, A and B in the list, kind 5 gives three legs, as the sight to pnt5 is a
            // leg itself. Kind 4 gives two, because the closure is taken at B and the sight only
            // checks direction.
            list.AddRecord(trav.pnt5, nullptr, trav.closureKind == 4 ? kTravClose4 : kTravClose5);
        } else {
            // With no direction to check, pnt5 is simply the end of the last leg, and the station
            // before it keeps its kind.
            list.AddRecord(trav.pnt5, nullptr, kTravLast);
        }
    }

    // Reset before summing because the status is shared and outlives this call. The compass and
    // vertical adjustments divide by this total, so it must cover the same legs they walk through.
    trav.totalDist = 0.0;
    trav.legCount = 0;
    const structTravRec* previous = nullptr;
    for (int i = 0; i < list.GetRecordCount(); ++i) {
        const structTravRec* rec = list.GetRecord(i);
        if (rec->type == kTravStart) {
            previous = rec;
        } else if (IsLeg(rec->type) && previous) {
            trav.totalDist += dist(&previous->pnt, &rec->pnt, 1);
            trav.legCount += 1;
            previous = rec;
        }
    }
    m_texts[kLength] = Distance(trav.totalDist);
    m_texts[kLegs].Format(L"%d", trav.legCount);

    // Length and leg count need no closing point and stay shown; every result that compares with
    // one is replaced by the notice.
    if (!m_hasClosingPoint) {
        const CString none = CLoadStr(kNoClosingPoint);
        for (Text t : {kLinear, kAngular, kHorizontalRatio, kVerticalRatio, kVertical})
            m_texts[t] = none;
        m_texts[kComponents].Empty();
        return;
    }

    const Pnt& known = *m_knownPoint;
    const Pnt& computed = *m_computedPoint;
    m_linearMisclosure = dist(&known, &computed, 1);
    m_misclosureAzimuth = azm(&known, &computed);
    // Computed minus known, the opposite of a correction: known 1000.00 and computed 1000.03 show
    // +0.03, while CompassAdjustment spreads -0.03.
    m_northDifference = computed.northing - known.northing;
    m_eastDifference = computed.easting - known.easting;
    m_texts[kLinear].Format(L"%s %s", Distance(m_linearMisclosure).GetString(),
                            Angle(m_misclosureAzimuth, 1).GetString());
    m_texts[kComponents].Format(CLoadStr(kComponentsFormat).GetString(), Distance(m_northDifference).GetString(),
                                Distance(m_eastDifference).GetString());
    m_angularMisclosure = 0.0;
    if (m_hasAngularCheck) {
        m_angularMisclosure = difazm(trav.closingAzimuth, azm(&trav.pnt4, &trav.pnt5));
        // An undefined result and one too small to display both become an exact zero, so the
        // adjustment has nothing to spread. 0.0002 degrees is 0.72 arc-seconds and is dropped;
        // 0.0003 is 1.08 and stays.
        if (!std::isfinite(m_angularMisclosure) || m_angularMisclosure == UNSET_VALUE ||
            std::fabs(m_angularMisclosure) < kAngularZero)
            m_angularMisclosure = 0.0;
        m_texts[kAngular] = Angle(m_angularMisclosure, 0);
    } else {
        m_texts[kAngular] = CLoadStr(kNoDirectionCheck);
    }
    m_texts[kHorizontalRatio] = Ratio(trav.totalDist, m_linearMisclosure);
    // Zero also stands for an elevation that is not set, which is why VerticalAdjustment tests
    // both elevations itself. The sign is known minus computed, so the value can be added as a
    // correction.
    m_verticalMisclosure = 0.0;
    if (known.elevation != UNSET_VALUE && computed.elevation != UNSET_VALUE)
        m_verticalMisclosure = known.elevation - computed.elevation;
    m_texts[kVerticalRatio] = Ratio(trav.totalDist, m_verticalMisclosure);
    m_texts[kVertical] = Distance(m_verticalMisclosure);
}

// Writes the texts of the last ComputeClosure as they stand, without computing anything. A null
// log is accepted and writes nothing.
void CTravCloseDlg::WriteClosureNotes(CTDSRaw* raw) const
{
    if (!raw || !m_status)
        return;
    const TravStat& trav = m_status->trav;
    raw->WriteNote(CLoadStr(kTitle));
    raw->WriteNote(CLoadStr(25870) + m_texts[kLength]);
    raw->WriteNote(CLoadStr(25871) + m_texts[kLegs]);
    if (trav.pnt7.key != 0 || trav.pnt6.key != 0) {
        CString line;
        // The direction is described by its reference point where there is one, otherwise by the
        // closing azimuth.
        if (trav.pnt7.key != 0)
            line.Format(CLoadStr(25872).GetString(), trav.pnt7.GetIdTxt().GetString());
        else
            line.Format(CLoadStr(25873).GetString(), Angle(trav.closingAzimuth, 1).GetString());
        raw->WriteNote(line);
        if (trav.pnt6.key != 0) {
            line.Format(CLoadStr(25874).GetString(), trav.pnt6.GetIdTxt().GetString());
            raw->WriteNote(line);
        }
    }
    raw->WriteNote(CLoadStr(25875) + m_texts[kLinear]);
    raw->WriteNote(CString(L"                             ") + m_texts[kComponents]);
    raw->WriteNote(CLoadStr(25876) + m_texts[kAngular]);
    raw->WriteNote(CLoadStr(25877) + m_texts[kHorizontalRatio]);
    raw->WriteNote(CLoadStr(25878) + m_texts[kVertical]);
    raw->WriteNote(CLoadStr(25879) + m_texts[kVerticalRatio]);
}

// Records why an adjustment cannot be made. The adjustments clear the id when they start, and
// RunAdjustment goes by the id, not by an empty list of points.
bool CTravCloseDlg::Refuse(unsigned id)
{
    m_errorId = id;
    m_error = CLoadStr(id);
    return false;
}

// Moves each point by the share of the misclosure that matches the distance travelled so far. With
// a north correction of -0.04 over legs of 100 and 300, the first point moves by -0.01 and the
// second by the full -0.04. The records stay unchanged, since only copies are moved.
std::vector<Pnt> CTravCloseDlg::CompassAdjustment()
{
    std::vector<Pnt> out;
    m_errorId = 0;
    m_error.Empty();
    if (!m_status || !m_records || !m_hasClosingPoint || !m_knownPoint || !m_computedPoint) {
        Refuse(kNoClosingPoint);
        return out;
    }
    const TravStat& trav = m_status->trav;
    const double L = trav.totalDist;
    // Written as a negated test so that a length that is not a number is refused as well.
    if (!(L > 0.0)) {
        Refuse(kNoLength);
        return out;
    }
    const double dN = m_knownPoint->northing - m_computedPoint->northing;
    const double dE = m_knownPoint->easting - m_computedPoint->easting;
    double runN = 0.0, runE = 0.0;
    const structTravRec* previous = nullptr;
    for (int i = 0; i < m_records->GetRecordCount(); ++i) {
        const structTravRec* rec = m_records->GetRecord(i);
        if (rec->type == kTravStart) {
            previous = rec;
            continue;
        }
        // A backsight ahead of the start is passed over, as is a closing sight that is no leg.
        if (!IsLeg(rec->type) || !previous)
            continue;
        const double d = dist(&previous->pnt, &rec->pnt, 1);
        runN += dN * d / L;
        runE += dE * d / L;
        Pnt p = rec->pnt;
        if (rec->type == kTravStation || (rec->type == kTravLast && trav.closureKind == 5)) {
            p.northing += runN;
            p.easting += runE;
        } else {
            // The closing record takes the known coordinates themselves, not the summed shares, so
            // rounding cannot leave it slightly off.
            p.northing = m_knownPoint->northing;
            p.easting = m_knownPoint->easting;
        }
        out.push_back(p);
        previous = rec;
    }
    return out;
}

// Turns each leg by a growing share of the angular misclosure, keeps its length and lays the
// traverse out again from the start. It works in two passes: first the unadjusted azimuths and
// distances are stored, then the points are built from them.
std::vector<Pnt> CTravCloseDlg::AngularAdjustment()
{
    std::vector<Pnt> out;
    m_errorId = 0;
    m_error.Empty();
    if (!m_status || !m_records || !m_hasClosingPoint || !m_hasAngularCheck) {
        Refuse(kNoClosingPoint);
        return out;
    }
    const TravStat& trav = m_status->trav;
    if (trav.closingAzimuth == UNSET_VALUE || !std::isfinite(trav.closingAzimuth)) {
        Refuse(kNoDirectionCheck);
        return out;
    }
    const int n = m_records->GetRecordCount();
    const int angles = CountObservedAngles();
    if (angles <= 0) {
        Refuse(kTooFewRecords);
        return out;
    }
    // Every leg as azimuth and distance from the record before it.
    const structTravRec* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        structTravRec* rec = m_records->GetRecord(i);
        if (rec->type == kTravStart) {
            previous = rec;
        } else if (rec->type >= kTravStation && previous) {
            // Replaces the shot held in the record with values taken from the coordinates; the
            // second pass reads them back.
            rec->shot.hz = azm(&previous->pnt, &rec->pnt);
            rec->shot.zenith = UNSET_VALUE;
            rec->shot.slopeDist = dist(&previous->pnt, &rec->pnt, 1);
            if (IsLeg(rec->type))
                previous = rec;
        }
    }
    // Shared equally by the angles observed, so that the closing sight
    // takes the whole misclosure back.
    const double d = m_angularMisclosure / angles;
    double running = 0.0;
    Pnt moved;
    bool haveStart = false;
    for (int i = 0; i < n; ++i) {
        const structTravRec* rec = m_records->GetRecord(i);
        if (rec->type == kTravStart) {
            moved = rec->pnt;
            haveStart = true;
            continue;
        }
        if (rec->type < kTravStation || !haveStart)
            continue;
        // The correction adds up because a change at one station turns everything after it. With
        // 0.02 degrees over 4 angles, the legs turn by -0.005, -0.010 and -0.015.
        running -= d;
        Pnt p = rec->pnt;
        // Closing kinds take the closing azimuth directly, which is where the full share would
        // bring them, free of rounding.
        const double az = rec->type <= kTravLast ? rec->shot.hz + running : trav.closingAzimuth;
        // Starts from the adjusted position of the station before, so that earlier shifts carry
        // forward.
        dcalc_trav(&moved, az, rec->shot.slopeDist, &p, 1);
        // This adjustment is horizontal only, so the record's own elevation is put back.
        p.elevation = rec->pnt.elevation;
        out.push_back(p);
        if (IsLeg(rec->type))
            moved = p;
    }
    return out;
}

// Each record from kTravStation upwards was sighted from the station before it and so stands for
// one angle there. Start, A, B and a closing sight give three: at the start, at A and at B.
// Without a list the count is 0.
int CTravCloseDlg::CountObservedAngles() const
{
    int angles = 0;
    for (int i = 0; m_records && i < m_records->GetRecordCount(); ++i)
        if (m_records->GetRecord(i)->type >= kTravStation)
            ++angles;
    return angles;
}

std::vector<Pnt> CTravCloseDlg::VerticalAdjustment()
{
    std::vector<Pnt> out;
    m_errorId = 0;
    m_error.Empty();
    if (!m_status || !m_records || !m_hasClosingPoint || !m_knownPoint || !m_computedPoint) {
        Refuse(kNoClosingPoint);
        return out;
    }
    const TravStat& trav = m_status->trav;
    const double L = trav.totalDist;
    if (!(L > 0.0)) {
        Refuse(kNoLength);
        return out;
    }
    if (m_knownPoint->elevation == UNSET_VALUE || m_computedPoint->elevation == UNSET_VALUE) {
        Refuse(kNoElevation);
        return out;
    }
    // Taken from the last ComputeClosure, not worked out here.
    const double dZ = m_verticalMisclosure;
    double running = 0.0;
    const structTravRec* previous = nullptr;
    for (int i = 0; i < m_records->GetRecordCount(); ++i) {
        structTravRec* rec = m_records->GetRecord(i);
        if (rec->type == kTravStart) {
            previous = rec;
            continue;
        }
        if (!IsLeg(rec->type) || !previous)
            continue;
        // Grows with the distance travelled: 0.06 over legs of 100 and 200 raises the first point
        // by 0.02 and the second by 0.06.
        running += dZ * dist(&previous->pnt, &rec->pnt, 1) / L;
        previous = rec;
        // Points before the closing one take the running share, and one with no elevation stays
        // without. The closing point gets the known elevation exactly. The change is made in the
        // list's own record, unlike in CompassAdjustment.
        if (rec->type == kTravStation || (rec->type == kTravLast && trav.closureKind == 5)) {
            if (rec->pnt.elevation != UNSET_VALUE)
                rec->pnt.elevation += running;
        } else {
            rec->pnt.elevation = m_knownPoint->elevation;
        }
        out.push_back(rec->pnt);
    }
    return out;
}

int CTravCloseDlg::RunAdjustment(const CString& question, unsigned note, std::vector<Pnt> (CTravCloseDlg::*adjust)())
{
    CPrompt prompt(CLoadStr(25880));
    prompt.SetHelpFile(L"traverse_adjustment.htm");
    // Any answer but yes ends here, before anything is computed or written.
    if (prompt.AskYesNo(question, 0) != 1)
        return 0;
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    // Runs before the first note is written, so a refused adjustment leaves the log as it was.
    const std::vector<Pnt> points = (this->*adjust)();
    if (m_errorId) {
        CPrompt refusal(CLoadStr(25880));
        refusal.ShowMessage(m_error);
        return 0;
    }
    // Must come before the log is processed again, as the notes describe the closure that led to
    // the adjustment.
    WriteClosureNotes(raw);
    if (raw)
        raw->WriteNote(CLoadStr(note));
    for (const Pnt& p : points)
        if (raw)
            raw->WriteAdjustedPoint(p);
    if (raw && m_status) {
        // Re-processing rebuilds the traverse status; the closing points and
        // direction belong to the surveyor's definition and come back.
        TravStat& trav = m_status->trav;
        // Copies, not references, because processing the log may overwrite the status they come
        // from.
        const Pnt endStation = trav.pnt6;
        const Pnt endReference = trav.pnt7;
        const double closingAzimuth = trav.closingAzimuth;
        raw->ProcessFile(3, CString(), 1);
        trav.pnt6 = endStation;
        trav.pnt7 = endReference;
        trav.closingAzimuth = closingAzimuth;
    }
    // The closing records, totals and texts are made again from the traverse as it now stands, so
    // the dialog shows what misclosure remains.
    ComputeClosure();
    return 1;
}

int CTravCloseDlg::OnCompassAdjust()
{
    return RunAdjustment(CString(CLoadStr(25881)), 25882, &CTravCloseDlg::CompassAdjustment);
}

// Both branches ask and then run the same adjustment; only the question differs. The size is
// compared without its sign: with the default limit of 5/60, about 0.0833 degrees, -0.1 brings up
// the warning and 0.08 does not.
int CTravCloseDlg::OnAngularAdjust()
{
    // A misclosure beyond the limit is more likely a blunder than the spread
    // of the angles observed: the question says so, with the limit.
    if (std::fabs(m_angularMisclosure) > m_angularLimit) {
        CString question;
        question.Format(CLoadStr(kBeyondLimit).GetString(), Angle(m_angularMisclosure, 0).GetString(),
                        Angle(m_angularLimit, 0).GetString(), CountObservedAngles());
        return RunAdjustment(question, 25885, &CTravCloseDlg::AngularAdjustment);
    }
    return RunAdjustment(CString(CLoadStr(25884)), 25885, &CTravCloseDlg::AngularAdjustment);
}

int CTravCloseDlg::OnVerticalAdjust()
{
    return RunAdjustment(CString(CLoadStr(25887)), 25888, &CTravCloseDlg::VerticalAdjustment);
}

void CTravCloseDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    for (int i = 0; i < kTextCount; ++i)
        DDX_Text(pDX, kControlIds[i], m_texts[i]);
}

BOOL CTravCloseDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(kTitle)));
    SetButtonLayout(2);
    SetHelpFile(L"traverse_report.htm");
    CXGDialog::OnInitDialog();
    struct Button {
        CBtn* button;
        int id;
        UINT caption, tip;
    };
    for (const Button& b : {Button{&m_compassButton, IDC_COMPASS, 25854, 25855},
                            Button{&m_verticalButton, IDC_VERTICAL, 25856, 25857},
                            Button{&m_angularButton, IDC_ANGULAR, 25858, 25859}}) {
        // A button already attached to its window is not subclassed a second time, only set up.
        if (b.button->m_hWnd || b.button->SubclassDlgItem(b.id, this)) {
            b.button->Initialize(this, b.id, 0, CString(CLoadStr(b.tip)), 0, 0, 1);
            b.button->SetWindowText(CLoadStr(b.caption));
        }
    }
    // Follows the base class call, because ShowResults needs the dialog's window and controls to
    // exist.
    Init();
    ShowResults();
    return TRUE;
}

void CTravCloseDlg::ShowResults()
{
    // The adjustments can be called without a dialog on screen; there are no controls to update
    // then.
    if (!m_hWnd)
        return;
    m_compassButton.EnableWindow(m_hasClosingPoint ? TRUE : FALSE);
    m_verticalButton.EnableWindow(m_hasClosingPoint ? TRUE : FALSE);
    // Needs both flags, the same two that AngularAdjustment refuses without.
    m_angularButton.EnableWindow(m_hasClosingPoint && m_hasAngularCheck ? TRUE : FALSE);
    UpdateData(FALSE);
}

// Closing the dialog logs the closure last computed, whether or not an adjustment was made.
// Without an application the log is null and only the closing remains.
void CTravCloseDlg::OnCancel()
{
    CKestrovaApp* app = App();
    WriteClosureNotes(app ? app->GetRawFile() : nullptr);
    CXGDialog::OnCancel();
}

void CTravCloseDlg::OnCompass()
{
    // The result is not needed: after a refusal or a "no" the refresh shows the same values again.
    OnCompassAdjust();
    ShowResults();
}

void CTravCloseDlg::OnAngular()
{
    OnAngularAdjust();
    ShowResults();
}

void CTravCloseDlg::OnVertical()
{
    OnVerticalAdjust();
    ShowResults();
}
