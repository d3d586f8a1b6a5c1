// The map view's redraw marks, driver windows, model switches, look-ups of
// job objects and the camera operations that frame points, items and extents.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/KestrovaApp.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/MapColours.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "compute/cogo_angles.h"
#include "framework/CWnd.h"
#include "model/CgPoint.h"

namespace {

// Pi / 180 to fourteen decimals; ZoomToPoints uses it to turn a bearing in degrees into the
// radians that sin and cos take.
constexpr double kDegToRad = 0.01745329251994;
// Marks an elevation that was never set. It is compared for exact equality, so the test has to be
// made on the job coordinate, before a shift into the model changes the number.
constexpr double kUnset = -99999999.0;
// Bitmaps of the current-point marker.
constexpr int kCurrentPointBitmap = 521;
constexpr int kCurrentPointBitmapLegacy = 3175;

// Extra driver windows made over the run; the first is window0+1.
int g_driverWindows = 0;

// Null when the running application object is not a CKestrovaApp, so callers test the result and
// fall back to a default.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

void NDCView::RedrawEverything(nvgraphics::Key key)
{
    // The whole drawing is painted on every update, so marking a segment
    // needs no record of its own.
    (void)key;
    // Flags 0 leaves the scale bar out. The request may still be skipped, since UpdateDisplay
    // draws nothing while another thread is drawing.
    UpdateDisplay(0);
}

nvgraphics::Key NDCView::CreateDriverWindow(CWnd* window)
{
    if (!m_model || !window || !window->GetSafeHwnd())
        return nvgraphics::kNoKey;
    // Counted before the segment is opened: a failed open uses up its number, and a later window
    // never gets a path that was already tried.
    ++g_driverWindows;
    // The fixed part of the path is 20 characters and an int adds at most 11, so 64 bytes hold it
    // for every count.
    char path[64];
    std::snprintf(path, sizeof path, "/driver/msw/window0+%d", g_driverWindows);
    const nvgraphics::Key key = m_model->OpenSegment(path);
    if (key == nvgraphics::kNoKey)
        return key;
    char option[96];
    std::snprintf(option, sizeof option, "disable input = all, use window id =0x%p",
                  static_cast<void*>(window->GetSafeHwnd()));
    // The options apply to the open segment, so all four calls have to stand between OpenSegment
    // and CloseSegment.
    m_model->SetDriverOptions(option);
    m_model->SetDriverOptions("no double-buffering, debug=80, disable input");
    m_model->SetRenderingOptions("no lighting interpolation, hsra = software z buffer, technology = sfb");
    m_model->SetHeuristics("no concave polygons, no hidden surfaces, no backplane culls, no quick moves");
    m_model->CloseSegment();
    return key;
}

void NDCView::ShowModelColours(int own, int apply)
{
    // The key is checked first because the model segment does not exist before Init, and the two
    // branches treat that case differently: own colours are remembered even then, the locked
    // colour is not.
    const bool haveModel = m_model && m_model->IsValidKey(m_modelKey);
    if (own == 1) {
        m_modelColours = 1;
        if (haveModel && m_model->OpenSegmentByKey(m_modelKey)) {
            // Both halves of the locked state are taken back: the segment's own colour and the
            // lock that put it above the colours of the elements.
            m_model->UnSetColour();
            m_model->SetRenderingOptions("attribute lock=off");
            m_model->CloseSegment();
        }
        return;
    }
    if (!haveModel)
        return;
    // Remembered even with apply 0, which changes the flag the drawing reads and leaves the
    // segment's attributes alone.
    m_modelColours = 0;
    if (apply == 1 && m_model->OpenSegmentByKey(m_modelKey)) {
        CKestrovaApp* app = App();
        // Scheme 2 takes colour index 253; every other scheme, and a missing application object,
        // takes 249.
        m_model->SetColourByIndex("geometry", app && app->GetMapColourScheme() == 2 ? 253 : 249);
        m_model->SetRenderingOptions("attribute lock=color");
        m_model->CloseSegment();
    }
}

void NDCView::SetMarkersSelectable(int on)
{
    // Stored as 0 or 1 whatever non-zero value came in, and stored even when the model segment
    // cannot be opened.
    m_markersSelectable = on ? 1 : 0;
    if (m_model && m_model->OpenSegmentByKey(m_modelKey)) {
        m_model->SetSelectability(on ? "markers=on" : "markers=off");
        m_model->CloseSegment();
    }
}

void NDCView::SetLinesSelectable(int on)
{
    m_linesSelectable = on ? 1 : 0;
    if (m_model && m_model->OpenSegmentByKey(m_modelKey)) {
        m_model->SetSelectability(on ? "lines=on" : "lines=off");
        m_model->CloseSegment();
    }
}

void NDCView::LoadColourMap(int openRoot)
{
    if (!m_model)
        return;
    std::vector<nvgraphics::Rgb> map(256);
    for (int i = 0; i < 256; ++i) {
        // A COLORREF keeps red in the lowest byte, then green, then blue. For example 0x00FF8000
        // gives red 0, green 128 / 255 = 0.502 and blue 1.
        const COLORREF c = MapColour(i);
        map[static_cast<std::size_t>(i)] = {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                            ((c >> 16) & 0xFF) / 255.0f};
    }
    // When the root cannot be opened nothing is set: the second branch tests openRoot again, so
    // the map does not land on whatever segment the caller has open.
    if (openRoot == 1 && m_model->OpenSegment("/") != nvgraphics::kNoKey) {
        m_model->SetColourMap(map);
        m_model->CloseSegment();
    } else if (openRoot != 1) {
        // Here the caller must already have the receiving segment open, and it stays open.
        m_model->SetColourMap(map);
    }
}

nvgraphics::Key NDCView::IncludeInWorkarea(nvgraphics::Key key)
{
    if (!m_model || !m_model->OpenSegmentByKey(m_workareaKey))
        return nvgraphics::kNoKey;
    const nvgraphics::Key include = m_model->IncludeSegmentByKey(key);
    m_model->CloseSegment();
    return include;
}

void NDCView::DeleteByKey(nvgraphics::Key key) { DPDeleteByKey(key); }

void* NDCView::FindObjectByKey(nvgraphics::Key key) const
{
    if (!m_model)
        return nullptr;
    // The object whose segment holds the item, or a segment above it (a
    // point group's markers sit in their code's style subsegment).
    const auto data = m_model->NetUserData(key, 0);
    // The user value is a pointer kept as an integer. It is cast back to Object* below without any
    // adjustment, so whatever is attached in user index 0 must have been stored as an Object*.
    void* object = data ? reinterpret_cast<void*>(*data) : nullptr;
    if (!object)
        return nullptr;
    if (m_model->KeyType(key) != "marker")
        return object;
    // A point group draws its points as markers under its segment: the
    // marker leads to the point, a line of the group to the group.
    if (auto* group = dynamic_cast<CgPointsKV*>(static_cast<Object*>(object));
        group && group->getType() == kLandXMLElemCgPoints) {
        // A marker whose key the group does not know falls through to the group itself, so the
        // caller must be ready for either type.
        if (CgPointKV* point = group->FindPointByKey(static_cast<long>(key)))
            return point;
    }
    return object;
}

// ---- Camera operations.

void NDCView::CenterOnPoint(const Pnt& point, int mark)
{
    // Shifted in place to model coordinates, so it has to be a copy: the marker further down is
    // inserted with the untouched job coordinates.
    Pnt p = point;
    NDCModel* model = NDCModel::Get();
    if (model)
        model->ShiftPntToModel(p);
    // Brings in the scene's current width, up direction and projection. StoreCamera writes the
    // whole camera back, so without this stale values would overwrite them.
    LoadCamera();
    m_camera.target[0] = static_cast<float>(p.easting);
    m_camera.target[1] = static_cast<float>(p.northing);
    m_camera.target[2] = static_cast<float>(p.elevation);
    m_camera.position[0] = static_cast<float>(p.easting);
    m_camera.position[1] = static_cast<float>(p.northing);
    // With a field 100 wide and a point at elevation 20 the camera stands at 520.
    m_camera.position[2] = static_cast<float>(p.elevation + 5.0 * m_camera.width);
    StoreCamera();
    if (mark == 1 && model) {
        CKestrovaApp* app = App();
        // Emptying class 0 first leaves a single current-point marker, however often the view is
        // centred.
        model->ClearMarkers(0);
        model->InsertImageMarker(
            point, app && app->IsHD_UseLegacyBitmap() ? kCurrentPointBitmapLegacy : kCurrentPointBitmap, 0, 0,
            CString(), 0);
    }
}

void NDCView::CenterOnCgPoint(CgPoint* point, int mark)
{
    if (!point)
        return;
    CenterOnPoint(Pnt(point->getEasting(), point->getNorthing(), point->getElevation()), mark);
}

void NDCView::ZoomToPoints(const Pnt& a, const Pnt& b, double margin)
{
    NDCModel* model = NDCModel::Get();
    auto plan = [&](const Pnt& p, double& x, double& y) {
        x = static_cast<float>(model ? model->ModelX(p.easting) : p.easting);
        y = static_cast<float>(model ? model->ModelY(p.northing) : p.northing);
    };
    double ax, ay, bx, by;
    plan(a, ax, ay);
    plan(b, bx, by);
    const double apart = std::hypot(bx - ax, by - ay);
    // Points this close would give a field of almost no size, so the view moves to the first one
    // and keeps its present width and height.
    if (apart < 0.01) {
        CenterOnPoint(a, 0);
        return;
    }
    const double u = dist(&a, &b, 1);
    // The order of the two points does not matter: turning the line round adds 180 degrees, which
    // the absolute sine and cosine below cancel.
    const double az = azm(&b, &a);
    const double aspect = AspectRatio();
    LoadCamera();
    // The unit vector from target to camera keeps the present viewing direction. In plan it is (0,
    // 0, 1), which puts the camera straight over the middle; a zero length gives a zero vector
    // instead of a division by zero.
    double v[3] = {m_camera.position[0] - m_camera.target[0], m_camera.position[1] - m_camera.target[1],
                   m_camera.position[2] - m_camera.target[2]};
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& c : v)
        c = lv > 0 ? c / lv : 0.0;
    const double along = std::max(apart, 1e-5);
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    m_camera.target[0] = static_cast<float>(mx);
    m_camera.target[1] = static_cast<float>(my);
    m_camera.target[2] = 0;
    m_camera.position[0] = static_cast<float>(mx + 2.5 * along * v[0]);
    m_camera.position[1] = static_cast<float>(my + 2.5 * along * v[1]);
    CKestrovaApp* app = App();
    // The line's bearing measured from the direction that points up on the screen, so x and y
    // below are its extents across and up the window.
    const double theta = (az - (m_mapRotation - (app ? app->GetCoordinatesOriented() : 0.0))) * kDegToRad;
    const double x = std::fabs(u * std::sin(theta)), y = std::fabs(u * std::cos(theta));
    // The tighter axis sets the field and the other follows from the aspect, width over height.
    // Points 100 apart lying straight across, with aspect 2 and margin 0.2, give x = 100 and y =
    // 0, hence a width of 120 and a height of 60.
    if (x > y * aspect) {
        m_camera.width = static_cast<float>(x + x * margin);
        m_camera.height = static_cast<float>(m_camera.width / aspect);
    } else {
        m_camera.height = static_cast<float>(y + y * margin);
        m_camera.width = static_cast<float>(m_camera.height * aspect);
    }
    StoreCamera();
}

