// The map's camera operators: orbit, pan, continuous zoom and zoom to a
// dragged box. Each saves nothing of its own between operations; the plan
// view's pan, zoom and box push the camera on the project view's stack first.
#pragma once

#include "app/mapview/NDCOperator.h"

// Drags the map under the stylus: the model point under it stays under it.
class NDCOpCameraPan : public HBaseOperator {
public:
    NDCOpCameraPan(NDCView* view, int doRepeat = 0, int doCapture = 1);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Realtime 2D Camera Pan"; }
};

// Moves the camera along its line of sight by the vertical drag: up (a full
// window height is 2 window units) comes closer and narrows the field.
class NDCOpCameraZoom : public HBaseOperator {
public:
    NDCOpCameraZoom(NDCView* view, int doRepeat = 0, int doCapture = 1);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Realtime Zoom"; }

private:
    float m_direction[3] = {0, 0, 1};  // unit, from the target towards the camera
    float m_target[3] = {0, 0, 0};     // at button down, model coordinates
    float m_width = 0, m_height = 0;   // the field at button down
    float m_distance = 0;              // camera to target at button down
};

// Magnifies to a dragged box in any view direction; the camera stack is not
// touched (the plan view's NDCOpCameraZoomBox pushes it).
class HOpCameraZoomBox : public HBaseOperator {
public:
    HOpCameraZoomBox(NDCView* view, int doRepeat = 0, int doCapture = 1);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    // 3 once zoomed (or nothing was inside the box), 2 for a click.
    int OnLButtonUp(HEventInfo& event) override;
    int OnLButtonDblClk(HEventInfo& event) override { return HBaseOperator::OnLButtonDblClk(event); }
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Zoom Window"; }
    bool IsBoxActive() const { return m_boxActive; }
    // The field for a box of w x h model units on a window of the aspect
    // ratio (width over height): the box fits, the field has the window's
    // shape and neither side is below 0.05.
    static void FieldForBox(double w, double h, double aspect, double* fieldWidth, double* fieldHeight);

protected:
    // Called on every release, before anything else.
    virtual void BeforeZoom() {}

    bool m_boxActive = false;
    nvgraphics::Point3 m_corner1, m_corner2;
    bool m_centreMarker = true;
};

// The plan view's box magnify: saves the camera on the project view's stack
// first, so the previous view can come back.
class NDCOpCameraZoomBox : public HOpCameraZoomBox {
public:
    NDCOpCameraZoomBox(NDCView* view, int doRepeat = 0, int doCapture = 1) : HOpCameraZoomBox(view, doRepeat, doCapture) {}
    HBaseOperator* Clone() override;

protected:
    void BeforeZoom() override;
};

// Turns the camera about its target on a virtual ball under the stylus.
class NDCOpCameraOrbit : public HBaseOperator {
public:
    NDCOpCameraOrbit(NDCView* view, int doRepeat = 0, int doCapture = 1);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Orbit Camera"; }

    // 1 locks the rotation; each stops only its own.
    void SetLocks(int horizontal, int roll, int vertical)
    {
        m_lockHorizontal = horizontal;
        m_lockRoll = roll;
        m_lockVertical = vertical;
    }
    void SetShowExtentsBox(int on) { m_showExtentsBox = on; }
    // The last step's angles, degrees: about x, y, z.
    const float* GetAngles() const { return m_angles; }
    // x, y (window units) onto the unit ball; z the height above the window.
    static nvgraphics::Point3 ProjectOnBall(float x, float y);

private:
    float m_angles[3] = {0, 0, 0};
    int m_showExtentsBox = 1;
    int m_lockHorizontal = 0, m_lockRoll = 0, m_lockVertical = 0;
    float m_previousX = 0, m_previousY = 0;
};
