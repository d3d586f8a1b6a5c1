// The three measurement tolerances of the current instrument profile:
// horizontal and vertical angle (seconds of arc) and distance (shown in the
// job's unit, kept in metres). Each value goes into the profile when its
// field is left.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "ui/CEditEx.h"

class T2;

class CT2CfgToleranceDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2CfgToleranceDlg)
public:
    enum { IDD = 532 };
    enum : int { IDC_HZ = 1867, IDC_V = 1868, IDC_DISTANCE = 1870 };

    explicit CT2CfgToleranceDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusHorzAngle();
    afx_msg void OnKillFocusVertAngle();
    afx_msg void OnKillFocusDistance();
    DECLARE_MESSAGE_MAP()

private:
    // The seconds of arc typed in field id as limit kind, or refused there.
    void TakeSeconds(int id, int kind);
    T2* m_pT2 = nullptr;
    CString m_strHz, m_strV, m_strDistance;
    CEditEx m_editHz, m_editV, m_editDistance;
};
