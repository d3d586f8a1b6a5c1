// The map tool bar: the coordinates of a position picked in the map, a
// running distance and direction from pick to pick, turning a robotic total
// station to the position and storing it as a new point.
#pragma once

#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_MAP_TOOLBAR = 2189;
constexpr int IDC_MAPTB_TURN = 2014;
constexpr int IDC_MAPTB_MEASURE = 1611;
constexpr int IDC_MAPTB_STORE = 1771;
constexpr int IDC_MAPTB_POSITION = 1774;
constexpr int IDC_MAPTB_DISTANCE = 1776;

class CMapToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CMapToolbar)
public:
    CMapToolbar();
    ~CMapToolbar() override;

    // Shows the picked position (null: none) and, while measuring, adds the
    // step from the previous one to the running distance.
    void Activate(const Pnt* point);

    const Pnt& GetCurrent() const { return m_current; }
    const Pnt* GetFieldPoint() const override { return &m_current; }
    const Pnt& GetPrevious() const { return m_previous; }
    // Job units.
    double GetRunningDistance() const { return m_runningDistance; }
    CString GetPositionText() const { return m_positionText; }
    CString GetDistanceText() const { return m_distanceText; }
    int IsMeasuring() const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnTurnToPoint();
    // A position the frame passes from a tap on the map.
    afx_msg void OnMapPosition();
    afx_msg void OnClose();
    afx_msg void OnMeasureToggle();
    afx_msg void OnStorePoint();
    afx_msg void OnUpdateTurn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void InitButtons();
    void PushTexts();

    CBtn m_btnTurn, m_btnClose, m_btnMeasure, m_btnStore;
    CString m_positionText, m_distanceText;
    Pnt m_previous, m_current;
    double m_runningDistance = 0.0;
    int m_relayout = 0;
    int m_buttonsReady = 0;
};
