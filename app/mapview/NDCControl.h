// A small graphics window inside a dialog or bar: a static control with a
// graphics segment and camera of its own, into which its owner draws by key.
// The stylus drags the picture; a double tap opens the full map.
#pragma once

#include "compute/Pnt.h"
#include "framework/controls.h"
#include "nvgraphics/GraphicsDatabase.h"

class CNDCControl : public CStatic {
    DECLARE_DYNAMIC(CNDCControl)
public:
    CNDCControl();
    // Deletes the control's graphics segment.
    ~CNDCControl() override;
    CNDCControl(const CNDCControl&) = delete;
    CNDCControl& operator=(const CNDCControl&) = delete;

    // The control's segment; 0 while the control has no window.
    nvgraphics::Key GetSegmentKey() const { return m_segmentKey; }
    BOOL DestroyWindow() override;

    // Paints the control again (its segment through its camera).
    void Refresh();
    // Camera target on (x, y, 0) looking down from (x, y, -5), model
    // coordinates.
    void CenterOn(double x, double y);
    // The camera over the rectangle (model coordinates, x1 <= x2, y1 <= y2)
    // grown by margin (a factor of each side) on every side; stretched 1:
    // the picture fills the control whatever its shape.
    void SetViewExtents(double x1, double x2, double y1, double y2, double margin, int stretched);
    // The screen's size in centimetres (41 pixels a centimetre) as the
    // segment's physical size.
    void SetPhysicalSize();
    void EnablePan(int on) { m_panEnabled = on; }
    int IsDragging() const { return m_dragging; }
    const Pnt& GetDragAnchor() const { return m_dragAnchor; }

protected:
    // The control gets its segment when a dialog subclasses it.
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DeleteSegment();
    // The world point under a pixel of the control; false without one.
    bool WorldAt(CPoint pixel, double& x, double& y);

    nvgraphics::Key m_segmentKey = nvgraphics::kNoKey;
    nvgraphics::GraphicsDatabase* m_db = nullptr;
    int m_dragging = 0;
    int m_panEnabled = 1;
    int m_active = 0;
    Pnt m_dragAnchor;
};
