// The 3D control bar: orbit on and off, the orbit centre, the plan and
// vertical grids with their settings, and the view along the projection
// plane.
#pragma once

#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class CgPointKV;

constexpr UINT IDD_3D_CTRL_BAR = 2109;

class C3DCtrlBar : public CXGToolbar {
    DECLARE_DYNAMIC(C3DCtrlBar)
public:
    enum : int {
        IDC_3D_PICK_CENTRE = 1211,
        IDC_3D_XYGRID = 1793,
        IDC_3D_CLOSE = 52,
        IDC_3D_ORBIT = 1794,
        IDC_3D_VERTGRID = 59,
        IDC_3D_VIEW_PLANE = 67,
        IDC_3D_UNUSED = 70,
        IDC_3D_SETTINGS = 1209,
    };
    // What the next point pick is for: 1 the orbit centre, 2 the grid origin.
    static int pickPurpose;

    C3DCtrlBar();
    ~C3DCtrlBar() override;

    // Sets up the buttons the first time; every time, lays them out again
    // on the next paint.
    void Activate();
    // The callback of the map's point pick (code 2382: a point was picked).
    static void PickCallback(int code, CgPointKV* point);
    // The camera orbits about the point, marked on the map (class 7).
    void SetOrbitCentre(CgPointKV* point);
    // The bar the pick callback reaches.
    static C3DCtrlBar* Current();

    int GetXYGridCheck() const { return m_btnXYGrid.m_hWnd ? m_btnXYGrid.GetCheck() : 0; }
    int GetVertGridCheck() const { return m_btnVertGrid.m_hWnd ? m_btnVertGrid.GetCheck() : 0; }

    CString orbitCentreName;
    int layoutPending = 1;
    int orbitOn = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnXYGrid();
    afx_msg void OnOrbit();
    afx_msg void OnViewPlane();
    afx_msg void OnUnused() {}
    afx_msg void OnSettings();
    afx_msg void OnVertGrid();
    afx_msg void OnPickOrbitCentre();
    afx_msg void OnUpdateEnable(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewPlane(CCmdUI* pCmdUI);
    afx_msg void OnUpdateVertGrid(CCmdUI* pCmdUI);
    afx_msg void OnUpdateOrbit(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    // Both projection-plane points refer to different stored points.
    static bool PlanePointsDiffer();

    CBtn m_btnPickCentre, m_btnXYGrid, m_btnClose, m_btnOrbit, m_btnVertGrid, m_btnViewPlane, m_btnUnused,
        m_btnSettings;
    int m_buttonsBuilt = 0;
};
