// The staking readout (rows of three labelled values in the observation
// toolbar, coloured by the staking tolerance) and the stake sketch on the map.
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/ObservationToolbar.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "ui/CLoadStr.h"

namespace {

// Null when there is no application object or it is of another class, so each caller tests the
// result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Res(UINT id) { return CString(CLoadStr(id)); }

// Process-wide: -1 before the first sketch, 0 inside the tolerance, 1 out.
int g_soundState = -1;

// The name is the handle for clearing: DrawStakeSketch deletes and resets the sketch under this
// same key, so both calls must use it.
const wchar_t* const kSketch = L"staking";

// With a nonzero station the value is written as a station, otherwise as a plain distance. The
// survey utility does the formatting if there is one; without it a distance gets three decimals,
// so 1.5 becomes 1.500, and an undefined distance leaves the text empty.
CString Distance(double value, int station)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions o;
        o.mode = station ? 1 : 0;
        su->FormatDistance(out, value, o);
    } else if (station) {
        d2sta(value, &out);
    } else if (defined(value)) {
        out.Format(L"%.3f", value);
    }
    return out;
}

// The direction argument goes through to the utility. Without a utility it is ignored, the angle
// gets four decimals, and an undefined angle gives an empty text.
CString Angle(double value, int direction)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        su->FormatAngle(out, value, direction, 0, 0, -1);
    else if (defined(value))
        out.Format(L"%.4f", value);
    return out;
}

// A grid azimuth as the job shows directions (a south azimuth, a bearing).
CString Direction(double azimuth)
{
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    // An undefined azimuth skips the conversion and reaches Angle as it is, so the unset marker is
    // not turned into a number that looks real.
    return Angle(su && defined(azimuth) ? su->ToDisplayDirection(azimuth) : azimuth, 1);
}

// The value as the surveyor sees it: written with the display precision and
// read back, so that a value shown as zero takes no side.
double AsDisplayed(double value)
{
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    // Without a utility there is no display format to read back, so the raw value decides the
    // side.
    if (!su)
        return value;
    const CString text = Distance(value, 0);
    if (text.IsEmpty())
        return value;
    return su->EvalDistanceInput(text, 0, 0, 0, nullptr, 0, 1);
}

}  // namespace

CString CStakeBar::OffsetWithSide(double offset)
{
    if (!defined(offset))
        return Distance(offset, 0);
    const double shown = AsDisplayed(offset);
    const CString prefix = shown > 0 ? Res(24718) : (shown < 0 ? Res(24719) : CString());
    CString text;
    text.Format(L"%s%s", prefix.GetString(), Distance(std::fabs(offset), 0).GetString());
    return text;
}

int CStakeBar::GetSoundState() { return g_soundState; }
// Back at -1, neither comparison in DrawStakeSketch matches, so the next sketch that reaches the
// sound step plays a sound even if the rod has not crossed the tolerance.
void CStakeBar::ResetSoundState() { g_soundState = -1; }

