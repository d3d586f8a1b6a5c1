// Backsight checks, the reciprocal adjustment of a traverse leg and applying
// a setup to the instrument, the current orientation and the raw-data log.
#include <cmath>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "compute/tscalc.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {
// The mark for "no value", compared exactly by Set, so it must be assigned as it is and never
// reached through arithmetic.
constexpr double kUnset = SetupSummary::kUnset;
constexpr double kDegPerRad = 57.295779513082195;
// How far the instrument may have turned since the backsight was observed
// before its circle is no longer set (degrees). A reading exactly that far
// away comes back from the instrument a rounding short of it: what is
// within the instrument's resolution of the limit counts as the limit.
constexpr double kCircleTolerance = 0.02;
// Taken off kCircleTolerance in the first circle check of ApplyOrientation, which puts the limit
// at 0.0199999 degrees: a turn of 0.015 passes, one of 0.02 or 0.01999995 counts as turned.
constexpr double kReadingResolution = 1e-7;

constexpr UINT IDS_SETUP_NOTE = 15101;
constexpr UINT IDS_RECIPROCAL_NOTE = 15102;
constexpr UINT IDS_LASER_TITLE = 15763;
constexpr UINT IDS_PROGRESS_TITLE = 15812;
constexpr UINT IDS_PLEASE_WAIT = 27613;
// The setup's own prompts (not the offer of the last setup at start).
constexpr UINT IDS_SETUP_TITLE = 25959;
constexpr UINT IDS_CIRCLE_FAILED = 25955;
constexpr UINT IDS_INSTRUMENT_TURNED = 25956;
constexpr UINT IDS_ANGLES_FAILED = 25957;
constexpr UINT IDS_STORE_BACKSIGHT_TITLE = 25958;
// Has the same number as IDS_SETUP_TITLE, so the caption of the prompts and the header note in the
// raw log share one string.
constexpr UINT IDS_NOTE_HEADER = 25959;
constexpr UINT IDS_NOTE_HZ = 25960;
constexpr UINT IDS_NOTE_ZENITH = 25961;
constexpr UINT IDS_NOTE_SLOPE = 25962;
constexpr UINT IDS_NOTE_HORIZONTAL = 25963;
constexpr UINT IDS_NOTE_TARGET = 25964;
constexpr UINT IDS_NOTE_OBSERVATION = 25965;
constexpr UINT IDS_NOTE_BS_STORED = 25966;
constexpr UINT IDS_NOTE_BS_DIRECTION = 25967;
constexpr UINT IDS_NOTE_BS_POINT = 25968;
constexpr UINT IDS_NOTE_BACKSIGHT = 25969;
constexpr UINT IDS_NOTE_INVERSE = 25970;
constexpr UINT IDS_NOTE_DIST_DIFF = 25971;
constexpr UINT IDS_NOTE_ELEVATION = 25972;
constexpr UINT IDS_NOTE_ELEV_DIFF = 25973;
constexpr UINT IDS_ASK_STORE_BACKSIGHT = 26009;
constexpr UINT kLaserModel = 0x20000001;
constexpr unsigned kStoreBacksightOptions = 0x411;

// Null when the running application object is of another class; the callers test for it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
bool Set(double v) { return v != kUnset; }
// A slope distance of zero or less counts as an angles-only sight, just as an unset one does.
bool HasDistance(const Shot& s) { return Set(s.slopeDist) && s.slopeDist > 0.0; }

// Null without an application or an open document.
CSvPnts* Store(CKestrovaApp* app)
{
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

// Without the survey utility the angle is written as plain degrees with six decimals, so a log
// note can still be made.
CString Angle(CSurveyUtility* util, double degrees)
{
    CString out;
    if (util)
        util->FormatAngle(out, degrees, 0, 0, 0, -1);
    else
        out.Format(L"%.6f", degrees);
    return out;
}

CString Distance(CSurveyUtility* util, double value)
{
    CString out;
    if (util)
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.4f", value);
    return out;
}
}  // namespace

