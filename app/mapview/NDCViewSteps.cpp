// Camera steps of the map view and the tracked position from the instruments.
#include <cmath>

#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"

namespace {
constexpr double kStepDegrees = 5.0;
constexpr double kDegToRad = 0.017453292519943295;
// A notch in shows a field smaller by this, a notch out one larger by it, so
// that as many notches out as in give the map back as it was.
constexpr float kZoomStep = 1.25f;

// The field after one notch: divided by the step zooming in, multiplied by it
// zooming out.
float SteppedField(float field, int direction)
{
    return direction > 0 ? field / kZoomStep : field * kZoomStep;
}
}  // namespace

void NDCView::PanSteps(int stepsX, int stepsY, nvgraphics::Key segment)
{
    if (segment != nvgraphics::kNoKey && segment != m_sceneKey) {
        // Another segment's camera (a preview's) moves the same way.
        if (m_model && m_model->OpenSegmentByKey(segment)) {
            if (const auto r = m_model->EffectiveAttributes(segment); r && r->camera) {
                nvgraphics::Camera c = *r->camera;
                const double dx = 0.1 * c.width * stepsX, dy = 0.1 * c.height * stepsY;
                const double height = c.position[2] - c.target[2];
                c.target = {c.target[0] - dx, c.target[1] - dy, 0.0};
                c.position = {c.position[0] - dx, c.position[1] - dy, height};
                m_model->SetCamera(c);
            }
            m_model->CloseSegment();
        }
        UpdateDisplay(0);
        return;
    }
    LoadCamera();
    NDCCamera& c = m_camera;
    const float dx = 0.1f * c.width * static_cast<float>(stepsX);
    const float dy = 0.1f * c.height * static_cast<float>(stepsY);
    const float height = c.position[2] - c.target[2];
    c.target[0] -= dx;
    c.target[1] -= dy;
    c.target[2] = 0.0f;
    c.position[0] -= dx;
    c.position[1] -= dy;
    c.position[2] = height;
    StoreCamera();
    UpdateDisplay(0);
}

void NDCView::ZoomStep(int direction, nvgraphics::Key segment)
{
    if (segment != nvgraphics::kNoKey && segment != m_sceneKey) {
        if (m_model && m_model->OpenSegmentByKey(segment)) {
            m_model->ZoomCamera(direction > 0 ? kZoomStep : 1.0 / kZoomStep);
            m_model->CloseSegment();
        }
        UpdateDisplay(0);
        return;
    }
    LoadCamera();
    m_camera.width = SteppedField(m_camera.width, direction);
    m_camera.height = SteppedField(m_camera.height, direction);
    StoreCamera();
    UpdateDisplay(1);
}

void NDCView::ZoomStepAbout(int direction, CPoint pixel)
{
    const CSize s = GetWindowSize();
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= s.cx || pixel.y >= s.cy) {
        ZoomStep(direction);
        return;
    }
    LoadCamera();
    const nvgraphics::Point3 before = WindowToModel(pixel);
    m_camera.width = SteppedField(m_camera.width, direction);
    m_camera.height = SteppedField(m_camera.height, direction);
    // The place under the pointer stays under it: the camera moves by what
    // the smaller or larger field would slide it.
    const nvgraphics::Point3 after = WindowToModel(pixel);
    const float shift[3] = {before.x - after.x, before.y - after.y, before.z - after.z};
    for (int i = 0; i < 3; ++i) {
        m_camera.target[i] += shift[i];
        m_camera.position[i] += shift[i];
    }
    StoreCamera();
    UpdateDisplay(1);
}

void NDCView::OrbitSteps(int stepsHorizontal, int stepsVertical)
{
    LoadCamera();
    NDCCamera& c = m_camera;
    double v[3] = {c.position[0] - c.target[0], c.position[1] - c.target[1], c.position[2] - c.target[2]};
    // Horizontal steps turn the camera about the vertical through the target.
    const double a = stepsHorizontal * kStepDegrees * kDegToRad;
    const double x = v[0] * std::cos(a) - v[1] * std::sin(a);
    const double y = v[0] * std::sin(a) + v[1] * std::cos(a);
    v[0] = x;
    v[1] = y;
    // Vertical steps tilt it, never past the zenith or the horizon.
    const double plan = std::hypot(v[0], v[1]);
    const double range = std::sqrt(plan * plan + v[2] * v[2]);
    if (range > 0.0) {
        double elevation = std::atan2(v[2], plan) + stepsVertical * kStepDegrees * kDegToRad;
        elevation = std::fmax(0.0, std::fmin(elevation, 89.0 * kDegToRad));
        const double azimuth = plan > 0.0 ? std::atan2(v[1], v[0]) : 0.0;
        v[0] = range * std::cos(elevation) * std::cos(azimuth);
        v[1] = range * std::cos(elevation) * std::sin(azimuth);
        v[2] = range * std::sin(elevation);
    }
    for (int i = 0; i < 3; ++i)
        c.position[i] = c.target[i] + static_cast<float>(v[i]);
    StoreCamera();
    UpdateDisplay(0);
}

void NDCView::CenterOn(double east, double north)
{
    NDCModel* model = NDCModel::Get();
    const float x = static_cast<float>(model ? model->OffsetX(east) : east);
    const float y = static_cast<float>(model ? model->OffsetY(north) : north);
    LoadCamera();
    const float dx = x - m_camera.target[0], dy = y - m_camera.target[1];
    m_camera.target[0] += dx;
    m_camera.target[1] += dy;
    m_camera.position[0] += dx;
    m_camera.position[1] += dy;
    StoreCamera();
    UpdateDisplay(0);
}
