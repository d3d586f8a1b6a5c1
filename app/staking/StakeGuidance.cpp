// The staking guidance: from the rod position and the design target to the
// distance, the move along and across the reference direction, the station
// and offset on an alignment, the cut or fill and the turn angle.
#include <cmath>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StakeViewDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_line.h"
#include "compute/crds.h"
#include "compute/slopestk.h"
#include "ui/CLoadStr.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// A stored point by name, without a message; 0 when there is none with a
// plan position.
int ReadNamedPoint(const CString& name, Pnt* out)
{
    // Any link of the chain from application to point store may be null, and then the name counts
    // as not found.
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (!store || name.IsEmpty())
        return 0;
    // The point is read into a local first, so a failed read or one without a plan position leaves
    // *out as it was.
    Pnt p;
    if (!store->ReadPoint(&p, name) || !crds_xyDefined(&p))
        return 0;
    *out = p;
    return 1;
}

// The pointer leads into the setup's own orientation and is not a copy. It is null without a setup
// manager, without a station, or when the station has no plan position.
const Pnt* StationPoint()
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    const Pnt* station = setup ? setup->GetOrientate()->GetStationPnt() : nullptr;
    return station && crds_xyDefined(station) ? station : nullptr;
}

}  // namespace

// Gives the signed turn by the short way round. A design of 10 with the circle at 350 gives -340,
// which wraps to 20; exactly 180 or -180 stays as it is. One wrap is enough only while both angles
// lie within one circle. Reference mode 1 reverses the sign, and an undefined angle gives
// UNSET_VALUE.
double CStakeBar::TurnAngle(double designHa, double liveHa, int refMode)
{
    if (!defined(designHa) || !defined(liveHa))
        return UNSET_VALUE;
    double turn = designHa - liveHa;
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn < -180.0)
        turn += 360.0;
    return refMode == 1 ? -turn : turn;
}

// Projects a point onto the alignment. The station, side and distance pointers may be null, while
// offset goes straight on to the projection. Without an alignment or a plan position the method
// returns before it writes anything, so callers set their variables to UNSET_VALUE beforehand.
int CStakeBar::RodStaOffset(const Pnt& rod, int preferDesign, double* station, double* offset, int* side,
                            double* distance) const
{
    if (!Alignment || !crds_xyDefined(&rod))
        return 0;
    // The design distance is handed on as the near distance only when the caller asks for it and
    // it is defined. Otherwise the projection gets null and works from the rod alone.
    const double hint = DesignDistance();
    const double* near = preferDesign && defined(hint) ? &hint : nullptr;
    double along = UNSET_VALUE;
    if (station)
        *station = UNSET_VALUE;
    if (side)
        *side = kStationOnce;
    if (distance)
        *distance = UNSET_VALUE;
    // When the projection fails, station, side and distance keep the neutral values just written,
    // so no result of an earlier call survives in them.
    if (!Alignment->PointToDistanceOffset(&along, offset, rod, 0, near))
        return 0;
    if (station)
        *station = Alignment->DistanceToStation(along);
    if (side)
        *side = Alignment->SideAtDistance(along);
    if (distance)
        *distance = along;
    return 1;
}

// Takes a new shot and refreshes with the rod already held; the new circle reading comes in
// through LiveShot. m_shotComing must be set before the refresh, which reads it, and it stays set
// when staking is not active, so that a later refresh can tell a measured shot from a tracked
// position.
void CStakeBar::SetLivePosition(Shot shot)
{
    LiveShot = shot;
    m_shotComing = true;
    // A measurement made with the instrument bar's button leaves the
    // keyboard there: it comes back to the store button, so that Enter
    // stores what was measured.
    if (m_running) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        CWnd* instrumentBar = frame ? frame->GetT2DialogBar() : nullptr;
        const HWND focus = ::GetFocus();
        if (!focus || (instrumentBar && instrumentBar->m_hWnd &&
                       (focus == instrumentBar->m_hWnd || ::IsChild(instrumentBar->m_hWnd, focus))))
            TakeKeyboard();
    }
    if (StakingActive != 1)
        return;
    // With a mask of 0 the display mode decides; any other mask decides by its lowest bit alone. A
    // mask of 2 shows nothing here even in display mode 1.
    if (DisplayMask == 0 ? DisplayMode == 1 : (DisplayMask & 1) != 0)
        ShowGuidance();
    // Speed and course go in as zero because a shot carries neither.
    RefreshGuidance(RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
}