// Fills the check values by comparing the backsight observation with the coordinates of the two
// points. When the station is the point last reached by the traverse, it also builds the
// reciprocal shot that ApplyReciprocalAdjustment uses later, so it has to run before that method.
void CSetupManager::ComputeCheckValues(SetupSummary* summary)
{
    if (!summary)
        return;
    SetupSummary& s = *summary;
    // Reset before the first early return, so a value that can't be worked out reads as unset and
    // not as the result of an earlier call.
    s.computedDistance = s.distanceDifference = s.measuredElevation = s.elevationDifference =
        s.measuredHeightDifference = kUnset;
    COrientate& o = s.setupOrientation;
    CgPoint* station = o.stationPoint;
    CgPoint* backsight = o.backsightPoint;
    if (!station || !backsight)
        return;
    const Shot& obs = o.backsightShot;
    const double targetHeight = Set(obs.targetHt) ? obs.targetHt : 0.0;
    // Ground distances both: the inverse off the grid, the sight reduced as
    // every measured shot is.
    const JobFrame frame = JobFrame::Current();
    const double coordinateDistance = station->Distance(backsight, 0);
    if (HasDistance(obs) && Set(obs.zenith)) {
        double hd = 0.0, vd = 0.0;
        frame.Reduce(obs.zenith, obs.slopeDist, &hd, &vd);
        // The distance and its difference are set together, so a test of computedDistance covers
        // both. The difference is measured minus computed: 100.012 against 100.000 gives 0.012.
        s.computedDistance = coordinateDistance;
        s.distanceDifference = std::fabs(hd) - s.computedDistance;
        // From ground to ground: instrument height 1.5, a rise of 2.0 and a target at 1.6 give
        // 1.9.
        s.measuredHeightDifference = o.instrumentHeight + vd - targetHeight;
    } else if (Set(obs.zenith)) {
        // Angles only: the height difference from the coordinate distance.
        const double z = obs.zenith / kDegPerRad;
        // A vertical sight has no usable cotangent and leaves the height difference unset.
        // Otherwise, a zenith of 45 over 100.0 with heights of 1.5 and 1.6 gives 99.9. The
        // computed distance stays unset here, so no distance lines reach the log.
        if (std::fabs(std::sin(z)) > 1e-12)
            s.measuredHeightDifference =
                coordinateDistance * std::cos(z) / std::sin(z) + o.instrumentHeight - targetHeight;
    }
    // An elevation the point does not have gives no height check.
    if (Set(s.measuredHeightDifference) && defined(station->getElevation())) {
        // Station at 100.00 and a difference of 1.90 give 101.90; against a backsight stored at
        // 101.88 the elevation difference is 0.02.
        s.measuredElevation = station->getElevation() + s.measuredHeightDifference;
        if (defined(backsight->getElevation()))
            s.elevationDifference = s.measuredElevation - backsight->getElevation();
    }

    const TravStat& trav = m_status.trav;
    if (trav.pnt5.GetIdTxt().IsEmpty() || station->getName() != trav.pnt5.GetIdTxt())
        return;
    // Set before the height test, so the summary tells that the leg goes back to the previous
    // station even when no reciprocal shot can be built.
    s.backsightIsPreviousStation = 1;
    if (!Set(s.measuredHeightDifference))
        return;
    // The previous station's view of this one, with the height difference
    // of the two directions averaged.
    const double d = s.measuredHeightDifference - 0.5 * (Set(s.elevationDifference) ? s.elevationDifference : 0.0);
    // The sign turns because the sight now runs from the previous station to this one. With d at
    // -2.02, a target at 1.6 and work1, the previous instrument height, at 1.5, v is 1.6 - 1.5 +
    // 2.02 = 2.12.
    const double v = (Set(trav.shot2.targetHt) ? trav.shot2.targetHt : 0.0) - trav.work1 - d;
    const double h = coordinateDistance;
    // Stored as an observation, so reduced once to exactly h and v.
    if (frame.Observation(h, v, &s.reciprocalShot.zenith, &s.reciprocalShot.slopeDist) != 1) {
        // Fallback on the plain right triangle. The zenith counts from straight up, so h comes
        // first in atan2: h 3 and v 4 give a slope of 5 and a zenith of about 36.87.
        s.reciprocalShot.slopeDist = std::sqrt(h * h + v * v);
        s.reciprocalShot.zenith = std::atan2(h, v) * kDegPerRad;
    }
    // The direction and target height stay those of the forward shot; only zenith and slope
    // distance are replaced.
    s.reciprocalShot.hz = trav.shot2.hz;
    s.reciprocalShot.targetHt = trav.shot2.targetHt;
}

