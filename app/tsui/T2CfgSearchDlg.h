// The prism search settings of the current instrument profile: the search
// mode the model offers, the search window (ranges and centre, degrees) and
// whether the search starts by itself. Every change goes into the driver at
// once; the dialog has no OK.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/totalstation/T2.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CT2CfgSearchDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2CfgSearchDlg)
public:
    enum { IDD = 533, IDD_ALT = 2127 };
    enum : int {
        IDC_MODE = 1246,
        IDC_RANGE_HZ = 761,
        IDC_RANGE_V = 780,
        IDC_CENTRE_HZ = 790,
        IDC_CENTRE_V = 795,
        IDC_AUTO = 1510,
        IDC_MEASURE_CENTRE = 1684,
        IDC_MEASURE_CORNERS = 1687,
    };

    explicit CT2CfgSearchDlg(CWnd* pParent = nullptr);
    // The driver worked on (default: the application's).
    void SetDriver(T2* driver) { m_pT2 = driver; }

    // The window spanned by two corners aimed at (degrees): the horizontal
    // range is the angle turned clockwise from the second corner to the
    // first.
    static void WindowFromCorners(double h1, double z1, double h2, double z2, CSearchSettings* window);

    BOOL OnInitDialog() override;
    void Refresh();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnModeChanged();
    afx_msg void OnAutoClicked();
    afx_msg void OnKillFocusRangeHz();
    afx_msg void OnKillFocusRangeV();
    afx_msg void OnKillFocusCentreHz();
    afx_msg void OnKillFocusCentreV();
    afx_msg void OnMeasureCentre();
    afx_msg void OnMeasureCorners();
    DECLARE_MESSAGE_MAP()

private:
    void Write();
    // The angle typed in field id into the setting; refused (the setting
    // kept) when it does not read.
    void FieldLeft(int id, double CSearchSettings::*field);

    T2* m_pT2 = nullptr;
    CSearchSettings m_working;
    CString m_strRangeHz, m_strRangeV, m_strCentreHz, m_strCentreV;
    int m_nAuto = 0;
    CComboEx m_comboMode;
    CEditEx m_editRangeHz, m_editRangeV, m_editCentreHz, m_editCentreV;
    CBtn m_btnCentre, m_btnCorners;
};
