#include "app/mapview/3DSettingsDlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"

namespace {

NDCView* View()
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetNDCView() : nullptr;
}

// Opens the scene and its grid segment; false (nothing open) without them.
bool OpenGrid(NDCView* view, const char* name)
{
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    if (!db || !db->OpenSegmentByKey(view->GetSceneKey()))
        return false;
    if (db->OpenSegment(name) == nvgraphics::kNoKey) {
        db->CloseSegment();
        return false;
    }
    return true;
}

void CloseGrid(NDCView* view)
{
    view->GetModel()->CloseSegment();
    view->GetModel()->CloseSegment();
}

}  // namespace

C3DSettingsDlg::C3DSettingsDlg(CWnd* parent) : CXGDialog(IDD_3D_SETTINGS, parent) { gridOrigin.InitPnt(); }

C3DSettingsDlg::~C3DSettingsDlg() = default;

long C3DSettingsDlg::GridCells(double length, double spacing)
{
    if (!std::isfinite(length) || !std::isfinite(spacing) || length <= 0 || spacing <= 0 || length == UNSET_VALUE)
        return 0;
    const double cells = std::ceil(length / spacing);
    return cells >= 1 && cells <= kMaxCells ? static_cast<long>(cells) : 0;
}

void C3DSettingsDlg::ComputeDefaultGrid()
{
    // The plan grid itself must not count in the scene's extents.
    const int wasOn = xyGridOn;
    ApplyXYGrid(0);
    xyGridOn = wasOn;
    NDCView* view = View();
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    nvgraphics::Point3 lo, hi;
    if (!db || !db->ComputeCircumcuboid(view->GetSceneKey(), lo, hi))
        return;
    gridWidth = static_cast<double>(hi.x) - lo.x;
    gridHeight = static_cast<double>(hi.y) - lo.y;
    gridSpacingX = 0.2 * gridWidth;
    gridSpacingY = 0.2 * gridHeight;
    const NDCModel& model = CgPointsKV::DrawingModel();
    gridOrigin.SetCoords(lo.x + model.GetOriginX(), lo.y + model.GetOriginY(), lo.z + model.GetOriginZ());
}

void C3DSettingsDlg::ApplyXYGrid(int on)
{
    xyGridOn = on;
    if (gridOrigin.easting == UNSET_VALUE && on == 1)
        ComputeDefaultGrid();
    NDCView* view = View();
    if (!OpenGrid(view, "xygrid"))
        return;
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    DPFlushContents(".", "geometry");
    const long m1 = GridCells(gridWidth, gridSpacingX);
    const long m2 = GridCells(gridHeight, gridSpacingY);
    // A scene without extent or a spacing of 0 gives no cells: no grid,
    // rather than an endless or undefined one.
    if (on == 1 && gridOrigin.easting != UNSET_VALUE && gridOrigin.northing != UNSET_VALUE && m1 > 0 && m2 > 0) {
        const NDCModel& model = CgPointsKV::DrawingModel();
        const double ox = gridOrigin.easting - model.GetOriginX();
        const double oy = gridOrigin.northing - model.GetOriginY();
        const double oz = (gridOrigin.elevation == UNSET_VALUE ? 0.0 : gridOrigin.elevation) - model.GetOriginZ();
        std::vector<nvgraphics::Point3> points;
        points.reserve(static_cast<std::size_t>((m1 + 1) * (m2 + 1)));
        for (long r = 0; r <= m2; ++r)
            for (long c = 0; c <= m1; ++c)
                points.push_back({static_cast<float>(ox + c * gridSpacingX), static_cast<float>(oy + r * gridSpacingY),
                                  static_cast<float>(oz)});
        db->InsertMesh(static_cast<int>(m2 + 1), static_cast<int>(m1 + 1), points);
        db->SetVisibility("edges=on,markers=off");
        db->SetVisibility(xyGridFaces ? "faces=on" : "faces=off");
        db->SetSelectability("off");
        db->SetColourByIndex("edges", 146);
        db->SetColourByIndex("faces", 145);
    }
    CloseGrid(view);
    view->UpdateDisplay(0);
}

void C3DSettingsDlg::ApplyVerticalGrid(int on, const Pnt& a, const Pnt& b)
{
    vertGridOn = on;
    NDCView* view = View();
    if (!OpenGrid(view, "vertgrid"))
        return;
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    DPFlushContents(".", "geometry");
    if (on == 1 && a.easting != UNSET_VALUE && a.northing != UNSET_VALUE && b.easting != UNSET_VALUE &&
        b.northing != UNSET_VALUE && std::isfinite(vertGridHeight) && vertGridHeight > 0) {
        NDCModel& model = CgPointsKV::DrawingModel();
        Pnt p = a, q = b;
        model.ShiftPntToModel(p);
        model.ShiftPntToModel(q);
        const double pa[3] = {p.easting, p.northing, p.elevation == UNSET_VALUE ? 0.0 : p.elevation};
        const double pb[3] = {q.easting, q.northing, q.elevation == UNSET_VALUE ? 0.0 : q.elevation};
        view->ShowVerticalGrid(pa, pb, vertGridHeight);
        db->SetVisibility("edges=on,markers=off");
        db->SetVisibility(vertGridFaces ? "faces=on" : "faces=off");
        db->SetVisibility(vertGridEdges ? "edges=on" : "edges=off");
        db->SetSelectability("off");
        db->SetColourByIndex("edges", 146);
        db->SetColourByIndex("faces", 145);
    }
    CloseGrid(view);
    view->UpdateDisplay(0);
}
