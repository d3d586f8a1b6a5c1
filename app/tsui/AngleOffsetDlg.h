// Angle offset (mode 5) and remote height (mode 6): an angles-only sight to
// the wanted point and a full observation to the prism beside or under it.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"

class CAngleOffsetDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAngleOffsetDlg)
public:
    enum { IDD = 2657 };
    enum : int { IDC_GRID = 1150, IDC_RESULT = 2799, IDC_MEASURE_ANGLES = 1151, IDC_MEASURE_DISTANCE = 1157,
                 IDC_STORE = 2837 };
    enum { kAngleSlot = 0, kDistanceSlot = 1 };

    explicit CAngleOffsetDlg(CWnd* pParent = nullptr);

    // remoteHeight 1 for mode 6. reset 1 empties both observations and the
    // result; otherwise a shot goes into the current slot with the
    // driver's instrument height.
    void SetObservation(const Shot* shot, int remoteHeight, int reset);
    // The observation to store: kOk or the reason there is none (mmgeo).
    int ComputeResult(Shot* out) const;
    void Refresh();

    BOOL OnInitDialog() override;

    Shot m_angleShot, m_distanceShot;
    double m_instrumentHeights[2] = {0.0, 0.0};  // display length unit
    int m_remoteHeight = 0;
    int m_currentSlot = kAngleSlot;
    CString m_resultText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMeasureAngles();
    afx_msg void OnMeasureDistance();
    afx_msg void OnStore();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The grid across the top down to the result text, columns fitted.
    void LayoutGrid();

    CGridCtrl m_grid;
};
