// The distance-measurement settings of the current instrument profile: guide
// light level, EDM time-out (or the model's default), accepted distance range
// and, for the register make's robot, the accepted standard deviation. Every
// change goes into the profile at once.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "ui/CEditEx.h"

class T2;

class CT2CfgEDMDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2CfgEDMDlg)
public:
    enum { IDD = 531, IDD_ALT = 2123 };
    enum : int {
        IDC_GUIDE_LABEL = 2980,
        IDC_GUIDE = 1248,
        IDC_TIMEOUT = 760,
        IDC_DEFAULT_TIMEOUT = 1706,
        IDC_MIN = 1676,
        IDC_MAX = 1677,
        IDC_STDDEV = 1708,
        IDC_STDDEV_LABEL = 2979,
        IDC_STDDEV_UNIT = 1707,
    };

    explicit CT2CfgEDMDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }
    BOOL OnInitDialog() override;
    void FillControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGuideChanged();
    afx_msg void OnDefaultClicked();
    afx_msg void OnKillFocusTimeout();
    afx_msg void OnKillFocusMin();
    afx_msg void OnKillFocusMax();
    afx_msg void OnKillFocusStdDev();
    afx_msg void OnKillFocusOther();
    DECLARE_MESSAGE_MAP()

private:
    // The distance typed in field id as limit kind; refused (the limit
    // kept) when it does not read.
    void Limit(int id, int kind);

    T2* m_pT2 = nullptr;
    CComboEx m_comboGuide;
    CString m_strTimeout, m_strMin, m_strMax, m_strStdDev;
    int m_nDefault = 0;
    CEditEx m_editMin, m_editMax, m_editStdDev, m_editTimeout;
};
