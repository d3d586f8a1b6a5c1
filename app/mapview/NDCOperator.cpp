/*
 * Converts event pixels to window and model points and keeps the press state the operators build
 * on. A press sets m_down, which sends later moves to the drag handler until the release clears
 * it.
 */
#include "app/mapview/NDCOperator.h"
#include "app/mapview/NDCViewFrames.h"

#include "app/mapview/NDCView.h"

nvgraphics::Point3 HEventInfo::GetMouseWindowPos() const
{
    const CSize s = m_view ? m_view->GetWindowSize() : CSize(1, 1);
    // A side of 0 counts as 1 to avoid dividing by zero. In an 800 x 600 window pixel (200, 150)
    // gives x = -0.5 and y = 0.5.
    const double w = s.cx > 0 ? s.cx : 1, h = s.cy > 0 ? s.cy : 1;
    return {static_cast<float>(2.0 * m_point.x / w - 1.0), static_cast<float>(1.0 - 2.0 * m_point.y / h), 0.0f};
}

nvgraphics::Point3 HEventInfo::GetMouseWorldPos() const
{
    if (!m_view)
        return {};
    // The camera takes the window's shape before the pixel is read.
    m_view->Camera();
    kv::mapview::MarkPixelRead(m_view);
    return m_view->WindowToModel(m_point);
}

HBaseOperator::HBaseOperator(NDCView* view, int, int doCapture) : m_view(view), m_doCapture(doCapture) {}

int HBaseOperator::OnLButtonDown(HEventInfo& event)
{
    m_down = true;
    m_first = m_previous = event.GetPoint();
    return Handled;
}

int HBaseOperator::OnMouseMove(HEventInfo& event)
{
    // Virtual, so a derived operator's drag handler gets the move.
    if (m_down)
        return OnLButtonDownAndMove(event);
    m_previous = event.GetPoint();
    return Handled;
}

int HBaseOperator::OnLButtonDownAndMove(HEventInfo& event)
{
    m_previous = event.GetPoint();
    return Handled;
}

int HBaseOperator::OnLButtonUp(HEventInfo& event)
{
    m_down = false;
    m_previous = event.GetPoint();
    return Handled;
}

int HBaseOperator::OnLButtonDblClk(HEventInfo&) { return Handled; }
