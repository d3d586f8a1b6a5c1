/*
 * Turns stylus drags on the map into camera changes: sliding, zooming, zooming to a drawn box and
 * orbiting. Each operator stores its starting point on the press, works from it during the move
 * and reports the final camera with CameraPositionChanged(true, true) on release. The box operator
 * differs: its moves only draw a rectangle in window space, and the camera changes on release. Pan
 * and the zooms read and set the camera through the view, while the orbit turns the camera of the
 * scene segment directly. Moves and releases that arrive while m_down is false go to the base
 * class.
 */
#include "app/mapview/NDCOpCamera.h"

#include <algorithm>
#include <cmath>

#include "app/core/KestrovaView.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCView.h"

namespace {

// Must run before the camera is changed, so that the saved camera is the one the drag started
// from. Nothing is saved when the view's window is not a CKestrovaView.
void PushCamera(NDCView* view)
{
    if (auto* projectView = dynamic_cast<CKestrovaView*>(view->GetWindow()))
        projectView->SaveRestoreCamera(1);
}

// Every camera operator picks on the model's geometry only.
void SelectModelGeometry(NDCView* view)
{
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    if (!db || !db->OpenSegmentByKey(view->GetModelKey()))
        return;
    db->SetSelectability("geometry=on");
    db->CloseSegment();
}

// The construction segment of the work area: the orbit's extents box.
nvgraphics::Key OpenConstruction(NDCView* view)
{
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    if (!db || !db->OpenSegmentByKey(view->GetWorkareaKey()))
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = db->OpenSegment("constructionlines");
    if (key == nvgraphics::kNoKey)
        db->CloseSegment();
    return key;
}

// Closes the construction segment first and then the work area around it.
void CloseConstruction(NDCView* view)
{
    view->GetModel()->CloseSegment();
    view->GetModel()->CloseSegment();
}

}  // namespace

// ---- Pan.

NDCOpCameraPan::NDCOpCameraPan(NDCView* view, int doRepeat, int doCapture) : HBaseOperator(view, doRepeat, doCapture)
{
    SelectModelGeometry(view);
}

// The clone starts with doRepeat 0 and doCapture 1, whatever this operator was given. The caller
// receives a new object and has to see to its deletion.
HBaseOperator* NDCOpCameraPan::Clone() { return new NDCOpCameraPan(m_view, 0, 1); }

int NDCOpCameraPan::OnLButtonDown(HEventInfo& event)
{
    PushCamera(m_view);
    HBaseOperator::OnLButtonDown(event);
    m_ptFirst = m_ptNew = event.GetMouseWorldPos();
    return Handled;
}

int NDCOpCameraPan::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonDownAndMove(event);
    m_previous = event.GetPoint();
    // The camera moved since button down, so the place under the stylus now
    // differs from the first point by this step's movement only.
    m_ptNew = event.GetMouseWorldPos();
    // Position and target move by the same amount, so the viewing direction and the field stay as
    // they are. If the press was at x = 100 and the stylus is now over x = 103, dx is 3 and the
    // camera moves by -3, which brings x = 100 back under the stylus. For this m_ptFirst must keep
    // the pressed point during the whole drag.
    const float dx = m_ptNew.x - m_ptFirst.x, dy = m_ptNew.y - m_ptFirst.y, dz = m_ptNew.z - m_ptFirst.z;
    float px, py, pz, tx, ty, tz, w, h;
    m_view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
    m_view->SetCamera(px - dx, py - dy, pz - dz, tx - dx, ty - dy, tz - dz, w, h);
    m_view->CameraPositionChanged(false, false);
    m_view->UpdateDisplay(0);
    return Handled;
}

int NDCOpCameraPan::OnLButtonUp(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonUp(event);
    HBaseOperator::OnLButtonUp(event);
    m_view->CameraPositionChanged(true, true);
    m_view->UpdateDisplay(0);
    return Completed;
}

// ---- Zoom.

NDCOpCameraZoom::NDCOpCameraZoom(NDCView* view, int doRepeat, int doCapture) : HBaseOperator(view, doRepeat, doCapture)
{
    SelectModelGeometry(view);
}

HBaseOperator* NDCOpCameraZoom::Clone() { return new NDCOpCameraZoom(m_view, 0, 1); }