void NDCView::SetViewExtents(double xmin, double xmax, double ymin, double ymax, nvgraphics::Key segment,
                             double margin, int stretched)
{
    if (!m_model)
        return;
    const nvgraphics::Key key = segment != nvgraphics::kNoKey ? segment : m_sceneKey;
    if (!m_model->OpenSegmentByKey(key))
        return;
    // Minimum and maximum may come swapped: the box still grows by each
    // axis' extent times the margin.
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    // The margin is added on both sides. With x 0 to 100, y 0 to 50 and margin 0.1 the field
    // becomes 120 by 60, the target (50, 25, 0) and the camera height 2.5 * 120 = 300.
    const double mx = std::fabs(xmax - xmin) * margin, my = std::fabs(ymax - ymin) * margin;
    nvgraphics::Camera c;
    c.projection = stretched ? nvgraphics::Projection::Stretched : nvgraphics::Projection::Orthographic;
    // A box without extent in either axis leaves the segment's camera as it was, because SetCamera
    // is called only when both sizes are above zero.
    c.width = std::fabs((xmax + mx) - (xmin - mx));
    c.height = std::fabs((ymax + my) - (ymin - my));
    c.target = {(xmin + xmax) / 2, (ymin + ymax) / 2, 0};
    c.position = {c.target[0], c.target[1], 2.5 * std::max(c.width, c.height)};
    if (c.width > 0 && c.height > 0)
        m_model->SetCamera(c);
    m_model->CloseSegment();
    // The view's own copy follows the scene only; framing another segment does not touch it.
    if (key == m_sceneKey)
        LoadCamera();
}