// Runs one full pass from the rod position to the displayed values. Order matters: the reference
// direction must stand before the map is turned and the moves are split, and the catch point must
// replace the design before the distance to it is taken. The stake view at the end is fed in every
// case, staking or not.
void CStakeBar::RefreshGuidance(double northing, double easting, double elevation, double speed, double course)
{
    CKestrovaApp* app = App();
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    T2* t2 = app ? app->GetT2() : nullptr;
    const int refModeSetting = stk ? stk->GetRefMode() : 0;

    // 1. The turn the instrument still has to make, for the stake view only.
    m_turn = UNSET_VALUE;
    // An instrument that tracks the rod in robotic mode gets no turn value, and neither does one
    // without continuous measuring: m_turn then stays UNSET_VALUE.
    const bool tracking = stk && stk->m_roboticMode == 1 && t2 && t2->HasTrackingCommand();
    if (t2 && t2->HasContinuousMeasure() && !tracking)
        m_turn = TurnAngle(DesignShot.hz, LiveShot.hz, refModeSetting);
    // 2.
    m_viewCourse = course;

    if (StakingActive == 1) {
        // 4. The rod.
        RodPoint.easting = easting;
        // RodPoint is overwritten even with undefined coordinates, so a lost position does not
        // leave the old rod in place.
        RodPoint.northing = northing;
        RodPoint.elevation = elevation;
        // -1 says that no crossings were looked for in this pass; only alignment staking below
        // replaces it with a count.
        CrossingCount = -1;
        ReachedTolerance = 0;
        // Only the plan position decides. A rod with an undefined elevation still gets its
        // distances and directions.
        const bool usable = defined(northing) && defined(easting);

        // 5. The reference direction; an unresolved reference falls back to
        // mode 0 for good, and the refresh runs once more in that mode.
        int refMode = usable ? refModeSetting : 0;
        // Zero is the azimuth of modes 0 and 8, and also what remains when a mode below finds no
        // direction.
        m_refCaption = 0;
        m_refAzimuth = 0.0;
        Pnt refLine1, refLine2;
        // Changes the stored mode and the local copy together, so that the rest of this pass
        // already works in mode 0. The turn above was computed with the mode as it was set.
        const auto fallBack = [&] {
            if (stk)
                stk->SetRefMode(0);
            refMode = 0;
        };
        // These checks must come before the switch, which dereferences StationPoint() without a
        // test. With an unusable rod refMode is 0 already, so a short loss of position does not
        // cost the user the stored mode.
        if ((refMode == 1 || refMode == 2) && !StationPoint())
            fallBack();
        // The check also loads RefModePoint, which the switch copies. The point is read again on
        // every refresh, so an edited point takes effect at once.
        if (refMode == 4 && (!stk || !ReadNamedPoint(stk->GetRefPnt(), &RefModePoint)))
            fallBack();
        if (refMode == 6 && StakeMode == 3 && !Alignment)
            fallBack();
        // Both ends of the line are read here and used twice more: for the azimuth in the switch
        // and for the moves in step 10.
        if (refMode == 7 && StakeMode == 1 && stk &&
            (!ReadNamedPoint(stk->GetRefLine1(), &refLine1) || !ReadNamedPoint(stk->GetRefLine2(), &refLine2)))
            fallBack();
        switch (refMode) {
        case 0:
        case 8:
            m_refCaption = 24725;
            if (usable) {
                DirectionRefPoint.InitPnt();
                // Places the reference due north of the rod on the same easting. A northing of 500
                // gives 1000, and -500 gives 1000 too, since the absolute value is taken.
                DirectionRefPoint.SetCoords(RodPoint.easting, std::fabs(2.0 * RodPoint.northing), 0.0);
            }
            break;
        case 1:
            m_refCaption = 24726;
            DirectionRefPoint = *StationPoint();
            // Modes 1 and 2 use the same station but opposite directions. For a rod due north of
            // the station, mode 1 gives 180 and mode 2 gives 0.
            m_refAzimuth = azm(&RodPoint, &DirectionRefPoint);
            // The view gets the course relative to the reference: a course of 100 with a reference
            // azimuth of 60 gives 40.
            m_viewCourse = course - m_refAzimuth;
            break;
        case 2:
            m_refCaption = 24727;
            DirectionRefPoint = *StationPoint();
            m_refAzimuth = azm(&DirectionRefPoint, &RodPoint);
            m_viewCourse = course - m_refAzimuth;
            break;
        case 4:
            m_refCaption = 24728;
            DirectionRefPoint = RefModePoint;
            m_refAzimuth = azm(&RodPoint, &DirectionRefPoint);
            m_viewCourse = course - m_refAzimuth;
            break;
        case 6:
            if (StakeMode == 3) {
                m_refCaption = 24597;
                double station = UNSET_VALUE, offset = UNSET_VALUE, along = UNSET_VALUE;
                Pnt onLine;
                if (RodStaOffset(RodPoint, 1, &station, &offset, nullptr, &along) &&
                    Alignment->PointAtDistance(&onLine, along, 0.0, 0)) {
                    // The tangent from the alignment's own normal: a rod on
                    // the line gives no direction towards itself.
                    const double normal = Alignment->NormalAzimuthAtDistance(along);
                    // The normal points to the side of positive offsets, 90 degrees clockwise from
                    // the tangent: a normal of 90 gives a tangent of 0. Without a normal, the
                    // azimuth from the line to the rod stands in, and the sign of the offset tells
                    // which way to turn it. With the line running north, a rod to the right lies
                    // at 90 and one to the left at 270; both lead back to north.
                    const double tangent = defined(normal)
                                               ? normang(normal - 90.0)
                                               : normang(azm(&onLine, &RodPoint) + (offset >= 0.0 ? -90.0 : 90.0));
                    DirectionRefPoint = onLine;
                    // Moves the reference point 100 units from the foot point along the tangent,
                    // so that it differs from the foot point and gives a direction.
                    dcalc_trav(&onLine, tangent, 100.0, &DirectionRefPoint, 0);
                    m_refAzimuth = tangent;
                }
            }
            break;
        case 7:
            // Outside stake mode 1 the two line points were not read above, so they must not be
            // used.
            if (StakeMode == 1) {
                m_refCaption = 24597;
                m_refAzimuth = azm(&refLine1, &refLine2);
                DirectionRefPoint = refLine1;
            }
            break;
        default:
            break;
        }

        // 6. The plan view turns with the reference once it moved more than
        // 5 degrees; the difference is taken across north.
        if (stk && !stk->IsStakeType(4) && !stk->IsStakeType(5)) {
            // A rotation above 360 cannot be a real azimuth and marks a map not turned yet, which
            // forces the first turn.
            const bool first = MapRotation > 360.0;
            // The comparison is with the azimuth last applied, not with the previous refresh, so
            // slow changes add up: from 0, an azimuth of 3 does nothing and one of 6 turns the
            // map. Across north, 358 and 2 differ by 4 and leave it alone.
            if (first || std::fabs(difazm(MapRotation, m_refAzimuth)) > 5.0) {
                if (NDCView* view = app->GetNDCView()) {
                    const CString label = m_refCaption ? CString(CLoadStr(m_refCaption)) : CString();
                    view->SetMapRotation(m_refAzimuth, &label);
                    view->UpdateDisplay(0);
                }
                MapRotation = m_refAzimuth;
            }
        }

        // 7. Slope staking replaces the design by the catch point.
        if (usable && StakeMode == 3 && Alignment && SlopeStaking == 1) {
            // The copy starts as the present design point, so when UpdateCatchPoint gives up early
            // the design stays what it was.
            Pnt catchPoint = DesignPoint;
            UpdateCatchPoint(RodPoint, &catchPoint);
            DesignPoint = catchPoint;
            AlignmentPoint = DesignPoint;
        }

        // 8.
        NearCrossingDist = UNSET_VALUE;

        // Slope staking does not enter here even on an alignment: it goes on to step 10, where the
        // catch point is treated as a plain design point.
        if (StakeMode == 3 && Alignment && SlopeStaking == 0) {
            // 9. Alignment staking.
            if (refMode == 6) {
                double station = UNSET_VALUE, offset = UNSET_VALUE;
                CrossingCount = 0;
                AlignmentPoint.InitPnt();
                // Cleared before the projection, so that a failure shows no values instead of
                // those of the last rod.
                AlongToGo = OffsetToGo = DistanceToGo = UNSET_VALUE;
                double along = UNSET_VALUE;
                if (RodStaOffset(RodPoint, 1, &station, &offset, nullptr, &along) &&
                    Alignment->PointAtDistance(&AlignmentPoint, along, 0.0, 0)) {
                    NearCrossingDist = offset;
                    NearCrossing = AlignmentPoint;
                    // In alignment staking AlongToGo holds the station of the rod and not a move,
                    // while OffsetToGo is its signed offset. An offset of -2.5 gives a
                    // DistanceToGo of 2.5.
                    AlongToGo = station;
                    OffsetToGo = offset;
                    DistanceToGo = std::fabs(offset);
                }
            } else if (usable) {
                const double lineAzimuth = azm(&DirectionRefPoint, &RodPoint);
                Pnt a, b;
                // Looks for the alignment along the line through the rod in the reference
                // direction.
                CrossingCount = Alignment->LineCrossings(RodPoint, lineAzimuth, &a, &b);
                if (CrossingCount >= 2) {
                    const double da = dist(&RodPoint, &a, 1), db = dist(&RodPoint, &b, 1);
                    // Sorts the two crossings by distance, the first one winning a tie: distances
                    // of 12 and 5 make the second crossing the near one. FarCrossing and
                    // FarCrossingDist are set only here, so they belong to this rod only while
                    // CrossingCount is at least 2.
                    const bool firstNear = da <= db;
                    NearCrossing = firstNear ? a : b;
                    FarCrossing = firstNear ? b : a;
                    NearCrossingDist = firstNear ? da : db;
                    FarCrossingDist = firstNear ? db : da;
                } else {
                    if (CrossingCount == 1) {
                        NearCrossing = a;
                        NearCrossingDist = dist(&RodPoint, &a, 1);
                    }
                    Pnt p, q;
                    const int lineMode = stk ? stk->m_lineMode : 0;
                    // With fewer than two crossings the line square to the reference is tried as
                    // well, and it counts only when it meets the alignment exactly once.
                    if (Alignment->LineCrossings(RodPoint, normang(m_refAzimuth + 90.0), &p, &q) == 1) {
                        const double d = dist(&RodPoint, &p, 1);
                        // Line mode 1 keeps the square crossing out and line mode 2 prefers it;
                        // otherwise the nearer one wins. The count is tested before the distances
                        // because NearCrossingDist is still UNSET_VALUE when nothing was found.
                        if ((CrossingCount == 0 || d < NearCrossingDist || lineMode == 2) && lineMode != 1) {
                            NearCrossing = p;
                            NearCrossingDist = d;
                            // A count of 0 with a defined NearCrossingDist marks a crossing on the
                            // square line. With 8 along the reference and 3 square to it, the
                            // result is 3 and a count of 0.
                            CrossingCount = 0;
                        }
                    }
                }
                AlongToGo = OffsetToGo = DistanceToGo = UNSET_VALUE;
                AlignmentPoint.InitPnt();
                double station = UNSET_VALUE, offset = UNSET_VALUE;
                Pnt onLine;
                double along = UNSET_VALUE;
                // The rod is projected without the design distance here, unlike in mode 6.
                if (RodStaOffset(RodPoint, 0, &station, &offset, nullptr, &along) &&
                    Alignment->PointAtDistance(&onLine, along, 0.0, 0)) {
                    AlignmentPoint = onLine;
                    AlongToGo = station;
                    OffsetToGo = offset;
                    DistanceToGo = std::fabs(offset);
                }
            }
        } else if (usable && crds_xyDefined(&DesignPoint)) {
            // 10. A design point: the move along and across the reference.
            DistanceToGo = dist(&RodPoint, &DesignPoint, 1);
            double along = UNSET_VALUE, across = UNSET_VALUE;
            switch (refMode) {
            case 0:
            case 8: {
                // The move east and north on the ground, as the distance to
                // go and the moves along the other references are: the grid
                // differences over the scale factor.
                const JobFrame frame = JobFrame::Current();
                // Positive values mean that the design lies east and north of the rod. With a
                // scale factor of 0.9996, a grid difference of 99.96 becomes 100 on the ground.
                OffsetToGo = frame.GroundFromGrid(DesignPoint.easting - RodPoint.easting);
                AlongToGo = frame.GroundFromGrid(DesignPoint.northing - RodPoint.northing);
                break;
            }
            case 2:
                stacalc_lineDistOff(&DirectionRefPoint, &RodPoint, &DesignPoint, &along, &across);
                // The line starts at the station, so the distance to the rod is taken off: a
                // design 105 along with the rod at 100 leaves 5 to go, away from the station. The
                // rod lies on the line itself, so the offset needs no such correction.
                AlongToGo = along - dist(&DirectionRefPoint, &RodPoint, 1);
                OffsetToGo = across;
                break;
            case 7:
                if (StakeMode == 1) {
                    double rodAlong = 0.0, rodAcross = 0.0;
                    stacalc_lineDistOff(&refLine1, &refLine2, &DesignPoint, &along, &across);
                    stacalc_lineDistOff(&refLine1, &refLine2, &RodPoint, &rodAlong, &rodAcross);
                    // Neither point needs to lie on the reference line, so both are measured from
                    // it and subtracted. A design at 50 along and 3 across with the rod at 46 and
                    // 1 gives moves of 4 and 2.
                    AlongToGo = along - rodAlong;
                    OffsetToGo = across - rodAcross;
                }
                break;
            case 1:
            case 4:
            case 6:
                // The line starts at the rod, so the results are the moves themselves, positive
                // along towards the reference point.
                stacalc_lineDistOff(&RodPoint, &DirectionRefPoint, &DesignPoint, &along, &across);
                AlongToGo = along;
                OffsetToGo = across;
                break;
            default:
                break;
            }
        } else {
            // No plan target (surface or elevation staking) or no rod: no
            // distance or direction to show.
            DistanceToGo = AlongToGo = OffsetToGo = UNSET_VALUE;
        }

        // 11.
        if (usable) {
            // The cut or fill comes first because the display calls after it show the finished
            // values.
            CutFill = ComputeCutFill(RodPoint);
            UpdateTitle();
            ShowGuidance();
            DrawStakeSketch(0);
            DrawCrossSection();
            // Posted and not sent, so it is handled only after this refresh has returned.
            if (m_hWnd)
                PostMessage(WM_MOVE, 0, 0);
        } else {
            CutFill = AlongToGo = OffsetToGo = NearCrossingDist = UNSET_VALUE;
        }
    } else {
        // 3.
        CutFill = AlongToGo = OffsetToGo = NearCrossingDist = UNSET_VALUE;
        // Only a shot measured comes once: a tracked position (the turned
        // angles with the last distance) comes again after the start, and
        // one taken now may be older than the stake.
        if (m_running && m_shotComing && defined(northing) && defined(easting)) {
            // Only one position is held, and a later shot overwrites it. The five values stand in
            // the order of this method's parameters.
            m_heldRodSet = true;
            m_heldRod[0] = northing;
            m_heldRod[1] = easting;
            m_heldRod[2] = elevation;
            m_heldRod[3] = speed;
            m_heldRod[4] = course;
        }
    }
    // A position uses up the shot mark, and it does so only after the branch above has read it. A
    // refresh without coordinates leaves the mark for the position that follows.
    if (defined(northing) && defined(easting))
        m_shotComing = false;

    // 12.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        StakeViewValues v;
        v.viewMode = ViewMode;
        v.alongToGo = AlongToGo;
        v.offsetToGo = OffsetToGo;
        v.cutFill = CutFill;
        v.speed = speed;
        v.course = m_viewCourse;
        v.horizontal = DesignShot.hz;
        v.turn = m_turn;
        frame->UpdateStakeView(v);
    }
}