// Fills one row for one page. The slots start as placeholders, the cut/fill is written first, and
// the page then fills or overrides slots. A slot still equal to its placeholder at the end counts
// as not filled, so the order of these steps matters. GuidanceValid is set as a side effect.
int CStakeBar::FormatGuidance(int page, CString& label1, CString& label2, CString& label3, CString& value1,
                              CString& value2, CString& value3, int& colour1, int& colour2, int& colour3)
{
    CKestrovaApp* app = App();
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    // Without a manager the tolerance is zero, and then only an exact zero turns green.
    const double tol = stk ? stk->GetTolerance(0) : 0.0;
    // The limit itself is inside: with a tolerance of 0.02, both 0.02 and -0.02 are green and
    // 0.021 is red.
    const auto within = [tol](double v) { return std::fabs(v) <= tol; };
    const auto byTol = [&](double v) { return within(v) ? kGreen : kRed; };
    const int refMode = stk ? stk->GetRefMode() : 0;
    // Turns the direction words around for reference modes 0 and 8 on page 2; the other modes
    // ignore it.
    const bool co = app && app->GetCoordinatesOriented() != 0.0;
    const CString ph1 = Res(32107), ph2 = Res(32108), ph3 = Res(32109);

    // 1.
    label1.Empty();
    label2.Empty();
    label3.Empty();
    value1 = ph1;
    value2 = ph2;
    value3 = ph3;
    // Zero is no colour; a slot keeps it unless a check below assigns green or red.
    colour1 = colour2 = colour3 = 0;

    // 2. The cut/fill slot. Its label says what the cut/fill is taken
    // against (the design or a surface); on grade still says which way the
    // last millimetres go.
    const CString source = Res(CutFillFromSurface ? 24629 : 15765);
    if (defined(CutFill)) {
        // Emptying the first two slots removes their placeholders, so a defined cut/fill alone is
        // enough to make the guidance valid even if the page adds nothing.
        value1.Empty();
        value2.Empty();
        colour3 = byTol(CutFill);
        // The word follows the displayed value but the colour follows the raw one, so a figure
        // shown as zero carries no word.
        const double shown = AsDisplayed(CutFill);
        const CString word = shown > 0 ? Res(24637) : (shown < 0 ? Res(24652) : CString());
        value3 = Distance(std::fabs(CutFill), 0);
        // Inside the tolerance the word moves from the label to the value. With a tolerance of
        // 0.02, a cut/fill of 0.012 gives label 24632 and the word before 0.012; 0.050 gives the
        // word in the label and a bare 0.050.
        if (within(CutFill)) {
            label3 = Res(24632) + source;
            if (!word.IsEmpty())
                value3 = word + L" " + value3;
        } else {
            label3 = word + source;
        }
    } else if (CutFillFromSurface && crds_xyDefined(&RodPoint)) {
        // The rod is off the surface staked to: said, not left blank.
        label3 = Res(24580) + source;
        value3 = Res(24620);
        colour3 = kRed;
    }

    const bool xyRod = crds_xyDefined(&RodPoint) != 0;
    // In this case AlongToGo is read as a station on the alignment, not as a distance left to go,
    // which changes its format, colour and label on page 2.
    const bool alignmentLine = StakeMode == 3 && SlopeStaking == 0 && Alignment;
    // Equated stations: past an equation the road's end is not its start
    // plus its length, and a station in a gap is on no part of it.
    const auto inRange = [&](double station) { return Alignment && Alignment->StationInRange(station) == 1; };
    const auto offsetText = [](double offset) { return OffsetWithSide(offset); };

    switch (page) {
    case 1: {
        label1 = Res(24611);
        label2 = Res(24659);
        // The angle page has no use for the cut/fill, so the third slot written above is cleared
        // together with its colour.
        label3.Empty();
        value1 = Angle(DesignShot.hz, 0);
        value2.Empty();
        value3.Empty();
        colour3 = 0;
        if (defined(LiveShot.hz)) {
            value2 = Angle(LiveShot.hz, 0);
            T2* t2 = app ? app->GetT2() : nullptr;
            // The limit is divided by 3600 to go from seconds to degrees, the unit of the
            // difference below: a limit of 36 allows 0.01. Without an instrument the limit is
            // zero.
            const double tolHz = t2 ? t2->GetLimitValue(4) / 3600.0 : 0.0;
            const double diff = difazm(DesignShot.hz, LiveShot.hz);
            colour2 = defined(diff) && std::fabs(diff) <= tolHz ? kGreen : kRed;
        }
        break;
    }
    case 2: {
        // These modes have no along and offset guidance; the cut/fill slot set above still stands.
        if (StakeMode == 5 || StakeMode == 6)
            break;
        if (defined(AlongToGo)) {
            if (alignmentLine) {
                label1 = Res(24698);
                value1 = Distance(AlongToGo, 1);
                // A station has no target to compare with, so green means it lies on the alignment
                // and red means it does not.
                colour1 = inRange(AlongToGo) ? kGreen : kRed;
            } else {
                value1 = Distance(std::fabs(AlongToGo), 0);
                colour1 = byTol(AlongToGo);
                const bool neg = AlongToGo < 0;
                UINT id;
                switch (refMode) {
                case 0:
                    // The inequality acts as an exclusive or: a negative value picks 24668 when co
                    // is false and 24681 when it is true, and a positive value does the reverse.
                    id = neg != co ? 24668 : 24681;
                    break;
                case 2:
                    id = neg ? 24666 : 24670;
                    break;
                case 7:
                    id = neg ? 24705 : 24710;
                    break;
                case 8:
                    id = neg != co ? 24705 : 24622;
                    break;
                default:
                    id = neg ? 24670 : 24666;
                    break;
                }
                label1 = Res(id);
            }
        }
        // A known distance to the crossing takes precedence over the offset. With neither, the
        // page stops here and leaves the second slot as it was.
        if (CrossingCount >= 0 && defined(NearCrossingDist))
            value2 = Distance(std::fabs(NearCrossingDist), 0);
        else if (defined(OffsetToGo))
            value2 = Distance(std::fabs(OffsetToGo), 0);
        else
            break;
        // The colour still comes from the offset even when the crossing distance is the number
        // shown; without an offset it is red.
        colour2 = defined(OffsetToGo) ? byTol(OffsetToGo) : kRed;
        if (!alignmentLine) {
            const bool pos = OffsetToGo > 0;
            if (refMode == 0)
                label2 = Res(pos != co ? 24691 : 24683);
            else if (refMode == 8)
                label2 = Res(pos != co ? 24686 : 24688);
            else
                label2 = Res(pos ? 24686 : 24688);
        } else if (CrossingCount >= 1) {
            // Both distances are measured from the reference point, so this tells whether the rod
            // is beyond the crossing: rod at 12 and crossing at 10 gives true.
            const bool farther = dist(&DirectionRefPoint, &RodPoint, 1) > dist(&DirectionRefPoint, &NearCrossing, 1);
            if (refMode == 0)
                label2 = Res(farther ? 24681 : 24668);
            else if (refMode == 8)
                label2 = Res(farther ? 24622 : 24705);
            else
                label2 = Res(farther ? 24666 : 24670);
        } else {
            // Without a counted crossing, the side comes from the angle at the reference point
            // between the rod and NearCrossing. The loops bring it into the range above -180 up to
            // 180: azimuths 10 and 350 give -340, which becomes 20, a positive turn.
            double a = azm(&DirectionRefPoint, &NearCrossing) - azm(&DirectionRefPoint, &RodPoint);
            while (a > 180.0)
                a -= 360.0;
            while (a <= -180.0)
                a += 360.0;
            // Opposite directions have no natural side, so rounding noise could flip the label
            // between updates. Values such as -179.99995 are pinned to 180 and count as positive.
            if (std::fabs(std::fabs(a) - 180.0) < 0.0001)
                a = 180.0;
            const bool pos = a > 0;
            if (refMode == 0)
                label2 = Res(pos ? 24683 : 24691);
            else if (refMode == 8)
                label2 = Res(pos ? 24688 : 24686);
            else if (refMode == 2)
                label2 = Res(pos ? 24686 : 24688);
            else
                label2 = Res(pos ? 24688 : 24686);
        }
        break;
    }
    case 4:
        // The direction and distance run from the rod to the design point, so both need plan
        // coordinates. Only the distance is checked against the tolerance.
        if (xyRod && crds_xyDefined(&DesignPoint)) {
            label1 = Res(24658);
            value1 = Direction(azm(&RodPoint, &DesignPoint));
            label2 = Res(24694);
            const double d = dist(&RodPoint, &DesignPoint, 1);
            value2 = Distance(d, 0);
            colour2 = byTol(d);
        }
        break;
    case 8:
        if (xyRod && Alignment) {
            label1 = Res(24698);
            label2 = Res(24700);
            double station = UNSET_VALUE, offset = UNSET_VALUE, along = UNSET_VALUE;
            int side = kStationOnce;
            if (HasDesignStaOff) {
                // RodStaOffset can fail to place the rod on the alignment; then text 24619 fills
                // the first slot. The colours compare design minus rod: 100.000 against 99.985
                // differs by 0.015, green at a tolerance of 0.02.
                if (RodStaOffset(RodPoint, 1, &station, &offset, &side, &along)) {
                    // The station with its side where the road reads it
                    // twice; its colour by the distance along the road, so
                    // that the other side of an overlap is no match.
                    value1 = StationWithSide(station, side);
                    value2 = offsetText(offset);
                    colour1 = byTol(DesignDistance() - along);
                    colour2 = byTol(DesignOffset - offset);
                } else {
                    value1 = Res(24619);
                    value2.Empty();
                    value3.Empty();
                }
            } else if (defined(AlongToGo) && defined(OffsetToGo)) {
                value1 = Distance(AlongToGo, 1);
                value2 = offsetText(OffsetToGo);
                colour1 = inRange(AlongToGo) ? kGreen : kRed;
                colour2 = byTol(OffsetToGo);
            } else {
                value1 = Res(24619);
                value2.Empty();
                value3.Empty();
            }
        }
        break;
    case 16:
        if (xyRod && Alignment) {
            double station = UNSET_VALUE, offset = UNSET_VALUE, along = UNSET_VALUE;
            if (HasDesignStaOff) {
                if (RodStaOffset(RodPoint, 1, &station, &offset, nullptr, &along)) {
                    // Design minus rod, so a positive dS means the design point lies farther along
                    // the road than the rod.
                    const double dS = DesignDistance() - along, dO = DesignOffset - offset;
                    value1 = Distance(std::fabs(dS), 0);
                    value2 = Distance(std::fabs(dO), 0);
                    label1 = Res(24720);
                    label2 = Res(24647);
                    // Labels 24720 and 24647 stay in place when the difference is displayed as
                    // zero; otherwise the displayed sign chooses the direction. The colours use
                    // the raw differences.
                    const double sS = AsDisplayed(dS), sO = AsDisplayed(dO);
                    if (sS > 0)
                        label1 = Res(24710);
                    else if (sS < 0)
                        label1 = Res(24705);
                    if (sO > 0)
                        label2 = Res(24686);
                    else if (sO < 0)
                        label2 = Res(24688);
                    colour1 = byTol(dS);
                    colour2 = byTol(dO);
                } else {
                    value1 = Res(24619);
                    value2.Empty();
                    value3.Empty();
                }
            } else if (defined(AlongToGo) && defined(OffsetToGo)) {
                label1 = Res(24698);
                value1 = Distance(AlongToGo, 1);
                value2 = Distance(std::fabs(OffsetToGo), 0);
                const double shown = AsDisplayed(OffsetToGo);
                // The labels are swapped against the branch above because OffsetToGo is the offset
                // itself, not design minus rod. An offset of 0.5 against a design offset of zero
                // would give dO of -0.5, and both lead to 24688.
                label2 = shown > 0 ? Res(24688) : (shown < 0 ? Res(24686) : CString());
                colour1 = inRange(AlongToGo) ? kGreen : kRed;
                colour2 = byTol(OffsetToGo);
            } else {
                value1 = Res(24619);
                value2.Empty();
                value3.Empty();
            }
        }
        break;
    case 32:
        if (xyRod) {
            label1 = Res(24617);
            if (!defined(DesignPoint.elevation)) {
                value1 = Res(24620);
                colour1 = kRed;
                // Said once, in the first slot.
                label3.Empty();
                value3.Empty();
                colour3 = 0;
            } else {
                value1 = Distance(DesignPoint.elevation, 0);
            }
            label2 = Res(27602);
            value2 = Distance(RodPoint.elevation, 0);
            // Both elevations are needed for a difference; without one of them the rod elevation
            // is shown uncoloured.
            if (defined(RodPoint.elevation) && defined(DesignPoint.elevation))
                colour2 = byTol(RodPoint.elevation - DesignPoint.elevation);
        }
        break;
    default:
        break;
    }

    // 10.
    if (value1 != ph1 && value2 != ph2 && value3 == ph3)
        value3.Empty();
    // 11.
    GuidanceValid = value1 != ph1 ? 1 : 0;
    // This runs after the general test so that it can overrule it: with height presets and stake
    // type 2 or 3, a red first or second slot makes the guidance invalid although its values are
    // shown.
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->UsesHeightPresets() && stk && (stk->IsStakeType(2) || stk->IsStakeType(3)) &&
        (colour1 == kRed || colour2 == kRed))
        GuidanceValid = 0;
    // The result is the same in every case; whether there was anything to show is told by
    // GuidanceValid.
    return 1;
}

