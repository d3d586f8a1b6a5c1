// The traverse and intersection tool bar of the map: a new point from one or
// two stored points by traverse, angle and distance, and the direction and
// distance intersections, drawn, reported and stored.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_TRAV_INTERSECT = 2032;

class CTravIntersect : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CTravIntersect)
public:
    // Modes: the item data of the mode list.
    enum { ModeTraverse = 1, ModeDirDist = 5, ModeDistDist = 6, ModeDirDir = 8, ModeAngleDist = 9 };
    enum : int {
        IDC_TI_MODE = 2759,
        IDC_TI_VALUE2 = 2752,
        IDC_TI_VALUE1 = 2751,
        IDC_TI_POINT2 = 2754,
        IDC_TI_POINT1 = 2753,
        IDC_TI_STORE = 2837,
        IDC_TI_CLOSE = 2691,
        IDC_TI_RESULTS = 2815,
        IDC_TI_MIDLABEL2 = 2755,
        IDC_TI_MIDLABEL3 = 2756,
        IDC_TI_LEFTLABEL2 = 2757,
        IDC_TI_LEFTLABEL3 = 2758,
    };

    CTravIntersect();
    ~CTravIntersect() override;
    void ApplyScaling() override;

    // The main frame's entry when it enters the bar's mode.
    void Start() { Show(); }
    void Show();

    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

    // What the fields do when they are left: read point k (1 or 2) by its
    // identifier, with the not-found message; evaluate value field k.
    void SetPointText(int k, const CString& text);
    void SetValueText(int k, const CString& text);
    // A value handed over by a tool (the inverse) into value field k.
    void SetToolValue(int k, double value);
    // Mode change: every field empties.
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }

    // Recomputes from the current inputs and redraws; closing 1 only removes
    // the drawing.
    void Refresh(int closing);
    // keep 1 carries the known points over to the next computation.
    void Reset(int keep);
    // variant 0 the viewer's report of the current result, 1 the report of
    // the stored point.
    void BuildReport(CString& out, int variant);

    // The store and results commands; OnStore returns 1 when a point was
    // stored.
    int OnStore();
    void OnResults();

    int IsComputed() const { return m_bComputed; }
    int HasTwoSolutions() const { return m_bTwoSolutions; }
    const Pnt& GetNewPoint() const { return m_newPoint; }
    const Pnt& GetSolution(int k) const { return k == 2 ? m_solution2 : m_solution1; }
    const Pnt& GetPoint(int k) const { return k == 2 ? m_point2 : m_point1; }
    const CString& GetReportText() const { return m_strReport; }
    CString GetPointText(int k) const { return k == 2 ? m_strPoint2 : m_strPoint1; }
    CString GetValueText(int k) const { return k == 2 ? m_strValue2 : m_strValue1; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnStoreCmd();
    afx_msg void OnResultsCmd();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateResults(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnModeChange();
    afx_msg void OnPoint1Focus();
    afx_msg void OnPoint2Focus();
    afx_msg void OnValueFocus();
    afx_msg void OnPoint1Left();
    afx_msg void OnPoint2Left();
    afx_msg void OnValue1Left();
    afx_msg void OnValue2Left();
    DECLARE_MESSAGE_MAP()

private:
    void Recalculate();
    void Compute();
    void ArmPick(int target);
    void ReadPoint(int k);
    void EvaluateValue(int k, const CString& text, int fromTool, double toolValue);
    void UpdateLabels();
    // Mode 9 takes both points before the values; the others a point then its value.
    void ApplyTabOrder();
    void PushTexts();
    void Layout();
    double T(double direction) const;
    // Direction slot of the first value field, or the angle.
    bool FirstIsDirection() const { return m_nMode != ModeDistDist; }
    bool SecondIsDirection() const { return m_nMode == ModeDirDir; }

    kv::cogo::Controls m_controls;
    int m_bControlsMade = 0;
    int m_bLayoutDue = 1;
    Pnt m_newPoint, m_solution1, m_solution2, m_point1, m_point2;
    double m_dir1, m_dir2, m_dist1, m_dist2;
    int m_nMode = ModeTraverse;
    int m_bPoint1Valid = 0, m_bPoint2Valid = 0;
    int m_bComputed = 0;
    int m_bTwoSolutions = 0;
    int m_nPickTarget = 0;
    int m_bStoring = 0;
    int m_bStoreWasEnabled = 0;
    CString m_strReport;
    CString m_strPoint1, m_strPoint2, m_strValue1, m_strValue2;
    CString m_strLabel[4];
};
