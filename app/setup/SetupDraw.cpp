// The orientation on the map: station and backsight symbols with the dotted
// line between them, or a dotted ray along the backsight direction.
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "model/CgPoint.h"

namespace {
constexpr int kStationBitmap = 2866;
constexpr int kBacksightBitmap = 2867;
constexpr int kBacksightLegacyBitmap = 3188;
constexpr int kLineColour = 8;
constexpr int kDottedLine = 2;
constexpr double kShortestRayMetres = 20.0;
constexpr double kRadPerDeg = M_PI / 180.0;

// The east difference goes first into atan2, so 0 is north and angles grow clockwise; negative
// results are lifted by 360. A point due west, with differences -10 and 0, gives -90 and returns
// 270.
double AzimuthTo(double e, double n, double e2, double n2)
{
    double a = std::atan2(e2 - e, n2 - n) / kRadPerDeg;
    return a < 0.0 ? a + 360.0 : a;
}
}  // namespace

// Compares the azimuth with those of the four corners to find the side the ray leaves through,
// then divides the distance to that side by the sine or cosine. The azimuth must already lie
// within 0 to 360, because nothing here wraps it.
double CSetupManager::OrientationRayLength(double e, double n, double azimuth, const double extents[4], int valid,
                                           double minimum)
{
    const double maxN = extents[0], minN = extents[1], minE = extents[2], maxE = extents[3];
    // The sector tests below need the corner azimuths to rise from top right round to top left,
    // which a station strictly inside guarantees. On the west edge, for instance, the top left
    // corner would come out at 0.
    if (!valid || !(e > minE && e < maxE && n > minN && n < maxN))
        return minimum;
    const double u = azimuth;
    const double s = std::sin(u * kRadPerDeg), c = std::cos(u * kRadPerDeg);
    const double topRight = AzimuthTo(e, n, maxE, maxN);
    const double bottomRight = AzimuthTo(e, n, maxE, minN);
    const double bottomLeft = AzimuthTo(e, n, minE, minN);
    const double topLeft = AzimuthTo(e, n, minE, maxN);
    double length;
    // With a box of 0 to 100 both ways and the station at 50, 50, the corners lie at 45, 135, 225
    // and 315. Azimuth 90 meets the east side after 50 / 1 = 50; azimuth 350 matches no tested
    // sector and falls to the north side, which spans the wrap at 0.
    if (u >= topRight && u < bottomRight)
        length = (maxE - e) / s;
    else if (u >= bottomRight && u < bottomLeft)
        length = std::fabs((n - minN) / c);
    else if (u >= bottomLeft && u < topLeft)
        length = std::fabs((e - minE) / s);
    else
        length = (maxN - n) / c;
    return length < minimum ? minimum : length;
}

void CSetupManager::DrawOrientation(COrientate* orientation)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* view = app ? app->GetNDCView() : nullptr;
    if (!view)
        return;
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    const nvgraphics::Key key = view->GetOrientationKey();
    // Opening the segment is the last test, so an early return leaves nothing open and
    // CloseSegment below has its match.
    if (!db || key == nvgraphics::kNoKey || !db->IsValidKey(key) || !db->OpenSegmentByKey(key))
        return;
    // Emptied before the connection test, so a redraw without a connected instrument takes the
    // earlier symbols away.
    DPFlushContents(".", "everything");
    COrientate* o = orientation ? orientation : &m_orientate;
    T2* t2 = app->GetT2();
    NDCModel* model = NDCModel::Get();
    if (t2 && t2->IsConnected() && model) {
        if (o->stationPoint)
            model->InsertSymbolPoint(o->stationPoint, kStationBitmap, 1);
        if (o->backsightPoint) {
            model->InsertSymbolPoint(o->backsightPoint,
                                     app->IsHD_UseLegacyBitmap() ? kBacksightLegacyBitmap : kBacksightBitmap, 1);
            if (o->stationPoint)
                model->InsertPatternLineCg(o->stationPoint, o->backsightPoint, kLineColour, kDottedLine, 1);
        } else if (o->stationPoint) {
            CSurveyUtility* util = app->GetSurveyUtility();
            const double u = o->GridBacksightAzimuth();
            const double e = o->stationPoint->getEasting(), n = o->stationPoint->getNorthing();
            const double z = o->stationPoint->getElevation();
            const double shortest = util ? util->ConvertLength(kShortestRayMetres, 1, util->GetLengthUnit(0))
                                         : kShortestRayMetres;
            BackgroundExtents box;
            if (CBackGndMgrDlg* layers = app->GetBackGndMgrDlg())
                layers->GetExtents(box);
            // North comes first, then east with its minimum before its maximum: the order
            // OrientationRayLength unpacks.
            const double extents[4] = {box.maxNorth, box.minNorth, box.minEast, box.maxEast};
            const double length = OrientationRayLength(e, n, u, extents, box.valid, shortest);
            model->InsertPatternLine(Pnt(e, n, z),
                                     Pnt(e + length * std::sin(u * kRadPerDeg), n + length * std::cos(u * kRadPerDeg), z),
                                     kLineColour, kDottedLine, 1);
        }
    }
    db->CloseSegment();
    view->UpdateDisplay(0);
}
