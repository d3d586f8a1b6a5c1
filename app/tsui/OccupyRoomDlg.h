// Occupy room: a station placed and oriented in a local frame from two
// observations, to an origin of given coordinates and to a point on a
// baseline running north, east, south or west from it.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "framework/controls.h"
#include "ui/CEditEx.h"

class COccupyRoomDlg : public CXGDialog {
    DECLARE_DYNAMIC(COccupyRoomDlg)
public:
    enum { IDD = 2658 };
    enum : int { IDC_ELEVATION = 746, IDC_NORTH = 745, IDC_EAST = 2658, IDC_HEIGHT = 2657, IDC_DIRECTION = 2656,
                 IDC_COMPUTE = 2624 };
    enum { kObserve = 3 };

    explicit COccupyRoomDlg(CWnd* pParent = nullptr);

    // reset 1 starts afresh (0 returned); an observation is the next shot
    // (1 once both are in, the dialog then opens again); none gives 1.
    int AddShot(const Shot* shot, int reset);
    // Computes the station, offers it for storing and sets up on it: 1 done.
    int Compute();

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_direction = 0;  // 0-3: baseline azimuth 0, 90, 180, 270
    int m_shotCount = 0;
    Shot m_shots[2];
    double m_instrumentHeight = 0.0;
    Pnt m_origin;
    int m_ask = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowValues();
    // The distance typed in field id into value; false when it does not
    // read: refused in its field, value kept.
    bool Evaluate(int id, double* value);
    afx_msg void OnHeightKillFocus();
    afx_msg void OnEastKillFocus();
    afx_msg void OnNorthKillFocus();
    afx_msg void OnElevationKillFocus();
    afx_msg void OnDirectionChanged();
    afx_msg void OnCompute();
    DECLARE_MESSAGE_MAP()

private:
    CEditEx m_editElevation, m_editNorth, m_editEast, m_editHeight;
    CComboBox m_directionList;
    CString m_strHeight, m_strEast, m_strNorth, m_strElevation;
};
