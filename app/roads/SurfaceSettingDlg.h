// The surface settings: the surface library's contour interval, minimum
// elevation, grid or triangles with the grid size, and the longest triangle
// side; and the program's coloured faces and kept LandXML triangles.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CSurfaceSettingDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSurfaceSettingDlg)
public:
    enum { IDD = 2847, IDD_LANDSCAPE = 29850 };
    enum : int {
        IDC_SS_MIN_ELEVATION = 745,
        IDC_SS_CONTOUR = 2838,
        IDC_SS_GRID_SIZE = 2842,
        IDC_SS_MAX_SIDE = 2843,
        IDC_SS_COLOURS = 2841,
        IDC_SS_GRID = 2840,
        IDC_SS_PRESERVE = 2839,
        IDC_SS_LIMIT = 1402,
    };

    explicit CSurfaceSettingDlg(CWnd* parent = nullptr);
    ~CSurfaceSettingDlg() override;

    BOOL OnInitDialog() override;
    // The settings to the library and the program; the settings file
    // written. An entry that does not read whole is refused in its field
    // and nothing changes.
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnGrid();
    afx_msg void OnLimit();
    afx_msg void OnEntryKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void EnableEntries();
    // The length typed in the field into *value (job units); a disabled
    // field is not read, an empty optional one is unset. False when refused
    // in the field.
    bool ReadEntry(int id, bool optional, bool positive, double* value);

    CEditEx m_minElevation, m_contour, m_gridSize, m_maxSide;
    CString m_contourText, m_minElevationText, m_gridSizeText, m_maxSideText;
    int m_colours = 0, m_grid = 0, m_preserve = 0, m_limit = 0;
};
