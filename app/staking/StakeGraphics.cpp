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

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

SectionExtents CStakeBar::SectionViewExtents(double minOffset, double maxOffset, double minElevation,
                                             double maxElevation, double rodOffset, double rodElevation,
                                             double hingeOffset)
{
    SectionExtents e{minOffset, maxOffset, minElevation, maxElevation};
    // A section without pairs keeps its start values: +99999999 for the
    // minima and -99999999 for the maxima.
    if (e.minOffset > 99999998.0)
        e.minOffset = e.maxOffset < -99999989.0 ? -50.0 : -e.maxOffset;
    if (e.maxOffset < -99999989.0)
        e.maxOffset = e.minOffset + 100.0;
    if (e.minElevation > 99999998.0)
        e.minElevation = -20.0;
    if (e.maxElevation < -99999989.0) {
        e.maxElevation = 20.0;
        e.minElevation = -10.0;
    }
    if (e.minElevation == e.maxElevation) {
        e.maxElevation += 1.0;
        e.minElevation -= 1.0;
    }
    if (defined(rodOffset) && defined(rodElevation)) {
        e.minOffset = std::min(e.minOffset, rodOffset);
        e.maxOffset = std::max(e.maxOffset, rodOffset);
        e.minElevation = std::min(e.minElevation, rodElevation);
        e.maxElevation = std::max(e.maxElevation, rodElevation);
        // Beyond the hinge the view shows the stretch from the hinge outwards.
        if (defined(hingeOffset) && std::fabs(rodOffset) > std::fabs(hingeOffset)) {
            if (rodOffset < 0.0)
                e.maxOffset = hingeOffset;
            else
                e.minOffset = hingeOffset;
        }
    }
    return e;
}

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
    if (Alignment)
        Alignment->Draw();
}

void CStakeBar::DrawCrossSection()
{
    if (!SectionView || !Alignment || !Alignment->activeSectionSurf)
        return;
    CrossSectSurfKV* surface = Alignment->activeSectionSurf;
    surface->DrawSection(1.0);
    double rodOffset = UNSET_VALUE, hingeOffset = UNSET_VALUE;
    const double hint = DesignStation;
    const double* near = defined(hint) ? &hint : nullptr;
    // A rod or hinge that does not project onto the alignment gives no
    // slope lines and no rod mark rather than lines from unset offsets.
    if (crds_xyDefined(&RodPoint) && defined(RodPoint.elevation) &&
        !Alignment->PointToStaOffset(nullptr, &rodOffset, RodPoint, 0, near))
        rodOffset = UNSET_VALUE;
    if (crds_xyDefined(&HingePoint) && !Alignment->PointToStaOffset(nullptr, &hingeOffset, HingePoint, 0, near))
        hingeOffset = UNSET_VALUE;
    const SectionExtents e =
        SectionViewExtents(surface->getMinOffset(), surface->getMaxOffset(), surface->getMinElevation(),
                           surface->getMaxElevation(), rodOffset, RodPoint.elevation, hingeOffset);
    const double H = e.maxElevation - e.minElevation;
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        view->SetViewExtents(e.minOffset, e.maxOffset, e.minElevation - 0.1 * std::fabs(H),
                             e.maxElevation + 0.1 * std::fabs(H), SectionView, 0.05, 0);
        view->RedrawEverything(SectionView);
    }
}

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
    const double L = view ? static_cast<double>(w) + h : 1e30;
    double piece = 0.0;
    const auto key = static_cast<nvgraphics::Key>(segment);
    if (GuideLinePieces(dist(&from, &to, 1), L, &piece) == 1) {
        model->InsertStyledLine(key, from, to, colour, style, static_cast<int>(weight), arrow);
        return 1;
    }
    Pnt a = from, b = to;
    dcalc_trav(&from, azm(&from, &to), piece, &a, 1);
    dcalc_trav(&to, azm(&to, &from), piece, &b, 1);
    model->InsertStyledLine(key, from, a, colour, style, static_cast<int>(weight), arrow);
    model->InsertStyledLine(key, to, b, colour, style, static_cast<int>(weight), arrow);
    return 1;
}