// Stores the row even when no toolbar exists. The count becomes the highest row written plus one
// and never shrinks here, which is why ShowGuidance zeroes it first. A row outside the range is
// ignored.
void CStakeBar::SetRow(int row, const StakeReadoutRow& values)
{
    if (row < 0 || row >= kMaxRows)
        return;
    m_rows[row] = values;
    if (row + 1 > m_rowCount)
        m_rowCount = row + 1;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CObservationToolbar* bar = frame ? frame->GetObservationToolbar() : nullptr)
        bar->SetExtraPage(row, values.labels, values.values, values.colours, 1);
}

void CStakeBar::ShowGuidance()
{
    // Each FormatGuidance call below also overwrites GuidanceValid, so with several rows it
    // reflects the last page written.
    m_rowCount = 0;
    const auto write = [this](int row, int page) {
        StakeReadoutRow r;
        FormatGuidance(page, r.labels[0], r.labels[1], r.labels[2], r.values[0], r.values[1], r.values[2],
                       r.colours[0], r.colours[1], r.colours[2]);
        SetRow(row, r);
    };
    // An empty mask means a single row with the page in DisplayMode.
    if (DisplayMask == 0) {
        write(0, DisplayMode);
        return;
    }
    int row = 0;
    // The list fixes the order on screen, which is not numeric: a mask of 5 puts page 4 in row 0
    // and page 1 in row 1.
    for (int page : {2, 4, 1, 8, 16, 32})
        if (DisplayMask & page)
            write(row++, page);
}

