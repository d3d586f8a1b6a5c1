// The find dialog: picks out stored points by identifier list or distance
// from a reference point, coordinate ranges and code text, then marks them
// in a point grid or adds them to the staking list.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CCgPointDBKV;
class CGridCtrl;
class CgPoint;

// 1 when a - b < tolerance.
int DoubleDiffLess(double a, double b, double tolerance);
// 1 when a - b > -tolerance.
int DoubleDiffGreater(double a, double b, double tolerance);

class CFindDlg : public CXGDialog {
    DECLARE_DYNAMIC(CFindDlg)
public:
    enum { TargetGrid = 1, TargetStakeList = 2 };
    enum { PageIds = 0, PageCoords = 1, PageCode = 2 };
    enum : int {
        IDC_FIND_PAGE_IDS = 2802,
        IDC_FIND_PAGE_COORDS = 2803,
        IDC_FIND_PAGE_CODE = 2804,
        IDC_FIND_BY_LIST = 1424,
        IDC_FIND_LIST = 2808,
        IDC_FIND_BY_DISTANCE = 1202,
        IDC_FIND_REFERENCE = 3236,
        IDC_FIND_RADIUS = 3237,
        IDC_FIND_MIN1 = 752,
        IDC_FIND_MAX1 = 772,
        IDC_FIND_MIN2 = 746,
        IDC_FIND_MAX2 = 1235,
        IDC_FIND_MINZ = 745,
        IDC_FIND_MAXZ = 2810,
        IDC_FIND_LABEL1 = 2661,
        IDC_FIND_LABEL2 = 2662,
        IDC_FIND_LABELZ = 884,
        IDC_FIND_CODE = 2811,
        IDC_FIND_MATCH_CASE = 1402,
        IDC_FIND_WHOLE = 1417,
        IDC_FIND_FIRST_IDS = 949,
        IDC_FIND_FIRST_COORDS = 2814,
        IDC_FIND_FIRST_CODE = 1564,
    };

    // nIDTemplate: the landscape or the portrait layout.
    explicit CFindDlg(UINT nIDTemplate, CWnd* parent = nullptr);
    ~CFindDlg() override;
    UINT GetTemplateId() const { return m_nTemplate; }

    // What the next run searches for: target 1 marks the rows of grid,
    // target 2 adds points to the staking list from nextStakeOrder on.
    void SetSearchTarget(int target, CGridCtrl* grid, int nextStakeOrder);
    int GetNextStakeOrder() const { return m_nNextStakeOrder; }
    int GetFound() const { return m_bFound; }
    int GetPage() const { return m_nPage; }

    // The criteria texts to bounds and the identifier list (as OK does).
    void PrepareSearch();
    // 1 when every criterion given holds for the point; error receives the
    // text of a criterion that cannot be applied (then 0).
    int MatchPoint(CgPoint* point, CString& error);
    // 1 when pnt lies less than radius + 0.001 from ref in plan (job units,
    // scale factor applied); a radius below 0.001 sets errorFlag and error.
    int IsWithinDistance(const Pnt* ref, const Pnt* pnt, double radius, int* errorFlag, CString& error) const;
    // Moves a child control by dx, dy (dialog pixels), keeping its size.
    // Moves a control by dx, dy pixels and widens it by dw.
    static void MoveControlBy(CWnd* control, int dx, int dy, int dw = 0);
    // On a screen wider than the layout's design the fields and texts that
    // reach the layout's right margin keep that margin at the dialog's
    // right edge; the minimum and maximum columns share the extra width.
    void SpreadToWidth();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // Criteria, kept from one run to the next.
    int m_bByList = 1;
    int m_bByDistance = 0;
    int m_bMatchCase = 0;
    int m_bWholeText = 0;
    CString m_strList, m_strCode, m_strMin1, m_strMax1, m_strMin2, m_strMax2, m_strMinZ, m_strMaxZ,
        m_strReference, m_strRadius;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnPage(UINT id);
    afx_msg void OnByList();
    afx_msg void OnByDistance();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage();
    // The matching rows of the grid selected: the count. Names and ranges
    // listed are found through the table's name index, other criteria by
    // one walk of the table.
    int SearchGrid(CString& error);
    // True when the list alone picks the candidates and the name index can
    // find them (its ranges ordered as the index orders names).
    bool ListFindsByIndex(const CCgPointDBKV& table) const;
    // True when a distance from a point is asked for: the points about it
    // are found through the point group's index by place.
    bool DistanceFindsByPlace() const;
    // The matching points without a stake order added to the list: the count.
    int SearchStakeList(CString& error);

    int m_nTarget = 0;
    CGridCtrl* m_pGrid = nullptr;
    int m_nNextStakeOrder = 0;
    int m_bFound = 0;
    int m_nPage = PageIds;
    double m_minN = UNSET_VALUE, m_maxN = UNSET_VALUE, m_minE = UNSET_VALUE, m_maxE = UNSET_VALUE,
           m_minZ = UNSET_VALUE, m_maxZ = UNSET_VALUE;
    int m_bPagesPlaced = 0;
    CBtn m_btnPage[3];
    CEditEx m_fields[10];
};