// Stores the camera as target, unit direction, distance and field size. The moves scale these
// stored values and not the last frame, so rounding does not add up and returning the stylus to
// its start restores the first view.
int NDCOpCameraZoom::OnLButtonDown(HEventInfo& event)
{
    PushCamera(m_view);
    HBaseOperator::OnLButtonDown(event);
    // Window positions are used here because a world position under a still stylus would change
    // with the zoom itself.
    m_ptFirst = m_ptNew = event.GetMouseWindowPos();
    float p[3], w, h;
    m_view->GetCamera(&p[0], &p[1], &p[2], &m_target[0], &m_target[1], &m_target[2], &w, &h);
    const double d[3] = {p[0] - m_target[0], p[1] - m_target[1], p[2] - m_target[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    m_distance = static_cast<float>(len);
    // A camera that sits on its target has no direction, so straight up is used in place of a
    // division by zero.
    for (int i = 0; i < 3; ++i)
        m_direction[i] = len > 0 ? static_cast<float>(d[i] / len) : (i == 2 ? 1.0f : 0.0f);
    m_width = w;
    m_height = h;
    return Handled;
}

int NDCOpCameraZoom::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonDownAndMove(event);
    m_previous = event.GetPoint();
    m_ptNew = event.GetMouseWindowPos();
    // The drag's height in window units sets the scale 1 - a. With a stored width of 40, a = 0.25
    // gives 30 and a = -1 gives 80.
    const double a = m_ptNew.y - m_ptFirst.y;
    float px, py, pz, tx, ty, tz, w, h;
    m_view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
    // Written as a negated test so that a field that is not a number also stops here, along with
    // one already below 0.01.
    if (!(w >= 0.01f && h >= 0.01f))
        return Handled;
    const double distance = std::sqrt((px - tx) * (px - tx) + (py - ty) * (py - ty) + (pz - tz) * (pz - tz));
    // At a = 1 the camera would reach its target, and beyond that it would pass to the other side.
    // The limit stops it at about one hundredth of the stored distance.
    if (distance > 1e-7 && a < 0.99) {
        const double s = m_distance * (1.0 - a);
        px = static_cast<float>(m_target[0] + m_direction[0] * s);
        py = static_cast<float>(m_target[1] + m_direction[1] * s);
        pz = static_cast<float>(m_target[2] + m_direction[2] * s);
    }
    if (a <= 0.99) {
        // Keeps a positive field from shrinking below 0.05: a width of 0.08 at a = 0.5 would be
        // 0.04 and becomes 0.05.
        auto clampField = [](double v) { return v > 0 && v < 0.05 ? 0.05 : v; };
        w = static_cast<float>(clampField(m_width * (1.0 - a)));
        h = static_cast<float>(clampField(m_height * (1.0 - a)));
    }
    m_view->SetCamera(px, py, pz, tx, ty, tz, w, h);
    m_view->CameraPositionChanged(false, false);
    m_view->UpdateDisplay(1);
    return Handled;
}

int NDCOpCameraZoom::OnLButtonUp(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonUp(event);
    HBaseOperator::OnLButtonUp(event);
    m_view->CameraPositionChanged(true, true);
    m_view->UpdateDisplay(1);
    return Completed;
}

// ---- Zoom box.

HOpCameraZoomBox::HOpCameraZoomBox(NDCView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
    SelectModelGeometry(view);
}

HBaseOperator* HOpCameraZoomBox::Clone() { return new HOpCameraZoomBox(m_view, 0, 1); }
// Without its own Clone this class would hand out a plain HOpCameraZoomBox, and the copy would
// lose the camera save in BeforeZoom.
HBaseOperator* NDCOpCameraZoomBox::Clone() { return new NDCOpCameraZoomBox(m_view, 0, 1); }

// Finds the smallest field of the window's shape that holds the box. With aspect 2, a box of 4 by
// 1 gives 4 by 2, and one of 1 by 1 gives 2 by 1. An aspect that is zero, negative or not finite
// counts as 1.
void HOpCameraZoomBox::FieldForBox(double w, double h, double aspect, double* fieldWidth, double* fieldHeight)
{
    if (!(aspect > 0) || !std::isfinite(aspect))
        aspect = 1.0;
    // The map draws the field over the whole window, so the field keeps the
    // window's shape (a field of another shape would stretch the drawing).
    if (h <= 0 || w / h > aspect) {
        *fieldWidth = w;
        *fieldHeight = w / aspect;
    } else {
        *fieldWidth = aspect * h;
        *fieldHeight = h;
    }
    // Both sides grow by the same factor, so the shape is kept: 0.02 by 0.01 needs factors 2.5 and
    // 5, takes the larger and becomes 0.1 by 0.05. The 1e-300 avoids a division by zero.
    if (*fieldWidth < 0.05 || *fieldHeight < 0.05) {
        const double grow = std::max(0.05 / std::max(*fieldWidth, 1e-300), 0.05 / std::max(*fieldHeight, 1e-300));
        *fieldWidth *= grow;
        *fieldHeight *= grow;
    }
}

int HOpCameraZoomBox::OnLButtonDown(HEventInfo& event)
{
    m_first = m_previous = event.GetPoint();
    m_ptFirst = m_ptNew = event.GetMouseWindowPos();
    // A second press while the stylus is down only moves the first corner.
    if (!m_down) {
        m_boxActive = false;
        m_down = true;
    }
    return Handled;
}

int HOpCameraZoomBox::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonDownAndMove(event);
    m_previous = event.GetPoint();
    m_ptNew = event.GetMouseWindowPos();
    nvgraphics::GraphicsDatabase* db = m_view->GetModel();
    if (db && db->OpenSegment("/driver/msw/window0/windowspace") != nvgraphics::kNoKey) {
        // Removes the rectangle of the previous move, or every step of the drag would leave one
        // behind.
        DPFlushContents(".", "geometry");
        const float x1 = m_ptFirst.x, y1 = m_ptFirst.y, x2 = m_ptNew.x, y2 = m_ptNew.y;
        // The first corner is repeated at the end, because a polyline does not close itself.
        db->InsertPolyline({{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}, {x1, y1, 0}});
        if (m_centreMarker) {
            DPInsertMarker(".", (x1 + x2) / 2.0, (y1 + y2) / 2.0, 0.0);
            db->SetVisibility("markers = on");
        }
        db->CloseSegment();
    }
    m_view->UpdateDisplay(1);
    return Handled;
}

