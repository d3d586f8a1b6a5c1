// The area calculation dialog: the area and perimeter of a figure of stored
// points, straight courses and circular arcs, and its subdivision by a hinge
// or a parallel line.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "compute/Pnt.h"
#include "core/CString.h"

// One record of an area figure.
struct structAreaRec {
    // 0 vertex; 1 centre of the shorter arc between its two vertices; 2
    // centre of the longer arc; 3 a point on the arc through its vertices.
    enum { Vertex = 0, CentreShort = 1, CentreLong = 2, OnArc = 3 };
    Pnt point;
    int type = Vertex;
};

class CAreaCalcDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAreaCalcDlg)
public:
    // Hinge list items: which end of the closing course stays put.
    enum { HingeAtFirst = 0, HingeAtLast = 1 };
    enum { MethodHinge = 0, MethodParallel = 1 };

    enum : int {
        IDC_AC_PAGE_AREA = 1159,
        IDC_AC_PAGE_SUBDIVIDE = 1153,
        IDC_AC_AREA1 = 2766,
        IDC_AC_AREA2 = 2767,
        IDC_AC_PERIMETER = 2768,
        IDC_AC_AREA1_LABEL = 2772,
        IDC_AC_AREA2_LABEL = 2774,
        IDC_AC_PERIMETER_LABEL = 2775,
        IDC_AC_TARGET = 772,
        IDC_AC_UNIT = 2771,
        IDC_AC_HINGE_METHOD = 1424,
        IDC_AC_PARALLEL_METHOD = 2769,
        IDC_AC_HINGE = 2779,
        IDC_AC_DIRECTION = 1887,
        IDC_AC_COMPUTE = 2784,
        IDC_AC_STORE = 1158,
        IDC_AC_STORE1 = 1151,
        IDC_AC_STORE2 = 1157,
        IDC_AC_TARGET_LABEL = 2773,
        IDC_AC_METHOD_LABEL = 2776,
        IDC_AC_DIRECTION_LABEL = 2777,
        IDC_AC_HINGE_LABEL = 2778,
    };

    explicit CAreaCalcDlg(CWnd* parent = nullptr);
    ~CAreaCalcDlg() override;

    // Appends a point (second and arc null), a straight course (arc null) or
    // an arc course first -> arc -> second; a picked course is turned round
    // when its second end is the figure's last vertex, and never repeats that
    // vertex.
    void AddPoints(const Pnt& first, const Pnt* second, const Pnt* arc, int type);
    // Takes out the last vertex with the arc record before it.
    void RemoveLastPoint();
    // Turns the last course round.
    void ReverseLastCourse();
    // silent 1: the area alone (job's area unit), members untouched; else
    // area, perimeter and validity are kept and the texts refreshed, and 0
    // is returned.
    double ComputeArea(int silent);
    int GetPointCount() const { return static_cast<int>(m_figure.size()); }
    int HasCourse() const { return m_figure.size() > 1 ? 1 : 0; }
    int HasPoints() const { return m_figure.empty() ? 0 : 1; }
    const structAreaRec& GetRecord(int i) const { return *m_figure[static_cast<size_t>(i)]; }
    // Draws the figure (and a held subdivision) in the map's work area.
    void DrawFigure(int clearOnly);
    void ClearPoints();

    // Subdivision with a target area in the job's area unit (the area unit
    // of its length unit). 1 when a result is held; the method's notice
    // tells the surveyor either way.
    int SubdivideHinge(double target);
    int SubdivideParallel(double target);
    // The searches alone, without the notice or the texts: 1 when a result
    // is held.
    int SolveHinge(double target);
    int SolveParallel(double target);

    int IsAreaValid() const { return m_bAreaValid; }
    int IsResultHeld() const { return m_bResultHeld; }
    double GetArea() const { return m_dArea; }
    double GetPerimeter() const { return m_dPerimeter; }
    const Pnt& GetFirstResult() const { return m_firstResult; }
    const Pnt& GetSecondResult() const { return m_secondResult; }
    // The three result texts: area in the small and large unit, perimeter.
    const CString& GetAreaText1() const { return m_strArea1; }
    const CString& GetAreaText2() const { return m_strArea2; }
    const CString& GetPerimeterText() const { return m_strPerimeter; }

    void SetPage(int page) { m_nPage = page; }
    void SetMethod(int method) { m_nMethod = method; m_bResultHeld = 0; }
    void SetHinge(int hinge) { m_nHinge = hinge; m_bResultHeld = 0; }
    // Direction of the parallel method, azimuth in degrees.
    void SetDirection(double azimuth) { m_dDirection = azimuth; }
    // Target area and the unit code it is given in (13..18).
    void SetTarget(double area, int unitCode);

    // Converts the target to the job's area unit and runs the chosen method.
    void OnCompute();
    // Store buttons: the first result (hinge point or first parallel point)
    // and the second parallel point, through the point edit dialog. 1 when
    // stored.
    int OnStoreFirstPoint();
    int OnStoreSecondPoint();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int GetPage() const { return m_nPage; }
    int GetMethod() const { return m_nMethod; }

    // Upper bound of trials of one step search; a search that never finds a
    // worse trial ends there without a result.
    static constexpr int kMaxTrials = 20000;
    // The parallel method runs a whole search of the tail for each trial of
    // the head.
    static constexpr int kMaxOuterTrials = 2000;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnMap();
    afx_msg void OnPageArea();
    afx_msg void OnPageSubdivide();
    afx_msg void OnHingeMethod();
    afx_msg void OnParallelMethod();
    afx_msg void OnComputeCmd();
    afx_msg void OnStoreFirstCmd();
    afx_msg void OnStoreSecondCmd();
    afx_msg void OnTargetLeft();
    afx_msg void OnDirectionLeft();
    afx_msg void OnUnitChange();
    afx_msg void OnHingeChange();
    DECLARE_MESSAGE_MAP()

private:
    // The target area and the direction typed, read whole; refused in their
    // fields (false) when they do not read, the values before kept.
    bool TakeTarget();
    bool TakeDirection();
    // Those being typed or holding a refused entry, for a command.
    bool ReadPendingEntries();
    void FillHingeList();
    void LayoutPage();
    void MoveControl(int id, int dx, int dy);
    // A course that a subdivision moves: the fixed far vertex, the record
    // that defines its arc (or none) and the index of the moving record.
    struct Course {
        int far = -1;
        int arc = -1;
        int moving = -1;
    };
    Course MovedCourse(int atEnd) const;
    int SetStationing(const Course& c, const Pnt& end) const;
    void RefreshResults();
    int StoreResult(const Pnt& result);

    std::vector<std::unique_ptr<structAreaRec>> m_figure;
    int m_nPage = 0;
    int m_nMethod = MethodHinge;
    int m_nHinge = HingeAtFirst;
    int m_bAreaValid = 0;
    int m_bResultHeld = 0;
    double m_dArea = 0.0;
    double m_dPerimeter = 0.0;
    double m_dTargetArea = 0.0;
    int m_nTargetUnit = 13;
    double m_dDirection = 0.0;
    Pnt m_firstResult;
    Pnt m_secondResult;
    CString m_strTarget, m_strArea1, m_strArea2, m_strPerimeter, m_strDirection;
    int m_bLayoutDue = 1;
    int m_bMoved = 0;
    CBtn m_btnPageArea, m_btnPageSubdivide, m_btnCompute, m_btnStore, m_btnStore1, m_btnStore2;
    CEditEx m_editTarget, m_editDirection;
    CComboEx m_unitList, m_hingeList;
};
