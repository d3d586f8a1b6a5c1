// The inverse tool bar: directions, distances, grades, angles turned and
// enclosed areas along a chain of straight and arc legs between stored
// points; a waiting entry field takes back the last straight leg's
// direction or distance.
#pragma once

#include <memory>
#include <vector>

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

class CgPoint;

constexpr UINT IDD_INVERSE_TOOLBAR = 2163;

// One element of the inverse chain.
struct InverseSelect {
    // 0 start point, 1 straight leg, 2 arc clockwise about a centre, 3 arc
    // counter-clockwise about a centre, 4 arc through a point on it.
    int type = 0;
    CgPoint* point = nullptr;
    CgPoint* third = nullptr;
};

class CInverseToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CInverseToolbar)
public:
    enum : int {
        IDC_IN_TYPE = 1044,
        IDC_IN_MODE = 1246,
        IDC_IN_FROM_LABEL = 2008,
        IDC_IN_TO_LABEL = 1882,
        IDC_IN_THIRD_LABEL = 1880,
        IDC_IN_SUMMARY = 2799,
        IDC_IN_FROM = 2902,
        IDC_IN_TO = 2903,
        IDC_IN_THIRD = 1594,
        IDC_IN_REPORT = 2815,
        IDC_IN_CLOSE = 2691,
    };
    enum { ModeRadial = 0, ModeContinuous = 1 };
    enum { TypeStart = 0, TypeLine = 1, TypeArcRight = 2, TypeArcLeft = 3, TypeArcThrough = 4 };

    CInverseToolbar();
    ~CInverseToolbar() override;
    void ApplyScaling() override;

    // The main frame's entry: starts the inverse from point (null: the
    // surveyor names it first).
    void StartInverse(CgPoint* from) { Start(from); }
    void Start(CgPoint* from);

    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

    // What leaving a field does: field 0 from, 1 to, 2 third point.
    void SetFieldText(int field, const CString& text);
    void SetElementType(int type);
    void SetMode(int mode);
    // Extends the chain from the fields and recomputes.
    void Advance();
    void Recompute();
    // One leg's summary; its report goes into the bar's report.
    CString LineInverse(const Pnt& from, const Pnt& to);
    CString CurveInverse(const Pnt& from, const Pnt& to, const Pnt& third, int type);
    // Area and perimeter of the chain so far, three lines.
    CString AreaText();
    void DrawSketch();

    // The last straight leg's direction (degrees) and horizontal distance;
    // the texts are empty until a straight leg was computed in this use.
    CString GetDirectionText() const { return m_strDirection; }
    CString GetDistanceText() const { return m_strDistance; }
    // The main frame's hand-over into a waiting field; 0 when this use
    // computed no straight leg, so the field keeps what it had.
    int GetFirstResult(CString& text, double& value) const;
    int GetSecondResult(CString& text, double& value) const;
    // Sets what a waiting field takes back, as a straight leg does.
    void SetResults(const CString& directionText, double direction, const CString& distanceText, double distance);

    const CString& GetReport() const { return m_strReport; }
    const CString& GetSummary() const { return m_strSummary; }
    int GetChainLength() const { return static_cast<int>(m_chain.size()); }
    CString GetFieldText(int field) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnReport();
    afx_msg void OnUpdateReport(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnTypeChange();
    afx_msg void OnModeChange();
    afx_msg void OnFromFocus();
    afx_msg void OnToFocus();
    afx_msg void OnThirdFocus();
    afx_msg void OnFromLeft();
    afx_msg void OnToLeft();
    afx_msg void OnThirdLeft();
    DECLARE_MESSAGE_MAP()

private:
    int Resolve(int field, int message);
    void RemoveElements(int keepStart);
    void AddElement(int type, CgPoint* point, CgPoint* third);
    void ArmPick(int target, bool moveFocus);
    void FieldLeft(int field);
    void ReportStep(const CString& report, size_t leg);
    void PushTexts();
    void Layout();

    CString m_strFrom, m_strTo, m_strThird, m_strSummary;
    std::vector<std::unique_ptr<InverseSelect>> m_chain;
    CgPoint* m_from = nullptr;
    CgPoint* m_to = nullptr;
    CgPoint* m_third = nullptr;
    int m_nMode = ModeContinuous;
    int m_nType = TypeLine;
    int m_nPickTarget = 0;
    CString m_strDirection, m_strDistance;
    double m_dDirection = 0.0, m_dDistance = 0.0;
    double m_dPrevDirection = 180.0;
    double m_dTotal = 0.0;
    CString m_strReport;
    // The last report of each leg of the chain, so that a recomputation
    // appends only what is new or changed to the history.
    std::vector<CString> m_legReports;
    kv::cogo::Controls m_controls;
    int m_bControlsMade = 0;
    int m_bLayoutDue = 1;
};
