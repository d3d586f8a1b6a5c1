// The staking bar's map graphics: the staked alignment, the cross-section
// view at the rod and the guide lines of the stake sketch.
#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {
// Null when the running application object is of another class, so callers test the result before
// using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

// The order of the steps matters: the start values of an empty section are replaced first, then a
// flat section gets height, and only then do the rod and hinge act on real numbers. Taken earlier,
// the rod would be compared with the 99999999 start values.
SectionExtents CStakeBar::SectionViewExtents(double minOffset, double maxOffset, double minElevation,
                                             double maxElevation, double rodOffset, double rodElevation,
                                             double hingeOffset)
{
    // With only the left side missing, the right one is mirrored: a maximum of 12 gives a minimum
    // of -12. With both missing the left edge becomes -50.
    SectionExtents e{minOffset, maxOffset, minElevation, maxElevation};
    // A section without pairs keeps its start values: +99999999 for the
    // minima and -99999999 for the maxima.
    if (e.minOffset > 99999998.0)
        e.minOffset = e.maxOffset < -99999989.0 ? -50.0 : -e.maxOffset;
    // Relies on the minimum settled just above: an empty section has -50 by now, so the right edge
    // becomes 50.
    if (e.maxOffset < -99999989.0)
        e.maxOffset = e.minOffset + 100.0;
    if (e.minElevation > 99999998.0)
        e.minElevation = -20.0;
    // A missing maximum resets the minimum too, so a section without pairs ends up at -10 to 20
    // and the -20 set above does not survive.
    if (e.maxElevation < -99999989.0) {
        e.maxElevation = 20.0;
        e.minElevation = -10.0;
    }
    // A flat section at 100 becomes 99 to 101. The caller derives its margins and the length of
    // the centre line from this height, which must not be zero.
    if (e.minElevation == e.maxElevation) {
        e.maxElevation += 1.0;
        e.minElevation -= 1.0;
    }
    // Both values are needed; an unset one would otherwise be taken as a real coordinate and
    // stretch the view.
    if (defined(rodOffset) && defined(rodElevation)) {
        e.minOffset = std::min(e.minOffset, rodOffset);
        e.maxOffset = std::max(e.maxOffset, rodOffset);
        e.minElevation = std::min(e.minElevation, rodElevation);
        e.maxElevation = std::max(e.maxElevation, rodElevation);
        // Beyond the hinge the view shows the stretch from the hinge outwards.
        if (defined(hingeOffset) && std::fabs(rodOffset) > std::fabs(hingeOffset)) {
            // The sign of the rod offset picks the side that is cut off: rod at -12 and hinge at
            // -5 leave the view at -12 to -5.
            if (rodOffset < 0.0)
                e.maxOffset = hingeOffset;
            else
                e.minOffset = hingeOffset;
        }
    }
    return e;
}

// The limit itself still counts as one piece. With L = 500, a line of 1200 becomes two pieces of
// 250, leaving a gap of 700 in the middle.
int CStakeBar::GuideLinePieces(double d, double L, double* pieceLength)
{
    if (d <= L) {
        *pieceLength = d;
        return 1;
    }
    *pieceLength = L / 2.0;
    return 2;
}

void CStakeBar::DrawAlignmentGeometry()
{
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    // The model segment is opened by the last condition, so an early return leaves no segment
    // open.
    if (!Alignment || !db || !db->OpenSegmentByKey(view->GetModelKey()))
        return;
    db->OpenSegment("workarea");
    const nvgraphics::Key line = db->OpenSegment("stakeline");
    // Emptied before drawing, so that a repeated call replaces the alignment instead of adding a
    // second copy.
    db->FlushContents(line, "everything");
    db->SetColourByIndex("geometry", app->GetMapForeground());
    Alignment->DrawGeometry();
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
}

