// The base of the map view's mouse operators and the event record they take.
#pragma once

#include "core/wintypes.h"
#include "framework/afxtypes.h"

class NDCView;

// One mouse event as the map view's operators see it.
struct HEventInfo {
    enum Type { LButtonDown = 1, LButtonUp = 2, MouseMove = 10 };

    explicit HEventInfo(NDCView* view) : m_view(view) {}
    // x, y: window pixels; flags: the map view's event flags (NDCView::MapMouseFlags).
    void SetPoint(int type, int x, int y, UINT flags)
    {
        m_type = type;
        m_point = CPoint(x, y);
        m_flags = flags;
    }
    NDCView* GetView() const { return m_view; }
    int GetType() const { return m_type; }
    CPoint GetPoint() const { return m_point; }
    UINT GetFlags() const { return m_flags; }

private:
    NDCView* m_view;
    int m_type = 0;
    CPoint m_point;
    UINT m_flags = 0;
};

// An operator turns the mouse into an action on the map view. The view owns
// its current operator.
class HBaseOperator {
public:
    // doRepeat: unused by these operators (kept for their construction
    // signature); doCapture 1: the window captures the mouse while the button
    // is down.
    HBaseOperator(NDCView* view, int doRepeat, int doCapture);
    virtual ~HBaseOperator() = default;
    HBaseOperator(const HBaseOperator&) = delete;
    HBaseOperator& operator=(const HBaseOperator&) = delete;

    virtual int OnLButtonDown(HEventInfo& event);
    virtual int OnMouseMove(HEventInfo& event);
    virtual int OnLButtonUp(HEventInfo& event);

    int GetCaptureFlag() const { return m_doCapture; }
    NDCView* GetView() const { return m_view; }
    bool IsButtonDown() const { return m_down; }

protected:
    NDCView* m_view;
    int m_doCapture;
    bool m_down = false;
    CPoint m_first;     // where the button went down, window pixels
    CPoint m_previous;  // the last position seen, window pixels
};