namespace {
// Frames of a smooth zoom to a box, the last one the new camera.
constexpr int kSmoothSteps = 6;
}  // namespace

// Works out the new camera from the two corners. A release at the pressed point is a tap and
// cancels, while a box with nothing in it or with almost no size completes without moving the
// camera.
int HOpCameraZoomBox::OnLButtonUp(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonUp(event);
    BeforeZoom();
    m_previous = event.GetPoint();
    m_ptNew = event.GetMouseWindowPos();
    if (event.GetPoint() == m_first) {
        m_down = false;
        return Cancelled;
    }
    m_corner1 = m_ptFirst;
    m_corner2 = m_ptNew;
    m_boxActive = true;
    nvgraphics::GraphicsDatabase* db = m_view->GetModel();
    if (db && db->OpenSegment("/driver/msw/window0/windowspace") != nvgraphics::kNoKey) {
        DPFlushContents(".", "geometry");
        db->UnSetOneVisibility("markers");
        db->CloseSegment();
    }
    const CSize size = m_view->GetWindowSize();
    const double aspect = size.cy > 0 ? static_cast<double>(size.cx) / size.cy : 1.0;
    // The box may be drawn in any direction, so the corners are sorted before they are used.
    const double xmin = std::min(m_corner1.x, m_corner2.x), xmax = std::max(m_corner1.x, m_corner2.x);
    const double ymin = std::min(m_corner1.y, m_corner2.y), ymax = std::max(m_corner1.y, m_corner2.y);

    // Shared ending for the zoom and for boxes that leave the camera alone: it clears the
    // operator's state and redraws, so the erased rectangle also disappears from the screen.
    auto finish = [&] {
        m_boxActive = false;
        m_down = false;
        m_view->DrawTarget(1, nullptr);
        m_view->UpdateDisplay(1);
        return Completed;
    };
    // A tracked target on show is being drawn by the instrument's updates;
    // the box waits for another time then (see IsTargetShown).
    if (m_view->IsTargetShown()) {
        m_boxActive = false;
        m_down = false;
        return Completed;
    }
    if (!db || m_view->SelectInWindowBox(xmin, xmax, ymin, ymax).empty())
        return finish();

    float px, py, pz, tx, ty, tz, w, h;
    m_view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
    double v[3] = {px - tx, py - ty, pz - tz};
    // Looking straight down, or with the camera on its target, there is no horizontal direction to
    // step back along. The y axis is used then, which also keeps the length below from being 0.
    if (v[0] == 0 && v[1] == 0)
        v[0] = 0, v[1] = 1, v[2] = 0;
    const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& c : v)
        c /= vl;
    // These conversions must come before any SetCamera below, as they depend on the camera under
    // which the box was drawn.
    const nvgraphics::Point3 c1 = m_view->WindowUnitsToModel(xmin, ymin);
    const nvgraphics::Point3 c2 = m_view->WindowUnitsToModel(xmax, ymax);
    const nvgraphics::Point3 middle = m_view->WindowUnitsToModel((xmin + xmax) / 2, (ymin + ymax) / 2);
    // The box's diagonal in the model. A perspective camera steps back 2.5 times as far along v: a
    // box of 30 by 40 has t = 50 and gives a step of 125. An orthographic camera goes straight to
    // the middle, since its distance does not change the scale.
    const double t = std::hypot(c2.x - c1.x, c2.y - c1.y);
    if (t < 0.01)
        return finish();
    double cameraZ = pz;
    // Camera and target at the same height would leave a level view, so the camera gets a height
    // of its own.
    if (pz == tz)
        cameraZ = tz != 0 ? 2.5 * tz : 2.5 * t;
    const bool orthographic = m_view->GetProjection() == NDCView::ProjectionOrthographic;
    const double nx = orthographic ? middle.x : middle.x + 2.5 * t * v[0];
    const double ny = orthographic ? middle.y : middle.y + 2.5 * t * v[1];
    double fw, fh;
    FieldForBox(std::fabs(c2.x - c1.x), std::fabs(c2.y - c1.y), aspect, &fw, &fh);
    // The order is position, target, field width and field height, the same as in from and in the
    // SetCamera calls.
    const float to[8] = {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(cameraZ), middle.x,
                         middle.y,                tz,                     static_cast<float>(fw),     static_cast<float>(fh)};
    if (m_view->GetSmoothTransition() == 1) {
        // A fixed number of drawn steps from the old camera to the new one:
        // the surveyor sees where the box went, and nothing waits on a clock.
        const float from[8] = {px, py, pz, tx, ty, tz, w, h};
        // Draws five frames, at 1/6 to 5/6 of the way. The sixth is the exact camera set after the
        // loop, so no rounding from the blending remains in it.
        for (int step = 1; step < kSmoothSteps; ++step) {
            const float f = static_cast<float>(step) / kSmoothSteps;
            float c[8];
            for (int i = 0; i < 8; ++i)
                c[i] = from[i] + (to[i] - from[i]) * f;
            m_view->SetCamera(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
            m_view->UpdateDisplay(0);
        }
    }
    m_view->SetCamera(to[0], to[1], to[2], to[3], to[4], to[5], to[6], to[7]);
    m_view->CameraPositionChanged(true, true);
    return finish();
}