void NDCView::SetPerspectiveView(const Pnt& p1, const Pnt& p2, const Pnt& p3, double height)
{
    // The copies are shifted into the model. The originals stay in job coordinates for the
    // distances and for the test on an unset elevation.
    Pnt a = p1, b = p2, s = p3;
    if (NDCModel* model = NDCModel::Get()) {
        model->ShiftPntToModel(a);
        model->ShiftPntToModel(b);
        model->ShiftPntToModel(s);
    }
    const double d13 = dist(&p1, &p3, 1), d23 = dist(&p2, &p3, 1);
    // The ratio of the two distances from the instrument, turned over when below 1 so that it can
    // only widen the field: 20 and 40 give 0.5, then 2.
    double r = d23 > 0 ? d13 / d23 : 1.0;
    if (r < 1.0 && r > 0)
        r = 1.0 / r;
    // Catches p1 standing at the instrument, where the ratio is 0, as well as a NaN or infinite
    // result.
    if (!(r > 0) || !std::isfinite(r))
        r = 1.0;
    LoadCamera();
    m_camera.target[0] = static_cast<float>((a.easting + b.easting) / 2);
    m_camera.target[1] = static_cast<float>((a.northing + b.northing) / 2);
    // Half the height above the mean elevation of the two points: 10 and 12 with a height of 4
    // give 13.
    m_camera.target[2] = static_cast<float>((a.elevation + b.elevation + height) / 2);
    // The distance between the points times the ratio, with a tenth to spare: 30 apart at ratio 2
    // gives 66.
    m_camera.width = static_cast<float>(dist(&p1, &p2, 1) * r * 1.1);
    m_camera.height = static_cast<float>(height * r * 1.1);
    // The instrument's own elevation, raised a little so the view clears
    // the ground it stands on.
    m_camera.position[0] = static_cast<float>(s.easting);
    m_camera.position[1] = static_cast<float>(s.northing);
    m_camera.position[2] = static_cast<float>((p3.elevation == kUnset ? 0.0 : s.elevation) + 0.1);
    // The z axis points up on the screen, so heights stand upright; the plan's up direction along
    // y would not do that for a view from the side.
    m_camera.up[0] = 0;
    m_camera.up[1] = 0;
    m_camera.up[2] = 1;
    m_camera.projection = ProjectionPerspective;
    StoreCamera();
}