// Computes and stores the present station again from the reciprocal shot, using the previous setup
// rebuilt from the traverse record. It returns without a message when something it needs is absent
// or the point can't be computed or stored.
void CSetupManager::ApplyReciprocalAdjustment(SetupSummary* summary)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSvPnts* store = Store(app);
    if (!summary || !t2 || !store)
        return;
    const TravStat& trav = m_status.trav;
    COrientate previous;
    previous.SetStationPointId(trav.pnt4.GetIdTxt());
    previous.SetBacksightPointId(trav.pnt3.GetIdTxt());
    previous.backsightAzimuth = trav.work2;
    previous.ComputeAzimuth();
    previous.backsightShot = trav.shot1;
    previous.instrumentHeight = trav.work1;
    previous.stationSet = previous.backsightObserved = previous.heightSet = 1;
    if (!previous.IsReady(1))
        return;
    const Shot& r = summary->reciprocalShot;
    Pnt pnt = trav.pnt5;
    if (!t2->ComputeShotCoordinates(r.hz, r.zenith, r.slopeDist, r.targetHt, &pnt, 1, &previous))
        return;
    // The point must go into the store under the station's own name, so the id is set again after
    // the calculation.
    pnt.SetIdTxt(trav.pnt5.GetIdTxt());
    {
        // The reciprocal shot is the point's record, after the setup it was
        // observed from.
        const CSvPnts::LogAs log(store, [&](const Pnt& stored) {
            // Runs with the point as stored. It uses previous and r by reference, so both have to
            // outlive the log object.
            if (CTDSRaw* raw = app->GetRawFile()) {
                raw->WriteNote(Text(IDS_RECIPROCAL_NOTE));
                raw->WriteHeights(previous.instrumentHeight, r.targetHt, 1);
                const Pnt occupied = *previous.GetStationPnt();
                raw->WriteSetup(&occupied, previous.GetBacksightPnt(), previous.backsightAzimuth,
                                previous.backsightShot, 0);
                raw->WriteTraverseShot(occupied, stored, r, 0);
            }
        });
        // Any result but 1 leaves before the halving below, which holds only once the station has
        // its new elevation.
        if (store->StorePoint(&pnt, 1, 1, 0, 0, 0, 1, 0, 0, 0) != 1)
            return;
    }
    // The station moved by half the disagreement, so half remains: a station going from 100.00 to
    // 100.02 turns a difference of -0.04 into -0.02.
    if (Set(summary->elevationDifference))
        summary->elevationDifference *= 0.5;
}

