// The seed position dialog: the WGS84 position (and optionally its standard
// deviations) from which the receiver's precise-point service starts
// converging, typed as geodetic values or as project grid coordinates, or
// taken from a stored point. It only collects the position; the caller hands
// it to the receiver.
#pragma once

#include "app/gnss/G2Data.h"
#include "app/mainframe/XGDialog.h"
#include "framework/controls.h"
#include "ui/CEditEx.h"

class CgPoint;
class CGPSPosition;

class CGPSDlgSeed : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgSeed)
public:
    enum { IDD = 3221, IDD_LANDSCAPE = 3254 };
    enum : int {
        IDC_MODE = 2650,
        IDC_VALUE1 = 1275, IDC_VALUE2 = 1277, IDC_VALUE3 = 2659,
        IDC_LABEL1 = 1512, IDC_LABEL2 = 1513, IDC_LABEL3 = 1515,
        IDC_VALUE4 = 3222, IDC_VALUE5 = 3223, IDC_VALUE6 = 3224,
        IDC_LABEL4 = 3255, IDC_LABEL5 = 3256, IDC_LABEL6 = 3257,
        IDC_SYSTEM = 3258,
        IDC_FROM_POINT = 2624,
    };

    explicit CGPSDlgSeed(CWnd* parent = nullptr);

    // showDeviations 1 shows the three deviation rows. The dialog result.
    virtual INT_PTR RunModal(int showDeviations);
    G2DataPosGeod GetSeedPosition() const { return m_seed; }
    // The entry mode: 0 geodetic, 1 grid.
    int GetMode() const { return m_mode; }
    void GetGrid(double& northing, double& easting, double& elevation) const
    {
        northing = m_grid[0];
        easting = m_grid[1];
        elevation = m_grid[2];
    }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnModeChange();
    afx_msg void OnValue1Changed() { OnValueChanged(1); }
    afx_msg void OnValue2Changed() { OnValueChanged(2); }
    afx_msg void OnValue3Changed() { OnValueChanged(3); }
    afx_msg void OnValue4Changed() { OnValueChanged(4); }
    afx_msg void OnValue5Changed() { OnValueChanged(5); }
    afx_msg void OnValue6Changed() { OnValueChanged(6); }
    afx_msg void OnFromPoint();
    DECLARE_MESSAGE_MAP()

    // The point chosen in the point browser; null when none was (tests put
    // their own in place).
    virtual CgPoint* BrowsePoint();
    // The conversion service; null without the GNSS manager.
    virtual CGPSPosition* Position();

    // Reads value entry 1 to 6 into the seed or the grid; false when it was
    // refused (the entry stays in its field).
    bool OnValueChanged(int entry);
    void ToGrid();
    void ToGeodetic();
    void UpdateFields();

private:
    G2DataPosGeod m_seed;
    double m_grid[3] = {};  // northing, easting, elevation in job units
    int m_mode = 0;
    int m_showDeviations = 1;
    CString m_values[6];
    // The value texts as last written, to tell a field the surveyor changed.
    CString m_shown[6];
    CString m_labels[6];
    CString m_system;
    CComboBox m_modeChoice;
    CEditEx m_edits[6];
};
