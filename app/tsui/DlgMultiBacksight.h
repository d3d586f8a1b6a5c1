// The multiple-backsight setup: the station, the instrument height and the
// list of backsight points, then the orientation of each point, the mean
// correction and its spread. Modeless, owned by the setup manager.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "app/tsui/MultiBacksight.h"
#include "kits/CGridCtrl.h"
#include "ui/CEditEx.h"

class CgPoint;
class CgPointKV;

class CDlgMultiBacksight : public CXGDialog {
    DECLARE_DYNAMIC(CDlgMultiBacksight)
public:
    enum { IDD = 3409, IDD_ALTERNATIVE = 3410 };
    enum : int {
        IDC_STATION = 2863,
        IDC_HEIGHT = 2657,
        IDC_MEAN = 744,
        IDC_SIGMA = 745,
        IDC_MEAN_LABEL = 821,
        IDC_SIGMA_LABEL = 3276,
        IDC_GRID = 1150,
        IDC_ADD = 1151,
        IDC_DELETE = 1158,
        IDC_REOBSERVE = 1157,
    };

    CDlgMultiBacksight();
    ~CDlgMultiBacksight() override;

    // Stores the mode (0 the list, 1 the results) and shows the dialog.
    void ShowMode(int show, int mode);
    // Title, buttons and read-outs for the mode; the results are computed
    // in result mode.
    void SetDisplayMode();
    int GetDisplayMode() const { return m_displayMode; }

    // The stored station point; null when none.
    CgPoint* GetStationPoint() const;
    // The stored point of the primary backsight; null when none.
    CgPoint* GetPrimaryBacksightPoint() const;
    // The primary backsight's observation with its reading carrying the
    // mean orientation (not normalised); every value unset without one.
    void GetAdjustedPrimaryShot(Shot& out);
    // Job units: the last height typed that read (0 until one is).
    double GetInstrumentHeight() const;
    int GetPointCount() const { return static_cast<int>(m_sets.points.size()); }
    CString GetPointId(int index) const;
    CgPoint* GetStoredPoint(int index) const;
    // The observation of the backsight announced last: replaces the one
    // being observed again (then 1) or is appended (0).
    int StoreObservation(const Shot& shot);
    // The picked point joins the list (refused when listed already).
    void AddPoint(const Pnt& point);
    // The point's use in the mean (result mode) or the primary (list mode).
    void ToggleRow(int index);
    double GetMean() const { return m_mean; }
    double GetSigma() const { return m_sigma; }
    CMultiBacksight& GetSets() { return m_sets; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The select-point tool's answer.
    static void OnPointPicked(int result, CgPointKV* point);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnAddPoint();
    afx_msg void OnDeletePoint();
    afx_msg void OnReobservePoint();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetupGridColumns();
    void FillGrid();
    void Compute();
    int SelectedRow() const;
    void Notice(UINT title, UINT text);
    // Reads the height field into the height in force; false when refused
    // there (the height in force stays).
    bool ReadHeight();

    CString m_strStation;
    CString m_strHeight = L"0.0";
    double m_height = 0.0;
    CString m_strMean;
    CString m_strSigma;
    double m_mean = 0.0;
    double m_sigma = 0.0;
    int m_reobserveIndex = -1;
    int m_displayMode = 0;
    int m_layoutDone = 0;
    CMultiBacksight m_sets;
    CGridCtrl m_grid;
    CEditEx m_editStation;
    CEditEx m_editHeight;
    CEditEx m_editMean;
    CEditEx m_editSigma;
};