// The release handler calls this before it reads or changes the camera, so the old view is what
// gets saved.
void NDCOpCameraZoomBox::BeforeZoom() { PushCamera(m_view); }

// ---- Orbit.

NDCOpCameraOrbit::NDCOpCameraOrbit(NDCView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
    SelectModelGeometry(view);
}

// The locks and the box setting are copied by hand, because the constructor does not take them. A
// new setting has to be added here too.
HBaseOperator* NDCOpCameraOrbit::Clone()
{
    auto* op = new NDCOpCameraOrbit(m_view, 0, 1);
    op->SetLocks(m_lockHorizontal, m_lockRoll, m_lockVertical);
    op->SetShowExtentsBox(m_showExtentsBox);
    return op;
}

// Places a window position on a ball of radius 1 around the window's middle. Inside the circle z
// comes from the ball's surface: (0.6, 0) gives z = 0.8. Outside it the point is drawn in to the
// rim: (3, 4) becomes (0.6, 0.8, 0), which also keeps the square root from going negative.
nvgraphics::Point3 NDCOpCameraOrbit::ProjectOnBall(float x, float y)
{
    const double d = static_cast<double>(x) * x + static_cast<double>(y) * y;
    const double r = std::sqrt(d);
    if (r > 1.0)
        return {static_cast<float>(x / r), static_cast<float>(y / r), 0.0f};
    return {x, y, static_cast<float>(std::sqrt(1.0 - d))};
}