void CStakeBar::OnDisplayChange()
{
    // The combo may not have a window yet, and asking it for a selection then would fail; -1 keeps
    // the current mode.
    const int sel = m_displayCombo.m_hWnd ? m_displayCombo.GetCurSel() : -1;
    if (sel >= 0) {
        DisplayMode = static_cast<int>(m_displayCombo.GetItemData(sel));
        // The surveyor's choice is kept for the next start at once, as the
        // road staking interval is: a program stopped short keeps it too.
        CKestrovaApp* app = App();
        // Settings are written only when the choice differs from the stored one, so choosing the
        // same page again costs no save.
        if (StkManager* stk = app ? app->GetStkManager() : nullptr; stk && stk->m_stakeDisplay != DisplayMode) {
            stk->SetStakeDisplay(DisplayMode);
            app->SaveSettings();
        }
    }
    ShowGuidance();
    // The readout's page button may have stepped the bar to an observation
    // page: the page chosen is the one shown.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // Comes after ShowGuidance so that the row shown already holds the new page.
    if (CObservationToolbar* bar = frame ? frame->GetObservationToolbar() : nullptr)
        bar->ShowExtraPage(0);
}

void CStakeBar::DrawStakeSketch(int clearOnly)
{
    NDCModel* model = NDCModel::Get();
    if (model)
        model->DeleteSketch(kSketch);
    // A pure clear ends before the sound step, so removing the sketch neither plays a sound nor
    // changes the sound state.
    if (clearOnly == 1)
        return;
    const nvgraphics::Key sketch = model ? model->ResetSketch(kSketch) : nvgraphics::kNoKey;
    CKestrovaApp* app = App();
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    // Stake types 4 and 5 get neither marks nor sounds; the old sketch is already gone by now.
    if (stk && (stk->IsStakeType(4) || stk->IsStakeType(5)))
        return;
    const double tol = stk ? stk->GetTolerance(0) : 0.0;
    // 3. The sound follows the rod in and out of the tolerance circle.
    const bool inside = defined(DistanceToGo) && std::fabs(DistanceToGo) <= tol;
    if (inside) {
        ReachedTolerance = 1;
        // Only a change of state plays a sound, so a rod resting inside the tolerance stays silent
        // however often the sketch is redrawn.
        if (g_soundState != 0) {
            g_soundState = 0;
            if (app)
                app->playSound(5);
        }
    } else if (g_soundState != 1) {
        g_soundState = 1;
        if (app)
            app->playSound(6);
    }
    // Tested only now, so the sounds work without a map.
    if (!model || sketch == nvgraphics::kNoKey)
        return;
    const int refMode = stk ? stk->GetRefMode() : 0;
    const int black = 0;
    // 4. Reference marks.
    if (refMode == 4 && crds_xyDefined(&DirectionRefPoint))
        model->InsertSketchMarker(sketch, DirectionRefPoint, black, L"(*)", 1.0, 0.0, 0);
    // A manager can only come from an existing application, so testing stk also covers the use of
    // app below.
    if (refMode == 7 && StakeMode == 1 && stk) {
        Pnt a, b;
        CSvPnts* store = app->GetDocument() ? app->GetDocument()->GetPointStore() : nullptr;
        // Both ends must be read from the store, otherwise no reference line is drawn.
        if (store && store->ReadPoint(&a, stk->GetRefLine1()) && store->ReadPoint(&b, stk->GetRefLine2()))
            model->InsertStyledLine(sketch, a, b, black, 1, 1, 0);
    }
    // The reference marks above need neither tolerance nor rod; everything below starts at the rod
    // or is sized by the tolerance.
    if (tol <= 0.0 || !crds_xyDefined(&RodPoint))
        return;
    // 5. Alignment staking.
    if (StakeMode == 3) {
        if (crds_xyDefined(&AlignmentPoint)) {
            DrawGuideLine(sketch, RodPoint, AlignmentPoint, black, L"...", 1, 0);
            model->InsertSketchMarker(sketch, AlignmentPoint, black, L"(*)", 1.0, 0.0, 0);
        }
        // The crossings belong to page 2, so their lines are drawn only when DisplayMode is that
        // page; the second line needs a second crossing.
        if (DisplayMode == 2 && CrossingCount > 0) {
            DrawGuideLine(sketch, RodPoint, NearCrossing, black, L"...", 1, 0);
            if (CrossingCount > 1)
                DrawGuideLine(sketch, RodPoint, FarCrossing, black, L"...", 1, 0);
        }
    }
    // 6. Point staking.
    if (StakeMode == 1 && crds_xyDefined(&DesignPoint)) {
        model->InsertSketchMarker(sketch, DesignPoint, black, L"(*)", 1.0, 0.0, 0);
        // Close to the point the guide line would only clutter the circle: with a tolerance of
        // 0.02 it disappears at 0.2 and nearer.
        if (defined(DistanceToGo) && std::fabs(DistanceToGo) > 10.0 * tol)
            DrawGuideLine(sketch, RodPoint, DesignPoint, black, L"...", 1, 0);
        model->InsertStyledCircle(sketch, DesignPoint, tol, black, 1, 1, inside ? 1 : 0, black);
    }
}

void CStakeBar::DrawGuidance(int clearOnly)
{
    // While staking is not active the sketch is left untouched, even for a clear, but the refresh
    // flag is still reset.
    if (StakingActive != 1) {
        m_guidanceRefresh = 0;
        return;
    }
    DrawStakeSketch(clearOnly);
    m_guidanceRefresh = 0;
}
