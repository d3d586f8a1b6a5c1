// The map's camera operators: pan, real-time magnify, box magnify and orbit.
#pragma once

#include "app/mapview/NDCOperator.h"

// Drags the map under the finger.
class NDCOpCameraPan : public HBaseOperator {
public:
    NDCOpCameraPan(NDCView* view, int doRepeat = 0, int doCapture = 1) : HBaseOperator(view, doRepeat, doCapture) {}
    int OnLButtonDown(HEventInfo& event) override;
    int OnMouseMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
};

// Magnifies while dragging: up zooms in, down zooms out.
class NDCOpCameraZoom : public HBaseOperator {
public:
    NDCOpCameraZoom(NDCView* view, int doRepeat = 0, int doCapture = 1) : HBaseOperator(view, doRepeat, doCapture) {}
    int OnLButtonDown(HEventInfo& event) override;
    int OnMouseMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
};

// Magnifies to a dragged box in any view direction; the camera stack is not
// touched.
class HOpCameraZoomBox : public HBaseOperator {
public:
    HOpCameraZoomBox(NDCView* view, int doRepeat = 0, int doCapture = 1) : HBaseOperator(view, doRepeat, doCapture) {}
    int OnLButtonDown(HEventInfo& event) override;
    int OnMouseMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;

protected:
    // Called once a box big enough to zoom to was dragged, before the camera
    // moves.
    virtual void BeforeZoom() {}
};

// The plan view's box magnify: saves the camera on the project view's stack
// first, so the previous view can come back.
class NDCOpCameraZoomBox : public HOpCameraZoomBox {
public:
    NDCOpCameraZoomBox(NDCView* view, int doRepeat = 0, int doCapture = 1) : HOpCameraZoomBox(view, doRepeat, doCapture) {}

protected:
    void BeforeZoom() override;
};

// Turns the camera around its target while dragging (half a degree a pixel).
class NDCOpCameraOrbit : public HBaseOperator {
public:
    NDCOpCameraOrbit(NDCView* view, int doRepeat = 0, int doCapture = 1) : HBaseOperator(view, doRepeat, doCapture) {}
    int OnMouseMove(HEventInfo& event) override;
};