void NDCView::GetFieldAndTarget(float* width, float* height, float* target) const
{
    // Refreshes the mutable copy from the scene, so this const method does change m_camera. Each
    // output pointer may be null.
    LoadCamera();
    NDCModel* model = NDCModel::Get();
    if (width)
        *width = m_camera.width;
    if (height)
        *height = m_camera.height;
    if (target) {
        // Added in double and rounded to float only at the end.
        target[0] = static_cast<float>(m_camera.target[0] + (model ? model->GetOriginX() : 0.0));
        target[1] = static_cast<float>(m_camera.target[1] + (model ? model->GetOriginY() : 0.0));
        target[2] = static_cast<float>(m_camera.target[2] + (model ? model->GetOriginZ() : 0.0));
    }
}

void NDCView::ShowVerticalGrid(const double* a, const double* b, double height)
{
    if (!a || !b)
        return;
    const float fa[3] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
    const float fb[3] = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
    // Compared after rounding to float, and all three axes must agree; a point straight above the
    // other counts as different.
    const bool coincide = std::fabs(fa[0] - fb[0]) < 1e-5 && std::fabs(fa[1] - fb[1]) < 1e-5 &&
                          std::fabs(fa[2] - fb[2]) < 1e-5;
    if (!coincide)
        InsertVerticalGrid(fa, fb, static_cast<float>(height));
}

