#include "app/mapview/NDCOperator.h"

HBaseOperator::HBaseOperator(NDCView* view, int, int doCapture) : m_view(view), m_doCapture(doCapture) {}

int HBaseOperator::OnLButtonDown(HEventInfo& event)
{
    m_down = true;
    m_first = m_previous = event.GetPoint();
    return 1;
}

int HBaseOperator::OnMouseMove(HEventInfo& event)
{
    m_previous = event.GetPoint();
    return 1;
}

int HBaseOperator::OnLButtonUp(HEventInfo& event)
{
    m_down = false;
    m_previous = event.GetPoint();
    return 1;
}