// Puts m_workSummary into effect. Returns 1 when the setup became the current one; after a circle
// error it returns 0 with m_orientate and the setup's log records untouched.
int CSetupManager::ApplyOrientation()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    SetupSummary& s = m_workSummary;
    COrientate& o = s.setupOrientation;
    // A reference into m_workSummary: the new circle reading and the face change below are kept
    // there too.
    Shot& bs = o.backsightShot;
    const UINT type = app ? app->GetInstType() : 0;
    const CString title = Text(t2 && t2->GetModelCode() == kLaserModel ? IDS_LASER_TITLE : IDS_SETUP_TITLE);
    int applied = 0;

    // Comes first so that the notes at the end report the halved elevation difference.
    if (s.applyReciprocal == 1)
        ApplyReciprocalAdjustment(&s);

    UINT error = 0;
    if (t2 && t2->CanSetHorizontalAngle() && s.circleMode != 2 && (type == 2 || type == 256)) {
        t2->ShowProgress(0, 4, Text(IDS_PROGRESS_TITLE), Text(IDS_PLEASE_WAIT));
        Shot now;
        // The circle is read and set on the setup's instrument only, asked
        // once before both as a measurement asks.
        if (!t2->VerifyInstrument(nullptr) || !t2->MeasureAngles(&now, nullptr)) {
            error = IDS_ANGLES_FAILED;
        } else if (!Set(bs.hz) || std::fabs(difazm(bs.hz, now.hz)) >= kCircleTolerance - kReadingResolution) {
            // Either way round: the instrument was turned after the backsight.
            error = IDS_INSTRUMENT_TURNED;
        } else {
            // Mode 0 sets the circle to the backsight azimuth, other modes to zero; mode 2 never
            // gets here and leaves the circle as it is.
            const double value = s.circleMode == 0 ? o.backsightAzimuth : 0.0;
            if (t2->SetHorizontalAngle(value, nullptr)) {
                // The stored reading has to follow the circle, since later directions are measured
                // from its new zero.
                bs.hz = value;
            } else {
                // The set call reported failure, but the circle may have moved all the same, so it
                // is read once more. For a wanted 45.000, a reading of 45.004 is accepted and kept
                // as read; 45.030 is an error.
                Shot again;
                if (t2->MeasureAngles(&again, nullptr) && std::fabs(difazm(value, again.hz)) < kCircleTolerance)
                    bs.hz = again.hz;
                else
                    error = IDS_CIRCLE_FAILED;
            }
        }
        // Reached on success and on each error, so the progress window is closed before a notice
        // appears.
        t2->HideProgress();
    }
    if (error) {
        CPrompt notice(title, 4);
        notice.ShowMessage(Text(error));
        if (m_multiBacksightDialog)
            RunBacksightSetup(5);
    } else {
        // Face two is kept as its face-one equivalent.
        if (Set(bs.zenith) && bs.zenith > 180.0) {
            // For example, a direction of 200 with a zenith of 275 becomes 20 and 85. This comes
            // before the copies below, so they all hold the face-one values.
            bs.hz = normang(normang(bs.hz) - 180.0);
            bs.zenith = normang(360.0 - bs.zenith);
            o.backsightObserved = 1;
        }
        if (t2)
            t2->SetTargetHeight(util ? util->ConvertLength(o.instrumentHeight, 0, 1) : o.instrumentHeight, 4);
        m_status.shot1 = bs;
        m_orientate.stationPoint = o.stationPoint;
        m_orientate.backsightPoint = o.backsightPoint;
        m_orientate.backsightAzimuth = o.backsightAzimuth;
        m_orientate.backsightShot = bs;
        m_orientate.instrumentHeight = o.instrumentHeight;
        m_orientate.stationSet = m_orientate.backsightObserved = m_orientate.heightSet = 1;
        CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
        if (raw) {
            raw->WriteNote(Text(IDS_SETUP_NOTE));
            // Takes no arguments, so the current orientation is filled in before the call.
            raw->WriteCurrentSetup();
        }

        int backsightStored = 0;
        // A backsight known only by direction gets coordinates once a distance was measured, so it
        // can be offered as a new point.
        if (s.directionOnly == 1 && HasDistance(bs) && t2) {
            CPrompt ask(title, 4);
            if (ask.AskYesNo(Text(IDS_ASK_STORE_BACKSIGHT), 1) == 1) {
                Pnt pnt;
                pnt.InitPnt();
                t2->ComputeShotCoordinates(bs.hz, bs.zenith, bs.slopeDist, bs.targetHt, &pnt, 1, nullptr);
                if (m_nextPointId.IsEmpty())
                    SetNextPointId(CString());
                pnt.SetIdTxt(m_nextPointId);
                CDlgEditPnts dialog;
                // The dialog gets a copy to work on, so bs stays as observed for the log and the
                // orientation.
                Shot shot = bs;
                // The backsight shot is the point's record.
                const CSvPnts::LogAs log([&](const Pnt& stored) {
                    if (raw)
                        raw->WriteSideShot(*m_orientate.GetStationPnt(), stored, bs);
                });
                if (dialog.EditPoint(&pnt, kStoreBacksightOptions, &shot, nullptr, Text(IDS_STORE_BACKSIGHT_TITLE)) ==
                        1 &&
                    dialog.GetStoredPoint()) {
                    backsightStored = 1;
                    pnt = dialog.GetPoint();
                    // From here the setup has a real backsight point. The current orientation
                    // takes it by id, and its shot and flag are assigned again after that; the
                    // setup is then logged a second time with the point.
                    o.backsightPoint = dialog.GetStoredPoint();
                    m_orientate.SetBacksightPointId(pnt.GetIdTxt());
                    m_orientate.backsightShot = bs;
                    m_orientate.backsightObserved = 1;
                    DrawOrientation(&o);
                    if (raw)
                        raw->WriteCurrentSetup();
                }
            }
        }

        if (raw) {
            raw->WriteNote(Text(IDS_NOTE_HEADER));
            CString line = Text(IDS_NOTE_OBSERVATION) + Text(IDS_NOTE_HZ) + Angle(util, bs.hz) +
                           Text(IDS_NOTE_ZENITH) + Angle(util, bs.zenith);
            if (HasDistance(bs))
                line += Text(IDS_NOTE_SLOPE) + Distance(util, bs.slopeDist) + Text(IDS_NOTE_HORIZONTAL) +
                        Distance(util, JobFrame::Current().GroundHorizontal(bs));
            line += Text(IDS_NOTE_TARGET) + Distance(util, Set(bs.targetHt) ? bs.targetHt : 0.0);
            raw->WriteNote(line);
            // The stored case is tested first because o.backsightPoint is then set as well.
            raw->WriteNote(Text(IDS_NOTE_BACKSIGHT) +
                           Text(backsightStored ? IDS_NOTE_BS_STORED
                                                : (o.backsightPoint ? IDS_NOTE_BS_POINT : IDS_NOTE_BS_DIRECTION)));
            if (Set(s.computedDistance)) {
                raw->WriteNote(Text(IDS_NOTE_INVERSE) + Distance(util, s.computedDistance));
                raw->WriteNote(Text(IDS_NOTE_DIST_DIFF) + Distance(util, s.distanceDifference));
            }
            if (Set(s.measuredElevation)) {
                raw->WriteNote(Text(IDS_NOTE_ELEVATION) + Distance(util, s.measuredElevation));
                // Tested separately: the station may have an elevation while the backsight has
                // none.
                if (Set(s.elevationDifference))
                    raw->WriteNote(Text(IDS_NOTE_ELEV_DIFF) + Distance(util, s.elevationDifference));
            }
        }
        if (m_lockWasOn == 1 && t2)
            t2->SearchPrism(1, nullptr, nullptr, nullptr);
        applied = 1;
    }
    // Done after success and failure alike.
    SetBarMode(m_defaultMeasureMode);
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->SetCurrentPoint(nullptr);
    return applied;
}

// Shows the check values of a setup and applies it when accepted. A null summary or observation
// keeps what m_workSummary already holds. Returns 1 for accepted, 0 when the dialog gives 2, and 2
// for any other result.
int CSetupManager::ConfirmResectionSetup(SetupSummary* summary, Shot* observation)
{
    if (summary)
        m_workSummary = *summary;
    if (observation)
        m_workSummary.setupOrientation.backsightShot = *observation;
    // The observation has to be in place before the check values are computed from it, and those
    // before the dialog shows them.
    m_workSummary.setupOrientation.backsightObserved = 1;
    ComputeCheckValues(&m_workSummary);
    const int result = RunResultDialog(&m_workSummary);
    if (result == 1) {
        ApplyOrientation();
        DrawOrientation(nullptr);
        EndBacksightMode(1);
        return 1;
    }
    if (result == 2) {
        EndBacksightMode(1);
        return 0;
    }
    // Backsight mode is not ended here, unlike in the two cases above.
    return 2;
}