// SectionView serves both as the switch, 0 for no section view, and as the key of the segment
// drawn into. The section is rebuilt from nothing on each call.
void CStakeBar::DrawCrossSection()
{
    if (!SectionView || !Alignment || !Alignment->activeSectionSurf)
        return;
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    const auto key = static_cast<nvgraphics::Key>(SectionView);
    if (!db || !db->OpenSegmentByKey(key))
        return;
    db->FlushContents(key, "geometry,segments");
    db->SetColour("markers=blue,lines=blue");
    db->SetMarkerSymbol("[*]");
    db->SetMarkerSize(3.0);
    CrossSectSurfKV* surface = Alignment->activeSectionSurf;
    surface->DrawSection(1.0);

    double rodOffset = UNSET_VALUE, hingeOffset = UNSET_VALUE;
    // Rod and hinge are projected with the same hint, the distance of the design station, or null
    // when there is none.
    const double hint = DesignDistance();
    const double* near = defined(hint) ? &hint : nullptr;
    // A rod or hinge that does not project onto the alignment gives no
    // slope lines and no rod mark rather than lines from unset offsets.
    const bool rodSet = crds_xyDefined(&RodPoint) && defined(RodPoint.elevation);
    if (rodSet && !Alignment->PointToDistanceOffset(nullptr, &rodOffset, RodPoint, 0, near))
        rodOffset = UNSET_VALUE;
    if (crds_xyDefined(&HingePoint) && !Alignment->PointToDistanceOffset(nullptr, &hingeOffset, HingePoint, 0, near))
        hingeOffset = UNSET_VALUE;
    const SectionExtents e =
        SectionViewExtents(surface->getMinOffset(), surface->getMaxOffset(), surface->getMinElevation(),
                           surface->getMaxElevation(), rodOffset, rodSet ? RodPoint.elevation : UNSET_VALUE,
                           hingeOffset);

    db->OpenSegment("current");
    db->SetMarkerSymbol("(*)");
    db->SetColour("markers=black");
    db->SetMarkerSize(5.0);
    db->CloseSegment();
    if (defined(rodOffset) && defined(hingeOffset) && defined(HingePoint.elevation)) {
        // Slope lines leave the hinge towards the side the rod is on.
        const float s = rodOffset < 0.0 ? -1.0f : 1.0f;
        StkManager* stk = app->GetStkManager();
        const double cut = stk ? stk->GetCutSlope() : 1.0, fill = stk ? stk->GetFillSlope() : 1.0;
        const auto h = static_cast<float>(hingeOffset), hz = static_cast<float>(HingePoint.elevation);
        db->OpenSegment("cutfill");
        db->SetColour("line=black");
        db->SetLinePattern("- -");
        // Slopes are horizontal per vertical: a cut slope of 2 runs 10000 outwards while rising
        // 5000. The fill line falls by the same height.
        db->InsertPolyline({{h, hz, 0}, {h + s * static_cast<float>(cut * 5000.0), hz + 5000.0f, 0}});
        db->InsertPolyline({{h, hz, 0}, {h + s * static_cast<float>(fill * 5000.0), hz - 5000.0f, 0}});
        db->CloseSegment();
        db->OpenSegment("position");
        // The mark changes its symbol once the tolerance is reached.
        db->SetMarkerSymbol(ReachedTolerance == 1 ? "(*)" : "()");
        db->SetColour("markers=red");
        db->InsertMarker(static_cast<float>(rodOffset), static_cast<float>(RodPoint.elevation), 0);
        db->CloseSegment();
    }
    const double H = e.maxElevation - e.minElevation;
    db->OpenSegment("cl");
    db->SetColour("line=black");
    // The centre line at offset 0 reaches 20 section heights past both ends: for elevations 100 to
    // 110 it runs from -100 to 310.
    db->InsertPolyline({{0, static_cast<float>(e.minElevation - 20.0 * H), 0},
                        {0, static_cast<float>(e.maxElevation + 20.0 * H), 0}});
    db->CloseSegment();
    db->CloseSegment();
    // A tenth of the height is added above and below, so 100 to 110 is shown as 99 to 111.
    view->SetViewExtents(e.minOffset, e.maxOffset, e.minElevation - 0.1 * std::fabs(H),
                         e.maxElevation + 0.1 * std::fabs(H), key, 0.05, 0);
    view->RedrawEverything(key);
}

// Answers 1 on every path, also when there is no model and nothing is drawn.
int CStakeBar::DrawGuideLine(long segment, const Pnt& from, const Pnt& to, int colour, const CString& pattern,
                             double weight, int arrow)
{
    NDCModel* model = NDCModel::Get();
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    if (!model)
        return 1;
    const int style = pattern == L"----" ? 1 : (pattern == L"..." ? 2 : 0);
    float px, py, pz, tx, ty, tz, w = 0, h = 0;
    if (view)
        view->QueryCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
    // Without a view there is no camera field to measure against, and the huge limit keeps the
    // line in one piece.
    const double L = view ? static_cast<double>(w) + h : 1e30;
    double piece = 0.0;
    const auto key = static_cast<nvgraphics::Key>(segment);
    if (GuideLinePieces(dist(&from, &to, 1), L, &piece) == 1) {
        model->InsertStyledLine(key, from, to, colour, style, static_cast<int>(weight), arrow);
        return 1;
    }
    // Each piece starts at its own end point and heads for the other, so both ends of a long line
    // stay marked however far apart they are.
    Pnt a = from, b = to;
    dcalc_trav(&from, azm(&from, &to), piece, &a, 1);
    dcalc_trav(&to, azm(&to, &from), piece, &b, 1);
    model->InsertStyledLine(key, from, a, colour, style, static_cast<int>(weight), arrow);
    model->InsertStyledLine(key, to, b, colour, style, static_cast<int>(weight), arrow);
    return 1;
}
