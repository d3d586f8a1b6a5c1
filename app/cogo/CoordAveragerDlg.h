// The averaging dialog: the points chosen in the point browser with their
// residuals from the mean, each included or left out, and the mean stored
// as a new calculated point.
#pragma once

#include <vector>

#include "app/cogo/CoordAverager.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"

class CgPoint;

class CCoordAveragerDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCoordAveragerDlg)
public:
    enum { IDD_PORTRAIT = 3240, IDD_LANDSCAPE = 3241 };
    enum : int { IDC_CA_NORTHING = 821, IDC_CA_EASTING = 823, IDC_CA_ELEVATION = 825, IDC_CA_GRID = 1150 };
    enum { kColumnCheck = 0, kColumnId, kColumnDesc, kColumnDistance, kColumnAzimuth, kColumnHeight, kColumns };

    explicit CCoordAveragerDlg(CWnd* parent = nullptr);
    ~CCoordAveragerDlg() override;

    CCoordAverager& GetAverager() { return m_averager; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The mean as the point dialog stored it; null until then.
    CgPoint* GetStoredPoint() const { return m_pStoredPoint; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnChecksChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Recompute();
    void PlaceControls();
    // The notes and the store record of the averaging in the raw-data log.
    void LogAveraging(const Pnt& mean);

    CString m_strNorthing, m_strEasting, m_strElevation;
    CCoordAverager m_averager;
    CgPoint* m_pStoredPoint = nullptr;
    CGridCtrl m_grid;
    std::vector<CGridCellCheck*> m_checkCells;
};