nvgraphics::Key NDCView::InsertVerticalGrid(const float* a, const float* b, float height)
{
    if (!m_model || !a || !b)
        return nvgraphics::kNoKey;
    std::copy(a, a + 3, m_gridStart);
    std::copy(b, b + 3, m_gridEnd);
    const nvgraphics::Point3 p0{a[0], a[1], a[2]}, p1{b[0], b[1], b[2]};
    const nvgraphics::Point3 p3{a[0], a[1], a[2] + height};
    // The plane through the corners, normal by the left-hand rule: (P3 -
    // P0) x (P1 - P0).
    const double ux = p3.x - p0.x, uy = p3.y - p0.y, uz = p3.z - p0.z;
    const double vx = p1.x - p0.x, vy = p1.y - p0.y, vz = p1.z - p0.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The length is zero when the height is 0 or b lies straight above or below a. The plane then
    // keeps its earlier values, though the mesh is still inserted.
    if (len > 0) {
        m_gridPlane[0] = static_cast<float>(nx / len);
        m_gridPlane[1] = static_cast<float>(ny / len);
        m_gridPlane[2] = static_cast<float>(nz / len);
        // The fourth term makes normal · point + d zero on the plane. For a = (0, 0, 0), b = (10,
        // 0, 0) and height 5 the cross product is (0, 50, 0), so the plane is (0, 1, 0, 0).
        m_gridPlane[3] = static_cast<float>(-(nx * p0.x + ny * p0.y + nz * p0.z) / len);
    }
    // Ten by ten cells: the origin and the first reference points a tenth of
    // the way along each side.
    constexpr int kCells = 10;
    std::vector<nvgraphics::Point3> points;
    points.reserve((kCells + 1) * (kCells + 1));
    // Rows climb from the base line and columns run from a to b, 121 points in all: row 0, column
    // 10 is b, and row 10, column 0 is the corner above a. The base follows the slope between a
    // and b.
    for (int row = 0; row <= kCells; ++row)
        for (int col = 0; col <= kCells; ++col) {
            const float s = static_cast<float>(col) / kCells, t = static_cast<float>(row) / kCells;
            points.push_back({p0.x + s * static_cast<float>(vx) + t * static_cast<float>(ux),
                              p0.y + s * static_cast<float>(vy) + t * static_cast<float>(uy),
                              p0.z + s * static_cast<float>(vz) + t * static_cast<float>(uz)});
        }
    // Goes into the segment the caller has open. Only the newest key is kept, and a grid inserted
    // earlier is not removed here.
    m_gridKey = m_model->InsertMesh(kCells + 1, kCells + 1, points);
    return m_gridKey;
}
