// The base of the map view's mouse operators and the event record they take.
#pragma once

#include "core/CString.h"
#include "core/wintypes.h"
#include "framework/afxtypes.h"
#include "nvgraphics/GraphicsDatabase.h"

class NDCView;

// One mouse event as the map view's operators see it.
struct HEventInfo {
    enum Type { LButtonDown = 1, LButtonUp = 2, MouseMove = 10 };
    // Event flags (NDCView::MapMouseFlags).
    enum Flag { FlagControl = 0x02, FlagShift = 0x04, FlagLButton = 0x10 };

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
    // The event's place in window units: x and y from -1 to 1 across the
    // window, y up; z 0.
    nvgraphics::Point3 GetMouseWindowPos() const;
    // The model point under the event on the camera's target plane (model
    // coordinates, the model's origin offset not added).
    nvgraphics::Point3 GetMouseWorldPos() const;

private:
    NDCView* m_view;
    int m_type = 0;
    CPoint m_point;
    UINT m_flags = 0;
};

// An operator turns the mouse into an action on the map view. The view owns
// its current operator. Handlers answer 0 for an event handled within a
// drag, 3 when the operation is complete and 2 when it was cancelled.
class HBaseOperator {
public:
    enum { Handled = 0, Cancelled = 2, Completed = 3 };

    // doRepeat: unused by these operators (kept for their construction
    // signature); doCapture 1: the window captures the mouse while the button
    // is down.
    HBaseOperator(NDCView* view, int doRepeat, int doCapture);
    virtual ~HBaseOperator() = default;
    HBaseOperator(const HBaseOperator&) = delete;
    HBaseOperator& operator=(const HBaseOperator&) = delete;

    virtual int OnLButtonDown(HEventInfo& event);
    // A move with the operation started goes to OnLButtonDownAndMove.
    virtual int OnMouseMove(HEventInfo& event);
    virtual int OnLButtonUp(HEventInfo& event);
    virtual int OnLButtonDownAndMove(HEventInfo& event);
    virtual int OnLButtonDblClk(HEventInfo& event);
    // A new operator of the same kind on the same view; null where the kind
    // cannot be copied.
    virtual HBaseOperator* Clone() { return nullptr; }
    virtual const char* GetName() { return "HBaseOperator"; }

    int GetCaptureFlag() const { return m_doCapture; }
    NDCView* GetView() const { return m_view; }
    // The operation-started flag: set from button down to button up.
    bool IsButtonDown() const { return m_down; }
    bool GetOperatorStarted() const { return m_down; }
    void SetOperatorStarted(bool on) { m_down = on; }
    const nvgraphics::Point3& GetFirstPoint() const { return m_ptFirst; }
    const nvgraphics::Point3& GetNewPoint() const { return m_ptNew; }

protected:
    NDCView* m_view;
    int m_doCapture;
    bool m_down = false;
    CPoint m_first;     // where the button went down, window pixels
    CPoint m_previous;  // the last position seen, window pixels
    // The first and the latest point of the operation, in the space the
    // operator works in (window units or model coordinates).
    nvgraphics::Point3 m_ptFirst, m_ptNew;
};
