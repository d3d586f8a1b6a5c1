// The triangle solver: the missing sides and angles of a triangle from three known parts.
#pragma once

#include <array>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/commonctrls.h"

#include "app/mainframe/ComboEx.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_TRIANGLE = 2699;

class CTriangleDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTriangleDlg)
public:
    enum : int {
        IDC_TRI_FIELD1 = 2751,
        IDC_TRI_FIELD2 = 2752,
        IDC_TRI_FIELD3 = 746,
        IDC_TRI_CASE = 2785,
        IDC_TRI_LABEL1 = 2755,
        IDC_TRI_LABEL2 = 2756,
        IDC_TRI_LABEL3 = 2786,
    };
    // What the three fields hold: 0 three sides, 1 angle-side-angle, 2 a side
    // and two angles, 3 side-angle-side, 4 two sides and an angle opposite
    // one of them.
    enum Case : int { SSS = 0, ASA = 1, AAS = 2, SAS = 3, SSA = 4 };
    // The parts, in the order a, b, c (sides), A, B, C (angles).
    enum Part : int { SideA = 0, SideB, SideC, AngA, AngB, AngC };
    static constexpr double kUnset = -99999999.0;
    static constexpr double kPi = 3.1415926535898;

    explicit CTriangleDlg(CWnd* parent = nullptr);
    ~CTriangleDlg() override;

    // The angle (radians) opposite z in the triangle of sides x, y and z.
    static double AngleFromSides(double x, double y, double z);
    // The side opposite the included angle gamma (radians) of sides x and y.
    static double SideFromSAS(double x, double y, double gamma);
    // The side opposite beta when side s lies opposite alpha (radians).
    static double SideBySines(double alpha, double s, double beta);
    // The angle (radians) opposite side t when side s lies opposite alpha.
    static double AngleBySines(double alpha, double s, double t);
    // false when an angle is no number or the three do not add up to pi
    // within about 0.1 second of arc.
    static bool CheckAngles(double alpha, double beta, double gamma);

    // Computes the missing parts of the current case: 1 when a triangle
    // with every side and angle above 0 results.
    int Solve();
    // 1 when the two-sides-and-opposite-angle case has a second triangle.
    int HasSecondSolution() const { return m_bSecond; }
    // Sides in job units, angles in radians.
    double GetPart(int part) const { return m_parts[static_cast<size_t>(part)]; }
    void SetPart(int part, double value) { m_parts[static_cast<size_t>(part)] = value; }
    // The second solution's part, and the areas (square job units).
    double GetSecondPart(int part) const { return m_second[static_cast<size_t>(part)]; }
    double GetArea() const { return m_dArea; }
    double GetSecondArea() const { return m_dArea2; }
    int GetCase() const { return m_nCase; }
    // The report of the last solve, as the text viewer shows it.
    CString BuildReport() const;
    // The part each field (1 to 3) holds in a case.
    static int FieldPart(int kase, int field);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnField1KillFocus();
    afx_msg void OnField2KillFocus();
    afx_msg void OnField3KillFocus();
    afx_msg void OnCaseChange();
    DECLARE_MESSAGE_MAP()

private:
    void SetupCase();
    // Reads field 1 to 3 into its part; false when its text was refused.
    bool CommitField(int field);
    CString PartText(int part, double value) const;
    static CPoint PolarPoint(CPoint centre, int radius, double degrees);
    // align: bit 1 left, 2 right (neither: centred); bit 4 top, 8 bottom.
    static void DrawLabel(CDC& dc, const CString& text, CPoint at, int align);
    static void DrawArc(CDC& dc, CPoint centre, double fromDegrees, double sweepDegrees);

    int m_nCase = 0;
    std::array<double, 6> m_parts{};
    std::array<double, 6> m_second{};
    double m_dArea = 0.0;
    double m_dArea2 = 0.0;
    int m_bSecond = 0;
    std::array<CString, 3> m_strField;
    std::array<CString, 3> m_strLabel;
    CComboEx m_caseList;
    std::array<CEditEx, 3> m_fields;
};
