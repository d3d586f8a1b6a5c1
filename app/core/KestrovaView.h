// The project view: the window that hosts the map view, forwards the mouse to
// the map's current operator and keeps a stack of saved cameras.
#pragma once

#include "framework/CDocument.h"

class CKestrovaDoc;
namespace nvgraphics {
class GraphicsDatabase;
}

class CKestrovaView : public CView {
    DECLARE_DYNCREATE(CKestrovaView)
public:
    // Operator kinds the view installs.
    enum { KindNone = 0, KindMagnify = 1, KindBox = 2, KindSelect = 4, KindPan = 6 };
    static constexpr int kCameraStackSize = 10;

    CKestrovaView();
    ~CKestrovaView() override;

    CKestrovaDoc* GetDocument() const;
    void OnDraw(CDC* pDC) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    // Creates the map view on the model once and hands it to the application.
    void CreateMapView(nvgraphics::GraphicsDatabase* model);

    // mode 0-5: the tap pick; 6-8: the window selection; others install
    // nothing (the previous operator stays).
    void SetSelectOperator(int mode);
    void RestoreDefaultOperator();
    // on 1: the camera operator; anything else: back to the default.
    void SetPanMode(int on);
    void SetMagnifyMode(int on);
    void SetBoxMode(int on);
    void SetOrbitMode(int on);
    // push 1 saves the map's camera (the oldest of ten is dropped); anything
    // else restores the newest saved one.
    void SaveRestoreCamera(int push);
    // The plan view of the whole project.
    void FitToExtents();
    // Each ignores null.
    void SetPickedObject(void* object);
    void SetTapPoint(const CPoint* point);

    CPoint GetTapPoint() const { return m_tapPoint; }
    void* GetPickedObject() const { return m_pickedObject; }
    int GetSelectionMode() const { return m_selectionMode; }
    int GetOperatorKind() const { return m_operatorKind; }
    // Index of the newest saved camera; -1 when none.
    int GetCameraStackCount() const { return m_cameraCount; }
    // The cursor the view asked for at its last WM_SETCURSOR: IDC_CROSS
    // (32515), IDC_SIZEALL (32646), or 0 for the default.
    int GetCursorId() const { return m_cursorId; }

protected:
    afx_msg LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    void OnSizeOrMove();
    DECLARE_MESSAGE_MAP()

private:
    void ForwardMouse(int type, UINT flags, CPoint point);

    CPoint m_tapPoint;
    void* m_pickedObject = nullptr;
    int m_selectionMode = 1;
    int m_operatorKind = KindNone;
    int m_cameraCount = -1;
    float m_cameraStack[kCameraStackSize][8] = {};
    int m_cursorId = 0;
    // One-shot steps of the run: there is one project view per run, so they
    // live with it.
    bool m_firstActivation = true;
    bool m_mapViewPending = true;
    bool m_firstFit = true;
    bool m_buttonDown = false;
};
