#include "app/mapview/NDCOpCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/core/KestrovaView.h"
#include "app/mapview/NDCView.h"

namespace {

constexpr double kDegToRad = 0.01745329251994;
// A drag shorter than this (pixels) is a tap, not a box.
constexpr int kMinBox = 4;

void PushCamera(NDCView* view)
{
    if (auto* projectView = dynamic_cast<CKestrovaView*>(view->GetWindow()))
        projectView->SaveRestoreCamera(1);
}

// Moves target and position by a window-pixel offset, in the screen plane.
void Shift(NDCView* view, CPoint from, CPoint to)
{
    const nvgraphics::Point3 a = view->WindowToModel(from);
    const nvgraphics::Point3 b = view->WindowToModel(to);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    float px, py, pz, tx, ty, tz, w, h;
    view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
    view->SetCamera(px + dx, py + dy, pz + dz, tx + dx, ty + dy, tz + dz, w, h);
}

}  // namespace

int NDCOpCameraPan::OnLButtonDown(HEventInfo& event)
{
    PushCamera(m_view);
    return HBaseOperator::OnLButtonDown(event);
}

int NDCOpCameraPan::OnMouseMove(HEventInfo& event)
{
    if (m_down && event.GetPoint() != m_previous) {
        Shift(m_view, m_previous, event.GetPoint());
        m_view->UpdateDisplay(0);
    }
    return HBaseOperator::OnMouseMove(event);
}

int NDCOpCameraPan::OnLButtonUp(HEventInfo& event)
{
    if (m_down) {
        m_view->ComputeScaleBar();
        m_view->UpdateDisplay(1);
    }
    return HBaseOperator::OnLButtonUp(event);
}

int NDCOpCameraZoom::OnLButtonDown(HEventInfo& event)
{
    PushCamera(m_view);
    return HBaseOperator::OnLButtonDown(event);
}

int NDCOpCameraZoom::OnMouseMove(HEventInfo& event)
{
    if (m_down) {
        const int dy = event.GetPoint().y - m_previous.y;
        if (dy != 0) {
            // One per cent a pixel; dragging up magnifies.
            const double factor = std::pow(1.01, std::clamp(dy, -200, 200));
            float px, py, pz, tx, ty, tz, w, h;
            m_view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
            m_view->SetCamera(px, py, pz, tx, ty, tz, static_cast<float>(w * factor), static_cast<float>(h * factor));
            m_view->UpdateDisplay(1);
        }
    }
    return HBaseOperator::OnMouseMove(event);
}

int NDCOpCameraZoom::OnLButtonUp(HEventInfo& event) { return HBaseOperator::OnLButtonUp(event); }

int HOpCameraZoomBox::OnLButtonDown(HEventInfo& event) { return HBaseOperator::OnLButtonDown(event); }

int HOpCameraZoomBox::OnMouseMove(HEventInfo& event) { return HBaseOperator::OnMouseMove(event); }

int HOpCameraZoomBox::OnLButtonUp(HEventInfo& event)
{
    if (!m_down)
        return HBaseOperator::OnLButtonUp(event);
    const CPoint a = m_first, b = event.GetPoint();
    const int bw = std::abs(b.x - a.x), bh = std::abs(b.y - a.y);
    if (bw >= kMinBox && bh >= kMinBox) {
        BeforeZoom();
        const CSize window = m_view->GetWindowSize();
        const CPoint centre((a.x + b.x) / 2, (a.y + b.y) / 2);
        const CPoint middle(window.cx / 2, window.cy / 2);
        Shift(m_view, centre, middle);
        // The box fills the window along its longer side relative to the
        // window's shape.
        const double factor = std::max(static_cast<double>(bw) / window.cx, static_cast<double>(bh) / window.cy);
        float px, py, pz, tx, ty, tz, w, h;
        m_view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
        m_view->SetCamera(px, py, pz, tx, ty, tz, static_cast<float>(w * factor), static_cast<float>(h * factor));
        m_view->UpdateDisplay(1);
    }
    return HBaseOperator::OnLButtonUp(event);
}

void NDCOpCameraZoomBox::BeforeZoom() { PushCamera(m_view); }

int NDCOpCameraOrbit::OnMouseMove(HEventInfo& event)
{
    if (m_down && event.GetPoint() != m_previous) {
        const double yaw = -(event.GetPoint().x - m_previous.x) * 0.5 * kDegToRad;
        const double pitch = (event.GetPoint().y - m_previous.y) * 0.5 * kDegToRad;
        float px, py, pz, tx, ty, tz, w, h;
        m_view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
        double vx = px - tx, vy = py - ty, vz = pz - tz;
        // Around the vertical through the target...
        const double rx = vx * std::cos(yaw) - vy * std::sin(yaw);
        const double ry = vx * std::sin(yaw) + vy * std::cos(yaw);
        vx = rx;
        vy = ry;
        // ...then up or down, never over the top.
        const double plan = std::hypot(vx, vy);
        const double dist = std::sqrt(plan * plan + vz * vz);
        double elevation = std::atan2(vz, plan) + pitch;
        elevation = std::clamp(elevation, -89.0 * kDegToRad, 89.0 * kDegToRad);
        const double heading = plan > 0 ? std::atan2(vy, vx) : 0.0;
        vx = dist * std::cos(elevation) * std::cos(heading);
        vy = dist * std::cos(elevation) * std::sin(heading);
        vz = dist * std::sin(elevation);
        m_view->SetCamera(static_cast<float>(tx + vx), static_cast<float>(ty + vy), static_cast<float>(tz + vz), tx, ty,
                          tz, w, h);
        m_view->UpdateDisplay(0);
    }
    return HBaseOperator::OnMouseMove(event);
}