int NDCOpCameraOrbit::OnLButtonDown(HEventInfo& event)
{
    HBaseOperator::OnLButtonDown(event);
    nvgraphics::GraphicsDatabase* db = m_view->GetModel();
    nvgraphics::Point3 lo, hi;
    if (m_showExtentsBox && db && db->ComputeCircumcuboid(m_view->GetModelKey(), lo, hi) &&
        OpenConstruction(m_view) != nvgraphics::kNoKey) {
        DPFlushContents(".", "geometry");
        // One line runs round the bottom, up one upright edge and round the top, which covers nine
        // of the twelve edges. The three lines after it add the other uprights.
        const std::vector<nvgraphics::Point3> box = {
            {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z},
            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}};
        db->InsertPolyline(box);
        db->InsertPolyline({{hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}});
        db->InsertPolyline({{hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}});
        db->InsertPolyline({{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}});
        CloseConstruction(m_view);
        m_view->UpdateDisplay(0);
    }
    const nvgraphics::Point3 w = event.GetMouseWindowPos();
    m_previousX = w.x;
    m_previousY = w.y;
    m_ptFirst = ProjectOnBall(w.x, w.y);
    return Handled;
}

int NDCOpCameraOrbit::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonDownAndMove(event);
    m_previous = event.GetPoint();
    m_view->SetViewMode(1, false);
    const nvgraphics::Point3 w = event.GetMouseWindowPos();
    m_ptNew = ProjectOnBall(w.x, w.y);
    // The cross product of the last and the new ball point is the axis of the turn. It is zero
    // when both points agree, as for (2, 0) and (3, 0) outside the ball, and then the camera stays
    // still.
    double axis[3] = {static_cast<double>(m_ptFirst.y) * m_ptNew.z - static_cast<double>(m_ptFirst.z) * m_ptNew.y,
                      static_cast<double>(m_ptFirst.z) * m_ptNew.x - static_cast<double>(m_ptFirst.x) * m_ptNew.z,
                      static_cast<double>(m_ptFirst.x) * m_ptNew.y - static_cast<double>(m_ptFirst.y) * m_ptNew.x};
    const double movement = 90.0 * std::hypot(w.x - m_previousX, w.y - m_previousY);
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length > 0) {
        // The map is right-handed: the ball's y and z turn the other way.
        axis[1] = -axis[1];
        axis[2] = -axis[2];
        for (double& c : axis)
            c /= length;
        // The angle between the axis and the axis without one component.
        auto angleWithout = [&](int i) {
            double copy[3] = {axis[0], axis[1], axis[2]};
            copy[i] = 0;
            const double cl = std::sqrt(copy[0] * copy[0] + copy[1] * copy[1] + copy[2] * copy[2]);
            const double c = cl > 0 ? (copy[0] * axis[0] + copy[1] * axis[1] + copy[2] * axis[2]) / cl : 0.0;
            if (std::fabs(c) > 0.999 && std::fabs(c) < 1.001)
                return 0.0;
            return std::acos(std::clamp(c, -1.0, 1.0));
        };
        // Radians times the movement in degrees: small stylus steps give
        // small turns, whatever the ball's shape.
        double ax = angleWithout(0) * movement;
        double ay = angleWithout(1) * movement;
        double az = angleWithout(2) * movement;
        if (axis[0] < 0)
            ax = -ax;
        if (axis[1] >= 0)
            ay = -ay;
        if (axis[2] >= 0)
            az = -az;
        m_angles[0] = static_cast<float>(ax);
        m_angles[1] = static_cast<float>(ay);
        m_angles[2] = static_cast<float>(az);
        nvgraphics::GraphicsDatabase* db = m_view->GetModel();
        // The turns act on the camera of the open segment, so the scene has to be open around
        // them. Each lock leaves out one of the three turns and does not touch the others.
        if (db && db->OpenSegmentByKey(m_view->GetSceneKey())) {
            if (!m_lockHorizontal)
                db->OrbitCamera(ay, 0.0);
            if (!m_lockVertical)
                db->OrbitCamera(0.0, ax);
            if (!m_lockRoll)
                db->RollCamera(az);
            db->CloseSegment();
        }
        m_view->CameraPositionChanged(false, false);
    }
    // Each move turns the camera by its own small step, so the start is carried along. Keeping the
    // pressed point, as pan does, would apply the earlier part of the drag again.
    m_ptFirst = m_ptNew;
    m_previousX = w.x;
    m_previousY = w.y;
    m_view->UpdateDisplay(0);
    return Handled;
}

int NDCOpCameraOrbit::OnLButtonUp(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonUp(event);
    HBaseOperator::OnLButtonUp(event);
    // Removes the extents box that the press drew, which is needed only while the model is being
    // turned.
    if (m_showExtentsBox && OpenConstruction(m_view) != nvgraphics::kNoKey) {
        DPFlushContents(".", "geometry");
        CloseConstruction(m_view);
        m_view->UpdateDisplay(0);
    }
    m_view->CameraPositionChanged(true, true);
    return Completed;
}