// Computes where the design slope from the hinge meets the ground, from the rod positions given to
// the slope routines. The early returns of 0 leave *catchOut untouched.
int CStakeBar::UpdateCatchPoint(const Pnt& rod, Pnt* catchOut)
{
    if (!Alignment)
        return 0;
    // The hinge follows the cross section while an index is chosen; with a negative index
    // HingePoint is used as it stands.
    if (HingeIndex >= 0)
        GetSectionPoint(HingeIndex, &HingePoint);
    double hingeStation = UNSET_VALUE, hingeOffset = UNSET_VALUE, hingeAlong = UNSET_VALUE;
    if (!RodStaOffset(HingePoint, 1, &hingeStation, &hingeOffset, nullptr, &hingeAlong))
        return 0;
    double azimuth = Alignment->NormalAzimuthAtDistance(hingeAlong);
    if (!defined(azimuth))
        return 0;
    int side = 1;
    // The slope must run outwards from the alignment. For a hinge with a negative offset the
    // normal is turned round, 90 becoming 270, and the side becomes -1.
    if (hingeOffset < 0.0) {
        azimuth = normang(azimuth + 180.0);
        side = -1;
    }
    // The hinge, direction and slopes reach the slope routines only in this block. After a change
    // to one of them SlopeRestart must be 1 again, or the calculation goes on with the old values.
    if (SlopeRestart == 1) {
        CKestrovaApp* app = App();
        StkManager* stk = app ? app->GetStkManager() : nullptr;
        const double cut = stk ? stk->GetCutSlope() : 1.0, fill = stk ? stk->GetFillSlope() : 1.0;
        // The routines take the inverse of the slope: 2 becomes 0.5. A slope of 0 would divide by
        // zero and is replaced by a very large factor.
        const double cutFactor = cut == 0.0 ? 1e11 : 1.0 / cut;
        const double fillFactor = fill == 0.0 ? 1e11 : 1.0 / fill;
        slopestk_done();
        slopestk_activate(side, &HingePoint, azimuth, cutFactor, fillFactor);
        SlopeRestart = 0;
    }
    // The rod must be handed over before the catch point is asked for, so that the answer takes
    // this position into account.
    slopestk_pnt(&rod);
    return slopestk_getCalcdCatchPnt(catchOut);
}
