// What the map's backgrounds and the orientation and target drawings cover,
// for fitting the map and sizing the orientation ray.
#include "app/core/KestrovaApp.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "nvgraphics/GraphicsDatabase.h"

#include <utility>

namespace {

// Grows a box to take in another. The first box is copied whole, since the limits of an invalid
// one mean nothing; later ones only push limits outward: 0 to 10 east merged with 5 to 20 gives 0
// to 20.
void Merge(BackgroundExtents& into, double minE, double minN, double maxE, double maxN)
{
    if (!into.valid) {
        into.minEast = minE;
        into.minNorth = minN;
        into.maxEast = maxE;
        into.maxNorth = maxN;
        into.valid = 1;
        return;
    }
    if (maxN > into.maxNorth)
        into.maxNorth = maxN;
    if (maxE > into.maxEast)
        into.maxEast = maxE;
    if (minN < into.minNorth)
        into.minNorth = minN;
    if (minE < into.minEast)
        into.minEast = minE;
}

// Gets a segment's box in job coordinates. The four outputs are written only on success; a missing
// view, database or key, or a segment with no box, gives false.
bool SegmentBox(nvgraphics::Key key, double& minE, double& minN, double& maxE, double& maxN)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* view = app ? app->GetNDCView() : nullptr;
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    if (!db || key == nvgraphics::kNoKey || !db->IsValidKey(key))
        return false;
    nvgraphics::Point3 lo, hi;
    if (!db->ComputeCircumcuboid(key, lo, hi))
        return false;
    double x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Segments are drawn relative to the model origin, so it is added back: x from 5 to 15 with an
    // origin of 1000 becomes 1005 to 1015.
    const NDCModel* model = NDCModel::Get();
    const double ox = model ? model->GetOriginX() : 0.0;
    const double oy = model ? model->GetOriginY() : 0.0;
    minE = x0 + ox;
    maxE = x1 + ox;
    minN = y0 + oy;
    maxN = y1 + oy;
    return true;
}

}  // namespace

void CBackGndMgrDlg::AddSegmentExtents(int key)
{
    double minE = 0, minN = 0, maxE = 0, maxN = 0;
    if (SegmentBox(key, minE, minN, maxE, maxN))
        Merge(m_extents, minE, minN, maxE, maxN);
}

void CBackGndMgrDlg::GetExtents(BackgroundExtents& out)
{
    CSuspendRedraw suspend;
    // Merging into a copy keeps the orientation and target boxes out of m_extents.
    BackgroundExtents extents = m_extents;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        for (nvgraphics::Key key : {view->GetOrientationKey(), view->GetTargetKey()}) {
            double minE = 0, minN = 0, maxE = 0, maxN = 0;
            if (SegmentBox(key, minE, minN, maxE, maxN))
                Merge(extents, minE, minN, maxE, maxN);
        }
    }
    if (extents.valid && extents.maxNorth == extents.minNorth && extents.minEast == extents.maxEast)
        extents.valid = 0;
    out = extents;
}
